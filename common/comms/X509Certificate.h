#pragma once
// A certificate (or a chain of them) under an identifier: parsed from PEM or
// DER, the first certificate written as PEM.

#include <mbedtls/x509_crt.h>

#include <cstdint>
#include <memory>
#include <string>

#include "comms/Pkcs8Key.h"
#include "core/Status.h"

class NLX_X509Certificate : public NLX_PemObject<NLX_X509Certificate> {
  public:
    NLX_X509Certificate();
    NLX_X509Certificate(const NLX_X509Certificate& other);
    virtual ~NLX_X509Certificate();
    NLX_X509Certificate& operator=(const NLX_X509Certificate& other);

    // PEM text must end with its terminating zero, counted in the length; a
    // PEM bundle in which some certificates are skipped still parses. 102 for
    // no data, 200 for a format other than 0 or 1, 105 for data that does not
    // parse. After a failure the object holds nothing.
    NLX_Status Parse(const uint8_t* data, size_t length, int32_t format);
    // The first certificate; 201 when nothing is held.
    NLX_Status WritePem(std::string& out) const;

    const mbedtls_x509_crt& GetChain() const { return m_certificate; }

  private:
    friend class NLX_PemObject<NLX_X509Certificate>;
    void Free();

    mbedtls_x509_crt m_certificate;
};
