#include "core/Lock.h"

#include <algorithm>
#include <vector>

namespace {

struct Waiting {
    NLX_ClockWaiter* waiter;
    uint64_t deadline;  // in clock microseconds
    std::thread::id thread;
};

// Waiters of manual-clock waits. Wake-ups run under this lock, so a waiter
// stays alive while it is woken; waiters never take it while holding the lock
// their wake-up takes.
std::mutex g_waitersLock;
std::vector<Waiting> g_waiters;

class WaitersListener final : public NLX_ClockListener {
  public:
    void OnClockAdvanced() override {
        std::lock_guard<std::mutex> guard(g_waitersLock);
        for (const Waiting& waiting : g_waiters) waiting.waiter->OnClockWake();
    }
};

// Registered once and kept for the life of the process.
WaitersListener g_listener;
std::once_flag g_listenerOnce;

}  // namespace

void NLX_Lock::Enter(int& token) {
    // Only this thread sets the owner to its own id, and clears it before it
    // leaves the section.
    const std::thread::id self = std::this_thread::get_id();
    if (m_owner.load(std::memory_order_relaxed) != self) {
        // A thread waiting for the section reads it until it looks free
        // before trying: a try writes the line that its holder must write
        // again to leave.
        if (!NLX_SpinTry([this] {
                return m_owner.load(std::memory_order_relaxed) == std::thread::id() &&
                       m_section.try_lock();
            }))
            m_section.lock();
        m_owner.store(self, std::memory_order_relaxed);
    }
    token = m_depth.load(std::memory_order_relaxed) + 1;
    m_depth.store(token, std::memory_order_relaxed);
}

void NLX_Lock::Leave(int token) {
    if (m_owner.load(std::memory_order_relaxed) != std::this_thread::get_id())
        return;
    if (token != m_depth.load(std::memory_order_relaxed))
        return;
    m_depth.store(token - 1, std::memory_order_relaxed);
    if (token == 1) {
        m_owner.store(std::thread::id(), std::memory_order_relaxed);
        m_section.unlock();
    }
}

NLX_ClockWaitRegistration::NLX_ClockWaitRegistration(NLX_ClockWaiter& waiter, uint64_t deadline)
    : m_waiter(waiter) {
    std::call_once(g_listenerOnce, [] { NLX_ClockAddListener(&g_listener); });
    std::lock_guard<std::mutex> guard(g_waitersLock);
    g_waiters.push_back({&m_waiter, deadline, std::this_thread::get_id()});
}

NLX_ClockWaitRegistration::~NLX_ClockWaitRegistration() {
    std::lock_guard<std::mutex> guard(g_waitersLock);
    g_waiters.erase(std::find_if(g_waiters.begin(), g_waiters.end(),
                                 [this](const Waiting& w) { return w.waiter == &m_waiter; }));
}

int NLX_ClockWaiterCount() {
    std::lock_guard<std::mutex> guard(g_waitersLock);
    return static_cast<int>(g_waiters.size());
}

int NLX_ClockPendingWaiterCount(std::optional<std::thread::id> thread) {
    const uint64_t now = NLX_ClockMicroseconds();
    std::lock_guard<std::mutex> guard(g_waitersLock);
    return static_cast<int>(std::count_if(
        g_waiters.begin(), g_waiters.end(),
        [&](const Waiting& w) { return w.deadline > now && (!thread || w.thread == *thread); }));
}

NLX_Status NLX_Condition::Set() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_set = true;
    m_cv.notify_all();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Condition::Reset() {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_set = false;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Condition::Wait(int milliseconds) {
    if (milliseconds == 0)
        return m_set.load() ? NLX_STATUS_OK : NLX_STATUS_TIME_OUT;
    bool set = NLX_WaitFor(m_mutex, m_cv, milliseconds, [this] { return m_set.load(); });
    return set ? NLX_STATUS_OK : NLX_STATUS_TIME_OUT;
}

bool NLX_Condition::IsSet() const {
    return m_set.load();
}

NLX_Semaphore::NLX_Semaphore(int32_t initialCount, int32_t maximumCount)
    : m_count(initialCount),
      m_maximum(maximumCount),
      m_valid(maximumCount > 0 && initialCount >= 0 && initialCount <= maximumCount) {}

NLX_Semaphore::~NLX_Semaphore() {
    // A waiter may destroy the semaphore as soon as it took its count: a
    // wake-up still in flight finishes first.
    while (m_waking.load(std::memory_order_acquire) != 0) std::this_thread::yield();
}

bool NLX_Semaphore::TakeCount() {
    int32_t count = m_count.load();
    while (count > 0)
        if (m_count.compare_exchange_weak(count, count - 1))
            return true;
    return false;
}

template <class Blocking>
bool NLX_Semaphore::Sleep(Blocking wait) {
    m_sleepers.fetch_add(1);
    const bool ready = wait();
    m_sleepers.fetch_sub(1);
    return ready;
}

NLX_Status NLX_Semaphore::Wait(int milliseconds) {
    if (!m_valid)
        return NLX_STATUS_INTERNAL_ERROR;
    if (TakeCount())
        return NLX_STATUS_OK;
    if (milliseconds == 0)
        return NLX_STATUS_TIME_OUT;
    const bool taken = Sleep(
        [&] { return NLX_WaitFor(m_mutex, m_cv, milliseconds, [this] { return TakeCount(); }); });
    return taken ? NLX_STATUS_OK : NLX_STATUS_TIME_OUT;
}

NLX_Status NLX_Semaphore::Release(int32_t count) {
    if (!m_valid || count <= 0)
        return NLX_STATUS_INTERNAL_ERROR;
    // The destructor waits for this call to end: a waiter may destroy the
    // semaphore as soon as it took the count.
    m_waking.fetch_add(1);
    int32_t now = m_count.load();
    do {
        if (count > m_maximum - now) {
            m_waking.fetch_sub(1, std::memory_order_release);
            return NLX_STATUS_INTERNAL_ERROR;
        }
    } while (!m_count.compare_exchange_weak(now, now + count));
    // Both orders are total: a sleeper that this load misses counted itself
    // after the count rose, and sees it when it tests. One seen here tests
    // under the mutex, so once the mutex is taken it is asleep or sees it.
    if (m_sleepers.load() != 0) {
        { std::lock_guard<std::mutex> guard(m_mutex); }
        // Woken after the mutex is left: a waiter woken under it would only
        // block on the mutex and be woken a second time.
        if (count == 1) {
            m_cv.notify_one();
        } else {
            m_cv.notify_all();
        }
    }
    m_waking.fetch_sub(1, std::memory_order_release);
    return NLX_STATUS_OK;
}

bool NLX_Semaphore::TakeAvailable() {
    if (m_interrupted) {
        m_interrupted = false;
        return true;
    }
    return m_count.load() > 0;
}

bool NLX_Semaphore::WaitUntilAvailable(int milliseconds) {
    return Sleep([&] {
        return NLX_WaitFor(m_mutex, m_cv, milliseconds, [this] { return TakeAvailable(); });
    });
}

bool NLX_Semaphore::WaitUntilAvailableRealTime(int milliseconds) {
    return Sleep([&] {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(std::max(milliseconds, 0)),
                             [this] { return TakeAvailable(); });
    });
}

void NLX_Semaphore::Interrupt() {
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_interrupted = true;
        m_waking.fetch_add(1, std::memory_order_relaxed);
    }
    m_cv.notify_all();
    m_waking.fetch_sub(1, std::memory_order_release);
}

int32_t NLX_Semaphore::GetCount() const {
    return m_count.load();
}
