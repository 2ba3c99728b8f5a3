/*
 * Edits a camera's serial port settings as plain data, from filling the values to writing them
 * back after OK. While the dialog is open the controls hold the working state: OnInitDialog loads
 * them from values, ApplyRules re-reads them after a change to decide what is enabled, and OnOK
 * stores them in values. Camera model 10 gets its own protocol list and a free choice of mode;
 * without that model the mode is fixed. TestSettings is the one step that hands settings to the
 * camera before OK.
 */
#include "quendrel/dialogs/setup/ConfigureSerialProtocolsDialog.h"

#include <algorithm>
#include <span>

#include "camera/Camera.h"
#include "camera/CameraGlobalOption.h"
#include "camera/CameraPropertySetters.h"
#include "core/UIServices.h"
#include "deviceprops/DeviceProperties.h"
#include "platform/ui/Buttons.h"
#include "quendrel/dialogs/tasks/SetFieldRows.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

using Dialog = NLX_ConfigureSerialProtocolsDialog;
using ui::ControlKind;
namespace style = ui::style;

constexpr int32_t kEncoderModel = 10;
constexpr int32_t kPassThrough = 13;
constexpr int32_t kRs485FourWire = 1;
constexpr uint32_t kMaxAddress = 16383;

// There is no row for -1 or 11 here, so a stored protocol of -1 has nothing to match, and OK stays
// disabled until a protocol row is selected.
constexpr NLX_ValueText kEncoderProtocols[] = {
    {3, L"Pelco D"}, {5, L"NTCIP (HDLC Wrapped)"},
    {6, L"Cohu"},    {14, L"Javelin"},
    {15, L"Bosch"},  {16, L"Diamond"},
    {17, L"FAST"},   {13, L"Pass-Through (Raw)"},
};

// "None" is a real choice stored as -1, the same number Selected returns for a list without a
// selection.
constexpr NLX_ValueText kProtocols[] = {
    {-1, L"None"},    {3, L"Pelco D"},
    {11, L"Pelco P"}, {5, L"NTCIP (HDLC Wrapped)"},
    {6, L"Cohu"},     {14, L"Javelin"},
    {15, L"Bosch"},   {16, L"Diamond"},
    {17, L"FAST"},    {13, L"Pass-Through (Raw)"},
};

constexpr NLX_ValueText kBaudRates[] = {
    {0, L"Default"},         {110, L"110 bps"},       {300, L"300 bps"},
    {600, L"600 bps"},       {1200, L"1200 bps"},     {2400, L"2400 bps"},
    {4800, L"4800 bps"},     {9600, L"9600 bps"},     {14400, L"14.4 Kbps"},
    {19200, L"19.2 Kbps"},   {38400, L"38.4 Kbps"},   {56000, L"56.0 Kbps"},
    {57600, L"57.6 Kbps"},   {115200, L"115.2 Kbps"}, {128000, L"128.0 Kbps"},
    {256000, L"256.0 Kbps"},
};

constexpr NLX_ValueText kModes[] = {
    {0, L"RS-422 4-Wire"}, {1, L"RS-485 4-Wire"}, {2, L"RS-485 2-Wire"}};

// A label and its field share the last number. The terminator box is three-state because it stands
// for two flags that may differ.
constexpr ui::ControlTemplate kControls[] = {
    {Dialog::kTestLink, ControlKind::LinkText, L"<a>Test Serial Port Settings</a>", 0, 0, 0},
    {Dialog::kAddressLabel, ControlKind::StaticText, L"Camera &Address:", 0, 0, 1},
    {Dialog::kAddress, ControlKind::Edit, L"", style::kNumber, 0, 1},
    {Dialog::kProtocolLabel, ControlKind::StaticText, L"Serial Port Pr&otocol:", 0, 0, 2},
    {Dialog::kProtocol, ControlKind::DropList, nullptr, 0, 0, 2},
    {Dialog::kExpectResponse, ControlKind::CheckBox, L"Expect response messages", 0, 0, 3},
    {Dialog::kBaudLabel, ControlKind::StaticText, L"Serial Port &Baud Rate:", 0, 0, 4},
    {Dialog::kBaud, ControlKind::DropList, nullptr, 0, 0, 4},
    {Dialog::kModeLabel, ControlKind::StaticText, L"Serial Port &Mode:", 0, 0, 5},
    {Dialog::kMode, ControlKind::DropList, nullptr, 0, 0, 5},
    {Dialog::kTerminators, ControlKind::CheckBox, L"Tx/Rx &Terminator On", style::kThreeState, 0,
     6},
    {NLX_IDOK, ControlKind::PushButton, L"OK", style::kDefault, 0, 7},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 7},
};

// The template is built on the first call and reused by later dialogs.
const ui::DialogTemplate& Template() {
    static const ui::DialogTemplate dialog{L"Configure Serial Protocols", kControls};
    return dialog;
}

void Fill(ui::Window& window, int id, std::span<const NLX_ValueText> table, int32_t value) {
    if (auto* list = NLX_AttachControl<NLX_ComboBoxEnum>(window, id, false)) {
        list->AddItemsWithPlaceholder(table, 0);
        // Clearing the selection before the lookup keeps a row left selected by the filling from
        // passing as the user's choice.
        list->SetCurSel(ui::kNoItem);
        list->SelectValue(value);
    }
}

// Folds two flags into one box: both on gives checked, both off unchecked, and rx on with tx off
// gives indeterminate. OnOK does the reverse and has to leave the flags alone for the third state.
int TerminatorState(bool rx, bool tx) {
    if (rx && tx)
        return ui::kChecked;
    return rx || tx ? ui::kIndeterminate : ui::kUnchecked;
}

}  // namespace

NLX_ConfigureSerialProtocolsDialog::NLX_ConfigureSerialProtocolsDialog(NLX_Camera* device,
                                                                       QWidget* parent)
    : ui::Dialog(Template(), parent), m_device(device) {}

bool NLX_ConfigureSerialProtocolsDialog::IsModel10() const {
    return m_device != nullptr && m_device->GetCameraModel() == kEncoderModel;
}

bool NLX_ConfigureSerialProtocolsDialog::OnInitDialog() {
    NLX_AttachControl<NLX_ModelViewLink>(
        *this, kTestLink, QString::fromWCharArray(L"<a>Test Serial Port Settings</a>"));
    // The test link needs both a device and the developer mode option; if either is missing it is
    // disabled as well as hidden.
    if (m_device == nullptr || !NLX_IsGlobalOptionSet(NLX_GLOBAL_OPTION_DEVELOPER_MODE)) {
        EnableControl(kTestLink, false);
        ShowControl(kTestLink, false);
    }
    // The protocol list and the mode rule depend on the model, so this has to be settled before
    // the mode list is filled below.
    if (IsModel10()) {
        Fill(*this, kProtocol, kEncoderProtocols, values.protocol);
        SetControlText(kAddressLabel, L"Encoder &Address:");
    } else {
        Fill(*this, kProtocol, kProtocols, values.protocol);
        EnableControl(kModeLabel, false);
        EnableControl(kMode, false);
        // The mode is overwritten before its list is filled, so the disabled list still has a
        // selected row. Without one, ApplyRules would keep OK disabled and the user could not
        // change that.
        values.mode = kRs485FourWire;
    }
    Fill(*this, kBaud, kBaudRates, static_cast<int32_t>(values.baudRate));
    Fill(*this, kMode, kModes, values.mode);
    if (auto* box = Control<ui::CheckBox>(kExpectResponse))
        box->SetCheck(values.expectResponse ? ui::kChecked : ui::kUnchecked);
    // Brings a stored address into range before it is shown: 0 becomes 1 and 20000 becomes 16383,
    // so the dialog does not open with an address that blocks OK.
    values.cameraAddress = std::clamp<uint32_t>(values.cameraAddress, 1, kMaxAddress);
    SetControlText(kAddress, std::to_wstring(values.cameraAddress));
    if (auto* box = Control<ui::CheckBox>(kTerminators))
        box->SetCheck(TerminatorState(values.rxTerm, values.txTerm));
    // Has to follow the filling, since the rules read the lists and the address back from the
    // controls.
    ApplyRules();
    return ui::Dialog::OnInitDialog();
}

// Returns -1 for a missing list, for no selection and for the "None" protocol alike. Callers that
// must tell these apart have to look at GetCurSel.
int32_t NLX_ConfigureSerialProtocolsDialog::Selected(int id) const {
    auto* list = Control<NLX_ComboBoxEnum>(id);
    return list != nullptr && list->GetCurSel() >= 0 ? list->GetSelectedValue() : -1;
}

uint32_t NLX_ConfigureSerialProtocolsDialog::Address() const {
    return NLX_UnsignedOfText(GetControlText(kAddress));
}

// One rule after every change: a protocol change looks at the address too.
void NLX_ConfigureSerialProtocolsDialog::ApplyRules() {
    // Tests the selected row and not its value, because "None" has the value -1 and still counts
    // as a choice.
    auto chosen = [this](int id) {
        auto* list = Control<NLX_ComboBoxEnum>(id);
        return list != nullptr && list->GetCurSel() >= 0;
    };
    // Addresses 1 and 16383 are accepted; 0 and 16384 disable OK.
    const uint32_t address = Address();
    EnableControl(NLX_IDOK, chosen(kProtocol) && chosen(kBaud) && chosen(kMode) && address >= 1 &&
                                address <= kMaxAddress);
    // Responses can be chosen just for pass-through, value 13, on a device that is not model 10.
    EnableControl(kExpectResponse,
                  m_device != nullptr && !IsModel10() && Selected(kProtocol) == kPassThrough);
}

bool NLX_ConfigureSerialProtocolsDialog::OnCommand(int id, int code) {
    const bool list =
        (id == kProtocol || id == kBaud || id == kMode) && code == ui::code::kComboSelChange;
    // Other commands, OK and Cancel among them, go to the base class.
    if (list || (id == kAddress && code == ui::code::kEditChange)) {
        ApplyRules();
        return true;
    }
    return ui::Dialog::OnCommand(id, code);
}

intptr_t NLX_ConfigureSerialProtocolsDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    if (id == kTestLink && (code == ui::code::kClick || code == ui::code::kReturn)) {
        TestSettings();
        return 0;
    }
    return ui::Dialog::OnNotify(id, code, record);
}

// Sends what the controls show now, without touching values, so a later Cancel still leaves values
// as they were filled.
void NLX_ConfigureSerialProtocolsDialog::TestSettings() {
    if (m_device == nullptr)
        return;
    NLX_Camera::SerialSettings settings;
    settings.protocol = Selected(kProtocol);
    settings.baudRate = Selected(kBaud);
    settings.mode = Selected(kMode);
    // The link does not depend on OK being enabled, so the address may be out of range here and is
    // clamped first.
    settings.multiDropId = static_cast<int32_t>(std::clamp<uint32_t>(Address(), 1, kMaxAddress));
    auto* expect = Control<ui::CheckBox>(kExpectResponse);
    settings.expectResponse = expect != nullptr && expect->GetCheck() == ui::kChecked;
    auto* box = Control<ui::CheckBox>(kTerminators);
    // The test takes one state for both directions: an indeterminate box counts as on, and so does
    // a missing one.
    const int state = box != nullptr ? box->GetCheck() : ui::kIndeterminate;
    const uint8_t on = state == ui::kIndeterminate || state == ui::kChecked ? 1 : 0;
    settings.receiveTermination = on;
    settings.transmitTermination = on;
    m_device->TestApplySerialSettings(settings);
}

void NLX_ConfigureSerialProtocolsDialog::OnOK() {
    values.protocol = Selected(kProtocol);
    // The cast relies on ApplyRules keeping OK disabled while no baud row is selected; the -1 of
    // an empty list would turn into 4294967295.
    values.baudRate = static_cast<uint32_t>(Selected(kBaud));
    values.mode = Selected(kMode);
    values.cameraAddress = std::clamp<uint32_t>(Address(), 1, kMaxAddress);
    auto* expect = Control<ui::CheckBox>(kExpectResponse);
    values.expectResponse = expect != nullptr && expect->GetCheck() == ui::kChecked;
    auto* box = Control<ui::CheckBox>(kTerminators);
    // An indeterminate box leaves both flags alone, so a device with rx on and tx off keeps that
    // difference through OK. A definite state sets both flags alike.
    if (box != nullptr && box->GetCheck() != ui::kIndeterminate) {
        values.rxTerm = box->GetCheck() == ui::kChecked;
        values.txTerm = values.rxTerm;
    }
    EndDialog(NLX_IDOK);
}

bool NLX_ConfigureSerialProtocolsDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(L"dialog_serialprotocols.htm");
}

// Without device properties the values keep what they held, which for a new struct are its
// defaults.
void NLX_FillSerialProtocols(const NLX_Camera& camera, NLX_SerialProtocols& values) {
    const NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    if (properties == nullptr)
        return;
    values.protocol = static_cast<int32_t>(properties->GetSerialProtocol());
    values.baudRate = properties->GetSerialBaudRate();
    values.mode = properties->GetSerialMode();
    values.rxTerm = properties->GetSerialRxTerm();
    values.txTerm = properties->GetSerialTxTerm();
    values.expectResponse = properties->GetSerialExpectResponse();
    values.cameraAddress = properties->GetMultiDropId();
}

void NLX_WriteSerialProtocols(const NLX_SerialProtocols& values, NLX_Camera& camera) {
    // These two setters come before the check for properties, so protocol and baud rate are passed
    // on even when the rest cannot be written.
    NLX_CameraPropertySetters& setters = camera.GetPropertySetters();
    setters.SetSerialProtocol(static_cast<NLX_eMessageProtocol>(values.protocol));
    setters.SetSerialBaud(values.baudRate);
    NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    if (properties == nullptr)
        return;
    properties->SetSerialMode(values.mode);
    properties->SetSerialRxTerm(values.rxTerm);
    properties->SetSerialTxTerm(values.txTerm);
    properties->SetSerialExpectResponse(values.expectResponse);
    properties->SetMultiDropId(values.cameraAddress);
}

int NLX_RunSerialProtocolsDialog(NLX_Camera& camera, QWidget* parent) {
    if (camera.GetDeviceProperties() == nullptr)
        return NLX_IDCANCEL;
    NLX_ConfigureSerialProtocolsDialog dialog(&camera, parent);
    // The fill belongs between construction and DoModal, because OnInitDialog loads the controls
    // from values. After Cancel the edited copy goes away with the dialog and nothing is written
    // back.
    NLX_FillSerialProtocols(camera, dialog.values);
    const int result = dialog.DoModal();
    if (result == NLX_IDOK)
        NLX_WriteSerialProtocols(dialog.values, camera);
    return result;
}
