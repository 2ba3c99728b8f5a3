/*
 * Drives the schedule dialog through its real controls and checks both what it displays and what
 * it writes back to the schedule. Each test fills a schedule, hands it to a dialog with
 * SetSchedule, and only then opens the dialog, because the controls are checked against that
 * schedule as soon as it is open. Clicks and edits follow, and a click on OK makes the result
 * readable through GetSchedule. The fixture's fixed clock makes the default start time
 * predictable, while its log capture and scripted message boxes record refusals.
 */
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <string>

#include "EditorTest.h"
#include "core/Clock.h"
#include "core/UIServices.h"
#include "quendrel/dialogs/tasks/EditScheduleDialog.h"
#include "support/LogCapture.h"

namespace {

using Schedule = NLX_EditScheduleDialog;

// Only the time of day is set; the date part stays as the default constructor leaves it.
NLX_Timestamp TimeOfDay(int32_t hour, int32_t minute) {
    NLX_Timestamp time;
    time.SetTimeOfDay(hour, minute, 0, 0);
    return time;
}

// The year 2000 is a filler that the dialog never displays. It is a leap year, so every day of the
// year, 29 February included, is a valid date.
NLX_Timestamp Day(int32_t month, int32_t day) {
    NLX_Timestamp date;
    date.SetDate(2000, month, day);
    return date;
}

class ScheduleEditorTest : public nlx_test::EditorTest {
  protected:
    void OpenSchedule() {
        editor.SetSchedule(schedule);
        Open(editor);
    }
    // A missing radio button counts as not chosen, so a wrong id gives false instead of a crash.
    bool Chosen(int id) {
        auto* radio = editor.Control<ui::RadioButton>(id);
        return radio != nullptr && radio->GetCheck() == ui::kChecked;
    }
    std::wstring Shown(int id) { return Shown(editor, id); }
    // Takes the window explicitly for tests that open a dialog of their own. The id must name a
    // date or time field, as the control is used without a null check.
    static std::wstring Shown(ui::Window& window, int id) {
        return window.Control<QDateTimeEdit>(id)->text().toStdWString();
    }
    // Replaces the whole text at once instead of typing it. Qt then emits textChanged but not
    // textEdited, and even text such as "abc" ends up in the field.
    void SetCount(const QString& text) {
        editor.Control<QLineEdit>(Schedule::kRepeatCount)->setText(text);
    }
    // Checks the day as a click on its box does.
    void CheckDay(int day) {
        editor.Control<QListWidget>(Schedule::kDays)->item(day)->setCheckState(Qt::Checked);
    }
    // Uses the same year as Day(), which also lies inside the 2000-01-01 to 2000-12-31 range of
    // the day fields.
    void PickDay(int id, int month, int day) {
        editor.Control<QDateTimeEdit>(id)->setDate(QDate(2000, month, day));
    }
    std::vector<std::wstring> Messages() const {
        std::vector<std::wstring> texts;
        for (const nlx_test::RecordedBox& box : boxes.Shown()) texts.push_back(box.text);
        return texts;
    }

    // 1 January 2026, 10:20 local time.
    NLX_TestClock clock{1767225600000 + (10 * 60 + 20) * 60000LL};
    nlx_test::LogCapture log;
    nlx_test::ScriptedMessageBoxes boxes;
    NLX_TaskScheduleInfo schedule;
    // Declared last, so it is constructed after the clock, the log and the message boxes and
    // destroyed before them.
    Schedule editor;
};

// The schedule is left untouched, so its recurrence type is still -1. The dialog logs that as an
// error and falls back to Daily.
TEST_F(ScheduleEditorTest, ANewScheduleOpensDailyWithoutRepeatAndAnHourToTheEnd) {
    // Has to come before OpenSchedule, since opening is what logs the error.
    log.ExpectErrors();
    OpenSchedule();
    EXPECT_TRUE(Chosen(Schedule::kDaily));
    EXPECT_FALSE(Chosen(Schedule::kWeekly));
    bool logged = false;
    for (const nlx_test::CapturedEntry& entry : log.EntriesOfType(NLX_LOG_ERROR))
        logged = logged || entry.text == L"Unhandled recurrence type -1";
    EXPECT_TRUE(logged);
    EXPECT_FALSE(Ticked(editor, Schedule::kRepeat));
    EXPECT_EQ(Selected(editor, Schedule::kRepeatUnits), L"Seconds");
    EXPECT_EQ(nlx_test::ReadText(editor, Schedule::kRepeatCount), L"60");
    // The start comes from the fixture's clock at 10:20, and the end is one hour later.
    EXPECT_EQ(Shown(Schedule::kStartTime), L"10:20:00");
    EXPECT_EQ(Shown(Schedule::kUntil), L"11:20:00");
    for (int id :
         {Schedule::kRepeatCount, Schedule::kRepeatUnits, Schedule::kUntilLabel, Schedule::kUntil,
          Schedule::kDaysLabel, Schedule::kDays, Schedule::kStartDay, Schedule::kEndDay})
        EXPECT_FALSE(editor.IsControlEnabled(id)) << id;
    // The item data holds the unit codes in descending order: 5 for Seconds at index 0, 4 for
    // Minutes at index 1 and 3 for Hours at index 2.
    NLX_ComboBoxEnum* units = List(editor, Schedule::kRepeatUnits);
    ASSERT_EQ(units->GetCount(), 3);
    EXPECT_EQ(units->GetItemData(0), 5);
    EXPECT_EQ(units->GetItemData(2), 3);

    ASSERT_TRUE(nlx_test::ClickControl(editor, Schedule::kRepeat));
    EXPECT_TRUE(editor.IsControlEnabled(Schedule::kUntil));
    EXPECT_TRUE(editor.IsControlEnabled(Schedule::kRepeatCount));
}

// The end is a plain time of day and wraps at 24 hours: 23:45 plus 60 minutes would be 24:45 and
// is shown as 00:45:00.
TEST_F(ScheduleEditorTest, UntilIsAnHourAfterTheStartAcrossMidnight) {
    const struct {
        int32_t hour, minute;
        const wchar_t* until;
    } cases[] = {{22, 15, L"23:15:00"}, {23, 45, L"00:45:00"}};
    for (const auto& c : cases) {
        schedule.SetStartTime(TimeOfDay(c.hour, c.minute));
        schedule.SetDaily();
        // Each case gets a dialog of its own, while the schedule is reused with a new start time.
        Schedule opened;
        opened.SetSchedule(schedule);
        Open(opened);
        EXPECT_EQ(Shown(opened, Schedule::kUntil), c.until);
    }
}

TEST_F(ScheduleEditorTest, WeeklyNeedsADayAndStoresTheMask) {
    schedule.SetDaily();
    OpenSchedule();
    EXPECT_TRUE(editor.IsControlEnabled(NLX_IDOK));
    // No day is checked yet, so switching to Weekly takes OK away until the first day is checked.
    ASSERT_TRUE(nlx_test::ClickControl(editor, Schedule::kWeekly));
    EXPECT_FALSE(editor.IsControlEnabled(NLX_IDOK));
    EXPECT_TRUE(editor.IsControlEnabled(Schedule::kDays));
    auto* days = editor.Control<QListWidget>(Schedule::kDays);
    ASSERT_EQ(days->count(), 7);
    EXPECT_EQ(days->item(0)->text(), QStringLiteral("Sunday"));
    EXPECT_EQ(days->item(6)->text(), QStringLiteral("Saturday"));
    // Row 3 is Wednesday, as the list starts with Sunday at row 0. Its bit in the mask is 1 << 3,
    // which is the 0x08 expected below.
    CheckDay(3);
    EXPECT_TRUE(editor.IsControlEnabled(NLX_IDOK));
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(editor.GetSchedule().GetRecurrence().GetType(), NLX_RECURRENCE_WEEKLY);
    EXPECT_EQ(editor.GetSchedule().GetRecurrence().GetDays().days, 0x08u);
}

TEST_F(ScheduleEditorTest, ARepeatCountThatIsNoNumberIsRefusedAtTheCount) {
    schedule.SetDaily();
    schedule.SetStartTime(TimeOfDay(8, 0));
    OpenSchedule();
    ASSERT_TRUE(nlx_test::ClickControl(editor, Schedule::kRepeat));
    log.ExpectErrors();  // the schedule traces the refused count
    // One text that is no number and one number that is too small. Both get the same message, and
    // the focus moves to the count so that it can be corrected in the still usable dialog.
    for (const QString& count : {QStringLiteral("abc"), QStringLiteral("0")}) {
        SetCount(count);
        ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
        EXPECT_EQ(Messages().back(), L"The repeat interval is invalid.");
        EXPECT_EQ(editor.FocusedControl(), Schedule::kRepeatCount);
    }
    SetCount(QStringLiteral("15"));
    // Index 1 is Minutes, stored as unit code 4.
    nlx_test::SelectItem(editor, Schedule::kRepeatUnits, 1);
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    // Both boxes stem from the two refused counts; the accepted OK added none.
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(editor.GetSchedule().GetRepeat().GetUnits(), 4);
    EXPECT_EQ(editor.GetSchedule().GetRepeat().GetValue(), 15u);
    // The end was left at its default, one hour after the 8:00 start.
    EXPECT_EQ(editor.GetSchedule().GetEndTime().hour, 9);
}

TEST_F(ScheduleEditorTest, WithoutRepeatTheUnitsAreClearedAndTheEndIsNotChecked) {
    schedule.SetDaily();
    schedule.SetStartTime(TimeOfDay(8, 0));
    schedule.SetRepeatUnits(4);
    schedule.SetRepeatValue(10);
    OpenSchedule();
    EXPECT_TRUE(Ticked(editor, Schedule::kRepeat));
    EXPECT_EQ(Selected(editor, Schedule::kRepeatUnits), L"Minutes");
    // The box was ticked because the schedule came with units, so this click turns the repeat off.
    // OK then stores units of -1.
    ASSERT_TRUE(nlx_test::ClickControl(editor, Schedule::kRepeat));
    // Even a repeat count that would be refused is not looked at.
    SetCount(QStringLiteral("abc"));
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_EQ(editor.GetSchedule().GetRepeat().GetUnits(), -1);
    EXPECT_EQ(editor.GetSchedule().GetRecurrence().GetType(), NLX_RECURRENCE_DAILY);
}

TEST_F(ScheduleEditorTest, TheDaysOfTheYearShowNoYearAndKeepWhatWasPicked) {
    schedule.SetDaily();
    NLX_TaskDateIntervalInfo interval;
    interval.SetEnabled(true);
    // The interval starts later in the year than it ends, so it runs across New Year. The dialog
    // has to accept that order and keep both days.
    interval.SetStart(Day(11, 15));
    interval.SetEnd(Day(2, 10));
    schedule.SetDateInterval(interval);
    OpenSchedule();
    EXPECT_TRUE(Ticked(editor, Schedule::kBetween));
    EXPECT_TRUE(editor.IsControlEnabled(Schedule::kEndDay));
    EXPECT_EQ(Shown(Schedule::kStartDay), L"November 15");
    EXPECT_EQ(Shown(Schedule::kEndDay), L"February 10");
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    const NLX_TaskDateIntervalInfo& kept = editor.GetSchedule().GetDateInterval();
    EXPECT_TRUE(kept.IsEnabled());
    EXPECT_EQ(kept.GetStart().month, 11);
    EXPECT_EQ(kept.GetStart().day, 15);
    EXPECT_EQ(kept.GetEnd().month, 2);
    EXPECT_EQ(kept.GetEnd().day, 10);

    // This date exists only because the field works in the leap year 2000; the range checks below
    // tie the field to that year.
    PickDay(Schedule::kEndDay, 2, 29);
    EXPECT_EQ(Shown(Schedule::kEndDay), L"February 29");
    auto* last = editor.Control<QDateTimeEdit>(Schedule::kEndDay);
    EXPECT_EQ(last->minimumDate(), QDate(2000, 1, 1));
    EXPECT_EQ(last->maximumDate(), QDate(2000, 12, 31));
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    EXPECT_EQ(editor.GetSchedule().GetDateInterval().GetEnd().month, 2);
    EXPECT_EQ(editor.GetSchedule().GetDateInterval().GetEnd().day, 29);
    // No field may reveal the filler year, neither the times nor the days.
    for (int id : {Schedule::kStartTime, Schedule::kUntil, Schedule::kStartDay, Schedule::kEndDay})
        EXPECT_EQ(Shown(id).find(L"2000"), std::wstring::npos) << id;
}

// German writes decimals with a comma and names the months otherwise; a
// default interval still shows "January 01" to "December 31".
TEST_F(ScheduleEditorTest, MonthNamesStayEnglishUnderAnyLocale) {
    // A default-constructed QLocale copies the current default, which is put back at the end.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    schedule.SetDaily();
    // The fixture's own editor was constructed before the locale changed, so a new dialog is built
    // under the German one.
    Schedule opened;
    opened.SetSchedule(schedule);
    Open(opened);
    EXPECT_EQ(Shown(opened, Schedule::kStartDay), L"January 01");
    EXPECT_EQ(Shown(opened, Schedule::kEndDay), L"December 31");
    opened.Control<QDateTimeEdit>(Schedule::kStartDay)->setDate(QDate(2000, 2, 29));
    EXPECT_EQ(Shown(opened, Schedule::kStartDay), L"February 29");
    // The default locale is shared by the whole process. The checks above are EXPECTs, which carry
    // on after a failure; an ASSERT would return early and leave German set for later tests.
    QLocale::setDefault(previous);
}

}  // namespace
