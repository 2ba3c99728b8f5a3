#pragma once
// One operation of a batch: how it starts on a device, and which model
// event finishes the device. The request a command hands to the manager.

#include <cstdint>
#include <memory>

#include "camera/CameraTypes.h"
#include "core/Status.h"
#include "manager/core/OperationDeviceSet.h"

class NLX_Camera;
class NLX_DeviceOperationController;
class NLX_ModelCameraFileStateEvent;
class NLX_ModelCameraOpenEvent;
class NLX_ModelCameraScriptStateEvent;

struct NLX_DeviceOperationResult {
    bool finished = false;
    NLX_Status status = NLX_STATUS_OK;
};

// The handlers return 0 and leave the result alone unless an operation says
// otherwise.
class NLX_DeviceOperation {
  public:
    virtual ~NLX_DeviceOperation() = default;
    virtual NLX_Status Run(NLX_Camera* device) = 0;
    virtual NLX_Status OnScriptStateEvent(const NLX_ModelCameraScriptStateEvent& event,
                                          NLX_DeviceOperationResult& result);
    virtual NLX_Status OnOpenEvent(const NLX_ModelCameraOpenEvent& event,
                                   NLX_DeviceOperationResult& result);
    virtual NLX_Status OnFileStateEvent(const NLX_ModelCameraFileStateEvent& event,
                                        NLX_DeviceOperationResult& result);
};

struct NLX_DeviceOperationRequest {
    NLX_OperationDeviceSet devices;
    // Stays here when no batch is made.
    std::unique_ptr<NLX_DeviceOperation> operation;
    bool skipBusyDevices = false;
};

// Finished by open state 0 (failed) or 5 (complete).
class NLX_DeviceOperationRefresh : public NLX_DeviceOperation {
  public:
    enum Mode : int32_t { kFull = 1, kNormal = 2 };
    explicit NLX_DeviceOperationRefresh(int32_t mode) : m_mode(mode) {}
    NLX_Status Run(NLX_Camera* device) override;
    NLX_Status OnOpenEvent(const NLX_ModelCameraOpenEvent& event,
                           NLX_DeviceOperationResult& result) override;

  private:
    int32_t m_mode;
};

// A file transfer that the controller reserves for the device: once started
// the reservation is suspended, and the finishing file-state event takes it
// back under the owner kind to end the transfer.
class NLX_DeviceOperationTransfer : public NLX_DeviceOperation {
  public:
    NLX_Status OnFileStateEvent(const NLX_ModelCameraFileStateEvent& event,
                                NLX_DeviceOperationResult& result) override;

  protected:
    NLX_DeviceOperationTransfer(NLX_DeviceOperationController* controller, int32_t ownerKind)
        : m_controller(controller), m_ownerKind(ownerKind) {}
    // After a start with the status and handle it gave.
    NLX_Status Started(NLX_Camera* device, NLX_Status status, uint32_t handle);
    NLX_DeviceOperationController* m_controller;

  private:
    int32_t m_ownerKind;
};

class NLX_DeviceOperationInstall : public NLX_DeviceOperationTransfer {
  public:
    static constexpr int32_t kOwnerKind = 8;
    NLX_DeviceOperationInstall(NLX_DeviceOperationController* controller,
                               const NLX_SoftwareInstallRequest& request)
        : NLX_DeviceOperationTransfer(controller, kOwnerKind), m_request(request) {}
    NLX_Status Run(NLX_Camera* device) override;

  private:
    NLX_SoftwareInstallRequest m_request;
};

class NLX_DeviceOperationReadOrSendConfiguration : public NLX_DeviceOperationTransfer {
  public:
    static constexpr int32_t kOwnerKind = 5;
    // read: from the device; otherwise to it.
    NLX_DeviceOperationReadOrSendConfiguration(NLX_DeviceOperationController* controller, bool read)
        : NLX_DeviceOperationTransfer(controller, kOwnerKind), m_read(read) {}
    NLX_Status Run(NLX_Camera* device) override;

  private:
    bool m_read;
};

// Finished by script state 0; without a controller it does nothing.
class NLX_DeviceOperationRunScript : public NLX_DeviceOperation {
  public:
    NLX_DeviceOperationRunScript(NLX_DeviceOperationController* controller, int32_t scriptIndex)
        : m_controller(controller), m_scriptIndex(scriptIndex) {}
    NLX_Status Run(NLX_Camera* device) override;
    NLX_Status OnScriptStateEvent(const NLX_ModelCameraScriptStateEvent& event,
                                  NLX_DeviceOperationResult& result) override;

  private:
    NLX_DeviceOperationController* m_controller;
    int32_t m_scriptIndex;
};
