#pragma once
// The Qt form of the UI services (core/UIServices.h): posted work runs on the
// Qt event loop of the GUI thread, message boxes go through ui::MessageBoxes,
// the clipboard is the application's, theme colours come from the palette
// and screens from QScreen; timers are ui::SetTimer's, popup menus come from
// the menu templates the program registers. Made on the GUI thread after the
// QApplication; it installs itself for its lifetime.

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <utility>

#include "core/UIServices.h"

class QObject;

namespace ui {

struct MenuTemplate;
class TimerForwarder;

class QtUIServices : public NLX_UIServices {
  public:
    QtUIServices();
    // Puts the previous services back. Work still queued is released unrun.
    ~QtUIServices() override;
    QtUIServices(const QtUIServices&) = delete;
    QtUIServices& operator=(const QtUIServices&) = delete;

    bool IsUIThread() const override;
    // The work waits in the services' own queue, in call order, and runs when
    // the GUI thread's loop next looks; work still queued when the services go
    // is dropped unrun.
    bool PostToUIThread(std::function<void()> work) override;
    int MessageBox(std::wstring_view text, std::wstring_view caption, uint32_t style) override;
    // Through ui::GetFileDialogs, with the overwrite prompt on a save.
    bool ChooseFile(bool save, std::wstring_view defaultExtension, std::wstring& path) override;
    bool GetClipboardText(std::wstring& text) override;
    bool SetClipboardText(std::wstring_view text) override;
    uint32_t GetThemeColor(int index) const override;
    // On another thread the list as last read on the GUI thread, which reads
    // it again soon after: a video thread never waits on a GUI thread that
    // may itself be waiting for that video thread to stop.
    std::vector<NLX_ScreenInfo> GetScreens() const override;

    // ui::SetTimer's timers, through one forwarder per target while it has
    // timers.
    bool StartTimer(NLX_UITimerTarget* target, uint32_t id, uint32_t milliseconds) override;
    bool StopTimer(NLX_UITimerTarget* target, uint32_t id) override;
    void StopTimers(NLX_UITimerTarget* target) override;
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
    // A program menu by resource id: its popups are the submenus. GUI thread.
    void SetMenu(int32_t menu, std::span<const MenuTemplate> rows);

    // For the tests: how many targets have a forwarder. GUI thread.
    size_t TimerTargetCount() const { return m_forwarders.size(); }

  private:
    friend class TimerForwarder;
    using TimerKey = std::pair<NLX_UITimerTarget*, uint32_t>;
    // The last call for a timer; the GUI thread makes the timer follow it.
    struct TimerRequest {
        uint64_t generation = 0;
        uint32_t milliseconds = 0;
        bool running = false;
    };

    // Runs the work on the GUI thread and waits for it.
    void RunOnUIThread(const std::function<void()>& work) const;
    // Runs the work on the GUI thread: at once there, queued elsewhere.
    void OnUIThread(std::function<void()> work);
    void RequestTimer(NLX_UITimerTarget* target, uint32_t id, uint32_t milliseconds, bool run);
    void ApplyTimer(NLX_UITimerTarget* target, uint32_t id);
    bool IsTimerCurrent(NLX_UITimerTarget* target, uint32_t id, uint64_t applied) const;
    void ApplyPointer();
    void ReadTheme();
    // GUI thread: the screens now, kept for the other threads.
    std::vector<NLX_ScreenInfo> ReadScreens() const;

    std::unique_ptr<QObject> m_receiver;  // the work queue, on the GUI thread
    std::atomic<bool> m_closed{false};
    mutable std::mutex m_lock;
    std::map<TimerKey, TimerRequest> m_timerRequests;  // under m_lock
    uint64_t m_timerGeneration = 0;                    // under m_lock
    int32_t m_pointerCount = 0;                        // under m_lock
    std::array<std::atomic<uint32_t>, 32> m_themeColors{};
    std::atomic<int32_t> m_dragDistance{4};
    mutable std::vector<NLX_ScreenInfo> m_screens;  // the last read, under m_lock
    mutable std::atomic<bool> m_screenReadQueued{false};
    // GUI thread only.
    std::map<NLX_UITimerTarget*, std::unique_ptr<TimerForwarder>> m_forwarders;
    bool m_pointerBlanked = false;
    std::map<int32_t, std::span<const MenuTemplate>> m_menus;
    std::unique_ptr<QObject> m_themeWatch;
    NLX_UIServices* m_previous;
};

}  // namespace ui
