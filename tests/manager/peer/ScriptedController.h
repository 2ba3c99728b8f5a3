#pragma once
// A model controller for the batch engine's tests: records what starts,
// keeps one reservation per device as the real one does (reserved, then
// suspended once released, taken back by its owner kind, freed when the
// transfer finishes), refuses the devices it is told to, and may fire the
// finishing file-state event from inside OnFileTransferState.

#include <functional>
#include <map>
#include <set>
#include <vector>

#include "camera/CameraTypes.h"
#include "manager/core/DeviceOperationController.h"

namespace nlx_test {

class ScriptedController : public NLX_DeviceOperationController {
  public:
    NLX_Status InstallSoftware(NLX_Camera* device, const NLX_SoftwareInstallRequest&,
                               uint32_t& handle) override {
        return Begin(device, 8, handle);
    }
    NLX_Status ReadDeviceConfiguration(NLX_Camera* device, uint32_t& handle) override {
        return Begin(device, 5, handle);
    }
    NLX_Status SendDeviceConfiguration(NLX_Camera* device, uint32_t& handle) override {
        return Begin(device, 5, handle);
    }
    NLX_Status RunScript(NLX_Camera* device, int32_t) override {
        started.push_back(device);
        return NLX_STATUS_OK;
    }
    NLX_Status Reserve(NLX_Camera* device, int32_t ownerKind, uint32_t& handle) override {
        handle = 0;
        auto found = records.find(device);
        if (found == records.end() || !found->second.suspended || found->second.kind != ownerKind)
            return NLX_STATUS_OPERATION_FAILED;
        found->second.suspended = false;
        handle = found->second.handle;
        return NLX_STATUS_OK;
    }
    bool IsReservationValid(NLX_Camera* device, uint32_t handle) override {
        auto found = records.find(device);
        return handle != 0 && found != records.end() && found->second.handle == handle;
    }
    bool IsDeviceReserved(NLX_Camera* device, bool) override { return records.contains(device); }
    NLX_Status ReleaseReservation(NLX_Camera* device, uint32_t& handle) override {
        records[device].suspended = true;
        handle = 0;
        return NLX_STATUS_OK;
    }
    NLX_Status OnFileTransferState(NLX_Camera* device, NLX_Status status,
                                   uint32_t& handle) override {
        records.erase(device);
        handle = 0;
        finishedTransfers.push_back(device);
        if (nested)
            nested(device, status);
        return NLX_STATUS_OK;
    }
    NLX_Status OnFileTransferProgress(NLX_Camera*, NLX_Status, int32_t, uint32_t,
                                      int32_t) override {
        ++progressCalls;
        return NLX_STATUS_OK;
    }

    std::vector<NLX_Camera*> started;
    std::vector<NLX_Camera*> finishedTransfers;
    std::set<NLX_Camera*> refused;
    std::function<void(NLX_Camera*, NLX_Status)> nested;
    int progressCalls = 0;

  private:
    struct Record {
        int32_t kind = 0;
        uint32_t handle = 0;
        bool suspended = false;
    };
    NLX_Status Begin(NLX_Camera* device, int32_t kind, uint32_t& handle) {
        handle = 0;
        if (refused.contains(device) || records.contains(device))
            return NLX_STATUS_BUSY;
        handle = ++m_lastHandle;
        records[device] = Record{kind, handle, false};
        started.push_back(device);
        return NLX_STATUS_OK;
    }
    std::map<NLX_Camera*, Record> records;
    uint32_t m_lastHandle = 0;
};

}  // namespace nlx_test
