// The controller's script functions in scripts that a camera runs on the
// worker: the prompts shown on the user-interface thread while the script
// waits, their answers, a prompt that never ran, and the developer test.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>

#include "ModelTestSupport.h"
#include "core/UIServices.h"
#include "quendrel/shell/DeveloperTests.h"
#include "quendrel/shell/DeviceScriptContextQuendrelScript.h"
#include "quendrel/shell/EnterSerialNumberDialog.h"
#include "quendrel/shell/EnterTextDialog.h"
#include "script/DeviceScript.h"
#include "script/TaskCameraScriptRun.h"
#include "support/WorkerDrain.h"
#include "support/gui/GuiTest.h"
#include "support/gui/RunModal.h"

namespace {

// Each case writes a script to a temporary folder and starts it on the worker, then waits on the
// test's thread for a line the script logs. The log is the way results come back, so the scripts
// end by logging their answer. Message boxes are answered by a prepared reply, and dialogs by a
// handler given to RunModal.
class ScriptFunctionsTest : public nlx_test::ModelTest {
  protected:
    ScriptFunctionsTest() { camera = AddCamera(); }
    // This body runs before any member or the base fixture is destroyed, so the run is stopped and
    // the worker drained while the camera, the script and the model still exist.
    ~ScriptFunctionsTest() override {
        log.ExpectErrors();  // no run left to stop
        camera->StopScript(10000);
        nlx_test::DrainWorker();
    }
    // Runs the text with the controller's context.
    void Run(const std::string& text) {
        const std::string path = folder / "script.txt";
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the script starts.
        std::ofstream(path) << text;
        script.SetSourceName(std::wstring(path.begin(), path.end()));
        // A failed ASSERT leaves only this helper; the test goes on and then fails at its wait for
        // the log.
        ASSERT_EQ(NLX_TaskCameraScriptRun::Start(
                      *camera, script, std::make_unique<NLX_DeviceScriptContextQuendrelScript>()),
                  NLX_STATUS_OK);
    }
    bool Logged(const std::wstring& text) {
        // Pumps the event loop while waiting. The script blocks until its prompt has run on this
        // thread, so a plain wait would leave both sides stuck.
        return nlx_test::PumpUntil([&] { return log.Contains(text); });
    }

    nlx_test::TempFolder folder;
    NLX_DeviceScript script;
    nlx_test::ShellCamera* camera = nullptr;
    nlx_test::ScriptedMessageBoxes boxes;
};

TEST_F(ScriptFunctionsTest, TheMessageBoxKeepsOnlyButtonIconAndDefaultBits) {
    // The answer is prepared before the script starts, as the box may come up as soon as the loop
    // is pumped.
    boxes.Answer(NLX_IDNO);
    // 0x1024: system-modal, Yes and No, the question icon.
    Run("set a = messagebox('Proceed?', 4132) log('answer ' + a)");
    ASSERT_TRUE(Logged(L"answer 7"));
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Proceed?");
    // 4132 is 0x1000 + 0x20 + 0x4. The system-modal 0x1000 is dropped, and 0x24, the icon and the
    // buttons, remains.
    EXPECT_EQ(boxes.Shown()[0].style, NLX_MB_YESNO | NLX_MB_ICONQUESTION);
}

TEST_F(ScriptFunctionsTest, ACancelledInputBoxGivesAnEmptyText) {
    // The first function runs the script and pumps; the list holds what to do with the modal
    // window that opens meanwhile.
    nlx_test::RunModal(
        [&] {
            Run("set t = inputbox('Site', 'Name?') log('text [' + t + ']')");
            // The brackets make the empty answer visible: a cancelled box gives the script a text
            // of no characters and does not end it.
            EXPECT_TRUE(Logged(L"text []"));
        },
        {[](QWidget& modal) {
            // A cast to a reference throws if another kind of window came up, so the handler
            // cannot act on the wrong one.
            auto& dialog = dynamic_cast<ui::Dialog&>(modal);
            EXPECT_EQ(dialog.windowTitle().toStdWString(), L"Site");
            EXPECT_EQ(nlx_test::ReadText(dialog, NLX_EnterTextDialog::kPrompt), L"Name?");
            nlx_test::ClickControl(dialog, NLX_IDCANCEL);
        }});
}

TEST_F(ScriptFunctionsTest, TheSerialNumberBoxGivesModelAndBatch) {
    nlx_test::RunModal(
        [&] {
            Run("set s = serialnumberinputbox('t', 'm') log('serial ' + s)");
            // The answer joins model and batch with a hyphen. The model has two digits: list index
            // 6 is the seventh entry, 07.
            EXPECT_TRUE(Logged(L"serial 07-42"));
        },
        {[](QWidget& modal) {
            auto& dialog = dynamic_cast<ui::Dialog&>(modal);
            nlx_test::SelectItem(dialog, NLX_EnterSerialNumberDialog::kModel, 6);  // model 07
            nlx_test::TypeInto(dialog, NLX_EnterSerialNumberDialog::kBatch, "42");
            nlx_test::ClickControl(dialog, NLX_IDOK);
        }});
}

// Purged from the queue before it ran, the task still wakes the script,
// which sees the cancelled box's answer.
TEST_F(ScriptFunctionsTest, APurgedPromptAnswersCancel) {
    Run("set a = messagebox('Never shown', 0) log('answer ' + a)");
    // Without a turn of the loop nothing queued runs: every task is purged.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The worker queues the prompt at a moment this thread cannot know, so the purge is repeated
    // until the answer is logged. The limit of ten seconds keeps a script that never wakes from
    // hanging the test.
    while (!log.Contains(L"answer ") && std::chrono::steady_clock::now() < limit) {
        EXPECT_EQ(NLX_UIThread::Instance().PurgeTasks(), NLX_STATUS_OK);
        std::this_thread::yield();
    }
    // The script is given 2, the cancel answer, and the empty list of boxes shows that it did not
    // come from a box.
    EXPECT_TRUE(log.Contains(L"answer 2"));
    EXPECT_TRUE(boxes.Shown().empty());
}

// At namespace scope because the runner's lambda captures nothing. The -1 marks that no test was
// started.
int32_t s_scriptTest = -1;

TEST_F(ScriptFunctionsTest, RunDeveloperTestGoesThroughTheScriptsStart) {
    // Only the third function is set. A script call that went through the first one, which runs a
    // test directly, would find null.
    const NLX_DeveloperTestRunner runner{nullptr, nullptr, [](NLX_Camera*, uint32_t test) {
                                             s_scriptTest = static_cast<int32_t>(test);
                                             return NLX_STATUS_OK;
                                         }};
    NLX_SetDeveloperTestRunner(&runner);
    Run("rundevelopertest(12) log('started')");
    EXPECT_TRUE(Logged(L"started"));
    // The script logs after its call has returned, so the number is already stored once the line
    // is seen.
    EXPECT_EQ(s_scriptTest, 12);
    NLX_SetDeveloperTestRunner(nullptr);
}

// The camera context's registration fails first: none of the five.
class FailingContext : public NLX_DeviceScriptContextQuendrelScript {
  public:
    // Initialize passes this status on and stops there, before the controller's own functions are
    // added.
    NLX_Status RegisterBuiltIns() override { return NLX_STATUS_MALLOC_FAILED; }
};

TEST_F(ScriptFunctionsTest, AFailingCameraContextRegistersNoneOfTheFive) {
    log.ExpectErrors();
    FailingContext failing;
    EXPECT_EQ(failing.Initialize(*camera), NLX_STATUS_MALLOC_FAILED);
    // The counterpart that succeeds. It proves the names are spelled right, so that the null
    // results of the failing context mean something.
    NLX_DeviceScriptContextQuendrelScript working;
    ASSERT_EQ(working.Initialize(*camera), NLX_STATUS_OK);
    for (const wchar_t* name : {L"togglemotorpower", L"rundevelopertest", L"messagebox",
                                L"inputbox", L"serialnumberinputbox"}) {
        EXPECT_EQ(failing.FindFunction(name), nullptr) << nlx_test::Narrow(name);
        ASSERT_NE(working.FindFunction(name), nullptr) << nlx_test::Narrow(name);
    }
    EXPECT_EQ(working.FindFunction(L"messagebox")->GetResultType(), NLX_SCRIPT_TYPE_INTEGER);
    EXPECT_EQ(working.FindFunction(L"inputbox")->GetArgumentCount(), 2u);
}

}  // namespace
