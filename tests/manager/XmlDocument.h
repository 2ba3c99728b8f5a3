#pragma once
// Documents of the framework's internal format around a hand-written body,
// and a reader standing on the body's first node.

#include <gtest/gtest.h>

#include <string>

#include "xml/Token.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace nlx_test {

// The envelope the writer makes, with the body before the root's end tag.
inline std::string InternalDocument(const std::string& body) {
    std::string bytes;
    NLX_XmlWriter writer;
    EXPECT_EQ(writer.Open(&bytes, NLX_XML_FORM_INTERNAL_10, L""), NLX_STATUS_OK);
    EXPECT_EQ(writer.Close(), NLX_STATUS_OK);
    const size_t end = bytes.rfind("</kvx>");
    EXPECT_NE(end, std::string::npos);
    return bytes.insert(end, body);
}

// Opens the reader on the document (kept by the caller while the reader
// reads) and reads its first node into the token.
inline NLX_Status OpenAtFirstNode(NLX_XmlReader& reader, const std::string& document,
                                  NLX_Token& token) {
    NLX_Status status = reader.Open(document, NLX_XML_FORM_NONE);
    if (status == NLX_STATUS_OK)
        status = token.ReadNext(reader);
    return status;
}

}  // namespace nlx_test
