#include "comms/MessageSequence.h"

#include <gtest/gtest.h>

#include "../core/SyncTestUtil.h"
#include "comms/MessageFactory.h"
#include "comms/MessageSimulator.h"
#include "support/FakeDevice.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Eventually;

class WorkerLogTest : public nlx_test::LogTest {
  protected:
    void TearDown() override {
        log.ExpectErrors();
        NLX_WorkerThread::Shutdown();
        NLX_WorkerThread::Reopen();
    }
};

// Two steps, each one simulator child; records the steps it ran.
class TwoStepSequence : public NLX_MessageSequence {
  public:
    explicit TwoStepSequence(std::vector<int>& trace, int tag) : m_trace(trace), m_tag(tag) {}
    NLX_Status RunStep() override {
        const int step = NextStep();
        m_trace.push_back(m_tag * 10 + step);
        if (step > 2)
            return HandleStepResult({nullptr, true, NLX_STATUS_OK});
        NLX_Message* child = nullptr;
        NLX_CreateDeviceMessage(GetDevice(), 37, child);
        return HandleStepResult({child, false, NLX_STATUS_OK});
    }

  private:
    std::vector<int>& m_trace;
    int m_tag;
};

TEST_F(WorkerLogTest, CompetingSequenceParksAndRestartsFromItsFirstStep) {
    nlx_test::FakeDevice device;
    std::vector<int> trace;  // touched on the worker only
    auto* first = new TwoStepSequence(trace, 1);
    auto* second = new TwoStepSequence(trace, 2);
    first->Initialize(&device, 900);
    second->Initialize(&device, 901);
    device.AddChild(first);
    device.AddChild(second);
    first->RunAsync(0);
    second->RunAsync(0);
    ASSERT_TRUE(Eventually([&] { return device.CompletionCount() == 2; }));
    EXPECT_EQ(trace, (std::vector<int>{11, 12, 13, 21, 22, 23}));
    EXPECT_TRUE(log.Contains(L"NLX_MessageSequence::Run is being held off"));
    EXPECT_TRUE(log.Contains(L"NLX_MessageSequence::Run is being restored"));
    EXPECT_EQ(device.params.GetCurrentToken(), 0);
    for (auto& c : device.Completions()) EXPECT_EQ(c.status, NLX_STATUS_OK);
}

TEST_F(WorkerLogTest, HeldOffMessagesRestartInTheirOrder) {
    nlx_test::FakeDevice device;
    int32_t token = 0;
    ASSERT_TRUE(device.params.BeginRequest(token));
    for (int id : {1, 2, 3}) {
        NLX_Message* m = nullptr;
        ASSERT_EQ(NLX_CreateDeviceMessage(&device, 16, m), NLX_STATUS_OK);
        m->SetMessageId(id);
        device.params.GetHeldOffList().PushBack(m);
        device.AddChild(m);
    }
    std::vector<int> trace;
    auto* seq = new TwoStepSequence(trace, 1);
    seq->Initialize(&device, 900);
    device.AddChild(seq);
    device.params.EndRequest(token);
    seq->RunAsync(0);
    ASSERT_TRUE(Eventually([&] { return device.CompletionCount() == 4; }));
    auto done = device.Completions();
    EXPECT_EQ(done[0].messageId, 900);
    EXPECT_EQ(done[1].messageId, 1);
    EXPECT_EQ(done[2].messageId, 2);
    EXPECT_EQ(done[3].messageId, 3);
}

// Zoom and pan/tilt reads that never settle, answered at once on the worker.
class MovingRead : public NLX_Message {
  public:
    NLX_Status Run() override {
        static int32_t n = 0;
        ++n;
        SetResponseUInt2(static_cast<uint32_t>(n * 100), 0);
        expected = GetResponsesExpected();
        return PostCompletion();
    }
    static inline std::atomic<int> expected{0};
};

NLX_Status CreateMovingRead(int32_t, NLX_Message*& out) {
    out = new MovingRead;
    return NLX_STATUS_OK;
}

TEST_F(WorkerLogTest, PositionWaitTimesOutOnTheTestClockAndStillSucceeds) {
    NLX_TestClock clock;
    NLX_RegisterMessageCreator(NLX_CREATE_COHU, &CreateMovingRead);
    nlx_test::FakeDevice device(NLX_PROTOCOL_COHU);
    NLX_Message* wait = nullptr;
    ASSERT_EQ(NLX_CreateMessageSequencePositionWaitComplete(113, wait), NLX_STATUS_OK);
    wait->Initialize(&device, 113);
    const uint32_t triples[] = {2, 310, 1000, 0, 310, 500, 1, 310, 0};
    wait->SetRequestArgsUInt(9, triples);
    device.AddChild(wait);
    log.ExpectErrors();
    wait->RunAsync(0);
    // Each pause of a poll waits on the test clock; advance it once per poll.
    auto checks = [&] { return log.EntriesOfType(NLX_LOG_MSG_SEQ).size(); };
    for (int i = 0; i < 400 && device.CompletionCount() == 0; ++i) {
        if (!Eventually([&] { return NLX_ClockWaiterCount() > 0 || device.CompletionCount() > 0; }))
            break;
        const size_t before = checks();
        clock.Advance(100);
        Eventually([&] { return checks() > before || device.CompletionCount() > 0; });
    }
    ASSERT_EQ(device.CompletionCount(), 1u);
    EXPECT_EQ(device.Completions()[0].status, NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Cohu - Timeout waiting for zoom to complete"));
    EXPECT_TRUE(log.Contains(L"Cohu - Timeout waiting for pan/tilt complete"));
    EXPECT_TRUE(log.Contains(L"PositionWaitComplete step 7. --- Success"));
    NLX_RegisterMessageCreator(NLX_CREATE_COHU, nullptr);
}

TEST_F(WorkerLogTest, PositionWaitRejectsAxisTen) {
    nlx_test::FakeDevice device;
    NLX_Message* wait = nullptr;
    NLX_CreateMessageSequencePositionWaitComplete(113, wait);
    wait->Initialize(&device, 113, 3, 10, 310, 0);
    device.AddChild(wait);
    log.ExpectErrors();
    wait->RunAsync(0);
    ASSERT_TRUE(Eventually([&] { return device.CompletionCount() == 1; }));
    EXPECT_EQ(device.Completions()[0].status, NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(device.params.GetCurrentToken(), 0);
}

}  // namespace
