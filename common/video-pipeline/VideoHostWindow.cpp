/*
 * Window messages enter through the Handle methods, which first bring the hidden-pointer state up
 * to date where it matters and then call a virtual operation that derived windows may replace.
 * Timers come back the same way, through HandleTimer and OnTimer, which picks the work by timer
 * id. Painting clears the target, lets the scene draw and presents, all under m_windowLock, which
 * SetWindow also takes before it swaps the handle. Pointer hiding is a cycle: mouse input starts a
 * countdown, its timer hides the pointer, and later input shows it again.
 */
#include "video-pipeline/VideoHostWindow.h"

#include <cstdlib>

#include "platform/render/RenderWindow.h"

namespace {

NLX_UIServices* Services() {
    return NLX_GetUIServices();
}

// 0xAABBGGRR to the device's 0xAARRGGBB.
uint32_t ToArgb(NLX_Color color) {
    return color.GetAlpha() << 24 | color.GetRed() << 16 | color.GetGreen() << 8 | color.GetBlue();
}

}  // namespace

NLX_VideoHostWindow::NLX_VideoHostWindow()
    : m_host(this), m_background(NLX_Color::FromStandardIndex(16)) {}

NLX_VideoHostWindow::~NLX_VideoHostWindow() {
    // A pointer hidden over a window that is gone would stay hidden.
    if (!m_pointerShown)
        ShowPointer();
    if (NLX_UIServices* services = Services()) {
        services->StopTimer(this, NLX_HOST_TIMER_POINTER);
        services->StopTimer(this, NLX_HOST_TIMER_ELEMENT);
        services->StopTimer(this, NLX_HOST_TIMER_RENDER);
    }
}

void NLX_VideoHostWindow::SetWindow(NLX_WindowHandle window) {
    // The window lock comes first and the scene's lock second; code that needs both has to keep
    // this order, or two threads can block each other.
    NLX_LockObject hold(m_windowLock);
    if (m_scene != nullptr) {
        NLX_LockObject sceneHold(m_scene->GetLock());
        m_window = window;
    } else {
        m_window = window;
    }
}

// The service's result is read as a display count that is visible from 0 up, so one call may not
// be enough: from -2 the calls give -1 and then 0, which ends the loop. The flag is set even when
// there are no services.
void NLX_VideoHostWindow::ShowPointer() {
    m_pointerShown = true;
    if (NLX_UIServices* services = Services())
        while (services->ShowPointer(true) < 0) {
        }
}

void NLX_VideoHostWindow::TrackPointer(const NLX_HostMouseMessage& message) {
    NLX_UIServices* services = Services();
    if (services == nullptr)
        return;
    // While the pointer is visible, each mouse message starts the countdown afresh; with auto-hide
    // off the timer is just stopped.
    if (m_pointerShown) {
        services->StopTimer(this, NLX_HOST_TIMER_POINTER);
        if (m_pointerAutoHide)
            services->StartTimer(this, NLX_HOST_TIMER_POINTER, kPointerTimeoutMs);
        return;
    }
    // A button or the wheel shows the pointer at once. No countdown starts here; the next mouse
    // message does that.
    if (message.kind != NLX_HostMouse::Move) {
        ShowPointer();
        return;
    }
    // A jitter of the hand does not bring the pointer back.
    int32_t dragX = 0, dragY = 0;
    services->GetDragDistance(dragX, dragY);
    // The distance is taken from the fixed spot where the pointer was hidden, so slow movement
    // adds up. With a drag distance of 4, an offset of 4 keeps it hidden and 5 shows it.
    if (std::abs(message.position.x - m_hidePosition.x) > dragX ||
        std::abs(message.position.y - m_hidePosition.y) > dragY)
        ShowPointer();
}

void NLX_VideoHostWindow::HandleMouse(const NLX_HostMouseMessage& message) {
    TrackPointer(message);
    // The low 16 bits are read as signed, so 0xFFFF becomes -1 and a position left of or above the
    // client area stays negative.
    const int32_t x = static_cast<int16_t>(message.x), y = static_cast<int16_t>(message.y);
    const uint32_t keys = message.keys;
    switch (message.kind) {
        case NLX_HostMouse::Move:
            OnMouseMove(m_window, x, y, keys);
            break;
        case NLX_HostMouse::LButtonDown:
            OnLButtonDown(m_window, false, x, y, keys);
            break;
        case NLX_HostMouse::LButtonUp:
            OnLButtonUp(m_window, x, y, keys);
            break;
        case NLX_HostMouse::LButtonDblClk:
            OnLButtonDblClk(m_window, true, x, y, keys);
            break;
        case NLX_HostMouse::RButtonDown:
            OnRButtonDown(m_window, false, x, y, keys);
            break;
        case NLX_HostMouse::RButtonUp:
            OnRButtonUp(m_window, x, y, keys);
            break;
        case NLX_HostMouse::RButtonDblClk:
            OnRButtonDblClk(m_window, true, x, y, keys);
            break;
        case NLX_HostMouse::MButtonDown:
            OnMButtonDown(m_window, false, x, y, keys);
            break;
        case NLX_HostMouse::MButtonUp:
            OnMButtonUp(m_window, x, y, keys);
            break;
        case NLX_HostMouse::MButtonDblClk:
            OnMButtonDblClk(m_window, true, x, y, keys);
            break;
        case NLX_HostMouse::Wheel:
            // The delta is signed in 16 bits too: 0xFF88 arrives as -120.
            OnMouseWheel(m_window, x, y, static_cast<int16_t>(message.wheelDelta), keys & 0xFFFF);
            break;
    }
}

void NLX_VideoHostWindow::HandleSystemKey() {
    if (!m_pointerShown)
        ShowPointer();
}

void NLX_VideoHostWindow::HandleKey(bool down, uint32_t virtualKey, uint32_t repeatCount,
                                    uint32_t keyFlags) {
    if (down)
        OnKeyDown(m_window, virtualKey, true, repeatCount & 0xFFFF, keyFlags & 0xFFFF);
    else
        OnKeyUp(m_window, virtualKey, false, repeatCount & 0xFFFF, keyFlags & 0xFFFF);
}

void NLX_VideoHostWindow::HandleSize(int32_t width, int32_t height) {
    OnSize(m_window, 0, width, height);
}

// A hidden pointer comes back before the operation runs, because hiding is meant for the focused
// window.
void NLX_VideoHostWindow::HandleKillFocus(NLX_WindowHandle gaining) {
    if (!m_pointerShown)
        ShowPointer();
    OnKillFocus(m_window, gaining);
}

void NLX_VideoHostWindow::HandlePaint() {
    OnPaint(m_window);
}

bool NLX_VideoHostWindow::HandleEraseBackground() {
    return OnEraseBackground(m_window);
}

void NLX_VideoHostWindow::HandleClose() {
    if (!m_pointerShown)
        ShowPointer();
    OnClose(m_window);
}

void NLX_VideoHostWindow::HandleCancelMode() {
    if (!m_pointerShown)
        ShowPointer();
    OnCancelMode(m_window);
}

void NLX_VideoHostWindow::HandleContextMenu(NLX_WindowHandle under, int32_t x, int32_t y) {
    ShowPointer();
    OnContextMenu(m_window, under, x, y);
}

void NLX_VideoHostWindow::HandleTimer(uint32_t timerId) {
    OnTimer(m_window, timerId);
}

void NLX_VideoHostWindow::FocusWindow() {
    if (NLX_UIServices* services = Services())
        services->SetFocus(m_window);
}

// This is what gives the window the focus on a click; an override that still wants that has to
// call the base version.
void NLX_VideoHostWindow::OnLButtonDown(NLX_WindowHandle, bool, int32_t, int32_t, uint32_t) {
    FocusWindow();
}

void NLX_VideoHostWindow::OnRButtonDown(NLX_WindowHandle, bool, int32_t, int32_t, uint32_t) {
    FocusWindow();
}

void NLX_VideoHostWindow::OnMButtonDown(NLX_WindowHandle, bool, int32_t, int32_t, uint32_t) {
    FocusWindow();
}

void NLX_VideoHostWindow::OnPointerTimer() {
    NLX_UIServices* services = Services();
    if (services == nullptr)
        return;
    // Stopping first makes each countdown end in one decision. Without the focus a new countdown
    // starts, so the question is asked again every 2 s until the focus is there.
    services->StopTimer(this, NLX_HOST_TIMER_POINTER);
    if (!m_pointerShown)
        return;
    NLX_WindowHandle judged = m_pointerWindow != nullptr ? m_pointerWindow : m_window;
    if (!services->HasFocus(judged)) {
        services->StartTimer(this, NLX_HOST_TIMER_POINTER, kPointerTimeoutMs);
        return;
    }
    const NLX_ScreenPoint position = services->GetPointerPosition();
    const NLX_RenderRect rect = judged != nullptr ? judged->GetDesktopRect() : NLX_RenderRect{};
    // The right and bottom edges lie outside: in a window from 100 to 500, x = 499 can hide the
    // pointer and x = 500 cannot.
    if (position.x < rect.left || position.x >= rect.right || position.y < rect.top ||
        position.y >= rect.bottom)
        return;  // the next mouse message over the window starts the timer again
    // TrackPointer measures later movement from this point.
    m_hidePosition = position;
    // Counterpart of the loop in ShowPointer: it goes on until the count is negative, however many
    // shows came before.
    while (services->ShowPointer(false) >= 0) {
    }
    m_pointerShown = false;
}

void NLX_VideoHostWindow::OnRenderTimer() {
    if (NLX_UIServices* services = Services())
        services->StopTimer(this, NLX_HOST_TIMER_RENDER);
    // Cleared before the repaint is requested, as Paint returns without drawing while it is set.
    m_renderPaused = false;
    NLX_LockObject hold(m_windowLock);
    if (m_window != nullptr)
        m_window->Invalidate(false);
}

void NLX_VideoHostWindow::OnTimer(NLX_WindowHandle, uint32_t timerId) {
    if (timerId == NLX_HOST_TIMER_POINTER) {
        OnPointerTimer();
    } else if (timerId == NLX_HOST_TIMER_RENDER) {
        OnRenderTimer();
    } else if (timerId == NLX_HOST_TIMER_ELEMENT) {
        // Stopped before the scene is told, so that a scene starting the timer again from its
        // OnTimer keeps the new one.
        StopTimer(static_cast<int32_t>(timerId));
        if (m_scene != nullptr)
            m_scene->OnTimer(static_cast<int32_t>(timerId));
    }
}

void NLX_VideoHostWindow::OnSize(NLX_WindowHandle, int32_t, int32_t width, int32_t height) {
    if (m_device != nullptr)
        m_device->SetRequiredBackBufferSize(width, height);
    if (m_scene != nullptr)
        m_scene->OnHostResize(m_device, width, height);
}

// There is one element timer per window, so a second start replaces the first. The id is filled in
// even if no services are there to run it.
void NLX_VideoHostWindow::StartTimer(int32_t& timerId, uint32_t milliseconds) {
    timerId = static_cast<int32_t>(NLX_HOST_TIMER_ELEMENT);
    if (NLX_UIServices* services = Services()) {
        services->StopTimer(this, NLX_HOST_TIMER_ELEMENT);
        services->StartTimer(this, NLX_HOST_TIMER_ELEMENT, milliseconds);
    }
}

void NLX_VideoHostWindow::StopTimer(int32_t timerId) {
    if (NLX_UIServices* services = Services())
        services->StopTimer(this, static_cast<uint32_t>(timerId));
}

void NLX_VideoHostWindow::Paint() {
    // Held until Present returns, so SetWindow cannot take the window away in the middle of a
    // paint.
    NLX_LockObject hold(m_windowLock);
    if (m_device == nullptr || m_window == nullptr || m_renderPaused)
        return;
    if (m_device->BeginRender(m_window) != NLX_STATUS_OK) {
        // Lost or being reset: a lost device asks for a repaint at once, so
        // the next try waits for the timer.
        NLX_UIServices* services = Services();
        // The pause is set only if the timer really started; otherwise nothing would clear it and
        // the window would stop painting for good.
        m_renderPaused = services != nullptr &&
                         services->StartTimer(this, NLX_HOST_TIMER_RENDER, kBeginRenderPauseMs);
        return;
    }
    m_device->Clear(NLX_VIDEO_CLEAR_TARGET, ToArgb(m_background), 1.0f);
    if (m_scene != nullptr)
        m_scene->Render(NLX_SceneRenderArgs{m_device, 255});
    m_device->EndRender();
    m_device->Present(m_window);
}
