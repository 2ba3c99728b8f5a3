/*
 * Draws a translucent cross through the middle of the viewport. SetViewport only stores the
 * rectangle, UpdateLayout derives the four end points from it in window pixels, and Render scales
 * them for the back buffer. UpdateLayout must therefore run after each viewport change.
 */
#include "video-pipeline/VideoScenePtzIndicator.h"

#include <cmath>

NLX_VideoScenePtzIndicator::NLX_VideoScenePtzIndicator()
    : m_color(NLX_Color::FromStandardIndexWithAlpha(10, 96)) {
    // The colour is set once; UpdateLayout changes only the coordinates.
    for (NLX_VideoVertex* v : {&m_left, &m_right, &m_top, &m_bottom}) v->color = m_color;
}

NLX_Status NLX_VideoScenePtzIndicator::SetViewport(const NLX_VideoRect& viewport) {
    m_viewport = viewport;
    m_area = viewport;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoScenePtzIndicator::UpdateLayout() {
    // Dividing by a float keeps the half pixel: a width of 641 puts the centre at 320.5.
    const float centreX = m_area.left + (m_area.right - m_area.left) / 2.0f;
    const float centreY = m_area.top + (m_area.bottom - m_area.top) / 2.0f;
    m_left.x = static_cast<float>(m_area.left), m_left.y = centreY;
    m_right.x = static_cast<float>(m_area.right), m_right.y = centreY;
    m_top.x = centreX, m_top.y = static_cast<float>(m_area.top);
    m_bottom.x = centreX, m_bottom.y = static_cast<float>(m_area.bottom);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoScenePtzIndicator::Render(const NLX_SceneRenderArgs& args) {
    if (args.device == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    double sx = 1, sy = 1;
    NLX_GetBackBufferScale(args.device, sx, sy);
    // Works on a copy, so the stored points stay in window pixels and the scale does not build up
    // over frames.
    auto scaled = [&](NLX_VideoVertex v) {
        v.x = static_cast<float>(v.x * sx);
        v.y = static_cast<float>(v.y * sy);
        return v;
    };
    args.device->DrawLine(scaled(m_left), scaled(m_right), std::ceil(sy) * m_lineWidth);
    args.device->DrawLine(scaled(m_top), scaled(m_bottom), std::ceil(sx) * m_lineWidth);
    return NLX_STATUS_OK;
}
