#pragma once
// The worker: one background thread, "Worker", that runs posted tasks one at
// a time in queue order. Created by the first post; after Shutdown posts are
// refused. The program's end (exit, or the return from main) stops it as
// Shutdown does, but waits for the task under way however long it takes.

#include <cstddef>

#include "core/Status.h"
#include "core/Task.h"
#include "core/Thread.h"

class NLX_WorkerThread {
  public:
    // Requests shutdown, waits until the task under way has returned and the
    // thread has ended, then releases the tasks still queued without running
    // them.
    ~NLX_WorkerThread();
    NLX_WorkerThread(const NLX_WorkerThread&) = delete;
    NLX_WorkerThread& operator=(const NLX_WorkerThread&) = delete;

    // The running worker, started on first use; null after Shutdown.
    static NLX_WorkerThread* Instance();
    // Appends a task (the service owns it from here). 204 after Shutdown and
    // 200 for no task: a refused task is released unrun.
    static NLX_Status PostTask(NLX_Task* task);
    // Inserts a task at the front: it runs next.
    static NLX_Status PostTaskFront(NLX_Task* task);
    // Stops and deletes the worker: 102 when there is none, 203 when it did
    // not exit in time (the worker then stays), 201 while another Shutdown
    // is under way.
    static NLX_Status Shutdown();
    // Accepts posts again after Shutdown (a new session of the program, tests).
    static void Reopen();

    NLX_Thread& GetThread() { return m_thread; }
    size_t GetQueuedCount() const { return m_queue.GetCount(); }

  private:
    NLX_WorkerThread();
    static NLX_Status Main(void* data);
    static void RunTask(NLX_Task& task);
    static NLX_Status Post(NLX_Task* task, bool front);
    void ReleaseQueued();

    NLX_CollectionSafeWaitable<NLX_Task, NLX_NullCountEvent> m_queue;
    NLX_Thread m_thread;
};
