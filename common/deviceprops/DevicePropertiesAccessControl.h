#pragma once
// Who may use a device and how they prove it ("accesscontrol"): access
// control on or off, the realm and device identity that the users' stored
// passwords are bound to, anonymous snapshots and RTSP, the password policy,
// the users, and the external authentication server (TACACS+ or RADIUS).
// The shared key of that server is a secret: it is never logged.

#include <memory>
#include <string>

#include "core/Address.h"
#include "deviceprops/DevicePropertiesPasswordPolicy.h"
#include "deviceprops/DevicePropertiesUsers.h"

inline constexpr int32_t NLX_EXT_AUTH_TACACS = 1;
inline constexpr int32_t NLX_EXT_AUTH_RADIUS = 2;
inline constexpr int32_t NLX_TACACS_AUTH_ASCII = 1;
inline constexpr int32_t NLX_TACACS_AUTH_MSCHAPV1 = 5;
inline constexpr int32_t NLX_RADIUS_AUTH_USERPASS = 0;
inline constexpr int32_t NLX_RADIUS_AUTH_CHAP = 1;

class NLX_DevicePropertiesAccessControl : public NLX_DevicePropertiesBase {
  public:
    NLX_DevicePropertiesAccessControl();
    NLX_DevicePropertiesAccessControl(const NLX_DevicePropertiesAccessControl& other);
    NLX_DevicePropertiesAccessControl& operator=(const NLX_DevicePropertiesAccessControl& other);
    ~NLX_DevicePropertiesAccessControl() override;

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    bool IsModified(bool recursive) const override;
    // Also applies the default password policy.
    void SetCameraType(uint32_t type) override;
    void AssignDefaultIdAndName(uint32_t index) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    // The token holds the "extauth" (or older "tacplus") start element.
    virtual NLX_Status ReadExtAuth(NLX_XmlReader& reader, NLX_Token& start);
    virtual NLX_Status WriteExtAuth(NLX_XmlWriter& writer);

    NLX_Status SetEnabled(bool enabled);
    NLX_Status SetAuthRealm(const std::string& realm);
    NLX_Status SetAuthDeviceId(const std::wstring& id);
    NLX_Status SetAnonSnapshot(bool anonymous);
    NLX_Status SetAnonRtsp(bool anonymous);
    NLX_Status SetPasswordPolicyId(const std::wstring& id);
    NLX_Status SetExtAuthEnabled(bool enabled);
    NLX_Status SetExtAuthProtocol(int32_t protocol);
    NLX_Status SetExtAuthPort(int32_t port);
    NLX_Status SetExtAuthServer(const std::wstring& server);
    NLX_Status SetExtAuthTimeout(uint32_t milliseconds);
    NLX_Status SetExtAuthSharedKey(const std::wstring& key);
    NLX_Status SetTacacsAuthenType(int32_t type);
    NLX_Status SetRadiusAuthenType(int32_t type);

    bool GetEnabled() const { return m_enabled; }
    const std::string& GetAuthRealm() const { return m_realm; }
    const std::wstring& GetAuthDeviceId() const { return m_deviceId; }
    bool GetAnonSnapshot() const { return m_anonSnapshot; }
    bool GetAnonRtsp() const { return m_anonRtsp; }
    const std::wstring& GetPasswordPolicyId() const { return m_passwordPolicyId; }
    bool GetExtAuthEnabled() const { return m_extAuthEnabled; }
    int32_t GetExtAuthProtocol() const { return m_extAuthProtocol; }
    int32_t GetExtAuthPort() const { return m_extAuthPort; }
    const std::wstring& GetExtAuthServer() const { return m_extAuthServer; }
    uint32_t GetExtAuthTimeout() const { return m_extAuthTimeout; }
    const std::wstring& GetExtAuthSharedKey() const { return m_sharedKey; }
    int32_t GetTacacsAuthenType() const { return m_tacacsAuthenType; }
    int32_t GetRadiusAuthenType() const { return m_radiusAuthenType; }
    NLX_DevicePropertiesUsers* GetUsers() const { return m_users.get(); }
    NLX_DevicePropertiesPasswordPolicy& GetPasswordPolicy() { return m_policy; }
    const NLX_DevicePropertiesPasswordPolicy& GetPasswordPolicy() const { return m_policy; }

    // An empty users list in place of the old one; not marked modified.
    NLX_Status ResetUsers();
    NLX_Status ApplyDefaultPasswordPolicy();
    // Fills an empty device id from the MAC address and an empty realm from
    // the serial number ("Device S/N ..."), or the MAC address without one.
    NLX_Status FillIdentityDefaults(const NLX_MacAddress& mac, const std::wstring& serialNumber);
    // Re-binds every user's stored password to a new device id (a MAC
    // address text) and realm. All or nothing: on any failure neither the
    // users nor the identity change.
    NLX_Status ChangeDeviceIdentity(const std::wstring& deviceId, const std::string& realm);

  private:
    void ResetExtAuth();

    bool m_enabled = false;
    std::wstring m_deviceId;
    std::string m_realm;
    bool m_anonSnapshot = false;
    bool m_anonRtsp = false;
    std::wstring m_passwordPolicyId;
    NLX_DevicePropertiesPasswordPolicy m_policy;
    int32_t m_extAuthProtocol = NLX_EXT_AUTH_TACACS;
    bool m_extAuthEnabled = false;
    int32_t m_extAuthPort = 49;
    std::wstring m_extAuthServer;
    uint32_t m_extAuthTimeout = 1000;
    std::wstring m_sharedKey;
    int32_t m_tacacsAuthenType = NLX_TACACS_AUTH_ASCII;
    int32_t m_radiusAuthenType = NLX_RADIUS_AUTH_USERPASS;
    std::unique_ptr<NLX_DevicePropertiesUsers> m_users;
};
