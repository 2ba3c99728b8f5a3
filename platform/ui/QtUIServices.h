#pragma once
// The Qt form of the UI services (core/UIServices.h): posted work runs on the
// Qt event loop of the GUI thread, message boxes go through ui::MessageBoxes,
// the clipboard is the application's, theme colours come from the palette
// and screens from QScreen; timers are ui::SetTimer's, popup menus come from
// the menu templates the program registers. Made on the GUI thread after the
// QApplication; it installs itself for its lifetime.

#include <atomic>
#include <map>
#include <memory>
#include <span>

#include "core/UIServices.h"

class QObject;

namespace ui {

struct MenuTemplate;
class TimerTarget;

class QtUIServices : public NLX_UIServices {
  public:
    QtUIServices();
    // Puts the previous services back. Work still queued is released unrun.
    ~QtUIServices() override;
    QtUIServices(const QtUIServices&) = delete;
    QtUIServices& operator=(const QtUIServices&) = delete;

    bool IsUIThread() const override;
    // Thread-safe. The work travels in a posted event that owns it: dropped
    // with the event when it is never delivered.
    bool PostToUIThread(std::function<void()> work) override;
    // From another thread the call waits for the GUI thread to answer.
    int MessageBox(std::wstring_view text, std::wstring_view caption, uint32_t style) override;
    bool GetClipboardText(std::wstring& text) override;
    bool SetClipboardText(std::wstring_view text) override;
    uint32_t GetThemeColor(int index) const override;
    std::vector<NLX_ScreenInfo> GetScreens() const override;

    // GUI thread only, as the timers and windows themselves.
    bool StartTimer(NLX_UITimerTarget* target, uint32_t id, uint32_t milliseconds) override;
    bool StopTimer(NLX_UITimerTarget* target, uint32_t id) override;
    // The pointer is blanked over the whole application while the count is
    // negative.
    int32_t ShowPointer(bool show) override;
    NLX_ScreenPoint GetPointerPosition() const override;
    void GetDragDistance(int32_t& x, int32_t& y) const override;
    // The window is a widget's (the video host widget's, for one).
    bool HasFocus(NLX_RenderWindow* window) const override;
    void SetFocus(NLX_RenderWindow* window) override;
    // The commands go to the owner when it is a ui::MenuOwner.
    bool TrackPopupMenu(int32_t menu, int32_t submenu, NLX_ScreenPoint point,
                        NLX_RenderWindow* owner) override;
    // A program menu by resource id: its popups are the submenus.
    void SetMenu(int32_t menu, std::span<const MenuTemplate> rows);

  private:
    // Runs the work on the GUI thread and waits for it.
    void RunOnUIThread(const std::function<void()>& work);

    std::unique_ptr<QObject> m_receiver;
    std::atomic<bool> m_closed{false};
    std::map<NLX_UITimerTarget*, std::unique_ptr<TimerTarget>> m_timerTargets;
    int32_t m_pointerCount = 0;
    std::map<int32_t, std::span<const MenuTemplate>> m_menus;
    NLX_UIServices* m_previous;
};

}  // namespace ui
