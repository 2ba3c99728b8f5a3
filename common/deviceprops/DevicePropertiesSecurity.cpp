#include "deviceprops/DevicePropertiesSecurity.h"

#include <new>

#include "core/SourceFile.h"

namespace {

enum SecurityElement : int32_t { kSecurity = 0, kKeyStore = 1, kCertificateStore = 2 };

// Makes the target a copy of the source's store, or none when it has none;
// false when a store cannot be created.
template <class Store>
bool CopyStore(std::unique_ptr<Store>& target, const std::unique_ptr<Store>& source) {
    if (!source) {
        target.reset();
        return true;
    }
    if (!target) {
        target.reset(new (std::nothrow) Store());
        if (!target) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            return false;
        }
    }
    *target = *source;
    return true;
}

template <class Store>
Store* EditStore(NLX_DevicePropertiesBase& group, std::unique_ptr<Store>& store, bool modified) {
    group.MergeModified(modified);
    if (!store) {
        store.reset(new (std::nothrow) Store());
        if (!store) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            return nullptr;
        }
        group.SetModified(true);
    }
    return store.get();
}

}  // namespace

NLX_DevicePropertiesSecurity::NLX_DevicePropertiesSecurity() {
    EditKeyStore(false);
    EditCertificateStore(false);
}

NLX_DevicePropertiesSecurity::NLX_DevicePropertiesSecurity(
    const NLX_DevicePropertiesSecurity& other)
    : NLX_DevicePropertiesBase() {
    *this = other;
}

NLX_DevicePropertiesSecurity& NLX_DevicePropertiesSecurity::operator=(
    const NLX_DevicePropertiesSecurity& other) {
    NLX_DevicePropertiesBase::operator=(other);
    if (&other != this && CopyStore(m_keyStore, other.m_keyStore))
        CopyStore(m_certificateStore, other.m_certificateStore);
    return *this;
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesSecurity::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesSecurity(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesSecurity::GetDefaultIdAndNamePrefixes() const {
    return {L"Security", L"Security"};
}

NLX_DevicePropertiesKeyStore* NLX_DevicePropertiesSecurity::EditKeyStore(bool modified) {
    return EditStore(*this, m_keyStore, modified);
}

NLX_DevicePropertiesCertificateStore* NLX_DevicePropertiesSecurity::EditCertificateStore(
    bool modified) {
    return EditStore(*this, m_certificateStore, modified);
}

bool NLX_DevicePropertiesSecurity::IsModified(bool recursive) const {
    if (NLX_DevicePropertiesBase::IsModified(false))
        return true;
    if (!recursive)
        return false;
    return (m_keyStore && m_keyStore->IsModified(true)) ||
           (m_certificateStore && m_certificateStore->IsModified(true));
}

NLX_Status NLX_DevicePropertiesSecurity::Write(NLX_XmlWriter& writer) {
    NLX_TokenSecurity token;
    NLX_Status status = WriteElement(token, kSecurity, writer);
    if (status == NLX_STATUS_OK && m_keyStore)
        status = m_keyStore->Write(writer);
    if (status == NLX_STATUS_OK && m_certificateStore)
        status = m_certificateStore->Write(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesSecurity::Read(NLX_XmlReader& reader, NLX_Token& start) {
    m_keyStore.reset();
    m_certificateStore.reset();
    ReadAttributes(start);
    NLX_TokenSecurity token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        NLX_DevicePropertiesBase* store = nullptr;
        if (child.Id() == kKeyStore)
            store = EditKeyStore(false);
        else if (child.Id() == kCertificateStore)
            store = EditCertificateStore(false);
        else
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        if (store == nullptr)
            return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        NLX_Status s = store->Read(reader, child);
        return s == NLX_STATUS_OK ? s : NLX_FAIL(s);
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // a store the input did not hold is there, empty
    if (EditKeyStore(false) == nullptr || EditCertificateStore(false) == nullptr)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    SetModified(false);
    return NLX_STATUS_OK;
}
