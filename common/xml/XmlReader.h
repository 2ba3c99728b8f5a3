#pragma once
// The framework's pull reader of XML: one node at a time (start tag with its
// attributes and text, end tag, empty element, comment) from UTF-8 bytes.
// CDATA sections are text; processing instructions between elements are
// passed over; an end tag must close the element opened last.
// It reads the internal file format with its header and the standard XML of
// SOAP messages. It faces outside input: nesting depth and document size are
// bounded and no entity beyond the predefined ones and character references
// is known, so nothing is fetched or expanded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Status.h"
#include "core/Timestamp.h"
#include "xml/Namespace.h"

using NLX_XmlNodeKind = int32_t;
inline constexpr NLX_XmlNodeKind NLX_XML_NODE_NONE = -1;
inline constexpr NLX_XmlNodeKind NLX_XML_NODE_START = 0;
inline constexpr NLX_XmlNodeKind NLX_XML_NODE_END = 1;
inline constexpr NLX_XmlNodeKind NLX_XML_NODE_EMPTY = 2;
inline constexpr NLX_XmlNodeKind NLX_XML_NODE_COMMENT = 3;

using NLX_XmlDocumentForm = int32_t;
inline constexpr NLX_XmlDocumentForm NLX_XML_FORM_NONE = 0;
inline constexpr NLX_XmlDocumentForm NLX_XML_FORM_INTERNAL_10 = 1;
inline constexpr NLX_XmlDocumentForm NLX_XML_FORM_INTERNAL_11 = 2;
inline constexpr NLX_XmlDocumentForm NLX_XML_FORM_STANDARD = 3;
inline constexpr NLX_XmlDocumentForm NLX_XML_FORM_BARE = 4;  // writer only: no first line

// Bounds of one document; past either the reader gives 602.
inline constexpr size_t NLX_XML_MAX_DEPTH = 256;
inline constexpr size_t NLX_XML_MAX_DOCUMENT_BYTES = 64u * 1024 * 1024;

// Appends a document file's bytes; 602 for a file longer than a document
// may be, the file's status when it cannot be opened or read.
NLX_Status NLX_ReadXmlDocumentFile(const std::wstring& path, std::string& bytes);

struct NLX_XmlAttribute {
    std::wstring name;  // qualified, as written
    std::wstring value;
};

// One node as read, or as it will be written.
class NLX_XmlElement {
  public:
    void Set(const std::wstring& name, const wchar_t* text);
    void Set(const std::wstring& name, const std::wstring& text) { Set(name, text.c_str()); }
    // 7-bit text; other bytes become "?".
    void SetAscii(const std::wstring& name, const char* text);
    void Clear();

    const std::wstring& Name() const { return m_name; }
    void SetName(const std::wstring& name) { m_name = name; }
    const std::wstring& Text() const { return m_text; }
    void SetText(const std::wstring& text) { m_text = text; }
    std::string TextAscii() const;
    NLX_XmlNodeKind Kind() const { return m_kind; }
    void SetKind(NLX_XmlNodeKind kind) { m_kind = kind; }
    const NLX_XmlNamespaceScope* Scope() const { return m_scope; }
    void SetScope(const NLX_XmlNamespaceScope* scope) { m_scope = scope; }

    bool NameEquals(std::wstring_view name) const { return m_name == name; }
    bool TextEquals(std::wstring_view text) const { return m_text == text; }

    // 200 (traced) when an attribute of that exact name exists.
    NLX_Status AddAttribute(const std::wstring& name, const std::wstring& value);
    void SetAttribute(const std::wstring& name, const std::wstring& value);
    const std::vector<NLX_XmlAttribute>& Attributes() const { return m_attributes; }
    std::vector<NLX_XmlAttribute>& Attributes() { return m_attributes; }
    // By exact qualified name; null when missing.
    const std::wstring* AttributeValue(std::wstring_view name) const;
    // By local name and namespace (null = none): a prefixed attribute is in
    // its prefix's namespace; an unprefixed one in none, but it also matches
    // the namespace of this element.
    const std::wstring* FindAttribute(std::wstring_view localName, const wchar_t* ns) const;

    static std::wstring_view LocalName(std::wstring_view qualified);
    // The URI of the text's prefix in this element's scope, or for no prefix
    // the default namespace in force; empty without scope or declaration.
    std::wstring ResolveNamespace(std::wstring_view qualified) const;
    std::wstring Namespace() const { return ResolveNamespace(m_name); }
    std::wstring TextNamespace() const { return ResolveNamespace(m_text); }
    bool NameMatches(std::wstring_view localName, const wchar_t* ns) const;
    // As NameMatches for the text, where a text without prefix has no namespace.
    bool TextMatches(std::wstring_view localName, const wchar_t* ns) const;
    bool SameName(const NLX_XmlElement& other) const;

  private:
    std::wstring m_name;
    std::wstring m_text;
    NLX_XmlNodeKind m_kind = NLX_XML_NODE_NONE;
    std::vector<NLX_XmlAttribute> m_attributes;
    const NLX_XmlNamespaceScope* m_scope = nullptr;
};

class NLX_XmlReader {
  public:
    NLX_XmlReader() = default;
    virtual ~NLX_XmlReader() = default;
    NLX_XmlReader(const NLX_XmlReader&) = delete;
    NLX_XmlReader& operator=(const NLX_XmlReader&) = delete;

    // Bounds for the next Open; the defaults above otherwise.
    void SetLimits(size_t maxDepth, size_t maxDocumentBytes);

    // Starts a document at the given offset of the data (which the caller
    // keeps alive until Close); reads the declaration and, for the internal
    // format, the root and header elements.
    NLX_Status Open(std::string_view data, NLX_XmlDocumentForm defaultForm, size_t offset = 0);
    // 603 (not traced) when no node is left.
    NLX_Status ReadNode(NLX_XmlElement& element);
    // Reads the next node and moves back, so the next ReadNode gives it again.
    NLX_Status PeekNode(NLX_XmlElement& element);
    // A start tag of exactly that name, its text, then its end tag.
    NLX_Status ReadSimpleElement(const std::wstring& name, std::wstring& text);
    // The internal format requires the root's end tag.
    NLX_Status Close();

    NLX_XmlDocumentForm Form() const { return m_form; }
    const std::wstring& Doctype() const { return m_doctype; }
    // The "softwareversion" header text, 36 characters, blank padded.
    const std::wstring& VersionText() const { return m_versionText; }
    const NLX_Timestamp& FileDate() const { return m_fileDate; }
    const std::wstring& FileName() const { return m_fileName; }
    // The start tags read and not yet closed (an empty element is closed).
    size_t OpenElementCount() const { return m_openNames.size(); }
    // Offset in the data of the next byte to read.
    size_t Position() const { return m_pos; }
    bool IsOpen() const { return m_open; }

  private:
    int Get() { return m_pos < m_end ? static_cast<uint8_t>(m_data[m_pos++]) : -1; }
    int PeekByte() const { return m_pos < m_end ? static_cast<uint8_t>(m_data[m_pos]) : -1; }
    void SkipWhitespace();
    NLX_Status EndOfData(NLX_Status status);
    NLX_Status OpenDeclaration(NLX_XmlDocumentForm defaultForm);
    NLX_Status OpenHeader();
    NLX_Status ReadNodeBody(NLX_XmlElement& element);
    NLX_Status ReadComment(NLX_XmlElement& element);
    NLX_Status ReadName(int& c, std::wstring& name);
    NLX_Status ReadAttributes(NLX_XmlElement& element, bool declare);
    NLX_Status MatchEndTag(NLX_XmlNodeKind kind, const std::wstring& name);
    NLX_Status ReadText(NLX_XmlElement& element);
    NLX_Status ReadCdata(std::string& bytes, bool& high);
    NLX_Status ReadReference(std::string& bytes, bool& high);
    NLX_Status Decode(const std::string& bytes, bool high, std::wstring& text);

    NLX_XmlDocumentForm m_form = NLX_XML_FORM_NONE;
    std::wstring m_doctype;
    std::wstring m_versionText;
    NLX_Timestamp m_fileDate;
    std::wstring m_fileName;
    std::string_view m_data;
    size_t m_pos = 0;
    size_t m_end = 0;
    bool m_truncated = false;  // the document goes on past the size bound
    bool m_open = false;
    size_t m_maxDepth = NLX_XML_MAX_DEPTH;
    size_t m_maxBytes = NLX_XML_MAX_DOCUMENT_BYTES;
    const NLX_XmlNamespaceScope* m_peekScope = nullptr;
    NLX_XmlNamespaceScopes m_scopes;
    bool m_peeked = false;
    std::vector<std::wstring> m_openNames;  // of the start tags not yet closed
    std::string m_bytes;                    // scratch for names, values and texts
};
