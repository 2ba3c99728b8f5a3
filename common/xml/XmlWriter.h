#pragma once
// Writes XML nodes as UTF-8 text: the first line by form, the internal
// format's root and header, start tags with namespace declarations and
// attributes, text, end tags and comments, with CR LF line ends and three
// blanks of indentation per open element.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Status.h"
#include "xml/Namespace.h"
#include "xml/XmlReader.h"

inline constexpr uint32_t NLX_XML_WRITER_COMPACT = 1u << 0;        // no line ends, no indentation
inline constexpr uint32_t NLX_XML_WRITER_SELF_CLOSE = 1u << 1;     // empty text as one "<a />"
inline constexpr uint32_t NLX_XML_WRITER_NO_NAMESPACES = 1u << 2;  // no levels, no declarations

// The program's own version in its 36-character text form (NLX_Version),
// written into the internal format's "softwareversion" header element (blank
// padded). A set text stands in for it; an empty one restores it.
void NLX_SetXmlSoftwareVersion(const std::wstring& text);
std::wstring NLX_XmlSoftwareVersion();

class NLX_XmlWriter {
  public:
    NLX_XmlWriter() = default;
    virtual ~NLX_XmlWriter() = default;
    NLX_XmlWriter(const NLX_XmlWriter&) = delete;
    NLX_XmlWriter& operator=(const NLX_XmlWriter&) = delete;

    void SetOptions(uint32_t options) { m_options = options; }
    uint32_t GetOptions() const { return m_options; }

    // Appends to the caller's string; form 0 is taken as 1, form 4 writes no
    // first line. A non-empty extra line follows the first line.
    NLX_Status Open(std::string* buffer, NLX_XmlDocumentForm form, const std::wstring& extraLine);
    // One whole element, or a comment.
    NLX_Status WriteElement(const NLX_XmlElement& element, const wchar_t* ns = nullptr);
    // Start tag and text; the element stays open.
    NLX_Status WriteStartElement(const NLX_XmlElement& element, const wchar_t* ns = nullptr);
    // 201 when no element is open.
    NLX_Status WriteEndElement();
    // The prefix for a namespace in an attribute name or QName text; a new
    // one is declared on the next start tag.
    NLX_Status PrefixFor(const std::wstring& uri, std::wstring& prefix);
    NLX_Status Close();

    NLX_XmlDocumentForm Form() const { return m_form; }
    size_t OpenElementCount() const { return m_openElements.size(); }

    NLX_Status WriteStartTag(const NLX_XmlElement& element, const wchar_t* ns, bool& selfClosed,
                             std::wstring& qualifiedName);
    void WriteChar(wchar_t c, bool escape);
    void WriteText(const std::wstring& text, bool escape);

  private:
    void WriteLineEnd();
    void WriteIndentation();
    void WriteAscii(std::string_view text) { m_buffer->append(text); }

    std::string* m_buffer = nullptr;
    std::vector<std::wstring> m_openElements;
    std::string m_indentation;
    uint32_t m_options = 0;
    NLX_XmlDocumentForm m_form = NLX_XML_FORM_NONE;
    NLX_XmlNamespaceScopes m_scopes;
    std::unique_ptr<NLX_XmlPrefixHandler> m_prefixHandler;
    std::map<std::wstring, std::wstring> m_pending;  // URI to prefix
};
