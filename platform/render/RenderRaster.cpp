#include "platform/render/RenderRaster.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

// byte / 255.0f for every byte: the same floats as the division, without a
// division per channel
const std::array<float, 256>& UnitFloats() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<float>(i) / 255.0f;
        return t;
    }();
    return table;
}

float Unit(uint32_t byte) {
    return UnitFloats()[byte & 0xFF];
}

Rgba FromArgb(uint32_t argb) {
    return {Unit(argb >> 16), Unit(argb >> 8), Unit(argb), Unit(argb >> 24)};
}

// floor and lround without the library calls, which cost more than the
// rest of a pixel; exact for the values a pixel meets
int32_t FloorToInt(float v) {
    const int32_t t = static_cast<int32_t>(v);
    return v < static_cast<float>(t) ? t - 1 : t;
}

Rgba Texel(const NLX_RenderSurface& texture, int32_t x, int32_t y) {
    const uint8_t* p = texture.Bits() + static_cast<size_t>(y) * texture.Pitch() + x * 4;
    Rgba t{Unit(p[2]), Unit(p[1]), Unit(p[0]), Unit(p[3])};
    if (texture.Desc().format == NLX_RenderFormat::A8B8G8R8)
        std::swap(t.r, t.b);
    return t;
}

Rgba Sample(const NLX_RenderSurface& texture, NLX_RenderFilter filter, float u, float v) {
    const int32_t w = static_cast<int32_t>(texture.Desc().width);
    const int32_t h = static_cast<int32_t>(texture.Desc().height);
    const float fx = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(w) - 0.5f;
    const float fy = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(h) - 0.5f;
    if (filter != NLX_RenderFilter::Linear) {
        const int32_t x = std::clamp(FloorToInt(fx + 0.5f), 0, w - 1);
        const int32_t y = std::clamp(FloorToInt(fy + 0.5f), 0, h - 1);
        return Texel(texture, x, y);
    }
    const int32_t x0 = FloorToInt(fx);
    const int32_t y0 = FloorToInt(fy);
    const float ax = fx - static_cast<float>(x0), ay = fy - static_cast<float>(y0);
    auto at = [&](int32_t x, int32_t y) {
        return Texel(texture, std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1));
    };
    const Rgba p00 = at(x0, y0), p10 = at(x0 + 1, y0), p01 = at(x0, y0 + 1),
               p11 = at(x0 + 1, y0 + 1);
    auto mix = [&](float c00, float c10, float c01, float c11) {
        return (c00 * (1 - ax) + c10 * ax) * (1 - ay) + (c01 * (1 - ax) + c11 * ax) * ay;
    };
    return {mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g),
            mix(p00.b, p10.b, p01.b, p11.b), mix(p00.a, p10.a, p01.a, p11.a)};
}

// Texture stage 0: the colour operation on texture and diffuse, the alpha
// operation's first argument.
Rgba Shade(const NLX_RasterPipeline& p, const Rgba& diffuse, float u, float v) {
    if (p.texture == nullptr)
        return diffuse;
    const Rgba t = Sample(*p.texture, p.filter, u, v);
    Rgba out = t;
    if (p.colorOp == NLX_RENDER_TOP_MODULATE)
        out = {t.r * diffuse.r, t.g * diffuse.g, t.b * diffuse.b, 0};
    switch (p.alphaArg1) {
        case NLX_RENDER_TA_TFACTOR:
            out.a = FromArgb(p.textureFactor).a;
            break;
        case NLX_RENDER_TA_CURRENT:
            out.a = diffuse.a;
            break;
        default:
            out.a = t.a;
            break;
    }
    if (p.alphaOp == NLX_RENDER_TOP_MODULATE)
        out.a *= diffuse.a;
    return out;
}

float Factor(uint32_t blend, float sourceAlpha) {
    switch (blend) {
        case NLX_RENDER_BLEND_ONE:
            return 1;
        case NLX_RENDER_BLEND_SRCALPHA:
            return sourceAlpha;
        case NLX_RENDER_BLEND_INVSRCALPHA:
            return 1 - sourceAlpha;
        default:
            return 0;
    }
}

uint8_t ToByte(float v) {
    // clamped (NaN to 0), the product is not negative and in double its
    // + 0.5 is exact: lround's result
    const float scaled = v > 0 ? std::min(v, 1.0f) * 255.0f : 0.0f;
    return static_cast<uint8_t>(static_cast<double>(scaled) + 0.5);
}

void Write(uint8_t* pixel, const Rgba& c, const NLX_RasterPipeline& p) {
    Rgba out = c;
    if (p.blend) {
        const Rgba d{Unit(pixel[2]), Unit(pixel[1]), Unit(pixel[0]), Unit(pixel[3])};
        const float s = Factor(p.sourceBlend, c.a), t = Factor(p.destinationBlend, c.a);
        out = {c.r * s + d.r * t, c.g * s + d.g * t, c.b * s + d.b * t, c.a * s + d.a * t};
    }
    pixel[0] = ToByte(out.b);
    pixel[1] = ToByte(out.g);
    pixel[2] = ToByte(out.r);
    pixel[3] = ToByte(out.a);
}

float Edge(const NLX_RasterVertex& a, const NLX_RasterVertex& b, float x, float y) {
    // one order per edge, so that two triangles sharing it get exactly
    // opposite values and a pixel centre on it goes to one of them
    if (b.y < a.y || (b.y == a.y && b.x < a.x))
        return -((a.x - b.x) * (y - b.y) - (a.y - b.y) * (x - b.x));
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// The top-left rule: a pixel centre on an edge belongs to the triangle only
// for a top or a left edge (clockwise on screen).
bool TopLeft(const NLX_RasterVertex& a, const NLX_RasterVertex& b) {
    return (a.y == b.y && b.x > a.x) || b.y < a.y;
}

}  // namespace

void NLX_RasterTriangle(NLX_RenderSurface& target, const NLX_RenderRect& clip,
                        const NLX_RasterVertex& a0, const NLX_RasterVertex& b0,
                        const NLX_RasterVertex& c0, const NLX_RasterPipeline& pipeline) {
    const NLX_RenderSurfaceDesc& desc = target.Desc();
    if (NLX_RenderFormatBits(desc.format) != 32 || target.Bits() == nullptr)
        return;
    // positions snap to 1/256 pixel, as a rasteriser's fixed point does, so
    // that a vertex the projection put a hair beside a pixel centre is on it
    auto snap = [](NLX_RasterVertex v) {
        v.x = std::round(v.x * 256.0f) / 256.0f;
        v.y = std::round(v.y * 256.0f) / 256.0f;
        return v;
    };
    const NLX_RasterVertex a = snap(a0), b1 = snap(b0), c1 = snap(c0);
    // both windings are drawn (no culling): make it clockwise on screen
    const bool flip = Edge(a, b1, c1.x, c1.y) < 0;
    const NLX_RasterVertex& b = flip ? c1 : b1;
    const NLX_RasterVertex& c = flip ? b1 : c1;
    const float area = Edge(a, b, c.x, c.y);
    if (!(area > 0) || !std::isfinite(area))
        return;
    const int32_t left = std::max(
        {clip.left, 0, static_cast<int32_t>(std::floor(std::min({a.x, b.x, c.x}) - 0.5f))});
    const int32_t top =
        std::max({clip.top, 0, static_cast<int32_t>(std::floor(std::min({a.y, b.y, c.y}) - 0.5f))});
    const int32_t right =
        std::min({clip.right, static_cast<int32_t>(desc.width),
                  static_cast<int32_t>(std::ceil(std::max({a.x, b.x, c.x}) + 0.5f))});
    const int32_t bottom =
        std::min({clip.bottom, static_cast<int32_t>(desc.height),
                  static_cast<int32_t>(std::ceil(std::max({a.y, b.y, c.y}) + 0.5f))});
    const bool tlA = TopLeft(b, c), tlB = TopLeft(c, a), tlC = TopLeft(a, b);
    for (int32_t y = top; y < bottom; ++y) {
        uint8_t* row = target.Bits() + static_cast<size_t>(y) * target.Pitch();
        const float py = static_cast<float>(y);
        for (int32_t x = left; x < right; ++x) {
            const float px = static_cast<float>(x);
            const float wa = Edge(b, c, px, py), wb = Edge(c, a, px, py), wc = Edge(a, b, px, py);
            if (wa < 0 || wb < 0 || wc < 0 || (wa == 0 && !tlA) || (wb == 0 && !tlB) ||
                (wc == 0 && !tlC))
                continue;
            const float la = wa / area, lb = wb / area, lc = wc / area;
            const Rgba diffuse{a.r * la + b.r * lb + c.r * lc, a.g * la + b.g * lb + c.g * lc,
                               a.b * la + b.b * lb + c.b * lc, a.a * la + b.a * lb + c.a * lc};
            const float u = a.u * la + b.u * lb + c.u * lc, v = a.v * la + b.v * lb + c.v * lc;
            Write(row + x * 4, Shade(pipeline, diffuse, u, v), pipeline);
        }
    }
}

void NLX_RasterBlendPixel(NLX_RenderSurface& target, int32_t x, int32_t y, uint32_t argb,
                          uint32_t coverage) {
    const NLX_RenderSurfaceDesc& desc = target.Desc();
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(desc.width) ||
        y >= static_cast<int32_t>(desc.height) || NLX_RenderFormatBits(desc.format) != 32)
        return;
    Rgba c = FromArgb(argb);
    c.a *= Unit(std::min<uint32_t>(coverage, 255));
    NLX_RasterPipeline blend;
    blend.blend = true;
    blend.sourceBlend = NLX_RENDER_BLEND_SRCALPHA;
    blend.destinationBlend = NLX_RENDER_BLEND_INVSRCALPHA;
    Write(target.Bits() + static_cast<size_t>(y) * target.Pitch() + x * 4, c, blend);
}
