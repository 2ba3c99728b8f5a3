/*
 * Stands in for both ends of a message's life: a transport that answers without any wire, and a
 * device that notes how the message ended. A message queued on the transport gets its response
 * value and status there and is then completed; when it is a child of the device, its completion
 * is copied into a list that the test reads. The device also answers the queries messages make
 * about their camera, from fields the test sets beforehand. Completions and axis records share one
 * mutex, so that a test can look at them while messages finish on other threads.
 */
#pragma once
// A small device object for message tests: comm parameters, axis records and
// setting values in memory; it records every message that completes into it.

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "comms/CameraCommParams.h"
#include "comms/MessageDevice.h"
#include "comms/MessagePhysical.h"
#include "core/WorkerThread.h"

namespace nlx_test {

// A copy of what a message held on completion, which stays readable after the message itself is
// released.
struct Completion {
    int32_t messageId;
    NLX_Status status;
    std::vector<int32_t> values;
};

class FakeDevice : public NLX_MessageDevice {
  public:
    explicit FakeDevice(int32_t protocol = 7) : m_protocol(protocol) {}
    // Done in this destructor and not left to the base: a child that completes late calls
    // OnChildComplete, which needs the mutex and the list still alive.
    ~FakeDevice() override { CancelChildrenAndWait(); }

    // Everything wanted from the child is copied first, since it may be gone after Release().
    NLX_Status OnChildComplete(NLX_Message* child) override {
        Completion done{child->GetMessageId(), child->GetStatus(), {}};
        for (size_t i = 0; i < child->GetResponseValueCount(); ++i) {
            NLX_Variant value;
            child->GetResponseValue(i, value);
            int32_t v = -1;  // texts and bytes show as -1
            value.GetInteger(v);
            // The type decides, not the result of GetInteger. A real value of -1 therefore looks
            // the same as a text.
            done.values.push_back(
                value.GetType() == NLX_VARIANT_UINT32 || value.GetType() == NLX_VARIANT_INT32 ? v
                                                                                              : -1);
        }
        // Unlinking and releasing run without m_lock, which is not recursive. The entry is added
        // last, so a test that sees the completion counted knows the child is already removed.
        RemoveChild(child);
        child->Release();
        std::lock_guard<std::mutex> guard(m_lock);
        m_completions.push_back(done);
        return NLX_STATUS_OK;
    }
    std::vector<Completion> Completions() {
        // Returns a copy made under the lock, so the caller can walk it while further messages
        // complete.
        std::lock_guard<std::mutex> guard(m_lock);
        return m_completions;
    }
    size_t CompletionCount() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_completions.size();
    }

    NLX_CameraCommParams* GetCommParams() override { return &params; }
    int32_t GetCameraModel() const override { return model; }
    int32_t GetMessageProtocol() const override { return m_protocol; }
    bool IsFeatureSupported(int32_t feature) const override { return features.count(feature) > 0; }
    int32_t GetAxisPosition(int32_t axis) const override {
        std::lock_guard<std::mutex> guard(m_lock);
        return axis >= 0 && axis < NLX_AXIS_COUNT ? position[axis] : 0;
    }
    bool IsPtzWritePending() const override { return ptzPending; }
    // Position and target change under one lock. The last argument is ignored.
    NLX_Status SetAxisTarget(int32_t axis, int32_t pos, int32_t target, int32_t) override {
        if (axis < 0 || axis >= NLX_AXIS_COUNT)
            return NLX_STATUS_INVALID_PARAMETER;
        std::lock_guard<std::mutex> guard(m_lock);
        position[axis] = pos;
        targets[axis] = target;
        return NLX_STATUS_OK;
    }
    NLX_Status ClearAxisTarget(int32_t axis) override {
        if (axis < 0 || axis >= NLX_AXIS_COUNT)
            return NLX_STATUS_INVALID_PARAMETER;
        std::lock_guard<std::mutex> guard(m_lock);
        // -1 marks an axis without a target. The array starts out as 0, so the mark appears only
        // after a call to this method.
        targets[axis] = -1;
        return NLX_STATUS_OK;
    }
    void SetPanPosition(int32_t p, bool) override { Store(NLX_AXIS_PAN, p); }
    void SetTiltPosition(int32_t p, bool) override { Store(NLX_AXIS_TILT, p); }
    void SetZoomPosition(int32_t p, bool) override { Store(NLX_AXIS_ZOOM, p); }
    // Pan wraps around. The remainder of a negative number is negative in C++, hence the added
    // turn: -100 becomes 35900, and 36000 becomes 0.
    void ClampPanPosition(int32_t& p) const override { p = ((p % 36000) + 36000) % 36000; }
    // Tilt stops at its limits instead of wrapping: 9500 becomes 9000.
    void ClampTiltPosition(int32_t& p) const override { p = std::clamp(p, -9000, 9000); }
    int32_t GetZoomMagnificationMax() const override { return 3000; }
    int32_t GetPanRangeMax() const override { return 36000; }
    int32_t GetTiltRangeMax() const override { return 9000; }
    bool IsCameraPassThroughOn() const override { return passThrough; }
    int32_t GetCameraLinkProtocol() const override { return cameraLinkProtocol; }
    NLX_Status SetCameraPassThrough(bool on) override {
        passThrough = on;
        return NLX_STATUS_OK;
    }
    uint32_t GetPresetCount() const override { return presetCount; }
    std::wstring GetPresetName(uint32_t index) const override {
        auto it = presetNames.find(index);
        return it == presetNames.end() ? std::wstring() : it->second;
    }
    void SetPresetName(uint32_t index, const std::wstring& name) override {
        presetNames[index] = name;
    }
    int32_t GetCurrentPresetIndex() const override { return currentPreset; }
    std::wstring GetZoneText(uint32_t zone) const override {
        return L"Zone " + std::to_wstring(zone);
    }
    // For an unknown id the result is false and 'values' is left as it was.
    bool GetSettingValues(int32_t id, std::vector<NLX_Variant>& values) const override {
        auto it = settings.find(id);
        if (it == settings.end())
            return false;
        values = it->second;
        return true;
    }

    // Tests set these fields directly. The methods lock only around position and targets, so the
    // others belong in place before another thread uses the device.
    NLX_CameraCommParams params;
    int32_t model = 8;
    std::set<int32_t> features;
    int32_t position[NLX_AXIS_COUNT] = {};
    int32_t targets[NLX_AXIS_COUNT] = {};
    bool ptzPending = false;
    bool passThrough = false;
    int32_t cameraLinkProtocol = 255;
    uint32_t presetCount = 16;
    std::map<uint32_t, std::wstring> presetNames;
    int32_t currentPreset = -1;
    std::map<int32_t, std::vector<NLX_Variant>> settings;

  private:
    // Does not check the axis, so callers must pass a valid one. The target is left alone.
    void Store(int32_t axis, int32_t p) {
        std::lock_guard<std::mutex> guard(m_lock);
        position[axis] = p;
    }
    int32_t m_protocol;
    mutable std::mutex m_lock;
    std::vector<Completion> m_completions;
};

// A physical message of no protocol: its frames are whatever a test puts in.
class TestPhysical : public NLX_MessagePhysical {
  public:
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t*, uint32_t&, uint32_t& missing,
                                                  uint32_t& frameLength) override {
        // Both outputs are set even though the call is refused, so the caller never reads an
        // uninitialised length.
        missing = frameLength = 0;
        return NLX_STATUS_NOT_IMPLEMENTED;
    }
};

// A transport that answers every queued message at once with its message id
// as the one response value (or with a fixed status).
class InstantTransport : public NLX_TransportQueue {
  public:
    // The response and the status must be in place before PostCompletion, because the device
    // copies them on completion. The message is not touched afterwards, as completing may release
    // it. A message with id 42 ends with the response value 42.
    NLX_Status QueueMessage(NLX_MessagePhysical* message) override {
        ++queued;
        lastResponsesExpected = message->GetResponsesExpected();
        // With a failing answerStatus no response value is set here.
        if (answerStatus == NLX_STATUS_OK)
            message->SetResponseUInt(static_cast<uint32_t>(message->GetMessageId()));
        message->NotifyCallback(1, 100, answerStatus);
        message->SetStatus(answerStatus);
        return message->PostCompletion();
    }
    std::atomic<int> queued{0};
    std::atomic<int> lastResponsesExpected{-1};
    NLX_Status answerStatus = NLX_STATUS_OK;
};

}  // namespace nlx_test
