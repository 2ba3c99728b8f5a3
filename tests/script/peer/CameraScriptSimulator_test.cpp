// A camera script against a camera opened over loopback UDP to the
// simulator: the move goes out, the script yields on the test clock and
// reads back what the camera's read cycle stored.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camera/CameraWalkTestSupport.h"
#include "camera/peer/SimulatorLink.h"
#include "comms/peer/PeerProcess.h"
#include "core/Clock.h"
#include "core/WorkerThread.h"
#include "script/DeviceScript.h"
#include "script/TaskCameraScriptRun.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

// The list id by which the test picks the position request out of what the simulator received.
constexpr int32_t kPositionList = 112;
constexpr int32_t kOpenWait = 20000;

// One object serves both waits of the fixture: the base class keeps the open states that SetUp
// waits for, and this class adds the script's states in the order they arrive. The lock is needed
// because the worker reports states while the test polls them.
class ScriptCallback : public nlx_test::OpenStateCallback {
  public:
    void OnScriptState(NLX_Camera*, NLX_DeviceScript*, int32_t state) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_states.push_back(state);
    }
    std::vector<int32_t> ScriptStates() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_states;
    }

  private:
    std::mutex m_lock;
    std::vector<int32_t> m_states;
};

class CameraScriptSimulatorTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateLinkSimMessage);
        // The test clock stands before the camera is made and goes after the camera in TearDown,
        // so the camera's timed work never outlives it.
        clock = std::make_unique<NLX_TestClock>();
        camera = std::make_unique<nlx_test::LinkedCamera>();
        camera->GetCameraParameters()->model = 8;  // what the simulator reports
        nlx_test::MarkCompoundListsRead(*camera);
        camera->SetCallback(&callback);
        nlx_test::LinkCounters::Instance().Reset(camera.get());
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(peer.port)).c_str());
        address.SetTransport(NLX_TRANSPORT_UDP);
        ASSERT_EQ(camera->Connect(address), NLX_STATUS_OK);
        ASSERT_EQ(camera->TryServicePendingSettings(), 0);
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(6); }, kOpenWait));
        ASSERT_TRUE(WaitForIdle());
        for (int32_t feature : {0, 6, 7}) camera->SetFeature(feature, true);
        // Forgets the requests of the opening. The test looks at the first position request, which
        // must be the script's own move.
        peer.ClearReceived();
    }
    // GoogleTest also calls this after a failed SetUp, which works because clock and camera are
    // made before the first ASSERT there. The camera goes first, then what it used: the clock, the
    // counters that were set to it and the message creator.
    void TearDown() override {
        WaitForIdle();
        camera->Shutdown();
        camera.reset();
        clock.reset();
        nlx_test::LinkCounters::Instance().Reset(nullptr);
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr);
    }
    // Idle needs three things at once: no child task on the camera, the settings semaphore back at
    // 1, and an empty worker queue.
    bool IsIdle() {
        return camera->GetChildCount() == 0 && camera->GetSettingSemaphore().GetCount() == 1 &&
               NLX_WorkerThread::Instance()->GetQueuedCount() == 0;
    }
    bool WaitForIdle() {
        return nlx_test::WaitUntil([&] { return IsIdle(); });
    }

    nlx_test::SimulatorPeer peer;
    std::unique_ptr<NLX_TestClock> clock;
    ScriptCallback callback;
    nlx_test::TempFolder folder;
    NLX_DeviceScript script;  // outlives the camera's runs
    std::unique_ptr<nlx_test::LinkedCamera> camera;
};

TEST_F(CameraScriptSimulatorTest, ABurnInScriptMovesWaitsAndReadsThePosition) {
    const std::string path = folder / "burnin.txt";
    std::ofstream(path) << "pan = 9000\nwait(1000)\nset p = pan\nlog('pan is ' + p)\n";
    const std::wstring name(path.begin(), path.end());
    script.SetSourceName(name);
    ASSERT_EQ(NLX_TaskCameraScriptRun::Start(
                  *camera, script, std::make_unique<NLX_DeviceScriptContextCameraScript>()),
              NLX_STATUS_OK);
    // Two states mean that the script ran (2) and yielded (1) in wait(1000). It can't get further
    // by itself, since the test clock stands still until the loop below moves it.
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.ScriptStates().size() >= 2; }));
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return !peer.RequestsOf(kPositionList).empty(); }));
    // Axis, go-to, target, the axis's default speed.
    const NLX_CameraAxis& pan = camera->GetCameraParameters()->GetAxis(NLX_CameraParameters::kPan);
    const auto speed = static_cast<uint32_t>(pan.defaultSpeed.load());
    EXPECT_EQ(peer.RequestsOf(kPositionList)[0].args, (std::vector<uint32_t>{0, 3, 9000, speed}));
    // The clock moves on whenever the link is idle, until the script ends.
    ASSERT_TRUE(nlx_test::WaitUntil(
        [&] {
            if (callback.ScriptStates().size() >= 4)
                return true;
            // Steps of 100 need at least ten rounds for the 1000 ms wait. Moving the clock just
            // while idle lets the traffic under way finish first, so the read cycle can store a
            // position before the script resumes.
            if (IsIdle())
                clock->Advance(100);
            return false;
        },
        20000));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(callback.ScriptStates(), (std::vector<int32_t>{2, 1, 2, 0}));
    EXPECT_TRUE(log.Contains(L"- Running script '" + name + L"'"));
    EXPECT_TRUE(log.Contains(L"- Yielding script '" + name + L"' for 1000 ms"));
    EXPECT_TRUE(log.Contains(L"- Resuming script '" + name + L"'"));
    EXPECT_EQ(pan.readState.load(), 0);
    // The value the read cycle stored, not the target.
    EXPECT_NE(pan.position.load(), 9000);
    EXPECT_TRUE(log.Contains(L"pan is " + std::to_wstring(pan.position.load())));
}

}  // namespace
