/*
 * Checks the scene base class and the elements it can show, namely texts, selection frame, grid,
 * zoom bar and cross, mostly by reading back pixels. The fixture begins a render pass in SetUp and
 * ends it in TearDown, so the tests draw straight into a black target and look at it at once.
 * Timers never run by themselves: the host only records starts and stops, and a test delivers a
 * tick by calling OnTimer. Status texts are followed from a component through its scene to the
 * text and the timer.
 */
#include "video-pipeline/VideoScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "core/Format.h"
#include "render/RenderTestWindow.h"
#include "support/LogCapture.h"
#include "support/UIServicesStandIn.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video-pipeline/VideoSceneGrid.h"
#include "video-pipeline/VideoScenePtzIndicator.h"
#include "video-pipeline/VideoSceneZoomControl.h"

namespace {

// Accepts frames and drops them, so whatever appears on the target was drawn by an element.
class TestScene : public NLX_VideoScene {
  public:
    NLX_Status SetVideoFrame(NLX_VideoComponent*, NLX_VideoFrame*) override {
        return NLX_STATUS_OK;
    }
};

// A host whose timer the test fires by hand.
class TestHost : public NLX_VideoSceneWindowHost {
  public:
    // The window is only borrowed and has to outlive the host.
    explicit TestHost(NLX_WindowHandle window) : m_window(window) {}
    NLX_WindowHandle GetWindow() override { return m_window; }
    void StartTimer(int32_t& id, uint32_t ms) override {
        // The scene gets this id back through the reference, and the tests pass the same 7 to
        // OnTimer to play the part of the running timer.
        id = 7;
        started.push_back(ms);
    }
    void StopTimer(int32_t id) override { stopped.push_back(id); }
    void Paint() override { ++paints; }
    std::vector<uint32_t> started;
    std::vector<int32_t> stopped;
    int paints = 0;

  private:
    NLX_WindowHandle m_window;
};

// A bare component without a parent, enough to build a chain and carry an id.
class Stage : public NLX_VideoComponent {
  public:
    Stage() : NLX_VideoComponent(nullptr) {}
};

class VideoSceneTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_RenderTestHooks::Clear();
        ASSERT_EQ(display.Initialize(), 0);
        ASSERT_EQ(display.CreateDevice(&window, device), 0);
        d3d = static_cast<NLX_VideoDeviceD3D*>(device.get());
        // The pass stays open for the whole test. Without it each test would need its own begin
        // and end around the draw calls.
        ASSERT_EQ(device->BeginRender(&window), 0);
        ASSERT_EQ(device->SetViewport(0, 0, 0, 0, 0, 1), 0);
        ASSERT_EQ(device->Clear(NLX_VIDEO_CLEAR_TARGET, 0xFF000000, 1), 0);
        scene.AttachHost(&host);
        scene.SetDevice(device.get());
    }
    void TearDown() override {
        // The scene lets go of its resources while the device is still there. Some tests have
        // released them already, so a second release has to work.
        scene.ReleaseDeviceResources();
        device->EndRender();
        NLX_RenderTestHooks::Clear();
    }

    uint32_t Rgb(int32_t x, int32_t y) {
        std::shared_ptr<NLX_RenderSurface> target;
        d3d->GetRenderDevice()->GetRenderTarget(0, target);
        // A row starts at y x Pitch bytes and a pixel takes four, in the order blue, green, red,
        // alpha. Alpha is left out, so cleared black compares equal to 0.
        const uint8_t* p = target->Bits() + static_cast<size_t>(y) * target->Pitch() + x * 4;
        return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
    NLX_RenderRect Ink(const NLX_RenderRect& within) {
        // The box starts inside out, so the first pixel that is not black sets all four edges.
        // Right and bottom are exclusive, which makes right - left the width. If nothing was
        // drawn, right stays INT32_MIN, and callers use that as the sign for no ink.
        NLX_RenderRect box{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        for (int32_t y = within.top; y < within.bottom; ++y)
            for (int32_t x = within.left; x < within.right; ++x)
                if (Rgb(x, y) != 0) {
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }

    nlx_test::UIServicesStandIn ui;
    nlx_test::RenderTestWindow window{{0, 0, 1000, 450}, 1000, 450};
    NLX_VideoDisplayD3D display;
    std::unique_ptr<NLX_VideoDevice> device;
    NLX_VideoDeviceD3D* d3d = nullptr;
    TestHost host{&window};
    TestScene scene;
};

TEST_F(VideoSceneTest, TheSelectionFrameIsThickerAtTheSidesOnWideDisplays) {
    // 10000 x 5625 units on 1000 x 562 pixels: 55 units are 5.5 pixels, 31 are 3.1
    NLX_VideoSceneGrid element;
    element.Init({10000, 5625}, NLX_VideoFormatInfo(), device.get());
    element.SetArea({2000, 2000, 4000, 4000});
    device->SetViewport(0, 0, 1000, 562, 0, 1);
    device->SetOrthographicView(0, 0, 10000, 5625);
    ASSERT_EQ(element.DrawSelectionFrame({device.get(), 255}), 0);
    // The area starts at pixel 200 both ways. The side bar reaches from 194.5 to 200, so 197 is
    // red and 193 is not; the top bar reaches from about 196.9, so 198 is red and 195 is not.
    EXPECT_EQ(Rgb(197, 300), 0xFF0000u);
    EXPECT_EQ(Rgb(193, 300), 0u);
    EXPECT_EQ(Rgb(300, 198), 0xFF0000u);
    EXPECT_EQ(Rgb(300, 195), 0u);
    EXPECT_EQ(Rgb(300, 300), 0u);  // the area itself is left alone
    const NLX_RenderRect ink = Ink({0, 0, 1000, 562});
    EXPECT_NEAR(ink.right - ink.left, 211, 1);  // 2000 + 2 x 55 units
    EXPECT_NEAR(ink.bottom - ink.top, 206, 1);  // 2000 + 2 x 31 units

    // below 255 the frame is blended
    device->Clear(NLX_VIDEO_CLEAR_TARGET, 0xFF0000FF, 1);
    device->SetSourceBlend(0);
    device->SetDestinationBlend(1);
    element.DrawSelectionFrame({device.get(), 128});
    // At alpha 128 the blue background keeps 255 x (255 - 128) / 255 = 127.
    EXPECT_EQ(Rgb(197, 300) & 0xFF, 127u);
    // Starts at 1 so that a read which leaves the variable alone fails the check below.
    uint32_t blending = 1;
    d3d->GetRenderDevice()->GetRenderState(NLX_RenderState::AlphaBlendEnable, blending);
    EXPECT_EQ(blending, 0u);  // switched off again
}

TEST_F(VideoSceneTest, TheElementTimerFiresOnce) {
    NLX_VideoSceneDeviceOverlayText* text = nullptr;
    ASSERT_EQ(scene.FindOrCreateOverlayText(L"Name", text), 0);
    // The text becomes visible at once and the host is asked for one timer of 5000 ms. The tick
    // hides the text and stops that timer.
    ASSERT_EQ(scene.ShowElementFor(text, 5000), 0);
    EXPECT_EQ(host.started, std::vector<uint32_t>{5000});
    scene.OnTimer(7);
    EXPECT_FALSE(text->IsVisible());
    EXPECT_EQ(host.stopped, std::vector<int32_t>{7});
    // Shown by hand, without a timer of its own, so the late tick that follows has no element left
    // to hide.
    text->SetVisible(true);
    scene.OnTimer(7);  // only stops the timer again
    EXPECT_TRUE(text->IsVisible());
    EXPECT_EQ(host.stopped.size(), 2u);

    // 0 stops a running timer without hiding
    scene.ShowElementFor(text, 5000);
    // This stop is the third after the two ticks. The tick delivered next must leave the text
    // visible, since the element is no longer waiting for one.
    scene.ShowElementFor(text, 0);
    EXPECT_EQ(host.stopped.size(), 3u);
    scene.OnTimer(7);
    EXPECT_TRUE(text->IsVisible());

    // another host while the timer runs: hidden, stopped at the old host
    scene.ShowElementFor(text, 5000);
    TestHost other(&window);
    // Earlier stops are already on the list, so only the difference tells whether the change of
    // host caused one.
    const size_t stops = host.stopped.size();
    scene.AttachHost(&other);
    EXPECT_FALSE(text->IsVisible());
    EXPECT_EQ(host.stopped.size(), stops + 1);
    EXPECT_TRUE(other.stopped.empty());

    // without a host nothing runs
    scene.DetachHost();
    text->SetVisible(true);
    EXPECT_EQ(scene.ShowElementFor(text, 100), 0);
    EXPECT_TRUE(other.started.empty());
}

TEST_F(VideoSceneTest, TextsAreFoundByTheirExactName) {
    const int before = window.Invalidations();
    NLX_VideoSceneDeviceOverlayText *a = nullptr, *b = nullptr, *c = nullptr;
    ASSERT_EQ(scene.FindOrCreateOverlayText(L"Camera", a), 0);
    ASSERT_EQ(scene.FindOrCreateOverlayText(L"Camera", b), 0);
    // Differs only in case and still makes a text of its own, which leaves two texts after three
    // calls.
    ASSERT_EQ(scene.FindOrCreateOverlayText(L"camera", c), 0);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(scene.GetTextCount(), 2);
    // Each of the three calls invalidates the window once, even the one that only finds an
    // existing text.
    EXPECT_EQ(window.Invalidations(), before + 3);
}

TEST_F(VideoSceneTest, StatusTextsBelongToTheChainsSource) {
    Stage source, decoder;
    // The source feeds the decoder. Names are built from the id at the start of the chain, so both
    // components lead to the same status text.
    decoder.AddInputLink(&source, true);
    std::wstring name;
    scene.DescribeStatus(&decoder, name);
    EXPECT_EQ(name, NLX_Format(L"VideoScene.Status.0x%08X", source.GetId()));
    // The id is padded to eight hexadecimal digits, so the length does not depend on its value.
    EXPECT_EQ(name.size(), std::wstring(L"VideoScene.Status.0x00001A2B").size());

    NLX_VideoSceneDeviceOverlayText *fromSource = nullptr, *fromDecoder = nullptr, *plain = nullptr;
    ASSERT_EQ(scene.CreateStatusText(&source, fromSource), 0);
    ASSERT_EQ(scene.CreateStatusText(&decoder, fromDecoder), 0);
    EXPECT_EQ(fromSource, fromDecoder);  // one text for the chain
    EXPECT_TRUE(fromSource->IsStatusText());
    scene.FindOrCreateOverlayText(L"Camera", plain);

    log.ExpectErrors();
    Stage stranger;
    // The text's name does not match the one derived from this component, so the call is refused
    // and the caller's pointer stays as it was.
    EXPECT_EQ(scene.RemoveStatusText(&stranger, fromSource), NLX_STATUS_INVALID_CALL);
    EXPECT_NE(fromSource, nullptr);
    // Carries the right name but was never added to the scene. The error shows that removal looks
    // for the text itself and not just for its name.
    NLX_VideoSceneDeviceOverlayText unlisted(name);
    NLX_VideoSceneDeviceOverlayText* pointer = &unlisted;
    EXPECT_EQ(scene.RemoveStatusText(&source, pointer), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(scene.GetTextCount(), 2);
    // Removal works through any component of the chain. Only the pointer passed in is set to null;
    // fromDecoder keeps its old value and is not used again.
    EXPECT_EQ(scene.RemoveStatusText(&decoder, fromSource), 0);
    EXPECT_EQ(fromSource, nullptr);
    EXPECT_EQ(scene.GetTextCount(), 1);

    // a component's status goes through the scene's interface
    decoder.SetStatusScene(&scene);
    ASSERT_EQ(decoder.ShowStatus(L"Live video starting", false, 5000), 0);
    NLX_VideoSceneDeviceOverlayText* shown = nullptr;
    // Finds the text that ShowStatus made through the decoder, because the source gives the same
    // name.
    scene.CreateStatusText(&source, shown);
    EXPECT_EQ(shown->GetText(), L"Live video starting");
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_EQ(host.started.back(), 5000u);
    decoder.SetStatusScene(nullptr);  // before the texts go
    EXPECT_EQ(scene.RemoveStatusTexts(), 0);
    // Two texts were listed before, the new status text and the plain one.
    EXPECT_EQ(scene.GetTextCount(), 1);  // the plain text stays
}

TEST_F(VideoSceneTest, ATextIsPlacedFromItsAreaAndDrawnWithAShadow) {
    scene.Init({10000, 5625}, NLX_VideoFormatInfo(), device.get());
    scene.SetViewport({100, 0, 1000, 450});
    NLX_VideoSceneDeviceOverlayText* text = nullptr;
    ASSERT_EQ(scene.FindOrCreateOverlayText(L"Camera", text), 0);
    text->SetArea({1000, 1000, 5000, 2000});
    text->SetText(L"Gate 4");
    text->SetColor(NLX_Color::FromChannels(255, 255, 255, 255));
    text->UpdateLayout();
    // Recording starts after the layout call, so the list holds just what the render itself draws.
    NLX_RenderTestHooks::RecordTextDraws(true);
    ASSERT_EQ(scene.RenderElements({device.get(), 255}), 0);
    const std::vector<NLX_RenderTestHooks::TextDraw> draws = NLX_RenderTestHooks::TakeTextDraws();
    ASSERT_EQ(draws.size(), 14u);  // measure, twelve shadows, the text
    EXPECT_EQ(draws[0].format, NLX_RENDER_DT_CALCRECT);
    // 1000 units of 10000 on 900 pixels from 100; 1000 of 5625 on 450
    EXPECT_EQ(draws[0].rect.left, 190);
    EXPECT_EQ(draws[0].rect.top, 80);
    EXPECT_EQ(text->GetTextRect().left, 190);
    EXPECT_LT(text->GetTextRect().right, 190 + 400);  // the text's extent, not the area
    // The text comes last, on top of its shadows, in its own colour and at the unshifted position.
    EXPECT_EQ(draws[13].argb, 0xFFFFFFFFu);
    EXPECT_EQ(draws[13].rect.left, 190);

    // a hidden text is not drawn; the next draw needs no layout
    text->SetVisible(false);
    scene.RenderElements({device.get(), 255});
    // Taking the draws also empties the record, so each count covers only the renders since the
    // last take.
    EXPECT_TRUE(NLX_RenderTestHooks::TakeTextDraws().empty());
    text->SetVisible(true);
    scene.RenderElements({device.get(), 255});
    // Twelve shadows and the text. The measuring draw is missing because the stored text rectangle
    // is still valid.
    EXPECT_EQ(NLX_RenderTestHooks::TakeTextDraws().size(), 13u);

    // a font that cannot be made is tried again at the next draw
    log.ExpectErrors();
    scene.ReleaseDeviceResources();
    EXPECT_EQ(scene.GetDevice(), nullptr);
    NLX_RenderTestHooks::FailCall("CreateFont", NLX_E_FAIL);
    // The text is rendered directly with the device from the arguments, as the scene no longer has
    // one. The armed failure hits one font creation, so the second try succeeds.
    EXPECT_EQ(text->Render({device.get(), 255}), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(text->Render({device.get(), 255}), 0);
}

TEST_F(VideoSceneTest, GridCountsMarginsAndLines) {
    NLX_VideoSceneGrid grid;
    // Counts are held between 1 and 16: 0 becomes 1 and 17 becomes 16.
    const struct { int32_t in, count; } counts[] = {{0, 1}, {1, 1}, {2, 2}, {16, 16}, {17, 16}};
    for (const auto& c : counts) {
        grid.SetLineCounts(c.in, c.in);
        EXPECT_EQ(grid.GetVerticalLines(), c.count) << c.in;
        EXPECT_EQ(grid.GetHorizontalLines(), c.count) << c.in;
    }
    grid.SetViewport({0, 0, 640, 480});
    // Margins are percentages held between 0 and 100. 5 of 640 x 480 gives insets of 32 and 24,
    // while 60 is already expected to give the full 640 and 480.
    const struct {
        int32_t margin, clamped, insetX, insetY;
    } margins[] = {{-5, 0, 0, 0}, {5, 5, 32, 24}, {60, 60, 640, 480}, {150, 100, 640, 480}};
    for (const auto& m : margins) {
        grid.SetMargins1(m.margin, m.margin);
        int32_t mx = -1, my = -1;
        grid.GetMargins1(mx, my);
        EXPECT_EQ(mx, m.clamped) << m.margin;
        EXPECT_EQ(grid.GetInner1().left, m.insetX) << m.margin;
        EXPECT_EQ(grid.GetInner1().top, m.insetY) << m.margin;
        EXPECT_EQ(grid.GetInner1().right, 640 - m.insetX) << m.margin;
    }

    // three lines each way in mode 1 on inner rectangle 1 (5 %: 32, 24)
    grid.SetMargins1(5, 5);
    grid.SetLineCounts(3, 3);
    ASSERT_EQ(grid.Render({device.get(), 255}), 0);
    EXPECT_EQ(Rgb(32, 100), 0x0080FFu);
    // The inner rectangle runs from 32 to 608 and from 24 to 456. Three lines put the outer two on
    // its edges and the middle one at 320 across or 240 down.
    EXPECT_EQ(Rgb(320, 100), 0x0080FFu);
    EXPECT_EQ(Rgb(100, 240), 0x0080FFu);
    EXPECT_EQ(Rgb(100, 100), 0u);
    // mode 0 leaves out the edges
    device->Clear(NLX_VIDEO_CLEAR_TARGET, 0xFF000000, 1);
    grid.SetBorderMode(0);
    grid.Render({device.get(), 255});
    EXPECT_EQ(Rgb(0, 100), 0u);
    EXPECT_EQ(Rgb(320, 100), 0x0080FFu);
    // one line is none
    device->Clear(NLX_VIDEO_CLEAR_TARGET, 0xFF000000, 1);
    grid.SetLineCounts(1, 1);
    grid.Render({device.get(), 255});
    // An untouched box means that the grid drew nothing at all.
    EXPECT_EQ(Ink({0, 0, 700, 500}).right, INT32_MIN);
}

TEST_F(VideoSceneTest, TheZoomBarMapsPointsToItsRange) {
    NLX_VideoSceneZoomControl zoom;
    zoom.SetRange(-100, 100);
    zoom.SetArea({900, 100, 940, 300});
    // 200 pixels stand for 200 values, so y = 200 gives -100 + (200 - 100) = 0. Points above or
    // below the bar take the nearest end of the range: 50 gives -100 and 400 gives 100.
    const struct {
        int32_t y, value;
    } points[] = {{200, 0}, {50, -100}, {400, 100}, {100, -100}, {300, 100}};
    for (const auto& p : points) {
        zoom.SetValueFromPoint({920, p.y});
        EXPECT_EQ(zoom.GetValue(), p.value) << p.y;
    }
    zoom.SetViewport({0, 0, 960, 450});
    zoom.UpdateLayout();
    // The layout moves the bar to the right edge of the viewport and keeps its width of 40, hence
    // 920 to 960.
    EXPECT_EQ(zoom.GetArea().right, 960);
    EXPECT_EQ(zoom.GetArea().left, 920);

    zoom.SetValueFromPoint({940, 200});
    ASSERT_EQ(zoom.Render({device.get(), 255}), 0);
    // Column 940 is the middle of the moved bar. Column 925 lies beside the line, so it is lit
    // only at the marker's height, 200.
    EXPECT_NE(Rgb(940, 150), 0u);  // the bar
    EXPECT_NE(Rgb(925, 200), 0u);  // the marker at 0
    EXPECT_EQ(Rgb(925, 150), 0u);
    EXPECT_NE(Ink({920, 70, 960, 92}).right, INT32_MIN);    // the plus icon above
    EXPECT_NE(Ink({920, 308, 960, 330}).right, INT32_MIN);  // the minus icon below
    // One texture for each of the two icons.
    EXPECT_EQ(d3d->GetTextureCount(), 2);
}

TEST_F(VideoSceneTest, ThePtzCrossGoesThroughTheViewportsCentre) {
    NLX_VideoScenePtzIndicator cross;
    cross.SetViewport({100, 0, 1000, 450});
    cross.UpdateLayout();
    EXPECT_EQ(cross.GetArea().left, 100);
    ASSERT_EQ(cross.Render({device.get(), 255}), 0);
    // The centre is (100 + 1000) / 2 = 550 across and 225 down. The first two points lie on one
    // arm each, and the third lies on neither.
    EXPECT_NE(Rgb(550, 100), 0u);
    EXPECT_NE(Rgb(200, 225), 0u);
    EXPECT_EQ(Rgb(200, 100), 0u);
    EXPECT_EQ(Ink({0, 0, 1100, 460}).left, 100);
}

}  // namespace
