#pragma once
// How a camera reports to its owner. The camera calls these on the thread
// that caused the change; the owner posts them to its user-interface thread.

#include <cstdint>

#include "core/Status.h"

class NLX_Camera;
class NLX_DevicePropertiesBase;
class NLX_DeviceScript;
class NLX_VideoProcessorChangeSetParams;

// Open states of OnOpenState.
enum NLX_eCameraOpenState : int32_t {
    NLX_CAMERA_OPEN_FAILED = 0,
    NLX_CAMERA_OPEN_READING = 2,
    NLX_CAMERA_OPEN_BASIC_STATE_READ = 3,
    NLX_CAMERA_OPEN_REFRESH_STARTED = 4,
    NLX_CAMERA_OPEN_WALK_STOPPED = 5,
    NLX_CAMERA_OPEN_STATE_READ = 6,
};

// Callback codes raised outside the settings table.
inline constexpr int32_t NLX_CAMERA_CODE_MODEL = 0;
inline constexpr int32_t NLX_CAMERA_CODE_ZOOM = 1;
inline constexpr int32_t NLX_CAMERA_CODE_TRANSPORT = 32;
inline constexpr int32_t NLX_CAMERA_CODE_FEATURES = 96;

class NLX_CameraCallback {
  public:
    virtual ~NLX_CameraCallback() {}
    virtual void OnSettingPending(NLX_Camera* camera, int32_t code) = 0;
    virtual void OnSettingChanged(NLX_Camera* camera, int32_t code) = 0;
    virtual void OnOpenState(NLX_Camera* camera, int32_t state, NLX_Status status) = 0;
    virtual void OnPropertyChanged(NLX_Camera* camera, NLX_DevicePropertiesBase* object,
                                   int32_t code) = 0;
    // A set-video-processor action asks the owner to apply its change set
    // to a profile, source or output; the set lives only for the call (a
    // source's copy carries the password in clear).
    virtual void OnVideoPropertiesRequest(NLX_Camera* camera, NLX_DevicePropertiesBase* profile,
                                          const NLX_VideoProcessorChangeSetParams& changes) = 0;
    virtual void OnVideoSourceRequest(NLX_Camera* camera, NLX_DevicePropertiesBase* source,
                                      const NLX_VideoProcessorChangeSetParams& changes) = 0;
    virtual void OnVideoOutputRequest(NLX_Camera* camera, NLX_DevicePropertiesBase* output,
                                      const NLX_VideoProcessorChangeSetParams& changes) = 0;
    virtual void OnReserved1(NLX_Camera*) {}
    virtual void OnReserved2(NLX_Camera*) {}
    // 2 running, 1 yielding, 0 ended.
    virtual void OnScriptState(NLX_Camera* camera, NLX_DeviceScript* script, int32_t state) = 0;
};
