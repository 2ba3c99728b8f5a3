#pragma once
// The line and sprite objects of the render layer (in place of D3DX's):
// both draw in render-target pixels, clipped to the device's viewport, with
// alpha blending of their own, leaving the device's states as they were.

#include <cstdint>
#include <memory>

#include "platform/render/RenderDevice.h"

struct NLX_RenderPoint {
    float x = 0;
    float y = 0;
};

// A scaling by (scaleX, scaleY) about the point (x, y).
NLX_RenderMatrix NLX_RenderScalingAbout(float x, float y, float scaleX, float scaleY);

class NLX_RenderLine {
  public:
    // Null with the result when the hooks fail "CreateLine".
    static NLX_RenderResult Create(NLX_RenderDevice& device, std::unique_ptr<NLX_RenderLine>& line);

    void SetWidth(float width) { m_width = width; }
    float GetWidth() const { return m_width; }
    NLX_RenderResult Begin();
    // A strip of lines through the points, each a band of the width centred
    // on the segment.
    NLX_RenderResult Draw(const NLX_RenderPoint* points, uint32_t count, uint32_t argb);
    NLX_RenderResult End();

  private:
    explicit NLX_RenderLine(NLX_RenderDevice& device) : m_device(device) {}
    NLX_RenderDevice& m_device;
    float m_width = 1;
    bool m_begun = false;
};

class NLX_RenderSprite {
  public:
    // Null with the result when the hooks fail "CreateSprite".
    static NLX_RenderResult Create(NLX_RenderDevice& device,
                                   std::unique_ptr<NLX_RenderSprite>& sprite);

    // Only scalings and translations are kept (m[0][0], m[1][1], m[3][0],
    // m[3][1]).
    void SetTransform(const NLX_RenderMatrix& transform) { m_transform = transform; }
    const NLX_RenderMatrix& GetTransform() const { return m_transform; }
    NLX_RenderResult Begin(uint32_t flags);
    // The whole texture with its centre point at the position, through the
    // transform, modulated by the colour (0xAARRGGBB).
    NLX_RenderResult Draw(NLX_RenderTexture& texture, NLX_RenderPoint center,
                          NLX_RenderPoint position, uint32_t argb);
    NLX_RenderResult End();
    bool IsBegun() const { return m_begun; }
    uint32_t GetFlags() const { return m_flags; }
    NLX_RenderDevice& GetDevice() { return m_device; }

    // A point of sprite space in render-target pixels.
    NLX_RenderPoint Map(float x, float y) const;

  private:
    explicit NLX_RenderSprite(NLX_RenderDevice& device) : m_device(device) {}
    NLX_RenderDevice& m_device;
    NLX_RenderMatrix m_transform = NLX_RenderMatrix::Identity();
    uint32_t m_flags = 0;
    bool m_begun = false;
};
