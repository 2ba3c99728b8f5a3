#pragma once
// Time zones of devices: one zone with its daylight-saving rules, the POSIX
// TZ text in both directions (std offset [dst [offset][,start[/time],end[/time]]]),
// each year's transitions, UTC <-> local time, abbreviations, and the zone
// table built from the system's tz database or read from XML.
//
// Offsets are minutes with UTC = local + offset (positive west of Greenwich),
// the sign of POSIX TZ texts. A transition rule is a time stamp whose fields
// mean, by rule type:
//   md   month, day                  (fixed date; year = the rule's own year)
//   mwd  month, day = week 1..5 (5 = last), dayOfWeek = weekday
//   j0   day = 0..365 (February 29 counted)
//   j1   day = 1..365 (February 29 never counted)
// and hour, minute, second, millisecond the local time of the transition.
// The tz database also writes times outside the day ("/26", "/-1"): they are
// kept with their sign in the fields and counted from midnight.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/Status.h"
#include "core/Timestamp.h"

class NLX_Token;
class NLX_XmlReader;
class NLX_XmlWriter;

using NLX_TimeZoneRuleType = int32_t;
inline constexpr NLX_TimeZoneRuleType NLX_TZ_RULE_NONE = 0;  // "na"
inline constexpr NLX_TimeZoneRuleType NLX_TZ_RULE_MD = 1;
inline constexpr NLX_TimeZoneRuleType NLX_TZ_RULE_MWD = 2;
inline constexpr NLX_TimeZoneRuleType NLX_TZ_RULE_J0 = 3;
inline constexpr NLX_TimeZoneRuleType NLX_TZ_RULE_J1 = 4;

// Longest zone name kept, in characters.
inline constexpr size_t NLX_TIME_ZONE_NAME_LENGTH = 128;

// The rules of one year that differ from the zone's own.
struct NLX_TimeZoneYearRule {
    int32_t year = 0;
    int32_t bias = 0;
    int32_t standardBias = 0;
    int32_t daylightBias = 0;
    NLX_Timestamp standardDate;  // standard time starts (a local daylight time)
    NLX_Timestamp daylightDate;  // daylight time starts (a local standard time)
    NLX_TimeZoneRuleType standardRuleType = 0;
    NLX_TimeZoneRuleType daylightRuleType = 0;
};

// One zone. The year entries belong to the record: a copy has its own.
struct NLX_TimeZoneInfo {
    int32_t bias = -1;
    int32_t standardBias = -1;
    int32_t daylightBias = -1;
    NLX_Timestamp standardDate;
    NLX_Timestamp daylightDate;
    NLX_TimeZoneRuleType standardRuleType = -1;
    NLX_TimeZoneRuleType daylightRuleType = -1;
    std::vector<NLX_TimeZoneYearRule> dynamicRules;
    std::wstring displayName;
    std::wstring standardName;
    std::wstring daylightName;
};

// "na", "md", "mwd", "j0", "j1".
extern const NLX_EnumName NLX_TimeZoneRuleTypeNames[];

bool NLX_IsRuleValid(const NLX_Timestamp& rule, NLX_TimeZoneRuleType type);
// The short name of a zone name: "Eastern Standard Time" gives EST, "UTC-03"
// gives <UTC-03>.
void NLX_MakeZoneAbbreviation(std::wstring& abbreviation, const std::wstring& name);
// The POSIX text of a rule ("M3.2.0", "J60", "59", then "/time" unless 02:00).
NLX_Status NLX_FormatPosixRule(std::wstring& text, const NLX_Timestamp& rule,
                               NLX_TimeZoneRuleType type);

class NLX_TimeZone {
  public:
    NLX_TimeZone() { Clear(); }
    virtual ~NLX_TimeZone() = default;

    // Biases -1, rules all zero with types -1, no year entries, no names.
    void Clear();
    NLX_Status SetInfo(const NLX_TimeZoneInfo& info);
    const NLX_TimeZoneInfo& Info() const { return m_info; }
    NLX_TimeZoneInfo& Info() { return m_info; }
    // Cut to 128 characters.
    void SetDisplayName(const std::wstring& text);

    bool IsValid() const;
    bool HasDaylightRules() const;
    bool RulesEqual(const NLX_TimeZone& other) const;
    bool NamesEqual(const NLX_TimeZone& other) const;
    // Equal length; "(GMT" or "(UTC" in front of a longer name is not compared.
    bool DisplayNameMatches(const NLX_TimeZone& other) const;

    static NLX_Status ComputeTransitionDate(int32_t year, const NLX_Timestamp& rule,
                                            NLX_TimeZoneRuleType type, NLX_Timestamp& date);
    // Offsets (minutes) and the local start of standard and daylight time in
    // a year, from its year entry when there is one.
    NLX_Status GetTransitions(int32_t year, int32_t& standardOffset, int32_t& daylightOffset,
                              NLX_Timestamp& standardStart, NLX_Timestamp& daylightStart) const;
    // False as well when the transitions cannot be computed (offsets untouched).
    bool IsDaylightTime(const NLX_Timestamp& t, bool tIsUtc, int32_t* standardOffset = nullptr,
                        int32_t* daylightOffset = nullptr) const;
    void ConvertTime(NLX_Timestamp& t, bool useDaylight, bool toLocal) const;
    void UtcToLocal(NLX_Timestamp& t, bool useDaylight) const { ConvertTime(t, useDaylight, true); }
    void GetAbbreviation(const NLX_Timestamp& t, bool tIsUtc, bool useDaylight,
                         std::wstring& text) const;

    // standardOnly 0 or 1: 1 reads or writes the standard part alone.
    NLX_Status FromPosix(const wchar_t* text, size_t length, int32_t standardOnly);
    NLX_Status FromPosix(const std::wstring& text, int32_t standardOnly) {
        return FromPosix(text.c_str(), text.size(), standardOnly);
    }
    // The capacity (characters, with the terminating zero) must be above 70.
    NLX_Status FormatPosix(wchar_t* buffer, size_t capacity, int32_t standardOnly) const;
    NLX_Status ToPosixString(std::wstring& text, int32_t standardOnly) const;

    // The parent token holds the "tz" start element.
    static NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent, NLX_TimeZoneInfo& info);
    static NLX_Status Write(NLX_XmlWriter& writer, const NLX_TimeZoneInfo& info);

  private:
    NLX_TimeZoneInfo m_info;
};

class NLX_TimeZoneTable {
  public:
    using Records = std::deque<std::unique_ptr<NLX_TimeZoneInfo>>;

    NLX_TimeZoneTable() = default;
    NLX_TimeZoneTable(const NLX_TimeZoneTable&) = delete;
    virtual ~NLX_TimeZoneTable() = default;
    // Deep copy; a null record in the source gives 200 and an empty table.
    NLX_TimeZoneTable& operator=(const NLX_TimeZoneTable& other);
    NLX_Status Assign(const NLX_TimeZoneTable& other);

    void Clear() { m_records.clear(); }
    // Every zone of the tz database's zone list (zone.tab) and UTC, with the
    // rule that each zone file ends with; sorted from west to east, then by
    // display name. 105 when the list cannot be read.
    NLX_Status LoadFromSystem(const std::string& zoneinfoFolder = "/usr/share/zoneinfo");
    // The parent token holds the "tztable" start element.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent);
    NLX_Status Write(NLX_XmlWriter& writer) const;
    NLX_Status Append(const NLX_TimeZoneInfo& info);

    Records::const_iterator Begin() const { return m_records.begin(); }
    Records::const_iterator End() const { return m_records.end(); }
    size_t Size() const { return m_records.size(); }
    Records::const_iterator Find(const NLX_TimeZoneInfo& info) const;

  private:
    Records m_records;
};

// The zone of a tz database file from the POSIX rule it ends with, named
// after the file ("(UTC-05:00) America/New York"). 105 when the file has no
// rule.
NLX_Status NLX_ReadZoneInfoFile(const std::string& path, const std::wstring& zoneName,
                                NLX_TimeZoneInfo& info);
