#pragma once
// Runs tasks on the program's single user-interface thread through the
// installed UI services (core/UIServices.h): a task posted on that thread
// runs at once inside PostTask; from any other thread it is queued and runs
// there in the order posted.

#include <atomic>
#include <deque>
#include <thread>

#include "core/Lock.h"
#include "core/Status.h"
#include "core/Task.h"

class NLX_UIServices;

class NLX_UIThread {
  public:
    static NLX_UIThread& Instance();

    // On the user-interface thread, with the UI services installed: 201 when
    // already initialised or called on another thread, 100 without services.
    NLX_Status Initialize();
    // 201 when not initialised. Queued tasks are released unrun.
    NLX_Status Shutdown();
    bool IsUIThread() const;

    // The service owns the task from here. On the user-interface thread the
    // result is the task's own; 201 before Initialize or after Shutdown and
    // 100 when it cannot be queued (the task is then released unrun).
    NLX_Status PostTask(NLX_Task* task);
    // On the user-interface thread: releases every queued task unrun and logs
    // each one; 201 from another thread.
    NLX_Status PurgeTasks();

    size_t GetQueuedCount() const;

  private:
    NLX_UIThread() = default;
    // Posted work: runs the front queued task, if any is left.
    void RunNext();

    mutable NLX_Lock m_lock;
    NLX_UIServices* m_services = nullptr;  // null while not initialised
    std::thread::id m_uiThread;
    // m_uiThread while initialised, for IsUIThread without the lock.
    std::atomic<std::thread::id> m_initialisedThread{};
    std::deque<NLX_Task*> m_queued;
};
