#pragma once
// Locks, conditions and semaphores. Every timed wait runs on the framework
// clock: with the system clock it is a real timed wait on the monotonic clock;
// with a manual (test) clock it ends when the clock passes its deadline.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

#include "core/Clock.h"
#include "core/Status.h"

// A time-out that never ends.
inline constexpr int NLX_INFINITE = -1;

// How often a lock held by another thread is tried again before the caller
// sleeps on it (some 10 us).
inline constexpr int NLX_LOCK_SPINS = 300;

inline void NLX_CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Calls tryOnce until it succeeds, relaxing between tries, for about
// NLX_LOCK_SPINS tries; whether one succeeded.
template <class Try>
bool NLX_SpinTry(Try tryOnce) {
    if (tryOnce())
        return true;
    for (int spin = 0; spin < NLX_LOCK_SPINS; ++spin) {
        NLX_CpuRelax();
        if (tryOnce())
            return true;
    }
    return false;
}

// Takes a lock (a mutex, a unique_lock) that guards short sections: a thread
// that sleeps on it costs the holder a wake-up call at its leave, often more
// than the section itself, so a taken lock is tried again for a while first.
template <class Lockable>
void NLX_TakeShortLock(Lockable& lock) {
    if (!NLX_SpinTry([&lock] { return lock.try_lock(); }))
        lock.lock();
}

// A counted critical section, re-entrant on the owning thread. A caller starts
// with a token of 0, enters (the token receives the new depth) and leaves with
// the same token on every path; a token that does not match the current depth,
// or a caller that does not own the lock, leaves nothing.
class NLX_Lock {
  public:
    NLX_Lock() = default;
    NLX_Lock(const NLX_Lock&) = delete;
    NLX_Lock& operator=(const NLX_Lock&) = delete;

    void Enter(int& token);
    void Leave(int token);
    int GetDepth() const { return m_depth.load(std::memory_order_relaxed); }

  private:
    // Taken once by the outermost Enter; the owner and the depth are changed
    // only by the thread that holds it.
    std::mutex m_section;
    std::atomic<int32_t> m_depth{0};
    std::atomic<std::thread::id> m_owner{};
};

// Holds a lock for its scope (or until Leave).
class NLX_LockObject {
  public:
    explicit NLX_LockObject(NLX_Lock& lock) : m_lock(lock) { m_lock.Enter(m_token); }
    ~NLX_LockObject() { Leave(); }
    NLX_LockObject(const NLX_LockObject&) = delete;
    NLX_LockObject& operator=(const NLX_LockObject&) = delete;

    void Leave() {
        if (m_token != 0)
            m_lock.Leave(m_token);
        m_token = 0;
    }

  private:
    NLX_Lock& m_lock;
    int m_token = 0;
};

// Something that waits for a manual clock to pass its deadline: woken after
// every advance for as long as it is registered.
class NLX_ClockWaiter {
  public:
    virtual void OnClockWake() = 0;

  protected:
    ~NLX_ClockWaiter() = default;
};

// Registers a waiter for its own lifetime. Create it before taking the lock
// that the waiter's wake-up takes, and destroy it after leaving that lock.
class NLX_ClockWaitRegistration {
  public:
    // 'deadline' in clock microseconds; a waiter without one waits for ever.
    explicit NLX_ClockWaitRegistration(NLX_ClockWaiter& waiter, uint64_t deadline = UINT64_MAX);
    ~NLX_ClockWaitRegistration();
    NLX_ClockWaitRegistration(const NLX_ClockWaitRegistration&) = delete;
    NLX_ClockWaitRegistration& operator=(const NLX_ClockWaitRegistration&) = delete;

  private:
    NLX_ClockWaiter& m_waiter;
};

// How many waits are now waiting for a manual clock (so that a test can
// advance the clock once its waiter is in place).
int NLX_ClockWaiterCount();
// How many of them (of one thread's, when given) wait for a time still to
// come: one whose deadline has passed waits only to be run (a test's clock
// pump must not move on for it).
int NLX_ClockPendingWaiterCount(std::optional<std::thread::id> thread = std::nullopt);

// Wakes a condition variable waiter when the manual clock advances.
class NLX_ConditionWaker final : public NLX_ClockWaiter {
  public:
    NLX_ConditionWaker(std::mutex& mutex, std::condition_variable& cv) : m_mutex(mutex), m_cv(cv) {}
    void OnClockWake() override {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_cv.notify_all();
    }

  private:
    std::mutex& m_mutex;
    std::condition_variable& m_cv;
};

// Waits until ready() holds (it runs under 'mutex' and takes what it waited
// for) or the time passes; true when ready. 0 ms only tests, NLX_INFINITE
// (any negative value) waits without a limit.
template <class Ready>
bool NLX_WaitFor(std::mutex& mutex, std::condition_variable& cv, int milliseconds, Ready ready) {
    if (milliseconds > 0 && NLX_ClockIsManual()) {
        // The deadline is fixed before the waiter becomes visible: a test that
        // advances the clock as soon as it sees the waiter must not move it.
        const uint64_t deadline =
            NLX_ClockMicroseconds() + static_cast<uint64_t>(milliseconds) * 1000u;
        NLX_ConditionWaker waker(mutex, cv);
        NLX_ClockWaitRegistration registration(waker, deadline);
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (ready())
                return true;
            if (NLX_ClockMicroseconds() >= deadline)
                return false;
            cv.wait(lock);
        }
    }
    std::unique_lock<std::mutex> lock(mutex);
    // A timed wait on a deadline already passed still sleeps for the timer
    // slack (some 50 us): a test must not wait at all.
    if (milliseconds == 0)
        return ready();
    if (milliseconds < 0) {
        cv.wait(lock, ready);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(milliseconds), ready);
}

// A manual-reset event, clear after construction.
class NLX_Condition {
  public:
    NLX_Condition() = default;
    NLX_Condition(const NLX_Condition&) = delete;
    NLX_Condition& operator=(const NLX_Condition&) = delete;

    NLX_Status Set();
    NLX_Status Reset();
    // 0 when set (at once or within the time), 203 on time-out.
    NLX_Status Wait(int milliseconds);
    bool IsSet() const;

  private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    // Written under the mutex; a test without waiting (a thread's shutdown
    // check, several per message on a link) reads it without the lock.
    std::atomic<bool> m_set{false};
};

// A counting semaphore. The system uses (0, 0x7FFFFFFF) as an item counter and
// (1, 1) as a one-owner run lock that another thread may release.
class NLX_Semaphore {
  public:
    NLX_Semaphore(int32_t initialCount, int32_t maximumCount);
    ~NLX_Semaphore();
    NLX_Semaphore(const NLX_Semaphore&) = delete;
    NLX_Semaphore& operator=(const NLX_Semaphore&) = delete;

    // 0 when a count was taken, 203 on time-out, 100 for a semaphore whose
    // counts were invalid at construction.
    NLX_Status Wait(int milliseconds);
    // Adds counts; 100 when that would pass the maximum (nothing is added) or
    // the count is not positive.
    NLX_Status Release(int32_t count);
    int32_t GetCount() const;
    // Waits up to the time for a count without taking it: true when a count
    // is there or Interrupt ended the wait, false on time-out.
    bool WaitUntilAvailable(int milliseconds);
    // As WaitUntilAvailable, on real time whatever the framework clock.
    bool WaitUntilAvailableRealTime(int milliseconds);
    // Ends the current WaitUntilAvailable, or the next one when none waits.
    void Interrupt();

  private:
    // Takes a count when there is one, without the mutex.
    bool TakeCount();
    // Under the mutex: a count is there, or an interrupt (taken) ends the wait.
    bool TakeAvailable();
    // The waits that sleep on the condition count themselves in m_sleepers
    // before they test, so that a Release that finds none need not wake.
    template <class Blocking>
    bool Sleep(Blocking wait);

    // Taken and released without the mutex: a one-owner lock costs no mutex
    // while no one sleeps on it. First, so that a one-owner lock shares its
    // line with what it guards.
    std::atomic<int32_t> m_count;
    std::atomic<int32_t> m_sleepers{0};
    std::atomic<int32_t> m_waking{0};  // Release calls between the count and the wake-up
    int32_t m_maximum;
    bool m_valid;
    bool m_interrupted = false;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
};
