/*
 * Draws a vertical bar with a marker and two icons, and turns a pointer position back into a
 * value. SetValueFromPoint and Render use the same linear mapping between the area's height and
 * the range, so a change to one needs the same change in the other. The icons are made at the
 * first Render and kept for that device until drawing fails or another device appears.
 */
#include "video-pipeline/VideoSceneZoomControl.h"

#include <algorithm>
#include <cmath>

#include "core/SourceFile.h"

NLX_VideoSceneZoomControl::~NLX_VideoSceneZoomControl() {
    DropIcons();
}

// A texture takes itself off its device's registry.
void NLX_VideoSceneZoomControl::DropIcons() {
    m_zoomOut.reset();
    m_zoomIn.reset();
    m_iconDevice = nullptr;
}

NLX_Status NLX_VideoSceneZoomControl::UpdateLayout() {
    // The width is read before the right edge moves: an area 10..34 with the viewport's right at
    // 1120 becomes 1096..1120.
    const int32_t width = m_area.right - m_area.left;
    m_area.right = m_viewport.right;
    m_area.left = m_area.right - width;
    return NLX_STATUS_OK;
}

void NLX_VideoSceneZoomControl::SetValueFromPoint(const NLX_VideoPoint& point) {
    const int32_t height = m_area.bottom - m_area.top;
    if (height == 0)
        return;
    // For a bar from 100 to 300 and a range of 0 to 100, y 150 gives 25, and y 350 gives 125,
    // which is clamped to 100. The product is formed in 64 bits so that it cannot overflow there.
    const int64_t value =
        m_minimum + static_cast<int64_t>(point.y - m_area.top) * (m_maximum - m_minimum) / height;
    // The range may run downwards, but clamp needs its bounds in ascending order.
    const int64_t low = std::min(m_minimum, m_maximum), high = std::max(m_minimum, m_maximum);
    m_value = static_cast<int32_t>(std::clamp(value, low, high));
}

NLX_Status NLX_VideoSceneZoomControl::MakeIcons(NLX_VideoDevice& device) {
    // Textures belong to one device, so both are made anew when the device differs or either is
    // absent.
    if (m_zoomOut && m_zoomIn && m_iconDevice == &device)
        return NLX_STATUS_OK;
    DropIcons();
    const NLX_Color magenta = NLX_Color::FromChannels(255, 0, 255, 255);
    NLX_Status status =
        device.CreateResourceTexture(NLX_RESOURCE_BITMAP_ZOOM_OUT, 20, 20, magenta, m_zoomOut);
    if (status == NLX_STATUS_OK)
        status =
            device.CreateResourceTexture(NLX_RESOURCE_BITMAP_ZOOM_IN, 20, 20, magenta, m_zoomIn);
    m_iconDevice = &device;
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        DropIcons();
    }
    return status;
}

NLX_Status NLX_VideoSceneZoomControl::Render(const NLX_SceneRenderArgs& args) {
    if (args.device == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_VideoDevice& device = *args.device;
    double sx = 1, sy = 1;
    NLX_GetBackBufferScale(&device, sx, sy);
    // The control is more transparent than its caller asks: alpha 255 becomes 192, and 96 becomes
    // 72.
    const uint32_t alpha = static_cast<uint32_t>(args.alpha * 192 / 255);
    NLX_VideoVertex from, to;
    from.color = to.color = NLX_Color::FromChannels(128, 255, 128, alpha);
    const double centreX = m_area.left + (m_area.right - m_area.left) / 2.0;
    from.x = to.x = static_cast<float>(centreX * sx);
    from.y = static_cast<float>(m_area.top * sy);
    to.y = static_cast<float>(m_area.bottom * sy);
    device.DrawLine(from, to, 4 * sx);
    // An empty range has no marker position and would divide by zero.
    if (m_maximum != m_minimum) {
        const double f = static_cast<double>(m_value - m_minimum) / (m_maximum - m_minimum);
        from.y = to.y = static_cast<float>((m_area.top + (m_area.bottom - m_area.top) * f) * sy);
        from.x = static_cast<float>(m_area.left * sx);
        to.x = static_cast<float>(m_area.right * sx);
        device.DrawLine(from, to, 8 * sy);
    }
    NLX_Status status = MakeIcons(device);
    if (status != NLX_STATUS_OK)
        return status;
    const int32_t w = static_cast<int32_t>(std::lround(20 * sx));
    const int32_t h = static_cast<int32_t>(std::lround(20 * sy));
    const int32_t x =
        static_cast<int32_t>((sx * (m_area.right - m_area.left) - w) / 2 + sx * m_area.left);
    const NLX_Color tint = NLX_Color::FromChannels(255, 255, 255, alpha);
    device.SetSourceBlend(0);
    device.SetDestinationBlend(1);
    device.SetAlphaBlendEnabled(true);
    // A failed draw drops both icons, so the next Render makes them again; the bar is already
    // drawn and the call still succeeds.
    if (device.StretchTextureScreenSpace(m_zoomIn.get(), x,
                                         static_cast<int32_t>(sy * m_area.top - h - 8), w, h,
                                         tint) != NLX_STATUS_OK)
        DropIcons();
    else if (device.StretchTextureScreenSpace(m_zoomOut.get(), x,
                                              static_cast<int32_t>(sy * m_area.bottom + 8), w, h,
                                              tint) != NLX_STATUS_OK)
        DropIcons();
    // Blending is switched off again for whatever is drawn next.
    device.SetAlphaBlendEnabled(false);
    return NLX_STATUS_OK;
}
