#pragma once
// What keys and certificates share: an identifier, the parsed flag, and PEM
// text in wide strings, copied through PEM and wiped after use.

#include <mbedtls/platform_util.h>

#include <memory>
#include <string>

#include "core/SourceFile.h"
#include "core/Status.h"
#include "core/StringConvert.h"

// Data formats of Parse; Mbed TLS tells PEM from DER itself.
inline constexpr int32_t NLX_KEY_FORMAT_PEM = 0;
inline constexpr int32_t NLX_KEY_FORMAT_DER = 1;

// T provides Parse(data, length, format), WritePem(std::string&) and Free().
template <class T>
class NLX_PemObject {
  public:
    NLX_Status ParseText(const std::wstring& pemText) {
        Wiped ascii;
        NLX_Status status = NLX_WideToAscii(pemText, ascii.text, NLX_CONVERT_FAIL);
        if (status != NLX_STATUS_OK) {
            Self().Free();
            return NLX_FAIL(status);
        }
        // the terminating zero is counted: the PEM parser wants it
        status = Self().Parse(reinterpret_cast<const uint8_t*>(ascii.text.c_str()),
                              ascii.text.size() + 1, NLX_KEY_FORMAT_PEM);
        return status == NLX_STATUS_OK ? NLX_STATUS_OK : NLX_FAIL(status);
    }

    NLX_Status WritePemText(std::wstring& out) const {
        Wiped pem;
        NLX_Status status = Self().WritePem(pem.text);
        if (status == NLX_STATUS_OK)
            status = NLX_AsciiToWide(pem.text, out, NLX_CONVERT_FAIL);
        return status == NLX_STATUS_OK ? NLX_STATUS_OK : NLX_FAIL(status);
    }

    // 200 for an empty identifier, which leaves the old one.
    NLX_Status SetId(const std::wstring& id) {
        if (id.empty())
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        m_id = id;
        return NLX_STATUS_OK;
    }
    const std::wstring& GetId() const { return m_id; }
    bool IsParsed() const { return m_parsed; }
    std::unique_ptr<T> Clone() const { return std::make_unique<T>(Self()); }

  protected:
    NLX_PemObject() = default;
    ~NLX_PemObject() = default;

    // The copy goes through PEM text, since the library's contexts cannot be
    // copied; the text is wiped afterwards.
    void CopyFrom(const T& other) {
        if (&other == &Self())
            return;
        Self().Free();
        m_id = other.m_id;
        if (!other.m_parsed)
            return;
        std::wstring text;
        if (other.WritePemText(text) != NLX_STATUS_OK || ParseText(text) != NLX_STATUS_OK)
            NLX_TRACE(NLX_STATUS_OPERATION_FAILED);
        mbedtls_platform_zeroize(text.data(), text.size() * sizeof(wchar_t));
    }

    std::wstring m_id;
    bool m_parsed = false;

  private:
    // Wipes the text on every way out.
    struct Wiped {
        ~Wiped() { mbedtls_platform_zeroize(text.data(), text.size()); }
        std::string text;
    };

    T& Self() { return static_cast<T&>(*this); }
    const T& Self() const { return static_cast<const T&>(*this); }
};
