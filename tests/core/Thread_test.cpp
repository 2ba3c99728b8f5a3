/*
 * Drives a thread object through start, nested pauses, shutdown, exit and restart, and checks the
 * status codes and log entries on the way. Most tests run LoopThread, whose body announces itself,
 * then beats, parks on a pause and sleeps in short waits until a shutdown is requested. The tests
 * wait for the body to reach a known state before they go on, which keeps the checks independent
 * of scheduling. Where a body must be kept away from its loop, a condition holds it there and has
 * to be set before the thread can exit. Further tests cover the wake-up event, the health
 * registry, a thread held as a member and waits on a test clock.
 */
#include "core/Thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <memory>
#include <vector>

#include "SyncTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Eventually;

// A transport-like loop: beats, honours pauses and sleeps until asked to stop.
class LoopThread : public NLX_Thread {
  public:
    explicit LoopThread(std::wstring name = L"TestThread") : NLX_Thread(std::move(name)) {}
    // The stop belongs in this destructor and not in the base one: Run uses the members below, and
    // they are gone by the time the base destructor runs.
    ~LoopThread() override { Stop(); }
    NLX_Status Run() override {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        // Stored before SignalStarted, so a test that has returned from WaitUntilStarted can read
        // the string without a race.
        kernelName = name;
        SignalStarted();
        // Keeps the body between started and its first CheckPause, so a test can make requests
        // that the body has not yet noticed.
        if (holdBeforePause)
            holdBeforePause->Wait(10000);
        while (!IsShutdownRequested()) {
            Heartbeat();
            CheckPause();
            // Ends early on a shutdown request; otherwise the loop comes round about every 5 ms to
            // beat and look for a pause.
            WaitForShutdownRequest(CapWaitTimeout(5));
        }
        leftLoop = true;
        return NLX_STATUS_OK;
    }

    std::string kernelName;
    // Not owned. Has to be set before Start, since the body reads it without a lock, and has to
    // outlive the body's wait.
    NLX_Condition* holdBeforePause = nullptr;
    std::atomic<bool> leftLoop{false};
};

class ThreadTest : public nlx_test::LogTest {};

TEST_F(ThreadTest, BaseRunIsNotImplemented) {
    log.ExpectErrors();
    NLX_Thread thread(L"TestThread");
    ASSERT_EQ(thread.Start(), NLX_STATUS_OK);
    ASSERT_EQ(thread.WaitForExit(10000), NLX_STATUS_OK);
    // The exit status carries what Run returned, while the exit code turns a failure into -1 and,
    // as the next test shows, success into 0.
    EXPECT_EQ(thread.GetExitStatus(), NLX_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(thread.GetExitCode(), -1);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_TRUE(log.Contains(L"NLX_STATUS_NOT_IMPLEMENTED"));
}

TEST_F(ThreadTest, CallbackGetsItsDataAndTheObjectStartsAgainAfterExit) {
    struct Data {
        std::atomic<int> calls{0};
    } data;
    NLX_Thread thread(L"TestThread");
    auto body = [](void* p) -> NLX_Status {
        static_cast<Data*>(p)->calls++;
        return NLX_STATUS_OK;
    };
    // The second round reuses the same object, which is allowed because WaitForExit has already
    // seen the first run end.
    for (int run = 1; run <= 2; ++run) {
        ASSERT_EQ(thread.Start(body, &data), NLX_STATUS_OK);
        ASSERT_EQ(thread.WaitForExit(10000), NLX_STATUS_OK);
        EXPECT_EQ(data.calls.load(), run);
        EXPECT_EQ(thread.GetExitCode(), 0);
    }
}

TEST_F(ThreadTest, NestedPauseResumeAndStop) {
    LoopThread thread;
    ASSERT_EQ(thread.Start(), NLX_STATUS_OK);
    ASSERT_EQ(thread.WaitUntilStarted(10000), NLX_STATUS_OK);
    EXPECT_TRUE(thread.IsRunning());

    // Two pauses need two resumes: the count goes 2, 1, 0, and at 1 the thread has to stay parked.
    ASSERT_EQ(thread.RequestPause(true), NLX_STATUS_OK);
    ASSERT_EQ(thread.RequestPause(true), NLX_STATUS_OK);
    ASSERT_EQ(thread.WaitUntilPaused(10000), NLX_STATUS_OK);
    ASSERT_EQ(thread.RequestPause(false), NLX_STATUS_OK);
    EXPECT_EQ(thread.GetPauseCount(), 1);
    // A parked body does not beat, so this value stands still and a larger one later proves that
    // the loop is running again.
    int32_t parkedAt = thread.GetProgressCounter();
    EXPECT_EQ(thread.WaitUntilPaused(0), NLX_STATUS_OK);  // still parked

    ASSERT_EQ(thread.RequestPause(false), NLX_STATUS_OK);
    EXPECT_TRUE(Eventually([&] { return thread.GetProgressCounter() > parkedAt; }));

    // Parked again, then stopped: the shutdown unpauses it.
    ASSERT_EQ(thread.RequestPause(true), NLX_STATUS_OK);
    ASSERT_EQ(thread.WaitUntilPaused(10000), NLX_STATUS_OK);
    ASSERT_EQ(thread.RequestShutdown(true), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(
        NLX_Format(L"Thread \"TestThread\" - Unpausing thread 0x%08X due to shutdown request",
                   static_cast<NLX_Thread*>(&thread))));
    ASSERT_EQ(thread.WaitForExit(10000), NLX_STATUS_OK);
    // Set after the loop, so the body ended by seeing the request and not while parked.
    EXPECT_TRUE(thread.leftLoop.load());
    EXPECT_EQ(thread.GetPauseCount(), 0);
}

TEST_F(ThreadTest, ShutdownCancelsAPauseNotYetReachedWithoutTheLogEntry) {
    NLX_Condition hold;
    LoopThread thread;
    thread.holdBeforePause = &hold;
    ASSERT_EQ(thread.Start(), NLX_STATUS_OK);
    ASSERT_EQ(thread.WaitUntilStarted(10000), NLX_STATUS_OK);
    // The body is still held, so this pause is counted but nobody is parked on it. The shutdown
    // then drops the count to 0 with no thread to unpause, hence no log entry.
    ASSERT_EQ(thread.RequestPause(true), NLX_STATUS_OK);
    ASSERT_EQ(thread.RequestShutdown(true), NLX_STATUS_OK);
    EXPECT_EQ(thread.GetPauseCount(), 0);
    EXPECT_FALSE(log.Contains(L"Unpausing"));
    // Without this the body would sit in its 10 s wait, as long as the time-out of the exit wait
    // below.
    hold.Set();
    ASSERT_EQ(thread.WaitForExit(10000), NLX_STATUS_OK);
}

TEST_F(ThreadTest, PauseRequestsRefused) {
    log.ExpectErrors();
    LoopThread thread;
    ASSERT_EQ(thread.RequestPause(false), NLX_STATUS_INVALID_CALL);  // no pause in force
    EXPECT_EQ(thread.GetPauseCount(), 0);
    // The thread was never started; the request is remembered all the same, refuses a new pause,
    // and can be withdrawn with false.
    thread.RequestShutdown(true);
    EXPECT_EQ(thread.RequestPause(true), NLX_STATUS_INVALID_CALL);
    EXPECT_TRUE(log.Contains(
        L"Thread 'TestThread' - Ignoring pause request (1) to due to pending shutdown request"));
    EXPECT_EQ(thread.GetPauseCount(), 0);
    EXPECT_EQ(thread.RequestShutdown(false), NLX_STATUS_OK);
    EXPECT_FALSE(thread.IsShutdownRequested());
}

TEST_F(ThreadTest, WakeupEventIsSignalledByRequests) {
    log.ExpectErrors();
    LoopThread thread;
    ASSERT_EQ(thread.CreateWakeupEvent(), NLX_STATUS_OK);
    EXPECT_EQ(thread.CreateWakeupEvent(), NLX_STATUS_INVALID_CALL);
    EXPECT_TRUE(log.Contains(NLX_Format(L"Thread 'TestThread' %p already has a wake up event",
                                        static_cast<NLX_Thread*>(&thread))));
    thread.RequestPause(true);
    thread.RequestPause(false);
    thread.RequestShutdown(true);
    NLX_SelectEventList list;
    int wakeups = 0;
    // Each successful wait takes one signal, so the loop counts them: pause, resume and shutdown
    // give 3, not one merged wake-up.
    for (;;) {
        list.Reset();
        list.AddHandle(thread.GetWakeupEvent().GetHandle(), 1);
        if (list.Wait({0, 0}) != NLX_STATUS_OK)
            break;
        ++wakeups;
    }
    EXPECT_EQ(wakeups, 3);
}

TEST(Thread, CapWaitTimeout) {
    NLX_Thread thread(L"TestThread");
    EXPECT_TRUE(thread.IsMonitored());
    // A monitored thread has long waits shortened, 30000 to 7500, while 6000 is under the cap and
    // passes unchanged. Without monitoring there is no cap.
    EXPECT_EQ(thread.CapWaitTimeout(6000), 6000);
    EXPECT_EQ(thread.CapWaitTimeout(30000), 7500);
    thread.SetMonitored(false);
    EXPECT_EQ(thread.CapWaitTimeout(30000), 30000);
}

TEST_F(ThreadTest, LongNamesAreCutOnlyForTheKernel) {
    const std::wstring name = L"TransportSerial-ttyUSB0-\u00e9";
    LoopThread thread(name);
    ASSERT_EQ(thread.Start(), NLX_STATUS_OK);
    ASSERT_EQ(thread.WaitUntilStarted(10000), NLX_STATUS_OK);
    EXPECT_EQ(thread.GetName(), name);
    // Linux allows 16 bytes for a thread name with its terminator, so 15 characters remain. In the
    // second check below, 14 letters plus a two-byte UTF-8 character would make 16 bytes, so that
    // character is dropped whole.
    EXPECT_EQ(thread.kernelName, "TransportSerial");
    // A character is never split.
    EXPECT_EQ(NLX_Thread::KernelName(L"abcdefghijklmn\u00e9"), "abcdefghijklmn");
    EXPECT_EQ(NLX_Thread::KernelName(L"Worker"), "Worker");
}

TEST_F(ThreadTest, ExitTimeOutIsLoggedAndTheThreadStaysUsable) {
    log.ExpectErrors();
    NLX_Condition hold;
    LoopThread thread;
    thread.holdBeforePause = &hold;
    ASSERT_EQ(thread.Start(), NLX_STATUS_OK);
    EXPECT_EQ(thread.Start(), NLX_STATUS_INVALID_CALL);  // still running
    thread.RequestShutdown(true);
    // The body is held on the condition, so a zero time-out is certain to expire. The failed wait
    // leaves the thread joinable, and the later wait succeeds.
    EXPECT_EQ(thread.WaitForExit(0), NLX_STATUS_TIME_OUT);
    EXPECT_TRUE(log.Contains(L"Thread \"TestThread\" - Timeout while waiting for thread to exit"));
    hold.Set();
    EXPECT_EQ(thread.WaitForExit(10000), NLX_STATUS_OK);
}

// The body of a thread held by composition, using its owner's members.
struct Owner {
    std::vector<int> beats;  // touched by the body until it returns
    NLX_Thread thread{L"TestThread"};
    NLX_Condition inBody;
    // Runs on the thread with the owner as its argument, so the owner has to stay alive until this
    // returns.
    static NLX_Status Main(void* p) {
        auto* self = static_cast<Owner*>(p);
        self->thread.SignalStarted();
        while (!self->thread.IsShutdownRequested()) {
            self->beats.assign(64, 1);
            self->inBody.Set();
            self->thread.WaitForShutdownRequest(1);
        }
        // Differs from the value written in the loop, so finding 64 twos after Stop proves that
        // the body ran to its end.
        self->beats.assign(64, 2);
        return NLX_STATUS_OK;
    }
};

TEST_F(ThreadTest, StopWaitsForTheBodyAndIsIdempotent) {
    NLX_Thread never(L"TestThread");
    EXPECT_EQ(never.Stop(), NLX_STATUS_OK);  // never started

    Owner owner;
    ASSERT_EQ(owner.thread.Start(&Owner::Main, &owner), NLX_STATUS_OK);
    ASSERT_EQ(owner.inBody.Wait(10000), NLX_STATUS_OK);
    EXPECT_EQ(owner.thread.Stop(), NLX_STATUS_OK);
    EXPECT_TRUE(owner.thread.HasExited());
    EXPECT_EQ(owner.beats, std::vector<int>(64, 2)) << "the body has returned";
    EXPECT_EQ(owner.thread.Stop(), NLX_STATUS_OK);
}

#ifdef NLX_CHECKED_BUILD
// An owner that lets its thread outlive it is a fault that test builds stop
// at (other builds log it and wait).
TEST(ThreadDeathTest, DestroyingARunningThreadIsRefused) {
    // Runs the death test in a freshly started process instead of a plain fork, which matters
    // because the statement starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto owner = std::make_unique<Owner>();
            owner->thread.Start(&Owner::Main, owner.get());
            owner->inBody.Wait(10000);
            owner.reset();
        },
        "Thread \"TestThread\" - Destroyed while running");
}
#endif

TEST_F(ThreadTest, HealthRegistryRecordsRunningMonitoredThreads) {
    log.ExpectErrors();
    NLX_ThreadHealth registry;
    // Installed before the thread starts, because the running thread is expected to enter itself.
    // It is removed again before the local registry goes out of scope.
    NLX_ThreadHealth::Install(&registry);
    {
        LoopThread thread;
        ASSERT_EQ(thread.Start(), NLX_STATUS_OK);
        ASSERT_EQ(thread.WaitUntilStarted(10000), NLX_STATUS_OK);
        ASSERT_EQ(registry.GetEntries().size(), 1u);
        EXPECT_EQ(registry.GetEntries()[0].thread, &thread);
        EXPECT_EQ(registry.Register(&thread), NLX_STATUS_INVALID_CALL);
        EXPECT_TRUE(log.Contains(L"ThreadHealth - Thread 'TestThread' is already registered"));
        EXPECT_EQ(registry.Register(nullptr), NLX_STATUS_INVALID_PARAMETER);
        thread.RequestShutdown(true);
        ASSERT_EQ(thread.WaitForExit(10000), NLX_STATUS_OK);
        // The exit has already taken the entry out, which is why the explicit Unregister below is
        // refused.
        EXPECT_TRUE(registry.GetEntries().empty());
        EXPECT_EQ(registry.Unregister(&thread), NLX_STATUS_INVALID_CALL);
        EXPECT_TRUE(log.Contains(L"ThreadHealth - Thread 'TestThread' is not registered"));
    }
    NLX_ThreadHealth::Install(nullptr);
}

TEST_F(ThreadTest, WaitsRunOnTheTestClock) {
    NLX_TestClock clock;
    LoopThread thread;
    thread.SetMonitored(false);
    ASSERT_EQ(thread.Start(), NLX_STATUS_OK);
    ASSERT_EQ(thread.WaitUntilStarted(NLX_INFINITE), NLX_STATUS_OK);
    // The body's 5 ms waits end only when the clock moves.
    ASSERT_TRUE(nlx_test::ClockWaitersReach(1));
    // The body is now inside its wait on a clock that stands still, so the counter cannot move
    // until the clock is advanced.
    int32_t beats = thread.GetProgressCounter();
    clock.Advance(5);
    EXPECT_TRUE(Eventually([&] { return thread.GetProgressCounter() > beats; }));
    thread.RequestShutdown(true);
    // The clock is not moved again, so the request itself has to wake the body from its 5 ms wait.
    EXPECT_EQ(thread.WaitForExit(NLX_INFINITE), NLX_STATUS_OK);
}

}  // namespace
