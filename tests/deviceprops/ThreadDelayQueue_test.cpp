#include "deviceprops/ThreadDelayQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Clock.h"
#include "support/LogCapture.h"

namespace {

// The ids of the tasks that ran, in order, and those released.
struct Record {
    std::mutex lock;
    std::vector<int> ran;
    std::vector<int> released;
    std::vector<int> Ran() {
        std::lock_guard<std::mutex> hold(lock);
        return ran;
    }
    std::vector<int> Released() {
        std::lock_guard<std::mutex> hold(lock);
        return released;
    }
};

class RecordTask : public NLX_Task {
  public:
    RecordTask(Record& record, int id) : m_record(record), m_id(id) {}
    NLX_Status Run() override {
        std::lock_guard<std::mutex> hold(m_record.lock);
        m_record.ran.push_back(m_id);
        return 0;
    }
    void Release() override {
        {
            std::lock_guard<std::mutex> hold(m_record.lock);
            m_record.released.push_back(m_id);
        }
        delete this;
    }

  private:
    Record& m_record;
    int m_id;
};

bool WaitUntil(const std::function<bool()>& ready) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

struct IdleState {
    NLX_ThreadDelayQueue* queue = nullptr;
    bool stop = true;
    int calls = 0;
};

void OnIdle(void* argument) {
    auto* state = static_cast<IdleState*>(argument);
    ++state->calls;
    bool stopped = false;
    if (state->stop)
        state->queue->StopIfIdle(stopped);
}

class ThreadDelayQueueTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        idle.queue = &queue;
        Settle([&] { ASSERT_EQ(queue.Start(), 0); });
    }
    void TearDown() override {
        queue.SetRequestToStop();
        EXPECT_EQ(queue.WaitForExit(NLX_INFINITE), 0);
    }
    // Runs the action, then waits until the thread woke, took over what came
    // in and waits again on the clock.
    void Settle(const std::function<void()>& action) {
        const int32_t before = queue.GetProgressCounter();
        action();
        ASSERT_TRUE(WaitUntil([&] {
            return queue.GetProgressCounter() != before && queue.GetIncomingCount() == 0 &&
                   NLX_ClockWaiterCount() == 1;
        }));
    }
    void Advance(uint64_t ms) {
        Settle([&] { clock.Advance(ms); });
    }
    RecordTask* Task(int id) { return new RecordTask(record, id); }

    NLX_TestClock clock;
    Record record;
    IdleState idle;
    NLX_ThreadDelayQueue queue{L"Camera Delay Queue", 0, OnIdle, &idle};
};

TEST_F(ThreadDelayQueueTest, RunsInDueOrderAcrossTheTickWrap) {
    // 50 ms before the 32-bit millisecond tick wraps
    Advance(0x100000000ull - NLX_ClockTicks() - 50);
    ASSERT_EQ(NLX_ClockTicks(), 0xFFFFFFCEu);
    Settle([&] { queue.AddTask(Task(3), 0, 100); });  // due after the wrap
    Settle([&] { queue.AddTask(Task(1), 0, 20); });   // before it
    Settle([&] { queue.AddTask(Task(2), 0, 70); });
    Settle([&] { queue.AddTask(Task(4), 0, 100); });  // same due time: behind 3
    Advance(30);
    EXPECT_EQ(record.Ran(), (std::vector<int>{1}));
    clock.Advance(39);  // short of the next due time: the thread sleeps on
    EXPECT_EQ(record.Ran(), (std::vector<int>{1}));
    Advance(1);
    EXPECT_EQ(record.Ran(), (std::vector<int>{1, 2}));
    Advance(30);
    EXPECT_EQ(record.Ran(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(record.Released(), (std::vector<int>{1, 2, 3, 4}));

    // a delay of 0 runs on the next pass, after what was due earlier
    Settle([&] { queue.AddTask(Task(5), 0, 10); });
    clock.Advance(10);
    Settle([&] { queue.AddTask(Task(6), 0, 0); });
    EXPECT_EQ(record.Ran(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(ThreadDelayQueueTest, RescheduleAndRemove) {
    int keyA = 0;
    int keyB = 0;
    const auto a = reinterpret_cast<uintptr_t>(&keyA);
    const auto b = reinterpret_cast<uintptr_t>(&keyB);
    Settle([&] { queue.AddTask(Task(1), a, 1000); });
    Settle([&] { queue.AddTask(Task(2), b, 1000); });
    Settle([&] { EXPECT_EQ(queue.Reschedule(a, 100), 0); });  // earlier: the thread wakes
    Advance(100);
    EXPECT_EQ(record.Ran(), (std::vector<int>{1}));
    EXPECT_EQ(queue.Reschedule(b, 3000), 0);  // later: no wake needed
    Advance(900);
    EXPECT_TRUE(record.Ran().size() == 1);
    Advance(2100);
    EXPECT_EQ(record.Ran(), (std::vector<int>{1, 2}));

    log.ExpectErrors();
    EXPECT_EQ(queue.Reschedule(a, 10), NLX_STATUS_NOT_FOUND);
    EXPECT_EQ(queue.RemoveTaskByKey(a), NLX_STATUS_NOT_FOUND);
    Settle([&] { queue.AddTask(Task(3), a, 500); });
    RecordTask* kept = Task(4);
    Settle([&] { queue.AddTask(kept, b, 500); });
    EXPECT_EQ(queue.RemoveTaskByKey(a), 0);
    EXPECT_EQ(queue.RemoveTask(kept), 0);
    EXPECT_EQ(queue.RemoveTask(kept), NLX_STATUS_NOT_FOUND);
    EXPECT_EQ(record.Released(), (std::vector<int>{1, 2, 3}));  // 4 stays the caller's
    kept->Release();
    EXPECT_EQ(queue.AddTaskWithEvent(Task(5), -1, 0, 0), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(record.Released(), (std::vector<int>{1, 2, 3, 4, 5}));
    clock.Advance(1000);
    EXPECT_EQ(record.Ran(), (std::vector<int>{1, 2}));
}

// A key whose task has run already is no fault: a script stopped as it
// yields, or a gain change stopped with none under way, removes what may be
// gone, and logs no Error or Abort line for it.
TEST_F(ThreadDelayQueueTest, RemovingAKeyThatIsGoneIsAnAnswer) {
    const uintptr_t key = 7;
    Settle([&] { queue.AddTask(Task(1), key, 100); });
    Advance(100);
    ASSERT_EQ(record.Ran(), (std::vector<int>{1}));
    EXPECT_EQ(queue.RemoveTaskByKey(key), NLX_STATUS_NOT_FOUND);
}

TEST_F(ThreadDelayQueueTest, EventRunsTheTaskEarly) {
    NLX_SelectEvent early;
    NLX_SelectEvent never;
    ASSERT_EQ(early.Create(), 0);
    ASSERT_EQ(never.Create(), 0);
    Settle([&] { queue.AddTaskWithEvent(Task(1), early.GetHandle(), 0, 60000); });
    Settle([&] { queue.AddTaskWithEvent(Task(2), never.GetHandle(), 0, 300); });
    Settle([&] { early.Signal(); });
    EXPECT_EQ(record.Ran(), (std::vector<int>{1}));
    EXPECT_TRUE(log.Contains(L"with signalled event handle"));
    Advance(300);
    EXPECT_EQ(record.Ran(), (std::vector<int>{1, 2}));
}

TEST_F(ThreadDelayQueueTest, StopsItselfAfterTwelveIdleWaits) {
    bool stopped = true;
    Settle([&] { queue.AddTask(Task(1), 0, 100000); });
    queue.StopIfIdle(stopped);
    EXPECT_FALSE(stopped);  // a task is waiting
    queue.RemoveTaskByKey(0);

    idle.stop = false;
    for (int i = 0; i < 12; ++i) Advance(5000);
    EXPECT_EQ(idle.calls, 1);
    EXPECT_TRUE(log.Contains(L"Delay queue idle cancelled"));

    idle.stop = true;
    for (int i = 0; i < 11; ++i) Advance(5000);
    EXPECT_EQ(idle.calls, 1);
    clock.Advance(5000);
    ASSERT_TRUE(WaitUntil([&] { return queue.HasExited(); }));
    EXPECT_EQ(idle.calls, 2);
    EXPECT_TRUE(log.Contains(L"Delay queue idle timeout"));
    EXPECT_TRUE(log.Contains(L"Camera Delay Queue - Thread 0x"));
}

TEST_F(ThreadDelayQueueTest, UnrunTasksAreReleasedAtExit) {
    Settle([&] { queue.AddTask(Task(1), 0, 10000); });  // taken over: ready queue
    queue.SetRequestToStop();
    ASSERT_TRUE(WaitUntil([&] { return queue.HasExited(); }));
    queue.AddTask(Task(2), 0, 10);  // nobody takes it over now
    queue.ClearQueues();
    EXPECT_TRUE(record.Ran().empty());
    EXPECT_EQ(record.Released(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(log.Contains(L"Camera Delay Queue - SetRequestToStop task 0x"));
    EXPECT_TRUE(log.Contains(L"from ready queue"));
    EXPECT_TRUE(log.Contains(L"from queue"));
}

// Destroying a queue whose thread is inside a task waits for the task and the
// thread; the queue's members outlive both.
TEST(ThreadDelayQueueLifetime, DestroyedWhileATaskRuns) {
    nlx_test::LogCapture capture;
    Record record;
    NLX_Condition running, release;
    class BlockingTask : public RecordTask {
      public:
        BlockingTask(Record& record, NLX_Condition& running, NLX_Condition& release)
            : RecordTask(record, 1), m_running(running), m_release(release) {}
        NLX_Status Run() override {
            m_running.Set();
            m_release.Wait(NLX_INFINITE);
            return RecordTask::Run();
        }

      private:
        NLX_Condition& m_running;
        NLX_Condition& m_release;
    };
    auto queue = std::make_unique<NLX_ThreadDelayQueue>(L"Camera Delay Queue", 0, nullptr, nullptr);
    ASSERT_EQ(queue->Start(), 0);
    queue->AddTask(new BlockingTask(record, running, release), 0, 0);
    queue->AddTask(new RecordTask(record, 2), 0, 60000);
    ASSERT_EQ(running.Wait(NLX_INFINITE), 0);
    std::thread destroyer([&] { queue.reset(); });
    ASSERT_TRUE(WaitUntil([&] { return capture.Contains(L"SetRequestToStop task"); }));
    release.Set();
    destroyer.join();
    EXPECT_EQ(record.Ran(), (std::vector<int>{1}));
    EXPECT_EQ(record.Released(), (std::vector<int>{1, 2}));
}

// A clock that parks every other thread at each reading while armed, so that
// the test can look at the queue between the delay thread's steps.
class SteppingClock : public NLX_TestClock {
  public:
    uint64_t MonotonicMicroseconds() override {
        if (std::this_thread::get_id() != m_test && m_armed.load()) {
            std::unique_lock<std::mutex> hold(m_lock);
            m_parked = true;
            m_changed.notify_all();
            m_changed.wait(hold, [&] { return !m_parked; });
        }
        return NLX_TestClock::MonotonicMicroseconds();
    }
    void Arm() { m_armed = true; }
    bool WaitParked() {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, std::chrono::seconds(20), [&] { return m_parked; });
    }
    void Step() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_parked = false;
        m_changed.notify_all();
    }
    void Disarm() {
        m_armed = false;
        Step();
    }

  private:
    const std::thread::id m_test = std::this_thread::get_id();
    std::atomic<bool> m_armed{false};
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_parked = false;
};

// While the thread looks at an entry that is not yet due, the entry stays
// where Reschedule and RemoveTaskByKey find it.
TEST(ThreadDelayQueueLifetime, EntryNotYetDueStaysFindable) {
    nlx_test::LogCapture capture;
    SteppingClock clock;
    Record record;
    int keyed = 0;
    const auto key = reinterpret_cast<uintptr_t>(&keyed);
    NLX_ThreadDelayQueue queue(L"Camera Delay Queue", 0, nullptr, nullptr);
    ASSERT_EQ(queue.Start(), 0);
    queue.AddTask(new RecordTask(record, 1), key, 60000);
    ASSERT_TRUE(
        WaitUntil([&] { return queue.GetReadyCount() == 1 && NLX_ClockWaiterCount() == 1; }));

    clock.Arm();
    queue.AddTask(new RecordTask(record, 2), 0, 0);  // wakes the thread: it runs 2, looks at 1
    int steps = 0;
    for (;; ++steps) {
        ASSERT_TRUE(clock.WaitParked()) << "step " << steps;
        EXPECT_EQ(queue.Reschedule(key, 60000), 0) << "step " << steps;
        // Parked in its wait again: the pass is over.
        if (NLX_ClockWaiterCount() == 1)
            break;
        clock.Step();
    }
    clock.Disarm();
    EXPECT_GT(steps, 0);
    EXPECT_EQ(record.Ran(), (std::vector<int>{2}));
    EXPECT_EQ(queue.RemoveTaskByKey(key), 0);
    EXPECT_EQ(record.Released(), (std::vector<int>{2, 1}));
}

}  // namespace

// An entry added and then removed or moved at once is found whatever the
// thread is doing with it meanwhile (taking it over from the incoming
// queue, looking at the ready queue's front).
TEST_F(ThreadDelayQueueTest, KeyedCallsFindAnEntryTheThreadIsMoving) {
    int keyed = 0;
    const auto key = reinterpret_cast<uintptr_t>(&keyed);
    int missed = 0;
    for (int i = 0; i < 3000; ++i) {
        queue.AddTask(Task(i), key, 60000);
        if (i % 2 == 1 && queue.Reschedule(key, 60000) != NLX_STATUS_OK)
            ++missed;
        if (queue.RemoveTaskByKey(key) != NLX_STATUS_OK)
            ++missed;
    }
    EXPECT_EQ(missed, 0);
    EXPECT_TRUE(record.Ran().empty());
    EXPECT_EQ(record.Released().size(), 3000u);
}
