#include "deviceprops/DevicePropertiesStores.h"

#include <new>

#include "comms/User.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

constexpr const wchar_t* kIdAttribute = L"id";
constexpr uint32_t kCertificateIds = 256;

// Clones every entry of the source in order; a clone that fails ends the
// copy with those made so far.
template <class Entries>
void CloneEntries(Entries& target, const Entries& source) {
    target.clear();
    for (const auto& entry : source) {
        auto copy = entry->Clone();
        if (!copy) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            return;
        }
        target.push_back(std::move(copy));
    }
}

// One entry element: the text, the identifier as the attribute "id".
static_assert(int32_t{NLX_TokenKeyStoreId::key} == NLX_TokenCertificateStoreId::certificate);
NLX_Status WriteEntry(NLX_Token& token, const std::wstring& id, const std::wstring& text) {
    token.SetElementString(NLX_TokenKeyStoreId::key, text);
    token.Element().SetAttribute(kIdAttribute, id);
    return NLX_TRACED(token.WriteElement());
}

}  // namespace

// ---- certificates

NLX_DevicePropertiesCertificateStore::NLX_DevicePropertiesCertificateStore(
    const NLX_DevicePropertiesCertificateStore& other)
    : NLX_DevicePropertiesBase() {
    *this = other;
}

NLX_DevicePropertiesCertificateStore& NLX_DevicePropertiesCertificateStore::operator=(
    const NLX_DevicePropertiesCertificateStore& other) {
    NLX_DevicePropertiesBase::operator=(other);
    if (&other != this)
        CloneEntries(m_certificates, other.m_certificates);
    return *this;
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesCertificateStore::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesCertificateStore(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesCertificateStore::GetDefaultIdAndNamePrefixes()
    const {
    return {L"CertificateStore", L"Certificate Store"};
}

NLX_X509Certificate* NLX_DevicePropertiesCertificateStore::GetCertificate(size_t index) const {
    if (index >= m_certificates.size()) {
        NLX_TRACE(NLX_STATUS_INVALID_PARAMETER);
        return nullptr;
    }
    return m_certificates[index].get();
}

NLX_X509Certificate* NLX_DevicePropertiesCertificateStore::FindCertificateById(
    const std::wstring& id) const {
    for (const auto& certificate : m_certificates) {
        if (certificate->GetId() == id)
            return certificate.get();
    }
    return nullptr;
}

NLX_Status NLX_DevicePropertiesCertificateStore::NextFreeCertificateId(std::wstring& id) const {
    for (uint32_t i = 0; i < kCertificateIds; ++i) {
        NLX_FormatDefaultId(id, L"Certificate", i);
        if (FindCertificateById(id) == nullptr)
            return NLX_STATUS_OK;
    }
    id.clear();
    return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

NLX_Status NLX_DevicePropertiesCertificateStore::AddCertificate(
    std::unique_ptr<NLX_X509Certificate> certificate) {
    if (!certificate)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (certificate->GetId().empty()) {
        std::wstring id;
        NLX_Status status = NextFreeCertificateId(id);
        if (status == NLX_STATUS_OK)
            status = certificate->SetId(id);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    m_certificates.push_back(std::move(certificate));
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesCertificateStore::GetOrCreateCertificate(
    size_t index, NLX_X509Certificate*& certificate) {
    NLX_LockObject hold(GetLock());
    certificate = nullptr;
    if (index < m_certificates.size()) {
        certificate = m_certificates[index].get();
        return NLX_STATUS_OK;
    }
    std::unique_ptr<NLX_X509Certificate> created(new (std::nothrow) NLX_X509Certificate());
    if (!created)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_X509Certificate* added = created.get();
    NLX_Status status = AddCertificate(std::move(created));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    certificate = added;
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesCertificateStore::TakeAllCertificates(Certificates& out) {
    for (auto& certificate : m_certificates) out.push_back(std::move(certificate));
    m_certificates.clear();
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesCertificateStore::Write(NLX_XmlWriter& writer) {
    NLX_TokenCertificateStore token;
    NLX_Status status = WriteElement(token, NLX_TokenCertificateStoreId::certificatestore, writer);
    for (size_t i = 0; status == NLX_STATUS_OK && i < m_certificates.size(); ++i) {
        std::wstring pem;
        status = m_certificates[i]->WritePemText(pem);
        if (status == NLX_STATUS_OK)
            status = WriteEntry(token, m_certificates[i]->GetId(), pem);
    }
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesCertificateStore::Read(NLX_XmlReader& reader, NLX_Token& start) {
    m_certificates.clear();
    ReadAttributes(start);
    NLX_TokenCertificateStore token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        if (child.Id() != NLX_TokenCertificateStoreId::certificate)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        const std::wstring id = child.GetAttributeNs(kIdAttribute, nullptr);
        if (id.empty()) {
            NLX_LOG(NLX_LOG_ERROR, L"Discarding certificate with invalid ID");
            return NLX_TRACED(child.SkipElement(reader));
        }
        std::unique_ptr<NLX_X509Certificate> certificate(new (std::nothrow) NLX_X509Certificate());
        if (!certificate)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        NLX_Status s = certificate->ParseText(child.Text());
        if (s == NLX_STATUS_OK)
            s = certificate->SetId(id);
        if (s != NLX_STATUS_OK)
            return NLX_FAIL(s);
        m_certificates.push_back(std::move(certificate));
        return NLX_TRACED(child.ReadEndElement(reader));
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

// ---- keys

NLX_DevicePropertiesKeyStore::NLX_DevicePropertiesKeyStore(
    const NLX_DevicePropertiesKeyStore& other)
    : NLX_DevicePropertiesBase() {
    *this = other;
}

NLX_DevicePropertiesKeyStore& NLX_DevicePropertiesKeyStore::operator=(
    const NLX_DevicePropertiesKeyStore& other) {
    NLX_DevicePropertiesBase::operator=(other);
    if (&other != this)
        CloneEntries(m_keys, other.m_keys);
    return *this;
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesKeyStore::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesKeyStore(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesKeyStore::GetDefaultIdAndNamePrefixes() const {
    return {L"KeyStore", L"Key Store"};
}

NLX_Status NLX_DevicePropertiesKeyStore::Write(NLX_XmlWriter& writer) {
    NLX_TokenKeyStore token;
    NLX_Status status = WriteElement(token, NLX_TokenKeyStoreId::keystore, writer);
    for (size_t i = 0; status == NLX_STATUS_OK && i < m_keys.size(); ++i) {
        const NLX_Pkcs8Key& key = *m_keys[i];
        std::wstring pem;
        if (key.IsParsed())
            status = key.WritePemText(pem);
        if (status == NLX_STATUS_OK)
            status = WriteEntry(token, key.GetId(), pem);
        NLX_SecureClearString(pem);
    }
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesKeyStore::Read(NLX_XmlReader& reader, NLX_Token& start) {
    m_keys.clear();
    ReadAttributes(start);
    NLX_TokenKeyStore token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        if (child.Id() != NLX_TokenKeyStoreId::key)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        const std::wstring id = child.GetAttributeNs(kIdAttribute, nullptr);
        if (id.empty()) {
            NLX_LOG(NLX_LOG_ERROR, L"Discarding private key with invalid ID");
            return NLX_TRACED(child.SkipElement(reader));
        }
        std::unique_ptr<NLX_Pkcs8Key> key(new (std::nothrow) NLX_Pkcs8Key());
        if (!key)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        if (!child.Text().empty() && key->ParseText(child.Text()) != NLX_STATUS_OK) {
            NLX_LOG(NLX_LOG_ERROR, L"Ignoring invalid private key data for key ID '%S'", id);
        }
        NLX_Status s = key->SetId(id);
        if (s != NLX_STATUS_OK)
            return NLX_FAIL(s);
        m_keys.push_back(std::move(key));
        return NLX_TRACED(child.ReadEndElement(reader));
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}
