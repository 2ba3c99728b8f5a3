/*
 * Fills the "Status" panel with the selected device's readings and keeps them current as the model
 * reports changes. UpdateStatus is the centre: it rebuilds the title with its links, writes the
 * rows, then hands over to the sensor, exposure and file-state updates, lays out the title and
 * places the row links. The event handlers call it, or just the narrower update an event needs,
 * while communication and video events drive the lamps. The title's height and hidden rows shift
 * what lies below them, so m_designHeight must follow each such move. Tool tips are built on
 * request from the same device.
 */
#include "quendrel/panels/StatusDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <span>

#include "camera/Camera.h"
#include "camera/CameraSettings.h"
#include "comms/Url.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesTimeZones.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/LedWindow.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Statics.h"
#include "quendrel/shell/DeviceTexts.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ComponentHost.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "xml/TimeZone.h"

namespace {

using S = NLX_StatusDialog;
using ui::ControlKind;

// Features.
constexpr int32_t kFeatureZoom = 0;
constexpr int32_t kFeaturePan = 6;
constexpr int32_t kFeatureTilt = 7;
// Gates both title links; each one also needs its own port to be non-zero and enabled.
constexpr int32_t kFeatureLinks = 9;
constexpr int32_t kFeatureTimeSetting = 17;
constexpr int32_t kFeatureCameraPower = 18;
constexpr int32_t kFeatureVideoOutput = 22;
constexpr int32_t kFeatureExposure = 44;
constexpr int32_t kFeatureTubeHumidity = 81;
// HasBaseSensors also excludes the models in kNoMainboardModels, whereas TemperatureTip goes by
// this feature alone.
constexpr int32_t kFeatureBaseSensors = 86;
constexpr int32_t kFeatureHeater = 89;

// Strings.
constexpr int32_t kUnnamedDevice = 156;
constexpr int32_t kBroadcast = 410;
constexpr int32_t kAppTitle = 57344;

// Only an address of this type gets a web URL, a stream URL and title links.
constexpr int32_t kNetworkAddress = 1;
constexpr int32_t kHttpsMode = 5;
constexpr int32_t kBootLoaderMode = 1;
constexpr int32_t kModelWithReportedText = 8;
constexpr int32_t kTubeHumidityModule = 4;
constexpr int32_t kNoBlockCamera = 255;
// One second less than a day. The comparison is "greater than", so 86399 seconds off still counts
// as right and 86400 turns the time row red.
constexpr int64_t kClockToleranceSeconds = 86399;

// Used for received bytes as well as for written ones.
constexpr uint32_t kTxFlashMs = 100;
// Given to the Rx lamp's timer when it is red while bytes are written.
constexpr uint32_t kRxRearmMs = 50;
constexpr uint32_t kFailureMs = 1000;
constexpr uint32_t kVideoConnectMs = 500;
constexpr uint32_t kVideoBytesMs = 750;

// Pixels between the bottom of the title and the model row; LayoutTitle holds the rows to this
// distance.
constexpr int kTitleGap = 8;
constexpr int kLinkGap = 4;
constexpr int kTitlePoints = 16;

// The order matters beyond the first layout: MoveRows shifts a control and everything listed after
// it. A new row must therefore stand where it appears on screen, and the title must stay ahead of
// kModelLabel so that it does not move with the rows.
constexpr ui::ControlTemplate kControls[] = {
    {S::kTitle, ControlKind::LinkText, L"", 0, 0, 0},
    {S::kModelLabel, ControlKind::StaticText, L"Device Model:", 0, 0, 1},
    {S::kModel, ControlKind::StaticText, L"", 0, 0, 1},
    {S::kSerialLabel, ControlKind::StaticText, L"Serial Number:", 0, 0, 2},
    {S::kSerial, ControlKind::StaticText, L"", 0, 0, 2},
    {S::kVersionLabel, ControlKind::StaticText, L"Software Version:", 0, 0, 3},
    {S::kVersion, ControlKind::StaticText, L"", 0, 0, 3},
    {S::kTimeLabel, ControlKind::StaticText, L"Time:", 0, 0, 4},
    {S::kTime, ControlKind::StaticText, L"", 0, 0, 4},
    {S::kSyncTime, ControlKind::LinkText, L"<a>Sync time to PC</a>", 0, 0, 4},
    {S::kModeLabel, ControlKind::StaticText, L"Mode:", 0, 0, 5},
    {S::kMode, ControlKind::StaticText, L"", 0, 0, 5},
    {S::kReboot, ControlKind::LinkText, L"<a>Reboot</a>", 0, 0, 5},
    {S::kPowerLabel, ControlKind::StaticText, L"Camera Power:", 0, 0, 6},
    {S::kPower, ControlKind::StaticText, L"", 0, 0, 6},
    {S::kOutputLabel, ControlKind::StaticText, L"Video Output:", 0, 0, 7},
    {S::kOutput, ControlKind::StaticText, L"", 0, 0, 7},
    {S::kExposureLabel, ControlKind::StaticText, L"AE Settings:", 0, 0, 8},
    {S::kExposure, ControlKind::StaticText, L"", 0, 0, 8},
    {S::kPanLabel, ControlKind::StaticText, L"Pan:", 0, 0, 9},
    {S::kPan, ControlKind::StaticText, L"", 0, 0, 9},
    {S::kTiltLabel, ControlKind::StaticText, L"Tilt:", 0, 0, 10},
    {S::kTilt, ControlKind::StaticText, L"", 0, 0, 10},
    {S::kZoomLabel, ControlKind::StaticText, L"Zoom:", 0, 0, 11},
    {S::kZoom, ControlKind::StaticText, L"", 0, 0, 11},
    {S::kPressureLabel, ControlKind::StaticText, L"Pressure (PSIG):", 0, 0, 12},
    {S::kPressure, ControlKind::StaticText, L"", 0, 0, 12},
    {S::kTemperatureLabel, ControlKind::StaticText, L"Temperature:", 0, 0, 13},
    {S::kTemperature, ControlKind::StaticText, L"", 0, 0, 13},
    {S::kHumidityLabel, ControlKind::StaticText, L"Humidity:", 0, 0, 14},
    {S::kHumidity, ControlKind::StaticText, L"", 0, 0, 14},
    {S::kDissipationLabel, ControlKind::StaticText, L"Power Dissipation:", 0, 0, 15},
    {S::kDissipation, ControlKind::StaticText, L"", 0, 0, 15},
    {S::kCommLabel, ControlKind::StaticText, L"Communications:", 0, 0, 16},
    {S::kTxLabel, ControlKind::StaticText, L"Tx:", 0, 0, 16},
    {S::kTxLamp, ControlKind::Led, L"", 0, 0, 16},
    {S::kRxLabel, ControlKind::StaticText, L"Rx:", 0, 0, 16},
    {S::kRxLamp, ControlKind::Led, L"", 0, 0, 16},
    {S::kVideoLabel, ControlKind::StaticText, L"Video:", 0, 0, 16},
    {S::kVideoLamp, ControlKind::Led, L"", 0, 0, 16},
    {S::kStatusLabel, ControlKind::StaticText, L"Status:", 0, 0, 17},
    {S::kStatus, ControlKind::StaticText, L"", 0, 0, 17},
};
const ui::DialogTemplate kTemplate{L"Status", kControls};

// The row captions: they share one layout constraint and are enabled only with an open device. The
// captions of the lamps are left out and stay enabled.
constexpr int kLabels[] = {S::kModelLabel,       S::kSerialLabel,   S::kVersionLabel,
                           S::kTimeLabel,        S::kModeLabel,     S::kPowerLabel,
                           S::kOutputLabel,      S::kExposureLabel, S::kPanLabel,
                           S::kTiltLabel,        S::kZoomLabel,     S::kPressureLabel,
                           S::kTemperatureLabel, S::kHumidityLabel, S::kDissipationLabel,
                           S::kCommLabel,        S::kStatusLabel};
// The texts that are enabled with the device. Without one they are blanked too, except kExposure
// and kStatus, which have update methods of their own.
constexpr int kValues[] = {S::kModel,       S::kSerial,   S::kVersion,     S::kTime,
                           S::kMode,        S::kPower,    S::kOutput,      S::kExposure,
                           S::kPan,         S::kTilt,     S::kZoom,        S::kPressure,
                           S::kTemperature, S::kHumidity, S::kDissipation, S::kStatus};
constexpr int kLamps[] = {S::kTxLamp, S::kRxLamp, S::kVideoLamp};
// Must agree with the cases in GetControlToolTip. A control listed here without a case there shows
// no tip, and a case there without an entry here has no tip registered by this panel.
constexpr int kTipControls[] = {
    S::kModelLabel,  S::kModel,         S::kModeLabel, S::kMode,
    S::kTimeLabel,   S::kTime,          S::kExposure,  S::kCommLabel,
    S::kTxLabel,     S::kTxLamp,        S::kRxLabel,   S::kRxLamp,
    S::kVideoLabel,  S::kVideoLamp,     S::kVersion,   S::kTemperatureLabel,
    S::kTemperature, S::kHumidityLabel, S::kHumidity,  S::kTitle};

// kTime and kMode are missing on purpose of layout: PlaceLinks sizes them to their text, so they
// stand in kLeftControls, whose constraint has no CX part.
constexpr int kWideValues[] = {S::kModel,       S::kSerial,   S::kVersion,     S::kPower,
                               S::kOutput,      S::kExposure, S::kPan,         S::kTilt,
                               S::kZoom,        S::kPressure, S::kTemperature, S::kHumidity,
                               S::kDissipation, S::kStatus};
constexpr int kLeftControls[] = {S::kTime,       S::kMode,   S::kTxLabel, S::kRxLabel,
                                 S::kVideoLabel, S::kTxLamp, S::kRxLamp,  S::kVideoLamp};
constexpr int kLinks[] = {S::kSyncTime, S::kReboot};

// One layout expression and the controls that share it; OnInitDialog parses it once and adds it to
// each of them. The span only refers to the arrays above, which live as long as the program.
struct Constraint {
    const char* expression;
    std::span<const int> ids;
};
constexpr Constraint kConstraints[] = {
    {"CX[.1]", kLabels},
    {"X[.1]+CX[.9]", kWideValues},
    {"X[.1]", kLeftControls},
    {"X[.1]+CX[.8]", kLinks},
};

// Models whose version tip lists every part, and those among them without a
// mainboard.
constexpr int32_t kVersionTipModels[] = {6, 9, 10, 12, 13, 22, 25, 28, 30, 31, 33};
// Serves two checks: VersionTip leaves out the mainboard line for these models, and HasBaseSensors
// refuses them even when they report the feature.
constexpr int32_t kNoMainboardModels[] = {25, 30, 33};

// Taking the array by reference lets the compiler deduce its length. T is deduced from both
// arguments, so the value must have exactly the element type of the list.
template <class T, size_t N>
bool Contains(const T (&list)[N], T value) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// The load's result is not looked at; the text starts out empty and is returned as the call leaves
// it.
std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

// An invalid version becomes words instead of digits, so callers that would rather drop the line,
// such as the last loop in VersionTip, must test IsValid themselves.
std::wstring VersionText(const NLX_Version& version) {
    if (!version.IsValid())
        return L"Not available";
    std::wstring text;
    version.ToString(text);
    return text;
}

// Readings come in hundredths of a degree: 2550 gives 25.5. Dividing by 100.0 keeps the fraction
// that an integer division would drop.
double Celsius(int32_t hundredths) {
    return hundredths / 100.0;
}
// Works on the same hundredths of a degree Celsius: 2500 gives 25.0 * 9 / 5 + 32 = 77. The first
// division makes it a double, so 9 / 5 is never computed as integers.
double Fahrenheit(int32_t hundredths) {
    return hundredths / 100.0 * 9 / 5 + 32;
}

// The device's reading of the camera module (message 340).
int32_t ModuleType(NLX_Camera& device) {
    return device.GetSetting(NLX_CS_CameraInterfaceVersion).value.load();
}

// The feature alone is not enough; the camera module must also report the matching type.
bool HasTubeHumidity(NLX_Camera& device) {
    return device.IsFeatureSupported(kFeatureTubeHumidity) &&
           ModuleType(device) == kTubeHumidityModule;
}

bool HasBaseSensors(NLX_Camera& device) {
    const int32_t model = device.GetCameraModel();
    return device.IsFeatureSupported(kFeatureBaseSensors) && !Contains(kNoMainboardModels, model);
}

// Without link parameters the result is a default-constructed address, so callers need no null
// check.
NLX_Address DeviceAddress(NLX_Camera& device) {
    NLX_Address address;
    if (NLX_CameraLinkParams* link = device.GetLinkParams())
        address = link->GetAddress();
    return address;
}

// The URL as the log and the tips show it: without user and password.
std::wstring Shown(const std::wstring& url) {
    NLX_Url parsed(url);
    if (parsed.HasUserInfo() && parsed.StripUserInfo() == NLX_STATUS_OK)
        return parsed.GetText();
    return url;
}

// The URL goes through Shown, because a stream URL may carry a user and password that do not
// belong in the log.
void LogLaunchFailure(const std::wstring& url, const std::wstring& reason) {
    NLX_LOG(NLX_LOG_ERROR, L"StatusPage - Failed to launch url '%S': %S", Shown(url), reason);
}

}  // namespace

bool NLX_IsPlayableStreamUrl(const std::wstring& url) {
    const bool scheme =
        url.starts_with(L"rtsp://") || url.starts_with(L"http://") || url.starts_with(L"https://");
    return scheme && std::none_of(url.begin(), url.end(), [](wchar_t c) {
               return std::iswspace(static_cast<wint_t>(c)) ||
                      std::iswcntrl(static_cast<wint_t>(c));
           });
}

// Searches the directories in PATH. An unset PATH is treated as an empty one, since a null pointer
// could not be converted. UpdateStatus takes an empty result to mean that the player is not
// installed.
std::wstring NLX_FindVlc() {
    const char* path = std::getenv("PATH");
    return ui::FindProgram(L"vlc", QString::fromLocal8Bit(path ? path : "").toStdWString());
}

NLX_StatusDialog::NLX_StatusDialog(QWidget* parent) : NLX_ModelViewDialog(kTemplate, parent) {}

// Null without a model, and also when the model has no camera selected; callers must allow for
// both.
NLX_Camera* NLX_StatusDialog::Device() const {
    return GetModel() != nullptr ? GetModel()->GetCamera() : nullptr;
}

// Sets the panel up in a fixed order: special controls and constraints first, then a first fill
// without a device, and only then the removal of the pressure row, which measures rows that are
// already in place.
bool NLX_StatusDialog::OnInitDialog() {
    NLX_ModelViewDialog::OnInitDialog();
    // These four turn red for a wrong clock or an exceptional mode. UpdateStatus looks them up as
    // NLX_ColorStatic, so they must be attached as that type.
    for (int id : {kTimeLabel, kTime, kModeLabel, kMode})
        NLX_AttachControl<NLX_ColorStatic>(*this, id, QString());
    for (const Constraint& constraint : kConstraints) {
        Geometry::CConstraint parsed;
        parsed.ParseConstraint(constraint.expression);
        for (int id : constraint.ids) AddConstraint(id, parsed, this);
    }
    if (QWidget* title = GetControl(kTitle)) {
        QFont font = this->font();
        font.setPointSize(kTitlePoints);
        title->setFont(font);
        static_cast<ui::LinkText*>(title)->setWordWrap(true);
        // Qt sends the link's target when the pointer enters it and an empty text when it leaves.
        // The target is the link's index as a number, kept for TitleLinkTip, with -1 for no link.
        QObject::connect(
            static_cast<ui::LinkText*>(title), &QLabel::linkHovered,
            [this](const QString& link) { m_hoveredLink = link.isEmpty() ? -1 : link.toInt(); });
    }
    // Must come before UpdateStatus, which ends in LayoutTitle and adds its shift to this height;
    // set afterwards, it would wipe out that shift.
    m_designHeight = GetDesignSize().height();
    UpdateStatus(nullptr);

    // The pressure row is never shown.
    const int pitch = ControlRect(kTemperatureLabel).top() - ControlRect(kPressureLabel).top();
    for (int id : {kPressureLabel, kPressure}) ShowControl(id, false);
    // Closes the gap: the temperature row and all below it go up by one row, and the height
    // shrinks by as much. With a pitch of 20, each of them moves by -20.
    MoveRows(kTemperatureLabel, -pitch);
    m_designHeight -= pitch;

    for (int id : kLamps) NLX_MakeWindowSquare(GetControl(id));
    for (int id : kTipControls) AddToolTip(GetControl(id));
    return true;
}

// Every control of the template from the id on, in template order.
void NLX_StatusDialog::MoveRows(int firstId, int dy) {
    if (dy == 0)
        return;
    bool moving = false;
    for (const ui::ControlTemplate& row : kControls) {
        // Once set, the flag stays set, so the first control itself and all after it are moved. An
        // id that is not in the template moves nothing.
        moving = moving || row.id == firstId;
        if (moving)
            MoveControls(0, dy, row.id, row.id);
    }
}

// The width is both input and output: what comes in is the width on offer, used to work out how
// far the title wraps, and what goes out is the design width.
void NLX_StatusDialog::GetMinimumSize(int& width, int& height) {
    const int designWidth = GetDesignSize().width();
    auto* title = Control<ui::LinkText>(kTitle);
    const int offered = std::max(width, designWidth);
    width = designWidth;
    height = m_designHeight;
    // m_designHeight already includes the title at its present height, so only the difference
    // counts. A title now 24 high that would need 48 at the offered width adds 24.
    if (title != nullptr)
        height += title->heightForWidth(offered) - title->height();
}

// The height equals the minimum for the offered width, so the panel grows sideways only. The width
// is passed through a copy because GetMinimumSize overwrites it.
void NLX_StatusDialog::GetMaximumSize(int& width, int& height) {
    int minimumWidth = width;
    GetMinimumSize(minimumWidth, height);
    width = INT_MAX;
}

void NLX_StatusDialog::resizeEvent(QResizeEvent* event) {
    NLX_ModelViewDialog::resizeEvent(event);
    // A resize can arrive before the title control has been made.
    if (GetControl(kTitle) != nullptr)
        LayoutTitle();
}

// Gives the title the full client width and the height its wrapped text needs, then moves all the
// rows so that they start kTitleGap below it. Calling it again with nothing changed does nothing.
void NLX_StatusDialog::LayoutTitle() {
    auto* title = Control<ui::LinkText>(kTitle);
    if (title == nullptr)
        return;
    const int width = ClientRect().width();
    // Qt returns -1 when a label's height does not depend on its width; a rectangle must not get a
    // negative height.
    const int height = std::max(title->heightForWidth(width), 0);
    MoveControl(kTitle, QRect(0, 0, width, height));
    // The shift is measured from where the model row stands now, so repeated calls do not add up.
    // With a title 24 high and the row at 40, dy is 24 + 8 - 40 = -8 and the rows go up by 8; the
    // next call finds 0.
    const int dy = height + kTitleGap - ControlRect(kModel).top();
    // Also ends the cycle in which the relayout asked for below resizes this panel and so calls
    // this method again.
    if (dy == 0)
        return;
    MoveRows(kModelLabel, dy);
    m_designHeight += dy;
    NLX_SendRelayoutToParent(*this);
}

// ---- the model's events

NLX_Status NLX_StatusDialog::OnModelAttached(NLX_QuendrelModel* model) {
    // The base class goes first. The three sources named here are added on top of its work, and
    // OnModelDetached must remove the view from the same three.
    NLX_Status status = NLX_ModelViewDialog::OnModelAttached(model);
    for (NLX_ModelEventSource* source :
         {&model->GetCommDataEventSource(), &model->GetVideoStateEventSource(),
          &model->GetFileEventSource()})
        status = source->AddSink(&GetModelView());
    // The model may arrive with a camera already selected, so the rows are filled now instead of
    // at the next event.
    UpdateStatus(Device());
    SetLampsSteady();
    return status;
}

NLX_Status NLX_StatusDialog::OnModelDetached(NLX_QuendrelModel* model) {
    NLX_Status status = NLX_ModelViewDialog::OnModelDetached(model);
    for (NLX_ModelEventSource* source :
         {&model->GetCommDataEventSource(), &model->GetVideoStateEventSource(),
          &model->GetFileEventSource()})
        status = source->RemoveSink(&GetModelView());
    // UpdateStatus shows the row links for a device but does not hide them without one, so this
    // has to be done separately.
    ShowLinks(false);
    SetLampsSteady();
    return status;
}

// Ends any flashing, so that a lamp does not go on showing traffic of a model that has just been
// attached or detached.
void NLX_StatusDialog::SetLampsSteady() {
    for (int id : kLamps)
        if (auto* lamp = Control<NLX_LedWindow>(id))
            lamp->SetSteady();
}

void NLX_StatusDialog::ShowLinks(bool shown) {
    for (int id : {kSyncTime, kReboot}) ShowControl(id, shown);
}

NLX_Status NLX_StatusDialog::OnSettingEvent(NLX_ModelSettingEvent& event) {
    switch (event.setting) {
        case NLX_MODEL_SETTING_SELECTION:
        case NLX_MODEL_SETTING_CONFIGURATION:
            UpdateStatus(Device());
            // UpdateStatus without a device blanks the rows but leaves the two row links as they
            // were.
            if (Device() == nullptr)
                ShowLinks(false);
            break;
        case NLX_MODEL_SETTING_FILE_TRANSFER:
            // Progress of a transfer touches only the status row and the state of the links, so
            // the full rebuild is spared.
            UpdateFileState(Device());
            break;
        default:
            break;
    }
    return NLX_STATUS_OK;
}

// Sorts setting codes into those that need the whole panel rebuilt and those that only change the
// exposure line; other codes are ignored. No code is in both groups, and a full update refreshes
// the exposure line as well.
NLX_Status NLX_StatusDialog::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    const int32_t code = event.code;
    const bool status = code == 1 || (code >= 9 && code <= 13) || (code >= 26 && code <= 36) ||
                        code == 60 || code == 73 || code == 74 || code == 96;
    const bool exposure = code == 15 || code == 16 || code == 18 || code == 19 || code == 39 ||
                          (code >= 43 && code <= 45);
    if (status)
        UpdateStatus(event.camera);
    else if (exposure)
        UpdateExposureText(event.camera);
    return NLX_STATUS_OK;
}

// The tip is refreshed at once for any property, because an open one may show the old value. Only
// codes 3, 28 and -1 change the rows themselves.
NLX_Status NLX_StatusDialog::OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent& event) {
    RefreshToolTip(false);
    if (event.code == 3 || event.code == -1) {
        LayoutTitle();
        UpdateStatus(event.camera);
    } else if (event.code == 28) {
        UpdateStatus(event.camera);
    }
    return NLX_STATUS_OK;
}

// Bytes flash the lamp of their direction green for a short time, and a failure turns it red for a
// full second. Both lamps must exist, or neither is touched.
NLX_Status NLX_StatusDialog::OnCameraCommDataEvent(NLX_ModelCameraCommDataEvent& event) {
    auto* tx = Control<NLX_LedWindow>(kTxLamp);
    auto* rx = Control<NLX_LedWindow>(kRxLamp);
    if (tx != nullptr && rx != nullptr) {
        switch (event.kind) {
            case NLX_COMM_DATA_BYTES_WRITTEN:
                tx->FlashGreen(kTxFlashMs);
                // A write while Rx still shows a failure restarts its timer with 50 ms, in place
                // of the 1000 ms that the failure set. A lamp that is not red is left alone.
                if (rx->GetState() == NLX_LedWindow::kRed)
                    rx->RestartTimer(kRxRearmMs);
                break;
            case NLX_COMM_DATA_BYTES_READ:
                rx->FlashGreen(kTxFlashMs);
                break;
            case NLX_COMM_DATA_WRITE_FAILED:
                tx->FlashRed(kFailureMs);
                break;
            case NLX_COMM_DATA_READ_FAILED:
                rx->FlashRed(kFailureMs);
                break;
            default:
                break;
        }
    }
    // Traffic can come many times a second, so the tip with the byte counts is renewed at a
    // limited rate.
    RefreshToolTip(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_StatusDialog::OnCameraVideoStateEvent(NLX_ModelCameraVideoStateEvent& event) {
    auto* lamp = Control<NLX_LedWindow>(kVideoLamp);
    if (lamp == nullptr)
        return NLX_STATUS_OK;
    switch (event.kind) {
        case NLX_VIDEO_STATE_CONNECTION:
            // Connection values other than 0, 1 and 2 leave the lamp as it is.
            if (event.value == 0 || event.value == 2)
                lamp->SetSteady();
            else if (event.value == 1)
                lamp->FlashGreen(kVideoConnectMs);
            break;
        case NLX_VIDEO_STATE_DECODED_BYTES:
            RefreshToolTip(true);
            lamp->FlashGreen(kVideoBytesMs);
            break;
        case NLX_VIDEO_STATE_ERROR:
            // Set without a duration, unlike the red of a communication failure; a later
            // connection or data event changes it again.
            lamp->SetRed();
            break;
        case NLX_VIDEO_STATE_PIPELINE_NOTICE:
            UpdateStatus(Device());
            RefreshToolTip(false);
            break;
        default:
            break;
    }
    return NLX_STATUS_OK;
}

// With throttling, a refresh is skipped until more than kTipIntervalMs have passed since the last
// one. An unthrottled refresh restarts that interval too, so a throttled one right after it is
// dropped.
void NLX_StatusDialog::RefreshToolTip(bool throttled) {
    const uint32_t now = NLX_ClockTicks();
    if (throttled && now - m_lastTipTick <= kTipIntervalMs)
        return;
    m_lastTipTick = now;
    UpdateToolTip();
}

// ---- the texts

std::wstring NLX_StatusDialog::DeviceName(NLX_Camera& device) const {
    std::wstring name = NLX_ReadDeviceName(device);
    if (!name.empty())
        return name;
    name = Text(kUnnamedDevice);
    const std::wstring reported = device.GetModelDescription();
    // Only this model adds the description it reports, in quotes: a reported "AB12" appends "
    // 'AB12'" to the general name. A name stored in the device wins over both.
    if (device.GetCameraModel() == kModelWithReportedText && !reported.empty())
        name += L" '" + reported + L"'";
    return name;
}

// Rebuilds everything the panel shows; null means that no device is open. Texts are collected
// first and written together, then the dependent parts follow in an order that matters: the title
// must have its text before it is measured, and the links are placed last.
void NLX_StatusDialog::UpdateStatus(NLX_Camera* device) {
    // The links of the previous device are forgotten before anything else, so a device without
    // links cannot leave an old URL to be opened.
    m_webLink = -1;
    m_streamLink = -1;
    m_webUrl.clear();
    m_streamUrl.clear();
    m_playerFound = false;
    struct Value {
        int id;
        std::wstring text;
    };
    std::vector<Value> values;
    if (device == nullptr) {
        m_titleText = L"No Device Connected";
        // kExposure and kStatus are left to UpdateExposureText and UpdateFileState, which are
        // called further down.
        for (int id : kValues)
            if (id != kExposure && id != kStatus)
                values.push_back({id, L""});
    } else {
        const NLX_Address address = DeviceAddress(*device);
        const std::wstring broadcast = address.IsBroadcast() ? Text(kBroadcast) : std::wstring();
        std::wstring links;
        if (address.GetType() == kNetworkAddress) {
            NLX_DevicePort web;
            NLX_DevicePort rtsp;
            int32_t webMode = 0;
            if (NLX_DeviceProperties* properties = device->GetDeviceProperties()) {
                // Ports and mode are copied while the properties are locked, so that they belong
                // together; the rest works on the copies without holding the lock.
                NLX_LockObject hold(properties->GetLock());
                web = properties->GetPortWeb();
                rtsp = properties->GetPortRtsp();
                webMode = properties->GetTransport(NLX_TRANSPORT_WEB);
            }
            const bool https = webMode == kHttpsMode;
            // Works on a copy, since the title still needs the original address. Port and device
            // address are cleared because only the host belongs in the URL.
            NLX_Address host = address;
            host.SetPort(0);
            // The port is put back only if it is not the scheme's usual one: 80 with http stays
            // out, 8080 goes in, and so does 80 with https.
            host.SetDeviceAddress(0);
            if (web.port != (https ? 443 : 80))
                host.SetPort(web.port);
            // Needed after the changes above and before GetText, so that the URL is built from the
            // changed address.
            host.UpdateText();
            m_webUrl = NLX_Format(L"%S://%S/", https ? L"https" : L"http", host.GetText());
            if (GetModel() != nullptr)
                GetModel()->GetVideoUrl(device, m_streamUrl);
            // Looked up on each update of a network device. The result decides the link's caption
            // here, and later how the link is opened and what its tip says, so all three agree.
            m_player = NLX_FindVlc();
            m_playerFound = !m_player.empty();
            if (device->IsFeatureSupported(kFeatureLinks) && web.port != 0 && web.enabled) {
                links += L" <a>View Web</a>";
                m_webLink = 0;
            }
            if (device->IsFeatureSupported(kFeatureLinks) && rtsp.port != 0 && rtsp.enabled) {
                // Indexes follow the order of the links in the text. With both offered the web
                // page is 0 and the stream 1; if only the stream is offered, it is 0.
                links += m_webLink == 0 ? L" / " : L" ";
                m_streamLink = m_webLink == 0 ? 1 : 0;
                links += m_playerFound ? L"<a>View RTSP (VLC)</a>" : L"<a>View RTSP</a>";
            }
        }
        // Name first, then in brackets the port, protocol and transport. The blank before the
        // broadcast word is added only when there is such a word, so no stray blank stands before
        // the closing bracket.
        m_titleText = NLX_Format(L"%S (%S %S/%S%S%S)", DeviceName(*device), address.GetPortName(),
                                 NLX_MessageProtocolText(device->GetProtocol()),
                                 NLX_EthernetTransportText(address.GetTransport()),
                                 broadcast.empty() ? L"" : L" ", broadcast);
        // Link marks in a device's name count before ours; they lead nowhere.
        int nameLinks = 0;
        // Only the count is wanted here, not the converted text. If the name holds one link mark,
        // the web link moves from 0 to 1 and the stream link from 1 to 2. An index of -1 is not
        // shifted, or it would turn into a real one.
        ui::LinkMarkupToRichText(QString::fromStdWString(m_titleText), &nameLinks);
        if (m_webLink >= 0)
            m_webLink += nameLinks;
        if (m_streamLink >= 0)
            m_streamLink += nameLinks;
        m_titleText += links;
        values.push_back({kModel, NLX_CameraModelText(device->GetCameraModel())});
        // In boot loader mode the version row shows the boot loader's version, otherwise the
        // application's.
        const int32_t mode = device->GetDeviceMode();
        values.push_back(
            {kVersion, VersionText(device->GetVersion(mode == kBootLoaderMode
                                                          ? NLX_MessageDevice::kBootLoader
                                                          : NLX_MessageDevice::kApplication))});
        const std::wstring serial = device->GetSerialNumberRead();
        values.push_back({kSerial, serial.empty() ? L"Not available" : serial});

        const NLX_Timestamp time = device->GetDeviceTimeRead();
        values.push_back({kTime, FormatDeviceTime(*device, time)});
        bool late = false;
        if (time.IsValid()) {
            NLX_Duration difference;
            // The sign does not matter, as a clock may be ahead or behind. If the time is invalid
            // or the difference cannot be formed, the row keeps its normal colour.
            if (time.Subtract(NLX_ClockUtcNow(), difference) == NLX_STATUS_OK)
                late = std::llabs(difference.ToSeconds()) > kClockToleranceSeconds;
        }
        for (int id : {kTimeLabel, kTime})
            if (auto* text = Control<NLX_ColorStatic>(id))
                late ? text->SetTextColor(kRed, true) : text->ResetTextColor(true);
        // Offered only when the device can take a new time; a reboot is offered for every open
        // device.
        ShowControl(kSyncTime, device->IsFeatureSupported(kFeatureTimeSetting));
        ShowControl(kReboot, true);

        values.push_back({kMode, NLX_DeviceModeText(mode)});
        for (int id : {kModeLabel, kMode})
            if (auto* text = Control<NLX_ColorStatic>(id))
                mode >= 3 && mode <= 5 ? text->SetTextColor(kRed, true)
                                       : text->ResetTextColor(true);

        std::wstring power = L"Not available";
        int32_t value = 0;
        if (device->IsFeatureSupported(kFeatureCameraPower)) {
            device->GetCameraPower(value);
            if (value == 1)
                power = L"On";
            else if (value == 2)
                power = L"Off";
            else if (value != 0) {
                // 0 counts as no reading and keeps "Not available"; only a value outside 0 to 2 is
                // called unknown and logged.
                power = L"Unknown";
                NLX_LOG(NLX_LOG_ERROR, L"StatusDlg - Unknown camera power state %d", value);
            }
        }
        values.push_back({kPower, power});

        std::wstring output = L"Not available";
        if (device->IsFeatureSupported(kFeatureVideoOutput)) {
            device->GetVideoOutput(value);
            if (value == 1)
                output = L"Live";
            else if (value == 2)
                output = L"Freeze";
            else if (value == 3)
                output = L"Live/Freeze Toggle";
        }
        values.push_back({kOutput, output});

        const std::wstring none = L"Not available";
        // Positions and magnification come in hundredths: 12345 is shown as 123.45 degrees, a zoom
        // of 250 as 2.50x.
        values.push_back({kPan, device->IsFeatureSupported(kFeaturePan)
                                    ? NLX_Format(L"%.2f\u00B0", device->GetPanPosition() / 100.0)
                                    : none});
        values.push_back({kTilt, device->IsFeatureSupported(kFeatureTilt)
                                     ? NLX_Format(L"%.2f\u00B0", device->GetTiltPosition() / 100.0)
                                     : none});
        values.push_back({kZoom, device->IsFeatureSupported(kFeatureZoom)
                                     ? NLX_Format(L"%.2fx", device->GetZoomMagnification() / 100.0)
                                     : none});

        device->GetInternalPressure(value);
        values.push_back({kPressure, NLX_Format(L"%.2f", value / 100.0)});

        int32_t temperature = 0;
        device->GetInternalTemperature(temperature);
        // Stays empty without the feature, for a value of 0 and for an unknown one, so the
        // temperature then stands without a heater remark.
        std::wstring heater;
        if (device->IsFeatureSupported(kFeatureHeater)) {
            device->GetHeaterPower(value);
            if (value == 1 || value == 2)
                heater = NLX_Format(L" (Heater %S)", value == 1 ? L"On" : L"Off");
            else if (value != 0)
                NLX_LOG(NLX_LOG_ERROR, L"StatusDlg - Unknown heater power state %d", value);
        }
        values.push_back(
            {kTemperature, NLX_Format(L"%.2f \u00B0C (%.2f \u00B0F)%S", Celsius(temperature),
                                      Fahrenheit(temperature), heater)});
        // Written here, ahead of UpdateSensorRows, which sets two texts of its own and may move
        // rows. Clearing the list keeps the shared loop below from writing the same texts again.
        for (const Value& v : values) SetControlText(v.id, v.text);
        values.clear();
        UpdateSensorRows(*device);
    }
    for (const Value& v : values) SetControlText(v.id, v.text);
    UpdateExposureText(device);
    UpdateFileState(device);

    const bool open = device != nullptr;
    for (int id : kLabels) EnableControlById(id, open);
    for (int id : kValues) EnableControlById(id, open);

    if (auto* title = Control<ui::LinkText>(kTitle)) {
        // The new text must be in place before LayoutTitle asks how high it wraps.
        title->SetMarkedText(QString::fromStdWString(m_titleText));
        LayoutTitle();
        title->update();
    }
    // Comes last because it depends on the final texts of the time and mode rows and on where the
    // rows have ended up.
    PlaceLinks();
}

// Fills the humidity and power rows, or takes away those the device cannot supply. With base
// sensors both are filled and nothing moves; otherwise humidity may still come from the tube, but
// the power row goes.
void NLX_StatusDialog::UpdateSensorRows(NLX_Camera& device) {
    int32_t humidity = 0;
    if (HasBaseSensors(device)) {
        int32_t power = 0;
        int32_t voltage = 0;
        device.GetPower(power);
        device.GetVoltage(voltage);
        device.GetBaseHumidity(humidity);
        // Power and voltage are both in hundredths, so the factor cancels out: 1250 and 2400 give
        // "12.50 W; 24.00 V @ 0.52 A". A voltage of 0 gives 0 A instead of a division by zero.
        const double current = voltage == 0 ? 0.0 : static_cast<double>(power) / voltage;
        SetControlText(kDissipation, NLX_Format(L"%.2f W; %.2f V @ %.2f A", power / 100.0,
                                                voltage / 100.0, current));
        SetControlText(kHumidity, NLX_Format(L"%.2f %%RH", humidity / 100.0));
        return;
    }
    // Stays -1 if this call hides nothing, in which case no row moves and no relayout is asked
    // for.
    int firstHiddenTop = -1;
    if (HasTubeHumidity(device)) {
        device.GetTubeHumidity(humidity);
        SetControlText(kHumidity, NLX_Format(L"%.2f %%RH", humidity / 100.0));
    } else if (!m_humidityHidden) {
        m_humidityHidden = true;
        HideRow(kHumidityLabel, kHumidity, firstHiddenTop);
    }
    if (!m_powerHidden) {
        m_powerHidden = true;
        HideRow(kDissipationLabel, kDissipation, firstHiddenTop);
    }
    if (firstHiddenTop < 0)
        return;
    // Moves the communications row to the top of the first row hidden in this call. With rows at
    // 200, 220 and 240, hiding both gives 200 - 240 = -40; hiding only the power row gives -20.
    const int dy = firstHiddenTop - ControlRect(kCommLabel).top();
    MoveRows(kCommLabel, dy);
    m_designHeight += dy;
    NLX_SendRelayoutToParent(*this);
}

void NLX_StatusDialog::HideRow(int label, int value, int& firstHiddenTop) {
    for (int id : {label, value}) ShowControl(id, false);
    // Keeps the topmost position only: the caller hides rows from top to bottom, so a second
    // hidden row must not replace the first one's top.
    if (firstHiddenTop < 0)
        firstHiddenTop = ControlRect(label).top();
}

// Puts both links in one column, just right of the longer of the two texts. With a time text 150
// wide and a mode text 90 wide, the time row sets the column, 4 beyond its right edge.
void NLX_StatusDialog::PlaceLinks() {
    // The widths compared next mean something only once the controls have been fitted to their
    // texts.
    for (int id : {kTime, kMode}) FitControlToText(GetControl(id));
    const int reference = ControlRect(kTime).width() > ControlRect(kMode).width() ? kTime : kMode;
    PlaceControlRightOfId(kSyncTime, reference, kLinkGap);
    const int links[] = {kReboot};
    AlignLeftEdges(links, kSyncTime);
}

std::wstring NLX_StatusDialog::FormatDeviceTime(NLX_Camera& device,
                                                const NLX_Timestamp& time) const {
    // Both halves are needed, as a date without a time of day, or the reverse, cannot be
    // converted.
    if (!time.IsTimeOfDayValid() || !time.IsDateValid())
        return L"Not available";
    NLX_TimeZone zone;
    bool autoDst = false;
    if (NLX_DeviceProperties* properties = device.GetDeviceProperties()) {
        // The zone is copied under the lock, so the conversion below can run after the lock is
        // released.
        NLX_LockObject hold(properties->GetLock());
        if (const NLX_DevicePropertiesTimeZones* zones = properties->GetTimeZones()) {
            zone = zones->GetSelectedZone();
            autoDst = zones->GetAutoDst();
        }
    }
    std::wstring text;
    // Without a zone the device's time is shown unconverted and marked as UTC, so that nobody
    // takes it for local time.
    if (!zone.IsValid()) {
        time.ToString(text, NLX_FORMAT_DATE_TIME);
        return text + L" UTC";
    }
    NLX_Timestamp local = time;
    zone.UtcToLocal(local, autoDst);
    local.ToString(text, NLX_FORMAT_DATE_TIME);
    const NLX_TimeZoneInfo& info = zone.Info();
    // Daylight time is asked about the unconverted time, not about the local one. With automatic
    // switching off, the standard name is used all year round.
    const bool daylight = autoDst && zone.IsDaylightTime(time, true);
    std::wstring name = daylight ? info.daylightName : info.standardName;
    // A zone may lack the shorter name; its display name then keeps the time from standing without
    // a zone.
    if (name.empty())
        name = info.displayName;
    return text + L" " + name;
}

void NLX_StatusDialog::UpdateExposureText(NLX_Camera* device) {
    const bool open = device != nullptr;
    for (int id : {kExposureLabel, kExposure}) EnableControlById(id, open);
    if (!open)
        return;
    if (!device->IsFeatureSupported(kFeatureExposure)) {
        SetControlText(kExposure, L"Not available");
        return;
    }
    int32_t mode = 0;
    const int32_t state = device->GetExposureMode(mode);
    // While the mode has not been read, or the read is still under way, the text already shown
    // stays in place rather than being replaced by a made-up mode.
    if (state == NLX_STATUS_COM_READ_STATUS_NOT_READ ||
        state == NLX_STATUS_COM_READ_STATUS_IN_PROGRESS ||
        state == NLX_STATUS_COM_READ_STATUS_DELAYED)
        return;
    std::wstring text = NLX_Format(L"AE: %S", NLX_ExposureModeText(mode));
    NLX_ExposureOptions options;
    device->GetExposureOptions(options);
    // The entry for the current mode tells which values apply in it. A mode without an entry shows
    // only its name and the day/night part.
    auto entry = std::find_if(options.items.begin(), options.items.end(),
                              [mode](const NLX_ExposureOption& o) { return o.mode == mode; });
    if (entry != options.items.end()) {
        int32_t value = 0;
        // Each bit of the control value adds one part, always in the order of these tests. A value
        // of 3 gives shutter and iris; 20 gives gain and brightness.
        if (entry->control & 2) {
            device->GetShutterSpeed(value);
            // The shutter value is the denominator of the exposure time: 60 is shown as 1/60, and
            // 0 stands for automatic.
            text += value == 0 ? std::wstring(L"; Shutter: Auto")
                               : NLX_Format(L"; Shutter: 1/%d", value);
        }
        if (entry->control & 1) {
            device->GetIris(value);
            text += NLX_Format(L"; Iris: %d", value);
        }
        if (entry->control & 4) {
            device->GetGain(value);
            text += NLX_Format(L"; Gain: %d", value);
        }
        if (entry->control & 8) {
            device->GetMaxAgc(value);
            text += NLX_Format(L"; Max AGC: %u", static_cast<uint32_t>(value));
        }
        if (entry->control & 16)
            text += NLX_Format(L"; Brightness: %d", device->GetBrightness());
    }
    // -1 marks a mode that was not delivered: it is shown as "Unknown" like an unexpected value,
    // but is not logged as an error.
    int32_t dayNight = -1;
    device->GetDayNightMode(dayNight);
    const wchar_t* dayNightText = L"Unknown";
    if (dayNight == 0)
        dayNightText = L"Auto Day/Night";
    else if (dayNight == 1)
        dayNightText = L"Day Mode";
    else if (dayNight == 2)
        dayNightText = L"Night Mode";
    else if (dayNight != -1)
        NLX_LOG(NLX_LOG_ERROR, L"StatusDlg - Unknown day/night mode %d", dayNight);
    text += L"; ";
    text += dayNightText;
    SetControlText(kExposure, text);
}

// Shows either the running transfer with its progress or "Idle", and locks the row links for as
// long as the device is reserved.
void NLX_StatusDialog::UpdateFileState(NLX_Camera* device) {
    NLX_ModelController* controller = GetController();
    if (device == nullptr || controller == nullptr) {
        m_fileStateText.clear();
        SetControlText(kStatus, m_fileStateText);
        return;
    }
    const bool running = controller->IsDeviceReserved(device, true);
    if (running) {
        NLX_FileTransferRecord transfer;
        controller->GetFileTransferState(device, transfer);
        std::wstring operation;
        switch (transfer.kind) {
            case NLX_TRANSFER_KIND_CONFIGURATION:
                // Configuration is the one kind here that is told apart by direction: 1 writes to
                // the device, anything else reads from it.
                operation = transfer.direction == 1 ? L"Writing device configuration"
                                                    : L"Reading device configuration";
                break;
            case NLX_TRANSFER_KIND_DEVICE_LOG:
                operation = L"Reading device operations log";
                break;
            case NLX_TRANSFER_KIND_MULTI_FILE:
                operation = L"Installing multiple software files";
                break;
            case 10:
                operation = L"Installing video interface firmware";
                break;
            case 4:
                break;
            case 1:
            case 2:
            case 3:
            case 7:
            case 9:
                operation = L"Installing software";
                break;
            default:
                operation = NLX_Format(L"Unknown file type %d", transfer.kind);
                break;
        }
        m_fileStateText = NLX_Format(L"%S: %S %d%%", operation, NLX_FileStateText(transfer.state),
                                     transfer.progress2);
    } else {
        m_fileStateText = L"Idle";
    }
    // Setting the time or rebooting must not break into a running transfer. Both links come back
    // with the first update after it ends.
    for (int id : {kSyncTime, kReboot}) EnableControlById(id, !running);
    SetControlText(kStatus, m_fileStateText);
}

// ---- the links

intptr_t NLX_StatusDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    // A link can be followed by mouse or by keyboard; every other notification belongs to the base
    // class.
    if (code != ui::code::kClick && code != ui::code::kReturn)
        return NLX_ModelViewDialog::OnNotify(id, code, record);
    switch (id) {
        case kSyncTime:
            SyncTime();
            return 0;
        case kReboot:
            Reboot();
            return 0;
        case kTitle:
            // The cast is valid only for the title's link notifications, so it is made after code
            // and id have been checked. 0 tells the caller that the notification has been dealt
            // with.
            OpenTitleLink(static_cast<ui::LinkNotify&>(record).link);
            return 0;
        default:
            return NLX_ModelViewDialog::OnNotify(id, code, record);
    }
}

// Opens the link with this index. Marks that come from the device's name match neither stored
// index and do nothing.
void NLX_StatusDialog::OpenTitleLink(int link) {
    // The test for a negative index is needed because a link that is not offered is stored as -1
    // and would otherwise match it.
    if (link < 0 || (link != m_webLink && link != m_streamLink))
        return;
    const std::wstring& url = link == m_webLink ? m_webUrl : m_streamUrl;
    if (link == m_streamLink && m_playerFound) {
        // The player gets the URL as its one argument, never through a shell.
        if (!NLX_IsPlayableStreamUrl(url) || url.starts_with(L"-")) {
            LogLaunchFailure(url, NLX_GetStatusText(NLX_STATUS_INVALID_PARAMETER));
            return;
        }
        const NLX_Status status = ui::GetDesktop().StartProgram({m_player, url}, L"");
        if (status != NLX_STATUS_OK)
            LogLaunchFailure(url, NLX_GetStatusText(status));
        return;
    }
    // Reached by the web page, and by the stream when no VLC was found; the desktop then picks the
    // program.
    if (!ui::GetDesktop().OpenUrl(url))
        LogLaunchFailure(url, NLX_GetStatusText(NLX_STATUS_OPERATION_FAILED));
}

void NLX_StatusDialog::SyncTime() {
    // Sends UTC, matching FormatDeviceTime, which takes the device's time as UTC and converts it
    // only for display.
    if (NLX_Camera* device = Device())
        device->SetDeviceTime(NLX_ClockUtcNow());
}

void NLX_StatusDialog::Reboot() {
    NLX_Camera* device = Device();
    if (device == nullptr || GetController() == nullptr)
        return;
    // The second button is the default, so pressing Enter without reading answers No.
    const int answer =
        ui::GetMessageBoxes().Show(L"Are you sure you want to reboot the device?", Text(kAppTitle),
                                   NLX_MB_YESNO | NLX_MB_ICONQUESTION | NLX_MB_DEFBUTTON2);
    if (answer == NLX_IDYES)
        GetController()->RebootDevice(device);
}

// ---- the tips

std::wstring NLX_StatusDialog::VersionTip(NLX_Camera& device) const {
    const int32_t model = device.GetCameraModel();
    // An empty text makes GetControlToolTip report that there is no tip.
    if (!Contains(kVersionTipModels, model))
        return std::wstring();
    using D = NLX_MessageDevice;
    std::wstring text = NLX_Format(
        L"Application:  %S\r\nBootloader:  %S\r\nKernel:  %S\r\nConfiguration:  %S",
        VersionText(device.GetVersion(D::kApplication)),
        VersionText(device.GetVersion(D::kBootLoader)), VersionText(device.GetVersion(D::kKernel)),
        VersionText(device.GetVersion(D::kConfiguration)));
    if (!Contains(kNoMainboardModels, model))
        text += L"\r\nMainboard:  " + VersionText(device.GetVersion(D::kMainboard));
    const struct {
        const wchar_t* label;
        D::VersionSlot slot;
    } parts[] = {{L"\r\nInternal Camera:  ", D::kInternalCamera},
                 {L"\r\nCamera Interface:  ", D::kCameraInterface},
                 {L"\r\nVideo Interface:  ", D::kVideoInterface}};
    for (const auto& part : parts) {
        const NLX_Version version = device.GetVersion(part.slot);
        // These parts are listed only if they have a version, while the lines above stay and say
        // "Not available".
        if (version.IsValid())
            text += part.label + VersionText(version);
    }
    return text;
}

std::wstring NLX_StatusDialog::TemperatureTip(NLX_Camera& device) const {
    int32_t internal = 0;
    device.GetInternalTemperature(internal);
    // Without base sensors the tip has one reading, the same as in the row; with them it names
    // three places and needs captions.
    if (!device.IsFeatureSupported(kFeatureBaseSensors))
        return NLX_Format(L"%.2f \u00B0C (%.2f \u00B0F)", Celsius(internal), Fahrenheit(internal));
    int32_t base = 0;
    int32_t cpu = 0;
    device.GetBaseAmbientTemperature(base);
    device.GetBaseCpuTemperature(cpu);
    return NLX_Format(
        L"Camera Tube Ambient: %.2f \u00B0C (%.2f \u00B0F)\n"
        L"Camera Base Ambient: %.2f \u00B0C (%.2f \u00B0F)\n"
        L"Camera Base CPU: %.2f \u00B0C (%.2f \u00B0F)",
        Celsius(internal), Fahrenheit(internal), Celsius(base), Fahrenheit(base), Celsius(cpu),
        Fahrenheit(cpu));
}

// Describes the link under the pointer, or returns an empty text if there is none. The stream URL
// is shown through Shown because of a possible password; the web URL was put together from scheme
// and host and has no user part.
std::wstring NLX_StatusDialog::TitleLinkTip() const {
    if (m_hoveredLink < 0)
        return std::wstring();
    if (m_hoveredLink == m_webLink)
        return NLX_Format(L"Launch the Quillarbor web page (%S) in the default internet browser",
                          m_webUrl);
    if (m_hoveredLink == m_streamLink)
        return m_playerFound
                   ? NLX_Format(L"Launch the Quillarbor RTSP stream (%S) in VLC media player",
                                Shown(m_streamUrl))
                   : NLX_Format(
                         L"Launch the Quillarbor RTSP stream (%S) in the default media player",
                         Shown(m_streamUrl));
    NLX_LOG(NLX_LOG_ERROR, L"Invalid link in title control");
    return std::wstring();
}

// Returns true if the text is to be shown. Without a device, a model or statistics for the device
// there is no tip at all, even for controls that do not use the statistics.
bool NLX_StatusDialog::GetControlToolTip(int id, std::wstring& text) {
    NLX_Camera* device = Device();
    NLX_QuendrelModel* model = GetModel();
    if (device == nullptr || model == nullptr)
        return false;
    const NLX_CommStatistics* statistics = model->GetCommStatistics(device);
    if (statistics == nullptr)
        return false;
    switch (id) {
        case kTimeLabel:
        case kTime: {
            // Milliseconds become whole seconds: 90500 gives 90. Less than a second gives 0, which
            // is shown as "Not available".
            const int64_t uptime = device->GetUptimeMs() / 1000;
            std::wstring duration = L"Not available";
            if (uptime > 0) {
                NLX_Duration span;
                // The duration takes microseconds, so the 90 seconds go in as 90000000.
                span.FromMicroseconds(static_cast<uint64_t>(uptime) * 1000000);
                span.ToString(duration, NLX_FORMAT_DAYS_TIME);
            }
            text = NLX_Format(L"Last Boot Time: %S\nUptime: %S",
                              FormatDeviceTime(*device, device->GetDeviceStartTime()), duration);
            return true;
        }
        case kModeLabel:
        case kMode:
            text = NLX_DeviceModeText(device->GetDeviceMode());
            return true;
        case kCommLabel:
        case kTxLabel:
        case kRxLabel:
        case kVideoLabel:
        case kTxLamp:
        case kRxLamp:
        case kVideoLamp:
            // The whole lamp row shares one tip, so it does not matter which lamp or caption the
            // pointer is on.
            text = NLX_Format(L"Tx: %S, %d Msgs\r\nRx: %S, %d Msgs\nVid: %S",
                              NLX_FormatByteCount(statistics->bytesSent), statistics->messagesSent,
                              NLX_FormatByteCount(statistics->bytesReceived),
                              statistics->messagesReceived,
                              NLX_FormatByteCount(statistics->decodedVideoBytes));
            return true;
        case kHumidityLabel:
        case kHumidity: {
            int32_t base = 0;
            device->GetBaseHumidity(base);
            // The base reading is given in either case; the tube's is added only if the module can
            // supply it.
            if (HasTubeHumidity(*device)) {
                int32_t tube = 0;
                device->GetTubeHumidity(tube);
                text = NLX_Format(L"Camera Tube: %.2f %%RH\nCamera Base: %.2f %%RH", tube / 100.0,
                                  base / 100.0);
            } else {
                text = NLX_Format(L"Camera Base: %.2f %%RH", base / 100.0);
            }
            return true;
        }
        case kExposure:
            // Repeats the row's own text instead of reading the device again, so tip and row
            // cannot differ.
            text = GetControlText(kExposure);
            return true;
        case kModel:
        case kModelLabel: {
            const int32_t type = device->GetSetting(NLX_CS_CameraType).value.load();
            // This type has no internal camera to name, so no tip is shown.
            if (type == kNoBlockCamera)
                return false;
            text = NLX_Format(L"Internal Camera: %S", NLX_CameraTypeText(type));
            return true;
        }
        case kVersion:
            text = VersionTip(*device);
            return !text.empty();
        case kTitle:
            text = TitleLinkTip();
            return !text.empty();
        case kTemperatureLabel:
        case kTemperature:
            text = TemperatureTip(*device);
            return true;
        default:
            return false;
    }
}
