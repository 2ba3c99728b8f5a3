#pragma once
// A thread that runs tasks later: each task is queued with a delay and
// optionally a select event handle, and runs on this thread when it is due or,
// with an event, as soon as the event is signalled. A camera keeps one
// ("Camera Delay Queue") for delayed reads, script yields and reboots; it
// calls back after a long idle spell so that its owner can stop it.
//
// Due times are millisecond ticks of the framework clock, compared by signed
// 32-bit difference, so ordering keeps working across the 2^32 ms wrap.

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>

#include "core/Lock.h"
#include "core/SelectEvent.h"
#include "core/Task.h"
#include "core/Thread.h"

using NLX_DelayQueueIdleCallback = void (*)(void* argument);

class NLX_ThreadDelayQueue : public NLX_Thread {
  public:
    // The longest wait of one pass, and the passes without work before the
    // idle callback is called (about a minute).
    static constexpr uint32_t kMaximumWait = 5000;
    static constexpr int kIdleWaits = 12;

    struct NLX_stQueueEntry {
        NLX_Task* task;  // owned: run once and released, or released when dropped
        uintptr_t key;   // 0 = none
        uint32_t due;    // tick at queuing plus the delay
        int event;       // -1 = none
    };

    NLX_ThreadDelayQueue(const std::wstring& name, int option, NLX_DelayQueueIdleCallback idle,
                         void* idleArgument);
    // Stops the thread (waiting for a task under way), then releases what is
    // still queued.
    ~NLX_ThreadDelayQueue() override;

    NLX_Status Run() override;

    // The task belongs to the queue from the call on, also when it fails.
    virtual NLX_Status AddTask(NLX_Task* task, uintptr_t key, uint32_t delayMs);
    // 200 for event -1.
    virtual NLX_Status AddTaskWithEvent(NLX_Task* task, int event, uintptr_t key, uint32_t delayMs);
    // New due time for every queued entry of the key (those not yet taken
    // over by the thread first); 108 when none has it.
    virtual NLX_Status Reschedule(uintptr_t key, uint32_t delayMs);
    // Drops the first entry with the key and releases its task; 108 when none,
    // untraced: the task may have run already, which callers allow for.
    virtual NLX_Status RemoveTaskByKey(uintptr_t key);
    // Drops the entry of the task, which the caller keeps; 108 when none.
    virtual NLX_Status RemoveTask(NLX_Task* task);

    NLX_Status SetRequestToStop();
    // Requests a stop when nothing is queued; 'stopped' tells which.
    NLX_Status StopIfIdle(bool& stopped);
    // Releases every queued task unrun.
    void ClearQueues();

    // Entries not yet taken over by the thread, and those it holds.
    size_t GetIncomingCount() const { return m_incoming.Count(); }
    size_t GetReadyCount() const { return m_ready.Count(); }

  private:
    // A locked deque of entries with a count semaphore and a counted select
    // event that is signalled once per entry added.
    class Queue {
      public:
        Queue() : m_items(0, 0x7FFFFFFF) {}
        NLX_Status CreateEvent() { return m_event.Create(); }
        int GetEventHandle() const { return m_event.GetHandle(); }
        NLX_Lock& GetLock() { return m_lock; }

        void PushBack(NLX_stQueueEntry* entry);
        // After every entry due at the same time or earlier.
        void InsertOrdered(NLX_stQueueEntry* entry);
        NLX_stQueueEntry* PopFront();
        // The front entry when 'take' accepts it (called under the lock). The
        // caller has waited on the event, which took one count: an entry that
        // stays gives it back.
        NLX_stQueueEntry* TakeFrontIf(const std::function<bool(const NLX_stQueueEntry&)>& take);
        NLX_stQueueEntry* TakeFirst(const std::function<bool(const NLX_stQueueEntry&)>& match);
        // Calls 'visit' for every entry under the lock; the number visited
        // that matched (visit's result).
        size_t ForEach(const std::function<bool(NLX_stQueueEntry&)>& visit);
        void SortByDue();
        size_t Count() const;

      private:
        std::deque<NLX_stQueueEntry*> m_entries;
        mutable NLX_Lock m_lock;
        NLX_Semaphore m_items;
        NLX_SelectEvent m_event;
    };

    NLX_Status Enqueue(NLX_Task* task, uintptr_t key, uint32_t delayMs, int event);
    void AddReadyEvents(NLX_SelectEventList& list);
    // One inner pass: runs what is due or signalled until nothing is.
    void InnerPass(NLX_SelectEventList& list, NLX_stQueueEntry* current, bool signalled,
                   uint32_t& nextWait);
    void RunEntry(NLX_stQueueEntry* entry);
    // Moves the first incoming entry into the ready queue; false when none.
    bool HandOver();
    // Takes the first entry 'match' accepts, incoming ones first.
    NLX_stQueueEntry* TakeFromEither(const std::function<bool(const NLX_stQueueEntry&)>& match);

    Queue m_incoming;
    Queue m_ready;
    // Held while an entry moves from incoming to ready, and by the keyed
    // searches of both: an entry on its way is in neither queue.
    std::mutex m_handOver;
    NLX_DelayQueueIdleCallback m_idle;
    void* m_idleArgument;
};
