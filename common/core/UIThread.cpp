#include "core/UIThread.h"

#include <string>
#include <vector>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"

NLX_UIThread& NLX_UIThread::Instance() {
    static NLX_UIThread instance;
    return instance;
}

NLX_Status NLX_UIThread::Initialize() {
    NLX_LockObject hold(m_lock);
    if (m_services)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_UIServices* services = NLX_GetUIServices();
    if (services == nullptr)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    // Recording another thread would run every task on the wrong thread.
    if (!services->IsUIThread())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_services = services;
    m_uiThread = std::this_thread::get_id();
    m_initialisedThread.store(m_uiThread);
    return NLX_STATUS_OK;
}

NLX_Status NLX_UIThread::Shutdown() {
    std::deque<NLX_Task*> dropped;
    {
        NLX_LockObject hold(m_lock);
        if (!m_services)
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
        m_services = nullptr;
        m_uiThread = std::thread::id();
        m_initialisedThread.store(m_uiThread);
        dropped.swap(m_queued);
    }
    for (NLX_Task* task : dropped) task->Release();
    return NLX_STATUS_OK;
}

bool NLX_UIThread::IsUIThread() const {
    // No thread has the empty id.
    return m_initialisedThread.load() == std::this_thread::get_id();
}

NLX_Status NLX_UIThread::PostTask(NLX_Task* task) {
    if (task == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Status result = NLX_STATUS_OK;
    bool runNow = false;
    {
        NLX_LockObject hold(m_lock);
        if (!m_services) {
            result = NLX_STATUS_INVALID_CALL;
        } else if (m_uiThread == std::this_thread::get_id()) {
            runNow = true;
        } else {
            m_queued.push_back(task);
            if (m_services->PostToUIThread([this] { RunNext(); }))
                return NLX_STATUS_OK;
            m_queued.pop_back();
            result = NLX_STATUS_INTERNAL_ERROR;
        }
    }
    if (runNow)
        result = task->Run();
    task->Release();
    return result;
}

void NLX_UIThread::RunNext() {
    NLX_Task* task = nullptr;
    {
        NLX_LockObject hold(m_lock);
        // A purge or a shutdown may have taken it already.
        if (m_queued.empty())
            return;
        task = m_queued.front();
        m_queued.pop_front();
    }
    task->Run();
    task->Release();
}

NLX_Status NLX_UIThread::PurgeTasks() {
    std::deque<NLX_Task*> purged;
    {
        NLX_LockObject hold(m_lock);
        if (!m_services)
            return NLX_STATUS_OK;
        if (m_uiThread != std::this_thread::get_id())
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
        purged.swap(m_queued);
    }
    std::vector<std::wstring> texts;
    for (NLX_Task* task : purged) {
        texts.push_back(NLX_Format(L"UIThread - Purging task 0x%08X", task));
        task->Release();
    }
    for (const std::wstring& text : texts) NLX_LOG(NLX_LOG_DEV, L"%S", text);
    return NLX_STATUS_OK;
}

size_t NLX_UIThread::GetQueuedCount() const {
    NLX_LockObject hold(m_lock);
    return m_queued.size();
}
