#include "quendrel/dialogs/setup/ConfigureAdvancedNetworkSettingsDialog.h"

#include <algorithm>
#include <deque>

#include "camera/Camera.h"
#include "camera/CameraPropertySetters.h"
#include "comms/Url.h"
#include "comms/X509Certificate.h"
#include "core/Address.h"
#include "core/SplitWideString.h"
#include "core/UIServices.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesSecurity.h"
#include "deviceprops/DevicePropertiesStores.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/MessageBox.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "quendrel/uiframework/QuendrelStrings.h"

namespace {

using Dialog = NLX_ConfigureAdvancedNetworkSettingsDialog;
using ui::ControlKind;
namespace style = ui::style;

constexpr int32_t kNone = -1;

constexpr ui::ControlTemplate kControls[] = {
    {Dialog::kHostNameLabel, ControlKind::StaticText, L"&Host Name:", 0, 0, 0},
    {Dialog::kHostName, ControlKind::Edit, L"", 0, 0, 0},
    {Dialog::kDnsFromDhcp, ControlKind::CheckBox, L"Use DNS settin&gs from DHCP", 0, 0, 1},
    {Dialog::kDomainLabel, ControlKind::StaticText, L"Dom&ain:", 0, 0, 2},
    {Dialog::kDomain, ControlKind::Edit, L"", 0, 0, 2},
    {Dialog::kSearchLabel, ControlKind::StaticText, L"Search Doma&in(s):", 0, 0, 3},
    {Dialog::kSearch, ControlKind::Edit, L"", 0, 0, 3},
    {Dialog::kDnsServersLabel, ControlKind::StaticText, L"DNS Servers", 0, 0, 4},
    {Dialog::kDnsLabels[0], ControlKind::StaticText, L"&Primary:", 0, 0, 5},
    {Dialog::kDnsServers[0], ControlKind::IpAddress, nullptr, 0, 0, 5},
    {Dialog::kDnsLabels[1], ControlKind::StaticText, L"&Secondary:", 0, 0, 6},
    {Dialog::kDnsServers[1], ControlKind::IpAddress, nullptr, 0, 0, 6},
    {Dialog::kDnsLabels[2], ControlKind::StaticText, L"&Tertiary:", 0, 0, 7},
    {Dialog::kDnsServers[2], ControlKind::IpAddress, nullptr, 0, 0, 7},
    {Dialog::kNtpEnabled, ControlKind::CheckBox, L"Ena&ble NTP", 0, 0, 8},
    {Dialog::kNtpFromDhcp, ControlKind::CheckBox, L"Use &NTP settings from DHCP", 0, 0, 8},
    {Dialog::kNtpServersLabel, ControlKind::StaticText, L"NTP Servers", 0, 0, 9},
    {Dialog::kNtpLabels[0], ControlKind::StaticText, L"P&rimary:", 0, 0, 10},
    {Dialog::kNtpServers[0], ControlKind::Edit, L"", 0, 0, 10},
    {Dialog::kNtpLabels[1], ControlKind::StaticText, L"S&econdary:", 0, 0, 11},
    {Dialog::kNtpServers[1], ControlKind::Edit, L"", 0, 0, 11},
    {Dialog::kNtpLabels[2], ControlKind::StaticText, L"Tertiar&y:", 0, 0, 12},
    {Dialog::kNtpServers[2], ControlKind::Edit, L"", 0, 0, 12},
    {Dialog::kDot1x, ControlKind::CheckBox, L"Enable IEEE 802.1&X Client", 0, 0, 13},
    {Dialog::kIdentityLabel, ControlKind::StaticText, L"Client I&dentity:", 0, 0, 14},
    {Dialog::kIdentity, ControlKind::Edit, L"", 0, 0, 14},
    {Dialog::kClientCertLabel, ControlKind::StaticText, L"C&lient Certificate:", 0, 0, 15},
    {Dialog::kClientCert, ControlKind::DropList, nullptr, 0, 0, 15},
    {Dialog::kCaCertLabel, ControlKind::StaticText, L"&CA Certificate:", 0, 0, 16},
    {Dialog::kCaCert, ControlKind::DropList, nullptr, 0, 0, 16},
    {NLX_IDOK, ControlKind::PushButton, L"OK", style::kDefault, 0, 17},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 17},
};

const ui::DialogTemplate& Template() {
    static const ui::DialogTemplate dialog{L"Advanced Network Settings", kControls};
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

bool IsHostName(const std::wstring& text) {
    return NLX_CheckHostName(text, false) == NLX_STATUS_OK;
}
bool IsDomainName(const std::wstring& text) {
    return NLX_CheckHostName(text, true) == NLX_STATUS_OK;
}
bool IsIpv4(const std::wstring& text) {
    return NLX_CheckIpv4Text(text, false, nullptr) == NLX_STATUS_OK;
}

// The selected item's text; empty for "<None>" or no selection.
std::wstring SelectedName(const NLX_ComboBoxEnum* list) {
    if (list == nullptr || list->GetCurSel() < 0 || list->GetSelectedValue() == kNone)
        return {};
    return list->GetItemText(list->GetCurSel());
}

}  // namespace

bool NLX_HasDot1xClient(int32_t cameraModel) {
    constexpr int32_t kModels[] = {6, 9, 10, 12, 25, 28, 30, 31, 33};
    return std::find(std::begin(kModels), std::end(kModels), cameraModel) != std::end(kModels);
}

std::wstring NLX_IpAddressText(const ui::IpAddress& control) {
    std::wstring text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            text += L'.';
        text += control.Field(i)->text().toStdWString();
    }
    return text;
}

NLX_ConfigureAdvancedNetworkSettingsDialog::NLX_ConfigureAdvancedNetworkSettingsDialog(
    QWidget* parent)
    : ui::Dialog(Template(), parent) {}

bool NLX_ConfigureAdvancedNetworkSettingsDialog::OnInitDialog() {
    SetControlText(kHostName, values.hostName);
    SetControlText(kDomain, values.domain);
    std::wstring search;
    NLX_JoinText({values.searchDomains.begin(), values.searchDomains.end()}, search, L',', true);
    SetControlText(kSearch, search);
    SetChecked(*this, kDnsFromDhcp, values.dnsFromDhcp);
    for (size_t i = 0; i < std::size(kDnsServers); ++i) {
        auto* control = NLX_AttachControl<NLX_ModelViewIPAddressCtrl>(*this, kDnsServers[i]);
        NLX_Address address;
        if (control != nullptr && i < values.dnsServers.size() &&
            address.ParseQuiet(values.dnsServers[i]) == NLX_STATUS_OK)
            control->SetAddress(address.GetIpv4());
    }
    SetChecked(*this, kNtpEnabled, values.ntpEnabled);
    SetChecked(*this, kNtpFromDhcp, values.ntpFromDhcp);
    for (size_t i = 0; i < std::size(kNtpServers) && i < values.ntpServers.size(); ++i)
        SetControlText(kNtpServers[i], values.ntpServers[i]);
    if (!values.dot1xAvailable) {
        values.dot1xEnabled = false;
        EnableControl(kDot1x, false);
    }
    SetChecked(*this, kDot1x, values.dot1xEnabled);
    SetControlText(kIdentity, values.identity);
    auto fill = [this](int id, const std::wstring& stored) {
        if (auto* list = NLX_AttachControl<NLX_ComboBoxEnum>(*this, id, false)) {
            list->AddStringItems(values.certificates, 393);
            if (!stored.empty())
                list->SelectString(stored);
        }
    };
    fill(kCaCert, values.caCertificate);
    fill(kClientCert, values.clientCertificate);
    ApplyDnsRule();
    ApplyNtpRule();
    ApplyDot1xRule();
    return ui::Dialog::OnInitDialog();
}

void NLX_ConfigureAdvancedNetworkSettingsDialog::ApplyDnsRule() {
    const bool on = !IsChecked(*this, kDnsFromDhcp);
    for (int id : {kDomainLabel, kDomain, kSearchLabel, kSearch, kDnsServersLabel})
        EnableControl(id, on);
    for (size_t i = 0; i < std::size(kDnsServers); ++i) {
        EnableControl(kDnsLabels[i], on);
        EnableControl(kDnsServers[i], on);
    }
}

void NLX_ConfigureAdvancedNetworkSettingsDialog::ApplyNtpRule() {
    const bool enabled = IsChecked(*this, kNtpEnabled);
    EnableControl(kNtpFromDhcp, enabled);
    const bool on = enabled && !IsChecked(*this, kNtpFromDhcp);
    EnableControl(kNtpServersLabel, on);
    for (size_t i = 0; i < std::size(kNtpServers); ++i) {
        EnableControl(kNtpLabels[i], on);
        EnableControl(kNtpServers[i], on);
    }
}

void NLX_ConfigureAdvancedNetworkSettingsDialog::ApplyDot1xRule() {
    const bool on = values.dot1xAvailable && IsChecked(*this, kDot1x);
    for (int id : {kIdentityLabel, kIdentity, kCaCertLabel, kCaCert, kClientCertLabel, kClientCert})
        EnableControl(id, on);
}

bool NLX_ConfigureAdvancedNetworkSettingsDialog::OnCommand(int id, int code) {
    if (code == ui::code::kClicked) {
        if (id == kDnsFromDhcp) {
            ApplyDnsRule();
            return true;
        }
        if (id == kNtpEnabled || id == kNtpFromDhcp) {
            ApplyNtpRule();
            return true;
        }
        if (id == kDot1x) {
            ApplyDot1xRule();
            return true;
        }
    }
    return ui::Dialog::OnCommand(id, code);
}

void NLX_ConfigureAdvancedNetworkSettingsDialog::Refuse(int32_t stringId, int control,
                                                        const std::wstring& entry) {
    std::wstring text;
    if (entry.empty())
        NLX_LoadStringResource(stringId, text);
    else
        text = NLX_FormatStringResource(stringId, entry);
    ui::GetMessageBoxes().Show(text, Template().caption, NLX_MB_OK | NLX_MB_ICONWARNING);
    FocusControl(control);
}

// From DHCP, invalid entries are left out rather than refused.
bool NLX_ConfigureAdvancedNetworkSettingsDialog::ReadDns() {
    const bool lenient = values.dnsFromDhcp;
    values.domain = GetControlText(kDomain);
    if (!values.domain.empty() && !IsDomainName(values.domain)) {
        if (!lenient) {
            Refuse(488, kDomain);
            return false;
        }
        values.domain.clear();
    }
    values.searchDomains.clear();
    std::deque<std::wstring> pieces;
    NLX_SplitWideString(GetControlText(kSearch), pieces, L", ");
    for (const std::wstring& piece : pieces) {
        if (piece.empty())
            continue;
        if (IsDomainName(piece)) {
            values.searchDomains.push_back(piece);
        } else if (!lenient) {
            Refuse(487, kSearch, piece);
            return false;
        }
    }
    values.dnsServers.clear();
    for (int id : kDnsServers) {
        auto* control = Control<ui::IpAddress>(id);
        if (control == nullptr || control->IsBlank())
            continue;
        const std::wstring text = NLX_IpAddressText(*control);
        if (IsIpv4(text)) {
            values.dnsServers.push_back(text);
        } else if (!lenient) {
            Refuse(484, id);
            return false;
        }
    }
    return true;
}

bool NLX_ConfigureAdvancedNetworkSettingsDialog::ReadNtp() {
    values.ntpEnabled = IsChecked(*this, kNtpEnabled);
    values.ntpFromDhcp = IsChecked(*this, kNtpFromDhcp);
    values.ntpServers.clear();
    for (int id : kNtpServers) {
        const std::wstring text = GetControlText(id);
        if (text.empty())
            continue;
        if (IsIpv4(text) || IsDomainName(text)) {
            values.ntpServers.push_back(text);
        } else if (!values.ntpFromDhcp) {
            Refuse(485, id);
            return false;
        }
    }
    return true;
}

void NLX_ConfigureAdvancedNetworkSettingsDialog::OnOK() {
    values.hostName = GetControlText(kHostName);
    if (!values.hostName.empty() && !IsHostName(values.hostName))
        return Refuse(486, kHostName);
    values.dnsFromDhcp = IsChecked(*this, kDnsFromDhcp);
    if (!ReadDns() || !ReadNtp())
        return;
    values.dot1xEnabled = IsChecked(*this, kDot1x);
    values.identity = GetControlText(kIdentity);
    values.caCertificate = SelectedName(Control<NLX_ComboBoxEnum>(kCaCert));
    values.clientCertificate = SelectedName(Control<NLX_ComboBoxEnum>(kClientCert));
    EndDialog(NLX_IDOK);
}

bool NLX_ConfigureAdvancedNetworkSettingsDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(L"dialog_advancednetwork.htm");
}

void NLX_FillAdvancedNetworkSettings(const NLX_Camera& camera,
                                     NLX_AdvancedNetworkSettings& values) {
    const NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    if (properties == nullptr)
        return;
    values.hostName = properties->GetDnsHostName();
    values.domain = properties->GetDnsDomain();
    values.searchDomains = properties->GetDnsSearchDomains();
    values.dnsFromDhcp = properties->GetDnsFromDhcp();
    values.dnsServers = properties->GetDnsServers();
    values.ntpEnabled = properties->GetNtpEnabled();
    values.ntpFromDhcp = properties->GetNtpFromDhcp();
    values.ntpServers = properties->GetNtpServers();
    values.dot1xEnabled = properties->GetDot1xEnabled();
    values.identity = properties->GetDot1xIdentity();
    values.caCertificate = properties->GetDot1xCaCertId();
    values.clientCertificate = properties->GetDot1xClientCertId();
    values.dot1xAvailable = NLX_HasDot1xClient(camera.GetCameraModel());
    values.certificates.clear();
    const NLX_DevicePropertiesSecurity* security = camera.GetDevicePropertiesSecurity();
    const NLX_DevicePropertiesCertificateStore* store =
        security ? security->GetCertificateStore() : nullptr;
    for (size_t i = 0; store != nullptr && i < store->GetCount(); ++i)
        if (const NLX_X509Certificate* certificate = store->GetCertificate(i))
            values.certificates.push_back(certificate->GetId());
}

void NLX_WriteAdvancedNetworkSettings(const NLX_AdvancedNetworkSettings& values,
                                      NLX_Camera& camera) {
    NLX_CameraPropertySetters& setters = camera.GetPropertySetters();
    setters.SetDnsHostName(values.hostName);
    setters.SetDnsDomain(values.domain);
    setters.SetDnsSearchDomains(values.searchDomains);
    setters.SetDnsFromDhcp(values.dnsFromDhcp);
    setters.SetDnsServers(values.dnsServers);
    setters.SetNtpEnabled(values.ntpEnabled);
    setters.SetNtpFromDhcp(values.ntpFromDhcp);
    setters.SetNtpServers(values.ntpServers);
    setters.SetWired8021xEnabled(values.dot1xEnabled);
    setters.SetWired8021xIdentity(values.identity);
    setters.SetWired8021xCaCertId(values.caCertificate);
    setters.SetWired8021xClientCertId(values.clientCertificate);
}

int NLX_RunAdvancedNetworkSettingsDialog(NLX_Camera& camera, QWidget* parent) {
    if (camera.GetDeviceProperties() == nullptr)
        return NLX_IDCANCEL;
    NLX_ConfigureAdvancedNetworkSettingsDialog dialog(parent);
    NLX_FillAdvancedNetworkSettings(camera, dialog.values);
    const int result = dialog.DoModal();
    if (result == NLX_IDOK)
        NLX_WriteAdvancedNetworkSettings(dialog.values, camera);
    return result;
}
