#pragma once
// What the display video tests share: a render device that records its
// fills, device frames of one colour, and a multi-channel scene drawn by a
// host window into a test window of 800 x 600 units over a 1600 x 1200 back
// buffer.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/SyncTestUtil.h"
#include "display/video/VideoSceneMultiChannel.h"
#include "render/RenderTestWindow.h"
#include "support/LogCapture.h"
#include "support/SolidFrame.h"
#include "support/UIServicesStandIn.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video-pipeline/VideoFrame.h"
#include "video-pipeline/VideoHostWindow.h"

namespace nlx_test {

inline bool SameRect(const NLX_VideoRect& a, const NLX_VideoRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

inline NLX_ScreenInfo Screen(int32_t width, int32_t height) {
    NLX_ScreenInfo s;
    s.name = L"DP-1";
    s.width = width;
    s.height = height;
    s.workArea = s.Rect();
    s.primary = true;
    return s;
}

// The kernel names of the process's threads.
inline std::set<std::string> ThreadNames() {
    std::set<std::string> names;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name))
            names.insert(name);
    }
    return names;
}

struct RecordedFill {
    NLX_Color color;
    NLX_VideoRect rect;
};

class RecordingDevice : public NLX_VideoDeviceD3D {
  public:
    NLX_Status ColorFillRenderTarget(NLX_Color color, const NLX_VideoRect* rect) override {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_fills.push_back({color, rect != nullptr ? *rect : NLX_VideoRect{}});
        }
        return NLX_VideoDeviceD3D::ColorFillRenderTarget(color, rect);
    }
    NLX_Status SetOrthographicView(float left, float top, float width, float height) override {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_projections.push_back({static_cast<int32_t>(width), static_cast<int32_t>(height)});
        }
        return NLX_VideoDeviceD3D::SetOrthographicView(left, top, width, height);
    }
    std::vector<NLX_VideoSize> Projections() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_projections;
    }
    std::vector<RecordedFill> Fills() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_fills;
    }
    void ClearFills() {
        std::lock_guard<std::mutex> guard(m_lock);
        m_fills.clear();
    }

  private:
    std::mutex m_lock;
    std::vector<RecordedFill> m_fills;
    std::vector<NLX_VideoSize> m_projections;
};

// Frames of the device (surfaces, or textures), each filled with one colour.
class SolidFrames {
  public:
    explicit SolidFrames(NLX_VideoDevice& device, int32_t width = 64, int32_t height = 36,
                         bool surfaces = true)
        : m_allocator(device) {
        m_allocator.SetSurfaceMode(surfaces);
        m_allocator.SetLimit(64);
        m_format.SetRaw(width, height, NLX_PF_ARGB_8888);
    }
    // 0xRRGGBB; the caller holds the one reference.
    NLX_VideoFrame* Make(uint32_t rgb) {
        NLX_VideoFrame* frame = nullptr;
        EXPECT_EQ(m_allocator.AllocateFrame(0, m_format, true, frame), 0);
        if (frame == nullptr)
            return nullptr;
        EXPECT_EQ(FillSolid(*frame, rgb), 0);
        return frame;
    }
    NLX_VideoFrameAllocatorDevice& Allocator() { return m_allocator; }

  private:
    NLX_VideoFrameAllocatorDevice m_allocator;
    NLX_VideoFormatInfo m_format;
};

class GridTest : public LogTest {
  protected:
    GridTest() { ui.SetScreens({Screen(1600, 1200)}); }
    void SetUp() override {
        NLX_RenderTestHooks::Clear();
        ASSERT_EQ(display.Initialize(), 0);
        ASSERT_EQ(device.Create(&window, display), 0);
        ASSERT_EQ(device.GetBackBufferSize(), (NLX_VideoSize{1600, 1200}));
        ASSERT_EQ(device.SetRequiredBackBufferSize(800, 600), 0);
        host.SetWindow(&window);
        host.SetDevice(&device);
        host.SetScene(&scene);
        scene.AttachHost(&host.GetHost());
        scene.SetDevice(&device);
    }
    void TearDown() override {
        scene.ReleaseDeviceResources();
        NLX_RenderTestHooks::Clear();
    }
    // One frame of the channel, held by the scene alone.
    void Deliver(NLX_VideoComponent& channel, uint32_t rgb) {
        NLX_VideoFrame* frame = frames.Make(rgb);
        ASSERT_NE(frame, nullptr);
        scene.OnFrame(&channel, frame);
        frame->Release();
    }
    // Clear, render, present: the picture lands in the window.
    void Paint() { host.Paint(); }
    uint32_t Rgb(int32_t x, int32_t y) { return window.PixelAt(x, y) & 0xFFFFFF; }

    UIServicesStandIn ui;
    RenderTestWindow window{{0, 0, 800, 600}, 800, 600};
    NLX_VideoDisplayD3D display;
    RecordingDevice device;
    SolidFrames frames{device};
    NLX_VideoSceneMultiChannel scene;
    NLX_VideoHostWindow host;
};

}  // namespace nlx_test
