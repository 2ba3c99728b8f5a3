#pragma once
// The batches of device operations: each starts its operation on at most
// five of its devices at a time, follows them through the model events that
// the document forwards, starts the next waiting device as one finishes and
// is deleted once every device is done. All on the user-interface thread.
//
// Re-entrance: finishing a transfer fires a nested file-state event that
// comes back here while the outer one is handled. Dispatch walks copies of
// the lists, and finished batches are deleted only by the outermost call.

#include <memory>
#include <vector>

#include "core/Status.h"
#include "manager/core/DeviceOperation.h"
#include "manager/core/OperationDeviceSet.h"

// The devices of one batch whose operation runs.
class NLX_OperationRunner {
  public:
    virtual ~NLX_OperationRunner() = default;
    virtual NLX_Status OnScriptStateEvent(const NLX_ModelCameraScriptStateEvent& event,
                                          NLX_DeviceOperationResult& result);
    virtual NLX_Status OnOpenEvent(const NLX_ModelCameraOpenEvent& event,
                                   NLX_DeviceOperationResult& result);
    virtual NLX_Status OnFileStateEvent(const NLX_ModelCameraFileStateEvent& event,
                                        NLX_DeviceOperationResult& result);

    // Borrowed; 201 while devices run.
    NLX_Status SetOperation(NLX_DeviceOperation* operation);
    // Opens each device's link and starts the operation on it. A device whose
    // start fails (traced) is not left running; it joins failed. 201 without
    // an operation.
    NLX_Status Run(const NLX_OperationDeviceSet& devices, NLX_OperationDeviceSet& failed);

    const NLX_OperationDeviceSet& Running() const { return m_running; }
    void Forget(const NLX_OperationDeviceSet& devices) { m_running.RemoveAll(devices); }
    NLX_Status Finish(const NLX_Camera* device) { return m_running.Remove(device); }

  private:
    NLX_OperationDeviceSet m_running;
    NLX_DeviceOperation* m_operation = nullptr;
};

class NLX_DeviceOperationBatcher {
  public:
    static constexpr size_t kMaxConcurrent = 5;

    virtual ~NLX_DeviceOperationBatcher() = default;
    virtual NLX_Status OnScriptStateEvent(const NLX_ModelCameraScriptStateEvent& event);
    virtual NLX_Status OnOpenEvent(const NLX_ModelCameraOpenEvent& event);
    virtual NLX_Status OnFileStateEvent(const NLX_ModelCameraFileStateEvent& event);

    // Takes the operation (null is allowed) unless devices are pending or
    // running: then 201 and the caller keeps it.
    NLX_Status SetOperation(std::unique_ptr<NLX_DeviceOperation>& operation);
    NLX_Status Start(const NLX_OperationDeviceSet& devices);
    // Starts waiting devices up to the limit, or marks the batch finished.
    NLX_Status StartNext();
    // The given devices that wait are done without running.
    NLX_Status CancelPending(const NLX_OperationDeviceSet& devices);
    NLX_Status RemoveDevices(const NLX_OperationDeviceSet& devices);
    bool IsFinished() const { return m_finished; }
    bool IsPending(const NLX_Camera* device) const { return m_pending.Contains(device); }

  private:
    template <class Event>
    NLX_Status OnEvent(const Event& event,
                       NLX_Status (NLX_OperationRunner::*handler)(const Event&,
                                                                  NLX_DeviceOperationResult&));
    void FinishDevice(NLX_Camera* device);

    bool m_finished = false;
    NLX_OperationDeviceSet m_pending;  // running ones included
    NLX_OperationDeviceSet m_completed;
    NLX_OperationRunner m_runner;
    std::unique_ptr<NLX_DeviceOperation> m_operation;
    size_t m_maxConcurrent = kMaxConcurrent;
};

class NLX_DeviceOperationManager {
  public:
    NLX_DeviceOperationManager() = default;
    NLX_DeviceOperationManager(const NLX_DeviceOperationManager&) = delete;
    NLX_DeviceOperationManager& operator=(const NLX_DeviceOperationManager&) = delete;
    // Deletes the batches without stopping what their devices do.
    virtual ~NLX_DeviceOperationManager() = default;

    virtual NLX_Status OnScriptStateEvent(const NLX_ModelCameraScriptStateEvent& event);
    virtual NLX_Status OnOpenEvent(const NLX_ModelCameraOpenEvent& event);
    virtual NLX_Status OnFileStateEvent(const NLX_ModelCameraFileStateEvent& event);

    // A batch over the request's devices (without the busy ones when it says
    // so); 0 without a batch when none is left, and the request keeps its
    // operation then.
    NLX_Status StartOperation(NLX_DeviceOperationRequest& request);
    NLX_Status CancelPending(const NLX_OperationDeviceSet& devices);
    // Before the devices leave the document.
    NLX_Status RemoveDevices(const NLX_OperationDeviceSet& devices);
    bool IsDeviceBusy(const NLX_Camera* device) const;
    // Drops busy and repeated devices, keeping the order.
    void DropBusyDevices(NLX_OperationDeviceSet& devices) const;
    bool HasBatches() const { return !m_batchers.empty(); }

  private:
    template <class Event>
    NLX_Status Dispatch(const Event& event,
                        NLX_Status (NLX_DeviceOperationBatcher::*handler)(const Event&));
    std::vector<NLX_DeviceOperationBatcher*> Snapshot() const;
    // Only outside every dispatch.
    void DeleteFinishedBatchers();

    std::vector<std::unique_ptr<NLX_DeviceOperationBatcher>> m_batchers;  // newest last
    int m_depth = 0;
};
