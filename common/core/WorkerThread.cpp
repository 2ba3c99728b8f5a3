#include "core/WorkerThread.h"

#include <cstdlib>
#include <exception>
#include <memory>

#include "core/Clock.h"
#include "core/Lock.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

constexpr int kIdleWait = 4000;
constexpr int kExitWait = 30000;

// The worker's process-wide state. Made on first use and never destroyed: the
// worker and late posts still use it while the program's statics go at exit.
struct WorkerState {
    NLX_Lock lock;  // guards the rest, the instance's creation and deletion
    std::unique_ptr<NLX_WorkerThread> instance;
    bool closed = false;       // Shutdown was called: posts are refused
    bool stopping = false;     // a Shutdown is waiting for the thread
    bool stopsAtExit = false;  // the exit handler is registered
};

WorkerState& State() {
    static WorkerState& state = *new WorkerState;
    return state;
}

// Run by exit(), or on return from main, before the statics made until the
// first worker started are destroyed: posts are refused from here on, and
// the worker goes outside the lock (its destructor waits for the task under
// way, which may still post, and releases the tasks still queued).
void StopAtExit() {
    std::unique_ptr<NLX_WorkerThread> worker;
    {
        NLX_LockObject hold(State().lock);
        State().closed = true;
        // A Shutdown under way deletes its worker itself.
        if (State().stopping)
            return;
        worker = std::move(State().instance);
    }
}

}  // namespace

NLX_WorkerThread::NLX_WorkerThread() : m_thread(L"Worker") {}

NLX_WorkerThread::~NLX_WorkerThread() {
    m_thread.RequestShutdown(true);
    if (!m_thread.HasExited())
        m_queue.PushBack(new NLX_TaskNull);
    // The body uses the queue: the thread ends before the members go.
    m_thread.Stop();
    ReleaseQueued();
}

void NLX_WorkerThread::ReleaseQueued() {
    NLX_Task* task = nullptr;
    while (m_queue.PopFront(0, task) == NLX_STATUS_OK) task->Release();
}

NLX_WorkerThread* NLX_WorkerThread::Instance() {
    WorkerState& state = State();
    NLX_LockObject hold(state.lock);
    if (state.closed)
        return nullptr;
    if (!state.instance) {
        // Registered before the thread starts, so that the worker stops
        // before anything made until now is destroyed.
        if (!state.stopsAtExit)
            state.stopsAtExit = std::atexit(&StopAtExit) == 0;
        std::unique_ptr<NLX_WorkerThread> worker(new NLX_WorkerThread);
        if (worker->m_thread.Start(&NLX_WorkerThread::Main, worker.get()) != NLX_STATUS_OK) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            return nullptr;
        }
        state.instance = std::move(worker);
    }
    return state.instance.get();
}

NLX_Status NLX_WorkerThread::Post(NLX_Task* task, bool front) {
    if (task == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    {
        // Held while queueing, so that Shutdown cannot delete the worker meanwhile.
        NLX_LockObject hold(State().lock);
        NLX_WorkerThread* worker = Instance();
        if (worker) {
            if (front) {
                worker->m_queue.PushFront(task);
            } else {
                worker->m_queue.PushBack(task);
            }
            return NLX_STATUS_OK;
        }
    }
    task->Release();
    return NLX_FAIL(NLX_STATUS_SHUTTING_DOWN);
}

NLX_Status NLX_WorkerThread::PostTask(NLX_Task* task) {
    return Post(task, false);
}

NLX_Status NLX_WorkerThread::PostTaskFront(NLX_Task* task) {
    return Post(task, true);
}

NLX_Status NLX_WorkerThread::Shutdown() {
    WorkerState& state = State();
    NLX_WorkerThread* worker = nullptr;
    {
        NLX_LockObject hold(state.lock);
        if (state.stopping)
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
        state.closed = true;
        worker = state.instance.get();
        if (worker == nullptr)
            return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        state.stopping = true;
    }
    worker->m_thread.RequestShutdown(true);
    worker->m_queue.PushBack(new NLX_TaskNull);
    NLX_Status status = worker->m_thread.WaitForExit(kExitWait);
    std::unique_ptr<NLX_WorkerThread> stopped;
    {
        NLX_LockObject hold(state.lock);
        state.stopping = false;
        // A worker that did not exit stays: its thread may still use it.
        if (status == NLX_STATUS_OK)
            stopped = std::move(state.instance);
    }
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

void NLX_WorkerThread::Reopen() {
    NLX_LockObject hold(State().lock);
    State().closed = false;
}

NLX_Status NLX_WorkerThread::Main(void* data) {
    auto* self = static_cast<NLX_WorkerThread*>(data);
    self->m_thread.SignalStarted();
    std::srand(NLX_ClockTicks());
    NLX_Status status = NLX_STATUS_OK;
    while (!self->m_thread.IsShutdownRequested()) {
        self->m_thread.Heartbeat();
        NLX_Task* task = nullptr;
        status = self->m_queue.PopFront(kIdleWait, task);
        if (status != NLX_STATUS_OK)
            continue;
        RunTask(*task);
        task->Release();
    }
    return status;
}

void NLX_WorkerThread::RunTask(NLX_Task& task) {
    // An exception of one task must not end the program: the task fails.
    try {
        task.Run();
        return;
    } catch (const std::exception& e) {
        NLX_LOG(NLX_LOG_ERROR, L"Worker task ended with an exception: %s", e.what());
    } catch (...) {
        NLX_LOG(NLX_LOG_ERROR, L"Worker task ended with an unknown exception");
    }
    task.Abandon(NLX_FAIL(NLX_STATUS_MALLOC_FAILED));
}
