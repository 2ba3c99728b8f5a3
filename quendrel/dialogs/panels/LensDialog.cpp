/*
 * Drives the lens panel: zoom, focus, iris and wiper controls of the open device. Input arrives
 * through OnCommand and OnNotify, which send it to the device, while device changes come back
 * through OnCameraSettingEvent and update just the controls concerned. UpdateAll rebuilds the
 * whole state when a model is attached or the selection or features change. RefreshZoom is the
 * common path for the zoom slider, text and magnification list, and m_zoomStarted tells it,
 * through the event handler, whether a zoom begun here is still running. Controls must be attached
 * in OnInitDialog before any of the update methods run.
 */
#include "quendrel/dialogs/panels/LensDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cwctype>
#include <initializer_list>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraCallback.h"
#include "camera/CameraGlobalOption.h"
#include "camera/CameraParameters.h"
#include "comms/CameraCommParams.h"
#include "core/Format.h"
#include "core/UserTexts.h"
#include "platform/ui/Buttons.h"
#include "quendrel/panels/AdvancedDialog.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "quendrel/uiframework/ModelViewSlider.h"
#include "quendrel/uiframework/ZoomButton.h"
#include "video-pipeline/ProgramResources.h"

namespace {

using L = NLX_LensDialog;
using ui::ControlKind;

// Features.
constexpr int32_t kFeatureZoom = 0;
constexpr int32_t kFeatureDigitalZoom = 1;
constexpr int32_t kFeatureFocus = 2;
constexpr int32_t kFeatureAutoFocus = 3;
constexpr int32_t kFeatureIris = 4;
constexpr int32_t kFeatureAutoIris = 5;
constexpr int32_t kFeatureWiper = 42;
// The global option that shows the iris controls.
constexpr uint32_t kOptionIris = 2;

// Axis commands.
constexpr int32_t kStop = 1;
// The axis commands differ in which argument carries the value: kGoTo passes its target in the
// last one, kMove a signed speed in the one before it, and kStop leaves both at 0.
constexpr int32_t kGoTo = 3;
constexpr int32_t kMove = 4;

// Strings.
constexpr int32_t kZoomWord = 140;
constexpr int32_t kSpeedHigh = 544;
constexpr int32_t kSpeedLow = 545;
constexpr int32_t kSpeedMedium = 546;
constexpr int32_t kZoomSpeedWord = 547;
constexpr int32_t kCueText = 1328;

// Zoom-slider colours, 0x00BBGGRR: the optical range, then the digital one.
constexpr uint32_t kOpticalColor = 0x00FF00;
constexpr uint32_t kDigitalColor = 0xFF0000;
// The zoom-speed slider has nine steps, onto which UpdateZoomSpeedSlider maps the device's speed
// range 0 to 0xFFFF.
constexpr int kZoomSpeedMin = 1;
constexpr int kZoomSpeedMax = 9;
constexpr int kZoomLine = 100;

constexpr ui::ControlTemplate kControls[] = {
    {L::kDigitalZoom, ControlKind::CheckBox, L"&Zoom (digital):", 0, 0, 0},
    {L::kZoomLabel, ControlKind::StaticText, L"&Zoom:", 0, 0, 0},
    {L::kZoomWide, ControlKind::StaticText, L"", 0, 0, 0},
    {L::kZoomTele, ControlKind::StaticText, L"", 0, 0, 0},
    {L::kZoomSpeed, ControlKind::Slider, L"", 0, 0, 0},
    {L::kZoom, ControlKind::Slider, L"", 0, 0, 0},
    {L::kZoomText, ControlKind::StaticText, L"Zooming to 1400.0x", 0, 0, 1},
    {L::kMagnificationLabel, ControlKind::StaticText, L"&Mag.:", 0, 0, 2},
    {L::kMagnification, ControlKind::ComboEdit, L"", 0, 0, 2},
    {L::kSet, ControlKind::PushButton, L"&Set", 0, 0, 2},
    {L::kAutoFocus, ControlKind::CheckBox, L"&Auto Focus", 0, 0, 3},
    {L::kFocusNear, ControlKind::StaticText, L"", 0, 0, 3},
    {L::kFocusFar, ControlKind::StaticText, L"", 0, 0, 3},
    {L::kAutoIris, ControlKind::CheckBox, L"Auto &Iris", 0, 0, 4},
    {L::kIrisOpen, ControlKind::StaticText, L"", 0, 0, 4},
    {L::kIrisClose, ControlKind::StaticText, L"", 0, 0, 4},
    {L::kWiper, ControlKind::CheckBox, L"&Wiper", 0, 0, 5},
};
const ui::DialogTemplate kTemplate{L"Lens", kControls};

// One layout expression and the controls that share it; OnInitDialog parses it once and adds it
// for each id. The table has static storage, which also keeps the arrays behind the initializer
// lists alive.
struct Constraint {
    const char* expression;
    std::initializer_list<int> ids;
};
const Constraint kConstraints[] = {
    {"CX[.15]", {L::kDigitalZoom, L::kZoomLabel, L::kAutoFocus, L::kAutoIris, L::kWiper}},
    {"X[.30]",
     {L::kZoomWide, L::kZoomTele, L::kZoomSpeed, L::kMagnificationLabel, L::kFocusNear,
      L::kFocusFar, L::kIrisOpen, L::kIrisClose}},
    {"X[.30]+CX[.70]", {L::kZoom, L::kZoomText}},
    {"X[.30]+CX[.05]", {L::kMagnification}},
    {"X[.35]+CX[.05]", {L::kSet}},
};

// A button that moves an axis for as long as it is held. Two buttons share each axis and differ in
// the sign of the speed, which negated selects.
struct HoldButton {
    int id;
    int32_t bitmap;
    int32_t axis;
    bool negated;
};
// OnInitDialog takes images and tooltips from this table, OnNotify uses it to recognise the
// buttons and OnButton to find the axis, so a new hold button needs a row here besides its
// template entry and constraint.
constexpr HoldButton kHoldButtons[] = {
    {L::kZoomWide, NLX_RESOURCE_BITMAP_ZOOM_OUT, NLX_CameraParameters::kZoom, true},
    {L::kZoomTele, NLX_RESOURCE_BITMAP_ZOOM_IN, NLX_CameraParameters::kZoom, false},
    {L::kFocusNear, NLX_RESOURCE_BITMAP_FOCUS_NEAR, NLX_CameraParameters::kFocus, true},
    {L::kFocusFar, NLX_RESOURCE_BITMAP_FOCUS_FAR, NLX_CameraParameters::kFocus, false},
    {L::kIrisOpen, NLX_RESOURCE_BITMAP_IRIS_OPEN, NLX_CameraParameters::kIris, true},
    {L::kIrisClose, NLX_RESOURCE_BITMAP_IRIS_CLOSE, NLX_CameraParameters::kIris, false},
};

// Magnifications in hundredths, so 130 is 1.3x. They must stay ascending, because
// RebuildMagnificationList stops at the first one that reaches the optical maximum and
// AddMagnification looks for the first larger item.
constexpr std::array<int32_t, 10> kPresets = {100, 130, 160, 200, 250, 300, 350, 400, 450, 500};

std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

// The decimal number the text begins with (after blanks).
bool ReadNumber(const std::wstring& text, double& value) {
    std::string narrow;
    // Non-ASCII characters become '?', which cannot be part of a number and so ends the parse
    // instead of being cut down to some other character.
    for (wchar_t c : text) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    const size_t start = narrow.find_first_not_of(" \t");
    if (start == std::string::npos)
        return false;
    const char* first = narrow.data() + start;
    // from_chars takes no sign of its own for a plus.
    const auto [end, error] = std::from_chars(first, narrow.data() + narrow.size(), value);
    // Trailing text is accepted, so "2.5x" gives 2.5. The decimal separator is a point whatever
    // the locale, so "2,5" gives 2.
    return error == std::errc() && end != first;
}

// Ignores case, so a typed "2X" finds the list item "2x".
bool SameText(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

// Takes hundredths; %g drops trailing zeros, so 130 becomes "1.3x" and 200 becomes "2x".
std::wstring MagnificationText(int32_t value) {
    return NLX_Format(L"%gx", value / 100.0);
}

// A device without communication parameters counts as responding. Where responses are off, the
// zoom display falls back on the last commanded value.
bool ResponsesEnabled(NLX_Camera& device) {
    NLX_CameraCommParams* comm = device.GetCommParams();
    return comm == nullptr || comm->AreResponsesEnabled();
}

// Points into the device's own axis array, or is null when there are no axis states; callers have
// to check.
NLX_CameraAxis* ZoomAxis(NLX_Camera& device) {
    NLX_CameraAxis* axes = device.GetAxisStates();
    return axes != nullptr ? &axes[NLX_CameraParameters::kZoom] : nullptr;
}

}  // namespace

NLX_LensDialog::NLX_LensDialog(QWidget* parent) : NLX_ModelViewDialog(kTemplate, parent) {}

NLX_LensDialog::~NLX_LensDialog() {
    // The controls going ahead of the panel move the focus.
    QObject::disconnect(m_focusWatch);
}

// Null without a model or without a camera in it, so each handler tests the result before using
// it.
NLX_Camera* NLX_LensDialog::Device() const {
    return GetModel() != nullptr ? GetModel()->GetCamera() : nullptr;
}

// Dereferences the control unchecked, so it may be called only after OnInitDialog has attached the
// list; the same holds for Slider.
NLX_ComboBoxEnum& NLX_LensDialog::List() const {
    return *Control<NLX_ComboBoxEnum>(kMagnification);
}

std::wstring NLX_LensDialog::EditText() const {
    return List().currentText().toStdWString();
}

NLX_MultiPartSlider& NLX_LensDialog::Slider(int id) const {
    return *Control<NLX_MultiPartSlider>(id);
}

bool NLX_LensDialog::IsChecked(int id) const {
    return Control<ui::CheckBox>(id)->GetCheck() == ui::kChecked;
}

void NLX_LensDialog::SetCheck(int id, bool on) {
    Control<ui::CheckBox>(id)->SetCheck(on ? ui::kChecked : ui::kUnchecked);
}

bool NLX_LensDialog::OnInitDialog() {
    NLX_ModelViewDialog::OnInitDialog();
    // The attach calls come first because Slider and List, used further down, rely on the attached
    // control types.
    for (int id : {kZoom, kZoomSpeed}) NLX_AttachControl<NLX_MultiPartSlider>(*this, id, false);
    NLX_AttachControl<NLX_ComboBoxEnum>(*this, kMagnification, true)->setCompleter(nullptr);
    for (const HoldButton& row : kHoldButtons)
        NLX_AttachControl<NLX_ZoomButton>(*this, row.id)->SetImage(row.bitmap, true);
    for (const Constraint& constraint : kConstraints) {
        Geometry::CConstraint parsed;
        parsed.ParseConstraint(constraint.expression);
        for (int id : constraint.ids) AddConstraint(id, parsed, this);
    }
    // Everything stays disabled until UpdateAll enables what the attached device supports.
    EnableAllControls(false);
    ShowControl(kZoomLabel, false);

    Slider(kZoom).SetColors(kOpticalColor, kDigitalColor, false);
    Slider(kZoomSpeed).SetRange(kZoomSpeedMin, kZoomSpeedMax);

    // Until the iris controls are shown the wiper sits in the iris row.
    m_rowDistance = ControlRect(kWiper).top() - ControlRect(kAutoIris).top();
    MoveWiperRow(true);

    // The string resources for these tips have the same ids as the controls. The two sliders get
    // no fixed text here, as GetControlToolTip builds theirs from the current device values.
    for (const HoldButton& row : kHoldButtons) AddToolTipText(GetControl(row.id), Text(row.id));
    AddToolTipText(GetControl(kMagnification), Text(kMagnification));
    for (int id : {kZoom, kZoomSpeed}) AddToolTip(GetControl(id));
    if (QLineEdit* edit = List().lineEdit())
        edit->setPlaceholderText(QString::fromStdWString(Text(kCueText)));
    // "&Set" is the default button while the list has the focus.
    m_focusWatch = QObject::connect(
        qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            QWidget* list = GetControl(kMagnification);
            // The focus usually lands on the edit field inside the combo box, so descendants count
            // as the list too. Moves within the list therefore leave the default button alone.
            auto inList = [list](QWidget* w) {
                return w != nullptr && (w == list || list->isAncestorOf(w));
            };
            if (inList(now) && !inList(old))
                SetDefaultButton(kSet);
            else if (inList(old) && !inList(now))
                ClearDefaultButton(kSet);
        });
    return true;
}

void NLX_LensDialog::GetMinimumSize(int& width, int& height) {
    NLX_ModelViewDialog::GetMinimumSize(width, height);
    // While the wiper sits in the iris row, the panel needs one row less than its template; with a
    // row distance of 24 the minimum height shrinks by 24.
    height -= m_heightReduction;
}

// The move is relative, so calling it twice in the same direction would shift the wiper by two
// rows. UpdateWiper guards against this by checking m_wiperMoved first.
void NLX_LensDialog::MoveWiperRow(bool up) {
    MoveControls(0, up ? -m_rowDistance : m_rowDistance, kWiper, kWiper);
    m_heightReduction = up ? m_rowDistance : 0;
    m_wiperMoved = up;
}

NLX_Status NLX_LensDialog::OnModelAttached(NLX_QuendrelModel* model) {
    const NLX_Status status = NLX_ModelViewDialog::OnModelAttached(model);
    UpdateAll(model->GetCamera());
    return status;
}

NLX_Status NLX_LensDialog::OnSettingEvent(NLX_ModelSettingEvent& event) {
    if (event.setting == NLX_MODEL_SETTING_SELECTION ||
        event.setting == NLX_MODEL_SETTING_DEVELOPER_MODE)
        UpdateAll(Device());
    return NLX_STATUS_OK;
}

NLX_Status NLX_LensDialog::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    NLX_Camera* device = Device();
    if (device == nullptr || event.camera != device)
        return NLX_STATUS_OK;
    NLX_CameraAxis* zoom = ZoomAxis(*device);
    switch (event.code) {
        case NLX_CAMERA_CODE_ZOOM: {
            // A pending write always counts as zooming, but a pending read only after a zoom
            // started in this dialog; otherwise an ordinary poll of the position would show
            // "Zooming to". Once neither holds, the flag is dropped.
            const bool zooming =
                zoom != nullptr &&
                (zoom->writeState.load() != 0 || (m_zoomStarted && zoom->readState.load() != 0));
            if (!zooming)
                m_zoomStarted = false;
            HideToolTip();
            // The slider is left alone while it has the focus, so that reported positions do not
            // pull the thumb away from the user.
            RefreshZoom(*device, zooming, FocusedControl() != kZoom);
            break;
        }
        case 2:
        case NLX_CAMERA_CODE_DIGITAL_ZOOM_MAXIMUM:
            // The slider range depends on these limits, hence the full reinitialisation, but it
            // waits until the zoom position has been read if there are axis states.
            if (zoom == nullptr || NLX_IsSettingRead(zoom->readState.load()))
                RefreshZoom(*device, false, true);
            break;
        case NLX_CAMERA_CODE_ZOOM_SPEED:
            UpdateZoomSpeedSlider(*device);
            break;
        case NLX_CAMERA_CODE_AUTO_FOCUS:
            UpdateAutoFocus(*device);
            break;
        case NLX_CAMERA_CODE_AUTO_IRIS:
            UpdateAutoIris(*device);
            break;
        case NLX_CAMERA_CODE_WIPER:
            UpdateWiper(*device);
            break;
        case NLX_CAMERA_CODE_TRANSPORT:
        case NLX_CAMERA_CODE_VERSIONS:
        case NLX_CAMERA_CODE_FEATURES:
            UpdateAll(device);
            break;
        default:
            break;
    }
    return NLX_STATUS_OK;
}

// Accepts null, for which every feature test is false: the controls tested here end up disabled
// and their values are left as they were.
void NLX_LensDialog::UpdateAll(NLX_Camera* device) {
    auto has = [device](int32_t feature) {
        return device != nullptr && device->IsFeatureSupported(feature);
    };
    const bool option = NLX_IsGlobalOptionSet(kOptionIris);
    if (device != nullptr) {
        RefreshZoom(*device, false, true);
        UpdateZoomSpeedSlider(*device);
        UpdateAutoFocus(*device);
        UpdateAutoIris(*device);
        UpdateWiper(*device);
        int32_t off = 0;
        int32_t on = 0;
        int32_t current = 0;
        device->GetZoomDigitalMaxRange(off, on);
        device->GetZoomDigitalMax(current);
        // Repeats the check made by RefreshZoom with the feature test added, so a device without
        // digital zoom has an unchecked box whatever its current maximum.
        SetCheck(kDigitalZoom, has(kFeatureDigitalZoom) && current != off);
    }
    // The checkbox and the plain label are alternatives for the same place, and exactly one is
    // shown. Without a device it is the checkbox, matching the initial state.
    const bool digitalBox = device == nullptr || has(kFeatureDigitalZoom);
    ShowControl(kDigitalZoom, digitalBox);
    ShowControl(kZoomLabel, !digitalBox);
    const bool zoom = has(kFeatureZoom);
    EnableControlById(kDigitalZoom, has(kFeatureDigitalZoom) && zoom);
    EnableControlById(kZoomLabel, zoom && !has(kFeatureDigitalZoom));
    for (int id :
         {kZoomTele, kZoomWide, kZoomText, kMagnificationLabel, kMagnification, kSet, kZoom})
        EnableControlById(id, zoom);
    EnableControlById(kZoomSpeed, device != nullptr);
    EnableControlById(kAutoFocus, has(kFeatureAutoFocus));
    EnableControlById(kFocusNear, has(kFeatureFocus));
    EnableControlById(kFocusFar, has(kFeatureFocus));
    EnableControlById(kAutoIris, has(kFeatureAutoIris) && option);
    EnableControlById(kIrisOpen, has(kFeatureIris));
    EnableControlById(kIrisClose, has(kFeatureIris));
    EnableControlById(kWiper, has(kFeatureWiper));
}

// Here zooming selects the wording and the commanded value, and reinitialise also resets range,
// position and split of the slider. Callers acting on the slider itself pass false for the latter
// to keep the thumb where the user put it.
void NLX_LensDialog::RefreshZoom(NLX_Camera& device, bool zooming, bool reinitialise) {
    int32_t off = 0;
    int32_t on = 0;
    int32_t current = 0;
    device.GetZoomDigitalMaxRange(off, on);
    device.GetZoomDigitalMax(current);
    m_digitalZoom = current != off;
    SetCheck(kDigitalZoom, m_digitalZoom);
    if (reinitialise) {
        NLX_MultiPartSlider& slider = Slider(kZoom);
        // Painting is held off so that the intermediate states, such as the position -1, do not
        // flicker on the screen.
        slider.setUpdatesEnabled(false);
        slider.SetRange(device.GetZoomLogMin(),
                        m_digitalZoom ? device.GetZoomLogMax() : device.GetZoomLogOpticalMax());
        slider.setPageStep(NLX_Camera::GetZoomLogDoublingStep());
        slider.setSingleStep(kZoomLine);
        slider.SetPos(-1);
        slider.SetPos(device.GetZoomLogPosition());
        // The split lies at the optical maximum. With digital zoom off the range ends there as
        // well, so no digital part appears.
        slider.SetSplitPosition(device.GetZoomLogOpticalMax(), false);
        slider.setUpdatesEnabled(true);
        slider.update();
    }
    const int32_t magnification = device.GetZoomMagnification();
    int32_t shown = magnification;
    std::wstring text;
    NLX_CameraAxis* zoom = ZoomAxis(device);
    // With a target of 400 and a reported 250 the text reads "Zooming to 4.00x (2.50x)". Without
    // responses the reported value is not used and the target is shown as "Zoom: 4.00x".
    if (zoom != nullptr && (zooming || !ResponsesEnabled(device))) {
        shown = zoom->commandValue.load();
        text = zooming
                   ? NLX_Format(L"Zooming to %.2fx (%.2fx)", shown / 100.0, magnification / 100.0)
                   : NLX_Format(L"Zoom: %.2fx", shown / 100.0);
    } else {
        text = NLX_Format(L"Zoom: %.2fx", magnification / 100.0);
    }
    SetControlText(kZoomText, text);
    RebuildMagnificationList(shown, device);
}

void NLX_LensDialog::RebuildMagnificationList(int32_t shown, NLX_Camera& device) {
    // Whole magnifications are added above 5x: an optical maximum of 1250 gives 12, so 6x to 12x
    // follow the ten fixed presets, 17 in all.
    const int32_t whole = device.GetZoomOpticalMax() / 100;
    std::vector<int32_t> presets(kPresets.begin(), kPresets.end());
    for (int32_t m = 6; m <= whole; ++m) presets.push_back(m * 100);
    NLX_ComboBoxEnum& list = List();
    // An equal count is taken to mean an unchanged list. A typed extra value makes the count
    // differ, so the list is then rebuilt and the value added again from the remembered text.
    if (list.GetCount() == static_cast<int>(presets.size()))
        return;
    // Text and selection are read before ResetContent discards the items; the selected item's text
    // stands in when the edit field is empty.
    std::wstring remembered = EditText();
    const int selected = list.GetCurSel();
    if (remembered.empty() && selected >= 0)
        remembered = list.GetItemText(selected);
    list.ResetContent();
    for (int32_t preset : presets) {
        list.AddItem(MagnificationText(preset), preset);
        // Stops after the first preset that reaches the whole optical maximum: with a maximum of
        // 320 the list ends at 3x.
        if (preset >= whole * 100)
            break;
    }
    // Adding items selects the first; the list starts without a selection.
    list.SetCurSel(-1);
    if (!remembered.empty()) {
        const int index = AddMagnification(remembered);
        if (index >= 0 && list.GetCurSel() < 0)
            list.SetCurSel(index);
    } else {
        AddMagnification(MagnificationText(shown));
        list.SetCurSel(-1);
    }
}

// Returns the index of the item for the text, inserting one if needed. Items stay sorted by their
// data in hundredths: "2.75" becomes 275 and goes between 2.5x and 3x.
int NLX_LensDialog::AddMagnification(const std::wstring& text) {
    NLX_ComboBoxEnum& list = List();
    for (int i = 0; i < list.GetCount(); ++i)
        if (SameText(list.GetItemText(i), text))
            return i;
    double number = 0;
    if (!ReadNumber(text, number)) {
        // Text that is not a number goes to the top with data 0, which keeps the ascending order
        // of the data intact.
        list.InsertString(0, text);
        list.SetItemData(0, 0);
        return 0;
    }
    const auto value = static_cast<int32_t>(std::lround(number * 100));
    int at = list.GetCount();
    for (int i = 0; i < list.GetCount(); ++i) {
        const auto item = static_cast<int32_t>(list.GetItemData(i));
        // The same value in another spelling, such as "2.50" for "2.5x", selects the existing item
        // but keeps the typed text in the edit field instead of adding a duplicate.
        if (item == value) {
            list.SetCurSel(i);
            list.setEditText(QString::fromStdWString(text));
            return i;
        }
        if (item > value) {
            at = i;
            break;
        }
    }
    const int index = list.InsertString(at, NLX_Format(L"%g", number));
    list.SetItemData(index, value);
    return index;
}

void NLX_LensDialog::OnSet() {
    NLX_ComboBoxEnum& list = List();
    const int selected = list.GetCurSel();
    const std::wstring edit = EditText();
    // A typed text replaces the selection.
    const std::wstring text = selected >= 0 && SameText(list.GetItemText(selected), edit)
                                  ? list.GetItemText(selected)
                                  : edit;
    double number = 0;
    NLX_Camera* device = Device();
    if (text.empty() || !ReadNumber(text, number) || device == nullptr)
        return;
    const double low = NLX_Camera::GetZoomMagnificationMin();
    // std::clamp requires low not to exceed high, which the maximum guarantees even if the device
    // reports a smaller limit.
    const double high = std::max<double>(low, device->GetZoomMagnificationMax());
    // Adding 0.5 before the cast rounds to the nearest hundredth: 1.337 gives 134.2 and thus 134.
    const auto value = static_cast<int32_t>(std::clamp(number * 100 + 0.5, low, high));
    m_zoomStarted = true;
    device->SetAxisCommand(NLX_CameraParameters::kZoom, kGoTo, 0, value);
    const int index = AddMagnification(text);
    if (list.GetCurSel() < 0)
        list.SetCurSel(index);
    // With responses on, this shows "Zooming to" at once and later events take over; with them
    // off, it shows the commanded value as the current one.
    RefreshZoom(*device, ResponsesEnabled(*device), false);
}

void NLX_LensDialog::UpdateZoomSpeedSlider(NLX_Camera& device) {
    NLX_MultiPartSlider& slider = Slider(kZoomSpeed);
    slider.SetPos(
        NLX_MapRange(device.GetZoomSpeedDefault(), 0, 0xFFFF, slider.minimum(), slider.maximum()));
    slider.update();
}

void NLX_LensDialog::UpdateAutoFocus(NLX_Camera& device) {
    const NLX_CameraParameters* parameters = device.GetCameraParameters();
    // The box keeps its state until the setting has been read from the device, so a default is not
    // shown as if it were real.
    if (parameters != nullptr && NLX_IsSettingRead(parameters->autoFocus.readState.load()))
        SetCheck(kAutoFocus, device.GetFocusAutoEnabled() != 0);
    EnableControlById(kFocusNear, device.IsFeatureSupported(kFeatureFocus));
    EnableControlById(kFocusFar, device.IsFeatureSupported(kFeatureFocus));
}

void NLX_LensDialog::UpdateAutoIris(NLX_Camera& device) {
    const NLX_CameraParameters* parameters = device.GetCameraParameters();
    if (parameters != nullptr && NLX_IsSettingRead(parameters->autoIris.readState.load()))
        SetCheck(kAutoIris, device.GetIrisAutoEnabled() != 0);
    const bool option = NLX_IsGlobalOptionSet(kOptionIris);
    for (int id : {kAutoIris, kIrisOpen, kIrisClose}) ShowControl(id, option);
    EnableControlById(kIrisOpen, option && device.IsFeatureSupported(kFeatureIris));
    EnableControlById(kIrisClose, option && device.IsFeatureSupported(kFeatureIris));
}

void NLX_LensDialog::UpdateWiper(NLX_Camera& device) {
    // Only a reported 1 checks the box; the initial -1 leaves it unchecked if GetWiper writes
    // nothing.
    int32_t state = -1;
    device.GetWiper(state);
    const bool option = NLX_IsGlobalOptionSet(kOptionIris);
    if (option && m_wiperMoved)
        MoveWiperRow(false);
    else if (!option && !m_wiperMoved)
        MoveWiperRow(true);
    SetCheck(kWiper, state == 1);
    EnableControlById(kWiper, device.IsFeatureSupported(kFeatureWiper));
}

bool NLX_LensDialog::OnCommand(int id, int code) {
    NLX_Camera* device = Device();
    if (code != ui::code::kClicked ||
        (id != kSet && id != kAutoFocus && id != kAutoIris && id != kWiper && id != kDigitalZoom))
        return NLX_ModelViewDialog::OnCommand(id, code);
    if (id == kSet) {
        OnSet();
        return true;
    }
    // The click is still consumed when there is no device.
    if (device == nullptr)
        return true;
    const int32_t on = IsChecked(id) ? 1 : 0;
    switch (id) {
        case kAutoFocus:
            device->SetFocusAutoEnabled(on);
            break;
        case kAutoIris:
            device->SetIrisAutoEnabled(on);
            break;
        case kWiper:
            device->SetWiper(on);
            break;
        // Only kDigitalZoom gets here, as the filter at the top admits five ids and kSet has
        // returned already. An id added to that filter needs its own case, or it would switch the
        // digital zoom.
        default: {
            int32_t off = 0;
            int32_t high = 0;
            device->GetZoomDigitalMaxRange(off, high);
            device->SetZoomDigitalMax(on != 0 ? high : off);
            break;
        }
    }
    return true;
}

// The id must be in kHoldButtons, because the search result is used unchecked; OnNotify tests this
// first. At a default zoom speed of 20000, holding kZoomWide sends -20000 and kZoomTele 20000, and
// releasing either stops the axis.
void NLX_LensDialog::OnButton(NLX_Camera& device, int id, bool pressed) {
    const auto row = std::find_if(std::begin(kHoldButtons), std::end(kHoldButtons),
                                  [id](const HoldButton& b) { return b.id == id; });
    if (!pressed) {
        device.SetAxisCommand(row->axis, kStop, 0, 0);
        return;
    }
    const int32_t speed = row->axis == NLX_CameraParameters::kZoom ? device.GetZoomSpeedDefault()
                          : row->axis == NLX_CameraParameters::kFocus
                              ? device.GetFocusSpeedDefault()
                              : device.GetIrisSpeed();
    device.SetAxisCommand(row->axis, kMove, row->negated ? -speed : speed, 0);
}

void NLX_LensDialog::OnSlider(NLX_Camera& device, int id, int code) {
    NLX_MultiPartSlider& slider = Slider(id);
    if (id == kZoom && code == ui::code::kSliderEndTrack) {
        // The moves during the drag already sent the target. Only without responses does the text
        // need to change here from "Zooming to" to the commanded value.
        if (!ResponsesEnabled(device)) {
            m_zoomStarted = true;
            RefreshZoom(device, false, false);
        }
        return;
    }
    if (code == ui::code::kSliderEndTrack)
        return;
    HideToolTip();
    if (id == kZoom) {
        m_zoomStarted = true;
        device.SetZoomFromSlider(slider.sliderPosition());
        RefreshZoom(device, true, false);
        return;
    }
    // During a drag the thumb is ahead of the value.
    const int position = slider.sliderPosition();
    const int low = slider.minimum();
    const int high = slider.maximum();
    // A final thumb position that equals the current speed step is not sent again, which keeps the
    // finer device value from being rounded to the step.
    if (code != ui::code::kSliderThumbPosition || position != device.MapZoomSpeedDefault(low, high))
        device.SetZoomSpeedScaled(position, low, high);
}

intptr_t NLX_LensDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    NLX_Camera* device = Device();
    const bool hold = std::any_of(std::begin(kHoldButtons), std::end(kHoldButtons),
                                  [id](const HoldButton& b) { return b.id == id; });
    // The hold buttons send kPrivate1 when pressed and kPrivate2 when released. Other codes from
    // them go to the base class.
    if (device != nullptr && hold && (code == ui::code::kPrivate1 || code == ui::code::kPrivate2)) {
        OnButton(*device, id, code == ui::code::kPrivate1);
        return 0;
    }
    if (device != nullptr && (id == kZoom || id == kZoomSpeed)) {
        OnSlider(*device, id, code);
        return 0;
    }
    return NLX_ModelViewDialog::OnNotify(id, code, record);
}

// False means the id is not handled here; a slider without a device returns true with an empty
// text.
bool NLX_LensDialog::GetControlToolTip(int id, std::wstring& text) {
    if (id != kZoom && id != kZoomSpeed)
        return false;
    text.clear();
    NLX_Camera* device = Device();
    if (device == nullptr)
        return true;
    if (id == kZoom) {
        text = NLX_Format(L"%s %.2fx", Text(kZoomWord), device->GetZoomMagnification() / 100.0);
    } else {
        // Splits the speed range into thirds: up to 21845 is low, up to 43690 medium and anything
        // above high. For example, 30000 * 3 / 65536 gives 1, medium.
        const int32_t speedClass = device->GetZoomSpeedDefault() * 3 / 65536;
        const int32_t word = speedClass == 0   ? kSpeedLow
                             : speedClass == 1 ? kSpeedMedium
                                               : kSpeedHigh;
        text = NLX_Format(L"%s %s", Text(kZoomSpeedWord), Text(word));
    }
    // The tip's buffer holds 79 characters.
    if (text.size() > 79)
        text.resize(79);
    return true;
}
