/*
 * Checks calendar dates, durations, their text and binary forms, and the timers and sleeps that
 * run on the framework's clock. Most tests are tables: a row gives an input, the expected fields
 * or status and, where it differs from the input, the text written back. Small helpers build
 * timestamps with a matching day of week and compare durations field by field, so a changed split
 * into units counts as a failure. The clock tests put a test clock in place before they create
 * timers or sleeping threads, then move it by hand. Tests that provoke errors first tell the log
 * capture to expect them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/Clock.h"
#include "core/Sleep.h"
#include "core/Timestamp.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::LogTest;

// Fills in the day of week so that a result can be compared whole with a parsed or computed
// timestamp. An impossible date keeps -1 there, which lets tests build invalid values on purpose.
NLX_Timestamp Stamp(int32_t y, int32_t mo, int32_t d, int32_t h = 0, int32_t mi = 0, int32_t s = 0,
                    int32_t ms = 0) {
    NLX_Timestamp t{y, mo, d, -1, h, mi, s, ms};
    int32_t weekday = -1;
    if (NLX_DayOfWeek(y, mo, d, weekday) == NLX_STATUS_OK)
        t.dayOfWeek = weekday;
    return t;
}

std::wstring Text(const NLX_Timestamp& t, NLX_TextFormat format) {
    std::wstring text;
    EXPECT_EQ(t.ToString(text, format), NLX_STATUS_OK) << format;
    return text;
}

std::wstring Text(const NLX_Duration& d, NLX_TextFormat format) {
    std::wstring text;
    EXPECT_EQ(d.ToString(text, format), NLX_STATUS_OK) << format;
    return text;
}

NLX_Duration Dur(int32_t sign, int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s,
                 int32_t ms) {
    return NLX_Duration{sign, y, mo, d, h, mi, s, ms};
}

// Compares the fields and not the total length: 36 hours and 1 day 12 hours last equally long but
// are different here.
void ExpectSameDuration(const NLX_Duration& a, const NLX_Duration& b, const std::wstring& context) {
    EXPECT_EQ(a.sign, b.sign) << context;
    EXPECT_EQ(a.years, b.years) << context;
    EXPECT_EQ(a.months, b.months) << context;
    EXPECT_EQ(a.days, b.days) << context;
    EXPECT_EQ(a.hours, b.hours) << context;
    EXPECT_EQ(a.minutes, b.minutes) << context;
    EXPECT_EQ(a.seconds, b.seconds) << context;
    EXPECT_EQ(a.milliseconds, b.milliseconds) << context;
}

TEST(TimestampCalendar, ValidityAndWeekdays) {
    // The full Gregorian rule: 2024 is divisible by 4 and 2000 by 400, so both have a 29 February;
    // 1900 is divisible by 100 but not by 400 and has none.
    EXPECT_TRUE(Stamp(2024, 2, 29).IsDateValid());
    EXPECT_TRUE(Stamp(2000, 2, 29).IsDateValid());
    EXPECT_FALSE(Stamp(2023, 2, 29).IsDateValid());
    EXPECT_FALSE(Stamp(1900, 2, 29).IsDateValid());
    EXPECT_FALSE(Stamp(0, 1, 1).IsDateValid());
    EXPECT_FALSE(Stamp(2024, 13, 1).IsDateValid());
    // 1500 ms passes as a time of day, but the fraction forms refuse to write it, as
    // TimestampTextErrors checks.
    EXPECT_TRUE((NLX_Timestamp{2024, 1, 1, 1, 23, 59, 59, 1500}).IsTimeOfDayValid());
    EXPECT_FALSE((NLX_Timestamp{2024, 1, 1, 1, 24, 0, 0, 0}).IsTimeOfDayValid());

    int32_t weekday = 0;
    EXPECT_EQ(NLX_DayOfWeek(1994, 11, 6, weekday), NLX_STATUS_OK);
    // Days count from Sunday as 0, so the Thursday further down is 4.
    EXPECT_EQ(weekday, 0);
    EXPECT_EQ(NLX_DayOfWeek(2024, 2, 29, weekday), NLX_STATUS_OK);
    EXPECT_EQ(weekday, 4);
    {
        nlx_test::LogCapture log;
        log.ExpectErrors();
        EXPECT_EQ(NLX_DayOfWeek(2024, 13, 1, weekday), NLX_STATUS_INVALID_PARAMETER);
        // A failure overwrites the output with -1, so the 4 from the call before does not linger.
        EXPECT_EQ(weekday, -1);
    }
    EXPECT_STREQ(Stamp(2024, 5, 6).GetDayOfWeekName(), L"Mon");
    // The stored day is unset here; the name is worked out from the date.
    EXPECT_STREQ((NLX_Timestamp{2024, 5, 6, -1, 0, 0, 0, 0}).GetDayOfWeekName(), L"Mon");
    EXPECT_STREQ(Stamp(2024, 12, 6).GetMonthName(), L"Dec");
    EXPECT_STREQ(NLX_Timestamp{}.GetMonthName(), L"???");
}

TEST_F(LogTest, TimestampSettersLeaveAllUnsetOnFailure) {
    NLX_Timestamp t = Stamp(2024, 5, 6, 7, 8, 9, 10);
    log.ExpectErrors();
    EXPECT_EQ(t.SetDate(2023, 2, 29), NLX_STATUS_INVALID_PARAMETER);
    // One bad part clears the whole timestamp, including the time of day that was valid before the
    // call. The same holds for a bad time of day, which takes the date with it.
    EXPECT_EQ(t, NLX_Timestamp{});
    EXPECT_EQ(t.SetDateTime(2024, 5, 6, 7, 8, 9), NLX_STATUS_OK);
    EXPECT_EQ(t, Stamp(2024, 5, 6, 7, 8, 9, 0));
    EXPECT_EQ(t.SetTimeOfDay(7, 60, 0, 0), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(t, NLX_Timestamp{});
}

TEST_F(LogTest, WeekdayOfMonthAndDayOfYearRules) {
    struct WeekCase {
        int32_t y, m, week, weekday;
        NLX_Status status;
        int32_t day;
    };
    // Week 5 means the last such weekday: February 2023 has Tuesdays on 7, 14, 21 and 28, so
    // asking for the fifth gives 28. Out-of-range input gives two statuses: week 6, month 13 and
    // weekday -1 are invalid parameters, while week 0 and weekday 7 fail the operation.
    const WeekCase weeks[] = {
        {2024, 3, 5, 0, NLX_STATUS_OK, 31},
        {2024, 3, 2, 0, NLX_STATUS_OK, 10},
        {2024, 11, 1, 0, NLX_STATUS_OK, 3},
        {2023, 2, 5, 2, NLX_STATUS_OK, 28},
        {2024, 3, 6, 0, NLX_STATUS_INVALID_PARAMETER, -1},
        {2024, 13, 1, 0, NLX_STATUS_INVALID_PARAMETER, -1},
        {2024, 3, 1, -1, NLX_STATUS_INVALID_PARAMETER, -1},
        {2024, 3, 0, 0, NLX_STATUS_OPERATION_FAILED, -1},
        {2024, 3, 1, 7, NLX_STATUS_OPERATION_FAILED, -1},
    };
    log.ExpectErrors();
    for (const WeekCase& c : weeks) {
        NLX_Timestamp t = Stamp(2000, 1, 1, 2, 0, 0, 0);
        EXPECT_EQ(t.SetToWeekdayOfMonth(c.y, c.m, c.week, c.weekday), c.status)
            << c.m << " " << c.week;
        // The day in a failing row is a filler and is not compared.
        if (c.status != NLX_STATUS_OK)
            continue;
        EXPECT_EQ(t.day, c.day) << c.m << " " << c.week;
        EXPECT_EQ(t.dayOfWeek, c.weekday);
        // Only the date is replaced; the hour set at the start survives.
        EXPECT_EQ(t.hour, 2);
    }

    struct DayCase {
        int32_t y, n;
        bool zeroBased;
        int32_t month, day;
    };
    // The two counts treat leap days differently. Zero-based counts them: day 59 of 2024 is the
    // 60th day, 31 + 29, so 29 February. One-based skips them: day 60 is 1 March in 2023 and 2024
    // alike, and day 365 is always 31 December.
    const DayCase days[] = {
        {2024, 59, true, 2, 29}, {2024, 60, false, 3, 1},    {2023, 60, false, 3, 1},
        {2024, 0, true, 1, 1},   {2024, 365, false, 12, 31}, {2023, 365, false, 12, 31},
    };
    for (const DayCase& c : days) {
        NLX_Timestamp t;
        EXPECT_EQ(t.SetFromDayOfYear(c.y, c.n, c.zeroBased), NLX_STATUS_OK) << c.n;
        EXPECT_EQ(t.month, c.month) << c.y << " " << c.n;
        EXPECT_EQ(t.day, c.day) << c.y << " " << c.n;
        EXPECT_EQ(t.year, c.y);
    }
    NLX_Timestamp t;
    // One-based counting has no day 0, and zero-based 366 would be a 367th day.
    EXPECT_EQ(t.SetFromDayOfYear(2024, 0, false), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(t.SetFromDayOfYear(2024, 366, true), NLX_STATUS_INVALID_PARAMETER);
}

TEST(TimestampText, FormatsReadAndWriteBack) {
    struct Case {
        NLX_TextFormat format;
        const wchar_t* text;
        NLX_Timestamp expected;
        const wchar_t* written;  // null: the text itself
    };
    // NLX_FORMAT_TIME leaves the date fields at -1, whereas NLX_FORMAT_XS_TIME sets them to 0.
    // Offsets are taken out, so 07:08:09.5+02:00 is stored as 05:08:09.500. Fractions round to the
    // nearest millisecond: .0625 is 62.5 ms and becomes 63, .9994 becomes 999. Of the two-digit
    // years, 70 reads as 2070 but 71 as 1971. An unknown day name is accepted and leaves the day
    // of week at -1, and writing then takes it from the date.
    const Case cases[] = {
        {NLX_FORMAT_DATE, L"20240506", Stamp(2024, 5, 6), nullptr},
        {NLX_FORMAT_TIME, L"07:08:09", {-1, -1, -1, -1, 7, 8, 9, 0}, nullptr},
        {NLX_FORMAT_TIME, L"07.08.09", {-1, -1, -1, -1, 7, 8, 9, 0}, L"07:08:09"},
        {NLX_FORMAT_XS_TIME, L"07:08:09Z", {0, 0, 0, 0, 7, 8, 9, 0}, nullptr},
        {NLX_FORMAT_XS_TIME, L"07:08:09.250Z", {0, 0, 0, 0, 7, 8, 9, 250}, nullptr},
        {NLX_FORMAT_XS_TIME, L"23:59:59", {0, 0, 0, 0, 23, 59, 59, 0}, L"23:59:59Z"},
        {NLX_FORMAT_DATE_TIME, L"2024/05/06 07:08:09", Stamp(2024, 5, 6, 7, 8, 9), nullptr},
        {NLX_FORMAT_DATE_TIME, L"2024-05-06 07:08:09", Stamp(2024, 5, 6, 7, 8, 9),
         L"2024/05/06 07:08:09"},
        {NLX_FORMAT_XS_DATETIME, L"2024-05-06T07:08:09Z", Stamp(2024, 5, 6, 7, 8, 9), nullptr},
        {NLX_FORMAT_XS_DATETIME, L"2024-05-06T07:08:09.5+02:00", Stamp(2024, 5, 6, 5, 8, 9, 500),
         L"2024-05-06T05:08:09.500Z"},
        {NLX_FORMAT_XS_DATETIME, L"2024-05-06T07:08:09.0625-05:30",
         Stamp(2024, 5, 6, 12, 38, 9, 63), L"2024-05-06T12:38:09.063Z"},
        // the offset carries the time over the turn of a year
        {NLX_FORMAT_XS_DATETIME, L"2024-12-31T23:30:00-01:00", Stamp(2025, 1, 1, 0, 30, 0),
         L"2025-01-01T00:30:00Z"},
        {NLX_FORMAT_XS_DATETIME, L"2024-01-01T00:15:00+00:30", Stamp(2023, 12, 31, 23, 45, 0),
         L"2023-12-31T23:45:00Z"},
        {NLX_FORMAT_XS_DATETIME, L"0999-12-31T23:59:59.9994Z", Stamp(999, 12, 31, 23, 59, 59, 999),
         L"0999-12-31T23:59:59.999Z"},
        {NLX_FORMAT_HTTP_DATE, L"Sun, 06 Nov 1994 08:49:37 GMT", Stamp(1994, 11, 6, 8, 49, 37),
         nullptr},
        {NLX_FORMAT_HTTP_DATE, L"Sunday, 06-Nov-94 08:49:37 GMT", Stamp(1994, 11, 6, 8, 49, 37),
         L"Sun, 06 Nov 1994 08:49:37 GMT"},
        {NLX_FORMAT_HTTP_DATE, L"Wednesday, 12-Nov-70 08:49:37 GMT", Stamp(2070, 11, 12, 8, 49, 37),
         L"Wed, 12 Nov 2070 08:49:37 GMT"},
        {NLX_FORMAT_HTTP_DATE, L"Friday, 12-Nov-71 08:49:37 GMT", Stamp(1971, 11, 12, 8, 49, 37),
         L"Fri, 12 Nov 1971 08:49:37 GMT"},
        {NLX_FORMAT_HTTP_DATE, L"Sun Nov  6 08:49:37 1994", Stamp(1994, 11, 6, 8, 49, 37),
         L"Sun, 06 Nov 1994 08:49:37 GMT"},
        {NLX_FORMAT_HTTP_DATE,
         L"Xyz, 06 Nov 1994 08:49:37 GMT",
         {1994, 11, 6, -1, 8, 49, 37, 0},
         L"Sun, 06 Nov 1994 08:49:37 GMT"},
    };
    for (const Case& c : cases) {
        NLX_Timestamp t;
        EXPECT_EQ(t.FromString(c.text, c.format), NLX_STATUS_OK) << c.text;
        EXPECT_EQ(t, c.expected) << c.text;
        // Several spellings are read but one is written, so a row names the written text where it
        // differs from the one read.
        EXPECT_EQ(Text(t, c.format), c.written ? c.written : c.text);
    }
    // The 8-bit form reads and writes the same texts.
    NLX_Timestamp t;
    const char http[] = "Tue, 15 Nov 1994 12:45:26 GMT trailing";
    // The length of 29 ends the input right after GMT, so the trailing word is not looked at.
    EXPECT_EQ(t.Parse(http, 29, NLX_FORMAT_HTTP_DATE), NLX_STATUS_OK);
    char narrow[40];
    EXPECT_EQ(t.Format(narrow, sizeof(narrow), NLX_FORMAT_HTTP_DATE), NLX_STATUS_OK);
    EXPECT_EQ(std::string(narrow), std::string(http, 29));
    // The day of week of the HTTP text is the one stored when it is in range.
    t = Stamp(2024, 5, 6, 7, 8, 9);
    t.dayOfWeek = 9;
    EXPECT_EQ(Text(t, NLX_FORMAT_HTTP_DATE), L"Mon, 06 May 2024 07:08:09 GMT");
}

TEST_F(LogTest, TimestampTextErrors) {
    log.ExpectErrors();
    struct Case {
        NLX_TextFormat format;
        const wchar_t* text;
        NLX_Status status;
    };
    // Texts too short for their format are invalid parameters, and so is any fault in the three
    // plain formats. In the XML Schema and HTTP formats a fault in the characters fails the
    // operation instead. L"7:08:09x" has the 8 characters a time needs, so it is refused for its
    // content and not its length.
    const Case cases[] = {
        {NLX_FORMAT_DATE, L"2024050", NLX_STATUS_INVALID_PARAMETER},
        {NLX_FORMAT_DATE, L"2024O506", NLX_STATUS_INVALID_PARAMETER},
        {NLX_FORMAT_DATE, L"20230229", NLX_STATUS_INVALID_PARAMETER},
        {NLX_FORMAT_TIME, L"24:00:00", NLX_STATUS_INVALID_PARAMETER},
        {NLX_FORMAT_TIME, L"7:08:09x", NLX_STATUS_INVALID_PARAMETER},
        {NLX_FORMAT_XS_TIME, L"07-08-09Z", NLX_STATUS_OPERATION_FAILED},
        {NLX_FORMAT_XS_TIME, L"07:08:09Q", NLX_STATUS_OPERATION_FAILED},
        {NLX_FORMAT_DATE_TIME, L"2024/02/30 07:08:09", NLX_STATUS_INVALID_PARAMETER},
        {NLX_FORMAT_DATE_TIME, L"2O24/05/06 07:08:09", NLX_STATUS_INVALID_PARAMETER},
        {NLX_FORMAT_XS_DATETIME, L"2024-05-06", NLX_STATUS_INVALID_PARAMETER},
        {NLX_FORMAT_XS_DATETIME, L"20x4-05-06T07:08:09Z", NLX_STATUS_OPERATION_FAILED},
        {NLX_FORMAT_XS_DATETIME, L"1234567890-05-06T07:08:09Z", NLX_STATUS_OPERATION_FAILED},
        {NLX_FORMAT_XS_DATETIME, L"2024-5-06T07:08:09Z", NLX_STATUS_OPERATION_FAILED},
        {NLX_FORMAT_XS_DATETIME, L"2024-05-06 07:08:09Z", NLX_STATUS_OPERATION_FAILED},
        {NLX_FORMAT_XS_DATETIME, L"2024-05-06T07:08:09+0200", NLX_STATUS_OPERATION_FAILED},
        {NLX_FORMAT_XS_DATETIME, L"2024-05-06T07:08:09ZZ", NLX_STATUS_OPERATION_FAILED},
        {NLX_FORMAT_HTTP_DATE, L"Sun, 06 Nov 1994 08:49:37 GMT ", NLX_STATUS_OPERATION_FAILED},
        {NLX_FORMAT_HTTP_DATE, L"Sun, 06 Nox 1994 08:49:37 GMT", NLX_STATUS_OPERATION_FAILED},
        {NLX_FORMAT_HTTP_DATE, L"Sun, 06 Nov 1994 08:49:37 UTC", NLX_STATUS_OPERATION_FAILED},
        {NLX_FORMAT_HTTP_DATE, L"Sun, 06 Nov 19x4 08:49:37 GMT", NLX_STATUS_OPERATION_FAILED},
        {NLX_FORMAT_HTTP_DATE, L"Sun, 06 Nov 1994", NLX_STATUS_INVALID_PARAMETER},
        {NLX_FORMAT_HTTP_DATE, L"Sunday 06-Nov-94 08:49:37 GMT!", NLX_STATUS_OPERATION_FAILED},
        {NLX_FORMAT_HTTP_DATE, L"Sun Nov  6 08:49:37", NLX_STATUS_INVALID_PARAMETER},
        {7, L"20240506", NLX_STATUS_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        NLX_Timestamp t;
        EXPECT_EQ(t.FromString(c.text, c.format), c.status) << c.text;
    }

    // Writing: validity first (201), then the capacity (200), then room (105).
    NLX_Timestamp t = Stamp(2024, 5, 6, 7, 8, 9);
    wchar_t buffer[40];
    // A marker, so that the check after the call proves that a failed write leaves an empty string
    // and not the old contents.
    buffer[0] = L'x';
    // The text takes 19 characters and a terminator. A capacity of 12 gets as far as running out
    // of room, while 8 is refused at the start.
    EXPECT_EQ(t.Format(buffer, 12, NLX_FORMAT_DATE_TIME), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(buffer[0], 0);
    buffer[0] = L'x';
    EXPECT_EQ(t.Format(buffer, 8, NLX_FORMAT_DATE_TIME), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(buffer[0], 0);
    // One short: the HTTP date has 29 characters and needs a 30th place for the terminator.
    EXPECT_EQ(t.Format(buffer, 29, NLX_FORMAT_HTTP_DATE), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(t.Format(buffer, 40, 7), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(NLX_Timestamp{}.Format(buffer, 40, NLX_FORMAT_DATE), NLX_STATUS_INVALID_CALL);
    // A fraction form never writes a millisecond count that it would misread.
    t.millisecond = 1500;
    EXPECT_EQ(t.Format(buffer, 40, NLX_FORMAT_XS_DATETIME), NLX_STATUS_INVALID_CALL);
    std::wstring kept = L"kept";
    EXPECT_EQ(NLX_Timestamp{}.ToString(kept, NLX_FORMAT_TIME), NLX_STATUS_INVALID_CALL);
    // Unlike the buffer form, a failed ToString leaves the caller's string as it was.
    EXPECT_EQ(kept, L"kept");
}

TEST_F(LogTest, BinaryTimestampForms) {
    NLX_Timestamp t = Stamp(2024, 5, 6, 7, 8, 9, 321);
    uint8_t packed[8];
    ASSERT_EQ(t.Format(packed, 8, NLX_FORMAT_PACKED8), NLX_STATUS_OK);
    const uint8_t expected[] = {0x01, 0x41, 9, 8, 7, 6, 0x75, 0xE8};
    EXPECT_EQ(0, memcmp(packed, expected, 8));
    NLX_Timestamp back;
    EXPECT_EQ(back.Parse(packed, 8, NLX_FORMAT_PACKED8), NLX_STATUS_OK);
    // The round trip gives back the milliseconds and the day of week too, since the comparison
    // takes in the whole timestamp.
    EXPECT_EQ(back, t);
    // An invalid packed date still reads, without a day of week.
    const uint8_t bad[] = {0, 0, 0, 0, 0, 30, 0x72, 0xE8};
    EXPECT_EQ(back.Parse(bad, 8, NLX_FORMAT_PACKED8), NLX_STATUS_OK);
    EXPECT_EQ(back.dayOfWeek, -1);

    uint8_t seconds[4];
    t = Stamp(1994, 11, 6, 8, 49, 37, 500);
    ASSERT_EQ(t.Format(seconds, 4, NLX_FORMAT_TIME_T32), NLX_STATUS_OK);
    const uint8_t expectedSeconds[] = {0xA1, 0x98, 0xBC, 0x2E};  // 784111777
    EXPECT_EQ(0, memcmp(seconds, expectedSeconds, 4));
    EXPECT_EQ(back.Parse(seconds, 4, NLX_FORMAT_TIME_T32), NLX_STATUS_OK);
    // This form counts whole seconds, so the 500 ms that went in come back as 0.
    EXPECT_EQ(back, Stamp(1994, 11, 6, 8, 49, 37, 0));

    log.ExpectErrors();
    EXPECT_EQ(back.Parse(seconds, 3, NLX_FORMAT_TIME_T32), NLX_STATUS_INVALID_PARAMETER);
    // A signed 32-bit count of seconds since 1970 ends on 19 January 2038, one day before this
    // date.
    EXPECT_EQ(Stamp(2038, 1, 20).Format(seconds, 4, NLX_FORMAT_TIME_T32),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Stamp(4096, 1, 1).Format(packed, 8, NLX_FORMAT_PACKED8),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(t.Format(packed, 7, NLX_FORMAT_PACKED8), NLX_STATUS_INVALID_PARAMETER);
}

TEST(TimestampArithmetic, AddDurationFollowsXmlSchema) {
    struct Case {
        NLX_Timestamp start;
        const wchar_t* duration;
        NLX_Timestamp result;
    };
    // Years and months are added first and the day is then cut to the length of the month: 31
    // January plus P1M would be 31 February and becomes the 29th. Days and time follow with
    // carries. For P400D from 1 January 2024, 366 days reach 1 January 2025 and the remaining 34
    // give 4 February.
    const Case cases[] = {
        {Stamp(2024, 1, 31), L"P1M", Stamp(2024, 2, 29)},
        {Stamp(2024, 3, 31), L"-P1M", Stamp(2024, 2, 29)},
        {Stamp(2024, 5, 6, 23, 30), L"PT45M", Stamp(2024, 5, 7, 0, 15)},
        {Stamp(2000, 1, 12, 12, 13, 14), L"P1Y3M5DT7H10M3.3S", Stamp(2001, 4, 17, 19, 23, 17, 300)},
        {Stamp(2000, 1, 1), L"-PT0.001S", Stamp(1999, 12, 31, 23, 59, 59, 999)},
        {Stamp(2024, 1, 1), L"P400D", Stamp(2025, 2, 4)},
        {Stamp(2024, 3, 1), L"-P1D", Stamp(2024, 2, 29)},
    };
    for (const Case& c : cases) {
        NLX_Duration d;
        ASSERT_EQ(d.FromString(c.duration, NLX_FORMAT_XS_DURATION), NLX_STATUS_OK) << c.duration;
        // AddDuration changes its object in place, so it works on a copy of the constant row.
        NLX_Timestamp t = c.start;
        EXPECT_EQ(t.AddDuration(d), NLX_STATUS_OK);
        EXPECT_EQ(t, c.result) << c.duration;
    }
}

TEST_F(LogTest, TimestampAddUnitsCarryArithmetically) {
    // One millisecond before a leap day, so the first addition has to carry through every field up
    // to the day.
    NLX_Timestamp t = Stamp(2024, 2, 28, 23, 59, 59, 999);
    EXPECT_EQ(t.AddMilliseconds(1), NLX_STATUS_OK);
    EXPECT_EQ(t, Stamp(2024, 2, 29));
    EXPECT_EQ(t.AddMinutes(-1), NLX_STATUS_OK);
    EXPECT_EQ(t, Stamp(2024, 2, 28, 23, 59));
    EXPECT_EQ(t.AddHours(25), NLX_STATUS_OK);
    EXPECT_EQ(t, Stamp(2024, 3, 1, 0, 59));
    // 366 and not 365, because 29 February 2024 lies between the two dates.
    EXPECT_EQ(t.AddDays(-366), NLX_STATUS_OK);
    EXPECT_EQ(t, Stamp(2023, 3, 1, 0, 59));
    // A day count of millions is one computation, not millions of steps.
    EXPECT_EQ(t.AddDays(2000000000), NLX_STATUS_OK);
    EXPECT_EQ(t.AddDays(-2000000000), NLX_STATUS_OK);
    EXPECT_EQ(t, Stamp(2023, 3, 1, 0, 59));
    EXPECT_EQ(t.AddSeconds(-86400LL * 365), NLX_STATUS_OK);
    EXPECT_EQ(t, Stamp(2022, 3, 1, 0, 59));
    log.ExpectErrors();
    // The whole 64-bit range would move the year past 32 bits: refused, unchanged.
    EXPECT_EQ(t.AddMilliseconds(INT64_MAX), NLX_STATUS_OK);
    // The accepted addition moved t far into the future, so it is put back before the refused one
    // is checked for leaving it unchanged.
    t = Stamp(2022, 3, 1, 0, 59);
    EXPECT_EQ(t.AddSeconds(INT64_MIN), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(t, Stamp(2022, 3, 1, 0, 59));
    NLX_Timestamp unset;
    EXPECT_EQ(unset.AddDays(1), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(LogTest, SubtractGivesDaysAndTimeOfDay) {
    struct Case {
        NLX_Timestamp a, b;
        NLX_Duration expected;
    };
    // The difference is given in days and time of day, with years and months left at 0. In the
    // second row 366 days less 0.995 s is 365 days 23:59:59.005. Swapping the operands flips just
    // the sign, and equal times give sign 0.
    const Case cases[] = {
        {Stamp(2024, 1, 2, 1), Stamp(2024, 1, 1, 23), Dur(1, 0, 0, 0, 2, 0, 0, 0)},
        {Stamp(2024, 3, 1, 12, 0, 0, 5), Stamp(2023, 3, 1, 12, 0, 1),
         Dur(1, 0, 0, 365, 23, 59, 59, 5)},
        {Stamp(2023, 3, 1, 12, 0, 1), Stamp(2024, 3, 1, 12, 0, 0, 5),
         Dur(-1, 0, 0, 365, 23, 59, 59, 5)},
        {Stamp(2024, 5, 6, 7), Stamp(2024, 5, 6, 7), Dur(0, 0, 0, 0, 0, 0, 0, 0)},
        {Stamp(9999, 12, 31), Stamp(1, 1, 1), Dur(1, 0, 0, 3652058, 0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        // Filled with nines so that a field which Subtract failed to write would show up.
        NLX_Duration d = Dur(1, 9, 9, 9, 9, 9, 9, 9);
        EXPECT_EQ(c.a.Subtract(c.b, d), NLX_STATUS_OK);
        ExpectSameDuration(d, c.expected, Text(c.a, NLX_FORMAT_XS_DATETIME));
        // other + difference is this again
        NLX_Timestamp back = c.b;
        EXPECT_EQ(back.AddDuration(d), NLX_STATUS_OK);
        EXPECT_EQ(back, c.a);
    }
    log.ExpectErrors();
    NLX_Duration d;
    // The status tells which operand is unset: the object itself is an invalid call, the argument
    // an invalid parameter.
    EXPECT_EQ(NLX_Timestamp{}.Subtract(Stamp(2024, 1, 1), d), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(Stamp(2024, 1, 1).Subtract(NLX_Timestamp{}, d), NLX_STATUS_INVALID_PARAMETER);
}

TEST(DurationText, XsDurationReadsAndWritesBack) {
    struct Case {
        const wchar_t* text;
        NLX_Duration expected;
        const wchar_t* written;
    };
    // Fields are kept as written: PT36H stays 36 hours and is not turned into days. Half a
    // millisecond rounds up, anything below it down. The repeated hour in P1DT1H1H is not added up
    // and leaves 1 hour. A bare P reads as zero and is written as PT0S.
    const Case cases[] = {
        {L"PT1.005S", Dur(1, 0, 0, 0, 0, 0, 1, 5), nullptr},
        {L"PT0S", Dur(1, 0, 0, 0, 0, 0, 0, 0), nullptr},
        {L"-P1D", Dur(-1, 0, 0, 1, 0, 0, 0, 0), nullptr},
        {L"-P1DT2H3M4.005S", Dur(-1, 0, 0, 1, 2, 3, 4, 5), nullptr},
        {L"P1Y2M3D", Dur(1, 1, 2, 3, 0, 0, 0, 0), nullptr},
        {L"PT36H", Dur(1, 0, 0, 0, 36, 0, 0, 0), nullptr},
        {L"PT0.0005S", Dur(1, 0, 0, 0, 0, 0, 0, 1), L"PT0.001S"},
        {L"PT2.00049999999999S", Dur(1, 0, 0, 0, 0, 0, 2, 0), L"PT2S"},
        {L"P1DT1H1H", Dur(1, 0, 0, 1, 1, 0, 0, 0), L"P1DT1H"},
        {L"P", Dur(1, 0, 0, 0, 0, 0, 0, 0), L"PT0S"},
    };
    for (const Case& c : cases) {
        NLX_Duration d;
        // A copy that can be padded with terminators to a length of three, which lets the
        // one-character text P through; P1 with its plain length of two is refused as an invalid
        // parameter in the next test.
        std::wstring text = c.text;
        while (text.size() < 3) text.push_back(L'\0');  // the length counts the terminator
        EXPECT_EQ(d.Parse(text.c_str(), text.size(), NLX_FORMAT_XS_DURATION), NLX_STATUS_OK)
            << c.text;
        ExpectSameDuration(d, c.expected, c.text);
        EXPECT_EQ(Text(d, NLX_FORMAT_XS_DURATION), c.written ? c.written : c.text);
    }
    EXPECT_EQ(Text(NLX_Duration{}, NLX_FORMAT_XS_DURATION), L"PT0S");
    // A millisecond field of a second or more is written as seconds.
    EXPECT_EQ(Text(Dur(1, 0, 0, 0, 0, 0, 1, 1500), NLX_FORMAT_XS_DURATION), L"PT2.500S");

    // The unit is singular for 1 and plural for 0, and milliseconds appear only when they are not
    // zero.
    EXPECT_EQ(Text(Dur(1, 0, 0, 1, 2, 0, 0, 0), NLX_FORMAT_DAYS_TIME), L"1 Day, 02:00:00");
    EXPECT_EQ(Text(NLX_Duration{}, NLX_FORMAT_DAYS_TIME), L"0 Days, 00:00:00");
    // The 5 years do not appear in this format: it prints the day field and not a total.
    EXPECT_EQ(Text(Dur(-1, 5, 0, 3, 4, 5, 6, 7), NLX_FORMAT_DAYS_TIME), L"-3 Days, 04:05:06.007");
    // Fields too wide for their digits are capped one by one, with no carry: 200000 days print as
    // 99999, 120 hours as 99 and 5000 ms as 999.
    EXPECT_EQ(Text(Dur(1, 0, 0, 200000, 120, 0, 0, 5000), NLX_FORMAT_DAYS_TIME),
              L"99999 Days, 99:00:00.999");
}

TEST_F(LogTest, DurationTextErrorsAndBounds) {
    log.ExpectErrors();
    struct Case {
        const wchar_t* text;
        NLX_Status status;
    };
    // Units are tied to their side of the T, so P1H and PT1D both fail. A number without a unit
    // fails as well, and so does one too large for a 32-bit field, such as 3000000000 days.
    const Case cases[] = {
        {L"P1", NLX_STATUS_INVALID_PARAMETER},
        {L"12D", NLX_STATUS_OPERATION_FAILED},
        {L"P1X", NLX_STATUS_OPERATION_FAILED},
        {L"P1H", NLX_STATUS_OPERATION_FAILED},
        {L"PT1D", NLX_STATUS_OPERATION_FAILED},
        {L"PT1.5", NLX_STATUS_OPERATION_FAILED},
        {L"PT1.5X", NLX_STATUS_OPERATION_FAILED},
        {L"P3000000000D", NLX_STATUS_OPERATION_FAILED},
        {L"P99999999999999999999999Y", NLX_STATUS_OPERATION_FAILED},
    };
    for (const Case& c : cases) {
        NLX_Duration d;
        EXPECT_EQ(d.FromString(c.text, NLX_FORMAT_XS_DURATION), c.status) << c.text;
    }
    wchar_t buffer[16];
    EXPECT_EQ(Dur(1, 1, 0, 0, 0, 0, 0, 0).Format(buffer, 2, NLX_FORMAT_XS_DURATION),
              NLX_STATUS_INVALID_PARAMETER);
    // The text P1Y needs four places with its terminator. Three pass the check on the capacity but
    // then run out of room, which also empties the buffer.
    EXPECT_EQ(Dur(1, 1, 0, 0, 0, 0, 0, 0).Format(buffer, 3, NLX_FORMAT_XS_DURATION),
              NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(NLX_Duration{}.Format(buffer, 15, NLX_FORMAT_DAYS_TIME),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(NLX_Duration{}.Format(buffer, 16, NLX_FORMAT_DATE), NLX_STATUS_INVALID_PARAMETER);
    // Totals of fields as large as files may hold saturate instead of overflowing.
    EXPECT_EQ(Dur(-1, INT32_MAX, 0, 0, 0, 0, 0, 0).ToMilliseconds(), -INT64_MAX);
}

TEST_F(LogTest, PackedDurationAndMicroseconds) {
    NLX_Duration d = Dur(-1, 0, 0, 0, 0, 0, 1, 500);
    uint8_t packed[8];
    ASSERT_EQ(d.Format(packed, 8, NLX_FORMAT_PACKED8), NLX_STATUS_OK);
    const uint8_t expected[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFA, 0x24};
    EXPECT_EQ(0, memcmp(packed, expected, 8));
    NLX_Duration back;
    EXPECT_EQ(back.Parse(packed, 8, NLX_FORMAT_PACKED8), NLX_STATUS_OK);
    ExpectSameDuration(back, d, L"-1500 ms");

    const uint8_t year[] = {0, 0, 0, 7, 0x57, 0xB1, 0x2C, 0x00};  // 365 days
    EXPECT_EQ(back.Parse(year, 8, NLX_FORMAT_PACKED8), NLX_STATUS_OK);
    // The packed form holds one total, so the split into units is made on reading: 365 days stay
    // days and do not become a year.
    ExpectSameDuration(back, Dur(1, 0, 0, 365, 0, 0, 0, 0), L"365 days");

    // 90061001.5 ms rounds to 90061002. In seconds that is 86400 + 3600 + 60 + 1 = 90061, with the
    // last 2 ms dropped by ToSeconds.
    d.FromMicroseconds(90061001500);  // 1 d 1 h 1 min 1 s 1.5 ms, rounded up
    ExpectSameDuration(d, Dur(1, 0, 0, 1, 1, 1, 1, 2), L"from microseconds");
    EXPECT_EQ(d.ToMilliseconds(), 90061002);
    EXPECT_EQ(d.ToSeconds(), 90061);
    EXPECT_FALSE(d.IsNotPositive());

    log.ExpectErrors();
    // A count from a peer that no day field can hold is refused.
    const uint8_t huge[] = {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(back.Parse(huge, 8, NLX_FORMAT_PACKED8), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(back.Parse(huge, 7, NLX_FORMAT_PACKED8), NLX_STATUS_INVALID_PARAMETER);
}

TEST(DurationOrder, PartialOrderOfXmlSchema) {
    // Builds both sides of a comparison from text, and reports a text that does not parse under
    // its own name.
    auto dur = [](const wchar_t* text) {
        NLX_Duration d;
        EXPECT_EQ(d.FromString(text, NLX_FORMAT_XS_DURATION), NLX_STATUS_OK) << text;
        return d;
    };
    EXPECT_TRUE(dur(L"P1D").IsLess(dur(L"PT25H"), false));
    // The second argument lets equality count: 24 hours equal one day, so the answer is true with
    // it and false without.
    EXPECT_TRUE(dur(L"PT24H").IsLess(dur(L"P1D"), true));
    EXPECT_FALSE(dur(L"PT24H").IsLess(dur(L"P1D"), false));
    // A month is 28 to 31 days: neither is less than 30 days.
    EXPECT_FALSE(dur(L"P1M").IsLess(dur(L"P30D"), false));
    EXPECT_FALSE(dur(L"P30D").IsLess(dur(L"P1M"), false));
    // Not the same as greater: it is true whenever less cannot be shown, which includes pairs with
    // no order, such as one month and 30 days.
    EXPECT_TRUE(dur(L"P1M").IsNotLess(dur(L"P30D")));
    // Even the longest month, 31 days, is shorter than 32, so here the order is certain.
    EXPECT_TRUE(dur(L"P1M").IsLess(dur(L"P32D"), false));
    EXPECT_TRUE(dur(L"-P1D").IsLess(dur(L"PT0S"), false));
}

TEST_F(LogTest, TimespanUnitValue) {
    NLX_TimespanUnitValue span;
    EXPECT_EQ(span.GetUnits(), NLX_TIMESPAN_NONE);
    EXPECT_EQ(span.Set(NLX_TIMESPAN_MINUTES, 5), NLX_STATUS_OK);
    NLX_Duration d;
    EXPECT_EQ(span.ToDuration(d), NLX_STATUS_OK);
    ExpectSameDuration(d, Dur(1, 0, 0, 0, 0, 5, 0, 0), L"5 minutes");
    // ToString appends to what is already there, so the caller's prefix stays in front.
    std::wstring text = L"after ";
    span.ToString(text);
    EXPECT_EQ(text, L"after 5 minutes");
    NLX_TimespanUnitValue copy;
    copy.Assign(span);
    EXPECT_EQ(copy.GetValue(), 5u);

    log.ExpectErrors();
    EXPECT_EQ(span.SetUnits(6), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"Timespan - Unsupported units 6"));
    // Zero is not an allowed value. The refused call leaves the earlier 5 in place, and it takes
    // Clear to go back to the unset state.
    EXPECT_EQ(span.SetValue(0), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(span.GetValue(), 5u);
    span.Clear();
    EXPECT_EQ(span.ToDuration(d), NLX_STATUS_INVALID_CALL);
    text.clear();
    span.ToString(text);
    EXPECT_EQ(text, L"0 <unsupported>");
}

TEST(TickTimer, MeasuresOnTheFrameworkClock) {
    // Has to exist before the timers, since they take their starting tick from the clock when they
    // are constructed.
    NLX_TestClock clock;
    NLX_TickTimer timer;
    NLX_TickTimer later;
    clock.Advance(1500);
    EXPECT_EQ(timer.ElapsedMs(), 1500u);
    uint32_t start = later.Restart();
    // The earlier timer started at tick offset 0 and this one was restarted at 1500, so the signed
    // difference is 1500.
    EXPECT_EQ(later.Compare(timer), 1500);
    EXPECT_EQ(later.ElapsedMs(), 0u);
    EXPECT_EQ(later.GetStart(), start);
    timer.Assign(later);
    EXPECT_EQ(timer.Compare(later), 0);
}

TEST(Sleep, WaitsForTheTestClock) {
    NLX_TestClock clock;
    const uint32_t before = NLX_ClockTicks();
    std::atomic<bool> woke{false};
    std::atomic<uint32_t> wokeAt{0};
    std::thread sleeper([&] {
        NLX_Sleep(30000);
        wokeAt = NLX_ClockTicks();
        woke = true;
    });
    // Step the clock until the sleeper is done (bounded).
    for (int i = 0; i < 100000 && !woke; ++i) {
        // A sleep of 30000 ms takes about 300 steps once the sleeper is waiting. Steps taken
        // before that do not count towards it, so the loop watches the flag and not a fixed number
        // of steps.
        clock.Advance(100);
        std::this_thread::yield();
    }
    sleeper.join();
    EXPECT_TRUE(woke.load());
    // A lower bound only, because the clock may move on before the sleeper reads it. The unsigned
    // subtraction stays right if the tick count wraps in between.
    EXPECT_GE(wokeAt - before, 30000u);
}

TEST(Sleep, MicrosecondsWaitForTheTestClockToTheMicrosecond) {
    NLX_TestClock clock;
    const uint64_t before = NLX_ClockMicroseconds();
    std::atomic<bool> woke{false};
    std::atomic<uint64_t> wokeAt{0};
    std::thread sleeper([&] {
        // Not a whole number of milliseconds, so a sleep that was cut to 1 ms would end early and
        // fail the bound below.
        NLX_SleepMicroseconds(1730);
        wokeAt = NLX_ClockMicroseconds();
        woke = true;
    });
    for (int i = 0; i < 100000 && !woke; ++i) {
        clock.AdvanceMicroseconds(10);
        std::this_thread::yield();
    }
    sleeper.join();
    EXPECT_TRUE(woke.load());
    EXPECT_GE(wokeAt - before, 1730u);
}

TEST(Sleep, MicrosecondsTakeAtLeastThatLongOnTheRealClock) {
    // No sleep at all, less than a millisecond, and more than two with a fraction. A busy machine
    // can stretch a sleep, so there is no upper limit to check.
    for (const uint64_t microseconds : {0u, 900u, 2500u}) {
        const auto start = std::chrono::steady_clock::now();
        NLX_SleepMicroseconds(microseconds);
        // The cast cuts off any part of a microsecond, so the measured time is never overstated.
        const auto slept = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - start);
        EXPECT_GE(static_cast<uint64_t>(slept.count()), microseconds);
    }
}

TEST_F(LogTest, UtcTime32RoundTripLogsTheTime) {
    // The clock starts at this many milliseconds, which is 784111777 s after 1970, or 08:49:37 on
    // 6 November 1994. The log entry below has to show that same time after the round trip through
    // the four bytes.
    NLX_TestClock clock(784111777000);
    uint8_t buffer[4];
    ASSERT_EQ(NLX_GetUtcTime32(buffer), NLX_STATUS_OK);
    EXPECT_EQ(NLX_SetUtcTime32(buffer), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Quillarbor - UTC time set: 1994/11/06 08:49:37"));
    EXPECT_EQ(NLX_CheckTimestampText(Stamp(2024, 5, 6)), NLX_STATUS_OK);
}

}  // namespace
