#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "core/Clock.h"

namespace {

struct CountingListener : NLX_ClockListener {
    int calls = 0;
    void OnClockAdvanced() override { ++calls; }
};

TEST(Clock, TestClockMovesOnlyWhenAdvanced) {
    uint32_t before = NLX_ClockTicks();
    {
        NLX_TestClock clock(0);
        CountingListener listener;
        NLX_ClockAddListener(&listener);
        EXPECT_TRUE(NLX_GetClock().IsManual());
        uint32_t start = NLX_ClockTicks();
        EXPECT_EQ(NLX_ClockTicks(), start);
        clock.Advance(30000);
        EXPECT_EQ(NLX_ClockTicks() - start, 30000u);
        EXPECT_EQ(NLX_ClockUtcMilliseconds(), 30000);
        EXPECT_EQ(listener.calls, 1);
        NLX_ClockRemoveListener(&listener);
        clock.Advance(1);
        EXPECT_EQ(listener.calls, 1);
    }
    EXPECT_FALSE(NLX_GetClock().IsManual());
    EXPECT_GE(NLX_ClockTicks() - before, 0u);
}

TEST(Clock, UnixMillisecondsToTimestamp) {
    struct Case {
        int64_t ms;
        NLX_Timestamp t;
    };
    const Case cases[] = {
        {0, {1970, 1, 1, 4, 0, 0, 0, 0}},
        {-1, {1969, 12, 31, 3, 23, 59, 59, 999}},
        {951782400000, {2000, 2, 29, 2, 0, 0, 0, 0}},
        {1709251199999, {2024, 2, 29, 4, 23, 59, 59, 999}},
        {253402300799000, {9999, 12, 31, 5, 23, 59, 59, 0}},
    };
    for (const Case& c : cases) {
        NLX_Timestamp t = NLX_TimestampFromUnixMilliseconds(c.ms);
        EXPECT_EQ(t.year, c.t.year) << c.ms;
        EXPECT_EQ(t.month, c.t.month) << c.ms;
        EXPECT_EQ(t.day, c.t.day) << c.ms;
        EXPECT_EQ(t.dayOfWeek, c.t.dayOfWeek) << c.ms;
        EXPECT_EQ(t.hour, c.t.hour) << c.ms;
        EXPECT_EQ(t.minute, c.t.minute) << c.ms;
        EXPECT_EQ(t.second, c.t.second) << c.ms;
        EXPECT_EQ(t.millisecond, c.t.millisecond) << c.ms;
        EXPECT_TRUE(t.IsDateValid());
    }
    EXPECT_FALSE((NLX_Timestamp{2023, 2, 29, 0, 0, 0, 0, 0}).IsDateValid());
    EXPECT_FALSE(NLX_Timestamp{}.IsDateValid());
}

TEST(Clock, LocalTimeUsesTheOffset) {
    NLX_TestClock clock(0, 3600);
    EXPECT_EQ(NLX_ClockLocalNow().hour, 1);
    EXPECT_EQ(NLX_ClockUtcNow().hour, 0);
}

}  // namespace

TEST(TestClock, GoesOnlyWhenNoThreadStillReadsIt) {
    // A worker that never stops reads whichever clock is installed.
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        while (!stop) {
            NLX_ClockMicroseconds();
            NLX_ClockIsManual();
        }
    });
    for (int i = 0; i < 20000; ++i) {
        auto clock = std::make_unique<NLX_TestClock>();
        clock->Advance(1);
    }
    stop = true;
    reader.join();
    EXPECT_FALSE(NLX_ClockIsManual());
}
