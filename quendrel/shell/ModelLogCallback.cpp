#include "quendrel/shell/ModelLogCallback.h"

#include <new>

#include "core/UIThread.h"

NLX_ModelLogQueueEventTask::NLX_ModelLogQueueEventTask(NLX_ModelEventLogCallback& callback,
                                                       const NLX_ModelLogEvent& event)
    : NLX_ModelEventTask(callback.GetEventSource(), event), m_callback(callback) {}

namespace {

constexpr size_t kQueueRoom = 32;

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

}  // namespace

void NLX_ModelEventLogCallback::OnLogEntry(NLX_LogEntry& entry) {
    const LineScope scope(entry);
    const NLX_LogTextFile::Line& line = scope.Get();
    std::shared_ptr<NLX_ModelLogQueue> toPost;
    {
        // The lock decides the order of the sinks and of the text log alike.
        NLX_LockObject hold(m_lock);
        if (!m_reentrant && !IsDelivering())
            toPost = QueueEntry(entry);
        m_textLog.Append(line);
    }
    // A worker posts outside the lock: waking the user-interface thread is
    // the slowest step, and the other loggers join the queue meanwhile.
    if (toPost)
        PostNewQueue(std::move(toPost));
    // Lines logged meanwhile join this write; an error's line is on disk
    // when its call returns.
    m_textLog.Flush(entry.type == NLX_LOG_ERROR || entry.type == NLX_LOG_ABORT);
}

std::shared_ptr<NLX_ModelLogQueue> NLX_ModelEventLogCallback::QueueEntry(NLX_LogEntry& entry) {
    const bool onUIThread = NLX_UIThread::Instance().IsUIThread();
    // A queue whose lock is taken is being delivered now: its entries have
    // gone to the sinks, and this one starts a new one.
    if (m_pending && m_pending->GetLock().Wait(0) != NLX_STATUS_OK)
        m_pending.reset();
    if (m_pending && !m_pending->GetEntries().empty()) {
        // Its delivery task still waits: the entry joins it.
        m_pending->GetEntries().push_back(NLX_LogEntryHolder::Share(&entry));
        m_pending->GetLock().Release(1);
        if (onUIThread) {
            NLX_ModelLogQueueEventTask now(
                *this, NLX_ModelLogEvent(m_model, NLX_LOG_EVENT_NEW_ENTRIES, m_pending));
            m_reentrant = true;
            now.Run();
            m_reentrant = false;
        }
        return nullptr;
    }
    if (!m_pending) {
        m_pending = std::shared_ptr<NLX_ModelLogQueue>(new (std::nothrow) NLX_ModelLogQueue);
        if (!m_pending)
            return nullptr;
        // Room for a burst at once: the queue grows under the lock.
        m_pending->GetEntries().reserve(kQueueRoom);
        m_pending->GetLock().Wait(NLX_INFINITE);
    }
    m_pending->GetEntries().push_back(NLX_LogEntryHolder::Share(&entry));
    m_pending->GetLock().Release(1);
    if (!onUIThread)
        return m_pending;
    // On the user-interface thread the task runs here, under the lock, and
    // what the sinks log meanwhile reaches the text log only.
    m_reentrant = true;
    const bool posted = PostNewQueue(m_pending);
    m_reentrant = false;
    if (!posted)
        m_pending.reset();
    return nullptr;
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
