#pragma once
// What a task's trigger starts from while it is edited: the parameters of
// every trigger kind at once, and the defaults of a task that was just added
// (a schedule on the current hour, a minute's idle delay).

#include <cstdint>
#include <string>

#include "core/Timestamp.h"
#include "deviceprops/TaskScheduleInfo.h"
#include "deviceprops/TaskTrigger.h"

class NLX_Camera;

class NLX_TriggerEditParams {
  public:
    // The current local hour to the next, daily, without repetition.
    void SetDefaultSchedule();

    int32_t triggerKind = -1;
    NLX_TaskScheduleInfo schedule;
    int32_t idleState = -1;
    NLX_TimespanUnitValue idleStartDelay;
    int32_t presetIndex = -1;
    NLX_TimespanUnitValue presetStartDelay;
    std::wstring detectorNameMatch;
};

class NLX_NewTaskTrigger {
  public:
    NLX_NewTaskTrigger();
    // The camera is not needed for the defaults.
    void SetDefaults(NLX_Camera* camera);

    bool enabled = true;
    NLX_TaskTriggerSchedule scheduleTrigger;
    NLX_TaskIdleConditionInfo idleCondition;
};
