#pragma once
// The tagged value in which messages carry their request arguments and
// response values. Copies are deep; the variant owns its strings and
// identifiers, and an owned value may be null (an empty value of its type).

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "core/ObjectIdentifier.h"
#include "core/Status.h"

inline constexpr int32_t NLX_VARIANT_UNKNOWN = -1;
inline constexpr int32_t NLX_VARIANT_INT32 = 2;
inline constexpr int32_t NLX_VARIANT_OCTET_STRING = 4;
inline constexpr int32_t NLX_VARIANT_NULL = 5;
inline constexpr int32_t NLX_VARIANT_UINT32 = 65;
inline constexpr int32_t NLX_VARIANT_FLOAT = 66;
inline constexpr int32_t NLX_VARIANT_STRING_ASCII = 67;
inline constexpr int32_t NLX_VARIANT_STRING_UNICODE = 68;
inline constexpr int32_t NLX_VARIANT_OBJECT_IDENTIFIER = 69;
inline constexpr int32_t NLX_VARIANT_POINTER = 70;
inline constexpr int32_t NLX_VARIANT_STATUS = 71;

class NLX_Variant {
  public:
    NLX_Variant() = default;
    NLX_Variant(int32_t value) { SetInt32(value); }
    NLX_Variant(uint32_t value) { SetUInt32(value); }
    NLX_Variant(const char* text) { SetAsciiString(text); }
    NLX_Variant(const NLX_Variant& other) { *this = other; }
    // Takes the other's value (no copy of its text); the other is left unknown.
    NLX_Variant(NLX_Variant&& other) noexcept;
    ~NLX_Variant() {
        if (OwnsValue())
            Clear();
    }
    // NLX_Status shares int32_t, so a status variant is made by name.
    static NLX_Variant FromStatus(NLX_Status status);

    NLX_Variant& operator=(const NLX_Variant& other);
    // Takes the other's value (no copy of its text); the other is left unknown.
    NLX_Variant& operator=(NLX_Variant&& other) noexcept;
    NLX_Variant& operator=(int32_t value);
    NLX_Variant& operator=(uint32_t value);
    NLX_Variant& operator=(const std::string& octets);
    NLX_Variant& operator=(const std::wstring& text);
    NLX_Variant& operator=(const NLX_ObjectIdentifier& oid);
    NLX_Variant& operator=(void* pointer);

    void Clear();
    void SetNull();
    void SetInt32(int32_t value);
    void SetUInt32(uint32_t value);
    void SetFloat(float value);
    // Not owned.
    void SetPointer(void* pointer);
    void SetStatus(NLX_Status status);
    void SetOctetString(const std::string& octets);
    // A null text gives an empty value of the type.
    void SetAsciiString(const char* text);
    void SetUnicodeString(const std::wstring& text);
    void SetUnicodeString(std::wstring&& text);
    // Takes the text itself; a null text gives an empty value of the type.
    void SetUnicodeString(std::unique_ptr<std::wstring> text);
    void SetUnicodeString(const wchar_t* text);
    void SetObjectIdentifier(const NLX_ObjectIdentifier& oid);

    int32_t GetType() const { return m_type; }

    // 201 when the type differs; the output is then untouched.
    NLX_Status GetInteger(int32_t& value) const;
    NLX_Status GetInteger(uint32_t& value) const;
    NLX_Status GetFloat(float& value) const;
    NLX_Status GetOctetString(std::string& octets) const;
    NLX_Status GetAsciiString(std::string& text) const;
    NLX_Status GetUnicodeString(std::wstring& text) const;
    NLX_Status GetObjectIdentifier(NLX_ObjectIdentifier& oid) const;
    NLX_Status GetPointer(void*& pointer) const;
    NLX_Status GetStatus(NLX_Status& status) const;
    // Moves a text of type 68 out, for reuse of its buffer, and leaves the
    // variant unknown. Null, and nothing moved, for another type.
    std::unique_ptr<std::wstring> ReleaseUnicodeString();

    // Empty values for another type.
    std::string ToOctetString() const;
    std::wstring ToUnicodeString() const;
    NLX_ObjectIdentifier ToObjectIdentifier() const;

    bool operator==(const NLX_Variant& other) const;
    bool operator!=(const NLX_Variant& other) const { return !(*this == other); }

    // The text of the message traces.
    void WriteText(std::wostream& out) const;
    std::wstring ToText() const;

  private:
    bool OwnsValue() const {
        return m_type == NLX_VARIANT_OCTET_STRING || m_type == NLX_VARIANT_STRING_ASCII ||
               m_type == NLX_VARIANT_STRING_UNICODE || m_type == NLX_VARIANT_OBJECT_IDENTIFIER;
    }
    // The value of the types that own nothing.
    void CopyScalar(const NLX_Variant& other);
    // Takes the other's value as it stands; this variant holds nothing.
    void TakeValue(NLX_Variant& other) noexcept;

    int32_t m_type = NLX_VARIANT_UNKNOWN;
    // One member, chosen by the type. The owned values of types 4 and 67
    // (m_bytes), 68 (m_wide) and 69 (m_oid) are out of line and deleted by
    // Clear; null is a null value of the type. A variant is 16 bytes, so a
    // long list of values stays small.
    union {
        int32_t m_int;
        uint32_t m_uint;
        float m_float;
        void* m_pointer = nullptr;
        std::string* m_bytes;
        std::wstring* m_wide;
        NLX_ObjectIdentifier* m_oid;
    };
};
