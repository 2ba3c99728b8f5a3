// The task, trigger-set and action-list reads against the scripted device over loopback
// UDP.

#include <gtest/gtest.h>

#include "core/Version.h"
#include "deviceprops/CameraAction.h"
#include "deviceprops/CameraActionSendEmail.h"
#include "deviceprops/CameraActionVideoProcessor.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/DevicePropertiesCameraTask.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvxFormat.h"
#include "kvxprotocol/MessageSequenceKvxBehaviorGet.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"

namespace {

using kvx_test::KvxValue;

// Identifiers that Run hands to NLX_CreateDeviceMessage to start the task, trigger-set and
// action-list reads.
constexpr int32_t kTasksGet = 19;
constexpr int32_t kTriggersGet = 32;
constexpr int32_t kActionsGet = 20;

// Builds a type list as the device sends it: four bytes for each type, high byte first. Types({1,
// 5}) gives 00 00 00 01 00 00 00 05. The extra zero bytes go at the end and let a test make a list
// whose length is not a multiple of four.
std::string Types(std::initializer_list<uint32_t> types, size_t extra = 0) {
    std::string out;
    for (uint32_t t : types)
        for (int b = 3; b >= 0; --b) out.push_back(static_cast<char>(t >> (8 * b)));
    return out + std::string(extra, '\0');
}

// SetUp of the base has already linked the camera to the scripted device, so a test only stores
// values on the peer, runs one of the reads and looks at what the camera then holds. The stored
// values must be in place before Run, which returns when the sequence has completed.
class BehaviorGetTest : public kvx_test::SequenceTest {
  protected:
    // Returns the camera's own object rather than a copy, so what a read changed shows through it
    // once Run is back.
    NLX_DevicePropertiesBehavior& Behavior() {
        return *camera.GetDeviceProperties()->GetBehavior();
    }
    // The index becomes part of the id, so the same property of two sets, tasks or actions is two
    // separate values on the device.
    void Store(uint32_t id, uint32_t index, const KvxValue& value) {
        peer->Store(NLX_KvxMakeId(id, index), value);
    }
    // A set of the device with its triggers' types.
    void StoreSet(uint32_t index, uint32_t count, const std::string& types) {
        Store(NLX_KMGID_TRIGGER_SET_ID_INDEXED, index,
              KvxValue::Text("ts" + std::to_string(index)));
        Store(NLX_KMGID_TRIGGER_SET_NAME_INDEXED, index, KvxValue::Text("Set"));
        // The count and the type list are stored independently, which lets a test make them
        // disagree.
        Store(NLX_KMGID_TRIGGER_SET_TRIGGER_COUNT_INDEXED, index, KvxValue::Int(count));
        Store(NLX_KMGID_TRIGGER_SET_TRIGGER_TYPE_LIST_INDEXED, index, KvxValue::Bytes(types));
    }
    // The device answers the object list index of set 0 with 0.
    void StoreTrigger(uint32_t trigger, const std::string& id) {
        // Stored under the plain id, so it is one value shared by the triggers of the set. A read
        // of any set but 0 would not match it.
        peer->Store(NLX_KMGID_OBJECT_LIST_INDEX, KvxValue::Int(0));
        Store(NLX_KMGID_TRIGGER_SET_TRIGGER_ID_INDEXED, trigger, KvxValue::Text(id));
        Store(NLX_KMGID_TRIGGER_SET_TRIGGER_NAME_INDEXED, trigger, KvxValue::Text(id + "-name"));
    }
};

// Nothing is stored for the trigger-set count, so the device has no number to give, which is a
// different case from a count of 0.
TEST_F(BehaviorGetTest, ANullCountKeepsOnlyTheSetsATaskNames) {
    {
        // The block releases the hold before Run starts a sequence that changes the same
        // properties.
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        for (const wchar_t* id : {L"named", L"loose"}) {
            auto set = std::make_unique<NLX_DevicePropertiesTriggerSet>();
            set->SetId(id);
            ASSERT_EQ(Behavior().AddTriggerSet(std::move(set)), NLX_STATUS_OK);
        }
        auto task = std::make_unique<NLX_DevicePropertiesCameraTask>();
        // Being named here is the only thing that sets "named" apart from "loose".
        task->SetTriggerSetId(L"named");
        ASSERT_EQ(Behavior().AddTask(std::move(task)), NLX_STATUS_OK);
    }
    EXPECT_EQ(Run(kTriggersGet), NLX_STATUS_OK);
    NLX_ConfigurationHold hold(camera.GetDeviceProperties());
    ASSERT_EQ(Behavior().GetTriggerSets().GetCount(), 1u);
    EXPECT_EQ(Behavior().GetTriggerSets().GetItem(0)->GetId(), L"named");
    // The trigger-set read prunes sets but leaves the tasks alone.
    EXPECT_EQ(Behavior().GetTasks().size(), 1u);
}

TEST_F(BehaviorGetTest, ATypeListShortOfItsCountReadsWhatItHolds) {
    peer->Store(NLX_KMGID_TRIGGER_SET_COUNT, KvxValue::Int(1));
    // One whole type of 4 bytes plus 3 stray bytes, while the count promises three triggers.
    StoreSet(0, 3, Types({NLX_TRIGGER_PRESET}, 3));  // 7 bytes for 3 triggers
    StoreTrigger(0, "t0");
    Store(NLX_KMGID_TRIGGER_SET_TRIGGER_PRESET_INDEX_INDEXED, 0, KvxValue::Int(4));
    Store(NLX_KMGID_TRIGGER_SET_TRIGGER_PRESET_DELAY_VALUE_INDEXED, 0, KvxValue::Int(10));
    Store(NLX_KMGID_TRIGGER_SET_TRIGGER_PRESET_DELAY_UNITS_INDEXED, 0, KvxValue::Int(5));
    log.ExpectErrors();
    EXPECT_EQ(Run(kTriggersGet), NLX_STATUS_OK);
    // The numbers of the line: 7 bytes came where 3 * 4 = 12 were due, and 3 triggers were
    // announced where 7 / 4 = 1 whole type fits. The smaller number wins and the run still ends
    // with OK.
    EXPECT_TRUE(log.Contains(L"Trigger list count mismatch 7 != 12 or 3 != 1; using 1"));
    // Triggers 1 and 2 are never asked for, since their types are not known.
    EXPECT_EQ(peer->Requests().size(), 3u);  // count, set, one trigger
    // The trigger's own ids carry its index, the first names the set.
    EXPECT_EQ(peer->Requests()[2].ids[0], uint32_t{NLX_KMGID_OBJECT_LIST_INDEX});
    NLX_ConfigurationHold hold(camera.GetDeviceProperties());
    const NLX_DevicePropertiesTriggerSet* set = Behavior().GetTriggerSets().GetItem(0);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetId(), L"ts0");
    ASSERT_EQ(set->GetCount(), 1u);
    // The cast gives null if the type was turned into another kind of trigger, so the assertion
    // below must come before the first use.
    const auto* preset = dynamic_cast<const NLX_TaskTriggerPreset*>(set->GetItem(0)->GetTrigger());
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->GetPresetIndex(), 4);
    EXPECT_EQ(preset->GetStartDelay().GetValue(), 10u);
    EXPECT_EQ(set->GetItem(0)->GetId(), L"t0");
    // Values that came from the device must not look like edits waiting to be sent.
    EXPECT_FALSE(Behavior().IsModified(true));
}

TEST_F(BehaviorGetTest, AnUnknownTypeIsSkippedAndAWrongListIndexFails) {
    peer->Store(NLX_KMGID_TRIGGER_SET_COUNT, KvxValue::Int(1));
    // Type 9 stands at place 0 and the detector at place 1.
    StoreSet(0, 2, Types({9, NLX_TRIGGER_DETECTOR}));
    // A trigger's index is its place in the type list. Skipping place 0 does not move the detector
    // down, so its values belong at index 1.
    StoreTrigger(1, "t1");
    Store(NLX_KMGID_TRIGGER_SET_TRIGGER_DETECTOR_NAME_MATCH_INDEXED, 1, KvxValue::Text("Line"));
    log.ExpectErrors();
    EXPECT_EQ(Run(kTriggersGet), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Unhandled trigger type 9; skipping parameter read back"));
    // The three are the count, the set and trigger 1.
    EXPECT_EQ(peer->Requests().size(), 3u);  // nothing is sent for type 9
    {
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        const NLX_DevicePropertiesTriggerSet* set = Behavior().GetTriggerSets().GetItem(0);
        // The skipped type leaves no empty entry: the device's trigger 1 becomes item 0 of the
        // set.
        ASSERT_EQ(set->GetCount(), 1u);
        const auto* detector =
            dynamic_cast<const NLX_TaskTriggerDetector*>(set->GetItem(0)->GetTrigger());
        ASSERT_NE(detector, nullptr);
        EXPECT_EQ(detector->GetNameMatch(), L"Line");
    }
    // Replaces the 0 that StoreTrigger left, so the reply now claims to belong to set 5 while set
    // 0 is being read.
    peer->Store(NLX_KMGID_OBJECT_LIST_INDEX, KvxValue::Int(5));
    // Unlike an unknown type, a reply for another set ends the read with a failure, because its
    // values could land in the wrong set.
    EXPECT_EQ(Run(kTriggersGet), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(
        log.Contains(L"Mismatched received object list index vs. read trigger index: 5 != 0"));
}

TEST_F(BehaviorGetTest, TasksWithoutATriggerSetGetOneFromTheirSchedule) {
    // No trigger-set id is stored for either task, which is what makes the read build a set for
    // each.
    peer->Store(NLX_KMGID_TASK_COUNT, KvxValue::Int(2));
    for (uint32_t i = 0; i < 2; ++i) {
        Store(NLX_KMGID_TASK_ID_INDEXED, i, KvxValue::Text("task" + std::to_string(i)));
        Store(NLX_KMGID_TASK_ENABLED_INDEXED, i, KvxValue::Int(1));
        // Task 0 gets a time that parses, task 1 an hour out of range.
        Store(NLX_KMGID_TASK_SCHEDULE_START_INDEXED, i,
              KvxValue::Text(i == 0 ? "06:30:00" : "25:00:00"));
        // Both tasks get the same idle values, so a difference in the result can come only from
        // the stop-if stored for task 1 below.
        Store(NLX_KMGID_TASK_CONDITION_MIN_IDLE_TIME_VALUE_INDEXED, i, KvxValue::Int(7));
        Store(NLX_KMGID_TASK_CONDITION_MIN_IDLE_TIME_UNITS_INDEXED, i, KvxValue::Int(4));
        Store(NLX_KMGID_TASK_SCHEDULE_REPEAT_UNITS_INDEXED, i, KvxValue::Int(NLX_TIMESPAN_NONE));
    }
    // The second task has an idle condition of its own.
    Store(NLX_KMGID_TASK_CONDITION_STOP_IF_INDEXED, 1, KvxValue::Int(1));
    log.ExpectErrors();  // the time parser traces the hour 25
    // The bad start time is logged but does not fail the read.
    EXPECT_EQ(Run(kTasksGet), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"RunPropertiesTasksGet step 7. --- Success."));

    NLX_ConfigurationHold hold(camera.GetDeviceProperties());
    const NLX_DevicePropertiesBehavior& behavior = Behavior();
    ASSERT_EQ(behavior.GetTasks().size(), 2u);
    ASSERT_EQ(behavior.GetTriggerSets().GetCount(), 2u);
    const NLX_DevicePropertiesCameraTask& first = *behavior.GetTasks()[0];
    const NLX_DevicePropertiesCameraTask& second = *behavior.GetTasks()[1];
    // The sets are made in the order of the tasks, and each task is given the id of its own.
    EXPECT_EQ(first.GetTriggerSetId(), behavior.GetTriggerSets().GetItem(0)->GetId());
    EXPECT_EQ(second.GetTriggerSetId(), behavior.GetTriggerSets().GetItem(1)->GetId());
    // Two sets with the same id would make the link from a task to its set ambiguous.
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
    // The trigger sets made during the read do not count as a modification either.
    EXPECT_FALSE(behavior.IsModified(true));
}

}  // namespace

namespace {

class ActionsGetTest : public BehaviorGetTest {
  protected:
    // Stores one list's header. The count is separate from the types, so the two can disagree; the
    // values of the actions are stored by the test itself, under the action's place in the list.
    void StoreList(uint32_t index, const std::string& id, int32_t count, const std::string& types) {
        Store(NLX_KMGID_ACTION_LIST_ID_INDEXED, index, KvxValue::Text(id));
        Store(NLX_KMGID_ACTION_LIST_NAME_INDEXED, index, KvxValue::Text("List " + id));
        Store(NLX_KMGID_ACTION_LIST_ACTION_COUNT_INDEXED, index, KvxValue::Int(count));
        Store(NLX_KMGID_ACTION_LIST_ACTION_TYPE_LIST_INDEXED, index, KvxValue::Bytes(types));
        // The device echoes the list's index on every action reply.
        peer->Store(NLX_KvxMakeId(NLX_KMGID_OBJECT_LIST_INDEX, index),
                    KvxValue::Int(static_cast<int32_t>(index)));
    }
    // The reference points into the camera's properties, and a read rebuilds the lists, so fetch
    // it again after each Run.
    const NLX_CameraActionList::Actions& Actions(size_t list) {
        return Behavior().GetActionLists()[list]->GetActions().GetActions();
    }
};

TEST_F(ActionsGetTest, ListsAreRebuiltWithTheirActionsAndTheExposureOrder) {
    // A list that the device does not know. The read must drop it: two lists are expected at the
    // end, not three.
    ASSERT_EQ(Behavior().AddActionList(std::make_unique<NLX_DevicePropertiesCameraActionList>()),
              NLX_STATUS_OK);
    peer->Store(NLX_KMGID_ACTION_LIST_COUNT, KvxValue::Int(2));
    // Three actions with the types of two: the mismatch line, two read.
    StoreList(0, "al0", 3, Types({1, 5}));
    StoreList(1, "al1", 0, "");
    Store(NLX_KMGID_ACTION_LIST_ACTION_GOTO_PRESET_VALUE_INDEXED, 0, KvxValue::Int(7));
    // Index 1 is the action's place in list 0, not the number of a list.
    Store(NLX_KMGID_ACTION_LIST_ACTION_EXPOSURE_IR_CUT_THRESHOLD_INDEXED, 1, KvxValue::Int(11));
    Store(NLX_KMGID_ACTION_LIST_ACTION_EXPOSURE_WIDE_DYNAMIC_RANGE_MODE_INDEXED, 1,
          KvxValue::Int(13));
    Store(NLX_KMGID_ACTION_LIST_ACTION_EXPOSURE_BACKLIGHT_COMP_MODE_INDEXED, 1, KvxValue::Int(16));
    log.ExpectErrors();
    EXPECT_EQ(Run(kActionsGet), NLX_STATUS_OK);
    // Two types make 8 bytes where three actions need 12, so two actions are read.
    EXPECT_TRUE(log.Contains(L"Action list count mismatch 8 != 12 or 3 != 2; using 2"));
    EXPECT_TRUE(log.Contains(L"RunPropertiesActionsGet step 10. --- Success."));
    NLX_ConfigurationHold hold(camera.GetDeviceProperties());
    ASSERT_EQ(Behavior().GetActionLists().size(), 2u);
    EXPECT_EQ(Behavior().GetActionLists()[0]->GetId(), L"al0");
    EXPECT_EQ(Behavior().GetActionLists()[1]->GetName(), L"List al1");
    EXPECT_TRUE(Actions(1).empty());
    ASSERT_EQ(Actions(0).size(), 2u);
    // The cast is unchecked and relies on type 1 at place 0 having become a preset action.
    EXPECT_EQ(static_cast<const NLX_CameraActionGotoPreset&>(*Actions(0)[0]).GetSetting(), 7u);
    const NLX_stExposureParams& exposure =
        static_cast<const NLX_CameraActionSetExposure&>(*Actions(0)[1]).GetSetting();
    // The three stored values all differ, so a reply matched to the wrong fields would show here.
    EXPECT_EQ(exposure.irCutThreshold, 11);
    EXPECT_EQ(exposure.wdrMode, 13);
    EXPECT_EQ(exposure.backlightCompMode, 16);
    EXPECT_FALSE(Behavior().IsModified(true));
    // Each action's Get: the list's index on the object list index, the
    // action's on the rest.
    const std::vector<kvx_test::KvxRequest> requests = peer->Requests();
    // The count, list 0 with its two actions, then list 1. The actions of a list are read before
    // the next list's header, which is why the exposure Get is requests[3].
    ASSERT_EQ(requests.size(), 5u);
    // The object list index plus sixteen exposure ids.
    EXPECT_EQ(requests[3].ids.size(), 17u);
    // For list 0 the indexed id equals the plain one, so the constant can be compared directly.
    EXPECT_EQ(requests[3].ids[0], NLX_KMGID_OBJECT_LIST_INDEX);
    EXPECT_EQ(requests[3].ids[1],
              NLX_KvxMakeId(NLX_KMGID_ACTION_LIST_ACTION_EXPOSURE_FLAGS_INDEXED, 1));
}

TEST_F(ActionsGetTest, ACountOfZeroEmptiesANullCountKeepsAndFailuresEndTheRead) {
    // One list to begin with, so that keeping it and emptying it can be told apart.
    ASSERT_EQ(Behavior().AddActionList(std::make_unique<NLX_DevicePropertiesCameraActionList>()),
              NLX_STATUS_OK);
    EXPECT_EQ(Run(kActionsGet), NLX_STATUS_OK);  // null: nothing changes
    EXPECT_EQ(Behavior().GetActionLists().size(), 1u);
    peer->Store(NLX_KMGID_ACTION_LIST_COUNT, KvxValue::Int(0));
    // A count of 0 is a real answer, that the device has no lists, and clears the camera's.
    EXPECT_EQ(Run(kActionsGet), NLX_STATUS_OK);
    EXPECT_TRUE(Behavior().GetActionLists().empty());
    // Emptying the lists on the device's word is not an edit.
    EXPECT_FALSE(Behavior().IsModified(false));

    // Type 9 is skipped without a request; the next action's reply names
    // another list.
    log.ExpectErrors();
    peer->Store(NLX_KMGID_ACTION_LIST_COUNT, KvxValue::Int(1));
    StoreList(0, "al0", 2, Types({9, 3}));
    // Must follow StoreList, which writes 0 under this same id for list 0.
    peer->Store(NLX_KMGID_OBJECT_LIST_INDEX, KvxValue::Int(4));
    // The peer keeps the requests of the earlier runs, so the last run is counted from here.
    const size_t before = peer->Requests().size();
    EXPECT_EQ(Run(kActionsGet), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"Unhandled action type 9; skipping parameter read back"));
    EXPECT_TRUE(
        log.Contains(L"Mismatched received object list index vs. read action index: 4 != 0"));
    const std::vector<kvx_test::KvxRequest> requests = peer->Requests();
    // The count, the list and the action of type 3; type 9 adds none.
    ASSERT_EQ(requests.size() - before, 3u);
    // Type 3 has no parameters to fetch, yet its Get still asks for the object list index, so the
    // check against the wrong list covers it too.
    EXPECT_EQ(requests.back().ids, std::vector<uint32_t>{NLX_KMGID_OBJECT_LIST_INDEX});
}

TEST_F(ActionsGetTest, TheVideoProcessorQuadIdsFollowTheApplicationVersion) {
    // The major number is fixed at 3, so the cases below are 3.6.9 and 3.7.0.
    const auto version = [](int32_t minor, int32_t build, const wchar_t* date) {
        NLX_Version v;
        v.major = 3;
        v.minor = minor;
        v.build = build;
        v.suffix = NLX_VERSION_SUFFIX_RELEASE;
        v.date.FromString(date, NLX_FORMAT_DATE);
        return v;
    };
    peer->Store(NLX_KMGID_ACTION_LIST_COUNT, KvxValue::Int(1));
    StoreList(0, "al0", 1, Types({6}));
    // Values for both forms are stored at once, so the result shows which ids were asked for. This
    // text is split at the commas and the blanks around each part are dropped, giving a, b and c.
    Store(NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_QUAD_SOURCE_IDS_INDEXED, 0,
          KvxValue::Text(" a , b,c "));
    // The other three corners are left unset and must come back as empty cells.
    Store(NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_QUAD_SOURCE_ID_UR_INDEXED, 0, KvxValue::Text("ur"));
    Store(NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_PASSWORD_INDEXED, 0, KvxValue::Text("Rt5pq"));
    Store(NLX_KMGID_ACTION_LIST_ACTION_VPP_VEP_FRAME_RATE_INDEXED, 0, KvxValue::Int(1 << 16 | 30));
    Store(NLX_KMGID_ACTION_LIST_ACTION_VPP_VDP_FRAME_RATE_INDEXED, 0, KvxValue::Int(30 << 16 | 1));
    log.ExpectErrors();  // the refused frame rate is traced
    struct Case {
        NLX_Version version;
        uint32_t quadId;  // the first of the four at place 27
        std::vector<std::wstring> cells;
    };
    // The dates run against the numbers on purpose: 3.6.9 has the later date and still gets the
    // corner ids, 3.7.0 the earlier date and still gets the columns form.
    const Case cases[] = {
        {version(6, 9, L"20260101"),
         NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_QUAD_SOURCE_ID_UL_INDEXED,
         {L"", L"ur", L"", L""}},
        // An earlier date than the gate's does not count.
        {version(7, 0, L"20240101"),
         NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_QUAD_COLUMNS_INDEXED,
         {L"a", L"b", L"c", L""}},
    };
    for (const Case& c : cases) {
        // Must come before Run, as the ids are chosen when the request is built.
        camera.SetApplicationVersion(c.version, false);
        EXPECT_EQ(Run(kActionsGet), NLX_STATUS_OK);
        const kvx_test::KvxRequest request = peer->Requests().back();
        // Both forms send the same number of ids, so the places of the other parameters in the
        // reply do not shift.
        ASSERT_EQ(request.ids.size(), 52u);
        EXPECT_EQ(request.ids[27], c.quadId);
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        ASSERT_EQ(Actions(0).size(), 1u);
        const NLX_VideoProcessorChangeSetParams& params =
            static_cast<const NLX_CameraActionSetVideoProcessorParams&>(*Actions(0)[0]).GetParams();
        for (size_t k = 0; k < c.cells.size(); ++k)
            EXPECT_EQ(params.source.quadCellSourceIds[k], c.cells[k]) << k;
        EXPECT_EQ(params.source.quadCellSourceIds[15], L"");
        EXPECT_EQ(params.encoder.frameRate.GetNumerator(), 1);
        EXPECT_EQ(params.encoder.frameRate.GetDenominator(), 30);
        // Numerator above denominator: the default stays.
        EXPECT_EQ(params.display.frameRate.GetNumerator(), 1);
        EXPECT_EQ(params.display.frameRate.GetDenominator(), 1);
        // The device's clear password is kept only protected.
        EXPECT_FALSE(params.source.password.empty());
        // Looks for the clear text anywhere in the stored value, not just for equality.
        EXPECT_EQ(params.source.password.find(L"Rt5pq"), std::wstring::npos);
    }
    // Covers the traces of both runs.
    EXPECT_FALSE(log.Contains(L"Rt5pq"));
}

TEST_F(ActionsGetTest, ASendEmailActionTakesItsFiveTextsInRequestOrder) {
    peer->Store(NLX_KMGID_ACTION_LIST_COUNT, KvxValue::Int(1));
    StoreList(0, "al0", 1, Types({8}));
    // The order of this array is the order the request must have; texts below pairs with it place
    // by place.
    const uint32_t ids[] = {NLX_KMGID_ACTION_LIST_ACTION_SE_SERVER_ID_INDEXED,
                            NLX_KMGID_ACTION_LIST_ACTION_SE_FROM_INDEXED,
                            NLX_KMGID_ACTION_LIST_ACTION_SE_TO_INDEXED,
                            NLX_KMGID_ACTION_LIST_ACTION_SE_SUBJECT_INDEXED,
                            NLX_KMGID_ACTION_LIST_ACTION_SE_MESSAGE_INDEXED};
    const char* texts[] = {"smtp1", "cam@site", "ops@site", "Alarm %N", "Preset reached"};
    for (size_t k = 0; k < std::size(ids); ++k) Store(ids[k], 0, KvxValue::Text(texts[k]));
    EXPECT_EQ(Run(kActionsGet), NLX_STATUS_OK);
    std::vector<uint32_t> expected = {NLX_KMGID_OBJECT_LIST_INDEX};
    for (uint32_t id : ids) expected.push_back(NLX_KvxMakeId(id, 0));
    EXPECT_EQ(peer->Requests().back().ids, expected);
    {
        // The hold is confined to this block so that it is gone before the second Run.
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        ASSERT_EQ(Actions(0).size(), 1u);
        ASSERT_EQ(Actions(0)[0]->GetType(), NLX_CAMERA_ACTION_SEND_EMAIL);
        NLX_EmailTexts read;
        static_cast<const NLX_CameraActionSendEmail&>(*Actions(0)[0]).GetFields(read);
        EXPECT_EQ(read, (NLX_EmailTexts{L"smtp1", L"cam@site", L"ops@site", L"Alarm %N",
                                        L"Preset reached"}));
    }

    // A number where a text belongs ends the read; no action is added.
    Store(NLX_KMGID_ACTION_LIST_ACTION_SE_TO_INDEXED, 0, KvxValue::Int(5));
    log.ExpectErrors();
    // Only the failure matters here; the exact status is left open.
    EXPECT_NE(Run(kActionsGet), NLX_STATUS_OK);
    NLX_ConfigurationHold hold(camera.GetDeviceProperties());
    // List 0 itself was rebuilt before its action was read, so it exists but is empty: the texts
    // that did arrive are not kept as half an action.
    EXPECT_TRUE(Actions(0).empty());
}

}  // namespace
