#pragma once
// Tasks (units of work handed between threads) and the waitable queue that
// carries tasks and messages between threads.

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

#include "core/Lock.h"
#include "core/RingQueue.h"
#include "core/SelectEvent.h"
#include "core/SourceFile.h"
#include "core/Status.h"

// Runs once and is then released. Whoever holds a task owns it until it hands
// it to a service; a service releases every task it was given exactly once,
// after running it or when it drops it.
class NLX_Task {
  public:
    virtual ~NLX_Task() = default;
    // Gives the task up; the base deletes it, pooled tasks go back to their pool.
    virtual void Release() { delete this; }
    // Prepares a pooled task for its next use.
    virtual NLX_Status ResetForReuse() { return NLX_STATUS_OK; }
    virtual NLX_Status Run() = 0;
    // Run ended with an exception, which the worker caught: the task
    // completes with the status (101) as a failed Run would. Release follows.
    virtual void Abandon(NLX_Status status) { (void)status; }
};

// Releases a task it owns.
struct NLX_TaskReleaser {
    void operator()(NLX_Task* task) const {
        if (task)
            task->Release();
    }
};
using NLX_TaskPtr = std::unique_ptr<NLX_Task, NLX_TaskReleaser>;

// Does nothing; wakes a queue's waiter.
class NLX_TaskNull : public NLX_Task {
  public:
    NLX_Status Run() override { return NLX_STATUS_OK; }
};

// Moves the task it holds to the back of the worker queue when it runs (a
// delayed operation's way back from the delay queue); releases the task when
// destroyed without running.
class NLX_TaskWorkerThreadForwarder : public NLX_Task {
  public:
    explicit NLX_TaskWorkerThreadForwarder(NLX_Task* task) : m_task(task) {}
    NLX_Status Run() override;
    bool HoldsTask() const { return m_task != nullptr; }

  private:
    NLX_TaskPtr m_task;
};

// A locked queue of pointers with an item semaphore. The flavour with an
// NLX_SelectEvent also signals that event once per item, so that its owner can
// wait on the queue in a select list; with NLX_NullCountEvent waiters wait on
// the item count alone. Queued items belong to the queue; destroying it does
// not release them (owners drain it first).
template <class Item, class Event = NLX_NullCountEvent>
class NLX_CollectionSafeWaitable {
  public:
    NLX_CollectionSafeWaitable() : m_items(0, 0x7FFFFFFF) {}
    NLX_CollectionSafeWaitable(const NLX_CollectionSafeWaitable&) = delete;
    NLX_CollectionSafeWaitable& operator=(const NLX_CollectionSafeWaitable&) = delete;

    void PushBack(Item* item) {
        bool signal = false;
        {
            NLX_LockObject hold(m_lock);
            m_container.push_back(item);
            signal = TakeSignal();
        }
        Added(signal);
    }

    void PushFront(Item* item) {
        bool signal = false;
        {
            NLX_LockObject hold(m_lock);
            m_container.push_front(item);
            signal = TakeSignal();
        }
        Added(signal);
    }

    // The item goes after every queued item whose key is not later than its
    // own; keys are tick-like and compared across wrap-around.
    template <class KeyOf>
    void InsertOrdered(Item* item, uint32_t key, KeyOf keyOf) {
        bool signal = false;
        {
            NLX_LockObject hold(m_lock);
            auto it = m_container.begin();
            while (it != m_container.end() && static_cast<int32_t>(key - keyOf(*it)) >= 0) ++it;
            m_container.insert(it, item);
            signal = TakeSignal();
        }
        Added(signal);
    }

    // Waits up to the time for an item and takes the front one; on failure
    // the item is null and the wait's status (203 on time-out) is returned.
    NLX_Status PopFront(int milliseconds, Item*& item) {
        item = nullptr;
        NLX_Status status = m_items.Wait(milliseconds);
        if (status != NLX_STATUS_OK)
            return status;
        NLX_LockObject hold(m_lock);
        if (m_container.empty())
            return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
        if (m_event.IsCreated())
            m_event.Consume();
        item = m_container.front();
        m_container.pop_front();
        return NLX_STATUS_OK;
    }

    // Takes the first item that matches without waiting: 203 when the queue
    // is empty, 108 when no item matches.
    template <class Match>
    NLX_Status TakeMatching(Match match, Item*& item) {
        item = nullptr;
        NLX_Status status = m_items.Wait(0);
        if (status != NLX_STATUS_OK)
            return status;
        NLX_LockObject hold(m_lock);
        for (auto it = m_container.begin(); it != m_container.end(); ++it) {
            if (!match(*it))
                continue;
            if (m_event.IsCreated())
                m_event.Consume();
            item = *it;
            m_container.erase(it);
            return NLX_STATUS_OK;
        }
        m_items.Release(1);
        return NLX_STATUS_NOT_FOUND;
    }

    // Makes the event signal items on demand: an item signals it only after
    // ArmEvent, once, so that a consumer that waits on the item count at other
    // times (WaitForItem) pays no event write and read per item.
    void SetEventOnDemand() {
        NLX_LockObject hold(m_lock);
        m_onDemand = true;
    }
    // With the event on demand, before a select wait on it: false when items
    // are queued (take them without waiting), else true and the next item
    // signals the event.
    bool ArmEvent() {
        NLX_LockObject hold(m_lock);
        if (!m_container.empty())
            return false;
        m_armed = true;
        return true;
    }
    // Waits up to the time for an item without taking it: true when one is
    // there or InterruptWait ended the wait, false on time-out.
    bool WaitForItem(int milliseconds) { return m_items.WaitUntilAvailable(milliseconds); }
    // As WaitForItem, on real time under any clock (a short wait that only
    // saves latency, never a time-out).
    bool WaitForItemRealTime(int milliseconds) {
        return m_items.WaitUntilAvailableRealTime(milliseconds);
    }
    // Ends the consumer's WaitForItem, or its next one.
    void InterruptWait() { m_items.Interrupt(); }

    size_t GetCount() const {
        NLX_LockObject hold(m_lock);
        return m_container.size();
    }

    NLX_Lock& GetLock() { return m_lock; }
    Event& GetEvent() { return m_event; }
    NLX_Semaphore& GetItemCount() { return m_items; }

  private:
    // Called after the lock is left: a waiter woken by the count or the
    // event finds the item without blocking on the lock. The count never
    // exceeds the items held, since it rises after the item is in.
    void Added(bool signal) {
        m_items.Release(1);
        if (signal && m_event.IsCreated())
            m_event.Signal();
    }
    // Under the lock: whether the item just added signals the event.
    bool TakeSignal() {
        if (!m_onDemand)
            return true;
        return std::exchange(m_armed, false);
    }

    NLX_RingQueue<Item*> m_container;
    mutable NLX_Lock m_lock;
    NLX_Semaphore m_items;
    Event m_event;
    bool m_onDemand = false;  // under m_lock, as m_armed
    bool m_armed = false;
};
