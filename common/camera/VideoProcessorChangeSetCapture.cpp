// A new set-video-processor action starts from the camera's current video
// configuration. The change set lives with the device properties; taking
// the values needs the camera, so it is built here.

#include "camera/Camera.h"
#include "core/Guid.h"
#include "core/Lock.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "deviceprops/VideoProcessorChangeSet.h"

namespace {

void CaptureSource(NLX_VideoProcessorChangeSetParams& changes,
                   const NLX_DevicePropertiesVideo& video, const NLX_Guid& guid) {
    NLX_DevicePropertiesVideoSource* source = nullptr;
    if (video.GetSourceCount() == 0 || video.GetSource(0, source) != NLX_STATUS_OK || !source)
        return;
    changes.sourceTargetId = source->GetId();
    source->ExportToVideoProcessorParams(changes);
    changes.partFlags &= ~NLX_VPP_PART_SOURCE;
    changes.source.fieldFlags = 0;
    if (source->GetSourceType() == NLX_VIDEO_SOURCE_NETWORK)
        NLX_ProtectCapturedSourcePassword(changes.source, guid);
}

void CaptureStream(NLX_VideoProcessorChangeSetParams& changes, NLX_DevicePropertiesVideo& video) {
    NLX_DevicePropertiesVideoStreaming* stream = video.GetStream(0);
    if (!stream)
        return;
    changes.encoderTargetId = stream->GetId();
    changes.streamTargetId = stream->GetId();
    stream->FillChangeSetParams(changes);
    changes.partFlags &= ~(NLX_VPP_PART_ENCODER | NLX_VPP_PART_STREAM);
    changes.encoder.fieldFlags = 0;
    changes.stream.fieldFlags = 0;

    NLX_DevicePropertiesVideoProfile* profile = nullptr;
    video.GetProfileForStream(*stream, profile);
    if (!profile)
        return;
    changes.profileTargetId = profile->GetId();
    profile->ExportToVideoProcessorParams(changes);
    changes.partFlags &= ~NLX_VPP_PART_PROFILE;
    changes.profile.fieldFlags = 0;
}

void CaptureDisplay(NLX_VideoProcessorChangeSetParams& changes,
                    const NLX_DevicePropertiesVideo& video) {
    const NLX_DevicePropertiesVideoDisplay* display = video.GetDisplay();
    if (!display)
        return;
    changes.displayTargetId = display->GetId();
    display->ExportToVideoProcessorParams(changes);
    changes.partFlags &= ~NLX_VPP_PART_DISPLAY;
    changes.display.fieldFlags = 0;
}

}  // namespace

void NLX_VideoProcessorChangeSetParams::CaptureFromCamera(NLX_Camera* camera) {
    NLX_DeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    NLX_DevicePropertiesVideo* video = properties ? properties->GetVideo() : nullptr;
    if (!video)
        return;
    // the camera lock is taken before the group's, never inside it
    NLX_Guid guid;
    camera->GetDeviceGuid(guid);
    NLX_LockObject hold(video->GetLock());
    CaptureSource(*this, *video, guid);
    CaptureStream(*this, *video);
    CaptureDisplay(*this, *video);
}
