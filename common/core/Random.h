#pragma once
// The process's random numbers for response delays and timing jitter: a
// 15-bit generator of our own (0 to 32767 on every platform). Not for
// anything secret.

#include <cstdint>

#include "core/Status.h"

inline constexpr int32_t NLX_RANDOM_MAX = 32767;

NLX_Status NLX_RandomSeed(uint32_t seed);
// Seeds from the tick count.
NLX_Status NLX_RandomSeedFromTime();
// The next value, 0 to 32767.
int32_t NLX_RandomNext();
// low to high; high itself only for the largest generator value; low when
// both ends are equal.
int32_t NLX_RandomRange(int32_t low, int32_t high);
