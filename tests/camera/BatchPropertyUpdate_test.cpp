// The batch update and reboot callbacks: only the progress call that follows
// a written answer (step 0, 100 %) posts their task, once.

#include "camera/BatchPropertyUpdate.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camera/CameraModels.h"
#include "camera/CameraPropertyRecorder.h"
#include "comms/MessageFactory.h"
#include "deviceprops/DeviceProperties.h"
#include "support/FakeDevice.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

// Checks when a callback attached to an answer does its work: the answer's progress call posts a
// task, and the worker thread then changes the camera. Answer wraps the callback in a test
// message, NotifyCallback plays the transport's progress reports, and the recorder keeps the
// notices the camera raises. DrainWorker has to come before each look at the results, since the
// posted work runs elsewhere.
class BatchPropertyUpdateTest : public nlx_test::LogTest {
  protected:
    BatchPropertyUpdateTest() : camera(static_cast<NLX_eMessageProtocol>(0)) {
        camera.SetCallback(&recorder);
    }
    // An answer that carries the callback, as a device side attaches it.
    std::unique_ptr<nlx_test::TestPhysical> Answer(NLX_MessageCallback* callback) {
        auto answer = std::make_unique<nlx_test::TestPhysical>();
        // From here on the callback is driven through the answer, as the transport would do it.
        answer->SetCallback(callback, nullptr, 0, 0, true);
        return answer;
    }
    NLX_CameraQuillarbor camera;
    nlx_test::PropertyRecorder recorder;
};

TEST_F(BatchPropertyUpdateTest, OnlyTheWrittenAnswersProgressCallAppliesTheBatchOnce) {
    auto* callback = new NLX_MessageCallbackBatchPropertyUpdate(&camera, true);
    ASSERT_NE(callback->GetBatch(), nullptr);
    ASSERT_EQ(callback->GetBatch()->AddSerialMessageProtocol(NLX_PROTOCOL_PELCO_P), NLX_STATUS_OK);
    ASSERT_EQ(callback->GetBatch()->AddCameraAddress(9), NLX_STATUS_OK);
    auto answer = Answer(callback);

    // Progress while a write is under way changes nothing.
    for (auto [step, percent] : {std::pair{1, 100}, std::pair{0, 50}, std::pair{2, 0}}) {
        // The three pairs miss in different ways: 1 and 100 has the wrong step, 0 and 50 the wrong
        // percentage, 2 and 0 both.
        answer->NotifyCallback(step, percent, NLX_STATUS_OK);
        // Without the drain, a task posted by mistake could still be queued and the empty list
        // would prove nothing.
        nlx_test::DrainWorker();
        EXPECT_TRUE(recorder.events.empty()) << step << " " << percent;
    }
    answer->NotifyCallback(0, 100, NLX_STATUS_OK);
    nlx_test::DrainWorker();
    // The notices around both setters, the protocol first.
    EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{0, 8, 117, 2}));
    EXPECT_EQ(camera.GetDeviceProperties()->GetSerialProtocol(), NLX_PROTOCOL_PELCO_P);
    EXPECT_EQ(camera.GetDeviceProperties()->GetMultiDropId(), 9u);
    EXPECT_TRUE(log.Contains(L"BatchPropertyUpdate 0x"));
    EXPECT_TRUE(log.Contains(L" - Modifying 2 properties"));

    // The transport's second 100 % call after the last piece finds no task.
    EXPECT_FALSE(callback->HoldsTask());
    answer->NotifyCallback(0, 100, NLX_STATUS_OK);
    nlx_test::DrainWorker();
    EXPECT_EQ(recorder.events.size(), 4u);
}

TEST_F(BatchPropertyUpdateTest, AnAnswerNeverWrittenChangesNothing) {
    auto* callback = new NLX_MessageCallbackBatchPropertyUpdate(&camera, true);
    callback->GetBatch()->AddCameraAddress(9);
    // Destroys the answer without any progress call; the address stays 1 instead of the batch's 9.
    Answer(callback).reset();
    nlx_test::DrainWorker();
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(camera.GetDeviceProperties()->GetMultiDropId(), 1u);
}

TEST_F(BatchPropertyUpdateTest, AnEmptyBatchStillSendsBothNotices) {
    auto answer = Answer(new NLX_MessageCallbackBatchPropertyUpdate(&camera, false));
    answer->NotifyCallback(0, 100, NLX_STATUS_OK);
    nlx_test::DrainWorker();
    // No property notices stand between the opening 0 and the closing 1.
    EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(log.Contains(L" - Modifying 0 properties"));
}

TEST_F(BatchPropertyUpdateTest, TheRebootCallbackRebootsAfterTheWrite) {
    auto answer = Answer(new NLX_MessageCallbackRebootDevice(&camera, L"Pelco-D/P Protocol", 1000));
    // Attaching the callback must not be enough to reboot; a reboot posted that early would have
    // run by now.
    nlx_test::DrainWorker();
    EXPECT_FALSE(camera.IsRebooting());
    answer->NotifyCallback(0, 100, NLX_STATUS_OK);
    nlx_test::DrainWorker();
    EXPECT_TRUE(camera.IsRebooting());
    EXPECT_TRUE(log.Contains(L"rebooting in 1000 ms"));
}

}  // namespace
