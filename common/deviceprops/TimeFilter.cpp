#include "deviceprops/TimeFilter.h"

#include <new>
#include <utility>

#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

// The time of day of 'time' on the date of 'date'.
NLX_Timestamp OnDateOf(const NLX_Timestamp& date, const NLX_Timestamp& time) {
    NLX_Timestamp result = date;
    result.hour = time.hour;
    result.minute = time.minute;
    result.second = time.second;
    result.millisecond = time.millisecond;
    return result;
}

NLX_Duration Negated(NLX_Duration duration) {
    duration.sign = -duration.sign;
    return duration;
}

std::wstring DateTimeText(const NLX_Timestamp& time) {
    std::wstring text;
    time.ToString(text, NLX_FORMAT_DATE_TIME);
    return text;
}

// Creates a filter, lets 'configure' set it, and hands it to the set.
template <class F, class Configure>
NLX_Status AddConfigured(NLX_TimeFilterBaseSet& set, F** out, Configure configure) {
    std::unique_ptr<F> filter(new (std::nothrow) F());
    if (!filter)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_Status status = configure(*filter);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (out != nullptr)
        *out = filter.get();
    set.AddChild(std::move(filter));
    return NLX_STATUS_OK;
}

}  // namespace

// ---- base

NLX_Status NLX_TimeFilterBase::SetLastMatch(const NLX_Timestamp& time) {
    m_lastMatch = time;
    return NLX_STATUS_OK;
}

void NLX_TimeFilterBase::ClearLastMatch() {
    m_lastMatch.Invalidate();
}

// ---- interval

NLX_TimeFilterBase* NLX_TimeFilterInterval::Clone() const {
    return new (std::nothrow) NLX_TimeFilterInterval(*this);
}

bool NLX_TimeFilterInterval::Matches(const NLX_Timestamp& t) {
    switch (m_kind) {
        case NLX_TIME_INTERVAL_TIME_RANGE:
            return t.IsTimeOfDayNotBefore(m_start) && t.IsTimeOfDayBefore(m_end);
        case NLX_TIME_INTERVAL_TIME_RANGE_MIDNIGHT:
            return t.IsTimeOfDayNotBefore(m_start) || t.IsTimeOfDayBefore(m_end);
        case NLX_TIME_INTERVAL_DATE_RANGE:
            return t.IsMonthDayNotBefore(m_start) && t.IsMonthDayNotAfter(m_end);
        case NLX_TIME_INTERVAL_DATE_RANGE_YEAR_END:
            return t.IsMonthDayNotBefore(m_start) || t.IsMonthDayNotAfter(m_end);
        case NLX_TIME_INTERVAL_TIME_OF_DAY: {
            NLX_Timestamp second = t;
            second.ClearMilliseconds();
            // at most once per calendar day, when every match is reported
            return second.IsSameTimeOfDay(m_start) && t.day != m_lastMatch.day;
        }
        default:
            return false;
    }
}

NLX_Status NLX_TimeFilterInterval::SetTimeRange(const NLX_Timestamp& start,
                                                const NLX_Timestamp& end) {
    if (!start.IsTimeOfDayValid() || !end.IsTimeOfDayValid())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_kind = start.IsTimeOfDayBefore(end) ? NLX_TIME_INTERVAL_TIME_RANGE
                                          : NLX_TIME_INTERVAL_TIME_RANGE_MIDNIGHT;
    m_start = start;
    m_end = end;
    return NLX_STATUS_OK;
}

NLX_Status NLX_TimeFilterInterval::SetDateRange(const NLX_Timestamp& start,
                                                const NLX_Timestamp& end) {
    if (!start.IsDateValid() || !end.IsDateValid())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_kind = start.IsDateBefore(end) ? NLX_TIME_INTERVAL_DATE_RANGE
                                     : NLX_TIME_INTERVAL_DATE_RANGE_YEAR_END;
    m_start = start;
    m_end = end;
    return NLX_STATUS_OK;
}

NLX_Status NLX_TimeFilterInterval::SetTimeOfDay(const NLX_Timestamp& time) {
    if (!time.IsTimeOfDayValid())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_kind = NLX_TIME_INTERVAL_TIME_OF_DAY;
    m_start = time;
    m_start.ClearMilliseconds();
    m_end.Invalidate();
    return NLX_STATUS_OK;
}

// ---- delta

NLX_TimeFilterBase* NLX_TimeFilterDelta::Clone() const {
    return new (std::nothrow) NLX_TimeFilterDelta(*this);
}

bool NLX_TimeFilterDelta::Matches(const NLX_Timestamp& time) {
    return !m_nextDue.IsValid() || time.IsNotBefore(m_nextDue);
}

NLX_Status NLX_TimeFilterDelta::SetLastMatch(const NLX_Timestamp& time) {
    if (m_period.IsNotPositive())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (m_nextDue.IsValid()) {
        NLX_Duration elapsed;
        NLX_Status status = time.Subtract(m_nextDue, elapsed);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const int64_t period = m_period.ToMilliseconds();
        // The first grid point strictly after a match at or after the due
        // moment; an earlier match within a period leaves it.
        const int64_t steps = (period + elapsed.ToMilliseconds()) / period;
        NLX_Timestamp next = m_nextDue;
        status = next.AddMilliseconds(steps * period);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        m_nextDue = next;
    } else {
        NLX_Timestamp next = time;
        NLX_Status status = next.AddDuration(m_period);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        m_nextDue = next;
    }
    m_lastMatch = time;
    return NLX_STATUS_OK;
}

void NLX_TimeFilterDelta::ClearLastMatch() {
    m_lastMatch.Invalidate();
    m_nextDue.Invalidate();
}

NLX_Status NLX_TimeFilterDelta::AlignToStart(const NLX_Timestamp& start, const NLX_Timestamp& now) {
    if (!start.IsTimeOfDayValid() || !now.IsValid())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (m_period.IsZero())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const NLX_Duration back = Negated(m_period);
    NLX_Timestamp a = OnDateOf(now, start);
    NLX_Timestamp b = a;
    NLX_Status status = NLX_STATUS_OK;
    if (a.IsTimeOfDayAfter(now)) {
        // Step back to the earliest grid point of today that is after now.
        while (status == NLX_STATUS_OK && b.IsTimeOfDayAfter(now) && b.IsSameDate(now)) {
            a = b;
            status = b.AddDuration(back);
        }
    } else if (a.IsTimeOfDayBefore(now)) {
        // Step on to the first grid point at or after now.
        while (status == NLX_STATUS_OK && b.IsTimeOfDayBefore(now) && b.IsSameDate(now)) {
            a = b;
            status = b.AddDuration(m_period);
        }
        std::swap(a, b);
    } else {
        status = b.AddDuration(back);
    }
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (b.IsNotBefore(a)) {
        NLX_LOG(NLX_LOG_ERROR,
                L"TimeFilter - Invalid aligned last match time. Now %S; start %S; adjacent %S",
                DateTimeText(now), DateTimeText(a), DateTimeText(b));
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    m_lastMatch = b;
    m_nextDue = a;
    return NLX_STATUS_OK;
}

// ---- external trigger

NLX_TimeFilterExtTrigger::NLX_TimeFilterExtTrigger(const NLX_TimeFilterExtTrigger& other)
    : NLX_TimeFilterBase(other) {
    NLX_LockObject hold(other.m_lock);
    m_kind = other.m_kind;
    m_initialFired = other.m_initialFired;
    m_fired = other.m_fired;
    m_fireTime = other.m_fireTime;
    m_delay = other.m_delay;
}

NLX_TimeFilterBase* NLX_TimeFilterExtTrigger::Clone() const {
    return new (std::nothrow) NLX_TimeFilterExtTrigger(*this);
}

bool NLX_TimeFilterExtTrigger::IsConfigured() const {
    NLX_LockObject hold(m_lock);
    return m_kind != -1;
}

bool NLX_TimeFilterExtTrigger::Matches(const NLX_Timestamp& time) {
    NLX_LockObject hold(m_lock);
    if (!m_fired)
        return false;
    if (m_delay.IsZero())
        return true;
    if (!m_fireTime.IsValid() || !time.IsValid())
        return false;
    NLX_Duration since;
    if (time.Subtract(m_fireTime, since) != NLX_STATUS_OK)
        return false;
    return !since.IsLess(m_delay, false);
}

NLX_Status NLX_TimeFilterExtTrigger::SetLastMatch(const NLX_Timestamp& time) {
    m_lastMatch = time;
    NLX_LockObject hold(m_lock);
    if (m_kind == 0)
        m_fired = m_initialFired;
    m_fireTime.Invalidate();
    return NLX_STATUS_OK;
}

void NLX_TimeFilterExtTrigger::Configure(int32_t kind, bool initialFired,
                                         const NLX_Duration& delay) {
    NLX_LockObject hold(m_lock);
    m_kind = kind;
    m_initialFired = initialFired;
    m_fired = initialFired;
    m_delay = delay;
}

void NLX_TimeFilterExtTrigger::SetFired(bool fired, const NLX_Timestamp& fireTime) {
    NLX_LockObject hold(m_lock);
    m_fired = fired;
    m_fireTime = fireTime;
}

bool NLX_TimeFilterExtTrigger::IsFired() const {
    NLX_LockObject hold(m_lock);
    return m_fired;
}

// ---- day of week

NLX_TimeFilterBase* NLX_TimeFilterDayOfWeek::Clone() const {
    auto* copy = new (std::nothrow) NLX_TimeFilterDayOfWeek();
    if (copy != nullptr)
        copy->m_days = m_days;
    return copy;
}

bool NLX_TimeFilterDayOfWeek::Matches(const NLX_Timestamp& time) {
    if (m_days == 0)
        return true;
    return time.dayOfWeek >= 0 && time.dayOfWeek <= 6 && (m_days & (1u << time.dayOfWeek)) != 0;
}

// ---- sets

NLX_Status NLX_TimeFilterBaseSet::SetLastMatch(const NLX_Timestamp& time) {
    m_lastMatch = time;
    for (auto& child : m_children) {
        NLX_Status status = child->SetLastMatch(time);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

void NLX_TimeFilterBaseSet::ClearLastMatch() {
    m_lastMatch.Invalidate();
    for (auto& child : m_children) child->ClearLastMatch();
}

void NLX_TimeFilterBaseSet::AddChild(std::unique_ptr<NLX_TimeFilterBase> filter) {
    if (filter)
        m_children.push_back(std::move(filter));
}

NLX_Status NLX_TimeFilterFactoryBase::AddTimeRange(const NLX_Timestamp& start,
                                                   const NLX_Timestamp& end,
                                                   NLX_TimeFilterInterval** out) {
    return AddConfigured(*this, out,
                         [&](NLX_TimeFilterInterval& f) { return f.SetTimeRange(start, end); });
}

NLX_Status NLX_TimeFilterFactoryBase::AddDateRange(const NLX_Timestamp& start,
                                                   const NLX_Timestamp& end,
                                                   NLX_TimeFilterInterval** out) {
    return AddConfigured(*this, out,
                         [&](NLX_TimeFilterInterval& f) { return f.SetDateRange(start, end); });
}

NLX_Status NLX_TimeFilterFactoryBase::AddTimeOfDay(const NLX_Timestamp& time,
                                                   NLX_TimeFilterInterval** out) {
    return AddConfigured(*this, out,
                         [&](NLX_TimeFilterInterval& f) { return f.SetTimeOfDay(time); });
}

NLX_Status NLX_TimeFilterFactoryBase::AddDelta(const NLX_Duration& period,
                                               NLX_TimeFilterDelta** out) {
    if (period.IsNotPositive())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    return AddConfigured(*this, out, [&](NLX_TimeFilterDelta& f) {
        f.SetPeriod(period);
        return NLX_STATUS_OK;
    });
}

NLX_Status NLX_TimeFilterFactoryBase::AddDayOfWeek(uint32_t days, NLX_TimeFilterDayOfWeek** out) {
    return AddConfigured(*this, out, [&](NLX_TimeFilterDayOfWeek& f) {
        f.SetDays(days);
        return NLX_STATUS_OK;
    });
}

NLX_Status NLX_TimeFilterFactoryBase::AddExtTrigger(int32_t kind, bool initialFired,
                                                    NLX_TimeFilterExtTrigger** out) {
    return AddExtTriggerWithDelay(kind, initialFired, NLX_Duration{}, out);
}

NLX_Status NLX_TimeFilterFactoryBase::AddExtTriggerWithDelay(int32_t kind, bool initialFired,
                                                             const NLX_Duration& delay,
                                                             NLX_TimeFilterExtTrigger** out) {
    return AddConfigured(*this, out, [&](NLX_TimeFilterExtTrigger& f) {
        f.Configure(kind, initialFired, delay);
        return NLX_STATUS_OK;
    });
}

NLX_TimeFilterAnd::NLX_TimeFilterAnd(const NLX_TimeFilterAnd& other) : NLX_TimeFilterFactoryBase() {
    *this = other;
}

NLX_TimeFilterAnd& NLX_TimeFilterAnd::operator=(const NLX_TimeFilterAnd& other) {
    if (&other == this)
        return *this;
    m_lastMatch = other.m_lastMatch;
    m_children.clear();
    for (const auto& child : other.m_children) {
        std::unique_ptr<NLX_TimeFilterBase> copy(child->Clone());
        if (!copy) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            break;
        }
        m_children.push_back(std::move(copy));
    }
    return *this;
}

NLX_TimeFilterBase* NLX_TimeFilterAnd::Clone() const {
    return new (std::nothrow) NLX_TimeFilterAnd(*this);
}

bool NLX_TimeFilterAnd::Matches(const NLX_Timestamp& time) {
    if (m_children.empty())
        return false;
    for (auto& child : m_children) {
        if (!child->Matches(time))
            return false;
    }
    return true;
}
