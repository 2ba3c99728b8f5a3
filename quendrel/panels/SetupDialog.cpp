/*
 * Runs the position setup panel: presets, zones, title displays, ID lines, overlay, idle timeout
 * and maintenance mode of the model's camera. UpdateControls loads the panel from the camera when
 * a model is attached or the selection changes, and OnCameraSettingEvent then refreshes just the
 * group an event concerns. User input takes two ways to the camera, OnCommand for the controls and
 * the command map filled by AddCommands for the tool-bar buttons. m_presetNames, m_zoneNames and
 * m_idLines mirror the three editable lists entry by entry, take up typed text and feed the lists'
 * text callbacks. OnInitDialog has to build the bars and attach the controls before the rest can
 * run.
 */
#include "quendrel/panels/SetupDialog.h"

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <charconv>
#include <climits>

#include "camera/CameraCallback.h"
#include "core/Format.h"
#include "core/SourceFile.h"
#include "core/Status.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ToolBar.h"
#include "quendrel/panels/AdvancedDialog.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "video-pipeline/ProgramResources.h"

namespace {

using S = NLX_SetupDialog;
using ui::ControlKind;

// Features.
constexpr int32_t kFeaturePresets = 13;
constexpr int32_t kFeatureZones = 34;
constexpr int32_t kFeatureIdLines = 35;
constexpr int32_t kFeaturePositionDisplay = 36;
constexpr int32_t kFeatureDirectionDisplay = 37;
constexpr int32_t kFeatureSingleDirection = 38;
constexpr int32_t kFeatureTitleDisplays = 39;
constexpr int32_t kFeatureMaintenanceMode = 52;
constexpr int32_t kFeatureOverlayPosition = 61;
constexpr int32_t kFeatureReticle = 62;
constexpr int32_t kFeatureIdleTimeout = 73;
constexpr int32_t kFeaturePrivacyZoneNames = 76;

// Box titles and texts.
constexpr int32_t kStorePresetNameFailed = 215;
constexpr int32_t kReadPresetNameFailed = 216;
constexpr int32_t kZoneLimitFailed = 220;
constexpr int32_t kDeleteZoneFailed = 221;
constexpr int32_t kZoneNameFailed = 222;
constexpr int32_t kZoneEnableFailed = 223;
constexpr int32_t kIdleActionInvalid = 626;
constexpr int32_t kIdleTimeoutInvalid = 629;
constexpr int32_t kAppTitle = 57344;

// Idle actions.
constexpr int32_t kIdleGoToPreset = 1;
constexpr int32_t kIdleStartTour = 2;

constexpr ui::ControlTemplate kControls[] = {
    {S::kPresetsLabel, ControlKind::StaticText, L"&Preset:", 0, 0, 0},
    {S::kPresets, ControlKind::ComboEdit, L"", 0, 0, 0},
    {S::kPresetLabel, ControlKind::StaticText, L"__DNT Preset", 0, 0, 1},
    {S::kPresetTitleLabel, ControlKind::StaticText, L"P&reset Title Display:", 0, 0, 2},
    {S::kPresetTitleDisplay, ControlKind::DropList, L"", 0, 0, 2},
    {S::kZonesLabel, ControlKind::StaticText, L"&Zone:", 0, 0, 3},
    {S::kZones, ControlKind::ComboEdit, L"", 0, 0, 3},
    {S::kZoneLabel, ControlKind::StaticText, L"__DNT Privacy Zone", 0, 0, 4},
    {S::kZoneTitleLabel, ControlKind::StaticText, L"Zone/&Sector Title Display:", 0, 0, 5},
    {S::kZoneTitleDisplay, ControlKind::DropList, L"", 0, 0, 5},
    {S::kPositionDisplayLabel, ControlKind::StaticText, L"&Azimuth/Elevation Display:", 0, 0, 6},
    {S::kPositionDisplay, ControlKind::DropList, L"", 0, 0, 6},
    {S::kDirectionDisplayLabel, ControlKind::StaticText, L"&Direction Display:", 0, 0, 7},
    {S::kDirectionDisplay, ControlKind::DropList, L"", 0, 0, 7},
    {S::kIdLinesLabel, ControlKind::StaticText, L"&ID Lines:", 0, 0, 8},
    {S::kIdLines, ControlKind::ComboEdit, L"", 0, 0, 8},
    {S::kOverlayLabel, ControlKind::StaticText, L"Overlay Control", 0, 0, 9},
    {S::kIdleLabel, ControlKind::StaticText, L"Idle Timeout:", 0, 0, 10},
    {S::kIdleActionLabel, ControlKind::StaticText, L"A&ction:", 0, 0, 11},
    {S::kIdleAction, ControlKind::DropList, L"", 0, 0, 11},
    {S::kIdleIndexLabel, ControlKind::StaticText, L"Tour/Preset I&ndex:", 0, 0, 12},
    {S::kIdleIndex, ControlKind::Edit, L"", ui::style::kNumber, 0, 12},
    {S::kIdleTimeoutLabel, ControlKind::StaticText, L"&Timeout (Minutes):", 0, 0, 13},
    {S::kIdleTimeout, ControlKind::Edit, L"", ui::style::kNumber, 0, 13},
    {S::kSaveIdle, ControlKind::PushButton, L"Save Idle Timeout Settin&gs", 0, 0, 14},
    {S::kMaintenanceMode, ControlKind::CheckBox, L"&Maintenance Mode On", 0, 0, 15},
};
const ui::DialogTemplate kTemplate{L"Position Setup", kControls};

constexpr ui::ToolBarTemplate kPresetButtons[] = {
    {S::kGoToPreset}, {S::kSavePreset}, {S::kStorePresetName}, {S::kRestorePresetName}};
constexpr ui::ToolBarTemplate kZoneButtons[] = {{S::kToggleZoneEnabled},    {S::kStoreZoneName},
                                                {S::kSetLeftLimit},         {S::kSetRightLimit},
                                                {S::kDeleteZone},           {S::kDeleteAllSectors},
                                                {S::kDeleteAllPrivacyZones}};
constexpr ui::ToolBarTemplate kDirectionButtons[] = {{S::kSetNorth},
                                                     {S::kClearNorth},
                                                     {S::kSingleDirectionDisplay},
                                                     {S::kEightZoneDisplay},
                                                     {S::kSixteenZoneDisplay}};
constexpr ui::ToolBarTemplate kIdLineButtons[] = {{S::kIdEnable},
                                                  {S::kBlinkEnable},
                                                  {S::kStoreIdLineText},
                                                  {S::kDisplayAtTop},
                                                  {S::kGroupWithDirection}};
constexpr ui::ToolBarTemplate kOverlayButtons[] = {
    {S::kOverlayLeft}, {S::kOverlayRight}, {S::kOverlayUp}, {S::kOverlayDown}, {S::kToggleReticle}};

// Places one tool bar. The rows have to run from top to bottom, because CreateToolBars pushes down
// the controls from moveFrom on after each bar, and the next row then measures controls that have
// already moved. A row's place in kBars is also its index in m_bars.
struct BarRow {
    int id;
    int32_t resource;
    std::span<const ui::ToolBarTemplate> buttons;
    int below;      // the control it is placed under
    int alignedTo;  // whose left edge it takes
    int moveFrom;   // the first control of the next group
};
const BarRow kBars[] = {
    {S::kPresetBar, NLX_RESOURCE_TOOLBAR_PRESETS, kPresetButtons, S::kPresetLabel, S::kPresets,
     S::kPresetTitleLabel},
    {S::kZoneBar, NLX_RESOURCE_TOOLBAR_ZONES, kZoneButtons, S::kZoneLabel, S::kZones,
     S::kZoneTitleLabel},
    {S::kDirectionBar, NLX_RESOURCE_TOOLBAR_DIRECTION, kDirectionButtons, S::kDirectionDisplay,
     S::kDirectionDisplay, S::kIdLinesLabel},
    {S::kIdLineBar, NLX_RESOURCE_TOOLBAR_ID_LINES, kIdLineButtons, S::kIdLines, S::kIdLines,
     S::kOverlayLabel},
    {S::kOverlayBar, NLX_RESOURCE_TOOLBAR_OVERLAY, kOverlayButtons, S::kOverlayLabel,
     S::kOverlayLabel, S::kIdleLabel},
};

struct Constraint {
    const char* expression;
    std::initializer_list<int> ids;
};
// The factors chain from left to right: CX[.1] on a label goes with X[.1] on its field, and the
// idle fields' .55 is the .1 and .45 of the idle labels added up. Changing one column means
// changing the ones beside it.
const Constraint kConstraints[] = {
    {"CX[.1]",
     {S::kPresetsLabel, S::kZonesLabel, S::kPositionDisplayLabel, S::kDirectionDisplayLabel,
      S::kPresetTitleLabel, S::kZoneTitleLabel, S::kIdLinesLabel, S::kIdleLabel}},
    {"X[.1]+CX[.9]",
     {S::kPresets, S::kZones, S::kPositionDisplay, S::kDirectionDisplay, S::kPresetTitleDisplay,
      S::kZoneTitleDisplay, S::kIdLines, S::kPresetBar, S::kZoneBar, S::kDirectionBar,
      S::kIdLineBar, S::kOverlayBar, S::kSaveIdle, S::kMaintenanceMode}},
    {"X[.1]", {S::kPresetLabel, S::kZoneLabel, S::kOverlayLabel}},
    {"X[.1]+CX[.45]", {S::kIdleTimeoutLabel, S::kIdleActionLabel, S::kIdleIndexLabel}},
    {"X[.55]+CX[.45]", {S::kIdleTimeout, S::kIdleAction, S::kIdleIndex}},
};

constexpr int kLabelDisplays[] = {S::kPositionDisplay, S::kDirectionDisplay, S::kPresetTitleDisplay,
                                  S::kZoneTitleDisplay};
// The camera gets the value and not the place in the list: "Timeout" stands third but is sent as
// 3, and "Permanent" stands second but is sent as 4.
constexpr NLX_ValueText kLabelDisplayItems[] = {{2, L"None"}, {4, L"Permanent"}, {3, L"Timeout"}};
constexpr NLX_ValueText kIdleActions[] = {
    {0, L"None"}, {kIdleGoToPreset, L"Go to preset"}, {kIdleStartTour, L"Start tour"}};
// While one of these has the focus, OnFocusChanged makes the save button the default one.
constexpr int kIdleControls[] = {S::kIdleAction, S::kIdleTimeout, S::kIdleIndex};

void Fill(NLX_ComboBoxEnum& list, std::span<const NLX_ValueText> items) {
    for (const NLX_ValueText& item : items) list.AddItem(item.text, item.value);
}

// Text that is no number reads as 0.
uint32_t ReadUnsigned(const std::wstring& text) {
    const std::string narrow(text.begin(), text.end());
    uint32_t number = 0;
    // Digits at the start are enough, so "12x" reads as 12. Empty text, a leading minus and a
    // number above 4294967295 are errors and give 0, which SaveIdleSettings refuses as a timeout
    // and as the index of a preset or tour.
    if (std::from_chars(narrow.data(), narrow.data() + narrow.size(), number).ec != std::errc())
        return 0;
    return number;
}

void ShowWarning(const std::wstring& text) {
    std::wstring caption;
    NLX_LoadStringResource(kAppTitle, caption);
    ui::GetMessageBoxes().Show(text, caption, NLX_MB_OK | NLX_MB_ICONWARNING);
}

void ShowWarningId(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    ShowWarning(text);
}

// A range of 0 to 0 stands for no entries, so a lone entry numbered 0 cannot be expressed. For
// example 3 to 3 is one entry, while 5 to 4 is none.
bool HasRange(int32_t first, int32_t last) {
    return !(first == 0 && last == 0) && first <= last;
}

}  // namespace

const ui::DialogTemplate& NLX_SetupDialogTemplate() {
    return kTemplate;
}

NLX_SetupDialog::NLX_SetupDialog(QWidget* parent) : NLX_ModelViewDialog(kTemplate, parent) {}

// Qt would drop the connection only in the QObject destructor, after this class's part of the
// object is gone. A focus change during the teardown could then still reach OnFocusChanged, so the
// connection ends here first.
NLX_SetupDialog::~NLX_SetupDialog() {
    QObject::disconnect(m_focus);
}

// Gives null for an index out of range and also for a bar that CreateToolBars skipped because its
// bitmap did not load.
NLX_ModelViewDialogToolBar* NLX_SetupDialog::GetToolBar(int index) const {
    return index >= 0 && index < kBarCount ? m_bars[static_cast<size_t>(index)] : nullptr;
}

NLX_Camera* NLX_SetupDialog::Device() const {
    return GetModel() != nullptr ? GetModel()->GetCamera() : nullptr;
}

// For the controls that OnInitDialog attaches as NLX_ComboBoxEnum: the four title displays and the
// idle action. Callers use the result without a null test, so they must not run before that.
NLX_ComboBoxEnum* NLX_SetupDialog::Combo(int id) const {
    return Control<NLX_ComboBoxEnum>(id);
}

// The counterpart of Combo for the three editable lists: presets, zones and ID lines.
NLX_ModelViewComboBoxEx* NLX_SetupDialog::ComboEx(int id) const {
    return Control<NLX_ModelViewComboBoxEx>(id);
}

bool NLX_SetupDialog::OnInitDialog() {
    NLX_ModelViewDialog::OnInitDialog();
    // The bars move the template's controls before the bound controls take
    // their places (which puts them last in the panel's list).
    CreateToolBars();
    for (int id : {kPresets, kZones, kIdLines}) {
        auto* combo = NLX_AttachControl<NLX_ModelViewComboBoxEx>(*this, id, true);
        combo->SetWheelGuard(false);
    }
    // The list asks for its texts by position, which works because the Fill methods add one cached
    // name for each string. The cast turns a negative index into a huge one, so a single
    // comparison covers both ends.
    ComboEx(kPresets)->SetTextCallback([this](int index, intptr_t) {
        return static_cast<size_t>(index) < m_presetNames.size() ? m_presetNames[index]
                                                                 : std::wstring();
    });
    ComboEx(kZones)->SetTextCallback([this](int index, intptr_t) {
        return static_cast<size_t>(index) < m_zoneNames.size() ? m_zoneNames[index]
                                                               : std::wstring();
    });
    ComboEx(kIdLines)->SetTextCallback([this](int index, intptr_t) {
        return static_cast<size_t>(index) < m_idLines.size() ? m_idLines[index].text
                                                             : std::wstring();
    });
    for (int id : kLabelDisplays) NLX_AttachControl<NLX_ComboBoxEnum>(*this, id, false);
    NLX_AttachControl<NLX_ComboBoxEnum>(*this, kIdleAction, false);
    EnableAllControls(false);
    // The bars stay enabled: their buttons follow the update handlers.
    for (NLX_ModelViewDialogToolBar* bar : m_bars)
        if (bar != nullptr)
            AddControl(bar->Id(), bar);

    // These four lists never change, so they are filled once, after the attach calls that Combo
    // depends on. The idle action list is left to ShowIdleSettings, which rebuilds it.
    for (int id : kLabelDisplays) Fill(*Combo(id), kLabelDisplayItems);
    for (const Constraint& constraint : kConstraints) {
        Geometry::CConstraint parsed;
        parsed.ParseConstraint(constraint.expression);
        for (int id : constraint.ids) AddConstraint(id, parsed, this);
    }
    // The command handlers look up the device and the selection when they run, so they can be set
    // up before a model is attached.
    AddCommands();
    // The lists are still empty, so these two calls replace the template's placeholder captions
    // with "Preset Control" and "Zone Control".
    OnPresetSelected();
    OnZoneSelected();
    m_focus = QObject::connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget* old, QWidget* now) { OnFocusChanged(old, now); });
    return true;
}

// Creates the bars from top to bottom and makes room for each by moving the rest of the panel
// down. It works on the template's own controls, whose rectangles are read afresh for each row.
void NLX_SetupDialog::CreateToolBars() {
    int barHeight = 0;
    for (size_t i = 0; i < std::size(kBars); ++i) {
        const BarRow& row = kBars[i];
        const uint8_t* bytes = nullptr;
        size_t count = 0;
        QImage strip;
        // Without a readable bitmap the row is skipped: its entry in m_bars stays null and the
        // controls below do not move for it.
        if (!NLX_FindResourceBitmap(row.resource, bytes, count) ||
            !strip.loadFromData(bytes, static_cast<int>(count)))
            continue;
        auto* bar = new NLX_ModelViewDialogToolBar(row.id, QString(), Commands(), this, this);
        bar->RemoveBarStyle(NLX_BAR_STYLE_BORDER_BOTTOM);
        bar->SetGripper(false);
        bar->SetBorders(false);
        bar->Load(row.buttons, strip);
        const QRect below = ControlRect(row.below);
        const QRect aligned = ControlRect(row.alignedTo);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to get past it and 4
        // more for the gap. A control with top 100 and height 20 has bottom 119, which puts the
        // bar at 124.
        bar->setGeometry(QRect(QPoint(aligned.left(), below.bottom() + 1 + 4),
                               bar->GetButtonsExtent() + QSize(4, 4)));
        setTabOrder(GetControl(row.below), bar);
        bar->show();
        // Moves the next group and what follows it down by the bar and its gap. This has to come
        // before the next pass, which places its bar by the moved controls.
        MoveControls(0, bar->height() + 4, row.moveFrom, 0);
        barHeight = bar->height();
        m_bars[i] = bar;
    }
    // The height of the last bar loaded stands for all of them. GetMinimumSize and GetMaximumSize
    // add the same amount to the design height, so it must be settled before a layout asks for
    // them.
    m_extraHeight = kBarCount * barHeight + 24;
    resize(width(), height() + m_extraHeight);
}

void NLX_SetupDialog::GetMinimumSize(int& width, int& height) {
    width = GetDesignSize().width();
    height = GetDesignSize().height() + m_extraHeight;
}

// The height equals the one from GetMinimumSize, so the panel can grow in width but not in height.
void NLX_SetupDialog::GetMaximumSize(int& width, int& height) {
    width = INT_MAX;
    height = GetDesignSize().height() + m_extraHeight;
}

NLX_Status NLX_SetupDialog::OnModelAttached(NLX_QuendrelModel* model) {
    const NLX_Status status = NLX_ModelViewDialog::OnModelAttached(model);
    // Device() is null when the model has no camera, and UpdateControls then disables the groups.
    UpdateControls(Device());
    return status;
}

NLX_Status NLX_SetupDialog::OnSettingEvent(NLX_ModelSettingEvent& event) {
    if (event.setting == NLX_MODEL_SETTING_SELECTION ||
        event.setting == NLX_MODEL_SETTING_CONFIGURATION) {
        UpdateControls(Device());
    } else if (event.setting == NLX_MODEL_SETTING_PRESET && GetController() != nullptr) {
        // The preset was chosen through the controller, so only the list and the caption are
        // brought into line. OnPresetSelected is not called here, as it would hand the same preset
        // back to the controller. Presets count from 0 and captions from 1: preset 4 shows as
        // "Preset 5".
        int32_t preset = -1;
        if (GetController()->GetSelectedPreset(Device(), preset) != NLX_STATUS_OK)
            preset = -1;
        ComboEx(kPresets)->SelectByItemData(preset);
        SetControlText(kPresetLabel, NLX_Format(L"Preset %d", preset + 1));
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_SetupDialog::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    NLX_Camera* device = Device();
    // Events can concern other cameras than the one on show, and those must not change this panel.
    if (device == nullptr || event.camera != device)
        return NLX_STATUS_OK;
    int32_t value = 0;
    switch (event.code) {
        case NLX_CAMERA_CODE_PRESETS:
            // It is still the same camera, so the selected position is kept, whereas
            // UpdateControls starts again at the first preset.
            FillPresets(*device, true);
            break;
        case NLX_CAMERA_CODE_TRANSPORT:
        case NLX_CAMERA_CODE_VERSIONS:
        case NLX_CAMERA_CODE_FEATURES:
            // These events can alter which features the camera supports, so the groups are
            // reloaded and enabled anew.
            UpdateControls(device);
            break;
        case NLX_CAMERA_CODE_MAINTENANCE_MODE:
            if (device->IsFeatureSupported(kFeatureMaintenanceMode))
                ShowMaintenanceMode(*device);
            break;
        case NLX_CAMERA_CODE_ID_LINES:
            FillIdLines(*device);
            break;
        case NLX_CAMERA_CODE_ZONE_NAMES:
            FillZones(*device);
            break;
        case NLX_CAMERA_CODE_DIRECTION_LABEL:
            device->GetCompassLabel(value);
            Combo(kDirectionDisplay)->SelectValue(value);
            break;
        case NLX_CAMERA_CODE_POSITION_LABEL:
            device->GetPositionLabel(value);
            Combo(kPositionDisplay)->SelectValue(value);
            break;
        case NLX_CAMERA_CODE_PRESET_LABEL:
            device->GetPresetLabel(value);
            Combo(kPresetTitleDisplay)->SelectValue(value);
            break;
        case NLX_CAMERA_CODE_SECTOR_LABEL:
            device->GetZoneSectorLabel(value);
            Combo(kZoneTitleDisplay)->SelectValue(value);
            break;
        case NLX_CAMERA_CODE_IDLE_ACTION:
        case NLX_CAMERA_CODE_IDLE_TIMEOUT:
        case NLX_CAMERA_CODE_IDLE_INDEX:
            ShowIdleSettings(*device);
            break;
        default:
            break;
    }
    return NLX_STATUS_OK;
}

// Loads the supported groups from the camera, then enables or disables the controls by the same
// flags. With a null device the has test is false for every feature, so the null pointer is never
// dereferenced and all groups end up disabled.
void NLX_SetupDialog::UpdateControls(NLX_Camera* device) {
    auto has = [device](int32_t feature) {
        return device != nullptr && device->IsFeatureSupported(feature);
    };
    const bool presets = has(kFeaturePresets);
    const bool zones = has(kFeatureZones);
    const bool titles = has(kFeatureTitleDisplays);
    // One of the three features is enough to load the displays. ShowLabelDisplays therefore tests
    // the features again before it reads a value.
    const bool labels = has(kFeaturePositionDisplay) || has(kFeatureDirectionDisplay) || titles;
    const bool idLines = has(kFeatureIdLines);
    const bool maintenance = has(kFeatureMaintenanceMode);
    const bool overlay = has(kFeatureOverlayPosition) || has(kFeatureReticle);
    const bool idle = has(kFeatureIdleTimeout);
    if (presets)
        FillPresets(*device, false);
    if (zones)
        FillZones(*device);
    if (labels)
        ShowLabelDisplays(*device);
    if (idLines)
        FillIdLines(*device);
    if (maintenance)
        ShowMaintenanceMode(*device);
    if (idle)
        ShowIdleSettings(*device);
    struct Group {
        bool on;
        std::initializer_list<int> ids;
    };
    // Overlay control has no values to load and appears only here. The tool bars are not listed,
    // since their buttons have update handlers that make their own feature tests.
    const Group groups[] = {
        {presets, {kPresetsLabel, kPresets, kPresetLabel}},
        {zones, {kZonesLabel, kZones, kZoneLabel}},
        {labels,
         {kPositionDisplayLabel, kPositionDisplay, kDirectionDisplayLabel, kDirectionDisplay}},
        {labels && titles,
         {kPresetTitleLabel, kPresetTitleDisplay, kZoneTitleLabel, kZoneTitleDisplay}},
        {idLines, {kIdLinesLabel, kIdLines}},
        {maintenance, {kMaintenanceMode}},
        {overlay, {kOverlayLabel}},
        {idle,
         {kIdleLabel, kIdleTimeout, kIdleTimeoutLabel, kIdleActionLabel, kIdleAction, kIdleIndex,
          kIdleIndexLabel, kSaveIdle}},
    };
    for (const Group& group : groups)
        for (int id : group.ids) EnableControlById(id, group.on);
}

// Changes a name in the cache and in the list together, because the list's text callback reads the
// cache. Any id other than kPresets means the zones, and an index outside the cache is ignored.
void NLX_SetupDialog::SetEntryText(int id, int index, const std::wstring& text) {
    std::vector<std::wstring>& list = id == kPresets ? m_presetNames : m_zoneNames;
    if (index < 0 || static_cast<size_t>(index) >= list.size())
        return;
    list[static_cast<size_t>(index)] = text;
    ComboEx(id)->setItemText(index, ui::ToQString(text));
}

void NLX_SetupDialog::FillPresets(NLX_Camera& device, bool keepSelection) {
    // Clearing and refilling changes the text in the edit field. While the flag is set
    // OnEditChange ignores that, so it cannot write passing text into the names being rebuilt.
    m_refilling = true;
    NLX_ModelViewComboBoxEx* combo = ComboEx(kPresets);
    // Has to be read before ResetContent, which drops the selection.
    const int selected = combo->GetCurSel();
    combo->ResetContent();
    m_presetNames.clear();
    const auto count = static_cast<int32_t>(device.GetPresetCount());
    for (int32_t i = 0; i < count; ++i) {
        std::wstring name;
        device.GetPresetName(i, name);
        if (name.empty())
            name = NLX_Format(L"Preset %d", i + 1);
        m_presetNames.push_back(name);
        // The item data is the camera's preset number, counted from 0. SelectedData hands it on to
        // the controller and to the name commands.
        combo->SetItemData(combo->AddString(name), i);
    }
    combo->SetCurSel(keepSelection ? selected : 0);
    // Refreshes the caption and tells the controller which preset is selected after the refill.
    OnPresetSelected();
    m_refilling = false;
}

// Builds one list from two ranges, first the sectors and then the privacy zones. The item data
// carries the camera's zone number in its low 16 bits and a flag for the kind above them, which
// SelectedZone and SelectedIsSector take apart again.
void NLX_SetupDialog::FillZones(NLX_Camera& device) {
    NLX_ModelViewComboBoxEx* combo = ComboEx(kZones);
    const int selected = combo->GetCurSel();
    combo->ResetContent();
    m_zoneNames.clear();
    NLX_CameraZoneTable& zones = device.GetZones();
    // The four limits are loaded once, so the loops and the fallback captions work with the same
    // numbers even if the table changes meanwhile.
    const int32_t firstSector = zones.firstSector.load();
    const int32_t lastSector = zones.lastSector.load();
    const int32_t firstPrivacy = zones.firstPrivacyZone.load();
    const int32_t lastPrivacy = zones.lastPrivacyZone.load();
    // Adding the name and the string in one place keeps m_zoneNames in step with the positions in
    // the list.
    auto add = [&](const std::wstring& name, intptr_t data) {
        m_zoneNames.push_back(name);
        combo->SetItemData(combo->AddString(name), data);
    };
    if (HasRange(firstSector, lastSector))
        for (int32_t s = firstSector; s <= lastSector; ++s) {
            std::wstring name;
            device.GetZoneName(s, name);
            // An unnamed zone is numbered from the start of its own range: with the first sector
            // at 17, zone 18 becomes "Sector 2", while its item data still holds 18.
            add(name.empty() ? NLX_Format(L"Sector %d", s - firstSector + 1) : name,
                s + kSectorItem);
        }
    // Without this feature the camera is not asked for privacy zone names and the numbered
    // captions are used. The button that stores a name tests the same feature.
    const bool privacyNames = device.IsFeatureSupported(kFeaturePrivacyZoneNames);
    if (HasRange(firstPrivacy, lastPrivacy))
        for (int32_t z = firstPrivacy; z <= lastPrivacy; ++z) {
            std::wstring name;
            if (privacyNames)
                device.GetZoneName(z, name);
            add(name.empty() ? NLX_Format(L"Privacy Zone %d", z - firstPrivacy + 1) : name,
                z + kPrivacyZoneItem);
        }
    // Keeps the position in the list, not the zone itself. If nothing was selected or the list has
    // become too short, the first entry is taken.
    if (combo->SetCurSel(selected) < 0)
        combo->SetCurSel(0);
    OnZoneSelected();
}

// Reloads the ID lines as whole records, because the tool-bar commands need a line's number and
// flags as well as its text.
void NLX_SetupDialog::FillIdLines(NLX_Camera& device) {
    m_refilling = true;
    NLX_ModelViewComboBoxEx* combo = ComboEx(kIdLines);
    const int selected = combo->GetCurSel();
    int32_t count = 0;
    device.GetIdLineCount(count);
    combo->ResetContent();
    m_idLines.clear();
    for (int32_t i = 0; i < count; ++i) {
        NLX_Camera::IdLineRecord line;
        // The record's index tells GetIdLine which line to read, so it is set before the call.
        line.index = i;
        device.GetIdLine(line);
        m_idLines.push_back(line);
        combo->SetItemData(combo->AddString(line.text), i);
    }
    // With no earlier selection the first line is taken, and if the old position is gone, the last
    // one. With position 3 selected and only two lines left, position 1 is selected.
    if (selected < 0)
        combo->SetCurSel(0);
    else if (combo->SetCurSel(selected) < 0)
        combo->SetCurSel(combo->GetCount() - 1);
    m_refilling = false;
}

// The caller only knows that at least one display is supported, so each feature is tested here.
// The preset and zone titles share one feature and are read together.
void NLX_SetupDialog::ShowLabelDisplays(NLX_Camera& device) {
    int32_t value = 0;
    if (device.IsFeatureSupported(kFeatureDirectionDisplay)) {
        device.GetCompassLabel(value);
        Combo(kDirectionDisplay)->SelectValue(value);
    }
    if (device.IsFeatureSupported(kFeaturePositionDisplay)) {
        device.GetPositionLabel(value);
        Combo(kPositionDisplay)->SelectValue(value);
    }
    if (device.IsFeatureSupported(kFeatureTitleDisplays)) {
        device.GetPresetLabel(value);
        Combo(kPresetTitleDisplay)->SelectValue(value);
        device.GetZoneSectorLabel(value);
        Combo(kZoneTitleDisplay)->SelectValue(value);
    }
}

void NLX_SetupDialog::ShowIdleSettings(NLX_Camera& device) {
    int32_t value = 0;
    // A value that has not been read leaves the box as it is, so it neither shows a made-up number
    // nor wipes out what the user has typed.
    if (NLX_IsSettingRead(device.GetIdleTimeout(value)))
        SetControlText(kIdleTimeout, std::to_wstring(static_cast<uint32_t>(value)));
    int32_t action = -1;
    const bool actionRead = NLX_IsSettingRead(device.GetIdleAction(action));
    NLX_ComboBoxEnum* list = Combo(kIdleAction);
    // The list is rebuilt when the action is known, or once while it is still empty. In the
    // remaining case, a filled list and an unread action, the user's choice stays untouched.
    if (actionRead || list->GetCount() == 0) {
        list->ResetContent();
        Fill(*list, kIdleActions);
        list->RemovePlaceholder(-1);
        // A value still to come is not yet the device's.
        list->SelectValue(actionRead ? action : -1, -1, L"Unknown");
    }
    // The camera counts from 0 and the box from 1, so 2 is shown as 3. SaveIdleSettings takes the
    // 1 off again.
    if (NLX_IsSettingRead(device.GetIdleIndex(value)))
        SetControlText(kIdleIndex, std::to_wstring(value + 1));
}

void NLX_SetupDialog::ShowMaintenanceMode(NLX_Camera& device) {
    int32_t value = 0;
    // Until the setting has been read, the pending value stands in for it. Only 1 checks the box.
    if (!NLX_IsSettingRead(device.GetMaintenanceMode(value)))
        device.GetPendingMaintenanceMode(value);
    Control<ui::CheckBox>(kMaintenanceMode)->SetCheck(value == 1 ? 1 : 0);
}

// Sends the three idle settings together. The checks all come before the first Set call, so a
// refused entry leaves the camera's settings as they were, and the focus goes to the field to
// correct.
void NLX_SetupDialog::SaveIdleSettings() {
    NLX_Camera* device = Device();
    if (device == nullptr)
        return;
    const int32_t action = Combo(kIdleAction)->GetSelectedValue();
    const uint32_t index = ReadUnsigned(GetControlText(kIdleIndex));
    const uint32_t timeout = ReadUnsigned(GetControlText(kIdleTimeout));
    // This is the value of the "Unknown" placeholder that ShowIdleSettings selects while the
    // camera's action has not been read.
    if (action == -1) {
        ShowWarningId(kIdleActionInvalid);
        FocusControl(GetControl(kIdleAction));
        return;
    }
    const auto presets = static_cast<uint32_t>(device->GetPresetCount());
    // The index counts only for an action that uses it, so other actions pass here whatever the
    // box holds. With no presets on the camera every index is refused.
    if (action == kIdleGoToPreset && (index < 1 || index > presets)) {
        ShowWarning(
            NLX_Format(L"The selected idle timeout preset index is not valid.  Valid values are %d "
                       L"through %d.",
                       1, static_cast<int32_t>(presets)));
        FocusControl(GetControl(kIdleIndex));
        return;
    }
    // A negative count is raised to 0 before the cast. Otherwise -1 would turn into 4294967295 and
    // let almost any index through.
    const auto tours = static_cast<uint32_t>(std::max(device->GetTours().count.load(), 0));
    if (action == kIdleStartTour && (index == 0 || index > tours)) {
        ShowWarning(NLX_Format(
            L"The selected idle timeout tour index is not valid.  Valid values are %d through %d.",
            1, static_cast<int32_t>(tours)));
        FocusControl(GetControl(kIdleIndex));
        return;
    }
    if (timeout == 0) {
        ShowWarningId(kIdleTimeoutInvalid);
        FocusControl(GetControl(kIdleTimeout));
        return;
    }
    device->SetIdleAction(action);
    device->SetIdleIndex(static_cast<int32_t>(index) - 1);
    device->SetIdleTimeout(static_cast<int32_t>(timeout));
}

// Gives -1 both for a missing control and for a list without a selection. The data stored by the
// Fill methods is meant to be 0 or more, so callers need just one test for below 0.
intptr_t NLX_SetupDialog::SelectedData(int id) const {
    const auto* combo = Control<ui::ComboBox>(id);
    const int selected = combo != nullptr ? combo->GetCurSel() : -1;
    return selected < 0 ? -1 : combo->GetItemData(selected);
}

// Strips the kind flag, because the camera's zone calls take the bare zone number.
int NLX_SetupDialog::SelectedZone() const {
    const intptr_t data = SelectedData(kZones);
    return data < 0 ? -1 : static_cast<int>(data & 0xFFFF);
}

// Also false when nothing is selected, so false means a privacy zone only after SelectedZone has
// given 0 or more.
bool NLX_SetupDialog::SelectedIsSector() const {
    const intptr_t data = SelectedData(kZones);
    return data >= 0 && (data & kSectorItem) != 0;
}

// The pointer leads into m_idLines and is void once FillIdLines clears that list, so use it at
// once and do not keep it.
NLX_Camera::IdLineRecord* NLX_SetupDialog::SelectedIdLine() {
    const int selected = ComboEx(kIdLines)->GetCurSel();
    if (selected < 0 || static_cast<size_t>(selected) >= m_idLines.size())
        return nullptr;
    return &m_idLines[static_cast<size_t>(selected)];
}

void NLX_SetupDialog::OnPresetSelected() {
    const intptr_t preset = SelectedData(kPresets);
    if (preset < 0) {
        SetControlText(kPresetLabel, L"Preset Control");
        return;
    }
    // The go-to and save buttons act on the controller's selected preset and not on this list, so
    // a new selection has to be passed on for them to hit the right one.
    if (GetController() != nullptr && Device() != nullptr)
        GetController()->SetSelectedPreset(Device(), static_cast<int32_t>(preset), &GetModelView());
    SetControlText(kPresetLabel, NLX_Format(L"Preset %d", static_cast<int32_t>(preset) + 1));
}

void NLX_SetupDialog::OnZoneSelected() {
    const intptr_t data = SelectedData(kZones);
    NLX_Camera* device = Device();
    if (data < 0 || device == nullptr) {
        SetControlText(kZoneLabel, L"Zone Control");
        return;
    }
    // The caption always uses the number within the range, even for a named zone: zone 18 with the
    // first sector at 17 gives "Sector 2".
    const int32_t zone = static_cast<int32_t>(data & 0xFFFF);
    if ((data & kSectorItem) != 0)
        SetControlText(kZoneLabel,
                       NLX_Format(L"Sector %d", zone - device->GetZones().firstSector.load() + 1));
    else
        SetControlText(
            kZoneLabel,
            NLX_Format(L"Privacy Zone %d", zone - device->GetZones().firstPrivacyZone.load() + 1));
}

void NLX_SetupDialog::OnLabelDisplaySelected(int id) {
    NLX_Camera* device = Device();
    const int32_t value = Combo(id)->GetSelectedValue();
    // A value of -1 means there is no real choice, and nothing is sent.
    if (device == nullptr || value == -1)
        return;
    switch (id) {
        case kPositionDisplay:
            device->SetPositionLabel(value);
            break;
        case kDirectionDisplay:
            device->SetCompassLabel(value);
            break;
        case kPresetTitleDisplay:
            device->SetPresetLabel(value);
            break;
        // OnCommand passes only the four display ids, so this branch is the zone title display.
        default:
            device->SetZoneSectorLabel(value);
            break;
    }
}

void NLX_SetupDialog::OnEditChange(int id) {
    // The text changed because a Fill method is rebuilding the list, not because the user typed.
    if (m_refilling)
        return;
    NLX_ModelViewComboBoxEx* combo = ComboEx(id);
    const int selected = combo->GetCurSel();
    const std::wstring text = ui::FromQString(combo->currentText());
    if (selected < 0)
        return;
    const auto at = static_cast<size_t>(selected);
    // Typed text goes only into the cache and reaches the camera when a store button is pressed.
    // The cached copy lets an entry keep its text when the list asks for it again.
    if (id == kPresets && at < m_presetNames.size())
        m_presetNames[at] = text;
    else if (id == kZones && at < m_zoneNames.size())
        m_zoneNames[at] = text;
    else if (id == kIdLines && at < m_idLines.size())
        m_idLines[at].text = text;
}

// Keeps the save button the default one while the focus is in the idle fields or has moved from
// them to the button itself. Going from the timeout box to the button changes nothing, while going
// on to another control clears it. A null now, as when the application loses the focus, clears it
// too.
void NLX_SetupDialog::OnFocusChanged(QWidget* old, QWidget* now) {
    auto idleControl = [this](QWidget* widget, bool withButton) {
        for (int id : kIdleControls) {
            QWidget* control = GetControl(id);
            // The focus can sit on a child inside a control, so descendants count as the control
            // itself.
            if (control != nullptr && (widget == control || control->isAncestorOf(widget)))
                return true;
        }
        return withButton && widget != nullptr && widget == GetControl(kSaveIdle);
    };
    if (now != nullptr && idleControl(now, false)) {
        SetDefaultButton(kSaveIdle);
        return;
    }
    if (old != nullptr && idleControl(old, true) && !idleControl(now, true))
        ClearDefaultButton(kSaveIdle);
}

bool NLX_SetupDialog::OnCommand(int id, int code) {
    if (code == ui::code::kComboSelChange) {
        switch (id) {
            case kPresets:
                OnPresetSelected();
                return true;
            case kZones:
                OnZoneSelected();
                return true;
            case kPositionDisplay:
            case kDirectionDisplay:
            case kPresetTitleDisplay:
            case kZoneTitleDisplay:
                OnLabelDisplaySelected(id);
                return true;
            case kIdleAction:
                // Once the user has picked an action, "Unknown" is no longer offered. The choice
                // is sent only by SaveIdleSettings.
                Combo(kIdleAction)->RemovePlaceholder(-1);
                return true;
            default:
                break;
        }
    }
    // Typing in an editable list is handled here and does not go on to the base class.
    if (code == ui::code::kComboEditChange && (id == kPresets || id == kZones || id == kIdLines)) {
        OnEditChange(id);
        return true;
    }
    if (code == ui::code::kEditChange && (id == kIdleTimeout || id == kIdleIndex))
        return true;
    if (id == kSaveIdle && code == ui::code::kButtonSetFocus)
        return true;
    if (code == ui::code::kClicked && id == kSaveIdle) {
        SaveIdleSettings();
        return true;
    }
    // Unlike the idle settings, the check box is sent to the camera as soon as it is clicked.
    if (code == ui::code::kClicked && id == kMaintenanceMode) {
        if (NLX_Camera* device = Device())
            device->SetMaintenanceMode(
                static_cast<int32_t>(Control<ui::CheckBox>(kMaintenanceMode)->GetCheck()));
        return true;
    }
    return NLX_ModelViewDialog::OnCommand(id, code);
}

// ---- tool-bar commands

void NLX_SetupDialog::AddCommands() {
    // Each group pairs On handlers, which do the work, with OnUpdate handlers, which work out from
    // the current device and selection whether a button is enabled or checked.
    AddPresetCommands();
    AddZoneCommands();
    AddDirectionCommands();
    AddIdLineCommands();
    AddOverlayCommands();
}

void NLX_SetupDialog::AddPresetCommands() {
    ui::CommandMap& map = Commands();
    map.On(kGoToPreset, [this] {
        // The focus goes to the preset list first, so it ends up there whether or not there is a
        // controller. The preset used is the one OnPresetSelected last gave the controller.
        FocusControl(GetControl(kPresets));
        if (GetController() != nullptr)
            GetController()->GoToSelectedPreset();
    });
    map.On(kSavePreset, [this] {
        FocusControl(GetControl(kPresets));
        if (GetController() != nullptr)
            GetController()->SaveSelectedPreset();
    });
    map.On(kStorePresetName, [this] { StorePresetName(); });
    map.On(kRestorePresetName, [this] { RestorePresetName(); });
    for (int id : {kGoToPreset, kSavePreset, kStorePresetName, kRestorePresetName})
        map.OnUpdate(id, [this](ui::CommandUpdate& update) {
            update.Enable(Device() != nullptr && SelectedData(kPresets) >= 0);
        });
}

void NLX_SetupDialog::StorePresetName() {
    NLX_Camera* device = Device();
    const intptr_t preset = SelectedData(kPresets);
    if (device == nullptr || preset < 0) {
        FocusControl(GetControl(kPresets));
        return;
    }
    const std::wstring text = ui::FromQString(ComboEx(kPresets)->currentText());
    const NLX_Status status = device->WritePresetName(static_cast<int32_t>(preset), text);
    // Only a name the camera has accepted goes into the cache and the list entry. After a failure
    // the error is shown and the focus is not moved.
    if (status == NLX_STATUS_OK) {
        SetEntryText(kPresets, ComboEx(kPresets)->GetCurSel(), text);
        FocusControl(GetControl(kPresets));
        return;
    }
    NLX_ShowStatusErrorId(kStorePresetNameFailed, NLX_TRACED(status));
}

void NLX_SetupDialog::RestorePresetName() {
    NLX_Camera* device = Device();
    const intptr_t preset = SelectedData(kPresets);
    if (device == nullptr || preset < 0) {
        FocusControl(GetControl(kPresets));
        return;
    }
    const auto index = static_cast<int32_t>(preset);
    std::wstring name;
    // The name is read before RestorePresetName is called, and its status is kept for the test
    // below. The restore call is made even if the read failed, but the list entry changes only
    // after a good read.
    const NLX_Status state = device->GetPresetName(index, name);
    device->RestorePresetName(index);
    if (state != NLX_STATUS_OK) {
        NLX_ShowStatusErrorId(kReadPresetNameFailed, NLX_TRACED(state));
        return;
    }
    NLX_ModelViewComboBoxEx* combo = ComboEx(kPresets);
    const int selected = combo->GetCurSel();
    // An empty name gets the same numbered caption as in FillPresets.
    SetEntryText(kPresets, selected, name.empty() ? NLX_Format(L"Preset %d", index + 1) : name);
    combo->SetCurSel(selected);
    FocusControl(combo);
}

void NLX_SetupDialog::AddZoneCommands() {
    ui::CommandMap& map = Commands();
    map.On(kToggleZoneEnabled, [this] { ToggleZoneEnabled(); });
    map.On(kStoreZoneName, [this] { StoreZoneName(); });
    for (int id :
         {kSetLeftLimit, kSetRightLimit, kDeleteZone, kDeleteAllSectors, kDeleteAllPrivacyZones})
        map.On(id, [this, id] { RunZoneCommand(id); });
    // The handlers below copy this test, as it is local to the function. A true result also means
    // there is a device, which is why it stands before their Device() calls.
    auto zones = [this] {
        return Device() != nullptr && Device()->IsFeatureSupported(kFeatureZones);
    };
    map.OnUpdate(kToggleZoneEnabled, [this, zones](ui::CommandUpdate& update) {
        const int zone = SelectedZone();
        update.Enable(zones() && zone >= 0);
        // Starts at 0, so the button shows unchecked when no zone is selected.
        uint8_t enabled = 0;
        if (zones() && zone >= 0) {
            if (SelectedIsSector())
                Device()->GetSectorEnabled(zone, enabled);
            else
                Device()->GetPrivacyZoneEnabled(zone, enabled);
        }
        update.SetCheck(enabled != 0 ? 1 : 0);
    });
    // Sectors can be renamed whenever zones are supported, but privacy zones only if the camera
    // also has names for them.
    map.OnUpdate(kStoreZoneName, [this, zones](ui::CommandUpdate& update) {
        update.Enable(
            zones() && SelectedZone() >= 0 &&
            (Device()->IsFeatureSupported(kFeaturePrivacyZoneNames) || SelectedIsSector()));
    });
    for (int id : {kSetLeftLimit, kSetRightLimit, kDeleteZone})
        map.OnUpdate(id, [this, zones](ui::CommandUpdate& update) {
            update.Enable(zones() && SelectedZone() >= 0);
        });
    // These two work on whole ranges and so need no selected zone.
    for (int id : {kDeleteAllSectors, kDeleteAllPrivacyZones})
        map.OnUpdate(id, [zones](ui::CommandUpdate& update) { update.Enable(zones()); });
}

// Flips the state just read from the camera rather than the one the button shows. The button
// catches up through its update handler, which reads the camera again.
void NLX_SetupDialog::ToggleZoneEnabled() {
    NLX_Camera* device = Device();
    const int zone = SelectedZone();
    if (device == nullptr || zone < 0)
        return;
    uint8_t enabled = 0;
    NLX_Status status = NLX_STATUS_OK;
    if (SelectedIsSector()) {
        device->GetSectorEnabled(zone, enabled);
        status = device->SetSectorEnabled(zone, enabled != 0 ? 0 : 1);
    } else {
        device->GetPrivacyZoneEnabled(zone, enabled);
        status = device->SetPrivacyZoneEnabled(zone, enabled != 0 ? 0 : 1);
    }
    if (status != NLX_STATUS_OK)
        NLX_ShowStatusErrorId(kZoneEnableFailed, NLX_TRACED(status));
}

void NLX_SetupDialog::StoreZoneName() {
    NLX_Camera* device = Device();
    const int zone = SelectedZone();
    if (device == nullptr || zone < 0)
        return;
    const std::wstring text = ui::FromQString(ComboEx(kZones)->currentText());
    // SelectedZone gives the number without the kind flag, so one call serves sectors and privacy
    // zones alike.
    const NLX_Status status = device->SetZoneName(zone, text);
    if (status == NLX_STATUS_OK)
        SetEntryText(kZones, ComboEx(kZones)->GetCurSel(), text);
    else
        NLX_ShowStatusErrorId(kZoneNameFailed, NLX_TRACED(status));
}

// Carries out the five zone commands that report failure in the same way. Only the limits and the
// single delete need a selected zone, so the test for it sits in their cases.
void NLX_SetupDialog::RunZoneCommand(int command) {
    NLX_Camera* device = Device();
    if (device == nullptr)
        return;
    const int zone = SelectedZone();
    NLX_Status status = NLX_STATUS_OK;
    // The delete commands keep this title, and the two limit commands replace it with their own.
    int32_t title = kDeleteZoneFailed;
    switch (command) {
        case kSetLeftLimit:
        case kSetRightLimit:
            if (zone < 0)
                return;
            title = kZoneLimitFailed;
            status = command == kSetLeftLimit ? device->SetZoneLeftLimit(zone)
                                              : device->SetZoneRightLimit(zone);
            break;
        case kDeleteZone:
            if (zone < 0)
                return;
            status = device->DeleteZone(zone);
            break;
        case kDeleteAllSectors:
            status = device->DeleteAllSectors();
            break;
        // Reached only for kDeleteAllPrivacyZones, as AddZoneCommands binds no further id to this
        // method.
        default:
            status = device->DeleteAllPrivacyZones();
            break;
    }
    if (status != NLX_STATUS_OK)
        NLX_ShowStatusErrorId(title, NLX_TRACED(status));
}

void NLX_SetupDialog::AddDirectionCommands() {
    ui::CommandMap& map = Commands();
    struct Row {
        int id;
        bool north;
        int32_t value;
    };
    constexpr Row kRows[] = {{kSetNorth, true, 2},
                             {kClearNorth, true, 1},
                             {kSingleDirectionDisplay, false, 7},
                             {kEightZoneDisplay, false, 5},
                             {kSixteenZoneDisplay, false, 6}};
    // The handlers copy the row or its feature, since the table and the loop variable are gone by
    // the time a button is pressed. The north flag decides which camera call receives the value.
    for (const Row& row : kRows) {
        map.On(row.id, [this, row] {
            NLX_Camera* device = Device();
            if (device == nullptr)
                return;
            if (row.north)
                device->SendNorthCommand(row.value);
            else
                device->SetCompassLabel(row.value);
        });
        // Showing a single direction needs a feature of its own, while the other four buttons
        // share the one for the direction display.
        const int32_t feature =
            row.id == kSingleDirectionDisplay ? kFeatureSingleDirection : kFeatureDirectionDisplay;
        map.OnUpdate(row.id, [this, feature](ui::CommandUpdate& update) {
            update.Enable(Device() != nullptr && Device()->IsFeatureSupported(feature));
        });
    }
}

void NLX_SetupDialog::AddIdLineCommands() {
    ui::CommandMap& map = Commands();
    for (int id : {kIdEnable, kBlinkEnable, kStoreIdLineText, kDisplayAtTop, kGroupWithDirection})
        map.On(id, [this, id] { ToggleIdLineFlag(id); });
    auto idLines = [this] {
        return Device() != nullptr && Device()->IsFeatureSupported(kFeatureIdLines);
    };
    map.OnUpdate(kIdEnable, [this, idLines](ui::CommandUpdate& update) {
        const NLX_Camera::IdLineRecord* line = SelectedIdLine();
        // The state comes from the cached record of the selected line and not from the camera, so
        // whatever changes a line has to update m_idLines as well.
        update.Enable(idLines() && line != nullptr);
        update.SetCheck(line != nullptr && line->enabled != 0 ? 1 : 0);
    });
    map.OnUpdate(kBlinkEnable, [this, idLines](ui::CommandUpdate& update) {
        const NLX_Camera::IdLineRecord* line = SelectedIdLine();
        // Blinking is decided line by line: the button stays disabled for a line that is not
        // capable of it, even if the camera supports ID lines.
        update.Enable(idLines() && line != nullptr && line->blinkCapable != 0);
        update.SetCheck(line != nullptr && line->blink != 0 ? 1 : 0);
    });
    map.OnUpdate(kStoreIdLineText, [this, idLines](ui::CommandUpdate& update) {
        update.Enable(idLines() && SelectedIdLine() != nullptr);
    });
    map.OnUpdate(kDisplayAtTop, [this, idLines](ui::CommandUpdate& update) {
        // This setting and the grouping below belong to the camera as a whole, so their buttons
        // need no selected line.
        int32_t value = 1;
        if (Device() != nullptr)
            Device()->GetIdLineAtTop(value);
        update.Enable(idLines());
        update.SetCheck(idLines() && value != 0 ? 1 : 0);
    });
    map.OnUpdate(kGroupWithDirection, [this, idLines](ui::CommandUpdate& update) {
        uint8_t value = 1;
        if (Device() != nullptr)
            Device()->GetIdLinesGroupedWithDirection(value);
        update.Enable(idLines());
        update.SetCheck(idLines() && value != 0 ? 1 : 0);
    });
}

void NLX_SetupDialog::ToggleIdLineFlag(int command) {
    NLX_Camera* device = Device();
    if (device == nullptr)
        return;
    // The two camera-wide settings are dealt with before the selected line is looked up, so they
    // work with an empty list too.
    if (command == kDisplayAtTop) {
        int32_t value = 1;
        device->GetIdLineAtTop(value);
        device->SetIdLineDisplayAtTop(value != 0 ? 0 : 1);
        return;
    }
    if (command == kGroupWithDirection) {
        uint8_t value = 1;
        device->GetIdLinesGroupedWithDirection(value);
        device->SetIdLinesGroupedWithDirection(value != 0 ? 0 : 1);
        return;
    }
    NLX_Camera::IdLineRecord* line = SelectedIdLine();
    if (line == nullptr)
        return;
    if (command == kIdEnable) {
        // The record is flipped first and then sent, so the button shows the new state at once.
        // Blinking below does it the other way round and changes the record only after the camera
        // has accepted it.
        line->enabled = line->enabled != 0 ? 0 : 1;
        device->SetIdLineEnable(line->index, line->enabled);
    } else if (command == kBlinkEnable) {
        const uint8_t blink = line->blink != 0 ? 0 : 1;
        if (device->SetIdLineBlink(line->index, blink) == NLX_STATUS_OK)
            line->blink = blink;
    } else {
        // OnEditChange has already put the typed text into the record, so the edit field need not
        // be read here.
        device->SetIdLineText(line->index, line->text);
    }
}

void NLX_SetupDialog::AddOverlayCommands() {
    ui::CommandMap& map = Commands();
    constexpr std::pair<int, int32_t> kMoves[] = {
        {kOverlayLeft, 0}, {kOverlayRight, 1}, {kOverlayUp, 2}, {kOverlayDown, 3}};
    for (const auto& [id, direction] : kMoves) {
        // The direction is captured by value, because the loop's binding no longer exists when the
        // button is pressed.
        map.On(id, [this, direction] {
            if (NLX_Camera* device = Device())
                device->SendCameraOverlayCommand(direction);
        });
        map.OnUpdate(id, [this](ui::CommandUpdate& update) {
            update.Enable(Device() != nullptr &&
                          Device()->IsFeatureSupported(kFeatureOverlayPosition));
        });
    }
    map.On(kToggleReticle, [this] {
        NLX_Camera* device = Device();
        if (device == nullptr)
            return;
        // A reported 1 switches the reticle off, and any other value switches it on by sending 1.
        int32_t value = 0;
        device->GetCameraOverlayReticle(value);
        device->SetCameraOverlayReticle(value != 1 ? 1 : 0);
    });
    map.OnUpdate(kToggleReticle, [this](ui::CommandUpdate& update) {
        // The -1 stands for no value from a camera, so the button is left unchecked in that case
        // as well as for 0.
        int32_t value = -1;
        if (Device() != nullptr)
            Device()->GetCameraOverlayReticle(value);
        update.Enable(Device() != nullptr && Device()->IsFeatureSupported(kFeatureReticle));
        update.SetCheck(value != 0 && value != -1 ? 1 : 0);
    });
}
