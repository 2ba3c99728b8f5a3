#pragma once
// The access-control group of the open device: access control on or off, the
// realm, anonymous access, the password policy, the users and the external
// AAA server. Typed passwords become the users' stored forms at once; the
// list shows a fixed mask, never a password.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comms/User.h"
#include "deviceprops/DevicePropertiesPasswordPolicy.h"
#include "platform/ui/Dialog.h"

class NLX_Camera;
class NLX_DevicePropertiesAccessControl;
class NLX_DevicePropertiesUsers;
class NLX_ListCtrlEdit;
struct NLX_ListEditNotify;
class QPalette;

inline constexpr int NLX_IDD_CONFIGURE_ACCESS_CONTROL = 429;

// A user as the dialog edits it: besides the user, the name and realm its
// stored passwords were computed for.
class NLX_EditUser : public NLX_User {
  public:
    // Empty without a source; else the source's name, passwords and level.
    explicit NLX_EditUser(const NLX_User* source = nullptr);

    // The stored passwords fit the current name and this realm.
    bool IsPasswordValid(const std::wstring& realm) const;

    std::wstring realmAtPasswordTime;
    std::string nameAtPasswordTime;
};

struct NLX_PasswordPolicyChoice {
    std::wstring id;  // empty: no policy
    std::wstring name;
    std::wstring rulesText;
    NLX_PasswordPolicy rules;
};

class NLX_ConfigureAccessControlDialog : public ui::Dialog {
  public:
    static constexpr int kEnable = 1249;
    static constexpr int kRealmLabel = 1253;
    static constexpr int kRealm = 1250;
    static constexpr int kDeviceName = 1255;
    static constexpr int kAnonSnapshot = 1252;
    static constexpr int kAnonRtsp = 1256;
    static constexpr int kPolicyLabel = 1257;
    static constexpr int kPolicy = 1653;
    static constexpr int kRules = 1654;
    static constexpr int kUsersLabel = 1254;
    static constexpr int kUsers = 1251;
    static constexpr int kExtAuth = 1417;
    static constexpr int kProtocolLabel = 1432;
    static constexpr int kProtocol = 1433;
    static constexpr int kServerLabel = 1418;
    static constexpr int kServer = 1419;
    static constexpr int kPortLabel = 1426;
    static constexpr int kPort = 1427;
    static constexpr int kTimeoutLabel = 1422;
    static constexpr int kTimeout = 1423;
    static constexpr int kKeyLabel = 1420;
    static constexpr int kKey = 1421;
    static constexpr int kAuthTypeLabel = 1424;
    static constexpr int kAuthType = 1425;

    static constexpr int kNameColumn = 0;
    static constexpr int kPasswordColumn = 1;
    static constexpr int kLevelColumn = 2;
    static constexpr uint32_t kRed = 0x0000FF;  // 0x00BBGGRR

    explicit NLX_ConfigureAccessControlDialog(QWidget* parent = nullptr);
    ~NLX_ConfigureAccessControlDialog() override;

    void SetCamera(NLX_Camera* camera) { m_camera = camera; }
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }
    void SetAuthRealm(const std::string& realm);
    std::string GetAuthRealm() const;
    void SetAllowAnonymousSnapshot(bool on) { m_anonSnapshot = on; }
    bool GetAllowAnonymousSnapshot() const { return m_anonSnapshot; }
    void SetAllowAnonymousRtsp(bool on) { m_anonRtsp = on; }
    bool GetAllowAnonymousRtsp() const { return m_anonRtsp; }
    void SetPasswordPolicies(const std::wstring& activeId,
                             const NLX_DevicePropertiesPasswordPolicy& group);
    const std::wstring& GetSelectedPolicyId() const { return m_selectedPolicyId; }
    void SetUsers(const NLX_DevicePropertiesUsers& users);
    const std::vector<std::unique_ptr<NLX_EditUser>>& GetUsers() const { return m_users; }
    void SetExternalAuthEnabled(bool on) { m_extAuth = on; }
    bool GetExternalAuthEnabled() const { return m_extAuth; }
    void SetExternalAuthProtocol(int32_t protocol) { m_protocol = protocol; }
    int32_t GetExternalAuthProtocol() const { return m_protocol; }
    void SetExternalAuthServer(const std::wstring& server) { m_server = server; }
    const std::wstring& GetExternalAuthServer() const { return m_server; }
    void SetExternalAuthPort(int32_t port) { m_port = port; }
    int32_t GetExternalAuthPort() const { return m_port; }
    void SetExternalAuthTimeout(uint32_t milliseconds) { m_timeout = milliseconds; }
    uint32_t GetExternalAuthTimeout() const { return m_timeout; }
    void SetExternalAuthSharedKey(const std::wstring& key) { m_sharedKey = key; }
    const std::wstring& GetExternalAuthSharedKey() const { return m_sharedKey; }
    void SetTacacsAuthenType(int32_t type) { m_tacacsType = type; }
    int32_t GetTacacsAuthenType() const { return m_tacacsType; }
    void SetRadiusAuthenType(int32_t type) { m_radiusType = type; }
    int32_t GetRadiusAuthenType() const { return m_radiusType; }

    bool ArePasswordsInvalid() const { return m_passwordsInvalid; }
    bool IsRealmInvalid() const { return m_realmInvalid; }

    // Opens the editor of a users cell when the rules allow it.
    void StartEdit(int column, int row);

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    void OnOK() override;
    bool OnHelp(const ui::HelpRequest& request) override;
    bool OnToolTipText(int id, std::wstring& text) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void InitUsersList();
    void AddUserRow(int row, NLX_EditUser& user);
    void AddNewUserRow();
    void ApplyEnabling();
    void ShowRules();
    void ProtocolChanged();
    void AuthTypeChanged();
    void Validate();
    void Colour(int id, bool red);
    bool ListKey(int key);
    void WatchEditors();

    // Each answers whether the edit is accepted.
    bool EditEnded(const NLX_ListEditNotify& edit);
    bool NameEdited(int row, const std::wstring& text, const std::wstring& realm);
    bool PasswordEdited(int row, const std::wstring& text);
    bool LevelEdited(int row, int32_t level, const std::wstring& text);
    NLX_EditUser* UserAt(int row) const;
    // The trimmed realm box; false when it is empty or not 7-bit text.
    bool ReadRealm(std::wstring& realm, std::string& ascii) const;
    void Refuse(int32_t stringId, int control);

    NLX_Camera* m_camera = nullptr;
    bool m_enabled = false;
    std::wstring m_realm;
    bool m_anonSnapshot = false;
    bool m_anonRtsp = false;
    std::wstring m_activePolicyId;
    std::wstring m_selectedPolicyId;
    std::vector<NLX_PasswordPolicyChoice> m_policies;
    std::vector<std::unique_ptr<NLX_EditUser>> m_users;
    std::wstring m_usersTip;
    std::wstring m_realmTip;
    bool m_passwordsInvalid = false;
    bool m_realmInvalid = false;
    bool m_extAuth = false;
    int32_t m_protocol = 1;
    std::wstring m_server;
    int32_t m_port = 49;
    uint32_t m_timeout = 1000;
    std::wstring m_sharedKey;
    int32_t m_tacacsType = -1;
    int32_t m_radiusType = -1;

    NLX_ListCtrlEdit* m_list = nullptr;
    int m_editRow = -1;  // the cell of the editor that StartEdit opened
    int m_editColumn = -1;
    bool m_rowRemoved = false;
    std::unique_ptr<QPalette> m_palette;  // the labels' own colours
};

// The properties panel's "Configu&re..." steps over the open device.
NLX_Status NLX_FillAccessControlDialog(NLX_Camera& camera,
                                       NLX_ConfigureAccessControlDialog& dialog);
NLX_Status NLX_WriteAccessControl(const NLX_ConfigureAccessControlDialog& dialog,
                                  NLX_Camera& camera);
// Fills, runs and after OK writes back; the dialog's answer, or IDCANCEL
// when the device's group cannot be had.
int NLX_RunAccessControlDialog(NLX_Camera& camera, QWidget* parent = nullptr);
