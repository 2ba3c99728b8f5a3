/*
 * Lets the user edit a working copy of one action list: its name, and actions that are added,
 * changed or deleted. SetActionList fills the copy before the dialog runs, OnInitDialog makes one
 * list box row per action, and the caller reads the copy back after OK. Row n of the list box
 * stands for action n of m_list, so code that changes one must change the other at the same
 * position. Menu commands reach the Add methods through the command map, and those end in
 * AppendAction; edits change the action in place and end in RenewItem.
 */
#include "quendrel/dialogs/tasks/EditActionListDialog.h"

#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <algorithm>
#include <new>

#include "camera/Camera.h"
#include "comms/User.h"
#include "core/Log.h"
#include "core/SettingsQuendrel.h"
#include "deviceprops/CameraActionVideoProcessor.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Notify.h"
#include "quendrel/dialogs/tasks/EditExposureDialog.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorParamsDialog.h"
#include "quendrel/dialogs/tasks/EditWhiteBalanceDialog.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/shell/EnterTextDialog.h"
#include "quendrel/shell/WindowPlacement.h"

namespace {

using Editor = NLX_EditActionListDialog;
using ui::ControlKind;
using ui::MenuTemplate;

// The number prompts' captions and texts.
constexpr int32_t kPresetCaption = 630;
constexpr int32_t kPresetPrompt = 631;
constexpr int32_t kTourCaption = 632;
constexpr int32_t kTourPrompt = 633;

constexpr ui::ControlTemplate kControls[] = {
    {1371, ControlKind::StaticText, L"&Name:", 0, 0, 0},
    {Editor::kName, ControlKind::Edit, L"", 0, 0, 0},
    {1364, ControlKind::StaticText, L"A&ctions:", 0, 0, 1},
    {Editor::kList, ControlKind::ListBox, nullptr, 0, 0, 2},
    {Editor::kAdd, ControlKind::PushButton, L"&Add Action...", 0, 0, 3},
    {Editor::kEdit, ControlKind::PushButton, L"&Edit...", 0, 0, 3},
    {Editor::kDelete, ControlKind::PushButton, L"&Delete", 0, 0, 3},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 3},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 3},
};

constexpr ui::DialogTemplate kTemplate{L"Edit Action List", kControls, 300, 160};

// The order of the two popups matters: TrackActionMenu picks popup 0 by position, and the
// scheduled tasks dialog uses popup 1. The plain numbers in the second popup equal the command
// constants of NLX_ConfigureTasksDialog, so a change there must be repeated here.
constexpr MenuTemplate kMenu[] = {
    {MenuTemplate::kPopup, 0, L"__DNT__ Action List"},
    {MenuTemplate::kItem, Editor::kAddGotoPreset, L"Go To &Preset..."},
    {MenuTemplate::kItem, Editor::kAddStartTour, L"Start &Tour..."},
    {MenuTemplate::kItem, Editor::kAddStopTour, L"Stop All T&ours"},
    {MenuTemplate::kItem, Editor::kAddWhiteBalance, L"Set &White Balance..."},
    {MenuTemplate::kItem, Editor::kAddExposure, L"Set &Exposure..."},
    {MenuTemplate::kItem, Editor::kAddVideoProcessor, L"Set &Video Processor Parameters..."},
    {MenuTemplate::kItem, Editor::kAddInitializePtz, L"&Initialize PTZ Positioning"},
    {MenuTemplate::kEnd, 0, nullptr},
    {MenuTemplate::kPopup, 0, L"__DNT__Task List"},
    {MenuTemplate::kItem, 33381, L"Toggle &Enabled"},
    {MenuTemplate::kSeparator, 0, nullptr},
    {MenuTemplate::kItem, 33377, L"&Triggers..."},
    {MenuTemplate::kItem, 33524, L"&Conditions..."},
    {MenuTemplate::kItem, 33379, L"&Actions..."},
    {MenuTemplate::kSeparator, 0, nullptr},
    {MenuTemplate::kItem, 33378, L"&Run Actions"},
    {MenuTemplate::kSeparator, 0, nullptr},
    {MenuTemplate::kItem, 33380, L"&Delete"},
    {MenuTemplate::kEnd, 0, nullptr},
};

// Each id must also stand in kControls. The name label and the name field share one row, so their
// factors of .5 go together.
constexpr struct {
    int id;
    const char* expression;
} kConstraints[] = {
    {1371, "CX[.5]"},
    {Editor::kName, "X[.5]+CX[.5]"},
    {1364, "CX"},
    {Editor::kList, "CX+CY"},
    {Editor::kAdd, "X+Y"},
    {Editor::kEdit, "X+Y"},
    {Editor::kDelete, "X+Y"},
    {NLX_IDOK, "X+Y"},
    {NLX_IDCANCEL, "X+Y"},
};

template <class T>
std::unique_ptr<T> NewAction() {
    // The nothrow form gives null when memory runs out, so callers test the result before using
    // it.
    return std::unique_ptr<T>(new (std::nothrow) T);
}

// The editor's record after OK.
template <class Dialog, class Params>
bool RunEditor(QWidget* parent, NLX_Camera* camera, Params& params) {
    Dialog editor(parent);
    editor.SetParams(camera, params);
    if (editor.DoModal() != NLX_IDOK)
        return false;
    // Read back only after OK; on Cancel the function has already returned false, and the caller
    // must then drop the edit.
    editor.GetParams(params);
    return true;
}

}  // namespace

// The span points at a table with static lifetime, so callers may keep it.
std::span<const ui::MenuTemplate> NLX_TasksMenu() {
    return kMenu;
}

// These ids arrive through the default branch of OnCommand. Stopping tours and initializing PTZ
// take no settings, so they go straight to AddPlain without a prompt or editor.
NLX_EditActionListDialog::NLX_EditActionListDialog(QWidget* parent)
    : ui::Dialog(kTemplate, parent) {
    m_commands.On(kAddGotoPreset, [this] { AddGotoPreset(); });
    m_commands.On(kAddStartTour, [this] { AddStartTour(); });
    m_commands.On(kAddStopTour, [this] { AddPlain<NLX_CameraActionStopTour>(); });
    m_commands.On(kAddWhiteBalance, [this] { AddWhiteBalance(); });
    m_commands.On(kAddExposure, [this] { AddExposure(); });
    m_commands.On(kAddVideoProcessor, [this] { AddVideoProcessor(); });
    m_commands.On(kAddInitializePtz, [this] { AddPlain<NLX_CameraActionInitializePtz>(); });
}

// Call this before the dialog runs: the rows and the name field are filled from these members only
// once, in OnInitDialog, and a later call would leave the rows out of step with m_list.
void NLX_EditActionListDialog::SetActionList(NLX_Camera* camera, const std::wstring& name,
                                             const NLX_CameraActionList& list) {
    m_camera = camera;
    m_name = name;
    m_list = list;
}

bool NLX_EditActionListDialog::OnInitDialog() {
    for (const auto& bound : kConstraints) {
        Geometry::CConstraint constraint;
        constraint.ParseConstraint(bound.expression);
        AddConstraint(bound.id, constraint, this);
    }
    SetControlText(kName, m_name);
    if (auto* list = Control<ui::ListBox>(kList)) {
        list->setUniformItemSizes(true);
        int index = 0;
        // Rows are inserted in list order without selecting, so the buttons are not updated for
        // each row; one row is selected and the buttons are set once afterwards.
        for (const auto& action : m_list) InsertActionText(*action, index++, false);
        if (list->GetCount() > 0)
            list->SetCurSel(0);
    }
    UpdateButtons();
    RestoreWindowRect();
    return ui::Dialog::OnInitDialog();
}

// Turns the selected row into an index into m_list, or -1 when there is no list box, no selection
// or no such action. The upper bound is checked against m_list and not the list box, because the
// two differ in length for a moment while an action is added, renewed or deleted.
int NLX_EditActionListDialog::SelectedIndex() const {
    auto* list = Control<ui::ListBox>(kList);
    if (list == nullptr)
        return -1;
    const int index = list->GetCurSel();
    return index >= 0 && static_cast<size_t>(index) < m_list.GetCount() ? index : -1;
}

void NLX_EditActionListDialog::UpdateButtons() {
    const int index = SelectedIndex();
    const bool selected = index >= 0;
    // The test of selected comes first so that an index of -1 never reaches GetActions.
    const bool editable =
        selected && m_list.GetActions()[index]->GetType() != NLX_CAMERA_ACTION_STOP_TOUR;
    // Focus is moved on before a button is disabled, so it does not stay on a dead control. Edit
    // is handled before Delete: if focus goes from Edit to Delete and Delete must be disabled too,
    // the second pass moves it again.
    for (auto [id, enable] : {std::pair{kEdit, editable}, std::pair{kDelete, selected}}) {
        if (!enable && FocusedControl() == id)
            FocusControl(NextControl(id));
        EnableControl(id, enable);
    }
}

// The action must already belong to m_list, since the row keeps its address; a temporary would
// leave that address dangling.
void NLX_EditActionListDialog::InsertActionText(const NLX_CameraAction& action, int index,
                                                bool select) {
    auto* list = Control<ui::ListBox>(kList);
    if (list == nullptr)
        return;
    std::wstring text;
    action.Describe(text, m_camera);
    // Use the returned row from here on: the index passed in may be -1, which means append.
    const int item = list->InsertString(index, text);
    list->SetItemData(item, reinterpret_cast<intptr_t>(&action));
    if (QListWidgetItem* row = list->item(item)) {
        // A hint takes a width too: the text's, with the frame's margins.
        const int height = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
        const int margin = QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
        // With a margin of 3, a text 120 pixels wide gives a hint of 126.
        row->setSizeHint(
            QSize(list->fontMetrics().horizontalAdvance(row->text()) + 2 * margin, height));
    }
    if (select) {
        list->SetCurSel(item);
        UpdateButtons();
    }
}

// Takes ownership of a non-null action; callers test for null first. The list is extended before
// the row is added, so a failed Append leaves the list box as it was.
void NLX_EditActionListDialog::AppendAction(std::unique_ptr<NLX_CameraAction> action) {
    // Bound before the move, because the pointer is empty afterwards. It is used again only once
    // Append has succeeded.
    const NLX_CameraAction& added = *action;
    if (m_list.Append(std::move(action)) != NLX_STATUS_OK)
        return;
    InsertActionText(added, -1, true);
}

// Inserts the new text before the old row and then deletes the old one, which has moved down by
// one. For index 2 the new row becomes 2, the old one becomes 3, and row 3 is deleted.
void NLX_EditActionListDialog::RenewItem(int index) {
    auto* list = Control<ui::ListBox>(kList);
    if (list == nullptr)
        return;
    InsertActionText(*m_list.GetActions()[index], index, true);
    list->DeleteString(index + 1);
    UpdateButtons();
}

bool NLX_EditActionListDialog::AskPreset(uint32_t& index) {
    const uint32_t count = m_camera ? m_camera->GetPresetCount() : 0;
    // Presets are stored from 0 but shown from 1: index 0 appears as 1, and an answer of 5 is
    // stored as 4. The upper limit is 64 unless the camera reports more, so a count of 100 allows
    // 1 to 100, and no camera still allows 1 to 64.
    NLX_NumberRange range{1, static_cast<int32_t>(std::max<uint32_t>(64, count)),
                          static_cast<int32_t>(index + 1)};
    if (!NLX_AskNumber(kPresetCaption, kPresetPrompt, range, L"dialog_actiongotopreset.htm"))
        return false;
    index = static_cast<uint32_t>(range.value - 1);
    return true;
}

bool NLX_EditActionListDialog::AskTour(uint32_t& index) {
    const int32_t count = m_camera ? m_camera->GetTours().count.load() : 0;
    // Same shift by one as for presets, with at least 8 tours: a count of 3 gives 1 to 8, a count
    // of 12 gives 1 to 12.
    NLX_NumberRange range{1, std::max<int32_t>(8, count), static_cast<int32_t>(index + 1)};
    if (!NLX_AskNumber(kTourCaption, kTourPrompt, range, L"dialog_actionstarttour.htm"))
        return false;
    index = static_cast<uint32_t>(range.value - 1);
    return true;
}

bool NLX_EditActionListDialog::EditWhiteBalance(NLX_stWhiteBalanceParams& params) {
    return RunEditor<NLX_EditWhiteBalanceDialog>(this, m_camera, params);
}

bool NLX_EditActionListDialog::EditExposure(NLX_stExposureParams& params) {
    return RunEditor<NLX_EditExposureDialog>(this, m_camera, params);
}

// Returns false on Cancel before any of the adjustments below; they apply only to a record the
// user has accepted.
bool NLX_EditActionListDialog::EditVideoProcessor(NLX_VideoProcessorChangeSetParams& params) {
    if (!RunEditor<NLX_EditVideoProcessorParamsDialog>(this, m_camera, params))
        return false;
    // An empty id is filled from the other one. Two ids that are both set are left as they are,
    // even if they differ, and two empty ones stay empty.
    if (params.HasPart(NLX_VPP_PART_ENCODER) || params.HasPart(NLX_VPP_PART_STREAM)) {
        if (params.streamTargetId.empty())
            params.streamTargetId = params.encoderTargetId;
        if (params.encoderTargetId.empty())
            params.encoderTargetId = params.streamTargetId;
    }
    NLX_DeviceProperties* properties = m_camera ? m_camera->GetDeviceProperties() : nullptr;
    if (params.profile.Has(NLX_VPP_PROFILE_SOURCE_ID) && properties != nullptr) {
        // Only looked up: a profile for the stream is made when the tasks
        // are stored, so a cancelled dialog leaves the profiles alone.
        NLX_ConfigurationHold hold(properties);
        // The pointers found here belong to the device's configuration and are used only while the
        // hold is in scope; what leaves the block is a copied id.
        NLX_DevicePropertiesVideo* video = properties->GetVideo();
        NLX_DevicePropertiesVideoStreaming* stream =
            video ? video->FindStream(params.encoderTargetId) : nullptr;
        NLX_DevicePropertiesVideoProfile* profile = nullptr;
        // A stream can only have been found through video, so video needs no second null test. If
        // no profile is found the id is empty and params keeps the profile id it had.
        const std::wstring id = stream ? video->FindProfileOfStream(*stream, profile) : L"";
        if (!id.empty())
            params.profileTargetId = id;
    }
    return true;
}

// The editor works on a copy, so the action is untouched until OK. The device's guid is the key
// for the password: with it the password is decoded for the editor and encoded again afterwards,
// without it the field starts empty.
bool NLX_EditActionListDialog::EditVideoProcessorAction(
    NLX_CameraActionSetVideoProcessorParams& action) {
    NLX_CredentialsContext context;
    const bool keyed =
        m_camera != nullptr && m_camera->GetDeviceGuid(context.guid) == NLX_STATUS_OK;
    NLX_VideoProcessorChangeSetParams copy = action.GetParams();
    // The stored form is never shown; without a key no plain text can be had.
    const std::wstring stored = copy.source.password;
    NLX_SecureClearString(copy.source.password);
    if (keyed && !stored.empty())
        action.DecodeRtspPassword(copy.source.password, context);
    if (!EditVideoProcessor(copy))
        return false;
    // The plain text is taken out of the copy before SetParams, so that the action never receives
    // it as its stored password.
    std::wstring plain = copy.source.password;
    NLX_SecureClearString(copy.source.password);
    // Without a key a typed password cannot be protected: the action keeps
    // the form it had.
    if (!keyed)
        copy.source.password = stored;
    action.SetParams(copy);
    // With a key, typed text is encoded into the action, while an emptied field leaves the action
    // without a password. This must follow SetParams, which would otherwise overwrite the encoded
    // form with the empty one.
    if (keyed && !plain.empty())
        action.EncodeRtspPassword(plain, context);
    NLX_SecureClearString(plain);
    return true;
}

// The number is asked for before the action is made, so Cancel leaves nothing to undo.
void NLX_EditActionListDialog::AddGotoPreset() {
    uint32_t index = 0;
    if (!AskPreset(index))
        return;
    auto action = NewAction<NLX_CameraActionGotoPreset>();
    if (!action) {
        NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        return;
    }
    action->SetSetting(index);
    AppendAction(std::move(action));
}

void NLX_EditActionListDialog::AddStartTour() {
    uint32_t index = 0;
    if (!AskTour(index))
        return;
    auto action = NewAction<NLX_CameraActionStartTour>();
    if (!action) {
        NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        return;
    }
    action->SetSetting(index);
    AppendAction(std::move(action));
}

// For action kinds that have no settings, which are complete as constructed.
template <class T>
void NLX_EditActionListDialog::AddPlain() {
    auto action = NewAction<T>();
    if (!action) {
        NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        return;
    }
    AppendAction(std::move(action));
}

void NLX_EditActionListDialog::AddWhiteBalance() {
    NLX_stWhiteBalanceParams params;
    // With a camera, the editor opens on its current mode and gains, so the user starts from what
    // the device does now.
    if (m_camera != nullptr) {
        m_camera->GetWhiteBalance(params.mode);
        m_camera->GetWhiteBalanceGains(params.redGain, params.blueGain);
    }
    if (!EditWhiteBalance(params))
        return;
    auto action = NewAction<NLX_CameraActionSetWhiteBalance>();
    if (!action) {
        NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        return;
    }
    action->SetSetting(params);
    AppendAction(std::move(action));
}

void NLX_EditActionListDialog::AddExposure() {
    NLX_stExposureParams params{};
    // Only the mode flag is set at first, though the other values are read from the camera as
    // well, so the editor has current values for them too. Without a camera they keep their
    // value-initialized state.
    params.flags = NLX_EXP_FLAG_MODE;
    if (m_camera != nullptr) {
        const NLX_Camera& camera = *m_camera;
        camera.GetExposureMode(params.mode);
        camera.GetShutterSpeed(params.shutter);
        camera.GetDayNightMode(params.dayNight);
        camera.GetIris(params.iris);
        camera.GetGain(params.gain);
        params.brightness = camera.GetBrightness();
        camera.GetMaxAgc(params.maxAgc);
        camera.GetExposureCompensationMode(params.expCompMode);
        camera.GetExposureCompensation(params.expCompPosition);
        camera.GetIrCutFilterThreshold(params.irCutThreshold);
        camera.GetDefogMode(params.defogMode);
        camera.GetHighSensitivityMode(params.highSensitivityMode);
        camera.GetWideDynamicRangeMode(params.wdrMode);
        camera.GetContrast(params.contrast);
    }
    if (!EditExposure(params))
        return;
    auto action = NewAction<NLX_CameraActionSetExposure>();
    if (!action) {
        NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        return;
    }
    action->SetSetting(params);
    AppendAction(std::move(action));
}

// Unlike the other Add methods, this one makes the action before the editor runs, because the
// password is decoded and encoded by the action itself. On Cancel the unique_ptr frees it and the
// list is unchanged.
void NLX_EditActionListDialog::AddVideoProcessor() {
    auto action = NewAction<NLX_CameraActionSetVideoProcessorParams>();
    if (!action) {
        NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        return;
    }
    // The captured network source's password is already in the action's
    // protected form.
    NLX_VideoProcessorChangeSetParams params;
    params.CaptureFromCamera(m_camera);
    // Must follow the capture, since it adjusts the captured record.
    params.SetNewActionDefaults(m_camera);
    action->SetParams(params);
    if (!EditVideoProcessorAction(*action))
        return;
    AppendAction(std::move(action));
}

// Changes the selected action in place, so its address and position stay the same. Each kind is
// edited as a copy and written back only after OK; the row's text is then renewed. Double-clicking
// a row comes here directly, whatever the state of the Edit button.
void NLX_EditActionListDialog::EditAction() {
    const int index = SelectedIndex();
    if (index < 0)
        return;
    NLX_CameraAction& action = *m_list.GetActions()[index];
    bool edited = false;
    // The casts below rely on GetType naming the object's real class; a new action kind needs its
    // own case here.
    switch (const int32_t type = action.GetType()) {
        case NLX_CAMERA_ACTION_GOTO_PRESET: {
            auto& preset = static_cast<NLX_CameraActionGotoPreset&>(action);
            uint32_t number = preset.GetSetting();
            edited = AskPreset(number);
            if (edited)
                preset.SetSetting(number);
            break;
        }
        case NLX_CAMERA_ACTION_START_TOUR: {
            auto& tour = static_cast<NLX_CameraActionStartTour&>(action);
            uint32_t number = tour.GetSetting();
            edited = AskTour(number);
            if (edited)
                tour.SetSetting(number);
            break;
        }
        case NLX_CAMERA_ACTION_SET_WHITE_BALANCE: {
            auto& balance = static_cast<NLX_CameraActionSetWhiteBalance&>(action);
            NLX_stWhiteBalanceParams params = balance.GetSetting();
            edited = EditWhiteBalance(params);
            if (edited)
                balance.SetSetting(params);
            break;
        }
        case NLX_CAMERA_ACTION_SET_EXPOSURE: {
            auto& exposure = static_cast<NLX_CameraActionSetExposure&>(action);
            NLX_stExposureParams params = exposure.GetSetting();
            edited = EditExposure(params);
            if (edited)
                exposure.SetSetting(params);
            break;
        }
        case NLX_CAMERA_ACTION_SET_VIDEO_PROCESSOR:
            edited = EditVideoProcessorAction(
                static_cast<NLX_CameraActionSetVideoProcessorParams&>(action));
            break;
        // Nothing to edit: edited stays false and the row is left alone.
        case NLX_CAMERA_ACTION_STOP_TOUR:
        case NLX_CAMERA_ACTION_INITIALIZE_PTZ:
            break;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"Unsupported action type %d", type);
            break;
    }
    if (edited)
        RenewItem(index);
}

void NLX_EditActionListDialog::DeleteAction() {
    auto* list = Control<ui::ListBox>(kList);
    const int index = SelectedIndex();
    if (list == nullptr || index < 0)
        return;
    // The row goes before the action, because it holds the action's address.
    list->DeleteString(index);
    m_list.RemoveAt(static_cast<size_t>(index));
    // Selects the action that moved into the gap, or the new last one. Deleting index 2 of 3
    // leaves a count of 2 and selects 1; deleting the only action gives -1, no selection, and both
    // buttons are then disabled.
    list->SetCurSel(std::min(index, list->GetCount() - 1));
    UpdateButtons();
}

// Builds the whole table but shows only its first popup. The menu objects are local and go away
// when this returns.
void NLX_EditActionListDialog::TrackActionMenu(const QPoint& screenPoint) {
    QMenu menus;
    ui::BuildMenu(menus, kMenu, *this);
    const QList<QAction*> popups = menus.actions();
    if (popups.isEmpty() || popups[0]->menu() == nullptr)
        return;
    ui::TrackPopupMenu(*popups[0]->menu(), screenPoint, *this);
}

bool NLX_EditActionListDialog::OnCommand(int id, int code) {
    switch (id) {
        case kAdd: {
            auto* button = Control<QPushButton>(kAdd);
            // The button's lower left corner in screen coordinates, so the menu opens just below
            // it.
            if (button != nullptr)
                TrackActionMenu(button->mapToGlobal(button->rect().bottomLeft()));
            return true;
        }
        case kEdit:
            EditAction();
            return true;
        case kDelete:
            DeleteAction();
            return true;
        case kList:
            if (code == ui::code::kListSelChange)
                UpdateButtons();
            else if (code == ui::code::kListDoubleClick)
                EditAction();
            return true;
        default:
            // Menu commands are tried here first. OK and Cancel are neither in the switch nor in
            // the map, so they go on to the base class.
            if (m_commands.OnCmdMsg(id, nullptr))
                return true;
            return ui::Dialog::OnCommand(id, code);
    }
}

// The name is taken over only here, so after Cancel GetName still gives the original one. The
// actions differ: m_list changes with every edit, so the caller must ignore it unless the dialog
// ended with OK.
void NLX_EditActionListDialog::OnOK() {
    m_name = GetControlText(kName);
    EndDialog(NLX_IDOK);
}

bool NLX_EditActionListDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(L"dialog_actionlist.htm");
}

// Skipped when the dialog is a panel, as in SaveWindowRect, so the stored rectangle describes the
// separate window only.
void NLX_EditActionListDialog::RestoreWindowRect() {
    NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    if (settings != nullptr && !IsPanel())
        NLX_RestoreDialogRect(*this, settings->actionEditRect.value);
}

void NLX_EditActionListDialog::SaveWindowRect() {
    NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    if (settings != nullptr && !IsPanel())
        settings->actionEditRect.value = NLX_GetDialogRect(*this);
}

void NLX_EditActionListDialog::showEvent(QShowEvent* event) {
    m_shown = true;
    ui::Dialog::showEvent(event);
}

void NLX_EditActionListDialog::hideEvent(QHideEvent* event) {
    // Spontaneous hide events come from the window system, for example on minimizing, and do not
    // count as closing. Without m_shown, a dialog that was never on screen could overwrite the
    // stored rectangle.
    if (m_shown && !event->spontaneous())
        SaveWindowRect();
    ui::Dialog::hideEvent(event);
}
