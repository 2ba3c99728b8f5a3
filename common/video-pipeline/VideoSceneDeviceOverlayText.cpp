/*
 * Keeps a text with its color, font height and viewport, and draws it on a video device with a
 * shadow. The setters store values under m_lock and set flags; Render does the work later: it
 * makes the font if needed, runs a layout if one was requested, then draws. SetViewport calls
 * UpdateLayout with m_lock already held, so the lock has to be re-entrant.
 */
#include "video-pipeline/VideoSceneDeviceOverlayText.h"

#include <cmath>

#include "core/SourceFile.h"

namespace {

constexpr uint32_t kMeasureLeftTop = 195;  // measure, left, top (shadow ignored)
constexpr uint32_t kDrawLeftTopShadow = 131;

int32_t Round(double v) {
    return static_cast<int32_t>(std::lround(v));
}

}  // namespace

NLX_VideoSceneDeviceOverlayText::~NLX_VideoSceneDeviceOverlayText() {
    DropFont();
}

void NLX_VideoSceneDeviceOverlayText::SetText(const std::wstring& text) {
    NLX_LockObject hold(m_lock);
    m_text = text;
    m_dirty = true;
}

void NLX_VideoSceneDeviceOverlayText::SetColor(NLX_Color color) {
    NLX_LockObject hold(m_lock);
    m_color = color;
    m_dirty = true;
}

// The old font stays in place until the next Render, where MakeFont sees the flag and replaces it.
void NLX_VideoSceneDeviceOverlayText::SetFontHeight(int32_t height) {
    NLX_LockObject hold(m_lock);
    m_fontHeight = height;
    m_recreateFont = true;
}

NLX_Status NLX_VideoSceneDeviceOverlayText::UpdateLayout() {
    NLX_LockObject hold(m_lock);
    m_layoutNeeded = true;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneDeviceOverlayText::SetViewport(const NLX_VideoRect& viewport) {
    NLX_LockObject hold(m_lock);
    m_viewport = viewport;
    return UpdateLayout();
}

void NLX_VideoSceneDeviceOverlayText::DropFont() {
    NLX_LockObject hold(m_lock);
    m_font.reset();
    m_fontDevice = nullptr;
}

std::wstring NLX_VideoSceneDeviceOverlayText::GetText() {
    NLX_LockObject hold(m_lock);
    return m_text;
}

NLX_Color NLX_VideoSceneDeviceOverlayText::GetColor() {
    NLX_LockObject hold(m_lock);
    return m_color;
}

NLX_VideoRect NLX_VideoSceneDeviceOverlayText::GetTextRect() {
    NLX_LockObject hold(m_lock);
    return m_textRect;
}

NLX_Status NLX_VideoSceneDeviceOverlayText::MakeFont(NLX_VideoDevice& device) {
    // a font belongs to the device that made it
    if (m_font && !m_recreateFont && m_fontDevice == &device)
        return NLX_STATUS_OK;
    // Font and device are cleared before the new font is requested, so after a failure m_font is
    // empty and the next Render tries again.
    m_font.reset();
    m_fontDevice = nullptr;
    NLX_Status status = device.CreateFont(L"Arial", -m_fontHeight, m_font);
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return status;
    }
    m_fontDevice = &device;
    m_recreateFont = false;
    return NLX_STATUS_OK;
}

// Maps the area to back-buffer pixels: scale to the viewport, round, add the viewport's offset,
// scale to the back buffer, round. With a virtual width of 10000, a viewport from 40 to 760 and sx
// 1.5, left 5000 gives 360, then 400, then 600.
void NLX_VideoSceneDeviceOverlayText::Layout(NLX_VideoDevice& device, double sx, double sy,
                                             double fx, double fy) {
    const double vw = m_viewport.right - m_viewport.left;
    const double vh = m_viewport.bottom - m_viewport.top;
    // A virtual size that is not set would divide by zero, so the factor falls back to 1.
    const double kx = m_virtualSize.width > 0 ? vw / m_virtualSize.width : 1;
    const double ky = m_virtualSize.height > 0 ? vh / m_virtualSize.height : 1;
    auto place = [&](int32_t v, double k, int32_t offset, double s) {
        return Round((Round(v * k) + offset) * s);
    };
    m_textRect = {
        place(m_area.left, kx, m_viewport.left, sx), place(m_area.top, ky, m_viewport.top, sy),
        place(m_area.right, kx, m_viewport.left, sx), place(m_area.bottom, ky, m_viewport.top, sy)};
    device.DrawText(m_text, m_textRect, m_font.get(), m_color, fx, fy, kMeasureLeftTop);
    m_layoutNeeded = false;
}

NLX_Status NLX_VideoSceneDeviceOverlayText::Render(const NLX_SceneRenderArgs& args) {
    if (args.device == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_VideoDevice& device = *args.device;
    double sx = 1, sy = 1;
    NLX_GetBackBufferScale(&device, sx, sy);
    NLX_LockObject hold(m_lock);
    NLX_Status status = MakeFont(device);
    if (status != NLX_STATUS_OK)
        return status;
    // A 1440 x 960 viewport with a back-buffer scale of 1 gives 2 for both factors.
    const double fx = sx * (m_viewport.right - m_viewport.left) / 720;
    const double fy = sy * (m_viewport.bottom - m_viewport.top) / 480;
    if (m_layoutNeeded)
        Layout(device, sx, sy, fx, fy);
    // The draw gets a copy, so m_textRect keeps the rectangle of the last layout.
    NLX_VideoRect rect = m_textRect;
    return device.DrawText(m_text, rect, m_font.get(), m_color, fx, fy, kDrawLeftTopShadow);
}
