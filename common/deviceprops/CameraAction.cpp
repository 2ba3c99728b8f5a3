#include "deviceprops/CameraAction.h"

#include <new>
#include <vector>

#include "core/Format.h"
#include "core/Log.h"
#include "deviceprops/CameraActionSendEmail.h"
#include "deviceprops/CameraActionVideoProcessor.h"
#include "deviceprops/ValueXml.h"
#include "xml/TokenTables.h"

namespace {

constexpr NLX_TokenEntry kWhiteBalanceModes[] = {{L"manual", 1, nullptr},
                                                 {L"auto", 7, nullptr},
                                                 {L"autosodium", 8, nullptr},
                                                 {L"automercury", 9, nullptr},
                                                 {L"manualoneshot", 10, nullptr},
                                                 {L"autofixedsodium", 11, nullptr},
                                                 {L"autooutdoor", 12, nullptr},
                                                 {L"autoindoor", 13, nullptr},
                                                 {L"autooutdoorauto", 14, nullptr},
                                                 {L"autoatw", 15, nullptr},
                                                 {nullptr, -1, nullptr}};

constexpr NLX_TokenEntry kExposureModes[] = {
    {L"auto", 0, nullptr},         {L"manual", 1, nullptr},        {L"shutter", 2, nullptr},
    {L"iris", 3, nullptr},         {L"bright", 4, nullptr},        {L"spot", 5, nullptr},
    {L"programaedss", 6, nullptr}, {L"programaerdss", 7, nullptr}, {L"programae", 8, nullptr},
    {nullptr, -1, nullptr}};

constexpr NLX_TokenEntry kDayNightNames[] = {
    {L"auto", 0, nullptr}, {L"day", 1, nullptr}, {L"night", 2, nullptr}, {nullptr, -1, nullptr}};
constexpr NLX_TokenEntry kOffOnNames[] = {
    {L"off", 0, nullptr}, {L"on", 1, nullptr}, {nullptr, -1, nullptr}};
constexpr NLX_TokenEntry kDefogNames[] = {
    {L"off", 0, nullptr}, {L"on", 1, nullptr}, {L"auto", 2, nullptr}, {nullptr, -1, nullptr}};
constexpr NLX_TokenEntry kWdrNames[] = {{L"off", 0, nullptr},
                                        {L"on", 1, nullptr},
                                        {L"onmode1", 2, nullptr},
                                        {L"onmode2", 3, nullptr},
                                        {nullptr, -1, nullptr}};

struct ModeText {
    int32_t id;
    const wchar_t* text;
};

constexpr ModeText kWhiteBalanceTexts[] = {
    {1, L"Manual"},
    {7, L"Auto"},
    {8, L"Auto (Sodium Vapor)"},
    {9, L"Auto (Mercury Vapor)"},
    {10, L"One Shot"},
    {11, L"Auto (Fixed Sodium Vapor)"},
    {12, L"Auto (Outdoor)"},
    {13, L"Auto (Indoor)"},
    {14, L"Auto (Outdoor Auto)"},
    {15, L"Auto (Tracing White Mode)"},
};

constexpr ModeText kExposureTexts[] = {
    {0, L"Auto"},
    {1, L"Manual"},
    {2, L"Shutter Priority"},
    {3, L"Iris Priority"},
    {4, L"Brightness Priority"},
    {5, L"Spot AE"},
    {6, L"Day/Night Priority + Auto Slow Shutter"},
    {7, L"Auto Slow Shutter"},
    {8, L"Day/Night Priority"},
};

template <size_t N>
const wchar_t* FindText(const ModeText (&table)[N], int32_t id) {
    for (const ModeText& row : table) {
        if (row.id == id)
            return row.text;
    }
    return L"<unknown>";
}

NLX_CameraActionTarget* CameraOf(NLX_CameraActionParameters& parameters) {
    if (parameters.camera == nullptr)
        NLX_TRACE(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    return parameters.camera;
}

// Holds the camera's activity recording for one scope.
class ActivityHold {
  public:
    explicit ActivityHold(NLX_CameraActionTarget& camera) : m_camera(camera) {
        m_camera.HoldActivityRecording();
    }
    ~ActivityHold() { m_camera.ResumeActivityRecording(); }
    ActivityHold(const ActivityHold&) = delete;
    ActivityHold& operator=(const ActivityHold&) = delete;

  private:
    NLX_CameraActionTarget& m_camera;
};

// An element whose only content is an index as "%u".
template <class Tok>
NLX_Status WriteIndexElement(NLX_XmlWriter& writer, uint32_t index) {
    Tok token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElementUInt(0, index, NLX_TOKEN_UINT_DECIMAL).WriteElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

template <class Tok>
NLX_Status WriteEmptyElement(NLX_XmlWriter& writer) {
    Tok token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(0).WriteElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

template <class A>
NLX_CameraAction* CloneOf(const A& action) {
    return new (std::nothrow) A(action);
}

}  // namespace

const NLX_TokenEntry* NLX_WhiteBalanceModeNames() {
    return kWhiteBalanceModes;
}

const NLX_TokenEntry* NLX_ExposureModeNames() {
    return kExposureModes;
}

const wchar_t* NLX_DescribeWhiteBalanceMode(int32_t mode) {
    return FindText(kWhiteBalanceTexts, mode);
}

const wchar_t* NLX_DescribeExposureMode(int32_t mode) {
    return FindText(kExposureTexts, mode);
}

uint32_t NLX_GetDefaultPresetIndex() {
    return NLX_NO_PRESET_INDEX;
}

uint32_t NLX_GetDefaultTourIndex() {
    return NLX_NO_TOUR_INDEX;
}

NLX_stWhiteBalanceParams NLX_GetDefaultWhiteBalanceParams() {
    return NLX_stWhiteBalanceParams{};
}

NLX_stExposureParams NLX_GetDefaultExposureParams() {
    return NLX_stExposureParams{};
}

NLX_Status NLX_CameraAction::Cancel(NLX_CameraActionParameters&) {
    return NLX_STATUS_OK;
}

namespace {

template <class T>
std::unique_ptr<NLX_CameraAction> MakeAction() {
    return std::unique_ptr<NLX_CameraAction>(new (std::nothrow) T);
}

// One row per action kind. An action that reads its own end tag takes the
// element's children itself; the list reads the end tag of every other one.
// A kind without a factory is not built yet: a list that holds it cannot be
// read.
struct ActionKind {
    int32_t type;
    const wchar_t* element;
    std::unique_ptr<NLX_CameraAction> (*create)();
    bool readsOwnEnd;
};

// clang-format off
constexpr ActionKind kActionKinds[] = {
    {NLX_CAMERA_ACTION_LIST,                L"actions",    &MakeAction<NLX_CameraActionList>,                    false},
    {NLX_CAMERA_ACTION_GOTO_PRESET,         L"gotopreset", &MakeAction<NLX_CameraActionGotoPreset>,              false},
    {NLX_CAMERA_ACTION_START_TOUR,          L"starttour",  &MakeAction<NLX_CameraActionStartTour>,               false},
    {NLX_CAMERA_ACTION_STOP_TOUR,           L"stoptour",   &MakeAction<NLX_CameraActionStopTour>,                false},
    {NLX_CAMERA_ACTION_SET_WHITE_BALANCE,   L"setwb",      &MakeAction<NLX_CameraActionSetWhiteBalance>,         false},
    {NLX_CAMERA_ACTION_SET_EXPOSURE,        L"setexp",     &MakeAction<NLX_CameraActionSetExposure>,             true},
    {NLX_CAMERA_ACTION_SET_VIDEO_PROCESSOR, L"setvpp",     &MakeAction<NLX_CameraActionSetVideoProcessorParams>, true},
    {NLX_CAMERA_ACTION_INITIALIZE_PTZ,      L"initptz",    &MakeAction<NLX_CameraActionInitializePtz>,           false},
    {NLX_CAMERA_ACTION_SEND_EMAIL,          L"sendemail",  &MakeAction<NLX_CameraActionSendEmail>,               true},
};
// clang-format on

const ActionKind* FindActionKind(int32_t type) {
    for (const ActionKind& kind : kActionKinds) {
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<NLX_CameraAction> NLX_CreateCameraAction(int32_t type) {
    const ActionKind* kind = FindActionKind(type);
    if (kind == nullptr || kind->create == nullptr)
        return nullptr;
    return kind->create();
}

// ---- go to preset

NLX_Status NLX_CameraActionGotoPreset::Read(NLX_XmlReader&, NLX_Token& parent) {
    NLX_Status status = parent.GetTextUInt(m_setting);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_CameraActionGotoPreset::Write(NLX_XmlWriter& writer) const {
    return WriteIndexElement<NLX_TokenCameraActionGotoPreset>(writer, m_setting);
}

NLX_CameraAction* NLX_CameraActionGotoPreset::Clone() const {
    return CloneOf(*this);
}

NLX_Status NLX_CameraActionGotoPreset::Execute(NLX_CameraActionParameters& parameters) {
    NLX_CameraActionTarget* camera = CameraOf(parameters);
    if (camera == nullptr)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    ActivityHold hold(*camera);
    if (m_setting == NLX_NO_PRESET_INDEX)
        return NLX_STATUS_OK;
    int32_t current = -1;
    camera->GetCurrentPresetIndex(current);
    if (static_cast<uint32_t>(current) == m_setting)
        return NLX_STATUS_OK;
    NLX_Status status = camera->GotoPreset(m_setting);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

void NLX_CameraActionGotoPreset::Describe(std::wstring& text, const NLX_CameraActionTarget*) const {
    NLX_FormatAppend(text, L"Go to preset %u", m_setting + 1);
}

// ---- start tour

NLX_Status NLX_CameraActionStartTour::Read(NLX_XmlReader&, NLX_Token& parent) {
    NLX_Status status = parent.GetTextUInt(m_setting);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_CameraActionStartTour::Write(NLX_XmlWriter& writer) const {
    return WriteIndexElement<NLX_TokenCameraActionStartTour>(writer, m_setting);
}

NLX_CameraAction* NLX_CameraActionStartTour::Clone() const {
    return CloneOf(*this);
}

NLX_Status NLX_CameraActionStartTour::Execute(NLX_CameraActionParameters& parameters) {
    NLX_CameraActionTarget* camera = CameraOf(parameters);
    if (camera == nullptr)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    ActivityHold hold(*camera);
    if (m_setting == NLX_NO_TOUR_INDEX || camera->IsTourRunning(m_setting))
        return NLX_STATUS_OK;
    NLX_Status status = camera->StartTour(m_setting);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

void NLX_CameraActionStartTour::Describe(std::wstring& text, const NLX_CameraActionTarget*) const {
    NLX_FormatAppend(text, L"Start tour %u", m_setting + 1);
}

// ---- stop tour

NLX_Status NLX_CameraActionStopTour::Read(NLX_XmlReader&, NLX_Token&) {
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraActionStopTour::Write(NLX_XmlWriter& writer) const {
    return WriteEmptyElement<NLX_TokenCameraActionStopTour>(writer);
}

NLX_CameraAction* NLX_CameraActionStopTour::Clone() const {
    return CloneOf(*this);
}

NLX_Status NLX_CameraActionStopTour::Execute(NLX_CameraActionParameters& parameters) {
    NLX_CameraActionTarget* camera = CameraOf(parameters);
    if (camera == nullptr)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    ActivityHold hold(*camera);
    NLX_Status status = camera->StopAllTours();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

void NLX_CameraActionStopTour::Describe(std::wstring& text, const NLX_CameraActionTarget*) const {
    text += L"Stop all tours";
}

// ---- white balance

NLX_Status NLX_CameraActionSetWhiteBalance::Read(NLX_XmlReader&, NLX_Token& parent) {
    m_setting.mode = parent.GetTextEnum(kWhiteBalanceModes);
    m_setting.redGain = 0;
    m_setting.blueGain = 0;
    NLX_Status status = parent.GetAttributeInt(L"rgain", nullptr, m_setting.redGain);
    if (status == NLX_STATUS_OK)
        status = parent.GetAttributeInt(L"bgain", nullptr, m_setting.blueGain);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_CameraActionSetWhiteBalance::Write(NLX_XmlWriter& writer) const {
    NLX_TokenCameraActionSetWhiteBalance token;
    token.SetWriter(&writer);
    token.SetElementEnum(NLX_TokenCameraActionSetWhiteBalanceId::setwb, m_setting.mode,
                         kWhiteBalanceModes);
    NLX_Status status = NLX_STATUS_OK;
    if (m_setting.redGain != 0)
        status = token.AddAttributeInt(L"rgain", nullptr, m_setting.redGain);
    if (status == NLX_STATUS_OK && m_setting.blueGain != 0)
        status = token.AddAttributeInt(L"bgain", nullptr, m_setting.blueGain);
    if (status == NLX_STATUS_OK)
        status = token.WriteElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_CameraAction* NLX_CameraActionSetWhiteBalance::Clone() const {
    return CloneOf(*this);
}

NLX_Status NLX_CameraActionSetWhiteBalance::Execute(NLX_CameraActionParameters& parameters) {
    NLX_CameraActionTarget* camera = CameraOf(parameters);
    if (camera == nullptr)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    int32_t current = -1;
    camera->GetWhiteBalance(current);
    const bool manual = m_setting.mode == NLX_WB_MANUAL;
    if (current == m_setting.mode && !manual)
        return NLX_STATUS_OK;
    ActivityHold hold(*camera);
    if (current != m_setting.mode)
        camera->SetWhiteBalance(m_setting.mode);
    if (manual) {
        camera->SetWhiteBalanceGain(NLX_WB_GAIN_RED, m_setting.redGain);
        camera->SetWhiteBalanceGain(NLX_WB_GAIN_BLUE, m_setting.blueGain);
    }
    return NLX_STATUS_OK;
}

void NLX_CameraActionSetWhiteBalance::Describe(std::wstring& text,
                                               const NLX_CameraActionTarget*) const {
    text += L"Set white balance ";
    text += NLX_DescribeWhiteBalanceMode(m_setting.mode);
    if (m_setting.mode == NLX_WB_MANUAL)
        NLX_FormatAppend(text, L"; red %d, blue %d", m_setting.redGain, m_setting.blueGain);
}

// ---- exposure

namespace {

// One child of "setexp": its element, flag bit (0 = no "en" attribute), the
// name table of an enumeration (null for an integer) and the field.
struct ExposureChild {
    int32_t element;
    uint32_t flag;
    const NLX_TokenEntry* names;
    int32_t NLX_stExposureParams::*field;
};

// Write order.
constexpr ExposureChild kExposureChildren[] = {
    {NLX_TokenCameraActionSetExposureId::mode, NLX_EXP_FLAG_MODE, kExposureModes,
     &NLX_stExposureParams::mode},
    {NLX_TokenCameraActionSetExposureId::shutter, NLX_EXP_FLAG_SHUTTER, nullptr,
     &NLX_stExposureParams::shutter},
    {NLX_TokenCameraActionSetExposureId::daynight, NLX_EXP_FLAG_DAY_NIGHT, kDayNightNames,
     &NLX_stExposureParams::dayNight},
    {NLX_TokenCameraActionSetExposureId::irispos, NLX_EXP_FLAG_IRIS, nullptr,
     &NLX_stExposureParams::iris},
    {NLX_TokenCameraActionSetExposureId::gainpos, NLX_EXP_FLAG_GAIN, nullptr,
     &NLX_stExposureParams::gain},
    {NLX_TokenCameraActionSetExposureId::maxagc, NLX_EXP_FLAG_MAX_AGC, nullptr,
     &NLX_stExposureParams::maxAgc},
    {NLX_TokenCameraActionSetExposureId::brightpos, NLX_EXP_FLAG_BRIGHTNESS, nullptr,
     &NLX_stExposureParams::brightness},
    {NLX_TokenCameraActionSetExposureId::expcompmode, NLX_EXP_FLAG_EXP_COMP, kOffOnNames,
     &NLX_stExposureParams::expCompMode},
    {NLX_TokenCameraActionSetExposureId::expcomppos, 0, nullptr,
     &NLX_stExposureParams::expCompPosition},
    {NLX_TokenCameraActionSetExposureId::backcompmode, NLX_EXP_FLAG_BACKLIGHT_COMP, kOffOnNames,
     &NLX_stExposureParams::backlightCompMode},
    {NLX_TokenCameraActionSetExposureId::icrthresh, NLX_EXP_FLAG_IR_CUT, nullptr,
     &NLX_stExposureParams::irCutThreshold},
    {NLX_TokenCameraActionSetExposureId::defogmode, NLX_EXP_FLAG_DEFOG, kDefogNames,
     &NLX_stExposureParams::defogMode},
    {NLX_TokenCameraActionSetExposureId::highsensitivitymode, NLX_EXP_FLAG_HIGH_SENSITIVITY,
     kOffOnNames, &NLX_stExposureParams::highSensitivityMode},
    {NLX_TokenCameraActionSetExposureId::wdrmode, NLX_EXP_FLAG_WDR, kWdrNames,
     &NLX_stExposureParams::wdrMode},
    {NLX_TokenCameraActionSetExposureId::contrast, NLX_EXP_FLAG_CONTRAST, nullptr,
     &NLX_stExposureParams::contrast},
};

const ExposureChild* FindExposureChild(int32_t element) {
    for (const ExposureChild& child : kExposureChildren) {
        if (child.element == element)
            return &child;
    }
    return nullptr;
}

// The steps of Execute in their order: a mode-like setting is set through
// the camera's setter; an axis setting is collected into the command list.
// Settings whose "no change" value is -1 skip that value.
struct ExposureStep {
    uint32_t flag;
    NLX_eExposureSetting setting;
    int32_t NLX_stExposureParams::*field;
    int32_t axis;  // -1 for a mode-like setting
    bool minusOneIsNoChange;
};

constexpr ExposureStep kExposureSteps[] = {
    {NLX_EXP_FLAG_MODE, NLX_EXPOSURE_MODE, &NLX_stExposureParams::mode, -1, true},
    {NLX_EXP_FLAG_SHUTTER, NLX_EXPOSURE_SHUTTER, &NLX_stExposureParams::shutter, -1, true},
    {NLX_EXP_FLAG_DAY_NIGHT, NLX_EXPOSURE_DAY_NIGHT, &NLX_stExposureParams::dayNight, -1, true},
    {NLX_EXP_FLAG_MAX_AGC, NLX_EXPOSURE_MAX_AGC, &NLX_stExposureParams::maxAgc, -1, false},
    {NLX_EXP_FLAG_IRIS, NLX_EXPOSURE_IRIS, &NLX_stExposureParams::iris, NLX_AXIS_IRIS, false},
    {NLX_EXP_FLAG_GAIN, NLX_EXPOSURE_GAIN, &NLX_stExposureParams::gain, NLX_AXIS_GAIN, false},
    {NLX_EXP_FLAG_BRIGHTNESS, NLX_EXPOSURE_BRIGHTNESS, &NLX_stExposureParams::brightness,
     NLX_AXIS_BRIGHTNESS, false},
    {NLX_EXP_FLAG_EXP_COMP, NLX_EXPOSURE_COMPENSATION_MODE, &NLX_stExposureParams::expCompMode, -1,
     true},
    {NLX_EXP_FLAG_EXP_COMP, NLX_EXPOSURE_COMPENSATION, &NLX_stExposureParams::expCompPosition,
     NLX_AXIS_EXPOSURE_COMPENSATION, false},
    {NLX_EXP_FLAG_BACKLIGHT_COMP, NLX_EXPOSURE_BACKLIGHT_COMPENSATION,
     &NLX_stExposureParams::backlightCompMode, -1, true},
    {NLX_EXP_FLAG_IR_CUT, NLX_EXPOSURE_IR_CUT_THRESHOLD, &NLX_stExposureParams::irCutThreshold, -1,
     false},
    {NLX_EXP_FLAG_DEFOG, NLX_EXPOSURE_DEFOG, &NLX_stExposureParams::defogMode, -1, true},
    {NLX_EXP_FLAG_HIGH_SENSITIVITY, NLX_EXPOSURE_HIGH_SENSITIVITY,
     &NLX_stExposureParams::highSensitivityMode, -1, true},
    {NLX_EXP_FLAG_WDR, NLX_EXPOSURE_WIDE_DYNAMIC_RANGE, &NLX_stExposureParams::wdrMode, -1, true},
    {NLX_EXP_FLAG_CONTRAST, NLX_EXPOSURE_CONTRAST, &NLX_stExposureParams::contrast,
     NLX_AXIS_CONTRAST, false},
};

}  // namespace

NLX_Status NLX_CameraActionSetExposure::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    m_setting = NLX_stExposureParams{};
    m_setting.flags = 0;
    m_setting.mode = 0;
    NLX_TokenCameraActionSetExposure token;
    NLX_Status status = NLX_ReadValueChildren(reader, parent, token, [&](NLX_Token& child) {
        const ExposureChild* row = FindExposureChild(child.Id());
        if (row == nullptr)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        int32_t& field = m_setting.*(row->field);
        NLX_Status s = NLX_STATUS_OK;
        if (row->names != nullptr)
            field = child.GetTextEnum(row->names);
        else
            s = child.GetTextInt(field);
        if (s != NLX_STATUS_OK)
            return NLX_FAIL(s);
        if (row->flag != 0) {
            if (child.GetAttributeBool(L"en", nullptr))
                m_setting.flags |= row->flag;
            else
                m_setting.flags &= ~row->flag;
        }
        return child.ReadEndElement(reader);
    });
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_CameraActionSetExposure::Write(NLX_XmlWriter& writer) const {
    NLX_TokenCameraActionSetExposure token;
    token.SetWriter(&writer);
    NLX_Status status =
        token.SetElement(NLX_TokenCameraActionSetExposureId::setexp).WriteStartElement();
    for (const ExposureChild& child : kExposureChildren) {
        if (status != NLX_STATUS_OK)
            break;
        const int32_t value = m_setting.*(child.field);
        if (child.names != nullptr)
            token.SetElementEnum(child.element, value, child.names);
        else
            token.SetElementInt(child.element, value);
        if (child.flag != 0)
            status = token.AddAttributeBool(L"en", nullptr, (m_setting.flags & child.flag) != 0);
        if (status == NLX_STATUS_OK)
            status = token.WriteElement();
    }
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_CameraAction* NLX_CameraActionSetExposure::Clone() const {
    return CloneOf(*this);
}

NLX_Status NLX_CameraActionSetExposure::Execute(NLX_CameraActionParameters& parameters) {
    NLX_CameraActionTarget* camera = CameraOf(parameters);
    if (camera == nullptr)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    ActivityHold hold(*camera);
    std::vector<NLX_CameraAxisCommand> commands;
    for (const ExposureStep& step : kExposureSteps) {
        if ((m_setting.flags & step.flag) == 0)
            continue;
        const int32_t value = m_setting.*(step.field);
        if (step.minusOneIsNoChange && value == -1)
            continue;
        int32_t current = 0;
        camera->GetExposureSetting(step.setting, current);
        if (current == value)
            continue;
        if (step.axis < 0)
            camera->SetExposureSetting(step.setting, value);
        else
            commands.push_back({step.axis, NLX_AXIS_COMMAND_GOTO, NLX_AXIS_SPEED_DEFAULT, value});
    }
    if (!commands.empty())
        camera->SetAxisCommands(commands.data(), commands.size());
    return NLX_STATUS_OK;
}

void NLX_CameraActionSetExposure::Describe(std::wstring& text,
                                           const NLX_CameraActionTarget*) const {
    const NLX_stExposureParams& p = m_setting;
    auto on = [&](uint32_t flag) { return (p.flags & flag) != 0; };
    text += L"Set exposure";
    if (p.flags == 0)
        text += L" <no change>";
    if (on(NLX_EXP_FLAG_MODE)) {
        text += L" mode ";
        text += NLX_DescribeExposureMode(p.mode);
    }
    if (on(NLX_EXP_FLAG_SHUTTER)) {
        if (p.shutter == 0)
            text += L"; shutter Auto";
        else if (p.shutter != -1)
            NLX_FormatAppend(text, L"; shutter 1/%d", p.shutter);
    }
    if (on(NLX_EXP_FLAG_DAY_NIGHT)) {
        static const wchar_t* const kTexts[] = {L"; Day/Night Auto", L"; Day Mode",
                                                L"; Night Mode"};
        text += p.dayNight >= 0 && p.dayNight <= 2 ? kTexts[p.dayNight] : L"; <Day/Night unknown>";
    }
    if (on(NLX_EXP_FLAG_IRIS))
        NLX_FormatAppend(text, L"; iris %d", p.iris);
    if (on(NLX_EXP_FLAG_GAIN))
        NLX_FormatAppend(text, L"; gain %d", p.gain);
    if (on(NLX_EXP_FLAG_MAX_AGC))
        NLX_FormatAppend(text, L"; maximum AGC %d", p.maxAgc);
    if (on(NLX_EXP_FLAG_BRIGHTNESS))
        NLX_FormatAppend(text, L"; brightness %d", p.brightness);
    if (on(NLX_EXP_FLAG_EXP_COMP)) {
        if (p.expCompMode == 1)
            NLX_FormatAppend(text, L"; exp. comp On, level %d", p.expCompPosition);
        else
            text += L"; exp. comp Off";
    }
    if (on(NLX_EXP_FLAG_BACKLIGHT_COMP)) {
        text += p.backlightCompMode == 0   ? L"; back. comp Off"
                : p.backlightCompMode == 1 ? L"; back. comp On"
                                           : L"; <Back. comp unknown>";
    }
    if (on(NLX_EXP_FLAG_IR_CUT))
        NLX_FormatAppend(text, L"; IR cut threshold %d", p.irCutThreshold);
    if (on(NLX_EXP_FLAG_DEFOG)) {
        static const wchar_t* const kTexts[] = {L"; defog Off", L"; defog On", L"; defog Auto"};
        text += p.defogMode >= 0 && p.defogMode <= 2 ? kTexts[p.defogMode] : L"; <Defog unknown>";
    }
    if (on(NLX_EXP_FLAG_HIGH_SENSITIVITY))
        text += p.highSensitivityMode == 1 ? L"; high sensitivity On" : L"; high sensitivity Off";
    if (on(NLX_EXP_FLAG_WDR)) {
        static const wchar_t* const kTexts[] = {L"; WDR On", L"; WDR On (Glare Reduction 1)",
                                                L"; WDR On (Glare Reduction 2)"};
        text += p.wdrMode >= 1 && p.wdrMode <= 3 ? kTexts[p.wdrMode - 1] : L"; WDR Off";
    }
    if (on(NLX_EXP_FLAG_CONTRAST))
        NLX_FormatAppend(text, L"; Contrast %d", p.contrast);
}

// ---- initialise PTZ

NLX_Status NLX_CameraActionInitializePtz::Read(NLX_XmlReader&, NLX_Token&) {
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraActionInitializePtz::Write(NLX_XmlWriter& writer) const {
    return WriteEmptyElement<NLX_TokenCameraActionInitializePtz>(writer);
}

NLX_CameraAction* NLX_CameraActionInitializePtz::Clone() const {
    return CloneOf(*this);
}

NLX_Status NLX_CameraActionInitializePtz::Execute(NLX_CameraActionParameters& parameters) {
    NLX_CameraActionTarget* camera = CameraOf(parameters);
    if (camera == nullptr)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    NLX_LOG(NLX_LOG_EVENT, L"Action - Reinitializing pan/tilt position");
    camera->SendReset(L"PTZ Reinitialization Action", true);
    return NLX_STATUS_OK;
}

void NLX_CameraActionInitializePtz::Describe(std::wstring& text,
                                             const NLX_CameraActionTarget*) const {
    text += L"Initialize PTZ positioning";
}

// ---- the list

NLX_CameraActionList::NLX_CameraActionList(const NLX_CameraActionList& other) : NLX_CameraAction() {
    *this = other;
}

NLX_CameraActionList& NLX_CameraActionList::operator=(const NLX_CameraActionList& other) {
    if (&other == this)
        return *this;
    Clear();
    for (const auto& action : other.m_actions) {
        std::unique_ptr<NLX_CameraAction> copy(action->Clone());
        if (!copy) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            break;
        }
        m_actions.push_back(std::move(copy));
    }
    return *this;
}

NLX_Status NLX_CameraActionList::Append(std::unique_ptr<NLX_CameraAction> action) {
    if (!action)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    m_actions.push_back(std::move(action));
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraActionList::RemoveAt(size_t index) {
    if (index >= m_actions.size())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_actions.erase(m_actions.begin() + static_cast<std::ptrdiff_t>(index));
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraActionList::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    Clear();
    NLX_TokenCameraActionList token;
    const NLX_Status status = NLX_ReadValueChildren(reader, parent, token, [&](NLX_Token& child) {
        const ActionKind* kind = FindActionKind(child.Id() - 1);
        // an action kind this build cannot hold is refused, not dropped
        if (kind == nullptr || kind->create == nullptr)
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
        std::unique_ptr<NLX_CameraAction> action = kind->create();
        if (!action)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        NLX_Status read = action->Read(reader, child);
        if (read != NLX_STATUS_OK)
            return NLX_FAIL(read);
        if (!kind->readsOwnEnd) {
            read = child.ReadEndElement(reader);
            if (read != NLX_STATUS_OK)
                return NLX_FAIL(read);
        }
        m_actions.push_back(std::move(action));
        return NLX_STATUS_OK;
    });
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_CameraActionList::Write(NLX_XmlWriter& writer) const {
    NLX_TokenCameraActionList token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenCameraActionListId::actions).WriteStartElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    for (const auto& action : m_actions) {
        if (action->GetType() == NLX_CAMERA_ACTION_LIST) {
            NLX_LOG(NLX_LOG_ERROR, L"ActionList - Recursive action list write not supported");
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
        }
        status = action->Write(writer);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_CameraAction* NLX_CameraActionList::Clone() const {
    std::unique_ptr<NLX_CameraActionList> copy(new (std::nothrow) NLX_CameraActionList);
    if (!copy)
        return nullptr;
    for (const auto& action : m_actions) {
        std::unique_ptr<NLX_CameraAction> member(action->Clone());
        if (!member) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            return nullptr;
        }
        copy->m_actions.push_back(std::move(member));
    }
    return copy.release();
}

NLX_Status NLX_CameraActionList::Execute(NLX_CameraActionParameters& parameters) {
    for (auto& action : m_actions) action->Execute(parameters);
    return NLX_STATUS_OK;
}

void NLX_CameraActionList::Describe(std::wstring& text,
                                    const NLX_CameraActionTarget* context) const {
    if (m_actions.empty()) {
        text += L"<None>";
        return;
    }
    bool first = true;
    for (const auto& action : m_actions) {
        if (!first)
            text += L", ";
        first = false;
        action->Describe(text, context);
    }
}
