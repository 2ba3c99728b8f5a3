#pragma once
// A cross through the centre of the viewport, in window pixels.

#include "video-pipeline/VideoSceneElement.h"

class NLX_VideoScenePtzIndicator : public NLX_VideoSceneElement {
  public:
    NLX_VideoScenePtzIndicator();

    // The area follows the viewport.
    NLX_Status SetViewport(const NLX_VideoRect& viewport) override;
    NLX_Status UpdateLayout() override;
    NLX_Status Render(const NLX_SceneRenderArgs& args) override;

  private:
    NLX_VideoVertex m_left, m_right, m_top, m_bottom;
    double m_lineWidth = 1.0;
    NLX_Color m_color;
};
