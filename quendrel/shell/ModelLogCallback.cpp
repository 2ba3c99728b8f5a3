#include "quendrel/shell/ModelLogCallback.h"

#include <algorithm>
#include <new>
#include <utility>

#include "core/UIThread.h"

NLX_ModelLogQueueEventTask::NLX_ModelLogQueueEventTask(NLX_ModelEventLogCallback& callback,
                                                       const NLX_ModelLogEvent& event)
    : NLX_ModelEventTask(callback.GetEventSource(), event), m_callback(callback) {}

namespace {

constexpr size_t kQueueRoom = 32;

std::shared_ptr<NLX_ModelLogQueue> NewQueue() {
    std::shared_ptr<NLX_ModelLogQueue> queue(new (std::nothrow) NLX_ModelLogQueue);
    // Room for a burst at once: the queue grows under the callback's lock.
    if (queue)
        queue->GetEntries().reserve(kQueueRoom);
    return queue;
}

// A queue made by this thread before it takes the callback's lock, for the
// entry that starts the next delivery: no allocation under the lock.
thread_local std::shared_ptr<NLX_ModelLogQueue> t_spareQueue;

// An appending thread holds the queue's lock for one append: it is tried
// again for a while before the delivery sleeps on it, which would cost the
// appender a wake-up call.
NLX_Status TakeQueueLock(NLX_Semaphore& lock) {
    if (NLX_SpinTry([&lock] { return lock.Wait(0) == NLX_STATUS_OK; }))
        return NLX_STATUS_OK;
    return lock.Wait(NLX_INFINITE);
}

}  // namespace

NLX_Status NLX_ModelLogQueueEventTask::Run() {
    NLX_ModelLogQueue* queue = m_event.queue.get();
    if (queue == nullptr || TakeQueueLock(queue->GetLock()) != NLX_STATUS_OK)
        return NLX_STATUS_OK;
    // What the sinks log while they handle the entries goes to the text log
    // only.
    const std::thread::id outer =
        m_callback.m_deliveringThread.exchange(std::this_thread::get_id());
    const NLX_Status status = m_source.Fire(m_event, nullptr);
    m_callback.m_deliveringThread.store(outer);
    queue->GetEntries().clear();
    queue->GetLock().Release(1);
    return status;
}

NLX_ModelEventLogCallback::NLX_ModelEventLogCallback(NLX_QuendrelModel* model,
                                                     const std::wstring& logName,
                                                     const std::wstring& pageTitle)
    : NLX_BaseModelCallbackT(model) {
    m_textLog.SetBaseName(logName);
    m_textLog.SetTitle(pageTitle);
}

namespace {

// The text-log line of this thread's entry, its buffer used again: a sink
// that logs during a delivery on this thread makes its own.
thread_local NLX_LogTextFile::Line t_line;
thread_local bool t_lineInUse = false;

class LineScope {
  public:
    explicit LineScope(const NLX_LogEntry& entry) : m_own(!t_lineInUse) {
        if (m_own) {
            t_lineInUse = true;
            NLX_LogTextFile::MakeLine(entry, t_line);
        } else {
            NLX_LogTextFile::MakeLine(entry, m_nested);
        }
    }
    ~LineScope() {
        if (m_own)
            t_lineInUse = false;
    }
    LineScope(const LineScope&) = delete;
    LineScope& operator=(const LineScope&) = delete;
    const NLX_LogTextFile::Line& Get() const { return m_own ? t_line : m_nested; }

  private:
    bool m_own;
    NLX_LogTextFile::Line m_nested;
};

bool IsUrgent(const NLX_LogEntry& entry) {
    return entry.type == NLX_LOG_ERROR || entry.type == NLX_LOG_ABORT;
}

// The callback whose handed-over entries this thread is taking in.
thread_local const NLX_ModelEventLogCallback* t_takingIn = nullptr;

// The lines of a list being taken in, made before the lock is taken, their
// buffers used again.
thread_local std::vector<NLX_LogTextFile::Line> t_lines;

}  // namespace

NLX_ModelEventLogCallback::~NLX_ModelEventLogCallback() {
    // Left only by a call that had not returned when the log let go.
    for (NLX_LogEntry* entry = m_handedOver.exchange(nullptr); entry != nullptr;) {
        NLX_LogEntryHolder held(entry);
        entry = std::exchange(entry->next, nullptr);
    }
}

void NLX_ModelEventLogCallback::OnLogEntry(NLX_LogEntry& entry) {
    if (!t_spareQueue)
        t_spareQueue = NewQueue();
    if (NLX_UIThread::Instance().IsUIThread())
        LogOnUIThread(entry);
    else
        HandOver(entry);
}

void NLX_ModelEventLogCallback::LogOnUIThread(NLX_LogEntry& entry) {
    const LineScope scope(entry);
    const NLX_LogTextFile::Line& line = scope.Get();
    {
        // The lock decides the order of the sinks and of the text log alike.
        NLX_LockObject hold(m_lock);
        if (!m_reentrant && !IsDelivering())
            QueueEntry(entry);
        m_textLog.Append(line);
    }
    m_textLog.Flush(IsUrgent(entry));
}

void NLX_ModelEventLogCallback::HandOver(NLX_LogEntry& entry) {
    entry.AddRef();
    entry.next = m_handedOver.load();
    while (!m_handedOver.compare_exchange_weak(entry.next, &entry)) {
    }
    // Taking in here already: the loop there finds this one too.
    if (t_takingIn == this)
        return;
    if (IsUrgent(entry)) {
        // Whoever takes in now may have missed it: this thread takes in
        // after it, and then writes the text log.
        while (m_takingIn.exchange(true)) std::this_thread::yield();
        TakeInAsTaker();
        m_textLog.Flush(true);
    }
    // Others may have handed over meanwhile.
    TakeIn();
}

void NLX_ModelEventLogCallback::TakeIn() {
    // Handing over is seen by the thread taking in, or it finds no one
    // taking in and does so: both steps on each side are sequentially
    // consistent.
    while (m_handedOver.load() != nullptr && !m_takingIn.exchange(true)) TakeInAsTaker();
}

void NLX_ModelEventLogCallback::TakeInAsTaker() {
    t_takingIn = this;
    while (NLX_LogEntry* list = m_handedOver.exchange(nullptr)) TakeInList(list);
    t_takingIn = nullptr;
    m_takingIn.store(false);
}

void NLX_ModelEventLogCallback::TakeInList(NLX_LogEntry* newestFirst) {
    // Oldest first, each reference now held here.
    thread_local std::vector<NLX_LogEntryHolder> entries;
    entries.clear();
    for (NLX_LogEntry* entry = newestFirst; entry != nullptr;) {
        NLX_LogEntry* older = std::exchange(entry->next, nullptr);
        entries.emplace_back(entry);
        entry = older;
    }
    if (entries.empty())
        return;
    std::reverse(entries.begin(), entries.end());
    if (t_lines.size() < entries.size())
        t_lines.resize(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        NLX_LogTextFile::MakeLine(*entries[i].get(), t_lines[i]);
    std::shared_ptr<NLX_ModelLogQueue> toPost;
    {
        NLX_LockObject hold(m_lock);
        toPost = QueueEntries(entries);
        for (size_t i = 0; i < entries.size(); ++i) m_textLog.Append(t_lines[i]);
    }
    entries.clear();
    // Posted outside the lock: waking the user-interface thread is the
    // slowest step, and the other loggers hand over meanwhile.
    if (toPost)
        PostNewQueue(std::move(toPost));
    // Lines logged meanwhile join this write.
    m_textLog.Flush(false);
}

std::shared_ptr<NLX_ModelLogQueue> NLX_ModelEventLogCallback::QueueEntries(
    const std::vector<NLX_LogEntryHolder>& entries) {
    bool waiting = false;
    if (!LockPendingQueue(waiting))
        return nullptr;
    std::vector<NLX_LogEntryHolder>& queued = m_pending->GetEntries();
    queued.insert(queued.end(), entries.begin(), entries.end());
    m_pending->GetLock().Release(1);
    return waiting ? nullptr : m_pending;
}

bool NLX_ModelEventLogCallback::LockPendingQueue(bool& waiting) {
    // A queue whose lock is taken is being delivered now: its entries have
    // gone to the sinks, and the next ones start a new one.
    if (m_pending && m_pending->GetLock().Wait(0) != NLX_STATUS_OK)
        m_pending.reset();
    // A queue that has entries has its delivery task waiting.
    waiting = m_pending && !m_pending->GetEntries().empty();
    if (!m_pending) {
        m_pending = t_spareQueue ? std::move(t_spareQueue) : NewQueue();
        if (!m_pending)
            return false;
        m_pending->GetLock().Wait(NLX_INFINITE);
    }
    return true;
}

void NLX_ModelEventLogCallback::QueueEntry(NLX_LogEntry& entry) {
    bool waiting = false;
    if (!LockPendingQueue(waiting))
        return;
    m_pending->GetEntries().push_back(NLX_LogEntryHolder::Share(&entry));
    m_pending->GetLock().Release(1);
    // The task runs here, under the lock, and what the sinks log meanwhile
    // reaches the text log only: the waiting task's, or a new one's.
    m_reentrant = true;
    if (waiting) {
        NLX_ModelLogQueueEventTask now(
            *this, NLX_ModelLogEvent(m_model, NLX_LOG_EVENT_NEW_ENTRIES, m_pending));
        now.Run();
    } else if (!PostNewQueue(m_pending)) {
        m_pending.reset();
    }
    m_reentrant = false;
}

bool NLX_ModelEventLogCallback::PostNewQueue(std::shared_ptr<NLX_ModelLogQueue> queue) {
    NLX_UIThread& ui = NLX_UIThread::Instance();
    auto* task = new (std::nothrow) NLX_ModelLogQueueEventTask(
        *this, NLX_ModelLogEvent(m_model, NLX_LOG_EVENT_NEW_ENTRIES, queue));
    // On the user-interface thread the task runs at once, and the status is
    // the sinks'.
    if (task != nullptr && (ui.PostTask(task) == NLX_STATUS_OK || ui.IsUIThread()))
        return true;
    if (!ui.IsUIThread()) {
        // A queue without a task would keep every later entry from the
        // sinks: the next entry starts a new one.
        NLX_LockObject hold(m_lock);
        if (m_pending == queue)
            m_pending.reset();
    }
    return false;
}

void NLX_ModelEventLogCallback::PostKind(int32_t kind) {
    NLX_LockObject hold(m_lock);
    if (m_reentrant || IsDelivering())
        return;
    m_reentrant = true;
    Post(NLX_ModelLogEvent(m_model, kind, nullptr));
    m_reentrant = false;
}

void NLX_ModelEventLogCallback::OnLogOptionsChanged() {
    PostKind(NLX_LOG_EVENT_SETTINGS_CHANGED);
}

void NLX_ModelEventLogCallback::OnLogCleared() {
    PostKind(NLX_LOG_EVENT_CLEARED);
}
