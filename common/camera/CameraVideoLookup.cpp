/*
 * Resolves a camera and an id to a video object of the camera's configuration. Each lookup first
 * gets the video group through one helper that accepts a null camera, then asks that group for the
 * object. A missing camera or group ends in null before any search is made.
 */
#include "camera/CameraVideoLookup.h"

#include "camera/Camera.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"

namespace {

NLX_DevicePropertiesVideo* VideoOf(NLX_Camera* camera) {
    return camera ? camera->GetVideoProperties() : nullptr;
}

}  // namespace

NLX_DevicePropertiesVideoOutput* NLX_FindCameraVideoOutput(const std::wstring& id,
                                                           NLX_Camera* camera) {
    NLX_DevicePropertiesVideo* video = VideoOf(camera);
    // Starts as null because the result of FindOutput is not checked: an id that fills nothing in
    // comes back as null.
    NLX_DevicePropertiesVideoOutput* output = nullptr;
    if (video)
        video->FindOutput(id, output);
    return output;
}

NLX_DevicePropertiesVideoStreaming* NLX_FindCameraVideoStream(const std::wstring& id,
                                                              NLX_Camera* camera) {
    NLX_DevicePropertiesVideo* video = VideoOf(camera);
    return video ? video->FindStream(id) : nullptr;
}

NLX_DevicePropertiesVideoProfile* NLX_FindCameraVideoProfile(const std::wstring& id,
                                                             NLX_Camera* camera) {
    NLX_DevicePropertiesVideo* video = VideoOf(camera);
    return video ? video->FindProfile(id) : nullptr;
}

NLX_DevicePropertiesVideoSource* NLX_FindCameraVideoSource(const std::wstring& id,
                                                           NLX_Camera* camera) {
    NLX_DevicePropertiesVideo* video = VideoOf(camera);
    // Null until FindSource sets it, for the same reason as in the output lookup.
    NLX_DevicePropertiesVideoSource* source = nullptr;
    if (video)
        video->FindSource(id, source);
    return source;
}
