// The Hitachi sequences against hitachi_camera.py (a register map) on a
// pseudo-terminal pair. The blocks talk even parity, which a pseudo-terminal
// refuses: the links here are 8N1, and the parity the camera asks for is
// checked on its own. Busy polls run on the test clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "camera/CameraParameters.h"
#include "comms/MessageIds.h"
#include "core/Clock.h"
#include "core/Lock.h"
#include "core/UserTexts.h"
#include "protocols-other/LearnTestSupport.h"
#include "protocols-other/MessageSequenceHitachi454R.h"
#include "protocols-other/peer/ViscaCamera.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::LinkCamera;
using nlx_test::ViscaBlock;
using nlx_test::ViscaResult;
using Frames = std::vector<std::string>;

template <class Base>
class HitachiTest : public nlx_test::LogTest {
  protected:
    void SetUp() override { NLX_REQUIRE_VISCA_TOOLS(); }
    void Start(std::vector<std::string> extra = {}) {
        ASSERT_TRUE(block.Start("H", std::move(extra))) << block.CameraLog();
        camera.GetLinkParams()->SetSendInterval(0);
        camera.GetLinkParams()->SetParity(0);
        ASSERT_EQ(camera.Connect(block.Address()), NLX_STATUS_OK);
        ASSERT_EQ(camera.ApplyHitachi454RDefaults(), NLX_STATUS_OK);
        NLX_CameraParameters* p = camera.GetCameraParameters();
        p->zoomWidePosition = 0;
        p->zoomTelePosition = 0x4000;
        p->zoomTeleMagnification = 2300;  // what the zoom range read gives a 454R
        p->zoomRangeReadState = NLX_STATUS_OK;
    }
    void TearDown() override {
        StopPump();
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    // Moves the test clock on by 'stepMs' for each new frame the block takes.
    void PumpPerFrame(uint32_t stepMs) {
        m_pumping = true;
        m_pump = std::thread([this, stepMs] {
            size_t seen = 0;
            while (m_pumping) {
                const size_t now = block.Frames().size();
                if (now > seen) {
                    seen = now;
                    m_clock->Advance(stepMs);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    void StopPump() {
        m_pumping = false;
        if (m_pump.joinable())
            m_pump.join();
    }
    bool Took(const std::string& frame, size_t skip = 0) const {
        const Frames frames = block.Frames(skip);
        return std::find(frames.begin(), frames.end(), frame) != frames.end();
    }

    std::unique_ptr<NLX_TestClock> m_clock;
    ViscaBlock block{"hitachi_camera.py"};
    LinkCamera<Base> camera;
    std::atomic<bool> m_pumping{false};
    std::thread m_pump;
};

using Hitachi454RTest = HitachiTest<NLX_CameraHitachi454R>;
using Disc220Test = HitachiTest<NLX_CameraHitachiDisc220>;

}  // namespace

TEST(HitachiDigitalFactorTest, RegisterValuesZeroAndOneReadAsOneTimes) {
    EXPECT_EQ(NLX_HitachiDigitalFactorBelow(0), 100u);
    EXPECT_EQ(NLX_HitachiDigitalFactorBelow(1), 100u);
    EXPECT_EQ(NLX_HitachiDigitalFactorBelow(129), 200u);
    EXPECT_EQ(NLX_HitachiDigitalFactorAbove(127), 200u);
    // The blocks ask for even parity; the links of these tests are 8N1.
    NLX_CameraHitachi454R camera;
    int32_t parity = 0;
    camera.GetLinkParams()->GetAddress().GetParity(parity);
    EXPECT_EQ(parity, 2);
}

TEST_F(Hitachi454RTest, ModelGetReadsTypeAndVersion) {
    Start();
    const ViscaResult result = camera.Exchange(NLX_MESSID_MODEL_GET);
    ASSERT_EQ(result.status, NLX_STATUS_OK);
    EXPECT_EQ(result.values, (std::vector<int32_t>{65, 1}));
    EXPECT_EQ(block.Frames(), (Frames{":RE1ED00", ":RE1EE00"}));
    EXPECT_TRUE(log.Contains(L"RunGetModel read 41 01 step 3. --- Success"));
}

TEST_F(Hitachi454RTest, AZoomToWhereTheLensIsDoesNotMove) {
    Start();
    ASSERT_EQ(camera.Exchange(NLX_MESSID_ZOOM_66, {100}).status, NLX_STATUS_OK);
    EXPECT_EQ(block.Frames(), (Frames{":WFCCB00", ":rF7140000"}));
}

// Tele: continuous digital zoom saved and off, a temporary tele limit, the
// drive until the busy bit clears, then stop and both restored.
TEST_F(Hitachi454RTest, AZoomTeleDrivesToATemporaryLimitAndRestoresIt) {
    Start();
    ASSERT_EQ(camera.Exchange(NLX_MESSID_ZOOM_66, {1000}).status, NLX_STATUS_OK);
    const Frames frames = block.Frames();
    ASSERT_GE(frames.size(), 10u);
    EXPECT_EQ(frames[2], ":RFCCB00");
    EXPECT_EQ(frames[3], ":WFCCB00");
    EXPECT_EQ(frames[4].substr(0, 6), ":wF71E");
    EXPECT_EQ(frames[5], ":WFCBB99");
    EXPECT_EQ(frames[frames.size() - 3], ":WFCBBFE");
    EXPECT_EQ(frames[frames.size() - 2], ":wF71E4000");
    EXPECT_EQ(frames.back(), ":WFCCB00");
}

// Mended: a block that stays busy ends the zoom with 203 after 30 s, and the
// tele limit and continuous digital zoom it changed are restored.
TEST_F(Hitachi454RTest, ACameraThatStaysBusyEndsTheZoomWith203AndItsLimitsRestored) {
    m_clock = std::make_unique<NLX_TestClock>();
    Start({"--busy"});
    log.ExpectErrors();
    camera.GetLinkParams()->SetResponseTimeouts(60000, 60000);
    PumpPerFrame(1000);
    EXPECT_EQ(camera.Exchange(NLX_MESSID_ZOOM_66, {1000}).status, NLX_STATUS_TIME_OUT);
    StopPump();
    const Frames frames = block.Frames();
    ASSERT_GE(frames.size(), 3u);
    EXPECT_GE(std::count(frames.begin(), frames.end(), ":RF75100"), 30);
    EXPECT_EQ(frames[frames.size() - 3], ":WFCBBFE");
    EXPECT_EQ(frames[frames.size() - 2], ":wF71E4000");
    EXPECT_EQ(frames.back(), ":WFCCB00");
    EXPECT_TRUE(log.Contains(L"Hitachi - Camera still busy after 30000 ms"));
}

TEST_F(Hitachi454RTest, OutOfRangeArgumentsAreRefusedBeforeAnyByte) {
    Start();
    log.ExpectErrors();
    EXPECT_EQ(camera.Exchange(NLX_MESSID_ZOOM_67, {24, 1}).status, NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera.Exchange(NLX_MESSID_ZOOM_67, {5, 0}).status, NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera.Exchange(NLX_MESSID_PRESET_GOTO, {64}).status, NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(block.Frames().empty());
}

TEST_F(Hitachi454RTest, AZoomStepWritesTheLensCommandAndWaitsForIt) {
    Start();
    ASSERT_EQ(camera.Exchange(NLX_MESSID_ZOOM_67, {5, 1}).status, NLX_STATUS_OK);
    EXPECT_TRUE(Took(":wF8B00405"));
    EXPECT_EQ(block.Frames().back(), ":RF8B200");
}

// Preset 3 (0 based) is the block at 0x1836 with its flag at 0x1847; a
// preset never saved is refused with 303 (mended), a saved one recalled.
TEST_F(Hitachi454RTest, PresetsAreSavedAndRecalledOverTheirRecords) {
    Start();
    log.ExpectErrors();
    EXPECT_EQ(camera.Exchange(NLX_MESSID_PRESET_GOTO, {3}).status,
              NLX_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE);
    EXPECT_TRUE(log.Contains(L"Goto Preset 4 failed.  Preset 4 is not saved"));
    EXPECT_FALSE(Took(":wF8B00204"));

    const size_t before = block.Frames().size();
    ASSERT_EQ(camera.Exchange(NLX_MESSID_PRESET_SAVE, {3}).status, NLX_STATUS_OK);
    EXPECT_TRUE(Took(":w18360000", before));
    EXPECT_TRUE(Took(":W11E180", before));
    EXPECT_EQ(block.Frames().back(), ":W184702");

    const size_t saved = block.Frames().size();
    ASSERT_EQ(camera.Exchange(NLX_MESSID_PRESET_GOTO, {3}).status, NLX_STATUS_OK);
    EXPECT_TRUE(Took(":R184700", saved));
    EXPECT_TRUE(Took(":wF8B00204", saved));
    EXPECT_EQ(block.Frames().back(), ":WFCCB00");
}

TEST_F(Hitachi454RTest, StrayCharactersBeforeAReplyAreDroppedWithTheirLine) {
    Start();
    block.Fail({"garbage"});
    ASSERT_EQ(camera.Exchange(NLX_MESSID_BRIGHTNESS_GET).status, NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Throwing away 2 characters \"x<3F>\""));
}

// Brightness: the default register of the model and the current one, each
// checked; a model without a register is refused.
TEST_F(Hitachi454RTest, BrightnessWritesTheDefaultThenTheCurrentRegister) {
    Start();
    ASSERT_EQ(camera.Exchange(NLX_MESSID_BRIGHTNESS_SET, {255}).status, NLX_STATUS_OK);
    EXPECT_EQ(block.Frames(), (Frames{":WE09E65", ":WFD9E65"}));
    const ViscaResult read = camera.Exchange(NLX_MESSID_BRIGHTNESS_GET);
    EXPECT_EQ(read.values, std::vector<int32_t>{255});

    log.ExpectErrors();
    camera.GetCameraParameters()->model = 5;
    EXPECT_EQ(camera.Exchange(NLX_MESSID_BRIGHTNESS_SET, {10}).status, NLX_STATUS_NOT_IMPLEMENTED);
    EXPECT_TRUE(log.Contains(L"Unknown own Model"));
    EXPECT_EQ(block.Frames().size(), 3u);
}

TEST_F(Disc220Test, AFormatOutsideTheTwelveIsRefusedBeforeAnyByte) {
    Start({"--type", "225", "--version", "132"});
    log.ExpectErrors();
    EXPECT_EQ(camera.Exchange(NLX_MESSID_VIDEO_OUTPUT_FORMAT_SET, {3}).status,
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(block.Frames().empty());
}

// An acknowledged write is followed by the reboot, answered or not.
TEST_F(Disc220Test, AnAcknowledgedFormatWriteIsFollowedByTheReboot) {
    Start({"--type", "225", "--version", "132", "--no-reboot-reply"});
    log.ExpectErrors();
    camera.GetLinkParams()->SetResponseTimeouts(200, 200);
    ASSERT_EQ(camera.Exchange(NLX_MESSID_VIDEO_OUTPUT_FORMAT_SET, {1}).status, NLX_STATUS_OK);
    const Frames frames = block.Frames();
    ASSERT_GE(frames.size(), 2u);
    EXPECT_EQ(frames[0], ":W170111");
    EXPECT_EQ(frames[1], ":WFCAC00");
    const ViscaResult read = camera.Exchange(NLX_MESSID_VIDEO_OUTPUT_FORMAT_GET);
    ASSERT_EQ(read.status, NLX_STATUS_OK);
    EXPECT_EQ(read.values, std::vector<int32_t>{1});
}

// A protocol-2 learn that reads block type 225, version 132 makes a DISC220.
TEST_F(Disc220Test, ALearnOfTheBlockMakesADisc220) {
    ASSERT_TRUE(block.Start("L", {"--type", "225", "--version", "132"})) << block.CameraLog();
    log.ExpectErrors();
    NLX_Address link = block.Address(9600);
    NLX_LearnOption option;
    ASSERT_EQ(option.Set(link, 2, link.GetPortName(), false, false, false), NLX_STATUS_OK);
    // A block without sequence numbers takes a late answer for the next
    // request: time enough for a busy machine.
    ASSERT_EQ(option.SetTimeout(2000), NLX_STATUS_OK);
    NLX_LearnOptions options;
    options.Add(option);
    nlx_test::LearnParent parent;
    auto* learn = new NLX_MessageSequenceLearn;
    learn->SetOptions(options);
    ASSERT_EQ(parent.AddChild(learn), NLX_STATUS_OK);
    ASSERT_EQ(learn->RunAsync(0), NLX_STATUS_OK);
    ASSERT_TRUE(parent.WaitDone(60000));
    EXPECT_EQ(parent.Status(), NLX_STATUS_OK);
    ASSERT_EQ(parent.Devices().size(), 1u);
    NLX_Camera* device = parent.Devices()[0].get();
    EXPECT_NE(dynamic_cast<NLX_CameraHitachiDisc220*>(device), nullptr);
    EXPECT_EQ(device->GetCameraModel(), 11);
    EXPECT_TRUE(log.Contains(L"'<Unnamed> " + NLX_CameraModelText(11) + L"'"));
    parent.Devices().clear();
}
