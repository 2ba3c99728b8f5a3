/*
 * Lets an operator prepare a camera for burn-in: move and zoom it, use its presets, choose serial
 * and label settings, and save or load numbered station files. Loading a station spans several
 * events: the click keeps the file's path and starts a software installation, a file-state event
 * marks the end of the transfer in m_installFinished, and the later open event runs the restore
 * test. The "Finish Camera" script waits for that same open event through m_finishPending, then
 * restarts the video. The panel's choices live in the shared settings, read in OnInitDialog and
 * written back on changes or when the model detaches.
 */
#include "quendrel/panels/BurnInPresetsDialog.h"

#include <QKeyEvent>
#include <algorithm>
#include <climits>

#include "camera/Camera.h"
#include "camera/CameraTypes.h"
#include "comms/MessageFactory.h"
#include "core/FilePath.h"
#include "core/Format.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ToolBar.h"
#include "quendrel/panels/PanTiltDialog.h"
#include "quendrel/shell/DeveloperTests.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ComponentHost.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "quendrel/uiframework/ZoomButton.h"
#include "video-pipeline/VideoDevice.h"

namespace {

using B = NLX_BurnInPresetsDialog;
using ui::ControlKind;

constexpr int32_t kFeatureSerialSettings = 12;
constexpr int32_t kZoomAxis = 2;
constexpr int32_t kCommandStop = 1;
constexpr int32_t kCommandMoveAtSpeed = 4;
constexpr int32_t kResetType = 2;
constexpr int32_t kReservationKinds[] = {8};
constexpr int32_t kOpenStateRead = 6;
constexpr int32_t kTransferStateUdpTest = 1;
constexpr int32_t kTransferStateComplete = 10;
constexpr int32_t kDirectionToDevice = 1;
constexpr int32_t kKvxPort = 53935;
// These two values serve both the label setters in OnIdLines and the second parameter of the
// station restore test, so both paths must keep the same meaning.
constexpr int32_t kLabelShown = 3;
constexpr int32_t kLabelHidden = 2;

// Strings.
constexpr int32_t kPresetName = 217;
constexpr int32_t kAppTitle = 57344;
constexpr int32_t kUdpFailure = 412;
constexpr int32_t kDownloadError = 413;
constexpr int32_t kCommitFailed = 427;
constexpr int32_t kReadError = 429;
constexpr int32_t kLowRedundancy = 450;
// Statuses from 1000 to 1010 inclusive are reported as commit failures. 1003 lies inside that
// range but has a message of its own, so ShowFileStateError has to single it out.
constexpr NLX_Status kFirstCommitStatus = 1000;
constexpr NLX_Status kLastCommitStatus = 1010;
constexpr NLX_Status kLowRedundancyStatus = 1003;

constexpr ui::ControlTemplate kControls[] = {
    {B::kZoomWide, ControlKind::StaticText, L"", 0, 0, 0},
    {B::kZoomTele, ControlKind::StaticText, L"", 0, 0, 0},
    {B::kPad, ControlKind::StaticText, L"Pan/Tilt", 0, 0, 0},
    {B::kPresets, ControlKind::DropList, L"", 0, 0, 1},
    {B::kGoToPreset, ControlKind::PushButton, L"&Go To Preset", 0, 0, 2},
    {B::kSavePreset, ControlKind::PushButton, L"&Save Preset", 0, 0, 2},
    {B::kCountLabel, ControlKind::StaticText, L"Station &Count:", 0, 0, 3},
    {B::kCount, ControlKind::Edit, L"", ui::style::kNumber, 0, 3},
    {B::kEditing, ControlKind::CheckBox, L"Enable Station Location &Editing", 0, 0, 4},
    {B::kAnalogSerial, ControlKind::CheckBox, L"Enable Analog/Serial Control", 0, 0, 5},
    {B::kSerialSettings, ControlKind::DropList, L"", 0, 0, 6},
    {B::kIdLines, ControlKind::CheckBox, L"Enable ID Line/Az/El Display", 0, 0, 7},
    {B::kDefaultTour, ControlKind::PushButton, L"Start Default &Tour", 0, 0, 8},
    {B::kMotorPower, ControlKind::PushButton, L"Toggle &Motor Power", 0, 0, 8},
    {B::kFinishCamera, ControlKind::PushButton, L"F&inish Camera", 0, 0, 9},
};
const ui::DialogTemplate kTemplate{L"Burn In Setup", kControls};

// Holds the id of each control in kControls. OnInitDialog leaves the whole panel disabled and
// UpdateDeviceControls enables what is listed here, so a control added to the template needs an
// entry here too. Station buttons are made at run time and handled separately.
constexpr int kDeviceControls[] = {
    B::kCountLabel,   B::kCount,   B::kEditing,      B::kDefaultTour,    B::kMotorPower,
    B::kFinishCamera, B::kPad,     B::kZoomTele,     B::kZoomWide,       B::kGoToPreset,
    B::kSavePreset,   B::kPresets, B::kAnalogSerial, B::kSerialSettings, B::kIdLines};

// A row's index doubles as its item value in the serial list. Row 0, with protocol -1 and baud 0,
// stands for "Serial Disabled".
struct SerialRow {
    int32_t protocol;
    int32_t baud;
};
// "Use Existing Serial Settings" has no row.
constexpr SerialRow kSerialRows[] = {
    {-1, 0},
    {NLX_PROTOCOL_COHU, 9600},
    {NLX_PROTOCOL_PELCO_D, 2400},
    {NLX_PROTOCOL_FAST, 9600},
};
// Lies outside the row indices on purpose, so that the range check in ApplySerialSettings turns it
// into "leave the serial settings as they are".
constexpr int32_t kUseExisting = -1;

// May be null; callers test the result and fall back to defaults or skip the store.
NLX_SettingsQuendrel* Settings() {
    return NLX_SettingsQuendrel::Instance();
}

// A missing control counts as unchecked, and so does any check state other than 1.
bool IsChecked(const ui::Window& window, int id) {
    auto* box = window.Control<ui::CheckBox>(id);
    return box != nullptr && box->GetCheck() == 1;
}

std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

int ShowBox(const std::wstring& text, uint32_t style) {
    return ui::GetMessageBoxes().Show(text, Text(kAppTitle), style);
}

}  // namespace

// Enter on the preset list goes to the preset and goes no further.
class NLX_BurnInPresetsDialog::EnterKey : public QObject {
  public:
    // The panel owns the filter through m_enterKey, so the reference stays valid for as long as
    // the filter exists.
    explicit EnterKey(NLX_BurnInPresetsDialog& panel) : m_panel(panel) {}

  protected:
    // Returning true keeps Qt from handing the key to the list. That also happens when there is no
    // controller, so Enter is then swallowed without effect. Qt reports the main key as Key_Return
    // and the keypad's as Key_Enter, hence the two tests.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        if (NLX_ModelController* controller = m_panel.GetController())
            controller->GoToSelectedPreset();
        return true;
    }

  private:
    NLX_BurnInPresetsDialog& m_panel;
};

NLX_BurnInPresetsDialog::NLX_BurnInPresetsDialog(QWidget* parent)
    : NLX_ModelViewDialog(kTemplate, parent) {}

// Defined here, after EnterKey's full definition, because destroying the filter held by m_enterKey
// needs the complete type.
NLX_BurnInPresetsDialog::~NLX_BurnInPresetsDialog() = default;

// Null while no model is attached or the model has no camera; callers have to test it.
NLX_Camera* NLX_BurnInPresetsDialog::Device() const {
    return GetModel() != nullptr ? GetModel()->GetCamera() : nullptr;
}

// The station number is one-based: station 3 gives Station3.txt in the application data folder.
// Recording and restoring both take their path from here, which is what pairs "Save 3" with "Load
// 3".
std::wstring NLX_BurnInPresetsDialog::StationFilePath(uint32_t station) {
    NLX_FilePath path;
    path.SetToFolder(NLX_FOLDER_APP_DATA);
    path.AppendFileName(NLX_Format(L"Station%u.txt", station));
    return path;
}

// Fills the controls from the settings before any model is needed, then disables them.
// UpdateDeviceControls enables them once a device is there.
bool NLX_BurnInPresetsDialog::OnInitDialog() {
    NLX_ModelViewDialog::OnInitDialog();
    m_designHeight = GetDesignSize().height();
    NLX_AttachControl<NLX_ComboBoxEnum>(*this, kSerialSettings, false);
    // The zoom buttons keep their top left corner but become squares two pixels larger than a
    // tool-bar image, whatever size the template gave them.
    for (const auto& [id, bitmap] : {std::pair{kZoomWide, NLX_RESOURCE_BITMAP_ZOOM_OUT},
                                     std::pair{kZoomTele, NLX_RESOURCE_BITMAP_ZOOM_IN}}) {
        auto* button = NLX_AttachControl<NLX_ZoomButton>(*this, id);
        button->SetImage(bitmap, true);
        const QRect r = ControlRect(id);
        MoveControl(id, QRect(r.topLeft(),
                              QSize(ui::ToolBar::kImageSize + 2, ui::ToolBar::kImageSize + 2)));
    }
    if (auto* pad = NLX_AttachControl<NLX_PanTiltWindow>(*this, kPad))
        pad->SetArea(QRect(QPoint(0, 0), pad->size()));
    if (QWidget* presets = GetControl(kPresets)) {
        m_enterKey = std::make_unique<EnterKey>(*this);
        presets->installEventFilter(m_enterKey.get());
    }

    const NLX_SettingsQuendrel* settings = Settings();
    // The stored count is clamped before the cast to unsigned, as a negative value would otherwise
    // turn into a huge number of buttons.
    m_stationCount = settings != nullptr ? static_cast<uint32_t>(std::clamp<int32_t>(
                                               settings->burnInStationCount.value, 0, kMaxStations))
                                         : 0;
    // Setting the count text can raise an edit change. Without this flag OnCommand would take it
    // for typing, save the settings and rebuild the buttons in the middle of the fill.
    m_filling = true;
    SetControlText(kCount, std::to_wstring(m_stationCount));
    if (auto* box = Control<ui::CheckBox>(kAnalogSerial))
        box->SetCheck(settings != nullptr && settings->burnInEnableAnalogSerial.value != 0 ? 1 : 0);
    // Without settings this box starts checked, while the analog/serial box above starts
    // unchecked.
    if (auto* box = Control<ui::CheckBox>(kIdLines))
        box->SetCheck(settings == nullptr || settings->burnInEnableIdLinesAzEl.value != 0 ? 1 : 0);
    if (auto* serial = Control<NLX_ComboBoxEnum>(kSerialSettings)) {
        serial->AddItem(L"Use Existing Serial Settings", kUseExisting);
        serial->AddItem(L"Serial Disabled", 0);
        for (int32_t row = 1; row < static_cast<int32_t>(std::size(kSerialRows)); ++row)
            serial->AddItem(NLX_Format(L"%S/%d", NLX_MessageProtocolText(kSerialRows[row].protocol),
                                       kSerialRows[row].baud),
                            row);
        // List positions run one ahead of the rows, because "Use Existing Serial Settings" sits at
        // position 0. A stored protocol of -1 with baud 0 matches row 0 and selects position 1,
        // "Serial Disabled". A pair that matches no row leaves position 0 selected.
        int selected = 0;
        if (settings != nullptr && settings->burnInSerialUseExisting.value == 0)
            for (int32_t row = 0; row < static_cast<int32_t>(std::size(kSerialRows)); ++row)
                if (kSerialRows[row].protocol == settings->burnInSerialProtocol.value &&
                    kSerialRows[row].baud == settings->burnInSerialBaud.value)
                    selected = row + 1;
        serial->SetCurSel(selected);
    }
    m_filling = false;
    CreateStationButtons();
    EnableAllControls(false);
    return true;
}

void NLX_BurnInPresetsDialog::GetMinimumSize(int& width, int& height) {
    width = GetDesignSize().width();
    height = m_designHeight;
}

// Minimum and maximum height are the same, so the height is fixed at what LayoutStationButtons
// last worked out; only the width can grow.
void NLX_BurnInPresetsDialog::GetMaximumSize(int& width, int& height) {
    width = INT_MAX;
    height = m_designHeight;
}

void NLX_BurnInPresetsDialog::resizeEvent(QResizeEvent* event) {
    NLX_ModelViewDialog::resizeEvent(event);
    // A resize can arrive before the template's controls exist, and the station layout is measured
    // from the "Finish Camera" button.
    if (GetControl(kFinishCamera) != nullptr)
        LayoutStationButtons();
}

// ---- the stations

void NLX_BurnInPresetsDialog::CreateStationButtons() {
    const bool editing = IsChecked(*this, kEditing);
    // Destroys the old buttons, so this must not run from a station button's own click. The vector
    // owns the buttons although they also have a Qt parent; a destroyed child leaves its parent's
    // list, so it is not deleted twice.
    m_stations.clear();
    for (uint32_t n = 1; n <= m_stationCount; ++n) {
        const std::wstring caption =
            editing ? NLX_Format(L"Save %u", n) : NLX_Format(L"Load %u", n);
        // The control id is kCountLabel plus the one-based station number. OnCommand subtracts
        // kCountLabel again to find the station.
        auto button = std::make_unique<ui::PushButton>(this, kCountLabel + static_cast<int>(n),
                                                       QString::fromStdWString(caption), this);
        button->setFont(font());
        button->setFocusPolicy(Qt::StrongFocus);
        button->setEnabled(Device() != nullptr);
        button->show();
        m_stations.push_back(std::move(button));
    }
    LayoutStationButtons();
}

// Lays the buttons out as squares in rows below "Finish Camera", sized from the count label. A
// label of 90 by 16 gives a gap of 8 and a side of 60. In a client width of 200 the cells start at
// x 8 and 76; the next would start at 144, and 8 + 144 + 60 = 212 reaches past 200, so it moves to
// a new row.
void NLX_BurnInPresetsDialog::LayoutStationButtons() {
    const QRect label = ControlRect(kCountLabel);
    const int g = label.height() / 2;
    const int side = label.width() * 2 / 3;
    const QRect finish = ControlRect(kFinishCamera);
    const int top = finish.y() + finish.height() + g;
    const int clientWidth = ClientRect().width();
    QRect cell(g, top, side, side);
    // With no stations the panel ends two gaps below "Finish Camera"; the loop raises this as rows
    // are added.
    int bottom = finish.y() + finish.height() + 2 * g;
    for (const std::unique_ptr<ui::PushButton>& button : m_stations) {
        button->setGeometry(cell);
        bottom = std::max(bottom, cell.y() + cell.height() + g);
        cell.translate(side + g, 0);
        if (g + cell.x() + cell.width() >= clientWidth)
            cell.moveTo(g, cell.y() + side + g);
    }
    // Stops the cycle of layout, relayout by the parent and resize: once the height no longer
    // changes, the parent is not asked again. The new height is stored before the request so that
    // a nested resize, and the size queries above, already see it.
    if (bottom == m_designHeight)
        return;
    m_designHeight = bottom;
    NLX_SendRelayoutToParent(*this);
}

// In editing mode this records the device's state to the station file and is done. Otherwise it
// starts an installation, and the station file is applied later by TakeStepAfterOpen.
NLX_Status NLX_BurnInPresetsDialog::OnStationButton(uint32_t station) {
    NLX_Camera* device = Device();
    NLX_ModelController* controller = GetController();
    if (device == nullptr || controller == nullptr)
        return NLX_STATUS_OK;
    // A reservation held by this panel is taken as an installation still running, and recording is
    // refused then as well as loading.
    if (GetReservation() != 0) {
        ShowBox(
            L"A station installation is already in progress.  Please wait until it is "
            L"complete and try again.",
            NLX_MB_OK | NLX_MB_ICONWARNING);
        return NLX_STATUS_INVALID_CALL;
    }
    const std::wstring path = StationFilePath(station);
    if (IsChecked(*this, kEditing)) {
        std::vector<NLX_Variant> parameters(1);
        parameters[0].SetUnicodeString(path);
        return NLX_RunDeveloperTest(device, kTestRecordStation, &parameters);
    }
    // The path is kept because the restore runs events later. Clearing m_installFinished drops a
    // mark left by an earlier transfer, which could otherwise trigger the restore before this
    // installation has ended.
    m_stationPath = path;
    m_stationIndex = station - 1;
    m_installFinished = 0;
    // Runs before the reset, since it reads the device's current serial values and saves the
    // choices to the settings. Passing false leaves out the immediate apply calls.
    ApplySerialSettings(*device, false);
    device->ResetSettings(kResetType);
    NLX_SoftwareInstallRequest request;
    request.UseBuiltInSoftware(false);
    request.SetOption(true);
    request.SetIncludeConfiguration(true);
    return controller->InstallSoftware(device, request, &GetModelView(), GetReservation());
}

// ---- the model's events

NLX_Status NLX_BurnInPresetsDialog::OnModelAttached(NLX_QuendrelModel* model) {
    // The base follows the device events already.
    NLX_Status status = NLX_ModelViewDialog::OnModelAttached(model);
    // The file events are followed only if the base attached successfully, which is why
    // OnModelDetached asks IsAttached before removing the sink. The reservation and the control
    // update below run whatever the status.
    if (status == NLX_STATUS_OK)
        status = model->GetFileEventSource().AddSink(&GetModelView());
    NLX_FileTransferRecord record;
    ReserveDevice(kReservationKinds, record);
    UpdateDeviceControls(Device());
    return status;
}

NLX_Status NLX_BurnInPresetsDialog::OnModelDetached(NLX_QuendrelModel* model) {
    NLX_Status status = NLX_ModelViewDialog::OnModelDetached(model);
    if (model->GetFileEventSource().IsAttached(&GetModelView()))
        status = model->GetFileEventSource().RemoveSink(&GetModelView());
    // The ID line box is not stored when it is clicked, so its last state reaches the settings
    // here at the latest.
    StoreChecks();
    if (NLX_SettingsQuendrel* settings = Settings())
        settings->Save();
    return status;
}

NLX_Status NLX_BurnInPresetsDialog::OnSettingEvent(NLX_ModelSettingEvent& event) {
    if (event.setting == NLX_MODEL_SETTING_SELECTION)
        UpdateDeviceControls(Device());
    return NLX_STATUS_OK;
}

NLX_Status NLX_BurnInPresetsDialog::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    NLX_Camera* device = Device();
    if (device == nullptr || event.camera != device)
        return NLX_STATUS_OK;
    // Code 24 refills the list and keeps the selected position; code 25 moves the selection to the
    // preset the controller reports for this device.
    if (event.code == 24) {
        FillPresetList(*device, true);
    } else if (event.code == 25 && GetController() != nullptr) {
        int32_t preset = 0;
        if (GetController()->GetSelectedPreset(device, preset) == NLX_STATUS_OK)
            if (auto* list = Control<ui::ComboBox>(kPresets))
                list->SetCurSel(preset);
    }
    return NLX_STATUS_OK;
}

// A null device empties the preset list, takes the camera away from the pad and disables the
// controls. With a device the list is filled and starts at its first preset.
void NLX_BurnInPresetsDialog::UpdateDeviceControls(NLX_Camera* device) {
    const bool open = device != nullptr;
    if (open)
        FillPresetList(*device, false);
    else if (auto* list = Control<ui::ComboBox>(kPresets))
        list->ResetContent();
    if (auto* pad = Control<NLX_PanTiltWindow>(kPad))
        pad->SetCamera(device);
    for (int id : kDeviceControls) EnableControlById(id, open);
    for (const std::unique_ptr<ui::PushButton>& button : m_stations)
        EnableControl(button.get(), open);
}

void NLX_BurnInPresetsDialog::FillPresetList(NLX_Camera& device, bool keepSelection) {
    auto* list = Control<ui::ComboBox>(kPresets);
    if (list == nullptr)
        return;
    // Read before ResetContent, which drops the selection along with the items.
    const int selected = list->GetCurSel();
    list->ResetContent();
    const uint32_t count = device.GetPresetCount();
    for (uint32_t i = 0; i < count; ++i) {
        std::wstring name = device.GetPresetName(i);
        // An unnamed preset gets a numbered text counted from one, so index 0 shows as preset 1.
        if (name.empty())
            name = NLX_FormatStringResource(kPresetName, static_cast<int32_t>(i + 1));
        list->AddString(name);
    }
    list->SetCurSel(keepSelection ? selected : 0);
}

// Events under this panel's own reservation can show an error and end the transfer. Those of other
// transfers skip that block and only pass their progress on to the controller.
NLX_Status NLX_BurnInPresetsDialog::OnCameraFileStateEvent(NLX_ModelCameraFileStateEvent& event) {
    NLX_ModelController* controller = GetController();
    NLX_Camera* device = event.camera;
    if (controller == nullptr || device == nullptr || GetModel() == nullptr)
        return NLX_STATUS_OK;
    if (controller->IsReservationValid(device, GetReservation())) {
        if (event.status != NLX_STATUS_OK)
            ShowFileStateError(event, *device);
        // A failed status ends the transfer just as the complete state does; anything else is
        // progress. The controller is told with the reservation still in hand, and
        // m_installFinished makes the next open event act.
        if (event.status != NLX_STATUS_OK || event.state == kTransferStateComplete) {
            controller->OnFileTransferState(device, event.status, &GetModelView(),
                                            GetReservation());
            m_installFinished = 1;
        }
    }
    controller->UpdateFileTransferState(device, event.status, event.state,
                                        static_cast<int32_t>(event.progress1), event.progress2);
    return NLX_STATUS_OK;
}

// Relies on the caller having checked that a model exists. Shows nothing if the model has no
// record of the device.
void NLX_BurnInPresetsDialog::ShowFileStateError(const NLX_ModelCameraFileStateEvent& event,
                                                 NLX_Camera& device) {
    NLX_DeviceRecord* record = nullptr;
    if (GetModel()->GetDeviceRecord(&device, record) != NLX_STATUS_OK)
        return;
    // Chosen by the transfer's direction: a station install goes to the device.
    int32_t message =
        record->transfer.direction == kDirectionToDevice ? kDownloadError : kReadError;
    std::wstring inner;
    bool hasInner = true;
    // The order of the tests matters: a failure in the UDP test state is explained by the port,
    // whatever its status. After that, status 1004 gives the commit message with its status text
    // inside, 1003 gives the low redundancy message alone, and 999 keeps the message chosen by
    // direction.
    if (event.state == kTransferStateUdpTest)
        inner = NLX_FormatStringResource(kUdpFailure, kKvxPort);
    else if (event.status < kFirstCommitStatus || event.status > kLastCommitStatus)
        inner = NLX_GetStatusText(event.status);
    else if (event.status == kLowRedundancyStatus) {
        message = kLowRedundancy;
        hasInner = false;
    } else {
        message = kCommitFailed;
        inner = NLX_GetStatusText(event.status);
    }
    ShowBox(hasInner ? NLX_FormatStringResource(message, inner) : Text(message),
            NLX_MB_OK | NLX_MB_ICONERROR);
}

NLX_Status NLX_BurnInPresetsDialog::OnCameraOpenEvent(NLX_ModelCameraOpenEvent& event) {
    if (event.state != kOpenStateRead || event.camera == nullptr || event.camera != Device())
        return NLX_STATUS_OK;
    TakeStepAfterOpen(*event.camera);
    return NLX_STATUS_OK;
}

// The device has read its state again after a station install or the
// "Finish Camera" script.
void NLX_BurnInPresetsDialog::TakeStepAfterOpen(NLX_Camera& device) {
    // A finished installation comes first, and a pending "Finish Camera" is then dropped without a
    // video restart. Both marks are cleared here, so later open events of the device do not repeat
    // the step.
    if (m_installFinished != 0) {
        m_installFinished = 0;
        std::vector<NLX_Variant> parameters(2);
        parameters[0].SetUnicodeString(m_stationPath);
        parameters[1] = NLX_Variant(IsChecked(*this, kIdLines) ? kLabelShown : kLabelHidden);
        NLX_RunDeveloperTest(&device, kTestRestoreStation, &parameters);
    } else if (m_finishPending != 0 && GetController() != nullptr) {
        GetController()->RestartVideo(&device);
    }
    m_finishPending = 0;
}

// ---- the controls

void NLX_BurnInPresetsDialog::StoreChecks() {
    // Changes the values in memory only; the callers save them.
    NLX_SettingsQuendrel* settings = Settings();
    if (settings == nullptr)
        return;
    settings->burnInEnableAnalogSerial.value = IsChecked(*this, kAnalogSerial) ? 1 : 0;
    settings->burnInEnableIdLinesAzEl.value = IsChecked(*this, kIdLines) ? 1 : 0;
}

// Starts from the device's present serial values, replaces them according to the two controls,
// stores the result and hands it to the device. For example, with analog/serial checked and the
// 2400 baud row chosen, the Pelco D protocol and 2400 are stored. Unchecked, a device that
// supports the feature gets -1 and 0 instead, which the next OnInitDialog shows as "Serial
// Disabled".
void NLX_BurnInPresetsDialog::ApplySerialSettings(NLX_Camera& device, bool applyNow) {
    NLX_Camera::SerialSettings serial;
    NLX_DevicePropertiesVideoDisplay* display = nullptr;
    if (NLX_DeviceProperties* properties = device.GetDeviceProperties()) {
        // The lock is held while the values are copied, so that they form one consistent set.
        // Without device properties the structure keeps its initial values.
        NLX_LockObject hold(properties->GetLock());
        serial.protocol = properties->GetSerialProtocol();
        serial.baudRate = static_cast<int32_t>(properties->GetSerialBaudRate());
        serial.mode = properties->GetSerialMode();
        serial.receiveTermination = properties->GetSerialRxTerm() ? 1 : 0;
        serial.transmitTermination = properties->GetSerialTxTerm() ? 1 : 0;
        serial.expectResponse = properties->GetSerialExpectResponse() ? 1 : 0;
        serial.multiDropId = static_cast<int32_t>(properties->GetMultiDropId());
        if (NLX_DevicePropertiesVideo* video = device.GetVideoProperties())
            display = video->GetDisplay();
    }
    StoreChecks();
    NLX_SettingsQuendrel* settings = Settings();
    const int32_t row = Control<NLX_ComboBoxEnum>(kSerialSettings) != nullptr
                            ? Control<NLX_ComboBoxEnum>(kSerialSettings)->GetSelectedValue()
                            : kUseExisting;
    const bool useRow = row >= 0 && row < static_cast<int32_t>(std::size(kSerialRows));
    // A chosen row is stored in the settings even if the device lacks the feature, but the
    // device's own serial settings are touched only when it has it.
    const bool takesEffect = useRow && device.IsFeatureSupported(kFeatureSerialSettings);
    if (settings != nullptr)
        settings->burnInSerialUseExisting.value = useRow ? 0 : 1;
    if (IsChecked(*this, kAnalogSerial)) {
        if (display != nullptr)
            device.SetVideoOutputEnabled(*display, true);
        if (useRow) {
            serial.protocol = kSerialRows[row].protocol;
            serial.baudRate = kSerialRows[row].baud;
        }
    } else {
        if (display != nullptr)
            device.SetVideoOutputEnabled(*display, false);
        if (takesEffect) {
            serial.protocol = -1;
            serial.baudRate = 0;
        }
    }
    if (settings != nullptr) {
        settings->burnInSerialBaud.value = serial.baudRate;
        settings->burnInSerialProtocol.value = serial.protocol;
        settings->Save();
    }
    if (takesEffect) {
        device.GetPropertySetters().SetSerialBaud(static_cast<uint32_t>(serial.baudRate));
        device.GetPropertySetters().SetSerialProtocol(
            static_cast<NLX_eMessageProtocol>(serial.protocol));
    }
    // The station load stops here, with the values set but not applied, because an installation
    // follows directly. A change made in the controls goes on and takes effect at once.
    if (!applyNow)
        return;
    device.ApplyVideoOutputSettings();
    if (takesEffect)
        device.TestApplySerialSettings(serial);
}

void NLX_BurnInPresetsDialog::OnCountChanged() {
    const std::wstring text = GetControlText(kCount);
    uint32_t count = 0;
    // Reads leading digits and stops at the first other character: "3a7" gives 3 and an empty
    // field 0. Limiting the count after each digit keeps a long number from overflowing. The text
    // itself stays as typed.
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        count = std::min<uint32_t>(count * 10 + static_cast<uint32_t>(c - L'0'), kMaxStations);
    }
    m_stationCount = count;
    if (NLX_SettingsQuendrel* settings = Settings()) {
        settings->burnInStationCount.value = static_cast<int32_t>(count);
        settings->Save();
    }
    CreateStationButtons();
}

void NLX_BurnInPresetsDialog::OnIdLines(NLX_Camera& device) {
    // Both ID lines are switched off whichever way the box is set; the box decides only about the
    // four labels.
    device.SetIdLineEnable(0, 0);
    device.SetIdLineEnable(1, 0);
    const int32_t label = IsChecked(*this, kIdLines) ? kLabelShown : kLabelHidden;
    device.SetCompassLabel(label);
    device.SetPositionLabel(label);
    device.SetPresetLabel(label);
    device.SetZoneSectorLabel(label);
}

void NLX_BurnInPresetsDialog::FinishCamera() {
    NLX_QuendrelModel* model = GetModel();
    NLX_ModelController* controller = GetController();
    if (model == nullptr || controller == nullptr || Device() == nullptr)
        return;
    // The scripts are loaded before the search so that the index found belongs to the list
    // RunMenuScript will use. A negative index means there is no such script.
    model->LoadBurnInScripts();
    const int32_t index = model->FindBurnInScript(L"Finish Camera");
    if (index < 0) {
        ShowBox(
            L"A script file named \"Finish Camera.txt\" could not be found in the "
            L"BurnInScripts folder.",
            NLX_MB_OK);
        return;
    }
    // Set before the script starts, so that an open event raised while it runs already finds the
    // mark.
    m_finishPending = 1;
    controller->RunMenuScript(index);
}

// Returns true for the panel's own controls even when nothing was done, for instance without a
// device, so the base class sees only ids that are not handled here.
bool NLX_BurnInPresetsDialog::OnCommand(int id, int code) {
    if (id == kCount) {
        if (code == ui::code::kEditChange && !m_filling)
            OnCountChanged();
        return true;
    }
    if (id == kEditing) {
        // Rebuilding the buttons is how their captions change between "Load" and "Save".
        if (code == ui::code::kClicked)
            CreateStationButtons();
        return true;
    }
    NLX_Camera* device = Device();
    NLX_ModelController* controller = GetController();
    const bool clicked = code == ui::code::kClicked;
    switch (id) {
        case kPresets:
            if (code == ui::code::kComboSelChange && device != nullptr && controller != nullptr)
                controller->SetSelectedPreset(device, Control<ui::ComboBox>(kPresets)->GetCurSel(),
                                              &GetModelView());
            return true;
        case kGoToPreset:
            if (clicked && controller != nullptr)
                controller->GoToSelectedPreset();
            return true;
        case kSavePreset:
            if (clicked && controller != nullptr)
                controller->SaveSelectedPreset();
            return true;
        case kAnalogSerial:
        case kSerialSettings:
            // The check box reports a click and the list a selection change, so the code to wait
            // for depends on the id. m_filling keeps the initial fill from reaching the device.
            if ((id == kAnalogSerial ? clicked : code == ui::code::kComboSelChange) &&
                device != nullptr && !m_filling)
                ApplySerialSettings(*device, true);
            return true;
        case kIdLines:
            if (clicked && device != nullptr)
                OnIdLines(*device);
            return true;
        case kDefaultTour:
            if (clicked && device != nullptr)
                NLX_RunDeveloperTest(device, kTestDefaultTour, nullptr);
            return true;
        case kMotorPower:
            if (clicked && device != nullptr)
                device->ToggleMotorPower();
            return true;
        case kFinishCamera:
            if (clicked)
                FinishCamera();
            return true;
        default:
            break;
    }
    if (id >= kFirstStation && id < kFirstStation + static_cast<int>(kMaxStations)) {
        if (clicked)
            OnStationButton(static_cast<uint32_t>(id - kCountLabel));
        return true;
    }
    return NLX_ModelViewDialog::OnCommand(id, code);
}

intptr_t NLX_BurnInPresetsDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    if (id != kZoomTele && id != kZoomWide)
        return NLX_ModelViewDialog::OnNotify(id, code, record);
    NLX_Camera* device = Device();
    if (device == nullptr)
        return 0;
    // The first private code starts the zoom and the second stops it. Both buttons use the default
    // speed and differ in sign: a default of 20 moves at 20 for tele and -20 for wide.
    if (code == ui::code::kPrivate1) {
        const int32_t speed = device->GetZoomSpeedDefault();
        device->SetAxisCommand(kZoomAxis, kCommandMoveAtSpeed, id == kZoomTele ? speed : -speed, 0);
    } else if (code == ui::code::kPrivate2) {
        device->SetAxisCommand(kZoomAxis, kCommandStop, 0, 0);
    }
    return 0;
}
