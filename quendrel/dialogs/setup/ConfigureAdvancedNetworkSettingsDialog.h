#pragma once
// The open device's host name, DNS and NTP settings and its IEEE 802.1X
// client. The dialog edits plain data; the fill and write-back steps map it
// onto the device's configuration.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class NLX_Camera;
namespace ui {
class IpAddress;
}

inline constexpr int NLX_IDD_CONFIGURE_ADVANCED_NETWORK_SETTINGS = 477;

struct NLX_AdvancedNetworkSettings {
    std::wstring hostName;
    bool dnsFromDhcp = false;
    std::wstring domain;
    std::vector<std::wstring> searchDomains;
    std::vector<std::wstring> dnsServers;
    bool ntpEnabled = false;
    bool ntpFromDhcp = false;
    std::vector<std::wstring> ntpServers;
    bool dot1xAvailable = false;
    bool dot1xEnabled = false;
    std::wstring identity;
    std::wstring caCertificate;
    std::wstring clientCertificate;
    // The names offered in the certificate drop-downs.
    std::vector<std::wstring> certificates;
};

// The models with an 802.1X client.
bool NLX_HasDot1xClient(int32_t cameraModel);

// The four fields joined with dots, a blank field left empty.
std::wstring NLX_IpAddressText(const ui::IpAddress& control);

void NLX_FillAdvancedNetworkSettings(const NLX_Camera& camera, NLX_AdvancedNetworkSettings& values);
// Through the camera's property setters.
void NLX_WriteAdvancedNetworkSettings(const NLX_AdvancedNetworkSettings& values,
                                      NLX_Camera& camera);

class NLX_ConfigureAdvancedNetworkSettingsDialog : public ui::Dialog {
  public:
    static constexpr int kHostNameLabel = 1314;
    static constexpr int kHostName = 1300;
    static constexpr int kDnsFromDhcp = 1310;
    static constexpr int kDomainLabel = 1304;
    static constexpr int kDomain = 1305;
    static constexpr int kSearchLabel = 1303;
    static constexpr int kSearch = 1302;
    static constexpr int kDnsServersLabel = 1312;
    static constexpr int kDnsLabels[3] = {1292, 1293, 1296};
    static constexpr int kDnsServers[3] = {1288, 1289, 1290};
    static constexpr int kNtpEnabled = 1287;
    static constexpr int kNtpFromDhcp = 1301;
    static constexpr int kNtpServersLabel = 1311;
    static constexpr int kNtpLabels[3] = {1297, 1298, 1299};
    static constexpr int kNtpServers[3] = {1291, 1294, 1295};
    static constexpr int kDot1x = 1306;
    static constexpr int kIdentityLabel = 1307;
    static constexpr int kIdentity = 1313;
    static constexpr int kClientCertLabel = 1309;
    static constexpr int kClientCert = 1442;
    static constexpr int kCaCertLabel = 1308;
    static constexpr int kCaCert = 1443;

    explicit NLX_ConfigureAdvancedNetworkSettingsDialog(QWidget* parent = nullptr);

    NLX_AdvancedNetworkSettings values;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    bool OnHelp(const ui::HelpRequest& request) override;

  private:
    void ApplyDnsRule();
    void ApplyNtpRule();
    void ApplyDot1xRule();
    bool ReadDns();
    bool ReadNtp();
    void Refuse(int32_t stringId, int control, const std::wstring& entry = {});
};

// The "Advan&ced Network Settings..." step of the properties panel: fills
// the dialog from the device, runs it and writes back after OK. IDCANCEL
// without device properties.
int NLX_RunAdvancedNetworkSettingsDialog(NLX_Camera& camera, QWidget* parent = nullptr);
