#include "platform/render/RenderSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Bytes of a surface row from a column on.
std::vector<uint8_t> RowBytes(const NLX_RenderSurface& s, int32_t y, int32_t x, size_t count) {
    const size_t bytesPerPixel = NLX_RenderFormatBits(s.Desc().format) / 8;
    const uint8_t* at = s.Bits() + static_cast<size_t>(y) * s.Pitch() + x * bytesPerPixel;
    return {at, at + count};
}

TEST(RenderSurfaceTest, FillRepeatsTheFormatsPatternInsideTheRectangleOnly) {
    struct Case {
        NLX_RenderFormat format;
        std::vector<uint8_t> pattern;  // of 0xFF102030
    };
    const Case cases[] = {
        {NLX_RenderFormat::A8R8G8B8, {0x30, 0x20, 0x10, 0xFF}},
        {NLX_RenderFormat::R8G8B8, {0x30, 0x20, 0x10}},
        {NLX_RenderFormat::UYVY, {}},  // two pixels a pattern: checked by repetition only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        auto s = NLX_RenderSurface::Make(38, 9, c.format, NLX_RenderPool::Default);
        ASSERT_TRUE(s);
        const NLX_RenderRect rect{4, 2, 36, 7};  // 32 pixels, an odd number of doublings
        ASSERT_EQ(s->Fill(&rect, 0xFF102030), NLX_D3D_OK);
        const size_t bytesPerPixel = NLX_RenderFormatBits(c.format) / 8;
        const std::vector<uint8_t> first = RowBytes(*s, 2, 4, bytesPerPixel * 2);
        if (!c.pattern.empty()) {
            EXPECT_EQ(std::vector<uint8_t>(first.begin(), first.begin() + bytesPerPixel),
                      c.pattern);
        }
        for (int32_t y = 0; y < 9; ++y) {
            const bool inside = y >= 2 && y < 7;
            for (int32_t x = 0; x < 38; x += 2) {
                const std::vector<uint8_t> got = RowBytes(*s, y, x, bytesPerPixel * 2);
                const bool filled = inside && x >= 4 && x < 36;
                EXPECT_EQ(got, filled ? first : std::vector<uint8_t>(bytesPerPixel * 2, 0))
                    << x << "," << y;
            }
        }
    }
}

// A picture whose four channels differ everywhere, so that a channel or a
// pixel taken from the wrong place shows.
std::vector<uint8_t> Picture(int32_t width, int32_t height) {
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    return bytes;
}

// Bilinear with pixel centres on pixel centres, clamped at the edges, in
// double precision.
double Expected(const std::vector<uint8_t>& from, int32_t sw, int32_t sh, int32_t dw, int32_t dh,
                int32_t x, int32_t y, int channel) {
    auto axis = [](int32_t i, int32_t source, int32_t destination, int32_t& first, double& weight) {
        const double at = std::max((i + 0.5) * source / destination - 0.5, 0.0);
        first = std::min(static_cast<int32_t>(at), source - 1);
        weight = first == source - 1 ? 0 : at - first;
    };
    int32_t x0 = 0, y0 = 0;
    double wx = 0, wy = 0;
    axis(x, sw, dw, x0, wx);
    axis(y, sh, dh, y0, wy);
    auto at = [&](int32_t px, int32_t py) {
        return from[(static_cast<size_t>(std::min(py, sh - 1)) * sw + std::min(px, sw - 1)) * 4 +
                    channel];
    };
    const double top = at(x0, y0) * (1 - wx) + at(x0 + 1, y0) * wx;
    const double bottom = at(x0, y0 + 1) * (1 - wx) + at(x0 + 1, y0 + 1) * wx;
    return top * (1 - wy) + bottom * wy;
}

TEST(RenderSurfaceTest, ScaleBgraIsBilinearInEveryChannel) {
    struct Case {
        int32_t sw, sh, dw, dh;
    };
    const Case cases[] = {
        {96, 54, 64, 36},  // down by 1.5, as a 1920 x 1080 back buffer into 1280 x 720
        {7, 5, 3, 2},      // down, odd sizes
        {3, 3, 9, 7},      // up, an odd width (the last pixel alone)
        {40, 6, 40, 9},    // the width kept
        {1, 1, 5, 3},      // one pixel everywhere
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        const std::vector<uint8_t> from = Picture(c.sw, c.sh);
        const int32_t pitch = c.dw * 4 + 12;  // a pitch wider than the row
        std::vector<uint8_t> to(static_cast<size_t>(pitch) * c.dh, 0xEE);
        ASSERT_TRUE(
            NLX_RenderScaleBgra(from.data(), c.sw * 4, c.sw, c.sh, to.data(), pitch, c.dw, c.dh));
        double worst = 0;
        for (int32_t y = 0; y < c.dh; ++y) {
            for (int32_t x = 0; x < c.dw; ++x)
                for (int channel = 0; channel < 4; ++channel) {
                    const double want = Expected(from, c.sw, c.sh, c.dw, c.dh, x, y, channel);
                    const uint8_t got = to[static_cast<size_t>(y) * pitch + x * 4 + channel];
                    worst = std::max(worst, std::abs(got - want));
                }
            // the bytes past the row stay untouched
            EXPECT_EQ(to[static_cast<size_t>(y) * pitch + c.dw * 4], 0xEE);
        }
        // the weights are steps of 1/256, rounded once per direction
        EXPECT_LE(worst, 2.0);
    }
    // a flat colour stays exactly itself
    const std::vector<uint8_t> flat(20 * 4 * 4, 0xFF);
    std::vector<uint8_t> out(13 * 3 * 4);
    ASSERT_TRUE(NLX_RenderScaleBgra(flat.data(), 80, 20, 4, out.data(), 52, 13, 3));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t b) { return b == 0xFF; }));
    EXPECT_FALSE(NLX_RenderScaleBgra(flat.data(), 80, 0, 4, out.data(), 52, 13, 3));
}

// 4:2:0 video stretched onto 32-bit RGB of another size goes through scaled
// planes: the colours, the channel order and the rectangle must survive odd
// sizes, where the chroma planes are rounded up, and widths the scaler
// converts in larger blocks.
TEST(RenderSurfaceTest, YuvStretchOntoRgbKeepsColoursPlacesAndRectangle) {
    struct Case {
        NLX_RenderFormat source, destination;
        int32_t width, height;  // of the destination rectangle
    };
    const Case cases[] = {
        {NLX_RenderFormat::YV12, NLX_RenderFormat::X8R8G8B8, 33, 17},  // up, odd
        {NLX_RenderFormat::NV12, NLX_RenderFormat::X8R8G8B8, 48, 24},  // up by 1.5
        {NLX_RenderFormat::YV12, NLX_RenderFormat::A8B8G8R8, 21, 5},   // down, odd
        // the scaler's blocks reach past these rows, and past their planes
        {NLX_RenderFormat::YV12, NLX_RenderFormat::X8R8G8B8, 36, 18},
        {NLX_RenderFormat::YV12, NLX_RenderFormat::X8R8G8B8, 6, 8},
    };
    constexpr uint32_t kLeft = 0xFF3060C0, kRight = 0xFFD0A020;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.source) << " -> " << static_cast<int>(c.destination)
                     << " " << c.width << "x" << c.height);
        auto from = NLX_RenderSurface::Make(32, 16, c.source, NLX_RenderPool::Default);
        auto to = NLX_RenderSurface::Make(c.width + 6, c.height + 4, c.destination,
                                          NLX_RenderPool::Default);
        ASSERT_TRUE(from && to);
        const NLX_RenderRect left{0, 0, 16, 16}, right{16, 0, 32, 16};
        ASSERT_EQ(from->Fill(&left, kLeft), NLX_D3D_OK);
        ASSERT_EQ(from->Fill(&right, kRight), NLX_D3D_OK);
        const NLX_RenderRect into{3, 2, 3 + c.width, 2 + c.height};
        ASSERT_EQ(NLX_RenderStretch(*from, nullptr, *to, &into, NLX_RenderFilter::Linear),
                  NLX_D3D_OK);
        const bool bgr = c.destination == NLX_RenderFormat::X8R8G8B8;
        auto expectColour = [&](int32_t x, int32_t y, uint32_t argb) {
            const std::vector<uint8_t> got = RowBytes(*to, y, x, 4);
            const int r = argb >> 16 & 0xFF, g = argb >> 8 & 0xFF, b = argb & 0xFF;
            const int want[4] = {bgr ? b : r, g, bgr ? r : b, 0xFF};
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_NEAR(got[channel], want[channel], 4) << x << "," << y << " " << channel;
        };
        for (int32_t y = 2; y < 2 + c.height; ++y) {
            expectColour(3, y, kLeft);
            expectColour(3 + c.width / 4, y, kLeft);
            expectColour(2 + c.width - c.width / 4, y, kRight);
            expectColour(2 + c.width, y, kRight);
        }
        // outside the rectangle nothing is written
        for (int32_t y = 0; y < c.height + 4; ++y)
            for (int32_t x = 0; x < c.width + 6; ++x) {
                if (x >= into.left && x < into.right && y >= into.top && y < into.bottom)
                    continue;
                EXPECT_EQ(RowBytes(*to, y, x, 4), std::vector<uint8_t>(4, 0)) << x << "," << y;
            }
    }
}

}  // namespace
