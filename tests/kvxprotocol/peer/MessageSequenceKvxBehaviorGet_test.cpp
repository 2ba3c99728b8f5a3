// The task and trigger-set reads against the scripted device over loopback
// UDP.

#include <gtest/gtest.h>

#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvxFormat.h"
#include "kvxprotocol/MessageSequenceKvxBehaviorGet.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"

namespace {

using kvx_test::KvxValue;

constexpr int32_t kTasksGet = 19;
constexpr int32_t kTriggersGet = 32;

std::string Types(std::initializer_list<uint32_t> types, size_t extra = 0) {
    std::string out;
    for (uint32_t t : types)
        for (int b = 3; b >= 0; --b) out.push_back(static_cast<char>(t >> (8 * b)));
    return out + std::string(extra, '\0');
}

class BehaviorGetTest : public kvx_test::SequenceTest {
  protected:
    NLX_DevicePropertiesBehavior& Behavior() {
        return *camera.GetDeviceProperties()->GetBehavior();
    }
    void Store(uint32_t id, uint32_t index, const KvxValue& value) {
        peer->Store(NLX_KvxMakeId(id, index), value);
    }
    // A set of the device with its triggers' types.
    void StoreSet(uint32_t index, uint32_t count, const std::string& types) {
        Store(NLX_KMGID_TRIGGER_SET_ID_INDEXED, index,
              KvxValue::Text("ts" + std::to_string(index)));
        Store(NLX_KMGID_TRIGGER_SET_NAME_INDEXED, index, KvxValue::Text("Set"));
        Store(NLX_KMGID_TRIGGER_SET_TRIGGER_COUNT_INDEXED, index, KvxValue::Int(count));
        Store(NLX_KMGID_TRIGGER_SET_TRIGGER_TYPE_LIST_INDEXED, index, KvxValue::Bytes(types));
    }
    // The device answers the object list index of set 0 with 0.
    void StoreTrigger(uint32_t trigger, const std::string& id) {
        peer->Store(NLX_KMGID_OBJECT_LIST_INDEX, KvxValue::Int(0));
        Store(NLX_KMGID_TRIGGER_SET_TRIGGER_ID_INDEXED, trigger, KvxValue::Text(id));
        Store(NLX_KMGID_TRIGGER_SET_TRIGGER_NAME_INDEXED, trigger, KvxValue::Text(id + "-name"));
    }
};

TEST_F(BehaviorGetTest, ANullCountKeepsOnlyTheSetsATaskNames) {
    {
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        for (const wchar_t* id : {L"named", L"loose"}) {
            auto set = std::make_unique<NLX_DevicePropertiesTriggerSet>();
            set->SetId(id);
            ASSERT_EQ(Behavior().AddTriggerSet(std::move(set)), NLX_STATUS_OK);
        }
        auto task = std::make_unique<NLX_DevicePropertiesCameraTask>();
        task->SetTriggerSetId(L"named");
        ASSERT_EQ(Behavior().AddTask(std::move(task)), NLX_STATUS_OK);
    }
    EXPECT_EQ(Run(kTriggersGet), NLX_STATUS_OK);
    NLX_ConfigurationHold hold(camera.GetDeviceProperties());
    ASSERT_EQ(Behavior().GetTriggerSets().GetCount(), 1u);
    EXPECT_EQ(Behavior().GetTriggerSets().GetItem(0)->GetId(), L"named");
    EXPECT_EQ(Behavior().GetTasks().size(), 1u);
}

TEST_F(BehaviorGetTest, ATypeListShortOfItsCountReadsWhatItHolds) {
    peer->Store(NLX_KMGID_TRIGGER_SET_COUNT, KvxValue::Int(1));
    StoreSet(0, 3, Types({NLX_TRIGGER_PRESET}, 3));  // 7 bytes for 3 triggers
    StoreTrigger(0, "t0");
    Store(NLX_KMGID_TRIGGER_SET_TRIGGER_PRESET_INDEX_INDEXED, 0, KvxValue::Int(4));
    Store(NLX_KMGID_TRIGGER_SET_TRIGGER_PRESET_DELAY_VALUE_INDEXED, 0, KvxValue::Int(10));
    Store(NLX_KMGID_TRIGGER_SET_TRIGGER_PRESET_DELAY_UNITS_INDEXED, 0, KvxValue::Int(5));
    log.ExpectErrors();
    EXPECT_EQ(Run(kTriggersGet), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Trigger list count mismatch 7 != 12 or 3 != 1; using 1"));
    EXPECT_EQ(peer->Requests().size(), 3u);  // count, set, one trigger
    // The trigger's own ids carry its index, the first names the set.
    EXPECT_EQ(peer->Requests()[2].ids[0], uint32_t{NLX_KMGID_OBJECT_LIST_INDEX});
    NLX_ConfigurationHold hold(camera.GetDeviceProperties());
    const NLX_DevicePropertiesTriggerSet* set = Behavior().GetTriggerSets().GetItem(0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetId(), L"ts0");
    ASSERT_EQ(set->GetCount(), 1u);
    const auto* preset = dynamic_cast<const NLX_TaskTriggerPreset*>(set->GetItem(0)->GetTrigger());
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->GetPresetIndex(), 4);
    EXPECT_EQ(preset->GetStartDelay().GetValue(), 10u);
    EXPECT_EQ(set->GetItem(0)->GetId(), L"t0");
    EXPECT_FALSE(Behavior().IsModified(true));
}

TEST_F(BehaviorGetTest, AnUnknownTypeIsSkippedAndAWrongListIndexFails) {
    peer->Store(NLX_KMGID_TRIGGER_SET_COUNT, KvxValue::Int(1));
    StoreSet(0, 2, Types({9, NLX_TRIGGER_DETECTOR}));
    StoreTrigger(1, "t1");
    Store(NLX_KMGID_TRIGGER_SET_TRIGGER_DETECTOR_NAME_MATCH_INDEXED, 1, KvxValue::Text("Line"));
    log.ExpectErrors();
    EXPECT_EQ(Run(kTriggersGet), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Unhandled trigger type 9; skipping parameter read back"));
    EXPECT_EQ(peer->Requests().size(), 3u);  // nothing is sent for type 9
    {
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        const NLX_DevicePropertiesTriggerSet* set = Behavior().GetTriggerSets().GetItem(0);
        ASSERT_EQ(set->GetCount(), 1u);
        const auto* detector =
            dynamic_cast<const NLX_TaskTriggerDetector*>(set->GetItem(0)->GetTrigger());
        ASSERT_NE(detector, nullptr);
        EXPECT_EQ(detector->GetNameMatch(), L"Line");
    }
    peer->Store(NLX_KMGID_OBJECT_LIST_INDEX, KvxValue::Int(5));
    EXPECT_EQ(Run(kTriggersGet), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(
        log.Contains(L"Mismatched received object list index vs. read trigger index: 5 != 0"));
}

TEST_F(BehaviorGetTest, TasksWithoutATriggerSetGetOneFromTheirSchedule) {
    peer->Store(NLX_KMGID_TASK_COUNT, KvxValue::Int(2));
    for (uint32_t i = 0; i < 2; ++i) {
        Store(NLX_KMGID_TASK_ID_INDEXED, i, KvxValue::Text("task" + std::to_string(i)));
        Store(NLX_KMGID_TASK_ENABLED_INDEXED, i, KvxValue::Int(1));
        Store(NLX_KMGID_TASK_SCHEDULE_START_INDEXED, i,
              KvxValue::Text(i == 0 ? "06:30:00" : "25:00:00"));
        Store(NLX_KMGID_TASK_CONDITION_MIN_IDLE_TIME_VALUE_INDEXED, i, KvxValue::Int(7));
        Store(NLX_KMGID_TASK_CONDITION_MIN_IDLE_TIME_UNITS_INDEXED, i, KvxValue::Int(4));
        Store(NLX_KMGID_TASK_SCHEDULE_REPEAT_UNITS_INDEXED, i, KvxValue::Int(NLX_TIMESPAN_NONE));
    }
    // The second task has an idle condition of its own.
    Store(NLX_KMGID_TASK_CONDITION_STOP_IF_INDEXED, 1, KvxValue::Int(1));
    log.ExpectErrors();  // the time parser traces the hour 25
    EXPECT_EQ(Run(kTasksGet), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"RunPropertiesTasksGet step 7. --- Success."));

    NLX_ConfigurationHold hold(camera.GetDeviceProperties());
    const NLX_DevicePropertiesBehavior& behavior = Behavior();
    ASSERT_EQ(behavior.GetTasks().size(), 2u);
    ASSERT_EQ(behavior.GetTriggerSets().GetCount(), 2u);
    const NLX_DevicePropertiesCameraTask& first = *behavior.GetTasks()[0];
    const NLX_DevicePropertiesCameraTask& second = *behavior.GetTasks()[1];
    EXPECT_EQ(first.GetTriggerSetId(), behavior.GetTriggerSets().GetItem(0)->GetId());
    EXPECT_EQ(second.GetTriggerSetId(), behavior.GetTriggerSets().GetItem(1)->GetId());
    EXPECT_NE(first.GetTriggerSetId(), second.GetTriggerSetId());
    const auto* schedule = dynamic_cast<const NLX_TaskTriggerSchedule*>(
        behavior.GetTriggerSets().GetItem(0)->GetItem(0)->GetTrigger());
    ASSERT_NE(schedule, nullptr);
    EXPECT_EQ(schedule->GetSchedule().GetStartTime().hour, 6);
    EXPECT_EQ(schedule->GetSchedule().GetStartTime().minute, 30);
    // A null stop-if: 60 seconds whatever the device says; else its values.
    EXPECT_EQ(first.GetIdleCondition().GetDelay().GetValue(), 60u);
    EXPECT_EQ(first.GetIdleCondition().GetDelay().GetUnits(), NLX_TIMESPAN_SECONDS);
    EXPECT_EQ(second.GetIdleCondition().GetDelay().GetValue(), 7u);
    const auto* unchanged = dynamic_cast<const NLX_TaskTriggerSchedule*>(
        behavior.GetTriggerSets().GetItem(1)->GetItem(0)->GetTrigger());
    ASSERT_NE(unchanged, nullptr);
    EXPECT_EQ(unchanged->GetSchedule().GetStartTime().hour,
              NLX_TaskScheduleInfo().GetStartTime().hour);  // hour 25 leaves the default
    EXPECT_TRUE(second.GetIdleCondition().GetStopIf());
    EXPECT_FALSE(behavior.IsModified(true));
}

}  // namespace
