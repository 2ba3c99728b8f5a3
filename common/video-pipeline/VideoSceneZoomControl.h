#pragma once
// A vertical zoom bar at the viewport's right edge with a value marker and
// a magnifier icon above (plus) and below (minus), in window pixels. The
// selected flag is set while the marker is dragged.

#include <memory>

#include "video-pipeline/VideoSceneElement.h"

class NLX_VideoSceneZoomControl : public NLX_VideoSceneElement {
  public:
    NLX_VideoSceneZoomControl() = default;
    ~NLX_VideoSceneZoomControl() override;

    // Keeps the width and puts the right edge on the viewport's.
    NLX_Status UpdateLayout() override;
    NLX_Status Render(const NLX_SceneRenderArgs& args) override;

    void SetRange(int32_t minimum, int32_t maximum) { m_minimum = minimum, m_maximum = maximum; }
    // The top of the bar is the minimum.
    void SetValueFromPoint(const NLX_VideoPoint& point);
    void SetValue(int32_t value) { m_value = value; }
    int32_t GetValue() const { return m_value; }
    void SetPointerInside(bool inside) { m_pointerInside = inside; }
    bool IsPointerInside() const { return m_pointerInside; }

  private:
    NLX_Status MakeIcons(NLX_VideoDevice& device);
    void DropIcons();

    int32_t m_minimum = 0;
    int32_t m_maximum = 0;
    int32_t m_value = 0;
    bool m_pointerInside = false;
    std::unique_ptr<NLX_Texture> m_zoomOut;
    std::unique_ptr<NLX_Texture> m_zoomIn;
    NLX_VideoDevice* m_iconDevice = nullptr;
};
