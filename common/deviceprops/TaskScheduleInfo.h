#pragma once
// When a device runs a task by itself: the schedule (start time, an optional
// repeat until an end time, daily or on some weekdays, optionally within part
// of the year) with its XML form, its one-line description and the time
// filters it turns into; and the idle condition under which a task starts or
// stops with the camera's idle state. All are plain values: no id, no name,
// no modified flag, no lock.
//
// A time of day is a time stamp with an unset date; a date of the year has a
// month and a day and an unset time of day (reading gives it the year 2000,
// a leap year, so February 29 is valid).

#include <cstdint>
#include <string>

#include "core/Timestamp.h"
#include "deviceprops/TimeFilter.h"
#include "xml/Token.h"

// Bit d for day of week d, 0 Sunday to 6 Saturday.
class NLX_DayOfWeekInfo {
  public:
    virtual ~NLX_DayOfWeekInfo() = default;

    // Whitespace-separated day names ("monday"); other items are logged and
    // skipped.
    void ReadText(const std::wstring& text);
    // The names of the set days, Sunday first, separated by single blanks.
    std::wstring ToText() const;

    uint32_t days = 0;
};

inline constexpr int32_t NLX_RECURRENCE_NONE = -1;
inline constexpr int32_t NLX_RECURRENCE_DAILY = 0;
inline constexpr int32_t NLX_RECURRENCE_WEEKLY = 1;
inline constexpr int32_t NLX_RECURRENCE_MONTHLY = 2;  // has a name, is never run

class NLX_TaskRecurrenceInfo {
  public:
    virtual ~NLX_TaskRecurrenceInfo() = default;

    // Daily or weekly; anything else is logged and refused with 200.
    NLX_Status SetType(int32_t type);
    int32_t GetType() const { return m_type; }
    const NLX_DayOfWeekInfo& GetDays() const { return m_days; }
    void SetDays(uint32_t days) { m_days.days = days; }
    void Clear();

    // The token holds the "recurrence" start tag.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start);
    NLX_Status Write(NLX_XmlWriter& writer) const;

  private:
    friend class NLX_TaskScheduleInfo;
    int32_t m_type = NLX_RECURRENCE_NONE;
    NLX_DayOfWeekInfo m_days;
};

class NLX_TaskDateIntervalInfo {
  public:
    NLX_TaskDateIntervalInfo();
    virtual ~NLX_TaskDateIntervalInfo() = default;

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    // 200 unless the month and day are valid.
    NLX_Status SetStart(const NLX_Timestamp& date);
    NLX_Status SetEnd(const NLX_Timestamp& date);
    void SetDefaultStart();  // 1 January 2000
    void SetDefaultEnd();    // 31 December 2000
    // Disabled, both dates unset.
    void Clear();

    bool IsEnabled() const { return m_enabled; }
    const NLX_Timestamp& GetStart() const { return m_start; }
    const NLX_Timestamp& GetEnd() const { return m_end; }

    // The token holds the "dateinterval" start tag.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start);
    NLX_Status Write(NLX_XmlWriter& writer) const;

  private:
    bool m_enabled = false;
    NLX_Timestamp m_start;
    NLX_Timestamp m_end;
};

class NLX_TaskScheduleInfo {
  public:
    virtual ~NLX_TaskScheduleInfo() = default;

    // The reader's empty state.
    void Clear();

    // 200 unless a valid time of day; the date part is cleared.
    NLX_Status SetStartTime(const NLX_Timestamp& time);
    NLX_Status SetEndTime(const NLX_Timestamp& time);
    NLX_Status SetRepeatUnits(int32_t units) { return m_repeat.SetUnits(units); }
    NLX_Status SetRepeatValue(uint32_t count) { return m_repeat.SetValue(count); }
    // No repetition; the count stays.
    void ClearRepeat() { m_repeat.SetUnits(NLX_TIMESPAN_NONE); }
    NLX_Status SetRecurrenceType(int32_t type) { return m_recurrence.SetType(type); }
    void SetDaily();
    void SetWeekly(const NLX_DayOfWeekInfo& days);
    void SetDaysOfWeek(uint32_t days) { m_recurrence.SetDays(days); }
    // 200 for an enabled interval with a date that is not a valid month and day.
    NLX_Status SetDateInterval(const NLX_TaskDateIntervalInfo& interval);

    const NLX_TaskRecurrenceInfo& GetRecurrence() const { return m_recurrence; }
    const NLX_Timestamp& GetStartTime() const { return m_start; }
    const NLX_Timestamp& GetEndTime() const { return m_end; }
    const NLX_TimespanUnitValue& GetRepeat() const { return m_repeat; }
    const NLX_TaskDateIntervalInfo& GetDateInterval() const { return m_dateInterval; }

    // The token holds the "schedule" start tag.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start);
    NLX_Status Write(NLX_XmlWriter& writer) const;

    // Append to the text: the times and repeat, then the days and dates.
    void DescribeTimes(std::wstring& text) const;
    void Describe(std::wstring& text) const;

    // Checks the schedule and adds the filters that admit its moments to the
    // root; 'now' is the current local date and time that the repeat grid is
    // aligned around.
    NLX_Status BuildTimeFilter(const NLX_Timestamp& now, NLX_TimeFilterAnd& root) const;

  private:
    NLX_TaskRecurrenceInfo m_recurrence;
    NLX_Timestamp m_start;
    NLX_Timestamp m_end;
    NLX_TimespanUnitValue m_repeat;
    NLX_TaskDateIntervalInfo m_dateInterval;
};

inline constexpr int32_t NLX_IDLE_STATE_NOT_IDLE = 0;
inline constexpr int32_t NLX_IDLE_STATE_IDLE = 1;

class NLX_TaskIdleConditionInfo {
  public:
    virtual ~NLX_TaskIdleConditionInfo() = default;

    void Clear();
    void SetStopIf(bool stopIf) { m_stopIf = stopIf; }
    void SetStopState(int32_t state) { m_stopState = state; }
    void SetStartIf(bool startIf) { m_startIf = startIf; }
    NLX_Status SetDelayUnits(int32_t units) { return m_delay.SetUnits(units); }
    // Neither negative nor 0.
    NLX_Status SetDelayValue(int32_t count);
    bool IsDelaySet() const;

    bool GetStopIf() const { return m_stopIf; }
    int32_t GetStopState() const { return m_stopState; }
    bool GetStartIf() const { return m_startIf; }
    const NLX_TimespanUnitValue& GetDelay() const { return m_delay; }

    // The token holds the "idlecondition" start tag.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start);
    NLX_Status Write(NLX_XmlWriter& writer) const;
    // Appends the condition's text.
    void Describe(std::wstring& text) const;

  private:
    bool m_stopIf = false;
    int32_t m_stopState = NLX_IDLE_STATE_NOT_IDLE;
    bool m_startIf = false;
    NLX_TimespanUnitValue m_delay;
};
