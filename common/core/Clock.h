#pragma once
// The framework clock: every tick count, time-out, timed wait and wall-clock
// reading of the system comes from here, so that a test can replace it with
// NLX_TestClock and run long time-outs in no time.

#include <cstdint>
#include <mutex>
#include <vector>

#include "core/Timestamp.h"

class NLX_ClockListener {
  public:
    virtual ~NLX_ClockListener() = default;
    // Called after a manual clock moved forward (on the thread that moved it).
    virtual void OnClockAdvanced() = 0;
};

class NLX_ClockSource {
  public:
    virtual ~NLX_ClockSource() = default;
    // Monotonic time in microseconds from an arbitrary origin.
    virtual uint64_t MonotonicMicroseconds() = 0;
    // Wall-clock time in milliseconds since 1970-01-01 00:00:00 UTC.
    virtual int64_t UtcMilliseconds() = 0;
    // Offset of local time from UTC, in seconds, at the given UTC time.
    virtual int32_t LocalOffsetSeconds(int64_t utcMilliseconds) = 0;
    // True when time moves only when told to (a test clock): waiters must then
    // wait for OnClockAdvanced rather than for real time.
    virtual bool IsManual() const { return false; }
};

// Current source: the system clock unless a test installed its own. The
// functions below read it safely from any thread while a test clock goes;
// a reference to it does not keep it.
NLX_ClockSource& NLX_GetClock();
bool NLX_ClockIsManual();

uint64_t NLX_ClockMicroseconds();
// Milliseconds of the monotonic clock, wrapping at 2^32 like a tick counter.
uint32_t NLX_ClockTicks();
int64_t NLX_ClockUtcMilliseconds();
NLX_Timestamp NLX_ClockUtcNow();
NLX_Timestamp NLX_ClockLocalNow();
// Breaks a count of milliseconds since 1970 into a time stamp.
NLX_Timestamp NLX_TimestampFromUnixMilliseconds(int64_t milliseconds);

// Listeners are told when a manual clock advances.
void NLX_ClockAddListener(NLX_ClockListener* listener);
void NLX_ClockRemoveListener(NLX_ClockListener* listener);

// A clock that moves only by Advance; installs itself for its lifetime. Its
// destructor waits for the readers that may still use it.
class NLX_TestClock : public NLX_ClockSource {
  public:
    explicit NLX_TestClock(int64_t utcMilliseconds = 1767225600000, int32_t localOffsetSeconds = 0);
    ~NLX_TestClock() override;
    NLX_TestClock(const NLX_TestClock&) = delete;
    NLX_TestClock& operator=(const NLX_TestClock&) = delete;

    void Advance(uint64_t milliseconds);
    void AdvanceMicroseconds(uint64_t microseconds);

    uint64_t MonotonicMicroseconds() override;
    int64_t UtcMilliseconds() override;
    int32_t LocalOffsetSeconds(int64_t utcMilliseconds) override;
    bool IsManual() const override { return true; }

  private:
    std::mutex m_lock;
    uint64_t m_monotonic = 1000000;
    int64_t m_utcMicroseconds;
    int32_t m_localOffset;
    NLX_ClockSource* m_previous;
};
