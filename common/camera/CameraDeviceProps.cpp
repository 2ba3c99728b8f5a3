// What the camera reads of its configuration tree by index and id, the
// report of a change, and the set-video-processor action's hand-over to the
// owner. Its edits are NLX_CameraPropertySetters' (CameraPropertySetters.cpp).

#include <memory>
#include <type_traits>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraTypes.h"
#include "camera/OverlayDisplayAssignment.h"
#include "core/AspectRatio.h"
#include "core/FrameRate.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/DevicePropertiesMetadata.h"
#include "deviceprops/DevicePropertiesPtz.h"
#include "deviceprops/DevicePropertiesSecurity.h"
#include "deviceprops/DevicePropertiesTimeZones.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "deviceprops/TaskTrigger.h"

namespace {

using Output = NLX_DevicePropertiesVideoOutput;
using Profile = NLX_DevicePropertiesVideoProfile;
using Source = NLX_DevicePropertiesVideoSource;

}  // namespace

// ---- the report and the video group of every operation

void NLX_Camera::NotifyPropertyChanged(NLX_DevicePropertiesBase* object, int32_t code) {
    if (NLX_CameraCallback* callback = GetCallback())
        callback->OnPropertyChanged(this, object, code);
}

NLX_DevicePropertiesVideo* NLX_Camera::GetVideoProperties() const {
    return m_properties ? m_properties->GetVideo() : nullptr;
}

// ---- ids, counts and names

std::wstring NLX_Camera::GetVideoProfileId(uint32_t index) const {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? video->GetProfileId(index) : std::wstring();
}

std::wstring NLX_Camera::GetVideoSourceId(uint32_t index) const {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? video->GetSourceId(index) : std::wstring();
}

std::wstring NLX_Camera::GetVideoEncoderId(uint32_t index) const {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? video->GetStreamId(index) : std::wstring();
}

std::wstring NLX_Camera::GetVideoDisplayId(uint32_t index) const {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? video->GetDisplayId(index) : std::wstring();
}

std::wstring NLX_Camera::GetPtzId(uint32_t index) const {
    NLX_DevicePropertiesPtz* ptz = m_properties ? m_properties->GetPtz() : nullptr;
    return ptz != nullptr ? ptz->GetIdAt(index) : std::wstring();
}

uint32_t NLX_Camera::GetVideoProfileCount() const {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? static_cast<uint32_t>(video->GetProfileCount()) : 0;
}

uint32_t NLX_Camera::GetVideoSourceCount() const {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? static_cast<uint32_t>(video->GetSourceCount()) : 0;
}

// An empty id has a fixed text; without its group an id is its own name.

std::wstring NLX_Camera::GetMediaProfileName(const std::wstring& id) const {
    if (id.empty())
        return L"<No Media Profile Id>";
    const NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? video->GetProfileDisplayName(id) : id;
}

std::wstring NLX_Camera::GetVideoSourceName(const std::wstring& id) const {
    if (id.empty())
        return L"<No Video Source Id>";
    const NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? video->GetSourceDisplayName(id) : id;
}

std::wstring NLX_Camera::GetVideoEncoderName(const std::wstring& id) const {
    if (id.empty())
        return L"<No Video Encoder Id>";
    const NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? video->GetStreamDisplayName(id) : id;
}

std::wstring NLX_Camera::GetVideoDisplayName(const std::wstring& id) const {
    if (id.empty())
        return L"<No Video Display Id>";
    const NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? video->GetDisplayDisplayName(id) : id;
}

std::wstring NLX_Camera::GetPtzConfigName(const std::wstring& id) const {
    if (id.empty())
        return L"<No PTZ Config Id>";
    const NLX_DevicePropertiesPtz* ptz = m_properties ? m_properties->GetPtz() : nullptr;
    if (ptz == nullptr)
        return id;
    std::wstring text;
    ptz->GetDisplayNameById(text, id);
    return text;
}

std::wstring NLX_Camera::GetMetadataConfigName(const std::wstring& id) const {
    if (id.empty())
        return L"<No Metadata Config Id>";
    const NLX_DevicePropertiesMetadata* metadata =
        m_properties ? m_properties->GetMetadata() : nullptr;
    if (metadata == nullptr)
        return id;
    std::wstring text;
    metadata->GetDisplayNameById(text, id);
    return text;
}

// ---- change sets handed to the owner

void NLX_Camera::ApplyVideoProfileChanges(const std::wstring& id,
                                          const NLX_VideoProcessorChangeSetParams& changes) {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    Profile* profile = video != nullptr ? video->FindProfile(id) : nullptr;
    if (profile == nullptr) {
        NLX_TRACE(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        return;
    }
    if (NLX_CameraCallback* callback = GetCallback())
        callback->OnVideoPropertiesRequest(this, profile, changes);
}

void NLX_Camera::ApplyVideoSourceChanges(const std::wstring& id,
                                         const NLX_VideoProcessorChangeSetParams& changes) {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    Source* source = nullptr;
    const NLX_Status status =
        video != nullptr ? video->FindSource(id, source) : NLX_STATUS_UNEXPECTED_NULL_POINTER;
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return;
    }
    if (NLX_CameraCallback* callback = GetCallback())
        callback->OnVideoSourceRequest(this, source, changes);
}

void NLX_Camera::ApplyVideoOutputChanges(const std::wstring& id,
                                         const NLX_VideoProcessorChangeSetParams& changes) {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    Output* output = nullptr;
    const NLX_Status status =
        video != nullptr ? video->FindOutput(id, output) : NLX_STATUS_UNEXPECTED_NULL_POINTER;
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return;
    }
    if (NLX_CameraCallback* callback = GetCallback())
        callback->OnVideoOutputRequest(this, output, changes);
}
