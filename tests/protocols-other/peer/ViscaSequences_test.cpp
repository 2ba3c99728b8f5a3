// The VISCA sequences against visca_camera.py on a pseudo-terminal pair: the
// frames the camera took, the values read back, error and acknowledgement
// paths, the continuous tasks, and the power wait and zoom deadline on the
// test clock.

#include <gtest/gtest.h>

#include "camera/CameraParameters.h"
#include "comms/MessageIds.h"
#include "core/Clock.h"
#include "core/Lock.h"
#include "protocols-other/LearnTestSupport.h"
#include "protocols-other/peer/ViscaCamera.h"
#include "support/ClockPump.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

using nlx_test::ViscaBlock;
using nlx_test::ViscaLinkCamera;
using nlx_test::ViscaResult;

using Frames = std::vector<std::string>;

class ViscaSequenceTest : public nlx_test::LogTest {
  protected:
    void SetUp() override { NLX_REQUIRE_VISCA_TOOLS(); }
    void Start(std::vector<std::string> extra = {}) {
        ASSERT_TRUE(block.Start("S", std::move(extra))) << block.CameraLog();
        ASSERT_EQ(camera.Connect(block.Address()), NLX_STATUS_OK);
        NLX_CameraParameters* p = camera.GetCameraParameters();
        p->model = 20;
        ASSERT_EQ(camera.ApplySonyDefaults(), NLX_STATUS_OK);
    }
    void TearDown() override {
        StopPump();
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    // Moves the test clock on while 'waiting' holds.
    template <class F>
    void StartPump(F waiting, uint32_t stepMs) {
        m_pump.Start(*m_clock, stepMs,
                     [waiting] { return nlx_test::ClockPump::Waited() && waiting(); });
    }
    void StopPump() { m_pump.Stop(); }
    // The text of the last sequence-step line.
    std::wstring LastStep() const {
        const auto entries = log.EntriesOfType(NLX_LOG_MSG_SEQ);
        return entries.empty() ? std::wstring() : entries.back().text;
    }
    uintptr_t Key(NLX_CameraParameters::ContinuousTask task) {
        return camera.GetCameraParameters()->GetContinuousTaskKey(task);
    }
    // Whether a task waits under the key (moving its due time by nothing).
    bool Queued(uintptr_t key, uint32_t delayMs) {
        return camera.RescheduleDelayedTask(key, delayMs) == NLX_STATUS_OK;
    }

    std::unique_ptr<NLX_TestClock> m_clock;
    ViscaBlock block;
    ViscaLinkCamera camera;
    nlx_test::ClockPump m_pump;
};

}  // namespace

TEST_F(ViscaSequenceTest, ModelGetIdentifiesTheBlockAndItsVersion) {
    Start({"--vendor", "0x0020", "--model", "0x0467", "--rev", "0x0102"});
    const ViscaResult result = camera.Exchange(NLX_MESSID_MODEL_GET);
    ASSERT_EQ(result.status, NLX_STATUS_OK);
    EXPECT_EQ(result.values, std::vector<int32_t>{20});
    EXPECT_EQ(result.text.rfind(L"1.2", 0), 0u) << result.text;
    EXPECT_EQ(block.Frames(), Frames{"81090002FF"});
}

TEST_F(ViscaSequenceTest, DayNightReadAsksOnceWhenAutomaticIsOn) {
    Start();
    // The block starts with automatic off and day.
    ViscaResult result = camera.Exchange(211);
    ASSERT_EQ(result.status, NLX_STATUS_OK);
    EXPECT_EQ(result.values, std::vector<int32_t>{1});
    EXPECT_EQ(block.Frames(), (Frames{"81090451FF", "81090401FF"}));

    ASSERT_EQ(camera.Exchange(210, {0}).status, NLX_STATUS_OK);
    EXPECT_EQ(block.Frames(2), Frames{"8101045102FF"});
    result = camera.Exchange(211);
    EXPECT_EQ(result.values, std::vector<int32_t>{0});
    EXPECT_EQ(block.Frames(3), Frames{"81090451FF"});

    log.ExpectErrors();
    EXPECT_EQ(camera.Exchange(210, {3}).status, NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(log.Contains(L"SonyVisca - Unknown day/night mode 0x03"));
}

// Mode 0 (automatic) writes the limit register with 4, which reads back as 6.
TEST_F(ViscaSequenceTest, SlowShutterAutomaticWritesLimitFourAndReadsBackAsSix) {
    Start();
    ASSERT_EQ(camera.Exchange(272, {0}).status, NLX_STATUS_OK);
    EXPECT_EQ(block.Frames(), (Frames{"8101045A02FF", "81010424590004FF"}));
    const ViscaResult result = camera.Exchange(271);
    ASSERT_EQ(result.status, NLX_STATUS_OK);
    EXPECT_EQ(result.values, std::vector<int32_t>{6});

    ASSERT_EQ(camera.Exchange(272, {9}).status, NLX_STATUS_OK);
    EXPECT_EQ(camera.Exchange(271).values, std::vector<int32_t>{9});
}

// The address goes out as a broadcast clamped to 7; the model read follows at
// the new address.
TEST_F(ViscaSequenceTest, MultiDropSetMovesTheLinkToTheNewAddress) {
    Start();
    log.ExpectErrors();  // the link reconnects at the new address
    camera.GetLinkParams()->SetResponseTimeouts(300, 300);
    const ViscaResult result = camera.Exchange(287, {9});
    ASSERT_EQ(result.status, NLX_STATUS_OK);
    EXPECT_EQ(camera.GetLinkParams()->GetAddress().GetDeviceAddress(), 7);
    const Frames frames = block.Frames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0], "883007FF");
    EXPECT_EQ(frames.back(), "87090002FF");
}

// Mended: a camera that takes another address refuses this one; the link
// keeps its address and the sequence ends with 105.
TEST_F(ViscaSequenceTest, ARefusedAddressKeepsTheOldOneAndEndsWith105) {
    Start();
    log.ExpectErrors();
    camera.GetLinkParams()->SetResponseTimeouts(300, 300);
    block.Fail({"refuse"});
    EXPECT_EQ(camera.Exchange(287, {3}).status, NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(camera.GetLinkParams()->GetAddress().GetDeviceAddress(), 1);
    EXPECT_EQ(block.Frames(), Frames{"883003FF"});
}

// ACK, ACK, completion: the zoom ends at its completion; the zoom replies go
// on before and off after, and the reading is to be read again.
TEST_F(ViscaSequenceTest, AZoomStepTurnsZoomRepliesOnAndOffAroundTheZoom) {
    Start();
    camera.GetAxisStates()[NLX_CameraParameters::kZoom].position = 100;
    block.Fail({"none", "ackack"});
    ViscaResult result = camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {2, 2, 0, 150});
    ASSERT_EQ(result.status, NLX_STATUS_OK);
    Frames frames = block.Frames();
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0], "8101046902FF");
    EXPECT_EQ(frames[1].substr(0, 8), "81010447");
    EXPECT_EQ(frames[2], "8101046903FF");
    EXPECT_EQ(camera.GetAxisStates()[NLX_CameraParameters::kZoom].position.load(), 250);
    EXPECT_EQ(camera.GetAxisStates()[NLX_CameraParameters::kZoom].readState.load(),
              NLX_STATUS_COM_READ_STATUS_NOT_READ);

    // Mended: a zoom the camera refuses still turns the replies off, then
    // ends with its status.
    log.ExpectErrors();
    block.Fail({"none", "error"});
    result = camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {2, 3, 0, 400});
    EXPECT_EQ(result.status, NLX_STATUS_COM_CAMERA_RETURNED_ERROR);
    frames = block.Frames(3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[2], "8101046903FF");
    EXPECT_TRUE(log.Contains(L"SonyVisca - ZoomSet failed: NLX_STATUS_COM_CAMERA_RETURNED_ERROR"));
}

TEST_F(ViscaSequenceTest, AxisCommandsRefuseAnAxisPastNineBeforeSending) {
    Start();
    log.ExpectErrors();
    EXPECT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {10, 4, 100, 0}).status,
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(block.Frames().empty());
}

// The iris block skips positions 1..4; gain and exposure compensation map
// onto their ranges.
TEST_F(ViscaSequenceTest, PositionsMapOntoTheBlocksRanges) {
    Start();
    // Iris 0..17: 30 maps to 2 (sent as 0), 60 to 4 (sent as 5); gain 1..15.
    ASSERT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {4, 3, 0, 30, 6, 3, 0, 255}).status,
              NLX_STATUS_OK);
    ASSERT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {4, 3, 0, 60, 7, 3, 0, 255}).status,
              NLX_STATUS_OK);
    EXPECT_EQ(block.Frames(), (Frames{"8101044B00000000FF", "8101044C0000000FFF",
                                      "8101044B00000005FF", "8101044E0000000EFF"}));
}

// A continuous iris move sends one step and queues its repeat under the
// iris key; a second move keeps one task, a stop cancels it.
TEST_F(ViscaSequenceTest, AnIrisMoveQueuesItsRepeatAndAStopCancelsIt) {
    Start();
    const uintptr_t key = Key(NLX_CameraParameters::kIrisTask);
    ASSERT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {4, 4, 65535, 0}).status,
              NLX_STATUS_OK);
    EXPECT_EQ(block.Frames(), Frames{"8101040B03FF"});
    EXPECT_TRUE(Queued(key, 60000));
    ASSERT_EQ(
        camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {4, 4, static_cast<uint32_t>(-1), 0}).status,
        NLX_STATUS_OK);
    EXPECT_EQ(block.Frames(1), Frames{"8101040B02FF"});
    ASSERT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {4, 1, 0, 0}).status, NLX_STATUS_OK);
    EXPECT_FALSE(Queued(key, 60000));
    EXPECT_EQ(block.Frames().size(), 2u);  // a stop sends nothing
}

TEST_F(ViscaSequenceTest, WhiteBalanceGainsMoveReadAndStop) {
    Start();
    const uintptr_t red = Key(NLX_CameraParameters::kRedGainTask);
    const uintptr_t blue = Key(NLX_CameraParameters::kBlueGainTask);
    ASSERT_EQ(camera.Exchange(250, {0, 5}).status, NLX_STATUS_OK);
    ASSERT_EQ(camera.Exchange(250, {2, static_cast<uint32_t>(-5)}).status, NLX_STATUS_OK);
    EXPECT_TRUE(Queued(red, 60000));
    EXPECT_TRUE(Queued(blue, 60000));
    ASSERT_EQ(camera.Exchange(250, {4}).status, NLX_STATUS_OK);
    EXPECT_FALSE(Queued(red, 60000));
    EXPECT_FALSE(Queued(blue, 60000));
    ASSERT_EQ(camera.Exchange(250, {5, 255}).status, NLX_STATUS_OK);
    EXPECT_EQ(block.Frames(), (Frames{"8101040302FF", "8101040403FF", "8101044300000F0FFF"}));
    const ViscaResult gains = camera.Exchange(249);
    ASSERT_EQ(gains.status, NLX_STATUS_OK);
    EXPECT_EQ(gains.values, (std::vector<int32_t>{255, 0x80}));

    log.ExpectErrors();
    EXPECT_EQ(camera.Exchange(250, {7, 0}).status, NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"Visca - Invalid white balance command: 7"));
}

// The format register is written, then the reset waits for power on.
TEST_F(ViscaSequenceTest, VideoOutputFormatWritesTheRegisterAndResets) {
    Start();
    ASSERT_EQ(camera.Exchange(242, {1}).status, NLX_STATUS_OK);
    EXPECT_EQ(block.Frames(), (Frames{"8101042472000AFF", "8101041903FF", "81090400FF"}));
    log.ExpectErrors();
    EXPECT_EQ(camera.Exchange(242, {2}).status, NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(log.Contains(L"Visca - Unsupported video output format 2"));
    EXPECT_EQ(block.Frames().size(), 3u);
}

// Mended: a camera that never reports standby ends the power set with 0
// after 6,000 ms of polling every 500 ms, with an Info line.
TEST_F(ViscaSequenceTest, PowerToStandbyEndsWithSuccessAfterSixSecondsOfPolling) {
    m_clock = std::make_unique<NLX_TestClock>();
    Start({"--power-stuck"});
    camera.GetLinkParams()->SetResponseTimeouts(30000, 30000);
    const uint64_t start = NLX_ClockMicroseconds();
    // Only the pause after an answered poll lets the clock move, and only
    // while the worker waits in it: the link's own reads wait on the clock
    // too, the worker may be slow to leave the pause once it is over, and
    // its idle wait after the last one is no pause.
    const std::thread::id worker = nlx_test::WorkerThreadId();
    m_pump.Start(*m_clock, 100, [this, worker] {
        return NLX_ClockPendingWaiterCount(worker) > 0 &&
               LastStep().find(L"RunCameraPowerSet step 4") == 0 &&
               !log.Contains(L"RunCameraPowerSet - Camera did not report");
    });
    const ViscaResult result = camera.Exchange(173, {2});
    StopPump();
    EXPECT_EQ(result.status, NLX_STATUS_OK);
    const uint64_t elapsedMs = (NLX_ClockMicroseconds() - start) / 1000;
    EXPECT_GE(elapsedMs, 6000u);
    EXPECT_LE(elapsedMs, 7000u);
    const Frames frames = block.Frames();
    ASSERT_GE(frames.size(), 13u);
    EXPECT_EQ(frames[0], "8101040003FF");
    EXPECT_EQ(frames[1], "81090400FF");
    EXPECT_TRUE(log.Contains(L"RunCameraPowerSet - Camera did not report the new power state"));
}

// Mended: acknowledgements do not move the zoom's deadline; a camera that
// only acknowledges ends it with 203 once the deadline has passed.
TEST_F(ViscaSequenceTest, AZoomOnlyAcknowledgedEndsWith203AtItsDeadline) {
    m_clock = std::make_unique<NLX_TestClock>();
    Start();
    log.ExpectErrors();
    camera.GetLinkParams()->SetResponseTimeouts(500, 500);
    block.Fail({"ackonly"});
    const uint64_t start = NLX_ClockMicroseconds();
    const size_t before = camera.ResultCount();
    // The clock moves once the zoom is out, and never past 9,500 ms: a zoom
    // that still waits then has a later deadline and brings no result.
    StartPump(
        [this, start] {
            return !block.Frames().empty() && NLX_ClockMicroseconds() - start < 9500000;
        },
        100);
    const ViscaResult result = camera.Exchange(NLX_MESSID_ZOOM_66, {200});
    StopPump();
    ASSERT_GT(camera.ResultCount(), before) << "the zoom did not end by its deadline";
    EXPECT_EQ(result.status, NLX_STATUS_TIME_OUT);
    EXPECT_GE((NLX_ClockMicroseconds() - start) / 1000, 9000u);
}

// ---------------------------------------------------------------- learn

// The block answers only at 9600 baud: the learn tries 38400 first (silent,
// its time-outs on the test clock), then 9600, and makes a Sony camera.
TEST_F(ViscaSequenceTest, ALearnAnsweredOnlyAt9600WalksToItAndMakesASonyCamera) {
    m_clock = std::make_unique<NLX_TestClock>();
    ASSERT_TRUE(block.Start("L", {}, 9600)) << block.CameraLog();
    log.ExpectErrors();
    // The clock moves while the last probe went out at another rate, once
    // the block has seen a probe of every line opening.
    StartPump(
        [this] {
            const Frames frames = block.Frames();
            size_t opens = 0;
            for (const auto& e : log.EntriesOfType(NLX_LOG_EVENT))
                opens += e.text.find(L" baud to control the Camera") != std::wstring::npos;
            return !frames.empty() && frames.size() >= opens &&
                   frames.back().rfind("B9600 ", 0) != 0;
        },
        50);
    NLX_Address link = block.Address(0);  // the learn walks the protocol's rates
    NLX_LearnOption option;
    ASSERT_EQ(
        option.Set(link, NLX_PROTOCOL_KVX_HD_INTERNAL, link.GetPortName(), false, false, false),
        NLX_STATUS_OK);
    NLX_LearnOptions options;
    options.Add(option);
    nlx_test::LearnParent parent;
    auto* learn = new NLX_MessageSequenceLearn;
    learn->SetOptions(options);
    ASSERT_EQ(parent.AddChild(learn), NLX_STATUS_OK);
    ASSERT_EQ(learn->RunAsync(0), NLX_STATUS_OK);
    ASSERT_TRUE(parent.WaitDone(60000));
    StopPump();
    EXPECT_EQ(parent.Status(), NLX_STATUS_OK);
    std::vector<std::string> rates;
    for (const std::string& f : block.Frames())
        if (rates.empty() || rates.back() != f.substr(0, f.find(' ')))
            rates.push_back(f.substr(0, f.find(' ')));
    ASSERT_GE(rates.size(), 2u);
    EXPECT_EQ(rates[0], "B38400");
    EXPECT_EQ(rates[1], "B9600");
    ASSERT_EQ(parent.Devices().size(), 1u);
    NLX_Camera* device = parent.Devices()[0].get();
    EXPECT_NE(dynamic_cast<NLX_CameraSony*>(device), nullptr);
    EXPECT_EQ(device->GetCameraModel(), 20);
    int32_t baud = 0;
    device->GetLinkParams()->GetAddress().GetBaudRate(baud);
    EXPECT_EQ(baud, 9600);
    parent.Devices().clear();
}
