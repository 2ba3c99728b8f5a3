#pragma once
// Helpers of the ONVIF type tests: one type read from the root element of a
// text and written as a root element of its own name, and the fixtures.

#include <fstream>
#include <sstream>
#include <string>

#include "onvif-types/OnvifTypes.h"
#include "support/TestSourceDir.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace nlx_test {

inline constexpr char kSchema[] = "http://www.onvif.org/ver10/schema";

// A root element of one name in the ONVIF schema namespace.
class OnvifRootToken : public NLX_Token {
  public:
    explicit OnvifRootToken(const std::wstring& name,
                            const wchar_t* ns = NLX_NAMESPACE_ONVIF_SCHEMA)
        : m_name(name) {
        m_rows[0] = {m_name.c_str(), 0, ns};
        m_rows[1] = {nullptr, -1, nullptr};
    }
    const NLX_TokenEntry* GetNameTable() const override { return m_rows; }

  private:
    std::wstring m_name;
    NLX_TokenEntry m_rows[2];
};

// The element name of a type: its class name without "NLX_Onvif".
inline std::wstring OnvifRootName(const NLX_OnvifTypeInfo& info) {
    return std::wstring(info.className).substr(9);
}

// Reads the root element (comments before it passed over) into the object;
// the document must end with it. 108 when the root has another name.
inline NLX_Status ReadOnvif(NLX_SoapType& object, const std::string& xml, const std::wstring& root,
                            const wchar_t* ns = NLX_NAMESPACE_ONVIF_SCHEMA) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(xml, NLX_XML_FORM_STANDARD);
    if (status != 0)
        return status;
    OnvifRootToken token(root, ns);
    do {
        status = token.ReadNext(reader);
    } while (status == 0 && token.Element().Kind() == NLX_XML_NODE_COMMENT);
    if (status != 0)
        return status;
    if (token.Id() != 0)
        return NLX_STATUS_NOT_FOUND;
    status = object.Read(reader, token);
    if (status != 0)
        return status;
    NLX_XmlElement rest;
    do {
        status = reader.ReadNode(rest);
    } while (status == 0 && rest.Kind() == NLX_XML_NODE_COMMENT);
    return status == NLX_STATUS_FILE_END_OF_FILE ? 0 : NLX_STATUS_FILE_INVALID_FORMAT;
}

inline NLX_Status WriteOnvif(NLX_SoapType& object, const std::wstring& root, std::string& xml,
                             uint32_t options = NLX_XML_WRITER_COMPACT,
                             const wchar_t* ns = NLX_NAMESPACE_ONVIF_SCHEMA) {
    xml.clear();
    NLX_XmlWriter writer;
    writer.SetOptions(options);
    NLX_Status status = writer.Open(&xml, NLX_XML_FORM_BARE, L"");
    if (status != 0)
        return status;
    OnvifRootToken token(root, ns);
    token.SetWriter(&writer);
    token.SetElement(0);
    status = object.Write(writer, token);
    if (status == 0)
        status = writer.Close();
    return status;
}

template <class T>
NLX_Status ReadOnvif(T& object, const std::string& xml) {
    return ReadOnvif(object, xml, OnvifRootName(T::kInfo));
}

template <class T>
std::string WriteOnvif(T& object) {
    std::string xml;
    NLX_Status status = WriteOnvif(object, OnvifRootName(T::kInfo), xml);
    return status == 0 ? xml : "status " + std::to_string(status) + ": " + xml;
}

// The text with comments added before the root, after every start tag that
// a child follows and before every end tag (a comment between a start tag
// and its text would make mixed content, which the reader refuses).
inline std::string WithComments(const std::string& xml) {
    std::string out;
    size_t i = 0;
    if (xml.compare(0, 5, "<?xml") == 0) {
        i = xml.find("?>") + 2;
        out = xml.substr(0, i);
    }
    out += "<!-- reply -->";
    for (; i < xml.size(); ++i) {
        if (xml[i] != '<') {
            out += xml[i];
            continue;
        }
        size_t close = xml.find('>', i);
        std::string tag = xml.substr(i, close - i + 1);
        i = close;
        if (tag[1] == '/')
            out += "<!--e-->";
        out += tag;
        bool start = tag[1] != '/' && tag[1] != '!' && tag[tag.size() - 2] != '/';
        size_t next = xml.find_first_not_of(" \t\r\n", close + 1);
        if (start && next != std::string::npos && xml[next] == '<')
            out += "<!--s-->";
    }
    return out;
}

inline std::string Fixture(const std::string& name) {
    std::ifstream file(std::string(NLX_TEST_SOURCE_DIR) + "/fixtures/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace nlx_test
