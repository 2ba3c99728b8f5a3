// Transitions of zones from the tz database against what zdump prints for
// them: each instant one second before and at a change, in UTC and local time.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "support/LogCapture.h"
#include "xml/TimeZone.h"
#include "xml/XmlTestUtil.h"

namespace {

using TimeZoneZdumpTest = nlx_test::LogTest;

// Turns the English abbreviation into a number counted from 1, so Aug at index 7 gives 8; an
// unknown name gives -1.
int32_t MonthNumber(const std::string& name) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int32_t i = 0; i < 12; ++i) {
        if (name == months[i])
            return i + 1;
    }
    return -1;
}

// "Sun Mar 10 06:59:59 2024" from the stream.
bool ReadTime(std::istringstream& in, NLX_Timestamp& t) {
    std::string weekday, month, clock;
    int32_t day = 0, year = 0;
    // Takes exactly five words and leaves the stream behind the year. The length check makes the
    // fixed positions 0, 3 and 6 valid for a clock such as 06:59:59.
    if (!(in >> weekday >> month >> day >> clock >> year) || clock.size() != 8)
        return false;
    t.SetDateTime(year, MonthNumber(month), day, std::stoi(clock.substr(0, 2)),
                  std::stoi(clock.substr(3, 2)), std::stoi(clock.substr(6, 2)));
    // zdump prints whole seconds, and the test compares complete timestamps.
    t.millisecond = 0;
    return true;
}

TEST_F(TimeZoneZdumpTest, TransitionsAgreeWithZdump) {
    // both hemispheres, half hours, times past midnight, winter daylight saving
    for (const char* name :
         {"America/New_York", "Europe/Berlin", "Australia/Sydney", "America/Santiago",
          "Pacific/Auckland", "Australia/Lord_Howe", "Europe/Dublin", "Asia/Kolkata"}) {
        NLX_TimeZoneInfo info;
        std::string file = std::string("/usr/share/zoneinfo/") + name;
        ASSERT_EQ(NLX_ReadZoneInfoFile(file, L"zone", info), 0) << name;
        NLX_TimeZone zone;
        zone.SetInfo(info);

        std::string output;
        ASSERT_EQ(nlx_test::RunProgram({"zdump", "-v", "-c", "2023,2027", name}, &output), 0);
        std::istringstream lines(output);
        int checked = 0;
        for (std::string line; std::getline(lines, line);) {
            // zdump -v also prints lines for extreme times that have no calendar date; these hold
            // NULL and cannot be parsed.
            if (line.find("NULL") != std::string::npos)
                continue;
            std::istringstream in(line);
            std::string zoneName, ut, equals, abbreviation, isdst;
            NLX_Timestamp utc, local;
            // The order follows the line: zone, UTC time, UT, =, local time, abbreviation, isdst.
            // What comes after isdst is left unread.
            ASSERT_TRUE(in >> zoneName && ReadTime(in, utc) && in >> ut >> equals &&
                        ReadTime(in, local) && in >> abbreviation >> isdst)
                << line;
            // UtcToLocal changes its argument, and the UTC value is needed again below.
            NLX_Timestamp converted = utc;
            zone.UtcToLocal(converted, true);
            EXPECT_EQ(converted, local) << line;
            EXPECT_EQ(zone.IsDaylightTime(utc, true), isdst == "isdst=1") << line;
            const std::wstring& expected =
                isdst == "isdst=1" ? info.daylightName : info.standardName;
            // Widening character by character is enough for ASCII abbreviations such as EST or
            // +1030.
            std::wstring wide(abbreviation.begin(), abbreviation.end());
            EXPECT_EQ(expected, wide) << line;
            ++checked;
        }
        bool changes = zone.HasDaylightRules();
        // The years 2023 to 2026 with two changes each and two lines per change make 4 * 2 * 2 =
        // 16; a zone without daylight rules, such as Asia/Kolkata, has none. The count also keeps
        // empty zdump output from passing unnoticed.
        EXPECT_EQ(checked, changes ? 16 : 0) << name;
    }
}

}  // namespace
