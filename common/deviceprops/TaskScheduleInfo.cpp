/*
 * Moves a task's schedule and its idle condition between XML and memory, describes both in words,
 * and turns a schedule into time filters. Each value class reads its own element, and the schedule
 * hands its recurrence and date-interval elements on to the classes that hold them. Times are kept
 * without a date and dates without a time of day, so a field's validity shows whether it was
 * given. The schedule must have a daily or weekly type before BuildTimeFilter accepts it, because
 * clearing leaves it with none. Steps that can fail pass a status along, and the first failure
 * ends the work.
 */
#include "deviceprops/TaskScheduleInfo.h"

#include <limits>
#include <memory>
#include <new>
#include <sstream>

#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/ValueXml.h"
#include "xml/TimespanXml.h"
#include "xml/TokenTables.h"

namespace {

// The index is the day's bit number in the days mask, Sunday being bit 0, and the words are also
// the XML text. Reordering the table would change the meaning of stored masks, and changing a word
// would make existing files lose that day.
const wchar_t* const kDayNames[7] = {L"sunday",   L"monday", L"tuesday", L"wednesday",
                                     L"thursday", L"friday", L"saturday"};

// Monthly has a name here so that a file holding it can be read and described, although SetType
// and BuildTimeFilter refuse it. The null name ends the table.
const NLX_EnumName kRecurrenceTypes[] = {
    {L"daily", NLX_RECURRENCE_DAILY},
    {L"weekly", NLX_RECURRENCE_WEEKLY},
    {L"monthly", NLX_RECURRENCE_MONTHLY},
    {nullptr, NLX_RECURRENCE_NONE},
};

const NLX_TokenEntry kIdleStates[] = {
    {L"idle", NLX_IDLE_STATE_IDLE, nullptr},
    {L"notidle", NLX_IDLE_STATE_NOT_IDLE, nullptr},
    {nullptr, -1, nullptr},
};

// These numbers are compared with the ids of the tokens read and passed to the token classes when
// writing, so they have to agree with the token tables.
enum ScheduleElement : int32_t { kSchedule = 0, kRecurrence, kStart, kEnd, kRepeat, kInterval };
enum RecurrenceElement : int32_t { kRecurrenceType = 1, kDayOfWeek = 2 };
enum IntervalElement : int32_t { kEnabled = 1, kIntervalStart = 2, kIntervalEnd = 3 };
enum IdleElement : int32_t {
    kStopNonIdle = 1,
    kStartIdle,
    kStopIf,
    kStopState,
    kStartIf,
    kStartDelay
};

// The month and day on the year 2000; unset when they are no date of it.
NLX_Timestamp InYear2000(const NLX_Timestamp& date) {
    // A leap year is needed so that 29 February survives the move: 29 February 2016 becomes 29
    // February 2000, while 30 February ends up unset.
    NLX_Timestamp result;
    result.year = 2000;
    result.month = date.month;
    result.day = date.day;
    if (!result.IsMonthDayValid() || result.SetDate(2000, date.month, date.day) != NLX_STATUS_OK)
        result.Invalidate();
    return result;
}

// The status of SetDate is dropped, so pass only dates known to exist, as the two default dates
// are.
NLX_Timestamp MakeDate(int32_t year, int32_t month, int32_t day) {
    NLX_Timestamp date;
    date.SetDate(year, month, day);
    return date;
}

// A time element's text as a time of day.
NLX_Status ReadTimeOfDay(NLX_XmlReader& reader, NLX_Token& child, NLX_Timestamp& time) {
    // Parsing goes into a local value, so a text that cannot be read leaves the caller's time as
    // it was.
    NLX_Timestamp value;
    NLX_Status status = child.GetTextTimestamp(value, NLX_TOKEN_TIME_TIME);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Only the time of day may count later, so any date part is dropped before the value is
    // stored.
    value.InvalidateDate();
    time = value;
    return NLX_TRACED(child.ReadEndElement(reader));
}

NLX_Status ReadDate(NLX_XmlReader& reader, NLX_Token& child, NLX_Timestamp& date) {
    NLX_Timestamp value;
    NLX_Status status = child.GetTextTimestamp(value, NLX_TOKEN_TIME_DATE);
    // A text can be parsed and still yield no complete date; that is turned into an error here,
    // before the caller's date is touched.
    if (status == NLX_STATUS_OK && !value.IsDateValid())
        status = NLX_STATUS_INVALID_PARAMETER;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    value.InvalidateTime();
    date = value;
    return NLX_TRACED(child.ReadEndElement(reader));
}

// A date of the year as written: eight digits with the stored year, or the
// year 2000 for a date that carries none.
NLX_Status WriteDate(NLX_Token& token, int32_t id, const NLX_Timestamp& date) {
    // A setter may have stored a month and day without a usable year, which is why the date can
    // need completing before it is written.
    NLX_Timestamp written = date.IsDateValid() ? date : InYear2000(date);
    return NLX_WriteValueElement(token.SetElementTimestamp(id, written, NLX_TOKEN_TIME_DATE));
}

std::wstring TimeText(const NLX_Timestamp& time) {
    std::wstring text;
    time.ToString(text, NLX_FORMAT_TIME);
    return text;
}

}  // namespace

// ---- days of the week

void NLX_DayOfWeekInfo::ReadText(const std::wstring& text) {
    // The text replaces the old mask. Words are split at white space and compared exactly, case
    // included; an unknown word is logged and skipped without failing the read, and a repeated day
    // sets the same bit again. For example, "friday monday" sets bits 5 and 1, giving 0x22.
    days = 0;
    std::wistringstream items(text);
    std::wstring item;
    while (items >> item) {
        bool known = false;
        for (uint32_t d = 0; d < 7; ++d) {
            if (item == kDayNames[d]) {
                days |= 1u << d;
                known = true;
            }
        }
        if (!known)
            NLX_LOG(NLX_LOG_ERROR, L"Schedule - Ignoring invalid day of week '%S'", item);
    }
}

// Days come out from Sunday to Saturday whatever order they were read in, so 0x22 gives "monday
// friday". Bits above 6 are ignored, and an empty mask gives an empty text.
std::wstring NLX_DayOfWeekInfo::ToText() const {
    std::wstring text;
    for (uint32_t d = 0; d < 7; ++d) {
        if ((days & (1u << d)) == 0)
            continue;
        if (!text.empty())
            text += L' ';
        text += kDayNames[d];
    }
    return text;
}

// ---- recurrence

NLX_Status NLX_TaskRecurrenceInfo::SetType(int32_t type) {
    // Only the types that BuildTimeFilter can handle are taken. A refused type leaves the old one
    // in place, and the days mask is not touched either way.
    if (type != NLX_RECURRENCE_DAILY && type != NLX_RECURRENCE_WEEKLY) {
        NLX_LOG(NLX_LOG_ERROR, L"Schedule - Unsupported Recurrence type %d", type);
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    m_type = type;
    return NLX_STATUS_OK;
}

void NLX_TaskRecurrenceInfo::Clear() {
    m_type = NLX_RECURRENCE_NONE;
    m_days.days = 0;
}

// The days mask is not reset here: without a day-of-week element it keeps its old value. The
// schedule's Read clears the recurrence beforehand, and another caller reusing an object has to do
// the same.
NLX_Status NLX_TaskRecurrenceInfo::Read(NLX_XmlReader& reader, NLX_Token& start) {
    NLX_TokenTaskRecurrence token;
    bool found = false;
    int32_t type = NLX_RECURRENCE_NONE;
    start.GetAttributeEnum(token.GetNameById(kRecurrenceType), nullptr, type, kRecurrenceTypes,
                           &found);
    // no type, or one without a name, is daily
    m_type = found ? type : NLX_RECURRENCE_DAILY;
    return NLX_TRACED(NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        if (child.Id() != kDayOfWeek)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        m_days.ReadText(child.Text());
        return NLX_TRACED(child.ReadEndElement(reader));
    }));
}

NLX_Status NLX_TaskRecurrenceInfo::Write(NLX_XmlWriter& writer) const {
    NLX_TokenTaskRecurrence token;
    token.SetWriter(&writer);
    token.SetElement(NLX_TokenTaskRecurrenceId::recurrence);
    NLX_Status status = token.AddAttributeEnum(token.GetNameById(kRecurrenceType), nullptr, m_type,
                                               kRecurrenceTypes);
    if (status == NLX_STATUS_OK)
        status = token.WriteStartElement();
    // The day list is written for a daily recurrence too, then normally with an empty text, which
    // reads back as an empty mask.
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(token.SetElementString(kDayOfWeek, m_days.ToText()));
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return NLX_TRACED(status);
}

// ---- date interval

NLX_TaskDateIntervalInfo::NLX_TaskDateIntervalInfo() {
    // A new interval spans the whole year, 1 January to 31 December. Clear differs: it leaves both
    // dates unset.
    SetDefaultStart();
    SetDefaultEnd();
}

// Month and day are enough, and a year that comes with them is kept, unlike in Read, which moves
// dates to 2000. Code that uses the stored dates must therefore cope with other years and with
// none. A refused date leaves the old one.
NLX_Status NLX_TaskDateIntervalInfo::SetStart(const NLX_Timestamp& date) {
    if (!date.IsMonthDayValid())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_start = date;
    m_start.InvalidateTime();
    return NLX_STATUS_OK;
}

NLX_Status NLX_TaskDateIntervalInfo::SetEnd(const NLX_Timestamp& date) {
    if (!date.IsMonthDayValid())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_end = date;
    m_end.InvalidateTime();
    return NLX_STATUS_OK;
}

void NLX_TaskDateIntervalInfo::SetDefaultStart() {
    m_start = MakeDate(2000, 1, 1);
}

void NLX_TaskDateIntervalInfo::SetDefaultEnd() {
    m_end = MakeDate(2000, 12, 31);
}

void NLX_TaskDateIntervalInfo::Clear() {
    m_enabled = false;
    m_start.Invalidate();
    m_end.Invalidate();
}

NLX_Status NLX_TaskDateIntervalInfo::Read(NLX_XmlReader& reader, NLX_Token& start) {
    // Clearing first makes a date element that is absent from the file show up as an unset date
    // below, where it gets its default.
    Clear();
    NLX_TokenTaskDateInterval token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        switch (child.Id()) {
            case kEnabled:
                m_enabled = child.IsTextTrue();
                return NLX_TRACED(child.ReadEndElement(reader));
            case kIntervalStart:
                return NLX_TRACED(ReadDate(reader, child, m_start));
            case kIntervalEnd:
                return NLX_TRACED(ReadDate(reader, child, m_end));
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // only month and day count: every date is one of the leap year 2000
    m_start = InYear2000(m_start);
    m_end = InYear2000(m_end);
    // Each side is defaulted on its own. A file that gives only the start 10 March 2015 ends up
    // with 10 March to 31 December 2000.
    if (!m_start.IsMonthDayValid())
        SetDefaultStart();
    if (!m_end.IsMonthDayValid())
        SetDefaultEnd();
    return NLX_STATUS_OK;
}

NLX_Status NLX_TaskDateIntervalInfo::Write(NLX_XmlWriter& writer) const {
    NLX_TokenTaskDateInterval token;
    token.SetWriter(&writer);
    NLX_Status status =
        token.SetElement(NLX_TokenTaskDateIntervalId::dateinterval).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(token.SetElementBool(kEnabled, m_enabled));
    // An unset date is left out instead of being written as an error; reading the element back
    // then supplies the default for that side.
    if (status == NLX_STATUS_OK && m_start.IsMonthDayValid())
        status = WriteDate(token, kIntervalStart, m_start);
    if (status == NLX_STATUS_OK && m_end.IsMonthDayValid())
        status = WriteDate(token, kIntervalEnd, m_end);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return NLX_TRACED(status);
}

// ---- schedule

void NLX_TaskScheduleInfo::Clear() {
    // Afterwards the type is NLX_RECURRENCE_NONE, which BuildTimeFilter rejects, so a type must be
    // set or read before the schedule can be used.
    m_recurrence.Clear();
    m_start.Invalidate();
    m_end.Invalidate();
    m_repeat.Clear();
    m_dateInterval.Clear();
}

// Only the time of day is kept. A refused time leaves the previous one in place; the same holds
// for SetEndTime.
NLX_Status NLX_TaskScheduleInfo::SetStartTime(const NLX_Timestamp& time) {
    if (!time.IsTimeOfDayValid())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_start = time;
    m_start.InvalidateDate();
    return NLX_STATUS_OK;
}

NLX_Status NLX_TaskScheduleInfo::SetEndTime(const NLX_Timestamp& time) {
    if (!time.IsTimeOfDayValid())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_end = time;
    m_end.InvalidateDate();
    return NLX_STATUS_OK;
}

// The mask is emptied as well, so days from an earlier weekly setting are not written out with a
// daily schedule.
void NLX_TaskScheduleInfo::SetDaily() {
    m_recurrence.m_type = NLX_RECURRENCE_DAILY;
    m_recurrence.m_days.days = 0;
}

// The mask is taken unchecked, and an empty one is accepted; Describe then says that no days are
// specified.
void NLX_TaskScheduleInfo::SetWeekly(const NLX_DayOfWeekInfo& days) {
    m_recurrence.m_type = NLX_RECURRENCE_WEEKLY;
    m_recurrence.m_days.days = days.days;
}

NLX_Status NLX_TaskScheduleInfo::SetDateInterval(const NLX_TaskDateIntervalInfo& interval) {
    // A disabled interval may carry unset dates, since they are not used, but an enabled one needs
    // both. BuildTimeFilter tests this again, because Read and the interval's own methods do not
    // go through this check.
    if (interval.IsEnabled() &&
        (!interval.GetStart().IsMonthDayValid() || !interval.GetEnd().IsMonthDayValid()))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_dateInterval = interval;
    return NLX_STATUS_OK;
}

NLX_Status NLX_TaskScheduleInfo::Read(NLX_XmlReader& reader, NLX_Token& start) {
    // Elements that are absent stay cleared, so nothing of an earlier schedule shines through.
    // Values go straight into the members, so a read that fails part way leaves those already
    // read.
    Clear();
    NLX_TokenTaskSchedule token;
    return NLX_TRACED(NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        switch (child.Id()) {
            case kRecurrence:
                return NLX_TRACED(m_recurrence.Read(reader, child));
            case kStart:
                return NLX_TRACED(ReadTimeOfDay(reader, child, m_start));
            case kEnd:
                return NLX_TRACED(ReadTimeOfDay(reader, child, m_end));
            case kRepeat: {
                NLX_Status status = NLX_ReadTimespanUnitValue(m_repeat, child);
                if (status != NLX_STATUS_OK)
                    return NLX_FAIL(status);
                return NLX_TRACED(child.ReadEndElement(reader));
            }
            case kInterval:
                return NLX_TRACED(m_dateInterval.Read(reader, child));
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
    }));
}

NLX_Status NLX_TaskScheduleInfo::Write(NLX_XmlWriter& writer) const {
    NLX_TokenTaskSchedule token;
    token.SetWriter(&writer);
    // Unset times are left out, while recurrence, repeat and date interval are written whatever
    // they hold. Once a step fails, the status tests skip all later ones and its status is
    // returned.
    NLX_Status status = token.SetElement(kSchedule).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = m_recurrence.Write(writer);
    if (status == NLX_STATUS_OK && m_start.IsTimeOfDayValid())
        status =
            NLX_WriteValueElement(token.SetElementTimestamp(kStart, m_start, NLX_TOKEN_TIME_TIME));
    if (status == NLX_STATUS_OK && m_end.IsTimeOfDayValid())
        status = NLX_WriteValueElement(token.SetElementTimestamp(kEnd, m_end, NLX_TOKEN_TIME_TIME));
    if (status == NLX_STATUS_OK) {
        token.SetElement(kRepeat);
        status = NLX_WriteTimespanUnitValue(m_repeat, writer, token);
    }
    if (status == NLX_STATUS_OK)
        status = m_dateInterval.Write(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return NLX_TRACED(status);
}

// The text is appended, not replaced. Without a repeat the end time plays no part, just as in
// BuildTimeFilter. With one, an end equal to the start is marked as lasting all day, and a missing
// end gives "Starting at".
void NLX_TaskScheduleInfo::DescribeTimes(std::wstring& text) const {
    const std::wstring start =
        m_start.IsTimeOfDayValid() ? TimeText(m_start) : L"<start time invalid>";
    if (m_repeat.GetUnits() == NLX_TIMESPAN_NONE) {
        text += L"At " + start;
        return;
    }
    if (m_end.IsTimeOfDayValid()) {
        text += L"Between " + start + L" and " + TimeText(m_end);
        if (m_end.IsSameTimeOfDay(m_start))
            text += L" [All Day]";
    } else {
        text += L"Starting at " + start;
    }
    text += L", repeating every ";
    m_repeat.ToString(text);
}

void NLX_TaskScheduleInfo::Describe(std::wstring& text) const {
    DescribeTimes(text);
    switch (m_recurrence.GetType()) {
        case NLX_RECURRENCE_DAILY:
            text += L", every day";
            break;
        case NLX_RECURRENCE_WEEKLY: {
            const uint32_t days = m_recurrence.GetDays().days;
            // Only the seven day bits count: a mask of 0x80 is treated as having no days.
            if ((days & 0x7F) == 0) {
                text += L", on <no days of week specified>";
                break;
            }
            text += L", every ";
            bool first = true;
            for (int32_t d = 0; d < 7; ++d) {
                if ((days & (1u << d)) == 0)
                    continue;
                if (!first)
                    text += L", ";
                text += NLX_WeekdayFullName(d);
                first = false;
            }
            break;
        }
        case NLX_RECURRENCE_MONTHLY:
            text += L", <Monthly unsupported>";
            break;
        default:
            text += L", <unknown schedule type>";
            break;
    }
    if (m_dateInterval.IsEnabled()) {
        // The year is not shown, because an interval is meant by month and day alone.
        const NLX_Timestamp& from = m_dateInterval.GetStart();
        const NLX_Timestamp& to = m_dateInterval.GetEnd();
        text += NLX_Format(L", between %s %d and %s %d", NLX_MonthShortName(from.month), from.day,
                           NLX_MonthShortName(to.month), to.day);
    }
}

// Adds the conditions in the order date interval, weekday, time, all of which must hold together.
// A weekly schedule at 08:00 gives the root a sub-set holding a weekday and a time-of-day filter;
// a plain daily one puts its time straight into the root. A failure can come after the sub-set was
// attached, so the root may then hold part of the conditions and should not be used.
NLX_Status NLX_TaskScheduleInfo::BuildTimeFilter(const NLX_Timestamp& now,
                                                 NLX_TimeFilterAnd& root) const {
    // The filters go into a sub-set S of the root, made when first needed.
    NLX_TimeFilterFactoryBase* set = nullptr;
    auto makeSet = [&]() -> NLX_Status {
        if (set != nullptr)
            return NLX_STATUS_OK;
        std::unique_ptr<NLX_TimeFilterAnd> sub(new (std::nothrow) NLX_TimeFilterAnd());
        if (!sub)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        // The plain pointer has to be taken before the move: from then on the root owns the
        // sub-set, and 'set' only borrows it.
        set = sub.get();
        root.AddChild(std::move(sub));
        return NLX_STATUS_OK;
    };

    if (m_dateInterval.IsEnabled()) {
        const NLX_Timestamp& from = m_dateInterval.GetStart();
        const NLX_Timestamp& to = m_dateInterval.GetEnd();
        if (!from.IsMonthDayValid() || !to.IsMonthDayValid()) {
            NLX_LOG(NLX_LOG_ERROR, L"Schedule - Date interval is enabled but not valid");
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        }
        NLX_Status status = makeSet();
        if (status == NLX_STATUS_OK) {
            // A complete date goes in as stored; one that has only a month and day is first given
            // the year 2000.
            status = set->AddDateRange(from.IsDateValid() ? from : InYear2000(from),
                                       to.IsDateValid() ? to : InYear2000(to));
        }
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }

    const int32_t type = m_recurrence.GetType();
    // Daily needs no filter of its own, as it excludes no day. Monthly and an unset type end in
    // the error below.
    if (type == NLX_RECURRENCE_WEEKLY) {
        NLX_Status status = makeSet();
        if (status == NLX_STATUS_OK)
            status = set->AddDayOfWeek(m_recurrence.GetDays().days);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    } else if (type != NLX_RECURRENCE_DAILY) {
        NLX_LOG(NLX_LOG_ERROR, L"Schedule - Unsupported schedule type %d", type);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }

    const bool repeating = m_repeat.GetUnits() != NLX_TIMESPAN_NONE;
    // At this point 'set' is still null only for a daily schedule without a date interval. If that
    // one does not repeat, its single time filter needs no sub-set. In the other cases makeSet
    // creates the sub-set or keeps the one already there.
    if (!repeating && set == nullptr) {
        set = &root;
    } else {
        NLX_Status status = makeSet();
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }

    // The value is unsigned, so one above 2147483647 would not fit a signed 32-bit count. The test
    // comes before the split below and so also applies when the repeat has no unit.
    if (m_repeat.GetValue() > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        NLX_LOG(NLX_LOG_ERROR, L"Schedule - Repeat value %u is out of range", m_repeat.GetValue());
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }

    if (!repeating)
        return NLX_TRACED(set->AddTimeOfDay(m_start));

    // Works on a copy, since the schedule itself must keep its end unset. With a start of 22:00
    // and no end, the range runs from 22:00 to 0:00.
    NLX_Timestamp end = m_end;
    if (!end.IsTimeOfDayValid()) {
        end.Invalidate();
        end.SetTimeOfDay(0, 0, 0, 0);  // until midnight
    }
    NLX_Status status = set->AddTimeRange(m_start, end);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_Duration period;
    // If the repeat cannot be turned into a duration, no delta is added: the time range alone
    // remains, and the call still succeeds.
    if (m_repeat.ToDuration(period) != NLX_STATUS_OK)
        return NLX_STATUS_OK;
    // AddDelta hands back the filter it added so that it can be aligned. The grid then counts from
    // the start time and not from the moment of building: a start of 08:00 with a 15-minute period
    // gives 08:00, 08:15, 08:30 and so on.
    NLX_TimeFilterDelta* delta = nullptr;
    status = set->AddDelta(period, &delta);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // An invalid 'now' leaves the grid unaligned: due at once, then a period
    // after each match.
    delta->AlignToStart(m_start, now);
    return NLX_STATUS_OK;
}

// ---- idle condition

void NLX_TaskIdleConditionInfo::Clear() {
    m_stopIf = false;
    m_startIf = false;
    m_stopState = NLX_IDLE_STATE_NOT_IDLE;
    m_delay.Clear();
}

NLX_Status NLX_TaskIdleConditionInfo::SetDelayValue(int32_t count) {
    // The delay is stored unsigned, so without this test -1 would become 4294967295.
    if (count < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    return NLX_TRACED(m_delay.SetValue(static_cast<uint32_t>(count)));
}

bool NLX_TaskIdleConditionInfo::IsDelaySet() const {
    // A delay of 0 with a unit counts as set. A stored value above 2147483647 turns negative in
    // the cast and counts as not set; such a value can get past SetDelayValue by way of Read.
    return m_delay.GetUnits() != NLX_TIMESPAN_NONE && static_cast<int32_t>(m_delay.GetValue()) >= 0;
}

NLX_Status NLX_TaskIdleConditionInfo::Read(NLX_XmlReader& reader, NLX_Token& start) {
    // Resets to no stop, no start and the not-idle state, so a file without a state element gets
    // that state.
    Clear();
    NLX_TokenTaskIdleCondition token;
    return NLX_TRACED(NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        switch (child.Id()) {
            case kStopIf:
                m_stopIf = child.IsTextTrue();
                break;
            case kStopState:
                // One state serves both directions: it is the state that stops the task, and its
                // opposite is the one that starts it.
                m_stopState = child.GetTextEnum(kIdleStates);
                break;
            case kStartIf:
                m_startIf = child.IsTextTrue();
                break;
            case kStartDelay: {
                NLX_Status status = NLX_ReadTimespanUnitValue(m_delay, child);
                if (status != NLX_STATUS_OK)
                    return NLX_FAIL(status);
                break;
            }
            // the older elements: both mean "with the camera not idle"
            case kStopNonIdle:
                // These share m_stopState with the newer element, so whichever is read last
                // decides it. Write puts out only the newer elements, so a file in the older form
                // changes form when it is saved.
                m_stopIf = child.IsTextTrue();
                m_stopState = NLX_IDLE_STATE_NOT_IDLE;
                break;
            case kStartIdle:
                m_startIf = child.IsTextTrue();
                m_stopState = NLX_IDLE_STATE_NOT_IDLE;
                break;
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        return NLX_TRACED(child.ReadEndElement(reader));
    }));
}

NLX_Status NLX_TaskIdleConditionInfo::Write(NLX_XmlWriter& writer) const {
    NLX_TokenTaskIdleCondition token;
    token.SetWriter(&writer);
    NLX_Status status =
        token.SetElement(NLX_TokenTaskIdleConditionId::idlecondition).WriteStartElement();
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(token.SetElementBool(kStopIf, m_stopIf));
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(token.SetElementEnum(kStopState, m_stopState, kIdleStates));
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(token.SetElementBool(kStartIf, m_startIf));
    if (status == NLX_STATUS_OK) {
        token.SetElement(kStartDelay);
        status = NLX_WriteTimespanUnitValue(m_delay, writer, token);
    }
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return NLX_TRACED(status);
}

// The delay belongs to being idle, so it appears on whichever side waits for that. With both flags
// set, the not-idle state gives "Stop if non-idle; Restart if idle for" and the delay, and the
// idle state gives "Stop if idle for" and the delay, then "; Restart if non-idle". With the start
// flag alone the word is "Start".
void NLX_TaskIdleConditionInfo::Describe(std::wstring& text) const {
    std::wstring delay;
    m_delay.ToString(delay);
    if (m_stopIf) {
        text += L"Stop if ";
        if (m_stopState == NLX_IDLE_STATE_IDLE)
            text += L"idle for " + delay;
        else if (m_stopState == NLX_IDLE_STATE_NOT_IDLE)
            text += L"non-idle";
    }
    if (m_startIf) {
        text += m_stopIf ? L"; Restart " : L"Start ";
        if (m_stopState == NLX_IDLE_STATE_IDLE)
            text += L"if non-idle";
        else if (m_stopState == NLX_IDLE_STATE_NOT_IDLE)
            text += L"if idle for " + delay;
    }
    if (!m_stopIf && !m_startIf)
        text += L"<None>";
}
