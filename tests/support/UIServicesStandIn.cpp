#include "support/UIServicesStandIn.h"

namespace nlx_test {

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

int UIServicesStandIn::MessageBox(std::wstring_view text, std::wstring_view caption,
                                  uint32_t style) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_shown.push_back({std::wstring(text), std::wstring(caption), style});
    return m_answer;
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
    m_hasClipboard = true;
    return true;
}

uint32_t UIServicesStandIn::GetThemeColor(int index) const {
    // A fixed grey ramp is enough for tests.
    uint32_t v = static_cast<uint32_t>(index * 8) & 0xFF;
    return 0xFF000000u | v << 16 | v << 8 | v;
}

std::vector<NLX_ScreenInfo> UIServicesStandIn::GetScreens() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_screens;
}

void UIServicesStandIn::SetScreens(std::vector<NLX_ScreenInfo> screens) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_screens = std::move(screens);
}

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

}  // namespace nlx_test
