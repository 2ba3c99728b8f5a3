#include "core/Random.h"

#include <atomic>

#include "core/Clock.h"

namespace {

// The classic linear congruential generator of the C libraries (15 bits out).
std::atomic<uint32_t> g_state{1};

int32_t Value(uint32_t state) {
    return static_cast<int32_t>(state >> 16 & 0x7FFF);
}

}  // namespace

NLX_Status NLX_RandomSeed(uint32_t seed) {
    g_state.store(seed, std::memory_order_relaxed);
    return NLX_STATUS_OK;
}

NLX_Status NLX_RandomSeedFromTime() {
    return NLX_RandomSeed(NLX_ClockTicks());
}

int32_t NLX_RandomNext() {
    uint32_t state = g_state.load(std::memory_order_relaxed);
    uint32_t next = 0;
    do {
        next = state * 214013u + 2531011u;
    } while (!g_state.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return Value(next);
}

int32_t NLX_RandomRange(int32_t low, int32_t high) {
    if (low == high)
        return low;
    // r / (32767 / (high - low)), written so that 32767 gives high exactly.
    long double r = NLX_RandomNext();
    long double span = static_cast<long double>(high) - low;
    return static_cast<int32_t>(low + static_cast<int64_t>(r * span / NLX_RANDOM_MAX));
}
