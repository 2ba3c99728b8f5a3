/*
 * Keeps one private key in an Mbed TLS context and moves it in and out as text. Parse and Free
 * clear the old key first, so m_parsed is true only while m_key holds a parsed key. A copy runs
 * through CopyFrom, which writes the source with WritePem and parses the text here.
 */
#include "comms/Pkcs8Key.h"

#include <mbedtls/platform_util.h>

#include <vector>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"

NLX_Pkcs8Key::NLX_Pkcs8Key() {
    mbedtls_pk_init(&m_key);
}

// The delegated constructor initialises m_key first, since the assignment frees the context before
// it fills it.
NLX_Pkcs8Key::NLX_Pkcs8Key(const NLX_Pkcs8Key& other) : NLX_Pkcs8Key() {
    *this = other;
}

NLX_Pkcs8Key::~NLX_Pkcs8Key() {
    mbedtls_pk_free(&m_key);
}

void NLX_Pkcs8Key::Free() {
    mbedtls_pk_free(&m_key);
    // A freed context must be initialised again before the next parse.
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

NLX_Status NLX_Pkcs8Key::WritePem(std::string& out) const {
    if (!m_parsed)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // The buffer starts zeroed and the writer is offered 8191 of its 8192 bytes, so the text ends
    // in a zero for assign.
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
    // The caller's old text is wiped before assign, which may release that storage uncleared.
    mbedtls_platform_zeroize(out.data(), out.size());
    out.assign(reinterpret_cast<const char*>(buffer.data()));
    mbedtls_platform_zeroize(buffer.data(), buffer.size());
    return NLX_STATUS_OK;
}

NLX_Pkcs8Key& NLX_Pkcs8Key::operator=(const NLX_Pkcs8Key& other) {
    CopyFrom(other);
    return *this;
}
