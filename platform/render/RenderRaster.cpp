#include "platform/render/RenderRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Texture stage 0 of one triangle: the texture and the pipeline's choices,
// read once instead of at every pixel.
struct Stage {
    enum class Alpha { Texture, Factor, Diffuse };
    const uint8_t* bits = nullptr;
    size_t pitch = 0;
    int32_t width = 0, height = 0;
    size_t red = 2, blue = 0;  // byte offsets in a texel
    bool modulate = false;     // colour is texture times diffuse, else the texture
    Alpha alpha = Alpha::Texture;
    float factorAlpha = 1;
    bool modulateAlpha = false;

    explicit Stage(const NLX_RasterPipeline& p) {
        if (p.texture == nullptr)
            return;
        const NLX_RenderSurface& t = *p.texture;
        bits = t.Bits();
        pitch = static_cast<size_t>(t.Pitch());
        width = static_cast<int32_t>(t.Desc().width);
        height = static_cast<int32_t>(t.Desc().height);
        if (t.Desc().format == NLX_RenderFormat::A8B8G8R8)
            std::swap(red, blue);
        modulate = p.colorOp == NLX_RENDER_TOP_MODULATE;
        alpha = p.alphaArg1 == NLX_RENDER_TA_TFACTOR   ? Alpha::Factor
                : p.alphaArg1 == NLX_RENDER_TA_CURRENT ? Alpha::Diffuse
                                                       : Alpha::Texture;
        factorAlpha = FromArgb(p.textureFactor).a;
        modulateAlpha = p.alphaOp == NLX_RENDER_TOP_MODULATE;
    }
    bool DiffuseColour() const { return bits == nullptr || modulate; }
    bool DiffuseAlpha() const {
        return bits == nullptr || alpha == Alpha::Diffuse || modulateAlpha;
    }
    bool TextureAlpha() const { return alpha == Alpha::Texture; }

    Rgba Texel(int32_t x, int32_t y) const {
        const uint8_t* p = bits + static_cast<size_t>(y) * pitch + x * 4;
        return {Unit(p[red]), Unit(p[1]), Unit(p[blue]), Unit(p[3])};
    }
};

template <bool kLinear>
Rgba Sample(const Stage& s, float u, float v) {
    const int32_t w = s.width, h = s.height;
    const float fx = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(w) - 0.5f;
    const float fy = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(h) - 0.5f;
    if constexpr (!kLinear) {
        const int32_t x = std::clamp(FloorToInt(fx + 0.5f), 0, w - 1);
        const int32_t y = std::clamp(FloorToInt(fy + 0.5f), 0, h - 1);
        return s.Texel(x, y);
    } else {
        const int32_t x0 = FloorToInt(fx);
        const int32_t y0 = FloorToInt(fy);
        const float ax = fx - static_cast<float>(x0), ay = fy - static_cast<float>(y0);
        const int32_t xa = std::clamp(x0, 0, w - 1), xb = std::clamp(x0 + 1, 0, w - 1);
        const int32_t ya = std::clamp(y0, 0, h - 1), yb = std::clamp(y0 + 1, 0, h - 1);
        const Rgba p00 = s.Texel(xa, ya), p10 = s.Texel(xb, ya), p01 = s.Texel(xa, yb),
                   p11 = s.Texel(xb, yb);
        auto mix = [&](float c00, float c10, float c01, float c11) {
            return (c00 * (1 - ax) + c10 * ax) * (1 - ay) + (c01 * (1 - ax) + c11 * ax) * ay;
        };
        Rgba t{mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g),
               mix(p00.b, p10.b, p01.b, p11.b), 1};
        if (s.TextureAlpha())
            t.a = mix(p00.a, p10.a, p01.a, p11.a);
        return t;
    }
}

// The colour operation on texture and diffuse, the alpha operation's first
// argument.
Rgba Combine(const Stage& s, const Rgba& t, const Rgba& diffuse) {
    Rgba out = t;
    if (s.modulate)
        out = {t.r * diffuse.r, t.g * diffuse.g, t.b * diffuse.b, 0};
    switch (s.alpha) {
        case Stage::Alpha::Factor:
            out.a = s.factorAlpha;
            break;
        case Stage::Alpha::Diffuse:
            out.a = diffuse.a;
            break;
        case Stage::Alpha::Texture:
            out.a = t.a;
            break;
    }
    if (s.modulateAlpha)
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

template <bool kBlend>
void WritePixel(uint8_t* pixel, const Rgba& c, uint32_t sourceBlend, uint32_t destinationBlend) {
    Rgba out = c;
    if constexpr (kBlend) {
        const Rgba d{Unit(pixel[2]), Unit(pixel[1]), Unit(pixel[0]), Unit(pixel[3])};
        const float s = Factor(sourceBlend, c.a), t = Factor(destinationBlend, c.a);
        out = {c.r * s + d.r * t, c.g * s + d.g * t, c.b * s + d.b * t, c.a * s + d.a * t};
    }
    pixel[0] = ToByte(out.b);
    pixel[1] = ToByte(out.g);
    pixel[2] = ToByte(out.r);
    pixel[3] = ToByte(out.a);
}

// The top-left rule: a pixel centre on an edge belongs to the triangle only
// for a top or a left edge (clockwise on screen).
bool TopLeft(const NLX_RasterVertex& a, const NLX_RasterVertex& b) {
    return (a.y == b.y && b.x > a.x) || b.y < a.y;
}

bool Inside(float w, bool topLeft) {
    return !(w < 0 || (w == 0 && !topLeft));
}

// The edge function of a to b along one row: k - d * (x - origin), the
// product k taken once a row. Each operation is monotone, so is the whole in
// x, and the pixels the edge admits on a row are one side of one point.
class EdgeRow {
  public:
    EdgeRow(const NLX_RasterVertex& a, const NLX_RasterVertex& b) : m_topLeft(TopLeft(a, b)) {
        // one order per edge, so that two triangles sharing it get exactly
        // opposite values and a pixel centre on it goes to one of them
        m_negate = b.y < a.y || (b.y == a.y && b.x < a.x);
        const NLX_RasterVertex& from = m_negate ? b : a;
        const NLX_RasterVertex& to = m_negate ? a : b;
        m_dx = to.x - from.x;
        m_d = to.y - from.y;
        m_fromY = from.y;
        m_origin = from.x;
    }
    void SetRow(float y) { m_k = m_dx * (y - m_fromY); }
    float At(float x) const {
        const float w = m_k - m_d * (x - m_origin);
        return m_negate ? -w : w;
    }
    bool IsTopLeft() const { return m_topLeft; }
    float K() const { return m_k; }
    float D() const { return m_d; }
    float Origin() const { return m_origin; }
    bool Negated() const { return m_negate; }
    bool Admits(int32_t x) const { return Inside(At(static_cast<float>(x)), m_topLeft); }

    // Narrows [lo, hi) to the pixels of the row this edge admits: from an
    // estimate of the crossing, stepped with the exact test until it holds.
    void Narrow(int32_t& lo, int32_t& hi) const {
        if (m_d == 0) {
            if (!Admits(lo))
                hi = lo;
            return;
        }
        const double cross = static_cast<double>(m_origin) + static_cast<double>(m_k) / m_d;
        if (m_negate ? m_d > 0 : m_d < 0) {  // rises with x: admits from a first pixel on
            int32_t x = Clamped(std::ceil(cross), lo, hi);
            while (x > lo && Admits(x - 1)) --x;
            while (x < hi && !Admits(x)) ++x;
            lo = x;
        } else {  // falls with x: admits up to a last pixel
            int32_t x = Clamped(std::floor(cross) + 1, lo, hi);
            while (x < hi && Admits(x)) ++x;
            while (x > lo && !Admits(x - 1)) --x;
            hi = x;
        }
    }

  private:
    static int32_t Clamped(double v, int32_t lo, int32_t hi) {
        return static_cast<int32_t>(
            std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
    }

    float m_dx = 0, m_d = 0, m_fromY = 0, m_origin = 0, m_k = 0;
    bool m_negate = false;
    bool m_topLeft = false;
};

// The edge function at one point: which side of a to b it lies on, and
// twice the area of the triangle it makes with them.
float Edge(const NLX_RasterVertex& a, const NLX_RasterVertex& b, float x, float y) {
    EdgeRow row(a, b);
    row.SetRow(y);
    return row.At(x);
}

// A clockwise triangle: its edges opposite a, b and c, its area.
struct Triangle {
    const NLX_RasterVertex &a, &b, &c;
    float area;
    std::array<EdgeRow, 3> edges;
};

// Shades and writes the pixels [x0, x1) of a row; every pixel is tested
// against the edges when testEach is set, else all are inside.
template <bool kTextured, bool kLinear, bool kBlend>
void FillRow(uint8_t* row, int32_t x0, int32_t x1, bool testEach, const Triangle& t,
             const Stage& stage, const NLX_RasterPipeline& p) {
    // copies, which the byte stores below cannot alias
    const NLX_RasterVertex a = t.a, b = t.b, c = t.c;
    const EdgeRow ea = t.edges[0], eb = t.edges[1], ec = t.edges[2];
    const float area = t.area;
    const Stage s = stage;
    const uint32_t sourceBlend = p.sourceBlend, destinationBlend = p.destinationBlend;
    const bool colour = s.DiffuseColour(), alpha = s.DiffuseAlpha();
    for (int32_t x = x0; x < x1; ++x) {
        const float px = static_cast<float>(x);
        const float wa = ea.At(px), wb = eb.At(px), wc = ec.At(px);
        if (testEach && !(Inside(wa, ea.IsTopLeft()) && Inside(wb, eb.IsTopLeft()) &&
                          Inside(wc, ec.IsTopLeft())))
            continue;
        const float la = wa / area, lb = wb / area, lc = wc / area;
        Rgba diffuse;
        if (colour) {
            diffuse.r = a.r * la + b.r * lb + c.r * lc;
            diffuse.g = a.g * la + b.g * lb + c.g * lc;
            diffuse.b = a.b * la + b.b * lb + c.b * lc;
        }
        if (alpha)
            diffuse.a = a.a * la + b.a * lb + c.a * lc;
        Rgba out = diffuse;
        if constexpr (kTextured) {
            const float u = a.u * la + b.u * lb + c.u * lc, v = a.v * la + b.v * lb + c.v * lc;
            out = Combine(s, Sample<kLinear>(s, u, v), diffuse);
        }
        WritePixel<kBlend>(row + x * 4, out, sourceBlend, destinationBlend);
    }
}

#if defined(__SSE2__)
// Four pixels of a span at a time, one in each lane of a channel's vector.
// Each lane takes the scalar path's operations in its order and SSE rounds
// as scalar arithmetic does, so the bytes are the same.
namespace lanes {

struct Channels {
    __m128 b, g, r, a;
};

// Unit() of bytes in 32-bit lanes, by the division the table holds
__m128 Units(__m128i bytes) {
    return _mm_div_ps(_mm_cvtepi32_ps(bytes), _mm_set1_ps(255.0f));
}

// The channels of four pixels of a texture (alpha only when asked for)
Channels Unpack(__m128i pixels, bool swapRedBlue, bool alpha) {
    const __m128i low = _mm_set1_epi32(0xFF);
    Channels c{Units(_mm_and_si128(pixels, low)),
               Units(_mm_and_si128(_mm_srli_epi32(pixels, 8), low)),
               Units(_mm_and_si128(_mm_srli_epi32(pixels, 16), low)), _mm_setzero_ps()};
    if (alpha)
        c.a = Units(_mm_srli_epi32(pixels, 24));
    if (swapRedBlue)
        std::swap(c.b, c.r);
    return c;
}

// FloorToInt of each lane
__m128i Floor(__m128 v) {
    const __m128i t = _mm_cvttps_epi32(v);
    return _mm_add_epi32(t, _mm_castps_si128(_mm_cmplt_ps(v, _mm_cvtepi32_ps(t))));
}

// std::clamp(v, 0, last) of each lane
__m128i Clamp(__m128i v, __m128i last) {
    v = _mm_and_si128(v, _mm_cmpgt_epi32(v, _mm_setzero_si128()));
    const __m128i over = _mm_cmpgt_epi32(v, last);
    return _mm_or_si128(_mm_and_si128(over, last), _mm_andnot_si128(over, v));
}

// ToByte of each lane. The scaled value's integer part plus one when its
// remainder (exact, by Sterbenz) reaches a half is the truncation of
// scaled + 0.5 in double.
__m128i Bytes(__m128 v) {
    const __m128 scaled =
        _mm_and_ps(_mm_cmpgt_ps(v, _mm_setzero_ps()),
                   _mm_mul_ps(_mm_min_ps(v, _mm_set1_ps(1.0f)), _mm_set1_ps(255.0f)));
    const __m128i whole = _mm_cvttps_epi32(scaled);
    const __m128 rest = _mm_sub_ps(scaled, _mm_cvtepi32_ps(whole));
    return _mm_sub_epi32(whole, _mm_castps_si128(_mm_cmpge_ps(rest, _mm_set1_ps(0.5f))));
}

__m128i Pack(const Channels& c) {
    return _mm_or_si128(
        _mm_or_si128(Bytes(c.b), _mm_slli_epi32(Bytes(c.g), 8)),
        _mm_or_si128(_mm_slli_epi32(Bytes(c.r), 16), _mm_slli_epi32(Bytes(c.a), 24)));
}

__m128 Factor(uint32_t blend, __m128 sourceAlpha) {
    switch (blend) {
        case NLX_RENDER_BLEND_ONE:
            return _mm_set1_ps(1.0f);
        case NLX_RENDER_BLEND_SRCALPHA:
            return sourceAlpha;
        case NLX_RENDER_BLEND_INVSRCALPHA:
            return _mm_sub_ps(_mm_set1_ps(1.0f), sourceAlpha);
        default:
            return _mm_setzero_ps();
    }
}

// The triangle and stage of one draw, each value in every lane.
struct Setup {
    struct Vertex {
        __m128 b, g, r, a, u, v;
    };
    struct Edge {
        __m128 k, d, origin, sign;
    };
    std::array<Vertex, 3> vertices;
    std::array<Edge, 3> edges;  // opposite a, b and c
    __m128 area, width, height, factorAlpha;
    __m128i lastX, lastY;
    const float* unit = UnitFloats().data();

    Setup(const Triangle& t, const Stage& s) {
        const NLX_RasterVertex* v[3] = {&t.a, &t.b, &t.c};
        for (size_t i = 0; i < 3; ++i) {
            vertices[i] = {_mm_set1_ps(v[i]->b), _mm_set1_ps(v[i]->g), _mm_set1_ps(v[i]->r),
                           _mm_set1_ps(v[i]->a), _mm_set1_ps(v[i]->u), _mm_set1_ps(v[i]->v)};
            const EdgeRow& e = t.edges[i];
            edges[i] = {_mm_setzero_ps(), _mm_set1_ps(e.D()), _mm_set1_ps(e.Origin()),
                        _mm_set1_ps(e.Negated() ? -0.0f : 0.0f)};
        }
        area = _mm_set1_ps(t.area);
        width = _mm_set1_ps(static_cast<float>(s.width));
        height = _mm_set1_ps(static_cast<float>(s.height));
        factorAlpha = _mm_set1_ps(s.factorAlpha);
        lastX = _mm_set1_epi32(s.width - 1);
        lastY = _mm_set1_epi32(s.height - 1);
    }
    void SetRow(const Triangle& t) {
        for (size_t i = 0; i < 3; ++i) edges[i].k = _mm_set1_ps(t.edges[i].K());
    }

    // a . la + b . lb + c . lc of one channel
    template <__m128 Vertex::*kChannel>
    __m128 Mix(__m128 la, __m128 lb, __m128 lc) const {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(vertices[0].*kChannel, la),
                                     _mm_mul_ps(vertices[1].*kChannel, lb)),
                          _mm_mul_ps(vertices[2].*kChannel, lc));
    }
};

// The texels at four places.
__m128i Gather(const Stage& s, __m128i x, __m128i y) {
    alignas(16) int32_t xs[4], ys[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(xs), x);
    _mm_store_si128(reinterpret_cast<__m128i*>(ys), y);
    auto at = [&](int i) {
        int32_t texel = 0;
        std::memcpy(&texel, s.bits + static_cast<size_t>(ys[i]) * s.pitch + xs[i] * 4, 4);
        return texel;
    };
    return _mm_setr_epi32(at(0), at(1), at(2), at(3));
}

template <bool kLinear>
Channels Sample(const Setup& l, const Stage& s, __m128 u, __m128 v) {
    // std::clamp(u, 0, 1): max and min in this order keep a NaN and -0
    const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
    const __m128 fx = _mm_sub_ps(_mm_mul_ps(_mm_min_ps(one, _mm_max_ps(zero, u)), l.width), half);
    const __m128 fy = _mm_sub_ps(_mm_mul_ps(_mm_min_ps(one, _mm_max_ps(zero, v)), l.height), half);
    const bool swap = s.red != 2, alpha = s.TextureAlpha();
    if constexpr (!kLinear) {
        const __m128i x = Clamp(Floor(_mm_add_ps(fx, half)), l.lastX);
        const __m128i y = Clamp(Floor(_mm_add_ps(fy, half)), l.lastY);
        return Unpack(Gather(s, x, y), swap, alpha);
    } else {
        const __m128i x0 = Floor(fx), y0 = Floor(fy);
        const __m128 ax = _mm_sub_ps(fx, _mm_cvtepi32_ps(x0));
        const __m128 ay = _mm_sub_ps(fy, _mm_cvtepi32_ps(y0));
        const __m128i next = _mm_set1_epi32(1);
        const __m128i xa = Clamp(x0, l.lastX), xb = Clamp(_mm_add_epi32(x0, next), l.lastX);
        const __m128i ya = Clamp(y0, l.lastY), yb = Clamp(_mm_add_epi32(y0, next), l.lastY);
        const Channels p00 = Unpack(Gather(s, xa, ya), swap, alpha),
                       p10 = Unpack(Gather(s, xb, ya), swap, alpha),
                       p01 = Unpack(Gather(s, xa, yb), swap, alpha),
                       p11 = Unpack(Gather(s, xb, yb), swap, alpha);
        const __m128 keepX = _mm_sub_ps(one, ax), keepY = _mm_sub_ps(one, ay);
        auto mix = [&](__m128 Channels::*c) {
            return _mm_add_ps(
                _mm_mul_ps(_mm_add_ps(_mm_mul_ps(p00.*c, keepX), _mm_mul_ps(p10.*c, ax)), keepY),
                _mm_mul_ps(_mm_add_ps(_mm_mul_ps(p01.*c, keepX), _mm_mul_ps(p11.*c, ax)), ay));
        };
        Channels t{mix(&Channels::b), mix(&Channels::g), mix(&Channels::r), zero};
        if (alpha)
            t.a = mix(&Channels::a);
        return t;
    }
}

Channels Combine(const Setup& l, const Stage& s, const Channels& t, const Channels& diffuse) {
    Channels out = t;
    if (s.modulate) {
        out.b = _mm_mul_ps(t.b, diffuse.b);
        out.g = _mm_mul_ps(t.g, diffuse.g);
        out.r = _mm_mul_ps(t.r, diffuse.r);
    }
    out.a = s.alpha == Stage::Alpha::Factor    ? l.factorAlpha
            : s.alpha == Stage::Alpha::Diffuse ? diffuse.a
                                               : t.a;
    if (s.modulateAlpha)
        out.a = _mm_mul_ps(out.a, diffuse.a);
    return out;
}

template <bool kTextured, bool kLinear, bool kBlend>
void FillSpan(uint8_t* row, int32_t x0, int32_t x1, const Setup& l, const Stage& stage,
              uint32_t sourceBlend, uint32_t destinationBlend) {
    const Stage s = stage;
    const bool colour = s.DiffuseColour(), alpha = s.DiffuseAlpha();
    for (int32_t x = x0; x < x1; x += 4) {
        const size_t count = static_cast<size_t>(std::min(4, x1 - x));
        uint8_t* pixels = row + x * 4;
        const __m128 px =
            _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(x), _mm_setr_epi32(0, 1, 2, 3)));
        // Edge, negated by the sign bit as -w is
        __m128 weight[3];
        for (size_t i = 0; i < 3; ++i) {
            const Setup::Edge& e = l.edges[i];
            const __m128 w =
                _mm_xor_ps(_mm_sub_ps(e.k, _mm_mul_ps(e.d, _mm_sub_ps(px, e.origin))), e.sign);
            weight[i] = _mm_div_ps(w, l.area);
        }
        const __m128 la = weight[0], lb = weight[1], lc = weight[2];
        Channels diffuse{};
        if (colour) {
            diffuse.b = l.Mix<&Setup::Vertex::b>(la, lb, lc);
            diffuse.g = l.Mix<&Setup::Vertex::g>(la, lb, lc);
            diffuse.r = l.Mix<&Setup::Vertex::r>(la, lb, lc);
        }
        if (alpha)
            diffuse.a = l.Mix<&Setup::Vertex::a>(la, lb, lc);
        Channels out = diffuse;
        if constexpr (kTextured) {
            const Channels t = Sample<kLinear>(l, s, l.Mix<&Setup::Vertex::u>(la, lb, lc),
                                               l.Mix<&Setup::Vertex::v>(la, lb, lc));
            out = Combine(l, s, t, diffuse);
        }
        if constexpr (kBlend) {
            // the target's bytes from the table, which costs less here than
            // the divisions
            uint8_t target[16] = {};
            std::memcpy(target, pixels, count * 4);
            auto channel = [&](int c) {
                return _mm_setr_ps(l.unit[target[c]], l.unit[target[4 + c]], l.unit[target[8 + c]],
                                   l.unit[target[12 + c]]);
            };
            const Channels d{channel(0), channel(1), channel(2), channel(3)};
            const __m128 source = Factor(sourceBlend, out.a);
            const __m128 destination = Factor(destinationBlend, out.a);
            auto blend = [&](__m128 c, __m128 dc) {
                return _mm_add_ps(_mm_mul_ps(c, source), _mm_mul_ps(dc, destination));
            };
            out = {blend(out.b, d.b), blend(out.g, d.g), blend(out.r, d.r), blend(out.a, d.a)};
        }
        const __m128i packed = Pack(out);
        std::memcpy(pixels, &packed, count * 4);
    }
}

}  // namespace lanes
#endif

template <bool kTextured, bool kLinear, bool kBlend>
void Fill(NLX_RenderSurface& target, const NLX_RenderRect& box, bool testEach, Triangle& t,
          const Stage& stage, const NLX_RasterPipeline& p) {
#if defined(__SSE2__)
    lanes::Setup setup(t, stage);
#endif
    for (int32_t y = box.top; y < box.bottom; ++y) {
        const float py = static_cast<float>(y);
        int32_t x0 = box.left, x1 = box.right;
        for (EdgeRow& e : t.edges) {
            e.SetRow(py);
            if (!testEach && x0 < x1)
                e.Narrow(x0, x1);
        }
        if (x0 >= x1)
            continue;
        uint8_t* row = target.Bits() + static_cast<size_t>(y) * target.Pitch();
#if defined(__SSE2__)
        if (!testEach) {
            setup.SetRow(t);
            lanes::FillSpan<kTextured, kLinear, kBlend>(row, x0, x1, setup, stage, p.sourceBlend,
                                                        p.destinationBlend);
            continue;
        }
#endif
        FillRow<kTextured, kLinear, kBlend>(row, x0, x1, testEach, t, stage, p);
    }
}

template <bool kTextured, bool kLinear>
void FillBlending(NLX_RenderSurface& target, const NLX_RenderRect& box, bool testEach, Triangle& t,
                  const Stage& stage, const NLX_RasterPipeline& p) {
    if (p.blend)
        Fill<kTextured, kLinear, true>(target, box, testEach, t, stage, p);
    else
        Fill<kTextured, kLinear, false>(target, box, testEach, t, stage, p);
}

// Far beyond any target the edge products could overflow and make NaN,
// which the edge test takes as inside; such a triangle is tested pixel by
// pixel.
bool Moderate(const NLX_RasterVertex& v) {
    constexpr float kLimit = 0x1p60f;
    return std::fabs(v.x) <= kLimit && std::fabs(v.y) <= kLimit;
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
    NLX_RenderRect box;
    box.left = std::max(
        {clip.left, 0, static_cast<int32_t>(std::floor(std::min({a.x, b.x, c.x}) - 0.5f))});
    box.top =
        std::max({clip.top, 0, static_cast<int32_t>(std::floor(std::min({a.y, b.y, c.y}) - 0.5f))});
    box.right = std::min({clip.right, static_cast<int32_t>(desc.width),
                          static_cast<int32_t>(std::ceil(std::max({a.x, b.x, c.x}) + 0.5f))});
    box.bottom = std::min({clip.bottom, static_cast<int32_t>(desc.height),
                           static_cast<int32_t>(std::ceil(std::max({a.y, b.y, c.y}) + 0.5f))});
    Triangle t{a, b, c, area, {EdgeRow(b, c), EdgeRow(c, a), EdgeRow(a, b)}};
    const bool testEach = !(Moderate(a) && Moderate(b) && Moderate(c));
    const Stage stage(pipeline);
    if (pipeline.texture == nullptr)
        FillBlending<false, false>(target, box, testEach, t, stage, pipeline);
    else if (pipeline.filter == NLX_RenderFilter::Linear)
        FillBlending<true, true>(target, box, testEach, t, stage, pipeline);
    else
        FillBlending<true, false>(target, box, testEach, t, stage, pipeline);
}

void NLX_RasterBlendPixel(NLX_RenderSurface& target, int32_t x, int32_t y, uint32_t argb,
                          uint32_t coverage) {
    const NLX_RenderSurfaceDesc& desc = target.Desc();
    if (x < 0 || y < 0 || x >= static_cast<int32_t>(desc.width) ||
        y >= static_cast<int32_t>(desc.height) || NLX_RenderFormatBits(desc.format) != 32)
        return;
    Rgba c = FromArgb(argb);
    c.a *= Unit(std::min<uint32_t>(coverage, 255));
    WritePixel<true>(target.Bits() + static_cast<size_t>(y) * target.Pitch() + x * 4, c,
                     NLX_RENDER_BLEND_SRCALPHA, NLX_RENDER_BLEND_INVSRCALPHA);
}
