#pragma once
// A private key under an identifier: parsed from PEM or DER (PKCS#1, SEC1 or
// unencrypted PKCS#8), written as PEM in the library's private-key form.
// Every buffer that held key text is wiped before it is released.

#include <mbedtls/pk.h>

#include <cstdint>
#include <memory>
#include <string>

#include "comms/PemObject.h"
#include "core/Status.h"

class NLX_Pkcs8Key : public NLX_PemObject<NLX_Pkcs8Key> {
  public:
    NLX_Pkcs8Key();
    NLX_Pkcs8Key(const NLX_Pkcs8Key& other);
    virtual ~NLX_Pkcs8Key();
    NLX_Pkcs8Key& operator=(const NLX_Pkcs8Key& other);

    // PEM text must end with its terminating zero, counted in the length.
    // 105 for data that does not parse (encrypted keys too), 200 for a format
    // other than 0 or 1. After a failure the object holds no key.
    NLX_Status Parse(const uint8_t* data, size_t length, int32_t format);
    // 201 when no key is held.
    NLX_Status WritePem(std::string& out) const;

    const mbedtls_pk_context& GetContext() const { return m_key; }

  private:
    friend class NLX_PemObject<NLX_Pkcs8Key>;
    void Free();

    mbedtls_pk_context m_key;
};
