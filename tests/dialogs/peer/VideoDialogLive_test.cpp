// The video panel on live video: gst-rtsp-server (gst_rtsp_server.py) with
// its red /qzVideo mount and request log, a camera of the maker's whose RTSP
// port is the server's; the panel starts on visibility, stops when hidden,
// restarts over TCP, and goes while its video runs. Toggle Motor Power
// against the loopback simulator.

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "camera/peer/SimulatorLink.h"
#include "comms/peer/PeerProcess.h"
#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "deviceprops/DeviceProperties.h"
#include "platform/ui/MonitorList.h"
#include "platform/ui/VideoHostWidget.h"
#include "quendrel/dialogs/video/VideoDialog.h"
#include "quendrel/dialogs/video/VideoMenuItems.h"
#include "quendrel/dialogs/video/VideoWindow.h"
#include "support/ClockPump.h"
#include "support/PeerTools.h"
#include "support/SimulatorPeer.h"
#include "support/TestSourceDir.h"
#include "uiframework/PanelTest.h"
#include "video-pipeline/FFmpegSetup.h"
#include "video-pipeline/VideoComponent.h"
#include "video-pipeline/VideoPipeline.h"
#include "video-pipeline/VideoSourceRTSP.h"

namespace {

using D = NLX_VideoDialog;
using Panel = Geometry::CGeometryWnd<D>;

// Upper bound handed to each PumpUntil in the live and motor power tests. A wait returns once its
// condition holds, so the full time is spent just when a test is about to fail.
constexpr int kWait = 20000;
// The message id looked for among those the simulator received: one test needs it there, the other
// needs it absent.
constexpr int32_t kMotorPowerToggle = 352;

// Settings and panel bookkeeping shared by both fixtures below. A derived fixture that shuts the
// model down itself has to call DetachPanels first.
class VideoDialogSettings : public nlx_test::PanelTest {
  protected:
    // The settings take the address of the profile, so profile has to be declared, and thus built,
    // before settings. The instance is set in the body, before a test can make a panel that asks
    // for it.
    VideoDialogSettings()
        : profile(L"KVX", L"Quendrel", config.Path().string()), settings(&profile) {
        NLX_SettingsQuendrel::SetInstance(&settings);
    }
    // The body runs before the members are destroyed, so the global instance pointer is cleared
    // while the settings object still exists.
    ~VideoDialogSettings() override { NLX_SettingsQuendrel::SetInstance(nullptr); }

    // Sends the id through the panel's own command dispatch, without a menu or a click. The result
    // is dropped, so a test has to check the effect.
    void Command(Panel& panel, int id) { panel.Commands().OnCmdMsg(id, nullptr); }
    // The panel is remembered in panels for DetachPanels. A test that deletes its panel has to
    // take it out of that list as well.
    Panel* ShownPanel() {
        Panel* panel = MakePanel<D>();
        panel->resize(400, 300);
        panel->show();
        panels.push_back(panel);
        return panel;
    }
    // The panels leave the model before it shuts down.
    void DetachPanels() {
        // A null model and device cut the tie without deleting the widget. The list is then
        // emptied, so a second call has nothing to do.
        for (Panel* panel : panels) panel->AttachModel(nullptr, nullptr);
        panels.clear();
    }

    NLX_SettingsProfile profile;
    NLX_SettingsQuendrel settings;
    std::vector<Panel*> panels;
};

class VideoDialogLive : public VideoDialogSettings {
  protected:
    VideoDialogLive() {
        NLX_VideoApiFFmpegStartup();
        NLX_InstallVideoSourceRTSPFactory(true);
        // No decoding hardware here.
        settings.videoHwAccelDecode.value = 0;
    }
    // The order matters: panels let go of the model, the model shuts down, the source factory is
    // removed, and the server stops last so that closing streams still have a peer. m_pacing is a
    // member, destroyed after this body, so the clock keeps moving through all of it.
    ~VideoDialogLive() override {
        DetachPanels();
        model->Shutdown();
        NLX_InstallVideoSourceRTSPFactory(false);
        m_server.Stop();
    }
    // This work sits in SetUp and not in the constructor because the ASSERT macros return from the
    // function, which a constructor does not allow.
    void SetUp() override {
        // RTSP runs over TCP, hence a stream socket port. The same number goes to the server's
        // command line and to the camera's properties, which is how the panel finds this server.
        m_port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        ASSERT_TRUE(
            m_server.Start({"/usr/bin/python3",
                            std::string(NLX_TEST_SOURCE_DIR) + "/../rtsp/peer/gst_rtsp_server.py",
                            "--port", std::to_string(m_port), "--qz-colour", "red", "--request-log",
                            m_folder / "requests.txt"},
                           m_folder / "gst.log"));
        // The child process needs time to start. Without this wait the panel could try to connect
        // before anything listens; on a timeout the server's own log is printed.
        ASSERT_TRUE(m_server.WaitUntilBound(true, m_port))
            << nlx_test::ReadWholeFile(m_folder / "gst.log");
        auto camera = std::make_unique<NLX_CameraQuillarbor>(NLX_PROTOCOL_KVX);
        NLX_Address address;
        ASSERT_EQ(address.Parse(L"127.0.0.1"), NLX_STATUS_OK);
        // The qualified name calls the SetAddress of NLX_CameraCommParams itself, even if the
        // class of the link parameters has its own.
        camera->GetLinkParams()->NLX_CameraCommParams::SetAddress(address);
        camera->GetDeviceProperties()->SetPortRtsp(m_port, true);
        camera->SetFeature(9, true);
        camera->GetSetting(NLX_CS_DeviceMode).value = 0;
        // The raw pointer has to be taken before the move below, which leaves camera null. From
        // then on the model owns the camera and device just refers to it.
        device = camera.get();
        ASSERT_EQ(model->AddDevice(std::move(camera)), NLX_STATUS_OK);
        ASSERT_EQ(model->SetCurrentDevice(device), NLX_STATUS_OK);
    }
    std::string Requests() const { return nlx_test::ReadWholeFile(m_folder / "requests.txt"); }
    // Works on one snapshot of the log, so lines written meanwhile do not affect the count. The
    // search resumes one character after each hit, so overlapping hits count too: "aa" is found
    // twice in "aaa".
    int Count(const std::string& text) const {
        const std::string all = Requests();
        int count = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++count;
        return count;
    }
    // Reads the file anew on each call, which lets it serve as a polled condition while the server
    // process is still writing.
    bool Logged(const std::string& text) const {
        return Requests().find(text) != std::string::npos;
    }
    // The decoder reports on the framework clock; the panel's timer too.
    bool PumpUntilRunning(Panel& panel) {
        return nlx_test::PumpUntil(
            [&] {
                // Each poll moves the clock by 20, so timers and reports that depend on it get
                // their turn. The null check comes first because the panel may not have built its
                // pipeline yet.
                clock.Advance(20);
                return panel.GetPipeline() != nullptr &&
                       panel.GetPipeline()->GetState() == NLX_VIDEO_STATE_RUNNING;
            },
            kWait);
    }
    bool PumpUntilRed(Panel& panel) {
        return nlx_test::PumpUntil(
            [&] {
                clock.Advance(20);
                // The picture is taken from the widget, so a pass means the stream went all the
                // way through to the screen side. It may be null until a first frame arrives,
                // which counts as not yet.
                const QImage picture = panel.GetVideoWindow().GetWidget().Picture();
                if (picture.isNull())
                    return false;
                const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
                // The margins leave room for colour conversion and lossy coding: 230, 40, 20
                // passes, while 200, 0, 0 does not because the comparison is strict.
                return centre.red() > 200 && centre.green() < 60 && centre.blue() < 60;
            },
            kWait);
    }
    // Becoming visible does not start the video at once; the clock has to pass the panel's delay
    // first. Callers wrap this in ASSERT_NO_FATAL_FAILURE, since a failed ASSERT here leaves just
    // the helper and the test would run on.
    void ShowAndStart(Panel& panel) {
        panel.OnComponentVisible(true);
        clock.Advance(D::kVisibilityDelayMs);
        ASSERT_TRUE(PumpUntilRunning(panel)) << Requests();
    }

    // Declared before the server, so the folder is destroyed after the process that writes its log
    // and request file there.
    nlx_test::TempFolder m_folder;
    nlx_test::PeerProcess m_server;
    int m_port = 0;
    NLX_Camera* device = nullptr;
    // The video output paces its frames on the framework clock: a stop has
    // its thread joined, which waits for ever on a pacing sleep of a clock
    // that stands still. Kept moving until the panels and the model are gone.
    nlx_test::ClockPump m_pacing{clock, 1, [] { return true; }};
};

TEST_F(VideoDialogLive, ShowingStartsTheMountsPictureAndHidingTearsItDown) {
    Panel* panel = ShownPanel();
    ASSERT_NE(panel->GetScene(), nullptr);
    ASSERT_NO_FATAL_FAILURE(ShowAndStart(*panel));
    EXPECT_TRUE(PumpUntilRed(*panel));
    EXPECT_TRUE(Logged("SETUP /qzVideo")) << Requests();

    // Hiding goes through the same delay as showing. The panel dropping its pipeline and the
    // server logging the teardown are waited for separately, as the log is written by another
    // process.
    panel->OnComponentVisible(false);
    clock.Advance(D::kVisibilityDelayMs);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return panel->GetPipeline() == nullptr; }, kWait));
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return Logged("TEARDOWN /qzVideo"); }, kWait))
        << Requests();
}

TEST_F(VideoDialogLive, StreamOverTcpRestartsRunningVideoAndIsSaved) {
    log.ExpectErrors();
    Panel* panel = ShownPanel();
    ASSERT_NO_FATAL_FAILURE(ShowAndStart(*panel));
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return Logged("SETUP /qzVideo"); }, kWait));
    // Shows that the first connection did not ask for TCP. Without this the later search for the
    // same text could pass on the first request alone.
    EXPECT_FALSE(Logged("RTP/AVP/TCP")) << Requests();
    Command(*panel, D::kStreamOverTcp);
    EXPECT_TRUE(PumpUntilRunning(*panel));
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return Logged("RTP/AVP/TCP"); }, kWait)) << Requests();
    // A second profile on the same folder is opened and loaded from scratch, so the value 1 comes
    // from what the toggle stored and not from the settings object in memory.
    NLX_SettingsProfile again(L"KVX", L"Quendrel", config.Path().string());
    ASSERT_EQ(again.Open(), NLX_STATUS_OK);
    NLX_SettingsQuendrel read(&again);
    ASSERT_EQ(read.Load(), NLX_STATUS_OK);
    EXPECT_EQ(read.streamOverTCP.value, 1);

    // Stopped, the toggle changes only the setting.
    Command(*panel, D::kStop);
    EXPECT_EQ(panel->GetPipeline(), nullptr);
    Command(*panel, D::kStreamOverTcp);
    // The second toggle takes the value from 1 back to 0, and the pipeline stays null: with the
    // video stopped there is nothing to restart.
    EXPECT_EQ(settings.streamOverTCP.value, 0);
    EXPECT_EQ(panel->GetPipeline(), nullptr);
}

TEST_F(VideoDialogLive, ChoosingAStreamWhileRunningRestartsOnIt) {
    log.ExpectErrors();
    Panel* panel = ShownPanel();
    ASSERT_NO_FATAL_FAILURE(ShowAndStart(*panel));
    ASSERT_TRUE(PumpUntilRed(*panel));
    // Fixes the starting count at one, so that the two below can come just from the restart. One
    // run of this mount gives one SETUP line.
    ASSERT_EQ(Count("SETUP /qzVideo"), 1);
    Command(*panel, NLX_ID_STREAM_FIRST);
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return Count("TEARDOWN /qzVideo") == 1; }, kWait));
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return Count("SETUP /qzVideo") == 2; }, kWait))
        << Requests();
    EXPECT_TRUE(PumpUntilRunning(*panel));
}

// The model's own stop and start (the previous and next stream do so):
// the stop releases the panel's pipeline, the start without one builds it.
TEST_F(VideoDialogLive, TheModelsStopAndStartEventsRebuildThePipeline) {
    log.ExpectErrors();
    Panel* panel = ShownPanel();
    ASSERT_NO_FATAL_FAILURE(ShowAndStart(*panel));
    ASSERT_TRUE(PumpUntilRed(*panel));
    EXPECT_EQ(model->SetVideoState(device, NLX_VIDEO_REQUEST_STOP), NLX_STATUS_OK);
    // Checked without pumping: the panel has to let go of its pipeline within the SetVideoState
    // call. The same holds for the new pipeline after the run request, though reaching the running
    // state takes pumping.
    EXPECT_EQ(panel->GetPipeline(), nullptr);
    model->SetVideoState(device, NLX_VIDEO_REQUEST_RUN);
    EXPECT_NE(panel->GetPipeline(), nullptr);
    EXPECT_TRUE(PumpUntilRunning(*panel));
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return Count("SETUP /qzVideo") == 2; }, kWait))
        << Requests();
}

TEST_F(VideoDialogLive, DeletingThePanelWhileItsVideoRunsIsClean) {
    Panel* panel = ShownPanel();
    ASSERT_NO_FATAL_FAILURE(ShowAndStart(*panel));
    ASSERT_TRUE(PumpUntilRed(*panel));
    Forget(panel);
    // DetachPanels walks this list in the fixture's destructor, so the pointer has to leave it
    // before the delete.
    std::erase(panels, panel);
    delete panel;
    // The window logs this text when it is destroyed while still bound, so its absence shows that
    // the panel unbound it first, even with the video running.
    EXPECT_FALSE(log.Contains(L"VideoWindow - Destroyed with its scene or device still bound"));
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return Logged("TEARDOWN /qzVideo"); }, kWait))
        << Requests();
}

// Toggle Motor Power on a camera opened over loopback UDP.
class VideoDialogMotorPower : public VideoDialogSettings {
  protected:
    VideoDialogMotorPower() {
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateLinkSimMessage);
    }
    ~VideoDialogMotorPower() override {
        // The pointer is null when a test ended before Open made the camera. Otherwise the
        // semaphore taken in Open is given back before the device is closed.
        if (camera != nullptr) {
            log.ExpectErrors();
            camera->GetSettingSemaphore().Release(1);
            model->CloseDevice(camera);
        }
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr);
    }
    void Open() {
        camera = OpenCamera({9});
        // Taken before Connect, so the settings walk of the new connection is held back. A wait of
        // zero does not block: it fails at once if something else holds the semaphore.
        ASSERT_EQ(camera->GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(peer.port)).c_str());
        address.SetTransport(NLX_TRANSPORT_UDP);
        ASSERT_EQ(camera->Connect(address), NLX_STATUS_OK);
    }
    void WriteScript(const std::string& name) {
        const std::filesystem::path folder = data.Path() / "KVX" / "BurnInScripts";
        std::filesystem::create_directories(folder);
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before the panel looks for it. The folder tree is created first because opening a file
        // does not create folders.
        std::ofstream(folder / name) << "; no steps\n";
    }

    nlx_test::LoopbackSimulator peer;
    nlx_test::ShellCamera* camera = nullptr;
};

TEST_F(VideoDialogMotorPower, AScriptNamedOnlyInAnotherCaseSendsTheToggle) {
    log.ExpectErrors();  // no script of the device's to stop
    WriteScript("tube alignment.txt");
    ASSERT_NO_FATAL_FAILURE(Open());
    Panel* panel = ShownPanel();
    Command(*panel, D::kToggleMotorPower);
    EXPECT_TRUE(nlx_test::PumpUntil(
        [&] {
            // The simulator also records other messages, so the whole list is searched on each
            // poll instead of its first entry.
            for (int32_t id : peer.Received())
                if (id == kMotorPowerToggle)
                    return true;
            return false;
        },
        kWait));
    EXPECT_FALSE(log.Contains(L"Running burn-in script"));
}

TEST_F(VideoDialogMotorPower, TheTubeAlignmentScriptRunsInsteadAndIsLogged) {
    log.ExpectErrors();
    WriteScript("Tube Alignment.txt");
    ASSERT_NO_FATAL_FAILURE(Open());
    Panel* panel = ShownPanel();
    Command(*panel, D::kToggleMotorPower);
    // The script's name has to be in the log as soon as the command returns; there is no pumping
    // in between.
    EXPECT_TRUE(log.Contains(L"Tube Alignment.txt"));
    for (int32_t id : peer.Received()) EXPECT_NE(id, kMotorPowerToggle);
}

}  // namespace
