/*
 * Holds the behaviour that scene elements share: storing geometry and device, and drawing the
 * selection frame. Init and SetViewport only record their values; derived classes compute their
 * layout from them. The back buffer scale is a free function that elements working in window
 * pixels call at each rendering.
 */
#include "video-pipeline/VideoSceneElement.h"

#include <cmath>

// A back buffer 1920 wide of which 1280 are required gives sx = 1.5. Each direction is checked
// separately, so one may keep its 1 while the other is scaled.
void NLX_GetBackBufferScale(NLX_VideoDevice* device, double& sx, double& sy) {
    sx = sy = 1;
    if (device == nullptr)
        return;
    const NLX_VideoSize back = device->GetBackBufferSize();
    const NLX_VideoSize required = device->GetRequiredBackBufferSize();
    if (required.width > 0)
        sx = static_cast<double>(back.width) / required.width;
    if (required.height > 0)
        sy = static_cast<double>(back.height) / required.height;
}

NLX_Status NLX_VideoSceneElement::Init(const NLX_AspectRatio& virtualSize,
                                       const NLX_VideoFormatInfo& format, NLX_VideoDevice* device) {
    m_virtualSize = virtualSize;
    m_format = format;
    // Kept as a plain pointer and not released by the element.
    m_device = device;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneElement::SetViewport(const NLX_VideoRect& viewport) {
    m_viewport = viewport;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneElement::DrawSelectionFrame(const NLX_SceneRenderArgs& args) {
    if (args.device == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    constexpr int32_t kThickness = 55;
    // The top and bottom bars are scaled by the virtual height over the width: at 10000 x 5625
    // they are 31 units thick against 55 at the sides. A width of zero keeps 55 and avoids the
    // division.
    const int32_t t =
        m_virtualSize.width > 0
            ? static_cast<int32_t>(std::lround(static_cast<double>(kThickness) *
                                               m_virtualSize.height / m_virtualSize.width))
            : kThickness;
    const NLX_VideoRect& in = m_area;
    const NLX_VideoRect out{in.left - kThickness, in.top - t, in.right + kThickness, in.bottom + t};
    const NLX_Color color = NLX_Color::FromChannels(255, 0, 0, static_cast<uint32_t>(args.alpha));
    auto at = [&](int32_t x, int32_t y) {
        NLX_VideoVertex v;
        v.x = static_cast<float>(x);
        v.y = static_cast<float>(y);
        v.color = color;
        return v;
    };
    const NLX_VideoVertex o[4] = {at(out.left, out.top), at(out.right, out.top),
                                  at(out.right, out.bottom), at(out.left, out.bottom)};
    const NLX_VideoVertex i[4] = {at(in.left, in.top), at(in.right, in.top),
                                  at(in.right, in.bottom), at(in.left, in.bottom)};
    const bool blend = args.alpha != 255;
    if (blend)
        args.device->SetAlphaBlendEnabled(true);
    // Each pass fills one side, the strip between an outer edge and the inner edge facing it, with
    // two triangles. The modulo joins the last corner to the first.
    for (int k = 0; k < 4; ++k) {
        const int next = (k + 1) % 4;
        args.device->DrawTriangle(o[k], o[next], i[next]);
        args.device->DrawTriangle(o[k], i[next], i[k]);
    }
    if (blend)
        args.device->SetAlphaBlendEnabled(false);
    return NLX_STATUS_OK;
}
