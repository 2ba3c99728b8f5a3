// Play All and Stop All of the display document through the worker thread,
// against gst-rtsp-server (gst_rtsp_server.py, its solid-colour mounts and
// request log) and a loopback listener that never answers. A gate holds the
// worker where requests must wait in its queue.

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>

#include "comms/peer/PeerProcess.h"
#include "core/UIServices.h"
#include "core/UIThread.h"
#include "core/WorkerThread.h"
#include "display/GridFixture.h"
#include "display/MorikelViewStandIn.h"
#include "display/config/ConfigureVideoDisplayDialog.h"
#include "display/config/MorikelDoc.h"
#include "display/config/SettingsMorikel.h"
#include "display/peer/SilentListener.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/TestSourceDir.h"
#include "support/WorkerDrain.h"
#include "support/gui/GuiTest.h"
#include "support/gui/RunModal.h"
#include "video-pipeline/FFmpegSetup.h"
#include "video-pipeline/VideoPipeline.h"

namespace {

// Holds the worker from Close to Open, once; the held thread's name is kept.
class WorkerGate {
  public:
    // The wait inside Hold has no time limit, so a test that returns early on a failed assertion
    // must still release the worker; opening here sees to that.
    ~WorkerGate() { Open(); }
    // Returns when the worker is held.
    bool Close() {
        if (NLX_WorkerThread::PostTask(new Hold(m_state)) != NLX_STATUS_OK)
            return false;
        // The task may have run before this lock is taken. The predicate is checked before the
        // first wait, so a notification sent too early is not lost. After 30 seconds without the
        // worker arriving the result is false.
        std::unique_lock<std::mutex> lock(m_state->lock);
        return m_state->changed.wait_for(lock, std::chrono::seconds(30),
                                         [&] { return m_state->held; });
    }
    // May be called again at no cost: a test opens the gate, then TearDown and the destructor do
    // so once more. Neither flag is ever set back, so after the first Open a further Close would
    // hold nothing.
    void Open() {
        std::lock_guard<std::mutex> guard(m_state->lock);
        m_state->open = true;
        m_state->changed.notify_all();
    }
    // Empty until the worker has reached the gate, so call it after Close has returned true.
    std::string HeldThread() {
        std::lock_guard<std::mutex> guard(m_state->lock);
        return m_state->thread;
    }

  private:
    // Shared by the gate and the queued task. Each holds a reference, so the mutex and the
    // condition stay valid for whichever of the two lives longer.
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        bool held = false;
        bool open = false;
        std::string thread;
    };
    struct Hold : NLX_Task {
        explicit Hold(std::shared_ptr<State> state) : state(std::move(state)) {}
        NLX_Status Run() override {
            // Linux thread names take at most 16 bytes with the terminating null.
            char name[16] = {};
            prctl(PR_GET_NAME, name);
            std::unique_lock<std::mutex> lock(state->lock);
            state->thread = name;
            state->held = true;
            state->changed.notify_all();
            // Waiting gives up the mutex, which lets Close see the held flag and Open set the
            // other one. The worker runs no later task until this returns.
            state->changed.wait(lock, [&] { return state->open; });
            return NLX_STATUS_OK;
        }
        std::shared_ptr<State> state;
    };

    std::shared_ptr<State> m_state = std::make_shared<State>();
};

class MorikelPlayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        NLX_VideoApiFFmpegStartup();
        ASSERT_EQ(display.Initialize(), 0);
        ASSERT_EQ(device.Create(&window, display), 0);
        view.device = &device;
        const NLX_Status status = NLX_UIThread::Instance().Initialize();
        // Both results leave a usable UI thread. Only OK means that this fixture started it, and
        // TearDown shuts it down only in that case.
        ASSERT_TRUE(status == NLX_STATUS_OK || status == NLX_STATUS_INVALID_CALL);
        m_ownsUiThread = status == NLX_STATUS_OK;
        m_timeout = NLX_SettingsMorikel::Instance().rtspConnectTimeout.value;
        // Short, so that a play against the silent listener gives up soon. The setting belongs to
        // a process-wide instance, hence the saved value that TearDown puts back.
        NLX_SettingsMorikel::Instance().rtspConnectTimeout.value = 2;
    }
    void TearDown() override {
        // every request still on its way comes back first
        gate.Open();
        // The order matters: with the gate still closed no completion could arrive and this would
        // run into its time-out. Once the flags are clear, the worker and then the UI thread's
        // queue are emptied, and only then is the document closed.
        EXPECT_TRUE(Settled());
        EXPECT_TRUE(nlx_test::DrainWorker(60000));
        EXPECT_TRUE(nlx_test::PumpUntil(
            [] { return NLX_UIThread::Instance().GetQueuedCount() == 0; }, 60000));
        doc.OnCloseDocument();
        NLX_SettingsMorikel::Instance().rtspConnectTimeout.value = m_timeout;
        if (m_ownsUiThread)
            NLX_UIThread::Instance().Shutdown();
    }
    void StartServer() {
        NLX_REQUIRE_PROGRAM("/usr/bin/python3", "python3-gi");
        m_port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        // The request log is what Count reads, so a test can tell from the server's side how often
        // a mount was set up.
        ASSERT_TRUE(m_server.Start(
            {"/usr/bin/python3",
             std::string(NLX_TEST_SOURCE_DIR) + "/../rtsp/peer/gst_rtsp_server.py", "--port",
             std::to_string(m_port), "--auth", "none", "--request-log", Requests()},
            m_folder / "gst.log"));
        ASSERT_TRUE(m_server.WaitUntilBound(true, m_port))
            << nlx_test::ReadWholeFile(m_folder / "gst.log");
    }
    std::string Requests() const { return m_folder / "requests.log"; }
    // Reads the whole log again at each call, so it can be polled while the server is still
    // writing. The log is never cleared within a test: a first play gives 1 for "SETUP /red", a
    // second play 2.
    size_t Count(const std::string& fragment) const {
        const std::string text = nlx_test::ReadWholeFile(Requests());
        size_t count = 0;
        for (size_t at = text.find(fragment); at != std::string::npos;
             at = text.find(fragment, at + 1))
            ++count;
        return count;
    }
    std::wstring Url(int port, const std::wstring& mount) const {
        return L"rtsp://127.0.0.1:" + std::to_wstring(port) + mount;
    }
    // Opens a document of one row with these cells.
    void Open(const std::vector<std::wstring>& urls, const std::string& name = "grid") {
        std::string cells;
        // The index is the column and the row stays 0: two addresses give the matrix 2,1 with
        // cells at 0,0 and 1,0. The text goes into the XML unescaped and is narrowed character by
        // character, so addresses must be plain ASCII without markup characters.
        for (size_t i = 0; i < urls.size(); ++i)
            cells += "<element><location>" + std::to_string(i) + ",0</location><url>" +
                     std::string(urls[i].begin(), urls[i].end()) + "</url></element>";
        const std::string path = m_folder / (name + ".kvxdisplay");
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the document reads it.
        std::ofstream(path, std::ios::binary)
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<display><view site=\"mainwindow\">"
               "<matrix>"
            << urls.size() << ",1</matrix>" << cells << "</view></display>\n";
        ASSERT_TRUE(doc.OnOpenDocument(std::wstring(path.begin(), path.end())));
    }
    // Completions are delivered through the Qt loop, so the flags clear only while it is pumped.
    // With nothing pending this is true at once, which makes it no proof that a request ever ran.
    bool Settled() {
        return nlx_test::PumpUntil([&] { return !doc.IsPlayPending() && !doc.IsStopPending(); },
                                   60000);
    }

    nlx_test::LogCapture log;
    WorkerGate gate;
    nlx_test::TempFolder m_folder;
    nlx_test::PeerProcess m_server;
    int m_port = 0;
    bool m_ownsUiThread = false;
    int32_t m_timeout = 0;
    nlx_test::RenderTestWindow window{{0, 0, 800, 600}, 800, 600};
    NLX_VideoDisplayD3D display;
    NLX_VideoDeviceD3D device;
    // Declared after the gate, window and device and before the view that refers to it. Members
    // are destroyed in reverse order, so the view goes first.
    CMorikelDoc doc;
    nlx_test::MorikelViewStandIn view{doc};
};

TEST_F(MorikelPlayTest, PlayAllRunsOnTheWorkerAndStoppingRebuildsTheSources) {
    StartServer();
    Open({Url(m_port, L"/red")});
    ASSERT_TRUE(view.Enabled(NLX_ID_PLAY_ALL));
    ASSERT_TRUE(gate.Close());
    // The name is taken on the thread that runs the tasks, which shows that the play queued next
    // will run there and not on the test's thread.
    EXPECT_EQ(gate.HeldThread(), "Worker");
    ASSERT_TRUE(doc.OnCmdMsg(NLX_ID_PLAY_ALL, nullptr));
    // the request waits behind the gate
    EXPECT_TRUE(doc.IsPlayPending());
    // While a play is pending a second play and a configuration are refused, but stopping stays
    // possible so that the play can be cancelled.
    EXPECT_FALSE(view.Enabled(NLX_ID_PLAY_ALL));
    EXPECT_FALSE(view.Enabled(NLX_ID_CONFIGURE_DISPLAY));
    EXPECT_TRUE(view.Enabled(NLX_ID_STOP_ALL));
    EXPECT_EQ(doc.GetPipeline()->GetState(), NLX_VIDEO_STATE_STOPPED);
    gate.Open();
    ASSERT_TRUE(Settled());
    ASSERT_EQ(view.completions.size(), 1u);
    EXPECT_EQ(view.completions[0],
              std::make_pair(doc.GetPipelineGeneration(), NLX_VIDEO_REQUEST_RUN));
    // The completion does not wait for the server's log to show the request, so the log is polled.
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return Count("SETUP /red") == 1; }, 30000))
        << nlx_test::ReadWholeFile(Requests());
    EXPECT_TRUE(view.Enabled(NLX_ID_STOP_ALL));
    EXPECT_TRUE(view.Enabled(NLX_ID_CONFIGURE_DISPLAY));

    // Drops the hints of the play, so that the comparison below sees those of the stop alone.
    view.hints.clear();
    ASSERT_TRUE(doc.OnCmdMsg(NLX_ID_STOP_ALL, nullptr));
    EXPECT_TRUE(doc.IsStopPending());
    EXPECT_FALSE(view.Enabled(NLX_ID_STOP_ALL));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(view.hints, std::vector<int>{NLX_HINT_STOP_COMPLETED});
    EXPECT_EQ(doc.GetPipeline()->GetState(), NLX_VIDEO_STATE_STOPPED);
    EXPECT_FALSE(view.Enabled(NLX_ID_STOP_ALL));
    EXPECT_TRUE(view.Enabled(NLX_ID_PLAY_ALL));

    // the rebuilt sources play again
    ASSERT_TRUE(doc.OnCmdMsg(NLX_ID_PLAY_ALL, nullptr));
    ASSERT_TRUE(Settled());
    // The log still holds the first play's entry, so 2 means exactly one new connection.
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return Count("SETUP /red") == 2; }, 30000))
        << nlx_test::ReadWholeFile(Requests());
}

// With both requests queued every command waits; the first completion
// clears both flags.
TEST_F(MorikelPlayTest, AStopQueuedBehindAPlayHoldsEveryCommand) {
    log.ExpectErrors();  // the listener never answers
    nlx_test::SilentListener listener;
    Open({Url(listener.Port(), L"/a")});
    ASSERT_TRUE(gate.Close());
    ASSERT_TRUE(doc.OnCmdMsg(NLX_ID_PLAY_ALL, nullptr));
    // The stop is accepted although the play has not started. Both requests now wait behind the
    // gate, in this order.
    ASSERT_TRUE(doc.OnCmdMsg(NLX_ID_STOP_ALL, nullptr));
    EXPECT_TRUE(doc.IsPlayPending());
    EXPECT_TRUE(doc.IsStopPending());
    EXPECT_FALSE(view.Enabled(NLX_ID_PLAY_ALL));
    EXPECT_FALSE(view.Enabled(NLX_ID_STOP_ALL));
    EXPECT_FALSE(view.Enabled(NLX_ID_CONFIGURE_DISPLAY));
    gate.Open();
    // Settled would not do here: the first completion clears both flags, so it could return before
    // the stop has come back.
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return view.completions.size() == 2; }, 60000));
    EXPECT_EQ(view.completions[0].second, NLX_VIDEO_REQUEST_RUN);
    EXPECT_EQ(view.completions[1].second, NLX_VIDEO_REQUEST_STOP);
    EXPECT_EQ(view.pendingAfter, (std::vector<bool>{false, false}));
    EXPECT_EQ(doc.GetPipeline()->GetState(), NLX_VIDEO_STATE_STOPPED);
    EXPECT_TRUE(view.Enabled(NLX_ID_PLAY_ALL));
    EXPECT_FALSE(view.Enabled(NLX_ID_STOP_ALL));
    EXPECT_TRUE(view.Enabled(NLX_ID_CONFIGURE_DISPLAY));
}

// The source is connected and waits for an answer when Stop All comes: the
// stop ends its connection well before its connect time-out would.
TEST_F(MorikelPlayTest, StopAllWhileAPlayWaitsOnASilentListenerCancelsIt) {
    log.ExpectErrors();  // the listener never answers
    // Replaces the fixture's 2, so that the connect time-out cannot be what ends the connection
    // within the waits below. TearDown restores the value saved before either change.
    NLX_SettingsMorikel::Instance().rtspConnectTimeout.value = 600;
    nlx_test::SilentListener listener;
    Open({Url(listener.Port(), L"/a")});
    ASSERT_TRUE(doc.OnCmdMsg(NLX_ID_PLAY_ALL, nullptr));
    // An accepted connection proves that the worker has started the play, unlike the gated tests
    // where the request is still in the queue.
    ASSERT_TRUE(listener.Accept(60000));
    // the play's completion has not been taken from the Qt loop yet
    ASSERT_TRUE(doc.IsPlayPending());
    EXPECT_TRUE(view.Enabled(NLX_ID_STOP_ALL));
    ASSERT_TRUE(doc.OnCmdMsg(NLX_ID_STOP_ALL, nullptr));
    EXPECT_FALSE(view.Enabled(NLX_ID_STOP_ALL));
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return view.completions.size() == 2; }, 60000));
    // Seen from the listener's end: the connection is really given up, not just the document's
    // state changed.
    EXPECT_TRUE(listener.Closed(60000));
    EXPECT_EQ(doc.GetPipeline()->GetState(), NLX_VIDEO_STATE_STOPPED);
    EXPECT_TRUE(view.Enabled(NLX_ID_PLAY_ALL));
    EXPECT_FALSE(view.Enabled(NLX_ID_STOP_ALL));
    EXPECT_TRUE(view.Enabled(NLX_ID_CONFIGURE_DISPLAY));
}

// Another document is opened while the first one's play still waits in the
// queue: that request runs on the dropped pipeline, which it keeps alive,
// and its completion carries the old generation and is ignored.
TEST_F(MorikelPlayTest, ACompletionOfAnEarlierDocumentIsIgnored) {
    log.ExpectErrors();  // the listener never answers
    nlx_test::SilentListener listener;
    Open({Url(listener.Port(), L"/a")}, "first");
    // Kept before the second document is opened, because the document then reports a new
    // generation.
    const uint64_t first = doc.GetPipelineGeneration();
    ASSERT_TRUE(gate.Close());
    ASSERT_TRUE(doc.OnCmdMsg(NLX_ID_PLAY_ALL, nullptr));
    Open({Url(listener.Port(), L"/b")}, "second");
    // The pending flag belongs to the current pipeline. The first play is still in the queue, yet
    // the new document starts with its commands free.
    EXPECT_FALSE(doc.IsPlayPending());
    EXPECT_NE(doc.GetPipelineGeneration(), first);
    ASSERT_TRUE(doc.OnCmdMsg(NLX_ID_PLAY_ALL, nullptr));
    gate.Open();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return view.completions.size() == 2; }, 60000));
    // Both completions reach the view, in the order of posting; the generation is what tells them
    // apart.
    EXPECT_EQ(view.completions[0], std::make_pair(first, NLX_VIDEO_REQUEST_RUN));
    EXPECT_EQ(view.completions[1],
              std::make_pair(doc.GetPipelineGeneration(), NLX_VIDEO_REQUEST_RUN));
    // the old completion left the new request pending
    EXPECT_EQ(view.pendingAfter, (std::vector<bool>{true, false}));
}

TEST_F(MorikelPlayTest, ConfigureWhilePlayingRestartsPlayback) {
    StartServer();
    Open({Url(m_port, L"/green")});
    ASSERT_TRUE(doc.OnCmdMsg(NLX_ID_PLAY_ALL, nullptr));
    ASSERT_TRUE(Settled());
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return Count("SETUP /green") == 1; }, 30000));
    ASSERT_EQ(doc.GetPipeline()->GetState(), NLX_VIDEO_STATE_RUNNING);
    nlx_test::ScriptedDesktop desktop;
    // The command blocks in the dialog until it is closed, so the click on OK is handed over as a
    // step to run while the dialog is open. Nothing is changed in it: accepting alone is enough to
    // restart.
    nlx_test::RunModal([&] { doc.OnCmdMsg(NLX_ID_CONFIGURE_DISPLAY, nullptr); },
                       {[&](QWidget& window) {
                           nlx_test::ClickControl(static_cast<ui::Window&>(window), NLX_IDOK);
                       }});
    EXPECT_TRUE(doc.IsPlayPending());
    ASSERT_TRUE(Settled());
    // A second SETUP shows that playback was started anew; the running state below would look the
    // same had the first connection simply gone on.
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return Count("SETUP /green") == 2; }, 30000))
        << nlx_test::ReadWholeFile(Requests());
    EXPECT_EQ(doc.GetPipeline()->GetState(), NLX_VIDEO_STATE_RUNNING);
}

}  // namespace
