#include "deviceprops/TimeFilter.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace {

class TimeFilterTest : public nlx_test::LogTest {};

NLX_Timestamp At(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s = 0,
                 int32_t ms = 0) {
    NLX_Timestamp t;
    EXPECT_EQ(t.SetDate(y, mo, d), 0);
    t.hour = h;
    t.minute = mi;
    t.second = s;
    t.millisecond = ms;
    return t;
}

NLX_Timestamp TimeOfDay(int32_t h, int32_t mi, int32_t s = 0, int32_t ms = 0) {
    NLX_Timestamp t;
    EXPECT_EQ(t.SetTimeOfDay(h, mi, s, ms), 0);
    t.InvalidateDate();
    return t;
}

NLX_Timestamp Date(int32_t y, int32_t mo, int32_t d) {
    NLX_Timestamp t;
    EXPECT_EQ(t.SetDate(y, mo, d), 0);
    return t;
}

NLX_Duration Minutes(int32_t n) {
    NLX_Duration d;
    d.SetTime(0, n, 0, 0, 1);
    return d;
}

TEST_F(TimeFilterTest, TimeRangesAndTimeOfDay) {
    NLX_TimeFilterInterval night;
    ASSERT_EQ(night.SetTimeRange(TimeOfDay(22, 0), TimeOfDay(6, 0)), 0);
    EXPECT_EQ(night.GetKind(), NLX_TIME_INTERVAL_TIME_RANGE_MIDNIGHT);
    EXPECT_TRUE(night.Matches(At(2024, 5, 1, 23, 59, 59)));
    EXPECT_TRUE(night.Matches(At(2024, 5, 1, 5, 59, 59, 999)));
    EXPECT_FALSE(night.Matches(At(2024, 5, 1, 6, 0)));
    EXPECT_FALSE(night.Matches(At(2024, 5, 1, 21, 59, 59, 999)));

    NLX_TimeFilterInterval day;
    ASSERT_EQ(day.SetTimeRange(TimeOfDay(8, 0), TimeOfDay(17, 0)), 0);
    EXPECT_TRUE(day.Matches(At(2024, 5, 1, 8, 0)));
    EXPECT_FALSE(day.Matches(At(2024, 5, 1, 17, 0)));

    NLX_TimeFilterInterval always;
    ASSERT_EQ(always.SetTimeRange(TimeOfDay(8, 0), TimeOfDay(8, 0)), 0);
    EXPECT_TRUE(always.Matches(At(2024, 5, 1, 3, 0)));
    EXPECT_TRUE(always.Matches(At(2024, 5, 1, 8, 0)));

    NLX_TimeFilterInterval noon;
    ASSERT_EQ(noon.SetTimeOfDay(TimeOfDay(12, 0, 0, 400)), 0);
    EXPECT_TRUE(noon.Matches(At(2024, 5, 1, 12, 0, 0, 750)));
    EXPECT_FALSE(noon.Matches(At(2024, 5, 1, 12, 0, 1)));
    ASSERT_EQ(noon.SetLastMatch(At(2024, 5, 1, 12, 0, 0, 750)), 0);
    EXPECT_FALSE(noon.Matches(At(2024, 5, 1, 12, 0, 0, 900)));
    EXPECT_TRUE(noon.Matches(At(2024, 5, 2, 12, 0)));

    log.ExpectErrors();
    NLX_Timestamp bad = TimeOfDay(8, 0);
    bad.hour = 24;
    EXPECT_EQ(day.SetTimeRange(bad, TimeOfDay(9, 0)), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(day.GetKind(), NLX_TIME_INTERVAL_TIME_RANGE);  // unchanged
    EXPECT_EQ(day.SetDateRange(TimeOfDay(8, 0), Date(2000, 1, 1)), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(TimeFilterTest, DateRangesAndDaysOfWeek) {
    NLX_TimeFilterInterval winter;
    ASSERT_EQ(winter.SetDateRange(Date(2000, 12, 1), Date(2000, 1, 31)), 0);
    EXPECT_EQ(winter.GetKind(), NLX_TIME_INTERVAL_DATE_RANGE_YEAR_END);
    EXPECT_TRUE(winter.Matches(At(2023, 12, 31, 10, 0)));
    EXPECT_TRUE(winter.Matches(At(2024, 1, 15, 10, 0)));
    EXPECT_TRUE(winter.Matches(At(2024, 1, 31, 23, 59)));
    EXPECT_FALSE(winter.Matches(At(2024, 2, 1, 0, 0)));

    NLX_TimeFilterInterval summer;
    ASSERT_EQ(summer.SetDateRange(Date(2000, 3, 1), Date(2000, 9, 30)), 0);
    EXPECT_TRUE(summer.Matches(At(2024, 9, 30, 23, 0)));
    EXPECT_FALSE(summer.Matches(At(2024, 10, 1, 0, 0)));

    NLX_TimeFilterInterval year;
    ASSERT_EQ(year.SetDateRange(Date(2000, 3, 1), Date(2000, 3, 1)), 0);
    EXPECT_TRUE(year.Matches(At(2024, 7, 4, 0, 0)));

    NLX_TimeFilterDayOfWeek days;
    EXPECT_TRUE(days.Matches(At(2024, 5, 5, 0, 0)));  // no bits: every day
    days.SetDays(1u << 1 | 1u << 5);
    EXPECT_TRUE(days.Matches(At(2024, 5, 3, 0, 0)));   // Friday
    EXPECT_FALSE(days.Matches(At(2024, 5, 5, 0, 0)));  // Sunday
}

TEST_F(TimeFilterTest, DeltaMovesOnItsGrid) {
    NLX_TimeFilterAnd root;
    NLX_TimeFilterDelta* delta = nullptr;
    ASSERT_EQ(root.AddDelta(Minutes(15), &delta), 0);
    ASSERT_NE(delta, nullptr);
    EXPECT_TRUE(delta->Matches(At(2024, 5, 1, 9, 0)));  // unaligned: due at once

    ASSERT_EQ(delta->AlignToStart(TimeOfDay(10, 0), At(2024, 5, 1, 9, 59, 59)), 0);
    EXPECT_EQ(delta->GetNextDue(), At(2024, 5, 1, 10, 0));
    EXPECT_FALSE(root.Matches(At(2024, 5, 1, 9, 59, 59)));
    EXPECT_TRUE(root.Matches(At(2024, 5, 1, 10, 0)));
    ASSERT_EQ(root.SetLastMatch(At(2024, 5, 1, 10, 7)), 0);
    EXPECT_EQ(delta->GetNextDue(), At(2024, 5, 1, 10, 15));
    EXPECT_EQ(delta->GetLastMatch(), At(2024, 5, 1, 10, 7));
    ASSERT_EQ(delta->SetLastMatch(At(2024, 5, 1, 10, 0)), 0);  // within a period before
    EXPECT_EQ(delta->GetNextDue(), At(2024, 5, 1, 10, 15));
    ASSERT_EQ(delta->SetLastMatch(At(2024, 5, 1, 9, 40)), 0);  // earlier: back by periods
    EXPECT_EQ(delta->GetNextDue(), At(2024, 5, 1, 10, 0));
    ASSERT_EQ(delta->SetLastMatch(At(2024, 5, 1, 9, 50)), 0);
    EXPECT_EQ(delta->GetNextDue(), At(2024, 5, 1, 10, 0));

    root.ClearLastMatch();
    EXPECT_FALSE(delta->GetNextDue().IsValid());
    ASSERT_EQ(delta->SetLastMatch(At(2024, 12, 31, 23, 50)), 0);  // unaligned: match + period
    EXPECT_EQ(delta->GetNextDue(), At(2025, 1, 1, 0, 5));

    log.ExpectErrors();
    EXPECT_EQ(root.AddDelta(NLX_Duration{}), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(root.GetChildren().size(), 1u);
    NLX_TimeFilterDelta zero;
    EXPECT_EQ(zero.SetLastMatch(At(2024, 5, 1, 9, 0)), NLX_STATUS_INVALID_CALL);
}

TEST_F(TimeFilterTest, AlignToStartAroundNow) {
    struct Case {
        NLX_Timestamp now;
        NLX_Timestamp due;
        NLX_Timestamp last;
    };
    const Case cases[] = {
        {At(2024, 5, 1, 7, 30), At(2024, 5, 1, 8, 0), At(2024, 5, 1, 7, 0)},
        {At(2024, 5, 1, 10, 20), At(2024, 5, 1, 11, 0), At(2024, 5, 1, 10, 0)},
        {At(2024, 5, 1, 10, 0), At(2024, 5, 1, 10, 0), At(2024, 5, 1, 9, 0)},
        {At(2024, 5, 1, 23, 30), At(2024, 5, 2, 0, 0), At(2024, 5, 1, 23, 0)},
        {At(2024, 5, 1, 0, 0, 0, 1), At(2024, 5, 1, 1, 0), At(2024, 5, 1, 0, 0)},
    };
    for (const Case& c : cases) {
        NLX_TimeFilterDelta delta;
        NLX_Duration hour;
        hour.SetTime(1, 0, 0, 0, 1);
        delta.SetPeriod(hour);
        ASSERT_EQ(delta.AlignToStart(TimeOfDay(10, 0), c.now), 0);
        EXPECT_EQ(delta.GetNextDue(), c.due);
        EXPECT_EQ(delta.GetLastMatch(), c.last);
    }

    log.ExpectErrors();
    NLX_TimeFilterDelta delta;
    EXPECT_EQ(delta.AlignToStart(TimeOfDay(10, 0), At(2024, 5, 1, 9, 0)), NLX_STATUS_INVALID_CALL);
    delta.SetPeriod(Minutes(5));
    EXPECT_EQ(delta.AlignToStart(TimeOfDay(10, 0), TimeOfDay(9, 0)), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_FALSE(delta.GetNextDue().IsValid());
}

TEST_F(TimeFilterTest, ExternalTriggerFiresRearmsAndWaits) {
    NLX_TimeFilterAnd root;
    NLX_TimeFilterExtTrigger* trigger = nullptr;
    NLX_Duration delay;
    delay.SetTime(0, 0, 30, 0, 1);
    ASSERT_EQ(root.AddExtTriggerWithDelay(0, false, delay, &trigger), 0);
    EXPECT_TRUE(trigger->IsConfigured());
    EXPECT_FALSE(root.Matches(At(2024, 5, 1, 10, 0)));
    trigger->SetFired(true, At(2024, 5, 1, 10, 0));
    EXPECT_FALSE(root.Matches(At(2024, 5, 1, 10, 0, 29, 999)));
    EXPECT_TRUE(root.Matches(At(2024, 5, 1, 10, 0, 30)));
    ASSERT_EQ(root.SetLastMatch(At(2024, 5, 1, 10, 0, 30)), 0);
    EXPECT_FALSE(trigger->IsFired());
    EXPECT_FALSE(root.Matches(At(2024, 5, 1, 10, 5)));

    // fired without a fire time: a delayed trigger waits; an undelayed one matches
    trigger->SetFired(true, NLX_Timestamp{});
    EXPECT_FALSE(trigger->Matches(At(2024, 5, 1, 10, 5)));
    NLX_TimeFilterExtTrigger* now = nullptr;
    ASSERT_EQ(root.AddExtTrigger(1, true, &now), 0);
    EXPECT_TRUE(now->Matches(At(2024, 5, 1, 10, 5)));
    ASSERT_EQ(now->SetLastMatch(At(2024, 5, 1, 10, 5)), 0);
    EXPECT_TRUE(now->IsFired());  // only kind 0 re-arms
}

TEST_F(TimeFilterTest, SetsCopyAndCombine) {
    NLX_TimeFilterAnd root;
    EXPECT_FALSE(root.Matches(At(2024, 5, 1, 10, 0)));  // empty set
    EXPECT_FALSE(root.IsConfigured());
    ASSERT_EQ(root.AddTimeRange(TimeOfDay(8, 0), TimeOfDay(17, 0)), 0);
    ASSERT_EQ(root.AddDayOfWeek(1u << 3), 0);  // Wednesday
    ASSERT_EQ(root.AddDateRange(Date(2000, 3, 1), Date(2000, 9, 30)), 0);
    EXPECT_TRUE(root.Matches(At(2024, 5, 1, 10, 0)));   // a Wednesday in May
    EXPECT_FALSE(root.Matches(At(2024, 5, 2, 10, 0)));  // Thursday
    EXPECT_FALSE(root.Matches(At(2024, 5, 1, 18, 0)));

    NLX_TimeFilterAnd copy(root);
    ASSERT_EQ(copy.GetChildren().size(), 3u);
    EXPECT_NE(copy.GetChildren()[0].get(), root.GetChildren()[0].get());
    EXPECT_TRUE(copy.Matches(At(2024, 5, 1, 10, 0)));
    std::unique_ptr<NLX_TimeFilterBase> clone(root.Clone());
    EXPECT_FALSE(clone->Matches(At(2024, 10, 2, 10, 0)));

    ASSERT_EQ(root.SetLastMatch(At(2024, 5, 1, 10, 0)), 0);
    EXPECT_EQ(root.GetChildren()[1]->GetLastMatch(), At(2024, 5, 1, 10, 0));
    root.ClearLastMatch();
    EXPECT_FALSE(root.GetChildren()[1]->GetLastMatch().IsValid());

    // a refusing child stops the forwarding and its failure is passed on
    log.ExpectErrors();
    NLX_TimeFilterAnd failing;
    failing.AddChild(std::make_unique<NLX_TimeFilterDelta>());
    ASSERT_EQ(failing.AddDayOfWeek(0), 0);
    EXPECT_EQ(failing.SetLastMatch(At(2024, 5, 1, 10, 0)), NLX_STATUS_INVALID_CALL);
    EXPECT_FALSE(failing.GetChildren()[1]->GetLastMatch().IsValid());
}

TEST(Hour12Test, TwelveHourClock) {
    const int32_t expected[24] = {12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                  12, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    for (int32_t h = 0; h < 24; ++h) EXPECT_EQ(NLX_Hour12(h), expected[h]) << h;
    EXPECT_EQ(TimeOfDay(13, 0).GetHour12(), 1);
}

}  // namespace
