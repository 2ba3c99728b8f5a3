/*
 * Tests the behaviour group, which ties tasks, action lists and trigger sets together by id: a
 * task holds the id of one action list and of one trigger set, and the group resolves them. The
 * task and action-list groups are tested alone first, then the whole group with reading, copying,
 * adding and removing. The last tests cover the periodic PTZ initialisation, a daily task that the
 * group builds from one part of each kind. Many checks turn on which object is marked as modified,
 * because the group's own flag and the recursive query can give different answers.
 */
#include "deviceprops/DevicePropertiesBehavior.h"

#include <gtest/gtest.h>

#include "CompactXml.h"
#include "GroupTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::CompactXml;
using nlx_test::ReadGroup;
using nlx_test::WriteGroup;

class BehaviorTest : public nlx_test::LogTest {};

// Sets hour, minute and second; the date fields keep what the constructor gave them.
NLX_Timestamp TimeOfDay(int32_t h, int32_t m, int32_t s) {
    NLX_Timestamp time;
    time.SetTimeOfDay(h, m, s, 0);
    return time;
}

// ---- the task and action-list groups

TEST_F(BehaviorTest, TaskWritesAndReadsBack) {
    NLX_DevicePropertiesCameraTask task;
    task.SetId(L"CameraTask_0");
    // The values here differ from the defaults on purpose. A missing enabled element reads as true
    // and a missing delay as 60 seconds, so a field lost on the way would show up in the copy.
    task.SetEnabled(false);
    task.SetActionListId(L"CameraActionList_3");
    task.SetTriggerSetId(L"TriggerSet_1");
    NLX_TaskIdleConditionInfo idle;
    idle.SetStartIf(true);
    idle.SetDelayUnits(NLX_TIMESPAN_MINUTES);
    idle.SetDelayValue(2);
    task.SetIdleCondition(idle);
    EXPECT_TRUE(task.IsModified(false));
    const std::string xml = WriteGroup(task);
    EXPECT_FALSE(task.IsModified(false));

    NLX_DevicePropertiesCameraTask back;
    ASSERT_EQ(ReadGroup<NLX_TokenCameraTask>(back, xml), 0);
    EXPECT_FALSE(back.GetEnabled());
    EXPECT_EQ(back.GetActionListId(), L"CameraActionList_3");
    EXPECT_EQ(back.GetTriggerSetId(), L"TriggerSet_1");
    EXPECT_TRUE(back.GetIdleCondition().GetStartIf());
    EXPECT_EQ(back.GetIdleCondition().GetDelay().GetValue(), 2u);
    // Writing the copy again also covers the parts of the idle condition that have no check of
    // their own.
    EXPECT_EQ(WriteGroup(back), xml);
}

TEST_F(BehaviorTest, TaskReadingDefaultsAndRepairs) {
    NLX_DevicePropertiesCameraTask task;
    // An element without children is valid: the task is enabled, refers to nothing and waits for
    // 60 seconds.
    ASSERT_EQ(ReadGroup<NLX_TokenCameraTask>(task, "<task id=\"T\"/>"), 0);
    EXPECT_TRUE(task.GetEnabled());
    EXPECT_TRUE(task.GetActionListId().empty());
    EXPECT_TRUE(task.GetTriggerSetId().empty());
    EXPECT_EQ(task.GetIdleCondition().GetDelay().GetValue(), 60u);
    EXPECT_EQ(task.GetIdleCondition().GetDelay().GetUnits(), NLX_TIMESPAN_SECONDS);
    EXPECT_FALSE(task.HasLegacySchedule());

    // Neither spelling counts as true, and neither fails the read. The task is enabled when the
    // loop starts, so the false on the first pass does come from the text.
    for (const char* text : {"TRUE", "1"}) {
        const std::string xml = std::string("<task><enabled>") + text + "</enabled></task>";
        ASSERT_EQ(ReadGroup<NLX_TokenCameraTask>(task, xml), 0);
        EXPECT_FALSE(task.GetEnabled()) << text;
    }

    // A date interval that is enabled but has no start or end is repaired to the whole year, 1
    // January to 31 December.
    ASSERT_EQ(ReadGroup<NLX_TokenCameraTask>(
                  task, "<task><schedule><dateinterval enabled=\"true\"/></schedule></task>"),
              0);
    EXPECT_TRUE(task.HasLegacySchedule());
    const NLX_TaskDateIntervalInfo& interval = task.GetLegacySchedule().GetDateInterval();
    EXPECT_EQ(interval.GetStart().month, 1);
    EXPECT_EQ(interval.GetStart().day, 1);
    EXPECT_EQ(interval.GetEnd().month, 12);
    EXPECT_EQ(interval.GetEnd().day, 31);
    // A legacy schedule can be read but is not written again, so writing the task alone drops it.
    // The behaviour group turns it into a trigger set before that can happen.
    EXPECT_EQ(CompactXml(WriteGroup(task)).find("schedule"), std::string::npos);

    log.ExpectErrors();
    EXPECT_EQ(ReadGroup<NLX_TokenCameraTask>(task, "<task><task/></task>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(ReadGroup<NLX_TokenCameraTask>(task, "<task><bogus/></task>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(BehaviorTest, ActionListGroup) {
    NLX_DevicePropertiesCameraActionList list;
    log.ExpectErrors();
    // An action list is itself an action, so nesting has to be refused explicitly. The group takes
    // ownership through the unique_ptr even when it refuses.
    EXPECT_EQ(list.AddAction(std::make_unique<NLX_CameraActionList>()),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(list.AddAction(nullptr), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // A refused action changes neither the flag nor the count.
    EXPECT_FALSE(list.IsModified(false));
    EXPECT_EQ(list.GetActions().GetCount(), 0u);
    EXPECT_TRUE(log.Contains(L"ActionList - Recursive action lists are not supported"));
    // The remaining steps must all succeed, so the log stops expecting errors here.
    log.Strict();

    ASSERT_EQ(list.AddAction(std::make_unique<NLX_CameraActionInitializePtz>()), 0);
    EXPECT_TRUE(list.IsModified(false));
    list.SetId(L"CameraActionList_0");
    const std::string xml = CompactXml(WriteGroup(list));
    // An action without data is still written as a pair of tags, because the element name alone
    // tells the reader which action to create.
    EXPECT_EQ(xml,
              "<actionlist id=\"CameraActionList_0\"><actions><initptz></initptz></actions>"
              "</actionlist>");
    NLX_DevicePropertiesCameraActionList back;
    ASSERT_EQ(ReadGroup<NLX_TokenDevicePropertiesCameraActionList>(back, xml), 0);
    EXPECT_EQ(back.GetActions().GetCount(), 1u);
    // Cloned and written through the base class, which shows that the copy keeps its real type and
    // its actions.
    std::unique_ptr<NLX_DevicePropertiesBase> clone(back.Clone());
    EXPECT_EQ(CompactXml(WriteGroup(*clone)), xml);
}

// ---- the behaviour group

const char* kBehavior =
    "<behavior id=\"CameraBehavior_0\" name=\"Camera Behavior 1\">"
    "<actionlist id=\"CameraActionList_0\" name=\"Camera Action List 1\"><actions>"
    "<gotopreset>2</gotopreset></actions></actionlist>"
    "<triggersets id=\"TriggerSet_0\" name=\"Trigger Sets 1\">"
    "<triggerset id=\"TriggerSet_0\" name=\"Trigger Set 1\"></triggerset>"
    "<triggerset id=\"TriggerSet_1\" name=\"Trigger Set 2\"></triggerset></triggersets>"
    "<task id=\"CameraTask_0\" name=\"Camera Task 1\"><enabled>true</enabled>"
    "<action>CameraActionList_0</action><triggerset>TriggerSet_1</triggerset>"
    "<idlecondition><stopif>false</stopif><stopstate>notidle</stopstate>"
    "<startif>false</startif><startdelay units=\"seconds\">60</startdelay></idlecondition>"
    "</task></behavior>";

TEST_F(BehaviorTest, ReadsWritesCopiesAndRemovesUnusedTriggerSets) {
    NLX_DevicePropertiesBehavior behavior;
    ASSERT_EQ(ReadGroup<NLX_TokenBehavior>(behavior, kBehavior), 0);
    // The constant spells out the ids, the names and the idle condition in the writer's order, so
    // the texts can be compared as they are. A change to the order of elements in the writer has
    // to be made there too.
    EXPECT_EQ(CompactXml(WriteGroup(behavior)), kBehavior);
    EXPECT_FALSE(behavior.IsModified(true));

    NLX_DevicePropertiesBehavior copy(behavior);
    EXPECT_EQ(CompactXml(WriteGroup(copy)), kBehavior);
    // The search goes from the task through its action id to the list: CameraTask_0 names
    // CameraActionList_0, which holds a gotopreset action. The result has to be the copy's own
    // task, not the one in the source.
    EXPECT_EQ(copy.FindTaskByActionType(NLX_CAMERA_ACTION_GOTO_PRESET), copy.GetTasks()[0].get());
    EXPECT_EQ(copy.FindTaskByActionType(NLX_CAMERA_ACTION_INITIALIZE_PTZ), nullptr);

    // The only task refers to TriggerSet_1, so TriggerSet_0 is unused and goes. With false the
    // group's own flag stays clear, and only the recursive query reports the change.
    behavior.RemoveUnusedTriggerSets(false);
    ASSERT_EQ(behavior.GetTriggerSets().GetCount(), 1u);
    EXPECT_EQ(behavior.GetTriggerSets().GetItem(0)->GetId(), L"TriggerSet_1");
    EXPECT_TRUE(behavior.IsModified(true));
    EXPECT_FALSE(behavior.IsModified(false));

    NLX_DevicePropertiesCameraActionList* list = nullptr;
    log.ExpectErrors();
    // The group has one action list, so index 1 is the first one out of range.
    EXPECT_EQ(behavior.GetActionList(1, &list), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(list, nullptr);
    // A trigger set is accepted only inside a triggersets element, not directly below the
    // behaviour.
    EXPECT_EQ(ReadGroup<NLX_TokenBehavior>(behavior, "<behavior><triggerset/></behavior>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(ReadGroup<NLX_TokenBehavior>(behavior, "<behavior><behavior/></behavior>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(BehaviorTest, LegacyScheduleBecomesATriggerSet) {
    NLX_DevicePropertiesBehavior behavior;
    ASSERT_EQ(ReadGroup<NLX_TokenBehavior>(
                  behavior,
                  "<behavior><triggersets><triggerset id=\"TriggerSet_0\"/></triggersets>"
                  "<task id=\"CameraTask_0\"><schedule><recurrence type=\"daily\"/>"
                  "<start>04:30:00</start></schedule></task></behavior>"),
              0);
    const NLX_DevicePropertiesCameraTask& task = *behavior.GetTasks().front();
    // TriggerSet_0 is already taken, so the set made from the schedule gets the next free index,
    // and the task is pointed at it.
    EXPECT_EQ(task.GetTriggerSetId(), L"TriggerSet_1");
    const NLX_DevicePropertiesTriggerSet* set = behavior.FindTriggerSetById(L"TriggerSet_1");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->GetCount(), 1u);
    EXPECT_EQ(set->GetItem(0)->GetId(), L"Trigger_0");
    // GetTrigger returns the base type; the type check that follows has to hold before the
    // schedule is used.
    const auto* trigger =
        static_cast<const NLX_TaskTriggerSchedule*>(set->GetItem(0)->GetTrigger());
    ASSERT_EQ(trigger->GetType(), NLX_TRIGGER_SCHEDULE);
    EXPECT_EQ(trigger->GetSchedule().GetStartTime().hour, 4);
    EXPECT_EQ(trigger->GetSchedule().GetStartTime().minute, 30);
    // A plain read leaves the flags clear. The conversion marks the group, so a caller can see
    // that it now differs from the text it was read from.
    EXPECT_TRUE(behavior.IsModified(true));

    const std::string xml = CompactXml(WriteGroup(behavior));
    EXPECT_EQ(xml.find("<task id=\"CameraTask_0\"><schedule>"), std::string::npos);
    EXPECT_NE(xml.find("<triggerset>TriggerSet_1</triggerset>"), std::string::npos);
}

TEST_F(BehaviorTest, AddOperationsGiveDefaultIds) {
    NLX_DevicePropertiesBehavior behavior;
    log.ExpectErrors();
    EXPECT_EQ(behavior.AddTask(nullptr), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // There is no trigger set at index 0 yet, and that is reported as a null pointer and not as an
    // invalid parameter.
    EXPECT_EQ(behavior.AddTriggerToSet(0, std::make_unique<NLX_DevicePropertiesTrigger>(), false),
              NLX_STATUS_UNEXPECTED_NULL_POINTER);
    log.Strict();
    ASSERT_EQ(behavior.AddActionList(std::make_unique<NLX_DevicePropertiesCameraActionList>()), 0);
    // The last argument decides about marking: with false the list's flag stays clear although its
    // content has changed.
    ASSERT_EQ(behavior.AddActionToList(0, std::make_unique<NLX_CameraActionStopTour>(), false), 0);
    EXPECT_FALSE(behavior.GetActionLists()[0]->IsModified(false));
    auto task = std::make_unique<NLX_DevicePropertiesCameraTask>();
    // The first task brings its id along, so the second has to get the next one, CameraTask_1. Its
    // name counts from one and becomes "Camera Task 2".
    task->SetId(L"CameraTask_0");
    ASSERT_EQ(behavior.AddTask(std::move(task)), 0);
    ASSERT_EQ(behavior.AddTask(std::make_unique<NLX_DevicePropertiesCameraTask>()), 0);
    EXPECT_EQ(behavior.GetTasks()[1]->GetId(), L"CameraTask_1");
    EXPECT_EQ(behavior.GetTasks()[1]->GetName(), L"Camera Task 2");
    NLX_DevicePropertiesTriggerSet* set = nullptr;
    // The group owns the new set; the pointer is only lent to the caller.
    ASSERT_EQ(behavior.AddNewTriggerSet(&set), 0);
    EXPECT_EQ(set->GetId(), L"TriggerSet_0");
    EXPECT_EQ(set->GetName(), L"Trigger Set 1");
    ASSERT_EQ(behavior.AddTriggerToSet(0, std::make_unique<NLX_DevicePropertiesTrigger>(), true),
              0);
    EXPECT_TRUE(set->IsModified(false));
    EXPECT_TRUE(behavior.IsModified(false));

    // Only the action lists go, and the group is marked.
    behavior.SetModified(false);
    behavior.RemoveAllActionLists();
    EXPECT_TRUE(behavior.GetActionLists().empty());
    EXPECT_EQ(behavior.GetTasks().size(), 2u);
    EXPECT_EQ(behavior.GetTriggerSets().GetCount(), 1u);
    EXPECT_TRUE(behavior.IsModified(false));

    // Unlike the call above, this empties all three collections.
    behavior.RemoveAll();
    EXPECT_TRUE(behavior.GetActionLists().empty());
    EXPECT_TRUE(behavior.GetTasks().empty());
    EXPECT_EQ(behavior.GetTriggerSets().GetCount(), 0u);
}

// ---- the periodic PTZ initialisation

TEST_F(BehaviorTest, EnablingCreatesTheTaskOnce) {
    NLX_DevicePropertiesBehavior behavior;
    // Starts as true to show that the query sets it to false when there is no task, instead of
    // leaving the caller's value.
    bool enabled = true;
    NLX_Timestamp start;
    behavior.GetPeriodicPtzInit(enabled, start);
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(start.IsTimeOfDayValid());

    // With no task present, enabling creates an action list, a trigger set and a task, and links
    // them by writing the ids of the first two into the task.
    ASSERT_EQ(behavior.SetPeriodicPtzInitEnabled(true), 0);
    ASSERT_EQ(behavior.GetActionLists().size(), 1u);
    ASSERT_EQ(behavior.GetTasks().size(), 1u);
    ASSERT_EQ(behavior.GetTriggerSets().GetCount(), 1u);
    const NLX_DevicePropertiesCameraActionList& list = *behavior.GetActionLists()[0];
    ASSERT_EQ(list.GetActions().GetCount(), 1u);
    EXPECT_EQ(list.GetActions().GetActions()[0]->GetType(), NLX_CAMERA_ACTION_INITIALIZE_PTZ);
    const NLX_DevicePropertiesCameraTask& task = *behavior.GetTasks()[0];
    EXPECT_EQ(task.GetName(), L"Periodic PTZ Initialization Task");
    EXPECT_EQ(task.GetActionListId(), list.GetId());
    EXPECT_TRUE(task.GetEnabled());
    const NLX_DevicePropertiesTriggerSet* set = behavior.GetPeriodicPtzInitTriggerSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(task.GetTriggerSetId(), set->GetId());
    ASSERT_EQ(set->GetCount(), 1u);
    const auto* trigger = static_cast<const NLX_TaskTriggerSchedule*>(
        behavior.GetPeriodicPtzInitTrigger()->GetTrigger());
    const NLX_TaskScheduleInfo& schedule = trigger->GetSchedule();
    EXPECT_EQ(schedule.GetRecurrence().GetType(), NLX_RECURRENCE_DAILY);
    // The trigger fires once a day: daily recurrence and no repeat within the day.
    EXPECT_EQ(schedule.GetRepeat().GetUnits(), NLX_TIMESPAN_NONE);
    std::wstring text;
    schedule.GetStartTime().ToString(text, NLX_FORMAT_TIME);
    EXPECT_EQ(text, L"03:00:00");
    // the creation leaves the group's own flag alone; enabling marks the task
    EXPECT_FALSE(behavior.IsModified(false));
    EXPECT_TRUE(task.IsModified(false));
    // The new trigger set is not marked either. With the group's own flag clear as well, a caller
    // has to ask the group recursively to notice that something was created.
    EXPECT_FALSE(set->IsModified(true));

    // Disabling only switches the task off. The three parts stay, so the start time of 3 o'clock
    // is still there for the next time it is enabled.
    ASSERT_EQ(behavior.SetPeriodicPtzInitEnabled(false), 0);
    EXPECT_EQ(behavior.GetTasks().size(), 1u);
    EXPECT_EQ(behavior.GetActionLists().size(), 1u);
    EXPECT_EQ(behavior.GetTriggerSets().GetCount(), 1u);
    behavior.GetPeriodicPtzInit(enabled, start);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(start.hour, 3);

    // it writes and reads back as the same task
    NLX_DevicePropertiesBehavior back;
    // Only the XML reaches the second object, so the task has to be recognised from what was
    // written.
    ASSERT_EQ(ReadGroup<NLX_TokenBehavior>(back, WriteGroup(behavior)), 0);
    EXPECT_EQ(back.FindPeriodicPtzInitTask()->GetName(), L"Periodic PTZ Initialization Task");
}

TEST_F(BehaviorTest, StartTimeCreatesADisabledTaskAndFirstTaskWins) {
    NLX_DevicePropertiesBehavior behavior;
    // Setting a time without a task creates one but leaves it disabled, so choosing a time does
    // not start anything.
    ASSERT_EQ(behavior.SetPeriodicPtzInitStartTime(TimeOfDay(22, 15, 0)), 0);
    bool enabled = true;
    NLX_Timestamp start;
    behavior.GetPeriodicPtzInit(enabled, start);
    EXPECT_FALSE(enabled);
    EXPECT_EQ(start.hour, 22);
    EXPECT_EQ(start.minute, 15);

    // The direct call does not look for an existing task, so there are two afterwards. Lookups
    // return the first, and the new start time goes there too: the query gives hour 1, not the 5
    // of the second task.
    ASSERT_EQ(behavior.CreatePeriodicPtzInitTask(true, L"05:00:00"), 0);
    EXPECT_EQ(behavior.GetTasks().size(), 2u);
    EXPECT_EQ(behavior.FindPeriodicPtzInitTask(), behavior.GetTasks()[0].get());
    ASSERT_EQ(behavior.SetPeriodicPtzInitStartTime(TimeOfDay(1, 0, 0)), 0);
    behavior.GetPeriodicPtzInit(enabled, start);
    EXPECT_EQ(start.hour, 1);

    // a bad time text creates a disabled task without a start time
    log.ExpectErrors();
    NLX_DevicePropertiesBehavior other;
    // The time text does not parse, yet the call returns 0 and the task exists. The request to
    // enable it is overruled, since it has no time to run at.
    ASSERT_EQ(other.CreatePeriodicPtzInitTask(true, L"25:00"), 0);
    other.GetPeriodicPtzInit(enabled, start);
    EXPECT_FALSE(enabled);
    // The variable still held 1 o'clock from the query before, so the query also clears an old
    // time when the task has none.
    EXPECT_FALSE(start.IsTimeOfDayValid());
}

}  // namespace
