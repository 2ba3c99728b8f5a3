#pragma once
// The program log's receiver in the model. Entries are batched: while one
// delivery task waits, every entry logged meanwhile joins its queue, so that
// a burst costs one task. An entry logged on the user-interface thread is
// delivered before the logging call returns. Every entry also goes to the
// paged text log.
//
// Other threads hand their entries over in a list, and one of them at a time
// takes in all that are there, in the order they were handed over: threads
// logging at once do not take the lock in turn for every entry. Every entry
// has been taken in before the last logging call that was under way returns.

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/Lock.h"
#include "core/Log.h"
#include "core/LogTextFile.h"
#include "quendrel/shell/ModelCallbacks.h"

// One pending delivery of log entries. Its semaphore is its lock: the
// threads that append and the task that delivers take it in turn. The list
// and the lock's count share one cache line, which each append takes over.
class alignas(64) NLX_ModelLogQueue {
  public:
    NLX_ModelLogQueue() = default;
    NLX_ModelLogQueue(const NLX_ModelLogQueue&) = delete;
    NLX_ModelLogQueue& operator=(const NLX_ModelLogQueue&) = delete;

    NLX_Semaphore& GetLock() { return m_lock; }
    // Read and changed only while the lock is held.
    std::vector<NLX_LogEntryHolder>& GetEntries() { return m_entries; }

  private:
    std::vector<NLX_LogEntryHolder> m_entries;
    NLX_Semaphore m_lock{1, 1};
};

class NLX_ModelEventLogCallback;

// Fires its queue's entries on the log source, then empties the queue.
class NLX_ModelLogQueueEventTask : public NLX_ModelEventTask<NLX_ModelLogEvent> {
  public:
    NLX_ModelLogQueueEventTask(NLX_ModelEventLogCallback& callback, const NLX_ModelLogEvent& event);
    NLX_Status Run() override;

  private:
    NLX_ModelEventLogCallback& m_callback;
};

class NLX_ModelEventLogCallback : public NLX_BaseModelCallbackT<NLX_LogCallback> {
  public:
    // The text log's files are named after the log name; each page starts
    // with the title.
    NLX_ModelEventLogCallback(NLX_QuendrelModel* model, const std::wstring& logName,
                              const std::wstring& pageTitle);
    ~NLX_ModelEventLogCallback() override;

    void OnLogEntry(NLX_LogEntry& entry) override;
    void OnLogOptionsChanged() override;
    void OnLogCleared() override;

    NLX_LogTextFile& GetTextLog() { return m_textLog; }

  private:
    friend class NLX_ModelLogQueueEventTask;
    // An entry of the user-interface thread: queued and delivered at once.
    void LogOnUIThread(NLX_LogEntry& entry);
    // An entry of another thread joins the handed-over list, which this
    // thread takes in unless another one is doing so; an error's line is on
    // disk when it returns.
    void HandOver(NLX_LogEntry& entry);
    // Takes in the handed-over entries until none is left.
    void TakeIn();
    // Holding the role of taking in: takes in every list there, then gives
    // the role up.
    void TakeInAsTaker();
    // Takes in one list: queued and written to the text log under m_lock.
    void TakeInList(NLX_LogEntry* newestFirst);
    // Under m_lock, on the user-interface thread: the entry joins the pending
    // queue or starts a new one, which is delivered at once.
    void QueueEntry(NLX_LogEntry& entry);
    // Under m_lock, on another thread: the entries join the pending queue or
    // start a new one. Returns a new queue that the thread is to post once
    // the lock is released.
    std::shared_ptr<NLX_ModelLogQueue> QueueEntries(const std::vector<NLX_LogEntryHolder>& entries);
    // Under m_lock: takes the pending queue's lock, starting a new queue when
    // there is none or the one there is being delivered; false when none
    // could be made. 'waiting' tells whether its delivery task waits.
    bool LockPendingQueue(bool& waiting);
    // Whether the queue's delivery task was posted (or, on the
    // user-interface thread, has run).
    bool PostNewQueue(std::shared_ptr<NLX_ModelLogQueue> queue);
    void PostKind(int32_t kind);
    // Whether this thread is inside a delivery of this callback.
    bool IsDelivering() const { return m_deliveringThread.load() == std::this_thread::get_id(); }

    bool m_reentrant = false;  // under m_lock
    // On a line of its own: every logging thread takes it.
    alignas(64) NLX_Lock m_lock;
    NLX_LogTextFile m_textLog;
    std::shared_ptr<NLX_ModelLogQueue> m_pending;  // under m_lock
    // The user-interface thread while a queued delivery fires.
    std::atomic<std::thread::id> m_deliveringThread{};
    // The entries handed over and not yet taken in, newest first, each
    // holding a reference; and whether a thread is taking them in.
    alignas(64) std::atomic<NLX_LogEntry*> m_handedOver{nullptr};
    std::atomic<bool> m_takingIn{false};
};
