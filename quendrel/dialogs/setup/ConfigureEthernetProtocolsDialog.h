#pragma once
// The network services of the open device: which it runs, on which port and
// over which transport, the SNMP server's versions, communities and
// certificates, and the serial multi-drop address. The dialog edits plain
// data; the fill and write-back steps map it onto the device properties.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "deviceprops/DeviceProperties.h"
#include "platform/ui/Dialog.h"

class NLX_Camera;

inline constexpr int NLX_IDD_CONFIGURE_ETHERNET_PROTOCOLS = 252;

struct NLX_EthernetService {
    bool enabled = false;
    uint32_t port = 0;
    int32_t transport = 0;
};

struct NLX_EthernetProtocols {
    NLX_EthernetProtocols();

    uint32_t cameraAddress = 1;
    // Indexed by NLX_eDeviceService.
    std::array<NLX_EthernetService, NLX_SERVICE_COUNT> services{};
    bool chartConventions = false;
    bool speedScaling = false;
    bool expectResponse = true;
    std::wstring ntcipCommunity;
    std::wstring snmpRoCommunity;
    std::wstring snmpRwCommunity;
    bool snmpV1 = false;
    bool snmpV2c = false;
    bool snmpV3 = false;
    std::wstring snmpCaCert;
    std::wstring snmpServerCert;
    std::vector<std::wstring> snmpClientCerts;
    // The names offered in the certificate drop-downs.
    std::vector<std::wstring> certificates;
    std::wstring httpsCert;
};

// Only these models run the analytics server.
bool NLX_HasAnalyticsServer(int32_t cameraModel);

void NLX_FillEthernetProtocols(const NLX_Camera& camera, NLX_EthernetProtocols& values);
void NLX_WriteEthernetProtocols(const NLX_EthernetProtocols& values, int32_t cameraModel,
                                NLX_DeviceProperties& properties);

class NLX_ConfigureEthernetProtocolsDialog : public ui::Dialog {
  public:
    static constexpr int kAddressLabel = 1153;
    static constexpr int kAddress = 1324;
    static constexpr int kNtcipCommunityLabel = 1407;
    static constexpr int kNtcipCommunity = 1195;
    static constexpr int kChart = 1194;
    static constexpr int kSpeedScaling = 1198;
    static constexpr int kExpectResponse = 1184;
    static constexpr int kSnmpV1 = 1434;
    static constexpr int kSnmpV2c = 1435;
    static constexpr int kSnmpV3 = 1436;
    static constexpr int kRoCommunityLabel = 1408;
    static constexpr int kRoCommunity = 1197;
    static constexpr int kRwCommunityLabel = 1409;
    static constexpr int kRwCommunity = 1199;
    static constexpr int kCaLabel = 1438;
    static constexpr int kServerLabel = 1439;
    static constexpr int kClientLabel = 1440;
    static constexpr int kCaCert = 1415;
    static constexpr int kServerCert = 1416;
    static constexpr int kClientCerts = 1417;
    static constexpr int kAddableCerts = 1418;
    static constexpr int kRemoveClient = 1441;
    static constexpr int kAddClient = 1442;
    static constexpr int kHttpsLabel = 1437;
    static constexpr int kHttpsCert = 1414;

    // One service row of the template.
    struct Row {
        NLX_eDeviceService service;
        int check;
        int label;
        int port;
        int transport;  // a drop-down, or the fixed transport's text
        uint32_t defaultPort;
    };
    static const Row* FindRow(NLX_eDeviceService service);

    explicit NLX_ConfigureEthernetProtocolsDialog(int32_t cameraModel, QWidget* parent = nullptr);

    NLX_EthernetProtocols values;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    bool OnHelp(const ui::HelpRequest& request) override;

  private:
    void InitCertificates();
    void ApplyRow(const Row& row, bool checked);
    void AddClientCertificate();
    void RemoveClientCertificate();
    void Refuse(int32_t stringId, int control);

    int32_t m_cameraModel;
};

// The "&Ethernet..." step of the properties panel: fills the dialog from the
// device, runs it and writes back after OK. IDCANCEL without device properties.
int NLX_RunEthernetProtocolsDialog(NLX_Camera& camera, QWidget* parent = nullptr);
