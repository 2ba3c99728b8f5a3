/*
 * Runs message sequences on the worker thread against a fake device and checks which of them may
 * use it when. A sequence holds the device through a token in its parameters; a competing one is
 * held off and started again when the holder ends. The position-wait tests use a device that
 * stores each pause as a task, so the test thread decides when time passes. Results are read from
 * the completions the device records.
 */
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
    // Steps count from 1. The first two hand over a child to run; step 3 has none and reports the
    // end, so a full run traces three entries, 11, 12 and 13 for tag 1.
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
    // Both are queued before the first runs: posted from here, the first
    // could finish before the second is posted.
    nlx_test::TaskCounters posted;
    NLX_WorkerThread::PostTask(new nlx_test::CountingTask(posted, NLX_STATUS_OK, [&] {
        first->RunAsync(0);
        second->RunAsync(0);
    }));
    ASSERT_TRUE(Eventually([&] { return device.CompletionCount() == 2; }));
    // Nothing of the second shows before 13, so it was parked before running a step and not
    // halfway.
    EXPECT_EQ(trace, (std::vector<int>{11, 12, 13, 21, 22, 23}));
    EXPECT_TRUE(log.Contains(L"NLX_MessageSequence::Run is being held off"));
    EXPECT_TRUE(log.Contains(L"NLX_MessageSequence::Run is being restored"));
    EXPECT_EQ(device.params.GetCurrentToken(), 0);
    for (auto& c : device.Completions()) EXPECT_EQ(c.status, NLX_STATUS_OK);
}

TEST_F(WorkerLogTest, HeldOffMessagesRestartInTheirOrder) {
    nlx_test::FakeDevice device;
    int32_t token = 0;
    // The test takes the token itself while it parks three messages by hand. It must give it back
    // before seq runs, or seq would be held off too. The three restart when seq ends, hence 900
    // comes first.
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
        // Shared by all reads, so the values go 100, 200, 300 and two polls in a row can't agree.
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

// Holds each timed task, as a delay queue would, until the test runs it.
class TimedDevice : public nlx_test::FakeDevice {
  public:
    using FakeDevice::FakeDevice;
    ~TimedDevice() override {
        for (NLX_Task* task : m_timed) task->Release();
    }
    NLX_Status QueueTask(NLX_Task* task, uintptr_t, uint32_t delayMs) override {
        std::lock_guard<std::mutex> hold(m_timedLock);
        // Entry i of one list belongs to entry i of the other, so both change together under the
        // lock.
        m_timed.push_back(task);
        m_delays.push_back(delayMs);
        return NLX_STATUS_OK;
    }
    size_t TimedCount() {
        std::lock_guard<std::mutex> hold(m_timedLock);
        return m_timed.size();
    }
    // Advances the clock by the first task's delay and runs it.
    void RunFirstTimed(NLX_TestClock& clock) {
        // At least one task must be held. The lock is let go before Run, since a task that queues
        // its next pause through QueueTask would otherwise deadlock on the same mutex. The clock
        // moves first so that the task finds its delay over.
        NLX_Task* task = nullptr;
        uint32_t delay = 0;
        {
            std::lock_guard<std::mutex> hold(m_timedLock);
            task = m_timed.front();
            delay = m_delays.front();
            m_timed.erase(m_timed.begin());
            m_delays.erase(m_delays.begin());
        }
        clock.Advance(delay);
        task->Run();
        task->Release();
    }

  private:
    std::mutex m_timedLock;
    std::vector<NLX_Task*> m_timed;
    std::vector<uint32_t> m_delays;
};

class PositionWaitTest : public WorkerLogTest {
  protected:
    void SetUp() override { NLX_RegisterMessageCreator(NLX_CREATE_COHU, &CreateMovingRead); }
    void TearDown() override {
        NLX_RegisterMessageCreator(NLX_CREATE_COHU, nullptr);
        WorkerLogTest::TearDown();
    }
    // A zoom, pan and tilt wait that never settles.
    NLX_Message* StartWait() {
        NLX_Message* wait = nullptr;
        EXPECT_EQ(NLX_CreateMessageSequencePositionWaitComplete(113, wait), NLX_STATUS_OK);
        wait->Initialize(&device, 113);
        // Three triples, each starting with its axis, make up the nine arguments.
        const uint32_t triples[] = {2, 310, 1000, 0, 310, 500, 1, 310, 0};
        wait->SetRequestArgsUInt(9, triples);
        device.AddChild(wait);
        wait->RunAsync(0);
        return wait;
    }

    NLX_TestClock clock;
    TimedDevice device{NLX_PROTOCOL_COHU};
};

TEST_F(PositionWaitTest, TimesOutOnTheTestClockAndStillSucceeds) {
    log.ExpectErrors();
    StartWait();
    // Each poll's pause is a timed task of the device: run them in turn.
    for (int i = 0; i < 400 && device.CompletionCount() == 0; ++i) {
        if (!Eventually([&] { return device.TimedCount() > 0 || device.CompletionCount() > 0; }))
            break;
        // Eventually may also have returned because the wait completed; the list can then be
        // empty, with no task to run.
        if (device.TimedCount() > 0)
            device.RunFirstTimed(clock);
    }
    ASSERT_EQ(device.CompletionCount(), 1u);
    // Running out of time isn't an error for this sequence: both timeouts are logged and it still
    // ends with success.
    EXPECT_EQ(device.Completions()[0].status, NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Cohu - Timeout waiting for zoom to complete"));
    EXPECT_TRUE(log.Contains(L"Cohu - Timeout waiting for pan/tilt complete"));
    EXPECT_TRUE(log.Contains(L"PositionWaitComplete step 7. --- Success"));
}

// The pause holds no thread: the worker runs other work meanwhile, and a
// cancel of the wait ends it at once, before its pause is due.
TEST_F(PositionWaitTest, APauseLeavesTheWorkerFreeAndACancelEndsIt) {
    log.ExpectErrors();
    NLX_Message* wait = StartWait();
    // Once a task is held the wait is in its pause, so another task that runs now proves the
    // worker isn't blocked.
    ASSERT_TRUE(Eventually([&] { return device.TimedCount() > 0; }));
    nlx_test::TaskCounters other;
    NLX_WorkerThread::PostTask(new nlx_test::CountingTask(other));
    EXPECT_TRUE(Eventually([&] { return other.ran.load() == 1; }));
    EXPECT_EQ(device.CompletionCount(), 0u);
    wait->Cancel();
    ASSERT_TRUE(Eventually([&] { return device.CompletionCount() == 1; }));
    EXPECT_EQ(device.Completions()[0].status, NLX_STATUS_ABORT);
    // The task outlives the wait it belongs to. Running it late must not complete the wait a
    // second time.
    device.RunFirstTimed(clock);  // the pause's own end finds it gone
    EXPECT_EQ(device.CompletionCount(), 1u);
    EXPECT_EQ(device.params.GetCurrentToken(), 0);
}

TEST_F(WorkerLogTest, PositionWaitRejectsAxisTen) {
    nlx_test::FakeDevice device;
    NLX_Message* wait = nullptr;
    NLX_CreateMessageSequencePositionWaitComplete(113, wait);
    // The last three values are one triple with axis 10. The error arrives as a completion from
    // the worker, and the token must be free again, or later sequences would stay held off.
    wait->Initialize(&device, 113, 3, 10, 310, 0);
    device.AddChild(wait);
    log.ExpectErrors();
    wait->RunAsync(0);
    ASSERT_TRUE(Eventually([&] { return device.CompletionCount() == 1; }));
    EXPECT_EQ(device.Completions()[0].status, NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(device.params.GetCurrentToken(), 0);
}

}  // namespace
