/*
 * Counts video events by kind into lock-free time buckets and turns them into a smoothed rate. A
 * counting function passes its feeder to Feed, which calls Count on the feeder's counter; the
 * feeder's first event in a new bucket makes Count call Roll, and Roll publishes the rate that
 * GetRate returns. The counters are process-wide and use relaxed atomics, so a rate is an
 * approximate figure and not an exact snapshot.
 */
#include "video/VideoStatistics.h"

#include "core/Clock.h"

void NLX_RateCounter::Count(std::atomic<int32_t>& lastIndex) {
    const uint32_t index = NLX_ClockTicks() / kBucketMilliseconds % kBucketCount;
    // the exchange lets exactly one thread roll for a new bucket
    if (lastIndex.exchange(static_cast<int32_t>(index), std::memory_order_relaxed) !=
        static_cast<int32_t>(index)) {
        Roll(index);
    }
    m_buckets[index].fetch_add(100, std::memory_order_relaxed);
}

void NLX_RateCounter::Roll(uint32_t index) {
    // Clears the bucket ahead and not the current one, to which other threads may already be
    // adding.
    m_buckets[(index + 1) % kBucketCount].store(0, std::memory_order_relaxed);
    uint32_t sum = 0;
    for (uint32_t back = 3; back <= 5; ++back)
        sum += m_buckets[(index + back) % kBucketCount].load(std::memory_order_relaxed);
    // Three buckets of two seconds: 50 events in each give 15000 / 3 / 2 = 2500, which is 25.00
    // events per second.
    m_rate.store(sum / 3 / 2, std::memory_order_relaxed);
}

namespace {

struct Feeder {
    NLX_RateCounter& set;
    std::atomic<int32_t> lastIndex{-1};
};

NLX_RateCounter g_received;
NLX_RateCounter g_decoded;
NLX_RateCounter g_discarded;
NLX_RateCounter g_rendered;
NLX_RateCounter g_outputDrops;

Feeder g_receivedFeeder{g_received};
Feeder g_decodedFeeder{g_decoded};
Feeder g_discardedFeeder{g_discarded};
// Shares g_discarded with the feeder above but has its own last index, so both may roll for the
// same bucket; the second roll gets the same sum.
Feeder g_undecodedFeeder{g_discarded};
Feeder g_renderedFeeder{g_rendered};
Feeder g_outputDropFeeder{g_outputDrops};

void Feed(Feeder& feeder) {
    feeder.set.Count(feeder.lastIndex);
}

}  // namespace

namespace NLX_VideoStatistics {

void CountReceived() {
    Feed(g_receivedFeeder);
}
void CountDecoded() {
    Feed(g_decodedFeeder);
}
void CountDiscarded() {
    Feed(g_discardedFeeder);
}
void CountUndecoded() {
    Feed(g_undecodedFeeder);
}
void CountRendered() {
    Feed(g_renderedFeeder);
}
void CountOutputDrop() {
    Feed(g_outputDropFeeder);
}

NLX_Status GetReceivedRate(uint32_t& rate) {
    rate = g_received.GetRate();
    return NLX_STATUS_OK;
}

NLX_Status GetDecodedRate(uint32_t& rate) {
    rate = g_decoded.GetRate();
    return NLX_STATUS_OK;
}

NLX_Status GetDiscardedRate(uint32_t& rate) {
    rate = g_discarded.GetRate();
    return NLX_STATUS_OK;
}

NLX_Status GetRenderedRate(uint32_t& rate) {
    rate = g_rendered.GetRate();
    return NLX_STATUS_OK;
}

NLX_Status GetDropRate(uint32_t& rate) {
    rate = 0;
    return NLX_STATUS_OK;
}

NLX_Status GetCpuLoad(uint32_t& load) {
    load = 0;
    return NLX_STATUS_OK;
}

NLX_Status GetCaption(std::wstring& text) {
    text = L"Statistics";
    return NLX_STATUS_OK;
}

}  // namespace NLX_VideoStatistics
