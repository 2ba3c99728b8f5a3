#include "camera/OverlayDisplayAssignment.h"

#include <algorithm>

#include "camera/Camera.h"
#include "core/Format.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "video/VideoOverlayObject.h"

namespace {

NLX_DevicePropertiesVideo* VideoOf(NLX_Camera* camera) {
    return camera ? camera->GetVideoProperties() : nullptr;
}

// Models whose outputs of one resolution draw the same overlay.
bool SharesListsByResolution(int32_t model) {
    switch (model) {
        case 6:
        case 9:
        case 10:
        case 12:
        case 22:
            return true;
        default:
            return false;
    }
}

void Change(NLX_OverlayObjectIdList& list, int32_t object, bool shown) {
    if (shown)
        list.Add(object);
    else
        list.Remove(object);
}

}  // namespace

NLX_OverlayObjectIdList NLX_OverlayIdsFromFlags(const std::vector<uint32_t>& flags) {
    NLX_OverlayObjectIdList ids;
    if (NLX_IsDefaultOverlayFlags(flags)) {
        ids.SetAll();
        return ids;
    }
    for (uint32_t flag : flags) ids.Add(static_cast<int32_t>(flag));
    return ids;
}

std::vector<uint32_t> NLX_OverlayIdsToFlags(const NLX_OverlayObjectIdList& ids) {
    std::vector<uint32_t> flags;
    for (int32_t id : ids.GetIds()) flags.push_back(static_cast<uint32_t>(id));
    return flags;
}

// ---- targets

void NLX_OverlayDisplayTarget::SetOutput(NLX_DevicePropertiesVideoOutput* to) {
    *this = NLX_OverlayDisplayTarget();
    output = to;
    if (!to)
        return;
    text = to->GetName();
    shown = NLX_OverlayIdsFromFlags(to->GetOverlayFlags());
    id = to->GetId();
}

void NLX_OverlayDisplayTarget::SetQuadCell(NLX_DevicePropertiesVideoSourceQuad* to, int32_t index) {
    *this = NLX_OverlayDisplayTarget();
    quad = to;
    cell = index;
    if (!to)
        return;
    const uint32_t columns = to->GetGrid().columns;
    const uint32_t at = static_cast<uint32_t>(index);
    text = to->GetName() + NLX_Format(L" (Row %u; Col %u)", at / columns + 1, at % columns + 1);
    std::vector<uint32_t> flags;
    to->GetCellOverlayFlags(flags, at);
    shown = NLX_OverlayIdsFromFlags(flags);
    id = to->GetId();
}

std::deque<NLX_OverlayDisplayTarget> NLX_OverlayDisplayTargetsOf(NLX_DevicePropertiesVideo& video) {
    std::deque<NLX_OverlayDisplayTarget> targets;
    for (uint32_t i = 0; i < video.GetOutputCount(); ++i) {
        NLX_DevicePropertiesVideoOutput* output = nullptr;
        if (video.GetOutput(i, output) == NLX_STATUS_OK && output)
            targets.emplace_back().SetOutput(output);
    }
    for (uint32_t i = 0; i < video.GetSourceCount(); ++i) {
        NLX_DevicePropertiesVideoSource* source = nullptr;
        if (video.GetSource(i, source) != NLX_STATUS_OK || !source ||
            source->GetSourceType() != NLX_VIDEO_SOURCE_QUAD)
            continue;
        auto* quad = static_cast<NLX_DevicePropertiesVideoSourceQuad*>(source);
        const uint32_t cells = quad->GetGrid().columns * quad->GetGrid().rows;
        for (uint32_t cell = 0; cell < cells; ++cell)
            targets.emplace_back().SetQuadCell(quad, static_cast<int32_t>(cell));
    }
    return targets;
}

// ---- the assignment

NLX_Status NLX_OverlayDisplayAssignment::Build(NLX_Camera* camera) {
    targets.clear();
    objectTexts.clear();
    NLX_DevicePropertiesVideo* video = VideoOf(camera);
    if (!video)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    targets = NLX_OverlayDisplayTargetsOf(*video);
    if (NLX_DevicePropertiesVideoOverlay* overlay = video->GetOverlay()) {
        for (uint32_t j = 0; j < overlay->GetObjectCount(); ++j) {
            NLX_VideoOverlayObject* object = overlay->GetObject(j);
            if (object && object->GetObjectType() == NLX_OVERLAY_OBJECT_TEXT)
                objectTexts.push_back(
                    NLX_Format(L"%u) ", j + 1) +
                    static_cast<NLX_VideoOverlayObjectText*>(object)->GetTemplate());
            else
                objectTexts.push_back(NLX_Format(L"%u) <No Text>", j + 1));
        }
    }
    return NLX_STATUS_OK;
}

bool NLX_OverlayDisplayAssignment::IsValid(int32_t target, int32_t object) const {
    return target >= 0 && static_cast<size_t>(target) < targets.size() &&
           (object == -1 || (object >= 0 && static_cast<size_t>(object) < objectTexts.size()));
}

NLX_Status NLX_OverlayDisplayAssignment::SetShown(int32_t target, int32_t object, bool shown) {
    if (!IsValid(target, object))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_OverlayDisplayTarget& changed = targets[static_cast<size_t>(target)];
    Change(changed.shown, object, shown);
    if (!SharesListsByResolution(cameraModel) || !changed.output)
        return NLX_STATUS_OK;
    const int32_t resolution = changed.output->GetResolution();
    for (NLX_OverlayDisplayTarget& other : targets) {
        if (&other != &changed && other.output && other.output->GetResolution() == resolution)
            Change(other.shown, object, shown);
    }
    return NLX_STATUS_OK;
}

bool NLX_OverlayDisplayAssignment::IsShown(int32_t target, int32_t object) const {
    if (!IsValid(target, object)) {
        NLX_TRACE(NLX_STATUS_INVALID_PARAMETER);
        return false;
    }
    const auto& ids = targets[static_cast<size_t>(target)].shown.GetIds();
    return std::find(ids.begin(), ids.end(), object) != ids.end();
}

NLX_Status NLX_OverlayDisplayAssignment::Apply(NLX_Camera* camera) {
    NLX_DevicePropertiesVideo* video = VideoOf(camera);
    if (!video)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    for (const NLX_OverlayDisplayTarget& target : targets) {
        if (target.output) {
            NLX_DevicePropertiesVideoOutput* output = nullptr;
            if (video->FindOutput(target.id, output) != NLX_STATUS_OK || !output)
                continue;
            camera->GetPropertySetters().SetVideoOutputOverlayList(output, target.shown);
        } else if (target.quad) {
            // The setter leaves a source that is no longer a quad alone.
            NLX_DevicePropertiesVideoSource* source = nullptr;
            if (video->FindSource(target.id, source) == NLX_STATUS_OK)
                camera->GetPropertySetters().SetVideoSourceQuadCellOverlayList(
                    source, static_cast<uint32_t>(target.cell), target.shown);
        }
    }
    return NLX_STATUS_OK;
}
