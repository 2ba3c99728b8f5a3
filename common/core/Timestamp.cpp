/*
 * Converts calendar times, durations and unit counts to and from text and packed bytes, does
 * arithmetic on them, and provides tick timing and sleeping. Dates go through a day number counted
 * from 1970-01-01 and back, and time fields pass their surplus up to the next unit by Carry. The
 * text templates read through TextIn and write through TextOut, so char and wchar_t share one
 * path; the public Parse and Format wrap them and trace failures. Additions work on a copy and
 * store it last, so a failed one changes nothing. Sleeping follows the test clock while one is in
 * force.
 */
#include "core/Timestamp.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

#include <time.h>

#include "core/Clock.h"
#include "core/Log.h"
#include "core/Sleep.h"
#include "core/SourceFile.h"

namespace {

// Formats into a fixed buffer, then into the string.
template <class T>
NLX_Status FormatToString(const T& value, std::wstring& text, NLX_TextFormat format) {
    wchar_t buffer[NLX_TIME_TEXT_CAPACITY] = {};
    NLX_Status status = value.Format(buffer, NLX_TIME_TEXT_CAPACITY, format);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The text is assigned only after the format succeeded, so on failure the caller's string
    // keeps its old content.
    text = buffer;
    return NLX_STATUS_OK;
}

constexpr const wchar_t* kWeekdayShort[] = {L"Sun", L"Mon", L"Tue", L"Wed", L"Thu", L"Fri", L"Sat"};
constexpr const wchar_t* kWeekdayFull[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                           L"Thursday", L"Friday", L"Saturday"};
constexpr const wchar_t* kMonthShort[] = {L"Jan", L"Feb", L"Mar", L"Apr", L"May", L"Jun",
                                          L"Jul", L"Aug", L"Sep", L"Oct", L"Nov", L"Dec"};

// Rounds down where C++ rounds toward zero: -1 by 12 gives -1 with remainder 11, where the plain
// operators give 0 and -1. A field that goes below zero thus borrows one whole unit from the next
// larger one.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}
int64_t FloorMod(int64_t a, int64_t b) {
    return a - FloorDiv(a, b) * b;
}

bool FitsInt32(int64_t v) {
    return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max();
}

int32_t DaysInMonthOf(int64_t year, int64_t month) {
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1 to 12 has 0 days, so a check of the day against it fails for every day
    // from 1 up.
    if (month < 1 || month > 12)
        return 0;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Days since 1970-01-01 to a civil date; the year may exceed 32 bits.
// Howard Hinnant's days_from_civil / civil_from_days method on the proleptic
// Gregorian calendar: years counted from March in 400-year eras of 146,097
// days, so leap days fall at the end of a year and need no table.
void CivilFromDays64(int64_t z, int64_t& y, int32_t& m, int32_t& d) {
    // 719468 is the number of days from 1 March of year 0 to 1 January 1970, which makes z count
    // from the start of an era. For z = 0 at entry the era is 4 and the day in it 135080, which
    // gives year 369 of the era, day 306 of that year and March-based month 10: 1 January 1970.
    z += 719468;
    // Subtracting 146096 first makes the division round down for negative days, so doe stays
    // within 0 to 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Corrects for leap days before the division by 365: one is taken out per four years, given
    // back at each century and taken out again on the era's last day.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // From March on, the months follow a pattern of 153 days in five months, so a linear formula
    // finds the month. January and February come out as 10 and 11 and belong to the next civil
    // year.
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

int32_t WeekdayOf(int64_t y, int32_t m, int64_t d) {
    // January and February use the year before, since the leap day of their own year has not
    // passed yet. 1 January 1970 gives 1969 + 492 - 19 + 4 + 0 + 1 = 2447, and modulo 7 that is 4,
    // Thursday with Sunday as 0.
    static constexpr int64_t kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 1 || m > 12)
        return -1;
    if (m < 3)
        y -= 1;
    return static_cast<int32_t>(FloorMod(y + y / 4 - y / 100 + y / 400 + kOffsets[m - 1] + d, 7));
}

// Moves the date by a day count; false when the year leaves 32 bits.
bool ShiftDate(NLX_Timestamp& t, int64_t days) {
    int64_t year = 0;
    int32_t month = 0, day = 0;
    // The date is written only after the year is known to fit, so a false return leaves it as it
    // was. The weekday is computed anew, whatever it held before.
    CivilFromDays64(NLX_DaysFromCivil(t.year, t.month, t.day) + days, year, month, day);
    if (!FitsInt32(year))
        return false;
    t.year = static_cast<int32_t>(year);
    t.month = month;
    t.day = day;
    t.dayOfWeek = WeekdayOf(t.year, t.month, t.day);
    return true;
}

// Adds to one field, normalises it into 0..modulus-1 and returns what is
// carried into the next larger unit.
int64_t Carry(int32_t& field, int64_t add, int64_t modulus) {
    // The addend is split into whole units and a remainder before the field is added, so the sum
    // cannot overflow even for an addend near the 64-bit limit. Second 30 with add -31 and modulus
    // 60 gives total -1: the field becomes 59 and -1 is carried to the minute.
    int64_t total = int64_t{field} + add % modulus;
    field = static_cast<int32_t>(FloorMod(total, modulus));
    return add / modulus + FloorDiv(total, modulus);
}

// The units from which an addition starts.
enum class Unit { Millisecond, Second, Minute, Hour, Day };

// Relies on the order of Unit: an addition enters at its own unit and then passes through every
// larger one, n turning into the carry each time and ending as a day count. 23:59:59 plus 2
// seconds gives second 1, minute 0, hour 0 and one day for ShiftDate. A month outside 1 to 12 is
// refused, as no day number can be formed from it.
NLX_Status AddUnits(NLX_Timestamp& stamp, int64_t n, Unit unit) {
    if (stamp.month < 1 || stamp.month > 12)
        return NLX_STATUS_INVALID_PARAMETER;
    NLX_Timestamp t = stamp;
    if (unit == Unit::Millisecond)
        n = Carry(t.millisecond, n, 1000);
    if (unit <= Unit::Second)
        n = Carry(t.second, n, 60);
    if (unit <= Unit::Minute)
        n = Carry(t.minute, n, 60);
    if (unit <= Unit::Hour)
        n = Carry(t.hour, n, 24);
    if (!ShiftDate(t, n))
        return NLX_STATUS_INVALID_PARAMETER;
    stamp = t;
    return NLX_STATUS_OK;
}

template <class C>
uint32_t Code(C c) {
    if constexpr (sizeof(C) == 1) {
        // A char may be signed; going through unsigned char keeps a byte above 127 at 128 to 255
        // instead of a huge number.
        return static_cast<unsigned char>(c);
    } else {
        return static_cast<uint32_t>(c);
    }
}

// Reads a text of either width up to its length or its first zero character.
template <class C>
class TextIn {
  public:
    // m_length stops at a zero character inside the given length, while m_given keeps the caller's
    // figure. The parsers check the least size on the latter and read only up to the former.
    TextIn(const C* text, size_t length) : m_text(text), m_given(length) {
        m_length = 0;
        while (m_length < length && text[m_length] != 0) ++m_length;
    }
    // The length the caller gave, which the length checks use.
    size_t Given() const { return m_given; }
    size_t Length() const { return m_length; }
    size_t Left() const { return m_length - m_pos; }
    bool AtEnd() const { return m_pos >= m_length; }
    uint32_t Peek(size_t ahead = 0) const {
        return m_pos + ahead < m_length ? Code(m_text[m_pos + ahead]) : 0;
    }
    size_t Pos() const { return m_pos; }
    void Skip(size_t n) { m_pos = std::min(m_length, m_pos + n); }
    bool Take(uint32_t c) {
        // Peek gives 0 past the end, so AtEnd is needed to keep a search for 0 from matching
        // there.
        if (Peek() != c || AtEnd())
            return false;
        ++m_pos;
        return true;
    }
    // Exactly 'count' decimal digits.
    bool Digits(int count, int32_t& value) {
        // A failure neither moves the position nor touches the value, so a caller can still try
        // another form at the same place. The counts used here are 1, 2 and 4, which fit an
        // int32_t.
        if (Left() < static_cast<size_t>(count))
            return false;
        int32_t v = 0;
        for (int i = 0; i < count; ++i) {
            uint32_t c = Peek(i);
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + static_cast<int32_t>(c - '0');
        }
        m_pos += count;
        value = v;
        return true;
    }
    // A name of the table at the position, compared case-sensitively over
    // 'chars' characters; -1 when none matches.
    int Name(const wchar_t* const* names, int count, size_t chars, int base) const {
        if (Left() < chars)
            return -1;
        for (int i = 0; i < count; ++i) {
            bool same = true;
            // The test for 0 comes first, so a table name shorter than the compared length does
            // not match and is not read past its end.
            for (size_t k = 0; k < chars && same; ++k)
                same = names[i][k] != 0 && Peek(k) == Code(names[i][k]);
            if (same)
                return i + base;
        }
        return -1;
    }

  private:
    const C* m_text;
    size_t m_given;
    size_t m_length;
    size_t m_pos = 0;
};

// Writes into a caller's buffer, always keeping room for the terminating zero.
template <class C>
class TextOut {
  public:
    TextOut(C* buffer, size_t capacity) : m_buffer(buffer), m_capacity(capacity) {}
    void Put(char c) {
        // One place is held back for the terminating zero. m_full stays set once a character was
        // dropped, and Finish then fails, so a cut text is never reported as complete.
        if (m_pos + 1 >= m_capacity) {
            m_full = true;
            return;
        }
        m_buffer[m_pos++] = static_cast<C>(static_cast<unsigned char>(c));
    }
    void Put(const wchar_t* text) {
        for (; *text; ++text) Put(static_cast<char>(*text));
    }
    // Decimal, with leading zeros up to the width.
    void Number(int64_t value, int width = 1) {
        char digits[24];
        auto [end, ec] = std::to_chars(digits, digits + sizeof(digits), value);
        (void)ec;
        int count = static_cast<int>(end - digits);
        int sign = value < 0 ? 1 : 0;
        if (sign)
            Put('-');
        // The width counts digits without the sign: 7 at width 2 gives 07, and -7 gives -07.
        for (int i = count - sign; i < width; ++i) Put('0');
        for (const char* p = digits + sign; p < end; ++p) Put(*p);
    }
    bool Full() const { return m_full; }
    char Last() const { return m_pos == 0 ? 0 : static_cast<char>(m_buffer[m_pos - 1]); }
    NLX_Status Finish() {
        if (m_full)
            return NLX_STATUS_OPERATION_FAILED;
        m_buffer[m_pos] = 0;
        return NLX_STATUS_OK;
    }

  private:
    C* m_buffer;
    size_t m_capacity;
    size_t m_pos = 0;
    bool m_full = false;
};

// ".5" -> 500, ".0625" -> 63: up to ten digits, rounded half up. Extra
// digits are read and ignored (they cannot carry the rounding over a half).
template <class C>
bool ReadFraction(TextIn<C>& in, int32_t& milliseconds, size_t maxDigits) {
    int64_t value = 0, scale = 1;
    size_t count = 0;
    while (in.Peek() >= '0' && in.Peek() <= '9' && !in.AtEnd()) {
        // Ten digits keep the value times 2000 far within 64 bits; the count goes on so that
        // maxDigits is compared with the real length.
        if (count < 10) {
            value = value * 10 + (in.Peek() - '0');
            scale *= 10;
        }
        ++count;
        in.Skip(1);
    }
    if (count > maxDigits)
        return false;
    // Rounds to the nearest millisecond in integers: for .0625 the value is 625 and the scale
    // 10000, and 1260000 / 20000 gives 63. A fraction of .9996 would give 1000, which is cut to
    // 999 rather than carried into the second. A point with no digits gives 0.
    int64_t ms = (value * 2000 + scale) / (2 * scale);
    milliseconds = static_cast<int32_t>(std::min<int64_t>(ms, 999));
    return true;
}

// hh:mm:ss[.fraction][Z|[+|-]hh:mm]: the time part of the xs: forms. The
// offset is given back in minutes east of UTC (0 for "Z" or none).
template <class C>
NLX_Status ReadXsTime(TextIn<C>& in, NLX_Timestamp& t, int32_t* offset = nullptr) {
    if (!in.Digits(2, t.hour) || !in.Take(':') || !in.Digits(2, t.minute) || !in.Take(':') ||
        !in.Digits(2, t.second))
        return NLX_STATUS_OPERATION_FAILED;
    t.millisecond = 0;
    if (in.Take('.') && !ReadFraction(in, t.millisecond, 10))
        return NLX_STATUS_OPERATION_FAILED;
    if (in.AtEnd() || in.Take('Z'))
        return in.AtEnd() ? NLX_STATUS_OK : NLX_STATUS_OPERATION_FAILED;
    int32_t sign = 1;
    if (!in.Take('+') && in.Take('-'))
        sign = -1;
    int32_t offsetHours = 0, offsetMinutes = 0;
    if (!in.Digits(2, offsetHours) || !in.Take(':') || !in.Digits(2, offsetMinutes) || !in.AtEnd())
        return NLX_STATUS_OPERATION_FAILED;
    // +05:30 gives 330 and -05:30 gives -330. A caller that passes no place for the offset gets
    // the time as written.
    if (offset)
        *offset = sign * (offsetHours * 60 + offsetMinutes);
    return NLX_STATUS_OK;
}

template <class C>
NLX_Status ParseXsDateTime(NLX_Timestamp& t, TextIn<C>& in) {
    bool negative = in.Take('-');
    // The year: one to nine digits (so it fits), up to the next "-".
    int64_t year = 0;
    size_t digits = 0;
    while (!in.AtEnd() && in.Peek() != '-') {
        uint32_t c = in.Peek();
        if (c < '0' || c > '9' || ++digits > 9)
            return NLX_STATUS_OPERATION_FAILED;
        year = year * 10 + (c - '0');
        in.Skip(1);
    }
    if (digits == 0)
        return NLX_STATUS_OPERATION_FAILED;
    t.year = static_cast<int32_t>(negative ? -year : year);
    if (!in.Take('-') || !in.Digits(2, t.month) || !in.Take('-') || !in.Digits(2, t.day) ||
        !in.Take('T'))
        return NLX_STATUS_OPERATION_FAILED;
    // ReadXsTime fills in the offset, and it is taken off below: 2024-03-01T01:00:00+02:00 becomes
    // 23:00 on 29 February 2024.
    int32_t offset = 0;
    NLX_Status status = ReadXsTime(in, t, &offset);
    if (status != NLX_STATUS_OK)
        return status;
    t.dayOfWeek = WeekdayOf(t.year, t.month, t.day);
    // a time with an offset is held in UTC, as the "Z" form writes it back
    if (offset != 0 && t.IsValid())
        return t.AddMinutes(-offset);
    return NLX_STATUS_OK;
}

template <class C>
NLX_Status ParseHttpDate(NLX_Timestamp& t, TextIn<C>& in) {
    constexpr NLX_Status kForm = NLX_STATUS_OPERATION_FAILED;
    t.millisecond = 0;
    auto month = [&]() {
        t.month = in.Name(kMonthShort, 12, 3, 1);
        in.Skip(3);
        return t.month > 0;
    };
    auto clock = [&]() {
        // hh:mm:ss, the separators taken by position
        bool ok = in.Digits(2, t.hour);
        in.Skip(1);
        ok = ok && in.Digits(2, t.minute);
        in.Skip(1);
        return ok && in.Digits(2, t.second);
    };
    auto gmt = [&]() {
        return in.Take(' ') && in.Take('G') && in.Take('M') && in.Take('T') && in.AtEnd();
    };

    // The fourth character tells the three forms apart: a space after a short weekday name, a
    // comma after one, or a further letter of a full name. Each form has its own least length, 24,
    // 29 and 30, the last for a six-letter weekday.
    uint32_t fourth = in.Peek(3);
    if (fourth == ' ') {
        // asctime: Www Mmm dD hh:mm:ss YYYY
        if (in.Given() < 24)
            return NLX_STATUS_INVALID_PARAMETER;
        // An unknown weekday name does not end the parse; dayOfWeek is then -1, and
        // GetDayOfWeekName and FormatText compute the day from the date instead.
        t.dayOfWeek = in.Name(kWeekdayShort, 7, 3, 0);
        in.Skip(4);
        if (!month() || !in.Take(' '))
            return kForm;
        // asctime pads a one-digit day with a space, so the day is either one more space and one
        // digit, or two digits.
        if (in.Peek() == ' ') {
            in.Skip(1);
            if (!in.Digits(1, t.day))
                return kForm;
        } else if (!in.Digits(2, t.day)) {
            return kForm;
        }
        if (!in.Take(' ') || !clock() || !in.Take(' ') || !in.Digits(4, t.year))
            return kForm;
        return NLX_STATUS_OK;
    }
    if (fourth == ',') {
        // RFC 1123: Www, DD Mmm YYYY hh:mm:ss GMT
        if (in.Given() < 29)
            return NLX_STATUS_INVALID_PARAMETER;
        t.dayOfWeek = in.Name(kWeekdayShort, 7, 3, 0);
        in.Skip(4);
        if (!in.Take(' ') || !in.Digits(2, t.day) || !in.Take(' ') || !month() || !in.Take(' ') ||
            !in.Digits(4, t.year) || !in.Take(' ') || !clock() || !gmt())
            return kForm;
        return NLX_STATUS_OK;
    }
    // RFC 850: Weekday, DD-Mmm-YY hh:mm:ss GMT
    if (in.Given() < 30)
        return NLX_STATUS_INVALID_PARAMETER;
    // Six characters are enough to tell the full names apart and are the length of the shortest
    // ones. The skip then uses the whole length of the name found, 9 for Wednesday; without a
    // match it goes on by six.
    t.dayOfWeek = in.Name(kWeekdayFull, 7, 6, 0);
    in.Skip(t.dayOfWeek >= 0 ? std::char_traits<wchar_t>::length(kWeekdayFull[t.dayOfWeek]) : 6);
    if (!in.Take(',') || !in.Take(' ') || !in.Digits(2, t.day))
        return kForm;
    in.Skip(1);
    if (!month())
        return kForm;
    in.Skip(1);
    int32_t year = 0;
    if (!in.Digits(2, year))
        return kForm;
    // Two-digit years up to 70 count from 2000, later ones from 1900: 24 gives 2024 and 94 gives
    // 1994.
    t.year = year <= 70 ? 2000 + year : 1900 + year;
    if (!in.Take(' ') || !clock() || !gmt())
        return kForm;
    return NLX_STATUS_OK;
}

template <class C>
NLX_Status ParseText(NLX_Timestamp& t, const C* text, size_t length, NLX_TextFormat format) {
    if (text == nullptr)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    TextIn<C> in(text, length);
    // The least size is tested before a field of t is written. After that the fields are filled as
    // they are read, so a text that fails later leaves t partly changed.
    auto needs = [&](size_t n) { return in.Given() >= n; };
    switch (format) {
        case NLX_FORMAT_DATE:
            if (!needs(8))
                return NLX_STATUS_INVALID_PARAMETER;
            if (!in.Digits(4, t.year) || !in.Digits(2, t.month) || !in.Digits(2, t.day))
                return NLX_STATUS_INVALID_PARAMETER;
            t.hour = t.minute = t.second = t.millisecond = 0;
            t.dayOfWeek = WeekdayOf(t.year, t.month, t.day);
            return t.IsDateValid() ? NLX_STATUS_OK : NLX_STATUS_INVALID_PARAMETER;
        case NLX_FORMAT_TIME: {
            if (!needs(8))
                return NLX_STATUS_INVALID_PARAMETER;
            bool ok = in.Digits(2, t.hour);
            in.Skip(1);
            ok = ok && in.Digits(2, t.minute);
            in.Skip(1);
            ok = ok && in.Digits(2, t.second);
            if (!ok)
                return NLX_STATUS_INVALID_PARAMETER;
            // A time alone has no date: its parts become -1 here, while the xs: time form sets
            // them to 0.
            t.InvalidateDate();
            t.millisecond = 0;
            return t.IsTimeOfDayValid() ? NLX_STATUS_OK : NLX_STATUS_INVALID_PARAMETER;
        }
        case NLX_FORMAT_XS_TIME:
            if (!needs(8))
                return NLX_STATUS_INVALID_PARAMETER;
            t.year = t.month = t.day = t.dayOfWeek = 0;
            return ReadXsTime(in, t);
        case NLX_FORMAT_DATE_TIME: {
            if (!needs(19))
                return NLX_STATUS_INVALID_PARAMETER;
            bool ok = in.Digits(4, t.year);
            // The fields stand in text order, each after one separator, so 2024/03/01 12:30:00 and
            // 2024-03-01T12:30:00 read alike. Once ok is false the loop runs on without reading
            // more digits.
            int32_t* fields[] = {&t.month, &t.day, &t.hour, &t.minute, &t.second};
            for (int32_t* field : fields) {
                in.Skip(1);  // one separator of any kind
                ok = ok && in.Digits(2, *field);
            }
            if (!ok)
                return NLX_STATUS_INVALID_PARAMETER;
            t.millisecond = 0;
            t.dayOfWeek = WeekdayOf(t.year, t.month, t.day);
            return t.IsValid() ? NLX_STATUS_OK : NLX_STATUS_INVALID_PARAMETER;
        }
        case NLX_FORMAT_XS_DATETIME:
            if (!needs(19))
                return NLX_STATUS_INVALID_PARAMETER;
            return ParseXsDateTime(t, in);
        case NLX_FORMAT_HTTP_DATE:
            return ParseHttpDate(t, in);
        default:
            return NLX_STATUS_INVALID_PARAMETER;
    }
}

// The fraction forms write three digits, so they take milliseconds below 1000.
bool HasXsMilliseconds(const NLX_Timestamp& t) {
    return t.millisecond <= 999;
}

template <class C>
NLX_Status FormatText(const NLX_Timestamp& t, C* buffer, size_t capacity, NLX_TextFormat format) {
    struct Rule {
        NLX_TextFormat format;
        bool (*valid)(const NLX_Timestamp&);
        size_t capacity;
    };
    // Holds for each format the test the time stamp must pass and the least buffer size taken. The
    // size is a first check only; TextOut still makes Finish fail when the text does not fit.
    static constexpr Rule kRules[] = {
        {NLX_FORMAT_DATE, [](const NLX_Timestamp& s) { return s.IsDateValid(); }, 9},
        {NLX_FORMAT_TIME, [](const NLX_Timestamp& s) { return s.IsTimeOfDayValid(); }, 9},
        {NLX_FORMAT_XS_TIME,
         [](const NLX_Timestamp& s) { return s.IsTimeOfDayValid() && HasXsMilliseconds(s); }, 14},
        {NLX_FORMAT_DATE_TIME, [](const NLX_Timestamp& s) { return s.IsValid(); }, 9},
        {NLX_FORMAT_XS_DATETIME,
         [](const NLX_Timestamp& s) { return s.IsValid() && HasXsMilliseconds(s); }, 38},
        {NLX_FORMAT_HTTP_DATE, [](const NLX_Timestamp& s) { return s.IsValid(); }, 29},
    };
    const Rule* rule = nullptr;
    for (const Rule& r : kRules) {
        if (r.format == format)
            rule = &r;
    }
    if (rule == nullptr || buffer == nullptr)
        return NLX_STATUS_INVALID_PARAMETER;
    // The failures are told apart: invalid call means the time stamp itself cannot be written in
    // this format, invalid parameter that the format or the buffer is refused.
    if (!rule->valid(t))
        return NLX_STATUS_INVALID_CALL;
    if (capacity < rule->capacity)
        return NLX_STATUS_INVALID_PARAMETER;

    TextOut<C> out(buffer, capacity);
    // Writes four digits without the sign, which the xs: form puts in front itself. The negation
    // is done in 64 bits because the lowest 32-bit value has no positive counterpart.
    auto year = [&]() { out.Number((t.year < 0 ? -int64_t{t.year} : t.year) % 10000, 4); };
    auto clock = [&](char separator) {
        out.Number(t.hour, 2);
        out.Put(separator);
        out.Number(t.minute, 2);
        out.Put(separator);
        out.Number(t.second, 2);
    };
    auto fractionAndZone = [&]() {
        // Zero milliseconds leave the fraction out: 12:30:00Z, but 12:30:00.005Z with 5 of them.
        if (t.millisecond != 0) {
            out.Put('.');
            out.Number(t.millisecond, 3);
        }
        out.Put('Z');
    };
    switch (format) {
        case NLX_FORMAT_DATE:
            year();
            out.Number(t.month, 2);
            out.Number(t.day, 2);
            break;
        case NLX_FORMAT_TIME:
            clock(':');
            break;
        case NLX_FORMAT_XS_TIME:
            clock(':');
            fractionAndZone();
            break;
        case NLX_FORMAT_DATE_TIME:
            year();
            out.Put('/');
            out.Number(t.month, 2);
            out.Put('/');
            out.Number(t.day, 2);
            out.Put(' ');
            clock(':');
            break;
        case NLX_FORMAT_XS_DATETIME:
            if (t.year < 0)
                out.Put('-');
            year();
            out.Put('-');
            out.Number(t.month, 2);
            out.Put('-');
            out.Number(t.day, 2);
            out.Put('T');
            clock(':');
            fractionAndZone();
            break;
        case NLX_FORMAT_HTTP_DATE: {
            // A weekday outside 0 to 6 is computed from the date, so the text has a day name even
            // when dayOfWeek was not set. A value in range is written as it stands, without a
            // check against the date.
            int32_t weekday = t.dayOfWeek >= 0 && t.dayOfWeek <= 6
                                  ? t.dayOfWeek
                                  : WeekdayOf(t.year, t.month, t.day);
            out.Put(NLX_WeekdayShortName(weekday));
            out.Put(',');
            out.Put(' ');
            out.Number(t.day, 2);
            out.Put(' ');
            out.Put(NLX_MonthShortName(t.month));
            out.Put(' ');
            year();
            out.Put(' ');
            clock(':');
            out.Put(L" GMT");
            break;
        }
        default:
            break;
    }
    return out.Finish();
}

void PutBigEndian64(uint8_t* out, int64_t value) {
    // Shifting is done on the unsigned form, so a negative value is written as its two's
    // complement and GetBigEndian64 gets the same number back.
    uint64_t v = static_cast<uint64_t>(value);
    for (int i = 7; i >= 0; --i, v >>= 8) out[i] = static_cast<uint8_t>(v);
}

int64_t GetBigEndian64(const uint8_t* in) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = v << 8 | in[i];
    return static_cast<int64_t>(v);
}

// Splits a millisecond magnitude; false when the days would not fit.
bool SplitMilliseconds(NLX_Duration& d, uint64_t total) {
    // 90061001 ms give 1 day, and the rest of 3661001 gives one hour, one minute, one second and
    // one millisecond. On failure d is not touched, as Clear comes after the test.
    uint64_t days = total / 86400000u;
    if (days > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return false;
    uint64_t rest = total % 86400000u;
    d.Clear();
    d.sign = 1;
    d.days = static_cast<int32_t>(days);
    d.hours = static_cast<int32_t>(rest / 3600000u);
    d.minutes = static_cast<int32_t>(rest / 60000u % 60u);
    d.seconds = static_cast<int32_t>(rest / 1000u % 60u);
    d.milliseconds = static_cast<int32_t>(rest % 1000u);
    return true;
}

template <class C>
NLX_Status ParseXsDuration(NLX_Duration& d, const C* text, size_t length) {
    if (text == nullptr)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    TextIn<C> in(text, length);
    if (in.Given() < 3)
        return NLX_STATUS_INVALID_PARAMETER;
    d.Clear();
    d.sign = in.Take('-') ? -1 : 1;
    if (!in.Take('P'))
        return NLX_STATUS_OPERATION_FAILED;
    bool timePart = false;
    // Each pass reads one number with its letter. T switches to the time part for good, which
    // makes M mean months before it and minutes after: P2MT5M is 2 months and 5 minutes. A number
    // without a letter, or a T at the very end, fails.
    while (!in.AtEnd()) {
        if (in.Take('T'))
            timePart = true;
        // A number (at most what a field holds) and its designator.
        int64_t number = 0;
        while (in.Peek() >= '0' && in.Peek() <= '9' && !in.AtEnd()) {
            number = number * 10 + (in.Peek() - '0');
            // Tested after each digit, so the number is below 2^31 before the next multiplication
            // by ten and cannot overflow.
            if (number > std::numeric_limits<int32_t>::max())
                return NLX_STATUS_OPERATION_FAILED;
            in.Skip(1);
        }
        if (in.AtEnd())
            return NLX_STATUS_OPERATION_FAILED;
        uint32_t designator = in.Peek();
        in.Skip(1);
        int32_t value = static_cast<int32_t>(number);
        if (!timePart && designator == 'Y') {
            d.years = value;
        } else if (!timePart && designator == 'M') {
            d.months = value;
        } else if (!timePart && designator == 'D') {
            d.days = value;
        } else if (timePart && designator == 'H') {
            d.hours = value;
        } else if (timePart && designator == 'M') {
            d.minutes = value;
        } else if (timePart && designator == 'S') {
            d.seconds = value;
        } else if (timePart && designator == '.') {
            d.seconds = value;
            // The fraction belongs to the seconds read just before it; its length is not limited
            // here, and ReadFraction skips the extra digits.
            if (!ReadFraction(in, d.milliseconds, std::numeric_limits<size_t>::max()) ||
                !in.Take('S'))
                return NLX_STATUS_OPERATION_FAILED;
        } else {
            return NLX_STATUS_OPERATION_FAILED;
        }
    }
    return NLX_STATUS_OK;
}

template <class C>
NLX_Status FormatDuration(const NLX_Duration& d, C* buffer, size_t capacity,
                          NLX_TextFormat format) {
    if (buffer == nullptr)
        return NLX_STATUS_INVALID_PARAMETER;
    TextOut<C> out(buffer, capacity);
    if (format == NLX_FORMAT_XS_DURATION) {
        if (capacity < 3)
            return NLX_STATUS_INVALID_PARAMETER;
        if (d.sign < 0)
            out.Put('-');
        out.Put('P');
        if (d.years != 0)
            out.Number(d.years), out.Put('Y');
        if (d.months != 0)
            out.Number(d.months), out.Put('M');
        if (d.days != 0)
            out.Number(d.days), out.Put('D');
        // Milliseconds beyond a second are shown as seconds.
        int64_t seconds = int64_t{d.seconds} + d.milliseconds / 1000;
        int64_t milliseconds = d.milliseconds % 1000;
        // Judged after the milliseconds were carried: 2 s and 1500 ms give 3 and 500, written
        // PT3.500S. T is written only if a time field follows, since it may not stand at the end.
        // A duration of all zeros becomes PT0S, because P alone is no duration.
        bool anyTime = d.hours != 0 || d.minutes != 0 || seconds != 0 || milliseconds != 0;
        bool allZero = anyTime == false && d.years == 0 && d.months == 0 && d.days == 0;
        if (anyTime || allZero)
            out.Put('T');
        if (d.hours != 0)
            out.Number(d.hours), out.Put('H');
        if (d.minutes != 0)
            out.Number(d.minutes), out.Put('M');
        if (seconds != 0 || milliseconds != 0 || allZero) {
            out.Number(seconds);
            if (milliseconds != 0)
                out.Put('.'), out.Number(milliseconds, 3);
            out.Put('S');
        }
        return out.Finish();
    }
    if (format == NLX_FORMAT_DAYS_TIME) {
        if (capacity < 16)
            return NLX_STATUS_INVALID_PARAMETER;
        // Holds each field to its range for display and turns negative values into 0: 120 hours
        // show as 99, with nothing carried into the days.
        auto clamp = [](int32_t v, int32_t high) { return std::clamp(v, 0, high); };
        if (d.sign < 0)
            out.Put('-');
        int32_t days = clamp(d.days, 99999);
        out.Number(days);
        out.Put(days == 1 ? L" Day" : L" Days");
        out.Put(',');
        out.Put(' ');
        out.Number(clamp(d.hours, 99), 2);
        out.Put(':');
        out.Number(clamp(d.minutes, 99), 2);
        out.Put(':');
        out.Number(clamp(d.seconds, 99), 2);
        int32_t ms = clamp(d.milliseconds, 999);
        if (ms != 0)
            out.Put('.'), out.Number(ms, 3);
        return out.Finish();
    }
    return NLX_STATUS_INVALID_PARAMETER;
}

template <class C>
NLX_Status FormatTraced(C* buffer, size_t capacity, NLX_Status status) {
    // On failure the buffer becomes an empty string, so a half-written text cannot be taken for a
    // result.
    if (status != NLX_STATUS_OK) {
        if (buffer != nullptr && capacity > 0)
            buffer[0] = 0;
        return NLX_FAIL(status);
    }
    return status;
}

// Sleepers under a test clock wait here; the listener lives as long as the
// program, so a notification never reaches a finished sleeper.
struct SleepWaiters : NLX_ClockListener {
    SleepWaiters() { NLX_ClockAddListener(this); }
    void OnClockAdvanced() override {
        // Taking the lock places the notification either before a sleeper's test of the clock or
        // after it began to wait, so no advance slips in between the two.
        std::lock_guard<std::mutex> guard(lock);
        changed.notify_all();
    }
    std::mutex lock;
    std::condition_variable changed;
};

}  // namespace

bool NLX_IsLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int64_t NLX_DaysFromCivil(int64_t y, int32_t m, int64_t d) {
    // Uses the same March-based year as CivilFromDays64, in reverse. 1970-01-01 is year 369 of era
    // 4 and day 135080 in it, so 584388 + 135080 - 719468 gives 0. The day is simply added, so one
    // beyond the end of its month runs on into the next.
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t mp = m > 2 ? m - 3 : m + 9;
    const int64_t doy = (153 * mp + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void NLX_CivilFromDays(int64_t days, int32_t& year, int32_t& month, int32_t& day) {
    int64_t y = 0;
    CivilFromDays64(days, y, month, day);
    year = static_cast<int32_t>(y);
}

NLX_Status NLX_DayOfWeek(int32_t year, int32_t month, int32_t day, int32_t& weekday) {
    weekday = WeekdayOf(year, month, day);
    if (weekday < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    return NLX_STATUS_OK;
}

const wchar_t* NLX_WeekdayShortName(int32_t weekday) {
    return weekday >= 0 && weekday <= 6 ? kWeekdayShort[weekday] : L"???";
}

const wchar_t* NLX_WeekdayFullName(int32_t weekday) {
    return weekday >= 0 && weekday <= 6 ? kWeekdayFull[weekday] : L"???";
}

const wchar_t* NLX_MonthShortName(int32_t month) {
    return month >= 1 && month <= 12 ? kMonthShort[month - 1] : L"???";
}

// ---- NLX_Timestamp

void NLX_Timestamp::Invalidate() {
    *this = NLX_Timestamp{};
}

void NLX_Timestamp::InvalidateDate() {
    year = month = day = dayOfWeek = -1;
}

void NLX_Timestamp::InvalidateTime() {
    hour = minute = second = millisecond = -1;
}

NLX_Status NLX_Timestamp::Assign(const NLX_Timestamp& other) {
    *this = other;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Timestamp::CopyTo(NLX_Timestamp& other) const {
    other = *this;
    return NLX_STATUS_OK;
}

void NLX_Timestamp::SetToCurrentUtc() {
    *this = NLX_ClockUtcNow();
}

void NLX_Timestamp::SetToCurrentLocal() {
    *this = NLX_ClockLocalNow();
}

NLX_Status NLX_Timestamp::SetDate(int32_t y, int32_t m, int32_t d) {
    // The time of day is kept when the date is good. A bad date does not leave the old value
    // behind: the whole time stamp is invalidated, time included.
    NLX_Timestamp t = *this;
    t.year = y;
    t.month = m;
    t.day = d;
    if (!t.IsDateValid()) {
        Invalidate();
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    t.dayOfWeek = WeekdayOf(y, m, d);
    *this = t;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Timestamp::SetTimeOfDay(int32_t h, int32_t min, int32_t s, int32_t ms) {
    NLX_Timestamp t = *this;
    t.hour = h;
    t.minute = min;
    t.second = s;
    t.millisecond = ms;
    if (!t.IsTimeOfDayValid()) {
        Invalidate();
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    *this = t;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Timestamp::SetDateTime(int32_t y, int32_t m, int32_t d, int32_t h, int32_t min,
                                      int32_t s) {
    NLX_Timestamp t{y, m, d, -1, h, min, s, 0};
    if (!t.IsValid()) {
        Invalidate();
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    t.dayOfWeek = WeekdayOf(y, m, d);
    *this = t;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Timestamp::SetToWeekdayOfMonth(int32_t y, int32_t m, int32_t week, int32_t weekday) {
    if (week > 5 || weekday < 0 || m < 1 || m > 12)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (week < 1 || weekday > 6)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    int32_t last = DaysInMonthOf(y, m);
    int32_t d = 0;
    // Week 5 means the last such weekday, counted back from the month's end: 31 October 2024 is a
    // Thursday, 4, so the last Sunday is 31 - 4 = 27. Other weeks count forward from the first: 1
    // March 2024 is a Friday, 5, so the first Sunday is the 3rd and the second 3 + 7 = 10.
    if (week == 5) {
        d = last - static_cast<int32_t>(FloorMod(WeekdayOf(y, m, last) - weekday, 7));
    } else {
        d = 1 + static_cast<int32_t>(FloorMod(weekday - WeekdayOf(y, m, 1), 7)) + 7 * (week - 1);
    }
    NLX_Timestamp t = *this;
    t.year = y;
    t.month = m;
    t.day = d;
    t.dayOfWeek = weekday;
    if (!t.IsDateValid()) {
        Invalidate();
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    *this = t;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Timestamp::SetFromDayOfYear(int32_t y, int32_t n, bool zeroBased) {
    if (zeroBased ? (n < 0 || n > 365) : (n < 1 || n > 365))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // The two ways of counting treat 29 February differently. Zero-based numbers include it: 59 in
    // 2024 is 29 February. One-based numbers never name it: 60 is 1 March in every year, so a leap
    // year needs one day more, 60 - 1 + 1 = 60 days after 1 January.
    int64_t offset = zeroBased ? n : n - 1 + (NLX_IsLeapYear(y) && n >= 60 ? 1 : 0);
    NLX_Timestamp t = *this;
    t.year = y;
    t.month = 1;
    t.day = 1;
    if (!ShiftDate(t, offset) || !t.IsDateValid()) {
        Invalidate();
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    *this = t;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Timestamp::UpdateDayOfWeek() {
    return NLX_DayOfWeek(year, month, day, dayOfWeek);
}

int32_t NLX_Timestamp::DaysInMonth() const {
    return DaysInMonthOf(year, month);
}

bool NLX_Timestamp::IsDateValid() const {
    // Arithmetic can carry a year beyond this range, as it is only held to 32 bits there; such a
    // result is stored but fails this test.
    return year >= 1 && year <= 9999 && IsMonthDayValid();
}

bool NLX_Timestamp::IsMonthDayValid() const {
    return month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth();
}

bool NLX_Timestamp::IsTimeOfDayValid() const {
    // Milliseconds have no upper limit here; the formats with a fixed number of digits or bytes
    // for them check that on their own. Second 60 is not accepted.
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59 &&
           millisecond >= 0;
}

bool NLX_Timestamp::operator==(const NLX_Timestamp& o) const {
    // Compares dayOfWeek as well, so two equal moments differ when one has its weekday unset.
    // IsBefore leaves it out, and neither of the two is then before the other.
    return year == o.year && month == o.month && day == o.day && dayOfWeek == o.dayOfWeek &&
           hour == o.hour && minute == o.minute && second == o.second &&
           millisecond == o.millisecond;
}

namespace {
template <size_t N>
bool Before(const int32_t (&a)[N], const int32_t (&b)[N]) {
    // The first differing field decides, so the arrays must run from the largest unit to the
    // smallest; equal arrays give false.
    for (size_t i = 0; i < N; ++i) {
        if (a[i] != b[i])
            return a[i] < b[i];
    }
    return false;
}
}  // namespace

bool NLX_Timestamp::IsBefore(const NLX_Timestamp& o) const {
    const int32_t a[] = {year, month, day, hour, minute, second, millisecond};
    const int32_t b[] = {o.year, o.month, o.day, o.hour, o.minute, o.second, o.millisecond};
    return Before(a, b);
}

bool NLX_Timestamp::IsSameDate(const NLX_Timestamp& o) const {
    return year == o.year && month == o.month && day == o.day;
}

bool NLX_Timestamp::IsDateBefore(const NLX_Timestamp& o) const {
    const int32_t a[] = {year, month, day};
    const int32_t b[] = {o.year, o.month, o.day};
    return Before(a, b);
}

bool NLX_Timestamp::IsMonthDayNotAfter(const NLX_Timestamp& o) const {
    // The sides are swapped: when o is not before this one, this one is on or before o, and an
    // equal day gives true.
    const int32_t a[] = {o.month, o.day};
    const int32_t b[] = {month, day};
    return !Before(a, b);
}

bool NLX_Timestamp::IsSameTimeOfDay(const NLX_Timestamp& o) const {
    return hour == o.hour && minute == o.minute && second == o.second &&
           millisecond == o.millisecond;
}

bool NLX_Timestamp::IsTimeOfDayBefore(const NLX_Timestamp& o) const {
    const int32_t a[] = {hour, minute, second, millisecond};
    const int32_t b[] = {o.hour, o.minute, o.second, o.millisecond};
    return Before(a, b);
}

NLX_Status NLX_Timestamp::AddDaysLong(int64_t n) {
    NLX_Status status = AddUnits(*this, n, Unit::Day);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Timestamp::AddHoursLong(int64_t n) {
    NLX_Status status = AddUnits(*this, n, Unit::Hour);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Timestamp::AddMinutesLong(int64_t n) {
    NLX_Status status = AddUnits(*this, n, Unit::Minute);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Timestamp::AddSeconds(int64_t n) {
    NLX_Status status = AddUnits(*this, n, Unit::Second);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Timestamp::AddMilliseconds(int64_t n) {
    NLX_Status status = AddUnits(*this, n, Unit::Millisecond);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Timestamp::AddDuration(const NLX_Duration& d) {
    if (month < 1 || month > 12)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const int64_t sign = d.sign;
    NLX_Timestamp t = *this;
    // Months first, then the time fields from the smallest up, with floor carries.
    int64_t months = int64_t{month} - 1 + sign * d.months;
    // The month is zero-based for the division: January minus one month gives -1, which is
    // December with the year reduced by one.
    int64_t y = int64_t{year} + sign * d.years + FloorDiv(months, 12);
    t.month = static_cast<int32_t>(FloorMod(months, 12) + 1);
    int64_t carry = Carry(t.millisecond, sign * d.milliseconds, 1000);
    carry = Carry(t.second, sign * d.seconds + carry, 60);
    carry = Carry(t.minute, sign * d.minutes + carry, 60);
    carry = Carry(t.hour, sign * d.hours + carry, 24);
    // The start day clamped into the new month, then the day count applied
    // from the first of that month (the same as rolling month by month).
    int64_t startDay = std::clamp<int64_t>(day, 1, DaysInMonthOf(y, t.month));
    // The clamp comes first: 31 January 2023 plus one month starts from 28 February. Counting from
    // the first of the month then lets the days, forward or back, run across month ends.
    int64_t dayOffset = startDay - 1 + sign * d.days + carry;
    int64_t newYear = 0;
    int32_t newMonth = 0, newDay = 0;
    CivilFromDays64(NLX_DaysFromCivil(y, t.month, 1) + dayOffset, newYear, newMonth, newDay);
    if (!FitsInt32(newYear))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    t.year = static_cast<int32_t>(newYear);
    t.month = newMonth;
    t.day = newDay;
    t.dayOfWeek = WeekdayOf(t.year, t.month, t.day);
    *this = t;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Timestamp::Subtract(const NLX_Timestamp& other, NLX_Duration& d) const {
    if (!IsTimeOfDayValid())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (!other.IsTimeOfDayValid())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    d.Clear();
    if (month < 1 || month > 12 || other.month < 1 || other.month > 12)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (IsBefore(other)) {
        // The roles are swapped so that the rest deals with a difference that is not negative.
        // This goes one level deep, since the swapped pair is not in this order again, and the
        // sign is turned afterwards.
        NLX_Status status = other.Subtract(*this, d);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        d.sign = -d.sign;
        return NLX_STATUS_OK;
    }
    int32_t ms = 0, s = 0, min = 0, h = 0;
    // 01:00 on 1 March 2024 less 23:00 on 28 February gives -22 hours, which become 2 with a
    // borrow. Two hours after the earlier time is 01:00 on 29 February, so one whole day is left:
    // 1 day and 2 hours. The last borrow is not needed, since reached has already crossed
    // midnight.
    int64_t borrow = Carry(ms, int64_t{millisecond} - other.millisecond, 1000);
    borrow = Carry(s, int64_t{second} - other.second + borrow, 60);
    borrow = Carry(min, int64_t{minute} - other.minute + borrow, 60);
    Carry(h, int64_t{hour} - other.hour + borrow, 24);
    // other plus the time part lands on this time of day; the rest is whole days.
    NLX_Timestamp reached = other;
    NLX_Duration partial;
    partial.SetTime(h, min, s, ms, 1);
    if (reached.AddDuration(partial) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    int64_t days = NLX_DaysFromCivil(year, month, day) -
                   NLX_DaysFromCivil(reached.year, reached.month, reached.day);
    if (days > 2147483646)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    d.SetTime(h, min, s, ms, 1);
    d.days = static_cast<int32_t>(days);
    if (d.IsZero())
        d.Clear();
    return NLX_STATUS_OK;
}

int32_t NLX_Hour12(int32_t hour) {
    // Midnight, 0, shows as 12, noon stays 12 and 13 becomes 1.
    if (hour == 0)
        return 12;
    return hour > 12 ? hour - 12 : hour;
}

const wchar_t* NLX_Timestamp::GetMonthName() const {
    return NLX_MonthShortName(month);
}

const wchar_t* NLX_Timestamp::GetDayOfWeekName() const {
    return NLX_WeekdayShortName(dayOfWeek == -1 ? WeekdayOf(year, month, day) : dayOfWeek);
}

NLX_Status NLX_Timestamp::Parse(const wchar_t* text, size_t length, NLX_TextFormat format) {
    NLX_Status status = ParseText(*this, text, length, format);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Timestamp::Parse(const char* text, size_t length, NLX_TextFormat format) {
    NLX_Status status = ParseText(*this, text, length, format);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Timestamp::Format(wchar_t* buffer, size_t capacity, NLX_TextFormat format) const {
    return FormatTraced(buffer, capacity, FormatText(*this, buffer, capacity, format));
}

NLX_Status NLX_Timestamp::Format(char* buffer, size_t capacity, NLX_TextFormat format) const {
    return FormatTraced(buffer, capacity, FormatText(*this, buffer, capacity, format));
}

NLX_Status NLX_Timestamp::Parse(const uint8_t* bytes, size_t length, NLX_TextFormat format) {
    if (bytes == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (format == NLX_FORMAT_TIME_T32) {
        if (length < 4)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        // The lowest byte comes first, and the parts are unsigned so that the shift into the top
        // bit is well defined. The cast to int32_t restores the sign: four bytes of FF hex are -1,
        // one second before 1970.
        uint32_t raw = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                       uint32_t{bytes[3]} << 24;
        *this = NLX_TimestampFromUnixMilliseconds(int64_t{static_cast<int32_t>(raw)} * 1000);
        return NLX_STATUS_OK;
    }
    if (format == NLX_FORMAT_PACKED8) {
        if (length < 8)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        Invalidate();
        // The milliseconds take two bytes, high byte first. Byte 6 holds the month in its low half
        // and the top four bits of the year in its high half: 73 and E8 hex are month 3 of year
        // 7E8 hex, 2024. A date that is not valid is kept too, with weekday -1.
        millisecond = bytes[0] << 8 | bytes[1];
        second = bytes[2];
        minute = bytes[3];
        hour = bytes[4];
        day = bytes[5];
        month = bytes[6] & 0x0F;
        year = (bytes[6] >> 4) << 8 | bytes[7];
        dayOfWeek = IsDateValid() ? WeekdayOf(year, month, day) : -1;
        return NLX_STATUS_OK;
    }
    return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
}

NLX_Status NLX_Timestamp::Format(uint8_t* buffer, size_t capacity, NLX_TextFormat format) const {
    if (buffer == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (format != NLX_FORMAT_TIME_T32 && format != NLX_FORMAT_PACKED8)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (!IsValid())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (format == NLX_FORMAT_TIME_T32) {
        if (capacity < 4)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        // The sum is 64 bits wide because the day number is, so it can be tested before it is
        // narrowed. Milliseconds are dropped.
        int64_t seconds =
            NLX_DaysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
        // Four bytes hold 1901-12-13 to 2038-01-19; a time outside would wrap.
        if (!FitsInt32(seconds))
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        uint32_t raw = static_cast<uint32_t>(static_cast<int32_t>(seconds));
        for (int i = 0; i < 4; ++i) buffer[i] = static_cast<uint8_t>(raw >> (8 * i));
        return NLX_STATUS_OK;
    }
    if (capacity < 8)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // Twelve bits of year and one byte per time field.
    if (year > 4095 || millisecond > 0xFFFF)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    buffer[0] = static_cast<uint8_t>(millisecond >> 8);
    buffer[1] = static_cast<uint8_t>(millisecond);
    buffer[2] = static_cast<uint8_t>(second);
    buffer[3] = static_cast<uint8_t>(minute);
    buffer[4] = static_cast<uint8_t>(hour);
    buffer[5] = static_cast<uint8_t>(day);
    buffer[6] = static_cast<uint8_t>((year >> 8 & 0x0F) << 4 | (month & 0x0F));
    buffer[7] = static_cast<uint8_t>(year);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Timestamp::FromString(const std::wstring& text, NLX_TextFormat format) {
    return Parse(text.c_str(), text.size(), format);
}

NLX_Status NLX_Timestamp::ToString(std::wstring& text, NLX_TextFormat format) const {
    return FormatToString(*this, text, format);
}

void NLX_Timestamp::LogUtcTimeSet() const {
    wchar_t buffer[NLX_TIME_TEXT_CAPACITY] = {};
    Format(buffer, NLX_TIME_TEXT_CAPACITY, NLX_FORMAT_DATE_TIME);
    NLX_LOG(NLX_LOG_SYSTEM, L"Quillarbor - UTC time set: %S", buffer);
}

// ---- NLX_Duration

bool NLX_Duration::IsZero() const {
    return years == 0 && months == 0 && days == 0 && hours == 0 && minutes == 0 && seconds == 0 &&
           milliseconds == 0;
}

void NLX_Duration::SetTime(int32_t h, int32_t min, int32_t s, int32_t ms, int32_t sgn) {
    sign = sgn;
    years = months = days = 0;
    hours = h;
    minutes = min;
    seconds = s;
    milliseconds = ms;
}

int64_t NLX_Duration::ToMilliseconds() const {
    // Fields read from files can be as large as 32 bits allow: saturate
    // rather than overflow.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // A year counts as 365 days and a month as 30, so P1Y1M is 395 days. The chain stops at the
    // first overflow, and the total is then the largest 64-bit value.
    int64_t total = 0;
    bool over = __builtin_mul_overflow(int64_t{years}, 365, &total) ||
                __builtin_add_overflow(total, int64_t{months} * 30 + days, &total) ||
                __builtin_mul_overflow(total, 24, &total) ||
                __builtin_add_overflow(total, hours, &total) ||
                __builtin_mul_overflow(total, 60, &total) ||
                __builtin_add_overflow(total, minutes, &total) ||
                __builtin_mul_overflow(total, 60, &total) ||
                __builtin_add_overflow(total, seconds, &total) ||
                __builtin_mul_overflow(total, 1000, &total) ||
                __builtin_add_overflow(total, milliseconds, &total);
    if (over)
        total = kMax;
    // A sign of 0 makes the whole duration zero whatever the fields hold. Negating the saturated
    // total stays in range, as the lowest 64-bit value lies one further from zero.
    if (sign == 0)
        return 0;
    return sign < 0 ? -total : total;
}

void NLX_Duration::FromMicroseconds(uint64_t microseconds) {
    // Half a millisecond rounds up: 1499 gives 1 and 1500 gives 2. Adding 500 before the division
    // could overflow near 2^64; testing the remainder cannot.
    uint64_t ms = microseconds / 1000 + (microseconds % 1000 >= 500 ? 1 : 0);
    SplitMilliseconds(*this, ms);  // 2^64 us is far below 2^31 days
}

bool NLX_Duration::IsLess(const NLX_Duration& other, bool orEqual) const {
    // Months differ in length, so two durations may have no fixed order. These are the reference
    // dates of XML Schema, and one duration is less only if it ends earlier from each of them. P1M
    // against P30D: from September both end on 1 October, from February 1697 P1M ends on 1 March
    // and P30D on 3 March, so neither is less.
    static constexpr NLX_Timestamp kReferences[] = {
        {1696, 9, 1, -1, 0, 0, 0, 0},
        {1697, 2, 1, -1, 0, 0, 0, 0},
        {1903, 3, 1, -1, 0, 0, 0, 0},
        {1903, 7, 1, -1, 0, 0, 0, 0},
    };
    for (const NLX_Timestamp& reference : kReferences) {
        NLX_Timestamp a = reference, b = reference;
        if (a.AddDuration(*this) != NLX_STATUS_OK || b.AddDuration(other) != NLX_STATUS_OK)
            return false;
        // The first reference that speaks against the order ends the search. A sum that cannot be
        // formed gives false too, so a false answer does not mean that the other duration is less.
        if (orEqual ? b.IsBefore(a) : !a.IsBefore(b))
            return false;
    }
    return true;
}

NLX_Status NLX_Duration::Parse(const wchar_t* text, size_t length, NLX_TextFormat format) {
    if (format != NLX_FORMAT_XS_DURATION)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Status status = ParseXsDuration(*this, text, length);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Duration::Parse(const char* text, size_t length, NLX_TextFormat format) {
    if (format != NLX_FORMAT_XS_DURATION)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Status status = ParseXsDuration(*this, text, length);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Duration::Format(wchar_t* buffer, size_t capacity, NLX_TextFormat format) const {
    return FormatTraced(buffer, capacity, FormatDuration(*this, buffer, capacity, format));
}

NLX_Status NLX_Duration::Format(char* buffer, size_t capacity, NLX_TextFormat format) const {
    return FormatTraced(buffer, capacity, FormatDuration(*this, buffer, capacity, format));
}

NLX_Status NLX_Duration::Parse(const uint8_t* bytes, size_t length, NLX_TextFormat format) {
    if (format != NLX_FORMAT_PACKED8 || length < 8)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (bytes == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    int64_t total = GetBigEndian64(bytes);
    // The magnitude is formed in unsigned arithmetic, because the lowest 64-bit value has no
    // positive counterpart.
    uint64_t magnitude =
        total < 0 ? 0 - static_cast<uint64_t>(total) : static_cast<uint64_t>(total);
    // A count from a file or a peer: more days than a field holds is refused.
    if (!SplitMilliseconds(*this, magnitude))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (total < 0)
        sign = -1;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Duration::Format(uint8_t* buffer, size_t capacity, NLX_TextFormat format) const {
    if (format != NLX_FORMAT_PACKED8 || capacity < 8)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (buffer == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // Years and months go in as 365 and 30 days, so reading the bytes back gives a day count
    // instead of those fields.
    PutBigEndian64(buffer, ToMilliseconds());
    return NLX_STATUS_OK;
}

NLX_Status NLX_Duration::FromString(const std::wstring& text, NLX_TextFormat format) {
    return Parse(text.c_str(), text.size(), format);
}

NLX_Status NLX_Duration::ToString(std::wstring& text, NLX_TextFormat format) const {
    return FormatToString(*this, text, format);
}

// ---- NLX_TimespanUnitValue

const NLX_EnumName NLX_TimespanUnitNames[] = {
    {L"hours", NLX_TIMESPAN_HOURS},
    {L"minutes", NLX_TIMESPAN_MINUTES},
    {L"seconds", NLX_TIMESPAN_SECONDS},
    {nullptr, NLX_TIMESPAN_NONE},
};

NLX_Status NLX_TimespanUnitValue::SetUnits(int32_t units) {
    if (units != NLX_TIMESPAN_HOURS && units != NLX_TIMESPAN_MINUTES &&
        units != NLX_TIMESPAN_SECONDS && units != NLX_TIMESPAN_NONE) {
        NLX_LOG(NLX_LOG_ERROR, L"Timespan - Unsupported units %d", units);
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    m_units = units;
    return NLX_STATUS_OK;
}

NLX_Status NLX_TimespanUnitValue::SetValue(uint32_t value) {
    if (value == 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_value = value;
    return NLX_STATUS_OK;
}

NLX_Status NLX_TimespanUnitValue::Set(int32_t units, uint32_t value) {
    // The units are taken over first, so a value of 0 makes the call fail with the new units
    // already in place.
    NLX_Status status = SetUnits(units);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = SetValue(value);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

void NLX_TimespanUnitValue::Clear() {
    m_units = NLX_TIMESPAN_NONE;
    m_value = 0;
}

void NLX_TimespanUnitValue::Assign(const NLX_TimespanUnitValue& other) {
    m_units = other.m_units;
    m_value = other.m_value;
}

NLX_Status NLX_TimespanUnitValue::ToDuration(NLX_Duration& duration) const {
    duration.Clear();
    duration.sign = 1;
    // The count is unsigned; a field holds at most 2^31 - 1.
    int32_t value =
        static_cast<int32_t>(std::min<uint32_t>(m_value, std::numeric_limits<int32_t>::max()));
    // The count goes into its own field without being carried up: 90 minutes stay 90 minutes and
    // do not become an hour and a half.
    switch (m_units) {
        case NLX_TIMESPAN_HOURS:
            duration.hours = value;
            return NLX_STATUS_OK;
        case NLX_TIMESPAN_MINUTES:
            duration.minutes = value;
            return NLX_STATUS_OK;
        case NLX_TIMESPAN_SECONDS:
            duration.seconds = value;
            return NLX_STATUS_OK;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"Timespan - Unsupported units %d", m_units);
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    }
}

void NLX_TimespanUnitValue::ToString(std::wstring& text) const {
    NLX_FormatAppend(text, L"%u ", m_value);
    switch (m_units) {
        case NLX_TIMESPAN_HOURS:
            text += L"hours";
            break;
        case NLX_TIMESPAN_MINUTES:
            text += L"minutes";
            break;
        case NLX_TIMESPAN_SECONDS:
            text += L"seconds";
            break;
        default:
            text += L"<unsupported>";
            break;
    }
}

// ---- NLX_TickTimer and the free functions

uint32_t NLX_TickTimer::Restart() {
    m_start = NLX_ClockTicks();
    return m_start;
}

uint32_t NLX_TickTimer::ElapsedMs() const {
    // Unsigned subtraction stays right across one wrap of the 32-bit tick: start FFFFFFF0 hex and
    // now 10 hex give 32. A span longer than about 49.7 days starts again from 0.
    return NLX_ClockTicks() - m_start;
}

namespace {

// Under a test clock: until it reaches the end (in microseconds).
void WaitForTestClock(uint64_t end) {
    static SleepWaiters* waiters = new SleepWaiters;  // never destroyed: see SleepWaiters
    // The loop below also ends when the manual clock is taken away, so a sleeper does not hang on
    // a clock that is no longer advanced.
    std::unique_lock<std::mutex> lock(waiters->lock);
    // The short real-time bound only re-checks a clock that a test replaced.
    while (NLX_ClockIsManual() && NLX_ClockMicroseconds() < end)
        waiters->changed.wait_for(lock, std::chrono::milliseconds(50));
}

}  // namespace

void NLX_Sleep(uint32_t milliseconds) {
    if (!NLX_ClockIsManual()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    // The product is widened to 64 bits: in 32 bits it would wrap from 4294968 ms on, about 72
    // minutes.
    WaitForTestClock(NLX_ClockMicroseconds() + uint64_t{milliseconds} * 1000u);
}

void NLX_SleepMicroseconds(uint64_t microseconds) {
    if (!NLX_ClockIsManual()) {
        // 1500000 us become 1 s and 500000000 ns; the nanosecond part stays below one second, as
        // the call requires. clock_nanosleep returns the error itself instead of setting errno and
        // writes the time left into the same structure, so the loop goes on with the rest.
        timespec left{static_cast<time_t>(microseconds / 1000000),
                      static_cast<long>(microseconds % 1000000 * 1000)};
        // a signal ends the sleep early: sleep the rest
        while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
        }
        return;
    }
    WaitForTestClock(NLX_ClockMicroseconds() + microseconds);
}

NLX_Status NLX_GetUtcTime32(uint8_t (&buffer)[4]) {
    NLX_Timestamp now = NLX_ClockUtcNow();
    NLX_Status status = now.Format(buffer, 4, NLX_FORMAT_TIME_T32);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_SetUtcTime32(const uint8_t (&buffer)[4]) {
    NLX_Timestamp time;
    NLX_Status status = time.Parse(buffer, 4, NLX_FORMAT_TIME_T32);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = NLX_CheckTimestampText(time);
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
    time.LogUtcTimeSet();
    return NLX_STATUS_OK;
}

NLX_Status NLX_CheckTimestampText(const NLX_Timestamp& timestamp) {
    // The 19 characters of a date and time with four-digit year and the terminating zero fill the
    // 20 bytes exactly. The text is thrown away; only the status of the format counts.
    char buffer[20] = {};
    NLX_Status status = timestamp.Format(buffer, sizeof(buffer), NLX_FORMAT_DATE_TIME);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}
