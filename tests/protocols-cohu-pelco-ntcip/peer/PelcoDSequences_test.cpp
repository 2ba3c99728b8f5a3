// The Pelco D sequences against the Pelco D unit on a pseudo-terminal pair:
// the model get (also through a unit that passes its camera through), the
// position list and the preset name; the unit records each frame.

#include <gtest/gtest.h>

#include <algorithm>

#include "protocols-cohu-pelco-ntcip/peer/PelcoDUnit.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::PelcoLinkCamera;
using nlx_test::PelcoResult;
using nlx_test::PelcoUnit;

class PelcoDSequenceTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PELCO_UNIT_TOOLS();
        ASSERT_TRUE(unit.Start(PelcoUnit::Link::kSerial, false, 1, "S")) << unit.UnitLog();
        ASSERT_EQ(camera.Connect(unit.Address(1)), NLX_STATUS_OK);
        camera.Prepare();
    }
    void TearDown() override {
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    // The frames the unit took, after the first 'skip'.
    std::vector<std::string> Frames(size_t skip = 0) {
        std::vector<std::string> frames = unit.Record();
        frames.erase(frames.begin(), frames.begin() + std::min(skip, frames.size()));
        return frames;
    }

    PelcoUnit unit;
    PelcoLinkCamera camera{NLX_PROTOCOL_PELCO_D};
};

}  // namespace

TEST_F(PelcoDSequenceTest, ModelGetIdentifiesTheUnit) {
    const PelcoResult result = camera.Exchange(NLX_MESSID_MODEL_GET);
    ASSERT_EQ(result.status, NLX_STATUS_OK);
    EXPECT_EQ(result.values, std::vector<int32_t>{6});
    const NLX_Version version = camera.GetVersion(NLX_MessageDevice::kApplication);
    EXPECT_EQ(version.major, 3);
    EXPECT_EQ(version.minor, 10);  // ':' is '0' + 10
    EXPECT_EQ(version.build, 0);
    EXPECT_EQ(version.suffix, NLX_VERSION_SUFFIX_RELEASE);
    EXPECT_EQ(camera.GetModelDescription(), L"QZ720P-H.264");
    // Query, pan and tilt queries, as raw extended commands.
    EXPECT_EQ(Frames(), (std::vector<std::string>{"OK FF010045000046", "OK FF010051000052",
                                                  "OK FF010053000054"}));
    EXPECT_TRUE(log.Contains(L"RunGetModel PelcoD QZ720P-H.264 step 9. --- Success"));
}

TEST_F(PelcoDSequenceTest, ModelGetSwitchesPassThroughOffOnceWhenNothingAnswers) {
    log.ExpectErrors();
    // Long enough that an answer is never late, also on a busy machine.
    camera.GetLinkParams()->SetResponseTimeouts(500, 500);
    // Three tries each for the model and the pan query go unanswered.
    unit.Fail(std::vector<std::string>(6, "silence"));
    const PelcoResult result = camera.Exchange(NLX_MESSID_MODEL_GET);
    EXPECT_EQ(result.status, NLX_STATUS_OK);
    EXPECT_EQ(result.values, std::vector<int32_t>{6});
    const std::vector<std::string> frames = Frames();
    ASSERT_EQ(frames.size(), 10u);
    EXPECT_EQ(frames[6], "OK 8100FF");
    EXPECT_EQ(frames[7], "OK FF010045000046");

    // Silent again after the switch: no second switch in the same run.
    std::vector<std::string> modes(6, "silence");
    modes.push_back("none");
    modes.insert(modes.end(), 9, "silence");
    unit.Fail(modes);
    EXPECT_EQ(camera.Exchange(NLX_MESSID_MODEL_GET).status, NLX_STATUS_TIME_OUT);
    const std::vector<std::string> again = Frames(frames.size());
    EXPECT_EQ(std::count(again.begin(), again.end(), "OK 8100FF"), 1);
    EXPECT_TRUE(log.Contains(L"RunGetModel PelcoD step 9. --- TIME OUT Error. No response."));
}

TEST_F(PelcoDSequenceTest, PositionListDrivesSeveralAxes) {
    const int32_t left = -32768;
    // Pan left at half speed, zoom to 15x, tilt unchanged by a zero step.
    const PelcoResult result =
        camera.Exchange(NLX_MESSID_POSITION_LIST_SET,
                        {0, 4, static_cast<uint32_t>(left), 0, 2, 3, 0, 1500, 1, 5, 1000, 0});
    ASSERT_EQ(result.status, NLX_STATUS_OK);
    EXPECT_EQ(Frames(), (std::vector<std::string>{"OK FF010004200025", "OK FF01004F8000D0"}));
    EXPECT_EQ(camera.GetAxisStates()[NLX_CameraParameters::kZoom].position.load(), 1500);

    // A pan step from 35900 wraps past north; a bad axis sends nothing.
    camera.GetAxisStates()[NLX_CameraParameters::kPan].position = 35900;
    ASSERT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {0, 5, 100, 200}).status,
              NLX_STATUS_OK);
    EXPECT_EQ(camera.GetAxisStates()[NLX_CameraParameters::kPan].position.load(), 100);
    log.ExpectErrors();
    EXPECT_EQ(camera.Exchange(NLX_MESSID_POSITION_LIST_SET, {10, 1, 0, 0}).status,
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Frames().size(), 3u);
}

TEST_F(PelcoDSequenceTest, PresetNameIsWrittenOnScreenBetweenGotoAndSave) {
    camera.GetCameraParameters()->model = 13;  // the title starts at column 0
    const std::wstring name = L"GATE";
    ASSERT_EQ(camera.Exchange(NLX_MESSID_PRESET_NAME_SET, {3}, &name).status, NLX_STATUS_OK);
    EXPECT_EQ(Frames(), (std::vector<std::string>{
                            "OK FF01000700040C",  // go to preset 4
                            "OK FF01001500475D",  // G at column 0
                            "OK FF010015014158",  // A at column 1
                            "OK FF01001502546C",  // T
                            "OK FF01001503455E",  // E
                            "OK FF010003000408",  // save preset 4
                        }));
    EXPECT_TRUE(log.Contains(L"<WriteCharScreen><1><G>"));

    // A name that is not ASCII, or a missing name, ends before anything is sent.
    log.ExpectErrors();
    const std::wstring accented = L"CAF\u00c9";
    EXPECT_EQ(camera.Exchange(NLX_MESSID_PRESET_NAME_SET, {3}, &accented).status,
              NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(camera.Exchange(NLX_MESSID_PRESET_NAME_SET, {3}).status, NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_EQ(Frames().size(), 6u);
}
