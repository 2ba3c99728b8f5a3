/*
 * Passes a held task on once; running again does nothing.
 */
#include "core/Task.h"

#include "core/WorkerThread.h"

NLX_Status NLX_TaskWorkerThreadForwarder::Run() {
    if (!m_task)
        return NLX_STATUS_OK;
    return NLX_WorkerThread::PostTask(m_task.release());
}
