#pragma once
// What a video window draws over and around its picture is made of scene
// elements: one interface for geometry, visibility and drawing. Areas are in
// virtual display units (texts, overlay objects) or window pixels (the
// rest); drawing multiplies window pixels by the back buffer's scale.

#include <atomic>
#include <cstdint>

#include "core/AspectRatio.h"
#include "core/Status.h"
#include "video-pipeline/VideoDevice.h"
#include "video-pipeline/VideoFormatInfo.h"

struct NLX_VideoPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// What an element draws with; an alpha below 255 blends it.
struct NLX_SceneRenderArgs {
    NLX_VideoDevice* device = nullptr;
    int32_t alpha = 255;
};

// Back-buffer pixels per window pixel: the back buffer only grows, so both
// may exceed 1. 1 when the device is missing or has no required size.
void NLX_GetBackBufferScale(NLX_VideoDevice* device, double& sx, double& sy);

class NLX_VideoSceneElement {
  public:
    NLX_VideoSceneElement() = default;
    virtual ~NLX_VideoSceneElement() = default;
    NLX_VideoSceneElement(const NLX_VideoSceneElement&) = delete;
    NLX_VideoSceneElement& operator=(const NLX_VideoSceneElement&) = delete;

    virtual bool NeedsRedraw() const { return m_dirty && !m_updateLocked; }
    virtual void SetVisible(bool visible) { m_visible = visible; }
    virtual bool IsVisible() const { return m_visible; }
    virtual void SetEditMode(bool edit) { m_editMode = edit; }
    virtual void SetArea(const NLX_VideoRect& area) { m_area = area; }
    // Recomputes what follows from the area and the viewport.
    virtual NLX_Status UpdateLayout() { return NLX_STATUS_OK; }
    virtual NLX_Status SetNativeResolution(int32_t, int32_t) { return NLX_STATUS_OK; }
    virtual NLX_Status Init(const NLX_AspectRatio& virtualSize, const NLX_VideoFormatInfo& format,
                            NLX_VideoDevice* device);
    // In window pixels.
    virtual NLX_Status SetViewport(const NLX_VideoRect& viewport);
    virtual NLX_Status Render(const NLX_SceneRenderArgs&) { return NLX_STATUS_OK; }
    // A red frame of eight triangles around the area, in virtual display units.
    virtual NLX_Status DrawSelectionFrame(const NLX_SceneRenderArgs& args);

    bool IsEditMode() const { return m_editMode; }
    void SetSelected(bool selected) {
        if (m_selected != selected)
            m_selected = selected;
    }
    bool IsSelected() const { return m_selected; }
    void SetDirty(bool dirty) { m_dirty = dirty; }
    void SetUpdateLocked(bool locked) { m_updateLocked = locked; }
    const NLX_VideoRect& GetArea() const { return m_area; }
    const NLX_VideoRect& GetViewport() const { return m_viewport; }
    const NLX_AspectRatio& GetVirtualDisplaySize() const { return m_virtualSize; }

  protected:
    NLX_VideoDevice* m_device = nullptr;
    NLX_VideoFormatInfo m_format;
    NLX_AspectRatio m_virtualSize;
    std::atomic<bool> m_visible{true};  // a component shows, the host timer hides
    bool m_editMode = false;
    bool m_selected = false;
    NLX_VideoRect m_area;
    bool m_dirty = false;
    bool m_updateLocked = false;
    NLX_VideoRect m_viewport;
};
