#pragma once
// A small event loop that plays the user-interface thread for tests and tools
// without a GUI: it installs itself as the UI services, and posted work runs
// on the thread that created it, inside Run, RunUntil or RunPending.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "core/Lock.h"
#include "core/Status.h"
#include "core/UIServices.h"

class NLX_EventLoop : public NLX_UIServices {
  public:
    // The calling thread becomes the user-interface thread.
    NLX_EventLoop();
    // Puts the previous services back; work still queued is dropped.
    ~NLX_EventLoop() override;
    NLX_EventLoop(const NLX_EventLoop&) = delete;
    NLX_EventLoop& operator=(const NLX_EventLoop&) = delete;

    bool IsUIThread() const override { return std::this_thread::get_id() == m_thread; }
    bool PostToUIThread(std::function<void()> work) override;
    // Nobody can answer without a user interface: every box is cancelled.
    int MessageBox(std::wstring_view text, std::wstring_view caption, uint32_t style) override;
    bool GetClipboardText(std::wstring& text) override;
    bool SetClipboardText(std::wstring_view text) override;
    uint32_t GetThemeColor(int index) const override;

    // Runs the work posted so far; returns how much ran.
    int RunPending();
    // Runs posted work until Quit (0) or until the time passes (203). A Quit
    // made while no Run is under way ends the next one.
    NLX_Status Run(int milliseconds = NLX_INFINITE);
    // Runs posted work until done() holds, checked before the first and after
    // each piece of work: 0, or 203 when the time passes first.
    NLX_Status RunUntil(const std::function<bool()>& done, int milliseconds);
    // Makes Run return; callable from any thread.
    void Quit();

  private:
    enum class Next { Work, Quit, TimeOut };
    // Takes the next piece of work, waiting up to the time.
    Next Take(int milliseconds, std::function<void()>& work);

    std::thread::id m_thread;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_posted;
    bool m_quit = false;
    NLX_UIServices* m_previous;
};
