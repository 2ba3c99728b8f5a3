#include "core/Lock.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "SyncTestUtil.h"

namespace {

using nlx_test::ClockWaitersReach;
using nlx_test::Eventually;

TEST(Lock, TokensNestAndOnlyTheMatchingTokenLeaves) {
    NLX_Lock lock;
    int outer = 0;
    int inner = 0;
    lock.Enter(outer);
    lock.Enter(inner);
    EXPECT_EQ(outer, 1);
    EXPECT_EQ(inner, 2);
    lock.Leave(outer);  // not the current depth: nothing is left
    EXPECT_EQ(lock.GetDepth(), 2);

    // Another thread neither enters nor can leave a lock it does not own.
    std::atomic<bool> entered{false};
    std::thread other([&] {
        lock.Leave(2);
        int token = 0;
        lock.Enter(token);
        entered = true;
        lock.Leave(token);
    });
    EXPECT_EQ(lock.GetDepth(), 2);
    EXPECT_FALSE(entered.load());
    lock.Leave(inner);
    EXPECT_EQ(lock.GetDepth(), 1);
    EXPECT_FALSE(entered.load());  // the outer level still holds it
    lock.Leave(outer);
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(lock.GetDepth(), 0);
}

TEST(Lock, ExcludesOtherThreads) {
    NLX_Lock lock;
    int counter = 0;
    auto work = [&] {
        for (int i = 0; i < 5000; ++i) {
            NLX_LockObject hold(lock);
            NLX_LockObject again(lock);  // re-entrant
            ++counter;
        }
    };
    std::thread a(work), b(work), c(work);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(counter, 15000);
}

TEST(Condition, ManualResetAndCrossThreadSet) {
    NLX_Condition condition;
    EXPECT_EQ(condition.Wait(0), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(condition.Set(), NLX_STATUS_OK);
    EXPECT_EQ(condition.Wait(0), NLX_STATUS_OK);
    EXPECT_EQ(condition.Wait(0), NLX_STATUS_OK);  // stays set
    EXPECT_EQ(condition.Reset(), NLX_STATUS_OK);
    EXPECT_EQ(condition.Wait(0), NLX_STATUS_TIME_OUT);

    auto waited = std::async(std::launch::async, [&] { return condition.Wait(NLX_INFINITE); });
    condition.Set();
    ASSERT_EQ(waited.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(waited.get(), NLX_STATUS_OK);
}

TEST(Semaphore, CountsMaximumAndInvalidShape) {
    NLX_Semaphore runLock(1, 1);
    EXPECT_EQ(runLock.Wait(0), NLX_STATUS_OK);
    EXPECT_EQ(runLock.Wait(0), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(runLock.Release(1), NLX_STATUS_OK);
    EXPECT_EQ(runLock.Release(1), NLX_STATUS_INTERNAL_ERROR);  // above the maximum
    EXPECT_EQ(runLock.GetCount(), 1);

    NLX_Semaphore items(0, 0x7FFFFFFF);
    EXPECT_EQ(items.Release(3), NLX_STATUS_OK);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(items.Wait(0), NLX_STATUS_OK);
    EXPECT_EQ(items.Wait(0), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(items.Release(0), NLX_STATUS_INTERNAL_ERROR);

    NLX_Semaphore broken(2, 1);
    EXPECT_EQ(broken.Wait(0), NLX_STATUS_INTERNAL_ERROR);
    EXPECT_EQ(broken.Release(1), NLX_STATUS_INTERNAL_ERROR);
}

TEST(Semaphore, ReleaseFromAnotherThreadWakesWaiters) {
    NLX_Semaphore items(0, 0x7FFFFFFF);
    std::atomic<int> taken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            if (items.Wait(10000) == NLX_STATUS_OK)
                taken++;
        });
    }
    EXPECT_EQ(items.Release(4), NLX_STATUS_OK);
    for (std::thread& t : waiters) t.join();
    EXPECT_EQ(taken.load(), 4);
}

// The wait for a count leaves the count to the taker; an interrupt ends a
// wait on the test clock that no count would end, and one given while nobody
// waits ends only the next wait.
TEST(Semaphore, WaitUntilAvailableLeavesTheCountAndEndsOnInterrupt) {
    NLX_TestClock clock;
    NLX_Semaphore items(0, 0x7FFFFFFF);
    EXPECT_FALSE(items.WaitUntilAvailable(0));
    ASSERT_EQ(items.Release(1), NLX_STATUS_OK);
    EXPECT_TRUE(items.WaitUntilAvailable(30000));
    EXPECT_EQ(items.GetCount(), 1);
    EXPECT_EQ(items.Wait(0), NLX_STATUS_OK);

    auto waited = std::async(std::launch::async, [&] { return items.WaitUntilAvailable(30000); });
    ASSERT_TRUE(ClockWaitersReach(1));
    items.Interrupt();
    ASSERT_EQ(waited.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(waited.get());

    items.Interrupt();
    EXPECT_TRUE(items.WaitUntilAvailable(0));
    EXPECT_FALSE(items.WaitUntilAvailable(0));
    EXPECT_EQ(items.GetCount(), 0);
}

// The real-time wait is for a grace a manual clock must not hold: it ends
// after real time with the clock standing still, and at once for a count
// or an interrupt.
TEST(Semaphore, RealTimeWaitEndsWithoutTheTestClock) {
    NLX_TestClock clock;
    NLX_Semaphore items(0, 0x7FFFFFFF);
    EXPECT_FALSE(items.WaitUntilAvailableRealTime(20));
    items.Interrupt();
    EXPECT_TRUE(items.WaitUntilAvailableRealTime(30000));
    auto waited =
        std::async(std::launch::async, [&] { return items.WaitUntilAvailableRealTime(30000); });
    ASSERT_EQ(items.Release(1), NLX_STATUS_OK);
    ASSERT_EQ(waited.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(waited.get());
    EXPECT_EQ(items.GetCount(), 1);
}

// Timed waits on a test clock end when the clock passes the deadline, not
// after real time, and not before.
// A waiter that owns the semaphore deletes it as soon as it took its count,
// while the releasing thread may still be in its wake-up (ASan sees a use
// after the delete).
TEST(Semaphore, AWaiterMayDestroyItOnceItTookTheCount) {
    // A sleeping wait, and a polling one that takes the count without the
    // mutex.
    for (const int wait : {NLX_INFINITE, 0}) {
        for (int i = 0; i < 500; ++i) {
            auto* semaphore = new NLX_Semaphore(0, 1);
            std::thread waiter([semaphore, wait] {
                while (semaphore->Wait(wait) != NLX_STATUS_OK) std::this_thread::yield();
                delete semaphore;
            });
            EXPECT_EQ(semaphore->Release(1), NLX_STATUS_OK);
            waiter.join();
        }
    }
}

// Two threads hand a count back and forth, each sleeping on its own
// semaphore: a release that misses a waiter about to sleep hangs the test.
TEST(Semaphore, HandingACountBackAndForthLosesNoWakeUp) {
    constexpr int kRounds = 20000;
    NLX_Semaphore ping(0, 1);
    NLX_Semaphore pong(0, 1);
    std::thread other([&] {
        for (int i = 0; i < kRounds; ++i) {
            ASSERT_EQ(ping.Wait(NLX_INFINITE), NLX_STATUS_OK);
            ASSERT_EQ(pong.Release(1), NLX_STATUS_OK);
        }
    });
    for (int i = 0; i < kRounds; ++i) {
        ASSERT_EQ(ping.Release(1), NLX_STATUS_OK);
        ASSERT_EQ(pong.Wait(NLX_INFINITE), NLX_STATUS_OK);
    }
    other.join();
    EXPECT_EQ(ping.GetCount(), 0);
    EXPECT_EQ(pong.GetCount(), 0);
}

TEST(TimedWait, EndsWhenTheTestClockPassesTheDeadline) {
    NLX_TestClock clock;
    NLX_Condition condition;
    NLX_Semaphore semaphore(0, 1);
    auto conditionWait = std::async(std::launch::async, [&] { return condition.Wait(30000); });
    auto semaphoreWait = std::async(std::launch::async, [&] { return semaphore.Wait(30000); });
    ASSERT_TRUE(ClockWaitersReach(2));
    clock.Advance(29999);
    EXPECT_EQ(conditionWait.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(semaphoreWait.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    ASSERT_TRUE(ClockWaitersReach(2));
    EXPECT_EQ(NLX_ClockPendingWaiterCount(), 2);
    EXPECT_EQ(NLX_ClockPendingWaiterCount(std::this_thread::get_id()), 0);
    clock.Advance(1);
    // past their deadline at once, woken or not
    EXPECT_EQ(NLX_ClockPendingWaiterCount(), 0);
    ASSERT_EQ(conditionWait.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_EQ(semaphoreWait.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(conditionWait.get(), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(semaphoreWait.get(), NLX_STATUS_TIME_OUT);
    EXPECT_TRUE(Eventually([] { return NLX_ClockWaiterCount() == 0; }));
}

TEST(TimedWait, SignalStillEndsAWaitOnTheTestClock) {
    NLX_TestClock clock;
    NLX_Condition condition;
    auto waited = std::async(std::launch::async, [&] { return condition.Wait(30000); });
    ASSERT_TRUE(ClockWaitersReach(1));
    condition.Set();
    ASSERT_EQ(waited.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(waited.get(), NLX_STATUS_OK);
}

}  // namespace
