#pragma once
// Media replies of the tests: a fixture inside a SOAP 1.2 envelope that
// declares the media and schema prefixes.

#include <string>

#include "onvif-messages/OnvifMessageTestUtil.h"

namespace nlx_test {

inline std::string MediaEnvelope(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\""
           " xmlns:tt=\"http://www.onvif.org/ver10/schema\">\r\n <env:Body>\r\n" +
           body + "\r\n </env:Body>\r\n</env:Envelope>\r\n";
}

// The fixture without its XML declaration, as the Body's element.
inline std::string MediaReply(const char* file) {
    std::string xml = Fixture(file);
    if (xml.compare(0, 5, "<?xml") == 0)
        xml.erase(0, xml.find("?>") + 2);
    return MediaEnvelope(xml);
}

}  // namespace nlx_test
