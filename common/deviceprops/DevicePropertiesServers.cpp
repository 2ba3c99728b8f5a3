#include "deviceprops/DevicePropertiesServers.h"

#include <new>

#include "core/Guid.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"

namespace {

enum ServerElement : int32_t { kServer = 0, kType = 1, kUrl = 2, kUserName = 3, kPassword = 4 };

const NLX_EnumName kServerTypes[] = {
    {L"smtp", NLX_SERVER_TYPE_SMTP},
    {nullptr, NLX_SERVER_TYPE_NONE},
};

}  // namespace

NLX_DevicePropertiesServerConfig::NLX_DevicePropertiesServerConfig(
    const NLX_DevicePropertiesServerConfig& other)
    : NLX_DevicePropertiesBase() {
    *this = other;
}

NLX_DevicePropertiesServerConfig& NLX_DevicePropertiesServerConfig::operator=(
    const NLX_DevicePropertiesServerConfig& other) {
    NLX_DevicePropertiesBase::operator=(other);
    if (&other != this) {
        m_type = other.m_type;
        m_url = other.m_url;
        m_userName = other.m_userName;
        NLX_SecureClearString(m_password);
        m_password = other.m_password;
    }
    return *this;
}

NLX_DevicePropertiesServerConfig::~NLX_DevicePropertiesServerConfig() {
    NLX_SecureClearString(m_password);
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesServerConfig::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesServerConfig(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesServerConfig::GetDefaultIdAndNamePrefixes() const {
    return {L"ServerConfig", L"Server Configuration"};
}

NLX_Status NLX_DevicePropertiesServerConfig::SetType(int32_t type) {
    return SetField(m_type, type);
}

NLX_Status NLX_DevicePropertiesServerConfig::SetUrl(const NLX_Url& url) {
    return SetField(m_url, url);
}

NLX_Status NLX_DevicePropertiesServerConfig::SetUserName(const std::wstring& name) {
    return SetField(m_userName, name);
}

NLX_Status NLX_DevicePropertiesServerConfig::SetPasswordText(const std::wstring& protectedText) {
    NLX_SecureClearString(m_password);
    m_password = protectedText;
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesServerConfig::WriteAttributes(NLX_Token& token) {
    NLX_Status status = NLX_DevicePropertiesBase::WriteAttributes(token);
    if (status == NLX_STATUS_OK)
        status = token.AddAttributeEnum(token.GetNameById(kType), nullptr, m_type, kServerTypes);
    return NLX_TRACED(status);
}

NLX_Status NLX_DevicePropertiesServerConfig::ReadAttributes(const NLX_Token& token) {
    NLX_DevicePropertiesBase::ReadAttributes(token);
    NLX_TokenServerConfig names;
    m_type = NLX_SERVER_TYPE_NONE;
    return token.GetAttributeEnum(names.GetNameById(kType), nullptr, m_type, kServerTypes);
}

NLX_Status NLX_DevicePropertiesServerConfig::Write(NLX_XmlWriter& writer) {
    NLX_TokenServerConfig token;
    NLX_Status status = WriteElement(token, kServer, writer);
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(token.SetElementString(kUrl, m_url.GetText()));
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(token.SetElementString(kUserName, m_userName));
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(token.SetElementString(kPassword, m_password));
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesServerConfig::Read(NLX_XmlReader& reader, NLX_Token& start) {
    ReadAttributes(start);
    NLX_TokenServerConfig token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        switch (child.Id()) {
            case kUrl:
                m_url.SetText(child.Text());
                break;
            case kUserName:
                m_userName = child.Text();
                break;
            case kPassword:
                NLX_SecureClearString(m_password);
                m_password = child.Text();  // the protected form, as stored
                break;
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        return NLX_TRACED(child.ReadEndElement(reader));
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesServerConfig::GetPassword(std::wstring& password,
                                                         NLX_CredentialsContext& context) const {
    NLX_SecureClearString(password);
    if (m_password.empty())
        return NLX_STATUS_OK;
    std::wstring guidText;
    std::string guidAscii;
    NLX_Status status = context.guid.ToString(guidText);
    if (status == NLX_STATUS_OK)
        status = NLX_WideToAscii(guidText, guidAscii, NLX_CONVERT_FAIL);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    context.text = std::string(NLX_SERVER_PASSWORD_LABEL) + guidAscii;
    return NLX_TRACED(NLX_UnprotectText(m_password, context, password));
}

// ---- the list

NLX_DevicePropertiesBase* NLX_DevicePropertiesServers::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesServers(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesServers::GetDefaultIdAndNamePrefixes() const {
    return {L"Servers", L"Servers"};
}

NLX_Status NLX_DevicePropertiesServers::Read(NLX_XmlReader& reader, NLX_Token& start) {
    return NLX_TRACED(ReadList<NLX_TokenServers>(reader, start, 1));
}

NLX_Status NLX_DevicePropertiesServers::Write(NLX_XmlWriter& writer) {
    return NLX_TRACED(WriteList<NLX_TokenServers>(writer));
}
