#pragma once
// The external servers a device uses ("servers", a list of "server"
// entries): type, URL, user name and password. A server's password is held
// and written only in the protected form the device gives it; GetPassword
// turns it back into plain text where a program must be handed it. Neither
// form is ever logged.

#include <string>

#include "comms/Url.h"
#include "comms/User.h"
#include "deviceprops/DevicePropertiesBase.h"

inline constexpr int32_t NLX_SERVER_TYPE_NONE = -1;
inline constexpr int32_t NLX_SERVER_TYPE_SMTP = 0;

// The label (15 ASCII characters) before the device GUID text in the key
// derivation of server passwords; the device uses the same.
inline constexpr const char* NLX_SERVER_PASSWORD_LABEL = "KvxServerConfig";

class NLX_DevicePropertiesServerConfig : public NLX_DevicePropertiesBase {
  public:
    NLX_DevicePropertiesServerConfig() = default;
    NLX_DevicePropertiesServerConfig(const NLX_DevicePropertiesServerConfig& other);
    NLX_DevicePropertiesServerConfig& operator=(const NLX_DevicePropertiesServerConfig& other);
    ~NLX_DevicePropertiesServerConfig() override;

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    // Id and name, and "type" when the type has a name.
    NLX_Status WriteAttributes(NLX_Token& token) override;
    NLX_Status ReadAttributes(const NLX_Token& token) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    NLX_Status SetType(int32_t type);
    NLX_Status SetUrl(const NLX_Url& url);
    NLX_Status SetUserName(const std::wstring& name);
    // The password in protected form, as the device reports it.
    NLX_Status SetPasswordText(const std::wstring& protectedText);

    int32_t GetType() const { return m_type; }
    const NLX_Url& GetUrl() const { return m_url; }
    const std::wstring& GetUserName() const { return m_userName; }
    const std::wstring& GetPasswordText() const { return m_password; }

    // The plain password under the context's device GUID (the context's
    // text is overwritten with the label and the GUID text). No stored
    // password gives an empty one; on failure the output is empty.
    NLX_Status GetPassword(std::wstring& password, NLX_CredentialsContext& context) const;

  private:
    int32_t m_type = NLX_SERVER_TYPE_NONE;
    NLX_Url m_url;
    std::wstring m_userName;
    std::wstring m_password;
};

class NLX_DevicePropertiesServers
    : public NLX_DevicePropertiesObjectListT<NLX_DevicePropertiesServerConfig> {
  public:
    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;
};
