#include "deviceprops/MailOutbox.h"

#include <cstdlib>
#include <memory>
#include <utility>

#include "core/Lock.h"
#include "core/SourceFile.h"

namespace {

// Made on first use and never destroyed: mails may be posted while the
// program's statics go at exit.
struct OutboxState {
    std::mutex mutex;  // guards the rest
    std::unique_ptr<NLX_MailOutbox> instance;
    bool closed = false;
};

OutboxState& State() {
    static OutboxState& state = *new OutboxState;
    return state;
}

// Run by exit(): the thread ends (after the mail under way) before the
// statics it uses go; mails still queued are dropped.
void StopAtExit() {
    std::unique_ptr<NLX_MailOutbox> outbox;
    std::lock_guard<std::mutex> hold(State().mutex);
    State().closed = true;
    outbox = std::move(State().instance);
}

}  // namespace

NLX_MailOutbox::NLX_MailOutbox() : m_thread(L"Mail") {}

NLX_MailOutbox::~NLX_MailOutbox() {
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        m_thread.RequestShutdown(true);
        m_changed.notify_all();
    }
    m_thread.Stop();
}

NLX_MailOutbox* NLX_MailOutbox::Instance() {
    OutboxState& state = State();
    std::lock_guard<std::mutex> hold(state.mutex);
    if (state.closed)
        return nullptr;
    if (!state.instance) {
        static const bool registered = std::atexit(&StopAtExit) == 0;
        (void)registered;
        std::unique_ptr<NLX_MailOutbox> outbox(new NLX_MailOutbox);
        if (outbox->m_thread.Start(&NLX_MailOutbox::Main, outbox.get()) != NLX_STATUS_OK) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            return nullptr;
        }
        state.instance = std::move(outbox);
    }
    return state.instance.get();
}

NLX_Status NLX_MailOutbox::Post(std::function<void()> job) {
    NLX_MailOutbox* outbox = Instance();
    if (outbox == nullptr)
        return NLX_FAIL(NLX_STATUS_SHUTTING_DOWN);
    std::lock_guard<std::mutex> hold(outbox->m_mutex);
    outbox->m_jobs.push_back(std::move(job));
    ++outbox->m_pending;
    outbox->m_changed.notify_all();
    return NLX_STATUS_OK;
}

NLX_Status NLX_MailOutbox::WaitUntilIdle(int milliseconds) {
    NLX_MailOutbox* outbox = Instance();
    if (outbox == nullptr)
        return NLX_STATUS_OK;
    if (!NLX_WaitFor(outbox->m_mutex, outbox->m_changed, milliseconds,
                     [outbox] { return outbox->m_pending == 0; }))
        return NLX_STATUS_TIME_OUT;
    return NLX_STATUS_OK;
}

// Waits for a job or the stop request, which notifies under the mutex.
bool NLX_MailOutbox::TakeJob(std::function<void()>& job) {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_jobs.empty() || m_thread.IsShutdownRequested(); });
    if (m_jobs.empty())
        return false;
    job = std::move(m_jobs.front());
    m_jobs.pop_front();
    return true;
}

void NLX_MailOutbox::JobDone() {
    std::lock_guard<std::mutex> hold(m_mutex);
    --m_pending;
    m_changed.notify_all();
}

NLX_Status NLX_MailOutbox::Main(void* data) {
    auto* self = static_cast<NLX_MailOutbox*>(data);
    self->m_thread.SignalStarted();
    while (!self->m_thread.IsShutdownRequested()) {
        self->m_thread.Heartbeat();
        std::function<void()> job;
        if (!self->TakeJob(job))
            continue;
        job();
        job = nullptr;  // the job's copies of the mail's texts go now
        self->JobDone();
    }
    return NLX_STATUS_OK;
}
