/*
 * Turns lines and textured sprites into screen-space triangles and hands them to the device with a
 * pipeline built for that one call. Points and colours pass through At() to become raster
 * vertices, and Blending() supplies the alpha-blend settings. A sprite also runs its corners
 * through Map(), so its stored transform applies before the device sees them. Sprite drawing has
 * to sit between Begin and End, and a second Begin without an End is rejected.
 */
#include "platform/render/RenderDraw.h"

#include <cmath>
#include <new>
#include <vector>

namespace {

// Splits 0xAARRGGBB into floats from 0 to 1: 0x80FF0000 gives r = 1, g = b = 0 and a = 128/255,
// about 0.502.
NLX_RasterVertex At(float x, float y, uint32_t argb, float u = 0, float v = 0) {
    NLX_RasterVertex r;
    r.x = x;
    r.y = y;
    r.r = static_cast<float>(argb >> 16 & 0xFF) / 255.0f;
    r.g = static_cast<float>(argb >> 8 & 0xFF) / 255.0f;
    r.b = static_cast<float>(argb & 0xFF) / 255.0f;
    r.a = static_cast<float>(argb >> 24) / 255.0f;
    r.u = u;
    r.v = v;
    return r;
}

// Source times its alpha plus target times one minus that alpha.
NLX_RasterPipeline Blending() {
    NLX_RasterPipeline p;
    p.blend = true;
    p.sourceBlend = NLX_RENDER_BLEND_SRCALPHA;
    p.destinationBlend = NLX_RENDER_BLEND_INVSRCALPHA;
    return p;
}

}  // namespace

NLX_RenderMatrix NLX_RenderScalingAbout(float x, float y, float scaleX, float scaleY) {
    NLX_RenderMatrix m = NLX_RenderMatrix::Identity();
    m.m[0][0] = scaleX;
    m.m[1][1] = scaleY;
    // The translation keeps the point itself fixed: with x = 100 and scaleX = 2 it is -100, so 100
    // maps to 200 - 100 = 100 while 110 maps to 120.
    m.m[3][0] = x - x * scaleX;
    m.m[3][1] = y - y * scaleY;
    return m;
}

// ---- line

NLX_RenderResult NLX_RenderLine::Create(NLX_RenderDevice& device,
                                        std::unique_ptr<NLX_RenderLine>& line) {
    // Cleared before anything can fail, so the caller never keeps an old line next to an error
    // result.
    line.reset();
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("CreateLine"); fault)
        return fault;
    line.reset(new (std::nothrow) NLX_RenderLine(device));
    return line ? NLX_D3D_OK : NLX_D3DERR_OUTOFVIDEOMEMORY;
}

NLX_RenderResult NLX_RenderLine::Begin() {
    if (m_begun)
        return NLX_D3DERR_INVALIDCALL;
    m_begun = true;
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderLine::End() {
    if (!m_begun)
        return NLX_D3DERR_INVALIDCALL;
    m_begun = false;
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderLine::Draw(const NLX_RenderPoint* points, uint32_t count,
                                      uint32_t argb) {
    if (points == nullptr || count < 2)
        return NLX_D3DERR_INVALIDCALL;
    std::vector<NLX_RasterVertex> triangles;
    for (uint32_t i = 0; i + 1 < count; ++i) {
        const NLX_RenderPoint a = points[i], b = points[i + 1];
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // Skips a segment of zero length, which would divide by zero below; written negated so
        // that a NaN length is skipped too.
        if (!(length > 0))
            continue;
        // The segment's normal, scaled to half the width. From (0,0) to (10,0) at width 2 it is
        // (0,1), so the band runs from y = -1 to y = 1.
        const float nx = -dy / length * m_width / 2, ny = dx / length * m_width / 2;
        const NLX_RasterVertex c0 = At(a.x + nx, a.y + ny, argb), c1 = At(b.x + nx, b.y + ny, argb),
                               c2 = At(b.x - nx, b.y - ny, argb), c3 = At(a.x - nx, a.y - ny, argb);
        // Two triangles sharing the diagonal c0 to c2. Each segment gets its own band, with no
        // join added where two meet.
        triangles.insert(triangles.end(), {c0, c1, c2, c0, c2, c3});
    }
    return m_device.DrawScreenTriangles(triangles.data(), triangles.size(), Blending());
}

// ---- sprite

NLX_RenderResult NLX_RenderSprite::Create(NLX_RenderDevice& device,
                                          std::unique_ptr<NLX_RenderSprite>& sprite) {
    sprite.reset();
    if (NLX_RenderResult fault = NLX_RenderTestHooks::Fault("CreateSprite"); fault)
        return fault;
    sprite.reset(new (std::nothrow) NLX_RenderSprite(device));
    return sprite ? NLX_D3D_OK : NLX_D3DERR_OUTOFVIDEOMEMORY;
}

NLX_RenderResult NLX_RenderSprite::Begin(uint32_t flags) {
    if (m_begun)
        return NLX_D3DERR_INVALIDCALL;
    m_begun = true;
    m_flags = flags;
    return NLX_D3D_OK;
}

NLX_RenderResult NLX_RenderSprite::End() {
    if (!m_begun)
        return NLX_D3DERR_INVALIDCALL;
    m_begun = false;
    return NLX_D3D_OK;
}

// Reads just the scale and translation entries, so rotation or shear in the transform has no
// effect. The font places its glyphs and clip rectangle through this too.
NLX_RenderPoint NLX_RenderSprite::Map(float x, float y) const {
    return {x * m_transform.m[0][0] + m_transform.m[3][0],
            y * m_transform.m[1][1] + m_transform.m[3][1]};
}

NLX_RenderResult NLX_RenderSprite::Draw(NLX_RenderTexture& texture, NLX_RenderPoint center,
                                        NLX_RenderPoint position, uint32_t argb) {
    if (!m_begun)
        return NLX_D3DERR_INVALIDCALL;
    // Holds the surface for the whole draw, since the pipeline below takes a bare pointer to it.
    std::shared_ptr<NLX_RenderSurface> level;
    if (NLX_RenderResult result = texture.GetSurfaceLevel(0, level); result != NLX_D3D_OK)
        return result;
    // The centre is subtracted before the transform, so it scales with the sprite. Position
    // (50,40) and centre (16,16) put a 32 by 32 texture at (34,24) to (66,56) under the identity.
    const float left = position.x - center.x, top = position.y - center.y;
    const NLX_RenderPoint p0 = Map(left, top);
    const NLX_RenderPoint p1 = Map(left + static_cast<float>(level->Desc().width),
                                   top + static_cast<float>(level->Desc().height));
    NLX_RasterPipeline pipeline;
    // Replaces the whole pipeline, so it has to come before the texture, filter and alpha
    // settings.
    if ((m_flags & NLX_RENDER_SPRITE_ALPHABLEND) != 0)
        pipeline = Blending();
    pipeline.texture = level.get();
    pipeline.filter = NLX_RenderFilter::Linear;
    pipeline.alphaOp = NLX_RENDER_TOP_MODULATE;
    const NLX_RasterVertex v[6] = {At(p0.x, p0.y, argb, 0, 0), At(p1.x, p0.y, argb, 1, 0),
                                   At(p1.x, p1.y, argb, 1, 1), At(p0.x, p0.y, argb, 0, 0),
                                   At(p1.x, p1.y, argb, 1, 1), At(p0.x, p1.y, argb, 0, 1)};
    return m_device.DrawScreenTriangles(v, 6, pipeline);
}
