#pragma once
// Helpers of the SOAP tests: a document read from text and written to text,
// and one type read from or written as a single element.

#include <string>

#include "core/Format.h"
#include "soap/SoapDocument.h"
#include "soap/SoapType.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace nlx_test {

inline NLX_Status ReadDocument(NLX_SoapDocument& document, const std::string& xml) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(xml, NLX_XML_FORM_STANDARD);
    if (status != 0)
        return status;
    return document.Read(reader);
}

inline NLX_Status WriteDocument(NLX_SoapDocument& document, std::string& xml) {
    NLX_XmlWriter writer;
    writer.SetOptions(NLX_XML_WRITER_COMPACT);
    NLX_Status status = writer.Open(&xml, NLX_XML_FORM_BARE, L"");
    if (status == 0)
        status = document.Write(writer);
    if (status == 0)
        status = writer.Close();
    return status;
}

// Reads the root element of the text into the type, the root being matched
// against the token's table.
template <class TokenClass>
NLX_Status ReadType(NLX_SoapType& type, const std::string& xml) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(xml, NLX_XML_FORM_STANDARD);
    if (status != 0)
        return status;
    TokenClass token;
    status = token.ReadNext(reader);
    if (status != 0)
        return status;
    return type.Read(reader, token);
}

// Writes the type as the element of the token's row id.
template <class TokenClass>
NLX_Status WriteType(NLX_SoapType& type, int32_t id, std::string& xml) {
    NLX_XmlWriter writer;
    writer.SetOptions(NLX_XML_WRITER_COMPACT);
    NLX_Status status = writer.Open(&xml, NLX_XML_FORM_BARE, L"");
    if (status != 0)
        return status;
    TokenClass token;
    token.SetWriter(&writer);
    token.SetElement(id);
    status = type.Write(writer, token);
    if (status == 0)
        status = writer.Close();
    return status;
}

inline std::string Envelope(const std::string& header, const std::string& body) {
    return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\""
           " xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\">" +
           header + "<s:Body>" + body + "</s:Body></s:Envelope>";
}

}  // namespace nlx_test
