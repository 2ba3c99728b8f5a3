#include "xml/Token.h"

#include <charconv>
#include <cstring>
#include <limits>

#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "xml/TimeZone.h"

namespace {

constexpr size_t kNumberTextLimit = 31;
constexpr size_t kShapeTextLimit = 127;

inline bool IsListWhitespace(wchar_t c) {
    return c == L' ' || (c >= 0x09 && c <= 0x0D);
}

std::wstring Cut(std::wstring text, size_t limit) {
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

bool HasNamespace(const wchar_t* ns) {
    return ns != nullptr && *ns != 0;
}

std::wstring_view SkipLeadingWhitespace(std::wstring_view text) {
    size_t i = 0;
    while (i < text.size() && IsListWhitespace(text[i])) ++i;
    return text.substr(i);
}

// Digits from the start of the text; false when none, overflow flagged.
bool ScanDigits(std::wstring_view text, int base, size_t maxDigits, uint64_t limit, uint64_t& value,
                bool& overflow, size_t* used = nullptr) {
    value = 0;
    overflow = false;
    size_t i = 0;
    for (; i < text.size(); ++i) {
        wchar_t c = text[i];
        int digit = c >= L'0' && c <= L'9'                 ? c - L'0'
                    : base == 16 && c >= L'a' && c <= L'f' ? c - L'a' + 10
                    : base == 16 && c >= L'A' && c <= L'F' ? c - L'A' + 10
                                                           : -1;
        if (digit < 0)
            break;
        if (i >= maxDigits)
            overflow = true;
        if (!overflow) {
            value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
            if (value > limit)
                overflow = true;
        }
    }
    if (used)
        *used = i;
    return i > 0;
}

// A float from the start of the text (scanf's "%f" prefix rule), or false.
template <class T>
bool ScanFloat(std::wstring_view text, T& value, size_t* used = nullptr) {
    text = SkipLeadingWhitespace(text);
    std::string narrow;
    for (wchar_t c : text.substr(0, 64)) {
        if (c > 0x7F)
            break;
        narrow += static_cast<char>(c);
    }
    const char* begin = narrow.c_str();
    if (*begin == '+')
        ++begin;
    auto result = std::from_chars(begin, narrow.c_str() + narrow.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        value = 0;
        return false;
    }
    if (result.ec != std::errc())
        return false;
    if (used)
        *used = static_cast<size_t>(result.ptr - narrow.c_str());
    return true;
}

// "%d,%d,..." into count integers; false unless all scan.
bool ScanIntegers(std::wstring_view text, int32_t* values, int count) {
    for (int k = 0; k < count; ++k) {
        if (k > 0) {
            if (text.empty() || text[0] != L',')
                return false;
            text.remove_prefix(1);
        }
        text = SkipLeadingWhitespace(text);
        bool negative = !text.empty() && text[0] == L'-';
        if (!text.empty() && (text[0] == L'-' || text[0] == L'+'))
            text.remove_prefix(1);
        uint64_t magnitude = 0;
        bool overflow = false;
        size_t used = 0;
        uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
        if (!ScanDigits(text, 10, 12, limit, magnitude, overflow, &used) || overflow)
            return false;
        values[k] = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                             : static_cast<int32_t>(magnitude);
        text.remove_prefix(used);
    }
    return true;
}

const wchar_t* TimeFormatOf(int32_t selector) {
    switch (selector) {
        case NLX_TOKEN_TIME_DATE_TIME:
            return L"19";
        case NLX_TOKEN_TIME_TIME:
            return L"10";
        case NLX_TOKEN_TIME_DATE:
            return L"9";
        case NLX_TOKEN_TIME_XS:
            return L"37";
        default:
            return nullptr;
    }
}

NLX_TextFormat TimeFormatNumber(int32_t selector) {
    static constexpr NLX_TextFormat kFormats[] = {NLX_FORMAT_DATE_TIME, NLX_FORMAT_TIME,
                                                  NLX_FORMAT_DATE, NLX_FORMAT_XS_DATETIME};
    return kFormats[selector];
}

}  // namespace

NLX_Status NLX_XmlParseUInt(std::wstring_view text, uint32_t& value, bool* scanned) {
    value = 0;
    if (scanned)
        *scanned = false;
    text = SkipLeadingWhitespace(text);
    uint64_t result = 0;
    bool overflow = false;
    bool ok;
    if (text.size() >= 2 && text[0] == L'0' && text[1] == L'x') {
        ok = ScanDigits(text.substr(2), 16, 8, 0xFFFFFFFFull, result, overflow);
    } else {
        if (!text.empty() && text[0] == L'+')
            text.remove_prefix(1);
        ok = ScanDigits(text, 10, 20, 0xFFFFFFFFull, result, overflow);
    }
    if (ok && overflow)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    if (!ok)
        return 0;
    value = static_cast<uint32_t>(result);
    if (scanned)
        *scanned = true;
    return 0;
}

NLX_Status NLX_XmlParseInt(std::wstring_view text, int32_t& value, bool* scanned) {
    value = 0;
    if (scanned)
        *scanned = false;
    text = SkipLeadingWhitespace(text);
    if (text.size() >= 2 && text[0] == L'0' && text[1] == L'x') {
        uint32_t pattern = 0;
        NLX_Status status = NLX_XmlParseUInt(text, pattern, scanned);
        if (status != 0)
            return NLX_FAIL(status);
        value = static_cast<int32_t>(pattern);
        return 0;
    }
    bool negative = !text.empty() && text[0] == L'-';
    if (!text.empty() && (text[0] == L'-' || text[0] == L'+'))
        text.remove_prefix(1);
    uint64_t magnitude = 0;
    bool overflow = false;
    uint64_t limit = negative ? 0x80000000ull : 0x7FFFFFFFull;
    if (!ScanDigits(text, 10, 20, limit, magnitude, overflow))
        return 0;
    if (overflow)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude))
                     : static_cast<int32_t>(magnitude);
    if (scanned)
        *scanned = true;
    return 0;
}

// ---- table access

const wchar_t* NLX_Token::GetNameById(int32_t id) const {
    const NLX_TokenEntry* entry = FindEntryById(id);
    if (entry != nullptr)
        return entry->name;
    NLX_LOG(NLX_LOG_ERROR, L"Token - Invalid token identifier specified: %d", id);
    return L"???";
}

const NLX_TokenEntry* NLX_Token::FindEntryById(int32_t id) const {
    for (const NLX_TokenEntry* entry = GetNameTable(); entry->name != nullptr; ++entry) {
        if (entry->id == id)
            return entry;
    }
    return nullptr;
}

const wchar_t* NLX_Token::SetNamespace(const wchar_t* ns) {
    const wchar_t* previous = m_namespace;
    m_namespace = ns;
    return previous;
}

// ---- building the current element

NLX_Token& NLX_Token::SetFromEntry(const NLX_TokenEntry* entry, const std::wstring& text) {
    if (entry == nullptr) {
        m_element.Clear();
        return *this;
    }
    m_element.Set(entry->name, text);
    m_element.SetKind(NLX_XML_NODE_NONE);
    if (entry->ns != nullptr)
        m_namespace = entry->ns;
    return *this;
}

NLX_Token& NLX_Token::SetElement(int32_t id) {
    m_id = id;
    return SetFromEntry(FindEntryById(id), std::wstring());
}

NLX_Token& NLX_Token::SetElementText(int32_t id, const wchar_t* text) {
    m_id = id;
    return SetFromEntry(FindEntryById(id), text ? text : L"");
}

NLX_Token& NLX_Token::SetElementString(int32_t id, const std::wstring& text) {
    m_id = id;
    return SetFromEntry(FindEntryById(id), text);
}

NLX_Token& NLX_Token::SetElementAscii(int32_t id, const char* text) {
    m_id = id;
    const NLX_TokenEntry* entry = FindEntryById(id);
    SetFromEntry(entry, std::wstring());
    if (entry != nullptr)
        m_element.SetAscii(entry->name, text);
    return *this;
}

NLX_Token& NLX_Token::SetElementFromEntry(const NLX_TokenEntry* entry) {
    return SetFromEntry(entry, std::wstring());
}

NLX_Token& NLX_Token::SetElementTextFromEntry(const NLX_TokenEntry* entry,
                                              const std::wstring& text) {
    return SetFromEntry(entry, text);
}

NLX_Token& NLX_Token::SetElementName(const std::wstring& name) {
    m_element.Clear();
    m_element.SetName(name);
    return *this;
}

NLX_Token& NLX_Token::SetElementInt(const NLX_TokenEntry* entry, int32_t value) {
    return SetFromEntry(entry, Cut(NLX_Format(L"%d", value), kNumberTextLimit));
}

NLX_Token& NLX_Token::SetElementUInt(int32_t id, uint32_t value, int32_t form) {
    std::wstring text =
        form == NLX_TOKEN_UINT_HEX ? NLX_Format(L"0x%08X", value) : NLX_Format(L"%u", value);
    return SetFromEntry(FindEntryById(id), Cut(text, kNumberTextLimit));
}

NLX_Token& NLX_Token::SetElementFloat(int32_t id, float value) {
    return SetFromEntry(FindEntryById(id), Cut(NLX_Format(L"%.6f", value), kNumberTextLimit));
}

NLX_Token& NLX_Token::SetElementBool(int32_t id, bool value) {
    return SetFromEntry(FindEntryById(id), value ? L"true" : L"false");
}

NLX_Token& NLX_Token::SetElementRect(int32_t id, const NLX_Rect& value) {
    std::wstring text =
        NLX_Format(L"%d,%d,%d,%d", value.left, value.top, value.right, value.bottom);
    return SetFromEntry(FindEntryById(id), Cut(text, kShapeTextLimit));
}

NLX_Token& NLX_Token::SetElementPoint(int32_t id, const NLX_Point& value) {
    return SetFromEntry(FindEntryById(id),
                        Cut(NLX_Format(L"%d,%d", value.x, value.y), kShapeTextLimit));
}

NLX_Token& NLX_Token::SetElementHex(int32_t id, const uint8_t* bytes, size_t count) {
    static constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text;
    text.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return SetFromEntry(FindEntryById(id), text);
}

NLX_Token& NLX_Token::SetElementEnum(int32_t id, int32_t value, const NLX_TokenEntry* enumTable) {
    const NLX_TokenEntry* row = enumTable;
    while (row->name != nullptr && row->id != value) ++row;
    std::wstring text = row->name != nullptr ? row->name : L"???";
    if (HasNamespace(enumTable->ns)) {
        if (m_writer == nullptr) {
            m_status = NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
            return *this;
        }
        std::wstring prefix;
        m_status = m_writer->PrefixFor(enumTable->ns, prefix);
        if (m_status != 0) {
            NLX_TRACE(m_status);
            return *this;
        }
        text = prefix + L":" + text;
    }
    m_status = 0;
    return SetFromEntry(FindEntryById(id), text);
}

NLX_Status NLX_Token::QNameText(const NLX_XsQName& value, std::wstring& text) {
    if (value.Namespace().empty()) {
        text = value.LocalName();
        return 0;
    }
    if (m_writer == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    std::wstring prefix;
    NLX_Status status = m_writer->PrefixFor(value.Namespace(), prefix);
    if (status != 0)
        return NLX_FAIL(status);
    text = value.ToText(prefix);
    return 0;
}

NLX_Token& NLX_Token::SetElementQName(int32_t id, const NLX_XsQName& value) {
    std::wstring text;
    if (QNameText(value, text) != 0)
        return *this;
    return SetFromEntry(FindEntryById(id), text);
}

NLX_Token& NLX_Token::SetElementTimestamp(int32_t id, const NLX_Timestamp& value,
                                          int32_t selector) {
    if (TimeFormatOf(selector) == nullptr) {
        m_status = NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        return *this;
    }
    std::wstring text;
    m_status = value.ToString(text, TimeFormatNumber(selector));
    if (m_status != 0) {
        NLX_TRACE(m_status);
        return *this;
    }
    return SetFromEntry(FindEntryById(id), text);
}

NLX_Token& NLX_Token::SetElementVersion(int32_t id, const NLX_Version& value) {
    std::wstring text;
    value.ToString(text);
    return SetFromEntry(FindEntryById(id), text);
}

NLX_Token& NLX_Token::SetElementTimeZone(int32_t id, const NLX_TimeZone& zone, int32_t selector) {
    if (selector != 0) {
        m_status = NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        return *this;
    }
    std::wstring text;
    m_status = zone.ToPosixString(text, 0);
    if (m_status != 0) {
        NLX_TRACE(m_status);
        return *this;
    }
    return SetFromEntry(FindEntryById(id), text);
}

NLX_Token& NLX_Token::SetElementDuration(int32_t id, const NLX_Duration& value, int32_t selector) {
    if (selector != 0) {
        m_status = NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        return *this;
    }
    std::wstring text;
    m_status = value.ToString(text, NLX_FORMAT_XS_DURATION);
    if (m_status != 0) {
        NLX_TRACE(m_status);
        return *this;
    }
    return SetFromEntry(FindEntryById(id), text);
}

NLX_Token& NLX_Token::SetElementList(int32_t id, const std::vector<std::wstring>& items,
                                     int32_t form) {
    return SetFromEntry(FindEntryById(id), FormatList(items, form));
}

NLX_Token& NLX_Token::SetElementUIntList(int32_t id, const std::vector<uint32_t>& items,
                                         int32_t form) {
    std::vector<std::wstring> texts;
    for (uint32_t item : items) texts.push_back(NLX_Format(L"%u", item));
    return SetFromEntry(FindEntryById(id), FormatList(texts, form));
}

NLX_Token& NLX_Token::SetElementQNameList(int32_t id, const std::vector<NLX_XsQName>& items,
                                          int32_t form) {
    std::vector<std::wstring> texts;
    for (const NLX_XsQName& item : items) {
        std::wstring text;
        m_status = QNameText(item, text);
        if (m_status != 0)
            return *this;
        texts.push_back(std::move(text));
    }
    m_status = 0;
    return SetFromEntry(FindEntryById(id), FormatList(texts, form));
}

// ---- attributes, writing side

NLX_Status NLX_Token::AttributeName(const wchar_t* name, const wchar_t* ns,
                                    std::wstring& qualified) {
    if (!HasNamespace(ns)) {
        qualified = name;
        return 0;
    }
    if (m_writer == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    std::wstring prefix;
    NLX_Status status = m_writer->PrefixFor(ns, prefix);
    if (status != 0)
        return NLX_FAIL(status);
    qualified = prefix + L":" + name;
    return 0;
}

NLX_Status NLX_Token::StoreAttribute(const wchar_t* name, const wchar_t* ns,
                                     const std::wstring& value, bool mustBeNew) {
    std::wstring qualified;
    m_status = AttributeName(name, ns, qualified);
    if (m_status != 0)
        return m_status;
    if (mustBeNew) {
        m_status = m_element.AddAttribute(qualified, value);
        if (m_status != 0)
            NLX_TRACE(m_status);
    } else {
        m_element.SetAttribute(qualified, value);
    }
    return m_status;
}

NLX_Status NLX_Token::AddNewAttribute(const wchar_t* name, const wchar_t* ns,
                                      const std::wstring& value) {
    return StoreAttribute(name, ns, value, true);
}

NLX_Status NLX_Token::AddAttribute(const wchar_t* name, const wchar_t* ns,
                                   const std::wstring& value) {
    return StoreAttribute(name, ns, value, false);
}

NLX_Status NLX_Token::AddAttributeText(const wchar_t* name, const wchar_t* ns,
                                       const wchar_t* value) {
    return StoreAttribute(name, ns, value ? value : L"", false);
}

NLX_Status NLX_Token::AddAttributeInt(const wchar_t* name, const wchar_t* ns, int32_t value) {
    return StoreAttribute(name, ns, NLX_Format(L"%d", value), false);
}

NLX_Status NLX_Token::AddAttributeUInt(const wchar_t* name, const wchar_t* ns, uint32_t value,
                                       int32_t form) {
    return StoreAttribute(
        name, ns,
        form == NLX_TOKEN_UINT_HEX ? NLX_Format(L"0x%08X", value) : NLX_Format(L"%u", value),
        false);
}

NLX_Status NLX_Token::AddAttributeFloat(const wchar_t* name, const wchar_t* ns, float value) {
    return StoreAttribute(name, ns, NLX_Format(L"%.6f", value), false);
}

NLX_Status NLX_Token::AddAttributeDouble(const wchar_t* name, const wchar_t* ns, double value) {
    return StoreAttribute(name, ns, NLX_Format(L"%.12f", value), false);
}

NLX_Status NLX_Token::AddAttributeBool(const wchar_t* name, const wchar_t* ns, bool value) {
    return StoreAttribute(name, ns, value ? L"true" : L"false", false);
}

NLX_Status NLX_Token::AddAttributeEnum(const wchar_t* name, const wchar_t* ns, int32_t value,
                                       const NLX_EnumName* enumTable) {
    for (const NLX_EnumName* row = enumTable; row->name != nullptr; ++row) {
        if (row->value == value)
            return StoreAttribute(name, ns, row->name, false);
    }
    return 0;
}

NLX_Status NLX_Token::AddAttributeEnum(const wchar_t* name, const wchar_t* ns, int32_t value,
                                       const NLX_TokenEntry* enumTable) {
    const NLX_TokenEntry* row = enumTable;
    while (row->name != nullptr && row->id != value) ++row;
    return StoreAttribute(name, ns, row->name != nullptr ? row->name : L"???", false);
}

NLX_Status NLX_Token::AddAttributeQName(const wchar_t* name, const wchar_t* ns,
                                        const NLX_XsQName& value) {
    std::wstring text;
    NLX_Status status = QNameText(value, text);
    if (status != 0)
        return status;
    return StoreAttribute(name, ns, text, false);
}

NLX_Status NLX_Token::AddAttributeList(const wchar_t* name, const wchar_t* ns,
                                       const std::vector<std::wstring>& items, int32_t form) {
    return StoreAttribute(name, ns, FormatList(items, form), false);
}

NLX_Status NLX_Token::AddAttributeIntList(const wchar_t* name, const wchar_t* ns,
                                          const std::vector<int32_t>& items, int32_t form) {
    std::vector<std::wstring> texts;
    for (int32_t item : items) texts.push_back(NLX_Format(L"%d", item));
    return StoreAttribute(name, ns, FormatList(texts, form), false);
}

NLX_Status NLX_Token::AddPlainAttribute(const wchar_t* name, const std::wstring& value) {
    return StoreAttribute(name, nullptr, value, true);
}

NLX_Status NLX_Token::SetPlainAttribute(const wchar_t* name, const std::wstring& value) {
    return StoreAttribute(name, nullptr, value, false);
}

// ---- writing

NLX_Status NLX_Token::WriteElement() {
    if (m_status != 0)
        return m_status;
    if (m_writer == nullptr)
        return m_status = NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    m_status = m_writer->WriteElement(m_element, m_namespace);
    return m_status == 0 ? 0 : NLX_FAIL(m_status);
}

NLX_Status NLX_Token::WriteStartElement() {
    if (m_status != 0)
        return m_status;
    if (m_writer == nullptr)
        return m_status = NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    m_status = m_writer->WriteStartElement(m_element, m_namespace);
    return m_status == 0 ? 0 : NLX_FAIL(m_status);
}

NLX_Status NLX_Token::WriteEndElement() {
    m_element.Clear();
    if (m_status != 0)
        return m_status;
    if (m_writer == nullptr)
        return m_status = NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    m_status = m_writer->WriteEndElement();
    return m_status == 0 ? 0 : NLX_FAIL(m_status);
}

// ---- reading

void NLX_Token::MatchId() {
    std::wstring_view local = NLX_XmlElement::LocalName(m_element.Name());
    bool resolved = false;
    std::wstring elementNamespace;
    for (const NLX_TokenEntry* row = GetNameTable(); row->name != nullptr; ++row) {
        if (local != row->name)
            continue;
        if (!resolved) {
            elementNamespace = m_element.Namespace();
            resolved = true;
        }
        const wchar_t* ns = m_namespace != nullptr ? m_namespace : row->ns;
        if (elementNamespace == (ns ? ns : L"")) {
            m_id = row->id;
            return;
        }
    }
}

NLX_Status NLX_Token::ReadNext(NLX_XmlReader& reader) {
    m_id = -1;
    m_status = reader.ReadNode(m_element);
    if (m_status != 0) {
        if (m_status != NLX_STATUS_FILE_END_OF_FILE)
            NLX_TRACE(m_status);
        return m_status;
    }
    if (m_element.Kind() != NLX_XML_NODE_COMMENT)
        MatchId();
    return 0;
}

NLX_Status NLX_Token::ReadEndTag(NLX_XmlReader& reader) {
    int32_t id = m_id;
    NLX_Status status = ReadNext(reader);
    while (status == 0 && m_element.Kind() == NLX_XML_NODE_COMMENT) status = ReadNext(reader);
    if (status == 0 && (m_element.Kind() != NLX_XML_NODE_END || m_id != id)) {
        status = NLX_STATUS_FILE_INVALID_FORMAT;
    }
    m_status = status;
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_Token::ReadEndElement(NLX_XmlReader& reader) {
    if (IsEmptyElement())
        return 0;
    return ReadEndTag(reader);
}

NLX_Status NLX_Token::SkipElement(NLX_XmlReader& reader) {
    if (m_element.Kind() != NLX_XML_NODE_START)
        return 0;
    NLX_XmlElement scratch;
    // nesting is counted, so a child of the same name does not end the skip
    for (size_t depth = 1; depth > 0;) {
        NLX_Status status = reader.ReadNode(scratch);
        if (status != 0)
            return NLX_FAIL(status);
        if (scratch.Kind() == NLX_XML_NODE_START)
            ++depth;
        if (scratch.Kind() == NLX_XML_NODE_END)
            --depth;
    }
    return 0;
}

bool NLX_Token::IsEndOf(const NLX_Token& parent) const {
    return m_element.Kind() == NLX_XML_NODE_END && m_element.SameName(parent.m_element);
}

// ---- values of the text

bool NLX_Token::IsTextXsTrue() const {
    std::wstring_view text = SkipLeadingWhitespace(m_element.Text());
    while (!text.empty() && IsListWhitespace(text.back())) text.remove_suffix(1);
    return text == L"true" || text == L"1";
}

NLX_Status NLX_Token::GetTextInt(int32_t& value) const {
    NLX_Status status = NLX_XmlParseInt(m_element.Text(), value);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_Token::GetTextUInt(uint32_t& value) const {
    NLX_Status status = NLX_XmlParseUInt(m_element.Text(), value);
    return status == 0 ? 0 : NLX_FAIL(status);
}

float NLX_Token::GetTextFloat() const {
    float value = 0;
    if (!ScanFloat(m_element.Text(), value))
        value = 0;
    return value;
}

NLX_Status NLX_Token::GetTextPoint(NLX_Point& value) const {
    int32_t values[2];
    if (!ScanIntegers(m_element.Text(), values, 2))
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    value = {values[0], values[1]};
    return 0;
}

NLX_Status NLX_Token::GetTextRect(NLX_Rect& value) const {
    int32_t values[4];
    if (!ScanIntegers(m_element.Text(), values, 4))
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    value = {values[0], values[1], values[2], values[3]};
    return 0;
}

NLX_Status NLX_Token::GetTextHex(uint8_t* bytes, size_t maximum, size_t* count) const {
    const std::wstring& text = m_element.Text();
    size_t n = std::min(maximum, text.size() / 2);
    auto digit = [](wchar_t c) {
        return c >= L'0' && c <= L'9'   ? c - L'0'
               : c >= L'A' && c <= L'F' ? c - L'A' + 10
               : c >= L'a' && c <= L'f' ? c - L'a' + 10
                                        : -1;
    };
    if (count)
        *count = 0;
    for (size_t i = 0; i < n; ++i) {
        int high = digit(text[2 * i]);
        int low = digit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
        if (count)
            *count = i + 1;
    }
    return 0;
}

int32_t NLX_Token::GetTextEnum(const NLX_TokenEntry* enumTable) const {
    const std::wstring& text = m_element.Text();
    std::wstring_view local = NLX_XmlElement::LocalName(text);
    // a text without prefix has no namespace: the default does not apply
    std::wstring ns;
    if (text.find(L':') != std::wstring::npos)
        ns = m_element.TextNamespace();
    const NLX_TokenEntry* row = enumTable;
    for (; row->name != nullptr; ++row) {
        if (local == row->name && ns == (row->ns ? row->ns : L""))
            return row->id;
    }
    return row->id;
}

NLX_XsQName NLX_Token::GetTextQName() const {
    NLX_XsQName name;
    name.SetFromText(m_element.Text());
    name.SetNamespace(m_element.TextNamespace());
    return name;
}

NLX_Status NLX_Token::GetTextTimestamp(NLX_Timestamp& value, int32_t selector) const {
    if (TimeFormatOf(selector) == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const std::wstring& text = m_element.Text();
    if (selector == NLX_TOKEN_TIME_DATE_TIME && text.size() != 19) {
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    }
    if (selector == NLX_TOKEN_TIME_TIME)
        value.InvalidateDate();
    if (selector == NLX_TOKEN_TIME_DATE)
        value.InvalidateTime();
    NLX_Status status = value.Parse(text.c_str(), text.size(), TimeFormatNumber(selector));
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_Token::GetTextVersion(NLX_Version& value) const {
    const size_t length = m_element.Text().size();
    NLX_TextFormat format = NLX_FORMAT_VERSION_DATE;
    if (length >= 1 && length <= 11)
        format = NLX_FORMAT_VERSION_SHORT;
    else if (length >= 12 && length <= 16)
        format = NLX_FORMAT_VERSION;
    else if (length < 17 || length > 36)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_Status status = value.FromString(m_element.Text(), format);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_Token::GetTextDuration(NLX_Duration& value, int32_t selector) const {
    if (selector != 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const std::wstring& text = m_element.Text();
    NLX_Status status = value.Parse(text.c_str(), text.size(), NLX_FORMAT_XS_DURATION);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_Token::GetTextTimeZone(NLX_TimeZone& zone, int32_t selector) const {
    if (selector != 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Status status = zone.FromPosix(m_element.Text(), 0);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_Token::GetTextUIntList(std::vector<uint32_t>& items, int32_t form) const {
    std::vector<std::wstring> texts;
    ParseList(m_element.Text(), form, texts);
    items.clear();
    uint32_t last = 0;
    for (const std::wstring& text : texts) {
        // an item that does not scan repeats the one before it
        uint32_t value = 0;
        bool scanned = false;
        NLX_Status status = NLX_XmlParseUInt(text, value, &scanned);
        if (status != 0)
            return NLX_FAIL(status);
        if (scanned)
            last = value;
        items.push_back(last);
    }
    return 0;
}

std::vector<NLX_XsQName> NLX_Token::GetTextQNameList(int32_t form) const {
    std::vector<std::wstring> texts;
    ParseList(m_element.Text(), form, texts);
    std::vector<NLX_XsQName> names;
    for (const std::wstring& text : texts) {
        NLX_XsQName name;
        name.SetFromText(text);
        name.SetNamespace(m_element.ResolveNamespace(text));
        names.push_back(std::move(name));
    }
    return names;
}

// ---- attributes, reading side

std::wstring NLX_Token::GetAttribute(const wchar_t* qualifiedName, bool* present) const {
    const std::wstring* value = m_element.AttributeValue(qualifiedName);
    if (present)
        *present = value != nullptr;
    return value ? *value : std::wstring();
}

std::wstring NLX_Token::GetAttributeNs(const wchar_t* name, const wchar_t* ns,
                                       bool* present) const {
    const std::wstring* value = m_element.FindAttribute(name, ns);
    if (present)
        *present = value != nullptr;
    return value ? *value : std::wstring();
}

bool NLX_Token::GetAttributeBool(const wchar_t* name, const wchar_t* ns, bool* present) const {
    return GetAttributeNs(name, ns, present) == L"true";
}

bool NLX_Token::GetAttributeXsBool(const wchar_t* name, const wchar_t* ns, bool* present) const {
    const std::wstring* value = m_element.FindAttribute(name, ns);
    std::wstring_view text = value ? SkipLeadingWhitespace(*value) : std::wstring_view();
    while (!text.empty() && IsListWhitespace(text.back())) text.remove_suffix(1);
    bool result = text == L"true" || text == L"1";
    if (present)
        *present = result;
    return result;
}

NLX_Status NLX_Token::GetAttributeInt(const wchar_t* name, const wchar_t* ns, int32_t& value,
                                      bool* present) const {
    NLX_Status status = NLX_XmlParseInt(GetAttributeNs(name, ns, present), value);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_Token::GetAttributeUInt(const wchar_t* name, const wchar_t* ns, uint32_t& value,
                                       bool* present) const {
    NLX_Status status = NLX_XmlParseUInt(GetAttributeNs(name, ns, present), value);
    return status == 0 ? 0 : NLX_FAIL(status);
}

float NLX_Token::GetAttributeFloat(const wchar_t* name, const wchar_t* ns, bool* present) const {
    float value = 0;
    if (!ScanFloat(GetAttributeNs(name, ns, present), value))
        value = 0;
    return value;
}

double NLX_Token::GetAttributeDouble(const wchar_t* name, const wchar_t* ns, bool* present) const {
    double value = 0;
    if (!ScanFloat(GetAttributeNs(name, ns, present), value))
        value = 0;
    return value;
}

NLX_XsQName NLX_Token::GetAttributeQName(const wchar_t* name, const wchar_t* ns,
                                         bool* present) const {
    std::wstring text = GetAttributeNs(name, ns, present);
    NLX_XsQName qname;
    qname.SetFromText(text);
    // a name without prefix is in the default namespace in scope, as XML
    // Schema resolves QNames
    if (!text.empty())
        qname.SetNamespace(m_element.ResolveNamespace(text));
    return qname;
}

std::vector<std::wstring> NLX_Token::GetAttributeList(const wchar_t* name, const wchar_t* ns,
                                                      int32_t form, bool* present) const {
    std::vector<std::wstring> items;
    ParseList(GetAttributeNs(name, ns, present), form, items);
    return items;
}

NLX_Status NLX_Token::GetAttributeIntList(const wchar_t* name, const wchar_t* ns, int32_t form,
                                          std::vector<int32_t>& items, bool* present) const {
    std::vector<std::wstring> texts;
    ParseList(GetAttributeNs(name, ns, present), form, texts);
    items.clear();
    int32_t last = 0;
    for (const std::wstring& text : texts) {
        int32_t value = 0;
        bool scanned = false;
        NLX_Status status = NLX_XmlParseInt(text, value, &scanned);
        if (status != 0)
            return NLX_FAIL(status);
        if (scanned)
            last = value;
        items.push_back(last);
    }
    return 0;
}

NLX_Status NLX_Token::GetAttributeEnum(const wchar_t* name, const wchar_t* ns, int32_t& value,
                                       const NLX_EnumName* enumTable, bool* found) const {
    bool present = false;
    std::wstring text = GetAttributeNs(name, ns, &present);
    const NLX_EnumName* row = enumTable;
    while (row->name != nullptr && (!present || text != row->name)) ++row;
    value = row->value;
    if (found)
        *found = row->name != nullptr;
    return 0;
}

NLX_Status NLX_Token::GetAttributeEnum(const wchar_t* name, const wchar_t* ns, int32_t& value,
                                       const NLX_TokenEntry* enumTable, bool* found) const {
    const std::wstring* text = m_element.FindAttribute(name, ns);
    const NLX_TokenEntry* row = enumTable;
    while (row->name != nullptr && (text == nullptr || *text != row->name)) ++row;
    value = row->name != nullptr ? row->id : -1;
    if (found)
        *found = row->name != nullptr;
    return 0;
}

// ---- lists

std::wstring NLX_Token::FormatList(const std::vector<std::wstring>& items, int32_t form) {
    std::wstring text;
    if (form != NLX_TOKEN_LIST_QUOTED && form != NLX_TOKEN_LIST_BLANKS)
        return text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (form == NLX_TOKEN_LIST_BLANKS) {
            if (i > 0)
                text += L' ';
            text += items[i];
            continue;
        }
        if (i > 0)
            text += L", ";
        text += L'"';
        for (wchar_t c : items[i]) {
            if (c == L'\\' || c == L'"')
                text += L'\\';
            text += c;
        }
        text += L'"';
    }
    return text;
}

void NLX_Token::ParseList(const std::wstring& text, int32_t form,
                          std::vector<std::wstring>& items) {
    items.clear();
    if (form == NLX_TOKEN_LIST_BLANKS) {
        std::wstring item;
        for (wchar_t c : text) {
            if (IsListWhitespace(c)) {
                if (!item.empty())
                    items.push_back(std::move(item));
                item.clear();
            } else {
                item += c;
            }
        }
        if (!item.empty())
            items.push_back(std::move(item));
        return;
    }
    if (form != NLX_TOKEN_LIST_QUOTED)
        return;
    std::wstring item;
    bool open = false;
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'\\' && i + 1 < text.size() && (text[i + 1] == L'"' || text[i + 1] == L'\\')) {
            if (open)
                item += text[i + 1];
            ++i;
        } else if (c == L'"') {
            if (open)
                items.push_back(std::move(item));
            item.clear();
            open = !open;
        } else if (open) {
            item += c;
        }
    }
    if (open && !item.empty())
        items.push_back(std::move(item));
}

// ---- XOP include

const NLX_TokenEntry* NLX_TokenXmlBinaryInclude::GetNameTable() const {
    static const NLX_TokenEntry kTable[] = {{L"href", 0, NLX_NAMESPACE_XOP},
                                            {nullptr, -1, nullptr}};
    return kTable;
}

NLX_Status NLX_XmlBinaryInclude::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    text = parent.Text();
    href = parent.GetAttributeNs(L"href", nullptr);
    if (parent.IsEmptyElement())
        return 0;
    NLX_TokenXmlBinaryInclude token;
    for (;;) {
        NLX_Status status = token.ReadNext(reader);
        if (status != 0)
            return NLX_FAIL(status);
        if (token.IsEndOf(parent))
            return 0;
        status = token.SkipElement(reader);
        if (status != 0)
            return NLX_FAIL(status);
    }
}

NLX_Status NLX_XmlBinaryInclude::Write(NLX_XmlWriter& writer, NLX_Token& parent) {
    parent.SetWriter(&writer);
    NLX_Status status = parent.AddAttribute(L"href", nullptr, href);
    if (status != 0)
        return NLX_FAIL(status);
    status = parent.WriteElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}
