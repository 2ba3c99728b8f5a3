#pragma once
// A camera callback that records the property changes and setting codes a
// camera reports, in order.

#include <utility>
#include <vector>

#include "camera/CameraCallback.h"
#include "deviceprops/VideoProcessorChangeSet.h"

namespace nlx_test {

class PropertyRecorder : public NLX_CameraCallback {
  public:
    using Event = std::pair<NLX_DevicePropertiesBase*, int32_t>;
    void OnSettingPending(NLX_Camera*, int32_t) override {}
    void OnSettingChanged(NLX_Camera*, int32_t code) override { settings.push_back(code); }
    void OnOpenState(NLX_Camera*, int32_t, NLX_Status) override {}
    void OnPropertyChanged(NLX_Camera*, NLX_DevicePropertiesBase* object, int32_t code) override {
        events.emplace_back(object, code);
    }
    void OnVideoPropertiesRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                                  const NLX_VideoProcessorChangeSetParams&) override {}
    void OnVideoSourceRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                              const NLX_VideoProcessorChangeSetParams&) override {}
    void OnVideoOutputRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                              const NLX_VideoProcessorChangeSetParams&) override {}
    void OnScriptState(NLX_Camera*, NLX_DeviceScript*, int32_t) override {}

    std::vector<int32_t> Codes() const {
        std::vector<int32_t> codes;
        for (const Event& e : events) codes.push_back(e.second);
        return codes;
    }
    std::vector<Event> events;
    std::vector<int32_t> settings;
};

}  // namespace nlx_test
