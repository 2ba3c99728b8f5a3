#include "deviceprops/DevicePropertiesAccessControl.h"

#include <new>

#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "deviceprops/DeviceGuid.h"

namespace {

enum AccessElement : int32_t {
    kAccessControl = 0,
    kEnabled = 1,
    kAuthRealm = 2,
    kAuthDeviceId = 3,
    kAnonSnapshot = 4,
    kAnonRtsp = 5,
    kPolicyId = 6,
    kPolicy = 7,
    kUsers = 8,
    kTacPlus = 9,
    kExtAuth = 10
};

enum ExtAuthElement : int32_t {
    kExtTacPlus = 0,
    kExtExtAuth = 1,
    kExtProtocol = 2,
    kExtEnabled = 3,
    kExtPort = 4,
    kExtServer = 5,
    kExtTimeout = 6,
    kExtSharedKey = 7,
    kExtAuthenType = 8,
    kExtTacacsAuthenType = 9,
    kExtRadiusAuthenType = 10
};

const NLX_TokenEntry kProtocols[] = {
    {L"tacplus", NLX_EXT_AUTH_TACACS, nullptr},
    {L"radius", NLX_EXT_AUTH_RADIUS, nullptr},
    {nullptr, -1, nullptr},
};
const NLX_TokenEntry kTacacsTypes[] = {
    {L"ascii", NLX_TACACS_AUTH_ASCII, nullptr},
    {L"mschapv1", NLX_TACACS_AUTH_MSCHAPV1, nullptr},
    {nullptr, -1, nullptr},
};
const NLX_TokenEntry kRadiusTypes[] = {
    {L"userpass", NLX_RADIUS_AUTH_USERPASS, nullptr},
    {L"chap", NLX_RADIUS_AUTH_CHAP, nullptr},
    {nullptr, -1, nullptr},
};

std::string Trimmed(const std::string& text) {
    const char* blanks = " \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

NLX_DevicePropertiesAccessControl::NLX_DevicePropertiesAccessControl()
    : m_users(new (std::nothrow) NLX_DevicePropertiesUsers()) {}

NLX_DevicePropertiesAccessControl::NLX_DevicePropertiesAccessControl(
    const NLX_DevicePropertiesAccessControl& other)
    : NLX_DevicePropertiesBase() {
    *this = other;
}

NLX_DevicePropertiesAccessControl::~NLX_DevicePropertiesAccessControl() {
    NLX_SecureClearString(m_sharedKey);
}

NLX_DevicePropertiesAccessControl& NLX_DevicePropertiesAccessControl::operator=(
    const NLX_DevicePropertiesAccessControl& other) {
    NLX_DevicePropertiesBase::operator=(other);
    if (&other == this)
        return *this;
    m_enabled = other.m_enabled;
    m_realm = other.m_realm;
    m_anonSnapshot = other.m_anonSnapshot;
    m_anonRtsp = other.m_anonRtsp;
    m_passwordPolicyId = other.m_passwordPolicyId;
    m_policy = other.m_policy;
    m_deviceId = other.m_deviceId;
    m_extAuthProtocol = other.m_extAuthProtocol;
    m_extAuthEnabled = other.m_extAuthEnabled;
    m_extAuthPort = other.m_extAuthPort;
    m_extAuthServer = other.m_extAuthServer;
    m_extAuthTimeout = other.m_extAuthTimeout;
    NLX_SecureClearString(m_sharedKey);
    m_sharedKey = other.m_sharedKey;
    m_tacacsAuthenType = other.m_tacacsAuthenType;
    m_radiusAuthenType = other.m_radiusAuthenType;
    if (!other.m_users) {
        m_users.reset();
        return *this;
    }
    if (!m_users) {
        m_users.reset(new (std::nothrow) NLX_DevicePropertiesUsers());
        if (!m_users) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            return *this;
        }
    }
    *m_users = *other.m_users;
    return *this;
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesAccessControl::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesAccessControl(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesAccessControl::GetDefaultIdAndNamePrefixes()
    const {
    return {L"AccessControl", L"Access Control"};
}

bool NLX_DevicePropertiesAccessControl::IsModified(bool recursive) const {
    if (NLX_DevicePropertiesBase::IsModified(false))
        return true;
    if (!recursive)
        return false;
    return (m_users && m_users->IsModified(true)) || m_policy.IsModified(true);
}

void NLX_DevicePropertiesAccessControl::SetCameraType(uint32_t type) {
    NLX_DevicePropertiesBase::SetCameraType(type);
    if (m_users)
        m_users->SetCameraType(type);
    // a policy of the user's or of a file outlives the type change
    m_policy.ApplyDefaultPolicy();
}

void NLX_DevicePropertiesAccessControl::AssignDefaultIdAndName(uint32_t index) {
    NLX_DevicePropertiesBase::AssignDefaultIdAndName(index);
    m_policy.AssignDefaultIdAndName(0);
    m_policy.SetName(NLX_DEFAULT_PASSWORD_POLICY_NAME);
    m_policy.SetModified(false);
}

// ---- setters

#define NLX_AC_SETTER(Name, Type, field)                                  \
    NLX_Status NLX_DevicePropertiesAccessControl::Set##Name(Type value) { \
        field = value;                                                    \
        SetModified(true);                                                \
        return NLX_STATUS_OK;                                             \
    }
NLX_AC_SETTER(Enabled, bool, m_enabled)
NLX_AC_SETTER(AuthRealm, const std::string&, m_realm)
NLX_AC_SETTER(AuthDeviceId, const std::wstring&, m_deviceId)
NLX_AC_SETTER(AnonSnapshot, bool, m_anonSnapshot)
NLX_AC_SETTER(AnonRtsp, bool, m_anonRtsp)
NLX_AC_SETTER(PasswordPolicyId, const std::wstring&, m_passwordPolicyId)
NLX_AC_SETTER(ExtAuthEnabled, bool, m_extAuthEnabled)
NLX_AC_SETTER(ExtAuthProtocol, int32_t, m_extAuthProtocol)
NLX_AC_SETTER(ExtAuthPort, int32_t, m_extAuthPort)
NLX_AC_SETTER(ExtAuthServer, const std::wstring&, m_extAuthServer)
NLX_AC_SETTER(ExtAuthTimeout, uint32_t, m_extAuthTimeout)
NLX_AC_SETTER(TacacsAuthenType, int32_t, m_tacacsAuthenType)
NLX_AC_SETTER(RadiusAuthenType, int32_t, m_radiusAuthenType)
#undef NLX_AC_SETTER

NLX_Status NLX_DevicePropertiesAccessControl::SetExtAuthSharedKey(const std::wstring& key) {
    NLX_SecureClearString(m_sharedKey);
    m_sharedKey = key;
    SetModified(true);
    return NLX_STATUS_OK;
}

// ---- other operations

NLX_Status NLX_DevicePropertiesAccessControl::ResetUsers() {
    m_users.reset(new (std::nothrow) NLX_DevicePropertiesUsers());
    if (!m_users)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesAccessControl::ApplyDefaultPasswordPolicy() {
    m_policy.SetName(NLX_DEFAULT_PASSWORD_POLICY_NAME);
    return NLX_TRACED(m_policy.SetPolicy(NLX_DefaultPasswordPolicy()));
}

NLX_Status NLX_DevicePropertiesAccessControl::FillIdentityDefaults(
    const NLX_MacAddress& mac, const std::wstring& serialNumber) {
    if (m_deviceId.empty()) {
        m_deviceId = mac.ToString();
        SetModified(true);
    }
    if (m_realm.empty()) {
        std::string text;
        if (!serialNumber.empty())
            NLX_WideToAscii(serialNumber, text, NLX_CONVERT_REPLACE_SILENT);
        else
            mac.ToText(text);
        m_realm = Trimmed("Device S/N " + text);
        SetModified(true);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesAccessControl::ChangeDeviceIdentity(const std::wstring& deviceId,
                                                                   const std::string& realm) {
    NLX_MacAddress oldMac, newMac;
    NLX_Status status = oldMac.Parse(m_deviceId);
    if (status == NLX_STATUS_OK)
        status = newMac.Parse(deviceId);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const NLX_CredentialsContext from = NLX_MakeDevicePasswordContext(m_realm, oldMac);
    const NLX_CredentialsContext to = NLX_MakeDevicePasswordContext(realm, newMac);

    // Re-bind a copy, so that a failure part way leaves every user as it was.
    std::unique_ptr<NLX_DevicePropertiesUsers> rebound;
    if (m_users) {
        rebound.reset(new (std::nothrow) NLX_DevicePropertiesUsers(*m_users));
        if (!rebound || rebound->GetCount() != m_users->GetCount())
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        for (size_t i = 0; i < rebound->GetCount(); ++i) {
            NLX_User* user = nullptr;
            std::string plain;
            status = rebound->GetUserAt(i, user);
            if (status == NLX_STATUS_OK)
                status = user->GetPassword(NLX_PASSWORD_ONVIF_PKCS7, from, plain);
            if (status == NLX_STATUS_OK)
                status = user->SetPassword(plain, to);
            NLX_SecureClearString(plain);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
        }
        // the list and its users stay the objects that others hold
        for (size_t i = 0; i < rebound->GetCount(); ++i)
            *m_users->GetUsers()[i] = *rebound->GetUsers()[i];
    }
    m_deviceId = deviceId;
    m_realm = realm;
    return NLX_STATUS_OK;
}

// ---- XML

void NLX_DevicePropertiesAccessControl::ResetExtAuth() {
    m_extAuthProtocol = NLX_EXT_AUTH_TACACS;
    m_extAuthEnabled = false;
    m_extAuthPort = 49;
    m_extAuthServer.clear();
    m_extAuthTimeout = 1000;
    NLX_SecureClearString(m_sharedKey);
    m_tacacsAuthenType = -1;
    m_radiusAuthenType = -1;
}

NLX_Status NLX_DevicePropertiesAccessControl::ReadExtAuth(NLX_XmlReader& reader, NLX_Token& start) {
    ResetExtAuth();
    NLX_TokenExtAuth token;
    NLX_ReadChildrenRules rules;
    // "extauth" and its older name "tacplus" both end the element
    rules.isEnd = [](const NLX_Token& t) { return t.Id() == kExtTacPlus || t.Id() == kExtExtAuth; };
    return NLX_ReadValueChildren(
        reader, start, token,
        [&](NLX_Token& child) {
            NLX_Status status = NLX_STATUS_OK;
            switch (child.Id()) {
                case kExtProtocol:
                    m_extAuthProtocol = child.GetTextEnum(kProtocols);
                    break;
                case kExtEnabled:
                    m_extAuthEnabled = child.IsTextTrue();
                    break;
                case kExtPort:
                    status = child.GetTextInt(m_extAuthPort);
                    break;
                case kExtServer:
                    m_extAuthServer = child.Text();
                    break;
                case kExtTimeout:
                    status = child.GetTextUInt(m_extAuthTimeout);
                    break;
                case kExtSharedKey:
                    m_sharedKey = child.Text();
                    break;
                case kExtAuthenType:
                case kExtTacacsAuthenType:
                    m_tacacsAuthenType = child.GetTextEnum(kTacacsTypes);
                    break;
                case kExtRadiusAuthenType:
                    m_radiusAuthenType = child.GetTextEnum(kRadiusTypes);
                    break;
                default:
                    return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            }
            if (status == NLX_STATUS_OK)
                status = child.ReadEndElement(reader);
            return NLX_TRACED(status);
        },
        rules);
}

NLX_Status NLX_DevicePropertiesAccessControl::WriteExtAuth(NLX_XmlWriter& writer) {
    NLX_TokenExtAuth token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(kExtExtAuth).WriteStartElement();
    if (status == NLX_STATUS_OK && m_extAuthProtocol != -1)
        status = NLX_WriteValueElement(
            token.SetElementEnum(kExtProtocol, m_extAuthProtocol, kProtocols));
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(token.SetElementBool(kExtEnabled, m_extAuthEnabled));
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(token.SetElementInt(kExtPort, m_extAuthPort));
    if (status == NLX_STATUS_OK && !m_extAuthServer.empty())
        status = NLX_WriteValueElement(token.SetElementString(kExtServer, m_extAuthServer));
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(
            token.SetElementUInt(kExtTimeout, m_extAuthTimeout, NLX_TOKEN_UINT_DECIMAL));
    if (status == NLX_STATUS_OK && !m_sharedKey.empty())
        status = NLX_WriteValueElement(token.SetElementString(kExtSharedKey, m_sharedKey));
    if (status == NLX_STATUS_OK && m_tacacsAuthenType != -1)
        status = NLX_WriteValueElement(
            token.SetElementEnum(kExtTacacsAuthenType, m_tacacsAuthenType, kTacacsTypes));
    if (status == NLX_STATUS_OK && m_radiusAuthenType != -1)
        status = NLX_WriteValueElement(
            token.SetElementEnum(kExtRadiusAuthenType, m_radiusAuthenType, kRadiusTypes));
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return NLX_TRACED(status);
}

NLX_Status NLX_DevicePropertiesAccessControl::Write(NLX_XmlWriter& writer) {
    NLX_TokenAccessControl token;
    NLX_Status status = WriteElement(token, kAccessControl, writer);
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(token.SetElementBool(kEnabled, m_enabled));
    if (status == NLX_STATUS_OK && !m_realm.empty())
        status = NLX_WriteValueElement(token.SetElementAscii(kAuthRealm, m_realm.c_str()));
    if (status == NLX_STATUS_OK && !m_deviceId.empty())
        status = NLX_WriteValueElement(token.SetElementString(kAuthDeviceId, m_deviceId));
    if (status == NLX_STATUS_OK && m_anonSnapshot)
        status = NLX_WriteValueElement(token.SetElementBool(kAnonSnapshot, true));
    if (status == NLX_STATUS_OK && m_anonRtsp)
        status = NLX_WriteValueElement(token.SetElementBool(kAnonRtsp, true));
    if (status == NLX_STATUS_OK && !m_passwordPolicyId.empty())
        status = NLX_WriteValueElement(token.SetElementString(kPolicyId, m_passwordPolicyId));
    if (status == NLX_STATUS_OK)
        status = m_policy.Write(writer);
    if (status == NLX_STATUS_OK && m_users)
        status = m_users->Write(writer);
    if (status == NLX_STATUS_OK)
        status = WriteExtAuth(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesAccessControl::Read(NLX_XmlReader& reader, NLX_Token& start) {
    m_anonSnapshot = false;
    m_anonRtsp = false;
    m_passwordPolicyId.clear();
    m_policy.ResetPolicy();
    bool policyRead = false;
    bool usersRead = false;
    ReadAttributes(start);
    NLX_TokenAccessControl token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        NLX_Status s = NLX_STATUS_OK;
        switch (child.Id()) {
            case kEnabled:
                m_enabled = child.IsTextTrue();
                break;
            case kAnonSnapshot:
                m_anonSnapshot = child.IsTextTrue();
                break;
            case kAnonRtsp:
                m_anonRtsp = child.IsTextTrue();
                break;
            case kAuthRealm:
                NLX_WideToAscii(child.Text(), m_realm, NLX_CONVERT_REPLACE_SILENT);
                break;
            case kAuthDeviceId:
                m_deviceId = child.Text();
                break;
            case kPolicyId:
                m_passwordPolicyId = child.Text();
                break;
            case kPolicy:
                policyRead = true;
                return NLX_TRACED(m_policy.Read(reader, child));
            case kUsers:
                // read in place: the list stays the object others hold
                usersRead = true;
                if (!m_users)
                    m_users.reset(new (std::nothrow) NLX_DevicePropertiesUsers());
                if (!m_users)
                    return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
                return NLX_TRACED(m_users->Read(reader, child));
            case kExtAuth:
                return NLX_TRACED(ReadExtAuth(reader, child));
            case kTacPlus:
                // the older element is TACACS+ only
                s = ReadExtAuth(reader, child);
                m_extAuthProtocol = NLX_EXT_AUTH_TACACS;
                m_radiusAuthenType = NLX_RADIUS_AUTH_USERPASS;
                return NLX_TRACED(s);
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        return NLX_TRACED(child.ReadEndElement(reader));
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (!usersRead)
        m_users.reset();
    if (m_users) {
        for (const auto& user : m_users->GetUsers()) {
            if (!user->IsRealmSet())
                user->SetRealm(m_realm);
        }
    }
    if (!policyRead)
        m_policy.ApplyDefaultPolicy();
    SetModified(false);
    return NLX_STATUS_OK;
}
