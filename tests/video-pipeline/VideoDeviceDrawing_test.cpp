/*
 * Draws through an NLX_VideoDeviceD3D into a real back buffer and checks the outcome by reading
 * pixels, render states or recorded text draws. The base fixture opens a display, makes a device
 * on a test window and leaves it between BeginRender and EndRender on a black target, so whatever
 * is not black afterwards came from the test. A second fixture adds a font and turns on the
 * recording of text draws. Calls that are expected to fail come after log.ExpectErrors(), and
 * failures of the renderer are injected through NLX_RenderTestHooks, whose state is shared by the
 * tests and therefore cleared before and after each one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "render/RenderTestWindow.h"
#include "support/LogCapture.h"
#include "support/UIServicesStandIn.h"
#include "video-pipeline/VideoDeviceD3D.h"

namespace {

// Each flag is a bit of its own, so the tests can combine them with | in the last argument of
// DrawText.
constexpr uint32_t kFlagLeft = 0x1, kFlagTop = 0x2, kFlagRight = 0x4, kFlagBottom = 0x8,
                   kFlagSingleLine = 0x10, kFlagNoClip = 0x20, kFlagMeasure = 0x40,
                   kFlagShadow = 0x80, kFlagWordBreak = 0x100;

// Texture coordinates default to 0, which is enough for the untextured triangles and lines.
NLX_VideoVertex Vertex(float x, float y, NLX_Color color, float u = 0, float v = 0) {
    NLX_VideoVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.u = u;
    vertex.v = v;
    vertex.color = color;
    return vertex;
}

const NLX_Color kRed = NLX_Color::FromChannels(255, 0, 0, 255);

class VideoDeviceDrawingTest : public nlx_test::LogTest {
  protected:
    // The hooks are cleared first so that no injected failure or recording from an earlier test
    // reaches the set-up calls. The final clear to opaque black is what Ink relies on, since it
    // takes every non-black pixel as drawn.
    void SetUp() override {
        NLX_RenderTestHooks::Clear();
        ASSERT_EQ(display.Initialize(), 0);
        ASSERT_EQ(display.CreateDevice(&window, device), 0);
        d3d = static_cast<NLX_VideoDeviceD3D*>(device.get());
        ASSERT_EQ(device->BeginRender(&window), 0);
        ASSERT_EQ(device->SetViewport(0, 0, 0, 0, 0, 1), 0);
        ASSERT_EQ(device->Clear(NLX_VIDEO_CLEAR_TARGET, 0xFF000000, 1), 0);
    }
    // EndRender needs a live device, so a test that destroys the device has to put another one in
    // its place and begin rendering on it before it returns.
    void TearDown() override {
        device->EndRender();
        NLX_RenderTestHooks::Clear();
    }

    // 0xAARRGGBB of a back-buffer pixel.
    uint32_t Pixel(int32_t x, int32_t y) {
        std::shared_ptr<NLX_RenderSurface> target;
        d3d->GetRenderDevice()->GetRenderTarget(0, target);
        // Rows are Pitch() bytes apart, which may be more than the width times 4. Each pixel is
        // stored as blue, green, red, alpha, so the bytes 00 00 FF FF come back as 0xFFFF0000,
        // opaque red. Nothing checks the range, so x and y must lie inside the back buffer.
        const uint8_t* p = target->Bits() + static_cast<size_t>(y) * target->Pitch() + x * 4;
        return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
    // Dropping the alpha byte lets the cleared background, 0xFF000000, compare as plain 0.
    uint32_t Rgb(int32_t x, int32_t y) { return Pixel(x, y) & 0xFFFFFFu; }

    // The box of the back buffer's pixels that are not black.
    NLX_RenderRect Ink(const NLX_RenderRect& within) {
        // The box starts inside out, so the first pixel found sets all four sides. If there is
        // none it is returned as it is, and a right side of INT32_MIN therefore means that nothing
        // was drawn.
        NLX_RenderRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int32_t y = within.top; y < within.bottom; ++y)
            for (int32_t x = within.left; x < within.right; ++x)
                if (Rgb(x, y) != 0) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    // The right and bottom sides are exclusive, as in the rectangle passed in. A
                    // single pixel at (5, 7) gives {5, 7, 6, 8}.
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }

    std::unique_ptr<NLX_Texture> Checkerboard() {
        // 2 x 2: red, green / blue, white
        std::unique_ptr<NLX_Texture> texture;
        EXPECT_EQ(device->CreateTexture(2, 2, NLX_PF_ARGB_8888, false, texture), 0);
        uint8_t* pixels = nullptr;
        NLX_VideoFormatInfo format;
        EXPECT_EQ(texture->Lock(pixels, format), 0);
        const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
        // Texel i goes to row i / 2 and column i % 2, so i = 2 (blue) lands one pitch down at
        // column 0. The pitch has to come from the locked format, because a row may be longer than
        // the 8 bytes that two texels take.
        for (int i = 0; i < 4; ++i)
            std::memcpy(pixels + (i / 2) * format.GetPitch() + (i % 2) * 4, &texels[i], 4);
        EXPECT_EQ(texture->Unlock(pixels), 0);
        return texture;
    }

    nlx_test::UIServicesStandIn ui;
    nlx_test::RenderTestWindow window{{0, 0, 1000, 450}, 1000, 450};
    NLX_VideoDisplayD3D display;
    // Declared after the window and the display, so it is destroyed before them.
    std::unique_ptr<NLX_VideoDevice> device;
    // The same object as device, not owned. It dangles once device is reset and must be set again
    // with the new one.
    NLX_VideoDeviceD3D* d3d = nullptr;
};

TEST_F(VideoDeviceDrawingTest, RenderStatesReachTheDevice) {
    NLX_RenderDevice& r = *d3d->GetRenderDevice();
    uint32_t value = 0;
    const struct {
        int32_t mode;
        uint32_t blend;
    } blends[] = {{0, NLX_RENDER_BLEND_SRCALPHA},
                  {1, NLX_RENDER_BLEND_INVSRCALPHA},
                  {7, NLX_RENDER_BLEND_ZERO}};
    // The same mode numbers are tried for source and destination, because both setters are
    // expected to translate them alike.
    for (const auto& b : blends) {
        EXPECT_EQ(device->SetSourceBlend(b.mode), 0);
        r.GetRenderState(NLX_RenderState::SourceBlend, value);
        EXPECT_EQ(value, b.blend) << b.mode;
        EXPECT_EQ(device->SetDestinationBlend(b.mode), 0);
        r.GetRenderState(NLX_RenderState::DestinationBlend, value);
        EXPECT_EQ(value, b.blend) << b.mode;
    }
    EXPECT_EQ(device->SetTextureFactor(NLX_Color::FromChannels(0x11, 0x22, 0x33, 0x44)), 0);
    r.GetRenderState(NLX_RenderState::TextureFactor, value);
    // FromChannels takes red, green, blue, alpha, while the render state is packed with alpha on
    // top: 0x44 moves to the front and 0x11, 0x22, 0x33 follow.
    EXPECT_EQ(value, 0x44112233u);

    // One switch changes two stage states. On takes alpha from the texture factor and modulates
    // the colour, off goes back to the current alpha and the first colour argument alone. Both are
    // read after each call, so that neither is left behind.
    EXPECT_EQ(device->SetTextureFactorAlpha(true), 0);
    r.GetTextureStageState(0, NLX_RenderStageState::AlphaArg1, value);
    EXPECT_EQ(value, NLX_RENDER_TA_TFACTOR);
    r.GetTextureStageState(0, NLX_RenderStageState::ColorOp, value);
    EXPECT_EQ(value, NLX_RENDER_TOP_MODULATE);
    EXPECT_EQ(device->SetTextureFactorAlpha(false), 0);
    r.GetTextureStageState(0, NLX_RenderStageState::AlphaArg1, value);
    EXPECT_EQ(value, NLX_RENDER_TA_CURRENT);
    r.GetTextureStageState(0, NLX_RenderStageState::ColorOp, value);
    EXPECT_EQ(value, NLX_RENDER_TOP_SELECTARG1);

    // filtering goes out once for the same value
    const uint64_t before = r.GetSamplerStateCalls();
    EXPECT_EQ(device->SetTextureFiltering(true), 0);
    EXPECT_EQ(device->SetTextureFiltering(true), 0);
    // A change of filtering costs two sampler calls. The first call with true makes them and the
    // second adds none, hence + 2; switching to false makes two more, hence + 4.
    EXPECT_EQ(r.GetSamplerStateCalls(), before + 2);
    r.GetSamplerState(0, NLX_RenderSamplerState::MinFilter, value);
    EXPECT_EQ(value, static_cast<uint32_t>(NLX_RenderFilter::Linear));
    EXPECT_EQ(device->SetTextureFiltering(false), 0);
    EXPECT_EQ(r.GetSamplerStateCalls(), before + 4);

    // without a device nothing is set
    log.ExpectErrors();
    // Built directly rather than by a display, so it has no render device behind it. Each setter
    // has to notice that and return a status instead of reaching for the device.
    NLX_VideoDeviceD3D bare;
    EXPECT_EQ(bare.SetAlphaBlendEnabled(true), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(bare.SetSourceBlend(0), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(bare.SetDestinationBlend(0), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(bare.SetTextureFactor(kRed), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(bare.SetTextureFactorAlpha(true), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(bare.SetTextureFiltering(true), NLX_STATUS_INVALID_CALL);
}

TEST_F(VideoDeviceDrawingTest, TrianglesGoThroughTheViewAndViewportWithYDownwards) {
    // a 1000 x 450 window on a 16:9 virtual display: the picture's viewport
    ASSERT_EQ(device->SetViewport(100, 0, 900, 450, 0, 1), 0);
    // The 10000 x 5625 view units are spread over a viewport 900 pixels wide and 450 high that
    // starts at x = 100. So x = 10000 lands at 100 + 900 = 1000, and y = 2812.5, half the view's
    // height, lands at 225.
    ASSERT_EQ(device->SetOrthographicView(0, 0, 10000, 5625), 0);
    // the top half of the virtual display only
    EXPECT_EQ(device->DrawTriangle(Vertex(0, 0, kRed), Vertex(10000, 0, kRed),
                                   Vertex(10000, 2812.5f, kRed)),
              0);
    // Completes the rectangle along the diagonal of the first triangle, with its corners in the
    // same turning direction.
    EXPECT_EQ(device->DrawTriangle(Vertex(0, 0, kRed), Vertex(10000, 2812.5f, kRed),
                                   Vertex(0, 2812.5f, kRed)),
              0);
    // The scan goes beyond the viewport on the left, right and bottom, so drawing that spilled
    // over would widen the box and fail the comparison.
    EXPECT_EQ(Ink({0, 0, 1100, 460}), (NLX_RenderRect{100, 0, 1000, 225}));
    EXPECT_EQ(Rgb(500, 100), 0xFF0000u);

    // blended half over the red: source alpha, inverse source alpha
    const NLX_Color halfBlue = NLX_Color::FromChannels(0, 0, 255, 128);
    // Mode 0 is source alpha and mode 1 inverse source alpha, as the render state test
    // establishes.
    device->SetSourceBlend(0);
    device->SetDestinationBlend(1);
    device->SetAlphaBlendEnabled(true);
    device->DrawTriangle(Vertex(0, 0, halfBlue), Vertex(10000, 0, halfBlue),
                         Vertex(10000, 5625, halfBlue));
    device->SetAlphaBlendEnabled(false);
    // This pixel lies in both the red rectangle and the blue triangle. Alpha 128 / 255 is about
    // 0.502, so blue becomes 255 x 0.502 = 128 and red keeps 255 x 0.498 = 127. The tolerance of 1
    // allows for rounding.
    const uint32_t mixed = Rgb(990, 10);
    EXPECT_NEAR(static_cast<int>(mixed >> 16), 127, 1);
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 128, 1);
    EXPECT_NEAR(static_cast<int>(Rgb(990, 440)), 0x80, 1);  // blue over black
}

TEST_F(VideoDeviceDrawingTest, TexturesAreSampledNearestOrLinear) {
    // With this view the tests expect one unit to cover one pixel, so the coordinates given to the
    // draw calls can be read back directly.
    ASSERT_EQ(device->SetOrthographicView(0, 0, 1920, 1080), 0);
    std::unique_ptr<NLX_Texture> texture = Checkerboard();
    // Two texels stretched over 200 pixels take 100 each, so the points at 10 and 190 are well
    // inside their quadrants.
    ASSERT_EQ(device->DrawTexture(texture.get(), 0, 0, 200, 200), 0);
    EXPECT_EQ(Rgb(10, 10), 0xFF0000u);
    EXPECT_EQ(Rgb(190, 10), 0x00FF00u);
    EXPECT_EQ(Rgb(10, 190), 0x0000FFu);
    EXPECT_EQ(Rgb(190, 190), 0xFFFFFFu);  // on the diagonal both triangles share
    EXPECT_EQ(Rgb(199, 199), 0xFFFFFFu);
    // The right edge is exclusive: a width of 200 from x = 0 fills columns 0 to 199.
    EXPECT_EQ(Rgb(200, 10), 0u);
    EXPECT_EQ(d3d->GetRenderDevice()->GetTexture(0), nullptr);  // taken off the stage again

    // linear filtering blends at the seam
    device->SetTextureFiltering(true);
    device->DrawTexture(texture.get(), 300, 0, 200, 200);
    // The quad starts at x = 300, so its red and green halves meet at 400. Linear filtering mixes
    // them there at about half each, near 0x7F, whereas nearest sampling would leave one of the
    // two channels at 0.
    const uint32_t seam = Rgb(400, 50);
    EXPECT_GT(seam >> 16 & 0xFF, 0x40u);
    EXPECT_GT(seam >> 8 & 0xFF, 0x40u);

    // a texture of the stage modulated by vertex colours
    ASSERT_EQ(device->SetTexture(texture.get(), 0), 0);
    const NLX_Color grey = NLX_Color::FromChannels(128, 128, 128, 255);
    // Back to nearest sampling, so that the pixel read below comes from the white texel alone and
    // is not mixed with its neighbours.
    device->SetTextureFiltering(false);
    device->DrawTriangle(Vertex(600, 0, grey, 0, 0), Vertex(800, 0, grey, 1, 0),
                         Vertex(800, 200, grey, 1, 1));
    EXPECT_EQ(Rgb(795, 185), 0x808080u);  // white texel at half
    // Takes the texture off the stage before the local pointer destroys it.
    ASSERT_EQ(device->SetTexture(nullptr, 0), 0);

    log.ExpectErrors();
    // Constructed on its own instead of through CreateTexture. The device has to reject it both
    // for drawing and for binding to a stage.
    NLX_TextureD3D stranger(*d3d);
    EXPECT_EQ(device->DrawTexture(&stranger, 0, 0, 10, 10), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(device->SetTexture(&stranger, 0), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(VideoDeviceDrawingTest, LinesAndSpritesDrawInBackBufferPixels) {
    // the view does not apply to lines
    ASSERT_EQ(device->SetOrthographicView(0, 0, 10000, 5625), 0);
    // The width of 4 is centred on the line, so y = 50 covers rows 48 to 51. If the view did
    // apply, 100 units out of 10000 would be only a few pixels long.
    EXPECT_EQ(device->DrawLine(Vertex(10, 50, kRed), Vertex(110, 50, NLX_Color()), 4.0), 0);
    EXPECT_EQ(Ink({0, 0, 200, 120}), (NLX_RenderRect{10, 48, 110, 52}));
    EXPECT_EQ(Rgb(60, 49), 0xFF0000u);  // the from-vertex's colour

    std::unique_ptr<NLX_Texture> texture = Checkerboard();
    const NLX_Color halfWhite = NLX_Color::FromChannels(255, 255, 255, 128);
    // Position and size are in pixels: 300 + 40 gives the right side 340, and 200 + 60 the bottom
    // 260.
    EXPECT_EQ(device->StretchTextureScreenSpace(texture.get(), 300, 200, 40, 60, halfWhite), 0);
    EXPECT_EQ(Ink({250, 150, 400, 300}), (NLX_RenderRect{300, 200, 340, 260}));
    EXPECT_NEAR(static_cast<int>(Rgb(301, 201) >> 16), 128, 1);  // red at half alpha

    log.ExpectErrors();
    NLX_VideoDisplayD3D other;
    ASSERT_EQ(other.Initialize(), 0);
    // A second device is needed because the first has already drawn a line, and the line object is
    // created on first use. A failure injected into CreateLine would not be met there.
    std::unique_ptr<NLX_VideoDevice> fresh;
    ASSERT_EQ(other.CreateDevice(&window, fresh), 0);
    NLX_RenderTestHooks::FailCall("CreateLine", NLX_E_FAIL);
    EXPECT_EQ(fresh->DrawLine(Vertex(0, 0, kRed), Vertex(1, 1, kRed), 1),
              NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"NLX_VideoDeviceD3D::DrawLine(1): Direct3D Error 0x80004005"));
    // The injected failure is used up by the call before. A failed creation must leave nothing
    // behind that stops the next DrawLine from trying again.
    EXPECT_EQ(fresh->DrawLine(Vertex(0, 0, kRed), Vertex(1, 1, kRed), 1), 0);  // made next time
}

// Adds a font and records the text draws, so that a test can check the format, colour and
// rectangle of each draw as well as the pixels.
class VideoDeviceTextTest : public VideoDeviceDrawingTest {
  protected:
    void SetUp() override {
        VideoDeviceDrawingTest::SetUp();
        // The negative height asks for a character height of 36; a positive one would be the
        // height of the whole cell.
        ASSERT_EQ(device->CreateFont(L"Arial", -36, font), 0);
        ASSERT_NE(font, nullptr);
        NLX_RenderTestHooks::RecordTextDraws(true);
    }
    // As a member of the derived class, it is destroyed before the device in the base class.
    std::unique_ptr<NLX_VideoDeviceFont> font;
};

TEST_F(VideoDeviceTextTest, FlagsMapToTheTextFormat) {
    const struct {
        uint32_t flags;
        uint32_t format;
    } cases[] = {
        {kFlagLeft | kFlagRight, 0},
        {kFlagTop | kFlagBottom, 0},
        {kFlagRight, NLX_RENDER_DT_RIGHT},
        {kFlagBottom, NLX_RENDER_DT_BOTTOM},
        {kFlagSingleLine | kFlagNoClip, NLX_RENDER_DT_SINGLELINE | NLX_RENDER_DT_NOCLIP},
        {kFlagWordBreak | kFlagMeasure, NLX_RENDER_DT_WORDBREAK | NLX_RENDER_DT_CALCRECT},
    };
    // With both flags of an axis set, left wins over right and top over bottom, and the format
    // stays 0. The rectangle is made anew on each pass because measuring writes its result into
    // it. Taking the draws also empties the record, so each pass must find exactly one.
    for (const auto& c : cases) {
        NLX_VideoRect rect{100, 100, 600, 300};
        EXPECT_EQ(device->DrawText(L"Camera 1", rect, font.get(), kRed, 1, 1, c.flags), 0);
        const std::vector<NLX_RenderTestHooks::TextDraw> draws =
            NLX_RenderTestHooks::TakeTextDraws();
        ASSERT_EQ(draws.size(), 1u) << c.flags;
        EXPECT_EQ(draws[0].format, c.format) << c.flags;
        EXPECT_EQ(draws[0].argb, 0xFFFF0000u);
    }
}

TEST_F(VideoDeviceTextTest, MeasuringGivesTheExtentAndDrawsNothing) {
    NLX_VideoRect rect{100, 100, 900, 400};
    // Measuring still makes one recorded text call, but the shadow flag must add none to it.
    ASSERT_EQ(
        device->DrawText(L"Camera 1", rect, font.get(), kRed, 1, 1, kFlagMeasure | kFlagShadow), 0);
    EXPECT_EQ(NLX_RenderTestHooks::TakeTextDraws().size(), 1u);  // no shadow
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 100);
    // The width is only bounded loosely, since it depends on the font's metrics.
    EXPECT_GT(rect.right - rect.left, 100);
    EXPECT_LT(rect.right - rect.left, 250);
    EXPECT_GE(rect.bottom - rect.top, 36);
    EXPECT_LT(rect.bottom - rect.top, 50);
    EXPECT_EQ(Ink({0, 0, 1000, 450}).right, INT32_MIN);  // nothing drawn

    // right and bottom alignment measure from those edges; two lines are twice as high
    NLX_VideoRect aligned{100, 100, 900, 400};
    device->DrawText(L"Camera 1\nGate", aligned, font.get(), kRed, 1, 1,
                     kFlagMeasure | kFlagRight | kFlagBottom);
    EXPECT_EQ(aligned.right, 900);
    EXPECT_EQ(aligned.bottom, 400);
    // The bottom stays at 400 and the top moves. If one line were 41 high, two lines would put the
    // top at 400 - 82 = 318. The width equals that of the first test string, because "Camera 1" is
    // the longer of the two lines.
    EXPECT_EQ(aligned.bottom - aligned.top, 2 * (rect.bottom - rect.top));
    EXPECT_EQ(aligned.right - aligned.left, rect.right - rect.left);

    // a narrow rectangle breaks the words onto lines
    NLX_VideoRect narrow{0, 0, 150, 400};
    device->DrawText(L"Camera 1 Gate", narrow, font.get(), kRed, 1, 1,
                     kFlagMeasure | kFlagWordBreak);
    // Twice the height of one line shows that the text was broken exactly once.
    EXPECT_EQ(narrow.bottom - narrow.top, 2 * (rect.bottom - rect.top));
}

TEST_F(VideoDeviceTextTest, TextIsDrawnInsideItsRectangleAndScaled) {
    NLX_VideoRect rect{100, 100, 900, 400};
    NLX_VideoRect measured = rect;
    device->DrawText(L"Camera 1", measured, font.get(), kRed, 1, 1, kFlagMeasure);
    // The two numbers after the colour are the horizontal and vertical scale. The vertical one
    // stays 1, so the ink may not go below the measured bottom.
    ASSERT_EQ(device->DrawText(L"Camera 1", rect, font.get(), kRed, 2, 1, kFlagLeft), 0);
    const NLX_RenderRect ink = Ink({0, 0, 1000, 450});
    EXPECT_GE(ink.left, 100);
    EXPECT_GE(ink.top, 100);
    EXPECT_LE(ink.bottom, measured.bottom);
    // twice as wide about the left edge
    EXPECT_GT(ink.right - 100, 3 * (measured.right - measured.left) / 2);

    // clipped to a small rectangle unless told not to
    device->Clear(NLX_VIDEO_CLEAR_TARGET, 0xFF000000, 1);
    // The target was cleared just before, so the box shows this draw alone. A rectangle of 20 x 10
    // pixels is too small for the text in both directions.
    NLX_VideoRect small{100, 100, 120, 110};
    device->DrawText(L"Camera 1", small, font.get(), kRed, 1, 1, 0);
    const NLX_RenderRect clipped = Ink({0, 0, 1000, 450});
    EXPECT_LE(clipped.right, 120);
    EXPECT_LE(clipped.bottom, 110);
    // Drawn over the clipped text without clearing, which does no harm: only the right side is
    // checked, and the clipped draw ended at 120 at the latest.
    device->DrawText(L"Camera 1", small, font.get(), kRed, 1, 1, kFlagNoClip);
    EXPECT_GT(Ink({0, 0, 1000, 450}).right, 120);
}

TEST_F(VideoDeviceTextTest, AShadowIsTwelveCopiesToTheLowerRight) {
    NLX_VideoRect rect{100, 100, 600, 300};
    ASSERT_EQ(
        device->DrawText(L"Gate", rect, font.get(), NLX_Color::FromChannels(255, 255, 255, 255), 1,
                         1, kFlagLeft | kFlagTop | kFlagShadow),
        0);
    const std::vector<NLX_RenderTestHooks::TextDraw> draws = NLX_RenderTestHooks::TakeTextDraws();
    ASSERT_EQ(draws.size(), 13u);
    // radius r at 300, 315 and 330 degrees, truncated towards zero
    const int offsets[12][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
                                {1, 1}, {1, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 1}};
    // The table matches radii 0 to 3 with three angles each. At radius 3 and 300 degrees, 3 x 0.5
    // = 1.5 becomes 1 and 3 x 0.87 = 2.6 becomes 2, giving {1, 2}. Radii 0 and 1 give only zeros,
    // so six copies lie on top of each other.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(draws[i].argb, 0x2A000000u) << i;  // alpha (255 / 3) / 2 = 42
        EXPECT_EQ(draws[i].rect.left, 100 + offsets[i][0]) << i;
        EXPECT_EQ(draws[i].rect.top, 100 + offsets[i][1]) << i;
    }
    // The text itself comes last and unshifted, so it covers its shadow.
    EXPECT_EQ(draws[12].argb, 0xFFFFFFFFu);
    EXPECT_EQ(draws[12].rect.left, 100);
}

TEST_F(VideoDeviceTextTest, AReleasedFontDrawsNothing) {
    log.ExpectErrors();
    // Keeps only the address. After the reset it points to a destroyed object, so the device must
    // look it up in its list without reading through it.
    NLX_VideoDeviceFont* gone = font.get();
    NLX_VideoRect rect{100, 100, 600, 300};
    font.reset();  // its destructor takes it off the device's list
    EXPECT_EQ(device->DrawText(L"Gate", rect, gone, kRed, 1, 1, 0), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(device->ReleaseFont(gone), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(NLX_RenderTestHooks::TakeTextDraws().empty());

    // a font that outlives its device no longer reaches it
    std::unique_ptr<NLX_VideoDeviceFont> kept;
    ASSERT_EQ(device->CreateFont(L"Arial", 20, kept), 0);
    device->EndRender();
    device.reset();
    // The font goes after its device here, so its destructor must not call into the device any
    // more.
    kept.reset();
    // TearDown ends rendering on whatever device holds, so a new one is created, d3d is pointed at
    // it, and rendering is begun to match.
    ASSERT_EQ(display.CreateDevice(&window, device), 0);
    d3d = static_cast<NLX_VideoDeviceD3D*>(device.get());
    device->BeginRender(&window);
}

TEST_F(VideoDeviceTextTest, HeightsAreCharacterOrCellHeights) {
    std::unique_ptr<NLX_VideoDeviceFont> cell;
    ASSERT_EQ(device->CreateFont(L"Arial", 36, cell), 0);
    NLX_VideoRect byCharacter{0, 0, 1000, 400}, byCell{0, 0, 1000, 400};
    device->DrawText(L"Hg", byCharacter, font.get(), kRed, 1, 1, kFlagMeasure);
    device->DrawText(L"Hg", byCell, cell.get(), kRed, 1, 1, kFlagMeasure);
    // The rectangle starts at 0, so its bottom is the measured height.
    EXPECT_NEAR(byCell.bottom, 36, 1);
    EXPECT_GT(byCharacter.bottom, byCell.bottom);  // the em plus the face's leading

    log.ExpectErrors();
    std::unique_ptr<NLX_VideoDeviceFont> failed;
    NLX_RenderTestHooks::FailCall("CreateFont", NLX_E_FAIL);
    EXPECT_EQ(device->CreateFont(L"Arial", 36, failed), NLX_STATUS_OPERATION_FAILED);
    // The output pointer stays null after a failed creation, so there is no half-made font to
    // release.
    EXPECT_EQ(failed, nullptr);
    EXPECT_TRUE(
        log.Contains(L"NLX_VideoDeviceD3D::CreateFontW(1): Direct3D Error 0x80004005 (E_FAIL)"));
}

}  // namespace
