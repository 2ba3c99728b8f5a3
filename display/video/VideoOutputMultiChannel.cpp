#include "display/video/VideoOutputMultiChannel.h"

#include "core/Log.h"
#include "core/SourceFile.h"
#include "display/video/VideoSceneMultiChannel.h"

NLX_VideoOutputMultiChannel::NLX_VideoOutputMultiChannel(void* owner) : NLX_VideoComponent(owner) {
    // The clock's waits need no timer period: the figures are its own.
    NLX_LOG(NLX_LOG_INFO, L"VideoOutputMC - Time period: %d - %d;  Frequency: %I64d", 1, 1000000,
            static_cast<int64_t>(1000000));
}

NLX_VideoOutputMultiChannel::~NLX_VideoOutputMultiChannel() {
    // The thread calls into this class: it ends before the members go.
    RequestThreadStop();
    JoinThread();
}

NLX_VideoSceneMultiChannel* NLX_VideoOutputMultiChannel::GetScene() {
    NLX_LockObject hold(GetLock());
    return m_scene;
}

NLX_Status NLX_VideoOutputMultiChannel::SetStatusScene(NLX_VideoStatusScene* scene) {
    NLX_Status status = NLX_VideoComponent::SetStatusScene(scene);
    NLX_LockObject hold(GetLock());
    m_scene = dynamic_cast<NLX_VideoSceneMultiChannel*>(scene);
    return status;
}

NLX_Status NLX_VideoOutputMultiChannel::SetFrameAllocator(NLX_VideoFrameAllocator* allocator) {
    const NLX_VideoFormatInfo unset;  // no size, no pixel format, no sample type
    if (NLX_VideoSceneMultiChannel* scene = GetScene())
        scene->Init(NLX_AspectRatio{0, 0}, unset, allocator);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoOutputMultiChannel::SetInputFormat(NLX_VideoComponent*,
                                                       const NLX_VideoComponentFormat&) {
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoOutputMultiChannel::OnThreadStart() {
    NLX_Status status = NLX_VideoComponent::OnThreadStart();
    if (GetState() == NLX_VIDEO_STATE_STARTING)
        SetStateValue(NLX_VIDEO_STATE_RUNNING);
    return status;
}

NLX_Status NLX_VideoOutputMultiChannel::QueueFrame(NLX_VideoComponent* sender,
                                                   NLX_VideoFrame* frame) {
    // Two locked steps: under contention the queue may briefly hold more.
    if (GetQueuedCount() >= GetInputs().size())
        return NLX_STATUS_OK;
    return NLX_VideoComponent::QueueFrame(sender, frame);
}

NLX_Status NLX_VideoOutputMultiChannel::RunStep() {
    NLX_VideoComponent* sender = nullptr;
    NLX_VideoFrame* frame = nullptr;
    if (TakeQueued(kQueueWaitMs, sender, frame) != NLX_STATUS_OK) {
        NLX_LockObject hold(GetLock());
        if (m_scene != nullptr)
            m_scene->AnimateWaitingCells();
        return NLX_STATUS_OK;
    }
    if (frame == nullptr)
        return NLX_STATUS_OK;  // a stop request's wake-up
    if (NLX_VideoSceneMultiChannel* scene = GetScene())
        scene->OnFrame(sender, frame);
    frame->Release();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoOutputMultiChannel::OnStateChange(int32_t newState) {
    switch (newState) {
        case NLX_VIDEO_STATE_STOPPING:
            RequestThreadStop();
            break;
        case NLX_VIDEO_STATE_STOPPED:
            RequestThreadStop();
            JoinThread();
            break;
        case NLX_VIDEO_STATE_STARTING:
            // A failure is not the output's to report: it goes on without frames.
            m_threadFailed = StartThread(L"VideoOutputMC") != NLX_STATUS_OK;
            break;
        case NLX_VIDEO_STATE_RUNNING:
            if (!m_threadFailed)
                WaitThreadStarted();
            break;
        default:
            break;
    }
    NLX_LockObject hold(GetLock());
    if (newState == NLX_VIDEO_STATE_STOPPING || newState == NLX_VIDEO_STATE_STARTING) {
        if (m_scene != nullptr)
            m_scene->SetWaiting(true);
    } else if (newState == NLX_VIDEO_STATE_STOPPED) {
        if (m_scene != nullptr) {
            m_scene->SetWaiting(false);
            m_scene->ResetChannels();
        }
        DrainQueue();
    }
    return NLX_STATUS_OK;
}
