#pragma once
// What starts a task: a schedule, the camera becoming idle or non-idle,
// the camera reaching a preset, or an analytics event with a matching name.
// Each trigger reads and writes its own element, describes itself in one
// line and, for running, adds its time filter to the task runner's root set:
// schedules through their own filters, the event-driven triggers as one
// external-trigger filter each, which the runner fires.

#include <cstdint>
#include <deque>
#include <string>

#include "core/Timestamp.h"
#include "deviceprops/TaskScheduleInfo.h"
#include "deviceprops/TimeFilter.h"
#include "video/ViaEvent.h"
#include "xml/Token.h"

// Kinds of NLX_TaskTrigger::GetType; the element id of a trigger in the
// trigger entry's table is its kind plus one.
inline constexpr int32_t NLX_TRIGGER_SCHEDULE = 0;
inline constexpr int32_t NLX_TRIGGER_IDLE_STATE = 1;
inline constexpr int32_t NLX_TRIGGER_PRESET = 2;
inline constexpr int32_t NLX_TRIGGER_DETECTOR = 3;

// -1: the idle state is unset; a preset index of -1 means any preset.
inline constexpr int32_t NLX_TRIGGER_ANY_PRESET = -1;

// How the trigger editors and the device protocol set an idle-state or a
// preset trigger: the state or the preset index, and the start delay.
struct NLX_stIdleTriggerParams {
    int32_t value = -1;
    NLX_TimespanUnitValue delay;
};

class NLX_TaskTrigger {
  public:
    NLX_TaskTrigger() = default;
    NLX_TaskTrigger(const NLX_TaskTrigger&) = delete;
    NLX_TaskTrigger& operator=(const NLX_TaskTrigger&) = delete;
    virtual ~NLX_TaskTrigger() = default;

    // A new copy; null when memory runs out. The copy has no filter: it was
    // never built into a root set.
    virtual NLX_TaskTrigger* Clone() const = 0;
    virtual int32_t GetType() const = 0;
    // Appends the one-line description.
    virtual void Describe(std::wstring& text) const = 0;
    // True when the trigger's own filter exists and admits the time.
    virtual bool IsActive(const NLX_Timestamp& time);
    // Adds the trigger's filter to the root; 'now' is the local time.
    virtual NLX_Status BuildTimeFilter(const NLX_Timestamp& now, NLX_TimeFilterAnd& root) = 0;
    // The parent token holds the trigger's start element; reads up to and
    // including its end tag.
    virtual NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) = 0;
    virtual NLX_Status Write(NLX_XmlWriter& writer) const = 0;

    // The filter that the last BuildTimeFilter added; the root set owns it.
    NLX_TimeFilterBase* GetFilter() const { return m_filter; }
    uint32_t GetValue() const { return m_value; }

  protected:
    void CopyBaseTo(NLX_TaskTrigger& other) const { other.m_value = m_value; }

    NLX_TimeFilterBase* m_filter = nullptr;
    uint32_t m_value = 0;
};

// The base of the four concrete triggers.
class NLX_TaskCameraTrigger : public NLX_TaskTrigger {
  public:
    // The base's value, then the condition (idle-state and preset triggers).
    NLX_Status Set(uint32_t value, const NLX_stIdleTriggerParams& params);
    // The state or index and the delay only; 201 for a trigger without such
    // a condition.
    virtual NLX_Status SetCondition(const NLX_stIdleTriggerParams& params);
};

class NLX_TaskTriggerSchedule : public NLX_TaskCameraTrigger {
  public:
    NLX_TaskTrigger* Clone() const override;
    int32_t GetType() const override { return NLX_TRIGGER_SCHEDULE; }
    void Describe(std::wstring& text) const override;
    // The schedule's filters go into the root directly: the trigger keeps no
    // filter of its own and the runner asks the root.
    NLX_Status BuildTimeFilter(const NLX_Timestamp& now, NLX_TimeFilterAnd& root) override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer) const override;

    void Set(uint32_t value, const NLX_TaskScheduleInfo& schedule);
    const NLX_TaskScheduleInfo& GetSchedule() const { return m_schedule; }
    NLX_TaskScheduleInfo& EditSchedule() { return m_schedule; }

  private:
    NLX_TaskScheduleInfo m_schedule;
};

// The idle-state and preset triggers: a value and an optional start delay,
// run as one external-trigger filter.
class NLX_TaskTriggerDelayed : public NLX_TaskCameraTrigger {
  public:
    NLX_Status SetCondition(const NLX_stIdleTriggerParams& params) override;
    NLX_Status BuildTimeFilter(const NLX_Timestamp& now, NLX_TimeFilterAnd& root) override;

    // Units not -1 and a count other than 0.
    bool IsDelaySet() const;
    const NLX_TimespanUnitValue& GetStartDelay() const { return m_startDelay; }

  protected:
    NLX_TimespanUnitValue m_startDelay;
};

class NLX_TaskTriggerIdleState : public NLX_TaskTriggerDelayed {
  public:
    NLX_TaskTrigger* Clone() const override;
    int32_t GetType() const override { return NLX_TRIGGER_IDLE_STATE; }
    void Describe(std::wstring& text) const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer) const override;
    NLX_Status SetCondition(const NLX_stIdleTriggerParams& params) override;

    int32_t GetIdleState() const { return m_idleState; }

  private:
    int32_t m_idleState = -1;
    int32_t m_reserved = -1;  // carried by copies only
};

class NLX_TaskTriggerPreset : public NLX_TaskTriggerDelayed {
  public:
    NLX_TaskTrigger* Clone() const override;
    int32_t GetType() const override { return NLX_TRIGGER_PRESET; }
    void Describe(std::wstring& text) const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer) const override;
    NLX_Status SetCondition(const NLX_stIdleTriggerParams& params) override;

    int32_t GetPresetIndex() const { return m_presetIndex; }

  private:
    int32_t m_presetIndex = NLX_TRIGGER_ANY_PRESET;
};

class NLX_TaskTriggerDetector : public NLX_TaskCameraTrigger {
  public:
    NLX_TaskTrigger* Clone() const override;
    int32_t GetType() const override { return NLX_TRIGGER_DETECTOR; }
    void Describe(std::wstring& text) const override;
    // Empties the events and adds an undelayed external trigger.
    NLX_Status BuildTimeFilter(const NLX_Timestamp& now, NLX_TimeFilterAnd& root) override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer) const override;

    const std::wstring& GetNameMatch() const { return m_nameMatch; }
    void SetNameMatch(const std::wstring& text) { m_nameMatch = text; }
    std::deque<NLX_ViaEventData>& GetEvents() { return m_events; }

  private:
    std::wstring m_nameMatch;
    std::deque<NLX_ViaEventData> m_events;
};

// A new trigger of the kind with its constructor's values; null for another
// kind or when memory runs out.
NLX_TaskTrigger* NLX_CreateTaskTrigger(int32_t kind);
