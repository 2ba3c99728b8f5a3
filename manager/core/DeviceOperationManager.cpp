#include "manager/core/DeviceOperationManager.h"

#include <algorithm>

#include "camera/Camera.h"
#include "core/SourceFile.h"
#include "quendrel/shell/ModelEvent.h"

// ---- runner

NLX_Status NLX_OperationRunner::OnScriptStateEvent(const NLX_ModelCameraScriptStateEvent& event,
                                                   NLX_DeviceOperationResult& result) {
    return m_operation->OnScriptStateEvent(event, result);
}

NLX_Status NLX_OperationRunner::OnOpenEvent(const NLX_ModelCameraOpenEvent& event,
                                            NLX_DeviceOperationResult& result) {
    return m_operation->OnOpenEvent(event, result);
}

NLX_Status NLX_OperationRunner::OnFileStateEvent(const NLX_ModelCameraFileStateEvent& event,
                                                 NLX_DeviceOperationResult& result) {
    return m_operation->OnFileStateEvent(event, result);
}

NLX_Status NLX_OperationRunner::SetOperation(NLX_DeviceOperation* operation) {
    if (!m_running.IsEmpty())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_operation = operation;
    return NLX_STATUS_OK;
}

NLX_Status NLX_OperationRunner::Run(const NLX_OperationDeviceSet& devices,
                                    NLX_OperationDeviceSet& failed) {
    if (m_operation == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // All of them count as running before the first starts, so that an
    // event fired during a start finds none of them waiting.
    for (NLX_Camera* device : devices) m_running.Add(device);
    for (NLX_Camera* device : devices) {
        device->OpenTransportForLink();
        const NLX_Status status = m_operation->Run(device);
        if (status == NLX_STATUS_OK || !m_running.Contains(device))
            continue;
        NLX_TRACE(status);
        m_running.Remove(device);
        failed.Add(device);
    }
    return NLX_STATUS_OK;
}

// ---- batcher

template <class Event>
NLX_Status NLX_DeviceOperationBatcher::OnEvent(
    const Event& event,
    NLX_Status (NLX_OperationRunner::*handler)(const Event&, NLX_DeviceOperationResult&)) {
    if (!m_runner.Running().Contains(event.camera))
        return NLX_STATUS_OK;
    NLX_DeviceOperationResult result;
    (m_runner.*handler)(event, result);
    // A nested event may have finished or removed the device meanwhile.
    if (result.finished && m_runner.Running().Contains(event.camera))
        FinishDevice(event.camera);
    StartNext();
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceOperationBatcher::OnScriptStateEvent(
    const NLX_ModelCameraScriptStateEvent& event) {
    return OnEvent(event, &NLX_OperationRunner::OnScriptStateEvent);
}

NLX_Status NLX_DeviceOperationBatcher::OnOpenEvent(const NLX_ModelCameraOpenEvent& event) {
    return OnEvent(event, &NLX_OperationRunner::OnOpenEvent);
}

NLX_Status NLX_DeviceOperationBatcher::OnFileStateEvent(
    const NLX_ModelCameraFileStateEvent& event) {
    return OnEvent(event, &NLX_OperationRunner::OnFileStateEvent);
}

void NLX_DeviceOperationBatcher::FinishDevice(NLX_Camera* device) {
    m_pending.Remove(device);
    m_completed.Add(device);
    m_runner.Finish(device);
}

NLX_Status NLX_DeviceOperationBatcher::SetOperation(
    std::unique_ptr<NLX_DeviceOperation>& operation) {
    if (!m_pending.IsEmpty())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const NLX_Status status = m_runner.SetOperation(operation.get());
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_operation = std::move(operation);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceOperationBatcher::Start(const NLX_OperationDeviceSet& devices) {
    m_pending.Assign(devices);
    return NLX_TRACED(StartNext());
}

NLX_Status NLX_DeviceOperationBatcher::StartNext() {
    // A device that fails to start is done at once, and its slot goes to
    // the next waiting one.
    for (;;) {
        const NLX_OperationDeviceSet& running = m_runner.Running();
        size_t count = running.Size();
        NLX_OperationDeviceSet toStart;
        for (auto device = m_pending.begin(); device != m_pending.end() && count < m_maxConcurrent;
             ++device) {
            if (running.Contains(*device) || m_completed.Contains(*device))
                continue;
            toStart.Add(*device);
            ++count;
        }
        if (toStart.IsEmpty() && running.IsEmpty() && m_pending.IsEmpty()) {
            m_finished = true;
            return NLX_STATUS_OK;
        }
        NLX_OperationDeviceSet failed;
        const NLX_Status status = m_runner.Run(toStart, failed);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (failed.IsEmpty())
            return NLX_STATUS_OK;
        for (NLX_Camera* device : failed)
            if (m_pending.Contains(device)) {
                m_pending.Remove(device);
                m_completed.Add(device);
            }
    }
}

NLX_Status NLX_DeviceOperationBatcher::CancelPending(const NLX_OperationDeviceSet& devices) {
    NLX_OperationDeviceSet moved;
    for (NLX_Camera* device : devices)
        if (m_pending.Contains(device) && !m_runner.Running().Contains(device))
            moved.Add(device);
    m_completed.AddAll(moved);
    m_pending.RemoveAll(moved);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceOperationBatcher::RemoveDevices(const NLX_OperationDeviceSet& devices) {
    m_pending.RemoveAll(devices);
    m_completed.RemoveAll(devices);
    m_runner.Forget(devices);
    return StartNext();
}

// ---- manager

std::vector<NLX_DeviceOperationBatcher*> NLX_DeviceOperationManager::Snapshot() const {
    std::vector<NLX_DeviceOperationBatcher*> batchers;
    for (const auto& batcher : m_batchers) batchers.push_back(batcher.get());
    return batchers;
}

template <class Event>
NLX_Status NLX_DeviceOperationManager::Dispatch(
    const Event& event, NLX_Status (NLX_DeviceOperationBatcher::*handler)(const Event&)) {
    ++m_depth;
    for (NLX_DeviceOperationBatcher* batcher : Snapshot()) (batcher->*handler)(event);
    --m_depth;
    DeleteFinishedBatchers();
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceOperationManager::OnScriptStateEvent(
    const NLX_ModelCameraScriptStateEvent& event) {
    return Dispatch(event, &NLX_DeviceOperationBatcher::OnScriptStateEvent);
}

NLX_Status NLX_DeviceOperationManager::OnOpenEvent(const NLX_ModelCameraOpenEvent& event) {
    return Dispatch(event, &NLX_DeviceOperationBatcher::OnOpenEvent);
}

NLX_Status NLX_DeviceOperationManager::OnFileStateEvent(
    const NLX_ModelCameraFileStateEvent& event) {
    return Dispatch(event, &NLX_DeviceOperationBatcher::OnFileStateEvent);
}

NLX_Status NLX_DeviceOperationManager::StartOperation(NLX_DeviceOperationRequest& request) {
    NLX_OperationDeviceSet devices;
    devices.Assign(request.devices);
    if (request.skipBusyDevices)
        DropBusyDevices(devices);
    if (devices.IsEmpty())
        return NLX_STATUS_OK;
    auto batcher = std::make_unique<NLX_DeviceOperationBatcher>();
    NLX_Status status = batcher->SetOperation(request.operation);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = batcher->Start(devices);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Done already when no device started.
    if (!batcher->IsFinished())
        m_batchers.push_back(std::move(batcher));
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceOperationManager::CancelPending(const NLX_OperationDeviceSet& devices) {
    for (NLX_DeviceOperationBatcher* batcher : Snapshot()) batcher->CancelPending(devices);
    DeleteFinishedBatchers();
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceOperationManager::RemoveDevices(const NLX_OperationDeviceSet& devices) {
    for (NLX_DeviceOperationBatcher* batcher : Snapshot()) batcher->RemoveDevices(devices);
    return NLX_STATUS_OK;
}

bool NLX_DeviceOperationManager::IsDeviceBusy(const NLX_Camera* device) const {
    return std::any_of(m_batchers.begin(), m_batchers.end(),
                       [&](const auto& batcher) { return batcher->IsPending(device); });
}

void NLX_DeviceOperationManager::DropBusyDevices(NLX_OperationDeviceSet& devices) const {
    NLX_OperationDeviceSet kept;
    for (NLX_Camera* device : devices)
        if (!IsDeviceBusy(device))
            kept.Add(device);  // a repeat is traced and kept once
    devices.Assign(kept);
}

void NLX_DeviceOperationManager::DeleteFinishedBatchers() {
    if (m_depth > 0)
        return;
    std::erase_if(m_batchers, [](const auto& batcher) { return batcher->IsFinished(); });
}
