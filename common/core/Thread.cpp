/*
 * Runs one body, a callback or the Run override, on a std::thread and lets other threads stop,
 * pause and await it. Start launches ThreadMain, which registers with the health registry if
 * monitored, runs the body and stores its status before it sets the exited event that Stop,
 * WaitForExit and the destructor rely on. Requests travel through the stop and pause state under
 * m_controlLock, and the body sees them when it polls IsShutdownRequested and CheckPause.
 * m_joinLock guards the std::thread itself, so a join and a restart cannot overlap.
 */
#include "core/Thread.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "core/Clock.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"

namespace {

constexpr int kMonitoredWaitCap = 7500;
constexpr int kStopReportMs = 10000;
constexpr size_t kKernelNameBytes = 15;  // the kernel keeps 16 bytes with the terminator

std::atomic<NLX_ThreadHealth*> g_health{nullptr};

void RegisterHealth(NLX_Thread* thread, bool add) {
    // The registry is looked up and used under one hold of the lock, so Install cannot swap it in
    // between. Register and Unregister take the same lock again, so it has to be one a thread may
    // enter twice.
    NLX_LockObject hold(NLX_ThreadHealth::RegistryLock());
    NLX_ThreadHealth* registry = NLX_ThreadHealth::Installed();
    if (registry == nullptr)
        return;
    if (add) {
        registry->Register(thread);
    } else {
        registry->Unregister(thread);
    }
}

}  // namespace

NLX_Thread::NLX_Thread(std::wstring name) : m_name(std::move(name)), m_callbackData(this) {
    // Nothing to wait for until it starts.
    m_exitedEvent.Set();
}

NLX_Thread::~NLX_Thread() {
    std::lock_guard<std::mutex> guard(m_joinLock);
    if (!m_thread.joinable())
        return;
    if (IsOwnThread()) {
        // Destroyed by its own body: nothing can wait for it.
        NLX_LOG(NLX_LOG_ERROR, L"Thread \"%S\" - Destroyed by its own thread", m_name);
        // A thread cannot join itself, and destroying a std::thread that is still joinable ends
        // the program, so the handle is let go.
        m_thread.detach();
        return;
    }
    if (!m_exitedEvent.IsSet()) {
        NLX_LOG(NLX_LOG_ERROR,
                L"Thread \"%S\" - Destroyed while running; its owner did not stop it", m_name);
#ifdef NLX_CHECKED_BUILD
        std::fprintf(stderr, "Thread \"%s\" - Destroyed while running\n",
                     KernelName(m_name).c_str());
        std::abort();
#else
        RequestShutdown(true);
#endif
    }
    m_thread.join();
}

NLX_Status NLX_Thread::Stop() {
    {
        std::lock_guard<std::mutex> guard(m_joinLock);
        if (!m_thread.joinable())
            return NLX_STATUS_OK;
        if (IsOwnThread())
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    }
    // The join lock is left before the wait, since a body that calls IsCurrentThread takes it and
    // would otherwise never get to its end.
    RequestShutdown(true);
    while (m_exitedEvent.Wait(kStopReportMs) != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"Thread \"%S\" - Still running after a stop request", m_name);
    }
    JoinIfExited();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Thread::Run() {
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

bool NLX_Thread::IsCurrentThread() {
    // Start holds this lock while it assigns m_thread, so a body that asks at once waits until its
    // own id is there.
    std::lock_guard<std::mutex> guard(m_joinLock);
    return m_thread.get_id() == std::this_thread::get_id();
}

void NLX_Thread::JoinIfExited() {
    std::lock_guard<std::mutex> guard(m_joinLock);
    if (m_thread.joinable() && m_exitedEvent.IsSet())
        m_thread.join();
}

NLX_Status NLX_Thread::Start(NLX_ThreadCallback callback, void* data) {
    // A finished thread stays joinable until it is joined, so a restart first clears it away. A
    // stop request from the earlier run stays set; RequestShutdown(false) takes it back.
    JoinIfExited();
    std::lock_guard<std::mutex> guard(m_joinLock);
    if (m_thread.joinable())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_callback = callback;
    if (callback)
        m_callbackData = data;
    // Reset before the thread exists: done later, it could wipe out the exit of a very short body
    // and leave Stop waiting for good.
    m_exitedEvent.Reset();
    m_pausedEvent.Reset();
    try {
        m_thread = std::thread([this] { ThreadMain(); });
    } catch (const std::system_error&) {
        m_exitedEvent.Set();
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Thread::CreateWakeupEvent() {
    if (m_wakeupEvent.IsCreated()) {
        NLX_LOG(NLX_LOG_ERROR, L"Thread '%S' %p already has a wake up event", m_name, this);
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    }
    NLX_Status status = m_wakeupEvent.Create();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Thread::RequestShutdown(bool request) {
    if (!request)
        return m_stopEvent.Reset();
    {
        // Stop is set and the pauses dropped in one step, so a pause request comes either before,
        // and is cancelled here, or after, and is refused. With the count left standing, a parked
        // body would not leave CheckPause to see the stop.
        std::lock_guard<std::mutex> guard(m_controlLock);
        m_stopEvent.Set();
        if (m_pauseCount.load() != 0) {
            m_pauseCount.store(0);
            m_resumeEvent.Set();
            if (m_pausedEvent.IsSet()) {
                NLX_LOG(NLX_LOG_INFO,
                        L"Thread \"%S\" - Unpausing thread 0x%08X due to shutdown request", m_name,
                        this);
            }
        }
    }
    if (m_wakeupEvent.IsCreated())
        m_wakeupEvent.Signal();
    OnControlRequest();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Thread::RequestPause(bool pause) {
    NLX_Status status = NLX_STATUS_OK;
    {
        std::lock_guard<std::mutex> guard(m_controlLock);
        if (m_stopEvent.IsSet()) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"Thread '%S' - Ignoring pause request (%d) to due to pending shutdown request",
                    m_name, pause ? 1 : 0);
            status = NLX_FAIL(NLX_STATUS_INVALID_CALL);
        } else if (!pause && m_pauseCount.load() == 0) {
            // A stray resume would leave the count negative and park the thread for good.
            status = NLX_FAIL(NLX_STATUS_INVALID_CALL);
        } else {
            // Pauses nest: after two pauses the first resume takes the count from 2 to 1 and the
            // body stays parked; the second reaches 0 and lets it go.
            int32_t count = pause ? m_pauseCount.fetch_add(1) + 1 : m_pauseCount.fetch_sub(1) - 1;
            if (count == 0) {
                m_resumeEvent.Set();
            } else {
                m_resumeEvent.Reset();
            }
        }
    }
    if (m_wakeupEvent.IsCreated())
        m_wakeupEvent.Signal();
    OnControlRequest();
    return status;
}

NLX_Status NLX_Thread::WaitUntilStarted(int milliseconds) {
    return m_startedEvent.Wait(milliseconds);
}

NLX_Status NLX_Thread::WaitUntilPaused(int milliseconds) {
    return m_pausedEvent.Wait(milliseconds);
}

NLX_Status NLX_Thread::WaitForExit(int milliseconds) {
    if (m_exitedEvent.Wait(milliseconds) != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"Thread \"%S\" - Timeout while waiting for thread to exit", m_name);
        return NLX_FAIL(NLX_STATUS_TIME_OUT);
    }
    // The body has returned: what is left of the thread ends at once.
    JoinIfExited();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Thread::CheckPause() {
    for (;;) {
        while (m_pauseCount.load() != 0) {
            m_pausedEvent.Set();
            m_resumeEvent.Wait(500);
        }
        // A new pause can arrive between the end of the inner loop and this reset, so the count is
        // read once more; if it is no longer zero the body parks again and sets the event again.
        m_pausedEvent.Reset();
        if (m_pauseCount.load() == 0)
            return NLX_STATUS_OK;
    }
}

int NLX_Thread::CapWaitTimeout(int milliseconds) const {
    if (!m_monitored.load())
        return milliseconds;
    return std::min(milliseconds, kMonitoredWaitCap);
}

std::string NLX_Thread::KernelName(const std::wstring& name) {
    std::string out;
    for (wchar_t c : name) {
        std::string one;
        NLX_AppendUtf8(one, c);
        // Whole characters only: eight two-byte letters would need 16 bytes, so seven are kept, 14
        // bytes.
        if (out.size() + one.size() > kKernelNameBytes)
            break;
        out += one;
    }
    return out;
}

void NLX_Thread::ThreadMain() {
    pthread_setname_np(pthread_self(), KernelName(m_name).c_str());
    // Read once, so that a SetMonitored call while the body runs cannot leave it registered after
    // the end, or unregister what was not registered.
    const bool monitored = m_monitored.load();
    if (monitored)
        RegisterHealth(this, true);
    m_running.store(true);
    NLX_Status status = m_callback ? m_callback(m_callbackData) : Run();
    m_exitStatus.store(status);
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
    if (monitored)
        RegisterHealth(this, false);
    m_exitCode.store(status == NLX_STATUS_OK ? 0 : -1);
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
    // The status is stored by now, so whoever wakes can read it. The paused event is set too, so
    // that WaitUntilPaused does not wait on a body that is gone.
    m_exitedEvent.Set();
    m_pausedEvent.Set();
    {
        std::lock_guard<std::mutex> guard(m_controlLock);
        m_pauseCount.store(0);
        m_resumeEvent.Set();
    }
    m_startedEvent.Reset();
    m_running.store(false);
}

void NLX_ThreadHealth::Install(NLX_ThreadHealth* registry) {
    NLX_LockObject hold(RegistryLock());
    g_health.store(registry);
}

NLX_ThreadHealth* NLX_ThreadHealth::Installed() {
    return g_health.load();
}

NLX_Lock& NLX_ThreadHealth::RegistryLock() {
    // Never destroyed: threads that end during exit still unregister.
    static NLX_Lock& lock = *new NLX_Lock;
    return lock;
}

NLX_Status NLX_ThreadHealth::Register(NLX_Thread* thread) {
    if (thread == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_LockObject hold(RegistryLock());
    for (const Entry& e : m_entries) {
        if (e.thread == thread) {
            NLX_LOG(NLX_LOG_ERROR, L"ThreadHealth - Thread '%S' is already registered",
                    thread->GetName());
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
        }
    }
    m_entries.push_back({thread, thread->GetProgressCounter(), NLX_ClockTicks()});
    return NLX_STATUS_OK;
}

NLX_Status NLX_ThreadHealth::Unregister(NLX_Thread* thread) {
    if (thread == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_LockObject hold(RegistryLock());
    auto it = std::find_if(m_entries.begin(), m_entries.end(),
                           [thread](const Entry& e) { return e.thread == thread; });
    if (it == m_entries.end()) {
        NLX_LOG(NLX_LOG_ERROR, L"ThreadHealth - Thread '%S' is not registered", thread->GetName());
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    }
    m_entries.erase(it);
    return NLX_STATUS_OK;
}

std::vector<NLX_ThreadHealth::Entry> NLX_ThreadHealth::GetEntries() const {
    // The result is a copy, so the caller can walk it without the lock; the thread pointers in it
    // are not kept alive.
    NLX_LockObject hold(RegistryLock());
    return m_entries;
}

uint64_t NLX_GetMicrosecondsPerformanceCounter() {
    return NLX_ClockMicroseconds();
}

uint64_t NLX_GetMicrosecondsUnbiased() {
    return NLX_ClockMicroseconds();
}
