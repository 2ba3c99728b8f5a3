#pragma once
// The two leaf groups of a device's behaviour: a named list of camera
// actions ("actionlist") and a task ("task") that runs the action list of
// one id when the trigger set of another id fires, under an idle condition.
// A task still reads the older form that carried its own schedule; the
// behaviour group turns such a schedule into a trigger set.

#include <string>

#include "deviceprops/CameraAction.h"
#include "deviceprops/DevicePropertiesBase.h"
#include "deviceprops/TaskScheduleInfo.h"

class NLX_DevicePropertiesCameraActionList : public NLX_DevicePropertiesBase {
  public:
    NLX_DevicePropertiesCameraActionList() = default;
    NLX_DevicePropertiesCameraActionList(const NLX_DevicePropertiesCameraActionList& other);
    NLX_DevicePropertiesCameraActionList& operator=(
        const NLX_DevicePropertiesCameraActionList& other);

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    const NLX_CameraActionList& GetActions() const { return m_actions; }
    // Appends and marks the group modified; a list is refused with 200 and
    // a null action with 102, the group unchanged.
    NLX_Status AddAction(std::unique_ptr<NLX_CameraAction> action);
    // Clones of the other's actions; marks the group modified.
    NLX_Status SetActions(const NLX_CameraActionList& actions);

  private:
    NLX_CameraActionList m_actions;
};

class NLX_DevicePropertiesCameraTask : public NLX_DevicePropertiesBase {
  public:
    NLX_DevicePropertiesCameraTask() = default;
    NLX_DevicePropertiesCameraTask(const NLX_DevicePropertiesCameraTask& other);
    NLX_DevicePropertiesCameraTask& operator=(const NLX_DevicePropertiesCameraTask& other);

    NLX_DevicePropertiesBase* Clone() const override;
    // Repairs what older files leave unset: the legacy schedule's dates and
    // the idle condition's delay (60 seconds).
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    // The legacy schedule is never written.
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    NLX_Status SetActionListId(const std::wstring& id);
    NLX_Status SetTriggerSetId(const std::wstring& id);
    NLX_Status SetEnabled(bool enabled);
    NLX_Status SetIdleCondition(const NLX_TaskIdleConditionInfo& condition);

    const std::wstring& GetActionListId() const { return m_actionListId; }
    const std::wstring& GetTriggerSetId() const { return m_triggerSetId; }
    bool GetEnabled() const { return m_enabled; }
    const NLX_TaskIdleConditionInfo& GetIdleCondition() const { return m_idleCondition; }
    const NLX_TaskScheduleInfo& GetLegacySchedule() const { return m_legacySchedule; }
    // True when the last read met a "schedule" child.
    bool HasLegacySchedule() const { return m_hasLegacySchedule; }

  private:
    std::wstring m_actionListId;
    NLX_TaskScheduleInfo m_legacySchedule;
    bool m_hasLegacySchedule = false;
    std::wstring m_triggerSetId;
    NLX_TaskIdleConditionInfo m_idleCondition;
    bool m_enabled = true;
};
