/*
 * Draws evenly spaced guide lines over the whole area or over one of two inset rectangles. The
 * setters clamp their input, and the inset rectangles are computed ahead so that Render only picks
 * one. SetViewport changes the area alone, so UpdateLayout has to follow it before the inset
 * rectangles fit the new viewport.
 */
#include "video-pipeline/VideoSceneGrid.h"

#include <cmath>

namespace {

// Anything below 2 becomes 1, since the spacing in Render divides by the count less one.
int32_t ClampCount(int32_t v) {
    return v < 2 ? 1 : (v > 16 ? 16 : v);
}

int32_t ClampMargin(int32_t v) {
    return v < 1 ? 0 : (v > 99 ? 100 : v);
}

// The inset of a margin in percent: the size over (100 / margin), both in
// integers, so that 5 % of 640 is 32 and 60 % takes the whole size.
int32_t Inset(int32_t size, int32_t margin) {
    // ClampMargin keeps the margin at 100 or less, so the inner quotient is at least 1. Integer
    // steps make the inset coarse: 30 % takes a third, and 34 to 50 % all take half.
    return margin == 0 ? 0 : size / (100 / margin);
}

NLX_VideoRect Shrunk(const NLX_VideoRect& r, int32_t mx, int32_t my) {
    const int32_t dx = Inset(r.right - r.left, mx), dy = Inset(r.bottom - r.top, my);
    return {r.left + dx, r.top + dy, r.right - dx, r.bottom - dy};
}

}  // namespace

NLX_Status NLX_VideoSceneGrid::Init(const NLX_AspectRatio& virtualSize,
                                    const NLX_VideoFormatInfo& format, NLX_VideoDevice* device) {
    NLX_VideoSceneElement::Init(virtualSize, format, device);
    ComputeInner();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneGrid::SetViewport(const NLX_VideoRect& viewport) {
    m_viewport = viewport;
    m_area = viewport;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneGrid::UpdateLayout() {
    ComputeInner();
    return NLX_STATUS_OK;
}

void NLX_VideoSceneGrid::ComputeInner() {
    m_inner1 = Shrunk(m_area, m_margin1X, m_margin1Y);
    m_inner2 = Shrunk(m_area, m_margin2X, m_margin2Y);
}

void NLX_VideoSceneGrid::SetLineCounts(int32_t vertical, int32_t horizontal) {
    m_verticalLines = ClampCount(vertical);
    m_horizontalLines = ClampCount(horizontal);
}

void NLX_VideoSceneGrid::SetMargins1(int32_t horizontal, int32_t vertical) {
    m_margin1X = ClampMargin(horizontal);
    m_margin1Y = ClampMargin(vertical);
    ComputeInner();
}

void NLX_VideoSceneGrid::SetMargins2(int32_t horizontal, int32_t vertical) {
    m_margin2X = ClampMargin(horizontal);
    m_margin2Y = ClampMargin(vertical);
    ComputeInner();
}

NLX_Status NLX_VideoSceneGrid::Render(const NLX_SceneRenderArgs& args) {
    if (args.device == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    double sx = 1, sy = 1;
    NLX_GetBackBufferScale(args.device, sx, sy);
    const NLX_VideoRect& base = GetBaseRect();
    // The edges are rounded to whole back buffer pixels first, and the lines are then spaced
    // between them.
    const double left = std::lround(base.left * sx), right = std::lround(base.right * sx);
    const double top = std::lround(base.top * sy), bottom = std::lround(base.bottom * sy);
    NLX_VideoVertex from, to;
    from.color = to.color = NLX_Color::FromChannels(0, 128, 255, 255);
    // in border mode 0 the picture's edge is the first and last line
    const int32_t skip = m_borderMode == 0 ? 1 : 0;
    const int32_t n = m_verticalLines;
    // For 0..640 and five lines the positions are 0, 160, 320, 480 and 640; border mode 0 leaves
    // out the first and the last.
    for (int32_t i = skip; n >= 2 && i < n - skip; ++i) {
        from.x = to.x = static_cast<float>(left + i * (right - left) / (n - 1));
        from.y = static_cast<float>(top);
        to.y = static_cast<float>(bottom + 1);
        // A vertical line's thickness runs horizontally, hence sx. Rounding up gives 2 for a scale
        // of 1.5.
        args.device->DrawLine(from, to, std::ceil(sx));
    }
    const int32_t m = m_horizontalLines;
    for (int32_t j = skip; m >= 2 && j < m - skip; ++j) {
        from.y = to.y = static_cast<float>(top + j * (bottom - top) / (m - 1));
        from.x = static_cast<float>(left);
        to.x = static_cast<float>(right + 1);
        args.device->DrawLine(from, to, std::ceil(sy));
    }
    return NLX_STATUS_OK;
}
