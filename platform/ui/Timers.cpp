/*
 * Turns readings of the framework clock into OnTimerDue calls from one list of entries keyed by
 * target and id. Setting a timer stores its absolute due time and arms a single-shot QTimer for
 * the earliest entry; when that wakes, or when the clock reports an advance, FireDue calls the due
 * targets and arms the wake-up again. The list has no lock, so the free functions belong on the
 * GUI thread, while the clock's notification is queued over to it. Entries hold raw target
 * pointers, which the target's destructor removes.
 */
#include "platform/ui/Timers.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <vector>

#include "core/Clock.h"

namespace ui {
namespace {

struct Entry {
    TimerTarget* target;
    uintptr_t id;
    uint64_t period;  // microseconds
    uint64_t due;
};

class TimerQueue : public QObject, public NLX_ClockListener {
  public:
    TimerQueue() {
        m_wake.setSingleShot(true);
        m_wake.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_wake, &QTimer::timeout, this, [this] { FireDue(); });
    }

    ~TimerQueue() override {
        if (!m_entries.empty())
            NLX_ClockRemoveListener(this);
    }

    void Set(TimerTarget* target, uintptr_t id, uint32_t milliseconds) {
        uint64_t period = uint64_t{milliseconds} * 1000;
        uint64_t due = NLX_ClockMicroseconds() + period;
        auto found = Find(target, id);
        if (found != m_entries.end()) {
            found->period = period;
            found->due = due;
        } else {
            // The first entry registers the queue with the clock, and Idle unregisters it once the
            // last one is gone.
            if (m_entries.empty())
                NLX_ClockAddListener(this);
            m_entries.push_back({target, id, period, due});
        }
        Schedule();
    }

    bool Kill(TimerTarget* target, uintptr_t id) {
        auto found = Find(target, id);
        if (found == m_entries.end())
            return false;
        m_entries.erase(found);
        Idle();
        return true;
    }

    void KillAll(TimerTarget* target) {
        std::erase_if(m_entries, [target](const Entry& e) { return e.target == target; });
        Idle();
    }

    bool Has(const TimerTarget* target, uintptr_t id) {
        return Find(target, id) != m_entries.end();
    }

    // May come from any thread: the check runs on the GUI thread.
    void OnClockAdvanced() override {
        // A burst of advances ends in one queued check: the first caller sets the flag and posts,
        // the others return.
        if (m_checkPosted.exchange(true))
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before FireDue, so an advance arriving while handlers run posts a new
                // check instead of being lost.
                m_checkPosted = false;
                FireDue();
            },
            Qt::QueuedConnection);
    }

  private:
    std::vector<Entry>::iterator Find(const TimerTarget* target, uintptr_t id) {
        return std::find_if(m_entries.begin(), m_entries.end(),
                            [&](const Entry& e) { return e.target == target && e.id == id; });
    }

    void Idle() {
        if (m_entries.empty()) {
            NLX_ClockRemoveListener(this);
            m_wake.stop();
        }
    }

    // A manual clock moves only by Advance, which tells the listener; the
    // system clock needs a wake-up at the next due time.
    void Schedule() {
        if (m_entries.empty() || NLX_ClockIsManual()) {
            m_wake.stop();
            return;
        }
        uint64_t next = m_entries.front().due;
        for (const Entry& e : m_entries) next = std::min(next, e.due);
        uint64_t now = NLX_ClockMicroseconds();
        // Rounded up, or the wake-up would come before the due time: 1500 microseconds left give
        // (1500 + 999) / 1000 = 2 ms.
        uint64_t wait = next > now ? (next - now + 999) / 1000 : 0;
        // A longer wait is cut to the largest int; that wake-up finds nothing due and arms the
        // next.
        m_wake.start(static_cast<int>(std::min<uint64_t>(wait, 0x7FFFFFFF)));
    }

    void FireDue() {
        uint64_t now = NLX_ClockMicroseconds();
        // Handlers run from a copy, since setting or killing a timer in one would invalidate
        // iterators into m_entries.
        std::vector<Entry> due;
        for (const Entry& e : m_entries)
            if (e.due <= now)
                due.push_back(e);
        std::stable_sort(due.begin(), due.end(),
                         [](const Entry& a, const Entry& b) { return a.due < b.due; });
        for (const Entry& e : due) {
            // An earlier handler may have killed or set it again.
            auto found = Find(e.target, e.id);
            if (found == m_entries.end() || found->due > now)
                continue;
            // Advanced before the call, so whatever the handler sets or kills stands. With a
            // period of 10000, due at 10000 and now 35000, the next due time is 45000.
            found->due = now + found->period;
            e.target->OnTimerDue(e.id);
        }
        Schedule();
    }

    std::vector<Entry> m_entries;
    QTimer m_wake;
    std::atomic<bool> m_checkPosted{false};
};

TimerQueue& Queue() {
    static TimerQueue queue;
    return queue;
}

}  // namespace

TimerTarget::~TimerTarget() {
    KillTimers(this);
}

void SetTimer(TimerTarget* target, uintptr_t id, uint32_t milliseconds) {
    Queue().Set(target, id, milliseconds);
}

bool KillTimer(TimerTarget* target, uintptr_t id) {
    return Queue().Kill(target, id);
}

void KillTimers(TimerTarget* target) {
    Queue().KillAll(target);
}

bool HasTimer(const TimerTarget* target, uintptr_t id) {
    return Queue().Has(target, id);
}

}  // namespace ui
