#include "manager/core/ModelControllerOperations.h"

#include "quendrel/shell/ModelController.h"

NLX_Status NLX_ModelControllerOperations::InstallSoftware(NLX_Camera* device,
                                                          const NLX_SoftwareInstallRequest& request,
                                                          uint32_t& handle) {
    return m_controller.InstallSoftware(device, request, m_originator, handle);
}

NLX_Status NLX_ModelControllerOperations::ReadDeviceConfiguration(NLX_Camera* device,
                                                                  uint32_t& handle) {
    return m_controller.ReadConfiguration(device, m_originator, handle);
}

NLX_Status NLX_ModelControllerOperations::SendDeviceConfiguration(NLX_Camera* device,
                                                                  uint32_t& handle) {
    return m_controller.SendConfiguration(device, m_originator, handle);
}

NLX_Status NLX_ModelControllerOperations::RunScript(NLX_Camera* device, int32_t scriptIndex) {
    return m_controller.RunScript(device, scriptIndex);
}

NLX_Status NLX_ModelControllerOperations::Reserve(NLX_Camera* device, int32_t ownerKind,
                                                  uint32_t& handle) {
    return m_controller.Reserve(device, ownerKind, handle);
}

bool NLX_ModelControllerOperations::IsReservationValid(NLX_Camera* device, uint32_t handle) {
    return m_controller.IsReservationValid(device, handle);
}

bool NLX_ModelControllerOperations::IsDeviceReserved(NLX_Camera* device, bool transferOnly) {
    return m_controller.IsDeviceReserved(device, transferOnly);
}

NLX_Status NLX_ModelControllerOperations::ReleaseReservation(NLX_Camera* device, uint32_t& handle) {
    return m_controller.ReleaseReservation(device, handle);
}

NLX_Status NLX_ModelControllerOperations::OnFileTransferState(NLX_Camera* device, NLX_Status status,
                                                              uint32_t& handle) {
    return m_controller.OnFileTransferState(device, status, m_originator, handle);
}

NLX_Status NLX_ModelControllerOperations::OnFileTransferProgress(NLX_Camera* device,
                                                                 NLX_Status status, int32_t state,
                                                                 uint32_t progress1,
                                                                 int32_t progress2) {
    m_controller.UpdateFileTransferState(device, status, state, static_cast<int32_t>(progress1),
                                         progress2);
    return NLX_STATUS_OK;
}
