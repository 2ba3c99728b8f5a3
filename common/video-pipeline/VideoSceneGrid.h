#pragma once
// Guide lines over the picture, in window pixels: evenly spaced lines within
// the area (border mode 0, the picture's edge is the border) or within one
// of two inner rectangles set in by margins in percent (modes 1 and 2).

#include "video-pipeline/VideoSceneElement.h"

class NLX_VideoSceneGrid : public NLX_VideoSceneElement {
  public:
    NLX_Status Init(const NLX_AspectRatio& virtualSize, const NLX_VideoFormatInfo& format,
                    NLX_VideoDevice* device) override;
    // The area follows the viewport.
    NLX_Status SetViewport(const NLX_VideoRect& viewport) override;
    NLX_Status UpdateLayout() override;
    NLX_Status Render(const NLX_SceneRenderArgs& args) override;

    // Each to 1..16; 1 draws no line in that direction.
    void SetLineCounts(int32_t vertical, int32_t horizontal);
    // Each to 0..100 percent.
    void SetMargins1(int32_t horizontal, int32_t vertical);
    void SetMargins2(int32_t horizontal, int32_t vertical);
    void SetBorderMode(int32_t mode) { m_borderMode = mode; }
    int32_t GetBorderMode() const { return m_borderMode; }
    // What the lines divide: the area in mode 0, else the mode's inner
    // rectangle.
    const NLX_VideoRect& GetBaseRect() const {
        return m_borderMode == 0 ? m_area : (m_borderMode == 2 ? m_inner2 : m_inner1);
    }

    int32_t GetVerticalLines() const { return m_verticalLines; }
    int32_t GetHorizontalLines() const { return m_horizontalLines; }
    const NLX_VideoRect& GetInner1() const { return m_inner1; }
    const NLX_VideoRect& GetInner2() const { return m_inner2; }
    void GetMargins1(int32_t& horizontal, int32_t& vertical) const {
        horizontal = m_margin1X, vertical = m_margin1Y;
    }

  private:
    void ComputeInner();

    NLX_VideoRect m_inner1;
    NLX_VideoRect m_inner2;
    int32_t m_borderMode = 1;
    int32_t m_verticalLines = 5;
    int32_t m_horizontalLines = 5;
    int32_t m_margin1X = 5, m_margin1Y = 5;
    int32_t m_margin2X = 10, m_margin2Y = 10;
};
