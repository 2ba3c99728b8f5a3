#pragma once
// The last stage of live video: a thread that hands each decoded frame to
// the scene when its presentation time comes, on the framework's
// microsecond clock. The schedule follows the stream's time stamps and is
// pulled towards the real clock; far behind, the output drops frames up to
// the next key frame, and an overflowing queue is cut.

#include <array>
#include <cstdint>

#include "core/AspectRatio.h"
#include "core/Timestamp.h"
#include "video-pipeline/VideoComponent.h"

class NLX_Camera;
class NLX_DevicePropertiesVideoOverlay;
class NLX_VideoScene;

class NLX_VideoOutput : public NLX_VideoComponent {
  public:
    // The scene and the camera (whose overlay group follows the stream's
    // display shape) are not owned; either may be null.
    NLX_VideoOutput(void* owner, NLX_VideoScene* scene, NLX_Camera* camera);
    ~NLX_VideoOutput() override;

    NLX_Status SetFrameAllocator(NLX_VideoFrameAllocator* allocator) override;
    NLX_Status SetInputFormat(NLX_VideoComponent* from,
                              const NLX_VideoComponentFormat& format) override;
    NLX_Status OnThreadStart() override;
    NLX_Status RunStep() override;
    NLX_Status OnStateChange(int32_t newState) override;
    // Cuts a queue of more than ten frames down to nine first.
    NLX_Status QueueFrame(NLX_VideoComponent* sender, NLX_VideoFrame* frame) override;

    // In 1/10000 units: 10000 across.
    NLX_AspectRatio GetDisplayShape() const { return m_displayShape; }
    uint32_t GetWait() const { return m_wait; }
    bool IsSkipping() const { return m_skipping; }
    uint32_t GetPresentedCount() const { return m_presented; }

  protected:
    // The lead before a due frame; ends early on a stop request.
    virtual void SleepFor(uint64_t microseconds);

  private:
    NLX_DevicePropertiesVideoOverlay* FindOverlayGroup();
    NLX_Status InitScene(const NLX_AspectRatio& shape);
    void OnNothingQueued(NLX_Status& result);
    void AdaptWait();
    void EndSkip(NLX_VideoFrame& frame);
    void Present(NLX_VideoFrame& frame);

    NLX_VideoScene* m_scene;
    NLX_Camera* m_camera;
    NLX_AspectRatio m_displayShape{10000, 10000};
    NLX_TickTimer m_skipTimer;
    bool m_skipping = true;
    bool m_firstFrame = true;
    bool m_synchronised = false;
    uint32_t m_presented = 0;
    uint32_t m_wait = 1030;
    uint32_t m_longWaits = 0;
    int64_t m_lastFrameTime = 0;
    int64_t m_lastDelta = 33333;
    int64_t m_lastPresentClock = 0;
    int64_t m_expectedClock = 0;
    int32_t m_skipped = 0;
    std::array<uint32_t, 10> m_intervals{};
    size_t m_intervalIndex = 0;
};
