/*
 * Stores the codes passed to OnSettingChanged in arrival order and ignores the other
 * notifications. One mutex guards the list, so a camera may report on one thread while a test
 * reads on another. A test reads the codes through Codes or Count, and calls Clear between steps
 * so that earlier reports don't count.
 */
#pragma once
// A callback that records what a camera reports.

#include <mutex>
#include <vector>

#include "camera/CameraCallback.h"
#include "deviceprops/VideoProcessorChangeSet.h"

namespace nlx_test {

class RecordingCameraCallback : public NLX_CameraCallback {
  public:
    void OnSettingPending(NLX_Camera*, int32_t) override {}
    void OnSettingChanged(NLX_Camera*, int32_t code) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_codes.push_back(code);
    }
    void OnOpenState(NLX_Camera*, int32_t, NLX_Status) override {}
    void OnPropertyChanged(NLX_Camera*, NLX_DevicePropertiesBase*, int32_t) override {}
    void OnVideoPropertiesRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                                  const NLX_VideoProcessorChangeSetParams&) override {}
    void OnVideoSourceRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                              const NLX_VideoProcessorChangeSetParams&) override {}
    void OnVideoOutputRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                              const NLX_VideoProcessorChangeSetParams&) override {}
    void OnScriptState(NLX_Camera*, NLX_DeviceScript*, int32_t) override {}

    // Answers a copy, so the caller can walk it without the lock.
    std::vector<int32_t> Codes() const {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_codes;
    }
    // Must not take m_lock itself: Codes does, and std::mutex is not recursive.
    int Count(int32_t code) const {
        int n = 0;
        for (int32_t c : Codes()) n += c == code;
        return n;
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_codes.clear();
    }

  private:
    mutable std::mutex m_lock;
    std::vector<int32_t> m_codes;
};

}  // namespace nlx_test
