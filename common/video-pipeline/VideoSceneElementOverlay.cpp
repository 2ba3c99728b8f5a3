/*
 * Keeps an overlay object's area and the element's area in step, and draws the object through a
 * cached texture. Layout changes are worked out in object units, written to the object and then
 * converted back for the element. Render rebuilds the texture when it is missing, belongs to
 * another device or is out of date, and then stretches it over the element's area. Init has to
 * supply the virtual size first, since without it neither area can be converted into the other.
 */
#include "video-pipeline/VideoSceneElementOverlay.h"

#include <cmath>

#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

// Halves away from zero.
int32_t Scale(int32_t value, double factor) {
    return static_cast<int32_t>(std::lround(value * factor));
}

bool operator==(const NLX_OverlayArea& a, const NLX_OverlayArea& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2;
}

// Shifted into [0, size), then clipped when still larger.
void KeepInside(int32_t& from, int32_t& to, int32_t size) {
    // The length is kept while shifting: in a size of 1000, -50..200 becomes 0..250 and 900..1100
    // becomes 800..1000.
    if (from < 0) {
        to -= from;
        from = 0;
    } else if (to > size) {
        from -= to - size;
        to = size;
    }
    // Reached with a range longer than the size: -100..1100 was shifted to 0..1200 and is now cut
    // to 0..1000.
    if (from < 0)
        from = 0;
    if (to > size)
        to = size;
}

}  // namespace

NLX_VideoSceneElementOverlay::~NLX_VideoSceneElementOverlay() = default;

// The object can ask for a redraw by itself, apart from the element's dirty flag. The update lock
// holds back both.
bool NLX_VideoSceneElementOverlay::NeedsRedraw() const {
    return NLX_VideoSceneElement::NeedsRedraw() ||
           (!m_updateLocked && m_object != nullptr && m_object->NeedsRender());
}

// Object units to virtual units. With 10000 units across and a virtual width of 20000, an x1 of
// 2500 becomes 5000. The area is left alone while the virtual size is unknown.
void NLX_VideoSceneElementOverlay::AreaFromObject() {
    if (m_object == nullptr || m_virtualSize.width == 0 || m_virtualSize.height == 0)
        return;
    const NLX_FontSize extent = m_object->GetNativeAspect();
    const NLX_OverlayArea a = m_object->GetArea();
    const double fx =
        extent.width > 0 ? static_cast<double>(m_virtualSize.width) / extent.width : 1;
    const double fy =
        extent.height > 0 ? static_cast<double>(m_virtualSize.height) / extent.height : 1;
    m_area = {Scale(a.x1, fx), Scale(a.y1, fy), Scale(a.x2, fx), Scale(a.y2, fy)};
}

// Needs an object; the callers check for one first.
void NLX_VideoSceneElementOverlay::WriteObjectArea(const NLX_OverlayArea& area) {
    m_object->SetArea(area.x1, area.y1, area.x2, area.y2);
}

void NLX_VideoSceneElementOverlay::SetArea(const NLX_VideoRect& area) {
    // The element keeps exactly the area it was given, not the one that rounding to object units
    // and back would yield. Before Init the object is not told, and Init then replaces this area
    // with the object's.
    m_area = area;
    if (m_object == nullptr || m_virtualSize.width == 0 || m_virtualSize.height == 0)
        return;
    const NLX_FontSize extent = m_object->GetNativeAspect();
    const double fx = static_cast<double>(extent.width) / m_virtualSize.width;
    const double fy = static_cast<double>(extent.height) / m_virtualSize.height;
    WriteObjectArea(
        {Scale(area.left, fx), Scale(area.top, fy), Scale(area.right, fx), Scale(area.bottom, fy)});
}

NLX_Status NLX_VideoSceneElementOverlay::UpdateLayout() {
    if (m_object == nullptr)
        return NLX_STATUS_OK;
    const NLX_OverlayArea old = m_object->GetArea();
    const NLX_FontSize extent = m_object->GetNativeAspect();
    const NLX_FontSize native = m_object->GetNativeResolution();
    NLX_FontSize natural = m_object->GetNaturalSize(std::nullopt);
    // The natural size is in native pixels and is brought to object units here, since the area
    // below is in those.
    if (native.width != 0 && native.height != 0) {
        natural.width = Scale(natural.width, static_cast<double>(extent.width) / native.width);
        natural.height = Scale(natural.height, static_cast<double>(extent.height) / native.height);
    }
    NLX_OverlayArea a = old;
    const NLX_VideoOverlayAlign align = m_object->GetAutoSizeAlign();
    // The alignment decides which part stays put while the width changes: the right edge, the
    // middle or, by default, the left edge. Centred, 1000..3000 with a natural width of 1000
    // becomes 1500..2500.
    switch (align) {
        case NLX_OVERLAY_ALIGN_RIGHT:
            a.x1 = a.x2 - natural.width;
            break;
        case NLX_OVERLAY_ALIGN_CENTER:
            a.x1 = old.x1 + (old.x2 - old.x1) / 2 - natural.width / 2;
            a.x2 = a.x1 + natural.width;
            break;
        default:
            a.x2 = a.x1 + natural.width;
            break;
    }
    // The top edge stays, so a change in height moves the bottom edge only.
    a.y2 = a.y1 + natural.height;
    KeepInside(a.x1, a.x2, extent.width);
    KeepInside(a.y1, a.y2, extent.height);
    if (!(a == old)) {
        // Read before the area is written, so that the state from before the write can be put
        // back. A box that only changed size around its anchor does not count as a modification.
        // If KeepInside had to move the anchor, the state left by the write stands.
        const bool modified = m_object->IsModified(true);
        WriteObjectArea(a);
        bool anchored = a.y1 == old.y1;
        if (align == NLX_OVERLAY_ALIGN_RIGHT)
            anchored = anchored && a.x2 == old.x2;
        else if (align == NLX_OVERLAY_ALIGN_CENTER)
            anchored = anchored && (a.x1 + a.x2) / 2 == (old.x1 + old.x2) / 2;
        else
            anchored = anchored && a.x1 == old.x1;
        if (anchored)
            m_object->SetModified(modified);
    }
    // Done even when the object's area did not change, so that the element's area matches it in
    // any case.
    AreaFromObject();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneElementOverlay::SetNativeResolution(int32_t width, int32_t height) {
    if (m_object == nullptr)
        return NLX_STATUS_OK;
    // Has to be read before the new resolution is set, because the old extent is gone afterwards.
    const NLX_FontSize oldExtent = m_object->GetNativeAspect();
    m_object->SetNativeResolution(width, height);
    const NLX_FontSize extent = m_object->GetNativeAspect();
    NLX_OverlayArea a = m_object->GetArea();
    const double fx = oldExtent.width > 0 ? static_cast<double>(extent.width) / oldExtent.width : 1;
    const double fy =
        oldExtent.height > 0 ? static_cast<double>(extent.height) / oldExtent.height : 1;
    const int32_t left = Scale(a.x1, fx), top = Scale(a.y1, fy);
    // The far edges move by the same distance as the near ones, so the size is kept until
    // UpdateLayout computes it anew. This must precede the assignments to x1 and y1. If the height
    // goes from 5625 to 7500, a y1 of 900 becomes 1200 and y2 moves by 300.
    a.x2 += left - a.x1;
    a.y2 += top - a.y1;
    a.x1 = left;
    a.y1 = top;
    WriteObjectArea(a);
    return UpdateLayout();
}

NLX_Status NLX_VideoSceneElementOverlay::Init(const NLX_AspectRatio& virtualSize,
                                              const NLX_VideoFormatInfo& format,
                                              NLX_VideoDevice* device) {
    // The base stores the virtual size that AreaFromObject divides by the object's extent, so it
    // goes first.
    NLX_VideoSceneElement::Init(virtualSize, format, device);
    AreaFromObject();
    return NLX_STATUS_OK;
}

bool NLX_VideoSceneElementOverlay::UpdateContent(const NLX_VideoOverlayParameters& parameters) {
    if (m_object == nullptr)
        return false;
    m_object->Update(parameters);
    // Reports a pending redraw, not only one caused by this call: the answer can stay true until
    // Rebuild has drawn the object.
    return m_object->NeedsRender();
}

// Needs an object, which Render has checked. The old texture is reused while device and natural
// size are the same.
NLX_Status NLX_VideoSceneElementOverlay::Rebuild(NLX_VideoDevice& device) {
    const NLX_FontSize size = m_object->GetNaturalSize(std::nullopt);
    bool fresh = false;
    if (!m_texture || m_textureDevice != &device || !(size == m_textureSize)) {
        m_texture.reset();
        // An empty object still gets a texture of 1 x 1. The size remembered below is the natural
        // one, not the raised one, so the comparison above matches next time.
        NLX_Status status = device.CreateTexture(std::max(size.width, 1), std::max(size.height, 1),
                                                 NLX_PF_ARGB_8888, false, m_texture);
        if (status != NLX_STATUS_OK) {
            NLX_LOG(NLX_LOG_ERROR, L"Overlay element - Cannot create a %dx%d texture (%d)",
                    size.width, size.height, status);
            m_texture.reset();
            return status;
        }
        m_textureDevice = &device;
        m_textureSize = size;
        fresh = true;
    }
    uint8_t* pixels = nullptr;
    NLX_VideoFormatInfo format;
    NLX_Status status = m_texture->Lock(pixels, format);
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"Overlay element - Cannot lock the texture (%d)", status);
        return status;
    }
    NLX_Image image;
    const int32_t pitch = format.GetPitch();
    status = image.Attach(format.width, format.height, NLX_PF_ARGB_8888, &pitch, &pixels);
    if (status == NLX_STATUS_OK)
        status = m_object->RenderLocked(image, std::nullopt, nullptr, fresh);
    // Unlocks before the status is looked at, so a failed drawing does not leave the texture
    // locked.
    m_texture->Unlock(pixels);
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"Overlay element - Cannot draw the object (%d)", status);
        return status;
    }
    // Cleared only after the drawing succeeded; a redraw that was pending stays pending after a
    // failure.
    m_dirty = false;
    m_object->SetNeedsRender(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneElementOverlay::Render(const NLX_SceneRenderArgs& args) {
    if (m_object == nullptr) {
        NLX_LOG(NLX_LOG_ERROR, L"Overlay element - No overlay object");
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    }
    if (args.device == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_VideoDevice& device = *args.device;
    // A locked element still gets its first texture, or one for a new device, because the lock
    // only affects NeedsRedraw.
    if (!m_texture || m_textureDevice != &device || NeedsRedraw()) {
        const NLX_Status status = Rebuild(device);
        if (status != NLX_STATUS_OK)
            return status;
    }
    // Drawn before the texture, so the object lies on top of the frame where they meet.
    if (IsSelected())
        DrawSelectionFrame(args);
    // Blending is left out only when the object reports itself opaque and the scene's alpha is
    // full; either one alone is not enough.
    const bool opaque = m_object->BuildRendering() == NLX_OVERLAY_BLEND_OPAQUE && args.alpha == 255;
    const bool factor = args.alpha != 255;
    if (!opaque) {
        device.SetAlphaBlendEnabled(true);
        device.SetSourceBlend(0);
        device.SetDestinationBlend(1);
    }
    if (factor) {
        const uint32_t a = static_cast<uint32_t>(args.alpha);
        device.SetTextureFactor(NLX_Color::FromChannels(a, a, a, a));
        device.SetTextureFactorAlpha(true);
    }
    const NLX_Status status = device.DrawTexture(m_texture.get(), static_cast<float>(m_area.left),
                                                 static_cast<float>(m_area.top),
                                                 static_cast<float>(m_area.right - m_area.left),
                                                 static_cast<float>(m_area.bottom - m_area.top));
    // The device is shared with other drawing, so the factor and blending are put back before
    // returning, also when DrawTexture failed.
    if (factor) {
        device.SetTextureFactor(NLX_Color::FromChannels(255, 255, 255, 255));
        device.SetTextureFactorAlpha(false);
    }
    if (!opaque)
        device.SetAlphaBlendEnabled(false);
    return status;
}
