#pragma once
// A user-interface stand-in for tests: records message boxes and answers them
// with a set reply, keeps a clipboard, and runs posted work on the thread
// that calls RunPosted (the test's own "user-interface thread").

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/UIServices.h"

namespace nlx_test {

struct ShownMessageBox {
    std::wstring text;
    std::wstring caption;
    uint32_t style;
};

class UIServicesStandIn : public NLX_UIServices {
  public:
    UIServicesStandIn();
    ~UIServicesStandIn() override;

    bool IsUIThread() const override { return std::this_thread::get_id() == m_uiThread; }
    bool PostToUIThread(std::function<void()> work) override;
    int MessageBox(std::wstring_view text, std::wstring_view caption, uint32_t style) override;
    bool GetClipboardText(std::wstring& text) override;
    bool SetClipboardText(std::wstring_view text) override;
    uint32_t GetThemeColor(int index) const override;
    std::vector<NLX_ScreenInfo> GetScreens() const override;

    // Runs what was posted so far; returns how many ran.
    int RunPosted();
    void SetAnswer(int answer) { m_answer = answer; }
    std::vector<ShownMessageBox> Shown() const;
    // One 1920 x 1080 screen until a test sets its own list.
    void SetScreens(std::vector<NLX_ScreenInfo> screens);

  private:
    std::thread::id m_uiThread;
    mutable std::mutex m_lock;
    std::deque<std::function<void()>> m_posted;
    std::vector<ShownMessageBox> m_shown;
    std::wstring m_clipboard;
    bool m_hasClipboard = false;
    int m_answer = NLX_IDOK;
    std::vector<NLX_ScreenInfo> m_screens;
    NLX_UIServices* m_previous;
};

}  // namespace nlx_test
