/*
 * Fills a behaviour group, passed as its base class, with an enabled PTZ initialisation task and a
 * five-minute idle delay.
 */
#include "camera/ConfigTestGroups.h"

#include <gtest/gtest.h>

#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/DevicePropertiesCameraTask.h"

namespace nlx_test {

void FillBehavior(NLX_DevicePropertiesBase& behavior) {
    // Casting a reference throws std::bad_cast when the group is of another type, so a wrong
    // argument cannot go unnoticed.
    auto& group = dynamic_cast<NLX_DevicePropertiesBehavior&>(behavior);
    ASSERT_EQ(group.SetPeriodicPtzInitEnabled(true), 0);
    NLX_DevicePropertiesCameraTask* task = group.FindPeriodicPtzInitTask();
    ASSERT_NE(task, nullptr);
    NLX_TaskIdleConditionInfo idle = task->GetIdleCondition();
    idle.SetStartIf(true);
    ASSERT_EQ(idle.SetDelayUnits(NLX_TIMESPAN_MINUTES), 0);
    ASSERT_EQ(idle.SetDelayValue(5), 0);
    ASSERT_EQ(task->SetIdleCondition(idle), 0);
}

}  // namespace nlx_test
