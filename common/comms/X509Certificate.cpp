/*
 * Wraps an mbedtls certificate: Parse fills it from PEM or DER data, WritePem turns it back into
 * PEM text. m_parsed tells whether the structure holds a certificate, and WritePem refuses to run
 * without one.
 */
#include "comms/X509Certificate.h"

#include <mbedtls/pem.h>

#include <vector>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"

NLX_X509Certificate::NLX_X509Certificate() {
    mbedtls_x509_crt_init(&m_certificate);
}

// Delegates to the default constructor so that the structure is initialised before the assignment
// works on it.
NLX_X509Certificate::NLX_X509Certificate(const NLX_X509Certificate& other) : NLX_X509Certificate() {
    *this = other;
}

NLX_X509Certificate::~NLX_X509Certificate() {
    mbedtls_x509_crt_free(&m_certificate);
}

// Initialises again after freeing, so the object can be parsed into anew.
void NLX_X509Certificate::Free() {
    mbedtls_x509_crt_free(&m_certificate);
    mbedtls_x509_crt_init(&m_certificate);
    m_parsed = false;
}

NLX_Status NLX_X509Certificate::Parse(const uint8_t* data, size_t length, int32_t format) {
    Free();
    if (!data)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (format != NLX_KEY_FORMAT_PEM && format != NLX_KEY_FORMAT_DER)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // mbedtls detects the format itself; for PEM, length must include the terminating zero. A
    // positive result counts certificates that were skipped while others parsed, and is accepted.
    int result = mbedtls_x509_crt_parse(&m_certificate, data, length);
    if (result < 0) {
        NLX_LOG(NLX_LOG_DEV, L"X509 - Unable to parse certificate: 0x%08X",
                static_cast<uint32_t>(-result));
        Free();
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    m_parsed = true;
    return NLX_STATUS_OK;
}

NLX_Status NLX_X509Certificate::WritePem(std::string& out) const {
    if (!m_parsed)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (!m_certificate.raw.p || m_certificate.raw.len == 0)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // Bounds the output: a certificate above roughly 6000 bytes of DER does not fit and fails. The
    // last byte is held back as terminator for the assign below.
    std::vector<unsigned char> buffer(8192, 0);
    size_t written = 0;
    int result = mbedtls_pem_write_buffer(
        "-----BEGIN CERTIFICATE-----\n", "-----END CERTIFICATE-----\n", m_certificate.raw.p,
        m_certificate.raw.len, buffer.data(), buffer.size() - 1, &written);
    if (result != 0) {
        NLX_LOG(NLX_LOG_ERROR, L"X509 - Unable to write certificate data: 0x%08X",
                static_cast<uint32_t>(-result));
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    if (written > buffer.size())
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    buffer.back() = 0;
    out.assign(reinterpret_cast<const char*>(buffer.data()));
    return NLX_STATUS_OK;
}

NLX_X509Certificate& NLX_X509Certificate::operator=(const NLX_X509Certificate& other) {
    CopyFrom(other);
    return *this;
}
