/*
 * Builds an XML document as UTF-8 bytes appended to a string the caller owns. Open writes the
 * first line and, for the internal forms, the root's start tag and header; elements then pass
 * through WriteStartTag, which settles namespaces and attributes, and Close ends the root. The
 * open element names, the indentation computed from their number and the namespace levels move
 * together: a start tag pushes a level and the matching end pops it. Prefixes handed out by
 * PrefixFor wait in m_pending until the next start tag declares them, so they must be asked for
 * before that tag is written.
 */
#include "xml/XmlWriter.h"

#include <mutex>

#include "core/SourceFile.h"
#include "core/Timestamp.h"
#include "core/Version.h"
#include "xml/XmlText.h"

namespace {

constexpr size_t kVersionTextLength = 36;
constexpr size_t kIndentPerLevel = 3;

// The reader removes white space written raw at either end of a text, so
// white space there is written as references and reads back unchanged.
template <class WriteInner>
void WriteKeepingEdges(const std::wstring& text, std::string& bytes, WriteInner writeInner) {
    auto isSpace = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; };
    // For " a b " first is 1 and last is 4, giving "&#32;a b&#32;"; the inner blank stays raw. In
    // a text of blanks only, first reaches the end and last stops there, so the characters are
    // written once, by the first call of references.
    size_t first = 0;
    while (first < text.size() && isSpace(text[first])) ++first;
    size_t last = text.size();
    while (last > first && isSpace(text[last - 1])) --last;
    auto references = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            bytes += "&#" + std::to_string(static_cast<uint32_t>(text[i])) + ";";
    };
    references(0, first);
    // writeInner has to append to the same bytes, or the two runs of references would end up next
    // to each other.
    writeInner(text.substr(first, last - first));
    references(last, text.size());
}

std::mutex g_versionLock;
std::wstring g_versionText;

}  // namespace

// Process-wide, for documents opened later. An empty text brings back the built-in version.
void NLX_SetXmlSoftwareVersion(const std::wstring& text) {
    std::lock_guard lock(g_versionLock);
    g_versionText = text.substr(0, kVersionTextLength);
}

std::wstring NLX_XmlSoftwareVersion() {
    std::wstring text;
    {
        std::lock_guard lock(g_versionLock);
        text = g_versionText;
    }
    if (text.empty())
        NLX_Version().ToFixedString(text, NLX_FORMAT_VERSION_DATE);
    // Makes the length exactly 36 in either direction: a short text is padded, a longer built-in
    // one is cut.
    text.resize(kVersionTextLength, L' ');
    return text;
}

// Appends to the buffer without clearing it and keeps the pointer until Close, so the string must
// live that long. The options are consulted here and at each later write; changing them in between
// would unbalance the namespace levels.
NLX_Status NLX_XmlWriter::Open(std::string* buffer, NLX_XmlDocumentForm form,
                               const std::wstring& extraLine) {
    if (buffer == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (form < NLX_XML_FORM_NONE || form > NLX_XML_FORM_BARE) {
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    m_buffer = buffer;
    m_form = form == NLX_XML_FORM_NONE ? NLX_XML_FORM_INTERNAL_10 : form;
    switch (m_form) {
        case NLX_XML_FORM_INTERNAL_10:
            WriteAscii("<?KVX internal XML format version 1.0?>");
            break;
        case NLX_XML_FORM_INTERNAL_11:
            WriteAscii("<?KVX internal XML format version 1.1?>");
            break;
        case NLX_XML_FORM_STANDARD:
            WriteAscii("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
            break;
        default:
            break;
    }
    if (m_form != NLX_XML_FORM_BARE)
        WriteLineEnd();
    // Written unescaped, so markup passes through as it is and the caller answers for its form.
    if (!extraLine.empty()) {
        WriteText(extraLine, false);
        WriteLineEnd();
    }
    // A handler that is already present is kept; Close drops it, so the next document starts with
    // a new one.
    if (!m_prefixHandler)
        m_prefixHandler = std::make_unique<NLX_XmlPrefixHandler>();
    if (!(m_options & NLX_XML_WRITER_NO_NAMESPACES)) {
        NLX_Status status = m_scopes.Init();
        if (status != 0)
            return NLX_FAIL(status);
    }
    if (m_form != NLX_XML_FORM_INTERNAL_10 && m_form != NLX_XML_FORM_INTERNAL_11)
        return 0;

    // The standard and bare forms have returned by now, and their caller writes the root itself.
    // Here the root stays open on return, and later elements become its children.
    NLX_XmlElement element;
    element.Set(L"kvx", L"");
    NLX_Status status = WriteStartElement(element);
    if (status != 0)
        return NLX_FAIL(status);
    // the version keeps its padding blanks raw, as every reader pads it back
    WriteIndentation();
    // Written by hand because WriteElement would turn the padding into "&#32;" references through
    // WriteKeepingEdges.
    WriteAscii("<softwareversion>");
    WriteText(NLX_XmlSoftwareVersion(), true);
    WriteAscii("</softwareversion>");
    WriteLineEnd();
    NLX_Timestamp now;
    now.SetToCurrentUtc();
    std::wstring date;
    status = now.ToString(date, NLX_FORMAT_DATE_TIME);
    if (status != 0)
        return NLX_FAIL(status);
    element.Set(L"filedate", date);
    status = WriteElement(element);
    return status == 0 ? 0 : NLX_FAIL(status);
}

void NLX_XmlWriter::WriteChar(wchar_t c, bool escape) {
    if (escape) {
        switch (c) {
            case L'&':
                WriteAscii("&amp;");
                return;
            case L'<':
                WriteAscii("&lt;");
                return;
            case L'>':
                WriteAscii("&gt;");
                return;
            case L'"':
                WriteAscii("&quot;");
                return;
            case L'\'':
                WriteAscii("&apos;");
                return;
            // This code is a control character, so without its own case it would become U+FFFD
            // below, as it does when escape is false. A real U+00A0 is written as its UTF-8 bytes.
            case NLX_XML_NO_BREAK_SPACE:
                WriteAscii("&#160;");
                return;
            default:
                break;
        }
    }
    uint32_t code = static_cast<uint32_t>(c);
    if (code == 0)
        return;
    // characters XML 1.0 cannot carry, not even as a reference (controls,
    // U+FFFE and U+FFFF, lone surrogates, values past U+10FFFF)
    if (!NLX_XmlIsChar(code))
        code = 0xFFFD;
    if (code < 0x80)
        m_buffer->push_back(static_cast<char>(code));
    else
        NLX_XmlAppendUtf8(code, *m_buffer);
}

void NLX_XmlWriter::WriteText(const std::wstring& text, bool escape) {
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = static_cast<uint32_t>(text[i]);
        // a UTF-16 surrogate pair in the text is one character
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
            uint32_t low = static_cast<uint32_t>(text[i + 1]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The low half is
                // then skipped; a half without its partner goes to WriteChar and becomes U+FFFD.
                NLX_XmlAppendUtf8(0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00), *m_buffer);
                ++i;
                continue;
            }
        }
        WriteChar(text[i], escape);
    }
}

void NLX_XmlWriter::WriteLineEnd() {
    if (!(m_options & NLX_XML_WRITER_COMPACT))
        WriteAscii("\r\n");
}

void NLX_XmlWriter::WriteIndentation() {
    if (!(m_options & NLX_XML_WRITER_COMPACT))
        m_buffer->append(m_indentation);
}

// On entry selfClosed says whether an element without text may be closed at once; on return it
// says whether that happened, and so whether an end tag is still due. qualifiedName returns the
// name as written, which the end tag must repeat. The level pushed here is left for the caller to
// pop.
NLX_Status NLX_XmlWriter::WriteStartTag(const NLX_XmlElement& element, const wchar_t* ns,
                                        bool& selfClosed, std::wstring& qualifiedName) {
    if (m_buffer == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const bool namespaces = !(m_options & NLX_XML_WRITER_NO_NAMESPACES);
    const bool withNamespace = namespaces && ns != nullptr && *ns != 0;
    const NLX_XmlNamespaceScope* level = nullptr;
    qualifiedName = element.Name();
    if (namespaces) {
        m_scopes.PushLevel();
        if (withNamespace) {
            NLX_Status status = m_scopes.DeclareDefault(ns);
            if (status != 0)
                return NLX_FAIL(status);
        }
        // Declared before FindPrefix runs, so a prefix requested just before this tag can already
        // serve the tag's own name.
        for (const auto& [uri, prefix] : m_pending) {
            NLX_Status status = m_scopes.DeclarePrefix(prefix, uri);
            if (status != 0)
                return NLX_FAIL(status);
        }
        m_pending.clear();
        level = m_scopes.LevelScope();
        std::wstring prefix;
        if (withNamespace && m_scopes.FindPrefix(ns, prefix) == 0) {
            qualifiedName = prefix + L":" + element.Name();
        }
    } else {
        m_pending.clear();
    }
    WriteIndentation();
    m_buffer->push_back('<');
    WriteText(qualifiedName, false);
    if (level != nullptr) {
        // A name with a prefix does not use the default namespace, so the default declared above
        // is written only for a name without a colon.
        if (!level->OwnDefault().empty() && qualifiedName.find(L':') == std::wstring::npos) {
            WriteAscii(" xmlns=\"");
            WriteText(level->OwnDefault(), true);
            m_buffer->push_back('"');
        }
        for (const auto& [prefix, uri] : level->Declarations()) {
            WriteAscii(" xmlns:");
            WriteText(prefix, false);
            WriteAscii("=\"");
            WriteText(uri, true);
            m_buffer->push_back('"');
        }
    }
    for (const auto& attribute : element.Attributes()) {
        m_buffer->push_back(' ');
        WriteText(attribute.name, false);
        WriteAscii("=\"");
        WriteText(attribute.value, true);
        m_buffer->push_back('"');
    }
    // An element of the empty kind is closed whatever its text. Otherwise, without permission from
    // the caller, an empty text gives "<a></a>".
    if (element.Kind() == NLX_XML_NODE_EMPTY || (selfClosed && element.Text().empty())) {
        WriteAscii(" />");
        selfClosed = true;
    } else {
        m_buffer->push_back('>');
        selfClosed = false;
    }
    return 0;
}

NLX_Status NLX_XmlWriter::WriteElement(const NLX_XmlElement& element, const wchar_t* ns) {
    if (m_buffer == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // A comment takes no namespace level, indentation or line end, and pending prefixes stay
    // waiting for the next start tag.
    if (element.Kind() == NLX_XML_NODE_COMMENT) {
        WriteAscii("<!--");
        WriteText(element.Text(), false);
        WriteAscii("-->");
        return 0;
    }
    bool selfClosed = (m_options & NLX_XML_WRITER_SELF_CLOSE) != 0;
    std::wstring qualifiedName;
    NLX_Status status = WriteStartTag(element, ns, selfClosed, qualifiedName);
    if (status != 0)
        return NLX_FAIL(status);
    if (!selfClosed) {
        WriteKeepingEdges(element.Text(), *m_buffer,
                          [this](const std::wstring& inner) { WriteText(inner, true); });
        WriteAscii("</");
        WriteText(qualifiedName, true);
        m_buffer->push_back('>');
    }
    WriteLineEnd();
    // The level lasts for this element only, so its declarations are out of scope for the next
    // sibling.
    if (!(m_options & NLX_XML_WRITER_NO_NAMESPACES)) {
        status = m_scopes.PopLevel();
        if (status != 0)
            return NLX_FAIL(status);
    }
    return 0;
}

NLX_Status NLX_XmlWriter::WriteStartElement(const NLX_XmlElement& element, const wchar_t* ns) {
    bool selfClosed = false;
    std::wstring qualifiedName;
    NLX_Status status = WriteStartTag(element, ns, selfClosed, qualifiedName);
    if (status != 0)
        return NLX_FAIL(status);
    WriteKeepingEdges(element.Text(), *m_buffer,
                      [this](const std::wstring& inner) { WriteText(inner, true); });
    WriteLineEnd();
    // The name is kept with its prefix, so the end tag matches without another namespace lookup.
    m_openElements.push_back(std::move(qualifiedName));
    // Changed after the tag is written, so it applies to the children: with two elements open they
    // start after 6 blanks.
    m_indentation.assign(kIndentPerLevel * m_openElements.size(), ' ');
    return 0;
}

NLX_Status NLX_XmlWriter::WriteEndElement() {
    if (m_buffer == nullptr || m_openElements.empty())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    std::wstring name = std::move(m_openElements.back());
    m_openElements.pop_back();
    // Reduced before the end tag is written, which lines it up with its start tag.
    m_indentation.assign(kIndentPerLevel * m_openElements.size(), ' ');
    WriteIndentation();
    WriteAscii("</");
    WriteText(name, true);
    m_buffer->push_back('>');
    WriteLineEnd();
    if (!(m_options & NLX_XML_WRITER_NO_NAMESPACES)) {
        NLX_Status status = m_scopes.PopLevel();
        if (status != 0)
            return NLX_FAIL(status);
    }
    return 0;
}

// A prefix already in scope is reused; otherwise the handler supplies one and it is queued for the
// next start tag. With namespaces switched off the prefix is still returned, but WriteStartTag
// discards the queue without declaring it.
NLX_Status NLX_XmlWriter::PrefixFor(const std::wstring& uri, std::wstring& prefix) {
    if (!(m_options & NLX_XML_WRITER_NO_NAMESPACES) && m_scopes.FindPrefix(uri, prefix) == 0) {
        return 0;
    }
    if (!m_prefixHandler)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_Status status = m_prefixHandler->GetPrefix(uri, prefix);
    if (status != 0)
        return NLX_FAIL(status);
    // The XML namespace has its prefix bound by the standard and needs no declaration.
    if (uri != NLX_NAMESPACE_XML)
        m_pending.emplace(uri, prefix);
    return 0;
}

// Ends one element at most, so in the internal forms the caller must have ended its own and left
// only the root. The buffer is let go even when that fails; element writes then give an invalid
// call until the next Open, and a second Close does nothing.
NLX_Status NLX_XmlWriter::Close() {
    NLX_Status status = 0;
    if (m_buffer != nullptr &&
        (m_form == NLX_XML_FORM_INTERNAL_10 || m_form == NLX_XML_FORM_INTERNAL_11) &&
        !m_openElements.empty()) {
        status = WriteEndElement();
    }
    m_buffer = nullptr;
    m_prefixHandler.reset();
    return status == 0 ? 0 : NLX_FAIL(status);
}
