/*
 * Renders a single channel scene into a 1000 x 450 test window and checks its geometry and the
 * pixels that come out. One fixture brings up display, device and scene in that order, and its
 * helpers make one-colour frames, paint a complete pass and read back a pixel. A second fixture
 * adds green overlay pictures, whose objects belong to a group while the scene's elements place
 * and draw them. Virtual coordinates run over 10000 x 5625 units, so one pixel is 12.5 units
 * wherever the video is 800 pixels wide.
 */
#include "video-pipeline/VideoSceneSingleChannel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/Clock.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "render/RenderTestWindow.h"
#include "support/LogCapture.h"
#include "support/SolidFrame.h"
#include "support/UIServicesStandIn.h"
#include "video-pipeline/VideoDeviceD3D.h"

// Stays outside the unnamed namespace: the test macros compare inside their own templates and find
// this operator by argument-dependent lookup, which searches the global namespace of the rectangle
// type.
static bool operator==(const NLX_VideoRect& a, const NLX_VideoRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Lets a failed comparison print the four edges. It must sit in the same namespace as the type for
// the test library to find it, and the attribute avoids a warning if no call is generated.
[[maybe_unused]] static void PrintTo(const NLX_VideoRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

// Hands out a fixed timer id but never calls back, so nothing is hidden or repainted behind a
// test's back. Drawing happens only when a test asks for it.
class NoTimerHost : public NLX_VideoSceneWindowHost {
  public:
    explicit NoTimerHost(NLX_WindowHandle window) : m_window(window) {}
    NLX_WindowHandle GetWindow() override { return m_window; }
    void StartTimer(int32_t& id, uint32_t) override { id = 1; }
    void StopTimer(int32_t) override {}
    void Paint() override {}

  private:
    NLX_WindowHandle m_window;
};

class SingleChannelTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        // Call failures armed by an earlier test must not hit the setup, so the hooks are cleared
        // before the first device call.
        NLX_RenderTestHooks::Clear();
        ASSERT_EQ(display.Initialize(), 0);
        ASSERT_EQ(display.CreateDevice(&window, device), 0);
        // A second, non-owning view of the device, needed to reach the render device and its
        // target. It is valid only as long as the unique pointer holds the device.
        d3d = static_cast<NLX_VideoDeviceD3D*>(device.get());
        scene.AttachHost(&host);
        ASSERT_EQ(scene.SetDevice(device.get()), 0);
        // 64 x 36 is 16:9 like the 10000 x 5625 units given to Init, so the picture fills the
        // virtual area without distortion.
        format.SetRaw(64, 36, NLX_PF_ARGB_8888);
        ASSERT_EQ(scene.Init({10000, 5625}, format, device.get()), 0);
    }
    void TearDown() override {
        scene.ReleaseDeviceResources();
        NLX_RenderTestHooks::Clear();
    }

    // A failed assertion in here returns from this helper only, and the calling test goes on. The
    // edit mode is set on each call, so an earlier editing pass does not carry over into the next
    // plain one.
    void Paint(bool edit = false) {
        scene.SetEditMode(edit);
        ASSERT_EQ(device->BeginRender(&window), 0);
        ASSERT_EQ(device->SetViewport(0, 0, 1000, 450, 0, 1), 0);
        ASSERT_EQ(device->Clear(NLX_VIDEO_CLEAR_TARGET, 0xFF000000, 1), 0);
        ASSERT_EQ(scene.Render({device.get(), 255}), 0);
        device->EndRender();
    }
    uint32_t Rgb(int32_t x, int32_t y) {
        std::shared_ptr<NLX_RenderSurface> target;
        d3d->GetRenderDevice()->GetRenderTarget(0, target);
        // Rows are Pitch bytes apart, which may be more than width x 4. Each pixel is stored as
        // blue, green, red, alpha, so the bytes are put together in reverse and alpha is dropped:
        // 00 00 FF FF reads as 0xFF0000.
        const uint8_t* p = target->Bits() + static_cast<size_t>(y) * target->Pitch() + x * 4;
        return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
    }
    // A frame of the scene's allocator filled with one colour (0xRRGGBB).
    NLX_VideoFrame* SolidFrame(uint32_t rgb) {
        NLX_VideoFrame* frame = nullptr;
        // The fatal assertions need a void function, so this one only records the failure and the
        // callers check for null. The caller owns one reference and has to release it.
        EXPECT_EQ(scene.GetFrameAllocator()->AllocateFrame(0, format, true, frame), 0);
        if (frame == nullptr)
            return nullptr;
        EXPECT_EQ(nlx_test::FillSolid(*frame, rgb), 0);
        return frame;
    }

    // Members are destroyed in reverse order: the scene goes first, then the host, the device, the
    // display and the window they draw to. Keep users below what they use.
    nlx_test::UIServicesStandIn ui;
    nlx_test::RenderTestWindow window{{0, 0, 1000, 450}, 1000, 450};
    NLX_VideoDisplayD3D display;
    std::unique_ptr<NLX_VideoDevice> device;
    NLX_VideoDeviceD3D* d3d = nullptr;
    NoTimerHost host{&window};
    NLX_VideoFormatInfo format;
    NLX_VideoSceneSingleChannel scene;
};

TEST_F(SingleChannelTest, TheVideoIsLetterboxedIntoTheWindow) {
    // At 800 x 600 the video is 800 x 450, leaving bars of (600 - 450) / 2 = 75 pixels, or 937.5
    // units, so the extent grows from 5625 to 7500 units in height. At 1000 x 450 the bars are 100
    // pixels at the sides, 1250 units each.
    struct Case {
        int32_t w, h;
        NLX_VideoRect viewport, extent;
    } cases[] = {
        {800, 450, {0, 0, 800, 450}, {0, 0, 10000, 5625}},
        {800, 600, {0, 75, 800, 525}, {0, -938, 10000, 6562}},
        {1000, 450, {100, 0, 900, 450}, {-1250, 0, 11250, 5625}},
        {0, 450, {0, 225, 0, 225}, {}},  // no division by zero
    };
    for (const Case& c : cases) {
        scene.OnHostResize(device.get(), c.w, c.h);
        EXPECT_EQ(scene.GetVideoViewport(), c.viewport) << c.w << " x " << c.h;
        // With no width there is no scale to derive an extent from, so only the viewport is
        // checked: an empty rectangle at half the height, 225.
        if (c.w != 0) {
            EXPECT_EQ(scene.GetClientExtent(), c.extent) << c.w << " x " << c.h;
        }
    }
    // the window's own size is taken at attachment and used by Init
    EXPECT_EQ(scene.Init({10000, 5625}, format, device.get()), 0);
    scene.OnHostResize(device.get(), 1000, 450);
    // The extra parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(scene.GetVideoViewport(), (NLX_VideoRect{100, 0, 900, 450}));
    EXPECT_EQ(scene.VirtualToWindowRect({0, 0, 10000, 5625}), (NLX_VideoRect{100, 0, 900, 450}));
    // (500 - 100) x 12.5 = 5000 across, and 225 x 12.5 = 2812.5 down, which is expected as 2812.
    EXPECT_EQ(scene.WindowToVirtualRect({500, 225, 900, 450}),
              (NLX_VideoRect{5000, 2812, 10000, 5625}));
}

TEST_F(SingleChannelTest, FramesShowInTheViewportAndTheOwnFrameBeforeThem) {
    scene.OnHostResize(device.get(), 1000, 450);
    Paint();
    EXPECT_TRUE(scene.GetLiveVideo().IsResetPending()) << "the own frame comes with the first";

    NLX_VideoFrame* red = SolidFrame(0xFF0000);
    ASSERT_NE(red, nullptr);
    ASSERT_EQ(scene.SetVideoFrame(nullptr, red), 0);
    // One reference is the test's and one the scene's. After the release below, the picture lives
    // on through the scene alone.
    EXPECT_EQ(red->GetReferenceCount(), 2);
    red->Release();
    Paint();
    // The video covers columns 100 to 899. These two points lie just inside opposite corners, and
    // the next two lie just outside the left and right edges.
    EXPECT_EQ(Rgb(101, 1), 0xFF0000u);
    EXPECT_EQ(Rgb(898, 448), 0xFF0000u);
    EXPECT_EQ(Rgb(98, 225), 0u) << "letterbox";
    EXPECT_EQ(Rgb(902, 225), 0u) << "letterbox";

    // a device reset keeps the last picture in a new frame
    scene.ReleaseDeviceResources();
    EXPECT_EQ(scene.GetLiveVideo().GetFrame(), nullptr);
    ASSERT_EQ(scene.SetDevice(device.get()), 0);
    NLX_VideoFrame* green = SolidFrame(0x00FF00);
    ASSERT_NE(green, nullptr);
    // The green frame arrives after the new device is set but before the restore, so the final
    // pixel also shows that restoring does not lose it.
    scene.SetVideoFrame(nullptr, green);
    green->Release();
    scene.RestoreDeviceResources();
    Paint();
    EXPECT_EQ(Rgb(500, 225), 0x00FF00u);
}

TEST_F(SingleChannelTest, TheStatisticsTextSitsBottomLeftAndIsRewrittenAtMostEveryTwoSeconds) {
    NLX_TestClock clock;
    NLX_VideoSceneSingleChannel fresh;  // its statistics timer runs on the test clock
    fresh.AttachHost(&host);
    fresh.SetDevice(device.get());
    fresh.Init({10000, 5625}, format, device.get());
    NLX_VideoSceneDeviceOverlayText* text = fresh.GetStatisticsText();
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->IsVisible());
    fresh.ShowStatistics(true);
    EXPECT_TRUE(text->IsVisible());
    EXPECT_EQ(text->GetText(), L"Updating...");
    EXPECT_EQ(text->GetArea(), (NLX_VideoRect{128, 5240, 0, 5497}));

    fresh.SetVideoFrame(nullptr, nullptr);
    EXPECT_EQ(text->GetText(), L"Updating...") << "not before 2 s";
    // 25 frames a second for 10 s, from a rate bucket's start
    clock.Advance(12000 - NLX_ClockTicks() % 12000);
    // 250 steps of 40 ms are 10 seconds at 25 frames a second, the rate expected in the text. Null
    // frames count as well.
    for (int i = 0; i < 250; ++i) {
        clock.Advance(40);
        fresh.SetVideoFrame(nullptr, nullptr);
    }
    const std::wstring line = text->GetText();
    EXPECT_EQ(line.rfind(L"SL ", 0), 0u) << std::string(line.begin(), line.end());
    EXPECT_NE(line.find(L" / R 25.00 FPS  QC 0.00"), std::wstring::npos)
        << std::string(line.begin(), line.end());
    // TearDown releases only the fixture's own scene, so this one has to give up its device
    // resources itself.
    fresh.ReleaseDeviceResources();
}

// Overlay objects of a group: image texts of a solid green picture.
class OverlayElementTest : public SingleChannelTest {
  protected:
    NLX_VideoOverlayObjectText* AddImageObject(int32_t width, int32_t height) {
        // The picture is made once per group and shared by the objects added later.
        if (group.GetImages().find(L"green") == group.GetImages().end()) {
            auto picture = std::make_unique<NLX_Bitmap>();
            EXPECT_EQ(picture->Create(72, 48, NLX_PF_ARGB_8888, 0, nullptr, nullptr), 0);
            picture->Fill(NLX_Color(0xFF00FF00));
            group.SetImage(std::move(picture), L"green");
        }
        auto object = std::make_unique<NLX_VideoOverlayObjectText>();
        // The group takes over the object in the next step, so the plain pointer is taken before
        // the move and stays usable while the group keeps the object.
        NLX_VideoOverlayObjectText* raw = object.get();
        group.AddObject(std::move(object));
        raw->SetImageList(&group.GetImages());
        raw->SetImage(L"green");
        raw->SetArea(1000, 1000, 1000 + width, 1000 + height);
        return raw;
    }
    NLX_DevicePropertiesVideoOverlay group;
};

TEST_F(OverlayElementTest, OnlyShownElementsDrawBlendedOutsideEditing) {
    scene.OnHostResize(device.get(), 1000, 450);
    for (int i = 0; i < 3; ++i) ASSERT_EQ(scene.AddOverlayElement(AddImageObject(1000, 667)), 0);
    struct Case {
        // The list holds element indexes. An empty list shows none, and -1 stands for all of them.
        std::vector<int32_t> shown;
        bool expected[3];
    } cases[] = {
        {{}, {false, false, false}}, {{-1}, {true, true, true}}, {{0, 2}, {true, false, true}}};
    for (const Case& c : cases) {
        scene.SetShownOverlays(c.shown);
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(scene.IsOverlayShown(i), c.expected[i]) << i;
    }

    // the picture is 1000 x 667 units on a 10000 x 6667 frame: 80 x 45 pixels
    scene.SetShownOverlays({0});
    const NLX_VideoRect area = scene.GetOverlayElements()[0]->GetArea();
    EXPECT_EQ(area, (NLX_VideoRect{1000, 844, 2000, 1406}));
    Paint();
    // The element spans pixels 180 to 260 across, since 1000 / 12.5 = 80 is added to the left bar
    // of 100. Column 220 is its middle and 170 lies left of it. Green 255 at alpha 96 of 255 gives
    // 96, or 0x60.
    EXPECT_EQ(Rgb(220, 90), 0x006000u) << "green at alpha 96 over black";
    EXPECT_EQ(Rgb(170, 90), 0u);
    Paint(true);
    EXPECT_EQ(Rgb(220, 90), 0x00FF00u) << "opaque while editing";

    scene.SetShownOverlays({});
    Paint();
    EXPECT_EQ(Rgb(220, 90), 0u);
}

TEST_F(OverlayElementTest, TheLayoutFollowsTheNaturalSizeInsideTheFrame) {
    // natural 72 x 48 pixels of 720 x 480: 1000 x 667 units
    NLX_VideoOverlayObjectText* left = AddImageObject(10, 10);
    NLX_VideoOverlayObjectText* right = AddImageObject(3000, 10);
    right->SetAutoSizeAlign(NLX_OVERLAY_ALIGN_RIGHT);
    NLX_VideoOverlayObjectText* wide = AddImageObject(10, 10);
    wide->SetFullWidth(true);
    wide->SetAutoSizeAlign(NLX_OVERLAY_ALIGN_CENTER);
    NLX_VideoOverlayObjectText* edge = AddImageObject(10, 10);
    // A natural size of 1000 x 667 from here would end at 10500 and 7167, past the frame of 10000
    // x 6667, so the object moves to 9000 and 6000.
    edge->SetArea(9500, 6500, 9600, 6600);
    for (NLX_VideoOverlayObjectText* o : {left, right, wide, edge}) scene.AddOverlayElement(o);
    for (auto& element : scene.GetOverlayElements()) element->UpdateLayout();
    auto area = [](NLX_VideoOverlayObject* o) {
        const NLX_OverlayArea a = o->GetArea();
        return NLX_VideoRect{a.x1, a.y1, a.x2, a.y2};
    };
    EXPECT_EQ(area(left), (NLX_VideoRect{1000, 1000, 2000, 1667}));
    EXPECT_EQ(area(right), (NLX_VideoRect{3000, 1000, 4000, 1667}));
    EXPECT_EQ(area(wide), (NLX_VideoRect{0, 1000, 10000, 1667}));
    EXPECT_EQ(area(edge), (NLX_VideoRect{9000, 6000, 10000, 6667})) << "moved back inside";

    // wider than the frame: clipped to it
    NLX_VideoOverlayObjectText* huge = AddImageObject(10, 10);
    // On a 36 x 24 frame the 72 x 48 picture would be twice as large as the frame in each
    // direction.
    huge->SetNativeResolution(36, 24);
    NLX_VideoSceneElementOverlay element(huge);
    element.Init({10000, 5625}, format, device.get());
    element.UpdateLayout();
    EXPECT_EQ(area(huge), (NLX_VideoRect{0, 0, 10000, 6667}));

    // a new native resolution keeps the left and scales the top
    NLX_VideoSceneElementOverlay moved(left);
    moved.Init({10000, 5625}, format, device.get());
    ASSERT_EQ(moved.SetNativeResolution(1920, 1080), 0);
    EXPECT_EQ(left->GetArea().x1, 1000);
    EXPECT_EQ(left->GetArea().y1, 844);  // 1000 x 5625 / 6667
    EXPECT_EQ(moved.GetArea().left, 1000);
}

TEST_F(OverlayElementTest, AFailedTextureIsLoggedAndMadeAgainAtTheNextRender) {
    NLX_VideoOverlayObjectText* object = AddImageObject(1000, 667);
    NLX_VideoSceneElementOverlay element(object);
    element.Init({10000, 5625}, format, device.get());
    // The armed failure is used up by the first render. The second one therefore gets its texture
    // without any reset by the test.
    NLX_RenderTestHooks::FailCall("CreateTexture", NLX_D3DERR_OUTOFVIDEOMEMORY);
    log.ExpectErrors();
    EXPECT_NE(element.Render({device.get(), 255}), 0);
    EXPECT_EQ(element.GetTexture(), nullptr);
    EXPECT_EQ(element.Render({device.get(), 255}), 0);
    EXPECT_NE(element.GetTexture(), nullptr);
    EXPECT_FALSE(object->NeedsRender());

    NLX_VideoSceneElementOverlay orphan(nullptr);
    EXPECT_EQ(orphan.Render({device.get(), 255}), NLX_STATUS_INVALID_CALL);
}

}  // namespace
