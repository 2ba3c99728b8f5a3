/*
 * Reads XML held in memory one node at a time, with no tree, and loads document files into memory.
 * Open settles the document form from the declaration and, for the internal forms, consumes the
 * "kvx" root and its header; ReadNode then delivers nodes until Close expects the root's end tag.
 * A start tag brings its own text with it, so text after a child element is refused. Namespace
 * scopes, the stack of open names and the peek state run along with the position and must change
 * together. Elements keep the scope they were read in and resolve prefixes through it later.
 */
#include "xml/XmlReader.h"

#include <algorithm>

#include "core/Buffer.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "xml/XmlText.h"

namespace {

// 0x09-0x0D and blank; bytes of 0x80 and above never are.
inline bool IsWhitespace(int c) {
    return c == 0x20 || (c >= 0x09 && c <= 0x0D);
}

// Takes each byte as one character, which is right only for bytes below 0x80; Decode comes here
// when no higher byte was seen and uses the UTF-8 decoder otherwise.
void Widen(std::string_view bytes, std::wstring& text) {
    text.resize(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) text[i] = static_cast<uint8_t>(bytes[i]);
}

constexpr std::string_view kCdataStart = "<![CDATA[";

// Declarations are compared byte for byte, so one with other spacing or without the encoding
// counts as unknown, and the caller's default form decides.
constexpr std::string_view kDeclaration10 = "<?KVX internal XML format version 1.0?>";
constexpr std::string_view kDeclaration11 = "<?KVX internal XML format version 1.1?>";
constexpr std::string_view kStandardDouble = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
constexpr std::string_view kStandardSingle = "<?xml version='1.0' encoding='UTF-8'?>";
constexpr size_t kVersionTextLength = 36;
constexpr size_t kFileDateLength = 19;

}  // namespace

// ---- NLX_XmlElement

void NLX_XmlElement::Set(const std::wstring& name, const wchar_t* text) {
    // The node kind is left as it was, unlike in Clear. Dropping the scope means that prefixes of
    // the new name resolve to the empty namespace until a scope is set.
    m_name = name;
    m_text = text ? text : L"";
    m_attributes.clear();
    m_scope = nullptr;
}

void NLX_XmlElement::SetAscii(const std::wstring& name, const char* text) {
    std::wstring wide;
    for (const char* p = text ? text : ""; *p; ++p) {
        uint8_t b = static_cast<uint8_t>(*p);
        wide += b < 0x80 ? static_cast<wchar_t>(b) : L'?';
    }
    Set(name, wide);
}

void NLX_XmlElement::Clear() {
    m_name.clear();
    m_text.clear();
    m_attributes.clear();
    m_kind = NLX_XML_NODE_NONE;
    m_scope = nullptr;
}

std::string NLX_XmlElement::TextAscii() const {
    std::string bytes;
    bytes.reserve(m_text.size());
    // The test for c >= 0 matters where wchar_t is signed, since a negative value would otherwise
    // pass as below 0x80.
    for (wchar_t c : m_text) bytes += c >= 0 && c < 0x80 ? static_cast<char>(c) : '?';
    return bytes;
}

NLX_Status NLX_XmlElement::AddAttribute(const std::wstring& name, const std::wstring& value) {
    // Names are compared as written, prefix included: "a:x" and "b:x" can stand together even if
    // both prefixes mean the same namespace.
    if (AttributeValue(name) != nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_attributes.push_back({name, value});
    return 0;
}

// Replaces the value in place, so an existing attribute keeps its position; a new one goes to the
// end.
void NLX_XmlElement::SetAttribute(const std::wstring& name, const std::wstring& value) {
    for (auto& attribute : m_attributes) {
        if (attribute.name == name) {
            attribute.value = value;
            return;
        }
    }
    m_attributes.push_back({name, value});
}

// Null means the attribute is missing, while an empty value gives a pointer to an empty string.
// The pointer leads into the attribute list and must not be used after an attribute is added or
// the list is cleared.
const std::wstring* NLX_XmlElement::AttributeValue(std::wstring_view name) const {
    for (const auto& attribute : m_attributes) {
        if (attribute.name == name)
            return &attribute.value;
    }
    return nullptr;
}

const std::wstring* NLX_XmlElement::FindAttribute(std::wstring_view localName,
                                                  const wchar_t* ns) const {
    std::wstring_view wanted = ns ? ns : L"";
    for (const auto& attribute : m_attributes) {
        if (LocalName(attribute.name) != localName)
            continue;
        bool prefixed = attribute.name.find(L':') != std::wstring::npos;
        if (prefixed) {
            // An undeclared prefix resolves to the empty URI, so such an attribute is found by a
            // search without a namespace.
            if (ResolveNamespace(attribute.name) == wanted)
                return &attribute.value;
        } else if (wanted.empty() || Namespace() == wanted) {
            // An attribute without a prefix matches a search without a namespace and also one for
            // the namespace of the element itself. The first match in document order wins.
            return &attribute.value;
        }
    }
    return nullptr;
}

// Cuts at the first colon: "a:b" gives "b", "a:b:c" gives "b:c", and a name without a colon is
// returned whole. The result views the argument's characters, which must outlive it.
std::wstring_view NLX_XmlElement::LocalName(std::wstring_view qualified) {
    size_t colon = qualified.find(L':');
    return colon == std::wstring_view::npos ? qualified : qualified.substr(colon + 1);
}

std::wstring NLX_XmlElement::ResolveNamespace(std::wstring_view qualified) const {
    std::wstring uri;
    // Without a scope, as after Set or Clear, every name resolves to the empty URI.
    if (m_scope == nullptr)
        return uri;
    size_t colon = qualified.find(L':');
    if (colon == std::wstring_view::npos) {
        m_scope->DefaultNamespace(uri);
    } else {
        // an undeclared prefix leaves the URI empty
        m_scope->LookupPrefix(std::wstring(qualified.substr(0, colon)), uri);
    }
    return uri;
}

bool NLX_XmlElement::NameMatches(std::wstring_view localName, const wchar_t* ns) const {
    return LocalName(m_name) == localName && Namespace() == (ns ? ns : L"");
}

bool NLX_XmlElement::TextMatches(std::wstring_view localName, const wchar_t* ns) const {
    if (LocalName(m_text) != localName)
        return false;
    // Text without a prefix counts as having no namespace, even where a default namespace is in
    // force; element names differ here, as ResolveNamespace gives them the default one.
    std::wstring uri;
    if (m_text.find(L':') != std::wstring::npos)
        uri = TextNamespace();
    return uri == (ns ? ns : L"");
}

// Compares by namespace and not by prefix, so "a:x" equals "b:x" when both prefixes lead to one
// URI. MatchEndTag is stricter and wants the name as written.
bool NLX_XmlElement::SameName(const NLX_XmlElement& other) const {
    return LocalName(m_name) == LocalName(other.m_name) && Namespace() == other.Namespace();
}

// ---- NLX_XmlReader

void NLX_XmlReader::SetLimits(size_t maxDepth, size_t maxDocumentBytes) {
    // The depth is checked at each new start tag, but the byte limit is applied in Open and has no
    // effect on a document already open.
    m_maxDepth = maxDepth;
    m_maxBytes = maxDocumentBytes;
}

void NLX_XmlReader::SkipWhitespace() {
    while (m_pos < m_end && IsWhitespace(static_cast<uint8_t>(m_data[m_pos]))) ++m_pos;
}

// The end of the data; past the size bound it is a refusal, not an end.
NLX_Status NLX_XmlReader::EndOfData(NLX_Status status) {
    if (m_truncated) {
        NLX_LOG(NLX_LOG_ERROR, L"XML document larger than %u bytes",
                static_cast<uint64_t>(m_maxBytes));
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    // The plain end of the data is an expected result for a caller that reads node after node, so
    // it is returned without NLX_FAIL.
    return status == NLX_STATUS_FILE_END_OF_FILE ? status : NLX_FAIL(status);
}

NLX_Status NLX_XmlReader::Open(std::string_view data, NLX_XmlDocumentForm defaultForm,
                               size_t offset) {
    if (data.data() == nullptr || offset > data.size()) {
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    // The reader works on the caller's bytes without copying them, so they must stay in place
    // while it is in use.
    m_data = data;
    m_pos = offset;
    // The limit counts from the offset: with 500 bytes, offset 10 and limit 100, m_end is 110 and
    // m_truncated is set. Subtracting first, after the check of the offset, keeps the sum from
    // overflowing.
    m_end = data.size() - offset > m_maxBytes ? offset + m_maxBytes : data.size();
    m_truncated = m_end < data.size();
    m_peeked = false;
    m_openNames.clear();
    // This form stays in force when OpenDeclaration finds no declaration or one it doesn't know.
    m_form = defaultForm;
    // Must be set before OpenHeader, because ReadNode refuses a reader that is not open.
    m_open = true;
    NLX_Status status = OpenDeclaration(defaultForm);
    if (status != 0)
        return NLX_FAIL(status);
    // The scopes must be ready before OpenHeader, whose first start tag pushes a level.
    status = m_scopes.Init();
    if (status != 0)
        return NLX_FAIL(status);
    if (m_form != NLX_XML_FORM_STANDARD) {
        status = OpenHeader();
        if (status != 0)
            return NLX_FAIL(status);
    }
    return 0;
}

NLX_Status NLX_XmlReader::OpenDeclaration(NLX_XmlDocumentForm defaultForm) {
    SkipWhitespace();
    int c = Get();
    if (c == 0xEF) {
        // a byte-order mark, directly followed by the declaration
        if (Get() != 0xBB || Get() != 0xBF)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        c = Get();
    }
    if (c != '<')
        return EndOfData(NLX_STATUS_FILE_INVALID_FORMAT);
    std::string_view declaration;
    if (PeekByte() != '?') {
        if (defaultForm == NLX_XML_FORM_NONE)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        // Steps back to the "<", so that the root's start tag is still unread for ReadNode.
        --m_pos;
    } else {
        size_t start = m_pos - 1;
        // m_pos is at the opening "?", so the search starts one byte later. The first "?" found
        // must belong to the closing "?>"; a declaration with another one inside is refused.
        size_t question = m_data.substr(0, m_end).find('?', m_pos + 1);
        if (question == std::string_view::npos || question + 1 >= m_end ||
            m_data[question + 1] != '>') {
            return EndOfData(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        m_pos = question + 2;
        declaration = m_data.substr(start, m_pos - start);
    }
    if (declaration == kDeclaration11) {
        m_form = NLX_XML_FORM_INTERNAL_11;
    } else if (declaration == kDeclaration10) {
        m_form = NLX_XML_FORM_INTERNAL_10;
    } else if (declaration == kStandardDouble || declaration == kStandardSingle) {
        m_form = NLX_XML_FORM_STANDARD;
    } else if (defaultForm == NLX_XML_FORM_NONE) {
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    // A document type is looked for in the standard form only; in the internal forms the "kvx"
    // root comes next.
    if (m_form != NLX_XML_FORM_STANDARD)
        return 0;

    SkipWhitespace();
    if (Get() != '<')
        return EndOfData(NLX_STATUS_FILE_INVALID_FORMAT);
    // The "<" is already consumed, so a comment shows as "!--" here. It is left for ReadNode, as
    // is anything else that doesn't begin with "!".
    bool comment = m_end - m_pos >= 3 && m_data.substr(m_pos, 3) == "!--";
    if (PeekByte() != '!' || comment) {
        --m_pos;
        return 0;
    }
    size_t start = m_pos - 1;
    size_t close = m_data.substr(0, m_end).find('>', m_pos);
    if (close == std::string_view::npos)
        return EndOfData(NLX_STATUS_FILE_INVALID_FORMAT);
    std::string_view doctype = m_data.substr(start, close + 1 - start);
    if (doctype.find('[') != std::string_view::npos) {
        // an internal subset could declare entities: refused, never expanded
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    m_pos = close + 1;
    NLX_Status status = NLX_XmlDecodeUtf8(doctype, m_doctype);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// Reads the fixed start of the internal forms in order: "kvx", "softwareversion", "filedate" and,
// in form 1.1, "filename". The root stays open, and its end tag is what Close later asks for.
NLX_Status NLX_XmlReader::OpenHeader() {
    NLX_XmlElement root;
    NLX_Status status = ReadNode(root);
    // Data that ends before the root is a failure here, so the end status, which ReadNode returns
    // without NLX_FAIL, gets it now.
    if (status != 0)
        return status == NLX_STATUS_FILE_END_OF_FILE ? NLX_FAIL(status) : status;
    if (root.Kind() != NLX_XML_NODE_START || root.Name() != L"kvx") {
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    std::wstring text;
    status = ReadSimpleElement(L"softwareversion", text);
    if (status != 0)
        return NLX_FAIL(status);
    if (text.size() > kVersionTextLength)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    // Shorter texts are filled with blanks, so m_versionText has a fixed length: 11 characters are
    // followed by 25 blanks.
    text.resize(kVersionTextLength, L' ');
    m_versionText = text;
    status = ReadSimpleElement(L"filedate", text);
    if (status != 0)
        return NLX_FAIL(status);
    if (text.size() != kFileDateLength)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    status = m_fileDate.Parse(text.c_str(), text.size(), NLX_FORMAT_DATE_TIME);
    if (status != 0)
        return NLX_FAIL(status);
    if (m_form == NLX_XML_FORM_INTERNAL_11) {
        status = ReadSimpleElement(L"filename", m_fileName);
        if (status != 0)
            return NLX_FAIL(status);
    }
    return 0;
}

// Skips white space and processing instructions, then reads one node. The element is cleared first
// and gets its kind as the last step, so after a failure its kind is NLX_XML_NODE_NONE, whatever
// else was filled in.
NLX_Status NLX_XmlReader::ReadNode(NLX_XmlElement& element) {
    element.Clear();
    if (!m_open)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    for (;;) {
        SkipWhitespace();
        if (m_pos >= m_end)
            return EndOfData(NLX_STATUS_FILE_END_OF_FILE);
        if (Get() != '<') {
            // text outside a start tag's own text (mixed content) is not read
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        if (PeekByte() != '?')
            break;
        // a processing instruction between elements is passed over
        size_t close = m_data.substr(0, m_end).find("?>", m_pos);
        if (close == std::string_view::npos) {
            m_pos = m_end;
            return EndOfData(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        m_pos = close + 2;
    }
    NLX_Status status = ReadNodeBody(element);
    // Cleared only after ReadNodeBody, which needs the flag to know that it reads a peeked node
    // again.
    m_peeked = false;
    return status;
}

NLX_Status NLX_XmlReader::ReadNodeBody(NLX_XmlElement& element) {
    // A peeked node has already changed the scopes and the open names. Reading it again must only
    // rebuild the element: a second push, declaration or pop would put the levels out of step with
    // the tags.
    const bool replay = m_peeked;
    int c = Get();
    NLX_XmlNodeKind kind = NLX_XML_NODE_START;
    if (c == '/') {
        kind = NLX_XML_NODE_END;
        c = Get();
    } else if (c == '!') {
        if (Get() != '-' || Get() != '-')
            return EndOfData(NLX_STATUS_FILE_INVALID_FORMAT);
        return ReadComment(element);
    } else if (!replay) {
        if (m_scopes.Depth() >= m_maxDepth) {
            NLX_LOG(NLX_LOG_ERROR, L"XML elements nested deeper than %u levels",
                    static_cast<uint64_t>(m_maxDepth));
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        // The level is pushed before the attributes are read, so that the element's own xmlns
        // declarations land in it and already apply to its own name.
        m_scopes.PushLevel();
    }

    std::wstring name;
    NLX_Status status = ReadName(c, name);
    if (status != 0)
        return status;
    element.SetName(name);
    if (kind == NLX_XML_NODE_END) {
        while (IsWhitespace(c)) c = Get();
    } else {
        if (IsWhitespace(c)) {
            status = ReadAttributes(element, !replay);
            if (status != 0)
                return status;
            // ReadAttributes stops in front of "/" or ">" without consuming it, so the byte is
            // fetched here.
            c = Get();
        }
        if (c == '/') {
            kind = NLX_XML_NODE_EMPTY;
            c = Get();
        }
    }
    if (c != '>')
        return EndOfData(NLX_STATUS_FILE_INVALID_FORMAT);
    if (!replay) {
        status = MatchEndTag(kind, name);
        if (status != 0)
            return NLX_FAIL(status);
    }
    if (kind == NLX_XML_NODE_START) {
        status = ReadText(element);
        if (status != 0)
            return status;
    }
    // The scope is taken before the level is popped, so an end tag or an empty element still sees
    // its own declarations. In a replay that level may be gone already, hence the scope kept by
    // PeekNode.
    element.SetScope(replay ? m_peekScope : m_scopes.CurrentScope());
    if (kind != NLX_XML_NODE_START && !replay) {
        status = m_scopes.PopLevel();
        if (status != 0)
            return NLX_FAIL(status);
    }
    element.SetKind(kind);
    return 0;
}

// An end tag closes the element opened last, by the same name as written;
// one that closes another ends the document there (603). An end tag with
// none open is left to the scopes, which refuse it with 201.
NLX_Status NLX_XmlReader::MatchEndTag(NLX_XmlNodeKind kind, const std::wstring& name) {
    if (kind == NLX_XML_NODE_START) {
        // Empty elements are neither pushed nor popped here, as no end tag follows them.
        m_openNames.push_back(name);
    } else if (kind == NLX_XML_NODE_END && !m_openNames.empty()) {
        if (m_openNames.back() != name)
            return NLX_STATUS_FILE_END_OF_FILE;
        m_openNames.pop_back();
    }
    return 0;
}

// Starts behind "<!--". The text keeps its white space, and neither scopes nor open names are
// touched, so comments don't count towards the depth.
NLX_Status NLX_XmlReader::ReadComment(NLX_XmlElement& element) {
    size_t start = m_pos;
    size_t close = m_data.substr(0, m_end).find("-->", m_pos);
    if (close == std::string_view::npos) {
        // the comment runs to the end of the data
        m_pos = m_end;
        return EndOfData(NLX_STATUS_OPERATION_FAILED);
    }
    m_pos = close + 3;
    std::wstring text;
    NLX_Status status = NLX_XmlDecodeUtf8(m_data.substr(start, close - start), text);
    if (status != 0)
        return NLX_FAIL(status);
    element.SetText(text);
    element.SetKind(NLX_XML_NODE_COMMENT);
    return 0;
}

NLX_Status NLX_XmlReader::Decode(const std::string& bytes, bool high, std::wstring& text) {
    // XML has no NUL character, raw or as a reference: a name or text with
    // one would be cut short wherever it is used or written again.
    if (bytes.find('\0') != std::string::npos) {
        NLX_LOG(NLX_LOG_ERROR, L"XML NUL character in a name or text");
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    // With no byte of 0x80 or above, each byte is one character and UTF-8 decoding can be skipped.
    if (!high) {
        Widen(bytes, text);
        return 0;
    }
    NLX_Status status = NLX_XmlDecodeUtf8(bytes, text);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// c holds the name's first byte and, on return, the byte after it.
NLX_Status NLX_XmlReader::ReadName(int& c, std::wstring& name) {
    // m_bytes is a buffer shared with ReadAttributes and ReadText, so its content must be decoded
    // before the next of them runs.
    m_bytes.clear();
    bool high = false;
    while (c >= 0 && c != '/' && c != '>' && !IsWhitespace(c)) {
        if (c == '&') {
            NLX_Status status = ReadReference(m_bytes, high);
            if (status != 0)
                return status;
        } else {
            high |= c >= 0x80;
            m_bytes += static_cast<char>(c);
        }
        c = Get();
    }
    if (m_bytes.empty())
        return EndOfData(NLX_STATUS_FILE_INVALID_FORMAT);
    return Decode(m_bytes, high, name);
}

// Reads up to the "/" or ">" that ends the tag. Declare is false in a replay, where the namespaces
// were declared by the peek; the xmlns attributes still appear in the element's list either way.
NLX_Status NLX_XmlReader::ReadAttributes(NLX_XmlElement& element, bool declare) {
    auto& attributes = element.Attributes();
    for (;;) {
        SkipWhitespace();
        int c = PeekByte();
        if (c == '/' || c == '>')
            return 0;
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80)) {
            return EndOfData(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        attributes.emplace_back();
        NLX_XmlAttribute& attribute = attributes.back();
        size_t start = m_pos;
        bool high = false;
        // Bytes are only peeked at, so m_pos ends on the "=" or white space and the name can be
        // copied as one slice.
        while ((c = PeekByte()) != '=' && !IsWhitespace(c)) {
            if (c < 0 || c == '/' || c == '>')
                return EndOfData(NLX_STATUS_FILE_INVALID_FORMAT);
            high |= c >= 0x80;
            ++m_pos;
        }
        m_bytes.assign(m_data.substr(start, m_pos - start));
        NLX_Status status = Decode(m_bytes, high, attribute.name);
        if (status != 0)
            return status;
        // A repeated name would leave two values, of which readers by name
        // and the writer each see another one.
        for (size_t i = 0; i + 1 < attributes.size(); ++i) {
            if (attributes[i].name == attribute.name) {
                NLX_LOG(NLX_LOG_ERROR, L"XML attribute '%S' repeated in one start tag",
                        attribute.name);
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            }
        }
        // white space may stand on either side of "="
        SkipWhitespace();
        if (Get() != '=')
            return EndOfData(NLX_STATUS_FILE_INVALID_FORMAT);
        SkipWhitespace();
        int quote = Get();
        if (quote != '"' && quote != '\'')
            return EndOfData(NLX_STATUS_FILE_INVALID_FORMAT);
        m_bytes.clear();
        high = false;
        // Only the quote that opened the value closes it; the other kind, line breaks and a raw
        // "<" are kept as they stand.
        while ((c = Get()) != quote) {
            if (c < 0)
                return EndOfData(NLX_STATUS_FILE_INVALID_FORMAT);
            if (c == '&') {
                status = ReadReference(m_bytes, high);
                if (status != 0)
                    return status;
            } else {
                high |= c >= 0x80;
                m_bytes += static_cast<char>(c);
            }
        }
        status = Decode(m_bytes, high, attribute.value);
        if (status != 0)
            return status;
        if (!declare || attribute.name.compare(0, 5, L"xmlns") != 0)
            continue;
        if (attribute.name.size() == 5) {
            status = m_scopes.DeclareDefault(attribute.value);
        } else if (attribute.name.size() == 6) {
            NLX_LOG(NLX_LOG_ERROR, L"XML empty namespace prefix for namespace '%S'",
                    attribute.value);
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        } else {
            // For "xmlns:p" the first six characters are cut off, which leaves the prefix "p".
            status = m_scopes.DeclarePrefix(attribute.name.substr(6), attribute.value);
        }
        if (status != 0)
            return NLX_FAIL(status);
    }
}

// The text up to the next tag: references resolved, CDATA sections taken
// as they stand, and the white space at either end removed where it was
// written raw (white space from a reference or a CDATA section stays).
NLX_Status NLX_XmlReader::ReadText(NLX_XmlElement& element) {
    SkipWhitespace();
    m_bytes.clear();
    bool high = false;
    size_t kept = 0;  // bytes before the raw white space at the end
    // plain runs are copied whole; references, CDATA and the end stop a run
    while (m_pos < m_end) {
        size_t start = m_pos;
        while (m_pos < m_end) {
            char b = m_data[m_pos];
            if (b == '<' || b == '&')
                break;
            high |= static_cast<uint8_t>(b) >= 0x80;
            // Marks the end of the last byte that is not white space. For a first run "ab  " it
            // ends at 2, and the two blanks are cut at the end unless a reference or CDATA section
            // follows.
            if (!IsWhitespace(static_cast<uint8_t>(b)))
                kept = m_bytes.size() + m_pos - start + 1;
            ++m_pos;
        }
        m_bytes.append(m_data.data() + start, m_pos - start);
        // Data that ends inside the text is no error yet; the next ReadNode reports it.
        if (m_pos >= m_end)
            break;
        NLX_Status status = 0;
        if (m_data[m_pos] == '<') {
            // Any other "<" ends the text and stays unread, a comment's too. In "a<!--c-->b" the
            // text is "a", and the "b" is then refused by ReadNode.
            if (m_data.substr(m_pos, m_end - m_pos).substr(0, kCdataStart.size()) != kCdataStart)
                break;
            status = ReadCdata(m_bytes, high);
        } else {
            ++m_pos;
            status = ReadReference(m_bytes, high);
        }
        if (status != 0)
            return status;
        // Everything so far is kept, including raw blanks before the reference: "x &#32; " becomes
        // "x" and two blanks, without the last raw one.
        kept = m_bytes.size();
    }
    m_bytes.resize(kept);
    std::wstring text;
    NLX_Status status = Decode(m_bytes, high, text);
    if (status != 0)
        return status;
    element.SetText(text);
    return 0;
}

// At "<![CDATA[": its content up to "]]>", taken as it stands.
NLX_Status NLX_XmlReader::ReadCdata(std::string& bytes, bool& high) {
    size_t start = m_pos + kCdataStart.size();
    size_t close = m_data.substr(0, m_end).find("]]>", start);
    if (close == std::string_view::npos) {
        m_pos = m_end;
        return EndOfData(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    // Bytes copied from the section may be part of UTF-8 sequences, so they must set the flag for
    // Decode as well.
    for (size_t i = start; i < close; ++i) high |= static_cast<uint8_t>(m_data[i]) >= 0x80;
    bytes.append(m_data.data() + start, close - start);
    m_pos = close + 3;
    return 0;
}

// After "&": the five predefined entities, "&nbsp;" and character
// references. "&#160;" and "&#xA0;" give the internal no-break code, which
// the writer writes as "&#160;", so that it survives any number of rounds.
// Any other "&" stands as a plain character.
NLX_Status NLX_XmlReader::ReadReference(std::string& bytes, bool& high) {
    struct Entity {
        std::string_view name;
        char value;
    };
    // Each value is added as a single byte without setting the high flag, so it has to be below
    // 0x80. The names include the semicolon, which makes it compulsory.
    static constexpr Entity kEntities[] = {
        {"amp;", '&'},
        {"apos;", '\''},
        {"gt;", '>'},
        {"lt;", '<'},
        {"nbsp;", static_cast<char>(NLX_XML_NO_BREAK_SPACE)},
        {"quot;", '"'},
    };
    int first = PeekByte();
    if (first == '#') {
        ++m_pos;
        // Only a small "x" marks hexadecimal; "&#X41;" is refused, as "X" is no digit.
        bool hex = PeekByte() == 'x';
        if (hex)
            ++m_pos;
        uint32_t value = 0;
        int digits = 0;
        for (int c = Get();; c = Get()) {
            int digit = c >= '0' && c <= '9'          ? c - '0'
                        : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                      : -1;
            if (digit < 0) {
                if (c != ';' || digits == 0)
                    return EndOfData(NLX_STATUS_FILE_INVALID_FORMAT);
                break;
            }
            // "&#x41;" gives 4, then 4 * 16 + 1 = 65, which is "A". Checking the range after each
            // digit keeps the next multiplication within 32 bits.
            value = value * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
            if (++digits > 8 || value > 0x10FFFF)
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        if (!NLX_XmlIsChar(value))
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        // Must come before the UTF-8 output, so that the text holds the internal code and not
        // character 160 itself.
        if (value == 0xA0)
            value = static_cast<uint32_t>(NLX_XML_NO_BREAK_SPACE);
        high |= value >= 0x80;
        NLX_XmlAppendUtf8(value, bytes);
        return 0;
    }
    // The first letter selects the entity, and the rest must then fit: "&lang;" is refused because
    // it begins like "&lt;". With another first letter, as in "&copy;", the "&" is kept and the
    // rest follows as ordinary text.
    for (const Entity& entity : kEntities) {
        if (first != static_cast<uint8_t>(entity.name[0]))
            continue;
        if (m_end - m_pos < entity.name.size() ||
            m_data.substr(m_pos, entity.name.size()) != entity.name) {
            // "apos" and "amp" share their first letter
            if (entity.name == "amp;")
                continue;
            return EndOfData(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        m_pos += entity.name.size();
        bytes += entity.value;
        return 0;
    }
    bytes += '&';
    return 0;
}

// Reads the node in full, with its effects on scopes and open names, then puts only the position
// back. The next ReadNode goes over the same bytes as a replay and returns the same node.
NLX_Status NLX_XmlReader::PeekNode(NLX_XmlElement& element) {
    if (!m_open)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // Saved before white space and processing instructions, which the replay therefore passes over
    // again.
    size_t position = m_pos;
    m_peeked = false;
    NLX_Status status = ReadNode(element);
    if (status != 0)
        return status;
    m_pos = position;
    m_peekScope = element.Scope();
    m_peeked = true;
    return 0;
}

// Accepts just a start tag, its text and the end tag. A child, a comment or the empty form
// "<filename/>" is refused, and the text is cleared on failure.
NLX_Status NLX_XmlReader::ReadSimpleElement(const std::wstring& name, std::wstring& text) {
    NLX_XmlElement element;
    NLX_Status status = ReadNode(element);
    if (status == 0 && element.Kind() == NLX_XML_NODE_START && element.Name() == name) {
        // Copied now, because the next ReadNode clears the element.
        text = element.Text();
        status = ReadNode(element);
        if (status == 0 && element.Kind() == NLX_XML_NODE_END && element.Name() == name) {
            return 0;
        }
        // another end tag ends the document (603); for this element it is the wrong one
        if (status == NLX_STATUS_FILE_END_OF_FILE)
            status = 0;
    }
    text.clear();
    return NLX_FAIL(status != 0 ? status : NLX_STATUS_FILE_INVALID_FORMAT);
}

// For the internal forms the next node must be the end tag of "kvx"; unread elements or a comment
// before it make the call fail, and the reader stays open. The standard form is closed without a
// check.
NLX_Status NLX_XmlReader::Close() {
    if (m_open && m_form != NLX_XML_FORM_STANDARD) {
        NLX_XmlElement element;
        NLX_Status status = ReadNode(element);
        if (status != 0 || element.Kind() != NLX_XML_NODE_END || element.Name() != L"kvx") {
            return NLX_FAIL(status != 0 ? status : NLX_STATUS_FILE_INVALID_FORMAT);
        }
    }
    // the position stays: callers may read what follows the document
    m_open = false;
    return 0;
}

// Appends to the bytes without clearing them, so earlier content counts towards the size limit. On
// failure the part read so far remains in them.
NLX_Status NLX_ReadXmlDocumentFile(const std::wstring& path, std::string& bytes) {
    NLX_BufferDiskFile file;
    NLX_Status status = file.Open(path, NLX_FILE_ACCESS_READ, NLX_FILE_OPEN_EXISTING);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    char chunk[16384];
    for (;;) {
        // Set anew in each round, because Read takes the room in the chunk from it and puts the
        // number of bytes read into it.
        uint32_t count = sizeof(chunk);
        status = file.Read(chunk, count);
        if (status == NLX_STATUS_FILE_END_OF_FILE || (status == NLX_STATUS_OK && count == 0))
            break;
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        bytes.append(chunk, count);
        // Checked after every chunk, so an oversized file is given up at most one chunk past the
        // limit and not loaded whole.
        if (bytes.size() > NLX_XML_MAX_DOCUMENT_BYTES)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    return file.Close();
}
