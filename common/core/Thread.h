#pragma once
// The base of every background thread: a named thread with stop, pause,
// resume and wake-up events, a heartbeat and the optional health registry.
//
// Loop shape: SignalStarted; until IsShutdownRequested: Heartbeat, CheckPause,
// wait for work (capped by CapWaitTimeout), handle it. Owners stop a thread
// with Stop before anything its body uses goes (HACKING.md, "Threads").

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/Lock.h"
#include "core/SelectEvent.h"
#include "core/Status.h"

using NLX_ThreadCallback = NLX_Status (*)(void* data);

class NLX_Thread {
  public:
    explicit NLX_Thread(std::wstring name);
    // The body may use its owner's members, which are gone by the time this
    // runs: every owner (a subclass in its own destructor, a class holding
    // the thread in its destructor's body) calls Stop first. A thread still
    // running here is a fault of its owner: an Error entry names the thread,
    // test builds abort, other builds stop it and wait.
    virtual ~NLX_Thread();
    NLX_Thread(const NLX_Thread&) = delete;
    NLX_Thread& operator=(const NLX_Thread&) = delete;

    // Called after every shutdown or pause request.
    virtual NLX_Status OnControlRequest() { return NLX_STATUS_OK; }
    // The body when Start was given no callback; the base reports 202.
    virtual NLX_Status Run();

    // Starts the body: the callback with its data, or Run. 101 when the
    // system cannot make the thread, 201 while the body still runs.
    NLX_Status Start(NLX_ThreadCallback callback = nullptr, void* data = nullptr);
    // 201 with an Error entry when it already exists.
    NLX_Status CreateWakeupEvent();
    NLX_SelectEvent& GetWakeupEvent() { return m_wakeupEvent; }

    // From other threads.
    NLX_Status RequestShutdown(bool request);
    NLX_Status RequestPause(bool pause);
    NLX_Status WaitUntilStarted(int milliseconds);
    NLX_Status WaitUntilPaused(int milliseconds);
    // 203 with an Error entry when the body has not returned in time.
    NLX_Status WaitForExit(int milliseconds);
    // Requests shutdown, wakes the body and waits until it has returned and
    // the thread has ended, however long that takes (an Error entry every
    // 10 s says it is still waiting). 0 at once when the thread never ran or
    // has ended; 201 on the thread itself.
    NLX_Status Stop();

    // On the thread itself.
    void SignalStarted() { m_startedEvent.Set(); }
    bool IsShutdownRequested() { return m_stopEvent.Wait(0) == NLX_STATUS_OK; }
    // 0 as soon as a shutdown is requested, 203 when the time passes.
    NLX_Status WaitForShutdownRequest(int milliseconds) { return m_stopEvent.Wait(milliseconds); }
    // Parks the body while pause requests are in force.
    NLX_Status CheckPause();
    void Heartbeat() { m_progressCounter.fetch_add(1, std::memory_order_relaxed); }
    // The time-out unchanged, or at most 7500 ms for a monitored thread.
    int CapWaitTimeout(int milliseconds) const;

    // Whether the caller runs on this thread.
    bool IsCurrentThread();
    const std::wstring& GetName() const { return m_name; }
    // The name as the kernel shows it: cut to 15 bytes of UTF-8.
    static std::string KernelName(const std::wstring& name);
    bool IsRunning() const { return m_running.load(); }
    bool IsMonitored() const { return m_monitored.load(); }
    void SetMonitored(bool monitored) { m_monitored.store(monitored); }
    int32_t GetPauseCount() const { return m_pauseCount.load(); }
    int32_t GetProgressCounter() const { return m_progressCounter.load(std::memory_order_relaxed); }
    NLX_Status GetExitStatus() const { return m_exitStatus.load(); }
    // 0 after a body that returned 0, -1 after any other.
    int GetExitCode() const { return m_exitCode.load(); }
    bool HasExited() const { return m_exitedEvent.IsSet(); }

  private:
    void ThreadMain();
    void JoinIfExited();
    bool IsOwnThread() const { return m_thread.get_id() == std::this_thread::get_id(); }

    std::wstring m_name;
    NLX_SelectEvent m_wakeupEvent;
    std::atomic<bool> m_running{false};
    NLX_Condition m_startedEvent;
    std::atomic<int32_t> m_pauseCount{0};
    NLX_Condition m_pausedEvent;
    NLX_Condition m_resumeEvent;
    std::atomic<NLX_Status> m_exitStatus{NLX_STATUS_OK};
    std::atomic<int> m_exitCode{0};
    NLX_ThreadCallback m_callback = nullptr;
    void* m_callbackData;
    NLX_Condition m_stopEvent;
    NLX_Condition m_exitedEvent;
    std::atomic<bool> m_monitored{true};
    std::atomic<int32_t> m_progressCounter{0};
    std::mutex m_controlLock;  // orders pause and shutdown requests
    std::mutex m_joinLock;     // one joiner at a time
    std::thread m_thread;
};

// Records the running threads for a watcher; none is installed unless a
// program installs one.
class NLX_ThreadHealth {
  public:
    struct Entry {
        NLX_Thread* thread;
        int32_t progressCounter;  // when registered
        uint32_t tick;            // when registered
    };

    // Installs (or with null removes) the process-wide registry.
    static void Install(NLX_ThreadHealth* registry);
    static NLX_ThreadHealth* Installed();
    // The lock taken around every register and unregister.
    static NLX_Lock& RegistryLock();

    // 200 for null, 201 with an Error entry when already registered.
    NLX_Status Register(NLX_Thread* thread);
    // 201 with an Error entry when not registered.
    NLX_Status Unregister(NLX_Thread* thread);
    std::vector<Entry> GetEntries() const;

  private:
    std::vector<Entry> m_entries;
};

// Microsecond clocks for rate and time-stamp measurements (the framework's
// monotonic clock, which excludes suspended time).
uint64_t NLX_GetMicrosecondsPerformanceCounter();
uint64_t NLX_GetMicrosecondsUnbiased();
