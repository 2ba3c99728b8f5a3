#pragma once
// The window family of the UI layer: a widget whose controls are found by id,
// which hears their notifications (OnCommand, OnNotify), owns timers by id,
// takes application messages, F1 help requests, context-menu requests and
// on-demand tool-tip texts.

#include <QWidget>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Notify.h"
#include "platform/ui/Timers.h"

namespace ui {

// WM_APP: the first private message number.
inline constexpr uint32_t kAppMessage = 0x8000;

// What F1 asks help for: a control (context type 1) or a menu item (2).
struct HelpRequest {
    static constexpr int kControl = 1;
    static constexpr int kMenuItem = 2;
    int contextType = kControl;
    int id = 0;
};

class Window : public QWidget, public TimerTarget {
  public:
    explicit Window(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~Window() override;

    // The control takes the id; the window's controls keep the order of
    // registration (their tab order once the dialog is laid out).
    void AddControl(int id, QWidget* control);
    QWidget* GetControl(int id) const;
    template <class T>
    T* Control(int id) const {
        return dynamic_cast<T*>(GetControl(id));
    }
    // The id of one of the window's controls, or 0.
    static int ControlId(const QWidget* control);
    const std::vector<QWidget*>& Controls() const { return m_controls; }

    bool EnableControl(int id, bool enable = true);
    bool IsControlEnabled(int id) const;
    bool ShowControl(int id, bool show = true);
    bool IsControlVisible(int id) const;
    // In this window's client coordinates.
    bool MoveControl(int id, const QRect& rect);
    QRect ControlRect(int id) const;
    void RepaintControl(int id);
    bool FocusControl(int id);
    // The id of the control that has the focus, or 0.
    int FocusedControl() const;
    // The next (or previous) control in tab order that is enabled and
    // visible, wrapping around; 0 when there is none.
    int NextControl(int id, bool previous = false) const;
    void SetControlText(int id, std::wstring_view text);
    std::wstring GetControlText(int id) const;

    QRect ClientRect() const { return rect(); }
    // The frame's rectangle in screen coordinates.
    QRect WindowRect() const;

    void SetTimer(uintptr_t id, uint32_t milliseconds) { ui::SetTimer(this, id, milliseconds); }
    bool KillTimer(uintptr_t id) { return ui::KillTimer(this, id); }

    // Delivered after the handler that posts it returns.
    void PostAppMessage(uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0);
    // Calls the handler now and returns its answer.
    intptr_t SendAppMessage(uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0);

    // What controls call: true when the window handled the command.
    bool Command(int id, int code);
    intptr_t Notify(int id, int code, NotifyRecord& record);
    intptr_t Notify(int id, int code);

    // Tool tips: a shown tip of a control fetches its text again, or goes.
    void UpdateToolTip();
    void HideToolTip();

  protected:
    // A command that OnCommand left goes to DefaultCommand (a dialog's OK
    // and Cancel).
    virtual bool OnCommand(int id, int code);
    virtual bool DefaultCommand(int id, int code);
    virtual intptr_t OnNotify(int id, int code, NotifyRecord& record);
    virtual void OnTimer(uintptr_t id);
    virtual intptr_t OnAppMessage(uint32_t message, intptr_t wParam, intptr_t lParam);
    // F1: true when handled.
    virtual bool OnHelp(const HelpRequest& request);
    // At the pointer in screen coordinates, or (-1, -1) from the keyboard.
    virtual void OnContextMenu(QWidget* over, QPoint screenPoint);
    // The tip of a control (plain text, never markup); false for none.
    virtual bool OnToolTipText(int id, std::wstring& text);

    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    void OnTimerDue(uintptr_t id) override { OnTimer(id); }
    bool ShowToolTip(QWidget* control, QPoint screenPoint);

    std::vector<QWidget*> m_controls;
    QWidget* m_tipControl = nullptr;  // the control whose tip shows
    QPoint m_tipPoint;
};

}  // namespace ui
