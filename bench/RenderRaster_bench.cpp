// The software rasteriser alone: the scene's overlay text box, a textured
// quad of 535 x 67 pixels on a 1920 x 1080 back buffer, a texel a pixel,
// bilinear, faded by the texture factor's alpha and blended over the target;
// and the same quad in flat vertex colours without blending. Time per quad
// and per pixel.

#include <benchmark/benchmark.h>

#include <random>

#include "platform/render/RenderRaster.h"

namespace {

constexpr float kLeft = 300, kTop = 300, kWidth = 535, kHeight = 67;

NLX_RasterVertex Corner(float x, float y, float u, float v) {
    NLX_RasterVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

void Quad(benchmark::State& state, bool textured) {
    auto target =
        NLX_RenderSurface::Make(1920, 1080, NLX_RenderFormat::A8R8G8B8, NLX_RenderPool::Default);
    auto texture =
        NLX_RenderSurface::Make(static_cast<uint32_t>(kWidth), static_cast<uint32_t>(kHeight),
                                NLX_RenderFormat::A8R8G8B8, NLX_RenderPool::Default);
    std::mt19937 random(1);
    for (size_t i = 0; i < texture->Size(); ++i)
        texture->Bits()[i] = static_cast<uint8_t>(random());
    NLX_RasterPipeline pipeline;
    if (textured) {
        pipeline.texture = texture.get();
        pipeline.filter = NLX_RenderFilter::Linear;
        pipeline.alphaArg1 = NLX_RENDER_TA_TFACTOR;
        pipeline.textureFactor = 0x60606060;
        pipeline.blend = true;
        pipeline.sourceBlend = NLX_RENDER_BLEND_SRCALPHA;
        pipeline.destinationBlend = NLX_RENDER_BLEND_INVSRCALPHA;
    }
    // the corners as the device's projection leaves them, a hair off the grid
    const float l = kLeft - 0.5f, t = kTop - 0.5f, r = l + kWidth, b = t + kHeight;
    NLX_RasterVertex v[4] = {Corner(l, t, 0, 0), Corner(r, t, 1, 0), Corner(r, b, 1, 1),
                             Corner(l, b, 0, 1)};
    v[1].r = v[2].g = v[3].b = 0.5f;
    const NLX_RenderRect clip{0, 0, 1920, 1080};
    for (auto _ : state) {
        NLX_RasterTriangle(*target, clip, v[0], v[1], v[2], pipeline);
        NLX_RasterTriangle(*target, clip, v[0], v[2], v[3], pipeline);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kWidth * kHeight));
    state.counters["ns_per_pixel"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kWidth * kHeight,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void RasterOverlayQuad(benchmark::State& state) {
    Quad(state, true);
}
BENCHMARK(RasterOverlayQuad)->Unit(benchmark::kMicrosecond);

void RasterColourQuad(benchmark::State& state) {
    Quad(state, false);
}
BENCHMARK(RasterColourQuad)->Unit(benchmark::kMicrosecond);

}  // namespace
