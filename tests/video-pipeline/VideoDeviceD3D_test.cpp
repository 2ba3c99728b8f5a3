/*
 * Drives the Direct3D video device over a test renderer whose calls can be made to fail, and
 * checks status codes, log lines and pixels. A display creates the device for a window, the device
 * creates surfaces and textures, and Present carries the back buffer into the test window, where
 * pixels can be read back. Forced failures and device loss live in the static NLX_RenderTestHooks,
 * outside the fixture, so they are cleared around each test. A failure is armed just before the
 * call it is meant for. Several tests turn on what a device reset does to the pictures made
 * earlier.
 */
#include "video-pipeline/VideoDeviceD3D.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/RenderTestWindow.h"
#include "support/LogCapture.h"
#include "support/UIServicesStandIn.h"

namespace {

NLX_ScreenInfo Screen(const wchar_t* name, int32_t x, int32_t width, int32_t height, bool primary) {
    NLX_ScreenInfo s;
    s.name = name;
    s.x = x;
    s.width = width;
    s.height = height;
    // Rect() is read after the position and size are set, so the work area covers the whole
    // screen. The y position keeps its default.
    s.workArea = s.Rect();
    s.primary = primary;
    return s;
}

class VideoDeviceTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_RenderTestHooks::Clear();
        ASSERT_EQ(display.Initialize(), 0);
    }
    // Runs before the fixture's members are destroyed, so a failure still armed by a test cannot
    // hit the release of the device.
    void TearDown() override { NLX_RenderTestHooks::Clear(); }

    // The fixture's device member keeps ownership, and the returned pointer is a view of the same
    // object under its concrete type. The check is an EXPECT because an ASSERT cannot be used in a
    // function that returns a value. If creation leaves the member empty, the result is null.
    NLX_VideoDeviceD3D* Make(NLX_WindowHandle w) {
        EXPECT_EQ(display.CreateDevice(w, device), 0);
        return static_cast<NLX_VideoDeviceD3D*>(device.get());
    }

    // The index of the first entry holding the fragment, or -1.
    int IndexOf(const std::wstring& fragment) {
        // The position in the log is what the tests need: neighbouring indices prove both the
        // order of two lines and that nothing was logged between them.
        std::vector<nlx_test::CapturedEntry> entries = log.Entries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].text.find(fragment) != std::wstring::npos)
                return static_cast<int>(i);
        return -1;
    }

    nlx_test::UIServicesStandIn ui;
    // The rectangle spans 740 - 100 = 640 by 580 - 100 = 480, the same as the size given after it.
    nlx_test::RenderTestWindow window{{100, 100, 740, 580}, 640, 480};
    NLX_VideoDisplayD3D display;
    // Declared last and therefore destroyed first, while the display and the window still exist.
    // Surfaces and textures that are local to a test go even earlier, at the end of its body, when
    // the device they are registered with is still there.
    std::unique_ptr<NLX_VideoDevice> device;
};

TEST_F(VideoDeviceTest, ResultNames) {
    EXPECT_EQ(NLX_GetD3DErrorName(NLX_D3DERR_DEVICELOST), L"D3DERR_DEVICELOST");
    EXPECT_EQ(NLX_GetD3DErrorName(NLX_D3DXERR_DUPLICATENAMEDFRAGMENT),
              L"D3DXERR_DUPLICATENAMEDFRAGMENT");
    EXPECT_EQ(NLX_GetD3DErrorName(NLX_D3D_OK), L"D3D_OK");
    EXPECT_EQ(NLX_GetD3DErrorName(static_cast<NLX_RenderResult>(0x80004001)),
              L"D3DERR_0x80004001");  // E_NOTIMPL has no entry
}

TEST_F(VideoDeviceTest, AFailingCallIsLoggedWithItsResult) {
    Make(&window);
    log.ExpectErrors();
    // The failure does not reach the caller through the return value. The log line is the sole
    // sign of it, which is why the text is checked with both the number and the name.
    NLX_RenderTestHooks::FailCall("SetViewport", NLX_D3DERR_INVALIDCALL);
    EXPECT_EQ(device->SetViewport(0, 0, 0, 0, 0, 1), 0);  // still 0
    EXPECT_TRUE(log.Contains(
        L"NLX_VideoDeviceD3D::SetViewport(1): Direct3D Error 0x8876086C (D3DERR_INVALIDCALL)"));
}

TEST_F(VideoDeviceTest, TheDeviceIsMadeOnTheScreenOfTheWindow) {
    // the primary screen is listed second: it is still adapter 0
    ui.SetScreens({Screen(L"DP-2", 1920, 2560, 1440, false), Screen(L"DP-1", 0, 1920, 1080, true)});
    // The left edge at 2000 lies on DP-2, which spans 1920 to 4480. SetUp initialised the display
    // before these screens were set, so the device has to look at the screen list when it is
    // created.
    nlx_test::RenderTestWindow second({2000, 100, 2640, 580}, 640, 480);
    NLX_VideoDeviceD3D* d3d = Make(&second);
    NLX_RenderCreationParameters creation;
    ASSERT_EQ(d3d->GetRenderDevice()->GetCreationParameters(creation), NLX_D3D_OK);
    EXPECT_EQ(creation.adapter, 1u);
    EXPECT_EQ(creation.deviceType, NLX_RenderDeviceType::Hardware);
    // The back buffer takes the size of the window's screen, not the 640 x 480 of the window.
    EXPECT_EQ(device->GetBackBufferSize(), (NLX_VideoSize{2560, 1440}));
    EXPECT_EQ(device->GetRequiredBackBufferSize(), (NLX_VideoSize{2560, 1440}));
    // The widths add up because the screens stand side by side, 1920 + 2560 = 4480. The height is
    // that of the taller screen.
    EXPECT_TRUE(log.Contains(L"D3D - Virtual display size is 4480 x 1440"));
    EXPECT_TRUE(log.Contains(L"D3D - Adapter information for 2 adapters:"));
    EXPECT_TRUE(
        log.Contains(L"D3D - Adapter 1: name: 'DP-2'; desc: ''; size: 2560 x "
                     L"1440; drv: '' ver: 0.0.0.0; ven: 0x00000000;"));
    EXPECT_TRUE(log.Contains(L"D3D - Current display adapter index 1: ''; size 2560 x 1440"));
    EXPECT_TRUE(log.Contains(L"D3D - Failed to load DXVA2: "));
    EXPECT_EQ(log.EntriesOfType(NLX_LOG_INFO).size(), 2u);  // the adapter and the manager lines
    EXPECT_TRUE(log.Contains(
        L"D3D - Failed to create D3D device manager; hardware decoding will not be available"));
}

TEST_F(VideoDeviceTest, AllFourAttemptsRefused) {
    log.ExpectErrors();
    // A count of -1 keeps the failure in force for all four attempts. A finite count would let a
    // later attempt succeed.
    NLX_RenderTestHooks::FailCall("CreateDevice", NLX_D3DERR_NOTAVAILABLE, -1);
    std::unique_ptr<NLX_VideoDevice> none;
    EXPECT_EQ(display.CreateDevice(&window, none), NLX_STATUS_OPERATION_FAILED);
    EXPECT_FALSE(none);
    const int first =
        IndexOf(L"Failed to create HAL HVP Direct3DDevice (error D3DERR_NOTAVAILABLE)");
    // Must stop the test here: with -1 for a missing line, the sums below would compare against
    // meaningless positions.
    ASSERT_GE(first, 0);
    // Consecutive positions fix the fallback order: HAL before REF, and HVP before SVP within
    // each. The summary with the bare number and the message for the user follow once the last
    // attempt has failed.
    EXPECT_EQ(IndexOf(L"Failed to create HAL SVP Direct3DDevice"), first + 1);
    EXPECT_EQ(IndexOf(L"Failed to create REF HVP Direct3DDevice"), first + 2);
    EXPECT_EQ(IndexOf(L"Failed to create REF SVP Direct3DDevice"), first + 3);
    EXPECT_EQ(IndexOf(L"Failed to create Direct3DDevice (error 0x8876086A)"), first + 4);
    EXPECT_EQ(IndexOf(L"Direct3D is not available on this PC."), first + 5);
}

TEST_F(VideoDeviceTest, ALostDeviceIsResetWhenTheLossEnds) {
    Make(&window);
    std::unique_ptr<NLX_Surface> surface;
    std::unique_ptr<NLX_Texture> texture;
    ASSERT_EQ(device->CreateOffscreenSurface(64, 48, NLX_PF_NV12, true, surface), 0);
    ASSERT_EQ(device->CreateTexture(32, 32, NLX_PF_ARGB_8888, true, texture), 0);
    auto* d3d = static_cast<NLX_VideoDeviceD3D*>(device.get());

    log.ExpectErrors();  // the cooperative level is logged while the device is lost
    NLX_RenderTestHooks::LoseDeviceAtNextPresent();
    // A loss found by Present is not an error to the caller. It returns 0 and just marks the
    // device as lost, and the next BeginRender deals with it.
    EXPECT_EQ(device->Present(nullptr), 0);
    EXPECT_TRUE(d3d->IsDeviceLost());
    // Counted beforehand because creating the device may already have invalidated the window. The
    // refused BeginRender must add exactly one, which asks for another paint and so for another
    // try.
    const int before = window.Invalidations();
    EXPECT_EQ(device->BeginRender(nullptr), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(window.Invalidations(), before + 1);
    EXPECT_TRUE(
        log.Contains(L"NLX_VideoDeviceD3D::BeginRender(1): Direct3D Error 0x88760868 "
                     L"(D3DERR_DEVICELOST)"));

    NLX_RenderTestHooks::EndDeviceLoss();
    // No separate reset call is needed: BeginRender notices that the loss is over, resets the
    // device and goes on to render in the same call.
    ASSERT_EQ(device->BeginRender(nullptr), 0);
    EXPECT_EQ(device->EndRender(), 0);
    EXPECT_FALSE(d3d->IsDeviceLost());
    EXPECT_EQ(window.ErasingInvalidations(), 1);
    // The reset takes the surface out of the device's count, but the test still owns the object.
    // It stays callable, reports itself invalid and refuses Lock. The texture stays registered and
    // can be locked.
    EXPECT_EQ(d3d->GetSurfaceCount(), 0);
    EXPECT_EQ(d3d->GetTextureCount(), 1);
    uint8_t* pixels = nullptr;
    NLX_VideoFormatInfo format;
    EXPECT_FALSE(surface->IsValid());
    EXPECT_EQ(surface->Lock(pixels, format), NLX_STATUS_OPERATION_FAILED);
    ASSERT_EQ(texture->Lock(pixels, format), 0);
    // Byte 3 is alpha, since ARGB_8888 lies in memory as blue, green, red, alpha.
    EXPECT_EQ(pixels[3], 0xFF);  // still the opaque black it was made with
    texture->Unlock(pixels);
}

TEST_F(VideoDeviceTest, TheBackBufferOnlyGrows) {
    Make(&window);  // one 1920 x 1080 screen
    log.ExpectErrors();
    EXPECT_EQ(device->SetRequiredBackBufferSize(-1, 100), NLX_STATUS_INVALID_PARAMETER);
    log.Strict();
    std::unique_ptr<NLX_Surface> surface;
    // This surface serves as a probe: a reset invalidates it, so its state tells whether a size
    // request caused one.
    ASSERT_EQ(device->CreateOffscreenSurface(64, 48, NLX_PF_ARGB_8888, false, surface), 0);
    // The smaller size is stored as the required one, but the buffer keeps 1920 x 1080 and no
    // reset takes place.
    ASSERT_EQ(device->SetRequiredBackBufferSize(800, 600), 0);
    EXPECT_EQ(device->GetBackBufferSize(), (NLX_VideoSize{1920, 1080}));
    EXPECT_EQ(device->GetRequiredBackBufferSize(), (NLX_VideoSize{800, 600}));
    EXPECT_TRUE(surface->IsValid());

    // Width and height grow separately. The width stays at 1920, being larger than 1000, and the
    // height rises from 1080 to 1200, so the result matches neither the old size nor the request.
    ASSERT_EQ(device->SetRequiredBackBufferSize(1000, 1200), 0);
    EXPECT_EQ(device->GetBackBufferSize(), (NLX_VideoSize{1920, 1200}));
    EXPECT_TRUE(log.Contains(L"D3D - Back buffer size increasing from 1920 x 1080 to 1920 x 1200"));
    EXPECT_FALSE(surface->IsValid());  // a reset drops the surfaces
    NLX_VideoViewport viewport;
    // Zero width and height stand for the whole back buffer, which here also shows that the new
    // height is in use.
    ASSERT_EQ(device->SetViewport(0, 0, 0, 0, 0, 1), 0);
    ASSERT_EQ(device->GetViewport(viewport), 0);
    EXPECT_EQ(viewport.width, 1920u);
    EXPECT_EQ(viewport.height, 1200u);
    EXPECT_EQ(viewport.maxZ, 1.0f);
}

TEST_F(VideoDeviceTest, FormatTestsAnswerFromTheCapabilityTable) {
    Make(&window);
    struct Row {
        NLX_PixelFormat format;
        NLX_Status texture;
        NLX_Status stretch;
    };
    // Means that the format was tested and is not supported. The failures forced at the end return
    // other codes, so "no" and "could not find out" stay apart.
    const NLX_Status no = NLX_STATUS_VIDEO_INVALID_FORMAT;
    const Row rows[] = {
        {NLX_PF_NONE, no, no},
        {NLX_PF_INTENSITY_8, no, no},
        {NLX_PF_PALETTIZED_RGB_8, no, no},
        {NLX_PF_BGR_888, no, 0},
        {NLX_PF_ABGR_8888, 0, 0},
        {NLX_PF_ARGB_8888, 0, 0},
        {NLX_PF_UYVY_422, no, no},
        {NLX_PF_YUV_420_SEMI, no, no},
        {NLX_PF_NV12, no, 0},
        {NLX_PF_YUV_420_PLANAR, no, 0},
        {NLX_PF_RGB_565, no, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(device->TestTextureFormat(row.format), row.texture) << row.format;
        // The texture column serves for filtering too: in these rows a format that works as a
        // texture can also be filtered.
        EXPECT_EQ(device->TestTextureFilterFormat(row.format), row.texture) << row.format;
        EXPECT_EQ(device->TestSurfaceStretchFormat(row.format), row.stretch) << row.format;
    }
    // TestFormat accepts all values from 0 to 14, including formats refused above both as texture
    // and for stretching. Its 0 therefore says nothing about how a format can be used.
    for (NLX_PixelFormat f = 0; f <= 14; ++f) EXPECT_EQ(device->TestFormat(f), 0);

    log.ExpectErrors();
    NLX_RenderTestHooks::FailCall("CheckDeviceFormatConversion", NLX_E_FAIL);
    EXPECT_EQ(device->TestSurfaceStretchFormat(NLX_PF_NV12), NLX_STATUS_INTERNAL_ERROR);
    EXPECT_TRUE(
        log.Contains(L"NLX_VideoDeviceD3D::TestSurfaceStretchFormat(1): Direct3D Error "
                     L"0x80004005 (E_FAIL)"));
    // Armed for two calls so that both tests below meet the failure. They report it differently,
    // as an invalid call and as an internal error.
    NLX_RenderTestHooks::FailCall("GetCreationParameters", NLX_E_FAIL, 2);
    EXPECT_EQ(device->TestTextureFormat(NLX_PF_ARGB_8888), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(device->TestTextureFilterFormat(NLX_PF_ARGB_8888), NLX_STATUS_INTERNAL_ERROR);
}

TEST_F(VideoDeviceTest, TheOrthographicViewPutsYDownwards) {
    auto* d3d = Make(&window);
    ASSERT_EQ(device->SetOrthographicView(10, 20, 640, 480), 0);
    NLX_RenderMatrix projection, view;
    d3d->GetRenderDevice()->GetTransform(NLX_RenderTransform::Projection, projection);
    d3d->GetRenderDevice()->GetTransform(NLX_RenderTransform::View, view);
    // The corners of the view and its centre. The right edge is 10 + 640 = 650 and the bottom 20 +
    // 480 = 500. The top, y = 20, must land on +1 and the bottom on -1, because y runs upwards in
    // clip space. The centre, 330 and 260, lands on 0, 0.
    const struct {
        float x, y, ndcX, ndcY;
    } points[] = {{10, 20, -1, 1}, {650, 500, 1, -1}, {330, 260, 0, 0}};
    for (const auto& p : points) {
        // The view matrix is applied first and the projection to its result. Swapping them would
        // shift the points after scaling.
        NLX_RenderVector v = projection.Apply(view.Apply({p.x, p.y, 0, 1}));
        EXPECT_NEAR(v.x, p.ndcX, 1e-5);
        EXPECT_NEAR(v.y, p.ndcY, 1e-5);
    }
}

TEST_F(VideoDeviceTest, PresentScalesTheBackBufferIntoTheWindow) {
    Make(&window);
    ASSERT_EQ(device->BeginRender(&window), 0);
    ASSERT_EQ(device->SetViewport(0, 0, 0, 0, 0, 1), 0);
    ASSERT_EQ(device->Clear(NLX_VIDEO_CLEAR_TARGET, 0xFF0000FF, 1), 0);
    // The right half of the 1920-wide back buffer. Scaled to 640 the border falls at x = 320, so
    // the pixels read at 100 and 540 lie well inside the blue and the red half.
    const NLX_VideoRect right{960, 0, 1920, 1080};
    ASSERT_EQ(device->ColorFillRenderTarget(NLX_Color::FromStandardIndex(4), &right), 0);
    device->EndRender();
    ASSERT_EQ(device->Present(nullptr), 0);
    ASSERT_EQ(window.Presented(), 1);
    EXPECT_EQ(window.PictureWidth(), 640);
    EXPECT_EQ(window.PictureHeight(), 480);
    EXPECT_EQ(window.PixelAt(100, 240), 0xFF0000FFu);  // the blue clear
    EXPECT_EQ(window.PixelAt(540, 240), 0xFFFF0000u);  // red, its bytes swapped on the way

    log.ExpectErrors();
    // Unlike a lost device, for which Present returns 0, a driver error is passed on to the
    // caller.
    NLX_RenderTestHooks::FailCall("Present", NLX_D3DERR_DRIVERINTERNALERROR);
    EXPECT_EQ(device->Present(nullptr), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(
        log.Contains(L"NLX_VideoDeviceD3D::Present(1): Direct3D Error 0x88760827 "
                     L"(D3DERR_DRIVERINTERNALERROR)"));
}

TEST_F(VideoDeviceTest, TextureCopiesAreWholeAndRowByRow) {
    Make(&window);
    std::unique_ptr<NLX_Texture> texture;
    ASSERT_EQ(device->CreateTexture(30, 100, NLX_PF_ARGB_8888, true, texture), 0);
    NLX_VideoFormatInfo sourceFormat;
    // Rows of 40 pixels at 4 bytes give the pitch of 160. The source is wider and taller than the
    // 30 x 100 texture, so the copy has to step through the two pictures with different pitches.
    sourceFormat.SetFull(40, 120, 40, 160, 120, NLX_PF_ARGB_8888);
    NLX_SurfaceMemory source(sourceFormat);
    uint8_t* from = nullptr;
    NLX_VideoFormatInfo locked;
    ASSERT_EQ(source.Lock(from, locked), 0);
    // The pattern repeats every 251 bytes, out of step with the 160-byte rows, so a row taken from
    // the wrong place shows up in the comparison.
    for (int i = 0; i < 160 * 120; ++i) from[i] = static_cast<uint8_t>(i % 251);
    source.Unlock(from);

    log.ExpectErrors();
    // A target offset of 1 is refused outright rather than copied in part.
    EXPECT_EQ(texture->CopyFrom(1, 0, 0, 0, source, 0, 0), NLX_STATUS_NOT_IMPLEMENTED);
    log.Strict();
    uint8_t* to = nullptr;
    NLX_VideoFormatInfo textureFormat;
    ASSERT_EQ(texture->Lock(to, textureFormat), 0);
    EXPECT_EQ(to[0], 0);  // nothing copied
    texture->Unlock(to);

    ASSERT_EQ(texture->CopyFrom(0, 0, 0, 0, source, 0, 0), 0);
    ASSERT_EQ(texture->Lock(to, textureFormat), 0);
    // The pitch must differ from both the 120 visible bytes and the 160 of the source. Otherwise a
    // copy that ignored one of the pitches could still pass.
    ASSERT_GT(textureFormat.pitch, 120);  // aligned rows: a pitch of its own
    ASSERT_LT(textureFormat.pitch, 160);
    bool same = true;
    // Compares whole pitches, so the bytes past the 120 visible ones must come from the source row
    // as well. Row 2 starts at source byte 320, which holds 320 % 251 = 69.
    for (int row = 0; row < 100; ++row)
        for (int b = 0; b < textureFormat.pitch; ++b)
            same = same &&
                   to[row * textureFormat.pitch + b] == static_cast<uint8_t>((row * 160 + b) % 251);
    EXPECT_TRUE(same);
    texture->Unlock(to);
}

TEST_F(VideoDeviceTest, RegistriesAndFills) {
    auto* d3d = Make(&window);
    std::unique_ptr<NLX_Texture> texture;
    ASSERT_EQ(device->CreateTexture(8, 8, NLX_PF_ABGR_8888, false, texture), 0);
    const NLX_VideoRect corner{4, 4, 8, 8};
    ASSERT_EQ(device->ColorFill(texture.get(), NLX_Color::FromChannels(1, 2, 3, 4), &corner), 0);
    uint8_t* pixels = nullptr;
    NLX_VideoFormatInfo format;
    ASSERT_EQ(texture->Lock(pixels, format), 0);
    EXPECT_EQ(format.pixelFormat, NLX_PF_ABGR_8888);
    // Pixel 5, 5 lies inside the filled corner, which starts at 4, 4. In ABGR_8888 the bytes run
    // red, green, blue, alpha, so the channels appear in the order they were given.
    const uint8_t* inside = pixels + 5 * format.pitch + 5 * 4;
    EXPECT_EQ(std::vector<uint8_t>(inside, inside + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(pixels[0], 0);  // outside the rectangle
    texture->Unlock(pixels);

    NLX_VideoFormatInfo memoryFormat;
    memoryFormat.SetFull(8, 8, 8, 32, 8, NLX_PF_ARGB_8888);
    // A valid surface, but one this device did not create and so has not registered. Both calls
    // refuse it for that reason.
    NLX_SurfaceMemory stranger(memoryFormat);
    log.ExpectErrors();
    EXPECT_EQ(device->ReleaseSurface(&stranger), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(device->ColorFill(&stranger, NLX_Color(), nullptr), NLX_STATUS_INVALID_PARAMETER);
    log.Strict();

    EXPECT_EQ(d3d->GetTextureCount(), 1);
    texture.reset();  // deleting the picture unregisters it
    EXPECT_EQ(d3d->GetTextureCount(), 0);
}

TEST_F(VideoDeviceTest, StretchSurfaceFallsBackToNoFiltering) {
    Make(&window);
    std::unique_ptr<NLX_Surface> surface;
    ASSERT_EQ(device->CreateOffscreenSurface(64, 48, NLX_PF_YUV_420_PLANAR, false, surface), 0);
    ASSERT_EQ(device->ColorFill(surface.get(), NLX_Color::FromStandardIndex(15), nullptr), 0);
    // the whole render target from 0, 0
    ASSERT_EQ(device->StretchSurface(surface.get(), 0, 0, 0, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(device->Present(nullptr), 0);
    // Looks at the low byte, blue, and accepts 250 and up because the way through YUV can lose a
    // few steps.
    EXPECT_GE(window.PixelAt(639, 479) & 0xFF, 250u);  // white through the video range

    log.ExpectErrors();
    ASSERT_EQ(device->SetSurfaceFiltering(true), 0);
    // One failure hits the filtered attempt, and the second attempt without filtering succeeds.
    // Filtering then stays off, as the absent "Enabling" line shows, so it has to be switched on
    // again for the next case.
    NLX_RenderTestHooks::FailCall("StretchRect", NLX_D3DERR_INVALIDCALL, 1);
    EXPECT_EQ(device->StretchSurface(surface.get(), 0, 0, 0, 0, 0, 0, 0, 0), 0);
    EXPECT_TRUE(log.Contains(L"D3D - Disabling surface filtering"));
    EXPECT_FALSE(log.Contains(L"D3D - Enabling surface filtering"));

    ASSERT_EQ(device->SetSurfaceFiltering(true), 0);
    // Now the unfiltered attempt fails too. Filtering was not the cause, so it is turned back on
    // and the error is returned.
    NLX_RenderTestHooks::FailCall("StretchRect", NLX_D3DERR_INVALIDCALL, 2);
    EXPECT_EQ(device->StretchSurface(surface.get(), 0, 0, 0, 0, 0, 0, 0, 0),
              NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"D3D - Enabling surface filtering"));

    // A single failure is enough here: this error is not answered with a second attempt, unlike
    // D3DERR_INVALIDCALL.
    NLX_RenderTestHooks::FailCall("StretchRect", NLX_D3DERR_DRIVERINTERNALERROR, 1);
    EXPECT_EQ(device->StretchSurface(surface.get(), 0, 0, 0, 0, 0, 0, 0, 0),
              NLX_STATUS_OPERATION_FAILED);
}

TEST_F(VideoDeviceTest, CopiesBetweenSurfaces) {
    Make(&window);
    std::unique_ptr<NLX_Surface> a, b;
    ASSERT_EQ(device->CreateOffscreenSurface(16, 16, NLX_PF_ARGB_8888, false, a), 0);
    ASSERT_EQ(device->CreateOffscreenSurface(16, 16, NLX_PF_ARGB_8888, true, b), 0);
    ASSERT_EQ(device->ColorFill(a.get(), NLX_Color::FromChannels(10, 20, 30, 255), nullptr), 0);
    ASSERT_EQ(b->CopyFrom(*a), 0);
    uint8_t* pixels = nullptr;
    NLX_VideoFormatInfo format;
    ASSERT_EQ(b->Lock(pixels, format), 0);
    // The channels 10, 20, 30 come back as 30, 20, 10 because ARGB_8888 stores blue first.
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 4), (std::vector<uint8_t>{30, 20, 10, 255}));
    EXPECT_EQ(format.pitch, 64);
    EXPECT_EQ(format.strideWidth, 16);
    b->Unlock(pixels);

    // a memory surface copies its whole frame, not the bytes "in use"
    NLX_VideoFormatInfo memoryFormat;
    memoryFormat.SetFull(16, 16, 16, 64, 16, NLX_PF_ARGB_8888);
    NLX_SurfaceMemory memory(memoryFormat);
    ASSERT_EQ(memory.CopyFrom(*b), 0);
    ASSERT_EQ(memory.Lock(pixels, format), 0);
    // The first byte of the last pixel, at 64 * 16 - 4 = 1020. Finding blue there shows that the
    // copy reached the end of the frame.
    EXPECT_EQ(pixels[64 * 16 - 4], 30);
    memory.Unlock(pixels);
}

TEST_F(VideoDeviceTest, PicturesFromImagesAndResources) {
    Make(&window);
    NLX_Image image;
    ASSERT_EQ(image.Create(4, 2, NLX_PF_BGR_888, 0, nullptr, nullptr), 0);
    image.Fill(NLX_Color::FromChannels(200, 100, 50, 255));
    image.SetPixel(3, 1, NLX_Color::FromChannels(1, 2, 3, 255));
    std::unique_ptr<NLX_Surface> bitmap;
    // The 4 x 2 image is doubled in both directions. Its pixel 3, 1 then covers columns 6 to 7 and
    // rows 2 to 3, so the last pixel at 7, 3 must hold its colour, in the order blue, green, red.
    ASSERT_EQ(device->CreateBitmapSurface(image, 8, 4, bitmap), 0);
    uint8_t* pixels = nullptr;
    NLX_VideoFormatInfo format;
    ASSERT_EQ(bitmap->Lock(pixels, format), 0);
    EXPECT_EQ(format.width, 8);
    EXPECT_EQ(format.pixelFormat, NLX_PF_ARGB_8888);
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 3), (std::vector<uint8_t>{50, 100, 200}));
    const uint8_t* last = pixels + 3 * format.pitch + 7 * 4;
    EXPECT_EQ(std::vector<uint8_t>(last, last + 3), (std::vector<uint8_t>{3, 2, 1}));
    bitmap->Unlock(pixels);

    const NLX_Color magenta = NLX_Color::FromChannels(255, 0, 255, 255);
    for (int32_t id : {NLX_RESOURCE_BITMAP_ZOOM_IN, NLX_RESOURCE_BITMAP_ZOOM_OUT}) {
        std::unique_ptr<NLX_Texture> icon;
        ASSERT_EQ(device->CreateResourceTexture(id, 0, 0, magenta, icon), 0);
        ASSERT_EQ(icon->Lock(pixels, format), 0);
        EXPECT_EQ(format.width, 20);  // the picture's own size
        EXPECT_EQ(format.height, 20);
        // Magenta was passed as the colour to make transparent. The corner pixel comes out as four
        // zero bytes, so its colour is cleared along with its alpha.
        EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 4), (std::vector<uint8_t>(4, 0)));
        const uint8_t* centre = pixels + 8 * format.pitch + 8 * 4;
        EXPECT_EQ(centre[3], 255);  // the plus or minus bar
        icon->Unlock(pixels);
    }
    std::unique_ptr<NLX_Surface> scaled;
    // A size other than 0 scales the picture, even out of proportion: the 20 x 20 icon becomes 40
    // wide and 10 high.
    ASSERT_EQ(device->CreateResourceSurface(NLX_RESOURCE_BITMAP_ZOOM_IN, 40, 10, magenta, scaled),
              0);
    ASSERT_EQ(scaled->GetFormat(format), 0);
    EXPECT_EQ(format.width, 40);

    log.ExpectErrors();
    std::unique_ptr<NLX_Texture> missing;
    // An unknown resource is reported with the allocation status, and the output pointer stays
    // empty.
    EXPECT_EQ(device->CreateResourceTexture(999, 0, 0, magenta, missing), NLX_STATUS_MALLOC_FAILED);
    EXPECT_FALSE(missing);
}

}  // namespace
