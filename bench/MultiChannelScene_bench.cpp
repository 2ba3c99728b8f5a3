// One redraw of the display program's grid: a 4 x 4 grid on a 1920 x 1080
// window and back buffer, each of the 16 channels holding a 640 x 360 surface
// frame in the format the decoder would hand over. CPU time per Render of the
// multi-channel scene, beside the floor: the device's own StretchSurface of
// the same 16 surfaces into the same 16 rectangles, with no scene. The full
// redraw (clear, render, present into the window) gives the redraws per
// second that one core sustains.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "display/video/VideoSceneMultiChannel.h"
#include "render/RenderTestWindow.h"
#include "support/UIServicesStandIn.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video-pipeline/VideoHostWindow.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kGrid = 4;

// The window, its device, 16 channels with a frame each, and the scene.
class Grid {
  public:
    Grid() : m_pictures(nullptr) {
        if (m_display.Initialize() != NLX_STATUS_OK ||
            m_display.CreateDevice(&m_window, m_device) != NLX_STATUS_OK ||
            m_device->SetRequiredBackBufferSize(kWidth, kHeight) != NLX_STATUS_OK)
            return;
        m_pictures = std::make_unique<NLX_VideoFrameAllocatorDevice>(*m_device);
        m_pictures->SetSurfaceMode(true);
        m_pictures->SetLimit(32);
        NLX_VideoFormatInfo format;
        format.SetRaw(640, 360, NLX_PF_YUV_420_PLANAR);
        if (m_pictures->TestFormat(format) != NLX_STATUS_OK)
            format.SetRaw(640, 360, NLX_PF_ARGB_8888);
        m_host.SetWindow(&m_window);
        m_host.SetDevice(m_device.get());
        m_host.SetScene(&m_scene);
        m_scene.AttachHost(&m_host.GetHost());
        m_scene.SetDevice(m_device.get());
        m_scene.SetGrid(kGrid, kGrid);
        for (int32_t i = 0; i < kGrid * kGrid; ++i) {
            m_channels.push_back(std::make_unique<NLX_VideoComponent>(nullptr));
            m_scene.AddCell(m_channels.back().get(), i % kGrid, i / kGrid, 1, 1);
            NLX_VideoFrame* frame = nullptr;
            if (m_pictures->AllocateFrame(0, format, true, frame) != NLX_STATUS_OK)
                return;
            m_scene.OnFrame(m_channels.back().get(), frame);
            m_frames.push_back(frame);
        }
        m_ready = true;
    }
    ~Grid() {
        m_scene.ReleaseDeviceResources();
        for (NLX_VideoFrame* frame : m_frames) frame->Release();
        m_pictures.reset();
    }

    bool IsReady() const { return m_ready; }
    NLX_VideoDevice& Device() { return *m_device; }
    NLX_VideoSceneMultiChannel& Scene() { return m_scene; }
    NLX_VideoHostWindow& Host() { return m_host; }
    const std::vector<NLX_VideoFrame*>& Frames() const { return m_frames; }
    void Begin() {
        m_device->BeginRender(&m_window);
        m_device->Clear(NLX_VIDEO_CLEAR_TARGET, 0xFF000000, 1);
    }
    void End() { m_device->EndRender(); }

  private:
    nlx_test::UIServicesStandIn m_ui;
    nlx_test::RenderTestWindow m_window{{0, 0, kWidth, kHeight}, kWidth, kHeight};
    NLX_VideoDisplayD3D m_display;
    std::unique_ptr<NLX_VideoDevice> m_device;
    std::unique_ptr<NLX_VideoFrameAllocatorDevice> m_pictures;
    std::vector<std::unique_ptr<NLX_VideoComponent>> m_channels;
    std::vector<NLX_VideoFrame*> m_frames;
    NLX_VideoSceneMultiChannel m_scene;
    NLX_VideoHostWindow m_host;
    bool m_ready = false;
};

bool Ready(const Grid& grid, benchmark::State& state) {
    if (!grid.IsReady())
        state.SkipWithError("no render device or frames");
    return grid.IsReady();
}

void MultiChannelRender(benchmark::State& state) {
    Grid grid;
    if (!Ready(grid, state))
        return;
    grid.Begin();
    for (auto _ : state) grid.Scene().Render({&grid.Device(), 255});
    grid.End();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MultiChannelRender)->Unit(benchmark::kMicrosecond);

void MultiChannelStretchFloor(benchmark::State& state) {
    Grid grid;
    if (!Ready(grid, state))
        return;
    // the scene lays the grid out over the window at its first render
    grid.Begin();
    grid.Scene().Render({&grid.Device(), 255});
    grid.End();
    std::vector<NLX_ViewportCell> cells;
    for (int32_t i = 0; i < kGrid * kGrid; ++i) {
        NLX_ViewportCell cell;
        grid.Scene().GetCellViewport(i % kGrid, i / kGrid, cell);
        cells.push_back(cell);
    }
    grid.Begin();
    for (auto _ : state)
        for (size_t i = 0; i < cells.size(); ++i)
            grid.Device().StretchSurface(grid.Frames()[i]->GetSurface(), cells[i].x, cells[i].y,
                                         cells[i].width, cells[i].height, 0, 0, 0, 0);
    grid.End();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MultiChannelStretchFloor)->Unit(benchmark::kMicrosecond);

// Clear, render and present, as the host thread paints.
void MultiChannelFullRedraw(benchmark::State& state) {
    Grid grid;
    if (!Ready(grid, state))
        return;
    for (auto _ : state) grid.Host().Paint();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MultiChannelFullRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
