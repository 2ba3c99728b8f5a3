#pragma once
// Small filters that each answer one question about a moment (inside a time
// window, inside part of the year, on an admitted weekday, due on a repeat
// grid, after an outside event) and that combine in AND sets into a tree.
// A caller asks the root Matches with the local time; when it acts on a
// match it reports the moment with SetLastMatch, which sets forward to all
// their children. Each filter remembers its last match: the repeat filter
// computes its next due moment from it, the time-of-day filter matches once
// a day through it.

#include <cstdint>
#include <deque>
#include <memory>

#include "core/Lock.h"
#include "core/Status.h"
#include "core/Timestamp.h"

class NLX_TimeFilterBase {
  public:
    NLX_TimeFilterBase() = default;
    NLX_TimeFilterBase(const NLX_TimeFilterBase&) = default;
    NLX_TimeFilterBase& operator=(const NLX_TimeFilterBase&) = default;
    virtual ~NLX_TimeFilterBase() = default;

    // A deep copy; null when memory runs out.
    virtual NLX_TimeFilterBase* Clone() const = 0;
    // True once the filter has been given its parameters.
    virtual bool IsConfigured() const = 0;
    virtual bool Matches(const NLX_Timestamp& time) = 0;
    virtual NLX_Status SetLastMatch(const NLX_Timestamp& time);
    virtual void ClearLastMatch();

    const NLX_Timestamp& GetLastMatch() const { return m_lastMatch; }

  protected:
    NLX_Timestamp m_lastMatch;
};

// Kinds of an interval filter.
inline constexpr int32_t NLX_TIME_INTERVAL_NONE = 0;
inline constexpr int32_t NLX_TIME_INTERVAL_TIME_RANGE = 1;
inline constexpr int32_t NLX_TIME_INTERVAL_TIME_RANGE_MIDNIGHT = 2;
inline constexpr int32_t NLX_TIME_INTERVAL_DATE_RANGE = 3;
inline constexpr int32_t NLX_TIME_INTERVAL_DATE_RANGE_YEAR_END = 4;
inline constexpr int32_t NLX_TIME_INTERVAL_TIME_OF_DAY = 5;

// A window of the day [start, end), a part of the year [start, end] by month
// and day, or one second of the day matched once per calendar day.
class NLX_TimeFilterInterval : public NLX_TimeFilterBase {
  public:
    NLX_TimeFilterBase* Clone() const override;
    bool IsConfigured() const override { return m_kind != NLX_TIME_INTERVAL_NONE; }
    bool Matches(const NLX_Timestamp& time) override;

    // Equal times give the range through midnight, which holds every moment.
    NLX_Status SetTimeRange(const NLX_Timestamp& start, const NLX_Timestamp& end);
    // Equal dates give the range through the year end: the whole year.
    NLX_Status SetDateRange(const NLX_Timestamp& start, const NLX_Timestamp& end);
    NLX_Status SetTimeOfDay(const NLX_Timestamp& time);

    int32_t GetKind() const { return m_kind; }
    const NLX_Timestamp& GetStart() const { return m_start; }
    const NLX_Timestamp& GetEnd() const { return m_end; }

  private:
    int32_t m_kind = NLX_TIME_INTERVAL_NONE;
    NLX_Timestamp m_start;
    NLX_Timestamp m_end;
};

// Due on a grid of one period: matches from the next due moment on; a match
// moves the next due moment to the grid point after it.
class NLX_TimeFilterDelta : public NLX_TimeFilterBase {
  public:
    NLX_TimeFilterBase* Clone() const override;
    bool IsConfigured() const override { return m_period.ToMilliseconds() > 0; }
    bool Matches(const NLX_Timestamp& time) override;
    NLX_Status SetLastMatch(const NLX_Timestamp& time) override;
    void ClearLastMatch() override;

    void SetPeriod(const NLX_Duration& period) { m_period = period; }
    // Places the grid start + k * period around now: next due becomes the
    // first grid point after now (now itself when the start is exactly now),
    // the last match the grid point before it.
    NLX_Status AlignToStart(const NLX_Timestamp& start, const NLX_Timestamp& now);

    const NLX_Timestamp& GetNextDue() const { return m_nextDue; }
    const NLX_Duration& GetPeriod() const { return m_period; }

  private:
    NLX_Timestamp m_nextDue;
    NLX_Duration m_period;
};

// An outside event (idle state, preset reached, analytics event) reported by
// another thread: matches once fired, optionally only after a delay.
class NLX_TimeFilterExtTrigger : public NLX_TimeFilterBase {
  public:
    NLX_TimeFilterExtTrigger() = default;
    NLX_TimeFilterExtTrigger(const NLX_TimeFilterExtTrigger& other);
    NLX_TimeFilterExtTrigger& operator=(const NLX_TimeFilterExtTrigger&) = delete;

    NLX_TimeFilterBase* Clone() const override;
    bool IsConfigured() const override;
    bool Matches(const NLX_Timestamp& time) override;
    // Kind 0 re-arms to the initial flag; the fire time is forgotten.
    NLX_Status SetLastMatch(const NLX_Timestamp& time) override;

    void Configure(int32_t kind, bool initialFired, const NLX_Duration& delay);
    // What the reporter of the event calls.
    void SetFired(bool fired, const NLX_Timestamp& fireTime);
    bool IsFired() const;

  private:
    mutable NLX_Lock m_lock;
    int32_t m_kind = -1;
    bool m_initialFired = false;
    bool m_fired = false;
    NLX_Timestamp m_fireTime;
    NLX_Duration m_delay;
};

// Admits the days of a mask, bit d for day of week d (0 Sunday); no bits
// admit every day.
class NLX_TimeFilterDayOfWeek : public NLX_TimeFilterBase {
  public:
    NLX_TimeFilterBase* Clone() const override;
    bool IsConfigured() const override { return m_days != 0; }
    bool Matches(const NLX_Timestamp& time) override;

    void SetDays(uint32_t days) { m_days = days; }
    uint32_t GetDays() const { return m_days; }

  private:
    uint32_t m_days = 0;
};

// A set owns its children, in insertion order.
class NLX_TimeFilterBaseSet : public NLX_TimeFilterBase {
  public:
    using Children = std::deque<std::unique_ptr<NLX_TimeFilterBase>>;

    NLX_TimeFilterBaseSet() = default;
    NLX_TimeFilterBaseSet(const NLX_TimeFilterBaseSet&) = delete;
    NLX_TimeFilterBaseSet& operator=(const NLX_TimeFilterBaseSet&) = delete;

    bool IsConfigured() const override { return !m_children.empty(); }
    // Every child is told; the first failure stops and is returned.
    NLX_Status SetLastMatch(const NLX_Timestamp& time) override;
    void ClearLastMatch() override;

    void AddChild(std::unique_ptr<NLX_TimeFilterBase> filter);
    const Children& GetChildren() const { return m_children; }

  protected:
    Children m_children;
};

// Creates configured leaf filters and appends them; each creator stores the
// new filter in 'out' when given one. A refused parameter adds nothing.
class NLX_TimeFilterFactoryBase : public NLX_TimeFilterBaseSet {
  public:
    NLX_Status AddTimeRange(const NLX_Timestamp& start, const NLX_Timestamp& end,
                            NLX_TimeFilterInterval** out = nullptr);
    NLX_Status AddDateRange(const NLX_Timestamp& start, const NLX_Timestamp& end,
                            NLX_TimeFilterInterval** out = nullptr);
    NLX_Status AddTimeOfDay(const NLX_Timestamp& time, NLX_TimeFilterInterval** out = nullptr);
    // 200 for a period of zero or less.
    NLX_Status AddDelta(const NLX_Duration& period, NLX_TimeFilterDelta** out = nullptr);
    NLX_Status AddDayOfWeek(uint32_t days, NLX_TimeFilterDayOfWeek** out = nullptr);
    NLX_Status AddExtTrigger(int32_t kind, bool initialFired,
                             NLX_TimeFilterExtTrigger** out = nullptr);
    NLX_Status AddExtTriggerWithDelay(int32_t kind, bool initialFired, const NLX_Duration& delay,
                                      NLX_TimeFilterExtTrigger** out = nullptr);
};

// Matches when it has children and every child matches.
class NLX_TimeFilterAnd : public NLX_TimeFilterFactoryBase {
  public:
    NLX_TimeFilterAnd() = default;
    NLX_TimeFilterAnd(const NLX_TimeFilterAnd& other);
    // Copies the last match and clones of the other's children; a clone that
    // fails ends the copy with those made so far.
    NLX_TimeFilterAnd& operator=(const NLX_TimeFilterAnd& other);

    NLX_TimeFilterBase* Clone() const override;
    bool Matches(const NLX_Timestamp& time) override;
};
