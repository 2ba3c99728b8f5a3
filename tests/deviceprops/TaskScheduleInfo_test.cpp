#include "deviceprops/TaskScheduleInfo.h"

#include <gtest/gtest.h>

#include "CompactXml.h"
#include "support/LogCapture.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

class TaskScheduleTest : public nlx_test::LogTest {};

NLX_Timestamp TimeOfDay(int32_t h, int32_t mi, int32_t s = 0, int32_t ms = 0) {
    NLX_Timestamp t;
    EXPECT_EQ(t.SetTimeOfDay(h, mi, s, ms), 0);
    t.InvalidateDate();
    return t;
}

NLX_Timestamp At(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s = 0) {
    NLX_Timestamp t;
    EXPECT_EQ(t.SetDate(y, mo, d), 0);
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.millisecond = 0;
    return t;
}

NLX_Timestamp Date(int32_t y, int32_t mo, int32_t d) {
    NLX_Timestamp t;
    EXPECT_EQ(t.SetDate(y, mo, d), 0);
    return t;
}

// Reads the document's first element into a value with token class Tok.
template <class Tok, class V>
NLX_Status ReadValue(V& value, const std::string& text) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(text, NLX_XML_FORM_STANDARD);
    if (status != 0)
        return status;
    Tok token;
    status = token.ReadNext(reader);
    if (status != 0)
        return status;
    return value.Read(reader, token);
}

template <class V>
std::string WriteValue(const V& value) {
    NLX_XmlWriter writer;
    std::string out;
    writer.Open(&out, NLX_XML_FORM_BARE, L"");
    EXPECT_EQ(value.Write(writer), 0);
    writer.Close();
    return nlx_test::CompactXml(out);
}

NLX_TaskScheduleInfo OfficeHours() {
    NLX_TaskScheduleInfo schedule;
    EXPECT_EQ(schedule.SetStartTime(TimeOfDay(8, 0)), 0);
    EXPECT_EQ(schedule.SetEndTime(TimeOfDay(17, 0)), 0);
    EXPECT_EQ(schedule.SetRepeatUnits(NLX_TIMESPAN_MINUTES), 0);
    EXPECT_EQ(schedule.SetRepeatValue(30), 0);
    NLX_DayOfWeekInfo days;
    days.days = 1u << 1 | 1u << 5;
    schedule.SetWeekly(days);
    NLX_TaskDateIntervalInfo interval;
    interval.SetEnabled(true);
    EXPECT_EQ(interval.SetStart(Date(2000, 3, 1)), 0);
    EXPECT_EQ(interval.SetEnd(Date(2000, 9, 30)), 0);
    EXPECT_EQ(schedule.SetDateInterval(interval), 0);
    return schedule;
}

TEST_F(TaskScheduleTest, DescribesItself) {
    std::wstring text;
    OfficeHours().Describe(text);
    EXPECT_EQ(text,
              L"Between 08:00:00 and 17:00:00, repeating every 30 minutes, every Monday, Friday, "
              L"between Mar 1 and Sep 30");

    struct Case {
        const char* xml;
        const wchar_t* text;
    };
    const Case cases[] = {
        {"<schedule><recurrence type=\"daily\"/><start>06:30:00</start>"
         "<repeat>0</repeat></schedule>",
         L"At 06:30:00, every day"},
        {"<schedule><recurrence type=\"weekly\"><dayofweek/></recurrence>"
         "<start>06:30:00</start><repeat units=\"hours\">2</repeat></schedule>",
         L"Starting at 06:30:00, repeating every 2 hours, on <no days of week specified>"},
        {"<schedule><recurrence type=\"monthly\"/><start>09:00:00</start><end>09:00:00</end>"
         "<repeat units=\"seconds\">10</repeat></schedule>",
         L"Between 09:00:00 and 09:00:00 [All Day], repeating every 10 seconds, "
         L"<Monthly unsupported>"},
        {"<schedule><repeat>0</repeat></schedule>",
         L"At <start time invalid>, <unknown schedule type>"},
    };
    for (const Case& c : cases) {
        NLX_TaskScheduleInfo schedule;
        ASSERT_EQ(ReadValue<NLX_TokenTaskSchedule>(schedule, c.xml), 0) << c.xml;
        std::wstring described;
        schedule.Describe(described);
        EXPECT_EQ(described, c.text);
    }
}

TEST_F(TaskScheduleTest, XmlRoundTrip) {
    NLX_TaskScheduleInfo schedule = OfficeHours();
    NLX_Timestamp start = TimeOfDay(8, 0, 15, 500);
    ASSERT_EQ(schedule.SetStartTime(start), 0);
    const std::string xml = WriteValue(schedule);
    EXPECT_EQ(xml,
              "<schedule><recurrence type=\"weekly\"><dayofweek>monday friday</dayofweek>"
              "</recurrence><start>08:00:15</start><end>17:00:00</end>"
              "<repeat units=\"minutes\">30</repeat><dateinterval><enabled>true</enabled>"
              "<start>20000301</start><end>20000930</end></dateinterval></schedule>");

    NLX_TaskScheduleInfo back;
    ASSERT_EQ(ReadValue<NLX_TokenTaskSchedule>(back, xml), 0);
    EXPECT_EQ(back.GetRecurrence().GetType(), NLX_RECURRENCE_WEEKLY);
    EXPECT_EQ(back.GetRecurrence().GetDays().days, 0x22u);
    EXPECT_EQ(back.GetStartTime(), TimeOfDay(8, 0, 15));  // milliseconds are lost
    EXPECT_EQ(back.GetEndTime(), TimeOfDay(17, 0));
    EXPECT_EQ(back.GetRepeat().GetUnits(), NLX_TIMESPAN_MINUTES);
    EXPECT_EQ(back.GetRepeat().GetValue(), 30u);
    EXPECT_TRUE(back.GetDateInterval().IsEnabled());
    EXPECT_EQ(back.GetDateInterval().GetEnd(), Date(2000, 9, 30));
    EXPECT_EQ(WriteValue(back), xml);

    // an empty schedule writes its repeat and interval only
    NLX_TaskScheduleInfo empty;
    empty.Clear();
    EXPECT_EQ(WriteValue(empty),
              "<schedule><recurrence><dayofweek></dayofweek></recurrence><repeat>0</repeat>"
              "<dateinterval><enabled>false</enabled></dateinterval></schedule>");
}

TEST_F(TaskScheduleTest, ReadingRecurrencesAndDateIntervals) {
    NLX_TaskScheduleInfo schedule;
    ASSERT_EQ(
        ReadValue<NLX_TokenTaskSchedule>(schedule, "<schedule><start>10:00:00</start></schedule>"),
        0);
    EXPECT_EQ(schedule.GetRecurrence().GetType(), NLX_RECURRENCE_NONE);
    ASSERT_EQ(ReadValue<NLX_TokenTaskSchedule>(
                  schedule, "<schedule><recurrence type=\"yearly\"/></schedule>"),
              0);
    EXPECT_EQ(schedule.GetRecurrence().GetType(), NLX_RECURRENCE_DAILY);

    log.ExpectErrors();
    ASSERT_EQ(ReadValue<NLX_TokenTaskSchedule>(
                  schedule,
                  "<schedule><recurrence type=\"weekly\"><dayofweek>monday Funday "
                  "friday</dayofweek></recurrence></schedule>"),
              0);
    EXPECT_EQ(schedule.GetRecurrence().GetDays().days, 0x22u);
    EXPECT_TRUE(log.Contains(L"Schedule - Ignoring invalid day of week 'Funday'"));

    NLX_TaskDateIntervalInfo interval;
    ASSERT_EQ(ReadValue<NLX_TokenTaskDateInterval>(
                  interval,
                  "<dateinterval><enabled>true</enabled><start>20000229</start>"
                  "<end>19991231</end></dateinterval>"),
              0);
    EXPECT_EQ(interval.GetStart(), Date(2000, 2, 29));
    EXPECT_EQ(interval.GetEnd(), Date(2000, 12, 31));  // re-dated to 2000
    ASSERT_EQ(ReadValue<NLX_TokenTaskDateInterval>(
                  interval, "<dateinterval><end>20000601</end></dateinterval>"),
              0);
    EXPECT_FALSE(interval.IsEnabled());
    EXPECT_EQ(interval.GetStart(), Date(2000, 1, 1));
    EXPECT_NE(ReadValue<NLX_TokenTaskDateInterval>(
                  interval, "<dateinterval><start>00000301</start></dateinterval>"),
              0);
    EXPECT_NE(
        ReadValue<NLX_TokenTaskSchedule>(schedule, "<schedule><start>25:00</start></schedule>"), 0);
    EXPECT_EQ(ReadValue<NLX_TokenTaskSchedule>(schedule, "<schedule><when/></schedule>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(ReadValue<NLX_TokenTaskSchedule>(
                  schedule, "<schedule><recurrence><type>daily</type></recurrence></schedule>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(TaskScheduleTest, SettersRefuseInvalidValues) {
    log.ExpectErrors();
    NLX_TaskScheduleInfo schedule;
    NLX_Timestamp bad = TimeOfDay(8, 0);
    bad.minute = 60;
    EXPECT_EQ(schedule.SetStartTime(bad), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_FALSE(schedule.GetStartTime().IsTimeOfDayValid());
    EXPECT_EQ(schedule.SetRecurrenceType(NLX_RECURRENCE_MONTHLY), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"Schedule - Unsupported Recurrence type 2"));
    EXPECT_EQ(schedule.SetRepeatUnits(7), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(schedule.SetRepeatValue(0), NLX_STATUS_INVALID_PARAMETER);
    NLX_TaskDateIntervalInfo interval;
    NLX_Timestamp feb30 = Date(2000, 2, 1);
    feb30.day = 30;
    EXPECT_EQ(interval.SetStart(feb30), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(interval.GetStart(), Date(2000, 1, 1));
    interval.Clear();
    interval.SetEnabled(true);
    EXPECT_EQ(schedule.SetDateInterval(interval), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(TaskScheduleTest, BuildsFiltersThatAdmitItsMoments) {
    const NLX_TaskScheduleInfo schedule = OfficeHours();
    NLX_TimeFilterAnd root;
    ASSERT_EQ(schedule.BuildTimeFilter(At(2024, 5, 6, 7, 0), root), 0);  // a Monday
    EXPECT_EQ(root.GetChildren().size(), 1u);
    EXPECT_FALSE(root.Matches(At(2024, 5, 6, 7, 59)));
    EXPECT_TRUE(root.Matches(At(2024, 5, 6, 8, 0)));
    ASSERT_EQ(root.SetLastMatch(At(2024, 5, 6, 8, 0)), 0);
    EXPECT_FALSE(root.Matches(At(2024, 5, 6, 8, 29)));
    EXPECT_TRUE(root.Matches(At(2024, 5, 6, 8, 30)));
    EXPECT_FALSE(root.Matches(At(2024, 5, 7, 8, 30)));   // Tuesday
    EXPECT_FALSE(root.Matches(At(2024, 10, 7, 8, 30)));  // October
    EXPECT_FALSE(root.Matches(At(2024, 5, 6, 17, 0)));

    // single shot: once a day at the start time, straight into the root
    NLX_TaskScheduleInfo once;
    once.SetDaily();
    ASSERT_EQ(once.SetStartTime(TimeOfDay(6, 0)), 0);
    NLX_TimeFilterAnd onceRoot;
    ASSERT_EQ(once.BuildTimeFilter(At(2024, 5, 6, 0, 0), onceRoot), 0);
    EXPECT_TRUE(onceRoot.Matches(At(2024, 5, 6, 6, 0)));
    ASSERT_EQ(onceRoot.SetLastMatch(At(2024, 5, 6, 6, 0)), 0);
    EXPECT_FALSE(onceRoot.Matches(At(2024, 5, 6, 6, 0)));
    EXPECT_TRUE(onceRoot.Matches(At(2024, 5, 7, 6, 0)));

    // repeating without an end: until midnight only
    NLX_TaskScheduleInfo evening;
    evening.SetDaily();
    ASSERT_EQ(evening.SetStartTime(TimeOfDay(22, 0)), 0);
    ASSERT_EQ(evening.SetRepeatUnits(NLX_TIMESPAN_HOURS), 0);
    ASSERT_EQ(evening.SetRepeatValue(1), 0);
    NLX_TimeFilterAnd eveningRoot;
    ASSERT_EQ(evening.BuildTimeFilter(At(2024, 5, 6, 12, 0), eveningRoot), 0);
    EXPECT_TRUE(eveningRoot.Matches(At(2024, 5, 6, 23, 0)));
    EXPECT_FALSE(eveningRoot.Matches(At(2024, 5, 7, 1, 0)));
}

TEST_F(TaskScheduleTest, BuildRefusesWhatCannotRun) {
    log.ExpectErrors();
    NLX_TimeFilterAnd root;
    NLX_TaskScheduleInfo none;
    EXPECT_EQ(none.BuildTimeFilter(At(2024, 5, 6, 7, 0), root), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"Schedule - Unsupported schedule type -1"));

    NLX_TaskScheduleInfo monthly;
    ASSERT_EQ(ReadValue<NLX_TokenTaskSchedule>(
                  monthly,
                  "<schedule><recurrence type=\"monthly\"/><start>09:00:00</start>"
                  "</schedule>"),
              0);
    EXPECT_EQ(monthly.GetRecurrence().GetType(), NLX_RECURRENCE_MONTHLY);
    EXPECT_EQ(monthly.BuildTimeFilter(At(2024, 5, 6, 7, 0), root), NLX_STATUS_OPERATION_FAILED);

    NLX_TaskScheduleInfo huge;
    huge.SetDaily();
    ASSERT_EQ(huge.SetStartTime(TimeOfDay(9, 0)), 0);
    ASSERT_EQ(huge.SetRepeatUnits(NLX_TIMESPAN_SECONDS), 0);
    ASSERT_EQ(huge.SetRepeatValue(0x80000000u), 0);
    EXPECT_EQ(huge.BuildTimeFilter(At(2024, 5, 6, 7, 0), root), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"Schedule - Repeat value 2147483648 is out of range"));

    NLX_TaskScheduleInfo noStart;
    noStart.SetDaily();
    EXPECT_EQ(noStart.BuildTimeFilter(At(2024, 5, 6, 7, 0), root), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(TaskScheduleTest, IdleConditions) {
    NLX_TaskIdleConditionInfo idle;
    std::wstring text;
    idle.Describe(text);
    EXPECT_EQ(text, L"<None>");

    idle.SetStopIf(true);
    idle.SetStopState(NLX_IDLE_STATE_IDLE);
    idle.SetStartIf(true);
    ASSERT_EQ(idle.SetDelayUnits(NLX_TIMESPAN_MINUTES), 0);
    ASSERT_EQ(idle.SetDelayValue(5), 0);
    EXPECT_TRUE(idle.IsDelaySet());
    text.clear();
    idle.Describe(text);
    EXPECT_EQ(text, L"Stop if idle for 5 minutes; Restart if non-idle");

    const std::string xml = WriteValue(idle);
    EXPECT_EQ(xml,
              "<idlecondition><stopif>true</stopif><stopstate>idle</stopstate>"
              "<startif>true</startif><startdelay units=\"minutes\">5</startdelay>"
              "</idlecondition>");
    NLX_TaskIdleConditionInfo back;
    ASSERT_EQ(ReadValue<NLX_TokenTaskIdleCondition>(back, xml), 0);
    EXPECT_EQ(WriteValue(back), xml);

    ASSERT_EQ(ReadValue<NLX_TokenTaskIdleCondition>(
                  back,
                  "<idlecondition><stopstate>idle</stopstate><startidle>true</startidle>"
                  "<startdelay units=\"seconds\">30</startdelay></idlecondition>"),
              0);
    EXPECT_TRUE(back.GetStartIf());
    EXPECT_EQ(back.GetStopState(), NLX_IDLE_STATE_NOT_IDLE);
    text.clear();
    back.Describe(text);
    EXPECT_EQ(text, L"Start if idle for 30 seconds");

    ASSERT_EQ(ReadValue<NLX_TokenTaskIdleCondition>(
                  back, "<idlecondition><stopstate>sleepy</stopstate></idlecondition>"),
              0);
    EXPECT_EQ(back.GetStopState(), -1);
    EXPECT_NE(WriteValue(back).find("<stopstate>\?\?\?</stopstate>"), std::string::npos);

    log.ExpectErrors();
    EXPECT_EQ(idle.SetDelayValue(-1), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(idle.SetDelayValue(0), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(ReadValue<NLX_TokenTaskIdleCondition>(
                  back, "<idlecondition><stopif>true<x/></stopif></idlecondition>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

}  // namespace
