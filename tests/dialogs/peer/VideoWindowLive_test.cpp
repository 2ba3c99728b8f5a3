// The video window while a live pipeline draws into it: the RTSP source
// against the scripted responder (rtsp_responder.py), the decoder and the
// output, shown by the editing scene; the picture moves to full screen and
// back, and the owner takes it down in the teardown order.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <atomic>
#include <fstream>
#include <memory>
#include <set>

#include "comms/peer/PeerProcess.h"
#include "platform/ui/VideoHostWidget.h"
#include "quendrel/dialogs/video/VideoWindow.h"
#include "quendrel/uiframework/Geometry.h"
#include "quendrel/uiframework/ModelViewDialog.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "support/PeerTools.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/TestSourceDir.h"
#include "support/UIServicesStandIn.h"
#include "support/gui/GuiTest.h"
#include "video-pipeline/FFmpegSetup.h"
#include "video-pipeline/VideoDecoder.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video-pipeline/VideoOutput.h"
#include "video-pipeline/VideoPipeline.h"
#include "video-pipeline/VideoSceneEdit.h"
#include "video-pipeline/VideoSourceRTSP.h"

namespace {

// C++ has no arrays of length zero, so the template holds one blank text control of no size.
constexpr ui::ControlTemplate kPanelControls[] = {
    {-1, ui::ControlKind::StaticText, L"", 0, 0, 0},
};
constexpr ui::DialogTemplate kPanelTemplate{L"Video", kPanelControls, 0, 0};

// A panel with nothing of its own, there to give the video window a real parent dialog.
class PanelStandIn : public NLX_ModelViewDialog {
  public:
    PanelStandIn() : NLX_ModelViewDialog(kPanelTemplate) {}
};
using Panel = Geometry::CGeometryWnd<PanelStandIn>;

// Counts the repaint requests of the pipeline's threads.
class CountingScene : public NLX_VideoSceneEdit {
  public:
    // Counts first and then passes the request on, so the scene still repaints as usual and the
    // tests can tell that new frames arrive.
    void Invalidate() override {
        ++m_invalidations;
        NLX_VideoSceneEdit::Invalidate();
    }
    int Invalidations() const { return m_invalidations; }

  private:
    // Atomic because pipeline threads raise it while the test thread reads it.
    std::atomic<int> m_invalidations{0};
};

class LiveVideoWindow : public testing::Test {
  protected:
    // The clip is encoded once for the whole suite. Two seconds at 25 frames give 50 frames, with
    // a key frame at least every 25, so a decoder never waits longer than a second of video for a
    // place to begin. The bitstream filter writes start codes, as a raw H.264 file needs.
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
        NLX_RegisterStringTable(NLX_QuendrelStringTable());
        NLX_VideoApiFFmpegStartup();
        m_port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        ASSERT_TRUE(m_responder.Start(
            {"/usr/bin/python3",
             std::string(NLX_TEST_SOURCE_DIR) + "/../rtsp/peer/rtsp_responder.py", "--port",
             std::to_string(m_port), "--clip", s_clip, "--record", m_folder / "record.txt"},
            m_folder / "responder.log"));
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return nlx_test::IsBound(true, m_port); }));
        host.resize(400, 300);
        host.show();
        ASSERT_EQ(display.Initialize(), 0);
        // The device is made for the widget named first and not for the video window's own, so the
        // pictures reach the other widgets through the scene.
        ASSERT_EQ(display.CreateDevice(&first, device), 0);
    }
    void TearDown() override {
        m_responder.Stop();
        NLX_RegisterStringTable({});
    }

    // Needs the scene and the responder to exist already. Source, decoder and output are linked in
    // that order, and the run request comes last, once both links are made.
    void BuildPipeline() {
        auto source = std::make_unique<NLX_VideoSourceRTSP>(nullptr);
        const std::wstring url = L"rtsp://127.0.0.1:" + std::to_wstring(m_port) + L"/clip";
        ASSERT_EQ(source->Open(url, nullptr, nullptr, 0, 5, true, false), 0);
        auto decoder = std::make_unique<NLX_VideoDecoder>(nullptr);
        auto output = std::make_unique<NLX_VideoOutput>(nullptr, scene.get(), nullptr);
        // Plain pointers are taken before the moves, because Connect names components that the
        // pipeline owns by then.
        NLX_VideoComponent* s = source.get();
        NLX_VideoComponent* d = decoder.get();
        NLX_VideoComponent* o = output.get();
        pipeline = std::make_unique<NLX_VideoPipeline>(nullptr, device.get(), scene.get());
        pipeline->SetRenderDevice(device.get(), 1);
        pipeline->AddComponent(std::move(source));
        pipeline->AddComponent(std::move(decoder));
        pipeline->AddComponent(std::move(output));
        ASSERT_EQ(pipeline->Connect(s, d), 0);
        ASSERT_EQ(pipeline->Connect(d, o), 0);
        ASSERT_EQ(pipeline->SetState(NLX_VIDEO_REQUEST_RUN), 0);
    }
    // Until the pipeline's pictures reach the widget again.
    void WaitForPictures(ui::VideoHostWidget& widget) {
        // Count and picture are taken before waiting, and both have to change: from 10
        // invalidations at least 13 are needed, plus a different picture in this very widget. A
        // frame left over from before a switch to or from full screen therefore does not pass.
        const int from = scene->Invalidations();
        const QImage before = widget.Picture();
        ASSERT_TRUE(nlx_test::PumpUntil(
            [&] {
                return scene->Invalidations() > from + 2 && !widget.Picture().isNull() &&
                       widget.Picture() != before;
            },
            20000));
    }

    static std::unique_ptr<nlx_test::TempFolder> s_folder;
    static std::string s_clip;
    nlx_test::TempFolder m_folder;
    nlx_test::PeerProcess m_responder;
    int m_port = 0;
    QWidget host;
    ui::VideoHostWidget first;  // the window the device is made for
    NLX_VideoDisplayD3D display;
    std::unique_ptr<NLX_VideoDevice> device;
    std::unique_ptr<CountingScene> scene;
    // Members are destroyed in reverse order, so the pipeline goes before the scene and the device
    // it was given, and the device before its display. This covers a test that ends early.
    std::unique_ptr<NLX_VideoPipeline> pipeline;
};

std::unique_ptr<nlx_test::TempFolder> LiveVideoWindow::s_folder;
std::string LiveVideoWindow::s_clip;

TEST_F(LiveVideoWindow, FullScreenAndBackThenTheOwnersTeardownOrder) {
    // Repeated because the teardown races with the pipeline's threads. Rounds 1 and 3 enter full
    // screen once more just before it, rounds 0 and 2 do not.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        scene = std::make_unique<CountingScene>();
        auto panel = std::make_unique<Panel>();
        ASSERT_TRUE(panel->CreatePanel(&host));
        panel->resize(400, 300);
        panel->show();
        auto window = std::make_unique<NLX_VideoWindow>(*panel);
        window->GetWidget().setGeometry(0, 0, 320, 180);
        window->GetWidget().show();
        // The scene is bound before the pipeline is built, so the window is ready when the first
        // frame comes.
        window->SetScene(scene.get(), device.get(), nullptr);
        ASSERT_NO_FATAL_FAILURE(BuildPipeline());
        ASSERT_NO_FATAL_FAILURE(WaitForPictures(window->GetWidget()));

        window->EnterFullScreen(nullptr);
        ASSERT_TRUE(window->IsFullScreen());
        // Full screen uses a widget of its own, so the wait has to be on that one; after leaving,
        // it is on the window's widget again.
        ASSERT_NO_FATAL_FAILURE(WaitForPictures(*window->GetFullScreenWindow()->GetWidget()));
        window->LeaveFullScreen();
        ASSERT_NO_FATAL_FAILURE(WaitForPictures(window->GetWidget()));

        // The owner's order: full screen left (above, or while the picture
        // still moves there every other round), the pipeline stopped and
        // gone, the scene detached, then the windows.
        if (round % 2 == 1)
            window->EnterFullScreen(nullptr);
        // In even rounds full screen has been left already, so this call also checks that leaving
        // twice does no harm.
        window->LeaveFullScreen();
        // The pipeline's threads draw into the scene, so they have to be stopped before the scene
        // is detached from the window and released.
        pipeline->Shutdown();
        pipeline.reset();
        window->SetScene(nullptr, nullptr, nullptr);
        window.reset();
        panel.reset();
        // Device resources are given back while both the scene and the device still exist.
        scene->ReleaseDeviceResources();
        scene.reset();
        // Handles events posted during the teardown, such as deferred deletes, before the next
        // round builds new windows.
        QCoreApplication::processEvents();
    }
}

// Runs in the child that the screenshot test starts on two screens: full
// screen on the second, the desktop written as a PNG into the folder.
TEST_F(LiveVideoWindow, DISABLED_FullScreenOnTheSecondScreen) {
    const char* folder = std::getenv("NLX_SCREENSHOTS");
    ASSERT_NE(folder, nullptr);
    // The two screens come from the configuration file that the parent test passes to the
    // offscreen platform.
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    host.move(0, 0);
    scene = std::make_unique<CountingScene>();
    Panel panel;
    ASSERT_TRUE(panel.CreatePanel(&host));
    panel.resize(400, 300);
    panel.show();
    auto window = std::make_unique<NLX_VideoWindow>(panel);
    window->GetWidget().setGeometry(0, 0, 320, 180);
    window->GetWidget().show();
    window->SetScene(scene.get(), device.get(), nullptr);
    ASSERT_NO_FATAL_FAILURE(BuildPipeline());
    ASSERT_NO_FATAL_FAILURE(WaitForPictures(window->GetWidget()));
    // The name has to match the second screen in that file; it steers the full screen window away
    // from the screen where the panel is.
    window->SetFullScreenMonitorName(L"HDMI-2");
    window->EnterFullScreen(nullptr);
    ASSERT_TRUE(window->IsFullScreen());
    ui::VideoHostWidget& full = *window->GetFullScreenWindow()->GetWidget();
    ASSERT_NO_FATAL_FAILURE(WaitForPictures(full));
    EXPECT_EQ(window->GetTextId(), 524);
    // The desktop as its top-level windows show it.
    QImage desktop(1440, 600, QImage::Format_RGB32);
    desktop.fill(Qt::black);
    {
        QPainter painter(&desktop);
        // Each window is drawn at its position on the desktop, so the full screen window lands at
        // x = 800 only if it really opened on the second screen.
        for (QWidget* top : {static_cast<QWidget*>(&host), static_cast<QWidget*>(&full)})
            painter.drawPixmap(top->geometry().topLeft(), top->grab());
    }
    EXPECT_TRUE(desktop.save(QString::fromUtf8(folder) + "/desktop.png"));
    window->LeaveFullScreen();
    pipeline->Shutdown();
    pipeline.reset();
    window->SetScene(nullptr, nullptr, nullptr);
    window.reset();
    scene->ReleaseDeviceResources();
    scene.reset();
}

// The number of colours in the rectangle of the picture.
size_t ColoursIn(const QImage& image, const QRect& rect) {
    // Samples every other pixel both ways, and the bounds are inclusive because the bottom and
    // right of a QRect are its last row and column. A result of 1 means that the samples are all
    // alike.
    std::set<QRgb> colours;
    for (int y = rect.top(); y <= rect.bottom(); y += 2)
        for (int x = rect.left(); x <= rect.right(); x += 2) colours.insert(image.pixel(x, y));
    return colours.size();
}

TEST(FullScreenScreenshot, TheFullScreenWindowCoversTheSecondScreenWithTheVideo) {
    nlx_test::TempFolder folder;
    const std::string screens = folder / "screens.json";
    std::ofstream(screens) << R"({"screens": [
        {"name": "DP-1", "x": 0, "y": 0, "width": 800, "height": 600},
        {"name": "HDMI-2", "x": 800, "y": 0, "width": 640, "height": 480}]})";
    nlx_test::ScopedEnv output("NLX_SCREENSHOTS", folder.Path().string());
    std::string log;
    // The disabled test runs in a child because the screen layout is fixed when the application
    // starts. The child inherits the variable set above and leaves its picture in the folder.
    ASSERT_EQ(nlx_test::RunTestsInChild("LiveVideoWindow.DISABLED_FullScreenOnTheSecondScreen",
                                        "offscreen:configfile=" + screens, log),
              0)
        << log;
    const QImage desktop(QString::fromStdString(folder / "desktop.png"));
    ASSERT_EQ(desktop.size(), QSize(1440, 600));
    // The test pattern letterboxed over the whole second screen.
    EXPECT_GT(ColoursIn(desktop, QRect(800, 60, 640, 360)), 8u);
    // Checks 50 of the 60 border rows, so rounding at the edge of the video does not matter.
    EXPECT_EQ(ColoursIn(desktop, QRect(800, 0, 640, 50)), 1u) << "the letterbox";
    EXPECT_EQ(desktop.pixel(1437, 477), qRgb(0, 0, 0));
    // The panel's video window shows its text on the window colour.
    EXPECT_EQ(ColoursIn(desktop, QRect(2, 2, 40, 20)), 1u);
    // Unpainted desktop is black, so another colour here shows that the window really painted its
    // background.
    EXPECT_NE(desktop.pixel(2, 2), qRgb(0, 0, 0));
    // The video window is 180 high, so rows 60 to 119 are its middle third. More than one colour
    // there means that text was drawn on the plain background.
    EXPECT_GT(ColoursIn(desktop, QRect(0, 60, 320, 60)), 1u) << "the text";
}

}  // namespace
