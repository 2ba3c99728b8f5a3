#pragma once
// A sleep finer than NLX_Sleep's milliseconds, on the framework clock: the
// real monotonic clock, or the waiters of a test clock, which return once
// the test has advanced it far enough.

#include <cstdint>

void NLX_SleepMicroseconds(uint64_t microseconds);
