#pragma once
// The "Properties" panel: the open device's name, network settings, time
// zone and daily pan/tilt initialisation, and the buttons that open its
// configuration dialogs. Every edit goes at once to the device's property
// setters; the panel keeps no device of its own. The last network settings
// shown are remembered in the controller's settings for "Load previous
// settings".

#include <cstdint>
#include <string>

#include "quendrel/uiframework/ModelViewDialog.h"
#include "xml/TimeZone.h"

class NLX_Camera;

inline constexpr int NLX_IDD_PROPERTIES = 136;
// The device's configuration and the serial port.
inline constexpr int32_t NLX_FEATURE_SERIAL_PORT = 12;

class NLX_PropertiesDialog : public NLX_ModelViewDialog {
  public:
    static constexpr int kNameLabel = 1047;
    static constexpr int kName = 1048;
    static constexpr int kNetworkLabel = 1208;
    static constexpr int kLoadPrevious = 1206;
    static constexpr int kDhcp = 1222;
    static constexpr int kIpLabel = 1049;
    static constexpr int kMaskLabel = 1050;
    static constexpr int kGatewayLabel = 1051;
    static constexpr int kIp = 1055;
    static constexpr int kMask = 1056;
    static constexpr int kGateway = 1057;
    static constexpr int kMtuLabel = 1261;
    static constexpr int kMtu = 1262;
    static constexpr int kAdvanced = 1285;
    static constexpr int kZoneLabel = 1304;
    static constexpr int kZone = 1305;
    static constexpr int kAutoDst = 1306;
    static constexpr int kProtocolsLabel = 1156;
    static constexpr int kEthernet = 1155;
    static constexpr int kSerial = 1157;
    static constexpr int kAccessLabel = 1247;
    static constexpr int kAccess = 1248;
    static constexpr int kSchedulingLabel = 1195;
    static constexpr int kTasks = 1249;
    static constexpr int kPtzInitLabel = 1347;
    static constexpr int kPtzInit = 1344;
    static constexpr int kPtzTimeLabel = 1346;
    static constexpr int kPtzTime = 1345;

    explicit NLX_PropertiesDialog(QWidget* parent = nullptr);

    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent& event) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;
    NLX_Status OnApplicationEvent(NLX_ModelApplicationEvent& event) override;
    bool GetControlToolTip(int id, std::wstring& text) override;

    void Refresh(NLX_Camera* device);
    void RememberNetworkSettings();
    void LoadNetworkSettings();
    void ConfigureTasks();

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    void hideEvent(QHideEvent* event) override;

  private:
    NLX_Camera* Device() const;
    bool IsChecked(int id) const;
    void SetChecked(int id, bool on);
    std::wstring AddressText(int id) const;
    void SetAddressText(int id, const std::wstring& text);
    void EnableAddresses(bool enable);
    void CheckNetwork();
    void SelectZone(const NLX_TimeZone& zone);
    void ZoneChosen();
    void ShowPtzInit(NLX_Camera& device, bool picker);
    void OnEdit(int id);
    void OpenDialog(int id);
    void LeaveAddressControls();

    bool m_updating = false;
    std::wstring m_ipTip;
    std::wstring m_maskTip;
    std::wstring m_gatewayTip;
    std::wstring m_mtuTip;
    NLX_TimeZoneTable m_zones;
};
