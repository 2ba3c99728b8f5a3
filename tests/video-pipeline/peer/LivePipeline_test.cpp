// Live video end to end against gst-rtsp-server (gst_rtsp_server.py): the
// RTSP source, the decoder and the output in a pipeline, shown by the
// single-channel scene in a test host that paints into the software device.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

#include "comms/peer/PeerProcess.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "render/RenderTestWindow.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/TestSourceDir.h"
#include "support/UIServicesStandIn.h"
#include "video-pipeline/FFmpegSetup.h"
#include "video-pipeline/VideoDecoder.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video-pipeline/VideoOutput.h"
#include "video-pipeline/VideoPipeline.h"
#include "video-pipeline/VideoSceneSingleChannel.h"
#include "video-pipeline/VideoSourceRTSP.h"

namespace {

// Plays one H.264 stream from a local server through source, decoder and output into a scene, then
// reads pixels and status texts back. The server has to run before the pipeline is built, because
// the URL carries its port. The pipeline delivers frames to the scene on its own thread, while the
// test paints the scene itself and compares the window with a frame that ffmpeg decoded from the
// same stream. This window size is twice the stream's 320 x 240 in both directions, which the
// sampling relies on.
constexpr int32_t kWidth = 640, kHeight = 480;

// Remembers every status text as it is shown, and for how long.
class WatchedScene : public NLX_VideoSceneSingleChannel {
  public:
    // Records the text as it reads at this moment, since the element can be given another text
    // later. The lock ends with the if block, so the base class runs without it.
    NLX_Status ShowElementFor(NLX_VideoStatusText* element, uint32_t milliseconds) override {
        if (auto* text = dynamic_cast<NLX_VideoSceneDeviceOverlayText*>(element)) {
            std::lock_guard<std::mutex> hold(m_shownLock);
            m_shown.push_back({text->GetText(), milliseconds});
        }
        return NLX_VideoSceneSingleChannel::ShowElementFor(element, milliseconds);
    }
    struct Shown {
        std::wstring text;
        uint32_t milliseconds;
    };
    // Returns a copy, so a test can walk the list while further texts are still being added.
    std::vector<Shown> Texts() {
        std::lock_guard<std::mutex> hold(m_shownLock);
        return m_shown;
    }

  private:
    std::mutex m_shownLock;
    std::vector<Shown> m_shown;
};

// The host's timer is fired by the test.
class TestHost : public NLX_VideoSceneWindowHost {
  public:
    explicit TestHost(NLX_WindowHandle window) : m_window(window) {}
    NLX_WindowHandle GetWindow() override { return m_window; }
    // Hands out a fixed id and starts nothing; time passes only when the test calls the scene's
    // OnTimer with 5.
    void StartTimer(int32_t& id, uint32_t) override { id = 5; }
    void StopTimer(int32_t) override {}
    void Paint() override {}

  private:
    NLX_WindowHandle m_window;
};

class LivePipelineTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_VideoApiFFmpegStartup();
        ASSERT_EQ(display.Initialize(), 0);
        ASSERT_EQ(display.CreateDevice(&window, device), 0);
        // the back buffer is the screen's; the window shows its required part
        ASSERT_EQ(device->SetRequiredBackBufferSize(kWidth, kHeight), 0);
        scene.AttachHost(&host);
        ASSERT_EQ(scene.SetDevice(device.get()), 0);
        scene.OnHostResize(device.get(), kWidth, kHeight);
    }
    // The pipeline goes first, as its output draws on the scene and the device; only then are the
    // scene's resources released, and the server stops last. The pipeline is null when a test
    // ended before building it.
    void TearDown() override {
        if (pipeline) {
            pipeline->Shutdown();
            pipeline.reset();
        }
        scene.ReleaseDeviceResources();
        m_server.Stop();
    }

    // Encodes a two-second MPEG-4 file for the server's command line, though the test itself plays
    // the H.264 mount. The port is picked first and passed to the server, and the wait for it to
    // be bound keeps the first client from connecting too early.
    void StartServer() {
        NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
        const std::string mpeg4 = m_folder / "mpeg4.mkv";
        ASSERT_EQ(nlx_test::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-f", "lavfi", "-i",
                                        "testsrc=size=320x240:rate=15", "-t", "2", "-c:v", "mpeg4",
                                        mpeg4}),
                  0);
        m_port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        ASSERT_TRUE(m_server.Start(
            {"/usr/bin/python3",
             std::string(NLX_TEST_SOURCE_DIR) + "/../rtsp/peer/gst_rtsp_server.py", "--port",
             std::to_string(m_port), "--mpeg4-file", mpeg4, "--auth", "none"},
            m_folder / "gst.log"));
        ASSERT_TRUE(m_server.WaitUntilBound(true, m_port))
            << nlx_test::ReadWholeFile(m_folder / "gst.log");
    }
    // Usable only after StartServer has set the port.
    std::string Url() const { return "rtsp://127.0.0.1:" + std::to_string(m_port) + "/h264"; }

    void BuildPipeline() {
        auto source = std::make_unique<NLX_VideoSourceRTSP>(nullptr);
        const std::string url = Url();
        // No user or password, matching the server's "none" mode; the last two flags ask for TCP
        // and say that no stored digest is passed.
        ASSERT_EQ(
            source->Open(std::wstring(url.begin(), url.end()), nullptr, nullptr, 0, 5, true, false),
            0);
        auto decoder = std::make_unique<NLX_VideoDecoder>(nullptr);
        auto output = std::make_unique<NLX_VideoOutput>(nullptr, &scene, nullptr);
        // The raw pointers are taken before the components are moved into the pipeline, because
        // the local unique_ptrs are empty afterwards and Connect needs the addresses. The member
        // shares its name with the local, hence "this->".
        this->source = source.get();
        NLX_VideoComponent* d = decoder.get();
        NLX_VideoComponent* o = output.get();
        pipeline = std::make_unique<NLX_VideoPipeline>(nullptr, device.get(), &scene);
        pipeline->SetRenderDevice(device.get(), 1);
        pipeline->AddComponent(std::move(source));
        pipeline->AddComponent(std::move(decoder));
        pipeline->AddComponent(std::move(output));
        ASSERT_EQ(pipeline->Connect(this->source, d), 0);
        ASSERT_EQ(pipeline->Connect(d, o), 0);
    }

    // Paints the scene into the window as the host's paint does.
    void Paint() {
        // The pixels the test reads come from the window, so a paint counts only once Present has
        // run.
        ASSERT_EQ(device->BeginRender(&window), 0);
        ASSERT_EQ(device->SetViewport(0, 0, 0, 0, 0, 1), 0);
        ASSERT_EQ(device->Clear(NLX_VIDEO_CLEAR_TARGET, 0xFF000000, 1), 0);
        scene.Render({device.get(), 255});
        ASSERT_EQ(device->EndRender(), 0);
        ASSERT_EQ(device->Present(&window), 0);
    }
    // ffmpeg's own decode of one picture of the stream, 320 x 240 BGRA.
    std::vector<uint8_t> ReferencePicture() {
        // One frame fetched over TCP into a raw file. Failure here is only an EXPECT, so the
        // caller checks the size: 320 x 240 x 4 = 307,200 bytes.
        const std::string raw = m_folder / "reference.bgra";
        EXPECT_EQ(nlx_test::RunProgram({"ffmpeg", "-nostdin", "-v", "error", "-rtsp_transport",
                                        "tcp", "-i", Url(), "-frames:v", "1", "-f", "rawvideo",
                                        "-pix_fmt", "bgra", "-y", raw}),
                  0);
        std::ifstream in(raw, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    nlx_test::UIServicesStandIn ui;
    nlx_test::RenderTestWindow window{{0, 0, kWidth, kHeight}, kWidth, kHeight};
    NLX_VideoDisplayD3D display;
    std::unique_ptr<NLX_VideoDevice> device;
    TestHost host{&window};
    WatchedScene scene;
    std::unique_ptr<NLX_VideoPipeline> pipeline;
    // Not owned: it points into the pipeline and must not be used once that is reset.
    NLX_VideoComponent* source = nullptr;
    nlx_test::TempFolder m_folder;
    nlx_test::PeerProcess m_server;
    int m_port = 0;
};

// Takes one byte out of an ARGB value: shift 0 is blue, 8 green, 16 red. That is the byte order of
// BGRA in memory, so channel c at shift 8 * c matches reference byte c.
int Channel(uint32_t argb, int shift) {
    return static_cast<int>(argb >> shift & 0xFF);
}

TEST_F(LivePipelineTest, TheColourBarsAndAnOverlayReachTheWindow) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    const std::vector<uint8_t> reference = ReferencePicture();
    ASSERT_EQ(reference.size(), 320u * 240 * 4);

    // an overlay object of solid blue over the lower left
    NLX_DevicePropertiesVideoOverlay group;
    auto picture = std::make_unique<NLX_Bitmap>();
    ASSERT_EQ(picture->Create(72, 48, NLX_PF_ARGB_8888, 0, nullptr, nullptr), 0);
    picture->Fill(NLX_Color::FromChannels(0, 0, 255, 255));
    group.SetImage(std::move(picture), L"blue");
    // The group takes ownership of the label; the raw pointer is kept to go on setting it up and
    // to hand it to the scene.
    auto object = std::make_unique<NLX_VideoOverlayObjectText>();
    NLX_VideoOverlayObjectText* label = object.get();
    group.AddObject(std::move(object));
    label->SetImageList(&group.GetImages());
    label->SetImage(L"blue");
    // On the 640 x 480 window this is about 64 x 48 pixels, starting near (32, 360).
    label->SetArea(500, 5000, 1500, 5667);
    ASSERT_EQ(scene.AddOverlayElement(label), 0);
    scene.SetShownOverlays({-1});

    ASSERT_NO_FATAL_FAILURE(BuildPipeline());
    ASSERT_EQ(pipeline->SetState(NLX_VIDEO_REQUEST_RUN), 0);
    // Waits for a decoded frame, a known display size and more than ten repaint requests, so that
    // the stream is really running before pixels are read.
    ASSERT_TRUE(nlx_test::WaitUntil(
        [&] {
            NLX_LockObject hold(scene.GetLock());  // the output's thread sets them
            return scene.GetLiveVideo().GetFrame() != nullptr &&
                   scene.GetVirtualDisplaySize().width > 0 && window.Invalidations() > 10;
        },
        20000));

    // sampled along the top row of bars, away from their edges
    bool matched = false;
    // Paints again until all seven bars agree in one and the same paint, for up to 50 attempts.
    for (int attempt = 0; attempt < 50 && !matched; ++attempt) {
        Paint();
        matched = true;
        for (int bar = 0; bar < 7 && matched; ++bar) {
            // The centre of each bar: bar 0 gives x = 22 and bar 6 gives x = 297. The picture is
            // shown at double size, so (22, 40) in the reference is compared with (44, 80) in the
            // window.
            const int x = 320 * (2 * bar + 1) / 14, y = 40;
            const uint8_t* want = &reference[(static_cast<size_t>(y) * 320 + x) * 4];
            const uint32_t got = window.PixelAt(2 * x, 2 * y);
            // Up to 24 levels of difference per channel are accepted, as the two pictures come
            // through separate decodes and colour conversions.
            for (int c = 0; c < 3; ++c)
                if (std::abs(Channel(got, 8 * c) - want[c]) > 24)
                    matched = false;
        }
    }
    EXPECT_TRUE(matched) << "the presented bars differ from ffmpeg's";

    // the label covers 500..1500 of 10000 across and 5000..5667 of 6667 down
    const int32_t lx = kWidth * 1000 / 10000, ly = kHeight * 5333 / 6667;
    // The sampled point works out as (64, 383), the middle of the label. Editing draws it opaque,
    // so the colour must be exact.
    scene.SetEditMode(true);
    Paint();
    EXPECT_EQ(window.PixelAt(lx, ly) & 0xFFFFFF, 0x0000FFu) << "opaque while editing";
    scene.SetEditMode(false);
    Paint();
    // Full blue at alpha 96 contributes 255 * 96 / 255 = 96, and the picture beneath can only add
    // to it; the 2 allows for rounding. The upper bound fails if the label is still drawn opaque.
    const uint32_t blended = window.PixelAt(lx, ly);
    EXPECT_GE(Channel(blended, 0), 96 - 2) << "blue at alpha 96 at least";
    EXPECT_LT(Channel(blended, 0), 250) << "the picture shows through";

    // the chain's status: starting, connected, then the decoder's line for 5 s
    ASSERT_TRUE(nlx_test::WaitUntil(
        [&] {
            // rfind with position 0 tests for a prefix, so the rest of the decoder's line may
            // vary.
            for (const auto& shown : scene.Texts())
                if (shown.text.rfind(L"H.264 320x240", 0) == 0)
                    return true;
            return false;
        },
        20000));
    const auto texts = scene.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front().text, L"Live video starting; connecting to RTSP server");
    bool connected = false;
    // Walks the texts in the order shown: a decoder line found before any "Connected" text fails
    // the check.
    for (const auto& shown : texts) {
        if (shown.text.rfind(L"RTSP - Connected", 0) == 0)
            connected = true;
        if (shown.text.rfind(L"H.264 320x240", 0) == 0) {
            EXPECT_TRUE(connected) << "connected before decoding";
            EXPECT_EQ(shown.milliseconds, 5000u);
        }
    }
    // Fires the timer under the id that TestHost gave out, in place of waiting five seconds.
    scene.OnTimer(5);
    std::wstring name;
    // The status element is found by the name the scene derives for the source, and the decoder's
    // line is expected in that same element.
    scene.DescribeStatus(source, name);
    NLX_VideoSceneDeviceOverlayText* status = nullptr;
    ASSERT_EQ(scene.FindOrCreateOverlayText(name, status), 0);
    EXPECT_FALSE(status->IsVisible()) << "the decoder's line goes after its time";

    // The state is read straight after the request, so stopping has to be complete when SetState
    // returns.
    pipeline->SetState(NLX_VIDEO_REQUEST_STOP);
    EXPECT_EQ(pipeline->GetState(), NLX_VIDEO_STATE_STOPPED);
}

}  // namespace
