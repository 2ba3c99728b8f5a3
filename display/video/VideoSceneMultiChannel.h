#pragma once
// The display program's scene: one window shows a grid of cells, each with
// the newest frame of the channel (the component that delivers its frames)
// registered for it, a busy animation while its channel starts or stops, a
// status icon when its channel reports an error and has no picture, thin
// separators between cells and a thicker outline around the selected one.
//
// Layout is in display units (the window's client size); fills and surface
// stretches are scaled to back-buffer pixels, texture draws go through the
// projection unscaled.
//
// Threads: the output's thread hands frames over and drives the waiting
// state, the host thread renders, the user-interface thread sets the grid,
// the cells and the selection. Locks: the scene's own (grid, cells,
// channels, selection, animation, surfaces), then the base scene's (the
// host); never the other way.

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "core/Color.h"
#include "core/Lock.h"
#include "display/video/MultiViewport.h"
#include "video-pipeline/VideoFrame.h"
#include "video-pipeline/VideoScene.h"

class NLX_VideoSceneMultiChannel : public NLX_VideoScene {
  public:
    static constexpr uint32_t kAnimationStepMs = 100;
    static constexpr int32_t kAnimationFrames = 12;
    static constexpr int32_t kStatusIconSize = 16;
    static constexpr int32_t kStatusIconInset = 4;

    NLX_VideoSceneMultiChannel();
    // Releases the held frames and surfaces: the device outlives the scene,
    // or ReleaseDeviceResources came first.
    ~NLX_VideoSceneMultiChannel() override;

    // Grid, from the user-interface thread. SetGrid forgets every cell and
    // channel (the selection stays); in AddCell the first entry of a
    // position or a channel wins, and a span outside the grid is not set.
    NLX_Status SetGrid(int32_t columns, int32_t rows);
    NLX_Status AddCell(NLX_VideoComponent* channel, int32_t column, int32_t row,
                       int32_t spanColumns, int32_t spanRows);
    // (-1, -1) and false when no cell holds the point (display units).
    bool GetCellAt(int32_t x, int32_t y, int32_t& column, int32_t& row);
    // 200 when no cell covers the position.
    NLX_Status GetCellViewport(int32_t column, int32_t row, NLX_ViewportCell& cell);
    void SetSelectedCell(int32_t column, int32_t row);
    void GetSelectedCell(int32_t& column, int32_t& row);
    void ClearSelection();

    // Channels, from the output's thread. The scene keeps one reference on
    // the newest frame of each registered channel, and only while it has a
    // device.
    virtual NLX_Status OnFrame(NLX_VideoComponent* channel, NLX_VideoFrame* frame);
    NLX_Status SetVideoFrame(NLX_VideoComponent* channel, NLX_VideoFrame* frame) override {
        return OnFrame(channel, frame);
    }
    void SetWaiting(bool waiting);
    // A repaint while a channel waits, at most one per animation step.
    void AnimateWaitingCells();
    // Forgets every frame, channel and cell, and the two surfaces; the grid,
    // spans and selection stay.
    virtual NLX_Status ResetChannels();
    // The frame allocator of the channels' frames: the scene draws the
    // frames it is handed and makes none, so only the size and format reach
    // the base.
    NLX_Status Init(const NLX_AspectRatio& size, const NLX_VideoFormatInfo& format,
                    NLX_VideoFrameAllocator* allocator);
    using NLX_VideoScene::Init;

    // Device and host, from the host thread.
    NLX_Status SetDevice(NLX_VideoDevice* device) override;
    // ResetChannels, then the base's.
    NLX_Status ReleaseDeviceResources() override;
    // The next Render sets the projection again.
    void OnHostResize(NLX_VideoDevice* device, int32_t width, int32_t height) override;
    NLX_Status Render(const NLX_SceneRenderArgs& args) override;

    // What a test or the view reads.
    int32_t GetAnimationIndex();
    bool IsChannelWaiting(NLX_VideoComponent* channel);
    NLX_VideoFrame* GetChannelFrame(NLX_VideoComponent* channel);
    size_t GetCellCount();
    size_t GetChannelCount();
    NLX_MultiViewport& GetViewport() { return m_viewport; }
    NLX_Lock& GetOwnLock() { return m_ownLock; }

  protected:
    // The rectangle in display units scaled to back-buffer pixels.
    struct Scale {
        double x = 1;
        double y = 1;
        NLX_VideoRect Of(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    };

    virtual NLX_Status DrawCell(NLX_VideoDevice* device, const Scale& scale,
                                const NLX_VideoSize& display, const NLX_ViewportCell& cell);
    // Strips on the inner edges only: the display's own border stays bare.
    virtual NLX_Status DrawCellBorder(NLX_VideoDevice* device, const Scale& scale,
                                      const NLX_VideoSize& display, NLX_Color color, int32_t width,
                                      const NLX_ViewportCell& cell);

  private:
    struct Channel {
        NLX_VideoFrame* frame = nullptr;
        bool waiting = false;
    };
    using Position = std::pair<int32_t, int32_t>;  // column, row

    void ReleaseFrames();
    void ReleaseSurfaces();
    bool AnyWaiting() const;
    bool DrawPicture(NLX_VideoDevice* device, const Scale& scale, NLX_VideoFrame& frame,
                     const NLX_ViewportCell& cell);
    void DrawStatusIcon(NLX_VideoDevice* device, const Scale& scale, const NLX_ViewportCell& cell);
    void DrawAnimation(NLX_VideoDevice* device, const Scale& scale, const NLX_ViewportCell& cell);
    void StretchAt(NLX_VideoDevice* device, const Scale& scale, NLX_Surface& surface, int32_t x,
                   int32_t y);
    void AdvanceAnimation();
    NLX_VideoSize DisplaySize();

    NLX_Lock m_ownLock;
    NLX_MultiViewport m_viewport;
    std::map<Position, NLX_VideoComponent*> m_cells;
    std::map<NLX_VideoComponent*, Channel> m_channels;
    std::atomic<bool> m_resetProjection{true};
    NLX_Color m_separatorColor{0xFF404040};
    NLX_Color m_selectionColor{0xFFFF8040};
    Position m_selected{-1, -1};
    int32_t m_animationIndex = 0;
    std::atomic<uint32_t> m_lastAnimationTick;
    std::unique_ptr<NLX_Surface> m_animationSurface;
    std::unique_ptr<NLX_Surface> m_statusSurface;
};
