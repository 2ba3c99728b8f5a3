#pragma once
// The software rasteriser under the drawing calls: triangles in render-target
// pixels with interpolated colours and texture coordinates, the
// fixed-function texture stage that the video device uses, and the blending
// of Direct3D 9. Y grows downwards, the fill rule is top-left, and pixel
// centres lie on whole coordinates as in Direct3D 9, so that a line of width
// 1 at x = 32 lights column 32.

#include <cstdint>

#include "platform/render/RenderSurface.h"

// A vertex after the view, projection and viewport: pixels of the target;
// colour channels 0..1.
struct NLX_RasterVertex {
    float x = 0;
    float y = 0;
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;
    float u = 0;
    float v = 0;
};

// The states one draw uses. Without a texture the fragment is the vertex
// colour; with one, texture stage 0 combines them (texture coordinates are
// clamped to the edge).
struct NLX_RasterPipeline {
    const NLX_RenderSurface* texture = nullptr;
    NLX_RenderFilter filter = NLX_RenderFilter::Point;
    uint32_t colorOp = NLX_RENDER_TOP_MODULATE;
    uint32_t alphaOp = NLX_RENDER_TOP_SELECTARG1;
    uint32_t alphaArg1 = NLX_RENDER_TA_TEXTURE;
    uint32_t textureFactor = 0xFFFFFFFFu;  // 0xAARRGGBB
    bool blend = false;
    uint32_t sourceBlend = NLX_RENDER_BLEND_ONE;
    uint32_t destinationBlend = NLX_RENDER_BLEND_ZERO;
};

// Fills one triangle of a 32-bit BGRA target inside the clip rectangle.
void NLX_RasterTriangle(NLX_RenderSurface& target, const NLX_RenderRect& clip,
                        const NLX_RasterVertex& a, const NLX_RasterVertex& b,
                        const NLX_RasterVertex& c, const NLX_RasterPipeline& pipeline);

// Blends one colour (0xAARRGGBB) into a target pixel with the coverage
// (0..255) scaling its alpha; source alpha over inverse source alpha.
void NLX_RasterBlendPixel(NLX_RenderSurface& target, int32_t x, int32_t y, uint32_t argb,
                          uint32_t coverage);
