#include "kvxprotocol/MessageSequenceKvxBehaviorGet.h"

#include <memory>
#include <new>
#include <vector>

#include "camera/Camera.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/Timestamp.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/TaskScheduleInfo.h"
#include "deviceprops/TaskTrigger.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvxFormat.h"
#include "kvxprotocol/MessageSequenceKvxVideoGet.h"

namespace {

// "hh:mm:ss"; false when it does not parse.
bool ParseTimeOfDay(const std::wstring& text, NLX_Timestamp& out) {
    return out.FromString(text, NLX_FORMAT_TIME) == NLX_STATUS_OK;
}

// "YYYY/MM/DD"; false when it does not parse.
bool ParseDate(const std::wstring& text, NLX_Timestamp& out) {
    if (text.size() != 10 || text[4] != L'/' || text[7] != L'/')
        return false;
    const std::wstring packed = text.substr(0, 4) + text.substr(5, 2) + text.substr(8, 2);
    return out.FromString(packed, NLX_FORMAT_DATE) == NLX_STATUS_OK;
}

}  // namespace

NLX_Status NLX_KvxReadSchedule(const NLX_MessageSequenceKvxListGet::Values& values, size_t first,
                               NLX_TaskScheduleInfo& schedule) {
    int32_t recurrence = 0, units = 0, repeat = 0, days = 0, intervalOn = 0;
    std::wstring start, end, firstDate, lastDate;
    NLX_Status status = NLX_STATUS_OK;
    if ((status = values.Int(first, recurrence)) != NLX_STATUS_OK ||
        (status = values.Text(first + 1, start)) != NLX_STATUS_OK ||
        (status = values.Text(first + 2, end)) != NLX_STATUS_OK ||
        (status = values.Int(first + 3, units)) != NLX_STATUS_OK ||
        (status = values.Int(first + 4, repeat)) != NLX_STATUS_OK ||
        (status = values.Int(first + 5, days)) != NLX_STATUS_OK ||
        (status = values.Int(first + 6, intervalOn)) != NLX_STATUS_OK ||
        (status = values.Text(first + 7, firstDate)) != NLX_STATUS_OK ||
        (status = values.Text(first + 8, lastDate)) != NLX_STATUS_OK)
        return status;
    // The setters' refusals leave the defaults: their results are not used.
    (void)schedule.SetRecurrenceType(recurrence);
    NLX_Timestamp time;
    if (!start.empty() && ParseTimeOfDay(start, time))
        (void)schedule.SetStartTime(time);
    if (!end.empty() && ParseTimeOfDay(end, time))
        (void)schedule.SetEndTime(time);
    (void)schedule.SetRepeatUnits(units);
    if (repeat != 0)
        (void)schedule.SetRepeatValue(static_cast<uint32_t>(repeat));
    schedule.SetDaysOfWeek(static_cast<uint32_t>(days));
    NLX_TaskDateIntervalInfo interval = schedule.GetDateInterval();
    interval.SetEnabled(intervalOn != 0);
    if (!firstDate.empty() && ParseDate(firstDate, time))
        (void)interval.SetStart(time);
    if (!lastDate.empty() && ParseDate(lastDate, time))
        (void)interval.SetEnd(time);
    (void)schedule.SetDateInterval(interval);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxBehaviorGet::Behavior(NLX_DevicePropertiesBehavior*& out) const {
    out = nullptr;
    NLX_DeviceProperties* properties = nullptr;
    NLX_Status status = Properties(properties);
    if (status != NLX_STATUS_OK)
        return status;
    out = properties->GetBehavior();
    return out ? NLX_STATUS_OK : NLX_STATUS_UNEXPECTED_NULL_POINTER;
}

NLX_Status NLX_MessageSequenceKvxBehaviorGet::ReadHead(
    Head& head, NLX_DevicePropertiesBehavior*& behavior) const {
    const NLX_Message* reply = nullptr;
    NLX_Status status = Reply(reply);
    if (status != NLX_STATUS_OK || (status = Behavior(behavior)) != NLX_STATUS_OK)
        return status;
    const Values values(*reply);
    if ((status = values.Text(0, head.id)) != NLX_STATUS_OK ||
        (status = values.Text(1, head.name)) != NLX_STATUS_OK ||
        (status = values.Int(2, head.count)) != NLX_STATUS_OK ||
        (status = values.Bytes(3, head.types)) != NLX_STATUS_OK)
        return status;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxBehaviorGet::CheckListIndex(const Values& values,
                                                             const wchar_t* item) const {
    int32_t listIndex = 0;
    const NLX_Status status = values.Int(0, listIndex);
    if (status != NLX_STATUS_OK)
        return status;
    if (static_cast<uint32_t>(listIndex) != m_index) {
        NLX_LOG(NLX_LOG_ERROR, L"Mismatched received object list index vs. read %S index: %u != %u",
                std::wstring(item), static_cast<uint32_t>(listIndex), m_index);
        return NLX_STATUS_OPERATION_FAILED;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxBehaviorGet::CreateEntryGet(const std::vector<uint32_t>& ids,
                                                             uint32_t entry, NLX_Message*& out) {
    NLX_Status status = CreateItemGet({NLX_KMGID_OBJECT_LIST_INDEX}, m_index, out);
    if (status != NLX_STATUS_OK)
        return status;
    for (uint32_t id : ids) {
        const uint32_t packed = NLX_KvxMakeId(id, entry);
        if (packed == 0)
            return NLX_STATUS_INVALID_PARAMETER;
        out->AppendRequestArgUInt(packed);
    }
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- trigger sets

namespace {

// The ids of a trigger of each type after its id and name; null for a type
// that is not read.
const std::vector<uint32_t>* TriggerIds(uint32_t type) {
    static const std::vector<uint32_t> kSchedule = {
        NLX_KMGID_TRIGGER_SET_TRIGGER_SCHEDULE_RECURRENCE_INDEXED,
        NLX_KMGID_TRIGGER_SET_TRIGGER_SCHEDULE_START_INDEXED,
        NLX_KMGID_TRIGGER_SET_TRIGGER_SCHEDULE_END_INDEXED,
        NLX_KMGID_TRIGGER_SET_TRIGGER_SCHEDULE_REPEAT_UNITS_INDEXED,
        NLX_KMGID_TRIGGER_SET_TRIGGER_SCHEDULE_REPEAT_VALUE_INDEXED,
        NLX_KMGID_TRIGGER_SET_TRIGGER_SCHEDULE_DAY_OF_WEEK_INDEXED,
        NLX_KMGID_TRIGGER_SET_TRIGGER_SCHEDULE_DATE_INTERVAL_EN_INDEXED,
        NLX_KMGID_TRIGGER_SET_TRIGGER_SCHEDULE_DATE_START_INDEXED,
        NLX_KMGID_TRIGGER_SET_TRIGGER_SCHEDULE_DATE_END_INDEXED};
    static const std::vector<uint32_t> kIdle = {
        NLX_KMGID_TRIGGER_SET_TRIGGER_IDLE_STATE_INDEXED,
        NLX_KMGID_TRIGGER_SET_TRIGGER_IDLE_DELAY_VALUE_INDEXED,
        NLX_KMGID_TRIGGER_SET_TRIGGER_IDLE_DELAY_UNITS_INDEXED};
    static const std::vector<uint32_t> kPreset = {
        NLX_KMGID_TRIGGER_SET_TRIGGER_PRESET_INDEX_INDEXED,
        NLX_KMGID_TRIGGER_SET_TRIGGER_PRESET_DELAY_VALUE_INDEXED,
        NLX_KMGID_TRIGGER_SET_TRIGGER_PRESET_DELAY_UNITS_INDEXED};
    static const std::vector<uint32_t> kDetector = {
        NLX_KMGID_TRIGGER_SET_TRIGGER_DETECTOR_NAME_MATCH_INDEXED};
    switch (type) {
        case NLX_TRIGGER_SCHEDULE:
            return &kSchedule;
        case NLX_TRIGGER_IDLE_STATE:
            return &kIdle;
        case NLX_TRIGGER_PRESET:
            return &kPreset;
        case NLX_TRIGGER_DETECTOR:
            return &kDetector;
        default:
            return nullptr;
    }
}

// The trigger of a type from its values (from value 3 on).
NLX_Status MakeTrigger(uint32_t type, const NLX_MessageSequenceKvxListGet::Values& values,
                       std::unique_ptr<NLX_TaskTrigger>& out) {
    NLX_Status status = NLX_STATUS_OK;
    switch (type) {
        case NLX_TRIGGER_SCHEDULE: {
            auto schedule = std::unique_ptr<NLX_TaskTriggerSchedule>(new (std::nothrow)
                                                                         NLX_TaskTriggerSchedule);
            if (!schedule)
                return NLX_STATUS_MALLOC_FAILED;
            NLX_TaskScheduleInfo info;
            if ((status = NLX_KvxReadSchedule(values, 3, info)) != NLX_STATUS_OK)
                return status;
            schedule->Set(0, info);
            out = std::move(schedule);
            return NLX_STATUS_OK;
        }
        case NLX_TRIGGER_IDLE_STATE:
        case NLX_TRIGGER_PRESET: {
            std::unique_ptr<NLX_TaskCameraTrigger> trigger;
            if (type == NLX_TRIGGER_IDLE_STATE)
                trigger.reset(new (std::nothrow) NLX_TaskTriggerIdleState);
            else
                trigger.reset(new (std::nothrow) NLX_TaskTriggerPreset);
            if (!trigger)
                return NLX_STATUS_MALLOC_FAILED;
            int32_t condition = 0, delay = 0, units = 0;
            if ((status = values.Int(3, condition)) != NLX_STATUS_OK ||
                (status = values.Int(4, delay)) != NLX_STATUS_OK ||
                (status = values.Int(5, units)) != NLX_STATUS_OK)
                return status;
            NLX_stIdleTriggerParams params;
            params.value = condition;
            (void)params.delay.Set(units, static_cast<uint32_t>(delay));
            (void)trigger->SetCondition(params);
            out = std::move(trigger);
            return NLX_STATUS_OK;
        }
        case NLX_TRIGGER_DETECTOR: {
            auto detector = std::unique_ptr<NLX_TaskTriggerDetector>(new (std::nothrow)
                                                                         NLX_TaskTriggerDetector);
            if (!detector)
                return NLX_STATUS_MALLOC_FAILED;
            std::wstring match;
            if ((status = values.Text(3, match)) != NLX_STATUS_OK)
                return status;
            detector->SetNameMatch(match);
            out = std::move(detector);
            return NLX_STATUS_OK;
        }
        default:
            return NLX_STATUS_INTERNAL_ERROR;
    }
}

}  // namespace

NLX_Status NLX_MessageSequenceKvxPropertiesTriggersGet::TakeCount() {
    const NLX_Message* reply = nullptr;
    NLX_Status status = Reply(reply);
    NLX_DevicePropertiesBehavior* behavior = nullptr;
    if (status != NLX_STATUS_OK || (status = Behavior(behavior)) != NLX_STATUS_OK)
        return status;
    bool known = false;
    if ((status = ReadCount(known, m_count)) != NLX_STATUS_OK)
        return status;
    if (known)
        return NLX_STATUS_OK;
    // No trigger sets on the device: only those no task names go.
    NLX_ConfigurationHold hold(Root());
    behavior->RemoveUnusedTriggerSets(false);
    behavior->MergeModified(false);
    behavior->GetTriggerSets().SetModified(false);
    GoTo(kSuccess);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesTriggersGet::Prepare() {
    NLX_DevicePropertiesBehavior* behavior = nullptr;
    NLX_Status status = Behavior(behavior);
    if (status != NLX_STATUS_OK)
        return status;
    NLX_ConfigurationHold hold(Root());
    behavior->RemoveAllTriggerSets();
    behavior->MergeModified(false);
    behavior->GetTriggerSets().SetModified(false);
    if (m_count == 0) {
        behavior->SetModified(false);
        GoTo(kSuccess);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesTriggersGet::TakeSet() {
    Head head;
    NLX_DevicePropertiesBehavior* behavior = nullptr;
    NLX_Status status = ReadHead(head, behavior);
    if (status != NLX_STATUS_OK)
        return status;
    auto set = std::unique_ptr<NLX_DevicePropertiesTriggerSet>(new (std::nothrow)
                                                                   NLX_DevicePropertiesTriggerSet);
    if (!set)
        return NLX_STATUS_MALLOC_FAILED;
    NLX_DevicePropertiesTriggerSet* added = set.get();
    NLX_ConfigurationHold hold(Root());
    if ((status = behavior->AddTriggerSet(std::move(set))) != NLX_STATUS_OK)
        return status;
    behavior->MergeModified(false);
    behavior->GetTriggerSets().SetModified(false);
    added->SetId(head.id);
    added->SetName(head.name);
    m_triggerCount = CheckTypeList(head.types, static_cast<uint32_t>(head.count), kTriggerTypes);
    // CheckTypeList leaves whole entries only.
    NLX_KvxReadUInt32List(head.types, m_types);
    added->SetModified(false);
    if (m_triggerCount == 0)
        GoTo(kNextTrigger);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesTriggersGet::CreateTriggerGet(Outcome& out) {
    if (m_triggerIndex >= m_types.size())
        return NLX_STATUS_INTERNAL_ERROR;
    const uint32_t type = m_types[m_triggerIndex];
    const std::vector<uint32_t>* ids = TriggerIds(type);
    if (!ids) {
        NLX_LOG(NLX_LOG_ERROR, L"Unhandled trigger type %d; skipping parameter read back",
                static_cast<int32_t>(type));
        GoTo(kNextTrigger);
        return NLX_STATUS_OK;
    }
    std::vector<uint32_t> own = {NLX_KMGID_TRIGGER_SET_TRIGGER_ID_INDEXED,
                                 NLX_KMGID_TRIGGER_SET_TRIGGER_NAME_INDEXED};
    own.insert(own.end(), ids->begin(), ids->end());
    return CreateEntryGet(own, m_triggerIndex, out.child);
}

NLX_Status NLX_MessageSequenceKvxPropertiesTriggersGet::TakeTrigger() {
    const NLX_Message* reply = nullptr;
    NLX_Status status = Reply(reply);
    NLX_DevicePropertiesBehavior* behavior = nullptr;
    if (status != NLX_STATUS_OK || (status = Behavior(behavior)) != NLX_STATUS_OK)
        return status;
    const Values values(*reply);
    if ((status = CheckListIndex(values, L"trigger")) != NLX_STATUS_OK)
        return status;
    std::wstring id, name;
    if ((status = values.Text(1, id)) != NLX_STATUS_OK ||
        (status = values.Text(2, name)) != NLX_STATUS_OK)
        return status;
    std::unique_ptr<NLX_TaskTrigger> trigger;
    if ((status = MakeTrigger(m_types[m_triggerIndex], values, trigger)) != NLX_STATUS_OK)
        return status;
    auto entry = std::unique_ptr<NLX_DevicePropertiesTrigger>(new (std::nothrow)
                                                                  NLX_DevicePropertiesTrigger);
    if (!entry)
        return NLX_STATUS_MALLOC_FAILED;
    entry->SetId(id);
    entry->SetName(name);
    entry->SetTrigger(trigger.release());
    entry->SetModified(false);
    NLX_ConfigurationHold hold(Root());
    return behavior->AddTriggerToSet(m_index, std::move(entry), false);
}

NLX_Status NLX_MessageSequenceKvxPropertiesTriggersGet::Perform(int32_t step, Outcome& out) {
    switch (step) {
        case kCount:
            return CreateCountGet(NLX_KMGID_TRIGGER_SET_COUNT, out.child);
        case kTakeCount:
            return TakeCount();
        case kPrepare:
            return Prepare();
        case kSet:
            return CreateItemGet(
                {NLX_KMGID_TRIGGER_SET_ID_INDEXED, NLX_KMGID_TRIGGER_SET_NAME_INDEXED,
                 NLX_KMGID_TRIGGER_SET_TRIGGER_COUNT_INDEXED,
                 NLX_KMGID_TRIGGER_SET_TRIGGER_TYPE_LIST_INDEXED},
                out.child);
        case kTakeSet:
            return TakeSet();
        case kTrigger:
            return CreateTriggerGet(out);
        case kTakeTrigger:
            return TakeTrigger();
        case kNextTrigger:
            if (++m_triggerIndex < m_triggerCount)
                GoTo(kTrigger);
            return NLX_STATUS_OK;
        case kNextSet: {
            if (++m_index < m_count) {
                m_triggerIndex = 0;
                m_triggerCount = 0;
                GoTo(kSet);
                return NLX_STATUS_OK;
            }
            NLX_DevicePropertiesBehavior* behavior = nullptr;
            const NLX_Status status = Behavior(behavior);
            if (status != NLX_STATUS_OK)
                return status;
            MarkNotModified(behavior, Root());
            if (NLX_Camera* camera = Camera())
                camera->NotifyTriggerSetsRead();
            return NLX_STATUS_OK;
        }
        default:
            return Succeed(step, out);
    }
}

// ---------------------------------------------------------------- tasks

NLX_Status NLX_MessageSequenceKvxPropertiesTasksGet::Prepare() {
    NLX_DevicePropertiesBehavior* behavior = nullptr;
    NLX_Status status = Behavior(behavior);
    if (status != NLX_STATUS_OK)
        return status;
    NLX_ConfigurationHold hold(Root());
    behavior->RemoveAllTasks();
    if (m_count == 0) {
        behavior->SetModified(false);
        GoTo(kSuccess);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesTasksGet::TakeTask() {
    const NLX_Message* reply = nullptr;
    NLX_Status status = Reply(reply);
    NLX_DevicePropertiesBehavior* behavior = nullptr;
    if (status != NLX_STATUS_OK || (status = Behavior(behavior)) != NLX_STATUS_OK)
        return status;
    const Values values(*reply);
    std::wstring id, name, actionListId, triggerSetId;
    int32_t enabled = 0, stopIf = 0, startIf = 0, idleValue = 0, idleUnits = 0, stopState = 0;
    if ((status = values.Text(0, id)) != NLX_STATUS_OK ||
        (status = values.Text(1, name)) != NLX_STATUS_OK ||
        (status = values.Int(2, enabled)) != NLX_STATUS_OK ||
        (status = values.Text(3, actionListId)) != NLX_STATUS_OK)
        return status;
    const bool ownTriggerSet = values.IsNull(4);
    if (!ownTriggerSet && (status = values.Text(4, triggerSetId)) != NLX_STATUS_OK)
        return status;
    auto schedule =
        std::unique_ptr<NLX_TaskTriggerSchedule>(new (std::nothrow) NLX_TaskTriggerSchedule);
    if (!schedule)
        return NLX_STATUS_MALLOC_FAILED;
    NLX_TaskScheduleInfo info;
    if ((status = NLX_KvxReadSchedule(values, 5, info)) != NLX_STATUS_OK)
        return status;
    schedule->Set(0, info);
    const bool noIdleCondition = values.IsNull(14);
    if ((status = values.Int(14, stopIf)) != NLX_STATUS_OK ||
        (status = values.Int(15, startIf)) != NLX_STATUS_OK ||
        (status = values.Int(16, idleValue)) != NLX_STATUS_OK ||
        (status = values.Int(17, idleUnits)) != NLX_STATUS_OK ||
        (status = values.Int(18, stopState)) != NLX_STATUS_OK)
        return status;
    NLX_TaskIdleConditionInfo idle;
    idle.SetStopIf(stopIf != 0);
    idle.SetStartIf(startIf != 0);
    (void)idle.SetDelayValue(idleValue == 0 || noIdleCondition ? 60 : idleValue);
    (void)idle.SetDelayUnits(noIdleCondition ? NLX_TIMESPAN_SECONDS : idleUnits);
    idle.SetStopState(stopState);

    auto task = std::unique_ptr<NLX_DevicePropertiesCameraTask>(new (std::nothrow)
                                                                    NLX_DevicePropertiesCameraTask);
    if (!task)
        return NLX_STATUS_MALLOC_FAILED;
    task->SetId(id);
    task->SetName(name);
    (void)task->SetEnabled(enabled != 0);
    (void)task->SetActionListId(actionListId);
    NLX_ConfigurationHold hold(Root());
    if (ownTriggerSet) {
        // A device without trigger sets for tasks: the task's own schedule
        // becomes a set of its own.
        auto entry = std::unique_ptr<NLX_DevicePropertiesTrigger>(new (std::nothrow)
                                                                      NLX_DevicePropertiesTrigger);
        auto set = std::unique_ptr<NLX_DevicePropertiesTriggerSet>(
            new (std::nothrow) NLX_DevicePropertiesTriggerSet);
        if (!entry || !set)
            return NLX_STATUS_MALLOC_FAILED;
        entry->AssignDefaultIdAndName(set->NextFreeIndex());
        entry->SetTrigger(schedule->Clone());
        entry->SetModified(false);
        set->AssignDefaultIdAndName(behavior->NextFreeTriggerSetIndex());
        set->AddItem(std::move(entry));
        set->SetModified(false);
        triggerSetId = set->GetId();
        if ((status = behavior->AddTriggerSet(std::move(set))) != NLX_STATUS_OK)
            return status;
        behavior->MergeModified(false);
        behavior->GetTriggerSets().SetModified(false);
    }
    (void)task->SetTriggerSetId(triggerSetId);
    (void)task->SetIdleCondition(idle);
    task->SetModified(false);
    return behavior->AddTask(std::move(task));
}

NLX_Status NLX_MessageSequenceKvxPropertiesTasksGet::Perform(int32_t step, Outcome& out) {
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kCount:
            return CreateCountGet(NLX_KMGID_TASK_COUNT, out.child);
        case kTakeCount:
            return TakeListCount(kSuccess);
        case kPrepare:
            return Prepare();
        case kTask:
            return CreateItemGet(
                {NLX_KMGID_TASK_ID_INDEXED, NLX_KMGID_TASK_NAME_INDEXED,
                 NLX_KMGID_TASK_ENABLED_INDEXED, NLX_KMGID_TASK_ACTION_ID_INDEXED,
                 NLX_KMGID_TASK_TRIGGER_SET_ID_INDEXED, NLX_KMGID_TASK_SCHEDULE_RECURRENCE_INDEXED,
                 NLX_KMGID_TASK_SCHEDULE_START_INDEXED, NLX_KMGID_TASK_SCHEDULE_END_INDEXED,
                 NLX_KMGID_TASK_SCHEDULE_REPEAT_UNITS_INDEXED,
                 NLX_KMGID_TASK_SCHEDULE_REPEAT_VALUE_INDEXED,
                 NLX_KMGID_TASK_SCHEDULE_DAY_OF_WEEK_INDEXED,
                 NLX_KMGID_TASK_SCHEDULE_DATE_INTERVAL_EN_INDEXED,
                 NLX_KMGID_TASK_SCHEDULE_DATE_START_INDEXED,
                 NLX_KMGID_TASK_SCHEDULE_DATE_END_INDEXED, NLX_KMGID_TASK_CONDITION_STOP_IF_INDEXED,
                 NLX_KMGID_TASK_CONDITION_START_IF_INDEXED,
                 NLX_KMGID_TASK_CONDITION_MIN_IDLE_TIME_VALUE_INDEXED,
                 NLX_KMGID_TASK_CONDITION_MIN_IDLE_TIME_UNITS_INDEXED,
                 NLX_KMGID_TASK_CONDITION_STOP_IDLE_STATE_INDEXED},
                out.child);
        case kTakeTask:
            return TakeTask();
        case kNext: {
            if (++m_index < m_count) {
                GoTo(kTask);
                return NLX_STATUS_OK;
            }
            NLX_DevicePropertiesBehavior* behavior = nullptr;
            if ((status = Behavior(behavior)) != NLX_STATUS_OK)
                return status;
            MarkNotModified(behavior, Root());
            if (NLX_Camera* camera = Camera())
                camera->NotifyTasksRead();
            return NLX_STATUS_OK;
        }
        default:
            return Succeed(step, out);
    }
}
