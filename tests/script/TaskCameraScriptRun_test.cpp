// Camera scripts run by the worker against a camera: their states, log
// lines, waits on the camera's delay queue (test clock) and stops.

#include "script/TaskCameraScriptRun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "camera/CameraTestSupport.h"
#include "core/Clock.h"
#include "core/SyncTestUtil.h"
#include "core/WorkerThread.h"
#include "script/DeviceScript.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/WorkerDrain.h"

namespace {

class ScriptStates : public nlx_test::RecordingCameraCallback {
  public:
    void OnScriptState(NLX_Camera*, NLX_DeviceScript*, int32_t state) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_states.push_back(state);
    }
    std::vector<int32_t> States() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_states;
    }

  private:
    mutable std::mutex m_lock;
    std::vector<int32_t> m_states;
};

class CameraScriptRunTest : public nlx_test::LogTest {
  protected:
    CameraScriptRunTest() : camera(static_cast<NLX_eMessageProtocol>(0)) {
        camera.ClearFeatures();
        // The settings walk stays busy: what a script writes stays pending.
        EXPECT_EQ(camera.GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
        camera.SetCallback(&states);
    }
    ~CameraScriptRunTest() override {
        log.ExpectErrors();  // no run left to stop
        camera.StopScript(10000);
        nlx_test::DrainWorker();
        camera.SetCallback(nullptr);
        camera.GetSettingSemaphore().Release(1);
    }
    std::wstring Write(const std::string& name, const std::string& text) {
        const std::string path = folder / name;
        std::ofstream(path) << text;
        return std::wstring(path.begin(), path.end());
    }
    NLX_Status Start(NLX_DeviceScript& script, const std::wstring& path) {
        script.SetSourceName(path);
        return NLX_TaskCameraScriptRun::Start(
            camera, script, std::make_unique<NLX_DeviceScriptContextCameraScript>());
    }
    bool StatesAre(const std::vector<int32_t>& expected) {
        return nlx_test::Eventually([&] { return states.States() == expected; });
    }
    // Moves the clock on until the script has resumed.
    bool AdvanceUntilStates(const std::vector<int32_t>& expected) {
        return nlx_test::Eventually([&] {
            if (states.States() == expected)
                return true;
            clock.Advance(50);
            return false;
        });
    }

    NLX_TestClock clock;
    nlx_test::TempFolder folder;
    NLX_DeviceScript script;  // outlives the runs the camera keeps
    NLX_DeviceScript next;
    ScriptStates states;
    NLX_CameraQuillarbor camera;
};

TEST_F(CameraScriptRunTest, AScriptThatWaitsYieldsAndResumes) {
    camera.GetCameraParameters()->GetAxis(0).position = 4321;
    const std::wstring path = Write("burnin.txt", "pan = 9000 wait(1000) set p = pan log(p)");
    ASSERT_EQ(Start(script, path), NLX_STATUS_OK);
    ASSERT_TRUE(StatesAre({2, 1}));
    EXPECT_TRUE(log.Contains(L"- Running script '" + path + L"'"));
    EXPECT_TRUE(log.Contains(L"- Yielding script '" + path + L"' for 1000 ms"));
    EXPECT_EQ(camera.GetCameraParameters()->GetAxis(0).commandValue.load(), 9000);
    EXPECT_FALSE(log.Contains(L"4321"));
    ASSERT_TRUE(AdvanceUntilStates({2, 1, 2, 0}));
    EXPECT_TRUE(log.Contains(L"- Resuming script '" + path + L"'"));
    EXPECT_TRUE(log.Contains(L"4321"));
    for (const auto& entry : log.Entries())
        if (entry.text.find(L"script '") != std::wstring::npos) {
            EXPECT_EQ(entry.type, NLX_LOG_DEV) << nlx_test::Narrow(entry.text);
        }
    // The camera takes the next script.
    ASSERT_EQ(Start(next, Write("next.txt", "set x = 1")), NLX_STATUS_OK);
    EXPECT_TRUE(StatesAre({2, 1, 2, 0, 2, 0}));
}

// Two devices run one file; the file changes and starts again on the first
// while the second waits: the second goes on in the program it started.
TEST_F(CameraScriptRunTest, EachRunKeepsTheProgramItStartedWith) {
    NLX_CameraQuillarbor other(static_cast<NLX_eMessageProtocol>(0));
    other.ClearFeatures();
    auto yields = [&] {
        int count = 0;
        for (const auto& entry : log.Entries())
            count += entry.text.find(L"- Yielding script") != std::wstring::npos;
        return count;
    };
    const std::wstring path = Write("shared.txt", "wait(1000) log('old program')");
    script.SetSourceName(path);
    ASSERT_EQ(NLX_TaskCameraScriptRun::Start(
                  other, script, std::make_unique<NLX_DeviceScriptContextCameraScript>()),
              NLX_STATUS_OK);
    ASSERT_EQ(Start(script, path), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::Eventually([&] { return yields() == 2; }));
    ASSERT_EQ(camera.StopScript(10000), NLX_STATUS_OK);
    Write("shared.txt", "log('new 1') log('new 2') wait(1000) log('new program')");
    ASSERT_EQ(Start(script, path), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::Eventually([&] { return yields() == 3; }));
    ASSERT_TRUE(nlx_test::Eventually([&] {
        if (log.Contains(L"old program") && log.Contains(L"new program"))
            return true;
        clock.Advance(50);
        return false;
    }));
    int newTwo = 0;
    for (const auto& entry : log.Entries()) newTwo += entry.text == L"new 2";
    EXPECT_EQ(newTwo, 1);
    log.ExpectErrors();  // the other run is over
    other.StopScript(10000);
    nlx_test::DrainWorker();
}

// A stand-in for a prompt of the user interface: the first call posts the
// prompt (for the test to answer) and yields on it; the call made again on
// resume gives the answer.
class PromptFunction : public NLX_DeviceScriptFunction {
  public:
    PromptFunction() : NLX_DeviceScriptFunction(L"prompt") {
        SetResultType(NLX_SCRIPT_TYPE_INTEGER);
    }
    NLX_Status Execute(NLX_DeviceScriptContext& context,
                       const std::vector<NLX_DeviceScriptPrimaryExpression>&,
                       NLX_DeviceScriptPrimaryExpression& result) override {
        NLX_DeviceScriptPrimaryExpression answer;
        if (context.TakeEventAnswer(answer)) {
            result.integer = answer.integer;
            return NLX_STATUS_OK;
        }
        auto wait = std::make_shared<NLX_DeviceScriptEventWait>();
        if (wait->Create() != NLX_STATUS_OK)
            return NLX_STATUS_OPERATION_FAILED;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_posted = wait;
        }
        return context.RequestEventWait(std::move(wait));
    }
    std::shared_ptr<NLX_DeviceScriptEventWait> Posted() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_posted;
    }

  private:
    std::mutex m_lock;
    std::shared_ptr<NLX_DeviceScriptEventWait> m_posted;
};

// An open prompt holds only its own run: another device's script runs its
// slices meanwhile, the answer resumes the run, and a stop ends the wait at
// once.
TEST_F(CameraScriptRunTest, AnOpenPromptStallsOnlyItsOwnRun) {
    NLX_CameraQuillarbor other(static_cast<NLX_eMessageProtocol>(0));
    other.ClearFeatures();
    // The run owns the function: the test uses it only while the run waits.
    auto StartPrompt = [&](PromptFunction*& prompt) {
        auto context = std::make_unique<NLX_DeviceScriptContextCameraScript>();
        auto function = std::make_unique<PromptFunction>();
        prompt = function.get();
        context->AddFunction(std::move(function));
        script.SetSourceName(Write("ask.txt", "set r = prompt() log('answer ' + r)"));
        return NLX_TaskCameraScriptRun::Start(camera, script, std::move(context));
    };
    PromptFunction* prompt = nullptr;
    ASSERT_EQ(StartPrompt(prompt), NLX_STATUS_OK);
    ASSERT_TRUE(StatesAre({2, 1}));
    ASSERT_NE(prompt->Posted(), nullptr);
    EXPECT_TRUE(log.Contains(L"until it is answered"));

    // 600 statements: six slices with a wait of the test clock between them.
    next.SetSourceName(
        Write("count.txt", "set i = 0 while i < 200 i = i + 1 end log('counted ' + i)"));
    ASSERT_EQ(NLX_TaskCameraScriptRun::Start(
                  other, next, std::make_unique<NLX_DeviceScriptContextCameraScript>()),
              NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::Eventually([&] {
        if (log.Contains(L"counted 200"))
            return true;
        clock.Advance(1);
        return false;
    }));
    EXPECT_FALSE(log.Contains(L"answer "));
    EXPECT_EQ(states.States(), (std::vector<int32_t>{2, 1}));

    NLX_DeviceScriptPrimaryExpression answer;
    answer.type = NLX_SCRIPT_TYPE_INTEGER;
    answer.integer = 7;
    prompt->Posted()->Answer(answer);
    ASSERT_TRUE(StatesAre({2, 1, 2, 0}));
    EXPECT_TRUE(log.Contains(L"answer 7"));

    // A stop while the prompt is open ends the run without its answer.
    ASSERT_EQ(StartPrompt(prompt), NLX_STATUS_OK);
    ASSERT_TRUE(StatesAre({2, 1, 2, 0, 2, 1}));
    EXPECT_EQ(camera.StopScript(10000), NLX_STATUS_OK);
    EXPECT_EQ(states.States(), (std::vector<int32_t>{2, 1, 2, 0, 2, 1, 0}));
    log.ExpectErrors();  // the other run is over
    other.StopScript(10000);
    nlx_test::DrainWorker();
}

TEST_F(CameraScriptRunTest, StoppingAYieldingScriptRemovesItsResume) {
    const std::wstring path = Write("long.txt", "wait(100000) log('never')");
    ASSERT_EQ(Start(script, path), NLX_STATUS_OK);
    ASSERT_TRUE(StatesAre({2, 1}));
    // A second start while the run exists is refused.
    log.ExpectErrors();
    EXPECT_EQ(Start(next, Write("second.txt", "set y = 2")), NLX_STATUS_INVALID_CALL);
    ASSERT_TRUE(nlx_test::DrainWorker());
    EXPECT_EQ(camera.StopScript(10000), NLX_STATUS_OK);
    EXPECT_EQ(states.States(), (std::vector<int32_t>{2, 1, 0}));
    EXPECT_TRUE(log.Contains(L"- Stopping script '" + path + L"'"));
    clock.Advance(200000);
    ASSERT_TRUE(nlx_test::DrainWorker());
    EXPECT_FALSE(log.Contains(L"Resuming"));
    EXPECT_FALSE(log.Contains(L"never"));
    EXPECT_FALSE(log.Contains(L"set y"));
    EXPECT_EQ(states.States(), (std::vector<int32_t>{2, 1, 0}));
}

TEST_F(CameraScriptRunTest, AScriptThatCannotBeOpenedEndsTheRun) {
    log.ExpectErrors();
    ASSERT_EQ(Start(script, Write("x", "") + L".missing"), NLX_STATUS_OK);
    ASSERT_TRUE(StatesAre({2, 0}));
    ASSERT_EQ(Start(next, Write("ok.txt", "log('second run')")), NLX_STATUS_OK);
    EXPECT_TRUE(StatesAre({2, 0, 2, 0}));
    EXPECT_TRUE(log.Contains(L"second run"));
}

TEST_F(CameraScriptRunTest, AScriptErrorEndsTheRunAndALongScriptYieldsBetweenSlices) {
    log.ExpectErrors();
    ASSERT_EQ(Start(script, Write("bad.txt", "set a = 1 +")), NLX_STATUS_OK);
    ASSERT_TRUE(StatesAre({2, 0}));
    // 150 statements: the first slice ends after 100 with a 1 ms yield.
    std::string text;
    for (int i = 0; i < 150; ++i)
        text += "set v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    ASSERT_EQ(Start(next, Write("long.txt", text)), NLX_STATUS_OK);
    ASSERT_TRUE(AdvanceUntilStates({2, 0, 2, 1, 2, 0}));
    EXPECT_TRUE(log.Contains(L"for 1 ms"));
}

}  // namespace
