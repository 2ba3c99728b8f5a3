#include "deviceprops/TriggerEditParams.h"

#include <gtest/gtest.h>

#include "core/Clock.h"
#include "support/LogCapture.h"

namespace {

class TriggerEditParamsTest : public nlx_test::LogTest {};

constexpr int64_t kMidnight = 1767225600000;  // 2026-01-01 00:00 UTC
constexpr int64_t kMinute = 60000;

TEST_F(TriggerEditParamsTest, DefaultScheduleRunsFromThisHourToTheNext) {
    struct Case {
        int64_t at;
        int32_t start;
        int32_t end;
    };
    for (const Case& c :
         {Case{kMidnight + (23 * 60 + 40) * kMinute, 23, 0}, Case{kMidnight + 5 * kMinute, 0, 1},
          Case{kMidnight + (9 * 60 + 59) * kMinute + 59000, 9, 10}}) {
        NLX_TestClock clock(c.at);
        NLX_TriggerEditParams params;
        params.SetDefaultSchedule();
        const NLX_TaskScheduleInfo& schedule = params.schedule;
        EXPECT_EQ(schedule.GetStartTime().hour, c.start);
        EXPECT_EQ(schedule.GetEndTime().hour, c.end);
        for (const NLX_Timestamp* time : {&schedule.GetStartTime(), &schedule.GetEndTime()}) {
            EXPECT_EQ(time->minute, 0);
            EXPECT_EQ(time->second, 0);
            EXPECT_EQ(time->millisecond, 0);
        }
        EXPECT_EQ(schedule.GetRepeat().GetUnits(), NLX_TIMESPAN_NONE);
        EXPECT_EQ(schedule.GetRepeat().GetValue(), 60u);
        EXPECT_EQ(schedule.GetRecurrence().GetType(), NLX_RECURRENCE_DAILY);
    }
    // the local hour, not the UTC one
    NLX_TestClock clock(kMidnight, 2 * 3600);
    NLX_TriggerEditParams params;
    params.SetDefaultSchedule();
    EXPECT_EQ(params.schedule.GetStartTime().hour, 2);
}

TEST_F(TriggerEditParamsTest,
       NewTaskTriggerStartsEnabledWithTheDefaultScheduleAndAMinutesIdleDelay) {
    NLX_NewTaskTrigger trigger;
    EXPECT_TRUE(trigger.enabled);
    EXPECT_EQ(trigger.scheduleTrigger.GetSchedule().GetRecurrence().GetType(),
              NLX_RECURRENCE_DAILY);
    EXPECT_EQ(trigger.scheduleTrigger.GetSchedule().GetRecurrence().GetDays().days, 0u);

    NLX_TestClock clock(kMidnight + 14 * 60 * kMinute);
    trigger.SetDefaults(nullptr);
    EXPECT_EQ(trigger.scheduleTrigger.GetSchedule().GetStartTime().hour, 14);
    EXPECT_EQ(trigger.scheduleTrigger.GetSchedule().GetEndTime().hour, 15);
    EXPECT_FALSE(trigger.idleCondition.GetStartIf());
    EXPECT_EQ(trigger.idleCondition.GetDelay().GetValue(), 60u);
    EXPECT_EQ(trigger.idleCondition.GetDelay().GetUnits(), NLX_TIMESPAN_SECONDS);

    NLX_TriggerEditParams fresh;
    EXPECT_EQ(fresh.triggerKind, -1);
    EXPECT_EQ(fresh.idleState, -1);
    EXPECT_EQ(fresh.presetIndex, -1);
    EXPECT_TRUE(fresh.detectorNameMatch.empty());
}

}  // namespace
