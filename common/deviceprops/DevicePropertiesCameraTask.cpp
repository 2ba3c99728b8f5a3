/*
 * Implements copying, XML reading and XML writing for the two leaf groups. Each copy constructor
 * and Clone goes through operator=, so that operator alone decides what a copy holds. Read first
 * resets the group's own fields, then takes the attributes from the start token and the values
 * from the children; Write passes one status along and stops at the first failure. Both clear the
 * modified flag only once everything has succeeded. A task refers to its action list and trigger
 * set by id strings, and nothing here checks that those ids exist.
 */
#include "deviceprops/DevicePropertiesCameraTask.h"

#include <new>

#include "core/Log.h"

// ---- action list

NLX_DevicePropertiesCameraActionList::NLX_DevicePropertiesCameraActionList(
    const NLX_DevicePropertiesCameraActionList& other)
    : NLX_DevicePropertiesBase() {
    *this = other;
}

// A field added to the class must be copied here too, or the copy constructor and Clone would
// silently leave it at its default.
NLX_DevicePropertiesCameraActionList& NLX_DevicePropertiesCameraActionList::operator=(
    const NLX_DevicePropertiesCameraActionList& other) {
    NLX_DevicePropertiesBase::operator=(other);
    m_actions = other.m_actions;
    return *this;
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesCameraActionList::Clone() const {
    // Null when the memory for the object itself cannot be had, so callers test the result;
    // otherwise the caller owns the clone.
    return new (std::nothrow) NLX_DevicePropertiesCameraActionList(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesCameraActionList::GetDefaultIdAndNamePrefixes()
    const {
    return {L"CameraActionList", L"Camera Action List"};
}

NLX_Status NLX_DevicePropertiesCameraActionList::AddAction(
    std::unique_ptr<NLX_CameraAction> action) {
    // The null test only protects the GetType call: a null action passes on to Append, whose
    // refusal is returned below. The action is taken by value, so a refused one is destroyed on
    // return.
    if (action && action->GetType() == NLX_CAMERA_ACTION_LIST) {
        NLX_LOG(NLX_LOG_ERROR, L"ActionList - Recursive action lists are not supported");
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    NLX_Status status = m_actions.Append(std::move(action));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Reached only after a successful append, so a refused action leaves the flag alone.
    SetModified(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesCameraActionList::SetActions(const NLX_CameraActionList& actions) {
    return SetField(m_actions, actions);
}

NLX_Status NLX_DevicePropertiesCameraActionList::Write(NLX_XmlWriter& writer) {
    NLX_TokenDevicePropertiesCameraActionList token;
    // Each step runs only while the status is good. After a failure the end element is not written
    // and the modified flag stays as it was, so the change still counts as unsaved.
    NLX_Status status =
        WriteElement(token, NLX_TokenDevicePropertiesCameraActionListId::actionlist, writer);
    if (status == NLX_STATUS_OK)
        status = m_actions.Write(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesCameraActionList::Read(NLX_XmlReader& reader, NLX_Token& start) {
    // Without this, reading into a list already in use could mix old and new actions. A read that
    // fails later does not bring the old actions back.
    m_actions.Clear();
    ReadAttributes(start);
    NLX_TokenDevicePropertiesCameraActionList token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        if (child.Id() != NLX_TokenDevicePropertiesCameraActionListId::actions)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        return NLX_TRACED(m_actions.Read(reader, child));
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

// ---- task

NLX_DevicePropertiesCameraTask::NLX_DevicePropertiesCameraTask(
    const NLX_DevicePropertiesCameraTask& other)
    : NLX_DevicePropertiesBase() {
    *this = other;
}

// The legacy schedule and its flag are copied together, so a copy of a task not yet converted can
// still be converted.
NLX_DevicePropertiesCameraTask& NLX_DevicePropertiesCameraTask::operator=(
    const NLX_DevicePropertiesCameraTask& other) {
    NLX_DevicePropertiesBase::operator=(other);
    m_actionListId = other.m_actionListId;
    m_triggerSetId = other.m_triggerSetId;
    m_idleCondition = other.m_idleCondition;
    m_enabled = other.m_enabled;
    m_legacySchedule = other.m_legacySchedule;
    m_hasLegacySchedule = other.m_hasLegacySchedule;
    return *this;
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesCameraTask::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesCameraTask(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesCameraTask::GetDefaultIdAndNamePrefixes() const {
    return {L"CameraTask", L"Camera Task"};
}

NLX_Status NLX_DevicePropertiesCameraTask::SetActionListId(const std::wstring& id) {
    return SetField(m_actionListId, id);
}

NLX_Status NLX_DevicePropertiesCameraTask::SetTriggerSetId(const std::wstring& id) {
    return SetField(m_triggerSetId, id);
}

NLX_Status NLX_DevicePropertiesCameraTask::SetEnabled(bool enabled) {
    return SetField(m_enabled, enabled);
}

NLX_Status NLX_DevicePropertiesCameraTask::SetIdleCondition(
    const NLX_TaskIdleConditionInfo& condition) {
    return SetField(m_idleCondition, condition);
}

// Empty ids are written as well. Since the legacy schedule is left out, it must have become a
// trigger set before this runs, or its times are lost from the output.
NLX_Status NLX_DevicePropertiesCameraTask::Write(NLX_XmlWriter& writer) {
    NLX_TokenCameraTask token;
    NLX_Status status = WriteElement(token, NLX_TokenCameraTaskId::task, writer);
    if (status == NLX_STATUS_OK)
        status =
            NLX_WriteValueElement(token.SetElementBool(NLX_TokenCameraTaskId::enabled, m_enabled));
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(
            token.SetElementString(NLX_TokenCameraTaskId::action, m_actionListId));
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(
            token.SetElementString(NLX_TokenCameraTaskId::triggerset, m_triggerSetId));
    if (status == NLX_STATUS_OK)
        status = m_idleCondition.Write(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesCameraTask::Read(NLX_XmlReader& reader, NLX_Token& start) {
    m_actionListId.clear();
    m_triggerSetId.clear();
    m_legacySchedule.Clear();
    m_hasLegacySchedule = false;
    m_idleCondition.Clear();
    // A task without an "enabled" child counts as enabled.
    m_enabled = true;
    ReadAttributes(start);
    NLX_TokenCameraTask token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        switch (child.Id()) {
            case NLX_TokenCameraTaskId::action:
                m_actionListId = child.Text();
                break;
            case NLX_TokenCameraTaskId::triggerset:
                m_triggerSetId = child.Text();
                break;
            case NLX_TokenCameraTaskId::enabled:
                m_enabled = child.IsTextTrue();
                break;
            case NLX_TokenCameraTaskId::schedule:
                // Set before the schedule is parsed, so the mere presence of the element marks the
                // older form.
                m_hasLegacySchedule = true;
                return NLX_TRACED(m_legacySchedule.Read(reader, child));
            case NLX_TokenCameraTaskId::idlecondition:
                return NLX_TRACED(m_idleCondition.Read(reader, child));
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        // Text children end here; the schedule and the idle condition return earlier because their
        // own Read takes the child.
        return NLX_TRACED(child.ReadEndElement(reader));
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);

    // what older files leave unset
    NLX_TaskDateIntervalInfo interval = m_legacySchedule.GetDateInterval();
    // Runs for tasks without a schedule too; HasLegacySchedule stays false for them. Start and end
    // are repaired separately, so one valid date survives beside a defaulted one.
    if (!interval.GetStart().IsMonthDayValid())
        interval.SetDefaultStart();
    if (!interval.GetEnd().IsMonthDayValid())
        interval.SetDefaultEnd();
    m_legacySchedule.SetDateInterval(interval);
    if (!m_idleCondition.IsDelaySet()) {
        m_idleCondition.SetDelayValue(60);
        m_idleCondition.SetDelayUnits(NLX_TIMESPAN_SECONDS);
    }
    // Comes after the repairs, so filling in defaults does not make a freshly read task look
    // edited.
    SetModified(false);
    return NLX_STATUS_OK;
}
