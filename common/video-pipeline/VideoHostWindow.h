#pragma once
// The host of a video scene in a window: the window's messages arrive as the
// Handle... calls (from the window's widget, on the window's thread) and
// reach the virtual operations below; painting renders the scene with the
// video device; timer 2 is the scene's element timer, timer 1 hides the
// mouse pointer over the focused window after 2 s without input, and timer 3
// paces the paints while the device cannot render. Derived
// windows override the input operations; the base only takes the focus on a
// button press.
//
// Timers, the pointer and the focus go through the UI services.

#include <atomic>
#include <cstdint>

#include "core/Color.h"
#include "core/Lock.h"
#include "core/UIServices.h"
#include "video-pipeline/VideoScene.h"

// Mouse-key flags of the mouse operations, as the system gives them.
inline constexpr uint32_t NLX_MK_LBUTTON = 0x01;
inline constexpr uint32_t NLX_MK_RBUTTON = 0x02;
inline constexpr uint32_t NLX_MK_SHIFT = 0x04;
inline constexpr uint32_t NLX_MK_CONTROL = 0x08;
inline constexpr uint32_t NLX_MK_MBUTTON = 0x10;

// The host's timers.
inline constexpr uint32_t NLX_HOST_TIMER_POINTER = 1;
inline constexpr uint32_t NLX_HOST_TIMER_ELEMENT = 2;
inline constexpr uint32_t NLX_HOST_TIMER_RENDER = 3;

enum class NLX_HostMouse {
    Move,
    LButtonDown,
    LButtonUp,
    LButtonDblClk,
    RButtonDown,
    RButtonUp,
    RButtonDblClk,
    MButtonDown,
    MButtonUp,
    MButtonDblClk,
    Wheel,
};

// One mouse message: client coordinates, the key flags, and where the
// pointer was on the desktop when it came.
struct NLX_HostMouseMessage {
    NLX_HostMouse kind = NLX_HostMouse::Move;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t keys = 0;
    int32_t wheelDelta = 0;
    NLX_ScreenPoint position;
};

class NLX_VideoHostWindow : public NLX_UITimerTarget {
  public:
    static constexpr uint32_t kPointerTimeoutMs = 2000;
    static constexpr uint32_t kBeginRenderPauseMs = 100;

    NLX_VideoHostWindow();
    // Stops the host's timers and shows a hidden pointer.
    ~NLX_VideoHostWindow() override;
    NLX_VideoHostWindow(const NLX_VideoHostWindow&) = delete;
    NLX_VideoHostWindow& operator=(const NLX_VideoHostWindow&) = delete;

    // The owner's set-up: the window, then the device (with the client size
    // as its back-buffer size) and the scene, attached to GetHost. A window
    // that goes sets null: this waits for a paint drawing into it and for the
    // scene's calls that reach it, and later ones find no window.
    void SetWindow(NLX_WindowHandle window);
    void SetDevice(NLX_VideoDevice* device) { m_device = device; }
    void SetScene(NLX_VideoScene* scene) { m_scene = scene; }
    NLX_VideoDevice* GetDevice() const { return m_device; }
    NLX_VideoScene* GetScene() const { return m_scene; }
    NLX_VideoSceneWindowHost& GetHost() { return m_host; }

    // The window's messages, in the order of its procedure: pointer
    // handling first, then the operation.
    void HandleMouse(const NLX_HostMouseMessage& message);
    // An Alt combination: it reaches no key operation.
    void HandleSystemKey();
    void HandleKey(bool down, uint32_t virtualKey, uint32_t repeatCount, uint32_t keyFlags);
    void HandleSize(int32_t width, int32_t height);
    void HandleKillFocus(NLX_WindowHandle gaining);
    // The area to repaint is not empty.
    void HandlePaint();
    bool HandleEraseBackground();
    void HandleClose();
    // The window lost the mouse (a grab taken elsewhere).
    void HandleCancelMode();
    // Desktop coordinates; (-1, -1) from the keyboard.
    void HandleContextMenu(NLX_WindowHandle under, int32_t x, int32_t y);
    void HandleTimer(uint32_t timerId);
    void OnUITimer(uint32_t id) override { HandleTimer(id); }

    // For the scene, through the host interface.
    NLX_WindowHandle GetWindow() { return m_window; }
    // The id is always the element timer's; a running one restarts with the
    // new period.
    virtual void StartTimer(int32_t& timerId, uint32_t milliseconds);
    virtual void StopTimer(int32_t timerId);
    virtual void Paint();

    bool IsPointerShown() const { return m_pointerShown; }
    // A failed BeginRender: paints do nothing until timer 3 repaints.
    bool IsRenderPaused() const { return m_renderPaused; }
    void SetPointerAutoHide(bool autoHide) { m_pointerAutoHide = autoHide; }
    // The window whose focus and area the pointer hiding judges, where the
    // host's window only draws for another that shows its pictures; null:
    // the host's window. Set and read on the window's thread.
    void SetPointerWindow(NLX_WindowHandle window) { m_pointerWindow = window; }
    const NLX_ScreenPoint& GetHidePosition() const { return m_hidePosition; }
    void SetBackgroundColor(NLX_Color color) { m_background = color; }

  protected:
    virtual void OnPaint(NLX_WindowHandle) { Paint(); }
    virtual bool OnEraseBackground(NLX_WindowHandle) { return true; }
    virtual void OnSize(NLX_WindowHandle window, int32_t sizeType, int32_t width, int32_t height);
    virtual void OnMouseMove(NLX_WindowHandle, int32_t, int32_t, uint32_t) {}
    virtual void OnMouseWheel(NLX_WindowHandle, int32_t, int32_t, int32_t, uint32_t) {}
    virtual void OnLButtonDown(NLX_WindowHandle window, bool, int32_t, int32_t, uint32_t);
    virtual void OnLButtonUp(NLX_WindowHandle, int32_t, int32_t, uint32_t) {}
    virtual void OnLButtonDblClk(NLX_WindowHandle, bool, int32_t, int32_t, uint32_t) {}
    virtual void OnRButtonDown(NLX_WindowHandle window, bool, int32_t, int32_t, uint32_t);
    virtual void OnRButtonUp(NLX_WindowHandle, int32_t, int32_t, uint32_t) {}
    virtual void OnRButtonDblClk(NLX_WindowHandle, bool, int32_t, int32_t, uint32_t) {}
    virtual void OnMButtonDown(NLX_WindowHandle window, bool, int32_t, int32_t, uint32_t);
    virtual void OnMButtonUp(NLX_WindowHandle, int32_t, int32_t, uint32_t) {}
    virtual void OnMButtonDblClk(NLX_WindowHandle, bool, int32_t, int32_t, uint32_t) {}
    virtual void OnContextMenu(NLX_WindowHandle, NLX_WindowHandle, int32_t, int32_t) {}
    virtual void OnKeyDown(NLX_WindowHandle, uint32_t, bool, uint32_t, uint32_t) {}
    virtual void OnKeyUp(NLX_WindowHandle, uint32_t, bool, uint32_t, uint32_t) {}
    virtual void OnTimer(NLX_WindowHandle window, uint32_t timerId);
    virtual void OnKillFocus(NLX_WindowHandle, NLX_WindowHandle) {}
    virtual void OnClose(NLX_WindowHandle) {}
    virtual void OnCancelMode(NLX_WindowHandle) {}
    void ShowPointer();

    NLX_WindowHandle m_window = nullptr;
    NLX_VideoDevice* m_device = nullptr;
    NLX_Lock m_lock;        // for derived windows; the base does not take it
    NLX_Lock m_windowLock;  // held by the paint and by a change of window
    NLX_VideoScene* m_scene = nullptr;

  private:
    void TrackPointer(const NLX_HostMouseMessage& message);
    void OnPointerTimer();
    void FocusWindow();
    void OnRenderTimer();

    NLX_VideoSceneWindowHostForwarderT<NLX_VideoHostWindow> m_host;
    NLX_WindowHandle m_pointerWindow = nullptr;
    bool m_pointerAutoHide = true;
    bool m_pointerShown = true;
    NLX_ScreenPoint m_hidePosition;
    NLX_Color m_background;
    std::atomic<bool> m_renderPaused{false};
};
