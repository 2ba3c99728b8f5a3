#include "core/Clock.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

class SystemClock : public NLX_ClockSource {
  public:
    uint64_t MonotonicMicroseconds() override {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<uint64_t>(ts.tv_sec) * 1000000u +
               static_cast<uint64_t>(ts.tv_nsec) / 1000u;
    }
    int64_t UtcMilliseconds() override {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    int32_t LocalOffsetSeconds(int64_t utcMilliseconds) override {
        time_t seconds = static_cast<time_t>(utcMilliseconds / 1000);
        tm local{};
        if (localtime_r(&seconds, &local) == nullptr)
            return 0;
        return static_cast<int32_t>(local.tm_gmtoff);
    }
};

// Never destroyed: a thread that still runs while the program's statics go
// (one posting to the closed worker, say) may read the clock.
union NeverDestroyedClock {
    constexpr NeverDestroyedClock() : clock() {}
    ~NeverDestroyedClock() {}
    SystemClock clock;
};
NeverDestroyedClock g_systemClock;
std::atomic<NLX_ClockSource*> g_clock{&g_systemClock.clock};

std::mutex g_listenersLock;
std::vector<NLX_ClockListener*> g_listeners;

void NotifyListeners() {
    std::vector<NLX_ClockListener*> listeners;
    {
        std::lock_guard<std::mutex> guard(g_listenersLock);
        listeners = g_listeners;
    }
    for (NLX_ClockListener* l : listeners) l->OnClockAdvanced();
}

// Threads reading a test clock now: a test clock that goes waits until none
// can still be reading it.
std::atomic<int32_t> g_readers{0};

template <class Read>
auto ReadClock(Read read) {
    // The system clock never goes: read without counting (every log entry
    // reads the clock, and the count is shared by all threads).
    NLX_ClockSource* clock = g_clock.load();
    if (clock == &g_systemClock.clock)
        return read(*clock);
    g_readers.fetch_add(1);
    auto value = read(*g_clock.load());
    g_readers.fetch_sub(1);
    return value;
}

}  // namespace

NLX_ClockSource& NLX_GetClock() {
    return *g_clock.load(std::memory_order_acquire);
}

bool NLX_ClockIsManual() {
    return ReadClock([](NLX_ClockSource& clock) { return clock.IsManual(); });
}

uint64_t NLX_ClockMicroseconds() {
    return ReadClock([](NLX_ClockSource& clock) { return clock.MonotonicMicroseconds(); });
}

uint32_t NLX_ClockTicks() {
    return static_cast<uint32_t>(NLX_ClockMicroseconds() / 1000u);
}

int64_t NLX_ClockUtcMilliseconds() {
    return ReadClock([](NLX_ClockSource& clock) { return clock.UtcMilliseconds(); });
}

NLX_Timestamp NLX_TimestampFromUnixMilliseconds(int64_t milliseconds) {
    int64_t days =
        milliseconds >= 0 ? milliseconds / 86400000 : (milliseconds - 86399999) / 86400000;
    int64_t rest = milliseconds - days * 86400000;
    NLX_Timestamp t;
    NLX_CivilFromDays(days, t.year, t.month, t.day);
    t.dayOfWeek = static_cast<int32_t>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    t.hour = static_cast<int32_t>(rest / 3600000);
    t.minute = static_cast<int32_t>(rest / 60000 % 60);
    t.second = static_cast<int32_t>(rest / 1000 % 60);
    t.millisecond = static_cast<int32_t>(rest % 1000);
    return t;
}

NLX_Timestamp NLX_ClockUtcNow() {
    return NLX_TimestampFromUnixMilliseconds(NLX_ClockUtcMilliseconds());
}

NLX_Timestamp NLX_ClockLocalNow() {
    const int64_t local = ReadClock([](NLX_ClockSource& clock) {
        const int64_t utc = clock.UtcMilliseconds();
        return utc + int64_t{clock.LocalOffsetSeconds(utc)} * 1000;
    });
    return NLX_TimestampFromUnixMilliseconds(local);
}

void NLX_ClockAddListener(NLX_ClockListener* listener) {
    std::lock_guard<std::mutex> guard(g_listenersLock);
    g_listeners.push_back(listener);
}

void NLX_ClockRemoveListener(NLX_ClockListener* listener) {
    std::lock_guard<std::mutex> guard(g_listenersLock);
    g_listeners.erase(std::remove(g_listeners.begin(), g_listeners.end(), listener),
                      g_listeners.end());
}

NLX_TestClock::NLX_TestClock(int64_t utcMilliseconds, int32_t localOffsetSeconds)
    : m_utcMicroseconds(utcMilliseconds * 1000),
      m_localOffset(localOffsetSeconds),
      m_previous(g_clock.exchange(this, std::memory_order_acq_rel)) {}

NLX_TestClock::~NLX_TestClock() {
    g_clock.store(m_previous);
    // A reader that took this clock before the store is counted already.
    while (g_readers.load() != 0) std::this_thread::yield();
}

void NLX_TestClock::Advance(uint64_t milliseconds) {
    AdvanceMicroseconds(milliseconds * 1000u);
}

void NLX_TestClock::AdvanceMicroseconds(uint64_t microseconds) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_monotonic += microseconds;
        m_utcMicroseconds += static_cast<int64_t>(microseconds);
    }
    NotifyListeners();
}

uint64_t NLX_TestClock::MonotonicMicroseconds() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_monotonic;
}

int64_t NLX_TestClock::UtcMilliseconds() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_utcMicroseconds / 1000;
}

int32_t NLX_TestClock::LocalOffsetSeconds(int64_t) {
    return m_localOffset;
}
