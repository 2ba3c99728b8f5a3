#pragma once
// Process-wide rolling rates of live video events, in hundredths of events
// per second: slices received, pictures decoded, slices discarded, frames
// rendered and output drops. Counting is on every pipeline thread's
// per-frame path: no lock and no allocation.

#include <atomic>
#include <cstdint>
#include <string>

#include "core/Status.h"

// Six buckets of 2,000 ms each; an event adds 100 to the bucket of its
// moment. When an event falls into a new bucket, the bucket after it is
// cleared and the rate becomes the mean of the three buckets before it.
class NLX_RateCounter {
  public:
    static constexpr uint32_t kBucketCount = 6;
    static constexpr uint32_t kBucketMilliseconds = 2000;

    // Each feeding operation keeps its own last bucket index (-1 before its
    // first event).
    void Count(std::atomic<int32_t>& lastIndex);
    uint32_t GetRate() const { return m_rate.load(std::memory_order_relaxed); }

  private:
    void Roll(uint32_t index);

    std::atomic<uint32_t> m_buckets[kBucketCount] = {};
    std::atomic<uint32_t> m_rate{0};
};

namespace NLX_VideoStatistics {

void CountReceived();
void CountDecoded();
void CountDiscarded();
void CountUndecoded();
void CountRendered();
void CountOutputDrop();

NLX_Status GetReceivedRate(uint32_t& rate);
NLX_Status GetDecodedRate(uint32_t& rate);
// Catch-up discards and decodings without a picture together.
NLX_Status GetDiscardedRate(uint32_t& rate);
NLX_Status GetRenderedRate(uint32_t& rate);
// Nothing measures these two: always 0.
NLX_Status GetDropRate(uint32_t& rate);
NLX_Status GetCpuLoad(uint32_t& load);
NLX_Status GetCaption(std::wstring& text);

}  // namespace NLX_VideoStatistics
