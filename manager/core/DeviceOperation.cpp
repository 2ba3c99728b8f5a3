#include "manager/core/DeviceOperation.h"

#include "camera/Camera.h"
#include "core/SourceFile.h"
#include "manager/core/DeviceOperationController.h"
#include "quendrel/shell/ModelEvent.h"

namespace {

constexpr int32_t kOpenRefreshFailed = 0;
constexpr int32_t kOpenRefreshComplete = 5;
constexpr int32_t kTransferComplete = 10;
constexpr int32_t kScriptEnded = 0;

}  // namespace

NLX_Status NLX_DeviceOperation::OnScriptStateEvent(const NLX_ModelCameraScriptStateEvent&,
                                                   NLX_DeviceOperationResult&) {
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceOperation::OnOpenEvent(const NLX_ModelCameraOpenEvent&,
                                            NLX_DeviceOperationResult&) {
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceOperation::OnFileStateEvent(const NLX_ModelCameraFileStateEvent&,
                                                 NLX_DeviceOperationResult&) {
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceOperationRefresh::Run(NLX_Camera* device) {
    return device->SendRefresh(m_mode);
}

NLX_Status NLX_DeviceOperationRefresh::OnOpenEvent(const NLX_ModelCameraOpenEvent& event,
                                                   NLX_DeviceOperationResult& result) {
    result.status = event.status;
    result.finished = event.state == kOpenRefreshFailed || event.state == kOpenRefreshComplete;
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceOperationTransfer::Started(NLX_Camera* device, NLX_Status status,
                                                uint32_t handle) {
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (m_controller->IsDeviceReserved(device, true))
        m_controller->ReleaseReservation(device, handle);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceOperationTransfer::OnFileStateEvent(const NLX_ModelCameraFileStateEvent& event,
                                                         NLX_DeviceOperationResult& result) {
    result.status = event.status;
    result.finished = false;
    if (event.status != NLX_STATUS_OK || event.state == kTransferComplete) {
        result.finished = true;
        if (m_controller != nullptr) {
            uint32_t handle = 0;
            m_controller->Reserve(event.camera, m_ownerKind, handle);
            if (handle == 0)
                result.finished = false;  // another call holds the transfer
            else if (m_controller->IsReservationValid(event.camera, handle))
                m_controller->OnFileTransferState(event.camera, event.status, handle);
        }
    }
    if (m_controller != nullptr)
        m_controller->OnFileTransferProgress(event.camera, event.status, event.state,
                                             event.progress1, event.progress2);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceOperationInstall::Run(NLX_Camera* device) {
    if (m_controller == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    uint32_t handle = 0;
    const NLX_Status status = m_controller->InstallSoftware(device, m_request, handle);
    return Started(device, status, handle);
}

NLX_Status NLX_DeviceOperationReadOrSendConfiguration::Run(NLX_Camera* device) {
    if (m_controller == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    uint32_t handle = 0;
    const NLX_Status status = m_read ? m_controller->ReadDeviceConfiguration(device, handle)
                                     : m_controller->SendDeviceConfiguration(device, handle);
    return Started(device, status, handle);
}

NLX_Status NLX_DeviceOperationRunScript::Run(NLX_Camera* device) {
    if (m_controller == nullptr)
        return NLX_STATUS_OK;
    return m_controller->RunScript(device, m_scriptIndex);
}

NLX_Status NLX_DeviceOperationRunScript::OnScriptStateEvent(
    const NLX_ModelCameraScriptStateEvent& event, NLX_DeviceOperationResult& result) {
    if (event.state == kScriptEnded)
        result.finished = true;
    return NLX_STATUS_OK;
}
