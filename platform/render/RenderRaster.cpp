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

bool Inside(float w, bool topLeft) {
    return !(w < 0 || (w == 0 && !topLeft));
}

// Edge(a, b, x, y) along one row, by the same operations in the same order,
// so with the same values: k - d * (x - origin), negated for the edges
// Edge evaluates from b. Each operation is monotone, so is the whole in x,
// and the pixels the edge admits on a row are one side of one point.
class EdgeRow {
  public:
    EdgeRow(const NLX_RasterVertex& a, const NLX_RasterVertex& b, bool topLeft)
        : m_topLeft(topLeft) {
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
// The pixels of a span with the four channels in the lanes b, g, r, a of the
// target's bytes. Each lane takes the scalar path's operations in its order
// and SSE rounds as scalar arithmetic does, so the bytes are the same.
namespace lanes {

template <int kLane>
__m128 Splat(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(kLane, kLane, kLane, kLane));
}

__m128 Select(__m128 mask, __m128 ifSet, __m128 otherwise) {
    return _mm_or_ps(_mm_and_ps(mask, ifSet), _mm_andnot_ps(mask, otherwise));
}

// Unit() of four bytes
__m128 Units(const float* unit, const uint8_t* p) {
    return _mm_setr_ps(unit[p[0]], unit[p[1]], unit[p[2]], unit[p[3]]);
}

// FloorToInt of each lane
__m128i Floor(__m128 v) {
    const __m128i t = _mm_cvttps_epi32(v);
    return _mm_add_epi32(t, _mm_castps_si128(_mm_cmplt_ps(v, _mm_cvtepi32_ps(t))));
}

// ToByte of each lane into the pixel. The scaled value's integer part plus
// one when its remainder (exact, by Sterbenz) reaches a half is the
// truncation of scaled + 0.5 in double.
void Store(uint8_t* pixel, __m128 v) {
    const __m128 one = _mm_set1_ps(1.0f);
    const __m128 scaled = _mm_and_ps(_mm_cmpgt_ps(v, _mm_setzero_ps()),
                                     _mm_mul_ps(_mm_min_ps(v, one), _mm_set1_ps(255.0f)));
    const __m128i whole = _mm_cvttps_epi32(scaled);
    const __m128 rest = _mm_sub_ps(scaled, _mm_cvtepi32_ps(whole));
    const __m128i rounded =
        _mm_sub_epi32(whole, _mm_castps_si128(_mm_cmpge_ps(rest, _mm_set1_ps(0.5f))));
    const __m128i words = _mm_packs_epi32(rounded, rounded);
    const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
    std::memcpy(pixel, &bytes, 4);
}

// The triangle and stage of one draw in lanes.
struct Setup {
    __m128 colourA, colourB, colourC;  // b, g, r, a
    __m128 uvA, uvB, uvC;              // u, v, 0, 0
    __m128 area;
    __m128 k, d, origin, sign;  // the edges opposite a, b, c in lanes 0..2
    __m128 size;                // texture width, height, 0, 0
    __m128i last;               // width - 1, height - 1
    __m128 alphaLane;           // mask of lane 3
    __m128 factorAlpha;
    bool swapRedBlue;
    const float* unit = UnitFloats().data();

    Setup(const Triangle& t, const Stage& s) {
        auto colour = [](const NLX_RasterVertex& v) { return _mm_setr_ps(v.b, v.g, v.r, v.a); };
        auto uv = [](const NLX_RasterVertex& v) { return _mm_setr_ps(v.u, v.v, 0, 0); };
        colourA = colour(t.a);
        colourB = colour(t.b);
        colourC = colour(t.c);
        uvA = uv(t.a);
        uvB = uv(t.b);
        uvC = uv(t.c);
        area = _mm_set1_ps(t.area);
        const EdgeRow &ea = t.edges[0], &eb = t.edges[1], &ec = t.edges[2];
        d = _mm_setr_ps(ea.D(), eb.D(), ec.D(), 0);
        origin = _mm_setr_ps(ea.Origin(), eb.Origin(), ec.Origin(), 0);
        auto negated = [](const EdgeRow& e) { return e.Negated() ? -0.0f : 0.0f; };
        sign = _mm_setr_ps(negated(ea), negated(eb), negated(ec), 0);
        size = _mm_setr_ps(static_cast<float>(s.width), static_cast<float>(s.height), 0, 0);
        last = _mm_setr_epi32(s.width - 1, s.height - 1, 0, 0);
        alphaLane = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, -1));
        factorAlpha = _mm_set1_ps(s.factorAlpha);
        swapRedBlue = s.red != 2;
    }
    void SetRow(const Triangle& t) {
        k = _mm_setr_ps(t.edges[0].K(), t.edges[1].K(), t.edges[2].K(), 0);
    }

    __m128 Texel(const Stage& s, int32_t x, int32_t y) const {
        const __m128 t = Units(unit, s.bits + static_cast<size_t>(y) * s.pitch + x * 4);
        return swapRedBlue ? _mm_shuffle_ps(t, t, _MM_SHUFFLE(3, 0, 1, 2)) : t;
    }
};

__m128i ClampInt(__m128i v, __m128i last) {
    // std::clamp(v, 0, last) with SSE2's compares
    const __m128i zero = _mm_setzero_si128();
    v = _mm_and_si128(v, _mm_cmpgt_epi32(v, zero));
    const __m128i over = _mm_cmpgt_epi32(v, last);
    return _mm_or_si128(_mm_and_si128(over, last), _mm_andnot_si128(over, v));
}

// Texture stage 0's sampling along a span. The bilinear filter keeps the
// last four texels, which the next pixel mostly shares.
template <bool kLinear>
class Sampler {
  public:
    Sampler(const Setup& l, const Stage& s) : m_l(l), m_s(s) {}

    __m128 operator()(__m128 uv) {
        // std::clamp(u, 0, 1): max and min in this order keep a NaN and -0
        const __m128 one = _mm_set1_ps(1.0f), half = _mm_set1_ps(0.5f);
        const __m128 clamped = _mm_min_ps(one, _mm_max_ps(_mm_setzero_ps(), uv));
        const __m128 f = _mm_sub_ps(_mm_mul_ps(clamped, m_l.size), half);
        if constexpr (!kLinear) {
            const __m128i at = ClampInt(Floor(_mm_add_ps(f, half)), m_l.last);
            return Texel(_mm_cvtsi128_si32(at), _mm_cvtsi128_si32(_mm_shuffle_epi32(at, 1)));
        } else {
            const __m128i first = Floor(f);
            const __m128 weight = _mm_sub_ps(f, _mm_cvtepi32_ps(first));
            const __m128i lo = ClampInt(first, m_l.last);
            // first + 1 in int32 as the scalar path adds it, before the clamp
            const __m128i hi = ClampInt(_mm_add_epi32(first, _mm_set1_epi32(1)), m_l.last);
            Fetch(_mm_cvtsi128_si32(lo), _mm_cvtsi128_si32(hi),
                  _mm_cvtsi128_si32(_mm_shuffle_epi32(lo, 1)),
                  _mm_cvtsi128_si32(_mm_shuffle_epi32(hi, 1)));
            const __m128 ax = Splat<0>(weight), ay = Splat<1>(weight);
            const __m128 keepX = _mm_sub_ps(one, ax), keepY = _mm_sub_ps(one, ay);
            const __m128 top = _mm_add_ps(_mm_mul_ps(m_p00, keepX), _mm_mul_ps(m_p10, ax));
            const __m128 bottom = _mm_add_ps(_mm_mul_ps(m_p01, keepX), _mm_mul_ps(m_p11, ax));
            return _mm_add_ps(_mm_mul_ps(top, keepY), _mm_mul_ps(bottom, ay));
        }
    }

  private:
    __m128 Texel(int32_t x, int32_t y) const { return m_l.Texel(m_s, x, y); }

    // the texels of columns xa, xb and rows ya, yb
    void Fetch(int32_t xa, int32_t xb, int32_t ya, int32_t yb) {
        if (ya != m_ya || yb != m_yb) {
            m_ya = ya;
            m_yb = yb;
            m_xa = m_xb = -1;
        }
        if (xa == m_xa && xb == m_xb)
            return;
        if (xa == m_xb) {
            m_p00 = m_p10;
            m_p01 = m_p11;
        } else {
            m_p00 = Texel(xa, ya);
            m_p01 = Texel(xa, yb);
        }
        m_p10 = Texel(xb, ya);
        m_p11 = Texel(xb, yb);
        m_xa = xa;
        m_xb = xb;
    }

    const Setup& m_l;
    const Stage& m_s;
    int32_t m_xa = -1, m_xb = -1, m_ya = -1, m_yb = -1;
    __m128 m_p00{}, m_p10{}, m_p01{}, m_p11{};
};

__m128 Combine(const Setup& l, const Stage& s, __m128 t, __m128 diffuse) {
    __m128 out = s.modulate ? _mm_mul_ps(t, diffuse) : t;
    const __m128 alpha = s.alpha == Stage::Alpha::Factor    ? l.factorAlpha
                         : s.alpha == Stage::Alpha::Diffuse ? diffuse
                                                            : t;
    out = Select(l.alphaLane, alpha, out);
    if (s.modulateAlpha)  // the colour lanes times 1, which keeps them
        out = _mm_mul_ps(out, Select(l.alphaLane, diffuse, _mm_set1_ps(1.0f)));
    return out;
}

template <bool kTextured, bool kLinear, bool kBlend>
void FillSpan(uint8_t* row, int32_t x0, int32_t x1, const Setup& l, const Stage& stage,
              uint32_t sourceBlend, uint32_t destinationBlend) {
    const Stage s = stage;
    Sampler<kLinear> sample(l, s);
    for (int32_t x = x0; x < x1; ++x) {
        // Edge of the three edges, negated by the sign bit as -w is
        const __m128 px = _mm_set1_ps(static_cast<float>(x));
        const __m128 w =
            _mm_xor_ps(_mm_sub_ps(l.k, _mm_mul_ps(l.d, _mm_sub_ps(px, l.origin))), l.sign);
        const __m128 weights = _mm_div_ps(w, l.area);
        const __m128 la = Splat<0>(weights), lb = Splat<1>(weights), lc = Splat<2>(weights);
        const __m128 diffuse =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(l.colourA, la), _mm_mul_ps(l.colourB, lb)),
                       _mm_mul_ps(l.colourC, lc));
        __m128 out = diffuse;
        if constexpr (kTextured) {
            const __m128 uv = _mm_add_ps(_mm_add_ps(_mm_mul_ps(l.uvA, la), _mm_mul_ps(l.uvB, lb)),
                                         _mm_mul_ps(l.uvC, lc));
            out = Combine(l, s, sample(uv), diffuse);
        }
        uint8_t* pixel = row + x * 4;
        if constexpr (kBlend) {
            const float alpha = _mm_cvtss_f32(Splat<3>(out));
            const __m128 source = _mm_set1_ps(Factor(sourceBlend, alpha));
            const __m128 destination = _mm_set1_ps(Factor(destinationBlend, alpha));
            out =
                _mm_add_ps(_mm_mul_ps(out, source), _mm_mul_ps(Units(l.unit, pixel), destination));
        }
        Store(pixel, out);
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
    Triangle t{
        a,
        b,
        c,
        area,
        {EdgeRow(b, c, TopLeft(b, c)), EdgeRow(c, a, TopLeft(c, a)), EdgeRow(a, b, TopLeft(a, b))}};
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
