// The developer tests' device messages over loopback UDP to the simulator:
// the tilt readings steer test 1002, a failing reply ends the test at once,
// and a stop ends a wait for a reply that never comes.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>

#include "camera/peer/SimulatorLink.h"
#include "core/Clock.h"
#include "devtest/CameraDeveloperTest.h"
#include "devtest/RecordingCamera.h"
#include "support/LogCapture.h"

namespace {

constexpr int32_t kTiltPositionGet = 49;

// Answers the tilt position with a failure.
class FailingTiltDevice : public nlx_test::SimulatedDevice {
  public:
    NLX_Status SimulateResponse(NLX_Message& message) override {
        if (message.GetMessageId() == kTiltPositionGet)
            return NLX_STATUS_CAMERA_INCORRECT_MODE;
        return nlx_test::SimulatedDevice::SimulateResponse(message);
    }
};

// Answers the tilt position from a list, its last value once the list ends.
class TiltReadingsDevice : public nlx_test::SimulatedDevice {
  public:
    explicit TiltReadingsDevice(std::deque<uint32_t> readings) : m_readings(std::move(readings)) {}
    NLX_Status SimulateResponse(NLX_Message& message) override {
        if (message.GetMessageId() != kTiltPositionGet)
            return nlx_test::SimulatedDevice::SimulateResponse(message);
        const uint32_t reading = m_readings.front();
        if (m_readings.size() > 1)
            m_readings.pop_front();
        return message.SetResponseUInt(reading);
    }

  private:
    std::deque<uint32_t> m_readings;  // the peer thread's
};

class DeveloperTestMessagesTest : public nlx_test::LogTest {
  protected:
    explicit DeveloperTestMessagesTest(std::unique_ptr<NLX_MessageDevice> answerer = nullptr)
        : peer(nlx_test::PeerLink::kUdp,
               answerer ? std::move(answerer) : std::make_unique<nlx_test::SimulatedDevice>()) {}
    void SetUp() override {
        log.ExpectErrors();
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateLinkSimMessage);
        // The walk is held busy: only the test's own messages go out.
        ASSERT_EQ(camera.GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(peer.port)).c_str());
        address.SetTransport(NLX_TRANSPORT_UDP);
        ASSERT_EQ(camera.Connect(address), NLX_STATUS_OK);
    }
    void TearDown() override {
        NLX_StopDeveloperTests();
        camera.GetSettingSemaphore().Release(1);
        camera.Shutdown();
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr);
    }
    // Moves the clock through the test's pauses until the tilt request is
    // out; a step at most every 50 ms, so that the 10 s of the reply wait
    // are not spent before the request has left.
    bool RunUntilTiltRequest() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        auto stepped = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < deadline) {
            if (!peer.RequestsOf(kTiltPositionGet).empty())
                return true;
            const auto now = std::chrono::steady_clock::now();
            if (NLX_ClockPendingWaiterCount() > 0 &&
                now - stepped > std::chrono::milliseconds(50)) {
                clock.Advance(200);
                stepped = now;
            }
            std::this_thread::yield();
        }
        return false;
    }

    NLX_TestClock clock;
    nlx_test::LoopbackSimulator peer;
    nlx_test::RecordingCamera<nlx_test::LinkedCamera> camera;
};

TEST_F(DeveloperTestMessagesTest, AStopEndsTheWaitForAReplyThatNeverComes) {
    peer.SetFault(nlx_test::PeerFault::kNoReply);
    ASSERT_EQ(NLX_RunDeveloperTest(&camera, 1002, nullptr), NLX_STATUS_OK);
    ASSERT_TRUE(RunUntilTiltRequest());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(NLX_StopDeveloperTests(), NLX_STATUS_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(log.Contains(L"TEST_1002 ====="));
    EXPECT_FALSE(log.Contains(L"Abandoning test"));
}

// The readings: at the bounds of each rule, then across them.
class TiltReversalTest : public DeveloperTestMessagesTest {
  protected:
    TiltReversalTest()
        : DeveloperTestMessagesTest(std::make_unique<TiltReadingsDevice>(
              std::deque<uint32_t>{27000, 27001, 27500, 9000, 18000, 9001, 10000, 30000})) {}
    // The tilt speeds of the moves so far.
    std::vector<int32_t> TiltMoves() {
        std::vector<int32_t> speeds;
        for (const NLX_CameraAxisCommand& command : camera.Commands())
            if (command.axis == 1 && command.command == 4)
                speeds.push_back(command.speed);
        return speeds;
    }
};

TEST_F(TiltReversalTest, TiltReadingsReverseTest1002) {
    ASSERT_EQ(NLX_RunDeveloperTest(&camera, 1002, nullptr), NLX_STATUS_OK);
    // The clock moves only through the pauses, before each reading is out:
    // a step at most every 50 ms, the reply wait's 10 s left alone.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto stepped = std::chrono::steady_clock::now();
    while (TiltMoves().size() < 9 && std::chrono::steady_clock::now() < deadline) {
        const auto now = std::chrono::steady_clock::now();
        if (TiltMoves().size() > peer.RequestsOf(kTiltPositionGet).size() &&
            NLX_ClockPendingWaiterCount() > 0 && now - stepped > std::chrono::milliseconds(50)) {
            clock.Advance(100);
            stepped = now;
        }
        std::this_thread::yield();
    }
    NLX_StopDeveloperTests();
    const std::vector<int32_t> speeds = TiltMoves();
    ASSERT_GE(speeds.size(), 9u);
    const int32_t up = 65535;
    const int32_t down = -65535;
    EXPECT_EQ(std::vector<int32_t>(speeds.begin(), speeds.begin() + 9),
              (std::vector<int32_t>{up, up, down, down, down, down, up, up, down}));
    EXPECT_EQ(camera.GetAxisStates()[1].position.load(), 30000);
    EXPECT_FALSE(log.Contains(L"NLX_STATUS_TIME_OUT"));
}

class FailingReplyTest : public DeveloperTestMessagesTest {
  protected:
    FailingReplyTest() : DeveloperTestMessagesTest(std::make_unique<FailingTiltDevice>()) {}
};

TEST_F(FailingReplyTest, AFailingReplyEndsTheTestWithItsStatus) {
    ASSERT_EQ(NLX_RunDeveloperTest(&camera, 1002, nullptr), NLX_STATUS_OK);
    ASSERT_TRUE(RunUntilTiltRequest());
    const uint64_t sent = NLX_ClockMicroseconds();
    // No clock moves now: the reply alone ends the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!log.Contains(L"===== Exiting ") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_TRUE(log.Contains(L"===== Exiting "));
    EXPECT_TRUE(log.Contains(L"NLX_STATUS_CAMERA_INCORRECT_MODE"));
    EXPECT_EQ(NLX_ClockMicroseconds(), sent);
    EXPECT_FALSE(log.Contains(L"NLX_STATUS_TIME_OUT at CameraDeveloperTest"));
}

}  // namespace
