#include "deviceprops/DevicePropertiesBehavior.h"

#include <new>

namespace {

// The smallest index whose default id no item of the list holds.
template <class Items>
uint32_t NextFreeIndex(const Items& items, const wchar_t* prefix) {
    std::wstring id;
    for (uint32_t i = 0;; ++i) {
        NLX_FormatDefaultId(id, prefix, i);
        bool used = false;
        for (const auto& item : items) {
            if (item->GetId() == id) {
                used = true;
                break;
            }
        }
        if (!used)
            return i;
    }
}

template <class Items>
auto FindById(const Items& items, const std::wstring& id) -> decltype(items.front().get()) {
    for (const auto& item : items) {
        if (item->GetId() == id)
            return item.get();
    }
    return nullptr;
}

NLX_TaskTriggerSchedule* ScheduleTriggerOf(const NLX_DevicePropertiesTrigger* entry) {
    if (entry == nullptr || entry->GetTrigger() == nullptr ||
        entry->GetTrigger()->GetType() != NLX_TRIGGER_SCHEDULE)
        return nullptr;
    return static_cast<NLX_TaskTriggerSchedule*>(entry->GetTrigger());
}

}  // namespace

NLX_DevicePropertiesBehavior::NLX_DevicePropertiesBehavior(
    const NLX_DevicePropertiesBehavior& other)
    : NLX_DevicePropertiesBase() {
    *this = other;
}

NLX_DevicePropertiesBehavior& NLX_DevicePropertiesBehavior::operator=(
    const NLX_DevicePropertiesBehavior& other) {
    NLX_DevicePropertiesBase::operator=(other);
    if (&other == this)
        return *this;
    m_actionLists.clear();
    m_tasks.clear();
    for (const auto& list : other.m_actionLists) {
        std::unique_ptr<NLX_DevicePropertiesCameraActionList> copy(
            static_cast<NLX_DevicePropertiesCameraActionList*>(list->Clone()));
        if (!copy) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            return *this;
        }
        m_actionLists.push_back(std::move(copy));
    }
    for (const auto& task : other.m_tasks) {
        std::unique_ptr<NLX_DevicePropertiesCameraTask> copy(
            static_cast<NLX_DevicePropertiesCameraTask*>(task->Clone()));
        if (!copy) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            return *this;
        }
        m_tasks.push_back(std::move(copy));
    }
    m_triggerSets = other.m_triggerSets;
    return *this;
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesBehavior::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesBehavior(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesBehavior::GetDefaultIdAndNamePrefixes() const {
    return {L"CameraBehavior", L"Camera Behavior"};
}

bool NLX_DevicePropertiesBehavior::IsModified(bool recursive) const {
    if (NLX_DevicePropertiesBase::IsModified(false))
        return true;
    if (!recursive)
        return false;
    for (const auto& list : m_actionLists) {
        if (list->IsModified(true))
            return true;
    }
    for (const auto& task : m_tasks) {
        if (task->IsModified(true))
            return true;
    }
    return m_triggerSets.IsModified(true);
}

// ---- XML

NLX_Status NLX_DevicePropertiesBehavior::WriteActionLists(NLX_XmlWriter& writer) {
    for (auto& list : m_actionLists) {
        NLX_Status status = list->Write(writer);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesBehavior::WriteTasks(NLX_XmlWriter& writer) {
    for (auto& task : m_tasks) {
        NLX_Status status = task->Write(writer);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesBehavior::Write(NLX_XmlWriter& writer) {
    NLX_TokenBehavior token;
    NLX_Status status = WriteElement(token, NLX_TokenBehaviorId::behavior, writer);
    if (status == NLX_STATUS_OK)
        status = WriteActionLists(writer);
    if (status == NLX_STATUS_OK)
        status = m_triggerSets.Write(writer);
    if (status == NLX_STATUS_OK)
        status = WriteTasks(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesBehavior::ReadActionList(NLX_XmlReader& reader, NLX_Token& token) {
    std::unique_ptr<NLX_DevicePropertiesCameraActionList> list(
        new (std::nothrow) NLX_DevicePropertiesCameraActionList);
    if (!list)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_Status status = list->Read(reader, token);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_actionLists.push_back(std::move(list));
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesBehavior::ReadTask(NLX_XmlReader& reader, NLX_Token& token) {
    std::unique_ptr<NLX_DevicePropertiesCameraTask> task(new (std::nothrow)
                                                             NLX_DevicePropertiesCameraTask);
    if (!task)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_Status status = task->Read(reader, token);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_DevicePropertiesCameraTask& added = *task;
    m_tasks.push_back(std::move(task));
    if (!added.HasLegacySchedule())
        return NLX_STATUS_OK;
    return NLX_TRACED(ConvertLegacySchedule(added));
}

// The older task form kept its own schedule: it becomes a trigger set with
// one schedule trigger, which the task then names.
NLX_Status NLX_DevicePropertiesBehavior::ConvertLegacySchedule(
    NLX_DevicePropertiesCameraTask& task) {
    std::unique_ptr<NLX_DevicePropertiesTriggerSet> set(new (std::nothrow)
                                                            NLX_DevicePropertiesTriggerSet);
    std::unique_ptr<NLX_DevicePropertiesTrigger> entry(new (std::nothrow)
                                                           NLX_DevicePropertiesTrigger);
    auto* trigger = new (std::nothrow) NLX_TaskTriggerSchedule;
    if (!set || !entry || trigger == nullptr) {
        delete trigger;
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    trigger->Set(0, task.GetLegacySchedule());
    entry->SetTrigger(trigger);
    NLX_DevicePropertiesTriggerSet& newSet = *set;
    newSet.AddItem(std::move(entry));
    m_triggerSets.AddItem(std::move(set));
    task.SetTriggerSetId(newSet.GetId());
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesBehavior::Read(NLX_XmlReader& reader, NLX_Token& start) {
    m_actionLists.clear();
    m_tasks.clear();
    ReadAttributes(start);
    NLX_TokenBehavior token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        switch (child.Id()) {
            case NLX_TokenBehaviorId::actionlist:
                return NLX_TRACED(ReadActionList(reader, child));
            case NLX_TokenBehaviorId::task:
                return NLX_TRACED(ReadTask(reader, child));
            case NLX_TokenBehaviorId::triggersets:
                return NLX_TRACED(m_triggerSets.Read(reader, child));
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

// ---- lists

NLX_Status NLX_DevicePropertiesBehavior::AddActionList(
    std::unique_ptr<NLX_DevicePropertiesCameraActionList> list) {
    if (!list)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_LockObject hold(GetLock());
    list->AssignDefaultIdAndName(NextFreeActionListIndex());
    m_actionLists.push_back(std::move(list));
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesBehavior::AddTask(
    std::unique_ptr<NLX_DevicePropertiesCameraTask> task) {
    if (!task)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_LockObject hold(GetLock());
    task->AssignDefaultIdAndName(NextFreeTaskIndex());
    m_tasks.push_back(std::move(task));
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesBehavior::AddTriggerSet(
    std::unique_ptr<NLX_DevicePropertiesTriggerSet> set) {
    if (!set)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_LockObject hold(GetLock());
    m_triggerSets.AddItem(std::move(set));
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesBehavior::AddNewTriggerSet(NLX_DevicePropertiesTriggerSet** set) {
    if (set != nullptr)
        *set = nullptr;
    std::unique_ptr<NLX_DevicePropertiesTriggerSet> created(new (std::nothrow)
                                                                NLX_DevicePropertiesTriggerSet);
    if (!created)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_DevicePropertiesTriggerSet* added = created.get();
    NLX_Status status = AddTriggerSet(std::move(created));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (set != nullptr)
        *set = added;
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesBehavior::GetActionList(
    size_t index, NLX_DevicePropertiesCameraActionList** list) const {
    *list = nullptr;
    if (index >= m_actionLists.size())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    *list = m_actionLists[index].get();
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesBehavior::AddActionToList(size_t index,
                                                         std::unique_ptr<NLX_CameraAction> action,
                                                         bool modified) {
    NLX_LockObject hold(GetLock());
    NLX_DevicePropertiesCameraActionList* list = nullptr;
    NLX_Status status = GetActionList(index, &list);
    if (status == NLX_STATUS_OK)
        status = list->AddAction(std::move(action));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    list->SetModified(modified);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesBehavior::AddTriggerToSet(
    size_t index, std::unique_ptr<NLX_DevicePropertiesTrigger> entry, bool modified) {
    NLX_LockObject hold(GetLock());
    NLX_DevicePropertiesTriggerSet* set = m_triggerSets.GetItem(index);
    if (set == nullptr || !entry)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_DevicePropertiesTrigger& added = *entry;
    set->AddItem(std::move(entry));
    set->SetModified(modified);
    added.SetModified(modified);
    return NLX_STATUS_OK;
}

NLX_DevicePropertiesCameraActionList* NLX_DevicePropertiesBehavior::FindActionListById(
    const std::wstring& id) const {
    NLX_LockObject hold(GetLock());
    return FindById(m_actionLists, id);
}

NLX_DevicePropertiesCameraTask* NLX_DevicePropertiesBehavior::FindTaskById(
    const std::wstring& id) const {
    NLX_LockObject hold(GetLock());
    return FindById(m_tasks, id);
}

NLX_DevicePropertiesTriggerSet* NLX_DevicePropertiesBehavior::FindTriggerSetById(
    const std::wstring& id) const {
    NLX_LockObject hold(GetLock());
    return m_triggerSets.FindById(id);
}

NLX_DevicePropertiesCameraTask* NLX_DevicePropertiesBehavior::FindTaskByActionType(
    int32_t type) const {
    NLX_LockObject hold(GetLock());
    for (const auto& task : m_tasks) {
        const NLX_DevicePropertiesCameraActionList* list =
            FindById(m_actionLists, task->GetActionListId());
        if (list == nullptr)
            continue;
        for (const auto& action : list->GetActions()) {
            if (action->GetType() == type)
                return task.get();
        }
    }
    return nullptr;
}

uint32_t NLX_DevicePropertiesBehavior::NextFreeActionListIndex() const {
    NLX_LockObject hold(GetLock());
    return NextFreeIndex(m_actionLists, L"CameraActionList");
}

uint32_t NLX_DevicePropertiesBehavior::NextFreeTaskIndex() const {
    NLX_LockObject hold(GetLock());
    return NextFreeIndex(m_tasks, L"CameraTask");
}

uint32_t NLX_DevicePropertiesBehavior::NextFreeTriggerSetIndex() const {
    NLX_LockObject hold(GetLock());
    NLX_LockObject holdSets(m_triggerSets.GetLock());
    return NextFreeIndex(m_triggerSets.GetItems(), L"TriggerSet");
}

void NLX_DevicePropertiesBehavior::RemoveAllActionLists() {
    NLX_LockObject hold(GetLock());
    m_actionLists.clear();
    SetModified(true);
}

void NLX_DevicePropertiesBehavior::RemoveAllTasks() {
    NLX_LockObject hold(GetLock());
    m_tasks.clear();
    SetModified(true);
}

void NLX_DevicePropertiesBehavior::RemoveAllTriggerSets() {
    NLX_LockObject hold(GetLock());
    m_triggerSets.RemoveAll();
    SetModified(true);
}

void NLX_DevicePropertiesBehavior::RemoveAll() {
    NLX_LockObject hold(GetLock());
    m_actionLists.clear();
    m_tasks.clear();
    RemoveAllTriggerSets();
}

void NLX_DevicePropertiesBehavior::RemoveUnusedTriggerSets(bool modified) {
    NLX_LockObject hold(GetLock());
    for (size_t i = 0;;) {
        NLX_LockObject holdSets(m_triggerSets.GetLock());
        const auto& sets = m_triggerSets.GetItems();
        if (i >= sets.size())
            break;
        bool used = false;
        for (const auto& task : m_tasks) {
            if (task->GetTriggerSetId() == sets[i]->GetId()) {
                used = true;
                break;
            }
        }
        if (used) {
            ++i;
            continue;
        }
        m_triggerSets.RemoveAt(i);  // marks the list modified
    }
    MergeModified(modified);
}

// ---- the periodic PTZ initialisation

NLX_DevicePropertiesCameraTask* NLX_DevicePropertiesBehavior::FindPeriodicPtzInitTask() const {
    return FindTaskByActionType(NLX_CAMERA_ACTION_INITIALIZE_PTZ);
}

NLX_DevicePropertiesTriggerSet* NLX_DevicePropertiesBehavior::GetPeriodicPtzInitTriggerSet() const {
    NLX_LockObject hold(GetLock());
    const NLX_DevicePropertiesCameraTask* task = FindPeriodicPtzInitTask();
    return task != nullptr ? FindTriggerSetById(task->GetTriggerSetId()) : nullptr;
}

NLX_DevicePropertiesTrigger* NLX_DevicePropertiesBehavior::GetPeriodicPtzInitTrigger() const {
    NLX_LockObject hold(GetLock());
    const NLX_DevicePropertiesTriggerSet* set = GetPeriodicPtzInitTriggerSet();
    return set != nullptr ? set->FindTriggerByType(NLX_TRIGGER_SCHEDULE) : nullptr;
}

void NLX_DevicePropertiesBehavior::GetPeriodicPtzInit(bool& enabled,
                                                      NLX_Timestamp& startTime) const {
    NLX_LockObject hold(GetLock());
    enabled = false;
    startTime.Invalidate();
    const NLX_DevicePropertiesCameraTask* task = FindPeriodicPtzInitTask();
    if (task == nullptr)
        return;
    enabled = task->GetEnabled();
    const NLX_TaskTriggerSchedule* trigger = ScheduleTriggerOf(GetPeriodicPtzInitTrigger());
    if (trigger != nullptr)
        startTime = trigger->GetSchedule().GetStartTime();
}

NLX_Status NLX_DevicePropertiesBehavior::CreatePeriodicPtzInitTask(bool enabled,
                                                                   const std::wstring& startTime) {
    const bool wasModified = NLX_DevicePropertiesBase::IsModified(false);

    std::unique_ptr<NLX_DevicePropertiesCameraActionList> created(
        new (std::nothrow) NLX_DevicePropertiesCameraActionList);
    if (!created)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_DevicePropertiesCameraActionList& list = *created;
    NLX_Status status = AddActionList(std::move(created));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::unique_ptr<NLX_CameraAction> action(new (std::nothrow) NLX_CameraActionInitializePtz);
    if (!action)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    status = list.AddAction(std::move(action));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);

    std::unique_ptr<NLX_DevicePropertiesCameraTask> createdTask(new (std::nothrow)
                                                                    NLX_DevicePropertiesCameraTask);
    if (!createdTask)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_DevicePropertiesCameraTask& task = *createdTask;
    status = AddTask(std::move(createdTask));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);

    NLX_DevicePropertiesTriggerSet* set = nullptr;
    status = AddNewTriggerSet(&set);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::unique_ptr<NLX_DevicePropertiesTrigger> createdEntry(new (std::nothrow)
                                                                  NLX_DevicePropertiesTrigger);
    if (!createdEntry)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_DevicePropertiesTrigger& entry = *createdEntry;
    {
        NLX_LockObject holdSet(set->GetLock());
        set->AddItem(std::move(createdEntry));
    }

    auto* trigger = new (std::nothrow) NLX_TaskTriggerSchedule;
    if (trigger == nullptr)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_Timestamp time;
    time.FromString(startTime, NLX_FORMAT_TIME);
    NLX_TaskScheduleInfo schedule;
    schedule.SetDaily();
    if (time.IsTimeOfDayValid())
        schedule.SetStartTime(time);
    schedule.SetRepeatValue(60);  // units stay unset: once a day
    trigger->Set(0, schedule);
    status = entry.SetTrigger(trigger);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);

    task.SetEnabled(enabled && time.IsTimeOfDayValid());
    task.SetName(NLX_PERIODIC_PTZ_INIT_TASK_NAME);
    task.SetTriggerSetId(set->GetId());
    task.SetActionListId(list.GetId());

    task.SetModified(false);
    set->SetModified(false);
    entry.SetModified(false);
    list.SetModified(false);
    m_triggerSets.SetModified(false);
    SetModified(wasModified);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesBehavior::SetPeriodicPtzInitEnabled(bool enabled) {
    NLX_LockObject hold(GetLock());
    NLX_DevicePropertiesCameraTask* task = FindPeriodicPtzInitTask();
    if (task == nullptr) {
        NLX_Status status = CreatePeriodicPtzInitTask(enabled, NLX_PERIODIC_PTZ_INIT_DEFAULT_TIME);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        task = FindPeriodicPtzInitTask();
        if (task == nullptr)
            return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    }
    task->SetEnabled(enabled);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesBehavior::SetPeriodicPtzInitStartTime(const NLX_Timestamp& time) {
    NLX_LockObject hold(GetLock());
    NLX_DevicePropertiesCameraTask* task = FindPeriodicPtzInitTask();
    if (task == nullptr) {
        std::wstring text;
        time.ToString(text, NLX_FORMAT_TIME);
        NLX_Status status = CreatePeriodicPtzInitTask(false, text);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        task = FindPeriodicPtzInitTask();
        if (task == nullptr)
            return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    }
    NLX_DevicePropertiesTriggerSet* set = FindTriggerSetById(task->GetTriggerSetId());
    if (set == nullptr) {
        NLX_Status status = AddNewTriggerSet(&set);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        task->SetTriggerSetId(set->GetId());
    }
    NLX_DevicePropertiesTrigger* entry = set->FindTriggerByType(NLX_TRIGGER_SCHEDULE);
    if (entry == nullptr) {
        NLX_Status status = set->AddTrigger(NLX_TRIGGER_SCHEDULE, &entry);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        ScheduleTriggerOf(entry)->EditSchedule().SetDaily();
    }
    NLX_TaskTriggerSchedule* trigger = ScheduleTriggerOf(entry);
    if (trigger == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // a changed time must reach the next save like any other edit
    if (trigger->EditSchedule().SetStartTime(time) == NLX_STATUS_OK)
        entry->SetModified(true);
    return NLX_STATUS_OK;
}
