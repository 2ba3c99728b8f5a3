#include "deviceprops/ThreadDelayQueue.h"

#include <algorithm>
#include <new>

#include "core/Clock.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

bool DueBefore(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b) < 0;
}

NLX_WaitTime WaitTime(uint32_t milliseconds) {
    return {static_cast<int32_t>(milliseconds / 1000),
            static_cast<int32_t>((milliseconds * 1000ull) % 1000000)};
}

}  // namespace

// ---- the two queues

void NLX_ThreadDelayQueue::Queue::PushBack(NLX_stQueueEntry* entry) {
    NLX_LockObject hold(m_lock);
    m_entries.push_back(entry);
    m_items.Release(1);
    m_event.Signal();
}

void NLX_ThreadDelayQueue::Queue::InsertOrdered(NLX_stQueueEntry* entry) {
    NLX_LockObject hold(m_lock);
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const NLX_stQueueEntry* e) {
        return DueBefore(entry->due, e->due);
    });
    m_entries.insert(it, entry);
    m_items.Release(1);
    m_event.Signal();
}

NLX_ThreadDelayQueue::NLX_stQueueEntry* NLX_ThreadDelayQueue::Queue::PopFront() {
    return TakeFirst([](const NLX_stQueueEntry&) { return true; });
}

NLX_ThreadDelayQueue::NLX_stQueueEntry* NLX_ThreadDelayQueue::Queue::TakeFrontIf(
    const std::function<bool(const NLX_stQueueEntry&)>& take) {
    // The count is taken under the lock, and only with an entry: a search
    // of another thread never finds it borrowed and the queue empty.
    NLX_LockObject hold(m_lock);
    if (m_entries.empty())
        return nullptr;
    if (!take(*m_entries.front())) {
        m_event.Signal();  // the count the caller's wait took for the entry
        return nullptr;
    }
    NLX_stQueueEntry* entry = m_entries.front();
    m_entries.pop_front();
    m_items.Wait(0);
    m_event.Consume();
    return entry;
}

NLX_ThreadDelayQueue::NLX_stQueueEntry* NLX_ThreadDelayQueue::Queue::TakeFirst(
    const std::function<bool(const NLX_stQueueEntry&)>& match) {
    NLX_LockObject hold(m_lock);
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [&](const NLX_stQueueEntry* e) { return match(*e); });
    if (it == m_entries.end())
        return nullptr;
    NLX_stQueueEntry* entry = *it;
    m_entries.erase(it);
    m_items.Wait(0);
    m_event.Consume();
    return entry;
}

size_t NLX_ThreadDelayQueue::Queue::ForEach(const std::function<bool(NLX_stQueueEntry&)>& visit) {
    NLX_LockObject hold(m_lock);
    size_t matched = 0;
    for (NLX_stQueueEntry* entry : m_entries) matched += visit(*entry) ? 1 : 0;
    return matched;
}

void NLX_ThreadDelayQueue::Queue::SortByDue() {
    NLX_LockObject hold(m_lock);
    std::stable_sort(m_entries.begin(), m_entries.end(),
                     [](const NLX_stQueueEntry* a, const NLX_stQueueEntry* b) {
                         return DueBefore(a->due, b->due);
                     });
}

size_t NLX_ThreadDelayQueue::Queue::Count() const {
    NLX_LockObject hold(m_lock);
    return m_entries.size();
}

// ---- the thread

NLX_ThreadDelayQueue::NLX_ThreadDelayQueue(const std::wstring& name, int,
                                           NLX_DelayQueueIdleCallback idle, void* idleArgument)
    : NLX_Thread(name), m_idle(idle), m_idleArgument(idleArgument) {
    if (m_incoming.CreateEvent() != NLX_STATUS_OK)
        NLX_TRACE(NLX_STATUS_OPERATION_FAILED);
    if (m_ready.CreateEvent() != NLX_STATUS_OK)
        NLX_TRACE(NLX_STATUS_OPERATION_FAILED);
}

NLX_ThreadDelayQueue::~NLX_ThreadDelayQueue() {
    // The body uses the queues: it has returned before they go.
    SetRequestToStop();
    Stop();
    ClearQueues();
}

NLX_Status NLX_ThreadDelayQueue::Enqueue(NLX_Task* task, uintptr_t key, uint32_t delayMs,
                                         int event) {
    auto* entry = new (std::nothrow) NLX_stQueueEntry{task, key, NLX_ClockTicks() + delayMs, event};
    if (entry == nullptr) {
        if (task)
            task->Release();
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    m_incoming.PushBack(entry);
    return NLX_STATUS_OK;
}

NLX_Status NLX_ThreadDelayQueue::AddTask(NLX_Task* task, uintptr_t key, uint32_t delayMs) {
    NLX_Status status = Enqueue(task, key, delayMs, -1);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_ThreadDelayQueue::AddTaskWithEvent(NLX_Task* task, int event, uintptr_t key,
                                                  uint32_t delayMs) {
    if (event == -1) {
        if (task)
            task->Release();
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    NLX_Status status = Enqueue(task, key, delayMs, event);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_ThreadDelayQueue::Reschedule(uintptr_t key, uint32_t delayMs) {
    const uint32_t due = NLX_ClockTicks() + delayMs;
    bool earlier = false;
    auto move = [&](NLX_stQueueEntry& entry) {
        if (entry.key != key)
            return false;
        earlier = earlier || DueBefore(due, entry.due);
        entry.due = due;
        return true;
    };
    size_t moved = 0;
    {
        std::lock_guard<std::mutex> hold(m_handOver);
        moved = m_incoming.ForEach(move) + m_ready.ForEach(move);
    }
    // Not queued is an answer, not a fault: the caller queues the task.
    if (moved == 0)
        return NLX_STATUS_NOT_FOUND;
    // the thread may sleep until the old due time: wake it to re-sort
    if (earlier) {
        NLX_Status status = AddTask(new (std::nothrow) NLX_TaskNull, 0, 0);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_ThreadDelayQueue::NLX_stQueueEntry* NLX_ThreadDelayQueue::TakeFromEither(
    const std::function<bool(const NLX_stQueueEntry&)>& match) {
    std::lock_guard<std::mutex> hold(m_handOver);
    NLX_stQueueEntry* entry = m_incoming.TakeFirst(match);
    return entry != nullptr ? entry : m_ready.TakeFirst(match);
}

NLX_Status NLX_ThreadDelayQueue::RemoveTaskByKey(uintptr_t key) {
    auto match = [key](const NLX_stQueueEntry& e) { return e.key == key; };
    NLX_stQueueEntry* entry = TakeFromEither(match);
    if (entry == nullptr)
        return NLX_STATUS_NOT_FOUND;
    if (entry->task)
        entry->task->Release();
    delete entry;
    return NLX_STATUS_OK;
}

NLX_Status NLX_ThreadDelayQueue::RemoveTask(NLX_Task* task) {
    auto match = [task](const NLX_stQueueEntry& e) { return e.task == task; };
    NLX_stQueueEntry* entry = TakeFromEither(match);
    if (entry == nullptr)
        return NLX_FAIL(NLX_STATUS_NOT_FOUND);
    delete entry;
    return NLX_STATUS_OK;
}

NLX_Status NLX_ThreadDelayQueue::SetRequestToStop() {
    RequestShutdown(true);
    auto* wake = new (std::nothrow) NLX_TaskNull;
    if (wake == nullptr)
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_DEV, L"%S - SetRequestToStop task 0x%08X", GetName(), static_cast<void*>(wake));
    AddTask(wake, 0, 0);
    return NLX_STATUS_OK;
}

NLX_Status NLX_ThreadDelayQueue::StopIfIdle(bool& stopped) {
    stopped = m_incoming.Count() == 0 && m_ready.Count() == 0;
    if (stopped)
        SetRequestToStop();
    return NLX_STATUS_OK;
}

void NLX_ThreadDelayQueue::ClearQueues() {
    while (NLX_stQueueEntry* entry = m_incoming.PopFront()) {
        NLX_LOG(NLX_LOG_DEV, L"%S - Deleting task 0x%08X from queue", GetName(),
                static_cast<void*>(entry->task));
        if (entry->task)
            entry->task->Release();
        delete entry;
    }
    while (NLX_stQueueEntry* entry = m_ready.PopFront()) {
        NLX_LOG(NLX_LOG_DEV, L"%S - Deleting task 0x%08X from ready queue", GetName(),
                static_cast<void*>(entry->task));
        if (entry->task)
            entry->task->Release();
        delete entry;
    }
}

void NLX_ThreadDelayQueue::AddReadyEvents(NLX_SelectEventList& list) {
    // handles past the list's limit are not waited on; their tasks run when due
    m_ready.ForEach([&](NLX_stQueueEntry& entry) {
        if (entry.event != -1 && list.GetCount() < NLX_SELECT_LIST_SIZE - 1)
            list.AddHandle(entry.event, 0);
        return false;
    });
}

bool NLX_ThreadDelayQueue::HandOver() {
    std::lock_guard<std::mutex> hold(m_handOver);
    NLX_stQueueEntry* entry = m_incoming.PopFront();
    if (entry == nullptr)
        return false;
    m_ready.InsertOrdered(entry);
    return true;
}

void NLX_ThreadDelayQueue::RunEntry(NLX_stQueueEntry* entry) {
    if (entry->task) {
        entry->task->Run();
        entry->task->Release();
    }
    delete entry;
}

void NLX_ThreadDelayQueue::InnerPass(NLX_SelectEventList& list, NLX_stQueueEntry* current,
                                     bool signalled, uint32_t& nextWait) {
    for (;;) {
        Heartbeat();
        m_ready.SortByDue();
        if (!signalled) {
            list.Clear();
            AddReadyEvents(list);
            list.AddHandle(m_ready.GetEventHandle(), 0);
            if (list.Wait(WaitTime(0)) != NLX_STATUS_OK)
                return;
            current = m_ready.TakeFirst([&](const NLX_stQueueEntry& e) {
                return e.event != -1 && list.IsSignalled(e.event);
            });
            if (current != nullptr) {
                NLX_LOG(NLX_LOG_DEV, L"%S - Found task 0x%08X with signalled event handle 0x%08X",
                        GetName(), static_cast<void*>(current->task), current->event);
                signalled = true;
            } else if (list.IsSignalled(m_ready.GetEventHandle())) {
                // The earliest after the sort is taken only when due: an entry
                // left in place stays visible to Reschedule and RemoveTaskByKey.
                const uint32_t now = NLX_ClockTicks();
                current = m_ready.TakeFrontIf([&](const NLX_stQueueEntry& e) {
                    if (!DueBefore(now, e.due))
                        return true;
                    nextWait = e.due - now;
                    return false;
                });
            }
            if (current == nullptr)
                return;
        }
        if (signalled) {
            NLX_LOG(NLX_LOG_DEV, L"%S - Task 0x%08X event handle 0x%08X is signalled", GetName(),
                    static_cast<void*>(current->task), current->event);
        }
        RunEntry(current);
        current = nullptr;
        signalled = false;
        nextWait = kMaximumWait;
    }
}

NLX_Status NLX_ThreadDelayQueue::Run() {
    SignalStarted();
    NLX_SelectEventList list;
    uint32_t nextWait = kMaximumWait;
    int idleCount = 0;
    while (!IsShutdownRequested()) {
        Heartbeat();
        const uint32_t wait = std::min(nextWait, kMaximumWait);
        nextWait = wait;
        list.Clear();
        AddReadyEvents(list);
        list.AddHandle(m_incoming.GetEventHandle(), 0);
        const NLX_Status status = list.Wait(WaitTime(wait));
        NLX_stQueueEntry* current = nullptr;
        bool signalled = false;
        if (status == NLX_STATUS_OK) {
            current = m_ready.TakeFirst([&](const NLX_stQueueEntry& e) {
                return e.event != -1 && list.IsSignalled(e.event);
            });
            if (current != nullptr) {
                signalled = true;
                NLX_LOG(NLX_LOG_DEV,
                        L"%S - Found task 0x%08X with signalled event handle 0x%08X in main loop",
                        GetName(), static_cast<void*>(current->task), current->event);
            } else if (list.IsSignalled(m_incoming.GetEventHandle())) {
                if (HandOver())
                    idleCount = 0;
            }
        } else if (m_ready.Count() == 0 && status == NLX_STATUS_TIME_OUT &&
                   ++idleCount >= kIdleWaits) {
            idleCount = 0;
            if (m_idle != nullptr)
                m_idle(m_idleArgument);
            if (IsShutdownRequested()) {
                NLX_LOG(NLX_LOG_DEV, L"Delay queue idle timeout");
                break;
            }
            NLX_LOG(NLX_LOG_DEV, L"Delay queue idle cancelled");
        }
        InnerPass(list, current, signalled, nextWait);
    }
    ClearQueues();
    NLX_LOG(NLX_LOG_DEV, L"%S - Thread 0x%08X exiting", GetName(), static_cast<void*>(this));
    return NLX_STATUS_OK;
}
