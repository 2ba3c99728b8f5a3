/*
 * Tests three small dialogs: the idle condition and the idle and preset triggers. Each test loads
 * a dialog with SetCondition or SetParams, opens it, works its controls, and after OK fetches the
 * result through an output parameter. All of them edit a delay made of a unit code and a count,
 * with 5 for seconds, 4 for minutes and 3 for hours. Much of the checking concerns values that the
 * lists or the delay do not accept, such as units of -1 or a count of 0.
 */
#include <QLineEdit>
#include <string>

#include "EditorTest.h"
#include "core/UIServices.h"
#include "quendrel/dialogs/tasks/EditIdleConditionDialog.h"
#include "support/LogCapture.h"

namespace {

using Condition = NLX_EditIdleConditionDialog;
using IdleTrigger = NLX_EditIdleTriggerDialog;
using PresetTrigger = NLX_EditPresetTriggerDialog;

// Units come first and the count second, so Delay(3, 2) is two hours.
NLX_TimespanUnitValue Delay(int32_t units, uint32_t count) {
    NLX_TimespanUnitValue delay;
    delay.Set(units, count);
    return delay;
}

class TriggerConditionEditorsTest : public nlx_test::EditorTest {
  protected:
    // Empties the field before typing so that nothing of the old text remains. A failed ASSERT
    // returns from this helper only.
    static void Retype(ui::Window& window, int id, const QString& text) {
        window.Control<QLineEdit>(id)->clear();
        ASSERT_TRUE(nlx_test::TypeInto(window, id, text));
    }
    // A missing list gives an empty result, which then fails the comparison instead of crashing.
    static std::vector<std::wstring> Items(ui::Window& window, int id) {
        std::vector<std::wstring> texts;
        NLX_ComboBoxEnum* list = List(window, id);
        for (int i = 0; list && i < list->GetCount(); ++i) texts.push_back(list->GetItemText(i));
        return texts;
    }

    nlx_test::LogCapture log;
};

TEST_F(TriggerConditionEditorsTest, TheIdleTimeFollowsEitherCheckBox) {
    // No stop state is set, and the dialog shows such a condition as Non-idle.
    NLX_TaskIdleConditionInfo condition;
    condition.SetDelayUnits(4);
    condition.SetDelayValue(5);
    Condition editor;
    editor.SetCondition(condition);
    Open(editor);
    EXPECT_EQ(Items(editor, Condition::kState), (std::vector<std::wstring>{L"Idle", L"Non-idle"}));
    EXPECT_EQ(Selected(editor, Condition::kState), L"Non-idle");
    EXPECT_EQ(Selected(editor, Condition::kIdleTimeUnits), L"Minutes");
    EXPECT_EQ(nlx_test::ReadText(editor, Condition::kIdleTime), L"5");
    const auto expectIdleTime = [&](bool enabled) {
        for (int id : {Condition::kIdleTimeLabel, Condition::kIdleTime, Condition::kIdleTimeUnits})
            EXPECT_EQ(editor.IsControlEnabled(id), enabled) << id;
    };
    expectIdleTime(false);
    // The second click clears each box again, so either box is shown to enable the idle time on
    // its own.
    for (int box : {Condition::kStop, Condition::kRestart}) {
        ASSERT_TRUE(nlx_test::ClickControl(editor, box));
        expectIdleTime(true);
        ASSERT_TRUE(nlx_test::ClickControl(editor, box));
        expectIdleTime(false);
    }
}

TEST_F(TriggerConditionEditorsTest, TheRestartCaptionNamesTheOppositeState) {
    NLX_TaskIdleConditionInfo condition;
    condition.SetStopIf(true);
    condition.SetStopState(NLX_IDLE_STATE_IDLE);
    Condition editor;
    editor.SetCondition(condition);
    Open(editor);
    EXPECT_EQ(nlx_test::ReadText(editor, Condition::kRestart),
              L"Restart the task if the device becomes non-idle");
    // The caption follows the selection at once, without OK. The next choice returns to Idle,
    // which is the state expected in the result.
    Choose(editor, Condition::kState, L"Non-idle");
    EXPECT_EQ(nlx_test::ReadText(editor, Condition::kRestart),
              L"Restart the task if the device becomes idle");
    Choose(editor, Condition::kState, L"Idle");
    EXPECT_EQ(nlx_test::ReadText(editor, Condition::kRestart),
              L"Restart the task if the device becomes non-idle");
    ASSERT_TRUE(nlx_test::ClickControl(editor, Condition::kRestart));
    log.ExpectErrors();  // the condition refuses the idle time count 0
    // The refused count does not hold up OK: the two flags and the state are stored all the same.
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    editor.GetCondition(condition);
    EXPECT_TRUE(condition.GetStopIf());
    EXPECT_TRUE(condition.GetStartIf());
    EXPECT_EQ(condition.GetStopState(), NLX_IDLE_STATE_IDLE);
}

// Units of -1 show "Unknown" until a unit is chosen; a count of 0 is refused
// by the condition, which keeps its count.
TEST_F(TriggerConditionEditorsTest, UnknownUnitsGoOnceAUnitIsChosen) {
    NLX_TaskIdleConditionInfo condition;
    // The units are deliberately left unset at -1. The stop flag is set because the idle time can
    // be edited only when one of the two boxes is ticked.
    condition.SetStopIf(true);
    condition.SetDelayValue(30);
    Condition editor;
    editor.SetCondition(condition);
    Open(editor);
    EXPECT_EQ(Items(editor, Condition::kIdleTimeUnits),
              (std::vector<std::wstring>{L"Unknown", L"Seconds", L"Minutes", L"Hours"}));
    EXPECT_EQ(Selected(editor, Condition::kIdleTimeUnits), L"Unknown");
    // The first real choice removes the "Unknown" entry, so the list shrinks from four entries to
    // three and there is no way back to it.
    Choose(editor, Condition::kIdleTimeUnits, L"Minutes");
    EXPECT_EQ(Items(editor, Condition::kIdleTimeUnits),
              (std::vector<std::wstring>{L"Seconds", L"Minutes", L"Hours"}));
    Retype(editor, Condition::kIdleTime, QStringLiteral("0"));
    log.ExpectErrors();
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    editor.GetCondition(condition);
    // Units and count are stored separately: the units move to minutes although the count 0 is
    // refused and the old 30 stays.
    EXPECT_EQ(condition.GetDelay().GetUnits(), 4);
    EXPECT_EQ(condition.GetDelay().GetValue(), 30u);
}

// A state of -1 selects nothing, adds no placeholder to the list and does not block OK; it comes
// back as -1.
TEST_F(TriggerConditionEditorsTest, AnIdleTriggerWithoutAStateKeepsNone) {
    IdleTrigger editor;
    editor.SetParams({-1, Delay(3, 2)});
    Open(editor);
    EXPECT_EQ(Items(editor, IdleTrigger::kState),
              (std::vector<std::wstring>{L"Idle", L"Non-idle"}));
    EXPECT_EQ(List(editor, IdleTrigger::kState)->GetCurSel(), -1);
    EXPECT_EQ(Items(editor, IdleTrigger::kDelayUnits),
              (std::vector<std::wstring>{L"<None>", L"Seconds", L"Minutes", L"Hours"}));
    EXPECT_EQ(Selected(editor, IdleTrigger::kDelayUnits), L"Hours");
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    NLX_stIdleTriggerParams params;
    editor.GetParams(params);
    EXPECT_EQ(params.value, -1);
    EXPECT_EQ(params.delay.GetUnits(), 3);
    EXPECT_EQ(params.delay.GetValue(), 2u);
}

// Presets are stored from zero but shown from one: a typed 5 is stored as 4, and the description
// says 5 again. The displayed 0 is left for any preset.
TEST_F(TriggerConditionEditorsTest, PresetNumbersCountFromOneWithZeroForAny) {
    PresetTrigger editor;
    editor.SetParams({NLX_TRIGGER_ANY_PRESET, Delay(5, 2)});
    Open(editor);
    EXPECT_EQ(nlx_test::ReadText(editor, PresetTrigger::kPreset), L"0");
    EXPECT_EQ(Selected(editor, PresetTrigger::kDelayUnits), L"Seconds");
    Retype(editor, PresetTrigger::kPreset, QStringLiteral("5"));
    Retype(editor, PresetTrigger::kDelay, QStringLiteral("0"));
    log.ExpectErrors();  // the delay refuses the count 0
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    NLX_stIdleTriggerParams params;
    editor.GetParams(params);
    EXPECT_EQ(params.value, 4);
    EXPECT_EQ(params.delay.GetUnits(), 5);
    // The count reads 0 here, not the 2 the dialog was opened with, while the units remain
    // seconds.
    EXPECT_EQ(params.delay.GetValue(), 0u);
    NLX_TaskTriggerPreset trigger;
    trigger.Set(0, params);
    std::wstring text;
    trigger.Describe(text);
    // With a count of 0 the description mentions no delay.
    EXPECT_EQ(text, L"After going to preset 5");
}

// The preset editor has no placeholder: units it lacks select nothing.
TEST_F(TriggerConditionEditorsTest, PresetDelayUnitsOutsideTheListSelectNothing) {
    PresetTrigger editor;
    // The delay keeps its default units, and preset value 2 is displayed as 3.
    NLX_stIdleTriggerParams params{2, {}};
    editor.SetParams(params);
    Open(editor);
    EXPECT_EQ(nlx_test::ReadText(editor, PresetTrigger::kPreset), L"3");
    EXPECT_EQ(Selected(editor, PresetTrigger::kDelayUnits), L"<None>");
    // The four entries are "<None>" and the three units; no "Unknown" entry is added as in the
    // condition dialog.
    EXPECT_EQ(List(editor, PresetTrigger::kDelayUnits)->GetCount(), 4);
}

}  // namespace
