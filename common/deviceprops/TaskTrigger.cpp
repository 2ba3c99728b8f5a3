#include "deviceprops/TaskTrigger.h"

#include <new>

#include "core/Format.h"
#include "deviceprops/ValueXml.h"
#include "xml/TimespanXml.h"
#include "xml/TokenTables.h"

namespace {

constexpr NLX_TokenEntry kIdleStateNames[] = {{L"idle", NLX_IDLE_STATE_IDLE, nullptr},
                                              {L"notidle", NLX_IDLE_STATE_NOT_IDLE, nullptr},
                                              {nullptr, -1, nullptr}};

NLX_Status ReadStartDelay(NLX_XmlReader& reader, NLX_Token& child, NLX_TimespanUnitValue& delay) {
    NLX_Status status = NLX_ReadTimespanUnitValue(delay, child);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_TRACED(child.ReadEndElement(reader));
}

}  // namespace

NLX_TaskTrigger* NLX_CreateTaskTrigger(int32_t kind) {
    switch (kind) {
        case NLX_TRIGGER_SCHEDULE:
            return new (std::nothrow) NLX_TaskTriggerSchedule;
        case NLX_TRIGGER_IDLE_STATE:
            return new (std::nothrow) NLX_TaskTriggerIdleState;
        case NLX_TRIGGER_PRESET:
            return new (std::nothrow) NLX_TaskTriggerPreset;
        case NLX_TRIGGER_DETECTOR:
            return new (std::nothrow) NLX_TaskTriggerDetector;
        default:
            return nullptr;
    }
}

bool NLX_TaskTrigger::IsActive(const NLX_Timestamp& time) {
    return m_filter != nullptr && m_filter->Matches(time);
}

NLX_Status NLX_TaskCameraTrigger::Set(uint32_t value, const NLX_stIdleTriggerParams& params) {
    m_value = value;
    return NLX_TRACED(SetCondition(params));
}

NLX_Status NLX_TaskCameraTrigger::SetCondition(const NLX_stIdleTriggerParams&) {
    return NLX_FAIL(NLX_STATUS_INVALID_CALL);
}

// ---- schedule

NLX_TaskTrigger* NLX_TaskTriggerSchedule::Clone() const {
    auto* copy = new (std::nothrow) NLX_TaskTriggerSchedule;
    if (copy == nullptr)
        return nullptr;
    CopyBaseTo(*copy);
    copy->m_schedule = m_schedule;
    return copy;
}

void NLX_TaskTriggerSchedule::Set(uint32_t value, const NLX_TaskScheduleInfo& schedule) {
    m_value = value;
    m_schedule = schedule;
}

void NLX_TaskTriggerSchedule::Describe(std::wstring& text) const {
    text += L"On a schedule: ";
    m_schedule.Describe(text);
}

NLX_Status NLX_TaskTriggerSchedule::BuildTimeFilter(const NLX_Timestamp& now,
                                                    NLX_TimeFilterAnd& root) {
    m_filter = nullptr;
    return NLX_TRACED(m_schedule.BuildTimeFilter(now, root));
}

NLX_Status NLX_TaskTriggerSchedule::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    m_schedule.Clear();
    return NLX_TRACED(m_schedule.Read(reader, parent));
}

NLX_Status NLX_TaskTriggerSchedule::Write(NLX_XmlWriter& writer) const {
    return NLX_TRACED(m_schedule.Write(writer));
}

// ---- idle state and preset

bool NLX_TaskTriggerDelayed::IsDelaySet() const {
    return m_startDelay.GetUnits() != NLX_TIMESPAN_NONE && m_startDelay.GetValue() != 0;
}

NLX_Status NLX_TaskTriggerDelayed::SetCondition(const NLX_stIdleTriggerParams& params) {
    m_startDelay.Assign(params.delay);
    return NLX_STATUS_OK;
}

NLX_Status NLX_TaskTriggerDelayed::BuildTimeFilter(const NLX_Timestamp&, NLX_TimeFilterAnd& root) {
    m_filter = nullptr;
    NLX_TimeFilterExtTrigger* filter = nullptr;
    NLX_Status status;
    if (IsDelaySet()) {
        NLX_Duration delay;
        status = m_startDelay.ToDuration(delay);
        if (status == NLX_STATUS_OK)
            status = root.AddExtTriggerWithDelay(0, false, delay, &filter);
    } else {
        status = root.AddExtTrigger(0, false, &filter);
    }
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_filter = filter;
    return NLX_STATUS_OK;
}

NLX_TaskTrigger* NLX_TaskTriggerIdleState::Clone() const {
    auto* copy = new (std::nothrow) NLX_TaskTriggerIdleState;
    if (copy == nullptr)
        return nullptr;
    CopyBaseTo(*copy);
    copy->m_idleState = m_idleState;
    copy->m_startDelay.Assign(m_startDelay);
    copy->m_reserved = m_reserved;
    return copy;
}

NLX_Status NLX_TaskTriggerIdleState::SetCondition(const NLX_stIdleTriggerParams& params) {
    m_idleState = params.value;
    return NLX_TaskTriggerDelayed::SetCondition(params);
}

void NLX_TaskTriggerIdleState::Describe(std::wstring& text) const {
    if (IsDelaySet()) {
        m_startDelay.ToString(text);
        text += L" after becoming ";
    } else {
        text += L"After becoming ";
    }
    if (m_idleState == NLX_IDLE_STATE_NOT_IDLE)
        text += L"non-idle";
    else if (m_idleState == NLX_IDLE_STATE_IDLE)
        text += L"idle";
    else
        text += L"<invalid idle state>";
}

NLX_Status NLX_TaskTriggerIdleState::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    m_idleState = -1;
    m_startDelay.Clear();
    NLX_TokenIdleTrigger token;
    return NLX_TRACED(NLX_ReadValueChildren(reader, parent, token, [&](NLX_Token& child) {
        switch (child.Id()) {
            case NLX_TokenIdleTriggerId::idlestate:
                m_idleState = child.GetTextEnum(kIdleStateNames);
                return NLX_TRACED(child.ReadEndElement(reader));
            case NLX_TokenIdleTriggerId::startdelay:
                return ReadStartDelay(reader, child, m_startDelay);
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
    }));
}

NLX_Status NLX_TaskTriggerIdleState::Write(NLX_XmlWriter& writer) const {
    NLX_TokenIdleTrigger token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenIdleTriggerId::idle).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(
            token.SetElementEnum(NLX_TokenIdleTriggerId::idlestate, m_idleState, kIdleStateNames));
    if (status == NLX_STATUS_OK) {
        token.SetElement(NLX_TokenIdleTriggerId::startdelay);
        status = NLX_WriteTimespanUnitValue(m_startDelay, writer, token);
    }
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return NLX_TRACED(status);
}

NLX_TaskTrigger* NLX_TaskTriggerPreset::Clone() const {
    auto* copy = new (std::nothrow) NLX_TaskTriggerPreset;
    if (copy == nullptr)
        return nullptr;
    CopyBaseTo(*copy);
    copy->m_presetIndex = m_presetIndex;
    copy->m_startDelay.Assign(m_startDelay);
    return copy;
}

NLX_Status NLX_TaskTriggerPreset::SetCondition(const NLX_stIdleTriggerParams& params) {
    m_presetIndex = params.value;
    return NLX_TaskTriggerDelayed::SetCondition(params);
}

void NLX_TaskTriggerPreset::Describe(std::wstring& text) const {
    if (IsDelaySet()) {
        m_startDelay.ToString(text);
        text += L" after going to ";
    } else {
        text += L"After going to ";
    }
    if (m_presetIndex == NLX_TRIGGER_ANY_PRESET)
        text += L"any preset";
    else
        NLX_FormatAppend(text, L"preset %u", static_cast<uint32_t>(m_presetIndex) + 1);
}

NLX_Status NLX_TaskTriggerPreset::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    m_presetIndex = NLX_TRIGGER_ANY_PRESET;
    m_startDelay.Clear();
    NLX_TokenPresetTrigger token;
    return NLX_TRACED(NLX_ReadValueChildren(reader, parent, token, [&](NLX_Token& child) {
        switch (child.Id()) {
            case NLX_TokenPresetTriggerId::index: {
                uint32_t index = 0;
                NLX_Status status = child.GetTextUInt(index);
                if (status != NLX_STATUS_OK)
                    return NLX_FAIL(status);
                m_presetIndex = static_cast<int32_t>(index);
                return NLX_TRACED(child.ReadEndElement(reader));
            }
            case NLX_TokenPresetTriggerId::startdelay:
                return ReadStartDelay(reader, child, m_startDelay);
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
    }));
}

NLX_Status NLX_TaskTriggerPreset::Write(NLX_XmlWriter& writer) const {
    NLX_TokenPresetTrigger token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenPresetTriggerId::preset).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(token.SetElementUInt(NLX_TokenPresetTriggerId::index,
                                                            static_cast<uint32_t>(m_presetIndex),
                                                            NLX_TOKEN_UINT_DECIMAL));
    if (status == NLX_STATUS_OK) {
        token.SetElement(NLX_TokenPresetTriggerId::startdelay);
        status = NLX_WriteTimespanUnitValue(m_startDelay, writer, token);
    }
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return NLX_TRACED(status);
}

// ---- analytics detector

NLX_TaskTrigger* NLX_TaskTriggerDetector::Clone() const {
    auto* copy = new (std::nothrow) NLX_TaskTriggerDetector;
    if (copy == nullptr)
        return nullptr;
    CopyBaseTo(*copy);
    copy->m_nameMatch = m_nameMatch;
    copy->m_events = m_events;
    return copy;
}

void NLX_TaskTriggerDetector::Describe(std::wstring& text) const {
    if (m_nameMatch.empty()) {
        text += L"When an analytics event happens: <No Event Matching Criteria Selected>";
        return;
    }
    text += L"When an analytics event with a name containing '";
    text += m_nameMatch;
    text += L"' is received";
}

NLX_Status NLX_TaskTriggerDetector::BuildTimeFilter(const NLX_Timestamp&, NLX_TimeFilterAnd& root) {
    m_filter = nullptr;
    m_events.clear();
    NLX_TimeFilterExtTrigger* filter = nullptr;
    NLX_Status status = root.AddExtTrigger(0, false, &filter);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_filter = filter;
    return NLX_STATUS_OK;
}

NLX_Status NLX_TaskTriggerDetector::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    m_nameMatch.clear();
    NLX_TokenDetectorTrigger token;
    return NLX_TRACED(NLX_ReadValueChildren(reader, parent, token, [&](NLX_Token& child) {
        if (child.Id() != NLX_TokenDetectorTriggerId::namematch)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        m_nameMatch = child.Text();
        return NLX_TRACED(child.ReadEndElement(reader));
    }));
}

NLX_Status NLX_TaskTriggerDetector::Write(NLX_XmlWriter& writer) const {
    NLX_TokenDetectorTrigger token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(NLX_TokenDetectorTriggerId::detector).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(
            token.SetElementString(NLX_TokenDetectorTriggerId::namematch, m_nameMatch));
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return NLX_TRACED(status);
}
