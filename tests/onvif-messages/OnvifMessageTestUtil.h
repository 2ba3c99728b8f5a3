#pragma once
// Helpers of the ONVIF message tests: whole SOAP documents with an ONVIF body,
// and the element classes read and written as root elements.

#include <string>

#include "onvif-messages/OnvifSoapBody.h"
#include "onvif-types/OnvifTestUtil.h"
#include "soap/SoapTestUtil.h"

namespace nlx_test {

inline constexpr char kPtz[] = "http://www.onvif.org/ver10/ptz/wsdl";

// A SOAP 1.2 envelope with the body, the PTZ and schema prefixes declared.
inline std::string PtzEnvelope(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:tptz=\"http://www.onvif.org/ver10/ptz/wsdl\""
           " xmlns:tt=\"http://www.onvif.org/ver10/schema\">\r\n <env:Body>\r\n" +
           body + "\r\n </env:Body>\r\n</env:Envelope>\r\n";
}

// Reads the document into a new body of the class; the body stays in the
// document.
template <class Body>
NLX_Status ReadBody(NLX_SoapDocument& document, const std::string& xml, Body*& body) {
    auto owned = std::make_unique<Body>();
    body = owned.get();
    document.GetEnvelope().SetBody(std::move(owned));
    return ReadDocument(document, xml);
}

}  // namespace nlx_test
