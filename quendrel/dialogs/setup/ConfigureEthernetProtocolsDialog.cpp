#include "quendrel/dialogs/setup/ConfigureEthernetProtocolsDialog.h"

#include <algorithm>
#include <span>

#include "camera/Camera.h"
#include "comms/X509Certificate.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DevicePropertiesAnalytics.h"
#include "deviceprops/DevicePropertiesSecurity.h"
#include "deviceprops/DevicePropertiesStores.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/MessageBox.h"
#include "quendrel/dialogs/tasks/SetFieldRows.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

using Dialog = NLX_ConfigureEthernetProtocolsDialog;
using Row = Dialog::Row;
using ui::ControlKind;
namespace style = ui::style;

constexpr int kStatic = -1;
constexpr int32_t kNone = -1;
constexpr int32_t kHttps = 5;
constexpr uint32_t kMaxAddress = 16383;
constexpr uint32_t kKvxPort = 53935;

// In the template's order; the port labels have ids of their own.
constexpr Row kRows[] = {
    {NLX_SERVICE_KVX, 1157, 1700, 1158, 1225, 53935},
    {NLX_SERVICE_NTCIP, 1160, 1701, 1161, 1226, 55000},
    {NLX_SERVICE_PELCOD, 1162, 1702, 1163, 1227, 55001},
    {NLX_SERVICE_COHU, 1164, 1703, 1165, 1228, 55002},
    {NLX_SERVICE_BOSCH, 1185, 1704, 1187, 1234, 55006},
    {NLX_SERVICE_DIAMOND, 1188, 1705, 1190, 1235, 55007},
    {NLX_SERVICE_FAST, 1191, 1706, 1193, 1236, 55008},
    {NLX_SERVICE_PASSTHROUGH, 1181, 1707, 1183, 1233, 55004},
    {NLX_SERVICE_WSDISCOVERY, 1175, 1708, 1177, 1231, 3702},
    {NLX_SERVICE_WEB, 1169, 1709, 1171, 1230, 55003},
    {NLX_SERVICE_ONVIF, 1172, 1710, 1174, 1229, 55003},
    {NLX_SERVICE_RTSP, 1178, 1711, 1180, 1232, 8554},
    {NLX_SERVICE_ANALYTICS, 1642, 1712, 1201, 1238, 4434},
    {NLX_SERVICE_SNMP, 1432, 1713, 1196, 1237, 161},
};

// The order in which OK checks the ports.
constexpr NLX_eDeviceService kPortCheckOrder[] = {
    NLX_SERVICE_KVX,   NLX_SERVICE_NTCIP,   NLX_SERVICE_PELCOD, NLX_SERVICE_COHU,
    NLX_SERVICE_BOSCH, NLX_SERVICE_DIAMOND, NLX_SERVICE_FAST,   NLX_SERVICE_PASSTHROUGH,
    NLX_SERVICE_ONVIF, NLX_SERVICE_WEB,     NLX_SERVICE_RTSP,   NLX_SERVICE_ANALYTICS,
    NLX_SERVICE_SNMP,
};

constexpr NLX_ValueText kUdpTcp[] = {{0, L"UDP"}, {1, L"TCP"}};
constexpr NLX_ValueText kHttp[] = {{1, L"HTTP"}, {kHttps, L"HTTPS/TLS"}};
constexpr NLX_ValueText kSnmp[] = {{0, L"UDP"}, {1, L"TCP"}, {6, L"DTLS/UDP"}, {5, L"TCP/TLS"}};

// The drop-down's table; empty for a fixed transport.
std::span<const NLX_ValueText> TransportTable(NLX_eDeviceService service) {
    switch (service) {
        case NLX_SERVICE_WSDISCOVERY:
        case NLX_SERVICE_RTSP:
        case NLX_SERVICE_ANALYTICS:
            return {};
        case NLX_SERVICE_WEB:
        case NLX_SERVICE_ONVIF:
            return kHttp;
        case NLX_SERVICE_SNMP:
            return kSnmp;
        default:
            return kUdpTcp;
    }
}

// The device's transport slot of a service with a drop-down.
NLX_eDeviceTransport TransportSlot(NLX_eDeviceService service) {
    switch (service) {
        case NLX_SERVICE_WEB:
            return NLX_TRANSPORT_WEB;
        case NLX_SERVICE_ONVIF:
            return NLX_TRANSPORT_ONVIF;
        case NLX_SERVICE_PASSTHROUGH:
            return NLX_TRANSPORT_PASSTHROUGH;
        case NLX_SERVICE_SNMP:
            return NLX_TRANSPORT_SNMP;
        default:
            // The first seven services share their order with the slots.
            return static_cast<NLX_eDeviceTransport>(service);
    }
}

// The controls that a row's check box enables besides its port and transport.
std::vector<int> Extras(NLX_eDeviceService service) {
    switch (service) {
        case NLX_SERVICE_NTCIP:
            return {Dialog::kNtcipCommunityLabel, Dialog::kNtcipCommunity, Dialog::kChart};
        case NLX_SERVICE_PELCOD:
            return {Dialog::kSpeedScaling};
        case NLX_SERVICE_PASSTHROUGH:
            return {Dialog::kExpectResponse};
        case NLX_SERVICE_SNMP:
            return {Dialog::kSnmpV1,      Dialog::kSnmpV2c,          Dialog::kRoCommunityLabel,
                    Dialog::kRoCommunity, Dialog::kRwCommunityLabel, Dialog::kRwCommunity,
                    Dialog::kSnmpV3,      Dialog::kCaLabel,          Dialog::kServerLabel,
                    Dialog::kClientLabel, Dialog::kCaCert,           Dialog::kServerCert,
                    Dialog::kClientCerts, Dialog::kAddableCerts,     Dialog::kRemoveClient,
                    Dialog::kAddClient};
        default:
            return {};
    }
}

std::vector<ui::ControlTemplate> MakeControls() {
    std::vector<ui::ControlTemplate> controls = {
        {Dialog::kAddressLabel, ControlKind::StaticText, L"Camera &Address:", 0, 0, 0},
        {Dialog::kAddress, ControlKind::Edit, L"", style::kNumber, 0, 0},
    };
    const wchar_t* const captions[] = {
        L"KVX Protocol (additional port)",
        L"NTCIP Protocol",
        L"Pelco-D Protocol",
        L"Cohu Protocol",
        L"Bosch Protocol",
        L"Diamond Protocol",
        L"FAST Protocol",
        L"Pass-through raw messages",
        L"WS-Discovery Protocol",
        L"Web Server",
        L"ONVIF Protocol",
        L"RTSP Server",
        L"Analytics Server",
        L"SNMP Server",
    };
    int line = 1;
    for (size_t i = 0; i < std::size(kRows); ++i) {
        const Row& row = kRows[i];
        controls.push_back({row.check, ControlKind::CheckBox, captions[i], 0, 0, line});
        controls.push_back({row.label, ControlKind::StaticText, L"Port:", 0, 0, line});
        controls.push_back({row.port, ControlKind::Edit, L"", style::kNumber, 0, line});
        const wchar_t* fixed = row.service == NLX_SERVICE_WSDISCOVERY ? L"UDP"
                               : row.service == NLX_SERVICE_RTSP      ? L"TCP"
                                                                      : L"HTTPS";
        if (TransportTable(row.service).empty())
            controls.push_back({row.transport, ControlKind::StaticText, fixed, 0, 0, line});
        else
            controls.push_back({row.transport, ControlKind::DropList, nullptr, 0, 0, line});
        ++line;
        if (row.service == NLX_SERVICE_NTCIP) {
            controls.push_back({Dialog::kNtcipCommunityLabel, ControlKind::StaticText,
                                L"Community (blank for default):", 0, 0, line});
            controls.push_back(
                {Dialog::kNtcipCommunity, ControlKind::Edit, L"", style::kPassword, 0, line});
            controls.push_back(
                {Dialog::kChart, ControlKind::CheckBox, L"Use CHART conventions", 0, 0, line++});
        } else if (row.service == NLX_SERVICE_PELCOD) {
            controls.push_back({Dialog::kSpeedScaling, ControlKind::CheckBox,
                                L"Use Sennetech Javelin/Pelco speed scaling conventions", 0, 0,
                                line++});
        } else if (row.service == NLX_SERVICE_PASSTHROUGH) {
            controls.push_back({Dialog::kExpectResponse, ControlKind::CheckBox,
                                L"&Expect response messages", 0, 0, line++});
        }
    }
    const ui::ControlTemplate tail[] = {
        {Dialog::kSnmpV1, ControlKind::CheckBox, L"Enable SNMPv1", 0, 0, line},
        {Dialog::kSnmpV2c, ControlKind::CheckBox, L"Enable SNMPv2c", 0, 0, line},
        {Dialog::kRoCommunityLabel, ControlKind::StaticText, L"Read-Only Community:", 0, 0,
         line + 1},
        {Dialog::kRoCommunity, ControlKind::Edit, L"", style::kPassword, 0, line + 1},
        {Dialog::kRwCommunityLabel, ControlKind::StaticText, L"Read-Write Community:", 0, 0,
         line + 1},
        {Dialog::kRwCommunity, ControlKind::Edit, L"", style::kPassword, 0, line + 1},
        {Dialog::kSnmpV3, ControlKind::CheckBox, L"Enable SNMPv3", 0, 0, line + 2},
        {Dialog::kCaLabel, ControlKind::StaticText, L"CA Certificate (for TLS/DTLS):", 0, 0,
         line + 3},
        {Dialog::kCaCert, ControlKind::DropList, nullptr, 0, 0, line + 3},
        {Dialog::kServerLabel, ControlKind::StaticText, L"Server Certificate (for TLS/DTLS):", 0, 0,
         line + 4},
        {Dialog::kServerCert, ControlKind::DropList, nullptr, 0, 0, line + 4},
        {Dialog::kClientLabel, ControlKind::StaticText, L"Client Certificate(s) (for TLS/DTLS):", 0,
         0, line + 5},
        {Dialog::kClientCerts, ControlKind::DropList, nullptr, 0, 0, line + 5},
        {Dialog::kRemoveClient, ControlKind::PushButton, L"-", 0, 0, line + 5},
        {Dialog::kAddClient, ControlKind::PushButton, L"+", 0, 0, line + 5},
        {Dialog::kAddableCerts, ControlKind::DropList, nullptr, 0, 0, line + 5},
        {Dialog::kHttpsLabel, ControlKind::StaticText, L"HTTPS/TLS Certificate:", 0, 0, line + 6},
        {Dialog::kHttpsCert, ControlKind::DropList, nullptr, 0, 0, line + 6},
        {NLX_IDOK, ControlKind::PushButton, L"OK", style::kDefault, 0, line + 7},
        {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, line + 7},
    };
    controls.insert(controls.end(), std::begin(tail), std::end(tail));
    return controls;
}

const std::vector<ui::ControlTemplate>& Controls() {
    static const std::vector<ui::ControlTemplate> controls = MakeControls();
    return controls;
}

const ui::DialogTemplate& Template() {
    static const ui::DialogTemplate dialog{L"Configure Ethernet Protocols", Controls()};
    return dialog;
}

bool IsChecked(const ui::Window& window, int id) {
    auto* box = window.Control<ui::CheckBox>(id);
    return box != nullptr && box->GetCheck() == ui::kChecked;
}

void SetChecked(ui::Window& window, int id, bool on) {
    if (auto* box = window.Control<ui::CheckBox>(id))
        box->SetCheck(on ? ui::kChecked : ui::kUnchecked);
}

// The selected item's text; empty for "<None>" (value -1) or no selection.
std::wstring SelectedName(const NLX_ComboBoxEnum* list) {
    if (list == nullptr || list->GetCurSel() < 0 || list->GetSelectedValue() == kNone)
        return {};
    return list->GetItemText(list->GetCurSel());
}

std::wstring NoneText() {
    std::wstring text;
    NLX_LoadStringResource(393, text);
    return text;
}

}  // namespace

NLX_EthernetProtocols::NLX_EthernetProtocols() {
    services[NLX_SERVICE_WEB].transport = 1;
    services[NLX_SERVICE_ONVIF].transport = 1;
}

bool NLX_HasAnalyticsServer(int32_t cameraModel) {
    return cameraModel == 31 || cameraModel == 33;
}

const Row* NLX_ConfigureEthernetProtocolsDialog::FindRow(NLX_eDeviceService service) {
    for (const Row& row : kRows)
        if (row.service == service)
            return &row;
    return nullptr;
}

NLX_ConfigureEthernetProtocolsDialog::NLX_ConfigureEthernetProtocolsDialog(int32_t cameraModel,
                                                                           QWidget* parent)
    : ui::Dialog(Template(), parent), m_cameraModel(cameraModel) {}

bool NLX_ConfigureEthernetProtocolsDialog::OnInitDialog() {
    values.cameraAddress = std::clamp<uint32_t>(values.cameraAddress, 1, kMaxAddress);
    SetControlText(kAddress, std::to_wstring(values.cameraAddress));
    if (!NLX_HasAnalyticsServer(m_cameraModel))
        values.services[NLX_SERVICE_ANALYTICS].enabled = false;
    for (const Row& row : kRows) {
        const NLX_EthernetService& service = values.services[row.service];
        SetChecked(*this, row.check, service.enabled);
        SetControlText(row.port, std::to_wstring(service.port));
        const std::span<const NLX_ValueText> table = TransportTable(row.service);
        if (!table.empty()) {
            if (auto* list = NLX_AttachControl<NLX_ComboBoxEnum>(*this, row.transport, false)) {
                list->AddItemsWithPlaceholder(table, 0);
                list->SetCurSel(ui::kNoItem);
                list->SelectValue(service.transport);
            }
        }
        ApplyRow(row, service.enabled);
    }
    EnableControl(FindRow(NLX_SERVICE_ANALYTICS)->check, NLX_HasAnalyticsServer(m_cameraModel));
    SetControlText(kNtcipCommunity, values.ntcipCommunity);
    SetChecked(*this, kChart, values.chartConventions);
    SetChecked(*this, kSpeedScaling, values.speedScaling);
    SetChecked(*this, kExpectResponse, values.expectResponse);
    SetChecked(*this, kSnmpV1, values.snmpV1);
    SetChecked(*this, kSnmpV2c, values.snmpV2c);
    SetChecked(*this, kSnmpV3, values.snmpV3);
    SetControlText(kRoCommunity, values.snmpRoCommunity);
    SetControlText(kRwCommunity, values.snmpRwCommunity);
    InitCertificates();
    return ui::Dialog::OnInitDialog();
}

void NLX_ConfigureEthernetProtocolsDialog::InitCertificates() {
    const std::vector<std::wstring>& names = values.certificates;
    // An empty stored name keeps "<None>" rather than matching the first name.
    auto fill = [&](int id, const std::wstring& stored) {
        if (auto* list = NLX_AttachControl<NLX_ComboBoxEnum>(*this, id, false)) {
            list->AddStringItems(names, 393);
            if (!stored.empty())
                list->SelectString(stored);
        }
    };
    fill(kCaCert, values.snmpCaCert);
    fill(kServerCert, values.snmpServerCert);
    fill(kHttpsCert, values.httpsCert);
    if (auto* list = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kClientCerts, false)) {
        list->AddStringItems(values.snmpClientCerts, values.snmpClientCerts.empty() ? 393 : 0);
        list->SetCurSel(0);
    }
    if (auto* list = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kAddableCerts, false)) {
        list->AddStringItems(names, names.empty() ? 393 : 0);
        list->SetCurSel(0);
    }
    ApplyRow(*FindRow(NLX_SERVICE_SNMP), values.services[NLX_SERVICE_SNMP].enabled);
}

void NLX_ConfigureEthernetProtocolsDialog::ApplyRow(const Row& row, bool checked) {
    EnableControl(row.label, checked);
    EnableControl(row.port, checked && row.service != NLX_SERVICE_WSDISCOVERY);
    EnableControl(row.transport, checked);
    for (int id : Extras(row.service)) EnableControl(id, checked);
}

bool NLX_ConfigureEthernetProtocolsDialog::OnCommand(int id, int code) {
    if (code == ui::code::kClicked) {
        for (const Row& row : kRows) {
            if (row.check != id)
                continue;
            const bool checked = IsChecked(*this, id);
            values.services[row.service].enabled = checked;
            ApplyRow(row, checked);
            if (checked && NLX_UnsignedOfText(GetControlText(row.port)) == 0)
                SetControlText(row.port, std::to_wstring(row.defaultPort));
            return true;
        }
        if (id == kAddClient) {
            AddClientCertificate();
            return true;
        }
        if (id == kRemoveClient) {
            RemoveClientCertificate();
            return true;
        }
    }
    return ui::Dialog::OnCommand(id, code);
}

void NLX_ConfigureEthernetProtocolsDialog::AddClientCertificate() {
    auto* addable = Control<NLX_ComboBoxEnum>(kAddableCerts);
    auto* chosen = Control<NLX_ComboBoxEnum>(kClientCerts);
    if (addable == nullptr || chosen == nullptr || addable->GetSelectedValue() == kNone)
        return;
    const std::wstring name = addable->GetItemText(addable->GetCurSel());
    for (int i = 0; i < chosen->GetCount(); ++i)
        if (chosen->GetItemText(i).starts_with(name))
            return;
    chosen->SetCurSel(chosen->AddItem(name, addable->GetSelectedValue()));
    values.snmpClientCerts.push_back(name);
    chosen->RemovePlaceholder(kNone);
}

void NLX_ConfigureEthernetProtocolsDialog::RemoveClientCertificate() {
    auto* chosen = Control<NLX_ComboBoxEnum>(kClientCerts);
    if (chosen == nullptr || chosen->GetSelectedValue() == kNone)
        return;
    const int index = chosen->GetCurSel();
    chosen->DeleteString(index);
    if (chosen->GetCount() == 0)
        chosen->AddItem(NoneText(), kNone);
    chosen->SetCurSel(std::min(index, chosen->GetCount() - 1));
    values.snmpClientCerts.clear();
    for (int i = 0; i < chosen->GetCount(); ++i)
        if (static_cast<int32_t>(chosen->GetItemData(i)) != kNone)
            values.snmpClientCerts.push_back(chosen->GetItemText(i));
}

void NLX_ConfigureEthernetProtocolsDialog::Refuse(int32_t stringId, int control) {
    std::wstring text;
    NLX_LoadStringResource(stringId, text);
    ui::GetMessageBoxes().Show(text, Template().caption, NLX_MB_OK | NLX_MB_ICONWARNING);
    FocusControl(control);
}

void NLX_ConfigureEthernetProtocolsDialog::OnOK() {
    for (const Row& row : kRows) {
        NLX_EthernetService& service = values.services[row.service];
        service.port = NLX_UnsignedOfText(GetControlText(row.port));
        if (auto* list = Control<NLX_ComboBoxEnum>(row.transport))
            service.transport = list->GetSelectedValue();
    }
    values.ntcipCommunity = GetControlText(kNtcipCommunity);
    values.chartConventions = IsChecked(*this, kChart);
    values.speedScaling = IsChecked(*this, kSpeedScaling);
    values.expectResponse = IsChecked(*this, kExpectResponse);
    values.snmpRoCommunity = GetControlText(kRoCommunity);
    values.snmpRwCommunity = GetControlText(kRwCommunity);
    values.snmpV1 = IsChecked(*this, kSnmpV1);
    values.snmpV2c = IsChecked(*this, kSnmpV2c);
    values.snmpV3 = IsChecked(*this, kSnmpV3);
    values.cameraAddress = NLX_UnsignedOfText(GetControlText(kAddress));

    if (values.cameraAddress < 1 || values.cameraAddress > kMaxAddress)
        return Refuse(713, kAddress);
    for (NLX_eDeviceService id : kPortCheckOrder) {
        const NLX_EthernetService& service = values.services[id];
        if (service.enabled && (service.port < 1 || service.port > 65535))
            return Refuse(351, FindRow(id)->port);
    }
    const std::wstring https = SelectedName(Control<NLX_ComboBoxEnum>(kHttpsCert));
    const bool wantsHttps = values.services[NLX_SERVICE_WEB].transport == kHttps ||
                            values.services[NLX_SERVICE_ONVIF].transport == kHttps;
    if (wantsHttps && https.empty())
        return Refuse(686, kHttpsCert);
    if (!https.empty())
        values.httpsCert = https;
    values.snmpCaCert = SelectedName(Control<NLX_ComboBoxEnum>(kCaCert));
    values.snmpServerCert = SelectedName(Control<NLX_ComboBoxEnum>(kServerCert));
    EndDialog(NLX_IDOK);
}

bool NLX_ConfigureEthernetProtocolsDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(L"dialog_ethernetprotocols.htm");
}

void NLX_FillEthernetProtocols(const NLX_Camera& camera, NLX_EthernetProtocols& values) {
    const NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    if (properties == nullptr)
        return;
    values.cameraAddress = properties->GetMultiDropId();
    for (const Row& row : kRows) {
        NLX_EthernetService& service = values.services[row.service];
        const NLX_DevicePort port = properties->GetPort(row.service);
        service.enabled = port.enabled;
        service.port = static_cast<uint32_t>(port.port);
        if (!TransportTable(row.service).empty())
            service.transport = properties->GetTransport(TransportSlot(row.service));
    }
    // The maker's protocol always runs on UDP 53935; only another port or
    // transport is an additional one.
    const NLX_DevicePort kvx = properties->GetPortKvx();
    values.services[NLX_SERVICE_KVX].enabled =
        kvx.enabled && kvx.port != 0 &&
        (kvx.port != static_cast<int32_t>(kKvxPort) ||
         properties->GetTransportKvx() != NLX_SERVICE_TRANSPORT_UDP);
    NLX_EthernetService& analytics = values.services[NLX_SERVICE_ANALYTICS];
    analytics.enabled = false;
    if (NLX_HasAnalyticsServer(camera.GetCameraModel())) {
        if (const NLX_DevicePropertiesAnalytics* group = properties->GetAnalytics())
            analytics.enabled = group->GetEnabled();
    } else {
        analytics.port = 0;
    }
    values.chartConventions = properties->GetChartNtcip();
    values.speedScaling = properties->GetSennetPelco();
    values.ntcipCommunity = properties->GetNtcipCommunity();
    values.expectResponse = properties->GetExpectResponsePassThrough();
    values.snmpV1 = properties->GetSnmpV1Enabled();
    values.snmpV2c = properties->GetSnmpV2cEnabled();
    values.snmpV3 = properties->GetSnmpV3Enabled();
    values.snmpRoCommunity = properties->GetSnmpRoCommunity();
    values.snmpRwCommunity = properties->GetSnmpRwCommunity();
    values.snmpCaCert = properties->GetSnmpCaCertId();
    values.snmpServerCert = properties->GetSnmpServerCertId();
    values.snmpClientCerts = properties->GetSnmpClientCertIds();
    values.httpsCert = properties->GetHttpsCertId();
    values.certificates.clear();
    const NLX_DevicePropertiesSecurity* security = camera.GetDevicePropertiesSecurity();
    const NLX_DevicePropertiesCertificateStore* store =
        security ? security->GetCertificateStore() : nullptr;
    for (size_t i = 0; store != nullptr && i < store->GetCount(); ++i)
        if (const NLX_X509Certificate* certificate = store->GetCertificate(i))
            values.certificates.push_back(certificate->GetId());
}

void NLX_WriteEthernetProtocols(const NLX_EthernetProtocols& values, int32_t cameraModel,
                                NLX_DeviceProperties& properties) {
    auto port = [&](NLX_eDeviceService id) {
        const NLX_EthernetService& service = values.services[id];
        properties.SetPort(id, static_cast<int32_t>(service.port), service.enabled);
    };
    auto portAndTransport = [&](NLX_eDeviceService id) {
        port(id);
        properties.SetTransport(TransportSlot(id), values.services[id].transport);
    };
    properties.SetMultiDropId(values.cameraAddress);
    portAndTransport(NLX_SERVICE_KVX);
    portAndTransport(NLX_SERVICE_NTCIP);
    properties.SetChartNtcip(values.chartConventions);
    properties.SetNtcipCommunity(values.ntcipCommunity);
    portAndTransport(NLX_SERVICE_PELCOD);
    properties.SetSennetPelco(values.speedScaling);
    for (NLX_eDeviceService id :
         {NLX_SERVICE_COHU, NLX_SERVICE_BOSCH, NLX_SERVICE_DIAMOND, NLX_SERVICE_FAST})
        portAndTransport(id);
    portAndTransport(NLX_SERVICE_PASSTHROUGH);
    properties.SetExpectResponsePassThrough(values.expectResponse);
    portAndTransport(NLX_SERVICE_ONVIF);
    portAndTransport(NLX_SERVICE_WEB);
    port(NLX_SERVICE_WSDISCOVERY);
    port(NLX_SERVICE_RTSP);
    if (NLX_HasAnalyticsServer(cameraModel)) {
        properties.SetPortAnalytics(
            static_cast<int32_t>(values.services[NLX_SERVICE_ANALYTICS].port), true);
        if (properties.GetAnalytics() == nullptr)
            properties.ResetAnalytics();
        if (NLX_DevicePropertiesAnalytics* group = properties.GetAnalytics())
            group->SetEnabled(values.services[NLX_SERVICE_ANALYTICS].enabled);
    }
    properties.SetHttpsCertId(values.httpsCert);
    portAndTransport(NLX_SERVICE_SNMP);
    properties.SetSnmpRoCommunity(values.snmpRoCommunity);
    properties.SetSnmpRwCommunity(values.snmpRwCommunity);
    properties.SetSnmpV1Enabled(values.snmpV1);
    properties.SetSnmpV2cEnabled(values.snmpV2c);
    properties.SetSnmpV3Enabled(values.snmpV3);
    properties.SetSnmpCaCertId(values.snmpCaCert);
    properties.SetSnmpServerCertId(values.snmpServerCert);
    properties.SetSnmpClientCertIds(values.snmpClientCerts);
}

int NLX_RunEthernetProtocolsDialog(NLX_Camera& camera, QWidget* parent) {
    NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    if (properties == nullptr)
        return NLX_IDCANCEL;
    NLX_ConfigureEthernetProtocolsDialog dialog(camera.GetCameraModel(), parent);
    NLX_FillEthernetProtocols(camera, dialog.values);
    const int result = dialog.DoModal();
    if (result == NLX_IDOK)
        NLX_WriteEthernetProtocols(dialog.values, camera.GetCameraModel(), *properties);
    return result;
}
