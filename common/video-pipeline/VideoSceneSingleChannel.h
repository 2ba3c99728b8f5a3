#pragma once
// The scene of a video window with one channel: the picture letterboxed into
// the window, the device's overlay objects over it, an optional statistics
// line and the pipeline's status texts.
//
// Threads: the output hands frames over on its thread (the live video's lock);
// the format arrives on the decoder's (Init). Drawing and the window's calls
// hold the scene's lock, which is taken before the live video's.

#include <memory>
#include <vector>

#include "core/Timestamp.h"
#include "video-pipeline/VideoFrame.h"
#include "video-pipeline/VideoObjectLiveVideo.h"
#include "video-pipeline/VideoScene.h"
#include "video-pipeline/VideoSceneElementOverlay.h"

class NLX_Camera;

class NLX_VideoSceneSingleChannel : public NLX_VideoScene {
  public:
    NLX_VideoSceneSingleChannel() = default;
    ~NLX_VideoSceneSingleChannel() override;

    NLX_Status Init(const NLX_AspectRatio& virtualSize, const NLX_VideoFormatInfo& format,
                    NLX_VideoDevice* device) override;
    NLX_Status SetViewport(const NLX_VideoRect& viewport) override;
    NLX_Status Render(const NLX_SceneRenderArgs& args) override;
    NLX_Status AttachHost(NLX_VideoSceneWindowHost* host) override;
    // A new frame allocator for the device, in surface mode.
    NLX_Status SetDevice(NLX_VideoDevice* device) override;
    NLX_Status ReleaseDeviceResources() override;
    NLX_Status RestoreDeviceResources() override;
    // Letterboxes the virtual display into the client area.
    void OnHostResize(NLX_VideoDevice* device, int32_t width, int32_t height) override;
    NLX_Status SetVideoFrame(NLX_VideoComponent* component, NLX_VideoFrame* frame) override;
    void ShowStatistics(bool show) override;
    bool IsStatisticsShown() override;
    NLX_Status RenderVideo(const NLX_SceneRenderArgs& args) override;
    virtual NLX_Status SetCamera(NLX_Camera* camera);

    // Shows the object with the scene's size, format and edit mode; the
    // object stays the overlay group's.
    NLX_Status AddOverlayElement(NLX_VideoOverlayObject* object);
    // {-1} shows every overlay element, an empty list none.
    bool IsOverlayShown(int32_t index);
    void SetShownOverlays(const std::vector<int32_t>& indices);

    NLX_VideoPoint WindowToVirtual(const NLX_VideoPoint& point);
    NLX_VideoRect WindowToVirtualRect(const NLX_VideoRect& rect);
    NLX_VideoRect VirtualToWindowRect(const NLX_VideoRect& rect);

    // The video's size in pixels, 0 x 0 before its format is known.
    NLX_VideoSize GetVideoSize();
    const NLX_VideoRect& GetClientExtent() const { return m_clientExtent; }
    const NLX_VideoRect& GetVideoViewport() const { return m_videoViewport; }
    NLX_VideoObjectLiveVideo& GetLiveVideo() { return m_liveVideo; }
    NLX_VideoFrameAllocatorDevice* GetFrameAllocator() const { return m_allocator.get(); }
    NLX_VideoSceneDeviceOverlayText* GetStatisticsText() const { return m_statisticsText; }
    const std::vector<std::unique_ptr<NLX_VideoSceneElementOverlay>>& GetOverlayElements() const {
        return m_overlays;
    }

  protected:
    NLX_Camera* m_camera = nullptr;
    std::vector<std::unique_ptr<NLX_VideoSceneElementOverlay>> m_overlays;

  private:
    void ConfigureStatisticsText();
    void SampleFramesInUse(NLX_VideoComponent* component);
    void UpdateStatisticsLine();
    void BuildOverlayParameters(NLX_VideoOverlayParameters& parameters);

    std::unique_ptr<NLX_VideoFrameAllocatorDevice> m_allocator;
    int32_t m_clientWidth = 0;
    int32_t m_clientHeight = 0;
    NLX_VideoRect m_clientExtent;
    NLX_VideoRect m_videoViewport;
    NLX_VideoObjectLiveVideo m_liveVideo;
    bool m_statisticsShown = false;
    NLX_VideoSceneDeviceOverlayText* m_statisticsText = nullptr;
    std::vector<int32_t> m_shownOverlays;
    NLX_TickTimer m_statisticsTimer;
    static constexpr int32_t kSampleCount = 150;
    int32_t m_samples[kSampleCount] = {};
    int32_t m_sampleWrite = 0;
    int32_t m_sampleCount = 0;
    bool m_samplesChanged = false;
    float m_samplesAverage = 0;
};
