/*
 * Ties two sliders to the pan and tilt axes of the model's camera, in both directions. A drag
 * arrives in OnNotify, which marks the axis as moved by the user and sends the slider position as
 * a command. Position events come back through OnCameraSettingEvent to OnPositionEvent, which
 * refreshes the text and, unless the user moved the axis, the slider. The flags m_panMoved and
 * m_tiltMoved join the two paths and keep a drag from being overwritten by the camera's own
 * reports. Attaching a model or changing the selection reloads both axes through UpdateControls.
 */
#include "quendrel/panels/PanTiltPositionDialog.h"

#include <QApplication>
#include <charconv>
#include <climits>

#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "platform/ui/Bars.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/Geometry.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "quendrel/uiframework/ModelViewSlider.h"

namespace {

using T = NLX_PanTiltPositionDialog;
using ui::ControlKind;

constexpr int32_t kFeaturePan = 6;
constexpr int32_t kFeatureTilt = 7;
constexpr int32_t kCodePanPosition = 9;
constexpr int32_t kCodeTiltPosition = 10;
constexpr int32_t kCommandGoTo = 3;
constexpr int32_t kFullSpeed = 0xFFFF;

constexpr ui::ControlTemplate kControls[] = {
    {T::kPanLabel, ControlKind::StaticText, L"&Pan:", 0, 0, 0},
    {T::kPanSlider, ControlKind::Slider, L"", 0, 0, 0},
    {T::kPanText, ControlKind::StaticText, L"Pan: 180\u00B0", 0, 0, 1},
    {T::kTiltLabel, ControlKind::StaticText, L"&Tilt:", 0, 0, 2},
    {T::kTiltSlider, ControlKind::Slider, L"", 0, 0, 2},
    {T::kTiltText, ControlKind::StaticText, L"Tilt: 90\u00B0", 0, 0, 3},
};
const ui::DialogTemplate kTemplate{L"Pan/Tilt Position", kControls};

struct Constraint {
    const char* expression;
    std::initializer_list<int> ids;
};
const Constraint kConstraints[] = {
    {"CX[.1]", {T::kPanLabel, T::kTiltLabel}},
    {"X[.1]+CX[.9]", {T::kPanSlider, T::kTiltSlider}},
    {"X[.50]+CX[.05]", {T::kPanText, T::kTiltText}},
};

}  // namespace

std::wstring NLX_PanTiltPositionText(bool pan, int32_t position, bool moving) {
    char digits[32];
    // Two decimals of an int32_t divided by 100 take at most 12 characters, as in -21474836.48, so
    // the buffer cannot run out and the error code needs no check. The result has no terminating
    // null, which is why the text is appended up to end.ptr.
    const auto end = std::to_chars(digits, digits + sizeof digits, position / 100.0,
                                   std::chars_format::fixed, 2);
    std::wstring text =
        pan ? (moving ? L"Panning to " : L"Pan: ") : (moving ? L"Tilting to " : L"Tilt: ");
    text.append(digits, end.ptr);
    text += L'\u00B0';
    return text;
}

NLX_PanTiltPositionDialog::NLX_PanTiltPositionDialog(QWidget* parent)
    : NLX_ModelViewDialog(kTemplate, parent) {}

NLX_Camera* NLX_PanTiltPositionDialog::Device() const {
    return GetModel() != nullptr ? GetModel()->GetCamera() : nullptr;
}

bool NLX_PanTiltPositionDialog::OnInitDialog() {
    NLX_ModelViewDialog::OnInitDialog();
    for (int id : {kPanSlider, kTiltSlider})
        NLX_AttachControl<NLX_MultiPartSlider>(*this, id, false);
    for (const Constraint& constraint : kConstraints) {
        Geometry::CConstraint parsed;
        parsed.ParseConstraint(constraint.expression);
        for (int id : constraint.ids) AddConstraint(id, parsed, this);
    }
    // The controls stay disabled until UpdateControls finds a camera that supports the axis.
    EnableAllControls(false);
    AddToolTip(GetControl(kPanSlider));
    AddToolTip(GetControl(kTiltSlider));
    return true;
}

void NLX_PanTiltPositionDialog::GetMaximumSize(int& width, int& height) {
    width = INT_MAX;
    // The height limit is the design height, so stretching the panel gains width only.
    height = GetDesignSize().height();
}

bool NLX_PanTiltPositionDialog::GetControlToolTip(int id, std::wstring& text) {
    NLX_Camera* device = Device();
    if ((id != kPanSlider && id != kTiltSlider) || device == nullptr)
        return false;
    const bool pan = id == kPanSlider;
    // The tip passes false for moving, so it reads "Pan: 12.34°" even while the text under the
    // slider says "Panning to 12.34°".
    text = NLX_PanTiltPositionText(pan, pan ? device->GetPanPosition() : device->GetTiltPosition(),
                                   false);
    return true;
}

NLX_Status NLX_PanTiltPositionDialog::OnModelAttached(NLX_QuendrelModel* model) {
    const NLX_Status status = NLX_ModelViewDialog::OnModelAttached(model);
    // With no model or no camera Device() is null, and UpdateControls then disables both axes.
    UpdateControls(Device());
    return status;
}

NLX_Status NLX_PanTiltPositionDialog::OnSettingEvent(NLX_ModelSettingEvent& event) {
    if (event.setting == NLX_MODEL_SETTING_SELECTION)
        UpdateControls(Device());
    return NLX_STATUS_OK;
}

// With setSlider false only the text changes, which leaves the thumb where the user is holding it.
void NLX_PanTiltPositionDialog::UpdateAxis(bool pan, NLX_Camera& device, bool moving,
                                           bool setSlider) {
    if (setSlider) {
        const int32_t minimum = pan ? device.GetPanRangeMin() : device.GetTiltRangeMin();
        const int32_t maximum = pan ? device.GetPanRangeMax() : device.GetTiltRangeMax();
        auto* slider = Control<ui::Slider>(pan ? kPanSlider : kTiltSlider);
        if (slider != nullptr) {
            // A Qt slider bounds its value to its range, so the new range has to be in place
            // before the position is set.
            slider->SetRange(minimum, maximum);
            slider->SetPos(pan ? device.GetPanPosition() : device.GetTiltPosition());
            // The steps follow the axis range: -18000 to 18000 spans 36000, which gives a page
            // step of 3600 (36°) and a single step of 360 (3.6°).
            slider->setPageStep((maximum - minimum) / 10);
            slider->setSingleStep((maximum - minimum) / 100);
        }
    }
    SetControlText(pan ? kPanText : kTiltText,
                   NLX_PanTiltPositionText(
                       pan, pan ? device.GetPanPosition() : device.GetTiltPosition(), moving));
}

void NLX_PanTiltPositionDialog::UpdatePan(NLX_Camera& device, bool moving, bool setSlider) {
    UpdateAxis(true, device, moving, setSlider);
}

void NLX_PanTiltPositionDialog::UpdateTilt(NLX_Camera& device, bool moving, bool setSlider) {
    UpdateAxis(false, device, moving, setSlider);
}

void NLX_PanTiltPositionDialog::UpdateControls(NLX_Camera* device) {
    bool pan = false;
    bool tilt = false;
    if (device != nullptr) {
        UpdatePan(*device, false, true);
        UpdateTilt(*device, false, true);
        pan = device->IsFeatureSupported(kFeaturePan);
        tilt = device->IsFeatureSupported(kFeatureTilt);
    }
    // Without a device both flags are still false, so the two groups go grey and keep their last
    // texts.
    for (int id : {kPanLabel, kPanSlider, kPanText}) EnableControlById(id, pan);
    for (int id : {kTiltLabel, kTiltSlider, kTiltText}) EnableControlById(id, tilt);
}

NLX_Status NLX_PanTiltPositionDialog::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    NLX_Camera* device = Device();
    if (device == nullptr || event.camera != device)
        return NLX_STATUS_OK;
    if (event.code == kCodePanPosition)
        OnPositionEvent(true, *device);
    else if (event.code == kCodeTiltPosition)
        OnPositionEvent(false, *device);
    return NLX_STATUS_OK;
}

// Takes one position report for an axis. A user's move lasts until readState is 0, or until a
// report comes while neither slider has the focus. The slider decision uses the flag as it was on
// entry: the report that ends a move still leaves the thumb alone, and the next one sets it.
void NLX_PanTiltPositionDialog::OnPositionEvent(bool pan, NLX_Camera& device) {
    bool& flag = pan ? m_panMoved : m_tiltMoved;
    const bool movedByUser = flag;
    const NLX_CameraAxis* axes = device.GetAxisStates();
    // Index 0 is pan and 1 is tilt, the same numbering SetAxisCommand gets in OnNotify. Missing
    // axis states count as 0, so the move is taken as finished.
    const int32_t readState = axes != nullptr ? axes[pan ? 0 : 1].readState.load() : 0;
    bool moving = false;
    if (!movedByUser || readState == 0) {
        flag = false;
    } else {
        moving = true;
        const int focused = FocusedControl();
        if (focused != kPanSlider && focused != kTiltSlider)
            flag = false;
    }
    // A tip over a slider follows the position.
    UpdateToolTip();
    UpdateAxis(pan, device, moving, !movedByUser);
}

intptr_t NLX_PanTiltPositionDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    if ((id != kPanSlider && id != kTiltSlider) ||
        (code != ui::code::kSliderThumbTrack && code != ui::code::kSliderEndTrack))
        return NLX_ModelViewDialog::OnNotify(id, code, record);
    NLX_Camera* device = Device();
    auto* slider = Control<ui::Slider>(id);
    if (device != nullptr && slider != nullptr) {
        // The flag is set before the command goes out, so a position report that follows it
        // already finds the axis marked as moved by the user.
        HideToolTip();
        const bool pan = id == kPanSlider;
        (pan ? m_panMoved : m_tiltMoved) = true;
        // The slider's range came straight from the camera, so its position needs no scaling.
        device->SetAxisCommand(pan ? 0 : 1, kCommandGoTo, kFullSpeed, slider->sliderPosition());
    }
    return NLX_ModelViewDialog::OnNotify(id, code, record);
}
