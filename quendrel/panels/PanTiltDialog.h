#pragma once
// The "Pan/Tilt Joystick" panel: a square pad that moves the open device by
// dragging and zooms it by the wheel, a cross of nudge buttons around the
// on-screen menu's select button, the zoom buttons and the check box that
// shows the device's on-screen menu. While the menu is navigated, the arrows,
// the select button and zoom-tele drive the menu instead of the camera.

#include <QImage>
#include <array>
#include <cstdint>

#include "platform/ui/Statics.h"
#include "platform/ui/Timers.h"
#include "quendrel/shell/PanTiltZoomController.h"
#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_Camera;

// The drag pad: pointer and wheel input go to its controller, which measures
// them in the pad's client area; it draws the centre cross, the drag point
// and the wheel's icon.
class NLX_PanTiltWindow : public ui::StaticText, public ui::TimerTarget {
  public:
    static constexpr uintptr_t kIconTimer = 1;
    static constexpr uint32_t kIconTimeMs = 500;
    static constexpr int kNoIcon = -1;
    static constexpr int kZoomWideIcon = 0;
    static constexpr int kZoomTeleIcon = 1;

    NLX_PanTiltWindow(ui::Window* owner, int id, QWidget* parent);
    ~NLX_PanTiltWindow() override;

    void SetCamera(NLX_Camera* device);
    bool IsMenuMode() const { return m_controller.IsMenuMode(); }
    void SetMenuMode(bool on, bool repaint);
    void StopMotion();
    void SetArea(const QRect& area);

    int GetWheelIcon() const { return m_icon; }
    const NLX_PanTiltZoomController& GetController() const { return m_controller; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void OnTimerDue(uintptr_t id) override;

  private:
    bool HasDragPoint() const { return m_controller.GetPointerX() != -1; }

    std::array<QImage, 2> m_images;  // zoom wide, zoom tele
    int m_icon = kNoIcon;
    NLX_Camera* m_device = nullptr;
    NLX_PanTiltZoomController m_controller;
    bool m_captured = false;
};

class NLX_PanTiltDialog : public NLX_ModelViewDialog {
  public:
    static constexpr int kPad = 1010;
    static constexpr int kZoomTele = 1028;
    static constexpr int kZoomWide = 1029;
    static constexpr int kNudgeLeft = 1237;
    static constexpr int kNudgeRight = 1238;
    static constexpr int kNudgeUp = 1239;
    static constexpr int kNudgeDown = 1240;
    static constexpr int kMenuSelect = 1120;
    static constexpr int kMenuShown = 1241;

    explicit NLX_PanTiltDialog(QWidget* parent = nullptr);

    NLX_PanTiltWindow* GetPad() const;

    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;
    void GetMaximumSize(int& width, int& height) override;

    void UpdateControls(NLX_Camera* device);

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    NLX_Camera* Device() const;
    void ShowMenuState(int32_t state);
    void Nudge(NLX_Camera& device, int id);
};
