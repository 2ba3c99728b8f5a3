#pragma once
// The cursor through which every persistent object reads and writes itself
// as XML. Each serialisable class has a token class whose name table maps
// element and attribute names (with namespaces) to small identifiers: a class
// reads by switching on the identifier of each node and writes by setting the
// current element from an identifier and a typed value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/Settings.h"
#include "core/SourceFile.h"
#include "core/Status.h"
#include "core/Timestamp.h"
#include "core/Version.h"
#include "xml/Namespace.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

// One row of a name table; a table ends with {nullptr, -1, nullptr}.
class NLX_TimeZone;

struct NLX_TokenEntry {
    const wchar_t* name;
    int32_t id;
    const wchar_t* ns;  // null = no namespace
};

struct NLX_Point {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const NLX_Point&) const = default;
};

// Forms of NLX_Token::SetElementUInt and AddAttributeUInt.
inline constexpr int32_t NLX_TOKEN_UINT_DECIMAL = 0;
inline constexpr int32_t NLX_TOKEN_UINT_HEX = 1;  // "0x%08X"

// List forms: 0 quoted items joined by ", ", 1 items separated by blanks.
inline constexpr int32_t NLX_TOKEN_LIST_QUOTED = 0;
inline constexpr int32_t NLX_TOKEN_LIST_BLANKS = 1;

// Time value selectors.
inline constexpr int32_t NLX_TOKEN_TIME_DATE_TIME = 0;  // format 19
inline constexpr int32_t NLX_TOKEN_TIME_TIME = 1;       // format 10
inline constexpr int32_t NLX_TOKEN_TIME_DATE = 2;       // format 9
inline constexpr int32_t NLX_TOKEN_TIME_XS = 3;         // format 37

class NLX_Token {
  public:
    NLX_Token() = default;
    virtual ~NLX_Token() = default;

    virtual const NLX_TokenEntry* GetNameTable() const = 0;

    // Name of the first row with the id; "???" and an error entry otherwise.
    const wchar_t* GetNameById(int32_t id) const;
    const NLX_TokenEntry* FindEntryById(int32_t id) const;
    NLX_Status SetWriter(NLX_XmlWriter* writer) {
        m_writer = writer;
        return 0;
    }
    const wchar_t* SetNamespace(const wchar_t* ns);

    int32_t Id() const { return m_id; }
    NLX_Status Status() const { return m_status; }
    const wchar_t* Namespace() const { return m_namespace; }
    NLX_XmlElement& Element() { return m_element; }
    const NLX_XmlElement& Element() const { return m_element; }
    const std::wstring& Text() const { return m_element.Text(); }

    // ---- building the current element
    NLX_Token& SetElement(int32_t id);
    NLX_Token& SetElementText(int32_t id, const wchar_t* text);
    NLX_Token& SetElementString(int32_t id, const std::wstring& text);
    NLX_Token& SetElementAscii(int32_t id, const char* text);
    NLX_Token& SetElementFromEntry(const NLX_TokenEntry* entry);
    NLX_Token& SetElementTextFromEntry(const NLX_TokenEntry* entry, const std::wstring& text);
    NLX_Token& SetElementName(const std::wstring& name);
    NLX_Token& SetElementInt(const NLX_TokenEntry* entry, int32_t value);
    NLX_Token& SetElementInt(int32_t id, int32_t value) {
        return SetElementInt(FindEntryById(id), value);
    }
    NLX_Token& SetElementUInt(int32_t id, uint32_t value, int32_t form);
    NLX_Token& SetElementFloat(int32_t id, float value);
    NLX_Token& SetElementBool(int32_t id, bool value);
    NLX_Token& SetElementRect(int32_t id, const NLX_Rect& value);
    NLX_Token& SetElementPoint(int32_t id, const NLX_Point& value);
    NLX_Token& SetElementHex(int32_t id, const uint8_t* bytes, size_t count);
    NLX_Token& SetElementEnum(int32_t id, int32_t value, const NLX_TokenEntry* enumTable);
    NLX_Token& SetElementQName(int32_t id, const NLX_XsQName& value);
    NLX_Token& SetElementTimestamp(int32_t id, const NLX_Timestamp& value, int32_t selector);
    // The version's text (NLX_Version::ToString): with its date when it has
    // one, else the short form.
    NLX_Token& SetElementVersion(int32_t id, const NLX_Version& value);
    NLX_Token& SetElementDuration(int32_t id, const NLX_Duration& value, int32_t selector);
    // Selector 0 only: the zone's POSIX TZ text.
    NLX_Token& SetElementTimeZone(int32_t id, const NLX_TimeZone& zone, int32_t selector);
    NLX_Token& SetElementList(int32_t id, const std::vector<std::wstring>& items, int32_t form);
    NLX_Token& SetElementUIntList(int32_t id, const std::vector<uint32_t>& items, int32_t form);
    NLX_Token& SetElementQNameList(int32_t id, const std::vector<NLX_XsQName>& items, int32_t form);

    // ---- attributes of the current element (ns null or empty = none)
    NLX_Status AddNewAttribute(const wchar_t* name, const wchar_t* ns, const std::wstring& value);
    NLX_Status AddAttribute(const wchar_t* name, const wchar_t* ns, const std::wstring& value);
    NLX_Status AddAttributeText(const wchar_t* name, const wchar_t* ns, const wchar_t* value);
    NLX_Status AddAttributeInt(const wchar_t* name, const wchar_t* ns, int32_t value);
    NLX_Status AddAttributeUInt(const wchar_t* name, const wchar_t* ns, uint32_t value,
                                int32_t form);
    NLX_Status AddAttributeFloat(const wchar_t* name, const wchar_t* ns, float value);
    NLX_Status AddAttributeDouble(const wchar_t* name, const wchar_t* ns, double value);
    NLX_Status AddAttributeBool(const wchar_t* name, const wchar_t* ns, bool value);
    NLX_Status AddAttributeEnum(const wchar_t* name, const wchar_t* ns, int32_t value,
                                const NLX_EnumName* enumTable);
    // The value's name in a table of the element-enumeration form; "???"
    // when the table lacks the value, as SetElementEnum writes it.
    NLX_Status AddAttributeEnum(const wchar_t* name, const wchar_t* ns, int32_t value,
                                const NLX_TokenEntry* enumTable);
    NLX_Status AddAttributeQName(const wchar_t* name, const wchar_t* ns, const NLX_XsQName& value);
    NLX_Status AddAttributeList(const wchar_t* name, const wchar_t* ns,
                                const std::vector<std::wstring>& items, int32_t form);
    NLX_Status AddAttributeIntList(const wchar_t* name, const wchar_t* ns,
                                   const std::vector<int32_t>& items, int32_t form);
    NLX_Status AddPlainAttribute(const wchar_t* name, const std::wstring& value);
    NLX_Status SetPlainAttribute(const wchar_t* name, const std::wstring& value);

    // ---- writing; a recorded failure stops the element from being written
    NLX_Status WriteElement();
    NLX_Status WriteStartElement();
    NLX_Status WriteEndElement();

    // ---- reading
    NLX_Status ReadNext(NLX_XmlReader& reader);
    // The next node but comments must be the end tag of the current element.
    NLX_Status ReadEndTag(NLX_XmlReader& reader);
    NLX_Status ReadEndElement(NLX_XmlReader& reader);
    // Skips the current element whole, nested children of any name included;
    // a comment or an empty element is a single node.
    NLX_Status SkipElement(NLX_XmlReader& reader);
    bool IsEndOf(const NLX_Token& parent) const;
    bool IsEmptyElement() const { return m_element.Kind() == NLX_XML_NODE_EMPTY; }
    bool IsTextTrue() const { return m_element.Text() == L"true"; }
    // An XML Schema boolean: "true" or "1", blanks around allowed; any other
    // text is false.
    bool IsTextXsTrue() const;

    // ---- values of the text. Integers are decimal, or hexadecimal after
    // "0x"; text that does not scan gives 0 and status 0, a value out of
    // range gives 0 and 602.
    NLX_Status GetTextInt(int32_t& value) const;
    NLX_Status GetTextUInt(uint32_t& value) const;
    float GetTextFloat() const;
    NLX_Status GetTextPoint(NLX_Point& value) const;
    NLX_Status GetTextSize(NLX_Point& value) const { return GetTextPoint(value); }
    NLX_Status GetTextRect(NLX_Rect& value) const;
    size_t GetTextHexLength() const { return m_element.Text().size() / 2; }
    NLX_Status GetTextHex(uint8_t* bytes, size_t maximum, size_t* count = nullptr) const;
    int32_t GetTextEnum(const NLX_TokenEntry* enumTable) const;
    NLX_XsQName GetTextQName() const;
    NLX_Status GetTextTimestamp(NLX_Timestamp& value, int32_t selector) const;
    // The form by the text's length: 1 to 11 characters the short form, 12
    // to 16 the fixed form, 17 to 36 the form with date; 201 for another
    // length. A text that does not parse leaves the version invalid.
    NLX_Status GetTextVersion(NLX_Version& value) const;
    NLX_Status GetTextDuration(NLX_Duration& value, int32_t selector) const;
    NLX_Status GetTextTimeZone(NLX_TimeZone& zone, int32_t selector) const;
    void GetTextList(std::vector<std::wstring>& items, int32_t form) const {
        ParseList(m_element.Text(), form, items);
    }
    NLX_Status GetTextUIntList(std::vector<uint32_t>& items, int32_t form) const;
    std::vector<NLX_XsQName> GetTextQNameList(int32_t form) const;

    // ---- attributes of the current element as read; a missing one gives
    // the zero value and a false present flag.
    std::wstring GetAttribute(const wchar_t* qualifiedName, bool* present = nullptr) const;
    std::wstring GetAttributeNs(const wchar_t* name, const wchar_t* ns,
                                bool* present = nullptr) const;
    bool GetAttributeBool(const wchar_t* name, const wchar_t* ns, bool* present = nullptr) const;
    // An XML Schema boolean ("true" or "1"); present only when true, so an
    // attribute read as false is written back as absent.
    bool GetAttributeXsBool(const wchar_t* name, const wchar_t* ns, bool* present = nullptr) const;
    NLX_Status GetAttributeInt(const wchar_t* name, const wchar_t* ns, int32_t& value,
                               bool* present = nullptr) const;
    NLX_Status GetAttributeUInt(const wchar_t* name, const wchar_t* ns, uint32_t& value,
                                bool* present = nullptr) const;
    float GetAttributeFloat(const wchar_t* name, const wchar_t* ns, bool* present = nullptr) const;
    double GetAttributeDouble(const wchar_t* name, const wchar_t* ns,
                              bool* present = nullptr) const;
    NLX_XsQName GetAttributeQName(const wchar_t* name, const wchar_t* ns,
                                  bool* present = nullptr) const;
    std::vector<std::wstring> GetAttributeList(const wchar_t* name, const wchar_t* ns, int32_t form,
                                               bool* present = nullptr) const;
    NLX_Status GetAttributeIntList(const wchar_t* name, const wchar_t* ns, int32_t form,
                                   std::vector<int32_t>& items, bool* present = nullptr) const;
    // The attribute's text looked up in a value table; -1 and a false found
    // flag when missing or unknown. Always 0.
    NLX_Status GetAttributeEnum(const wchar_t* name, const wchar_t* ns, int32_t& value,
                                const NLX_EnumName* enumTable, bool* found = nullptr) const;
    // The same over a table of the element-enumeration form: the row's id,
    // or -1 and a false found flag.
    NLX_Status GetAttributeEnum(const wchar_t* name, const wchar_t* ns, int32_t& value,
                                const NLX_TokenEntry* enumTable, bool* found = nullptr) const;

    static std::wstring FormatList(const std::vector<std::wstring>& items, int32_t form);
    static void ParseList(const std::wstring& text, int32_t form, std::vector<std::wstring>& items);

  private:
    NLX_Token& SetFromEntry(const NLX_TokenEntry* entry, const std::wstring& text);
    NLX_Status AttributeName(const wchar_t* name, const wchar_t* ns, std::wstring& qualified);
    NLX_Status StoreAttribute(const wchar_t* name, const wchar_t* ns, const std::wstring& value,
                              bool mustBeNew);
    NLX_Status QNameText(const NLX_XsQName& value, std::wstring& text);
    void MatchId();

    NLX_XmlWriter* m_writer = nullptr;
    int32_t m_id = -1;
    NLX_XmlElement m_element;
    NLX_Status m_status = 0;
    const wchar_t* m_namespace = nullptr;
};

// Integers of XML texts: decimal with an optional sign, or "0x" and at most
// eight hexadecimal digits (taken as the 32-bit pattern). Leading white space
// is skipped and the number ends at the first other character. 0 when
// nothing scans (scanned false), 602 when the value is out of range.
NLX_Status NLX_XmlParseInt(std::wstring_view text, int32_t& value, bool* scanned = nullptr);
NLX_Status NLX_XmlParseUInt(std::wstring_view text, uint32_t& value, bool* scanned = nullptr);

// The XOP "Include" element that stands in for binary content.
class NLX_TokenXmlBinaryInclude : public NLX_Token {
  public:
    const NLX_TokenEntry* GetNameTable() const override;
};

class NLX_XmlBinaryInclude {
  public:
    virtual ~NLX_XmlBinaryInclude() = default;
    // The parent token holds the Include element.
    virtual NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent);
    virtual NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent);

    std::wstring text;
    std::wstring href;
};

// Reads the children of the parent token's element, one node at a time into
// the token, up to the parent's end tag; the handler consumes each child
// element whole (its end tag or its content). Comments are passed over; a
// stray end tag is invalid. An empty parent has none.
template <class Handler>
NLX_Status NLX_ReadChildElements(NLX_XmlReader& reader, const NLX_Token& parent, NLX_Token& token,
                                 Handler handle) {
    if (parent.IsEmptyElement())
        return 0;
    for (;;) {
        NLX_Status status = token.ReadNext(reader);
        if (status != 0)
            return NLX_FAIL(status);
        if (token.IsEndOf(parent))
            return 0;
        const NLX_XmlNodeKind kind = token.Element().Kind();
        if (kind == NLX_XML_NODE_COMMENT)
            continue;
        if (kind == NLX_XML_NODE_END)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        status = handle();
        if (status != 0)
            return NLX_FAIL(status);
    }
}
