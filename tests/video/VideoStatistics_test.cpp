#include "video/VideoStatistics.h"

#include <gtest/gtest.h>

#include "core/Clock.h"
#include "support/LogCapture.h"

namespace {

class VideoStatisticsTest : public nlx_test::LogTest {
  protected:
    // Events every 'step' ms for 'ms' ms.
    void Feed(NLX_RateCounter& counter, uint32_t ms, uint32_t step) {
        for (uint32_t t = 0; t < ms; t += step) {
            counter.Count(last);
            clock.Advance(step);
        }
    }
    NLX_TestClock clock;
    std::atomic<int32_t> last{-1};
};

TEST_F(VideoStatisticsTest, SteadyRateAfterThreeFullBuckets) {
    // start at a bucket boundary so that every bucket is whole
    clock.Advance(12000 - NLX_ClockTicks() % 12000);
    NLX_RateCounter counter;
    Feed(counter, 4000, 40);
    EXPECT_LT(counter.GetRate(), 2500u);  // buckets not yet filled count as 0
    Feed(counter, 6000, 40);
    EXPECT_EQ(counter.GetRate(), 2500u);  // 25 events per second

    // no events: the rate stays as it was
    clock.Advance(60000);
    EXPECT_EQ(counter.GetRate(), 2500u);
}

TEST_F(VideoStatisticsTest, SkippedBucketsKeepTheirOldCounts) {
    clock.Advance(12000 - NLX_ClockTicks() % 12000);
    NLX_RateCounter counter;
    Feed(counter, 12000, 100);  // 10 per second in every bucket
    // bucket 0 was cleared when bucket 5 began; jump over bucket 1 into 2:
    // only bucket 3 is cleared, and bucket 1 enters the mean with its old count
    clock.Advance(4000);
    counter.Count(last);
    EXPECT_EQ(counter.GetRate(), (2000u + 0 + 2000) / 3 / 2);
}

TEST_F(VideoStatisticsTest, SharedDiscardedSetAndFixedReadings) {
    clock.Advance(12000 - NLX_ClockTicks() % 12000);
    for (int i = 0; i < 100; ++i) {  // 10 s, 10 of each per second
        NLX_VideoStatistics::CountDiscarded();
        NLX_VideoStatistics::CountUndecoded();
        clock.Advance(100);
    }
    NLX_VideoStatistics::CountDiscarded();
    uint32_t rate = 0;
    ASSERT_EQ(NLX_VideoStatistics::GetDiscardedRate(rate), 0);
    EXPECT_EQ(rate, 2000u);

    uint32_t value = 7;
    EXPECT_EQ(NLX_VideoStatistics::GetDropRate(value), 0);
    EXPECT_EQ(value, 0u);
    value = 7;
    EXPECT_EQ(NLX_VideoStatistics::GetCpuLoad(value), 0);
    EXPECT_EQ(value, 0u);
    std::wstring caption;
    EXPECT_EQ(NLX_VideoStatistics::GetCaption(caption), 0);
    EXPECT_EQ(caption, L"Statistics");
}

}  // namespace
