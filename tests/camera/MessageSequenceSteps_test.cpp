/*
 * Checks two helpers of the message sequences without a real camera. The pass-through test feeds a
 * fake device's type number into the decision, then reads both the answer and the log line that
 * goes with a refusal. The table test looks rows up by message number and checks the status
 * together with the returned pointer.
 */
#include <gtest/gtest.h>

#include "camera/MessageSequenceSteps.h"
#include "support/FakeDevice.h"
#include "support/LogCapture.h"

namespace {

class Steps : public NLX_MessageSequenceSteps {
  public:
    using NLX_MessageSequenceSteps::EndsPassThroughWithCommand;
    NLX_Status RunStep() override { return NLX_STATUS_OK; }
};

// Gives a row whose creator fails, so that the creator's own status can be told apart from the one
// for a number that has no row.
NLX_Status Refused(int32_t, NLX_Message*& out) {
    out = nullptr;
    return NLX_STATUS_MALLOC_FAILED;
}

class MessageSequenceStepsTest : public nlx_test::LogTest {};

}  // namespace

// Only the block cameras that know the command leave pass-through by it; any
// other is to be rebooted, which the protocol's Info line asks for.
TEST_F(MessageSequenceStepsTest, PassThroughEndsByCommandOnlyOnTheBlockCamerasThatTakeIt) {
    nlx_test::FakeDevice device;
    Steps steps;
    steps.SetDevice(&device);
    for (int32_t type : {1, 2, 3, 9, 13, 14, 16, 17, 18, 19, 255}) {
        device.cameraLinkProtocol = type;
        EXPECT_TRUE(steps.EndsPassThroughWithCommand(L"Javelin")) << type;
    }
    // Checked before the refused types run, because their warnings go into the same log.
    EXPECT_FALSE(log.Contains(L"Unknown block camera type"));
    for (int32_t type : {0, 4, 12, 20}) {
        device.cameraLinkProtocol = type;
        EXPECT_FALSE(steps.EndsPassThroughWithCommand(L"Cohu")) << type;
    }
    EXPECT_TRUE(
        log.Contains(L"Cohu - Unknown block camera type 12; please reboot the camera to "
                     L"disable pass-through mode."));
    // With no device set the type counts as -1, so the command is refused as for an unknown type.
    Steps detached;
    EXPECT_FALSE(detached.EndsPassThroughWithCommand(L"PelcoD"));
    EXPECT_TRUE(log.Contains(L"PelcoD - Unknown block camera type -1"));
}

TEST_F(MessageSequenceStepsTest, AFactoryTableMakesItsRowsAndRefusesTheRest) {
    log.ExpectErrors();
    const NLX_SequenceRow rows[] = {{16, &NLX_MakeSequence<Steps>}, {17, &Refused}};
    NLX_Message* out = nullptr;
    ASSERT_EQ(NLX_CreateSequenceFromRows(rows, 16, out), NLX_STATUS_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetMessageId(), 16);
    // The created message belongs to the test and must be released here, since the next call
    // overwrites the pointer.
    out->Release();
    EXPECT_EQ(NLX_CreateSequenceFromRows(rows, 17, out), NLX_STATUS_MALLOC_FAILED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(NLX_CreateSequenceFromRows(rows, 18, out), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(out, nullptr);
}
