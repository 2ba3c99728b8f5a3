// Overlay text objects by the number a device-side answerer gives them: found
// or created in the video group's overlay group, styled by the camera model,
// and scaled between the caller's frame and the object's reference frame.

#include <algorithm>
#include <cmath>
#include <new>

#include "camera/Camera.h"
#include "camera/CameraTypes.h"
#include "camera/OverlayDisplayAssignment.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "video/VideoOverlayObject.h"

namespace {

constexpr int32_t kCodeTreeChanging = 0;
constexpr int32_t kCodeTreeChanged = 2;
constexpr int32_t kCodeOverlayObject = 88;
constexpr int32_t kCodeOverlayGroup = 90;

NLX_DevicePropertiesVideoOverlay* OverlayOf(const NLX_Camera& camera) {
    NLX_DevicePropertiesVideo* video = camera.GetVideoProperties();
    return video ? video->GetOverlay() : nullptr;
}

NLX_VideoOverlayObjectText* AsText(NLX_VideoOverlayObject* object) {
    return object && object->GetObjectType() == NLX_OVERLAY_OBJECT_TEXT
               ? static_cast<NLX_VideoOverlayObjectText*>(object)
               : nullptr;
}

int32_t Scale(int32_t value, long double ratio) {
    return static_cast<int32_t>(std::lround(static_cast<long double>(value) * ratio));
}

// Both frames must have a size: scaling from or to an empty frame would
// collapse the area to nothing.
bool CanScale(const NLX_FontSize& from, const NLX_FontSize& to) {
    return from.width != 0 && from.height != 0 && to.width != 0 && to.height != 0;
}

NLX_OverlayArea ScaleArea(const NLX_OverlayArea& area, const NLX_FontSize& from,
                          const NLX_FontSize& to) {
    const long double rx = static_cast<long double>(to.width) / from.width;
    const long double ry = static_cast<long double>(to.height) / from.height;
    return {Scale(area.x1, rx), Scale(area.y1, ry), Scale(area.x2, rx), Scale(area.y2, ry)};
}

bool SameArea(const NLX_OverlayArea& a, const NLX_OverlayArea& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Takes a deleted object out of a list; true when the list changed.
bool DropFromList(NLX_OverlayObjectIdList& list, int32_t index) {
    const auto& ids = list.GetIds();
    const bool changed = std::find(ids.begin(), ids.end(), index) != ids.end();
    if (changed)
        list.Remove(index);
    return list.ShiftDown(index) || changed;
}

// Outputs that list their objects one by one get the new object; an output
// showing all objects shows it already.
void ShowNewOverlayObject(NLX_Camera& camera, NLX_DevicePropertiesVideo& video, int32_t index) {
    for (uint32_t i = 0; i < video.GetOutputCount(); ++i) {
        NLX_DevicePropertiesVideoOutput* output = nullptr;
        if (video.GetOutput(i, output) != NLX_STATUS_OK || !output)
            continue;
        NLX_OverlayObjectIdList list = NLX_OverlayIdsFromFlags(output->GetOverlayFlags());
        if (list.IsAll())
            continue;
        const NLX_OverlayObjectIdList before = list;
        list.Add(index);
        if (list == before)
            continue;
        camera.GetPropertySetters().SetVideoOutputOverlayList(output, list);
    }
}

// Stores through 'change' unless the object existed and 'same' holds; then
// reports the change as an edit inside the tree.
template <class Same, class Change>
NLX_Status EditOverlayText(NLX_Camera& camera, int32_t deviceIndex,
                           const NLX_OverlayTextStyle* style, bool notify, Same same,
                           Change change) {
    NLX_VideoOverlayObjectText* object = nullptr;
    bool created = false;
    NLX_Status status = camera.GetOrCreateOverlayText(deviceIndex, style, object, &created);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    {
        // Found again under the lock: another thread may have removed it.
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        if (camera.FindOverlayTextObject(deviceIndex, object) != NLX_STATUS_OK || !object)
            return NLX_FAIL(NLX_STATUS_NOT_FOUND);
        if (!created && same(*object))
            return NLX_STATUS_OK;
        change(*object);
    }
    if (created || notify) {
        NLX_DeviceProperties* root = camera.GetDeviceProperties();
        camera.NotifyPropertyChanged(root, kCodeTreeChanging);
        camera.NotifyPropertyChanged(OverlayOf(camera), kCodeOverlayObject);
        camera.NotifyPropertyChanged(root, kCodeTreeChanged);
    }
    return NLX_STATUS_OK;
}

}  // namespace

NLX_Status NLX_Camera::FindOverlayTextObject(int32_t deviceIndex,
                                             NLX_VideoOverlayObjectText*& object) const {
    object = nullptr;
    NLX_DevicePropertiesVideoOverlay* overlay = OverlayOf(*this);
    if (!overlay)
        return NLX_STATUS_OK;
    object = AsText(overlay->GetObjectForDeviceIndex(deviceIndex));
    return object ? NLX_STATUS_OK : NLX_STATUS_NOT_FOUND;
}

NLX_Status NLX_Camera::GetOverlayObjectColor(int32_t deviceIndex, NLX_Color& color) const {
    NLX_VideoOverlayObjectText* object = nullptr;
    FindOverlayTextObject(deviceIndex, object);
    color = object ? object->GetForeColor() : NLX_Color::FromStandardIndex(16);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetOverlayTextEnabled(int32_t deviceIndex, uint8_t& enabled) const {
    NLX_VideoOverlayObjectText* object = nullptr;
    FindOverlayTextObject(deviceIndex, object);
    enabled = object ? object->GetEnabled() : 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetOverlayText(int32_t deviceIndex, std::wstring& text) const {
    NLX_VideoOverlayObjectText* object = nullptr;
    FindOverlayTextObject(deviceIndex, object);
    text = object ? object->GetTemplate() : std::wstring();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::HasOverlayText(int32_t deviceIndex, bool& has) const {
    NLX_VideoOverlayObjectText* object = nullptr;
    FindOverlayTextObject(deviceIndex, object);
    has = object && !object->GetTemplate().empty();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetOverlayArea(int32_t deviceIndex, const NLX_FontSize& frame,
                                      NLX_OverlayArea& area) const {
    NLX_VideoOverlayObjectText* object = nullptr;
    FindOverlayTextObject(deviceIndex, object);
    area = {};
    if (!object)
        return NLX_STATUS_OK;
    area = object->GetArea();
    const NLX_FontSize reference = object->GetNativeResolution();
    if (CanScale(reference, frame))
        area = ScaleArea(area, reference, frame);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ApplyOverlayTextStyle(const NLX_OverlayTextStyle* style,
                                             NLX_VideoOverlayObjectText& object) const {
    if (style) {
        object.SetForeColor(style->foreground);
        object.SetBackColor(style->background);
        object.SetBorderColor(style->border);
        if (style->setting1 >= 0)
            object.SetNativeResolutionForFormat(style->setting1);
        if (style->x >= 0 && style->y >= 0) {
            const NLX_OverlayArea area = object.GetStoredArea();
            object.SetArea(style->x, style->y, style->x + area.x2 - area.x1,
                           style->y + area.y2 - area.y1);
        }
        if (style->blinkOn >= 0 && style->blinkOff >= 0)
            object.SetBlinkIntervals(style->blinkOn, style->blinkOff);
        if (style->setting2 != -1) {
            object.SetFontIndex(style->setting2);
            return NLX_STATUS_OK;
        }
    }
    const int32_t model = GetCameraModel();
    switch (model) {
        case 6:
        case 10:
        case 12:
        case 22:
        case 25:
        case 30:
        case 33:
            object.SetFontIndex(0);
            break;
        case 9:
        case 28:
        case 31:
            object.SetFontIndex(4);
            break;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"Camera - Unknown model %d while creating overlay object",
                    model);
            break;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetOrCreateOverlayText(int32_t deviceIndex,
                                              const NLX_OverlayTextStyle* style,
                                              NLX_VideoOverlayObjectText*& object, bool* created) {
    object = nullptr;
    if (created)
        *created = false;
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    NLX_DevicePropertiesVideoOverlay* overlay = video ? video->GetOverlay() : nullptr;
    if (!overlay)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    int32_t added = -1;
    NLX_Status status = NLX_STATUS_OK;
    {
        NLX_ConfigurationHold hold(m_properties.get());
        if (NLX_VideoOverlayObject* found = overlay->GetObjectForDeviceIndex(deviceIndex)) {
            object = AsText(found);
            if (object)
                return NLX_STATUS_OK;
            // an image object gives its number up to the new text object
            found->SetDeviceIndex(-1);
        }
        std::unique_ptr<NLX_VideoOverlayObjectText> text(new (std::nothrow)
                                                             NLX_VideoOverlayObjectText());
        if (!text)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        text->SetDeviceIndex(deviceIndex);
        ApplyOverlayTextStyle(style, *text);
        added = static_cast<int32_t>(overlay->GetObjectCount());
        object = text.get();
        status = overlay->AddObject(std::move(text));
    }
    // The outputs' setters take the lock and report themselves.
    ShowNewOverlayObject(*this, *video, added);
    if (created)
        *created = true;
    NotifyPropertyChanged(overlay, kCodeOverlayGroup);
    return status == NLX_STATUS_OK ? NLX_STATUS_OK : NLX_FAIL(status);
}

NLX_Status NLX_Camera::SetOverlayText(int32_t deviceIndex, const NLX_OverlayTextStyle* style,
                                      const std::wstring& text, bool notify) {
    return EditOverlayText(
        *this, deviceIndex, style, notify,
        [&](NLX_VideoOverlayObjectText& o) { return o.GetTemplate() == text; },
        [&](NLX_VideoOverlayObjectText& o) { o.SetText(text); });
}

NLX_Status NLX_Camera::SetOverlayColor(int32_t deviceIndex, const NLX_OverlayTextStyle* style,
                                       const NLX_Color& color, bool notify) {
    return EditOverlayText(
        *this, deviceIndex, style, notify,
        [&](NLX_VideoOverlayObjectText& o) { return o.GetForeColor() == color; },
        [&](NLX_VideoOverlayObjectText& o) { o.SetForeColor(color); });
}

NLX_Status NLX_Camera::SetOverlayTextEnabled(int32_t deviceIndex, const NLX_OverlayTextStyle* style,
                                             uint8_t enabled, bool notify) {
    return EditOverlayText(
        *this, deviceIndex, style, notify,
        [&](NLX_VideoOverlayObjectText& o) { return o.GetEnabled() == enabled; },
        [&](NLX_VideoOverlayObjectText& o) { o.SetEnabled(enabled); });
}

NLX_Status NLX_Camera::SetOverlayArea(int32_t deviceIndex, const NLX_OverlayTextStyle* style,
                                      const NLX_FontSize& frame, NLX_OverlayArea& area,
                                      bool notify) {
    NLX_OverlayArea stored = area;
    NLX_FontSize reference;
    auto fit = [&](const NLX_VideoOverlayObjectText& o) {
        reference = o.GetNativeResolution();
        stored = CanScale(frame, reference) ? ScaleArea(area, frame, reference) : area;
        stored.x1 = std::max(stored.x1, 0);
        stored.y1 = std::max(stored.y1, 0);
        stored.x2 = std::min(stored.x2, reference.width);
        stored.y2 = std::min(stored.y2, reference.height);
    };
    NLX_Status status = EditOverlayText(
        *this, deviceIndex, style, notify,
        [&](NLX_VideoOverlayObjectText& o) {
            fit(o);
            return SameArea(o.GetArea(), stored);
        },
        [&](NLX_VideoOverlayObjectText& o) {
            fit(o);
            o.SetArea(stored.x1, stored.y1, stored.x2, stored.y2);
        });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    area = CanScale(reference, frame) ? ScaleArea(stored, reference, frame) : stored;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::RemoveOverlayObjectFromOutputs(NLX_DevicePropertiesVideo* video,
                                                      int32_t index) {
    if (!video)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (index == -1)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    for (NLX_OverlayDisplayTarget& target : NLX_OverlayDisplayTargetsOf(*video)) {
        if (!DropFromList(target.shown, index))
            continue;
        if (target.output)
            GetPropertySetters().SetVideoOutputOverlayList(target.output, target.shown);
        else
            GetPropertySetters().SetVideoSourceQuadCellOverlayList(
                target.quad, static_cast<uint32_t>(target.cell), target.shown);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::AddOverlayObjectIndex(NLX_DevicePropertiesVideo* video,
                                             const NLX_VideoOverlayObject* object, bool show) {
    if (!video)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_DevicePropertiesVideoOverlay* group = video->GetOverlay();
    const int32_t index = group != nullptr ? group->IndexOfObject(object) : -1;
    if (index < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    for (NLX_OverlayDisplayTarget& target : NLX_OverlayDisplayTargetsOf(*video)) {
        if (show && target.shown.IsAll())
            continue;
        const NLX_OverlayObjectIdList before = target.shown;
        target.shown.Add(index);
        if (target.shown == before)
            continue;
        if (target.output)
            GetPropertySetters().SetVideoOutputOverlayList(target.output, target.shown);
        else
            GetPropertySetters().SetVideoSourceQuadCellOverlayList(
                target.quad, static_cast<uint32_t>(target.cell), target.shown);
    }
    return NLX_STATUS_OK;
}
