// Writes, moves and camera actions over loopback UDP through the real
// transport, after a real opening against the simulator: what the peer
// receives, in which order, and the camera's marks around it.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "camera/CameraWalkTestSupport.h"
#include "camera/peer/SimulatorLink.h"
#include "comms/peer/PeerProcess.h"
#include "core/WorkerThread.h"
#include "deviceprops/CameraAction.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::ReceivedRequest;

// The readState of an axis whose position must not be read while it moves; the stop leads to a new
// read and back to 0.
constexpr int32_t kInProgress = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
constexpr int32_t kPositionList = 112;
constexpr int32_t kOpenWait = 20000;
constexpr int32_t kReadBackWait = 10000;

using MovesLinkedCamera = nlx_test::AxisCommandRecorder<nlx_test::LinkedCamera>;

// SetUp runs a complete opening and then empties the peer's list, so each test sees only the
// requests it caused itself. Tests act on the camera, wait for the request at the peer, wait for
// idle, and only then compare.
class CameraSimulatorMovesTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateLinkSimMessage);
        // The clock exists before the camera and is dropped after it, so the camera never runs
        // without it.
        clock = std::make_unique<NLX_TestClock>();
        camera = std::make_unique<MovesLinkedCamera>();
        // The model the simulator reports: its reply resets nothing.
        camera->GetCameraParameters()->model = 8;
        nlx_test::MarkCompoundListsRead(*camera);
        camera->SetCallback(&callback);
        nlx_test::LinkCounters::Instance().Reset(camera.get());
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(peer.port)).c_str());
        address.SetTransport(NLX_TRANSPORT_UDP);
        ASSERT_EQ(camera->Connect(address), NLX_STATUS_OK);
        ASSERT_EQ(camera->TryServicePendingSettings(), 0);
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(6); }, kOpenWait));
        // State 6 alone is not enough: a request still under way could reach the peer after the
        // list is cleared and be taken for one of the test's own.
        ASSERT_TRUE(WaitForIdle());
        // Pan, tilt and zoom positions readable.
        for (int32_t feature : {0, 6, 7}) camera->SetFeature(feature, true);
        peer.ClearReceived();
    }
    void TearDown() override {
        WaitForIdle();
        camera->Shutdown();
        camera.reset();
        clock.reset();
        nlx_test::LinkCounters::Instance().Reset(nullptr);
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr);
    }
    // Both conditions are needed: with the semaphore free, a job still queued on the worker could
    // take it next and send another request. Returns false on timeout.
    bool WaitForIdle() {
        return nlx_test::WaitUntil([&] {
            return camera->GetSettingSemaphore().GetCount() == 1 &&
                   NLX_WorkerThread::Instance()->GetQueuedCount() == 0;
        });
    }
    // The count is the total since the last ClearReceived, not the number of new arrivals, so a
    // test that repeats a request must raise it each time.
    bool WaitForRequest(int32_t id, size_t count = 1, int32_t milliseconds = kReadBackWait) {
        return nlx_test::WaitUntil([&] { return peer.RequestsOf(id).size() >= count; },
                                   milliseconds);
    }
    // A read-back follows its write a second later: whenever no message is
    // out, the test clock moves on until the request has arrived.
    bool WaitForReadBack(int32_t id) {
        return nlx_test::WaitUntil(
            [&] {
                if (!peer.RequestsOf(id).empty())
                    return true;
                if (camera->GetChildCount() == 0 && camera->GetSettingSemaphore().GetCount() == 1)
                    clock->Advance(100);
                return false;
            },
            kReadBackWait);
    }
    // The ids in the order in which the peer lists its requests; the order checks of the tests
    // rest on it.
    std::vector<int32_t> Ids() {
        std::vector<int32_t> ids;
        for (const ReceivedRequest& request : peer.Requests()) ids.push_back(request.id);
        return ids;
    }
    NLX_CameraAxis& Axis(int32_t axis) { return camera->GetCameraParameters()->GetAxis(axis); }

    // The test provokes one failure itself: that error and no other.
    void ExpectProvokedError(std::wstring provoked) {
        log.ExpectErrors();
        m_provoked = std::move(provoked);
    }
    void CheckOnlyTheProvokedError() {
        for (const nlx_test::CapturedEntry& entry : log.Entries()) {
            if (entry.type != NLX_LOG_ERROR && entry.type != NLX_LOG_ABORT)
                continue;
            // A result of 0 means that the entry starts with the provoked text; text found further
            // in, or not at all, fails.
            EXPECT_EQ(entry.text.find(m_provoked), 0u) << nlx_test::Narrow(entry.text);
        }
    }

    nlx_test::SimulatorPeer peer;
    std::unique_ptr<NLX_TestClock> clock;  // the read-back delays
    nlx_test::OpenStateCallback callback;
    std::unique_ptr<MovesLinkedCamera> camera;

  private:
    std::wstring m_provoked;  // a failure the test provokes itself
};

TEST_F(CameraSimulatorMovesTest, AWriteGoesOutThenItsReadBack) {
    ASSERT_EQ(camera->SetCameraPower(1), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForReadBack(174));
    ASSERT_TRUE(WaitForIdle());
    const std::vector<int32_t> ids = Ids();
    ASSERT_GE(ids.size(), 2u);
    // Only the first two requests are fixed: the write, then its read-back. The ASSERT on the size
    // keeps begin() + 2 inside the vector.
    EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.begin() + 2), (std::vector<int32_t>{173, 174}));
    EXPECT_EQ(peer.RequestsOf(173)[0].args, std::vector<uint32_t>{1});
    EXPECT_EQ(camera->GetSetting(NLX_CS_CameraPower).writeState.load(), 0);
    EXPECT_EQ(camera->GetSetting(NLX_CS_CameraPower).readState.load(), 0);
}

TEST_F(CameraSimulatorMovesTest, ASpeedMoveHoldsThePositionReadsAndStopsARunningTour) {
    ASSERT_EQ(camera->StartTour(1), NLX_STATUS_OK);
    // Makes sure the tour runs before the move, so that the later EXPECT_FALSE shows the effect of
    // the move.
    ASSERT_TRUE(camera->IsTourRunning(1u));
    ASSERT_EQ(camera->SetAxisCommand(NLX_CameraParameters::kPan, 4, 20, 0), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForRequest(kPositionList));
    ASSERT_TRUE(WaitForIdle());
    // The last two values change places on the way out: speed 20 and position 0 are passed as 20,
    // 0 and sent as 0, 20, after axis 0 and command 4.
    EXPECT_EQ(peer.RequestsOf(kPositionList)[0].args, (std::vector<uint32_t>{0, 4, 0, 20}));
    EXPECT_FALSE(camera->IsTourRunning(1u));
    EXPECT_EQ(Axis(NLX_CameraParameters::kPan).readState.load(), kInProgress);
    // The tilt axis is held too, although only pan was commanded.
    EXPECT_EQ(Axis(NLX_CameraParameters::kTilt).readState.load(), kInProgress);
    // Nothing is read while the axes move.
    ASSERT_EQ(camera->TryServicePendingSettings(), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(Ids().back(), kPositionList);

    // The stop ends the hold: the stopped axis is read again.
    ASSERT_EQ(camera->SetAxisCommand(NLX_CameraParameters::kPan, 1, 0, 0), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForReadBack(37));
    ASSERT_TRUE(WaitForIdle());
    const std::vector<ReceivedRequest> lists = peer.RequestsOf(kPositionList);
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(lists[1].args, (std::vector<uint32_t>{0, 1, 0, 0}));
    const std::vector<int32_t> ids = Ids();
    // base() of the reverse hit points just behind the last position list, here the stop. With ids
    // ending in 112, 112, 37 the range from there holds only 37, so one read follows the stop and
    // tilt is not requested.
    const auto last = std::find(ids.rbegin(), ids.rend(), kPositionList).base();
    EXPECT_EQ(std::vector<int32_t>(last, ids.end()), std::vector<int32_t>{37});
    EXPECT_EQ(Axis(NLX_CameraParameters::kPan).readState.load(), 0);
}

TEST_F(CameraSimulatorMovesTest, AGoToPresetReadsThePositionsAgain) {
    ASSERT_EQ(camera->GotoPreset(2), NLX_STATUS_OK);
    // 71 is the last of the three position reads, so 37 and 49 should have arrived by then.
    ASSERT_TRUE(WaitForReadBack(71));
    ASSERT_TRUE(WaitForIdle());
    ASSERT_EQ(peer.RequestsOf(129).size(), 1u);
    EXPECT_EQ(peer.RequestsOf(129)[0].args, std::vector<uint32_t>{2});
    const std::vector<int32_t> ids = Ids();
    // A missing id yields ids.size(), so if 37 or 49 never came, the comparison with its successor
    // below fails.
    const auto at = [&](int32_t id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    EXPECT_LT(at(129), at(37));
    EXPECT_LT(at(37), at(49));
    EXPECT_LT(at(49), at(71));
    EXPECT_EQ(Axis(NLX_CameraParameters::kPan).readState.load(), 0);
    EXPECT_EQ(Axis(NLX_CameraParameters::kZoom).readState.load(), 0);
}

TEST_F(CameraSimulatorMovesTest, AnEmptyPositionListIsDiscardedAndFreesTheWalk) {
    log.ExpectErrors();
    // Takes the semaphore without waiting, as the sender of a message would hold it.
    // SendPositionList finds no axis command to send, drops the message and must give the
    // semaphore back, or no later request could go out.
    ASSERT_EQ(camera->GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
    EXPECT_EQ(camera->SendPositionList(), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"Camera - Discarding empty PositionListSet message"));
    EXPECT_EQ(camera->GetSettingSemaphore().GetCount(), 1);
    // The walk goes on and still sends no list.
    ASSERT_EQ(camera->SetCameraPower(1), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForRequest(173));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(peer.RequestsOf(kPositionList).empty());
}

TEST_F(CameraSimulatorMovesTest, TheZoomSpeedGoesOutClampedAndScaled) {
    struct Case {
        bool scaled;
        int32_t value;
        // 50 is the middle of 0 to 100 and goes out as 32768, the middle of 1 to 65535. 70000 is
        // cut to 65535, and 0 is raised to 1.
        uint32_t sent;
    } cases[] = {{true, 50, 32768}, {false, 70000, 65535}, {false, 0, 1}};
    size_t sends = 0;
    for (const Case& c : cases) {
        ASSERT_EQ(
            c.scaled ? camera->SetZoomSpeedScaled(c.value, 0, 100) : camera->SetZoomSpeed(c.value),
            NLX_STATUS_OK);
        // The raised count makes each pass wait for its own request; otherwise the previous one
        // would satisfy the wait and back() would return the old value.
        ASSERT_TRUE(WaitForRequest(274, ++sends)) << c.value;
        ASSERT_TRUE(WaitForIdle());
        EXPECT_EQ(peer.RequestsOf(274).back().args, std::vector<uint32_t>{c.sent}) << c.value;
    }
}

TEST_F(CameraSimulatorMovesTest, ATourWithAnInvalidDwellIsRefusedAndTheOldOneKept) {
    ExpectProvokedError(L"NLX_STATUS_INVALID_PARAMETER at CameraMotion.cpp");
    // A dwell of 60 is still accepted, while the 61 in the refused tour is one too many.
    const NLX_CameraTourEntry old[] = {{1, 5}, {2, 60}};
    ASSERT_EQ(camera->SetTour(0, 2, old), NLX_STATUS_OK);
    // The tour goes out whole, then is read back.
    ASSERT_TRUE(WaitForRequest(145));
    ASSERT_TRUE(WaitForIdle());
    ASSERT_EQ(peer.RequestsOf(144).size(), 1u);
    // Tour index 0 first, then preset and dwell of each entry: 1, 5 and 2, 60.
    EXPECT_EQ(peer.RequestsOf(144)[0].args, (std::vector<uint32_t>{0, 1, 5, 2, 60}));

    // The reference shows the camera's live tour, while count and entries are copies taken before
    // the refused call. Comparing the two reveals any change.
    const NLX_CameraTour& tour = camera->GetTours().entries[0];
    const int32_t count = tour.entryCount;
    const auto entries = tour.entries;
    // The first entry is valid and only the second is not, so the comparison also catches a tour
    // that was stored up to its bad entry.
    const NLX_CameraTourEntry refused[] = {{3, 10}, {4, 61}};
    EXPECT_EQ(camera->SetTour(0, 2, refused), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(tour.entryCount, count);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(tour.entries[i].preset, entries[i].preset) << i;
        EXPECT_EQ(tour.entries[i].dwell, entries[i].dwell) << i;
    }
    // The walk goes on; nothing of the refused tour reaches the device.
    ASSERT_EQ(camera->SetCameraPower(1), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForRequest(173));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(peer.RequestsOf(144).size(), 1u);
    for (const ReceivedRequest& request : peer.Requests())
        EXPECT_EQ(std::count(request.args.begin(), request.args.end(), 61u), 0) << request.id;
    CheckOnlyTheProvokedError();
}

TEST_F(CameraSimulatorMovesTest, AnExposureActionSendsOneAxisCommandList) {
    NLX_stExposureParams params;
    params.flags = NLX_EXP_FLAG_IRIS | NLX_EXP_FLAG_GAIN | NLX_EXP_FLAG_BRIGHTNESS |
                   NLX_EXP_FLAG_EXP_COMP | NLX_EXP_FLAG_CONTRAST;
    params.iris = 11;
    params.gain = 12;
    params.brightness = 13;
    // The mode the camera already has, so that the action asks for a new compensation position but
    // no other mode.
    params.expCompMode = camera->GetSetting(NLX_CS_ExposureCompensationMode).value.load();
    params.expCompPosition = 14;
    params.contrast = 15;
    NLX_CameraActionSetExposure action;
    action.SetSetting(params);
    NLX_CameraActionParameters run;
    run.camera = camera.get();
    EXPECT_EQ(action.Execute(run), NLX_STATUS_OK);

    // Axis, command, speed and position, in the order in which the action adds them.
    const std::vector<NLX_CameraAxisCommand> expected{
        {NLX_AXIS_IRIS, 3, 0xFFFF, 11},
        {NLX_AXIS_GAIN, 3, 0xFFFF, 12},
        {NLX_AXIS_BRIGHTNESS, 3, 0xFFFF, 13},
        {NLX_AXIS_EXPOSURE_COMPENSATION, 3, 0xFFFF, 14},
        {NLX_AXIS_CONTRAST, 3, 0xFFFF, 15}};
    ASSERT_EQ(camera->lists.size(), 1u);
    EXPECT_EQ(camera->lists[0], expected);

    ASSERT_TRUE(WaitForRequest(kPositionList));
    ASSERT_TRUE(WaitForIdle());
    const std::vector<ReceivedRequest> lists = peer.RequestsOf(kPositionList);
    ASSERT_EQ(lists.size(), 1u);
    // The message is ordered by axis number, not by the order of the action: exposure compensation
    // (7, value 14) comes before brightness (8, value 13). Position also precedes speed here, so
    // {iris, 3, 0xFFFF, 11} becomes 4, 3, 11, 0xFFFF.
    EXPECT_EQ(lists[0].args,
              (std::vector<uint32_t>{4,  3,      11, 0xFFFF, 6,  3,      12, 0xFFFF, 7,  3,
                                     14, 0xFFFF, 8,  3,      13, 0xFFFF, 9,  3,      15, 0xFFFF}));
}

TEST_F(CameraSimulatorMovesTest, AManualWhiteBalanceActionSendsItsGainsInManualMode) {
    NLX_CameraSettingRecord& mode = camera->GetSetting(NLX_CS_WhiteBalanceMode);
    // Written straight into the record and marked as read, so the action finds the camera already
    // in manual mode and no request is sent for it.
    mode.value = NLX_WB_MANUAL;
    mode.readState = 0;
    NLX_CameraActionSetWhiteBalance action;
    action.SetSetting({NLX_WB_MANUAL, 40, 50});
    NLX_CameraActionParameters run;
    run.camera = camera.get();
    EXPECT_EQ(action.Execute(run), NLX_STATUS_OK);
    // Each gain is a request of its own, so the wait is for two.
    ASSERT_TRUE(WaitForRequest(250, 2));
    ASSERT_TRUE(WaitForIdle());
    // Both gains as the manual types; the mode is not written again.
    const std::vector<ReceivedRequest> gains = peer.RequestsOf(250);
    ASSERT_EQ(gains.size(), 2u);
    EXPECT_EQ(gains[0].args, (std::vector<uint32_t>{NLX_WB_GAIN_RED, 40}));
    EXPECT_EQ(gains[1].args, (std::vector<uint32_t>{NLX_WB_GAIN_BLUE, 50}));
    EXPECT_TRUE(peer.RequestsOf(179).empty());
    EXPECT_EQ(mode.writeState.load(), 0);
}

}  // namespace
