/*
 * Shows the selected device's name, network, time zone and daily pan/tilt settings in a panel and
 * passes each edit straight to the device's setters, with no OK step. Refresh rebuilds the whole
 * panel when a model is attached or the selection changes, and OnCameraPropertyEvent updates
 * single controls. The m_updating flag separates the two directions: while it is set, control
 * changes are not sent to the device and property events are ignored. CheckNetwork then judges the
 * displayed values and sets the red labels and tooltips. The last network settings are also
 * remembered so that they can be loaded for another device.
 */
#include "quendrel/dialogs/setup/PropertiesDialog.h"

#include <QApplication>
#include <QHideEvent>
#include <initializer_list>

#include "camera/Camera.h"
#include "camera/CameraPropertySetters.h"
#include "core/Address.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesTimeZones.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "quendrel/dialogs/setup/ConfigureAccessControlDialog.h"
#include "quendrel/dialogs/setup/ConfigureAdvancedNetworkSettingsDialog.h"
#include "quendrel/dialogs/setup/ConfigureEthernetProtocolsDialog.h"
#include "quendrel/dialogs/setup/ConfigureSerialProtocolsDialog.h"
#include "quendrel/dialogs/tasks/ConfigureTasksDialog.h"
#include "quendrel/dialogs/tasks/SetFieldRows.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

using Panel = NLX_PropertiesDialog;
using ui::ControlKind;
namespace style = ui::style;

// Marks the "[Custom]" zone row, which has no record in m_zones; ZoneChosen ignores it.
constexpr int32_t kNoRecord = -1;
// Red sits in the lowest byte of the colour value.
constexpr uint32_t kRed = 0x000000FF;
// Both limits are valid values; the tooltip text in CheckNetwork spells out the same numbers and
// has to change with them.
constexpr int32_t kMinMtu = 262;
constexpr int32_t kMaxMtu = 1500;

constexpr ui::ControlTemplate kControls[] = {
    {Panel::kNameLabel, ControlKind::StaticText, L"&Name:", 0, 0, 0},
    {Panel::kName, ControlKind::Edit, L"", 0, 0, 0},
    {Panel::kNetworkLabel, ControlKind::StaticText, L"Device Network Settings", 0, 0, 1},
    {Panel::kLoadPrevious, ControlKind::LinkText, L"<a>Load previous settings</a>", 0, 0, 1},
    {Panel::kDhcp, ControlKind::CheckBox, L"Use DHCP for IP config&uration", 0, 0, 2},
    {Panel::kIpLabel, ControlKind::StaticText, L"IP &Address:", 0, 0, 3},
    {Panel::kIp, ControlKind::IpAddress, nullptr, 0, 0, 3},
    {Panel::kMaskLabel, ControlKind::StaticText, L"Network &Mask:", 0, 0, 4},
    {Panel::kMask, ControlKind::IpAddress, nullptr, 0, 0, 4},
    {Panel::kGatewayLabel, ControlKind::StaticText, L"&Gateway:", 0, 0, 5},
    {Panel::kGateway, ControlKind::IpAddress, nullptr, 0, 0, 5},
    {Panel::kMtuLabel, ControlKind::StaticText, L"M&TU:", 0, 0, 6},
    {Panel::kMtu, ControlKind::Edit, L"", style::kNumber, 0, 6},
    {Panel::kAdvanced, ControlKind::PushButton, L"Advan&ced Network Settings...", 0, 0, 7},
    {Panel::kZoneLabel, ControlKind::StaticText, L"Time &Zone:", 0, 0, 8},
    {Panel::kZone, ControlKind::DropList, nullptr, 0, 0, 8},
    {Panel::kAutoDst, ControlKind::CheckBox, L"Automatically ad&just clock for DST", 0, 0, 9},
    {Panel::kProtocolsLabel, ControlKind::StaticText, L"Protocols:", 0, 0, 10},
    {Panel::kEthernet, ControlKind::PushButton, L"&Ethernet...", 0, 0, 10},
    {Panel::kSerial, ControlKind::PushButton, L"&Serial...", 0, 0, 10},
    {Panel::kAccessLabel, ControlKind::StaticText, L"Access Control:", 0, 0, 11},
    {Panel::kAccess, ControlKind::PushButton, L"Configu&re...", 0, 0, 11},
    {Panel::kSchedulingLabel, ControlKind::StaticText, L"Scheduling:", 0, 0, 12},
    {Panel::kTasks, ControlKind::PushButton, L"Tas&ks...", 0, 0, 12},
    {Panel::kPtzInitLabel, ControlKind::StaticText, L"Daily &pan/tilt initialization:", 0, 0, 13},
    {Panel::kPtzInit, ControlKind::CheckBox, L"Ena&bled", 0, 0, 13},
    {Panel::kPtzTimeLabel, ControlKind::StaticText, L"Time of &day:", 0, 0, 14},
    {Panel::kPtzTime, ControlKind::TimePicker, nullptr, style::kTimeOnly, 0, 14},
};

const ui::DialogTemplate& Template() {
    static const ui::DialogTemplate dialog{L"Properties", kControls};
    return dialog;
}

// The order must match the red array in CheckNetwork, which is paired with these labels by index.
constexpr int kColorLabels[] = {Panel::kIpLabel, Panel::kMaskLabel, Panel::kGatewayLabel,
                                Panel::kMtuLabel};
// The order is fixed by the property codes: OnCameraPropertyEvent uses code - 5 as the index, so 5
// is the address, 6 the mask and 7 the gateway.
constexpr int kAddresses[] = {Panel::kIp, Panel::kMask, Panel::kGateway};

struct Constraint {
    const char* expression;
    std::initializer_list<int> ids;
};
// The fractions along a row add up to 1: .1 for the label and .9 for a single field, or .1 + .45 +
// .45 where two controls share the row. That is why the second one starts at .55.
const Constraint kConstraints[] = {
    {"CX[.1]",
     {Panel::kNameLabel, Panel::kNetworkLabel, Panel::kIpLabel, Panel::kMaskLabel,
      Panel::kGatewayLabel, Panel::kMtuLabel, Panel::kZoneLabel, Panel::kProtocolsLabel,
      Panel::kAccessLabel, Panel::kSchedulingLabel, Panel::kPtzInitLabel}},
    {"X[.1]+CX[.9]",
     {Panel::kName, Panel::kLoadPrevious, Panel::kDhcp, Panel::kIp, Panel::kMask, Panel::kGateway,
      Panel::kMtu, Panel::kAdvanced, Panel::kZone, Panel::kAutoDst, Panel::kPtzInit}},
    {"X[.1]+CX[.45]", {Panel::kEthernet, Panel::kAccess, Panel::kTasks, Panel::kPtzTimeLabel}},
    {"X[.55]+CX[.45]", {Panel::kSerial, Panel::kPtzTime}},
};

// Every control enabled with a device of feature 10, besides the address
// controls and the daily initialisation's time.
constexpr int kDeviceControls[] = {
    Panel::kNameLabel,    Panel::kName,        Panel::kNetworkLabel, Panel::kLoadPrevious,
    Panel::kDhcp,         Panel::kMtuLabel,    Panel::kMtu,          Panel::kProtocolsLabel,
    Panel::kEthernet,     Panel::kAccessLabel, Panel::kAccess,       Panel::kSchedulingLabel,
    Panel::kTasks,        Panel::kAdvanced,    Panel::kZoneLabel,    Panel::kZone,
    Panel::kPtzInitLabel, Panel::kPtzInit,
};

// Each part has its own range, so 23:59:59 passes while 24:00:00 and a second of 60 do not.
bool IsTimeOfDay(const NLX_Timestamp& time) {
    return time.hour >= 0 && time.hour < 24 && time.minute >= 0 && time.minute < 60 &&
           time.second >= 0 && time.second < 60;
}

// The time of day on 1 January 2000; 03:00:00 for an invalid time.
NLX_Timestamp PickerTime(const NLX_Timestamp& time) {
    NLX_Timestamp shown;
    // The default goes in first; a valid time then replaces the hour, minute and second and leaves
    // the fixed date.
    shown.SetDateTime(2000, 1, 1, 3, 0, 0);
    if (IsTimeOfDay(time))
        shown.SetTimeOfDay(time.hour, time.minute, time.second, 0);
    return shown;
}

std::wstring TextOf(const NLX_Address& address) {
    return address.GetPortName();
}

}  // namespace

NLX_PropertiesDialog::NLX_PropertiesDialog(QWidget* parent)
    : NLX_ModelViewDialog(Template(), parent) {}

// Null without a model and also when the model has no camera, so callers test the result before
// they use it.
NLX_Camera* NLX_PropertiesDialog::Device() const {
    return GetModel() != nullptr ? GetModel()->GetCamera() : nullptr;
}

bool NLX_PropertiesDialog::OnInitDialog() {
    NLX_ModelViewDialog::OnInitDialog();
    NLX_AttachControl<NLX_ModelViewLink>(*this, kLoadPrevious,
                                         QString::fromWCharArray(L"<a>Load previous settings</a>"));
    // The labels become colour statics here because CheckNetwork looks them up by that type to
    // turn them red.
    for (int id : kColorLabels)
        NLX_AttachControl<NLX_ColorStatic>(*this, id, QString::fromStdWString(GetControlText(id)));
    for (int id : kAddresses) NLX_AttachControl<NLX_ModelViewIPAddressCtrl>(*this, id);
    // Refresh and SelectZone look the zone list up as this type, so it has to be attached before
    // the first Refresh below.
    NLX_AttachControl<NLX_ComboBoxEnum>(*this, kZone, false);
    for (const Constraint& constraint : kConstraints) {
        Geometry::CConstraint parsed;
        parsed.ParseConstraint(constraint.expression);
        for (int id : constraint.ids) AddConstraint(id, parsed, this);
    }
    // The tips are registered with empty text; GetControlToolTip supplies the current text from
    // the members that CheckNetwork fills.
    for (int id : {kIpLabel, kMaskLabel, kGatewayLabel, kIp, kMask, kGateway, kMtuLabel, kMtu})
        AddToolTipText(GetControl(id), std::wstring());
    // Starts the panel empty and disabled, until a model is attached and brings a device.
    Refresh(nullptr);
    return true;
}

bool NLX_PropertiesDialog::IsChecked(int id) const {
    auto* box = Control<ui::CheckBox>(id);
    return box != nullptr && box->GetCheck() == ui::kChecked;
}

void NLX_PropertiesDialog::SetChecked(int id, bool on) {
    if (auto* box = Control<ui::CheckBox>(id))
        box->SetCheck(on ? ui::kChecked : ui::kUnchecked);
}

std::wstring NLX_PropertiesDialog::AddressText(int id) const {
    auto* control = Control<ui::IpAddress>(id);
    return control != nullptr ? NLX_IpAddressText(*control) : std::wstring();
}

// Empty text, text that does not parse and an address that is not IPv4 all clear the control, so
// no earlier device's address stays visible.
void NLX_PropertiesDialog::SetAddressText(int id, const std::wstring& text) {
    auto* control = Control<ui::IpAddress>(id);
    if (control == nullptr)
        return;
    NLX_Address address;
    if (!text.empty() && address.ParseQuiet(text) == NLX_STATUS_OK &&
        address.GetType() == NLX_ADDRESS_IPV4)
        control->SetAddress(address.GetIpv4());
    else
        control->ClearAddress();
}

void NLX_PropertiesDialog::EnableAddresses(bool enable) {
    for (int id : {kIpLabel, kMaskLabel, kGatewayLabel, kIp, kMask, kGateway})
        EnableControlById(id, enable);
}

// Works in two passes. It first collects everything from the device into locals that start out
// empty, then puts the locals into the controls. Without a usable device the second pass still
// runs and blanks the panel.
void NLX_PropertiesDialog::Refresh(NLX_Camera* device) {
    std::wstring name, ip, mask, gateway;
    bool dhcp = false, autoDst = false, ptzInit = false, serial = false;
    uint32_t mtu = 0;
    NLX_Timestamp ptzTime;
    NLX_TimeZone zone;
    m_zones.Clear();
    // A device without this feature is treated like no device: properties stays null and the
    // controls are disabled.
    const bool shown =
        device != nullptr && device->IsFeatureSupported(NLX_FEATURE_DEVICE_PROPERTIES);
    NLX_DeviceProperties* properties = shown ? device->GetDeviceProperties() : nullptr;
    if (properties != nullptr) {
        name = properties->GetDeviceName();
        dhcp = properties->GetIpConfigMode() == 1;
        ip = TextOf(properties->GetAddress());
        mask = TextOf(properties->GetNetmask());
        gateway = TextOf(properties->GetGateway());
        mtu = properties->GetEthernetMtu();
        device->GetPeriodicPtzInit(ptzInit, ptzTime);
        serial = device->IsFeatureSupported(NLX_FEATURE_SERIAL_PORT);
        NLX_DevicePropertiesTimeZones* group = properties->GetTimeZones();
        if (group != nullptr) {
            if (group->GetTable().Size() != 0)
                m_zones.Assign(group->GetTable());
            // The selected zone is copied apart from the table, since the device may use a zone
            // that the table does not hold. SelectZone deals with that case.
            zone.SetInfo(group->GetSelectedZone().Info());
            autoDst = group->GetAutoDst();
        }
        // The system's zones step in when the device brought no table. They are handed to the
        // device's group as well, and the modified flag is cleared so that filling in the list
        // does not count as a change by the user.
        if (m_zones.Size() == 0 && m_zones.LoadFromSystem() == NLX_STATUS_OK && group != nullptr) {
            group->SetTable(m_zones);
            group->SetModified(false);
        }
    }
    for (int id : kDeviceControls) EnableControlById(id, properties != nullptr);
    // The serial button needs its own feature on top of the properties, so it is not in the common
    // list. The address controls likewise depend on DHCP being off, and the time on the daily
    // initialization being on.
    EnableControlById(kSerial, properties != nullptr && serial);
    EnableAddresses(properties != nullptr && !dhcp);
    EnableControlById(kPtzTimeLabel, properties != nullptr && ptzInit);
    EnableControlById(kPtzTime, properties != nullptr && ptzInit);

    // Filling the controls can raise the same change commands as typing. With the flag set, the
    // handlers do not write these values back to the device.
    m_updating = true;
    SetControlText(kName, name);
    SetChecked(kDhcp, dhcp);
    SetAddressText(kIp, ip);
    SetAddressText(kMask, mask);
    SetAddressText(kGateway, gateway);
    // Without a device the field stays empty instead of showing 0.
    SetControlText(kMtu, properties != nullptr ? std::to_wstring(mtu) : std::wstring());
    if (auto* list = Control<NLX_ComboBoxEnum>(kZone)) {
        list->ResetContent();
        int32_t index = 0;
        // The value stored with a row is its index in m_zones. ZoneChosen uses it to find the
        // record, so the list and m_zones have to be filled together.
        for (auto it = m_zones.Begin(); it != m_zones.End(); ++it, ++index)
            list->AddItem((*it)->displayName, index);
    }
    SelectZone(zone);
    SetChecked(kAutoDst, properties != nullptr && autoDst);
    // SelectZone decides about this box from the zone and the device's feature; a device that has
    // the feature but no properties still has to end up with the box disabled.
    if (properties == nullptr)
        EnableControlById(kAutoDst, false);
    SetChecked(kPtzInit, ptzInit);
    if (auto* picker = Control<ui::TimePicker>(kPtzTime))
        picker->SetTime(PickerTime(ptzTime));
    m_updating = false;
    // Comes last because CheckNetwork takes the enabled DHCP box as the sign that a device is
    // shown, and reads the values from the controls.
    CheckNetwork();
}

// Selects the row of a zone, or adds a row for a valid zone that m_zones lacks. An invalid zone
// leaves the list without a selection.
void NLX_PropertiesDialog::SelectZone(const NLX_TimeZone& zone) {
    auto* list = Control<NLX_ComboBoxEnum>(kZone);
    if (list == nullptr)
        return;
    list->SetCurSel(ui::kNoItem);
    if (zone.IsValid()) {
        const auto found = m_zones.Find(zone.Info());
        if (found != m_zones.End()) {
            // Rows were added in the order of m_zones, so the distance from the beginning is also
            // the row: the third record is row 2.
            list->SetCurSel(static_cast<int>(found - m_zones.Begin()));
        } else {
            // A zone without a display name is shown by its POSIX string instead.
            std::wstring text = zone.Info().displayName;
            if (text.empty())
                zone.ToPosixString(text, 0);
            list->SetCurSel(list->AddItem(text + L" [Custom]", kNoRecord));
        }
    }
    // The DST box makes sense just for a zone with daylight rules.
    EnableControlById(kAutoDst, Device() != nullptr && zone.HasDaylightRules() &&
                                    Device()->IsFeatureSupported(NLX_FEATURE_DEVICE_PROPERTIES));
}

void NLX_PropertiesDialog::ZoneChosen() {
    auto* list = Control<NLX_ComboBoxEnum>(kZone);
    const int32_t record = list != nullptr ? list->GetSelectedValue() : kNoRecord;
    // Covers a missing list and the custom row, both -1, as well as an index past the table. The
    // device's zone stays as it is in these cases.
    if (record < 0 || static_cast<size_t>(record) >= m_zones.Size())
        return;
    NLX_TimeZone zone;
    zone.SetInfo(**(m_zones.Begin() + record));
    EnableControlById(kAutoDst, zone.HasDaylightRules());
    NLX_Camera* device = Device();
    if (m_updating || device == nullptr)
        return;
    // The setter may report the change back as a property event; with the flag set
    // OnCameraPropertyEvent drops it, so the list is not reselected in the middle of the user's
    // choice.
    m_updating = true;
    device->GetPropertySetters().SetTimeZone(zone);
    m_updating = false;
}

// Judges the controls and not the device, so a value that OnEdit held back is marked too. Tips and
// red flags start out clean on each run, and a corrected value therefore loses its mark.
void NLX_PropertiesDialog::CheckNetwork() {
    m_ipTip.clear();
    m_maskTip.clear();
    m_gatewayTip.clear();
    m_mtuTip.clear();
    bool ipRed = false, maskRed = false, gatewayRed = false, mtuRed = false;
    // The labels only judge what a shown device holds.
    const bool shown = IsControlEnabled(kDhcp);
    // With DHCP on the three address fields are not judged, but the MTU below still is.
    if (shown && !IsChecked(kDhcp)) {
        NLX_Address ip, mask, gateway;
        const bool ipOk = ip.ParseQuiet(AddressText(kIp)) == NLX_STATUS_OK;
        const bool maskOk = mask.ParseQuiet(AddressText(kMask)) == NLX_STATUS_OK;
        const bool gatewayOk = gateway.ParseQuiet(AddressText(kGateway)) == NLX_STATUS_OK;
        if (!ipOk) {
            ipRed = true;
            m_ipTip = L"The Local IP Address is invalid.";
        }
        if (!maskOk) {
            maskRed = true;
            m_maskTip = L"The Local Network Mask is invalid.";
        }
        if (!gatewayOk) {
            gatewayRed = true;
            m_gatewayTip = L"The Local Gateway is invalid.";
        }
        // The addresses are compared with one another once all three parse; until then the tips
        // name just the fields that failed.
        if (ipOk && maskOk && gatewayOk) {
            const int32_t reason = NLX_ValidateIpv4Settings(ip, gateway, mask);
            const std::wstring text =
                reason != NLX_IPV4_VALID ? NLX_AddressValidationText(reason) : std::wstring();
            auto mark = [&text](bool& red, std::wstring& tip) {
                red = true;
                if (tip.empty())
                    tip = text;
            };
            // Marks the fields that can cause the fault. A gateway in another subnet may come from
            // any of the three, so all three turn red, while an illegal mask marks the mask alone.
            // Reasons not listed here mark nothing.
            switch (reason) {
                case NLX_IPV4_SUBNET_BROADCAST:
                case NLX_IPV4_SUBNET_ZERO:
                    mark(ipRed, m_ipTip);
                    mark(maskRed, m_maskTip);
                    break;
                case NLX_IPV4_LOCALHOST:
                case NLX_IPV4_NOT_UNICAST:
                    mark(ipRed, m_ipTip);
                    break;
                case NLX_IPV4_EQUALS_GATEWAY:
                    mark(ipRed, m_ipTip);
                    mark(gatewayRed, m_gatewayTip);
                    break;
                case NLX_IPV4_GATEWAY_OTHER_SUBNET:
                    mark(ipRed, m_ipTip);
                    mark(maskRed, m_maskTip);
                    mark(gatewayRed, m_gatewayTip);
                    break;
                case NLX_IPV4_MASK_ZERO:
                case NLX_IPV4_MASK_ILLEGAL:
                    mark(maskRed, m_maskTip);
                    break;
                default:
                    break;
            }
        }
    }
    if (shown) {
        const std::wstring mtu = GetControlText(kMtu);
        const int32_t value = mtu.empty() ? 0 : static_cast<int32_t>(NLX_UnsignedOfText(mtu));
        // The first character is tested as well, so text such as "abc" fails whatever number the
        // conversion yields. 262 and 1500 pass, 261 and 1501 do not.
        if (mtu.empty() || mtu[0] < L'0' || mtu[0] > L'9' || value < kMinMtu || value > kMaxMtu) {
            mtuRed = true;
            m_mtuTip =
                L"The MTU value is invalid.  Valid values are between 262 and 1500, inclusive.";
        }
    }
    // Same order as kColorLabels; a label added there needs its flag at the same place here.
    const bool red[] = {ipRed, maskRed, gatewayRed, mtuRed};
    for (size_t i = 0; i < std::size(kColorLabels); ++i) {
        if (auto* label = Control<NLX_ColorStatic>(kColorLabels[i])) {
            if (red[i])
                label->SetTextColor(kRed, true);
            else
                label->ResetTextColor(true);
        }
    }
}

// A label and its field share one tip. False means there is nothing to show, which is the case for
// a valid value and for other controls.
bool NLX_PropertiesDialog::GetControlToolTip(int id, std::wstring& text) {
    const std::wstring* tip = nullptr;
    if (id == kIpLabel || id == kIp)
        tip = &m_ipTip;
    else if (id == kMaskLabel || id == kMask)
        tip = &m_maskTip;
    else if (id == kGatewayLabel || id == kGateway)
        tip = &m_gatewayTip;
    else if (id == kMtuLabel || id == kMtu)
        tip = &m_mtuTip;
    if (tip == nullptr || tip->empty())
        return false;
    text = *tip;
    return true;
}

NLX_Status NLX_PropertiesDialog::OnModelAttached(NLX_QuendrelModel* model) {
    const NLX_Status status = NLX_ModelViewDialog::OnModelAttached(model);
    Refresh(Device());
    return status;
}

NLX_Status NLX_PropertiesDialog::OnSettingEvent(NLX_ModelSettingEvent& event) {
    if (event.setting != NLX_MODEL_SETTING_SELECTION &&
        event.setting != NLX_MODEL_SETTING_CONFIGURATION)
        return NLX_STATUS_OK;
    // When the device has gone, the controls still hold its values, so this is the last moment to
    // remember them. Refresh blanks them right after.
    if (Device() == nullptr)
        RememberNetworkSettings();
    Refresh(Device());
    return NLX_STATUS_OK;
}

NLX_Status NLX_PropertiesDialog::OnApplicationEvent(NLX_ModelApplicationEvent& event) {
    if (event.kind != NLX_APPLICATION_MAY_CLOSE)
        return NLX_STATUS_OK;
    // The settings are saved even if the close has been vetoed; the focus is moved just when the
    // application may really close.
    RememberNetworkSettings();
    if (!event.veto)
        LeaveAddressControls();
    return NLX_STATUS_OK;
}

void NLX_PropertiesDialog::hideEvent(QHideEvent* event) {
    LeaveAddressControls();
    NLX_ModelViewDialog::hideEvent(event);
}

// Moves the focus to the name field if it is in one of the address controls, and leaves it alone
// otherwise.
void NLX_PropertiesDialog::LeaveAddressControls() {
    QWidget* focus = QApplication::focusWidget();
    for (int id : kAddresses) {
        QWidget* control = GetControl(id);
        // The focus can be on a child widget inside the address control, so ancestors count as
        // well as the control itself.
        if (focus != nullptr && control != nullptr &&
            (focus == control || control->isAncestorOf(focus))) {
            ui::Dialog::FocusControl(kName);
            return;
        }
    }
}

// Reads the state back from the device, so the event itself need not carry it. The picker argument
// tells whether the time is to be rewritten too; a change of the enabled state alone leaves it
// untouched.
void NLX_PropertiesDialog::ShowPtzInit(NLX_Camera& device, bool picker) {
    bool enabled = false;
    NLX_Timestamp time;
    device.GetPeriodicPtzInit(enabled, time);
    m_updating = true;
    SetChecked(kPtzInit, enabled);
    // The box is enabled in Refresh when the device has properties, so its state stands in for
    // that check here.
    const bool on = IsControlEnabled(kPtzInit) && enabled;
    EnableControlById(kPtzTimeLabel, on);
    EnableControlById(kPtzTime, on);
    if (picker)
        if (auto* control = Control<ui::TimePicker>(kPtzTime))
            control->SetTime(PickerTime(time));
    m_updating = false;
}

NLX_Status NLX_PropertiesDialog::OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent& event) {
    NLX_Camera* device = Device();
    // Drops the echo of the panel's own setter calls and events from a camera that is not the one
    // shown.
    if (m_updating || device == nullptr || event.camera != device)
        return NLX_STATUS_OK;
    // Code -1 rebuilds the whole panel. It is handled before the check for properties because
    // Refresh copes with a device that has none.
    if (event.code == -1) {
        Refresh(device);
        return NLX_STATUS_OK;
    }
    NLX_DeviceProperties* properties = device->GetDeviceProperties();
    if (properties == nullptr)
        return NLX_STATUS_OK;
    switch (event.code) {
        case 3:
            m_updating = true;
            SetControlText(kName, properties->GetDeviceName());
            m_updating = false;
            break;
        // The address fields follow the mode, and the labels have to be judged again because DHCP
        // switches the address check off.
        case 4: {
            const bool dhcp = properties->GetIpConfigMode() == 1;
            m_updating = true;
            SetChecked(kDhcp, dhcp);
            m_updating = false;
            EnableAddresses(!dhcp);
            CheckNetwork();
            break;
        }
        case 5:
        case 6:
        case 7: {
            const NLX_Address& address = event.code == 5   ? properties->GetAddress()
                                         : event.code == 6 ? properties->GetNetmask()
                                                           : properties->GetGateway();
            m_updating = true;
            // Code 6, for example, gives index 1, the mask field, in line with the getter picked
            // above.
            SetAddressText(kAddresses[event.code - 5], TextOf(address));
            m_updating = false;
            CheckNetwork();
            break;
        }
        case 62:
            m_updating = true;
            SetControlText(kMtu, std::to_wstring(properties->GetEthernetMtu()));
            m_updating = false;
            CheckNetwork();
            break;
        // Without a time zone group the zone stays as constructed, and SelectZone still runs to
        // update the list and the DST box.
        case 85: {
            NLX_TimeZone zone;
            if (NLX_DevicePropertiesTimeZones* group = properties->GetTimeZones())
                zone.SetInfo(group->GetSelectedZone().Info());
            m_updating = true;
            SelectZone(zone);
            m_updating = false;
            break;
        }
        case 86: {
            // The state comes from the object in the event. If that is null or of another type,
            // the cast gives null and the box is unchecked.
            auto* group = dynamic_cast<NLX_DevicePropertiesTimeZones*>(event.object);
            m_updating = true;
            SetChecked(kAutoDst, group != nullptr && group->GetAutoDst());
            m_updating = false;
            break;
        }
        case 124:
        case 125:
        case 126:
            ShowPtzInit(*device, true);
            break;
        case 129:
            ShowPtzInit(*device, false);
            break;
        // The counterpart of 129: just the time is rewritten, and the enabled state that was read
        // along with it is not used.
        case 130: {
            bool enabled = false;
            NLX_Timestamp time;
            device->GetPeriodicPtzInit(enabled, time);
            m_updating = true;
            if (auto* picker = Control<ui::TimePicker>(kPtzTime))
                picker->SetTime(PickerTime(time));
            m_updating = false;
            break;
        }
        default:
            break;
    }
    return NLX_STATUS_OK;
}

bool NLX_PropertiesDialog::OnCommand(int id, int code) {
    if (code == ui::code::kEditChange &&
        (id == kName || id == kIp || id == kMask || id == kGateway || id == kMtu)) {
        OnEdit(id);
        return true;
    }
    if (code == ui::code::kComboSelChange && id == kZone) {
        ZoneChosen();
        return true;
    }
    // From here on just clicks are handled, so the control ids below need no further test of the
    // code.
    if (code != ui::code::kClicked)
        return NLX_ModelViewDialog::OnCommand(id, code);
    NLX_Camera* device = Device();
    switch (id) {
        case kDhcp:
            if (!m_updating && device != nullptr) {
                m_updating = true;
                device->GetPropertySetters().SetIpConfigMode(IsChecked(kDhcp) ? 1 : 0);
                m_updating = false;
                // The property event for this change is ignored while m_updating is set, so the
                // panel has to do here what code 4 does for a change from elsewhere.
                EnableAddresses(!IsChecked(kDhcp));
                CheckNetwork();
            }
            return true;
        case kAutoDst:
            if (!m_updating && device != nullptr) {
                m_updating = true;
                device->GetPropertySetters().SetAutoDst(IsChecked(kAutoDst));
                m_updating = false;
            }
            return true;
        case kPtzInit:
            if (!m_updating && device != nullptr) {
                m_updating = true;
                device->GetPropertySetters().SetPeriodicPtzInitEnabled(IsChecked(kPtzInit));
                m_updating = false;
                // The time can be edited just while the initialization is on, and the box's new
                // state decides that at once.
                const bool on = device->IsFeatureSupported(NLX_FEATURE_DEVICE_PROPERTIES) &&
                                IsChecked(kPtzInit);
                EnableControlById(kPtzTimeLabel, on);
                EnableControlById(kPtzTime, on);
            }
            return true;
        case kEthernet:
        case kSerial:
        case kAccess:
        case kAdvanced:
            OpenDialog(id);
            return true;
        case kTasks:
            ConfigureTasks();
            return true;
        default:
            return NLX_ModelViewDialog::OnCommand(id, code);
    }
}

void NLX_PropertiesDialog::OnEdit(int id) {
    NLX_Camera* device = Device();
    if (m_updating || device == nullptr)
        return;
    NLX_CameraPropertySetters& setters = device->GetPropertySetters();
    // A half-typed address leaves the device's as it is.
    NLX_Address address;
    // Just the field being edited is tested, so an invalid gateway does not hold back a new IP
    // address. The labels are still updated before the early return.
    if ((id == kIp || id == kMask || id == kGateway) &&
        address.ParseQuiet(AddressText(id)) != NLX_STATUS_OK) {
        CheckNetwork();
        return;
    }
    // Set around the setter so that the resulting event does not rewrite the text while the user
    // is typing.
    m_updating = true;
    switch (id) {
        case kName:
            setters.SetDeviceName(GetControlText(kName));
            break;
        case kIp:
            setters.SetIpAddress(AddressText(kIp));
            break;
        case kMask:
            setters.SetIpNetMask(AddressText(kMask));
            break;
        case kGateway:
            setters.SetIpGateway(AddressText(kGateway));
            break;
        case kMtu:
            setters.SetIpMtu(NLX_UnsignedOfText(GetControlText(kMtu)));
            break;
        default:
            break;
    }
    m_updating = false;
    // The name plays no part in the network check.
    if (id != kName)
        CheckNetwork();
}

intptr_t NLX_PropertiesDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    if (id == kLoadPrevious && (code == ui::code::kClick || code == ui::code::kReturn)) {
        LoadNetworkSettings();
        return 0;
    }
    if (id == kPtzTime && code == ui::code::kTimeChange) {
        NLX_Camera* device = Device();
        auto* picker = Control<ui::TimePicker>(kPtzTime);
        if (!m_updating && device != nullptr && picker != nullptr) {
            NLX_Timestamp time = picker->GetTime();
            // The time of day is kept in whole seconds, as PickerTime shows it.
            time.ClearMilliseconds();
            m_updating = true;
            device->GetPropertySetters().SetPeriodicPtzInitStartTime(time);
            m_updating = false;
        }
        return 0;
    }
    return NLX_ModelViewDialog::OnNotify(id, code, record);
}

// The flag m_updating stays clear while a dialog runs, so property events raised by its writes are
// not dropped by the panel.
void NLX_PropertiesDialog::OpenDialog(int id) {
    NLX_Camera* device = Device();
    if (device == nullptr)
        return;
    switch (id) {
        case kEthernet:
            NLX_RunEthernetProtocolsDialog(*device, this);
            break;
        case kSerial:
            NLX_RunSerialProtocolsDialog(*device, this);
            break;
        case kAccess:
            NLX_RunAccessControlDialog(*device, this);
            break;
        case kAdvanced:
            NLX_RunAdvancedNetworkSettingsDialog(*device, this);
            break;
        default:
            break;
    }
}

void NLX_PropertiesDialog::ConfigureTasks() {
    NLX_Camera* device = Device();
    NLX_DeviceProperties* properties = device != nullptr ? device->GetDeviceProperties() : nullptr;
    if (properties == nullptr)
        return;
    NLX_DevicePropertiesBehavior* group = properties->GetBehavior();
    // A device may have no behavior group yet. ResetBehavior is asked to provide one, and the
    // pointer is fetched again afterwards; if it is still null, the failure is traced and no
    // dialog opens.
    if (group == nullptr) {
        if (const NLX_Status status = properties->ResetBehavior(); status != NLX_STATUS_OK) {
            NLX_TRACE(status);
            return;
        }
        group = properties->GetBehavior();
        if (group == nullptr) {
            NLX_TRACE(NLX_STATUS_OPERATION_FAILED);
            return;
        }
    }
    NLX_ConfigureTasksWnd dialog(this);
    dialog.SetCamera(device);
    dialog.LoadTasks(*group);
    // Tasks go back into the group after OK alone; any other result leaves it as it was loaded.
    if (dialog.DoModal() != NLX_IDOK)
        return;
    dialog.StoreTasks(*group);
    // Asks for the device again instead of reusing the pointer, so the panel shows whatever is
    // selected once the dialog has closed.
    Refresh(Device());
}

void NLX_PropertiesDialog::RememberNetworkSettings() {
    NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    // A disabled DHCP box means that the panel is blank. Saving then would replace the remembered
    // settings with empty ones, for instance when a second event arrives without a device.
    if (settings == nullptr || !IsControlEnabled(kDhcp))
        return;
    settings->lastIPUseDHCP.value = IsChecked(kDhcp) ? 1 : 0;
    // The texts come from the controls, so an address that OnEdit held back is remembered as it
    // stands there.
    settings->lastIPAddress.value = AddressText(kIp);
    settings->lastIPNetMask.value = AddressText(kMask);
    settings->lastIPGateway.value = AddressText(kGateway);
    settings->lastEthernetMTU.value =
        static_cast<int32_t>(NLX_UnsignedOfText(GetControlText(kMtu)));
    settings->Save();
}

void NLX_PropertiesDialog::LoadNetworkSettings() {
    const NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    if (settings == nullptr)
        return;
    // The old addresses are cleared first, so that with DHCP in the remembered settings none of
    // them stays in the disabled fields.
    for (int id : kAddresses)
        if (auto* control = Control<ui::IpAddress>(id))
            control->ClearAddress();
    SetChecked(kDhcp, settings->lastIPUseDHCP.value != 0);
    // The device follows the box either way, so that both agree.
    OnCommand(kDhcp, ui::code::kClicked);
    if (settings->lastIPUseDHCP.value != 0) {
        ui::Dialog::FocusControl(kDhcp);
        // The click above changes the fields just when there is a device, so they are disabled
        // here in any case.
        EnableAddresses(false);
    } else {
        // Text that is empty or does not parse becomes 0, so the fields are set to a defined value
        // either way.
        auto parsed = [](const std::wstring& text) {
            NLX_Address address;
            if (text.empty() || address.ParseQuiet(text) != NLX_STATUS_OK)
                address.SetIpv4(0);
            return address.GetIpv4();
        };
        // The flag m_updating is clear here, so a change command raised by setting a field is
        // treated like typing and goes through OnEdit to the device.
        if (auto* control = Control<ui::IpAddress>(kMask))
            control->SetAddress(parsed(settings->lastIPNetMask.value));
        if (auto* control = Control<ui::IpAddress>(kGateway))
            control->SetAddress(parsed(settings->lastIPGateway.value));
        if (auto* control = Control<ui::IpAddress>(kIp)) {
            control->SetAddress(parsed(settings->lastIPAddress.value) & 0xFFFFFF00u);
            control->SetFieldFocus(3);
        }
    }
    // The MTU does not depend on DHCP, so it is restored on both paths.
    SetControlText(kMtu, std::to_wstring(settings->lastEthernetMTU.value));
}
