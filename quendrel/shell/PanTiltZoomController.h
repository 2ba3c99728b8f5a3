#pragma once
// Turns the pointer, wheel and key input of a window that shows or stands for
// the camera into pan, tilt and zoom commands for one device: a drag with a
// speed growing from a central dead zone to the area's edge, logarithmic
// wheel steps, an area drawn for the device to frame, the arrow and plus and
// minus keys with speeds that ramp while held, and in on-screen-menu mode the
// menu's navigation instead. A command goes out only when the wish differs
// from what the device's axis table shows.

#include <cstdint>

#include "core/Status.h"

class NLX_Camera;
class QKeyEvent;

// Half away from zero: x + 0.5 at or above 0, x - 0.5 below, then truncated.
int32_t NLX_RoundToInt(double value);

// One call's wish; a new request stops all three axes.
struct NLX_MotionRequest {
    int32_t panSpeed = 0;
    int32_t tiltSpeed = 0;
    int32_t zoomSpeed = 0;
    int32_t zoomTarget = 0;  // magnification x100 of an absolute zoom
    bool panLeft = false;
    bool panRight = false;
    bool stopPan = true;
    bool tiltUp = false;
    bool tiltDown = false;
    bool stopTilt = true;
    bool zoomNegative = false;
    bool zoomPositive = false;
    bool zoomAbsolute = false;
    bool stopZoom = true;
};

class NLX_PanTiltZoomController {
  public:
    static constexpr uint32_t kPanActive = 0x1;
    static constexpr uint32_t kTiltActive = 0x2;
    static constexpr uint32_t kZoomActive = 0x4;
    static constexpr uint32_t kAreaDrag = 0x8;
    static constexpr int32_t kKeySpeedStart = 0x3FFF;
    static constexpr int32_t kKeySpeedStep = 6553;
    static constexpr int32_t kSpeedMax = 65535;

    NLX_PanTiltZoomController() = default;
    virtual ~NLX_PanTiltZoomController() = default;
    NLX_PanTiltZoomController(const NLX_PanTiltZoomController&) = delete;
    NLX_PanTiltZoomController& operator=(const NLX_PanTiltZoomController&) = delete;

    NLX_Status AttachCamera(NLX_Camera* device);
    NLX_Status DetachCamera();
    NLX_Status RefreshZoomSpeed();
    NLX_Status SetMenuMode(bool on);
    NLX_Status SetArea(int32_t left, int32_t top, int32_t right, int32_t bottom);

    NLX_Status BeginDrag();
    NLX_Status BeginAreaDrag(int32_t x, int32_t y);
    NLX_Status OnMouseMove(int32_t x, int32_t y);
    NLX_Status WheelZoom(int32_t amount);
    NLX_Status EndDrag();
    NLX_Status StopMotion();

    NLX_Status OnKeyDown(int virtualKey);
    NLX_Status OnKeyUp(int virtualKey);
    // A Qt key press or release: the virtual key (the keypad's plus and minus
    // apart), autorepeat ignored. True when it was a key the controller uses.
    bool OnKeyEvent(const QKeyEvent& event);
    NLX_Status RampSpeeds();

    NLX_Status MovePan(int32_t speed);
    NLX_Status MoveTilt(int32_t speed);
    NLX_Status MoveZoom(int32_t speed);
    NLX_Status StopPan();
    NLX_Status StopTilt();
    NLX_Status StopZoom();

    NLX_Status ApplyMotion(const NLX_MotionRequest& request);
    NLX_Status UpdateMotion(int32_t wheel, int32_t zoomSpeed);

    NLX_Camera* GetCamera() const { return m_device; }
    int32_t GetPointerX() const { return m_pointerX; }
    int32_t GetPointerY() const { return m_pointerY; }
    uint32_t GetFlags() const { return m_flags; }
    bool IsMenuMode() const { return m_menuMode != 0; }
    int32_t GetPanKeySpeed() const { return m_panKeySpeed; }
    int32_t GetTiltKeySpeed() const { return m_tiltKeySpeed; }
    int32_t GetZoomKeySpeed() const { return m_zoomKeySpeed; }

  private:
    int32_t DefaultZoomSpeed() const;
    // The axis's current command and the signed speed of its continuous move.
    int32_t AxisCommand(int32_t axis) const;
    int32_t AxisSpeed(int32_t axis) const;
    bool IsAxisBusy(int32_t axis) const;
    bool IsMovingContinuously() const;
    void ClampIntoArea(int32_t& x, int32_t& y) const;
    int32_t WheelTarget(int32_t wheel) const;

    NLX_Camera* m_device = nullptr;
    int32_t m_left = 0;
    int32_t m_top = 0;
    int32_t m_right = 0;
    int32_t m_bottom = 0;
    int32_t m_dragX = 0;
    int32_t m_dragY = 0;
    int32_t m_pointerX = -1;
    int32_t m_pointerY = -1;
    uint8_t m_menuMode = 0;
    int32_t m_panKeySpeed = 0;
    int32_t m_tiltKeySpeed = 0;
    int32_t m_zoomKeySpeed = 0;
    uint32_t m_flags = 0;
};
