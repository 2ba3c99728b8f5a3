#pragma once
// The device's security group ("security"): its key store and certificate
// store. The camera owns one beside its configuration tree.

#include <memory>

#include "deviceprops/DevicePropertiesStores.h"

class NLX_DevicePropertiesSecurity : public NLX_DevicePropertiesBase {
  public:
    // Two new empty stores; the group starts marked modified.
    NLX_DevicePropertiesSecurity();
    NLX_DevicePropertiesSecurity(const NLX_DevicePropertiesSecurity& other);
    NLX_DevicePropertiesSecurity& operator=(const NLX_DevicePropertiesSecurity& other);

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    bool IsModified(bool recursive) const override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    // Merge the flag; a missing store is created (the group is then
    // modified). Null when memory runs out.
    NLX_DevicePropertiesKeyStore* EditKeyStore(bool modified);
    NLX_DevicePropertiesCertificateStore* EditCertificateStore(bool modified);
    const NLX_DevicePropertiesKeyStore* GetKeyStore() const { return m_keyStore.get(); }
    const NLX_DevicePropertiesCertificateStore* GetCertificateStore() const {
        return m_certificateStore.get();
    }

  private:
    std::unique_ptr<NLX_DevicePropertiesKeyStore> m_keyStore;
    std::unique_ptr<NLX_DevicePropertiesCertificateStore> m_certificateStore;
};
