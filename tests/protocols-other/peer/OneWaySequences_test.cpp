// The Bosch and Diamond sequences against oneway_recorder.py, which takes
// the frames on a pseudo-terminal pair and answers none. Diamond asks for
// even parity, which a pseudo-terminal refuses: its links here are 8N1.
// The tour's waits run on the test clock.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "camera/CameraSettings.h"
#include "comms/CameraCommParams.h"
#include "comms/MessageIds.h"
#include "core/Clock.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-other/LearnTestSupport.h"
#include "protocols-other/MessageSequenceDiamond.h"
#include "protocols-other/peer/ViscaCamera.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::LinkCamera;
using nlx_test::ViscaBlock;
using nlx_test::ViscaResult;
using Frames = std::vector<std::string>;

template <NLX_eMessageProtocol P>
class OneWayCamera : public NLX_CameraLearn {
  public:
    OneWayCamera() : NLX_CameraLearn(P) {
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
    }
};

// A signed speed as the request carries it.
uint32_t Speed(int32_t s) {
    return static_cast<uint32_t>(s);
}

template <NLX_eMessageProtocol P>
class OneWayTest : public nlx_test::LogTest {
  protected:
    void SetUp() override { NLX_REQUIRE_VISCA_TOOLS(); }
    void StartRecorder() {
        const char* protocol = P == NLX_PROTOCOL_BOSCH ? "bosch" : "diamond";
        ASSERT_TRUE(block.Start(P == NLX_PROTOCOL_BOSCH ? "B" : "D", {"--protocol", protocol}))
            << block.CameraLog();
    }
    void Start() {
        StartRecorder();
        camera.GetLinkParams()->SetSendInterval(0);
        camera.GetLinkParams()->SetParity(0);
        ASSERT_EQ(camera.Connect(block.Address()), NLX_STATUS_OK);
    }
    // A learn of the recorder's link: the device it found and named.
    void ExpectLearnedAs(const std::wstring& description) {
        StartRecorder();
        NLX_Address link = block.Address();
        NLX_LearnOption option;
        ASSERT_EQ(option.Set(link, P, link.GetPortName(), false, false, false), NLX_STATUS_OK);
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
        NLX_Camera& device = *parent.Devices()[0];
        EXPECT_EQ(device.GetCameraModel(), 8);
        NLX_DeviceProperties* properties = device.GetDeviceProperties();
        ASSERT_NE(properties, nullptr);
        NLX_LockObject hold(properties->GetLock());
        EXPECT_EQ(properties->GetDeviceName(),
                  L"<Unnamed> " + NLX_CameraModelText(8) + L" '" + description + L"'");
        EXPECT_FALSE(FramesAfter(1).empty());  // the harmless command went out
        hold.Leave();
        parent.Devices().clear();
    }
    void TearDown() override {
        StopPump();
        // What the camera started by itself (a walk a setting began) ends
        // before the camera is shut down, which would abort it.
        nlx_test::WaitUntil([&] { return camera.GetChildCount() == 0; }, 10000);
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    // Waits for the frames the recorder has taken.
    Frames FramesAfter(size_t count) {
        nlx_test::WaitUntil([&] { return block.Frames().size() >= count; }, 10000);
        return block.Frames();
    }
    // Moves the test clock on steadily while a sequence waits.
    void Pump() {
        m_pumping = true;
        m_pump = std::thread([this] {
            while (m_pumping) {
                m_clock->Advance(250);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    void StopPump() {
        m_pumping = false;
        if (m_pump.joinable())
            m_pump.join();
    }

    std::unique_ptr<NLX_TestClock> m_clock;
    ViscaBlock block{"oneway_recorder.py"};
    LinkCamera<OneWayCamera<P>> camera;
    std::atomic<bool> m_pumping{false};
    std::thread m_pump;
};

using BoschSequenceTest = OneWayTest<NLX_PROTOCOL_BOSCH>;
using DiamondSequenceTest = OneWayTest<NLX_PROTOCOL_DIAMOND>;

}  // namespace

TEST_F(BoschSequenceTest, TheModelGetSendsAHarmlessCommandAndAnswersTheGenericModel) {
    Start();
    const ViscaResult result = camera.Exchange(NLX_MESSID_MODEL_GET);
    ASSERT_EQ(result.status, NLX_STATUS_OK);
    EXPECT_EQ(result.values, (std::vector<int32_t>{8}));
    EXPECT_EQ(camera.GetModelDescription(), L"Bosch Generic");
    EXPECT_EQ(FramesAfter(1), (Frames{"86000002000008"}));
}

TEST_F(BoschSequenceTest, ALearnNamesTheOneWayDeviceAfterItsGenericModel) {
    ExpectLearnedAs(L"Bosch Generic");
}

TEST_F(BoschSequenceTest, AxisCommandsComposeOneContinuousAndOneStepFrame) {
    Start();
    // Pan right at full speed with tilt stopped: op 5, d2 = 15 x 8, d3 = 1.
    ASSERT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {0, 4, 65535, 0, 1, 1, 0, 0}).status,
              NLX_STATUS_OK);
    EXPECT_EQ(FramesAfter(1), (Frames{"8700000500780105"}));
    // A zoom step wide: op 8 with the fixed zoom speed 7 and the wide bit.
    ASSERT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {2, 2, Speed(-1), 10}).status,
              NLX_STATUS_OK);
    EXPECT_EQ(FramesAfter(2).back(), "870000087000100F");
}

TEST_F(BoschSequenceTest, WhatBoschCannotDoSendsNothingAndBadGroupsAre200) {
    Start();
    log.ExpectErrors();
    EXPECT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {2, 3, 0, 500}).status, NLX_STATUS_OK);
    const struct {
        std::vector<uint32_t> args;
    } bad[] = {{{10, 1, 0, 0}}, {{0, 6, 0, 0}}, {{0, 4, 65535, 0, 1}}};
    for (const auto& c : bad)
        EXPECT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, c.args).status,
                  NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(block.Frames().empty());
}

TEST_F(DiamondSequenceTest, ALearnNamesTheOneWayDeviceAfterItsGenericModel) {
    ExpectLearnedAs(L"Diamond Generic");
}

// The defaults get sends nothing: the model get's harmless frame is the
// first the recorder takes.
TEST_F(DiamondSequenceTest, TheDefaultsGetStoresWhatDiamondCannotReportAndSendsNothing) {
    Start();
    camera.ResetReadStates();
    ASSERT_EQ(camera.Exchange(NLX_MESSID_DEFAULTS_GET).status, NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"RunGetDefaults  --- Success"));
    EXPECT_EQ(camera.GetSetting(NLX_CS_SerialProtocol).value.load(), NLX_PROTOCOL_DIAMOND);
    EXPECT_EQ(camera.GetSetting(NLX_CS_Wiper).readState.load(), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetSetting(NLX_CS_CameraPower).readState.load(),
              NLX_STATUS_COM_READ_STATUS_NOT_READ);
    EXPECT_EQ(camera.GetIdLines().count.value.load(), 1);
    ASSERT_EQ(camera.Exchange(NLX_MESSID_MODEL_GET).status, NLX_STATUS_OK);
    EXPECT_EQ(FramesAfter(1).size(), 1u);
}

TEST_F(DiamondSequenceTest, PanLeftAtFullSpeedSendsPanByteZero) {
    Start();
    ASSERT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {0, 4, Speed(-65535), 0}).status,
              NLX_STATUS_OK);
    EXPECT_EQ(FramesAfter(1), (Frames{"000000808060"}));
}

// The camera is open (its model and defaults read): the walk the menu key
// starts has no identifying frame to send, so any standard frame is the pan's.
TEST_F(DiamondSequenceTest, InMenuModePanRightIsMenuKeyRightAndNoFrame) {
    Start();
    camera.GetCameraParameters()->modelMustBeRead = false;
    camera.GetCameraParameters()->defaultsMustBeRead = false;
    NLX_CameraSettingRecord& menu = camera.GetSetting(NLX_CS_OsdMenuState);
    menu.value = 1;
    menu.readState = NLX_STATUS_OK;
    ASSERT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {0, 4, 65535, 0}).status,
              NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return camera.GetChildCount() == 0; }, 10000));
    int32_t key = -1;
    camera.GetPendingMenuCommand(key);
    EXPECT_EQ(key, 1);
    for (const std::string& frame : block.Frames())
        EXPECT_NE(frame.substr(0, 2), "00") << frame;  // no standard frame
    // The key starts the camera's walk, which the teardown may cut short
    // with a child still out (traced as its shutdown).
    log.ExpectErrors();
}

TEST_F(DiamondSequenceTest, TourArgumentCountsOutsideTheRuleAre200) {
    Start();
    log.ExpectErrors();
    EXPECT_EQ(camera.Exchange(NLX_MESSID_TOUR_SET, std::vector<uint32_t>(69, 1)).status,
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera.Exchange(NLX_MESSID_TOUR_SET, {0, 3}).status, NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(block.Frames().empty());
}

// Mended: on a device that does not answer, a dwell above 10 s is stored.
TEST_F(DiamondSequenceTest, ATourWithALongDwellOnASilentDeviceIsStored) {
    m_clock = std::make_unique<NLX_TestClock>();
    Start();
    camera.GetCommParams()->SetResponsesEnabled(false);
    Pump();
    const ViscaResult result = camera.Exchange(NLX_MESSID_TOUR_SET, {0, 4, 20});
    StopPump();
    EXPECT_EQ(result.status, NLX_STATUS_OK);
    const Frames frames = FramesAfter(3);
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0].substr(0, 10), "B0005C0100");  // enter programming
    EXPECT_EQ(frames[1].substr(0, 10), "B000500414");  // preset 4, dwell 20
    EXPECT_EQ(frames[2], frames[0]);                   // leave programming
    EXPECT_TRUE(log.Contains(L"StoreTour step 11. --- Success."));
}

TEST(DiamondMenuTest, OnlyTheMenuStatesWithKeysAreNavigable) {
    for (int32_t state : {0, 4, 5, -1}) EXPECT_FALSE(NLX_IsOnScreenMenuNavigable(state)) << state;
    for (int32_t state : {1, 2, 3, 6}) EXPECT_TRUE(NLX_IsOnScreenMenuNavigable(state)) << state;
}
