#pragma once
// A scripted device for the walk tests: every message the camera creates
// for the simulation protocol is answered at once by a script (values, a
// time-out, a device error, a bad frame), or held until the test lets it go.
// It records the order of the requests and the most outstanding at once.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "camera/CameraModels.h"
#include "camera/CameraTestSupport.h"
#include "comms/MessageFactory.h"

namespace nlx_test {

struct ScriptedDevice {
    std::mutex lock;
    std::vector<int32_t> sent;
    std::map<int32_t, NLX_Status> failures;  // id -> status to complete with
    int32_t holdId = -1;
    NLX_Message* held = nullptr;
    std::atomic<int32_t> outstanding{0};
    std::atomic<int32_t> mostOutstanding{0};

    std::vector<int32_t> Sent() {
        std::lock_guard<std::mutex> hold(lock);
        return sent;
    }
    static ScriptedDevice& Instance() {
        static ScriptedDevice device;
        return device;
    }
    void Reset() {
        std::lock_guard<std::mutex> hold(lock);
        sent.clear();
        failures.clear();
        holdId = -1;
        held = nullptr;
        outstanding = 0;
        mostOutstanding = 0;
    }
};

class ScriptedMessage : public NLX_Message {
  public:
    NLX_Status Run() override {
        ScriptedDevice& device = ScriptedDevice::Instance();
        const int32_t now = ++device.outstanding;
        int32_t most = device.mostOutstanding.load();
        while (now > most && !device.mostOutstanding.compare_exchange_weak(most, now)) {
        }
        NLX_Status status = NLX_STATUS_OK;
        {
            std::lock_guard<std::mutex> hold(device.lock);
            device.sent.push_back(GetMessageId());
            auto it = device.failures.find(GetMessageId());
            if (it != device.failures.end())
                status = it->second;
            if (GetMessageId() == device.holdId) {
                device.holdId = -1;
                device.held = this;
                return NLX_STATUS_OK;
            }
        }
        return Answer(status);
    }
    NLX_Status Answer(NLX_Status status) {
        const int32_t id = GetMessageId();
        if (status != NLX_STATUS_OK) {
        } else if (id == 226 || id == 231) {
            AppendResponseString(L"");
        } else if (id == 228) {
            AppendResponseBytes(std::string("\0\0\0\0\0\0\0\x05", 8));
        } else if (id == 340) {
            AppendResponseUInt(0);
            AppendResponseString(L"");  // no part number
        } else {
            AppendResponseUInt(id == 16 ? 6u : 0u);
            AppendResponseUInt(0);
            // The interface versions carry their words and the packed version.
            for (int more = id == 339 ? 2 : (id == 341 ? 1 : 0); more > 0; --more) AppendResponseUInt(0);
        }
        SetStatus(status);
        --ScriptedDevice::Instance().outstanding;
        return NotifyParent();
    }
};

inline NLX_Status CreateScriptedMessage(int32_t, NLX_Message*& out) {
    out = new ScriptedMessage;
    return NLX_STATUS_OK;
}

// A simulation-protocol camera with a lens model.
class WalkCamera : public NLX_CameraLearn {
  public:
    WalkCamera() : NLX_CameraLearn(NLX_PROTOCOL_SIMULATION) {
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
    }
    ~WalkCamera() override { CancelChildrenAndWait(); }
};

class OpenStateCallback : public RecordingCameraCallback {
  public:
    void OnOpenState(NLX_Camera*, int32_t state, NLX_Status status) override {
        std::lock_guard<std::mutex> hold(m_stateLock);
        m_states.emplace_back(state, status);
    }
    std::vector<std::pair<int32_t, NLX_Status>> States() {
        std::lock_guard<std::mutex> hold(m_stateLock);
        return m_states;
    }
    bool Has(int32_t state) {
        for (auto& s : States())
            if (s.first == state)
                return true;
        return false;
    }

  private:
    std::mutex m_stateLock;
    std::vector<std::pair<int32_t, NLX_Status>> m_states;
};

}  // namespace nlx_test
