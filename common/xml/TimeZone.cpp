/*
 * Converts time zone descriptions between POSIX TZ text, XML and zoneinfo files, and uses them to
 * shift timestamps between UTC and local time. Biases are minutes added to local time to get UTC,
 * so they are positive west of Greenwich, as in POSIX. PosixScanner parses both whole TZ texts and
 * the rule texts in XML. For a conversion, GetTransitions picks the rules of the year,
 * ComputeTransitionDate dates them, and IsDaylightTime compares the timestamp with the result.
 * NLX_TimeZoneTable owns copies of zones, and Find matches a zone against them.
 */
#include "xml/TimeZone.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <new>
#include <set>
#include <sstream>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/SplitWideString.h"
#include "core/StringConvert.h"
#include "xml/TokenTables.h"

// The rows must stay in the order of the rule type values, because WriteRuleChildren uses the type
// as an index here; the null row ends the table for lookups by name.
const NLX_EnumName NLX_TimeZoneRuleTypeNames[] = {
    {L"na", NLX_TZ_RULE_NONE}, {L"md", NLX_TZ_RULE_MD}, {L"mwd", NLX_TZ_RULE_MWD},
    {L"j0", NLX_TZ_RULE_J0},   {L"j1", NLX_TZ_RULE_J1}, {nullptr, -1},
};

namespace {

// Hours of a POSIX time: the tz database allows -167..167.
constexpr int32_t kMaxPosixHours = 167;

// Unused fields of a rule have to be 0, since SameRule compares them all and would otherwise tell
// two equal rules apart by a field their type ignores.
NLX_Timestamp ZeroRule() {
    NLX_Timestamp t;
    t.year = t.month = t.day = t.dayOfWeek = 0;
    t.hour = t.minute = t.second = t.millisecond = 0;
    return t;
}

bool IsRuleType(NLX_TimeZoneRuleType type) {
    return type >= 1 && type <= 4;
}

bool IsAsciiLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}
bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}
bool IsNumberMark(wchar_t c) {
    return c == L'+' || c == L',' || c == L'-' || IsDigit(c);
}

bool SameRule(const NLX_Timestamp& a, const NLX_Timestamp& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.dayOfWeek == b.dayOfWeek &&
           a.hour == b.hour && a.minute == b.minute && a.second == b.second &&
           a.millisecond == b.millisecond;
}

// "-" when negative, hours, ":mm" when minutes or seconds, ":ss" when seconds.
void FormatPosixSeconds(std::wstring& out, int64_t seconds) {
    // The sign goes out first and the rest is worked on as a positive number: -1800 gives -0:30,
    // where dividing directly would give 0 hours and lose the sign.
    if (seconds < 0) {
        out += L'-';
        seconds = -seconds;
    }
    int64_t hours = seconds / 3600;
    int64_t minutes = seconds / 60 % 60;
    int64_t rest = seconds % 60;
    out += std::to_wstring(hours);
    auto two = [&out](int64_t v) {
        out += L':';
        out += static_cast<wchar_t>(L'0' + v / 10);
        out += static_cast<wchar_t>(L'0' + v % 10);
    };
    // Minutes are written even when 0 if seconds follow, so 3605 becomes 1:00:05 and not 1:05.
    if (minutes != 0 || rest != 0)
        two(minutes);
    if (rest != 0)
        two(rest);
}

// Joins the parts with their signs: hour -1 and minute -30 give -5400, the value that
// PosixScanner::Rule had split.
int64_t RuleSeconds(const NLX_Timestamp& rule) {
    return int64_t{rule.hour} * 3600 + int64_t{rule.minute} * 60 + rule.second;
}

// A cursor over a POSIX TZ text.
class PosixScanner {
  public:
    // Keeps only the pointer, so the text must outlive the scanner.
    PosixScanner(const wchar_t* text, size_t length) : m_text(text), m_end(length) {}
    bool AtEnd() const { return m_pos >= m_end || m_text[m_pos] == 0; }
    wchar_t Peek() const { return AtEnd() ? 0 : m_text[m_pos]; }
    bool Take(wchar_t c) {
        if (Peek() != c || c == 0)
            return false;
        ++m_pos;
        return true;
    }

    // POSIX names have three characters at least; a shorter one would be
    // written padded with '_', which no reader takes back.
    static constexpr size_t kShortestName = 3;

    // Reads a quoted name such as <+03> or a bare one such as EST. Only the quoted form may hold
    // digits and signs, because a bare name ends where its offset begins.
    NLX_Status Name(std::wstring& name) {
        name.clear();
        if (Take(L'<')) {
            while (!AtEnd() && name.size() < NLX_TIME_ZONE_NAME_LENGTH) {
                wchar_t c = Peek();
                if (!(IsAsciiLetter(c) || IsDigit(c) || c == L'+' || c == L'-' || c > 126))
                    break;
                name += c;
                ++m_pos;
            }
            if (!Take(L'>') || name.size() < kShortestName)
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            return 0;
        }
        // A bare name over the limit is cut by this loop, and its remaining characters then make
        // the Time call after it fail.
        while (!AtEnd() && name.size() < NLX_TIME_ZONE_NAME_LENGTH) {
            wchar_t c = Peek();
            if (!(IsAsciiLetter(c) || c > 126))
                break;
            name += c;
            ++m_pos;
        }
        if (name.size() < kShortestName)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        return 0;
    }

    // [+|-]hh[:mm[:ss]] in seconds.
    NLX_Status Time(bool signAllowed, int64_t& seconds) {
        int64_t sign = 1;
        if (signAllowed && Take(L'-')) {
            sign = -1;
        } else if (signAllowed) {
            Take(L'+');
        }
        int64_t hours = 0, minutes = 0, rest = 0;
        // Hours need one digit, minutes and seconds two: 5:30 gives 19800 seconds, while 5:3 is
        // refused.
        if (!Number(1, hours) || hours > kMaxPosixHours) {
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        }
        if (Take(L':')) {
            if (!Number(2, minutes) || minutes > 59)
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            if (Take(L':') && (!Number(2, rest) || rest > 59)) {
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            }
        }
        seconds = sign * (hours * 3600 + minutes * 60 + rest);
        return 0;
    }

    // Parses Mm.w.d, Jn or n, each with an optional /time, into the fields that the type uses. In
    // the M form day holds the week and not a day: M3.2.0 gives month 3, day 2 and dayOfWeek 0.
    // Only the shape of that form is checked here; its ranges are left to NLX_IsRuleValid. The
    // rule is reset even when the call fails.
    NLX_Status Rule(NLX_Timestamp& rule, NLX_TimeZoneRuleType& type) {
        rule = ZeroRule();
        int64_t a = 0, b = 0, c = 0;
        if (Take(L'M')) {
            if (!Number(1, a) || !Take(L'.') || !Number(1, b) || !Take(L'.') || !Number(1, c)) {
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            }
            type = NLX_TZ_RULE_MWD;
            rule.month = static_cast<int32_t>(a);
            rule.day = static_cast<int32_t>(b);
            rule.dayOfWeek = static_cast<int32_t>(c);
        } else if (Take(L'J')) {
            if (!Number(1, a) || a < 1 || a > 365)
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            type = NLX_TZ_RULE_J1;
            rule.day = static_cast<int32_t>(a);
        } else {
            // The plain form counts from 0 and includes February 29, so 59 is March 1 in a common
            // year and February 29 in a leap year. The J form above starts at 1 and skips that
            // day, so J60 is March 1 in both.
            if (!Number(1, a) || a > 365)
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            type = NLX_TZ_RULE_J0;
            rule.day = static_cast<int32_t>(a);
        }
        int64_t seconds = 2 * 3600;
        if (Take(L'/')) {
            NLX_Status status = Time(true, seconds);
            if (status != 0)
                return NLX_FAIL(status);
        }
        // Division truncates toward zero, so each part keeps the sign: /-1:30 is -5400 and becomes
        // hour -1, minute -30, second 0. Hours can also pass 23; ComputeTransitionDate handles
        // both cases.
        rule.hour = static_cast<int32_t>(seconds / 3600);
        rule.minute = static_cast<int32_t>(seconds / 60 % 60);
        rule.second = static_cast<int32_t>(seconds % 60);
        return 0;
    }

  private:
    // At least minDigits digits; values are bounded, so no overflow.
    bool Number(size_t minDigits, int64_t& value) {
        value = 0;
        size_t digits = 0;
        while (IsDigit(Peek())) {
            // The cap lies above the limits that callers test, 59, 167 and 365, so a capped number
            // still fails there; in the M form it fails in NLX_IsRuleValid.
            value = std::min<int64_t>(value * 10 + (Peek() - L'0'), 1000000);
            ++m_pos;
            ++digits;
        }
        return digits >= minDigits;
    }

    const wchar_t* m_text;
    size_t m_end;
    size_t m_pos = 0;
};

std::wstring Cut(const std::wstring& text, size_t length) {
    return text.substr(0, length);
}

}  // namespace

// ---- free functions

bool NLX_IsRuleValid(const NLX_Timestamp& rule, NLX_TimeZoneRuleType type) {
    // A zone without rules is valid too, hence true for none. The day is not compared with the
    // length of its month; a date such as February 31 is left to the date calculation.
    switch (type) {
        case NLX_TZ_RULE_NONE:
            return true;
        case NLX_TZ_RULE_MD:
            return rule.day >= 1 && rule.day <= 31 && rule.month >= 1 && rule.month <= 12;
        case NLX_TZ_RULE_MWD:
            // For this type day is the week of the month, and week 5 stands for the last such
            // weekday.
            return rule.day >= 0 && rule.day <= 5 && rule.dayOfWeek >= 0 && rule.dayOfWeek <= 6 &&
                   rule.month >= 1 && rule.month <= 12;
        case NLX_TZ_RULE_J0:
            return rule.day >= 0 && rule.day <= 365;
        case NLX_TZ_RULE_J1:
            return rule.day >= 1 && rule.day <= 365;
        default:
            return false;
    }
}

// Builds a short name for a TZ text. From three words on, the initials are joined: Eastern
// Standard Time gives EST. Otherwise the name itself is used, cut or quoted according to its
// characters. Outside the quoted form, digits, signs and commas become _ and the result is filled
// up to three characters, so an empty name gives ___.
void NLX_MakeZoneAbbreviation(std::wstring& abbreviation, const std::wstring& name) {
    abbreviation.clear();
    std::deque<std::wstring> words;
    NLX_SplitWideString(name, words, L" ");
    if (name.size() > 3 && words.size() > 2) {
        for (const std::wstring& word : words) {
            // Words that start with an ASCII digit or punctuation give no initial: Zone 1 North
            // yields ZN, then ZN_ after the padding.
            if (word.empty() || (word[0] < 0x80 && !IsAsciiLetter(word[0])))
                continue;
            abbreviation += word[0];
        }
    }
    if (abbreviation.empty()) {
        bool marks = std::any_of(name.begin(), name.end(), IsNumberMark);
        bool plain = std::all_of(name.begin(), name.end(), [](wchar_t c) {
            return IsAsciiLetter(c) || IsDigit(c) || c == L'+' || c == L'-';
        });
        if (!marks) {
            abbreviation = name.substr(0, 10);
        } else if (plain) {
            // Eight characters and two brackets make ten, the length to which FormatPosix cuts
            // names, so the closing bracket survives: +03 becomes <+03>. Returning here keeps the
            // masking below away from the signs and digits.
            abbreviation = L"<" + name.substr(0, 8) + L">";
            return;
        } else {
            abbreviation = name.substr(0, 3);
        }
    }
    if (!abbreviation.empty() && abbreviation[0] == L':')
        abbreviation[0] = L'_';
    for (wchar_t& c : abbreviation) {
        if (IsNumberMark(c))
            c = L'_';
    }
    while (abbreviation.size() < 3) abbreviation += L'_';
}

// Appends to text, without clearing it, a rule that PosixScanner::Rule can parse. Type none is an
// error, so callers make sure that there are rules before the call.
NLX_Status NLX_FormatPosixRule(std::wstring& text, const NLX_Timestamp& rule,
                               NLX_TimeZoneRuleType type) {
    switch (type) {
        case NLX_TZ_RULE_MD:
        case NLX_TZ_RULE_MWD: {
            // A fixed day is written as the week it falls in, since POSIX has no month and day
            // form: day 10 gives 9 / 7 + 1 = 2, and day 29 gives 5.
            int32_t week = type == NLX_TZ_RULE_MD ? (rule.day - 1) / 7 + 1 : rule.day;
            int32_t weekday = rule.dayOfWeek;
            if (type == NLX_TZ_RULE_MD && (weekday < 0 || weekday > 6)) {
                NLX_Status status = NLX_DayOfWeek(rule.year, rule.month, rule.day, weekday);
                if (status != 0)
                    return NLX_FAIL(status);
            }
            text += L"M" + std::to_wstring(rule.month) + L"." + std::to_wstring(week) + L"." +
                    std::to_wstring(weekday);
            break;
        }
        case NLX_TZ_RULE_J0:
            text += std::to_wstring(rule.day);
            break;
        case NLX_TZ_RULE_J1:
            text += L"J" + std::to_wstring(rule.day);
            break;
        default:
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    // POSIX assumes 2:00:00 when no time is given, as does PosixScanner::Rule, so that time is
    // left out; 3:00:00 is written as /3.
    if (!(rule.hour == 2 && rule.minute == 0 && rule.second == 0)) {
        text += L'/';
        FormatPosixSeconds(text, RuleSeconds(rule));
    }
    return 0;
}

// ---- NLX_TimeZone

void NLX_TimeZone::Clear() {
    m_info = NLX_TimeZoneInfo{};
    m_info.standardDate = ZeroRule();
    m_info.daylightDate = ZeroRule();
}

// Stores the record unchecked; IsValid and HasDaylightRules judge it when it is used.
NLX_Status NLX_TimeZone::SetInfo(const NLX_TimeZoneInfo& info) {
    m_info = info;
    return 0;
}

void NLX_TimeZone::SetDisplayName(const std::wstring& text) {
    m_info.displayName = Cut(text, NLX_TIME_ZONE_NAME_LENGTH);
}

bool NLX_TimeZone::IsValid() const {
    // Each of the three biases may be at most one day of minutes, 1440, in either direction.
    for (int32_t b : {m_info.bias, m_info.standardBias, m_info.daylightBias}) {
        if (b < -1440 || b > 1440)
            return false;
    }
    return NLX_IsRuleValid(m_info.standardDate, m_info.standardRuleType) &&
           NLX_IsRuleValid(m_info.daylightDate, m_info.daylightRuleType);
}

// Stricter than IsValid: both rules must be real and in range, because one transition alone does
// not bound a daylight period. The zone's own rules count here, not the year entries.
bool NLX_TimeZone::HasDaylightRules() const {
    return IsRuleType(m_info.standardRuleType) && IsRuleType(m_info.daylightRuleType) &&
           NLX_IsRuleValid(m_info.standardDate, m_info.standardRuleType) &&
           NLX_IsRuleValid(m_info.daylightDate, m_info.daylightRuleType);
}

// Leaves out the biases and the year entries; Find compares the biases separately.
bool NLX_TimeZone::RulesEqual(const NLX_TimeZone& other) const {
    return m_info.standardRuleType == other.m_info.standardRuleType &&
           m_info.daylightRuleType == other.m_info.daylightRuleType &&
           SameRule(m_info.standardDate, other.m_info.standardDate) &&
           SameRule(m_info.daylightDate, other.m_info.daylightDate);
}

bool NLX_TimeZone::NamesEqual(const NLX_TimeZone& other) const {
    return m_info.displayName == other.m_info.displayName &&
           m_info.standardName == other.m_info.standardName &&
           m_info.daylightName == other.m_info.daylightName;
}

bool NLX_TimeZone::DisplayNameMatches(const NLX_TimeZone& other) const {
    const std::wstring& a = m_info.displayName;
    const std::wstring& b = other.m_info.displayName;
    // Equal sizes also keep offset 4 inside the other name, where compare would throw for a
    // position beyond the end.
    if (a.size() != b.size())
        return false;
    size_t from = 0;
    // Skipping the prefix lets (GMT-05:00) Lima match (UTC-05:00) Lima.
    if (a.size() > 4 && (a.compare(0, 4, L"(GMT") == 0 || a.compare(0, 4, L"(UTC") == 0)) {
        from = 4;
    }
    return a.compare(from, std::wstring::npos, b, from, std::wstring::npos) == 0;
}

// Finds when a rule takes effect in the given year, as local clock time. The type selects which
// fields of the rule are read; the date is found first and the time is then applied to it. Type
// none falls to the default case and fails, which is how GetTransitions, and with it
// IsDaylightTime, notices that there are no rules.
NLX_Status NLX_TimeZone::ComputeTransitionDate(int32_t year, const NLX_Timestamp& rule,
                                               NLX_TimeZoneRuleType type, NLX_Timestamp& date) {
    NLX_Status status = 0;
    switch (type) {
        case NLX_TZ_RULE_MD:
            status = date.SetDate(year, rule.month, rule.day);
            if (status != 0) {
                NLX_LOG(NLX_LOG_ERROR,
                        L"TimeZone - Error calculating transition date: %04d/%02d/%02d", year,
                        rule.month, rule.day);
            }
            break;
        case NLX_TZ_RULE_MWD:
            status = date.SetToWeekdayOfMonth(year, rule.month, rule.day, rule.dayOfWeek);
            if (status != 0) {
                NLX_LOG(NLX_LOG_ERROR,
                        L"TimeZone - Error calculating transition date: %04d/%d.%d.%d", year,
                        rule.month, rule.day, rule.dayOfWeek);
            }
            break;
        case NLX_TZ_RULE_J0:
            status = date.SetFromDayOfYear(year, rule.day, true);
            if (status != 0) {
                NLX_LOG(NLX_LOG_ERROR, L"TimeZone - Error calculating transition date: %04d/%d",
                        year, rule.day);
            }
            break;
        case NLX_TZ_RULE_J1:
            status = date.SetFromDayOfYear(year, rule.day, false);
            if (status != 0) {
                NLX_LOG(NLX_LOG_ERROR, L"TimeZone - Error calculating transition date: %04d/J%d",
                        year, rule.day);
            }
            break;
        default:
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    }
    if (status != 0)
        return NLX_FAIL(status);
    int32_t ms = rule.millisecond > 0 && rule.millisecond < 1000 ? rule.millisecond : 0;
    bool withinDay = rule.hour >= 0 && rule.hour <= 23 && rule.minute >= 0 && rule.minute <= 59 &&
                     rule.second >= 0 && rule.second <= 59;
    // A rule time may be negative or beyond 23 hours; it is then added in seconds to midnight.
    // Hour 24 gives 0:00 of the next day, and hour -1 gives 23:00 of the day before.
    status = withinDay ? date.SetTimeOfDay(rule.hour, rule.minute, rule.second, ms)
                       : date.SetTimeOfDay(0, 0, 0, ms);
    if (status == 0 && !withinDay)
        status = date.AddSeconds(RuleSeconds(rule));
    if (status != 0) {
        NLX_LOG(NLX_LOG_ERROR, L"TimeZone - Error calculating transition time: %02d:%02d:%02d",
                rule.hour, rule.minute, rule.second);
        return NLX_FAIL(status);
    }
    return 0;
}

// Gives both offsets in minutes and the local times of both changes for one year. Both rules must
// yield a date or the call fails; the offsets are set only on success, while the start dates may
// already have been written.
NLX_Status NLX_TimeZone::GetTransitions(int32_t year, int32_t& standardOffset,
                                        int32_t& daylightOffset, NLX_Timestamp& standardStart,
                                        NLX_Timestamp& daylightStart) const {
    NLX_TimeZoneYearRule rules;
    rules.bias = m_info.bias;
    rules.standardBias = m_info.standardBias;
    rules.daylightBias = m_info.daylightBias;
    rules.standardDate = m_info.standardDate;
    rules.daylightDate = m_info.daylightDate;
    rules.standardRuleType = m_info.standardRuleType;
    rules.daylightRuleType = m_info.daylightRuleType;
    // A year entry replaces the zone's biases and rules together, and the first entry for the year
    // wins.
    for (const NLX_TimeZoneYearRule& entry : m_info.dynamicRules) {
        if (entry.year == year) {
            rules = entry;
            break;
        }
    }
    NLX_Status status =
        ComputeTransitionDate(year, rules.standardDate, rules.standardRuleType, standardStart);
    if (status == 0) {
        status =
            ComputeTransitionDate(year, rules.daylightDate, rules.daylightRuleType, daylightStart);
    }
    if (status != 0)
        return NLX_FAIL(status);
    // With bias 300, standardBias 0 and daylightBias -60 the offsets are 300 and 240.
    standardOffset = rules.bias + rules.standardBias;
    daylightOffset = rules.bias + rules.daylightBias;
    return 0;
}

// Tells whether t lies in daylight time by the transitions of its own year. If these cannot be
// computed the answer is false and the offset outputs stay untouched; either pointer may be null.
bool NLX_TimeZone::IsDaylightTime(const NLX_Timestamp& t, bool tIsUtc, int32_t* standardOffset,
                                  int32_t* daylightOffset) const {
    int32_t standard = 0, daylight = 0;
    NLX_Timestamp standardStart, daylightStart;
    if (GetTransitions(t.year, standard, daylight, standardStart, daylightStart) != 0) {
        return false;
    }
    if (tIsUtc) {
        // Each change is given in the clock that runs until then, so standard time starts by the
        // daylight clock and daylight time by the standard one. With offsets 300 and 240, a change
        // to standard at 2:00 local is 2:00 + 240 minutes = 6:00 UTC, and a change to daylight at
        // 2:00 is 7:00 UTC.
        standardStart.AddMinutes(daylight);
        daylightStart.AddMinutes(standard);
    }
    if (standardOffset)
        *standardOffset = standard;
    if (daylightOffset)
        *daylightOffset = daylight;
    if (standardStart.IsAfter(daylightStart)) {
        return t.IsNotBefore(daylightStart) && t.IsBefore(standardStart);
    }
    // Daylight time spans New Year, as in the southern hemisphere: with daylight from October and
    // standard from April, both January and November qualify.
    return t.IsNotBefore(daylightStart) || t.IsBefore(standardStart);
}

// Local time plus the offset is UTC, so the offset is subtracted on the way to local: at 300,
// 12:00 UTC becomes 7:00. Without useDaylight or without daylight rules the zone's standard offset
// applies all year.
void NLX_TimeZone::ConvertTime(NLX_Timestamp& t, bool useDaylight, bool toLocal) const {
    int32_t offset = m_info.bias + m_info.standardBias;
    if (useDaylight && HasDaylightRules()) {
        int32_t standard = 0, daylight = 0;
        NLX_Timestamp a, b;
        if (GetTransitions(t.year, standard, daylight, a, b) != 0)
            return;
        // toLocal doubles as tIsUtc, because a time that is to become local is in UTC. Both
        // offsets come from GetTransitions and so follow a year entry, if there is one.
        offset = IsDaylightTime(t, toLocal) ? daylight : standard;
    }
    t.AddMinutes(toLocal ? -offset : offset);
}

void NLX_TimeZone::GetAbbreviation(const NLX_Timestamp& t, bool tIsUtc, bool useDaylight,
                                   std::wstring& text) const {
    bool daylight = useDaylight && HasDaylightRules() && IsDaylightTime(t, tIsUtc);
    NLX_MakeZoneAbbreviation(text, daylight ? m_info.daylightName : m_info.standardName);
}

// Parses a name and offset, then optionally a daylight name, its offset and two rules.
// EST5EDT,M3.2.0,M11.1.0 gives bias 300, daylightBias -60, daylight from the second Sunday of
// March and standard from the first Sunday of November. With standardOnly 1 the parse stops after
// the first offset. The display name is kept and year entries are dropped.
NLX_Status NLX_TimeZone::FromPosix(const wchar_t* text, size_t length, int32_t standardOnly) {
    if ((standardOnly != 0 && standardOnly != 1) || text == nullptr) {
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    size_t real = 0;
    while (real < length && text[real] != 0) ++real;
    // The shortest form is a three-letter name and one digit, such as UTC0. POSIX leaves the
    // meaning of a leading : to the implementation, and it is refused here.
    if (real < 4 || text[0] == L':')
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);

    // Parsing goes into a local record, so m_info keeps its old value when a part fails.
    NLX_TimeZoneInfo info;
    info.displayName = m_info.displayName;
    info.standardDate = ZeroRule();
    info.daylightDate = ZeroRule();
    PosixScanner scan(text, real);
    int64_t seconds = 0;
    NLX_Status status = scan.Name(info.standardName);
    if (status == 0)
        status = scan.Time(true, seconds);
    if (status != 0)
        return NLX_FAIL(status);
    info.bias = static_cast<int32_t>(seconds / 60);
    info.standardBias = info.daylightBias = 0;
    info.standardRuleType = info.daylightRuleType = NLX_TZ_RULE_NONE;
    if (!scan.AtEnd() && standardOnly == 0) {
        status = scan.Name(info.daylightName);
        if (status != 0)
            return NLX_FAIL(status);
        if (scan.Peek() == L',' || scan.AtEnd()) {
            info.daylightBias = -60;  // one hour ahead when not given
        } else {
            status = scan.Time(true, seconds);
            if (status != 0)
                return NLX_FAIL(status);
            // The text gives the full daylight offset, the record the difference to bias: EST5EDT4
            // gives 240 - 300 = -60.
            info.daylightBias = static_cast<int32_t>(seconds / 60) - info.bias;
        }
        // The first rule starts daylight time; the second ends it and so starts standard time.
        // Without rules both types stay none, and HasDaylightRules is false although there is a
        // daylight name.
        if (scan.Take(L',')) {
            status = scan.Rule(info.daylightDate, info.daylightRuleType);
            if (status == 0 && !scan.Take(L','))
                status = NLX_STATUS_OPERATION_FAILED;
            if (status == 0)
                status = scan.Rule(info.standardDate, info.standardRuleType);
            if (status != 0)
                return NLX_FAIL(status);
        }
    }
    m_info = std::move(info);
    return 0;
}

// Writes the zone's own rules as a TZ text; year entries have no place in it. Eastern Standard
// Time and Eastern Daylight Time with bias 300, daylightBias -60 and rules M3.2.0 and M11.1.0 come
// out as EST5EDT,M3.2.0,M11.1.0. With standardOnly 1, or without daylight rules, the text ends
// after the first offset.
NLX_Status NLX_TimeZone::FormatPosix(wchar_t* buffer, size_t capacity, int32_t standardOnly) const {
    if (!IsValid())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (standardOnly != 0 && standardOnly != 1)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (buffer == nullptr || capacity <= 70)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // Leaves an empty string for the failures further down; the text is built separately and
    // copied once it is complete.
    buffer[0] = 0;
    std::wstring text;
    std::wstring name;
    NLX_MakeZoneAbbreviation(name, m_info.standardName);
    text += Cut(name, 10);
    FormatPosixSeconds(text, int64_t{m_info.bias + m_info.standardBias} * 60);
    if (standardOnly == 0 && HasDaylightRules()) {
        NLX_MakeZoneAbbreviation(name, m_info.daylightName);
        text += Cut(name, 10);
        if (m_info.daylightBias != -60) {
            FormatPosixSeconds(text, int64_t{m_info.bias + m_info.daylightBias} * 60);
        }
        text += L',';
        NLX_Status status = NLX_FormatPosixRule(text, m_info.daylightDate, m_info.daylightRuleType);
        text += L',';
        if (status == 0) {
            status = NLX_FormatPosixRule(text, m_info.standardDate, m_info.standardRuleType);
        }
        if (status != 0)
            return NLX_FAIL(status);
    }
    // Equality fails too, because the terminating zero needs a place.
    if (text.size() >= capacity)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return 0;
}

NLX_Status NLX_TimeZone::ToPosixString(std::wstring& text, int32_t standardOnly) const {
    wchar_t buffer[256];
    NLX_Status status = FormatPosix(buffer, std::size(buffer), standardOnly);
    if (status != 0)
        return NLX_FAIL(status);
    text = buffer;
    return 0;
}

// ---- XML

namespace {

// The rule-bearing part that a zone and a year entry share.
struct RuleFields {
    int32_t* bias;
    int32_t* standardBias;
    int32_t* daylightBias;
    NLX_Timestamp* standardDate;
    NLX_Timestamp* daylightDate;
    NLX_TimeZoneRuleType* standardRuleType;
    NLX_TimeZoneRuleType* daylightRuleType;
};

template <class Record>
RuleFields FieldsOf(Record& r) {
    // The order must follow the members of RuleFields: neighbours share a type, so a swap would
    // compile and mix up standard and daylight values.
    return {&r.bias,         &r.standardBias,     &r.daylightBias,    &r.standardDate,
            &r.daylightDate, &r.standardRuleType, &r.daylightRuleType};
}

// Daylight time needs both rules. If either is missing, both types and both extra biases become 0,
// which also removes the preset daylight bias of -60. This has to wait until the children are
// read, because they may come in any order.
void SettleRuleTypes(const RuleFields& f) {
    if (*f.standardRuleType == 0 || *f.daylightRuleType == 0) {
        *f.standardRuleType = *f.daylightRuleType = 0;
        *f.standardBias = *f.daylightBias = 0;
    }
}

// Takes the rule type from the attribute and the fields from the text, which has the form of a
// POSIX rule. A value of 0 or less, including the preset -1, means no rule, and the text is then
// not looked at.
NLX_Status ReadRule(const NLX_Token& child, NLX_Timestamp& date, NLX_TimeZoneRuleType& type) {
    NLX_TokenTimeZone names;
    int32_t value = -1;
    child.GetAttributeEnum(names.GetNameById(NLX_TokenTimeZoneId::type), nullptr, value,
                           NLX_TimeZoneRuleTypeNames);
    date = ZeroRule();
    if (value <= 0) {
        type = 0;
        return 0;
    }
    const std::wstring& text = child.Text();
    PosixScanner scan(text.c_str(), text.size());
    NLX_TimeZoneRuleType parsed = 0;
    if (scan.Rule(date, parsed) != 0)
        return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    type = value;
    return 0;
}

NLX_Status ReadBias(const NLX_Token& child, const RuleFields& f) {
    NLX_TokenTimeZone names;
    NLX_Status status = child.GetTextInt(*f.bias);
    if (status == 0) {
        status = child.GetAttributeInt(names.GetNameById(NLX_TokenTimeZoneId::std), nullptr,
                                       *f.standardBias);
    }
    // An absent dlt attribute must leave the preset -60 in place, so the value is read into a
    // local first; WriteRuleChildren omits the attribute for just that value.
    bool present = false;
    int32_t daylight = 0;
    if (status == 0) {
        status = child.GetAttributeInt(names.GetNameById(NLX_TokenTimeZoneId::dlt), nullptr,
                                       daylight, &present);
    }
    if (present)
        *f.daylightBias = daylight;
    return status == 0 ? 0 : NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
}

// Children of a zone or a year entry up to the parent's end tag; year
// entries go to the list when one is given.
NLX_Status ReadRuleChildren(NLX_XmlReader& reader, const NLX_Token& parent, const RuleFields& f,
                            std::vector<NLX_TimeZoneYearRule>* years) {
    *f.standardBias = 0;
    *f.daylightBias = -60;
    *f.standardRuleType = *f.daylightRuleType = 0;
    *f.standardDate = *f.daylightDate = ZeroRule();
    NLX_TokenTimeZone child;
    // The callback handles one child element. It reads the end tag of a bias or rule itself, while
    // the nested call does so for a year entry.
    NLX_Status status = NLX_ReadChildElements(reader, parent, child, [&]() -> NLX_Status {
        NLX_Status read = 0;
        switch (child.Id()) {
            case NLX_TokenTimeZoneId::bias:
                read = ReadBias(child, f);
                break;
            case NLX_TokenTimeZoneId::std:
                read = ReadRule(child, *f.standardDate, *f.standardRuleType);
                break;
            case NLX_TokenTimeZoneId::dlt:
                read = ReadRule(child, *f.daylightDate, *f.daylightRuleType);
                break;
            case NLX_TokenTimeZoneId::dyndst: {
                // The nested call for a year entry passes no list, so an entry inside an entry is
                // refused.
                if (years == nullptr)
                    return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
                NLX_TimeZoneYearRule entry;
                NLX_TokenTimeZone names;
                read = child.GetAttributeInt(names.GetNameById(NLX_TokenTimeZoneId::year), nullptr,
                                             entry.year);
                if (read == 0)
                    read = ReadRuleChildren(reader, child, FieldsOf(entry), nullptr);
                if (read != 0)
                    return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
                years->push_back(entry);
                return 0;  // its end tag is read
            }
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        if (read != 0)
            return NLX_FAIL(read);
        return child.ReadEndElement(reader);
    });
    if (status != 0)
        return status;
    SettleRuleTypes(f);
    return 0;
}

template <class Record>
NLX_Status WriteRuleChildren(NLX_TokenTimeZone& t, const Record& r) {
    // Both rules or neither, matching SettleRuleTypes on the reading side. Without them the bias
    // alone is written, since a reader would set the extra biases to 0 anyway.
    bool rules = IsRuleType(r.standardRuleType) && IsRuleType(r.daylightRuleType);
    t.SetElementInt(NLX_TokenTimeZoneId::bias, r.bias);
    NLX_Status status = 0;
    // 0 here and -60 below are the presets of ReadRuleChildren, so these values need no attribute.
    if (rules && r.standardBias != 0) {
        status =
            t.AddAttributeInt(t.GetNameById(NLX_TokenTimeZoneId::std), nullptr, r.standardBias);
    }
    if (status == 0 && rules && r.daylightBias != -60) {
        status =
            t.AddAttributeInt(t.GetNameById(NLX_TokenTimeZoneId::dlt), nullptr, r.daylightBias);
    }
    if (status == 0)
        status = t.WriteElement();
    if (status != 0 || !rules)
        return status == 0 ? 0 : NLX_FAIL(status);
    const std::pair<int32_t, std::pair<const NLX_Timestamp*, NLX_TimeZoneRuleType>> parts[] = {
        {NLX_TokenTimeZoneId::std, {&r.standardDate, r.standardRuleType}},
        {NLX_TokenTimeZoneId::dlt, {&r.daylightDate, r.daylightRuleType}}};
    for (const auto& [id, rule] : parts) {
        // A fresh string for each rule, as NLX_FormatPosixRule appends.
        std::wstring text;
        status = NLX_FormatPosixRule(text, *rule.first, rule.second);
        if (status != 0)
            return NLX_FAIL(status);
        t.SetElementString(id, text);
        status = t.AddAttributeText(t.GetNameById(NLX_TokenTimeZoneId::type), nullptr,
                                    NLX_TimeZoneRuleTypeNames[rule.second].name);
        if (status == 0)
            status = t.WriteElement();
        if (status != 0)
            return NLX_FAIL(status);
    }
    return 0;
}

}  // namespace

// Fills info from the attributes and children of an open zone element and reads through its end
// tag. Names are cut to the length that PosixScanner also uses. After a failure info is partly
// filled, so it should be used only on status 0.
NLX_Status NLX_TimeZone::Read(NLX_XmlReader& reader, NLX_Token& parent, NLX_TimeZoneInfo& info) {
    NLX_TokenTimeZone names;
    info = NLX_TimeZoneInfo{};
    info.displayName =
        Cut(parent.GetAttributeNs(names.GetNameById(NLX_TokenTimeZoneId::disp), nullptr),
            NLX_TIME_ZONE_NAME_LENGTH);
    info.standardName =
        Cut(parent.GetAttributeNs(names.GetNameById(NLX_TokenTimeZoneId::std), nullptr),
            NLX_TIME_ZONE_NAME_LENGTH);
    info.daylightName =
        Cut(parent.GetAttributeNs(names.GetNameById(NLX_TokenTimeZoneId::dlt), nullptr),
            NLX_TIME_ZONE_NAME_LENGTH);
    info.bias = 0;
    NLX_Status status = ReadRuleChildren(reader, parent, FieldsOf(info), &info.dynamicRules);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// Writes one zone element: names as attributes, then bias and rules, then a dyndst element for
// each year entry. Attributes are added before WriteStartElement, since they belong to the start
// tag, and the first failure skips the remaining steps.
NLX_Status NLX_TimeZone::Write(NLX_XmlWriter& writer, const NLX_TimeZoneInfo& info) {
    NLX_TokenTimeZone t;
    t.SetWriter(&writer);
    t.SetElement(NLX_TokenTimeZoneId::tz);
    NLX_Status status =
        t.AddAttribute(t.GetNameById(NLX_TokenTimeZoneId::disp), nullptr, info.displayName);
    if (status == 0)
        status =
            t.AddAttribute(t.GetNameById(NLX_TokenTimeZoneId::std), nullptr, info.standardName);
    if (status == 0)
        status =
            t.AddAttribute(t.GetNameById(NLX_TokenTimeZoneId::dlt), nullptr, info.daylightName);
    if (status == 0)
        status = t.WriteStartElement();
    if (status == 0)
        status = WriteRuleChildren(t, info);
    for (const NLX_TimeZoneYearRule& entry : info.dynamicRules) {
        if (status != 0)
            break;
        t.SetElement(NLX_TokenTimeZoneId::dyndst);
        status = t.AddAttributeInt(t.GetNameById(NLX_TokenTimeZoneId::year), nullptr, entry.year);
        if (status == 0)
            status = t.WriteStartElement();
        if (status == 0)
            status = WriteRuleChildren(t, entry);
        if (status == 0)
            status = t.WriteEndElement();
    }
    if (status == 0)
        status = t.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

// ---- NLX_TimeZoneTable

NLX_TimeZoneTable& NLX_TimeZoneTable::operator=(const NLX_TimeZoneTable& other) {
    // The status is dropped here; a caller that must know of a failure uses Assign, which leaves
    // the table empty in that case.
    Assign(other);
    return *this;
}

// Copies the records into a new list and moves it in at the end, so the table ends up either
// complete or, after a failure reported by status, empty.
NLX_Status NLX_TimeZoneTable::Assign(const NLX_TimeZoneTable& other) {
    if (this == &other)
        return 0;
    Records copy;
    for (const auto& record : other.m_records) {
        if (!record) {
            Clear();
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        }
        std::unique_ptr<NLX_TimeZoneInfo> item(new (std::nothrow) NLX_TimeZoneInfo(*record));
        if (!item) {
            Clear();
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        }
        copy.push_back(std::move(item));
    }
    m_records = std::move(copy);
    return 0;
}

NLX_Status NLX_TimeZoneTable::Append(const NLX_TimeZoneInfo& info) {
    std::unique_ptr<NLX_TimeZoneInfo> item(new (std::nothrow) NLX_TimeZoneInfo(info));
    if (!item)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    m_records.push_back(std::move(item));
    return 0;
}

// Takes the rule from the end of a TZif file and not from its transition table. From version 2 on,
// such a file closes with a line feed, a POSIX TZ text and a line feed. Biases and rules come from
// that text, the display name from the offset and the zone name.
NLX_Status NLX_ReadZoneInfoFile(const std::string& path, const std::wstring& zoneName,
                                NLX_TimeZoneInfo& info) {
    std::ifstream in(path, std::ios::binary);
    // zone files are a few kilobytes; anything far larger is not one
    std::string data;
    data.resize(256 * 1024);
    in.read(data.data(), static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<size_t>(in.gcount()));
    // The size test comes first because it makes data[4], back() and size() - 2 valid. data[4] is
    // the version; a version 1 file has a zero byte there and no closing TZ text.
    if (data.size() < 6 || data.compare(0, 4, "TZif") != 0 || data[4] < '2' ||
        data.back() != '\n') {
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    // Starts before the final line feed to find the one in front of the text; the length below
    // leaves both out. An empty text between them is refused by FromPosix.
    size_t start = data.rfind('\n', data.size() - 2);
    if (start == std::string::npos)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    std::wstring rule;
    NLX_Status status = NLX_AsciiToWide(
        std::string_view(data).substr(start + 1, data.size() - start - 2), rule, NLX_CONVERT_FAIL);
    NLX_TimeZone zone;
    if (status == 0)
        status = zone.FromPosix(rule, 0);
    if (status != 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    info = zone.Info();
    // The display name counts positive to the east, so the sign flips: CET-1 has bias -60 and
    // shows as (UTC+01:00).
    int32_t offset = -(info.bias + info.standardBias);
    std::wstring name = zoneName;
    std::replace(name.begin(), name.end(), L'_', L' ');
    wchar_t text[16];
    // Hours and minutes come from the absolute value, so -210 gives -03:30 with a single sign.
    int32_t magnitude = offset < 0 ? -offset : offset;
    swprintf(text, std::size(text), L"(UTC%lc%02d:%02d) ", offset < 0 ? L'-' : L'+', magnitude / 60,
             magnitude % 60);
    info.displayName = Cut(text + name, NLX_TIME_ZONE_NAME_LENGTH);
    return 0;
}

// Rebuilds the table from the zones named in zone.tab. A zone whose name cannot be converted or
// whose file gives no usable rule is skipped, so one such file does not stop the rest, while a
// failed Append ends the load. The old contents are gone even when the list cannot be opened.
NLX_Status NLX_TimeZoneTable::LoadFromSystem(const std::string& zoneinfoFolder) {
    Clear();
    std::ifstream list(zoneinfoFolder + "/zone.tab");
    if (!list) {
        NLX_LOG(NLX_LOG_ERROR, L"Error opening time zone list: %S", zoneinfoFolder);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    // The set drops duplicates. UTC is added by hand because zone.tab lists zones by country and
    // UTC belongs to none.
    std::set<std::string> zones = {"UTC"};
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string country, coordinates, zone;
        if (fields >> country >> coordinates >> zone)
            zones.insert(zone);
    }
    for (const std::string& zone : zones) {
        std::wstring wide;
        if (NLX_AsciiToWide(zone, wide, NLX_CONVERT_FAIL) != 0)
            continue;
        NLX_TimeZoneInfo info;
        if (NLX_ReadZoneInfoFile(zoneinfoFolder + "/" + zone, wide, info) != 0) {
            NLX_LOG(NLX_LOG_ERROR, L"Skipping time zone without a rule: %S", wide);
            continue;
        }
        NLX_Status status = Append(info);
        if (status != 0)
            return NLX_FAIL(status);
    }
    // Sorts from west to east, as a larger bias lies further west: 300 comes before 0, and 0
    // before -60. Equal biases go by display name.
    std::stable_sort(m_records.begin(), m_records.end(), [](const auto& a, const auto& b) {
        if (a->bias != b->bias)
            return a->bias > b->bias;
        return a->displayName < b->displayName;
    });
    return 0;
}

// Replaces the contents with the zones under parent; records read before a failure stay in the
// table. NLX_TimeZone::Read also takes the end tag of its element, so none is read here.
NLX_Status NLX_TimeZoneTable::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    Clear();
    NLX_TokenTimeZoneTable child;
    return NLX_ReadChildElements(reader, parent, child, [&]() -> NLX_Status {
        if (child.Id() != NLX_TokenTimeZoneTableId::tz)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        NLX_TimeZoneInfo info;
        NLX_Status status = NLX_TimeZone::Read(reader, child, info);
        if (status == 0)
            status = Append(info);
        return status;
    });
}

NLX_Status NLX_TimeZoneTable::Write(NLX_XmlWriter& writer) const {
    NLX_TokenTimeZoneTable t;
    t.SetWriter(&writer);
    NLX_Status status = t.SetElement(NLX_TokenTimeZoneTableId::tztable).WriteStartElement();
    for (auto it = m_records.begin(); status == 0 && it != m_records.end(); ++it) {
        status = NLX_TimeZone::Write(writer, **it);
    }
    if (status == 0)
        status = t.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

// Looks for a zone in steps and returns the first match in table order, or end. First biases,
// rules and names must all agree. With a display name, that name decides next, and after it the
// POSIX text together with biases and rules. Without one, equal biases and rules are enough. Year
// entries are not compared.
NLX_TimeZoneTable::Records::const_iterator NLX_TimeZoneTable::Find(
    const NLX_TimeZoneInfo& info) const {
    NLX_TimeZone wanted;
    wanted.SetInfo(info);
    auto biasesEqual = [&info](const NLX_TimeZoneInfo& r) {
        return r.bias == info.bias && r.standardBias == info.standardBias &&
               r.daylightBias == info.daylightBias;
    };
    auto search = [this](const auto& test) {
        return std::find_if(m_records.begin(), m_records.end(), [&test](const auto& r) {
            NLX_TimeZone zone;
            zone.SetInfo(*r);
            return test(*r, zone);
        });
    };
    auto found = search([&](const NLX_TimeZoneInfo& r, const NLX_TimeZone& zone) {
        return biasesEqual(r) && zone.RulesEqual(wanted) && zone.NamesEqual(wanted);
    });
    if (found != m_records.end())
        return found;
    if (!info.displayName.empty()) {
        found = search([&](const NLX_TimeZoneInfo&, const NLX_TimeZone& zone) {
            // Biases and rules are not asked for here, so a zone whose rules differ still matches
            // by its display name.
            return wanted.DisplayNameMatches(zone);
        });
        if (found != m_records.end())
            return found;
        std::wstring wantedText;
        if (wanted.ToPosixString(wantedText, 0) != 0)
            return m_records.end();
        // The text brings the abbreviated names into the comparison: Eastern Standard Time and EST
        // both give EST, while a zone with the same rules but other initials is passed over.
        return search([&](const NLX_TimeZoneInfo& r, const NLX_TimeZone& zone) {
            std::wstring text;
            return zone.ToPosixString(text, 0) == 0 && text == wantedText && biasesEqual(r) &&
                   zone.RulesEqual(wanted);
        });
    }
    return search([&](const NLX_TimeZoneInfo& r, const NLX_TimeZone& zone) {
        return biasesEqual(r) && zone.RulesEqual(wanted);
    });
}
