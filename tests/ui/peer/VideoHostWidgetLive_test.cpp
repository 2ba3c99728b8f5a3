// A video widget that goes while a live pipeline draws into it: the RTSP
// source against the scripted responder (rtsp_responder.py), the decoder and
// the output, shown by the single-channel scene through the widget's host.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <atomic>
#include <memory>

#include "comms/peer/PeerProcess.h"
#include "platform/ui/VideoHostWidget.h"
#include "support/TempFolder.h"
#include "support/TestSourceDir.h"
#include "support/gui/GuiTest.h"
#include "video-pipeline/FFmpegSetup.h"
#include "video-pipeline/VideoDecoder.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video-pipeline/VideoHostWindow.h"
#include "video-pipeline/VideoOutput.h"
#include "video-pipeline/VideoPipeline.h"
#include "video-pipeline/VideoSceneSingleChannel.h"
#include "video-pipeline/VideoSourceRTSP.h"

namespace {

// Counts the repaint requests of the pipeline's threads.
class CountingScene : public NLX_VideoSceneSingleChannel {
  public:
    void Invalidate() override {
        ++m_invalidations;
        NLX_VideoSceneSingleChannel::Invalidate();
    }
    int Invalidations() const { return m_invalidations; }

  private:
    // Atomic because the pipeline's threads add to it while the test's thread reads it in its wait
    // conditions.
    std::atomic<int> m_invalidations{0};
};

class LiveVideoWidget : public testing::Test {
  protected:
    // Encodes the clip once for the whole suite: two seconds at 25 pictures a second, so 50
    // pictures, with a key frame at least every 25. The output is a raw H.264 stream without a
    // container.
    static void SetUpTestSuite() {
        s_folder = std::make_unique<nlx_test::TempFolder>();
        s_clip = *s_folder / "clip.h264";
        ASSERT_EQ(nlx_test::RunProgram(
                      {"ffmpeg",   "-nostdin", "-v",         "error",
                       "-f",       "lavfi",    "-i",         "testsrc=size=160x90:rate=25",
                       "-t",       "2",        "-c:v",       "libx264",
                       "-pix_fmt", "yuv420p",  "-profile:v", "baseline",
                       "-g",       "25",       "-bsf:v",     "h264_mp4toannexb",
                       "-f",       "h264",     s_clip}),
                  0);
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    void SetUp() override {
        NLX_REQUIRE_PROGRAM("ffmpeg", "ffmpeg");
        NLX_VideoApiFFmpegStartup();
        m_port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        ASSERT_TRUE(m_responder.Start(
            {"/usr/bin/python3",
             std::string(NLX_TEST_SOURCE_DIR) + "/../rtsp/peer/rtsp_responder.py", "--port",
             std::to_string(m_port), "--clip", s_clip, "--record", m_folder / "record.txt"},
            m_folder / "responder.log"));
        // The responder is a separate process that needs time to start, so the set-up waits for
        // its port before any source tries to connect.
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return nlx_test::IsBound(true, m_port); }));
        ASSERT_EQ(display.Initialize(), 0);
        // The device belongs to a widget that stays for the whole test, so the widgets under test
        // can go without taking the device's window with them.
        ASSERT_EQ(display.CreateDevice(&first, device), 0);
        device->SetRequiredBackBufferSize(160, 90);
        host.SetDevice(device.get());
        host.SetScene(&scene);
        // Host and scene are linked in both directions, and both get the device, before the
        // pipeline is built around that scene.
        scene.AttachHost(&host.GetHost());
        scene.SetDevice(device.get());
        ASSERT_NO_FATAL_FAILURE(BuildPipeline());
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when there may be no pipeline yet. Shutting it
        // down comes first, so that it no longer draws while the scene and the host are taken
        // apart below.
        if (pipeline) {
            pipeline->Shutdown();
            pipeline.reset();
        }
        scene.DetachHost();
        scene.ReleaseDeviceResources();
        host.SetScene(nullptr);
        host.SetDevice(nullptr);
        m_responder.Stop();
        // The scene's frames go before the device that made them (members).
    }

    void BuildPipeline() {
        auto source = std::make_unique<NLX_VideoSourceRTSP>(nullptr);
        const std::wstring url = L"rtsp://127.0.0.1:" + std::to_wstring(m_port) + L"/clip";
        ASSERT_EQ(source->Open(url, nullptr, nullptr, 0, 5, true, false), 0);
        auto decoder = std::make_unique<NLX_VideoDecoder>(nullptr);
        auto output = std::make_unique<NLX_VideoOutput>(nullptr, &scene, nullptr);
        // Plain pointers are taken before the moves, since Connect needs the components after the
        // pipeline has become their owner.
        NLX_VideoComponent* s = source.get();
        NLX_VideoComponent* d = decoder.get();
        NLX_VideoComponent* o = output.get();
        pipeline = std::make_unique<NLX_VideoPipeline>(nullptr, device.get(), &scene);
        pipeline->SetRenderDevice(device.get(), 1);
        pipeline->AddComponent(std::move(source));
        pipeline->AddComponent(std::move(decoder));
        pipeline->AddComponent(std::move(output));
        // Pictures pass from source to decoder to output, and the output hands them to the scene.
        ASSERT_EQ(pipeline->Connect(s, d), 0);
        ASSERT_EQ(pipeline->Connect(d, o), 0);
    }
    // Runs the pipeline until its pictures reach the widget.
    void Run(ui::VideoHostWidget& widget) {
        ASSERT_EQ(pipeline->SetState(NLX_VIDEO_REQUEST_RUN), 0);
        // Sampled anew on each run, because the counter keeps the requests of earlier rounds. With
        // 10 counted so far, the wait ends at 13 or more, and only once the widget also holds a
        // picture.
        const int from = scene.Invalidations();
        ASSERT_TRUE(nlx_test::PumpUntil(
            [&] { return scene.Invalidations() > from + 2 && !widget.Picture().isNull(); }, 20000));
    }

    static std::unique_ptr<nlx_test::TempFolder> s_folder;
    static std::string s_clip;
    nlx_test::TempFolder m_folder;
    nlx_test::PeerProcess m_responder;
    int m_port = 0;
    ui::VideoHostWidget first;  // the window the device is made for
    NLX_VideoHostWindow host;
    NLX_VideoDisplayD3D display;
    // Members are destroyed from the last to the first: pipeline, scene, device, display, host,
    // then the first widget. Moving the device below the scene would destroy it while the scene
    // still exists.
    std::unique_ptr<NLX_VideoDevice> device;
    CountingScene scene;
    std::unique_ptr<NLX_VideoPipeline> pipeline;
};

std::unique_ptr<nlx_test::TempFolder> LiveVideoWidget::s_folder;
std::string LiveVideoWidget::s_clip;

TEST_F(LiveVideoWidget, TheWidgetGoesWhileThePipelineDrawsIntoItOrAfterItStops) {
    // Many rounds give the widget's destruction many chances to meet a drawing thread at a
    // different moment.
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        // Even rounds drop the widget while the pipeline runs and leave it running, so the odd
        // round that follows requests a run on a running pipeline and then stops it. The next even
        // round therefore starts from a stopped one.
        const bool widgetFirst = round % 2 == 0;
        auto widget = std::make_unique<ui::VideoHostWidget>();
        widget->resize(160, 90);
        widget->SetHost(&host);
        widget->show();
        ASSERT_NO_FATAL_FAILURE(Run(*widget));
        if (widgetFirst) {
            widget.reset();
            // Later repaint requests and status texts find no window.
            const int from = scene.Invalidations();
            // Three more requests show that the pipeline went on working after its widget had
            // gone.
            ASSERT_TRUE(nlx_test::PumpUntil([&] { return scene.Invalidations() > from + 2; }));
        } else {
            ASSERT_EQ(pipeline->SetState(NLX_VIDEO_REQUEST_STOP), 0);
            widget.reset();
        }
        // Handles events still queued from the round, so that a late one cannot slip past the
        // check below or into the next round.
        QCoreApplication::processEvents();
        // The host outlives each widget and must have let go of it before the next one is
        // attached.
        EXPECT_EQ(host.GetWindow(), nullptr);
    }
}

}  // namespace
