/*
 * Answers the program's UI requests from memory, so a test needs no window system. While the
 * object lives it is the registered UI services: calls for message boxes, file choices and menus
 * are recorded and answered at once with values held here. Posted work and timers only wait in
 * lists until the test calls RunPosted or FireDueTimers, which run them on the calling thread. One
 * mutex guards the lists that other threads may reach, and it is released before any posted work
 * or timer handler runs, since those may call back in.
 */
#include "support/UIServicesStandIn.h"

#include <algorithm>

#include "core/Clock.h"

namespace nlx_test {

// The constructing thread is stored as the UI thread. The services registered before are read
// before this object replaces them, and the destructor puts them back, so nested objects must be
// destroyed in reverse order of creation.
UIServicesStandIn::UIServicesStandIn()
    : m_uiThread(std::this_thread::get_id()), m_previous(NLX_GetUIServices()) {
    NLX_ScreenInfo screen;
    screen.name = L"TEST-1";
    screen.width = 1920;
    screen.height = 1080;
    screen.refreshRate = 60;
    screen.workArea = screen.Rect();
    screen.primary = true;
    m_screens.push_back(screen);
    NLX_SetUIServices(this);
}

UIServicesStandIn::~UIServicesStandIn() {
    NLX_SetUIServices(m_previous);
}

bool UIServicesStandIn::PostToUIThread(std::function<void()> work) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_posted.push_back(std::move(work));
    return true;
}

size_t UIServicesStandIn::PostedCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_posted.size();
}

int UIServicesStandIn::MessageBox(std::wstring_view text, std::wstring_view caption,
                                  uint32_t style) {
    std::lock_guard<std::mutex> guard(m_lock);
    // IsUIThread runs with the mutex held here, so it must not lock it. The stored flag lets a
    // test check which thread asked.
    m_shown.push_back({std::wstring(text), std::wstring(caption), style, IsUIThread()});
    return m_answer;
}

bool UIServicesStandIn::ChooseFile(bool save, std::wstring_view defaultExtension,
                                   std::wstring& path) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_filePrompts.push_back({save, std::wstring(defaultExtension), IsUIThread()});
    // An empty answer plays the user cancelling: the prompt is still recorded, but the caller's
    // path stays untouched.
    if (m_fileAnswer.empty())
        return false;
    path = m_fileAnswer;
    return true;
}

bool UIServicesStandIn::GetClipboardText(std::wstring& text) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_hasClipboard)
        return false;
    text = m_clipboard;
    return true;
}

bool UIServicesStandIn::SetClipboardText(std::wstring_view text) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_clipboard = text;
    // A separate flag, so that an empty text counts as clipboard content.
    m_hasClipboard = true;
    return true;
}

uint32_t UIServicesStandIn::GetThemeColor(int index) const {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto set = m_themeColors.find(index);
        if (set != m_themeColors.end())
            return set->second;
    }
    // A grey ramp for the colours a test did not set.
    uint32_t v = static_cast<uint32_t>(index * 8) & 0xFF;
    return 0xFF000000u | v << 16 | v << 8 | v;
}

std::vector<NLX_ScreenInfo> UIServicesStandIn::GetScreens() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_screens;
}

void UIServicesStandIn::SetThemeColor(int index, uint32_t color) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_themeColors[index] = color;
}

// A target and id name one timer: starting it again replaces its period and due time instead of
// adding a second entry.
bool UIServicesStandIn::StartTimer(NLX_UITimerTarget* target, uint32_t id, uint32_t milliseconds) {
    std::lock_guard<std::mutex> guard(m_lock);
    // Widened before multiplying, because 5,000,000 ms is 5,000,000,000 microseconds, more than 32
    // bits hold.
    const uint64_t due = NLX_ClockMicroseconds() + uint64_t{milliseconds} * 1000;
    for (Timer& timer : m_timers) {
        if (timer.target == target && timer.id == id) {
            timer.period = milliseconds;
            timer.due = due;
            return true;
        }
    }
    m_timers.push_back({target, id, milliseconds, due});
    return true;
}

bool UIServicesStandIn::StopTimer(NLX_UITimerTarget* target, uint32_t id) {
    std::lock_guard<std::mutex> guard(m_lock);
    return std::erase_if(m_timers,
                         [&](const Timer& t) { return t.target == target && t.id == id; }) != 0;
}

void UIServicesStandIn::StopTimers(NLX_UITimerTarget* target) {
    std::lock_guard<std::mutex> guard(m_lock);
    std::erase_if(m_timers, [&](const Timer& t) { return t.target == target; });
}

int UIServicesStandIn::FireDueTimers() {
    // Collected first: a handler may start and stop timers.
    std::vector<std::pair<NLX_UITimerTarget*, uint32_t>> due;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const uint64_t now = NLX_ClockMicroseconds();
        for (Timer& timer : m_timers) {
            if (timer.due > now)
                continue;
            due.emplace_back(timer.target, timer.id);
            // Counted from now, not from the missed due time: a 100 ms timer first checked after
            // 350 ms fires once and is next due at 450 ms.
            timer.due = now + uint64_t{timer.period} * 1000;
        }
    }
    int fired = 0;
    for (auto [target, id] : due) {
        // HasTimer takes the mutex itself, so the block above must have released it.
        if (!HasTimer(target, id))
            continue;  // stopped by an earlier handler
        target->OnUITimer(id);
        ++fired;
    }
    return fired;
}

bool UIServicesStandIn::HasTimer(const NLX_UITimerTarget* target, uint32_t id) const {
    // Relies on TimerPeriod giving at least 1 for a running timer, even one started with 0 ms.
    return TimerPeriod(target, id) != 0;
}

uint32_t UIServicesStandIn::TimerPeriod(const NLX_UITimerTarget* target, uint32_t id) const {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const Timer& timer : m_timers)
        if (timer.target == target && timer.id == id)
            return std::max<uint32_t>(timer.period, 1);
    return 0;
}

int UIServicesStandIn::TimerCount() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return static_cast<int>(m_timers.size());
}

int32_t UIServicesStandIn::ShowPointer(bool show) {
    m_pointerCount += show ? 1 : -1;
    return m_pointerCount;
}

void UIServicesStandIn::GetDragDistance(int32_t& x, int32_t& y) const {
    x = m_dragX;
    y = m_dragY;
}

void UIServicesStandIn::SetDragDistance(int32_t x, int32_t y) {
    m_dragX = x;
    m_dragY = y;
}

bool UIServicesStandIn::TrackPopupMenu(int32_t menu, int32_t submenu, NLX_ScreenPoint point,
                                       NLX_RenderWindow* owner) {
    m_menus.push_back({menu, submenu, point, owner});
    return true;
}

void UIServicesStandIn::SetScreens(std::vector<NLX_ScreenInfo> screens) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_screens = std::move(screens);
}

// Each item leaves the queue before it runs, so work it posts also runs in this call and is
// counted; work that always posts itself again would keep the loop from ending.
int UIServicesStandIn::RunPosted() {
    int ran = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_posted.empty())
                return ran;
            work = std::move(m_posted.front());
            m_posted.pop_front();
        }
        work();
        ++ran;
    }
}

std::vector<ShownMessageBox> UIServicesStandIn::Shown() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_shown;
}

void UIServicesStandIn::SetFileAnswer(std::wstring path) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_fileAnswer = std::move(path);
}

std::vector<ShownFilePrompt> UIServicesStandIn::FilePrompts() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_filePrompts;
}

}  // namespace nlx_test
