#pragma once
// What the batch operations ask of the model controller: installs,
// configuration transfers, scripts and the reservation of a device's
// transfer record. Handles are reservation handles, 0 for none.

#include <cstdint>

#include "core/Status.h"

class NLX_Camera;
struct NLX_SoftwareInstallRequest;

class NLX_DeviceOperationController {
  public:
    virtual ~NLX_DeviceOperationController() = default;

    virtual NLX_Status InstallSoftware(NLX_Camera* device,
                                       const NLX_SoftwareInstallRequest& request,
                                       uint32_t& handle) = 0;
    virtual NLX_Status ReadDeviceConfiguration(NLX_Camera* device, uint32_t& handle) = 0;
    virtual NLX_Status SendDeviceConfiguration(NLX_Camera* device, uint32_t& handle) = 0;
    virtual NLX_Status RunScript(NLX_Camera* device, int32_t scriptIndex) = 0;

    // Takes back a suspended reservation of the owner kind; the handle is 0
    // when there is none.
    virtual NLX_Status Reserve(NLX_Camera* device, int32_t ownerKind, uint32_t& handle) = 0;
    virtual bool IsReservationValid(NLX_Camera* device, uint32_t handle) = 0;
    virtual bool IsDeviceReserved(NLX_Camera* device, bool transferOnly) = 0;
    // Suspends the reservation; the handle becomes 0.
    virtual NLX_Status ReleaseReservation(NLX_Camera* device, uint32_t& handle) = 0;
    // Finishes the transfer; fires a file-state event before it returns.
    virtual NLX_Status OnFileTransferState(NLX_Camera* device, NLX_Status status,
                                           uint32_t& handle) = 0;
    virtual NLX_Status OnFileTransferProgress(NLX_Camera* device, NLX_Status status, int32_t state,
                                              uint32_t progress1, int32_t progress2) = 0;
};
