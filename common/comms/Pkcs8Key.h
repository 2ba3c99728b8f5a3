#pragma once
// A private key under an identifier: parsed from PEM or DER (PKCS#1, SEC1 or
// unencrypted PKCS#8), written as PEM in the library's private-key form.
// Every buffer that held key text is wiped before it is released.

#include <mbedtls/pk.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/Status.h"

// Data formats of Parse; Mbed TLS tells PEM from DER itself.
inline constexpr int32_t NLX_KEY_FORMAT_PEM = 0;
inline constexpr int32_t NLX_KEY_FORMAT_DER = 1;

class NLX_Pkcs8Key {
  public:
    NLX_Pkcs8Key();
    NLX_Pkcs8Key(const NLX_Pkcs8Key& other);
    virtual ~NLX_Pkcs8Key();
    NLX_Pkcs8Key& operator=(const NLX_Pkcs8Key& other);

    // PEM text must end with its terminating zero, counted in the length.
    // 105 for data that does not parse (encrypted keys too), 200 for a format
    // other than 0 or 1. After a failure the object holds no key.
    NLX_Status Parse(const uint8_t* data, size_t length, int32_t format);
    NLX_Status ParseText(const std::wstring& pemText);
    // 201 when no key is held.
    NLX_Status WritePem(std::string& out) const;
    NLX_Status WritePemText(std::wstring& out) const;

    // 200 for an empty identifier, which leaves the old one.
    NLX_Status SetId(const std::wstring& id);
    const std::wstring& GetId() const { return m_id; }
    bool IsParsed() const { return m_parsed; }
    std::unique_ptr<NLX_Pkcs8Key> Clone() const;
    const mbedtls_pk_context& GetContext() const { return m_key; }

  private:
    void Free();

    std::wstring m_id;
    mbedtls_pk_context m_key;
    bool m_parsed = false;
};
