#pragma once
// The device's X.509 certificates and private keys, each under an
// identifier, as the security group holds them ("certificatestore" and
// "keystore"). Key text is private: it is never logged, and every copy of it
// that these stores make is wiped once written.

#include <deque>
#include <memory>
#include <string>

#include "comms/Pkcs8Key.h"
#include "comms/X509Certificate.h"
#include "deviceprops/DevicePropertiesBase.h"

class NLX_DevicePropertiesCertificateStore : public NLX_DevicePropertiesBase {
  public:
    using Certificates = std::deque<std::unique_ptr<NLX_X509Certificate>>;

    NLX_DevicePropertiesCertificateStore() = default;
    NLX_DevicePropertiesCertificateStore(const NLX_DevicePropertiesCertificateStore& other);
    // Replaces the certificates with clones of the other's; a clone that
    // fails ends the copy with those made so far.
    NLX_DevicePropertiesCertificateStore& operator=(
        const NLX_DevicePropertiesCertificateStore& other);

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    // 201 from a certificate that holds no data, after those before it.
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    size_t GetCount() const { return m_certificates.size(); }
    // Null (and 200 traced) for an index past the end.
    NLX_X509Certificate* GetCertificate(size_t index) const;
    NLX_X509Certificate* FindCertificateById(const std::wstring& id) const;
    // An empty identifier is replaced by the next free one; on failure the
    // certificate is not added (and is released).
    NLX_Status AddCertificate(std::unique_ptr<NLX_X509Certificate> certificate);
    // The first free of Certificate_0 .. Certificate_255; 105 when all are taken.
    NLX_Status NextFreeCertificateId(std::wstring& id) const;
    // The certificate at the index, or a new empty one added with the next
    // free identifier for any other index. When no identifier is free the
    // failure is returned and nothing is created.
    NLX_Status GetOrCreateCertificate(size_t index, NLX_X509Certificate*& certificate);
    // Hands every certificate to the caller; the store is left empty.
    NLX_Status TakeAllCertificates(Certificates& out);

  private:
    Certificates m_certificates;
};

class NLX_DevicePropertiesKeyStore : public NLX_DevicePropertiesBase {
  public:
    using Keys = std::deque<std::unique_ptr<NLX_Pkcs8Key>>;

    NLX_DevicePropertiesKeyStore() = default;
    NLX_DevicePropertiesKeyStore(const NLX_DevicePropertiesKeyStore& other);
    NLX_DevicePropertiesKeyStore& operator=(const NLX_DevicePropertiesKeyStore& other);

    NLX_DevicePropertiesBase* Clone() const override;
    // A key whose data does not parse stays, without data, and is logged.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    Keys& GetKeys() { return m_keys; }
    const Keys& GetKeys() const { return m_keys; }

  private:
    Keys m_keys;
};
