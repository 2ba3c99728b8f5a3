/*
 * Puts a device operation's calls on top of one model controller. The object keeps a reference to
 * that controller and a pointer to the originator, both fixed by the constructor, so whoever holds
 * it through the base class can make the calls without knowing either one. Reservation handles
 * belong to the caller and pass through by reference.
 */
#pragma once
// The batch operations' controller calls, carried out by the model
// controller; the originator is the sink that the finishing events name.

#include "manager/core/DeviceOperationController.h"

class NLX_ModelController;
class NLX_ModelEventSink;

class NLX_ModelControllerOperations : public NLX_DeviceOperationController {
  public:
    // Stores both arguments without taking ownership; the controller has to outlive this object.
    NLX_ModelControllerOperations(NLX_ModelController& controller, NLX_ModelEventSink* originator)
        : m_controller(controller), m_originator(originator) {}

    NLX_Status InstallSoftware(NLX_Camera* device, const NLX_SoftwareInstallRequest& request,
                               uint32_t& handle) override;
    NLX_Status ReadDeviceConfiguration(NLX_Camera* device, uint32_t& handle) override;
    NLX_Status SendDeviceConfiguration(NLX_Camera* device, uint32_t& handle) override;
    NLX_Status RunScript(NLX_Camera* device, int32_t scriptIndex) override;
    NLX_Status Reserve(NLX_Camera* device, int32_t ownerKind, uint32_t& handle) override;
    bool IsReservationValid(NLX_Camera* device, uint32_t handle) override;
    bool IsDeviceReserved(NLX_Camera* device, bool transferOnly) override;
    // Takes the handle by reference, unlike the validity check, so the call can change it.
    NLX_Status ReleaseReservation(NLX_Camera* device, uint32_t& handle) override;
    NLX_Status OnFileTransferState(NLX_Camera* device, NLX_Status status,
                                   uint32_t& handle) override;
    NLX_Status OnFileTransferProgress(NLX_Camera* device, NLX_Status status, int32_t state,
                                      uint32_t progress1, int32_t progress2) override;

  private:
    NLX_ModelController& m_controller;
    NLX_ModelEventSink* m_originator;
};
