/*
 * Runs the page of advanced device settings: it builds the controls from a template, enables those
 * that the selected device supports, shows the device's values and sends the user's choices back.
 * Attaching a model, a new selection or a change of developer mode rebuilds the page through
 * UpdateControls; device events come in through OnCameraSettingEvent and as a rule refresh just
 * the part they name. User input arrives by three ways, commands from lists, boxes and buttons,
 * notifications from sliders and picture buttons, and the preset toolbar's command map. Lists
 * whose value is not known show an "Unknown" row under a reserved number, which the filling and
 * the selecting code must agree on. While m_updating is set, OnCommand does not take list changes
 * and clicks for the user's.
 */
#include "quendrel/panels/AdvancedDialog.h"

#include <QImage>
#include <algorithm>
#include <array>
#include <charconv>
#include <climits>

#include "camera/CameraCallback.h"
#include "camera/CameraGlobalOption.h"
#include "camera/CameraParameters.h"
#include "comms/CameraCommParams.h"
#include "core/Status.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Statics.h"
#include "platform/ui/ToolBar.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "quendrel/uiframework/ModelViewSlider.h"
#include "quendrel/uiframework/ZoomButton.h"
#include "video-pipeline/ProgramResources.h"

// True for any state but these three. It tells that a reading is no longer awaited, not that it
// succeeded, so callers use it to decide whether a value may replace what the page shows.
bool NLX_IsSettingRead(int32_t readState) {
    return readState != NLX_STATUS_COM_READ_STATUS_NOT_READ &&
           readState != NLX_STATUS_COM_READ_STATUS_IN_PROGRESS &&
           readState != NLX_STATUS_COM_READ_STATUS_DELAYED;
}

bool NLX_IsSettingUnread(int32_t readState) {
    return !NLX_IsSettingRead(readState);
}

// Both 0 and -1 count as hidden. Any other state counts as shown, not just 1, so the result must
// not be replaced by a test for 1.
bool NLX_IsOnScreenMenuShown(int32_t state) {
    return state != 0 && state != -1;
}

// Lays four buttons around the left one, which stays put and gives all of them its size. With the
// left button at (10, 50) and 18 by 18 pixels, the centre goes to (29, 50), up to (29, 31), down
// to (29, 69) and right to (48, 50), each a border's width from its neighbour. The left button
// must have its final size before the call.
void NLX_PackButtonCross(ui::Window& window, int left, int up, int right, int down, int centre) {
    // The system's border width.
    constexpr int kBorder = 1;
    const QRect l = window.ControlRect(left);
    const int w = l.width();
    const int h = l.height();
    const int middle = l.left() + w + kBorder;
    window.MoveControl(up, QRect(middle, l.top() - h - kBorder, w, h));
    window.MoveControl(right, QRect(l.left() + 2 * (w + kBorder), l.top(), w, h));
    window.MoveControl(down, QRect(middle, l.top() + h + kBorder, w, h));
    window.MoveControl(centre, QRect(middle, l.top(), w, h));
}

namespace {

using A = NLX_AdvancedDialog;
using ui::ControlKind;

// Labels without a role of their own.
constexpr int kWhiteBalanceLabel = 1107;
constexpr int kPowerLabel = 1112;
constexpr int kVideoOutputLabel = 1137;
constexpr int kPresetVideoModeLabel = 1360;
constexpr int kSharpnessLabel = 1141;
constexpr int kStabilizationLabel = 1139;
constexpr int kDigitalZoomLabel = 1151;
constexpr int kIrTypeLabel = 1035;
constexpr int kBootModeLabel = 1191;
constexpr int kProtocolLabel = 1189;
constexpr int kSpeedModeLabel = 1193;
constexpr int kVideoFormatLabel = 1155;

// Features.
constexpr int32_t kFeatureIrType = 8;
constexpr int32_t kFeatureProtocol = 15;
constexpr int32_t kFeatureDeviceAddress = 16;
constexpr int32_t kFeatureCameraPower = 18;
constexpr int32_t kFeatureWhiteBalance = 19;
constexpr int32_t kFeatureGains = 21;
constexpr int32_t kFeatureVideoOutput = 22;
constexpr int32_t kFeatureVideoFormat = 23;
constexpr int32_t kFeatureStabilization = 24;
constexpr int32_t kFeatureEisDuringPanTilt = 25;
constexpr int32_t kFeatureDigitalZoom = 33;
constexpr int32_t kFeatureOnScreenMenu = 43;
constexpr int32_t kFeaturePassThrough = 58;
constexpr int32_t kFeatureCameraPresets = 59;
constexpr int32_t kFeatureSharpness = 67;
constexpr int32_t kFeatureBootMode = 68;
constexpr int32_t kFeatureInvertFlip = 69;
constexpr int32_t kFeaturePresetVideoMode = 74;
constexpr int32_t kFeatureSpeedMode = 77;
// The global option that shows the video-format controls.
constexpr uint32_t kOptionVideoFormat = 4;

// Names the caption of the message boxes for the protocol question and the address warning.
constexpr int32_t kAppTitle = 57344;

// The picture buttons are plain static texts here, and the lists and sliders are generic;
// OnInitDialog attaches the classes that the rest of the code works with. A new control also needs
// its place in the tables below and in the enables table of UpdateControls, otherwise it stays
// disabled once EnableAllControls(false) has run.
constexpr ui::ControlTemplate kControls[] = {
    {kWhiteBalanceLabel, ControlKind::StaticText, L"White Balance:", 0, 0, 0},
    {A::kWhiteBalance, ControlKind::DropList, L"", 0, 0, 0},
    {A::kRedUp, ControlKind::StaticText, L"", 0, 0, 1},
    {A::kRedDown, ControlKind::StaticText, L"", 0, 0, 1},
    {A::kBlueUp, ControlKind::StaticText, L"", 0, 0, 1},
    {A::kBlueDown, ControlKind::StaticText, L"", 0, 0, 1},
    {A::kOnePush, ControlKind::StaticText, L"", 0, 0, 1},
    {A::kRedLabel, ControlKind::StaticText, L"Red:", 0, 0, 2},
    {A::kRedSlider, ControlKind::Slider, L"", 0, 0, 2},
    {A::kRedValue, ControlKind::StaticText, L"0", 0, 0, 2},
    {A::kBlueLabel, ControlKind::StaticText, L"Blue:", 0, 0, 3},
    {A::kBlueSlider, ControlKind::Slider, L"", 0, 0, 3},
    {A::kBlueValue, ControlKind::StaticText, L"0", 0, 0, 3},
    {kStabilizationLabel, ControlKind::StaticText, L"EI&S:", 0, 0, 4},
    {A::kStabilization, ControlKind::DropList, L"", 0, 0, 4},
    {A::kEisDuringPanTilt, ControlKind::CheckBox, L"Enable &EIS During Pan/Tilt", 0, 0, 5},
    {kDigitalZoomLabel, ControlKind::StaticText, L"Digital Zoom:", 0, 0, 6},
    {A::kDigitalZoom, ControlKind::DropList, L"", 0, 0, 6},
    {kIrTypeLabel, ControlKind::StaticText, L"IR Type:", 0, 0, 7},
    {A::kIrType, ControlKind::DropList, L"", 0, 0, 7},
    {kVideoOutputLabel, ControlKind::StaticText, L"Video Output:", 0, 0, 8},
    {A::kVideoOutput, ControlKind::DropList, L"", 0, 0, 8},
    {kVideoFormatLabel, ControlKind::StaticText, L"V&ideo Format:", 0, 0, 9},
    {A::kVideoFormat, ControlKind::DropList, L"", 0, 0, 9},
    {kPresetVideoModeLabel, ControlKind::StaticText, L"P&reset Vid. Mode:", 0, 0, 10},
    {A::kPresetVideoMode, ControlKind::DropList, L"", 0, 0, 10},
    {kBootModeLabel, ControlKind::StaticText, L"Boot Mode:", 0, 0, 11},
    {A::kBootMode, ControlKind::DropList, L"", 0, 0, 11},
    {kSharpnessLabel, ControlKind::StaticText, L"Sharpness:", 0, 0, 12},
    {A::kSharpness, ControlKind::DropList, L"", 0, 0, 12},
    {kProtocolLabel, ControlKind::StaticText, L"Pro&tocol:", 0, 0, 13},
    {A::kProtocol, ControlKind::DropList, L"", 0, 0, 13},
    {kPowerLabel, ControlKind::StaticText, L"Camera Power:", 0, 0, 14},
    {A::kPowerOn, ControlKind::RadioButton, L"&On", ui::style::kGroup, 0, 14},
    {A::kPowerOff, ControlKind::RadioButton, L"O&ff", 0, 0, 14},
    {kSpeedModeLabel, ControlKind::StaticText, L"PT Speed Mo&de:", 0, 0, 15},
    {A::kSpeedMode, ControlKind::DropList, L"", 0, 0, 15},
    {A::kMenuUp, ControlKind::StaticText, L"", 0, 0, 16},
    {A::kMenuShown, ControlKind::CheckBox, L"Ena&ble OSM", 0, 0, 17},
    {A::kMenuLeft, ControlKind::StaticText, L"", 0, 0, 17},
    {A::kMenuEnter, ControlKind::StaticText, L"", 0, 0, 17},
    {A::kMenuRight, ControlKind::StaticText, L"", 0, 0, 17},
    {A::kMenuDown, ControlKind::StaticText, L"", 0, 0, 18},
    {A::kAddressLabel, ControlKind::StaticText, L"Camera &Address:", 0, 0, 19},
    {A::kAddress, ControlKind::Edit, L"", ui::style::kNumber, 0, 19},
    {A::kSetAddress, ControlKind::PushButton, L"Set", 0, 0, 19},
    {A::kInvertFlip, ControlKind::CheckBox, L"Invert F&lip", 0, 0, 20},
    {A::kPassThrough, ControlKind::CheckBox, L"Enable &camera pass-through", 0, 0, 21},
    {A::kCameraPresetsLabel, ControlKind::StaticText, L"Block camera presets", 0, 0, 22},
    {A::kCameraPresets, ControlKind::DropList, L"", 0, 0, 22},
};
const ui::DialogTemplate kTemplate{L"Advanced", kControls};

constexpr ui::ToolBarTemplate kPresetButtons[] = {
    {A::kRecallPreset}, {A::kSavePreset}, {A::kResetPreset}};

// The momentary flag goes with how OnNotify answers a button: the red and blue buttons have it and
// are answered on kPrivate1 and kPrivate2, the others lack it and are answered on kPrivate3. A row
// with the wrong flag would not match its case there.
struct ZoomButtonRow {
    int id;
    int32_t bitmap;
    bool momentary;
};
constexpr ZoomButtonRow kZoomButtons[] = {
    {A::kRedUp, NLX_RESOURCE_BITMAP_RED_UP, true},
    {A::kRedDown, NLX_RESOURCE_BITMAP_RED_DOWN, true},
    {A::kBlueUp, NLX_RESOURCE_BITMAP_BLUE_UP, true},
    {A::kBlueDown, NLX_RESOURCE_BITMAP_BLUE_DOWN, true},
    {A::kOnePush, NLX_RESOURCE_BITMAP_ONE_PUSH, false},
    {A::kMenuUp, NLX_RESOURCE_BITMAP_ARROW_UP, false},
    {A::kMenuDown, NLX_RESOURCE_BITMAP_ARROW_DOWN, false},
    {A::kMenuLeft, NLX_RESOURCE_BITMAP_ARROW_LEFT, false},
    {A::kMenuRight, NLX_RESOURCE_BITMAP_ARROW_RIGHT, false},
    {A::kMenuEnter, NLX_RESOURCE_BITMAP_ENTER, false},
};

// The lists to attach as NLX_ComboBoxEnum. Combo() looks controls up as that class, and the
// methods that fill and show lists use its result without a null test, so each list they touch has
// to be named here.
constexpr int kCombos[] = {A::kWhiteBalance,    A::kStabilization, A::kDigitalZoom,
                           A::kIrType,          A::kVideoOutput,   A::kVideoFormat,
                           A::kPresetVideoMode, A::kBootMode,      A::kSharpness,
                           A::kProtocol,        A::kSpeedMode,     A::kCameraPresets};

struct Constraint {
    const char* expression;
    std::initializer_list<int> ids;
};
const Constraint kConstraints[] = {
    {"CX[.15]",
     {kWhiteBalanceLabel, kPowerLabel, kVideoOutputLabel, kPresetVideoModeLabel, kSharpnessLabel,
      kStabilizationLabel, kDigitalZoomLabel}},
    {"X[.15]+CX[.15]",
     {A::kWhiteBalance, A::kVideoOutput, A::kPresetVideoMode, A::kSharpness, A::kStabilization,
      A::kDigitalZoom}},
    {"X[.15]", {A::kPowerOn, A::kPowerOff}},
    {"X[.30]",
     {A::kRedUp, A::kRedDown, A::kBlueUp, A::kBlueDown, A::kOnePush, A::kRedLabel, A::kRedSlider,
      A::kRedValue, A::kBlueLabel, A::kBlueSlider, A::kBlueValue}},
    {"X[.30]+CX[.10]",
     {kIrTypeLabel, kBootModeLabel, kProtocolLabel, kSpeedModeLabel, A::kAddressLabel,
      kVideoFormatLabel}},
    {"X[.4]+CX[.60]", {A::kIrType}},
    {"X[.40]+CX[.60]",
     {A::kBootMode, A::kProtocol, A::kSpeedMode, A::kVideoFormat, A::kCameraPresets}},
    {"X[.40]+CX[.40]", {A::kAddress}},
    {"X[.80]+CX[.20]", {A::kSetAddress}},
    {"X[.30]+CX[.70]",
     {A::kEisDuringPanTilt, A::kInvertFlip, A::kPassThrough, A::kCameraPresetsLabel}},
    {"CX[.30]", {A::kMenuShown}},
};

struct Labelled {
    int control;
    int label;
};
// Pairs a control with the label that is enabled and disabled along with it. The power label is
// not here because it belongs to two radio buttons; UpdateControls handles it on its own.
constexpr Labelled kLabels[] = {
    {A::kWhiteBalance, kWhiteBalanceLabel},
    {A::kVideoOutput, kVideoOutputLabel},
    {A::kPresetVideoMode, kPresetVideoModeLabel},
    {A::kSharpness, kSharpnessLabel},
    {A::kStabilization, kStabilizationLabel},
    {A::kDigitalZoom, kDigitalZoomLabel},
    {A::kIrType, kIrTypeLabel},
    {A::kBootMode, kBootModeLabel},
    {A::kProtocol, kProtocolLabel},
    {A::kSpeedMode, kSpeedModeLabel},
    {A::kAddress, A::kAddressLabel},
    {A::kVideoFormat, kVideoFormatLabel},
    {A::kCameraPresets, A::kCameraPresetsLabel},
};

// In this and the following tables the number is what the device reports and is sent, while the
// text is for display. Texts can change freely, the numbers cannot.
constexpr NLX_ValueText kIrTypes[] = {{0, L"Visible"}, {1, L"850 nM"}, {2, L"950 nM"}};
// Serves both the video output list and the preset video mode list. The values start at 1, which
// leaves 0 free as the number of the "Unknown" row in both.
constexpr NLX_ValueText kVideoOutputs[] = {{1, L"Live"}, {2, L"Freeze"}};
constexpr NLX_ValueText kBootModes[] = {{0, L"Stay at Home"},
                                        {1, L"Go to Preset 1"},
                                        {2, L"Start Tour 1"},
                                        {3, L"Go to Last Position"}};
constexpr NLX_ValueText kSharpnessLevels[] = {
    {0, L"Off"}, {1, L"Low"}, {2, L"Medium"}, {3, L"High"}};
constexpr NLX_ValueText kSpeedModes[] = {{0, L"Fixed Medium"},
                                         {1, L"Variable"},
                                         {2, L"Zoom Proportional"},
                                         {3, L"Zoom Tracking Proportional"}};
// Zoom limits in percent, so 500 stands for 5x. The 200 row is the limit from which
// GetControlToolTip drops its stabilization warning.
constexpr NLX_ValueText kDigitalZooms[] = {
    {100, L"1x"}, {200, L"2x"}, {500, L"5x"}, {1000, L"10x"}, {1200, L"12x"}};

// These numbers are list values, are sent through SendCommProtocol and are compared with what
// GetProtocol and GetCommProtocol return, so they have to follow the device's own numbering.
constexpr int32_t kCohu = 6;
constexpr int32_t kPelcoD = 3;
constexpr int32_t kPelcoP = 11;
constexpr int32_t kJavelin = 14;
constexpr int32_t kBosch = 15;

// A number without a case gives an empty text, which would show as a blank row. A protocol added
// to ProtocolChoices therefore needs a case here as well.
const wchar_t* ProtocolName(int32_t protocol) {
    switch (protocol) {
        case kCohu:
            return L"Cohu";
        case kPelcoD:
            return L"Pelco D";
        case kPelcoP:
            return L"Pelco P";
        case kJavelin:
            return L"Javelin";
        case kBosch:
            return L"Bosch";
        default:
            return L"";
    }
}

// The protocols a device can be switched to from the link's protocol.
std::vector<int32_t> ProtocolChoices(int32_t model, int32_t link) {
    // Just these models are offered more than the three basic protocols. Model 6 on a Cohu link
    // gets Cohu, Pelco D, Pelco P, Javelin and Bosch; model 5 gets the first three whatever its
    // link is.
    const bool linked = model == 6 || model == 9 || model == 10 || model == 12 || model == 22;
    // From Javelin the one way out is back to Cohu, so the Pelco protocols are left out of this
    // list.
    if (linked && link == kJavelin)
        return {kCohu, kJavelin};
    std::vector<int32_t> list{kCohu, kPelcoD, kPelcoP};
    // A Pelco link adds Javelin but not Bosch, which is offered from a Cohu link alone.
    if (linked && (link == kPelcoD || link == kPelcoP))
        list.push_back(kJavelin);
    if (linked && link == kCohu) {
        list.push_back(kJavelin);
        list.push_back(kBosch);
    }
    return list;
}

// Appends without clearing, so callers empty the list first; otherwise a refill would double the
// rows.
void Fill(NLX_ComboBoxEnum& combo, std::span<const NLX_ValueText> items) {
    for (const NLX_ValueText& item : items) combo.AddItem(item.text, item.value);
}

}  // namespace

// The toolbar is given this same command map in CreateToolBar, which is how its buttons reach
// RunPresetCommand. Each handler holds its own copy of id, since the loop variable is gone by the
// time a button is pressed. The update handler asks CanUsePresets anew each time, so the buttons
// follow the device without being told.
NLX_AdvancedDialog::NLX_AdvancedDialog(QWidget* parent) : NLX_ModelViewDialog(kTemplate, parent) {
    ui::CommandMap& commands = Commands();
    for (int id : {kRecallPreset, kSavePreset, kResetPreset}) {
        commands.On(id, [this, id] { RunPresetCommand(id); });
        commands.OnUpdate(id, [this](ui::CommandUpdate& u) { u.Enable(CanUsePresets()); });
    }
}

// Takes the toolbar's view off the model before the dialog goes, so that the model is not left
// with a view that is about to vanish. There is no toolbar when its picture could not be loaded.
NLX_AdvancedDialog::~NLX_AdvancedDialog() {
    if (m_toolBar != nullptr)
        m_toolBar->GetModelView().AttachModel(nullptr, nullptr);
}

// Looked up on each call and not kept, so a new selection counts at once. Null without a model or
// without a selected device; callers have to allow for both.
NLX_Camera* NLX_AdvancedDialog::Device() const {
    return GetModel() != nullptr ? GetModel()->GetCamera() : nullptr;
}

NLX_ComboBoxEnum* NLX_AdvancedDialog::Combo(int id) const {
    return Control<NLX_ComboBoxEnum>(id);
}

// Needs the feature as well as at least one preset. UpdateControls makes the same test for its
// presets flag, and the two have to stay in step, or the toolbar and its buttons would disagree.
bool NLX_AdvancedDialog::CanUsePresets() const {
    NLX_Camera* device = Device();
    return device != nullptr && device->GetCameraPresetCount() != 0 &&
           device->IsFeatureSupported(kFeatureCameraPresets);
}

// The order matters. The base class comes first because the rest looks up controls by id; the
// lists and sliders get their real classes before anything fills them; and the buttons are sized
// before they are packed into the cross.
bool NLX_AdvancedDialog::OnInitDialog() {
    NLX_ModelViewDialog::OnInitDialog();
    for (int id : kCombos) NLX_AttachControl<NLX_ComboBoxEnum>(*this, id, false);
    for (int id : {kRedSlider, kBlueSlider})
        NLX_AttachControl<NLX_MultiPartSlider>(*this, id, false);
    for (const ZoomButtonRow& row : kZoomButtons) {
        auto* button = NLX_AttachControl<NLX_ZoomButton>(*this, row.id);
        button->SetImage(row.bitmap, row.momentary);
        const QRect r = ControlRect(row.id);
        // Keeps the top left corner and makes the button two pixels larger than a toolbar picture
        // in each direction. PackButtonCross then takes its spacing from the left button's new
        // size.
        MoveControl(row.id, QRect(r.topLeft(),
                                  QSize(ui::ToolBar::kImageSize + 2, ui::ToolBar::kImageSize + 2)));
    }
    NLX_PackButtonCross(*this, kMenuLeft, kMenuUp, kMenuRight, kMenuDown, kMenuEnter);
    CreateToolBar();
    for (const Constraint& constraint : kConstraints) {
        Geometry::CConstraint parsed;
        parsed.ParseConstraint(constraint.expression);
        // One parsed expression is shared by all the ids of its row. The toolbar is not in the
        // table, since it may not exist; CreateToolBar adds its constraint itself.
        for (int id : constraint.ids) AddConstraint(id, parsed, this);
    }
    // Nothing can be used until a device is known. UpdateControls later enables by feature,
    // control by control, so whatever it does not name stays off.
    EnableAllControls(false);
    if (m_toolBar != nullptr)
        m_toolBar->setEnabled(false);

    AddToolTipText(GetControl(kRedUp), L"Increase Red");
    AddToolTipText(GetControl(kRedDown), L"Decrease Red");
    AddToolTipText(GetControl(kBlueUp), L"Increase Blue");
    AddToolTipText(GetControl(kBlueDown), L"Decrease Blue");
    AddToolTipText(GetControl(kOnePush), L"One-Push White Balance");
    // These get no fixed text. GetControlToolTip handles the same five ids and makes the text from
    // the device's current values, so an id added here needs a case there.
    for (int id : {kRedSlider, kBlueSlider, kStabilization, kStabilizationLabel, kEisDuringPanTilt})
        AddToolTip(GetControl(id));
    AddToolTipText(GetControl(kPresetVideoModeLabel),
                   L"The video output mode used when moving between presets.");
    AddToolTipText(GetControl(kMenuShown), L"Toggle the display of the on-screen menu");
    AddToolTipText(GetControl(kMenuEnter), L"Accept or toggle the on-screen menu selection");
    AddToolTipText(GetControl(kMenuLeft), L"Change the active on-screen menu value");
    AddToolTipText(GetControl(kMenuRight), L"Change the active on-screen menu value");
    AddToolTipText(GetControl(kMenuUp), L"Navigate to the previous on-screen menu item");
    AddToolTipText(GetControl(kMenuDown), L"Navigate to the next on-screen menu item");
    return true;
}

// When the picture strip is missing or cannot be decoded, the method leaves m_toolBar null and the
// page goes on without preset buttons. That is why the other methods test the pointer before using
// it.
void NLX_AdvancedDialog::CreateToolBar() {
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    QImage strip;
    if (!NLX_FindResourceBitmap(NLX_RESOURCE_TOOLBAR_CAMERA_PRESETS, bytes, count) ||
        !strip.loadFromData(bytes, static_cast<int>(count)))
        return;
    m_toolBar = new NLX_ModelViewDialogToolBar(kToolBar, QString(), Commands(), this, this);
    m_toolBar->RemoveBarStyle(NLX_BAR_STYLE_BORDER_BOTTOM);
    m_toolBar->SetGripper(false);
    m_toolBar->SetBorders(false);
    m_toolBar->Load(kPresetButtons, strip);
    // The toolbar sits four pixels below the label. QRect::bottom() is the last row inside the
    // rectangle, hence the extra 1: a label from 100 with height 10 has its bottom at 109, and the
    // toolbar starts at 114.
    const QRect label = ControlRect(kCameraPresetsLabel);
    m_toolBar->setGeometry(QRect(QPoint(label.left(), label.bottom() + 1 + 4),
                                 m_toolBar->GetButtonsExtent() + QSize(4, 4)));
    setTabOrder(GetControl(kCameraPresetsLabel), m_toolBar);
    m_toolBar->show();
    Geometry::CConstraint left;
    // The same shift as the preset list has in kConstraints, so the two keep their distance when
    // the page gets wider.
    left.ParseConstraint("X[.4]");
    AddConstraint(kToolBar, left, this);
}

// The width may grow without limit and the height not at all: the constraints share out extra
// width but have no vertical part, so extra height would just be empty space.
void NLX_AdvancedDialog::GetMaximumSize(int& width, int& height) {
    width = INT_MAX;
    height = GetDesignSize().height();
}

// The base class runs first because Device() goes through GetModel(). If there is no model
// afterwards, Device() gives null and UpdateControls switches the page off.
NLX_Status NLX_AdvancedDialog::OnModelAttached(NLX_QuendrelModel* model) {
    const NLX_Status status = NLX_ModelViewDialog::OnModelAttached(model);
    UpdateControls(Device());
    return status;
}

// A full rebuild, because another device can support other features, and the feature flags are
// worked out nowhere but in UpdateControls.
NLX_Status NLX_AdvancedDialog::OnSettingEvent(NLX_ModelSettingEvent& event) {
    if (event.setting == NLX_MODEL_SETTING_SELECTION ||
        event.setting == NLX_MODEL_SETTING_DEVELOPER_MODE)
        UpdateControls(Device());
    return NLX_STATUS_OK;
}

// The tooltip is refreshed for each event, before the device is checked; after that, events of
// devices other than the selected one are dropped. The cases then refresh as little as they can,
// and those that first test the read state leave the controls as they are while a reading is
// pending.
NLX_Status NLX_AdvancedDialog::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    UpdateToolTip();
    NLX_Camera* device = Device();
    if (device == nullptr || event.camera != device)
        return NLX_STATUS_OK;
    int32_t value = 0;
    switch (event.code) {
        case NLX_CAMERA_CODE_DIGITAL_ZOOM_MAXIMUM:
        case NLX_CAMERA_CODE_VIDEO_OUTPUT:
        case NLX_CAMERA_CODE_IMAGE_STABILIZATION:
        case NLX_CAMERA_CODE_STABILIZATION_DURING_PAN_TILT:
        case NLX_CAMERA_CODE_PRESET_VIDEO_MODE:
            UpdateVideoControls(*device);
            break;
        case NLX_CAMERA_CODE_IR_CORRECTION_TYPE:
            ShowIrType(*device);
            break;
        case NLX_CAMERA_CODE_CAMERA_POWER: {
            // While either power button has the focus the user may be choosing, so a reading that
            // arrives then must not move the mark.
            const int focus = FocusedControl();
            if (NLX_IsSettingRead(device->GetCameraPowerReadState()) && focus != kPowerOn &&
                focus != kPowerOff)
                ShowCameraPower(*device);
            break;
        }
        case NLX_CAMERA_CODE_VIDEO_OUTPUT_FORMAT:
            // The value read here is not used; just its state matters, since UpdateVideoControls
            // reads the format again itself.
            if (NLX_IsSettingRead(device->GetVideoOutputFormat(value)))
                UpdateVideoControls(*device);
            break;
        case NLX_CAMERA_CODE_WHITE_BALANCE_MODE:
            UpdateWhiteBalance(*device);
            break;
        case NLX_CAMERA_CODE_WHITE_BALANCE_GAINS:
            UpdateWhiteBalanceGains(*device);
            break;
        // These three can change which features count as supported and which protocols are on
        // offer, so a partial refresh would leave wrong controls enabled.
        case NLX_CAMERA_CODE_TRANSPORT:
        case NLX_CAMERA_CODE_VERSIONS:
        case NLX_CAMERA_CODE_FEATURES:
            UpdateControls(device);
            break;
        case NLX_CAMERA_CODE_MULTI_DROP_ID:
            // The address comes from the communication parameters, as in UpdateControls, so both
            // places show the same number.
            SetControlText(kAddress, std::to_wstring(
                                         device->GetCommParams()->GetAddress().GetDeviceAddress()));
            break;
        case NLX_CAMERA_CODE_OSD_MENU_STATE:
            if (NLX_IsSettingRead(device->GetOnScreenMenuState(value)))
                Control<ui::CheckBox>(kMenuShown)->SetCheck(NLX_IsOnScreenMenuShown(value) ? 1 : 0);
            break;
        case NLX_CAMERA_CODE_CAMERA_PASS_THROUGH: {
            const int32_t state = device->GetSetting(NLX_CS_CameraPassThrough).readState.load();
            if (NLX_IsSettingRead(state))
                Control<ui::CheckBox>(kPassThrough)->SetCheck(device->IsCameraPassThroughOn());
            break;
        }
        case NLX_CAMERA_CODE_CAMERA_PRESETS:
            FillCameraPresets(*device);
            break;
        case NLX_CAMERA_CODE_DIGITAL_SHARPNESS:
            if (NLX_IsSettingRead(device->GetSetting(NLX_CS_DigitalSharpness).readState.load()))
                UpdateVideoControls(*device);
            break;
        case NLX_CAMERA_CODE_BOOT_MODE:
            ShowBootMode(*device);
            break;
        case NLX_CAMERA_CODE_INVERT_FLIP:
            ShowInvertFlip(*device);
            break;
        case NLX_CAMERA_CODE_PAN_TILT_SPEED_MODE:
            ShowPanTiltSpeedMode(*device);
            break;
        default:
            break;
    }
    return NLX_STATUS_OK;
}

// Works in three steps: fill the lists and show the values, enable controls by feature, then
// narrow the white balance controls further. The cached choices are dropped before the null test,
// so a page without a device keeps none from the last one. Features that the device lacks get
// their controls disabled, not hidden.
void NLX_AdvancedDialog::UpdateControls(NLX_Camera* device) {
    m_whiteBalanceModes.clear();
    m_videoFormats.clear();
    m_stabilizationChoices.clear();
    if (device == nullptr) {
        EnableAllControls(false);
        if (m_toolBar != nullptr)
            m_toolBar->setEnabled(false);
        return;
    }
    // Filling lists and setting marks below may come back as commands; while this is set OnCommand
    // passes them to the base class and sends nothing to the device. There must be no return
    // between here and the reset at the end, or later input would be ignored.
    m_updating = true;
    auto has = [device](int32_t feature) { return device->IsFeatureSupported(feature); };
    const bool irType = has(kFeatureIrType);
    NLX_ComboBoxEnum* ir = Combo(kIrType);
    ir->ResetContent();
    if (irType) {
        Fill(*ir, kIrTypes);
        ShowIrType(*device);
    }
    const bool power = has(kFeatureCameraPower);
    const bool whiteBalance = has(kFeatureWhiteBalance);
    const bool gains = has(kFeatureGains);
    const bool videoOutput = has(kFeatureVideoOutput);
    const bool presetVideoMode = has(kFeaturePresetVideoMode);
    const bool sharpness = has(kFeatureSharpness);
    const bool stabilization = has(kFeatureStabilization);
    const bool eisDuringPanTilt = has(kFeatureEisDuringPanTilt);
    const bool digitalZoom = has(kFeatureDigitalZoom);
    // The feature alone is not enough. Type 13 gets the list without further conditions, any other
    // type just when the global option is set.
    const bool videoFormat =
        has(kFeatureVideoFormat) && (device->GetSetting(NLX_CS_CameraType).value.load() == 13 ||
                                     NLX_IsGlobalOptionSet(kOptionVideoFormat));
    const bool passThrough = has(kFeaturePassThrough);
    const bool presets = has(kFeatureCameraPresets) && device->GetCameraPresetCount() != 0;
    const bool invertFlip = has(kFeatureInvertFlip);
    const bool menu = has(kFeatureOnScreenMenu);
    const bool protocol = has(kFeatureProtocol);
    const bool bootMode = has(kFeatureBootMode);
    const bool speedMode = has(kFeatureSpeedMode);
    const bool address = has(kFeatureDeviceAddress);

    int32_t value = 0;
    // Unlike the event handler, this sets the box without asking for the read state, so a tick
    // left from the device selected before does not stay.
    if (menu) {
        device->GetOnScreenMenuState(value);
        Control<ui::CheckBox>(kMenuShown)->SetCheck(NLX_IsOnScreenMenuShown(value) ? 1 : 0);
    }
    if (passThrough)
        Control<ui::CheckBox>(kPassThrough)->SetCheck(device->IsCameraPassThroughOn() ? 1 : 0);
    if (protocol)
        FillProtocols(*device);
    NLX_ComboBoxEnum* boot = Combo(kBootMode);
    boot->ResetContent();
    if (bootMode) {
        Fill(*boot, kBootModes);
        // No row has the value -2, so this brings up the "Unknown" row under -1. ShowBootMode does
        // nothing while the mode is unread, and without this line the refilled list would then
        // have no proper selection. The speed mode list below works the same way.
        boot->SelectValue(-2, -1, L"Unknown");
        ShowBootMode(*device);
    }
    NLX_ComboBoxEnum* speed = Combo(kSpeedMode);
    speed->ResetContent();
    if (speedMode) {
        Fill(*speed, kSpeedModes);
        speed->SelectValue(-2, -1, L"Unknown");
        ShowPanTiltSpeedMode(*device);
    }
    if (address)
        SetControlText(kAddress,
                       std::to_wstring(device->GetCommParams()->GetAddress().GetDeviceAddress()));
    else
        SetControlText(kAddress, L"");
    SetControlText(kAddressLabel,
                   device->GetCameraModel() == 10 ? L"Encoder &Address:" : L"Camera &Address:");

    // These run whether or not the device has the features, and come before the enabling on
    // purpose: UpdateWhiteBalance switches the gain controls by mode, and the feature tests
    // further down must have the last word.
    UpdateWhiteBalance(*device);
    ShowCameraPower(*device);
    UpdateVideoControls(*device);
    ShowInvertFlip(*device);
    FillCameraPresets(*device);

    const std::pair<int, bool> enables[] = {
        {kIrType, irType},
        {kPowerOn, power},
        {kPowerOff, power},
        {kWhiteBalance, whiteBalance},
        {kVideoOutput, videoOutput},
        {kPresetVideoMode, presetVideoMode},
        {kSharpness, sharpness},
        {kStabilization, stabilization},
        {kEisDuringPanTilt, eisDuringPanTilt},
        {kDigitalZoom, digitalZoom},
        {kVideoFormat, videoFormat},
        {kPassThrough, passThrough},
        {kCameraPresets, presets},
        {kInvertFlip, invertFlip},
        {kMenuShown, menu},
        {kProtocol, protocol},
        {kBootMode, bootMode},
        {kSpeedMode, speedMode},
        {kAddress, address},
        {kSetAddress, address},
    };
    // Each control takes its label along through kLabels; one that is not in that table, such as a
    // check box, is switched alone.
    for (const auto& [id, on] : enables) {
        EnableControlById(id, on);
        for (const Labelled& pair : kLabels)
            if (pair.control == id)
                EnableControlById(pair.label, on);
    }
    EnableControlById(kPowerLabel, power);
    // Without white balance everything that belongs to it goes off. With white balance but without
    // gains just the sliders, their labels and their numbers go; the up, down and one-push buttons
    // keep the state that the current mode gave them.
    if (!whiteBalance) {
        for (int id : {kRedUp, kRedDown, kBlueUp, kBlueDown, kOnePush, kRedSlider, kBlueSlider,
                       kRedLabel, kBlueLabel, kRedValue, kBlueValue})
            EnableControlById(id, false);
    } else if (!gains) {
        for (int id : {kRedSlider, kBlueSlider, kRedLabel, kBlueLabel, kRedValue, kBlueValue})
            EnableControlById(id, false);
    }
    for (int id : {kMenuUp, kMenuDown, kMenuLeft, kMenuRight, kMenuEnter})
        EnableControlById(id, menu);
    if (m_toolBar != nullptr)
        m_toolBar->setEnabled(presets);
    m_updating = false;
}

// Two different readings are used: the choices follow from the protocol now in use on the link,
// the selection from the setting reported by the device. While that setting is unread, no row is
// selected here.
void NLX_AdvancedDialog::FillProtocols(NLX_Camera& device) {
    NLX_ComboBoxEnum* list = Combo(kProtocol);
    list->ResetContent();
    for (int32_t protocol :
         ProtocolChoices(device.GetCameraModel(), static_cast<int32_t>(device.GetProtocol())))
        list->AddItem(ProtocolName(protocol), protocol);
    int32_t value = 0;
    if (NLX_IsSettingRead(device.GetCommProtocol(value)))
        list->SelectValue(value);
}

// The options are fetched first because UpdateWhiteBalanceGains searches them for the selected
// mode. Both methods work on m_whiteBalanceModes, so it must be current before either uses it.
void NLX_AdvancedDialog::UpdateWhiteBalance(NLX_Camera& device) {
    device.GetWhiteBalanceOptions(m_whiteBalanceModes);
    int32_t mode = 0;
    device.GetWhiteBalance(mode);
    NLX_ComboBoxEnum* list = Combo(kWhiteBalance);
    if (list->GetSelectedValue() != mode) {
        list->ResetContent();
        for (const NLX_WhiteBalanceOption& option : m_whiteBalanceModes)
            list->AddItem(NLX_WhiteBalanceText(option.mode), option.mode);
    }
    // A mode without a row brings up "Unknown" under 0. The test below then sees 0 and switches
    // the gain controls off, as there is no option that could tell which of them the mode allows.
    list->SelectValue(mode, 0, L"Unknown");
    if (list->GetSelectedValue() != 0) {
        UpdateWhiteBalanceGains(device);
        return;
    }
    for (int id : {kRedUp, kRedDown, kBlueUp, kBlueDown, kOnePush, kRedSlider, kBlueSlider,
                   kRedLabel, kBlueLabel, kRedValue, kBlueValue})
        EnableControlById(id, false);
    SetControlText(kRedValue, L"0");
    SetControlText(kBlueValue, L"0");
}

// Goes by the mode selected in the list and not by the device's, so OnSelection can call it
// straight after a choice, before the device has answered. The option's flags 0, 1 and 2 allow the
// red controls, the blue controls and one-push.
void NLX_AdvancedDialog::UpdateWhiteBalanceGains(NLX_Camera& device) {
    const int32_t mode = Combo(kWhiteBalance)->GetSelectedValue();
    // Stands in for a mode that has no entry among the options, so the lookup always yields
    // something to read flags from and no null test is needed.
    NLX_WhiteBalanceOption none{mode};
    const NLX_WhiteBalanceOption* option = &none;
    for (const NLX_WhiteBalanceOption& entry : m_whiteBalanceModes)
        if (entry.mode == mode)
            option = &entry;
    const bool red = option->flags[0] != 0;
    const bool blue = option->flags[1] != 0;
    const bool gains = device.IsFeatureSupported(kFeatureGains);
    EnableControlById(kRedUp, red);
    EnableControlById(kRedDown, red);
    EnableControlById(kBlueUp, blue);
    EnableControlById(kBlueDown, blue);
    EnableControlById(kOnePush, option->flags[2] != 0);
    // The sliders need the gains feature on top of the mode's flag, whereas the up and down
    // buttons above need the flag alone.
    for (int id : {kRedSlider, kRedLabel, kRedValue}) EnableControlById(id, red && gains);
    for (int id : {kBlueSlider, kBlueLabel, kBlueValue}) EnableControlById(id, blue && gains);
    int32_t redGain = 0;
    int32_t blueGain = 0;
    device.GetWhiteBalanceGains(redGain, blueGain);
    // The sliders run from 0 to 255 over the device's ranges.
    auto* redSlider = Control<NLX_ModelViewSlider>(kRedSlider);
    auto* blueSlider = Control<NLX_ModelViewSlider>(kBlueSlider);
    // Maps the gain onto the slider's scale. With a device range of 100 to 355, a gain of 150
    // lands at position 50. The text beside the slider shows the gain itself, 150, and OnSlider
    // does the reverse mapping.
    redSlider->SetValueFromDevice(device.GetWhiteBalanceRedGainReadState(),
                                  NLX_MapRange(redGain, device.GetWhiteBalanceRedGainMin(),
                                               device.GetWhiteBalanceRedGainMax(), 0, 255));
    blueSlider->SetValueFromDevice(device.GetWhiteBalanceBlueGainReadState(),
                                   NLX_MapRange(blueGain, device.GetWhiteBalanceBlueGainMin(),
                                                device.GetWhiteBalanceBlueGainMax(), 0, 255));
    SetControlText(kRedValue, std::to_wstring(redGain));
    SetControlText(kBlueValue, std::to_wstring(blueGain));
}

// Refreshes all the video lists together, whichever of them an event was about. The rule for an
// unread value is to leave a filled list alone, so that a pending reading does not wipe what is
// shown.
void NLX_AdvancedDialog::UpdateVideoControls(NLX_Camera& device) {
    int32_t value = 0;
    auto refill = [this](int id, std::span<const NLX_ValueText> items, int32_t value,
                         int32_t placeholder) {
        NLX_ComboBoxEnum* list = Combo(id);
        list->ResetContent();
        Fill(*list, items);
        list->SelectValue(value, placeholder, L"Unknown");
    };
    int32_t state = device.GetVideoOutput(value);
    // An unread value still fills an empty list, so that the user has rows to choose from. It
    // passes 0 as the value, which no row has, and the list shows "Unknown" under the placeholder
    // 0. The preset video mode below goes the same way.
    if (NLX_IsSettingRead(state) || Combo(kVideoOutput)->GetCount() == 0)
        refill(kVideoOutput, kVideoOutputs, NLX_IsSettingRead(state) ? value : 0, 0);
    state = device.GetPresetVideoMode(value);
    if (NLX_IsSettingRead(state) || Combo(kPresetVideoMode)->GetCount() == 0)
        refill(kPresetVideoMode, kVideoOutputs, NLX_IsSettingRead(state) ? value : 0, 0);
    const NLX_CameraSettingRecord& sharpness = device.GetSetting(NLX_CS_DigitalSharpness);
    if (NLX_IsSettingRead(sharpness.readState.load()))
        refill(kSharpness, kSharpnessLevels, sharpness.value.load(), -1);

    device.GetVideoOutputFormatChoices(m_videoFormats);
    device.GetVideoOutputFormat(value);
    NLX_ComboBoxEnum* formats = Combo(kVideoFormat);
    // Rebuilt when it is empty or shows something other than the device's format, so an event
    // about another video setting does not disturb the list.
    if (formats->GetCount() == 0 || formats->GetSelectedValue() != value) {
        // Painting is held back while the rows are replaced, to avoid flicker. It has to be turned
        // on again on every path, so no return may come in between.
        formats->setUpdatesEnabled(false);
        formats->ResetContent();
        for (int32_t format : m_videoFormats) formats->AddItem(NLX_VideoFormatText(format), format);
        formats->SelectValue(value, -1, L"Unknown");
        formats->setUpdatesEnabled(true);
    }

    device.GetImageStabilizationChoices(m_stabilizationChoices);
    state = device.GetImageStabilization(value);
    NLX_ComboBoxEnum* eis = Combo(kStabilization);
    if (NLX_IsSettingRead(state) || eis->GetCount() == 0) {
        eis->ResetContent();
        for (int32_t choice : m_stabilizationChoices) eis->AddItem(NLX_EisModeText(choice), choice);
        // While unread, -1 is both the value and the placeholder's number, which leads to the
        // "Unknown" row.
        eis->SelectValue(NLX_IsSettingRead(state) ? value : -1, -1, L"Unknown");
    }
    uint8_t during = 0;
    if (NLX_IsSettingRead(device.GetEisDuringPanTilt(during)))
        Control<ui::CheckBox>(kEisDuringPanTilt)->SetCheck(during != 0 ? 1 : 0);

    // Starts at 100, the 1x row, which is what the list selects if the call leaves the value
    // untouched. This list has no "Unknown" row.
    int32_t percent = 100;
    device.GetZoomDigitalMax(percent);
    NLX_ComboBoxEnum* zoom = Combo(kDigitalZoom);
    if (zoom->GetCount() == 0 || zoom->GetSelectedValue() != percent) {
        zoom->ResetContent();
        Fill(*zoom, kDigitalZooms);
        zoom->SelectValue(percent);
    }
}

// Each row's value is the preset's index from 0, which RunPresetCommand hands to the device as it
// is. A refill always goes back to the first row, so an earlier selection is lost.
void NLX_AdvancedDialog::FillCameraPresets(NLX_Camera& device) {
    NLX_ComboBoxEnum* list = Combo(kCameraPresets);
    list->ResetContent();
    const int32_t count = device.GetCameraPresetCount();
    for (int32_t i = 0; i < count; ++i) {
        std::wstring name;
        device.GetCameraPresetName(i, name);
        list->AddItem(name, i);
    }
    // Without presets a single row under -1 keeps the list from being empty. RunPresetCommand
    // refuses that number, so it cannot reach the device.
    if (count <= 0)
        list->AddItem(L"Unknown", -1);
    list->SetCurSel(0);
}

void NLX_AdvancedDialog::ShowIrType(NLX_Camera& device) {
    int32_t type = 0;
    device.GetIrCorrectionType(type);
    NLX_ComboBoxEnum* list = Combo(kIrType);
    // A negative result means that no row has this type; the first one is shown then. The list is
    // empty when the feature is missing, and nothing is selected in that case.
    if (list->SelectValue(type) < 0 && list->GetCount() > 0)
        list->SetCurSel(0);
}

// Uses the same numbers that OnCommand sends, 1 for on and 2 for off. Any other value, such as the
// starting 0, marks neither button, so an unknown state does not pass for off.
void NLX_AdvancedDialog::ShowCameraPower(NLX_Camera& device) {
    int32_t power = 0;
    device.GetCameraPower(power);
    Control<ui::RadioButton>(kPowerOn)->SetCheck(power == 1 ? 1 : 0);
    Control<ui::RadioButton>(kPowerOff)->SetCheck(power == 2 ? 1 : 0);
}

void NLX_AdvancedDialog::ShowInvertFlip(NLX_Camera& device) {
    int32_t value = 0;
    device.GetInvertFlip(value);
    Control<ui::CheckBox>(kInvertFlip)->SetCheck(value == 1 ? 1 : 0);
}

// Keeps what the list shows while the mode is unread. Otherwise the "Unknown" row goes before the
// selection: mode 2 selects "Start Tour 1", while a mode without a row, say 7, brings "Unknown"
// back.
void NLX_AdvancedDialog::ShowBootMode(NLX_Camera& device) {
    int32_t value = 0;
    if (!NLX_IsSettingRead(device.GetBootMode(value)))
        return;
    NLX_ComboBoxEnum* list = Combo(kBootMode);
    list->RemovePlaceholder(-1);
    list->SelectValue(value, -1, L"Unknown");
}

// Does for the speed mode what ShowBootMode does for the boot mode, including the removal of the
// placeholder before selecting.
void NLX_AdvancedDialog::ShowPanTiltSpeedMode(NLX_Camera& device) {
    int32_t value = 0;
    if (!NLX_IsSettingRead(device.GetPanTiltSpeedMode(value)))
        return;
    NLX_ComboBoxEnum* list = Combo(kSpeedMode);
    list->RemovePlaceholder(-1);
    list->SelectValue(value, -1, L"Unknown");
}

// False means that there is nothing to show for the control. The text is made on each request, and
// OnCameraSettingEvent asks for a refresh on each event, so an open tooltip follows the device.
bool NLX_AdvancedDialog::GetControlToolTip(int id, std::wstring& text) {
    NLX_Camera* device = Device();
    switch (id) {
        case kStabilization:
        case kStabilizationLabel:
        case kEisDuringPanTilt: {
            if (device == nullptr)
                return false;
            int32_t eis = 0;
            device->GetImageStabilizationShown(eis);
            int32_t percent = 100;
            device->GetZoomDigitalMax(percent);
            // Warns when stabilization is on and the digital zoom limit is below 2x. Mode 1 with a
            // limit of 100 gives the warning, with 200 it does not; modes 0 and -1 count as off.
            if (eis == 0 || eis == -1 || percent >= 200)
                return false;
            text =
                L"Warning: for EIS to function properly, digital zoom must be set to at least 2x";
            return true;
        }
        case kRedSlider:
        case kBlueSlider: {
            text.clear();
            if (device != nullptr) {
                int32_t red = 0;
                int32_t blue = 0;
                device->GetWhiteBalanceGains(red, blue);
                text = id == kRedSlider ? NLX_Format(L"Red Gain: %d", red)
                                        : NLX_Format(L"Blue Gain: %d", blue);
            }
            // The sliders count as handled even without a device; the text is empty then.
            return true;
        }
        default:
            return false;
    }
}

// Sorts commands by what they need. The address edit comes before the m_updating test because it
// just moves the default button; list changes and clicks follow once a device is there and no
// rebuild is running. Everything not handled goes to the base class.
bool NLX_AdvancedDialog::OnCommand(int id, int code) {
    NLX_Camera* device = Device();
    if (id == kAddress && device != nullptr) {
        // Set is the default button while the edit has the focus, so Enter sends the address. The
        // edit's other codes end here too, with no effect.
        if (code == ui::code::kEditSetFocus)
            SetDefaultButton(kSetAddress);
        else if (code == ui::code::kEditKillFocus)
            ClearDefaultButton(kSetAddress);
        return true;
    }
    if (device == nullptr || m_updating)
        return NLX_ModelViewDialog::OnCommand(id, code);
    // The null test lets through just the lists that were attached as NLX_ComboBoxEnum; the same
    // code from another control goes on to the base class.
    if (code == ui::code::kComboSelChange && Combo(id) != nullptr) {
        OnSelection(id);
        return true;
    }
    if (code != ui::code::kClicked)
        return NLX_ModelViewDialog::OnCommand(id, code);
    auto checked = [this](int control) {
        return static_cast<int32_t>(Control<ui::CheckBox>(control)->GetCheck());
    };
    switch (id) {
        case kEisDuringPanTilt:
            device->SetEisDuringPanTilt(checked(id));
            return true;
        case kPowerOn:
            device->SetCameraPower(1);
            return true;
        case kPowerOff:
            device->SetCameraPower(2);
            return true;
        case kMenuShown:
            device->SetOnScreenMenuState(checked(id));
            return true;
        case kInvertFlip:
            device->SetInvertFlip(checked(id));
            return true;
        case kPassThrough:
            device->SetCameraPassThrough(checked(id) != 0);
            return true;
        case kSetAddress:
            SetAddress();
            return true;
        default:
            return NLX_ModelViewDialog::OnCommand(id, code);
    }
}

// Called from OnCommand after the device and the list have been found, hence no null tests here.
// The "Unknown" row is removed once the user has chosen, and the number given has to be the one
// used when filling: 0 for white balance, video output and preset video mode, -1 for the others
// that remove it.
void NLX_AdvancedDialog::OnSelection(int id) {
    NLX_Camera* device = Device();
    NLX_ComboBoxEnum* list = Combo(id);
    switch (id) {
        case kWhiteBalance:
            list->RemovePlaceholder(0);
            device->SetWhiteBalance(list->GetSelectedValue());
            // Switches the gain controls for the new mode at once, without waiting for the device
            // to report it.
            UpdateWhiteBalanceGains(*device);
            break;
        case kIrType:
            device->SetIrCorrectionType(list->GetSelectedValue());
            break;
        case kVideoOutput:
            list->RemovePlaceholder(0);
            device->SetVideoOutput(list->GetSelectedValue());
            break;
        case kPresetVideoMode:
            list->RemovePlaceholder(0);
            device->SetPresetVideoMode(list->GetSelectedValue());
            break;
        case kSharpness:
            list->RemovePlaceholder(-1);
            device->SetDigitalSharpness(list->GetSelectedValue());
            break;
        case kStabilization:
            list->RemovePlaceholder(-1);
            device->SetImageStabilization(list->GetSelectedValue());
            break;
        case kDigitalZoom:
            device->SetZoomDigitalMax(list->GetSelectedValue());
            break;
        case kVideoFormat:
            list->RemovePlaceholder(-1);
            device->SetVideoOutputFormat(list->GetSelectedValue());
            break;
        case kBootMode: {
            list->RemovePlaceholder(-1);
            // Sends the mode just when it differs from the device's. The start value of -1 matches
            // no row, so if the mode is not known the choice is still sent.
            int32_t current = -1;
            device->GetBootMode(current);
            if (list->GetSelectedValue() != current)
                device->SetBootMode(list->GetSelectedValue());
            break;
        }
        case kSpeedMode:
            device->SetPanTiltSpeedMode(list->GetSelectedValue());
            break;
        case kProtocol: {
            int32_t current = -1;
            device->GetCommProtocol(current);
            const int32_t chosen = list->GetSelectedValue();
            // Picking the protocol that is already set asks no question and sends nothing.
            if (chosen == current)
                break;
            std::wstring caption;
            NLX_LoadStringResource(kAppTitle, caption);
            // The second button, No, is the default, so pressing Enter without reading does not
            // switch the link. A refusal puts the list back on the protocol in use.
            const int answer = ui::GetMessageBoxes().Show(
                L"Are you sure you want to change the communications protocol?", caption,
                NLX_MB_YESNO | NLX_MB_ICONWARNING | NLX_MB_DEFBUTTON2);
            if (answer == NLX_IDYES)
                device->SendCommProtocol(chosen);
            else
                list->SelectValue(static_cast<int32_t>(device->GetProtocol()));
            break;
        }
        // The preset list ends up here: choosing a preset sends nothing, it just sets what the
        // toolbar commands act on.
        default:
            break;
    }
}

// Runs from OnCommand, which has tested the device. Text that is not a number, is empty or is too
// large for 32 bits becomes 0 and so fails the same range test as 255 or 300; one message covers
// them all.
void NLX_AdvancedDialog::SetAddress() {
    NLX_Camera* device = Device();
    const std::wstring text = GetControlText(kAddress);
    uint32_t number = 0;
    const std::string narrow(text.begin(), text.end());
    if (std::from_chars(narrow.data(), narrow.data() + narrow.size(), number).ec != std::errc())
        number = 0;
    if (number >= 1 && number <= 254) {
        device->SendMultiDropId(static_cast<int32_t>(number));
        return;
    }
    std::wstring caption;
    NLX_LoadStringResource(kAppTitle, caption);
    ui::GetMessageBoxes().Show(
        L"The specified camera address is invalid.  Please select a value between 1 and 254.",
        caption, NLX_MB_OK | NLX_MB_ICONWARNING);
    // Puts the focus back in the edit, so the user can correct the number, and Set becomes the
    // default button again through OnCommand.
    FocusControl(GetControl(kAddress));
}

// Reached through the toolbar's command map and not through OnCommand, so it has to test the
// device and the list itself. The constructor binds three ids to it, which leaves reset for the
// last branch.
void NLX_AdvancedDialog::RunPresetCommand(int command) {
    NLX_Camera* device = Device();
    NLX_ComboBoxEnum* list = Combo(kCameraPresets);
    if (device == nullptr || list == nullptr)
        return;
    const int32_t index = list->GetSelectedValue();
    // This is the "Unknown" row of a device without presets.
    if (index == -1)
        return;
    if (command == kRecallPreset)
        device->RecallCameraPreset(index);
    else if (command == kSavePreset)
        device->SaveCameraPreset(index);
    else
        device->ResetCameraPreset(index);
}

void NLX_AdvancedDialog::OnSlider(int id, int code) {
    NLX_Camera* device = Device();
    // The end of a drag is skipped because its position was already sent during the movement. The
    // other codes send at once, so the picture follows the slider.
    if (device == nullptr || code == ui::code::kSliderEndTrack)
        return;
    // The tooltip shows the gain from before the move, so it is taken away.
    HideToolTip();
    auto* slider = Control<ui::Slider>(id);
    const bool red = id == kRedSlider;
    // The reverse of the mapping in UpdateWhiteBalanceGains. With a slider from 0 to 255 and a
    // gain range of 100 to 355, position 50 gives 150.
    const int32_t value = NLX_MapRange(
        slider->GetPos(), slider->minimum(), slider->maximum(),
        red ? device->GetWhiteBalanceRedGainMin() : device->GetWhiteBalanceBlueGainMin(),
        red ? device->GetWhiteBalanceRedGainMax() : device->GetWhiteBalanceBlueGainMax());
    // Here 5 sets the red gain and 6 the blue one to a value, whereas the buttons in OnNotify pass
    // 0 or 2 with a step of 1 or -1.
    device->SetWhiteBalanceGain(red ? 5 : 6, value);
}

intptr_t NLX_AdvancedDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    NLX_Camera* device = Device();
    // Sliders come before the null test because OnSlider makes its own. The picture buttons below
    // rely on the test that follows.
    if (id == kRedSlider || id == kBlueSlider) {
        OnSlider(id, code);
        return 0;
    }
    if (device == nullptr)
        return NLX_ModelViewDialog::OnNotify(id, code, record);
    switch (id) {
        case kRedUp:
        case kRedDown:
        case kBlueUp:
        case kBlueDown:
            // The first number picks the colour, 0 for red and 2 for blue, and the second the
            // direction, so the blue down button sends 2 and -1. The second notification sends 4
            // and 0 for either colour, which needs no look at the id.
            if (code == ui::code::kPrivate1)
                device->SetWhiteBalanceGain(id == kRedUp || id == kRedDown ? 0 : 2,
                                            id == kRedUp || id == kBlueUp ? 1 : -1);
            else if (code == ui::code::kPrivate2)
                device->SetWhiteBalanceGain(4, 0);
            return 0;
        case kOnePush:
            // One-push goes out as white balance mode 10 and leaves the list's selection alone.
            if (code == ui::code::kPrivate3)
                device->SetWhiteBalance(10);
            return 0;
        case kMenuLeft:
        case kMenuRight:
        case kMenuUp:
        case kMenuDown:
        case kMenuEnter:
            if (code == ui::code::kPrivate3) {
                // These numbers go to the device as they are, so their order is fixed: left 0,
                // right 1, up 2, down 3, enter 4.
                const int32_t command = id == kMenuLeft    ? 0
                                        : id == kMenuRight ? 1
                                        : id == kMenuUp    ? 2
                                        : id == kMenuDown  ? 3
                                                           : 4;
                device->SendOnScreenMenuCommand(command);
            }
            return 0;
        default:
            return NLX_ModelViewDialog::OnNotify(id, code, record);
    }
}
