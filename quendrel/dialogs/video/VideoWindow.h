#pragma once
// The video window of the video panel: the panel's scene draws the live
// video into it, and its input edits the overlay objects (edit mode) or pans,
// tilts and zooms the device through its own PTZ controller (PTZ mode). It
// can move the picture into a frameless window over one whole monitor, which
// always runs in PTZ mode and gives the scene its edit mode back when it
// closes.
//
// Everything here runs on the GUI thread; the pipeline's threads reach the
// windows only through the scene's host (timers, repaints) and the widget's
// queued presents. Whoever draws into the window stops before it goes: full
// screen left, the pipeline stopped and the scene detached (SetScene(null)).

#include <cstdint>
#include <memory>
#include <string>

#include "quendrel/shell/PanTiltZoomController.h"
#include "video-pipeline/VideoHostWindow.h"

class NLX_Camera;
class NLX_VideoSceneEdit;
class NLX_VideoWindow;
class QMenu;
class QWidget;
struct NLX_MonitorRecord;

namespace ui {
class MenuOwner;
class VideoHostWidget;
class Window;
}  // namespace ui

inline constexpr int NLX_IDC_VIDEO_WINDOW = 1046;
inline constexpr int32_t NLX_IDR_FULLSCREEN_MENU = 566;
inline constexpr uint32_t NLX_VIDEO_TIMER_KEY_REPEAT = 5;
inline constexpr uint32_t NLX_VIDEO_KEY_REPEAT_MS = 1000;

// The monitor the window lies on, or is nearest to; false without screens.
bool NLX_MonitorOfWindow(const QWidget* window, NLX_MonitorRecord& record);

// The scene's flag word of the host's key flags.
uint32_t NLX_SceneKeyFlags(uint32_t hostKeys);

// The PTZ-mode input shared by both windows: the scene's zoom strip, box
// zoom with Ctrl, a pan/tilt drag otherwise. Flags are the scene's.
struct NLX_VideoInputRouter {
    ui::VideoHostWidget* window = nullptr;
    NLX_PanTiltZoomController* controller = nullptr;
    NLX_VideoSceneEdit* scene = nullptr;

    void ButtonDown(uint32_t flags, int32_t x, int32_t y);
    void ButtonUp(uint32_t flags, int32_t x, int32_t y);
    void MouseMove(uint32_t flags, int32_t x, int32_t y);
    void ZoomFromControl();
    // Screen coordinates; (-1, -1) opens it near the window's top left.
    void ShowFullScreenMenu(int32_t x, int32_t y, ui::MenuOwner& owner);
};

// Fills popup 0 of menu 566: the monitors, the device's streams and label
// targets, the motor-power item in developer mode.
void NLX_FillFullScreenMenu(QMenu& popup, NLX_Camera* device);

class NLX_VideoWindowFullScreen : public NLX_VideoHostWindow {
  public:
    NLX_VideoWindowFullScreen(NLX_PanTiltZoomController* controller, NLX_VideoWindow* owner);
    ~NLX_VideoWindowFullScreen() override;

    // A null monitor: the one nearest the main window. 105 when the window
    // cannot be made.
    virtual NLX_Status Create(const NLX_MonitorRecord* monitor);
    virtual void Destroy();
    virtual NLX_Status Attach(NLX_VideoDevice* device, NLX_VideoSceneEdit* scene);
    virtual void Detach();

    // The window exists and is this host's.
    bool IsWindow() const;
    ui::VideoHostWidget* GetWidget() const { return m_widget.get(); }

  protected:
    void OnSize(NLX_WindowHandle window, int32_t sizeType, int32_t width, int32_t height) override;
    void OnMouseMove(NLX_WindowHandle, int32_t x, int32_t y, uint32_t keys) override;
    void OnMouseWheel(NLX_WindowHandle, int32_t, int32_t, int32_t delta, uint32_t) override;
    void OnLButtonDown(NLX_WindowHandle window, bool, int32_t x, int32_t y, uint32_t keys) override;
    void OnLButtonUp(NLX_WindowHandle, int32_t x, int32_t y, uint32_t keys) override;
    void OnLButtonDblClk(NLX_WindowHandle, bool, int32_t, int32_t, uint32_t) override;
    void OnKeyDown(NLX_WindowHandle, uint32_t key, bool, uint32_t, uint32_t) override;
    void OnKeyUp(NLX_WindowHandle, uint32_t key, bool, uint32_t, uint32_t) override;
    void OnTimer(NLX_WindowHandle window, uint32_t timerId) override;
    void OnKillFocus(NLX_WindowHandle, NLX_WindowHandle) override;
    void OnClose(NLX_WindowHandle) override;
    void OnCancelMode(NLX_WindowHandle) override;
    void OnContextMenu(NLX_WindowHandle, NLX_WindowHandle, int32_t x, int32_t y) override;

  private:
    void StopKeyRepeat();
    void LeaveFullScreen();
    void Release();

    NLX_PanTiltZoomController* m_controller;  // the owner's
    NLX_VideoWindow* m_owner;
    bool m_savedEditMode = false;
    bool m_keyRepeat = false;
    bool m_captured = false;
    NLX_VideoInputRouter m_router;
    std::unique_ptr<ui::VideoHostWidget> m_widget;
};

class NLX_VideoWindow : public NLX_VideoHostWindow {
  public:
    static constexpr int32_t kZoomStripWidth = 32;
    static constexpr int32_t kMaxBackBuffer = 4096;
    static constexpr int32_t kZoomRange = 100;

    // Its widget becomes the panel's control 1046 and goes with this window,
    // which the panel outlives (a member of the panel's class goes first).
    explicit NLX_VideoWindow(ui::Window& panel);
    // A scene or device still bound is an owner's fault: logged, then
    // detached.
    ~NLX_VideoWindow() override;

    ui::VideoHostWidget& GetWidget() const { return *m_widget; }
    ui::Window& GetPanel() const { return m_panel; }
    NLX_PanTiltZoomController& GetController() { return m_controller; }
    NLX_VideoSceneEdit* GetEditScene() const { return m_editScene; }

    // Binds the scene (its camera drives the controller) and the device;
    // each may be null.
    void SetScene(NLX_VideoSceneEdit* scene, NLX_VideoDevice* device, NLX_Camera* camera);
    // A null monitor: the named one, else the one nearest the main window.
    void EnterFullScreen(const NLX_MonitorRecord* monitor);
    void LeaveFullScreen();
    // The caller holds GetLock().
    void SetFullScreen(bool on, const NLX_MonitorRecord* monitor);
    bool IsFullScreen();
    NLX_VideoWindowFullScreen* GetFullScreenWindow() const { return m_fullScreen.get(); }
    // False without a full-screen window.
    bool GetFullScreenMonitor(NLX_MonitorRecord& monitor);
    void SetFullScreenMonitorName(const std::wstring& name) { m_monitorName = name; }
    void RefreshZoomSpeedDefault() { m_controller.RefreshZoomSpeed(); }
    void OnPtzModeEntered();
    // Zooms 300 log units for every whole notch of 120 the wheel has turned.
    void HandleWheel(int32_t delta);
    NLX_Lock& GetLock() { return m_lock; }

    // The zoom strip: 32 pixels at the right edge of the video, over its
    // middle third.
    void PlaceZoomControl();
    void Resize(int32_t width, int32_t height);
    // The string the window shows in place of video, 0 while it renders.
    int32_t GetTextId() const;
    // The main frame, or the panel's top-level window.
    QWidget* GetMainWindow() const;

    // The scene's host: the full-screen window renders while it exists.
    void Paint() override;

  protected:
    void OnPaint(NLX_WindowHandle) override;
    void OnSize(NLX_WindowHandle, int32_t, int32_t width, int32_t height) override;
    void OnMouseMove(NLX_WindowHandle, int32_t x, int32_t y, uint32_t keys) override;
    void OnMouseWheel(NLX_WindowHandle, int32_t, int32_t, int32_t delta, uint32_t) override;
    void OnLButtonDown(NLX_WindowHandle window, bool, int32_t x, int32_t y, uint32_t keys) override;
    void OnLButtonUp(NLX_WindowHandle, int32_t x, int32_t y, uint32_t keys) override;
    void OnLButtonDblClk(NLX_WindowHandle, bool, int32_t x, int32_t y, uint32_t keys) override;
    void OnRButtonDown(NLX_WindowHandle window, bool, int32_t x, int32_t y, uint32_t keys) override;
    void OnRButtonUp(NLX_WindowHandle, int32_t x, int32_t y, uint32_t keys) override;
    void OnRButtonDblClk(NLX_WindowHandle, bool, int32_t x, int32_t y, uint32_t keys) override;
    void OnMButtonDown(NLX_WindowHandle window, bool, int32_t x, int32_t y, uint32_t keys) override;
    void OnMButtonUp(NLX_WindowHandle, int32_t x, int32_t y, uint32_t keys) override;
    void OnMButtonDblClk(NLX_WindowHandle, bool, int32_t x, int32_t y, uint32_t keys) override;
    void OnContextMenu(NLX_WindowHandle, NLX_WindowHandle, int32_t x, int32_t y) override;
    void OnKeyDown(NLX_WindowHandle, uint32_t key, bool, uint32_t, uint32_t) override;
    void OnKeyUp(NLX_WindowHandle, uint32_t key, bool, uint32_t, uint32_t) override;
    void OnTimer(NLX_WindowHandle window, uint32_t timerId) override;
    void OnKillFocus(NLX_WindowHandle, NLX_WindowHandle) override;
    void OnCancelMode(NLX_WindowHandle) override;

  private:
    bool HasFullScreenWindow() const;
    // A scene shown here, not in full screen.
    bool HasLiveScene() const;
    void ButtonDown(int32_t button, uint32_t keys, int32_t x, int32_t y);
    void ButtonUp(int32_t button, uint32_t keys, int32_t x, int32_t y);
    void DoubleClick(int32_t button, uint32_t keys, int32_t x, int32_t y);
    void Capture();
    void ReleaseCapture();
    void StopKeyRepeat();
    void DeleteStaleFullScreen();
    void ToggleFullScreen();
    bool ChooseMonitor(NLX_MonitorRecord& monitor) const;
    void Repaint();

    ui::Window& m_panel;
    NLX_VideoSceneEdit* m_editScene = nullptr;
    NLX_Camera* m_camera = nullptr;
    NLX_PanTiltZoomController m_controller;
    std::unique_ptr<NLX_VideoWindowFullScreen> m_fullScreen;
    std::wstring m_monitorName;
    bool m_keyRepeat = false;
    bool m_captured = false;
    // Wheel units not yet zoomed: fine wheels send a notch in parts.
    int32_t m_wheelRest = 0;
    NLX_VideoInputRouter m_router;
    ui::VideoHostWidget* m_widget;  // owned by the panel
};
