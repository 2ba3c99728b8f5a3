/*
 * Draws the same triangles with NLX_RasterTriangle and with a plain per-pixel rasteriser, and
 * requires both targets to stay equal byte for byte. The reference goes from three edge values per
 * pixel to interpolated colour and texture coordinates, then shades and blends the result into the
 * target. The test crosses a list of shapes with a list of pipeline settings, over two clip
 * rectangles. Both targets start from the same noise and keep what is drawn, so the comparison
 * after each triangle names the one that broke the match. The random input comes from fixed seeds.
 */
#include "platform/render/RenderRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The rasteriser as it was when it tested every pixel of a triangle's box
// against the three edges: the reference the span filler must match byte for
// byte.
namespace reference {

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

// byte / 255.0f for every byte: the same floats as the division, without a
// division per channel
const std::array<float, 256>& UnitFloats() {
    // A function-local static, so the table is filled once, on the first call.
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<float>(i) / 255.0f;
        return t;
    }();
    return table;
}

float Unit(uint32_t byte) {
    // The mask lets callers shift without masking: 0x60FFFFFF >> 16 is 0x60FF, of which only the
    // low 0xFF counts, giving 1.0.
    return UnitFloats()[byte & 0xFF];
}

Rgba FromArgb(uint32_t argb) {
    return {Unit(argb >> 16), Unit(argb >> 8), Unit(argb), Unit(argb >> 24)};
}

// floor and lround without the library calls, which cost more than the
// rest of a pixel; exact for the values a pixel meets
int32_t FloorToInt(float v) {
    // The cast drops the fraction towards zero, so a negative value needs one step down: -0.5
    // casts to 0, is less than 0 and gives -1, while 2.0 stays 2. The value has to fit an int32_t.
    const int32_t t = static_cast<int32_t>(v);
    return v < static_cast<float>(t) ? t - 1 : t;
}

Rgba Texel(const NLX_RenderSurface& texture, int32_t x, int32_t y) {
    // Four bytes to a pixel, with blue first and alpha last for A8R8G8B8. The other order only
    // exchanges red and blue. The caller keeps x and y inside the texture.
    const uint8_t* p = texture.Bits() + static_cast<size_t>(y) * texture.Pitch() + x * 4;
    Rgba t{Unit(p[2]), Unit(p[1]), Unit(p[0]), Unit(p[3])};
    if (texture.Desc().format == NLX_RenderFormat::A8B8G8R8)
        std::swap(t.r, t.b);
    return t;
}

Rgba Sample(const NLX_RenderSurface& texture, NLX_RenderFilter filter, float u, float v) {
    const int32_t w = static_cast<int32_t>(texture.Desc().width);
    const int32_t h = static_cast<int32_t>(texture.Desc().height);
    // Texel centres lie at half steps, so half a texel is taken off to make whole numbers mean
    // centres. With a width of 5, u = 0.5 gives 2.5 - 0.5 = 2, the middle of the third texel.
    const float fx = std::clamp(u, 0.0f, 1.0f) * static_cast<float>(w) - 0.5f;
    const float fy = std::clamp(v, 0.0f, 1.0f) * static_cast<float>(h) - 0.5f;
    // Everything but Linear, None included, takes the nearest texel. The half goes back on before
    // the floor, and the clamp is needed at the far edge: u = 1 with a width of 5 gives 5, which
    // becomes 4.
    if (filter != NLX_RenderFilter::Linear) {
        const int32_t x = std::clamp(FloorToInt(fx + 0.5f), 0, w - 1);
        const int32_t y = std::clamp(FloorToInt(fy + 0.5f), 0, h - 1);
        return Texel(texture, x, y);
    }
    // At u = 0 fx is -0.5, so x0 is -1 and ax is 0.5. Both columns then clamp to column 0 and the
    // edge colour is repeated instead of memory before the row being read.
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
    // Without a texture the diffuse colour passes unchanged, and the colour operation, alpha
    // operation and factor have no effect.
    if (p.texture == nullptr)
        return diffuse;
    const Rgba t = Sample(*p.texture, p.filter, u, v);
    Rgba out = t;
    // Any other colour operation keeps the texel's colour. The 0 for alpha is only a filler,
    // because each branch of the switch below sets it.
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
    // Together with NLX_RENDER_TA_CURRENT this squares the diffuse alpha, so 0.5 becomes 0.25.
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
        // An unknown blend value counts as zero, which one of the test's stages relies on.
        default:
            return 0;
    }
}

uint8_t ToByte(float v) {
    // clamped (NaN to 0), the product is not negative and in double its
    // + 0.5 is exact: lround's result
    const float scaled = v > 0 ? std::min(v, 1.0f) * 255.0f : 0.0f;
    // The cast drops the fraction after the half is added: 0.5 scales to 127.5 and is stored as
    // 128, and 1.0 gives 255.5 and is stored as 255.
    return static_cast<uint8_t>(static_cast<double>(scaled) + 0.5);
}

void Write(uint8_t* pixel, const Rgba& c, const NLX_RasterPipeline& p) {
    Rgba out = c;
    if (p.blend) {
        // The old pixel is read in full before any byte of it is written. Both factors come from
        // the source alpha, and the alpha channel is blended with the same two factors as the
        // colours.
        const Rgba d{Unit(pixel[2]), Unit(pixel[1]), Unit(pixel[0]), Unit(pixel[3])};
        const float s = Factor(p.sourceBlend, c.a), t = Factor(p.destinationBlend, c.a);
        out = {c.r * s + d.r * t, c.g * s + d.g * t, c.b * s + d.b * t, c.a * s + d.a * t};
    }
    pixel[0] = ToByte(out.b);
    pixel[1] = ToByte(out.g);
    pixel[2] = ToByte(out.r);
    pixel[3] = ToByte(out.a);
}

// Twice the signed area of a, b and the point, positive inside a triangle that runs clockwise on
// screen, where y grows downwards. For a (2,2), b (30,2) and the point (30,20) it is 28 * 18 - 0 *
// 28 = 504.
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
    // In a clockwise triangle a top edge runs to the right and a left edge runs upwards. The
    // quad's diagonal runs up from (30,20) to (2,2) in the top-right half and down in the other,
    // so pixels on it belong to the top-right half alone and are drawn once.
    return (a.y == b.y && b.x > a.x) || b.y < a.y;
}

void Triangle(NLX_RenderSurface& target, const NLX_RenderRect& clip, const NLX_RasterVertex& a0,
              const NLX_RasterVertex& b0, const NLX_RasterVertex& c0,
              const NLX_RasterPipeline& pipeline) {
    const NLX_RenderSurfaceDesc& desc = target.Desc();
    // Draws nothing on a target that is not 32 bits a pixel or has no memory, since the loops
    // below step four bytes at a time.
    if (NLX_RenderFormatBits(desc.format) != 32 || target.Bits() == nullptr)
        return;
    // positions snap to 1/256 pixel, as a rasteriser's fixed point does, so
    // that a vertex the projection put a hair beside a pixel centre is on it
    auto snap = [](NLX_RasterVertex v) {
        // 3.0001 * 256 is 768.0256, which rounds to 768 and comes back as exactly 3.
        v.x = std::round(v.x * 256.0f) / 256.0f;
        v.y = std::round(v.y * 256.0f) / 256.0f;
        return v;
    };
    const NLX_RasterVertex a = snap(a0), b1 = snap(b0), c1 = snap(c0);
    // both windings are drawn (no culling): make it clockwise on screen
    const bool flip = Edge(a, b1, c1.x, c1.y) < 0;
    // Whole vertices change places, so colours and texture coordinates stay with their corners.
    const NLX_RasterVertex& b = flip ? c1 : b1;
    const NLX_RasterVertex& c = flip ? b1 : c1;
    const float area = Edge(a, b, c.x, c.y);
    // Written as a negation so that a NaN area is turned away along with zero. The points (1,1),
    // (11,6) and (21,11) give 10 * 10 - 5 * 20 = 0 and draw nothing.
    if (!(area > 0) || !std::isfinite(area))
        return;
    // The box is a little wider than the triangle, and the edge values decide what is inside. A
    // smallest x of 2 starts it at 1, and a largest x of 30 ends it at 31, which is itself left
    // out. The casts need coordinates that fit an int32_t, as even the farthest vertices in the
    // shapes do.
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
    // Each weight belongs to the edge opposite its vertex: the weight of a is measured against b
    // to c, so its flag describes that edge too.
    const bool tlA = TopLeft(b, c), tlB = TopLeft(c, a), tlC = TopLeft(a, b);
    for (int32_t y = top; y < bottom; ++y) {
        uint8_t* row = target.Bits() + static_cast<size_t>(y) * target.Pitch();
        const float py = static_cast<float>(y);
        for (int32_t x = left; x < right; ++x) {
            // A pixel's centre is at its whole coordinate, with no half added, so a vertex at
            // (2,2) lies exactly on a centre.
            const float px = static_cast<float>(x);
            const float wa = Edge(b, c, px, py), wb = Edge(c, a, px, py), wc = Edge(a, b, px, py);
            // Negative means outside the edge. Exactly zero means on it, and then the pixel counts
            // only for a top or a left edge.
            if (wa < 0 || wb < 0 || wc < 0 || (wa == 0 && !tlA) || (wb == 0 && !tlB) ||
                (wc == 0 && !tlC))
                continue;
            // The three edge values add up to the area, apart from rounding, so these are the
            // shares of the corners. They are linear in screen space, with no perspective
            // division.
            const float la = wa / area, lb = wb / area, lc = wc / area;
            const Rgba diffuse{a.r * la + b.r * lb + c.r * lc, a.g * la + b.g * lb + c.g * lc,
                               a.b * la + b.b * lb + c.b * lc, a.a * la + b.a * lb + c.a * lc};
            const float u = a.u * la + b.u * lb + c.u * lc, v = a.v * la + b.v * lb + c.v * lc;
            Write(row + x * 4, Shade(pipeline, diffuse, u, v), pipeline);
        }
    }
}

}  // namespace reference

// Small enough that random coordinates from -8 up to 8 beyond each side often cross the border.
constexpr int32_t kWidth = 40, kHeight = 32;

// The same size, format and seed give the same pixels again, which is how the test gets two equal
// targets.
std::shared_ptr<NLX_RenderSurface> Noise(uint32_t width, uint32_t height, NLX_RenderFormat format,
                                         uint32_t seed) {
    auto s = NLX_RenderSurface::Make(width, height, format, NLX_RenderPool::Default);
    std::mt19937 random(seed);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width * 4; ++x)
            s->Bits()[static_cast<size_t>(y) * s->Pitch() + x] = static_cast<uint8_t>(random());
    return s;
}

// Sets the position only. The test fills in colour and texture coordinates for every draw.
NLX_RasterVertex At(float x, float y) {
    NLX_RasterVertex v;
    v.x = x;
    v.y = y;
    return v;
}

struct Shape {
    std::string name;
    NLX_RasterVertex a, b, c;
};

// Edges through pixel centres, shared edges, slivers, clipping and the
// vertices the rasteriser snaps, each in three orders of both windings.
std::vector<Shape> Shapes() {
    const std::vector<Shape> fixed = {
        {"quad top-right half", At(2, 2), At(30, 2), At(30, 20)},
        {"quad bottom-left half", At(2, 2), At(30, 20), At(2, 20)},
        {"half-pixel quad top-right half", At(2.5f, 3.5f), At(29.5f, 3.5f), At(29.5f, 25.5f)},
        {"half-pixel quad bottom-left half", At(2.5f, 3.5f), At(29.5f, 25.5f), At(2.5f, 25.5f)},
        {"hypotenuse through centres", At(0, 0), At(16, 0), At(0, 16)},
        {"slope one half through centres", At(1, 1), At(33, 17), At(1, 17)},
        {"horizontal top and bottom on centres", At(3, 4), At(20, 4), At(10, 15)},
        {"vertical left on centres", At(5, 2), At(5, 20), At(15, 10)},
        {"vertical right on centres", At(25, 2), At(25, 28), At(12, 14)},
        {"sliver", At(0.1f, 0.2f), At(39.9f, 30.1f), At(40, 30.4f)},
        {"near-horizontal sliver", At(-3, 10), At(43, 10.3f), At(-3, 10.6f)},
        {"near-vertical sliver", At(10, -2), At(10.2f, 35), At(10.4f, -2)},
        {"one pixel", At(7.4f, 7.4f), At(8.4f, 7.4f), At(7.4f, 8.4f)},
        {"beyond every side", At(-10, -5), At(60, 10), At(5, 50)},
        {"wholly outside", At(-30, -5), At(-10, 10), At(-20, 50)},
        {"snapped beside centres", At(3.0001f, 2.9999f), At(30.9999f, 3.0001f), At(17.0001f, 29)},
        {"collinear", At(1, 1), At(11, 6), At(21, 11)},
        // rows whose first or last pixel is a step beside the estimate of the crossing
        {"rising edge a hair left of its estimate", At(37.339077f, 11.8161888f),
         At(10.0047932f, 40.6854591f), At(10.2642403f, 27.1096153f)},
        {"falling edge a hair left of its estimate", At(34.8127022f, 21.6501236f),
         At(2.95653725f, 47.2978096f), At(38.3754692f, 1.70286179f)},
        {"falling edge a hair right of its estimate", At(34.4830933f, 14.6448784f),
         At(-524275.531f, -251902.25f), At(-0.909931183f, -0.107036591f)},
        {"far vertex, rising edge a step right of its estimate", At(34.2804489f, 46.7036705f),
         At(602793856.0f, -184316288.0f), At(15.6168442f, 28.0545235f)},
        {"far vertex, rising edge steps left of its estimate", At(929680128.0f, -976661632.0f),
         At(42.1696281f, 34.156147f), At(15.9731064f, 41.3551407f)},
    };
    std::vector<Shape> shapes;
    // Each shape goes in six times: as given, in its two rotations, which keep the winding, and in
    // the three orders that reverse it. That makes 22 * 6 = 132 entries.
    for (const Shape& s : fixed) {
        shapes.push_back(s);
        shapes.push_back({s.name + " bca", s.b, s.c, s.a});
        shapes.push_back({s.name + " cab", s.c, s.a, s.b});
        shapes.push_back({s.name + " acb", s.a, s.c, s.b});
        shapes.push_back({s.name + " cba", s.c, s.b, s.a});
        shapes.push_back({s.name + " bac", s.b, s.a, s.c});
    }
    // random triangles, many on whole and half coordinates so that centres
    // fall on edges, some thin
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-8, kWidth + 8);
    auto pick = [&](int kind) {
        // For a drawn 3.3 the kinds give 3.3 itself, the whole number 3, and the half step 3.5
        // from round(6.6) / 2.
        const float v = coordinate(random);
        return kind == 0 ? v : kind == 1 ? std::round(v) : std::round(v * 2) / 2;
    };
    for (int i = 0; i < 240; ++i) {
        const int kind = i % 3;
        Shape s{"random " + std::to_string(i), At(pick(kind), pick(kind)),
                At(pick(kind), pick(kind)), At(pick(kind), pick(kind))};
        // Every fifth triangle, 48 of the 240. The third corner is a point on the line from a to b
        // moved by (0.3, -0.2), so the triangle has little area and that corner is usually off the
        // whole and half steps.
        if (i % 5 == 4) {  // thin: c near the line through a and b
            const float t = std::uniform_real_distribution<float>(0, 1)(random);
            s.c = At(s.a.x + (s.b.x - s.a.x) * t + 0.3f, s.a.y + (s.b.y - s.a.y) * t - 0.2f);
        }
        shapes.push_back(s);
    }
    return shapes;
}

// One set of pipeline settings, copied field by field into NLX_RasterPipeline by the test. The
// name is there for the failure message.
struct Stage {
    const char* name;
    int texture;  // 0 none, 1 A8R8G8B8, 2 A8B8G8R8
    NLX_RenderFilter filter;
    uint32_t colorOp, alphaOp, alphaArg1;
    uint32_t textureFactor;
    bool blend;
    uint32_t sourceBlend, destinationBlend;
};

TEST(RenderRasterTest, TrianglesWriteTheReferencePixelsForEveryPipeline) {
    constexpr uint32_t kModulate = NLX_RENDER_TOP_MODULATE, kSelect = NLX_RENDER_TOP_SELECTARG1;
    constexpr uint32_t kOne = NLX_RENDER_BLEND_ONE, kZero = NLX_RENDER_BLEND_ZERO,
                       kSrc = NLX_RENDER_BLEND_SRCALPHA, kInv = NLX_RENDER_BLEND_INVSRCALPHA;
    // The first two rows have no texture, so their operations must make no difference. The factor
    // 0x60FFFFFF fades by 96 / 255, about 0.38. The source blend 99 ends in the default of Factor,
    // so that row keeps only the old pixel times the source alpha.
    const Stage stages[] = {
        {"colours", 0, NLX_RenderFilter::Point, kModulate, kSelect, NLX_RENDER_TA_TEXTURE,
         0xFFFFFFFF, false, kOne, kZero},
        {"colours blended", 0, NLX_RenderFilter::Point, kModulate, kSelect, NLX_RENDER_TA_TEXTURE,
         0xFFFFFFFF, true, kSrc, kInv},
        {"nearest modulated", 1, NLX_RenderFilter::Point, kModulate, kSelect, NLX_RENDER_TA_TEXTURE,
         0xFFFFFFFF, false, kOne, kZero},
        {"bilinear faded by the factor", 1, NLX_RenderFilter::Linear, kModulate, kSelect,
         NLX_RENDER_TA_TFACTOR, 0x60FFFFFF, true, kSrc, kInv},
        {"bilinear ABGR diffuse alpha", 2, NLX_RenderFilter::Linear, kSelect, kModulate,
         NLX_RENDER_TA_CURRENT, 0xFFFFFFFF, true, kOne, kInv},
        {"nearest ABGR texture alpha modulated", 2, NLX_RenderFilter::None, kSelect, kModulate,
         NLX_RENDER_TA_TEXTURE, 0xFFFFFFFF, true, kSrc, kOne},
        {"bilinear texture alpha, unknown factor", 1, NLX_RenderFilter::Linear, kModulate, kSelect,
         NLX_RENDER_TA_TEXTURE, 0x80FFFFFF, true, 99, kSrc},
    };
    // A few texels each, so that one triangle crosses many texel borders and reaches the clamped
    // edges. The sizes of 5 by 3 are not powers of two.
    const auto argb = Noise(5, 3, NLX_RenderFormat::A8R8G8B8, 1);
    const auto abgr = Noise(4, 4, NLX_RenderFormat::A8B8G8R8, 2);
    // The second rectangle cuts on all four sides. Its right and bottom are the first column and
    // row left out.
    const NLX_RenderRect clips[] = {{0, 0, kWidth, kHeight}, {5, 3, 33, 27}};
    const std::vector<Shape> shapes = Shapes();

    // The same seed for both, since they have to be equal before the first triangle.
    auto fresh = Noise(kWidth, kHeight, NLX_RenderFormat::A8R8G8B8, 3),
         expected = Noise(kWidth, kHeight, NLX_RenderFormat::A8R8G8B8, 3);
    const size_t bytes = static_cast<size_t>(kHeight) * fresh->Pitch();
    std::mt19937 random(11);
    // Texture coordinates run a quarter beyond 0 to 1 on either side, so the clamping in Sample is
    // tested as well.
    std::uniform_real_distribution<float> unit(0, 1), coordinate(-0.25f, 1.25f);
    int changed = 0;
    for (const Stage& st : stages) {
        NLX_RasterPipeline p;
        p.texture = st.texture == 1 ? argb.get() : st.texture == 2 ? abgr.get() : nullptr;
        p.filter = st.filter;
        p.colorOp = st.colorOp;
        p.alphaOp = st.alphaOp;
        p.alphaArg1 = st.alphaArg1;
        p.textureFactor = st.textureFactor;
        p.blend = st.blend;
        p.sourceBlend = st.sourceBlend;
        p.destinationBlend = st.destinationBlend;
        for (size_t i = 0; i < shapes.size(); ++i) {
            // A copy, so the shared shapes keep bare positions and each stage draws them with new
            // colours and texture coordinates.
            std::array<NLX_RasterVertex, 3> v = {shapes[i].a, shapes[i].b, shapes[i].c};
            for (NLX_RasterVertex& vertex : v) {
                vertex.r = unit(random);
                vertex.g = unit(random);
                vertex.b = unit(random);
                vertex.a = unit(random);
                vertex.u = coordinate(random);
                vertex.v = coordinate(random);
            }
            // Odd entries get the small rectangle. As the six orders of a shape follow each other,
            // each shape is drawn under both, three orders with each.
            const NLX_RenderRect& clip = clips[i % 2];
            std::vector<uint8_t> before(fresh->Bits(), fresh->Bits() + bytes);
            NLX_RasterTriangle(*fresh, clip, v[0], v[1], v[2], p);
            reference::Triangle(*expected, clip, v[0], v[1], v[2], p);
            // Counts the triangles that changed the reference target, because two rasterisers that
            // draw nothing would match as well.
            changed += std::memcmp(before.data(), expected->Bits(), bytes) != 0;
            if (std::memcmp(fresh->Bits(), expected->Bits(), bytes) == 0)
                continue;
            // The comparison has just found a difference, so the search for the first unequal byte
            // ends inside the buffer.
            size_t at = 0;
            while (fresh->Bits()[at] == expected->Bits()[at]) ++at;
            // Turns the byte offset back into a place. With a pitch of 160, offset 485 is row 3,
            // pixel 1, byte 1, which is green. FAIL leaves the test, so only the first mismatch is
            // reported.
            FAIL() << st.name << ", " << shapes[i].name << ": pixel " << at % fresh->Pitch() / 4
                   << "," << at / fresh->Pitch() << " byte " << at % 4 << " is "
                   << int{fresh->Bits()[at]} << ", not " << int{expected->Bits()[at]};
        }
    }
    // 7 stages with 132 + 240 = 372 shapes make 2604 draws, so more than 1302 of them must have
    // changed a pixel. Triangles wholly outside and collinear ones never do.
    EXPECT_GT(changed, static_cast<int>(std::size(stages) * shapes.size() / 2));
}

}  // namespace
