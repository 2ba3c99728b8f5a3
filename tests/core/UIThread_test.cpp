/*
 * Drives the process-wide UI-thread object with the test's own thread standing in for the UI
 * thread. A task posted on that thread runs inside the call; one posted from another thread is
 * queued, and a wake-up in the event loop later runs it. Counters of runs and releases follow a
 * task through running, purging, shutdown and refusal. As the tests share one singleton, each has
 * to leave it shut down for the next.
 */
#include "core/UIThread.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "SyncTestUtil.h"
#include "core/EventLoop.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::CountingTask;
using nlx_test::TaskCounters;

// The test's thread plays the user-interface thread through the event loop.
class UIThreadTest : public nlx_test::LogTest {
  protected:
    void TearDown() override {
        // The singleton outlives the test, so a test cut short by a failed assertion would
        // otherwise make the next Initialize return NLX_STATUS_INVALID_CALL.
        if (NLX_UIThread::Instance().IsUIThread())
            NLX_UIThread::Instance().Shutdown();
    }
    NLX_EventLoop loop;
    NLX_UIThread& ui = NLX_UIThread::Instance();
};

TEST_F(UIThreadTest, PostsBeforeInitializeAreReleasedUnrun) {
    TaskCounters counters;
    // PostTask takes ownership even when it fails: the task is already released, so the caller
    // must not delete it.
    EXPECT_EQ(ui.PostTask(new CountingTask(counters)), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(counters.ran.load(), 0);
    EXPECT_EQ(counters.released.load(), 1);
    EXPECT_FALSE(ui.IsUIThread());
}

TEST_F(UIThreadTest, InitializeAndShutdownOnceEach) {
    log.ExpectErrors();
    ASSERT_EQ(ui.Initialize(), NLX_STATUS_OK);
    EXPECT_TRUE(ui.IsUIThread());
    EXPECT_EQ(ui.Initialize(), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(ui.Shutdown(), NLX_STATUS_OK);
    EXPECT_EQ(ui.Shutdown(), NLX_STATUS_INVALID_CALL);
    // Initialize belongs to the user-interface thread.
    std::async(std::launch::async, [&] {
        EXPECT_EQ(ui.Initialize(), NLX_STATUS_INVALID_CALL);
    }).get();
    EXPECT_FALSE(ui.IsUIThread());
}

TEST_F(UIThreadTest, OnTheUIThreadATaskRunsInsidePostTask) {
    ASSERT_EQ(ui.Initialize(), NLX_STATUS_OK);
    TaskCounters counters;
    // The status returned here is the task's own result, which is why a failing one is used.
    EXPECT_EQ(ui.PostTask(new CountingTask(counters, NLX_STATUS_INVALID_DATA)),
              NLX_STATUS_INVALID_DATA);
    EXPECT_EQ(counters.ran.load(), 1);
    EXPECT_EQ(counters.released.load(), 1);
    // Zero shows that no wake-up was posted for a task that ran directly.
    EXPECT_EQ(loop.RunPending(), 0);
}

TEST_F(UIThreadTest, FromAnotherThreadTasksAreQueuedAndRunInOrderOnTheUIThread) {
    ASSERT_EQ(ui.Initialize(), NLX_STATUS_OK);
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    TaskCounters counters;
    std::thread poster([&] {
        EXPECT_FALSE(ui.IsUIThread());
        // Each task copies i, because it runs long after its loop step has ended; the vectors are
        // held by reference and must outlive the queue.
        for (int i = 0; i < 100; ++i) {
            EXPECT_EQ(
                ui.PostTask(new CountingTask(counters, NLX_STATUS_OK,
                                             [&, i] {
                                                 std::lock_guard<std::mutex> guard(mutex);
                                                 order.push_back(i);
                                                 threads.push_back(std::this_thread::get_id());
                                             })),
                NLX_STATUS_OK);
        }
    });
    poster.join();
    EXPECT_EQ(counters.ran.load(), 0);  // nothing runs until the loop does
    // Waiting for releases rather than runs means the tasks are finished with before the vectors
    // are read.
    ASSERT_EQ(loop.RunUntil([&] { return counters.released.load() == 100; }, 10000), NLX_STATUS_OK);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
    for (std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(UIThreadTest, PurgeReleasesQueuedTasksUnrunOnlyOnTheUIThread) {
    log.ExpectErrors();
    EXPECT_EQ(ui.PurgeTasks(), NLX_STATUS_OK);  // not initialised
    ASSERT_EQ(ui.Initialize(), NLX_STATUS_OK);
    TaskCounters counters;
    std::vector<NLX_Task*> tasks;
    std::async(std::launch::async, [&] {
        for (int i = 0; i < 2; ++i) {
            tasks.push_back(new CountingTask(counters));
            ui.PostTask(tasks.back());
        }
        // A refused purge leaves the queue as it was, so both tasks are still counted below.
        EXPECT_EQ(ui.PurgeTasks(), NLX_STATUS_INVALID_CALL);
    }).get();
    EXPECT_EQ(ui.GetQueuedCount(), 2u);
    EXPECT_EQ(ui.PurgeTasks(), NLX_STATUS_OK);
    EXPECT_EQ(counters.ran.load(), 0);
    EXPECT_EQ(counters.released.load(), 2);
    auto dev = log.EntriesOfType(NLX_LOG_DEV);
    ASSERT_EQ(dev.size(), 2u);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(dev[i].text, NLX_Format(L"UIThread - Purging task 0x%08X", tasks[i]));
    // Purging empties the task queue but not the event loop, so two wake-ups still run and must
    // cope with an empty queue.
    EXPECT_EQ(loop.RunPending(), 2);  // the posted wake-ups find nothing left
    EXPECT_EQ(counters.ran.load(), 0);
}

TEST_F(UIThreadTest, ShutdownReleasesQueuedTasksUnrun) {
    ASSERT_EQ(ui.Initialize(), NLX_STATUS_OK);
    TaskCounters counters;
    std::async(std::launch::async, [&] { ui.PostTask(new CountingTask(counters)); }).get();
    EXPECT_EQ(ui.Shutdown(), NLX_STATUS_OK);
    EXPECT_EQ(counters.released.load(), 1);
    // The wake-up outlives Shutdown as well, and must not reach the released task.
    loop.RunPending();
    EXPECT_EQ(counters.ran.load(), 0);
}

// Refuses every wake-up, so PostTask has to take the task back out of the queue and release it.
class RefusingServices : public NLX_EventLoop {
  public:
    bool PostToUIThread(std::function<void()>) override { return false; }
};

TEST(UIThread, ATaskThatCannotBeQueuedIsReleased) {
    nlx_test::LogCapture log;
    RefusingServices services;
    NLX_UIThread& ui = NLX_UIThread::Instance();
    ASSERT_EQ(ui.Initialize(), NLX_STATUS_OK);
    TaskCounters counters;
    std::async(std::launch::async, [&] {
        EXPECT_EQ(ui.PostTask(new CountingTask(counters)), NLX_STATUS_INTERNAL_ERROR);
    }).get();
    EXPECT_EQ(counters.released.load(), 1);
    EXPECT_EQ(ui.GetQueuedCount(), 0u);
    // There is no fixture TearDown here, so the test must shut the singleton down itself.
    EXPECT_EQ(ui.Shutdown(), NLX_STATUS_OK);
}

TEST(EventLoop, RunEndsOnQuitOrTimeOut) {
    NLX_EventLoop loop;
    EXPECT_TRUE(loop.IsUIThread());
    EXPECT_EQ(NLX_GetUIServices(), &loop);
    std::thread quitter([&] { loop.PostToUIThread([&] { loop.Quit(); }); });
    EXPECT_EQ(loop.Run(NLX_INFINITE), NLX_STATUS_OK);
    quitter.join();
    // The earlier Quit does not carry over; if it did, this would return NLX_STATUS_OK.
    EXPECT_EQ(loop.Run(0), NLX_STATUS_TIME_OUT);

    NLX_TestClock clock;
    auto run = std::async(std::launch::async, [&] { return loop.Run(5000); });
    // The loop must already be waiting on the test clock; advancing sooner could put its deadline
    // at 10000, which nothing would reach.
    ASSERT_TRUE(nlx_test::ClockWaitersReach(1));
    clock.Advance(5000);
    ASSERT_EQ(run.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(run.get(), NLX_STATUS_TIME_OUT);
}

}  // namespace
