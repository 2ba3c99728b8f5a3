#include "core/EventLoop.h"

#include "core/Clock.h"

NLX_EventLoop::NLX_EventLoop()
    : m_thread(std::this_thread::get_id()), m_previous(NLX_GetUIServices()) {
    NLX_SetUIServices(this);
}

NLX_EventLoop::~NLX_EventLoop() {
    NLX_SetUIServices(m_previous);
}

bool NLX_EventLoop::PostToUIThread(std::function<void()> work) {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_posted.push_back(std::move(work));
    m_cv.notify_all();
    return true;
}

int NLX_EventLoop::MessageBox(std::wstring_view, std::wstring_view, uint32_t) {
    return NLX_IDCANCEL;
}

bool NLX_EventLoop::GetClipboardText(std::wstring&) {
    return false;
}

bool NLX_EventLoop::SetClipboardText(std::wstring_view) {
    return false;
}

uint32_t NLX_EventLoop::GetThemeColor(int) const {
    return 0xFFC0C0C0u;
}

NLX_EventLoop::Next NLX_EventLoop::Take(int milliseconds, std::function<void()>& work) {
    bool quit = false;
    bool ready = NLX_WaitFor(m_mutex, m_cv, milliseconds, [&] {
        if (m_quit) {
            m_quit = false;  // one Quit ends one Run
            quit = true;
            return true;
        }
        if (m_posted.empty())
            return false;
        work = std::move(m_posted.front());
        m_posted.pop_front();
        return true;
    });
    if (!ready)
        return Next::TimeOut;
    return quit ? Next::Quit : Next::Work;
}

int NLX_EventLoop::RunPending() {
    int ran = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            if (m_posted.empty())
                return ran;
            work = std::move(m_posted.front());
            m_posted.pop_front();
        }
        work();
        ++ran;
    }
}

NLX_Status NLX_EventLoop::Run(int milliseconds) {
    return RunUntil([] { return false; }, milliseconds);
}

NLX_Status NLX_EventLoop::RunUntil(const std::function<bool()>& done, int milliseconds) {
    const bool limited = milliseconds >= 0;
    const uint64_t deadline =
        NLX_ClockMicroseconds() + static_cast<uint64_t>(limited ? milliseconds : 0) * 1000u;
    while (!done()) {
        int left = NLX_INFINITE;
        if (limited) {
            uint64_t now = NLX_ClockMicroseconds();
            left = now >= deadline ? 0 : static_cast<int>((deadline - now + 999) / 1000);
        }
        std::function<void()> work;
        switch (Take(left, work)) {
            case Next::Work:
                work();
                break;
            case Next::Quit:
                return NLX_STATUS_OK;
            case Next::TimeOut:
                return NLX_STATUS_TIME_OUT;
        }
    }
    return NLX_STATUS_OK;
}

void NLX_EventLoop::Quit() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_quit = true;
    m_cv.notify_all();
}
