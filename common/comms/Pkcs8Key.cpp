#include "comms/Pkcs8Key.h"

#include <mbedtls/platform_util.h>

#include <vector>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"

namespace {

// Wipes key text on every way out.
struct WipedText {
    ~WipedText() { Wipe(); }
    void Wipe() {
        mbedtls_platform_zeroize(text.data(), text.size());
        text.clear();
    }
    std::string text;
};

}  // namespace

NLX_Pkcs8Key::NLX_Pkcs8Key() {
    mbedtls_pk_init(&m_key);
}

NLX_Pkcs8Key::NLX_Pkcs8Key(const NLX_Pkcs8Key& other) : NLX_Pkcs8Key() {
    *this = other;
}

NLX_Pkcs8Key::~NLX_Pkcs8Key() {
    mbedtls_pk_free(&m_key);
}

void NLX_Pkcs8Key::Free() {
    mbedtls_pk_free(&m_key);
    mbedtls_pk_init(&m_key);
    m_parsed = false;
}

NLX_Status NLX_Pkcs8Key::Parse(const uint8_t* data, size_t length, int32_t format) {
    Free();
    if (format != NLX_KEY_FORMAT_PEM && format != NLX_KEY_FORMAT_DER)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (!data)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    int result = mbedtls_pk_parse_key(&m_key, data, length, nullptr, 0);
    if (result != 0) {
        NLX_LOG(NLX_LOG_ERROR, L"Pkcs - Failed to parse key: -0x%04X",
                static_cast<uint32_t>(-result));
        Free();
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    m_parsed = true;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Pkcs8Key::ParseText(const std::wstring& pemText) {
    WipedText ascii;
    NLX_Status status = NLX_WideToAscii(pemText, ascii.text, NLX_CONVERT_FAIL);
    if (status != NLX_STATUS_OK) {
        Free();
        return NLX_FAIL(status);
    }
    status = Parse(reinterpret_cast<const uint8_t*>(ascii.text.c_str()), ascii.text.size() + 1,
                   NLX_KEY_FORMAT_PEM);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Pkcs8Key::WritePem(std::string& out) const {
    if (!m_parsed)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    std::vector<unsigned char> buffer(8192, 0);
    // The library's writer takes a non-const context but does not change it.
    int result = mbedtls_pk_write_key_pem(const_cast<mbedtls_pk_context*>(&m_key), buffer.data(),
                                          buffer.size() - 1);
    if (result != 0) {
        mbedtls_platform_zeroize(buffer.data(), buffer.size());
        NLX_LOG(NLX_LOG_ERROR, L"Pkcs - Failed to write key: -0x%04X",
                static_cast<uint32_t>(-result));
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    buffer.back() = 0;
    mbedtls_platform_zeroize(out.data(), out.size());
    out.assign(reinterpret_cast<const char*>(buffer.data()));
    mbedtls_platform_zeroize(buffer.data(), buffer.size());
    return NLX_STATUS_OK;
}

NLX_Status NLX_Pkcs8Key::WritePemText(std::wstring& out) const {
    WipedText pem;
    NLX_Status status = WritePem(pem.text);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = NLX_AsciiToWide(pem.text, out, NLX_CONVERT_FAIL);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Pkcs8Key::SetId(const std::wstring& id) {
    if (id.empty())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_id = id;
    return NLX_STATUS_OK;
}

NLX_Pkcs8Key& NLX_Pkcs8Key::operator=(const NLX_Pkcs8Key& other) {
    if (&other == this)
        return *this;
    Free();
    m_id = other.m_id;
    if (!other.m_parsed)
        return *this;
    std::wstring text;
    if (other.WritePemText(text) != NLX_STATUS_OK || ParseText(text) != NLX_STATUS_OK)
        NLX_TRACE(NLX_STATUS_OPERATION_FAILED);
    mbedtls_platform_zeroize(text.data(), text.size() * sizeof(wchar_t));
    return *this;
}

std::unique_ptr<NLX_Pkcs8Key> NLX_Pkcs8Key::Clone() const {
    return std::make_unique<NLX_Pkcs8Key>(*this);
}
