#pragma once
// The connection panel: the protocol, the communications link with its
// transport or serial line settings, the response time-out and the device
// address; "C&onnect" learns that one address and opens what it finds, "F&ind
// Devices..." searches the links and protocols of the find-devices dialog and
// lists what it finds. It lists the model's known devices by name and by
// address, remembers the last connection in the settings and follows the
// learn through the model's learn events.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "protocols-other/LearnOptions.h"
#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_Camera;
class NLX_ComboBoxEnum;
namespace ui {
class ComboBox;
}

inline constexpr int NLX_IDD_CONNECTION = 132;
inline constexpr int32_t NLX_IDS_CONNECTION_TITLE = 131;

// The message protocol a connection choice connects with over an address of
// the type (NLX_ADDRESS_...); 100 for a choice without one.
NLX_Status NLX_ConnectionChoiceToProtocol(int32_t choice, int32_t addressType, int32_t& protocol);

class NLX_ConnectionDialog : public NLX_ModelViewDialog {
  public:
    static constexpr int kHeading = 1005;
    static constexpr int kProtocolLabel = 1189;
    static constexpr int kProtocol = 1190;
    static constexpr int kExpectResponses = 1317;
    static constexpr int kLinkLabel = 1019;
    static constexpr int kLink = 1006;
    static constexpr int kRescan = 1022;
    static constexpr int kLinkProperties = 718;
    static constexpr int kTransportLabel = 1187;
    static constexpr int kTransport = 1188;
    static constexpr int kBaudLabel = 1118;
    static constexpr int kBaud = 1127;
    static constexpr int kByteSize = 1121;
    static constexpr int kParity = 1124;
    static constexpr int kStopBits = 1126;
    static constexpr int kTimeoutLabel = 1128;
    static constexpr int kTimeout = 1119;
    static constexpr int kNameLabel = 1007;
    static constexpr int kName = 1008;
    static constexpr int kAddressLabel = 1004;
    static constexpr int kAddress = 1003;
    static constexpr int kFindDevices = 1023;
    // The first filling waits for this timer.
    static constexpr uintptr_t kFillTimer = 1;
    static constexpr uint32_t kFillDelayMs = 100;
    // Main frame commands.
    static constexpr int kCommandNetworkConnections = 33458;
    static constexpr int kCommandViewLog = 32814;

    NLX_ConnectionDialog();

    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnLearnStatusEvent(NLX_ModelLearnStatusEvent& event) override;
    NLX_Status OnCameraOpenEvent(NLX_ModelCameraOpenEvent& event) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;
    void GetMinimumSize(int& width, int& height) override;
    void GetMaximumSize(int& width, int& height) override;

    // The entry of the device (appended, or refreshed in place), selected
    // when asked.
    void AddDeviceEntry(NLX_Camera* device, bool select);
    // The index of the entry whose device has the device's comm address; -1.
    int FindDeviceEntry(const NLX_Camera* device) const;
    // The link list, parallel to the link combo box's items.
    const std::vector<NLX_CommLink>& GetLinkList() const { return m_links; }

  protected:
    bool OnInitDialog() override;
    void DoDataExchange(ui::DataExchange& exchange) override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    void OnTimer(uintptr_t id) override;
    intptr_t OnAppMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    void OnOK() override;

  private:
    ui::ComboBox* Links() const;
    ui::ComboBox* Names() const;
    ui::ComboBox* Addresses() const;
    NLX_ComboBoxEnum* Enum(int id) const;
    std::wstring LinkEditText() const;
    std::wstring AddressText() const;
    void SetButtonCaption(const wchar_t* caption);

    void UpdateLinkControls(bool fromEditText);
    void SelectDeviceProtocol(int index);
    void SelectDeviceLink(int index);
    // A user's selection of the entry in one of the two lists.
    void OnDeviceSelected(int index);
    void OnAddressEdited();
    void RescanLinks(bool openList);
    void RefreshLinkList();
    void OpenLinkProperties();
    void Connect();
    void CancelConnect();
    void OnFindDevices();
    void ReportConnectFailure(NLX_Status status);
    void Refuse(int32_t stringId, int focus);
    void OnConnectFinished(NLX_ModelLearnStatusEvent& event);
    void OnSearchFound(NLX_ModelLearnStatusEvent& event);
    NLX_Camera* EntryDevice(int index) const;
    int FindEntry(const NLX_Address& address) const;

    // The three lists, looked up once.
    ui::ComboBox* m_linkBox = nullptr;
    ui::ComboBox* m_nameBox = nullptr;
    ui::ComboBox* m_addressBox = nullptr;
    std::vector<NLX_CommLink> m_links;
    // The entries by a hash of their comm address (consistent with
    // NLX_Address equality), so that filling the lists stays linear.
    std::unordered_multimap<size_t, int> m_entryIndex;
    bool m_errorReported = false;
    bool m_knownDevice = false;
    // A connect found its device, whose opening is still to be reported.
    bool m_awaitingOpen = false;
};

// Registers "Dialog_Connect".
void NLX_RegisterConnectionDialog();
