// Runs scripts in slices on the worker thread, with waits on the delay queue
// and the test clock, as the camera's script task drives them.

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/SyncTestUtil.h"
#include "core/Task.h"
#include "core/WorkerThread.h"
#include "deviceprops/ThreadDelayQueue.h"
#include "script/DeviceScript.h"
#include "script/ScriptTestSupport.h"
#include "support/LogCapture.h"
#include "support/TestSourceDir.h"

namespace {

std::wstring Fixture(const char* name) {
    std::wstring path;
    for (const char* p = NLX_TEST_SOURCE_DIR; *p; ++p) path.push_back(*p);
    path += L"/fixtures/";
    for (; *name; ++name) path.push_back(*name);
    return path;
}

// A small driver: compile and check, then one slice per task; a slice that
// asked to wait schedules the next on the delay queue, handed back to the
// worker when due.
class ScriptRun {
  public:
    ScriptRun(NLX_DeviceScript& script, NLX_DeviceScriptContext& context,
              NLX_ThreadDelayQueue& queue)
        : m_script(script), m_context(context), m_queue(queue) {}

    void Start() { NLX_WorkerThread::PostTask(new StepTask(*this, true)); }

    // A waiting run is finished at once; a running slice sees the stop.
    void Stop() {
        m_context.GetStopCondition().Set();
        if (m_queue.RemoveTaskByKey(Key()) == NLX_STATUS_OK)
            Finish(NLX_STATUS_ABORT);
    }

    bool IsFinished() { return m_context.GetDoneCondition().Wait(0) == NLX_STATUS_OK; }
    NLX_Status Result() const { return m_result.load(); }
    int Slices() const { return m_slices.load(); }
    int Scheduled() const { return m_scheduled.load(); }
    std::vector<uint32_t> Waits() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_waits;
    }

  private:
    class StepTask : public NLX_Task {
      public:
        StepTask(ScriptRun& run, bool first) : m_run(run), m_first(first) {}
        NLX_Status Run() override {
            if (m_first)
                m_run.Begin();
            else
                m_run.Step();
            return NLX_STATUS_OK;
        }

      private:
        ScriptRun& m_run;
        bool m_first;
    };

    uintptr_t Key() const { return reinterpret_cast<uintptr_t>(this); }

    void Begin() {
        m_context.SetRunning();
        NLX_Status status = m_script.CompileFile(m_script.GetSourceName());
        if (status == NLX_STATUS_OK)
            status = m_script.Check(m_context);
        if (status != NLX_STATUS_OK)
            return Finish(status);
        Step();
    }

    void Step() {
        ++m_slices;
        NLX_Status status = m_script.Execute(m_context);
        if (status != NLX_STATUS_OK || !m_context.IsWaitRequested() || m_context.IsStopRequested())
            return Finish(status);
        const uint32_t wait = m_context.GetWaitMilliseconds();
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_waits.push_back(wait);
        }
        m_queue.AddTask(new NLX_TaskWorkerThreadForwarder(new StepTask(*this, false)), Key(), wait);
        ++m_scheduled;
    }

    void Finish(NLX_Status status) {
        m_result = status;
        m_context.SetFinished();
    }

    NLX_DeviceScript& m_script;
    NLX_DeviceScriptContext& m_context;
    NLX_ThreadDelayQueue& m_queue;
    std::atomic<NLX_Status> m_result{-1};
    std::atomic<int> m_slices{0};
    std::atomic<int> m_scheduled{0};
    std::mutex m_lock;
    std::vector<uint32_t> m_waits;
};

class ScriptRunTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        ASSERT_EQ(queue.Start(), NLX_STATUS_OK);
        script.SetErrorHandler(&handler);
        context.RegisterBuiltIns();
        context.AddFunction(std::make_unique<nlx_test::WaitFunction>());
    }
    void TearDown() override {
        log.ExpectErrors();
        NLX_WorkerThread::Shutdown();
        NLX_WorkerThread::Reopen();
    }
    // Until the slice has scheduled its resume and both the worker and the
    // delay queue wait on the clock.
    bool WaitUntilScheduled(int count) {
        return nlx_test::Eventually([&] {
            return run.Scheduled() >= count && queue.GetIncomingCount() == 0 &&
                   NLX_ClockWaiterCount() >= 2;
        });
    }
    bool WaitUntilFinished() {
        return nlx_test::Eventually([&] { return run.IsFinished(); });
    }
    int32_t Integer(const wchar_t* name) { return context.FindVariable(name)->GetValue().integer; }

    NLX_TestClock clock;
    NLX_ThreadDelayQueue queue{L"Camera Delay Queue", 0, nullptr, nullptr};
    NLX_DeviceScriptErrorHandlerLog handler;
    NLX_DeviceScript script;
    NLX_DeviceScriptContext context;
    ScriptRun run{script, context, queue};
};

TEST_F(ScriptRunTest, ALoopThatNeverWaitsRunsInSlicesUntilStopped) {
    log.ExpectErrors();  // the stop is traced
    // tick() stops the run at its 150th call, in the fifth slice.
    std::atomic<int> calls{0};
    nlx_test::TestFunction* tick = nlx_test::AddTestFunction(context, L"tick", [&](auto&) {
        if (++calls == 150)
            context.GetStopCondition().Set();
    });
    script.SetSourceName(Fixture("runaway.txt"));
    run.Start();
    for (int slice = 1; slice <= 4; ++slice) {
        ASSERT_TRUE(WaitUntilScheduled(slice));
        // 100 statements a slice over jz, tick(), jump.
        EXPECT_EQ(tick->calls, (100 * slice + 1) / 3) << slice;
        EXPECT_EQ(run.Slices(), slice);
        clock.Advance(1);
    }
    ASSERT_TRUE(WaitUntilFinished());
    EXPECT_EQ(run.Result(), NLX_STATUS_ABORT);
    EXPECT_EQ(tick->calls, 150);  // polled after every statement
    EXPECT_EQ(run.Slices(), 5);
    EXPECT_EQ(run.Waits(), (std::vector<uint32_t>{1, 1, 1, 1}));
}

TEST_F(ScriptRunTest, AWaitAsTheLastStatementResumesIntoAnEmptySlice) {
    script.SetSourceName(Fixture("wait_last.txt"));
    run.Start();
    ASSERT_TRUE(WaitUntilScheduled(1));
    EXPECT_EQ(run.Waits(), (std::vector<uint32_t>{500}));
    EXPECT_EQ(context.GetResumeIndex(), script.GetStatements().size());
    EXPECT_EQ(Integer(L"n"), 1);
    clock.Advance(499);
    ASSERT_TRUE(WaitUntilScheduled(1));
    EXPECT_EQ(run.Slices(), 1);
    clock.Advance(1);
    ASSERT_TRUE(WaitUntilFinished());
    EXPECT_EQ(run.Result(), NLX_STATUS_OK);
    EXPECT_EQ(run.Slices(), 2);
    EXPECT_FALSE(context.IsWaitRequested());
}

TEST_F(ScriptRunTest, StoppingAWaitingScriptFinishesItWithoutAnotherSlice) {
    script.SetSourceName(Fixture("wait_middle.txt"));
    run.Start();
    ASSERT_TRUE(WaitUntilScheduled(1));
    EXPECT_EQ(context.GetResumeIndex(), 2u);
    run.Stop();
    EXPECT_TRUE(run.IsFinished());
    EXPECT_EQ(run.Result(), NLX_STATUS_ABORT);
    clock.Advance(1000);
    ASSERT_TRUE(nlx_test::Eventually([] { return NLX_ClockWaiterCount() >= 2; }));
    EXPECT_EQ(run.Slices(), 1);
    EXPECT_EQ(Integer(L"n"), 0);
}

TEST_F(ScriptRunTest, AScriptThatFailsItsCheckNeverRuns) {
    log.ExpectErrors();
    script.SetSourceName(Fixture("duplicate_set.txt"));
    run.Start();
    ASSERT_TRUE(WaitUntilFinished());
    EXPECT_EQ(run.Result(), NLX_STATUS_SCRIPT_BUILD_ERROR);
    EXPECT_EQ(run.Slices(), 0);
    EXPECT_TRUE(log.Contains(L"(4): error 5: Variable 'k' already declared"));
}

}  // namespace
