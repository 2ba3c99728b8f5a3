// The render device's YV12 stretch against ffmpeg's own scaling of the same
// picture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "comms/peer/PeerProcess.h"
#include "render/RenderTestWindow.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/UIServicesStandIn.h"
#include "video-pipeline/VideoDeviceD3D.h"

namespace {

// Copies the raw bytes through stream-buffer iterators, so nothing is skipped as white space. A
// file that can't be opened gives an empty vector, which the size assertions in the test then
// catch.
std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class RenderScaleTest : public nlx_test::LogTest {};

TEST_F(RenderScaleTest, Yv12StretchMatchesFfmpegBilinear) {
    NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
    nlx_test::TempFolder folder;
    const std::string yuv = folder / "picture.yuv", bgra = folder / "scaled.bgra";
    ASSERT_EQ(nlx_test::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                    "testsrc=size=320x240:rate=1", "-frames:v", "1", "-f",
                                    "rawvideo", "-pix_fmt", "yuv420p", yuv}),
              0);
    ASSERT_EQ(nlx_test::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "rawvideo",
                                    "-pix_fmt", "yuv420p", "-s", "320x240", "-i", yuv, "-vf",
                                    "scale=640:480:flags=bilinear", "-f", "rawvideo", "-pix_fmt",
                                    "bgra", bgra}),
              0);
    const std::vector<uint8_t> picture = ReadFile(yuv), expected = ReadFile(bgra);
    // One 4:2:0 picture is a full luma plane and two chroma planes of a quarter of its size: 76800
    // + 2 * 19200 = 115200 bytes. An exact match means one whole frame without row padding, which
    // the plane offsets below rely on.
    ASSERT_EQ(picture.size(), 320u * 240 * 3 / 2);
    ASSERT_EQ(expected.size(), 640u * 480 * 4);

    nlx_test::UIServicesStandIn ui;
    NLX_ScreenInfo screen;
    screen.width = 640;
    screen.height = 480;
    screen.primary = true;
    ui.SetScreens({screen});
    nlx_test::RenderTestWindow window({0, 0, 640, 480}, 640, 480);
    NLX_VideoDisplayD3D display;
    ASSERT_EQ(display.Initialize(), 0);
    // Declared after the window and the display, so it is destroyed before both of them.
    std::unique_ptr<NLX_VideoDevice> device;
    ASSERT_EQ(display.CreateDevice(&window, device), 0);
    {
        // The inner block ends the surface's life before Present, once the stretch has used it.
        std::unique_ptr<NLX_Surface> surface;
        ASSERT_EQ(device->CreateOffscreenSurface(320, 240, NLX_PF_YUV_420_PLANAR, false, surface),
                  0);
        uint8_t* pixels = nullptr;
        NLX_VideoFormatInfo format;
        ASSERT_EQ(surface->Lock(pixels, format), 0);
        // luma, then the red-difference plane, then the blue-difference one
        const uint8_t* y = picture.data();
        const uint8_t* u = y + 320 * 240;
        const uint8_t* v = u + 160 * 120;
        // The locked pitch may be wider than the 320 bytes of a row, so rows are copied singly at
        // the surface's stride. Chroma rows lie half a pitch apart.
        const int32_t pitch = format.pitch, half = pitch / 2;
        // YV12 stores V ahead of U, the reverse of ffmpeg's yuv420p. With a pitch of 320, V would
        // start at byte 76800 and U at 96000; swapping the two would exchange red and blue tints.
        uint8_t* vPlane = pixels + static_cast<size_t>(pitch) * 240;
        uint8_t* uPlane = vPlane + static_cast<size_t>(half) * 120;
        for (int row = 0; row < 240; ++row) std::memcpy(pixels + row * pitch, y + row * 320, 320);
        for (int row = 0; row < 120; ++row) {
            std::memcpy(vPlane + row * half, v + row * 160, 160);
            std::memcpy(uPlane + row * half, u + row * 160, 160);
        }
        surface->Unlock(pixels);

        ASSERT_EQ(device->SetSurfaceFiltering(true), 0);
        ASSERT_EQ(device->StretchSurface(surface.get(), 0, 0, 640, 480, 0, 0, 0, 0), 0);
    }
    ASSERT_EQ(device->Present(&window), 0);  // the back buffer is the window's size

    int64_t total = 0;
    int far = 0;
    for (int y = 0; y < 480; ++y) {
        for (int x = 0; x < 640; ++x) {
            const uint32_t got = window.PixelAt(x, y);
            const uint8_t* want = &expected[(static_cast<size_t>(y) * 640 + x) * 4];
            // The low byte of the pixel is compared with blue, the first byte of bgra, then green
            // and red follow. Alpha is left out of the comparison.
            for (int c = 0; c < 3; ++c) {
                const int d = std::abs(static_cast<int>(got >> (8 * c) & 0xFF) - want[c]);
                total += d;
                // Large deviations are counted per channel, apart from the sum, because a few
                // badly wrong pixels would hardly move the mean.
                far += d > 24 ? 1 : 0;
            }
        }
    }
    // The mean runs over 640 * 480 * 3 = 921600 channel values. Below, fewer than 9216 of them,
    // one in a hundred, may be off by more than 24.
    const double mean = static_cast<double>(total) / (640.0 * 480 * 3);
    EXPECT_LT(mean, 2.0);
    EXPECT_LT(far, 640 * 480 * 3 / 100);
}

}  // namespace
