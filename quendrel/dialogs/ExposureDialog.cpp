/*
 * Drives the exposure panel from one table, with a row per setting that names its controls, its
 * getter and writer, its feature and its setting codes. A new model, selection or device runs
 * UpdateAll, which fetches the device's choices, refreshes each row and then enables the rows the
 * device supports. Later setting events refresh only the rows that carry the event's code. User
 * input takes the opposite path: OnCommand and OnNotify find the row by control id and call its
 * writer with the control's value. The choice lists kept in the members must be fetched before a
 * list that draws on them is refreshed.
 */
#include "quendrel/dialogs/ExposureDialog.h"

#include <span>
#include <utility>

#include "camera/CameraCallback.h"
#include "core/Format.h"
#include "core/UserTexts.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "quendrel/dialogs/ExposureChoices.h"
#include "quendrel/panels/AdvancedDialog.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/Geometry.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "quendrel/uiframework/ModelViewSlider.h"
#include "quendrel/uiframework/QuendrelStrings.h"

namespace {

using E = NLX_ExposureDialog;
using ui::ControlKind;

constexpr int32_t kBrightnessTip = 149;
// String resource ids of the placeholder texts. The exposure mode has a text of its own, 499; the
// other lists share 359.
constexpr int32_t kUnknown = 359;
constexpr int32_t kUnknownMode = 499;
// Counted in characters of the std::wstring: a text of 85 loses its last 6.
constexpr size_t kMaxBrightnessTip = 79;
// Items that stand for a value the list lacks.
constexpr int32_t kPlaceholder = -1;
// The axis command that goes to a position.
constexpr int32_t kGoToPosition = 3;

// Features that decide whether a list's choices are fetched.
constexpr int32_t kFeatureExposure = 44;
constexpr int32_t kFeatureDefog = 45;
constexpr int32_t kFeatureWideDynamicRange = 48;

// Two columns: the lists and boxes on the left, the sliders on the right,
// line by line.
constexpr ui::ControlTemplate kControls[] = {
    {E::kExposureModeLabel, ControlKind::StaticText, L"&Exposure Mode:", 0, 0, 0},
    {E::kExposureMode, ControlKind::DropList, L"", 0, 0, 0},
    {E::kShutterSpeedLabel, ControlKind::StaticText, L"S&hutter Speed:", 0, 0, 1},
    {E::kShutterSpeed, ControlKind::DropList, L"", 0, 0, 1},
    {E::kSlowShutterLabel, ControlKind::StaticText, L"S&low Shutter:", 0, 0, 2},
    {E::kSlowShutter, ControlKind::DropList, L"", 0, 0, 2},
    {E::kDayNightLabel, ControlKind::StaticText, L"Day/Night &Mode:", 0, 0, 3},
    {E::kDayNight, ControlKind::DropList, L"", 0, 0, 3},
    {E::kDefogLabel, ControlKind::StaticText, L"Def&og:", 0, 0, 4},
    {E::kDefog, ControlKind::DropList, L"", 0, 0, 4},
    {E::kHighSensitivity, ControlKind::CheckBox, L"High &Sensitivity Mode", 0, 0, 5},
    {E::kBacklight, ControlKind::CheckBox, L"Bac&klight Compensation", 0, 0, 6},
    {E::kWideDynamicRangeLabel, ControlKind::StaticText, L"&Wide Dyn. Range:", 0, 0, 7},
    {E::kWideDynamicRange, ControlKind::DropList, L"", 0, 0, 7},
    {E::kIrisLabel, ControlKind::StaticText, L"&Iris:", 0, 0, 0},
    {E::kIris, ControlKind::Slider, L"", 0, 0, 0},
    {E::kIrisValue, ControlKind::StaticText, L"xxxx", 0, 0, 0},
    {E::kGainLabel, ControlKind::StaticText, L"&Gain:", 0, 0, 1},
    {E::kGain, ControlKind::Slider, L"", 0, 0, 1},
    {E::kGainValue, ControlKind::StaticText, L"xxxx", 0, 0, 1},
    {E::kMaxAgcLabel, ControlKind::StaticText, L"Maximum &AGC:", 0, 0, 2},
    {E::kMaxAgc, ControlKind::Slider, L"", 0, 0, 2},
    {E::kMaxAgcValue, ControlKind::StaticText, L"xxxx", 0, 0, 2},
    {E::kContrastLabel, ControlKind::StaticText, L"Con&trast:", 0, 0, 3},
    {E::kContrast, ControlKind::Slider, L"", 0, 0, 3},
    {E::kContrastValue, ControlKind::StaticText, L"xxxx", 0, 0, 3},
    {E::kBrightnessLabel, ControlKind::StaticText, L"&Brightness:", 0, 0, 4},
    {E::kBrightness, ControlKind::Slider, L"", 0, 0, 4},
    {E::kBrightnessValue, ControlKind::StaticText, L"xxxx", 0, 0, 4},
    {E::kCompensationMode, ControlKind::CheckBox, L"Exp. &Comp.:", 0, 0, 5},
    {E::kCompensation, ControlKind::Slider, L"", 0, 0, 5},
    {E::kCompensationValue, ControlKind::StaticText, L"xxxx", 0, 0, 5},
    {E::kIrCutLabel, ControlKind::StaticText, L"I&R Cut Threshold:", 0, 0, 6},
    {E::kIrCut, ControlKind::Slider, L"", 0, 0, 6},
    {E::kIrCutValue, ControlKind::StaticText, L"xxxx", 0, 0, 6},
};
const ui::DialogTemplate kTemplate{L"", kControls, 224, 133};

struct Constraint {
    const char* expression;
    // The braces in kConstraints make arrays that live as long as the table itself. A Constraint
    // built as a local and copied out would be left pointing at a dead array.
    std::initializer_list<int> ids;
};
// The fractions tile a row from left to right. Labels of .15 and lists of .15 end at .3, where the
// right-hand labels start; their .1 leads to .4, where the sliders start; their .6 reaches 1, the
// plain X of the value texts. A changed CX must therefore be carried into the X of the columns to
// its right.
const Constraint kConstraints[] = {
    {"CX[.15]",
     {E::kExposureModeLabel, E::kShutterSpeedLabel, E::kSlowShutterLabel, E::kDayNightLabel,
      E::kDefogLabel, E::kWideDynamicRangeLabel}},
    {"X[.15]+CX[.15]",
     {E::kExposureMode, E::kShutterSpeed, E::kSlowShutter, E::kDayNight, E::kDefog,
      E::kWideDynamicRange}},
    {"CX[.3]", {E::kHighSensitivity, E::kBacklight}},
    {"X[.3]+CX[.1]",
     {E::kIrisLabel, E::kGainLabel, E::kMaxAgcLabel, E::kContrastLabel, E::kBrightnessLabel,
      E::kCompensationMode, E::kIrCutLabel}},
    {"X[.4]+CX[.6]",
     {E::kIris, E::kGain, E::kMaxAgc, E::kContrast, E::kBrightness, E::kCompensation, E::kIrCut}},
    {"X",
     {E::kIrisValue, E::kGainValue, E::kMaxAgcValue, E::kContrastValue, E::kBrightnessValue,
      E::kCompensationValue, E::kIrCutValue}},
};

// The kind decides which control class OnInitDialog attaches, which refresh runs and which user
// event leads to a write.
enum class Kind { kList, kCheck, kSlider };
// Where a list's choices come from.
enum class Source { kNone, kExposureModes, kShutterSpeeds, kSlowShutters, kDayNight, kDefog, kWdr };

// A list that refills also while nothing is selected, or whenever the
// setting's read state is settled; a missing value shown by its own text;
// tips popped down on the group's codes or on a write; "%u" for the value.
constexpr uint32_t kRefillUnselected = 0x1;
// Set for defog: with a settled read state each refresh rebuilds the items, even if the selected
// value already matches.
constexpr uint32_t kRefillSettled = 0x2;
// RefreshList takes this text from NLX_SlowShutterText whatever the row, so the flag fits only a
// list of slow shutter modes.
constexpr uint32_t kOwnText = 0x4;
constexpr uint32_t kHideTipOnCode = 0x8;
// Looked at only in OnNotify, so it has an effect on slider rows alone. kHideTipOnCode works for
// rows of each kind.
constexpr uint32_t kHideTipOnWrite = 0x10;
constexpr uint32_t kUnsigned = 0x20;

// The value through the out argument, the read state as the result.
using Reader = int32_t (*)(const NLX_Camera&, int32_t&);
using Writer = NLX_Status (*)(NLX_Camera&, int32_t);
using StateOf = int32_t (*)(const NLX_Camera&);

// Turns a getter member into a plain function pointer at compile time, so that rows with different
// getters can share one field type.
template <int32_t (NLX_Camera::*Get)(int32_t&) const>
int32_t Read(const NLX_Camera& device, int32_t& value) {
    return (device.*Get)(value);
}

// Brightness is returned directly and its read state comes from a second getter, so this adapter
// joins the two into the Reader form.
int32_t ReadBrightness(const NLX_Camera& device, int32_t& value) {
    value = device.GetBrightness();
    return device.GetBrightnessReadState();
}

template <NLX_Status (NLX_Camera::*Set)(int32_t)>
NLX_Status Write(NLX_Camera& device, int32_t value) {
    return (device.*Set)(value);
}

// For settings that the device treats as axes: the slider position is sent as an absolute target
// with the go-to command. Maximum AGC and the IR-cut threshold have plain setters and use Write
// instead.
template <int32_t Axis>
NLX_Status MoveAxis(NLX_Camera& device, int32_t position) {
    return device.SetAxisCommand(Axis, kGoToPosition, 0, position);
}

template <int32_t (NLX_Camera::*State)() const>
int32_t StateOfSetting(const NLX_Camera& device) {
    return (device.*State)();
}

// The getter's result is itself the read state, so the mode is fetched only to be dropped.
int32_t SlowShutterState(const NLX_Camera& device) {
    int32_t value = 0;
    return device.GetSlowShutterMode(value);
}

}  // namespace

// The rows of kGroups fill these members by position, so a member added or moved here needs the
// same change in each row.
struct NLX_ExposureDialog::Group {
    Kind kind;
    int label;  // 0: none
    int control;
    int value;  // a slider's value static
    Reader read;
    Writer write;
    // Decides only whether the row's controls are enabled. UpdateAll refreshes the row on any
    // device, supported or not.
    int32_t feature;
    // Either code refreshes the row; -1 fills the second place of a row with one code. The
    // exposure compensation box and slider both list the same two codes, so a change of mode or of
    // value refreshes both.
    int32_t codes[2];
    // Refreshed by its codes only while this read state is settled.
    StateOf settled;
    Source source;
    // Read for lists only; boxes and sliders leave it 0.
    int32_t placeholder;  // string id
    uint32_t flags;
};

namespace {

using C = NLX_Camera;
using P = NLX_CameraParameters;
using Group = NLX_ExposureDialog::Group;

// In the order in which the panel shows a device. Each row: kind, label,
// control, value static; getter, writer; feature, codes; the read state that
// gates the codes, the list's source, its placeholder's string, the flags.
// clang-format off
const Group kGroups[] = {
    {Kind::kSlider, E::kBrightnessLabel, E::kBrightness, E::kBrightnessValue,
     &ReadBrightness, &MoveAxis<P::kBrightness>,
     49, {NLX_CAMERA_CODE_BRIGHTNESS, -1},
     nullptr, Source::kNone, 0, kHideTipOnCode | kHideTipOnWrite},
    {Kind::kList, E::kExposureModeLabel, E::kExposureMode, 0,
     &Read<&C::GetExposureMode>, &Write<&C::SetExposureMode>,
     kFeatureExposure, {NLX_CAMERA_CODE_EXPOSURE_MODE, -1},
     &StateOfSetting<&C::GetExposureModeReadState>, Source::kExposureModes, kUnknownMode, 0},
    {Kind::kList, E::kShutterSpeedLabel, E::kShutterSpeed, 0,
     &Read<&C::GetShutterSpeed>, &Write<&C::SetShutterSpeed>,
     27, {NLX_CAMERA_CODE_SHUTTER_SPEED, -1},
     &StateOfSetting<&C::GetShutterSpeedReadState>, Source::kShutterSpeeds, kUnknown,
     kRefillUnselected},
    {Kind::kList, E::kSlowShutterLabel, E::kSlowShutter, 0,
     &Read<&C::GetSlowShutterMode>, &Write<&C::SetSlowShutterMode>,
     30, {NLX_CAMERA_CODE_SLOW_SHUTTER, -1},
     &SlowShutterState, Source::kSlowShutters, kUnknown, kRefillUnselected | kOwnText},
    {Kind::kList, E::kDayNightLabel, E::kDayNight, 0,
     &Read<&C::GetDayNightMode>, &Write<&C::SetDayNightMode>,
     31, {NLX_CAMERA_CODE_DAY_NIGHT_MODE, -1},
     &StateOfSetting<&C::GetDayNightModeReadState>, Source::kDayNight, kUnknown, 0},
    {Kind::kSlider, E::kIrisLabel, E::kIris, E::kIrisValue,
     &Read<&C::GetIris>, &MoveAxis<P::kIris>,
     50, {NLX_CAMERA_CODE_IRIS, -1},
     nullptr, Source::kNone, 0, 0},
    {Kind::kSlider, E::kGainLabel, E::kGain, E::kGainValue,
     &Read<&C::GetGain>, &MoveAxis<P::kGain>,
     51, {NLX_CAMERA_CODE_GAIN, -1},
     nullptr, Source::kNone, 0, 0},
    {Kind::kSlider, E::kMaxAgcLabel, E::kMaxAgc, E::kMaxAgcValue,
     &Read<&C::GetMaxAgc>, &Write<&C::SetMaxAgc>,
     26, {NLX_CAMERA_CODE_MAXIMUM_AGC, -1},
     nullptr, Source::kNone, 0, kUnsigned},
    {Kind::kList, E::kDefogLabel, E::kDefog, 0,
     &Read<&C::GetDefogMode>, &Write<&C::SetDefogMode>,
     kFeatureDefog, {NLX_CAMERA_CODE_DEFOG, -1},
     nullptr, Source::kDefog, kUnknown, kRefillSettled},
    {Kind::kCheck, 0, E::kHighSensitivity, 0,
     &Read<&C::GetHighSensitivityMode>, &Write<&C::SetHighSensitivityMode>,
     47, {NLX_CAMERA_CODE_HIGH_SENSITIVITY, -1},
     nullptr, Source::kNone, 0, 0},
    {Kind::kCheck, 0, E::kBacklight, 0,
     &Read<&C::GetBacklightCompensationMode>, &Write<&C::SetBacklightCompensationMode>,
     65, {NLX_CAMERA_CODE_BACKLIGHT_COMPENSATION_MODE, -1},
     nullptr, Source::kNone, 0, 0},
    {Kind::kList, E::kWideDynamicRangeLabel, E::kWideDynamicRange, 0,
     &Read<&C::GetWideDynamicRangeMode>, &Write<&C::SetWideDynamicRangeMode>,
     kFeatureWideDynamicRange, {NLX_CAMERA_CODE_WIDE_DYNAMIC_RANGE, -1},
     nullptr, Source::kWdr, kUnknown, 0},
    {Kind::kCheck, 0, E::kCompensationMode, 0,
     &Read<&C::GetExposureCompensationMode>, &Write<&C::SetExposureCompensationMode>,
     64, {NLX_CAMERA_CODE_EXPOSURE_COMPENSATION, NLX_CAMERA_CODE_EXPOSURE_COMPENSATION_MODE},
     nullptr, Source::kNone, 0, kHideTipOnCode},
    {Kind::kSlider, 0, E::kCompensation, E::kCompensationValue,
     &Read<&C::GetExposureCompensation>, &MoveAxis<P::kExposureCompensation>,
     64, {NLX_CAMERA_CODE_EXPOSURE_COMPENSATION, NLX_CAMERA_CODE_EXPOSURE_COMPENSATION_MODE},
     nullptr, Source::kNone, 0, kHideTipOnCode | kHideTipOnWrite},
    {Kind::kSlider, E::kIrCutLabel, E::kIrCut, E::kIrCutValue,
     &Read<&C::GetIrCutFilterThreshold>, &Write<&C::SetIrCutFilterThreshold>,
     66, {NLX_CAMERA_CODE_IR_CUT_THRESHOLD, -1},
     nullptr, Source::kNone, 0, kHideTipOnWrite},
    {Kind::kSlider, E::kContrastLabel, E::kContrast, E::kContrastValue,
     &Read<&C::GetContrast>, &MoveAxis<P::kContrast>,
     85, {NLX_CAMERA_CODE_CONTRAST, -1},
     nullptr, Source::kNone, 0, kHideTipOnCode | kHideTipOnWrite},
};
// clang-format on

const Group* FindByControl(int id) {
    // Only the main control of a row is matched, not its label or value text. The pointer leads
    // into the static table and stays valid for the program's run.
    for (const Group& group : kGroups)
        if (group.control == id)
            return &group;
    return nullptr;
}

// These codes can change what the device supports or offers, so a refresh of single rows is not
// enough: the choices must be fetched and the controls enabled anew.
bool IsRebuildCode(int32_t code) {
    return code == NLX_CAMERA_CODE_TRANSPORT || code == NLX_CAMERA_CODE_VERSIONS ||
           code == NLX_CAMERA_CODE_FEATURES;
}

std::wstring LoadString(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

}  // namespace

NLX_ExposureDialog::NLX_ExposureDialog(QWidget* parent) : NLX_ModelViewDialog(kTemplate, parent) {}

NLX_ExposureDialog::~NLX_ExposureDialog() = default;

// Null both without a model and with a model that has no camera, so callers need just one check.
NLX_Camera* NLX_ExposureDialog::Device() const {
    return GetModel() != nullptr ? GetModel()->GetCamera() : nullptr;
}

// Relies on OnInitDialog having attached the combo class to the id, and is meant for the ids of
// list rows only.
NLX_ComboBoxEnum* NLX_ExposureDialog::Combo(int id) const {
    return Control<NLX_ComboBoxEnum>(id);
}

bool NLX_ExposureDialog::OnInitDialog() {
    NLX_ModelViewDialog::OnInitDialog();
    // The wrappers must be in place before the first UpdateAll, because Combo and RefreshSlider
    // look the controls up by these classes and use the result unchecked. Boxes need no wrapper.
    for (const Group& group : kGroups) {
        if (group.kind == Kind::kList)
            NLX_AttachControl<NLX_ComboBoxEnum>(*this, group.control, false);
        else if (group.kind == Kind::kSlider)
            NLX_AttachControl<NLX_ModelViewSlider>(*this, group.control, false);
    }
    for (const Constraint& constraint : kConstraints) {
        Geometry::CConstraint parsed;
        parsed.ParseConstraint(constraint.expression);
        for (int id : constraint.ids) AddConstraint(id, parsed, this);
    }
    // Everything starts disabled, and UpdateAll enables the supported rows once there is a device.
    // The zeros set next replace the template's "xxxx".
    EnableAllControls(false);
    for (const Group& group : kGroups)
        if (group.kind == Kind::kSlider)
            SetControlText(group.value, L"0");
    // The brightness tip asks for its text when shown.
    AddToolTip(GetControl(kBrightness));
    AddToolTip(GetControl(kCompensationMode));
    AddToolTip(GetControl(kIrCut));
    return true;
}

NLX_Status NLX_ExposureDialog::OnModelAttached(NLX_QuendrelModel* model) {
    // The base class goes first because Device() asks GetModel(). Its status is returned whatever
    // the update finds.
    const NLX_Status status = NLX_ModelViewDialog::OnModelAttached(model);
    UpdateAll(Device());
    return status;
}

NLX_Status NLX_ExposureDialog::OnSettingEvent(NLX_ModelSettingEvent& event) {
    // A new selection can mean another camera, or none, so the whole panel is rebuilt from
    // Device(). Other settings leave it alone.
    if (event.setting == NLX_MODEL_SETTING_SELECTION)
        UpdateAll(Device());
    return NLX_STATUS_OK;
}

NLX_Status NLX_ExposureDialog::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    if (IsRebuildCode(event.code)) {
        // A null camera is passed on here and disables the panel, whereas with the other codes a
        // null camera is ignored.
        UpdateAll(event.camera);
        return NLX_STATUS_OK;
    }
    NLX_Camera* device = event.camera;
    if (device == nullptr)
        return NLX_STATUS_OK;
    // One code can match several rows, as exposure compensation does with its box and its slider,
    // and the tip is popped down once for all of them.
    bool hidden = false;
    for (const Group& group : kGroups) {
        if (group.codes[0] != event.code && group.codes[1] != event.code)
            continue;
        if ((group.flags & kHideTipOnCode) && !hidden) {
            HideToolTip();
            hidden = true;
        }
        // A row without a gate is refreshed on each of its codes. A gated row waits until its read
        // state is settled, so an unsettled read does not disturb the selection shown.
        if (group.settled == nullptr || NLX_IsSettingRead(group.settled(*device)))
            Refresh(group, *device);
    }
    return NLX_STATUS_OK;
}

// Drops only the options behind the exposure mode and slow shutter lists. With the flag false,
// Choices reports no source, and the next refresh of either list empties it until UpdateAll has
// fetched the options again.
void NLX_ExposureDialog::ClearChoiceLists() {
    m_options.items.clear();
    m_options.values.clear();
    m_optionsFetched = false;
}

void NLX_ExposureDialog::UpdateAll(NLX_Camera* device) {
    // The old device's choices go first, so a feature the new device lacks leaves its flag false
    // and no stale values behind.
    ClearChoiceLists();
    m_defogChoices.clear();
    m_wideDynamicRangeChoices.clear();
    m_defogFetched = false;
    m_wideDynamicRangeFetched = false;
    if (device != nullptr) {
        // This one fetch serves two lists: m_options.items for the exposure mode and
        // m_options.values for the slow shutter. Without this feature the slow shutter list stays
        // empty too, even if its own feature 30 is supported.
        if (device->IsFeatureSupported(kFeatureExposure)) {
            device->GetExposureOptions(m_options);
            m_optionsFetched = true;
            // RefreshList keeps the items while the selected value matches the device. Emptying
            // the list here keeps the former device's items from surviving when both devices
            // report the same mode.
            Combo(kExposureMode)->ResetContent();
        }
        if (device->IsFeatureSupported(kFeatureWideDynamicRange)) {
            device->GetWideDynamicRangeChoices(m_wideDynamicRangeChoices);
            m_wideDynamicRangeFetched = true;
            Combo(kWideDynamicRange)->ResetContent();
        }
        if (device->IsFeatureSupported(kFeatureDefog)) {
            device->GetDefogChoices(m_defogChoices);
            m_defogFetched = true;
            Combo(kDefog)->ResetContent();
        }
        // Runs after the fetches, since lists are built from their results. It calls Refresh
        // directly, so the settled gate that holds back setting events does not apply here.
        for (const Group& group : kGroups) Refresh(group, *device);
    }
    // Runs for a null device as well, and then disables each row; the values last shown stay in
    // place. Ids of 0 are skipped: a box row, for example, has neither label nor value text.
    for (const Group& group : kGroups) {
        const bool on = device != nullptr && device->IsFeatureSupported(group.feature);
        for (int id : {group.label, group.control, group.value})
            if (id != 0)
                EnableControlById(id, on);
    }
}

void NLX_ExposureDialog::Refresh(const Group& group, NLX_Camera& device) {
    switch (group.kind) {
        case Kind::kList:
            RefreshList(group, device);
            break;
        case Kind::kCheck:
            RefreshCheck(group, device);
            break;
        case Kind::kSlider:
            RefreshSlider(group, device);
            break;
    }
}

// The result says whether there is a source, not whether it has entries. A fetched but empty list
// gives true, and RefreshList goes on to the placeholder; an unfetched one gives false, and the
// list is just emptied.
bool NLX_ExposureDialog::Choices(const Group& group,
                                 std::vector<std::pair<int32_t, std::wstring>>& out) const {
    out.clear();
    // The fixed tables need no device, so these lists can be filled at any time.
    auto fixed = [&out](std::span<const NLX_ValueText> table) {
        for (const NLX_ValueText& row : table) out.emplace_back(row.value, row.text);
        return true;
    };
    switch (group.source) {
        case Source::kExposureModes:
            for (const NLX_ExposureOption& option : m_options.items)
                out.emplace_back(option.mode, NLX_ExposureModeText(option.mode));
            return m_optionsFetched;
        case Source::kSlowShutters:
            for (int32_t mode : m_options.values) out.emplace_back(mode, NLX_SlowShutterText(mode));
            return m_optionsFetched;
        case Source::kShutterSpeeds:
            return fixed(NLX_ShutterSpeedChoices);
        case Source::kDayNight:
            return fixed(NLX_DayNightChoices);
        case Source::kDefog:
            for (int32_t mode : m_defogChoices) out.emplace_back(mode, NLX_DefogModeText(mode));
            return m_defogFetched;
        case Source::kWdr:
            for (int32_t mode : m_wideDynamicRangeChoices)
                out.emplace_back(mode, NLX_WdrModeText(mode));
            return m_wideDynamicRangeFetched;
        case Source::kNone:
            break;
    }
    return false;
}

void NLX_ExposureDialog::RefreshList(const Group& group, NLX_Camera& device) {
    int32_t value = 0;
    const int32_t state = group.read(device, value);
    NLX_ComboBoxEnum* list = Combo(group.control);
    std::vector<std::pair<int32_t, std::wstring>> choices;
    if (!Choices(group, choices)) {
        // Without its source the list stays empty.
        list->ResetContent();
        return;
    }
    // Items are rebuilt only when needed. If the device reports 60 and 60 is selected, the shutter
    // speed list stays as it is; if 30 is selected, it is filled again before 60 is selected.
    const bool refill = list->GetSelectedValue() != value ||
                        ((group.flags & kRefillUnselected) && list->GetCurSel() < 0) ||
                        ((group.flags & kRefillSettled) && NLX_IsSettingRead(state));
    if (refill) {
        list->ResetContent();
        for (const auto& [choice, text] : choices) list->AddItem(text, choice);
    }
    // A non-negative result means the value is among the items. A shutter speed of 45 is not in
    // the table, so it goes on to the placeholder with the row's "unknown" string.
    if (list->SelectValue(value) >= 0)
        return;
    // A slow shutter mode outside the list is shown by its own name. The value -1 is left to the
    // general text below, as it equals the placeholder's own number.
    if ((group.flags & kOwnText) && value != kPlaceholder && list->GetCurSel() < 0) {
        list->SelectValue(value, kPlaceholder, NLX_SlowShutterText(value).c_str());
        return;
    }
    list->SelectValue(value, kPlaceholder, LoadString(group.placeholder).c_str());
}

void NLX_ExposureDialog::RefreshCheck(const Group& group, NLX_Camera& device) {
    int32_t mode = 0;
    const int32_t state = group.read(device, mode);
    auto* box = Control<ui::CheckBox>(group.control);
    // Only mode 1 counts as on; any other value shows the box unchecked. The box is touched only
    // for a settled read that differs from what it shows.
    const int on = mode == 1 ? ui::kChecked : ui::kUnchecked;
    if (box->GetCheck() != on && NLX_IsSettingRead(state))
        box->SetCheck(on);
}

void NLX_ExposureDialog::RefreshSlider(const Group& group, NLX_Camera& device) {
    int32_t value = 0;
    const int32_t state = group.read(device, value);
    // The slider gets the read state along with the value, but the text beside it follows the
    // value in any state. If the getter leaves the value alone, the text reads 0.
    Control<NLX_ModelViewSlider>(group.control)->SetValueFromDevice(state, value);
    // The sign matters only for values outside the positive range: -1 would show as 4294967295
    // with "%u" and as -1 with "%d".
    SetControlText(group.value, (group.flags & kUnsigned)
                                    ? NLX_Format(L"%u", static_cast<uint32_t>(value))
                                    : NLX_Format(L"%d", value));
}

bool NLX_ExposureDialog::OnCommand(int id, int code) {
    // Labels, value texts and foreign ids find no row and go to the base class, as do codes that
    // do not fit the row's kind.
    const Group* group = FindByControl(id);
    if (group == nullptr)
        return NLX_ModelViewDialog::OnCommand(id, code);
    if (group->kind == Kind::kList && code == ui::code::kComboSelChange) {
        NLX_ComboBoxEnum* list = Combo(id);
        // Once the user has chosen, the item standing for a missing value has served its purpose.
        // It is removed before the selected value is read for the write.
        list->RemovePlaceholder(kPlaceholder);
        if (NLX_Camera* device = Device())
            group->write(*device, list->GetSelectedValue());
        // The command counts as handled even without a device. The writer's status is not looked
        // at; the control keeps the user's choice until a later refresh shows the device's value.
        return true;
    }
    if (group->kind == Kind::kCheck && code == ui::code::kClicked) {
        if (NLX_Camera* device = Device())
            group->write(*device, Control<ui::CheckBox>(id)->GetCheck());
        return true;
    }
    return NLX_ModelViewDialog::OnCommand(id, code);
}

intptr_t NLX_ExposureDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    const Group* group = FindByControl(id);
    // Each slider notification except the end of tracking writes the current position, so the
    // device follows during a drag and the release does not send the position again. The value
    // text is not set here; it changes when the device's setting event reaches RefreshSlider.
    if (group != nullptr && group->kind == Kind::kSlider && code != ui::code::kSliderEndTrack) {
        if (group->flags & kHideTipOnWrite)
            HideToolTip();
        if (NLX_Camera* device = Device())
            group->write(*device, Control<ui::Slider>(id)->sliderPosition());
    }
    // The base class sees the notification in every case, including those already written to the
    // device.
    return NLX_ModelViewDialog::OnNotify(id, code, record);
}

bool NLX_ExposureDialog::GetControlToolTip(int id, std::wstring& text) {
    if (id != kBrightness)
        return false;
    text.clear();
    // The text is built at each request, so it carries the brightness the device has at that
    // moment. Without a device the answer is still true, with an empty text.
    if (NLX_Camera* device = Device()) {
        text = NLX_FormatStringResource(kBrightnessTip, device->GetBrightness());
        if (text.size() > kMaxBrightnessTip)
            text.resize(kMaxBrightnessTip);
    }
    return true;
}
