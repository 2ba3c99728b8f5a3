/*
 * Turns key presses, mouse drags and wheel steps into pan, tilt and zoom commands for one attached
 * camera. The move and stop methods, and UpdateMotion for the pointer and wheel, each fill an
 * NLX_MotionRequest. ApplyMotion turns it into one batch of axis commands, or into menu steps in
 * menu mode. m_flags records which axes are in use and gates both the pointer math and the speed
 * ramp. The current speeds are read back from the device's axis states, not kept here. A camera
 * must be attached and an area set before pointer input can have an effect.
 */
#include "quendrel/shell/PanTiltZoomController.h"

#include <QKeyEvent>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "deviceprops/CameraAction.h"
#include "platform/ui/KeyState.h"

// Rounds halves away from zero: the cast alone truncates, so 2.5 becomes 3 and -2.5 becomes -3.
int32_t NLX_RoundToInt(double value) {
    return static_cast<int32_t>(value >= 0 ? value + 0.5 : value - 0.5);
}

namespace {

// The axis numbers serve twice: as indexes into the device's axis states and as the axis field of
// each command.
constexpr int32_t kAxisPan = 0;
constexpr int32_t kAxisTilt = 1;
constexpr int32_t kAxisZoom = 2;
constexpr int32_t kCommandStop = 1;
constexpr int32_t kCommandGoTo = 3;
constexpr int32_t kCommandMove = 4;
constexpr int32_t kGoToSpeedDefault = 127;

constexpr int32_t kMenuLeft = 0;
constexpr int32_t kMenuRight = 1;
constexpr int32_t kMenuUp = 2;
constexpr int32_t kMenuDown = 3;

constexpr int kPlusKey = ui::vk::kOemPlus;
constexpr int kMinusKey = ui::vk::kOemMinus;

// The video profile whose picture an area is measured in.
constexpr wchar_t kAreaProfile[] = L"VideoStream_0";

bool IsHeld(int virtualKey) {
    return (ui::GetKeyState(virtualKey) & ui::kKeyDown) != 0;
}

// The speed of a pointer offset beyond the dead zone, on +-65535.
int32_t AxisSpeedOf(int32_t offset, int32_t dead, float scale) {
    if (std::abs(offset) <= dead)
        return 0;
    // Taking the dead zone off makes the speed grow from near zero at its edge instead of jumping.
    // The limit is applied while the value is still a float, so the cast cannot overflow.
    const float speed = static_cast<float>(offset >= 0 ? offset - dead : offset + dead) * scale;
    const float limit = static_cast<float>(NLX_PanTiltZoomController::kSpeedMax);
    return static_cast<int32_t>(std::clamp(std::trunc(speed), -limit, limit));
}

// Rounds away from the centre so that both halves are symmetric. With size 4 the centre is 1.5:
// position 1 gives -1 and position 2 gives 1, so an even size has no zero offset. With size 5,
// position 2 gives 0.
int32_t OffsetFromCentre(int32_t position, int32_t size) {
    const double offset = position - (size - 1) * 0.5;
    return static_cast<int32_t>(offset < 0 ? std::floor(offset) : std::ceil(offset));
}

}  // namespace

int32_t NLX_PanTiltZoomController::DefaultZoomSpeed() const {
    if (m_device == nullptr || m_device->GetCameraParameters() == nullptr)
        return 0xFFFF;
    return m_device->GetZoomSpeedDefault();
}

// 0 stands for no command and is also the answer without a device or axis states, so callers need
// no null check. The axis is used as an index directly and must be one of the kAxis constants.
int32_t NLX_PanTiltZoomController::AxisCommand(int32_t axis) const {
    const NLX_CameraAxis* axes = m_device != nullptr ? m_device->GetAxisStates() : nullptr;
    return axes != nullptr ? axes[axis].command.load() : 0;
}

// A continuous move keeps its signed speed in the command's speed field.
int32_t NLX_PanTiltZoomController::AxisSpeed(int32_t axis) const {
    const NLX_CameraAxis* axes = m_device != nullptr ? m_device->GetAxisStates() : nullptr;
    return axes != nullptr ? axes[axis].commandSpeed.load() : 0;
}

// A go-to counts as busy just like a continuous move, so a stop request also ends an absolute
// zoom.
bool NLX_PanTiltZoomController::IsAxisBusy(int32_t axis) const {
    const int32_t command = AxisCommand(axis);
    return command != 0 && command != kCommandStop;
}

// A go-to does not count here, which keeps RampSpeeds from acting when an absolute zoom is all
// that runs.
bool NLX_PanTiltZoomController::IsMovingContinuously() const {
    return AxisCommand(kAxisPan) == kCommandMove || AxisCommand(kAxisTilt) == kCommandMove ||
           AxisCommand(kAxisZoom) == kCommandMove;
}

NLX_Status NLX_PanTiltZoomController::AttachCamera(NLX_Camera* device) {
    // Set before the speeds are reset, because DefaultZoomSpeed reads m_device.
    m_device = device;
    m_panKeySpeed = kKeySpeedStart;
    m_tiltKeySpeed = kKeySpeedStart;
    m_zoomKeySpeed = DefaultZoomSpeed();
    return NLX_STATUS_OK;
}

NLX_Status NLX_PanTiltZoomController::DetachCamera() {
    // The stop goes out through m_device, so it has to come before the pointer is cleared.
    if (m_device != nullptr)
        StopMotion();
    m_device = nullptr;
    return NLX_STATUS_OK;
}

NLX_Status NLX_PanTiltZoomController::RefreshZoomSpeed() {
    if (m_device != nullptr)
        m_zoomKeySpeed = DefaultZoomSpeed();
    return NLX_STATUS_OK;
}

NLX_Status NLX_PanTiltZoomController::SetMenuMode(bool on) {
    // Only switches the mode and sends nothing. While it is on, ApplyMotion sends menu steps and
    // StopMotion sends no axis stops.
    m_menuMode = on ? 1 : 0;
    return NLX_STATUS_OK;
}

// Right and bottom are exclusive, as ClampIntoArea shows: the last position inside is right - 1,
// bottom - 1. The area uses the same coordinates as the pointer.
NLX_Status NLX_PanTiltZoomController::SetArea(int32_t left, int32_t top, int32_t right,
                                              int32_t bottom) {
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
    return NLX_STATUS_OK;
}

NLX_Status NLX_PanTiltZoomController::BeginDrag() {
    // Nothing moves yet: the next OnMouseMove computes the speeds from the pointer's offset. The
    // zoom flag is left as it is.
    m_flags = (m_flags | kPanActive | kTiltActive) & ~kAreaDrag;
    return NLX_STATUS_OK;
}

NLX_Status NLX_PanTiltZoomController::BeginAreaDrag(int32_t x, int32_t y) {
    // Assigned, not or-ed: with the pan, tilt and zoom flags gone, UpdateMotion only records the
    // pointer while the rectangle is drawn, and EndDrag takes that pointer as the second corner.
    m_flags = kAreaDrag;
    m_dragX = x;
    m_dragY = y;
    return NLX_STATUS_OK;
}

NLX_Status NLX_PanTiltZoomController::OnMouseMove(int32_t x, int32_t y) {
    m_pointerX = x;
    m_pointerY = y;
    return UpdateMotion(0, 0);
}

NLX_Status NLX_PanTiltZoomController::WheelZoom(int32_t amount) {
    // The zoom flag is on only for this one update, which needs it to accept the wheel amount.
    // Restoring the old flags keeps a wheel step from looking like a lasting zoom.
    const uint32_t flags = m_flags;
    m_flags |= kZoomActive;
    const NLX_Status status = UpdateMotion(amount, 0);
    m_flags = flags;
    return status;
}

void NLX_PanTiltZoomController::ClampIntoArea(int32_t& x, int32_t& y) const {
    // The upper limit is applied first, so left and top win if the area is empty. std::clamp would
    // not allow such reversed bounds.
    x = std::max(m_left, std::min(x, m_right - 1));
    y = std::max(m_top, std::min(y, m_bottom - 1));
}

NLX_Status NLX_PanTiltZoomController::EndDrag() {
    // An ordinary drag ends with a request that names no direction, so pan and tilt stop. Clearing
    // stopZoom lets a running zoom go on.
    if ((m_flags & kAreaDrag) == 0) {
        m_flags &= ~(kPanActive | kTiltActive);
        NLX_MotionRequest request;
        request.stopZoom = false;
        return ApplyMotion(request);
    }
    m_flags &= ~kAreaDrag;
    int32_t x0 = m_dragX;
    int32_t y0 = m_dragY;
    int32_t x1 = m_pointerX;
    int32_t y1 = m_pointerY;
    ClampIntoArea(x0, y0);
    ClampIntoArea(x1, y1);
    x0 -= m_left;
    x1 -= m_left;
    y0 -= m_top;
    y1 -= m_top;
    const int32_t width = m_right - m_left;
    const int32_t height = m_bottom - m_top;
    if (m_device == nullptr || width <= 0 || height <= 0)
        return NLX_STATUS_OK;
    // Maps a position to 0..10000 of the area's size, whatever its pixels. In an area 640 wide,
    // 160 becomes 2500, and the last pixel, 639, becomes 9984. The size check above keeps the
    // division from being by zero.
    const auto scale = [](int32_t value, int32_t size) {
        const int32_t clamped = std::clamp(value, 0, size);
        return NLX_RoundToInt(clamped * 10000.0f / static_cast<float>(size));
    };
    // Ordering the corners with min and max lets the user drag in any direction.
    NLX_Camera::AreaPtz area{scale(std::min(x0, x1), width), scale(std::min(y0, y1), height),
                             scale(std::max(x0, x1), width), scale(std::max(y0, y1), height),
                             kAreaProfile};
    m_device->SendAreaPtz(area);
    return NLX_STATUS_OK;
}

NLX_Status NLX_PanTiltZoomController::StopMotion() {
    // Without an active flag, without a device or in menu mode no stop is sent and the flags stay;
    // the pointer is reset in every case.
    if ((m_flags & (kPanActive | kTiltActive | kZoomActive)) != 0 && m_device != nullptr &&
        m_menuMode == 0) {
        NLX_CameraAxisCommand commands[3];
        size_t count = 0;
        if (IsAxisBusy(kAxisPan)) {
            commands[count++] = {kAxisPan, kCommandStop, 0, 0};
            // The ramped speed is dropped with the move, so the next key press starts slowly
            // again.
            m_panKeySpeed = kKeySpeedStart;
        }
        if (IsAxisBusy(kAxisTilt)) {
            commands[count++] = {kAxisTilt, kCommandStop, 0, 0};
            m_tiltKeySpeed = kKeySpeedStart;
        }
        if (IsAxisBusy(kAxisZoom)) {
            commands[count++] = {kAxisZoom, kCommandStop, 0, 0};
            m_zoomKeySpeed = DefaultZoomSpeed();
        }
        m_device->SetAxisCommands(commands, count);
        m_flags = 0;
    }
    m_pointerX = -1;
    m_pointerY = -1;
    return NLX_STATUS_OK;
}

// The key speeds are magnitudes; the sign chosen here gives the direction: negative for left, down
// and zoom minus. If the opposite key is already held, the later press takes over the axis.
NLX_Status NLX_PanTiltZoomController::OnKeyDown(int virtualKey) {
    switch (virtualKey) {
        case ui::vk::kLeft:
            return MovePan(-m_panKeySpeed);
        case ui::vk::kRight:
            return MovePan(m_panKeySpeed);
        case ui::vk::kUp:
            return MoveTilt(m_tiltKeySpeed);
        case ui::vk::kDown:
            return MoveTilt(-m_tiltKeySpeed);
        case ui::vk::kAdd:
        case kPlusKey:
            return MoveZoom(m_zoomKeySpeed);
        case ui::vk::kSubtract:
        case kMinusKey:
            return MoveZoom(-m_zoomKeySpeed);
        default:
            return NLX_STATUS_OK;
    }
}

NLX_Status NLX_PanTiltZoomController::OnKeyUp(int virtualKey) {
    // A key stops its axis only while its opposite is not held.
    const auto stopUnless = [this](int other, NLX_Status (NLX_PanTiltZoomController::*stop)()) {
        // With Left held and Right pressed after it, the camera moves right, and releasing Left
        // must not stop that. The keypad and main plus and minus keys are checked as separate
        // pairs.
        return IsHeld(other) ? NLX_STATUS_OK : (this->*stop)();
    };
    switch (virtualKey) {
        case ui::vk::kLeft:
            return stopUnless(ui::vk::kRight, &NLX_PanTiltZoomController::StopPan);
        case ui::vk::kRight:
            return stopUnless(ui::vk::kLeft, &NLX_PanTiltZoomController::StopPan);
        case ui::vk::kUp:
            return stopUnless(ui::vk::kDown, &NLX_PanTiltZoomController::StopTilt);
        case ui::vk::kDown:
            return stopUnless(ui::vk::kUp, &NLX_PanTiltZoomController::StopTilt);
        case ui::vk::kAdd:
            return stopUnless(ui::vk::kSubtract, &NLX_PanTiltZoomController::StopZoom);
        case ui::vk::kSubtract:
            return stopUnless(ui::vk::kAdd, &NLX_PanTiltZoomController::StopZoom);
        case kPlusKey:
            return stopUnless(kMinusKey, &NLX_PanTiltZoomController::StopZoom);
        case kMinusKey:
            return stopUnless(kPlusKey, &NLX_PanTiltZoomController::StopZoom);
        default:
            return NLX_STATUS_OK;
    }
}

// Returns true for the keys used here, so that the caller can tell them from others. Swallowed
// repeats count as used too; a held key gains speed through RampSpeeds instead.
bool NLX_PanTiltZoomController::OnKeyEvent(const QKeyEvent& event) {
    const int key = ui::VirtualKeyOf(event.key(), (event.modifiers() & Qt::KeypadModifier) != 0);
    switch (key) {
        case ui::vk::kLeft:
        case ui::vk::kRight:
        case ui::vk::kUp:
        case ui::vk::kDown:
        case ui::vk::kAdd:
        case ui::vk::kSubtract:
        case kPlusKey:
        case kMinusKey:
            break;
        default:
            return false;
    }
    // X11 repeats a held key as release and press pairs; a release would
    // stop the move that holding the key keeps going.
    if (event.isAutoRepeat())
        return true;
    if (event.type() == QEvent::KeyPress)
        OnKeyDown(key);
    else if (event.type() == QEvent::KeyRelease)
        OnKeyUp(key);
    return true;
}

// Has to be called repeatedly while a key is held: each call raises the speed of a held axis by
// one step and sends it again.
NLX_Status NLX_PanTiltZoomController::RampSpeeds() {
    if (m_device == nullptr || !IsMovingContinuously())
        return NLX_STATUS_OK;
    // Returns false once the limit is reached, so no further command is sent. It stands last in
    // each condition below, so a speed grows only when its axis is active and its key is held.
    const auto ramp = [](int32_t& speed) {
        if (speed >= kSpeedMax)
            return false;
        speed = std::max(0, std::min(speed + kKeySpeedStep, kSpeedMax));
        return true;
    };
    if ((m_flags & kPanActive) != 0 && (IsHeld(ui::vk::kLeft) || IsHeld(ui::vk::kRight)) &&
        ramp(m_panKeySpeed))
        MovePan(AxisSpeed(kAxisPan) < 0 ? -m_panKeySpeed : m_panKeySpeed);
    if ((m_flags & kTiltActive) != 0 && (IsHeld(ui::vk::kUp) || IsHeld(ui::vk::kDown)) &&
        ramp(m_tiltKeySpeed))
        MoveTilt(AxisSpeed(kAxisTilt) < 0 ? -m_tiltKeySpeed : m_tiltKeySpeed);
    const bool zoomKey =
        IsHeld(ui::vk::kAdd) || IsHeld(ui::vk::kSubtract) || IsHeld(kPlusKey) || IsHeld(kMinusKey);
    if ((m_flags & kZoomActive) != 0 && zoomKey && ramp(m_zoomKeySpeed))
        MoveZoom(AxisSpeed(kAxisZoom) < 0 ? -m_zoomKeySpeed : m_zoomKeySpeed);
    return NLX_STATUS_OK;
}

// A speed equal to the axis's current one is not sent again. The sign is split into a direction
// and a magnitude, which ApplyMotion joins again: -300 becomes panLeft with 300 and goes out as
// -300. Clearing the other stop requests leaves tilt and zoom running.
NLX_Status NLX_PanTiltZoomController::MovePan(int32_t speed) {
    if (m_device == nullptr || speed == AxisSpeed(kAxisPan))
        return NLX_STATUS_OK;
    m_flags |= kPanActive;
    NLX_MotionRequest request;
    request.panLeft = speed < 0;
    request.panRight = speed > 0;
    request.panSpeed = std::abs(speed);
    request.stopTilt = false;
    request.stopZoom = false;
    return ApplyMotion(request);
}

NLX_Status NLX_PanTiltZoomController::MoveTilt(int32_t speed) {
    if (m_device == nullptr || speed == AxisSpeed(kAxisTilt))
        return NLX_STATUS_OK;
    // Marks the axis as in use, which RampSpeeds needs to speed it up and StopMotion needs to send
    // any stops.
    m_flags |= kTiltActive;
    NLX_MotionRequest request;
    request.tiltDown = speed < 0;
    request.tiltUp = speed > 0;
    request.tiltSpeed = std::abs(speed);
    request.stopPan = false;
    request.stopZoom = false;
    return ApplyMotion(request);
}

NLX_Status NLX_PanTiltZoomController::MoveZoom(int32_t speed) {
    if (m_device == nullptr || speed == AxisSpeed(kAxisZoom))
        return NLX_STATUS_OK;
    m_flags |= kZoomActive;
    NLX_MotionRequest request;
    request.zoomNegative = speed < 0;
    request.zoomPositive = speed > 0;
    request.zoomSpeed = std::abs(speed);
    request.stopPan = false;
    request.stopTilt = false;
    return ApplyMotion(request);
}

// Sends a request with no direction and only the tilt and zoom stops cleared, so ApplyMotion stops
// pan if it is busy and resets its key speed. StopTilt and StopZoom work the same way.
NLX_Status NLX_PanTiltZoomController::StopPan() {
    if (m_device == nullptr)
        return NLX_STATUS_OK;
    m_flags &= ~kPanActive;
    NLX_MotionRequest request;
    request.stopTilt = false;
    request.stopZoom = false;
    return ApplyMotion(request);
}

NLX_Status NLX_PanTiltZoomController::StopTilt() {
    if (m_device == nullptr)
        return NLX_STATUS_OK;
    m_flags &= ~kTiltActive;
    NLX_MotionRequest request;
    request.stopPan = false;
    request.stopZoom = false;
    return ApplyMotion(request);
}

NLX_Status NLX_PanTiltZoomController::StopZoom() {
    if (m_device == nullptr)
        return NLX_STATUS_OK;
    m_flags &= ~kZoomActive;
    NLX_MotionRequest request;
    request.stopPan = false;
    request.stopTilt = false;
    return ApplyMotion(request);
}

// Treats each axis on its own: a direction wins over a stop, a stop is sent only to a busy axis,
// and an axis with neither is left out of the batch and keeps its motion.
NLX_Status NLX_PanTiltZoomController::ApplyMotion(const NLX_MotionRequest& request) {
    if (m_device == nullptr)
        return NLX_STATUS_OK;
    const int32_t pan = request.panLeft ? -request.panSpeed : request.panSpeed;
    const int32_t tilt = request.tiltDown ? -request.tiltSpeed : request.tiltSpeed;
    const int32_t zoom = request.zoomNegative ? -request.zoomSpeed : request.zoomSpeed;
    // A menu knows only steps: speeds, stops and zoom are dropped, and a diagonal request sends
    // one horizontal and one vertical step.
    if (m_menuMode != 0) {
        if (request.panRight)
            m_device->SendOnScreenMenuCommand(kMenuRight);
        else if (request.panLeft)
            m_device->SendOnScreenMenuCommand(kMenuLeft);
        if (request.tiltUp)
            m_device->SendOnScreenMenuCommand(kMenuUp);
        else if (request.tiltDown)
            m_device->SendOnScreenMenuCommand(kMenuDown);
        return NLX_STATUS_OK;
    }
    NLX_CameraAxisCommand commands[3];
    size_t count = 0;
    if (request.panLeft || request.panRight) {
        commands[count++] = {kAxisPan, kCommandMove, pan, 0};
    } else if (request.stopPan && IsAxisBusy(kAxisPan)) {
        commands[count++] = {kAxisPan, kCommandStop, 0, 0};
        m_panKeySpeed = kKeySpeedStart;
    }
    if (request.tiltUp || request.tiltDown) {
        commands[count++] = {kAxisTilt, kCommandMove, tilt, 0};
    } else if (request.stopTilt && IsAxisBusy(kAxisTilt)) {
        commands[count++] = {kAxisTilt, kCommandStop, 0, 0};
        m_tiltKeySpeed = kKeySpeedStart;
    }
    if (request.zoomAbsolute) {
        // A go-to needs a speed of its own. A wheel step passes zoom speed 0, so it goes out with
        // kGoToSpeedDefault.
        commands[count++] = {kAxisZoom, kCommandGoTo, zoom != 0 ? zoom : kGoToSpeedDefault,
                             request.zoomTarget};
    } else if (request.zoomNegative || request.zoomPositive) {
        commands[count++] = {kAxisZoom, kCommandMove, zoom, 0};
    } else if (request.stopZoom && IsAxisBusy(kAxisZoom)) {
        commands[count++] = {kAxisZoom, kCommandStop, 0, 0};
        m_zoomKeySpeed = DefaultZoomSpeed();
    }
    if (count != 0)
        m_device->SetAxisCommands(commands, count);
    return NLX_STATUS_OK;
}

// Needs a device, which UpdateMotion checks first. The wheel amount is added to the position on
// the log scale, and only the result is converted to a magnification.
int32_t NLX_PanTiltZoomController::WheelTarget(int32_t wheel) const {
    const int32_t low = m_device->GetZoomLogMin();
    const int32_t high = m_device->GetZoomLogMax();
    // The limits are ordered first because std::clamp requires its lower bound not to exceed the
    // upper one.
    const int32_t position = std::clamp(m_device->GetZoomLogPosition() + wheel, std::min(low, high),
                                        std::max(low, high));
    int32_t magnification = m_device->LogScaleToZoom(position, true);
    m_device->ClampZoomMagnification(magnification);
    return magnification;
}

NLX_Status NLX_PanTiltZoomController::UpdateMotion(int32_t wheel, int32_t zoomSpeed) {
    const bool panTilt = (m_flags & (kPanActive | kTiltActive)) != 0;
    bool wheelZoom = false;
    bool continuousZoom = false;
    if ((m_flags & kZoomActive) != 0) {
        // A wheel amount takes precedence over a continuous zoom speed, and both count only while
        // the zoom flag is set.
        wheelZoom = wheel != 0;
        continuousZoom = wheel == 0 && zoomSpeed != 0;
    }
    int32_t x = m_pointerX;
    int32_t y = m_pointerY;
    // A pointer dragged outside the area acts as if it were at the nearest edge, so the camera
    // keeps moving at the edge's speed.
    ClampIntoArea(x, y);
    const int32_t width = m_right - m_left;
    const int32_t height = m_bottom - m_top;
    const int32_t dx = OffsetFromCentre(x - m_left, width);
    const int32_t dy = OffsetFromCentre(y - m_top, height);
    if ((panTilt || wheelZoom || continuousZoom) && m_device != nullptr) {
        // A twentieth of the size on either side of the centre is dead, and 131070, twice 65535,
        // is spread over the rest. At width 200 the dead zone is 10 and the scale 131070 / 179,
        // about 732.2. An offset of 11 gives speed 732; the edge offset of 100 gives about 65901,
        // which AxisSpeedOf cuts to its limit.
        const int32_t deadX = width / 20;
        const int32_t deadY = height / 20;
        const float scaleX = 131070.0f / static_cast<float>(width - 2 * deadX - 1);
        const float scaleY = 131070.0f / static_cast<float>(height - 2 * deadY - 1);
        const int32_t pan = panTilt ? AxisSpeedOf(dx, deadX, scaleX) : 0;
        // Negated because the pointer's y grows downwards while a positive tilt moves up.
        const int32_t tilt = panTilt ? -AxisSpeedOf(dy, deadY, scaleY) : 0;
        const int32_t magnification = wheelZoom ? WheelTarget(wheel) : 0;
        // Spares the camera a command for each pointer move that leaves the speeds alone. A wheel
        // step always counts as a change, and holding Control sends the request regardless.
        const bool unchanged = pan == AxisSpeed(kAxisPan) && tilt == AxisSpeed(kAxisTilt) &&
                               !wheelZoom && (!continuousZoom || zoomSpeed == AxisSpeed(kAxisZoom));
        if (!unchanged || IsHeld(ui::vk::kControl)) {
            NLX_MotionRequest request;
            request.panLeft = panTilt && pan < 0;
            request.panRight = panTilt && pan > 0;
            request.panSpeed = std::abs(pan);
            request.tiltUp = panTilt && tilt > 0;
            request.tiltDown = panTilt && tilt < 0;
            request.tiltSpeed = std::abs(tilt);
            request.zoomNegative = continuousZoom && zoomSpeed < 0;
            request.zoomPositive = continuousZoom && zoomSpeed > 0;
            request.zoomSpeed = std::abs(zoomSpeed);
            request.zoomAbsolute = wheelZoom;
            request.zoomTarget = std::abs(magnification);
            // Pointer moves must not end a running zoom. The pan and tilt stops are not cleared,
            // so an axis whose offset falls back into the dead zone is stopped.
            request.stopZoom = false;
            ApplyMotion(request);
        }
    }
    // The clamped position is kept even when nothing was sent.
    m_pointerX = x;
    m_pointerY = y;
    return NLX_STATUS_OK;
}
