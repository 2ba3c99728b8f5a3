/*
 * Checks the tasks that repeat a position or gain step while a command is held. Each behaviour
 * test sets the axis or gain state by hand, runs the task directly and reads back the state it
 * left, so no timer or link is needed. The write state serves as evidence of a step, and it is
 * cleared before a run that must do nothing.
 */
#include "protocols-other/ContinuousTasks.h"

#include <gtest/gtest.h>

#include <set>

#include "camera/CameraModels.h"
#include "support/LogCapture.h"

namespace {

class ContinuousTasksTest : public nlx_test::LogTest {
  protected:
    NLX_CameraAxis& Iris() { return camera.GetAxisStates()[4]; }
    NLX_CameraSony camera;
};

TEST_F(ContinuousTasksTest, TheRepeatIntervalFollowsTheSpeed) {
    // Only the size of the speed counts, not its sign. Full speed repeats three times as often as
    // the slowest, 250 against 750, and zero is treated like the slowest.
    EXPECT_EQ(NLX_PositionContinuousTask::RepeatInterval(65535), 250u);
    EXPECT_EQ(NLX_PositionContinuousTask::RepeatInterval(-65535), 250u);
    EXPECT_EQ(NLX_PositionContinuousTask::RepeatInterval(1), 750u);
    EXPECT_EQ(NLX_PositionContinuousTask::RepeatInterval(0), 750u);
}

// The task moves the axis again only while its command is a move.
TEST_F(ContinuousTasksTest, APositionTaskRepeatsAMoveAndNothingElse) {
    log.ExpectErrors();
    Iris().command = 4;
    Iris().commandSpeed = -2000;
    NLX_PositionContinuousTask task(camera, 4);
    EXPECT_EQ(task.Run(), NLX_STATUS_OK);
    EXPECT_EQ(Iris().writeState.load(), NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN);
    EXPECT_EQ(Iris().commandSpeed.load(), -2000);
    for (int32_t command : {0, 1}) {
        Iris().command = command;
        // The move above left the state at not written, so without this reset the check below
        // could not show that nothing happened.
        Iris().writeState = 0;
        EXPECT_EQ(task.Run(), NLX_STATUS_OK);
        EXPECT_EQ(Iris().writeState.load(), 0) << command;
    }
}

TEST_F(ContinuousTasksTest, AGainTaskStepsOnlyWhileItsCommandHolds) {
    log.ExpectErrors();
    camera.GetRedGain().type = 0;
    camera.GetRedGain().writeState = 0;
    NLX_WhiteBalanceContinuousTask red(camera, 0, -3);
    red.Run();
    EXPECT_EQ(camera.GetRedGain().writeState.load(), NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN);
    EXPECT_EQ(camera.GetRedGain().value.load(), -3);
    // The gain stepped while its type was 0; under each of these other types the same task must
    // leave it alone.
    for (int32_t type : {4, 5, 9, 1}) {
        camera.GetRedGain().type = type;
        camera.GetRedGain().writeState = 0;
        red.Run();
        EXPECT_EQ(camera.GetRedGain().writeState.load(), 0) << type;
    }
}

TEST_F(ContinuousTasksTest, EachCameraHasFourKeysOfItsOwn) {
    NLX_CameraSony other;
    std::set<uintptr_t> keys;
    for (NLX_Camera* c : {static_cast<NLX_Camera*>(&camera), static_cast<NLX_Camera*>(&other)})
        for (int32_t k = 0; k < NLX_CameraParameters::kContinuousTaskCount; ++k)
            keys.insert(c->GetCameraParameters()->GetContinuousTaskKey(
                static_cast<NLX_CameraParameters::ContinuousTask>(k)));
    // Two cameras with four tasks each. The set drops duplicates, so 8 is reached only if no key
    // repeats within a camera or between the two.
    EXPECT_EQ(keys.size(), 8u);
}

}  // namespace
