#pragma once
// Calendar arithmetic and the time texts of the system: a broken-down time
// stamp, a signed duration in calendar units, a stored unit-and-count time
// span and a millisecond stopwatch. The time values written to files,
// devices and URLs pass through the Parse and Format operations here, each
// selected by a text format identifier.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Status.h"

// Text format identifiers, shared by time stamps, durations and versions.
using NLX_TextFormat = int32_t;
inline constexpr NLX_TextFormat NLX_FORMAT_PACKED2 = 2;
inline constexpr NLX_TextFormat NLX_FORMAT_TIME_T32 = 4;  // 4 bytes, LE seconds since 1970 UTC
inline constexpr NLX_TextFormat NLX_FORMAT_PACKED8 = 8;
inline constexpr NLX_TextFormat NLX_FORMAT_DATE = 9;   // YYYYMMDD
inline constexpr NLX_TextFormat NLX_FORMAT_TIME = 10;  // hh:mm:ss
inline constexpr NLX_TextFormat NLX_FORMAT_VERSION_SHORT = 11;
inline constexpr NLX_TextFormat NLX_FORMAT_XS_TIME = 13;  // hh:mm:ss[.mmm]Z
inline constexpr NLX_TextFormat NLX_FORMAT_VERSION = 16;
inline constexpr NLX_TextFormat NLX_FORMAT_DATE_TIME = 19;    // YYYY/MM/DD hh:mm:ss
inline constexpr NLX_TextFormat NLX_FORMAT_XS_DURATION = 23;  // -P1DT2H3M4.005S
inline constexpr NLX_TextFormat NLX_FORMAT_DAYS_TIME = 25;    // 3 Days, 04:05:06.007
inline constexpr NLX_TextFormat NLX_FORMAT_DATE_VERSION = 28;
inline constexpr NLX_TextFormat NLX_FORMAT_VERSION_DATE = 36;
inline constexpr NLX_TextFormat NLX_FORMAT_XS_DATETIME = 37;  // [-]YYYY-MM-DDThh:mm:ss[.mmm]Z
inline constexpr NLX_TextFormat NLX_FORMAT_HTTP_DATE = 64;    // Sun, 06 Nov 1994 08:49:37 GMT

// The buffer size of ToString.
inline constexpr size_t NLX_TIME_TEXT_CAPACITY = 256;

// Civil-date arithmetic (proleptic Gregorian), without loops.
bool NLX_IsLeapYear(int32_t year);
// Days since 1970-01-01 of a date; the day may lie outside the month.
int64_t NLX_DaysFromCivil(int64_t year, int32_t month, int64_t day);
void NLX_CivilFromDays(int64_t days, int32_t& year, int32_t& month, int32_t& day);
// Sakamoto's rule, 0 = Sunday. A month outside 1..12 gives -1 and 200.
NLX_Status NLX_DayOfWeek(int32_t year, int32_t month, int32_t day, int32_t& weekday);

// "Sun" .. "Sat", "Sunday" .. "Saturday", "Jan" .. "Dec"; "???" out of range.
const wchar_t* NLX_WeekdayShortName(int32_t weekday);
const wchar_t* NLX_WeekdayFullName(int32_t weekday);
const wchar_t* NLX_MonthShortName(int32_t month);

// The hour on a 12-hour clock: 12 for 0, the hour for 1 to 12, hour - 12
// for 13 to 23.
int32_t NLX_Hour12(int32_t hour);

struct NLX_Duration;

// A broken-down date and time without a zone; -1 in every field means unset.
struct NLX_Timestamp {
    int32_t year = -1;
    int32_t month = -1;      // 1-12
    int32_t day = -1;        // 1-31
    int32_t dayOfWeek = -1;  // 0 = Sunday
    int32_t hour = -1;
    int32_t minute = -1;
    int32_t second = -1;
    int32_t millisecond = -1;

    void Invalidate();
    void InvalidateDate();
    void InvalidateTime();
    void ClearMilliseconds() { millisecond = 0; }
    NLX_Status Assign(const NLX_Timestamp& other);
    NLX_Status CopyTo(NLX_Timestamp& other) const;

    void SetToCurrentUtc();
    void SetToCurrentLocal();
    NLX_Status SetDate(int32_t y, int32_t m, int32_t d);
    NLX_Status SetTimeOfDay(int32_t h, int32_t min, int32_t s, int32_t ms);
    NLX_Status SetDateTime(int32_t y, int32_t m, int32_t d, int32_t h, int32_t min, int32_t s);
    // The transition-day rule of time zones: week 1..4 counts from the first,
    // week 5 is the last such weekday of the month.
    NLX_Status SetToWeekdayOfMonth(int32_t y, int32_t m, int32_t week, int32_t weekday);
    // The POSIX day rules: n (0..365, February 29 counted) or Jn (1..365, never
    // naming February 29).
    NLX_Status SetFromDayOfYear(int32_t y, int32_t n, bool zeroBased);
    NLX_Status UpdateDayOfWeek();

    // Days in the month of this time stamp's year; 0 outside 1..12.
    int32_t DaysInMonth() const;
    // Years 1 to 9999 (what four-digit texts can carry), a month and its day.
    bool IsDateValid() const;
    bool IsMonthDayValid() const;
    bool IsTimeOfDayValid() const;
    bool IsValid() const { return IsDateValid() && IsTimeOfDayValid(); }

    bool operator==(const NLX_Timestamp& other) const;
    bool operator!=(const NLX_Timestamp& other) const { return !(*this == other); }
    bool IsBefore(const NLX_Timestamp& other) const;
    bool IsAfter(const NLX_Timestamp& other) const { return other.IsBefore(*this); }
    bool IsNotBefore(const NLX_Timestamp& other) const { return !IsBefore(other); }
    bool IsSameDate(const NLX_Timestamp& other) const;
    bool IsDateBefore(const NLX_Timestamp& other) const;
    bool IsDateAfter(const NLX_Timestamp& other) const { return other.IsDateBefore(*this); }
    bool IsMonthDayNotAfter(const NLX_Timestamp& other) const;
    bool IsMonthDayNotBefore(const NLX_Timestamp& other) const {
        return other.IsMonthDayNotAfter(*this);
    }
    bool IsSameTimeOfDay(const NLX_Timestamp& other) const;
    bool IsTimeOfDayBefore(const NLX_Timestamp& other) const;
    bool IsTimeOfDayAfter(const NLX_Timestamp& other) const {
        return other.IsTimeOfDayBefore(*this);
    }
    bool IsTimeOfDayNotBefore(const NLX_Timestamp& other) const {
        return !IsTimeOfDayBefore(other);
    }

    // Calendar arithmetic; the day of week is recomputed. 200 when the month
    // is outside 1..12.
    NLX_Status AddDays(int32_t n) { return AddDaysLong(n); }
    NLX_Status AddHours(int32_t n) { return AddHoursLong(n); }
    NLX_Status AddMinutes(int32_t n) { return AddMinutesLong(n); }
    NLX_Status AddSeconds(int64_t n);
    NLX_Status AddMilliseconds(int64_t n);
    // The XML Schema addition of a duration to a dateTime.
    NLX_Status AddDuration(const NLX_Duration& duration);
    // This minus other, in days and time of day.
    NLX_Status Subtract(const NLX_Timestamp& other, NLX_Duration& difference) const;

    const wchar_t* GetMonthName() const;
    const wchar_t* GetDayOfWeekName() const;
    int32_t GetHour12() const { return NLX_Hour12(hour); }

    // Text formats (9, 10, 13, 19, 37, 64) over wide or 8-bit characters;
    // the length is in characters and a zero character ends the text early.
    NLX_Status Parse(const wchar_t* text, size_t length, NLX_TextFormat format);
    NLX_Status Parse(const char* text, size_t length, NLX_TextFormat format);
    // Writes the text and its terminating zero; on failure the buffer is empty.
    NLX_Status Format(wchar_t* buffer, size_t capacity, NLX_TextFormat format) const;
    NLX_Status Format(char* buffer, size_t capacity, NLX_TextFormat format) const;
    // Binary formats (4, 8).
    NLX_Status Parse(const uint8_t* bytes, size_t length, NLX_TextFormat format);
    NLX_Status Format(uint8_t* buffer, size_t capacity, NLX_TextFormat format) const;

    NLX_Status FromString(const std::wstring& text, NLX_TextFormat format);
    // The string is left as it was on failure.
    NLX_Status ToString(std::wstring& text, NLX_TextFormat format) const;

    // Logs "Quillarbor - UTC time set: ..." with the time in format 19.
    void LogUtcTimeSet() const;

  private:
    NLX_Status AddDaysLong(int64_t n);
    NLX_Status AddHoursLong(int64_t n);
    NLX_Status AddMinutesLong(int64_t n);
};

// A signed span in calendar units: the fields hold magnitudes, the sign
// applies to all of them.
struct NLX_Duration {
    int32_t sign = 0;  // 1 or -1; 0 when cleared
    int32_t years = 0;
    int32_t months = 0;
    int32_t days = 0;
    int32_t hours = 0;
    int32_t minutes = 0;
    int32_t seconds = 0;
    int32_t milliseconds = 0;

    void Clear() { *this = NLX_Duration{}; }
    bool IsZero() const;
    void SetTime(int32_t h, int32_t min, int32_t s, int32_t ms, int32_t sgn);
    // A year counts 365 days, a month 30; saturates at the 64-bit limits.
    int64_t ToMilliseconds() const;
    int64_t ToSeconds() const { return ToMilliseconds() / 1000; }
    bool IsNotPositive() const { return ToMilliseconds() <= 0; }
    // Rounds to whole milliseconds and splits into days and time of day.
    void FromMicroseconds(uint64_t microseconds);
    // The partial order of XML Schema durations (four reference dates).
    bool IsLess(const NLX_Duration& other, bool orEqual) const;
    bool IsNotLess(const NLX_Duration& other) const { return !IsLess(other, false); }

    // Text formats 23 (read and write) and 25 (write only).
    NLX_Status Parse(const wchar_t* text, size_t length, NLX_TextFormat format);
    NLX_Status Parse(const char* text, size_t length, NLX_TextFormat format);
    NLX_Status Format(wchar_t* buffer, size_t capacity, NLX_TextFormat format) const;
    NLX_Status Format(char* buffer, size_t capacity, NLX_TextFormat format) const;
    // Binary format 8: the big-endian signed millisecond total.
    NLX_Status Parse(const uint8_t* bytes, size_t length, NLX_TextFormat format);
    NLX_Status Format(uint8_t* buffer, size_t capacity, NLX_TextFormat format) const;

    NLX_Status FromString(const std::wstring& text, NLX_TextFormat format);
    NLX_Status ToString(std::wstring& text, NLX_TextFormat format) const;
};

// Units of a stored time span.
inline constexpr int32_t NLX_TIMESPAN_NONE = -1;
inline constexpr int32_t NLX_TIMESPAN_HOURS = 3;
inline constexpr int32_t NLX_TIMESPAN_MINUTES = 4;
inline constexpr int32_t NLX_TIMESPAN_SECONDS = 5;

// One row of a name table of enumerated values; a null name ends the table.
struct NLX_EnumName {
    const wchar_t* name;
    int32_t value;
};

// "hours", "minutes", "seconds", ended by a row of value -1.
extern const NLX_EnumName NLX_TimespanUnitNames[];

// A count of hours, minutes or seconds as configuration files store it.
class NLX_TimespanUnitValue {
  public:
    virtual ~NLX_TimespanUnitValue() = default;

    // 3, 4, 5 or -1.
    NLX_Status SetUnits(int32_t units);
    // Never 0.
    NLX_Status SetValue(uint32_t value);
    NLX_Status Set(int32_t units, uint32_t value);
    void Clear();
    void Assign(const NLX_TimespanUnitValue& other);
    NLX_Status ToDuration(NLX_Duration& duration) const;
    // Appends "5 minutes".
    void ToString(std::wstring& text) const;

    int32_t GetUnits() const { return m_units; }
    uint32_t GetValue() const { return m_value; }

  private:
    int32_t m_units = NLX_TIMESPAN_NONE;
    uint32_t m_value = 0;
};

// A millisecond stopwatch on the framework tick counter.
class NLX_TickTimer {
  public:
    NLX_TickTimer() { Restart(); }

    uint32_t Restart();
    // Milliseconds since the start, wrapping with the tick counter.
    uint32_t ElapsedMs() const;
    void Clear() { m_start = 0; }
    void Assign(const NLX_TickTimer& other) { m_start = other.m_start; }
    // Difference of the two start ticks.
    int32_t Compare(const NLX_TickTimer& other) const {
        return static_cast<int32_t>(m_start - other.m_start);
    }
    uint32_t GetStart() const { return m_start; }

  private:
    uint32_t m_start = 0;
};

// Blocks the calling thread; under a test clock until the clock has moved on.
void NLX_Sleep(uint32_t milliseconds);

// The current UTC time in format 4.
NLX_Status NLX_GetUtcTime32(uint8_t (&buffer)[4]);
// Takes a time written by a peer in format 4: checks and logs it. The
// computer's clock is not changed.
NLX_Status NLX_SetUtcTime32(const uint8_t (&buffer)[4]);
// Formats the time stamp in format 19; returns the status of the formatting.
NLX_Status NLX_CheckTimestampText(const NLX_Timestamp& timestamp);
