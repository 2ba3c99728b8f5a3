#include "core/WorkerThread.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "SyncTestUtil.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

using nlx_test::CountingTask;
using nlx_test::Eventually;
using nlx_test::TaskCounters;

// Each test starts without a worker and leaves none behind.
class WorkerTest : public nlx_test::LogTest {
  protected:
    void SetUp() override { StopWorker(); }
    void TearDown() override { StopWorker(); }
    void StopWorker() {
        log.ExpectErrors();  // Shutdown of a worker that is not there traces 102
        NLX_WorkerThread::Shutdown();
        NLX_WorkerThread::Reopen();
        log.Strict();
    }
};

// Records the order in which tasks ran.
struct RunLog {
    std::mutex mutex;
    std::vector<int> order;
    std::thread::id thread;
    void Add(int id) {
        std::lock_guard<std::mutex> guard(mutex);
        order.push_back(id);
        thread = std::this_thread::get_id();
    }
    size_t Size() {
        std::lock_guard<std::mutex> guard(mutex);
        return order.size();
    }
};

class LoggingTask : public NLX_Task {
  public:
    LoggingTask(RunLog& log, int id) : m_log(log), m_id(id) {}
    NLX_Status Run() override {
        m_log.Add(m_id);
        return NLX_STATUS_OK;
    }

  private:
    RunLog& m_log;
    int m_id;
};

// Holds the worker until released.
class BlockingTask : public NLX_Task {
  public:
    explicit BlockingTask(NLX_Condition& running, NLX_Condition& release)
        : m_running(running), m_release(release) {}
    NLX_Status Run() override {
        m_running.Set();
        return m_release.Wait(10000);
    }

  private:
    NLX_Condition& m_running;
    NLX_Condition& m_release;
};

TEST_F(WorkerTest, RunsTasksFromSeveralThreadsInOrder) {
    RunLog runs;
    constexpr int kThreads = 4;
    constexpr int kEach = 250;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                EXPECT_EQ(NLX_WorkerThread::PostTask(new LoggingTask(runs, t * kEach + i)),
                          NLX_STATUS_OK);
            }
        });
    }
    for (std::thread& t : posters) t.join();
    ASSERT_TRUE(Eventually([&] { return runs.Size() == kThreads * kEach; }));
    std::vector<int> next(kThreads, 0);
    for (int id : runs.order) EXPECT_EQ(id % kEach, next[id / kEach]++);
    EXPECT_NE(runs.thread, std::this_thread::get_id());
    EXPECT_EQ(NLX_WorkerThread::Instance()->GetThread().GetName(), L"Worker");
    EXPECT_EQ(NLX_WorkerThread::Shutdown(), NLX_STATUS_OK);
}

TEST_F(WorkerTest, PostTaskFrontJumpsTheQueue) {
    RunLog runs;
    NLX_Condition running, release;
    ASSERT_EQ(NLX_WorkerThread::PostTask(new BlockingTask(running, release)), NLX_STATUS_OK);
    ASSERT_EQ(running.Wait(10000), NLX_STATUS_OK);
    NLX_WorkerThread::PostTask(new LoggingTask(runs, 1));
    NLX_WorkerThread::PostTask(new LoggingTask(runs, 2));
    NLX_WorkerThread::PostTaskFront(new LoggingTask(runs, 0));
    release.Set();
    ASSERT_TRUE(Eventually([&] { return runs.Size() == 3; }));
    EXPECT_EQ(runs.order, (std::vector<int>{0, 1, 2}));
}

// Throws from Run; records the status it was abandoned with.
class ThrowingTask : public NLX_Task {
  public:
    explicit ThrowingTask(std::promise<NLX_Status>& abandoned) : m_abandoned(abandoned) {}
    NLX_Status Run() override { throw std::bad_alloc(); }
    void Abandon(NLX_Status status) override { m_abandoned.set_value(status); }

  private:
    std::promise<NLX_Status>& m_abandoned;
};

TEST_F(WorkerTest, ATaskThatThrowsFailsWith101AndTheWorkerGoesOn) {
    log.ExpectErrors();
    RunLog runs;
    std::promise<NLX_Status> abandoned;
    ASSERT_EQ(NLX_WorkerThread::PostTask(new ThrowingTask(abandoned)), NLX_STATUS_OK);
    ASSERT_EQ(NLX_WorkerThread::PostTask(new LoggingTask(runs, 1)), NLX_STATUS_OK);
    EXPECT_EQ(abandoned.get_future().get(), NLX_STATUS_MALLOC_FAILED);
    ASSERT_TRUE(Eventually([&] { return runs.Size() == 1; }));
    EXPECT_TRUE(log.Contains(L"Worker task ended with an exception: std::bad_alloc"));
}

TEST_F(WorkerTest, ShutdownWithoutAWorkerAndPostsAfterShutdownAreRefused) {
    log.ExpectErrors();
    EXPECT_EQ(NLX_WorkerThread::Shutdown(), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    TaskCounters counters;
    EXPECT_EQ(NLX_WorkerThread::PostTask(new CountingTask(counters)), NLX_STATUS_SHUTTING_DOWN);
    EXPECT_EQ(NLX_WorkerThread::PostTaskFront(new CountingTask(counters)),
              NLX_STATUS_SHUTTING_DOWN);
    EXPECT_EQ(NLX_WorkerThread::Instance(), nullptr);  // no new worker that nobody stops
    EXPECT_EQ(counters.ran.load(), 0);
    EXPECT_EQ(counters.released.load(), 2);
    EXPECT_EQ(NLX_WorkerThread::PostTask(nullptr), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(WorkerTest, TasksStillQueuedAtShutdownAreReleasedUnrun) {
    NLX_Condition running, release;
    TaskCounters counters;
    ASSERT_EQ(NLX_WorkerThread::PostTask(new BlockingTask(running, release)), NLX_STATUS_OK);
    ASSERT_EQ(running.Wait(10000), NLX_STATUS_OK);
    for (int i = 0; i < 3; ++i) NLX_WorkerThread::PostTask(new CountingTask(counters));
    NLX_Thread& thread = NLX_WorkerThread::Instance()->GetThread();
    auto shutdown = std::async(std::launch::async, [] { return NLX_WorkerThread::Shutdown(); });
    ASSERT_TRUE(Eventually([&] { return thread.IsShutdownRequested(); }));
    release.Set();
    ASSERT_EQ(shutdown.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(shutdown.get(), NLX_STATUS_OK);
    EXPECT_EQ(counters.ran.load(), 0);
    EXPECT_EQ(counters.released.load(), 3);
}

TEST_F(WorkerTest, ForwarderMovesItsTaskToTheWorker) {
    TaskCounters counters;
    NLX_TaskPtr forwarder(new NLX_TaskWorkerThreadForwarder(new CountingTask(counters)));
    EXPECT_EQ(forwarder->Run(), NLX_STATUS_OK);
    forwarder.reset();
    ASSERT_TRUE(Eventually([&] { return counters.released.load() == 1; }));
    EXPECT_EQ(counters.ran.load(), 1);
}

TEST_F(WorkerTest, IdleWorkerWakesEveryFourSecondsAndShutdownWakesItAtOnce) {
    NLX_TestClock clock;
    NLX_Thread& thread = NLX_WorkerThread::Instance()->GetThread();
    ASSERT_TRUE(nlx_test::ClockWaitersReach(1));
    int32_t beats = thread.GetProgressCounter();
    clock.Advance(3999);
    ASSERT_TRUE(nlx_test::ClockWaitersReach(1));
    EXPECT_EQ(thread.GetProgressCounter(), beats);
    clock.Advance(1);
    EXPECT_TRUE(Eventually([&] { return thread.GetProgressCounter() == beats + 1; }));
    // The clock stands still: only the null task can end the idle wait.
    EXPECT_EQ(NLX_WorkerThread::Shutdown(), NLX_STATUS_OK);
}

// Ending the program (returning from main or calling exit) with a worker that
// is busy or about to wake: the worker must be stopped before the statics it
// and its tasks use are destroyed. Each child process ends through exit(); a
// use of something destroyed ends it through the sanitizers, so a clean exit
// status is what the test checks.
int ExitStatusOfChild(const std::function<void()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        body();
        std::exit(0);
    }
    if (pid < 0)
        return -1;
    int status = 0;
    if (!Eventually([&] { return waitpid(pid, &status, WNOHANG) == pid; },
                    std::chrono::seconds(30))) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return status;
}

// Posts a task that works until the worker is asked to stop, then does its
// last step, and returns once it runs: the task under way when the program
// ends.
void RunUntilStop(std::function<void()> work, std::function<void()> last) {
    class UntilStopTask : public NLX_Task {
      public:
        UntilStopTask(NLX_Condition& running, std::function<void()> work,
                      std::function<void()> last)
            : m_running(running), m_work(std::move(work)), m_last(std::move(last)) {}
        NLX_Status Run() override {
            NLX_Thread& thread = NLX_WorkerThread::Instance()->GetThread();
            m_running.Set();
            while (!thread.IsShutdownRequested()) m_work();
            if (m_last)
                m_last();
            return NLX_STATUS_OK;
        }

      private:
        NLX_Condition& m_running;
        std::function<void()> m_work;
        std::function<void()> m_last;
    };
    static NLX_Condition running;  // the task may still be inside Set when the wait returns
    NLX_WorkerThread::PostTask(new UntilStopTask(running, std::move(work), std::move(last)));
    running.Wait(10000);
}

TEST_F(WorkerTest, ProgramEndStopsTheWorkerBeforeWhatItUsesIsDestroyed) {
    struct Case {
        const char* name;
        void (*beforeExit)();
    };
    const Case cases[] = {
        {"idle worker", [] { nlx_test::DrainWorker(); }},
        // A call site first used by the task, so that its static is made late.
        {"task tracing", [] { RunUntilStop([] { NLX_TRACE(NLX_STATUS_TIME_OUT); }, nullptr); }},
        {"task posting a follow-up once asked to stop",
         [] {
             RunUntilStop([] { std::this_thread::yield(); },
                          [] { NLX_WorkerThread::PostTask(new NLX_TaskNull); });
         }},
        {"another thread posting all through the exit",
         [] {
             nlx_test::DrainWorker();
             std::thread([] {
                 for (;;) NLX_WorkerThread::PostTask(new NLX_TaskNull);
             }).detach();
         }},
    };
    log.ExpectErrors();  // the tracing task and refused posts
    constexpr int kRounds = 3;
    for (const Case& c : cases) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            const int status = ExitStatusOfChild(c.beforeExit);
            const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            EXPECT_TRUE(clean) << "wait status " << status;
            if (!clean)
                break;
        }
    }
}

}  // namespace
