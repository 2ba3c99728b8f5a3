#pragma once
// The last component of the display program's pipeline: every channel's last
// component delivers to it, and its thread ("VideoOutputMC") hands each frame
// to the multi-channel scene at once, without pacing. The queue holds at most
// one item per input; a frame beyond that is dropped, so a slow scene drops
// frames instead of building latency. While no frame comes the thread keeps
// the scene's busy animation moving. Starting and stopping put the cells into
// their waiting state; the stopped state forgets the scene's cells.
//
// Threads: the channels deliver on theirs, the thread that changes the
// pipeline's state runs the state changes and the allocator hand-over. Lock
// order: the component's lock, then the scene's locks.

#include <atomic>
#include <cstdint>

#include "video-pipeline/VideoComponent.h"

class NLX_VideoSceneMultiChannel;

class NLX_VideoOutputMultiChannel : public NLX_VideoComponent {
  public:
    static constexpr int kQueueWaitMs = 33;

    explicit NLX_VideoOutputMultiChannel(void* owner);
    ~NLX_VideoOutputMultiChannel() override;

    // Keeps no allocator: hands it to the scene's Init with no size and no
    // format.
    NLX_Status SetFrameAllocator(NLX_VideoFrameAllocator* allocator) override;
    // Keeps nothing: every channel's frames carry their own format, and the
    // inputs' threads report theirs at once.
    NLX_Status SetInputFormat(NLX_VideoComponent* from,
                              const NLX_VideoComponentFormat& format) override;
    // The scene is the multi-channel scene (another kind gets no frames).
    NLX_Status SetStatusScene(NLX_VideoStatusScene* scene) override;
    NLX_Status OnThreadStart() override;
    // Always 0: the thread ends only on a stop request.
    NLX_Status RunStep() override;
    NLX_Status OnStateChange(int32_t newState) override;
    // Dropped without a reference when as many items as inputs are queued.
    NLX_Status QueueFrame(NLX_VideoComponent* sender, NLX_VideoFrame* frame) override;

    NLX_VideoSceneMultiChannel* GetScene();

  private:
    NLX_VideoSceneMultiChannel* m_scene = nullptr;  // under the component lock
    // The thread of the last start could not be made: nothing to wait for.
    std::atomic<bool> m_threadFailed{false};
};
