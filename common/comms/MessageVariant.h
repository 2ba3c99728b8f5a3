#pragma once
// The tagged value that carries request arguments and response values. The
// framework core's NLX_Variant is used once it exists; until then this small
// stand-in offers the part of its interface that messages use.

#if __has_include("core/Variant.h")
#include "core/Variant.h"
#else

#include <cstdint>
#include <string>
#include <variant>

#include "core/Status.h"

enum NLX_VariantType : int32_t {
    NLX_VARIANT_UNKNOWN = -1,
    NLX_VARIANT_INT32 = 2,
    NLX_VARIANT_OCTET_STRING = 4,
    NLX_VARIANT_NULL = 5,
    NLX_VARIANT_UINT32 = 65,
    NLX_VARIANT_STRING_UNICODE = 68,
    NLX_VARIANT_POINTER = 70,
    NLX_VARIANT_STATUS = 71,
};

class NLX_Variant {
  public:
    NLX_Variant() = default;
    NLX_Variant(int32_t value) { SetInt32(value); }
    NLX_Variant(uint32_t value) { SetUInt32(value); }

    void Clear() { Set(NLX_VARIANT_UNKNOWN, std::monostate{}); }
    void SetNull() { Set(NLX_VARIANT_NULL, std::monostate{}); }
    void SetInt32(int32_t v) { Set(NLX_VARIANT_INT32, static_cast<uint32_t>(v)); }
    void SetUInt32(uint32_t v) { Set(NLX_VARIANT_UINT32, v); }
    void SetStatus(NLX_Status v) { Set(NLX_VARIANT_STATUS, static_cast<uint32_t>(v)); }
    void SetPointer(void* p) { Set(NLX_VARIANT_POINTER, p); }
    void SetOctetString(const std::string& bytes) { Set(NLX_VARIANT_OCTET_STRING, bytes); }
    void SetUnicodeString(const std::wstring& text) { Set(NLX_VARIANT_STRING_UNICODE, text); }

    int32_t GetType() const { return m_type; }
    // 201 when the type differs.
    NLX_Status GetInteger(int32_t& out) const {
        out = 0;
        if (m_type != NLX_VARIANT_INT32 && m_type != NLX_VARIANT_UINT32)
            return NLX_STATUS_INVALID_CALL;
        out = static_cast<int32_t>(std::get<uint32_t>(m_value));
        return NLX_STATUS_OK;
    }
    NLX_Status GetPointer(void*& out) const {
        out = m_type == NLX_VARIANT_POINTER ? std::get<void*>(m_value) : nullptr;
        return m_type == NLX_VARIANT_POINTER ? NLX_STATUS_OK : NLX_STATUS_INVALID_CALL;
    }
    NLX_Status GetOctetString(std::string& out) const {
        out = m_type == NLX_VARIANT_OCTET_STRING ? std::get<std::string>(m_value) : std::string();
        return m_type == NLX_VARIANT_OCTET_STRING ? NLX_STATUS_OK : NLX_STATUS_INVALID_CALL;
    }
    NLX_Status GetUnicodeString(std::wstring& out) const {
        out =
            m_type == NLX_VARIANT_STRING_UNICODE ? std::get<std::wstring>(m_value) : std::wstring();
        return m_type == NLX_VARIANT_STRING_UNICODE ? NLX_STATUS_OK : NLX_STATUS_INVALID_CALL;
    }
    bool operator==(const NLX_Variant& other) const {
        return m_type == other.m_type && m_value == other.m_value;
    }

  private:
    template <class V>
    void Set(int32_t type, V value) {
        m_type = type;
        m_value = std::move(value);
    }
    int32_t m_type = NLX_VARIANT_UNKNOWN;
    std::variant<std::monostate, uint32_t, void*, std::string, std::wstring> m_value;
};

#endif
