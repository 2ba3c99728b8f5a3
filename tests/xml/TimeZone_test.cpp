/*
 * Checks time zones: reading and writing POSIX zone texts, finding daylight saving transitions,
 * converting between UTC and local time, and storing tables of zones as XML. A text becomes a zone
 * through FromPosix, and the tests then look at its fields, convert times with it or write it
 * back. Tables are read from XML or loaded from the system, and their entries are handed to a zone
 * with SetInfo before use. Biases are minutes to add to local time to get UTC, so zones west of
 * Greenwich are positive.
 */
#include "xml/TimeZone.h"

#include <gtest/gtest.h>

#include <string>

#include "support/LogCapture.h"
#include "xml/TokenTables.h"

namespace {

using TimeZoneTest = nlx_test::LogTest;

// A failed parse is reported with its text but does not stop the test, so the caller continues
// with whatever the zone holds.
NLX_TimeZone Zone(const std::wstring& text) {
    NLX_TimeZone zone;
    EXPECT_EQ(zone.FromPosix(text, 0), 0) << text;
    return zone;
}

NLX_Timestamp At(int32_t y, int32_t m, int32_t d, int32_t h, int32_t min) {
    NLX_Timestamp t;
    EXPECT_EQ(t.SetDateTime(y, m, d, h, min, 0), 0);
    // Cleared so that expected and computed times can be compared as whole values.
    t.millisecond = 0;
    return t;
}

TEST_F(TimeZoneTest, PosixTextsReadAndWriteBack) {
    NLX_TimeZone est = Zone(L"EST5EDT,M3.2.0,M11.1.0");
    const NLX_TimeZoneInfo& i = est.Info();
    EXPECT_EQ(i.bias, 300);
    EXPECT_EQ(i.standardBias, 0);
    // Added to the bias during daylight time: 300 - 60 = 240 minutes, four hours behind UTC.
    EXPECT_EQ(i.daylightBias, -60);
    EXPECT_EQ(i.daylightRuleType, NLX_TZ_RULE_MWD);
    EXPECT_EQ(i.standardRuleType, NLX_TZ_RULE_MWD);
    // In a month-week-day rule, day holds the week number: M3.2.0 is the second Sunday in March.
    // The hour 2 is the default, as the text gives none.
    EXPECT_EQ((std::vector<int32_t>{i.daylightDate.month, i.daylightDate.day,
                                    i.daylightDate.dayOfWeek, i.daylightDate.hour}),
              (std::vector<int32_t>{3, 2, 0, 2}));
    EXPECT_EQ((std::vector<int32_t>{i.standardDate.month, i.standardDate.day,
                                    i.standardDate.dayOfWeek, i.standardDate.hour}),
              (std::vector<int32_t>{11, 1, 0, 2}));
    EXPECT_EQ(i.standardName, L"EST");
    EXPECT_EQ(i.daylightName, L"EDT");

    // The texts are in the exact form the writer produces. Defaults are left out: a transition at
    // 2:00 has no time, and a daylight offset appears only when it is not one hour ahead of
    // standard, as in IST-1GMT0. Names with signs or digits keep their angle brackets.
    for (const wchar_t* text : {
             L"EST5EDT,M3.2.0,M11.1.0",
             L"AEST-10AEDT,M10.1.0,M4.1.0/3",
             L"<UTC-03>3",
             L"<+0545>-5:45",
             L"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",  // half-hour daylight saving
             L"IST-1GMT0,M10.5.0,M3.5.0/1",            // daylight saving in winter
             L"<-04>4<-03>,M9.1.6/24,M4.1.6/24",       // times past the day's end
             L"<-02>2<-01>,M3.5.0/-1,M10.5.0/0",       // and before its start
             L"XST5XDT,J60,59",
             L"XST5XDT,M3.2.0/2:00:30,M11.1.0/2:30",
         }) {
        std::wstring back;
        ASSERT_EQ(Zone(text).ToPosixString(back, 0), 0) << text;
        EXPECT_EQ(back, text);
    }
    NLX_TimeZone lordHowe = Zone(L"<+1030>-10:30<+11>-11,M10.1.0,M4.1.0");
    // Ten and a half hours east is -630. Daylight time is -660, so the difference stored is -30
    // instead of the usual -60.
    EXPECT_EQ(lordHowe.Info().bias, -630);
    EXPECT_EQ(lordHowe.Info().daylightBias, -30);
    NLX_TimeZone quoted = Zone(L"<UTC-03>3");
    // The brackets are quoting and not part of the stored name. The sign in the name has no effect
    // either; the bias comes from the 3 after it.
    EXPECT_EQ(quoted.Info().standardName, L"UTC-03");
    EXPECT_EQ(quoted.Info().bias, 180);
    EXPECT_FALSE(quoted.HasDaylightRules());

    std::wstring standardOnly;
    // Flag 1 writes the standard part alone, without daylight name or rules.
    ASSERT_EQ(est.ToPosixString(standardOnly, 1), 0);
    EXPECT_EQ(standardOnly, L"EST5");
    // A daylight name without dates is accepted and kept, but the zone then counts as having no
    // daylight rules.
    NLX_TimeZone names = Zone(L"EST5EDT");
    EXPECT_EQ(names.Info().daylightName, L"EDT");
    EXPECT_FALSE(names.HasDaylightRules());
}

TEST_F(TimeZoneTest, MalformedTextsAndArguments) {
    log.ExpectErrors();
    struct Case {
        const wchar_t* text;
        int32_t flag;
        NLX_Status status;
    };
    // Status 200 is expected for a bare name, a text starting with a colon and an unsupported
    // flag; 105 is expected for texts that break the format. Among these are a start date without
    // an end date, day 400, J0 where J days begin at 1, and one-digit minutes.
    const Case cases[] = {
        {L"EST", 0, 200},
        {L":America/New_York", 0, 200},
        {L"EST5EDT", 2, 200},
        {L"<UTC-03 3", 0, 105},
        {L"ESTX", 0, 105},
        {L"EST5EDT,M3.2.0", 0, 105},
        {L"EST5EDT,400,1", 0, 105},
        {L"EST5EDT,J0,J1", 0, 105},
        {L"EST5:3", 0, 105},
        {L"EST999", 0, 105},
        // names shorter than three characters, standard or daylight, plain or quoted
        {L"U0CT", 0, 105},
        {L"EST5ED", 0, 105},
        {L"<+1>-1", 0, 105},
        {L"<>0EDT", 0, 105},
    };
    for (const Case& c : cases) {
        NLX_TimeZone zone;
        EXPECT_EQ(zone.FromPosix(c.text, c.flag), c.status) << c.text;
    }
    NLX_TimeZone est = Zone(L"EST5EDT,M3.2.0,M11.1.0");
    // 71 characters is the smallest capacity accepted. The text here has 22 characters, yet 70 is
    // refused, so the check is on the capacity and not on the length of the result.
    wchar_t buffer[71];
    EXPECT_EQ(est.FormatPosix(buffer, 70, 0), 200);
    EXPECT_EQ(est.FormatPosix(buffer, 71, 0), 0);
    EXPECT_EQ(est.FormatPosix(buffer, 71, 2), 200);
    NLX_TimeZone cleared;
    // A zone that was never set has its own status, 201, different from the 200 for bad arguments.
    EXPECT_EQ(cleared.FormatPosix(buffer, 71, 0), 201);
}

TEST_F(TimeZoneTest, TransitionsAndLocalTime) {
    NLX_Timestamp date;
    NLX_Timestamp j60 = {};
    j60.day = 60;
    j60.hour = 2;
    j60.minute = j60.second = j60.millisecond = 0;
    // J days skip February 29, so day 60 is March 1 in any year. The other form counts from 0 and
    // includes the leap day: 31 days of January put February 1 at 31, and day 59 is February 29 in
    // 2024.
    ASSERT_EQ(NLX_TimeZone::ComputeTransitionDate(2024, j60, NLX_TZ_RULE_J1, date), 0);
    EXPECT_EQ(date, At(2024, 3, 1, 2, 0));
    NLX_Timestamp d59 = j60;
    d59.day = 59;
    ASSERT_EQ(NLX_TimeZone::ComputeTransitionDate(2024, d59, NLX_TZ_RULE_J0, date), 0);
    EXPECT_EQ(date, At(2024, 2, 29, 2, 0));

    // Daylight time here runs from October to April, across the new year, so the start date comes
    // after the end date within one year.
    NLX_TimeZone sydney = Zone(L"AEST-10AEDT,M10.1.0,M4.1.0/3");
    EXPECT_TRUE(sydney.IsDaylightTime(At(2024, 1, 15, 12, 0), false));
    EXPECT_FALSE(sydney.IsDaylightTime(At(2024, 7, 15, 12, 0), false));
    EXPECT_EQ(sydney.Info().standardDate.hour, 3);

    NLX_TimeZone est = Zone(L"EST5EDT,M3.2.0,M11.1.0");
    struct Case {
        NLX_Timestamp utc, local;
        const wchar_t* abbreviation;
    };
    // The pairs sit on both sides of each change. In March, 2:00 EST is 07:00 UTC and the clock
    // jumps from 1:59 to 3:00. In November, 2:00 EDT is 06:00 UTC and the clock returns to 1:00.
    const Case cases[] = {
        {At(2024, 1, 15, 12, 0), At(2024, 1, 15, 7, 0), L"EST"},
        {At(2024, 3, 10, 6, 59), At(2024, 3, 10, 1, 59), L"EST"},
        {At(2024, 3, 10, 7, 0), At(2024, 3, 10, 3, 0), L"EDT"},
        {At(2024, 11, 3, 5, 59), At(2024, 11, 3, 1, 59), L"EDT"},
        {At(2024, 11, 3, 6, 0), At(2024, 11, 3, 1, 0), L"EST"},
    };
    for (const Case& c : cases) {
        NLX_Timestamp t = c.utc;
        est.UtcToLocal(t, true);
        EXPECT_EQ(t, c.local) << c.utc.hour;
        std::wstring abbreviation;
        est.GetAbbreviation(c.utc, true, true, abbreviation);
        EXPECT_EQ(abbreviation, c.abbreviation) << c.utc.hour;
        est.ConvertTime(t, true, false);
        // 1:00 on this day occurs at 05:00 UTC in daylight time and again at 06:00 UTC in standard
        // time, so the local time alone cannot lead back to one UTC value.
        if (c.local != At(2024, 11, 3, 1, 0)) {  // the repeated hour is ambiguous
            EXPECT_EQ(t, c.utc) << "back to UTC";
        }
    }
    NLX_Timestamp summer = At(2024, 7, 1, 12, 0);
    est.UtcToLocal(summer, false);
    // With the flag false, the five hours of standard time apply even in July.
    EXPECT_EQ(summer, At(2024, 7, 1, 7, 0)) << "standard time only";
}

TEST_F(TimeZoneTest, Abbreviations) {
    // Names of several words give the initials of their capitalised words, and results shorter
    // than three characters are filled up with underscores. Single names with a sign or digit are
    // put in angle brackets. A leading colon becomes an underscore, since a zone text may not
    // start with one, and the eleven characters of ":Local zone" are cut to ten.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"Eastern Standard Time", L"EST"},
        {L"Coordinated Universal Time", L"CUT"},
        {L"GMT+2", L"<GMT+2>"},
        {L"UTC-03", L"<UTC-03>"},
        {L"A-1 B", L"A__"},
        {L"EST", L"EST"},
        {L"X", L"X__"},
        {L":Local zone", L"_Local zon"},
        {L"W. Europe 1 Standard Time", L"WEST"},
    };
    for (const auto& [name, expected] : cases) {
        std::wstring abbreviation;
        NLX_MakeZoneAbbreviation(abbreviation, name);
        EXPECT_EQ(abbreviation, expected) << name;
    }
}

// Must match the writer's output byte for byte, including indentation and CRLF, because the round
// trip compares against it. The three zones cover a separate rule for one year, a daylight bias
// other than -60 given as an attribute, and a zone without daylight time.
const char kTable[] =
    "<tztable>\r\n"
    "   <tz disp=\"(UTC-05:00) Eastern\" std=\"Eastern Standard Time\" "
    "dlt=\"Eastern Daylight Time\">\r\n"
    "      <bias>300</bias>\r\n"
    "      <std type=\"mwd\">M11.1.0</std>\r\n"
    "      <dlt type=\"mwd\">M3.2.0</dlt>\r\n"
    "      <dyndst year=\"2006\">\r\n"
    "         <bias>300</bias>\r\n"
    "         <std type=\"mwd\">M10.5.0</std>\r\n"
    "         <dlt type=\"mwd\">M4.1.0</dlt>\r\n"
    "      </dyndst>\r\n"
    "   </tz>\r\n"
    "   <tz disp=\"(UTC+10:30) Lord Howe\" std=\"LHST\" dlt=\"LHDT\">\r\n"
    "      <bias dlt=\"-30\">-630</bias>\r\n"
    "      <std type=\"mwd\">M4.1.0</std>\r\n"
    "      <dlt type=\"mwd\">M10.1.0</dlt>\r\n"
    "   </tz>\r\n"
    "   <tz disp=\"(UTC-03:00) Fixed\" std=\"-03\" dlt=\"\">\r\n"
    "      <bias>180</bias>\r\n"
    "   </tz>\r\n"
    "</tztable>\r\n";

// The opening tztable tag is consumed here, as Read expects the parent token already positioned on
// it. The status is returned so that damaged tables can be tested too.
NLX_Status ReadTable(const std::string& data, NLX_TimeZoneTable& table) {
    NLX_XmlReader r;
    EXPECT_EQ(r.Open(data, NLX_XML_FORM_STANDARD), 0);
    NLX_TokenTimeZones parent;
    EXPECT_EQ(parent.ReadNext(r), 0);
    return table.Read(r, parent);
}

TEST_F(TimeZoneTest, TableXmlRoundTrip) {
    NLX_TimeZoneTable table;
    ASSERT_EQ(ReadTable(kTable, table), 0);
    ASSERT_EQ(table.Size(), 3u);
    // Refers to an entry inside the table, so it must not be used after the Clear further down.
    const NLX_TimeZoneInfo& eastern = **table.Begin();
    ASSERT_EQ(eastern.dynamicRules.size(), 1u);
    EXPECT_EQ(eastern.dynamicRules[0].year, 2006);
    EXPECT_EQ(eastern.dynamicRules[0].daylightDate.month, 4);
    EXPECT_EQ(eastern.standardName, L"Eastern Standard Time");
    const NLX_TimeZoneInfo& fixed = **(table.Begin() + 2);
    EXPECT_EQ(fixed.standardRuleType, 0);
    // Without rules the daylight bias is 0, not the -60 that applies when the attribute is missing
    // from a zone with rules.
    EXPECT_EQ(fixed.daylightBias, 0);

    NLX_TimeZone zone;
    zone.SetInfo(eastern);
    NLX_Timestamp t = At(2006, 4, 1, 12, 0);
    // In 2006 the first Sunday in April was the 2nd, so April 1 is still standard time under the
    // year entry. The general rule starts in March, which makes the same day in 2007 daylight
    // time.
    EXPECT_FALSE(zone.IsDaylightTime(t, true)) << "the year entry's April rule";
    t = At(2007, 4, 1, 12, 0);
    EXPECT_TRUE(zone.IsDaylightTime(t, true));

    NLX_XmlWriter w;
    std::string out;
    // The bare form adds nothing around the elements, so the output can equal the table text.
    ASSERT_EQ(w.Open(&out, NLX_XML_FORM_BARE, L""), 0);
    ASSERT_EQ(table.Write(w), 0);
    EXPECT_EQ(out, kTable);

    // a copy owns its year entries
    NLX_TimeZoneTable copy;
    copy = table;
    table.Clear();
    ASSERT_EQ(copy.Size(), 3u);
    EXPECT_EQ((*copy.Begin())->dynamicRules.size(), 1u);

    // A copy, so the edits below do not touch the table. Each step removes one more way to match:
    // first the names differ and the display name matches apart from GMT for UTC, then biases and
    // rules remain, and finally a changed bias leaves no match.
    NLX_TimeZoneInfo wanted = **(copy.Begin() + 1);
    EXPECT_EQ(copy.Find(wanted), copy.Begin() + 1);
    wanted.displayName = L"(GMT+10:30) Lord Howe";
    wanted.standardName = L"other";
    EXPECT_EQ(copy.Find(wanted), copy.Begin() + 1) << "by display name";
    wanted.displayName.clear();
    EXPECT_EQ(copy.Find(wanted), copy.Begin() + 1) << "by biases and rules";
    wanted.bias = 0;
    EXPECT_EQ(copy.Find(wanted), copy.End());
}

TEST_F(TimeZoneTest, MalformedTableXml) {
    log.ExpectErrors();
    // In turn: an unknown element in the table, an unknown element in a zone, values that cannot
    // be parsed, and a year entry nested in another. All end in status 602.
    for (const char* xml : {
             "<tztable><zone/></tztable>",
             "<tztable><tz><offset>1</offset></tz></tztable>",
             "<tztable><tz><bias>x1</bias><std type=\"mwd\">Q</std></tz></tztable>",
             "<tztable><tz><dyndst year=\"2006\"><dyndst/></dyndst></tz></tztable>",
         }) {
        NLX_TimeZoneTable table;
        EXPECT_EQ(ReadTable(xml, table), 602) << xml;
    }
}

TEST_F(TimeZoneTest, TokenCarriesPosixText) {
    log.ExpectErrors();
    NLX_TimeZone zone = Zone(L"CET-1CEST,M3.5.0,M10.5.0/3");
    NLX_XmlWriter w;
    std::string out;
    ASSERT_EQ(w.Open(&out, NLX_XML_FORM_BARE, L""), 0);
    NLX_TokenTimeZones t;
    t.SetWriter(&w);
    // The setter returns the token, so a refused flag shows up in Status; a zone element takes
    // flag 0 here, not the standard-only flag 1.
    EXPECT_EQ(t.SetElementTimeZone(2, zone, 1).Status(), 200);
    ASSERT_EQ(t.SetElementTimeZone(2, zone, 0).WriteElement(), 0);
    EXPECT_EQ(out, "<tz>CET-1CEST,M3.5.0,M10.5.0/3</tz>\r\n");
    NLX_XmlReader r;
    ASSERT_EQ(r.Open(out, NLX_XML_FORM_STANDARD), 0);
    ASSERT_EQ(t.ReadNext(r), 0);
    NLX_TimeZone back;
    ASSERT_EQ(t.GetTextTimeZone(back, 0), 0);
    // Compares the rules after the trip through the element text, which carries the zone as one
    // POSIX string.
    EXPECT_TRUE(back.RulesEqual(zone));
    EXPECT_EQ(back.Info().bias, -60);
}

TEST_F(TimeZoneTest, TableFromSystemZones) {
    NLX_TimeZoneTable table;
    ASSERT_EQ(table.LoadFromSystem(), 0);
    // Depends on the zone data installed on the machine that runs the test.
    EXPECT_GT(table.Size(), 300u);
    const NLX_TimeZoneInfo* newYork = nullptr;
    const NLX_TimeZoneInfo* previous = nullptr;
    for (auto it = table.Begin(); it != table.End(); ++it) {
        const NLX_TimeZoneInfo& info = **it;
        if (previous) {
            // Sorted by falling bias, which runs from west to east, then by display name. The
            // strict comparison also rules out two entries with the same bias and name.
            EXPECT_TRUE(previous->bias > info.bias ||
                        (previous->bias == info.bias && previous->displayName < info.displayName))
                << info.displayName;
        }
        previous = &info;
        if (info.displayName == L"(UTC-05:00) America/New York")
            newYork = &info;
    }
    // Has to stop the test, because the pointer is dereferenced next.
    ASSERT_NE(newYork, nullptr);
    NLX_TimeZone zone;
    zone.SetInfo(*newYork);
    std::wstring text;
    ASSERT_EQ(zone.ToPosixString(text, 0), 0);
    // The system entry must yield the same rules and abbreviations as the hand-written text in the
    // tests above.
    EXPECT_EQ(text, L"EST5EDT,M3.2.0,M11.1.0");
}

}  // namespace
