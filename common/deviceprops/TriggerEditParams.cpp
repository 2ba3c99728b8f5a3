#include "deviceprops/TriggerEditParams.h"

#include "core/Clock.h"

namespace {

constexpr uint32_t kRepeatMinutes = 60;
constexpr int32_t kIdleDelaySeconds = 60;
constexpr int32_t kUnitsSeconds = 5;

}  // namespace

void NLX_TriggerEditParams::SetDefaultSchedule() {
    const NLX_Timestamp now = NLX_ClockLocalNow();
    NLX_Timestamp start;
    NLX_Timestamp end;
    start.SetTimeOfDay(now.hour, 0, 0, 0);
    end.SetTimeOfDay((now.hour + 1) % 24, 0, 0, 0);
    schedule.SetRepeatUnits(NLX_TIMESPAN_NONE);
    schedule.SetRepeatValue(kRepeatMinutes);
    schedule.SetStartTime(start);
    schedule.SetEndTime(end);
    schedule.SetRecurrenceType(NLX_RECURRENCE_DAILY);
}

NLX_NewTaskTrigger::NLX_NewTaskTrigger() {
    NLX_TaskScheduleInfo& schedule = scheduleTrigger.EditSchedule();
    schedule.SetRecurrenceType(NLX_RECURRENCE_DAILY);
    schedule.SetDaysOfWeek(0);
}

void NLX_NewTaskTrigger::SetDefaults(NLX_Camera*) {
    NLX_TriggerEditParams params;
    params.SetDefaultSchedule();
    scheduleTrigger.EditSchedule() = params.schedule;
    idleCondition.SetStartIf(false);
    idleCondition.SetDelayValue(kIdleDelaySeconds);
    idleCondition.SetDelayUnits(kUnitsSeconds);
}
