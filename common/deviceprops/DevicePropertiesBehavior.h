#pragma once
// What a device does by itself ("behavior"): its named action lists, its
// tasks and its trigger sets. A task names its action list and its trigger
// set by id. Among the tasks, the one whose action list re-initialises the
// pan/tilt positioning is the periodic PTZ initialisation: a daily task that
// the camera offers as two settings (enabled, time of day).
//
// Lock order: the group's lock, then the trigger-set list's lock, then a
// trigger set's lock. The group never calls into a camera, so a camera may
// hold its own lock around these operations but never takes it inside them.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "deviceprops/DevicePropertiesBase.h"
#include "deviceprops/DevicePropertiesCameraTask.h"
#include "deviceprops/DevicePropertiesTrigger.h"

// The name of the periodic PTZ initialisation task and its default time.
inline constexpr const wchar_t* NLX_PERIODIC_PTZ_INIT_TASK_NAME =
    L"Periodic PTZ Initialization Task";
inline constexpr const wchar_t* NLX_PERIODIC_PTZ_INIT_DEFAULT_TIME = L"03:00:00";

class NLX_DevicePropertiesBehavior : public NLX_DevicePropertiesBase {
  public:
    using ActionLists = std::deque<std::unique_ptr<NLX_DevicePropertiesCameraActionList>>;
    using Tasks = std::deque<std::unique_ptr<NLX_DevicePropertiesCameraTask>>;

    NLX_DevicePropertiesBehavior() = default;
    NLX_DevicePropertiesBehavior(const NLX_DevicePropertiesBehavior& other);
    // Clones of the other's lists, tasks and trigger sets; a clone that
    // fails (101, traced) ends the copy with what was copied so far.
    NLX_DevicePropertiesBehavior& operator=(const NLX_DevicePropertiesBehavior& other);

    NLX_DevicePropertiesBase* Clone() const override;
    // A task of the older form with its own schedule gains a trigger set
    // holding that schedule.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    bool IsModified(bool recursive) const override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    virtual NLX_Status ReadActionList(NLX_XmlReader& reader, NLX_Token& token);
    virtual NLX_Status WriteActionLists(NLX_XmlWriter& writer);
    virtual NLX_Status ReadTask(NLX_XmlReader& reader, NLX_Token& token);
    virtual NLX_Status WriteTasks(NLX_XmlWriter& writer);

    // ---- lists; each add gives the item the next free default id and name
    // and marks the group modified; 102 for null.
    NLX_Status AddActionList(std::unique_ptr<NLX_DevicePropertiesCameraActionList> list);
    NLX_Status AddTask(std::unique_ptr<NLX_DevicePropertiesCameraTask> task);
    NLX_Status AddTriggerSet(std::unique_ptr<NLX_DevicePropertiesTriggerSet> set);
    NLX_Status AddNewTriggerSet(NLX_DevicePropertiesTriggerSet** set);
    // The caller holds the group's lock; 200 past the end.
    NLX_Status GetActionList(size_t index, NLX_DevicePropertiesCameraActionList** list) const;
    // The action list's modified flag becomes the given flag.
    NLX_Status AddActionToList(size_t index, std::unique_ptr<NLX_CameraAction> action,
                               bool modified);
    // 102 without a trigger set at the index; the set's and the entry's
    // modified flags become the given flag.
    NLX_Status AddTriggerToSet(size_t index, std::unique_ptr<NLX_DevicePropertiesTrigger> entry,
                               bool modified);

    NLX_DevicePropertiesCameraActionList* FindActionListById(const std::wstring& id) const;
    NLX_DevicePropertiesCameraTask* FindTaskById(const std::wstring& id) const;
    NLX_DevicePropertiesTriggerSet* FindTriggerSetById(const std::wstring& id) const;
    // The first task whose action list holds an action of the type.
    NLX_DevicePropertiesCameraTask* FindTaskByActionType(int32_t type) const;

    uint32_t NextFreeActionListIndex() const;
    uint32_t NextFreeTaskIndex() const;
    uint32_t NextFreeTriggerSetIndex() const;

    void RemoveAllActionLists();
    void RemoveAllTasks();
    void RemoveAllTriggerSets();
    void RemoveAll();
    // Deletes the trigger sets that no task names, then merges the flag
    // into the group's modified state.
    void RemoveUnusedTriggerSets(bool modified);

    const ActionLists& GetActionLists() const { return m_actionLists; }
    const Tasks& GetTasks() const { return m_tasks; }
    NLX_DevicePropertiesTriggerSets& GetTriggerSets() { return m_triggerSets; }
    const NLX_DevicePropertiesTriggerSets& GetTriggerSets() const { return m_triggerSets; }

    // ---- the periodic PTZ initialisation task, found afresh on every call
    NLX_DevicePropertiesCameraTask* FindPeriodicPtzInitTask() const;
    // False and an unset time without the task.
    void GetPeriodicPtzInit(bool& enabled, NLX_Timestamp& startTime) const;
    NLX_DevicePropertiesTriggerSet* GetPeriodicPtzInitTriggerSet() const;
    NLX_DevicePropertiesTrigger* GetPeriodicPtzInitTrigger() const;
    // Creates the task at 03:00:00 when there is none.
    NLX_Status SetPeriodicPtzInitEnabled(bool enabled);
    // Creates the task, disabled, when there is none. An invalid time of
    // day is refused by the schedule (traced); the result is still 0.
    NLX_Status SetPeriodicPtzInitStartTime(const NLX_Timestamp& time);
    // Builds the task, its action list, trigger set and daily schedule
    // trigger, all marked not modified; the group's own flag stays as it was.
    NLX_Status CreatePeriodicPtzInitTask(bool enabled, const std::wstring& startTime);

  private:
    NLX_Status ConvertLegacySchedule(NLX_DevicePropertiesCameraTask& task);

    ActionLists m_actionLists;
    Tasks m_tasks;
    NLX_DevicePropertiesTriggerSets m_triggerSets;
};
