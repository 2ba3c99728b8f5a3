/*
 * Collects property changes for a camera and runs them, or a reboot, later on the worker thread.
 * The message callbacks build their task at construction, the caller fills the batch through
 * GetBatch, and the progress call hands the task to the worker. Tasks keep the camera's task link
 * rather than rely on its raw pointer, so a camera destroyed in between is noticed when the task
 * runs.
 */
#include "camera/BatchPropertyUpdate.h"

#include <new>

#include "camera/Camera.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/WorkerThread.h"

NLX_Status NLX_BatchPropertyUpdate::Add(std::unique_ptr<NLX_PropertySetter> setter) {
    // A null setter means the nothrow allocation in one of the two callers failed; the list stays
    // as it was.
    if (!setter)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    setter->SetCamera(m_camera);
    m_setters.push_back(std::move(setter));
    return NLX_STATUS_OK;
}

NLX_Status NLX_BatchPropertyUpdate::AddSerialMessageProtocol(NLX_eMessageProtocol protocol) {
    return Add(std::unique_ptr<NLX_PropertySetter>(
        new (std::nothrow) NLX_PropertySetterSerialMessageProtocol(protocol)));
}

NLX_Status NLX_BatchPropertyUpdate::AddCameraAddress(uint32_t address) {
    return Add(std::unique_ptr<NLX_PropertySetter>(new (std::nothrow)
                                                       NLX_PropertySetterCameraAddress(address)));
}

void NLX_BatchPropertyUpdate::Apply() {
    // Without a camera both notices are skipped, but the setters still run. An empty batch still
    // sends both.
    if (m_camera)
        m_camera->GetPropertySetters().NotifyPropertiesChanging();
    NLX_LOG(NLX_LOG_DEV, L"BatchPropertyUpdate 0x%08X - Modifying %d properties",
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(this)),
            static_cast<int32_t>(m_setters.size()));
    // The setters stay in the list, so a second Apply would run them all again.
    for (const auto& setter : m_setters) setter->Apply();
    if (m_camera)
        m_camera->GetPropertySetters().NotifyPropertiesChanged(m_notify);
}

namespace {

std::shared_ptr<NLX_CameraTaskLink> LinkOf(NLX_Camera* camera) {
    return camera ? camera->GetTaskLink() : nullptr;
}

}  // namespace

NLX_TaskBatchPropertyUpdate::NLX_TaskBatchPropertyUpdate(NLX_Camera* camera, bool notify)
    : m_batch(camera, notify), m_link(LinkOf(camera)) {}

NLX_Status NLX_TaskBatchPropertyUpdate::Run() {
    // No link means the task was built without a camera, not that the camera has gone. The batch
    // then holds a null camera too.
    if (!m_link) {
        m_batch.Apply();
        return NLX_STATUS_OK;
    }
    // The batch uses its own raw camera pointer, which is valid only while the link holds the
    // camera, so Apply must stay inside this call. A dropped batch still counts as success.
    if (!m_link->Run([this](NLX_Camera&) { m_batch.Apply(); }))
        NLX_LOG(NLX_LOG_DEV,
                L"BatchPropertyUpdate 0x%08X - The camera has gone; dropping %d properties",
                static_cast<uint32_t>(reinterpret_cast<uintptr_t>(&m_batch)),
                static_cast<int32_t>(m_batch.GetSetterCount()));
    return NLX_STATUS_OK;
}

NLX_TaskRebootDevice::NLX_TaskRebootDevice(NLX_Camera* camera, std::wstring requester,
                                           int32_t delayMs)
    : m_link(LinkOf(camera)), m_requester(std::move(requester)), m_delayMs(delayMs) {}

NLX_Status NLX_TaskRebootDevice::Run() {
    if (!m_link)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // Stays OK when the lambda is never called, which makes a vanished camera a success.
    NLX_Status status = NLX_STATUS_OK;
    if (!m_link->Run([&](NLX_Camera& camera) { status = camera.Reboot(m_requester, m_delayMs); }))
        NLX_LOG(NLX_LOG_DEV, L"Reboot requested by %S dropped: the camera has gone", m_requester);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

void NLX_MessageCallbackPostTask::OnMessageProgress(void*, NLX_Status, int32_t step, uint32_t,
                                                    int32_t percent) {
    // Step 0 at 50 % or step 1 at 100 % returns here; step 0 at 100 % posts. The release below
    // empties m_task, so a repeated 100 % call returns as well.
    if (step != 0 || percent != 100 || !m_task)
        return;
    // The worker owns it from here, and releases it when it refuses it.
    NLX_WorkerThread::PostTaskFront(m_task.release());
}

NLX_MessageCallbackBatchPropertyUpdate::NLX_MessageCallbackBatchPropertyUpdate(NLX_Camera* camera,
                                                                               bool notify)
    : NLX_MessageCallbackPostTask(new (std::nothrow) NLX_TaskBatchPropertyUpdate(camera, notify)) {}

NLX_BatchPropertyUpdate* NLX_MessageCallbackBatchPropertyUpdate::GetBatch() const {
    // The cast holds because this class's constructor is the only source of the task. A batch
    // pointer fetched before posting must not be used afterwards, as the worker then owns the
    // task.
    auto* task = static_cast<NLX_TaskBatchPropertyUpdate*>(GetTask());
    return task ? &task->GetBatch() : nullptr;
}

NLX_MessageCallbackRebootDevice::NLX_MessageCallbackRebootDevice(NLX_Camera* camera,
                                                                 const std::wstring& requester,
                                                                 int32_t delayMs)
    : NLX_MessageCallbackPostTask(new (std::nothrow)
                                      NLX_TaskRebootDevice(camera, requester, delayMs)) {}
