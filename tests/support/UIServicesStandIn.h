#pragma once
// A user-interface stand-in for tests: records message boxes and answers them
// with a set reply, keeps a clipboard, and runs posted work on the thread
// that calls RunPosted (the test's own "user-interface thread"). Timers run
// on the framework clock when the test calls FireDueTimers; the pointer, the
// drag distance, the focus and popup menus are the test's to set and read.

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/UIServices.h"

namespace nlx_test {

struct ShownPopupMenu {
    int32_t menu;
    int32_t submenu;
    NLX_ScreenPoint point;
    NLX_RenderWindow* owner;
};

struct ShownMessageBox {
    std::wstring text;
    std::wstring caption;
    uint32_t style;
    bool onUIThread = false;
};

struct ShownFilePrompt {
    bool save;
    std::wstring defaultExtension;
    bool onUIThread;
};

class UIServicesStandIn : public NLX_UIServices {
  public:
    UIServicesStandIn();
    ~UIServicesStandIn() override;

    bool IsUIThread() const override { return std::this_thread::get_id() == m_uiThread; }
    bool PostToUIThread(std::function<void()> work) override;
    int MessageBox(std::wstring_view text, std::wstring_view caption, uint32_t style) override;
    // Answers with the set path; an empty one cancels.
    bool ChooseFile(bool save, std::wstring_view defaultExtension, std::wstring& path) override;
    bool GetClipboardText(std::wstring& text) override;
    bool SetClipboardText(std::wstring_view text) override;
    uint32_t GetThemeColor(int index) const override;
    std::vector<NLX_ScreenInfo> GetScreens() const override;

    // Runs what was posted so far; returns how many ran.
    int RunPosted();
    // How much posted work waits.
    size_t PostedCount() const;
    void SetAnswer(int answer) { m_answer = answer; }
    std::vector<ShownMessageBox> Shown() const;
    void SetFileAnswer(std::wstring path);
    std::vector<ShownFilePrompt> FilePrompts() const;
    // One 1920 x 1080 screen until a test sets its own list.
    void SetScreens(std::vector<NLX_ScreenInfo> screens);
    // A theme colour (0xAABBGGRR) in place of the grey ramp.
    void SetThemeColor(int index, uint32_t color);

    bool StartTimer(NLX_UITimerTarget* target, uint32_t id, uint32_t milliseconds) override;
    bool StopTimer(NLX_UITimerTarget* target, uint32_t id) override;
    void StopTimers(NLX_UITimerTarget* target) override;
    // Fires each timer that is due on the framework clock once (its next
    // period counts from now); returns how many fired.
    int FireDueTimers();
    bool HasTimer(const NLX_UITimerTarget* target, uint32_t id) const;
    // The period in milliseconds, 0 without that timer.
    uint32_t TimerPeriod(const NLX_UITimerTarget* target, uint32_t id) const;
    int TimerCount() const;

    int32_t ShowPointer(bool show) override;
    int32_t PointerCount() const { return m_pointerCount; }
    NLX_ScreenPoint GetPointerPosition() const override { return m_pointer; }
    void SetPointerPosition(NLX_ScreenPoint point) { m_pointer = point; }
    void GetDragDistance(int32_t& x, int32_t& y) const override;
    void SetDragDistance(int32_t x, int32_t y);

    bool HasFocus(NLX_RenderWindow* window) const override {
        return window != nullptr && window == m_focus;
    }
    void SetFocus(NLX_RenderWindow* window) override { m_focus = window; }
    NLX_RenderWindow* Focus() const { return m_focus; }

    bool TrackPopupMenu(int32_t menu, int32_t submenu, NLX_ScreenPoint point,
                        NLX_RenderWindow* owner) override;
    const std::vector<ShownPopupMenu>& PopupMenus() const { return m_menus; }

  private:
    std::thread::id m_uiThread;
    mutable std::mutex m_lock;
    std::deque<std::function<void()>> m_posted;
    std::vector<ShownMessageBox> m_shown;
    std::vector<ShownFilePrompt> m_filePrompts;
    std::wstring m_fileAnswer;
    std::wstring m_clipboard;
    bool m_hasClipboard = false;
    int m_answer = NLX_IDOK;
    std::vector<NLX_ScreenInfo> m_screens;
    std::map<int, uint32_t> m_themeColors;
    struct Timer {
        NLX_UITimerTarget* target;
        uint32_t id;
        uint32_t period;
        uint64_t due;  // microseconds of the framework clock
    };
    std::vector<Timer> m_timers;
    int32_t m_pointerCount = 0;
    NLX_ScreenPoint m_pointer;
    int32_t m_dragX = 4;
    int32_t m_dragY = 4;
    NLX_RenderWindow* m_focus = nullptr;
    std::vector<ShownPopupMenu> m_menus;
    NLX_UIServices* m_previous;
};

}  // namespace nlx_test
