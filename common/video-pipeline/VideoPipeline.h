#pragma once
// A chain of video components run as one: the pipeline owns its members
// (source first), gives each a frame allocator and the status scene when it
// starts, starts the consumers before the source and stops the source
// first, restarts members that stopped on their own, and reports every
// member's news to its owner as its own.

#include <atomic>
#include <deque>
#include <memory>

#include "core/Lock.h"
#include "video-pipeline/VideoComponent.h"

class NLX_VideoPipeline;

// Passes each report on as the pipeline's, with the pipeline's owner.
class NLX_PipelineCallback final : public NLX_VideoStateCallback {
  public:
    explicit NLX_PipelineCallback(NLX_VideoPipeline& pipeline) : m_pipeline(pipeline) {}
    void OnConnectionChanged(void* owner, NLX_VideoComponent* component, int32_t value) override;
    void OnDecodedBytes(void* owner, NLX_VideoComponent* component, int32_t value) override;
    void OnError(void* owner, NLX_VideoComponent* component, int32_t status) override;
    void OnOtherReport(void* owner, NLX_VideoComponent* component, int32_t value) override;

  private:
    NLX_VideoPipeline& m_pipeline;
};

class NLX_VideoPipeline : public NLX_VideoComponent {
  public:
    // Neither the device nor the scene is owned; both may be null.
    NLX_VideoPipeline(void* owner, NLX_VideoDevice* device, NLX_VideoStatusScene* scene);
    ~NLX_VideoPipeline() override;

    NLX_Status Shutdown() override;
    // A run request while running restarts the members that stopped.
    NLX_Status SetState(int32_t request) override;
    NLX_Status SetFrameAllocator(NLX_VideoFrameAllocator* allocator) override;
    NLX_Status PropagateFormat(NLX_VideoComponent* excluded) override;
    NLX_Status SetStatusScene(NLX_VideoStatusScene* scene) override;
    NLX_Status OnStateChange(int32_t newState) override;
    NLX_Status OnLowPowerChanged() override;
    NLX_Status OnHardwareDecodeChanged() override;
    NLX_Status RunStep() override { return NLX_STATUS_OK; }
    // A null device after a device stops the pipeline; the allocators go
    // and are made again at the next start.
    virtual NLX_Status SetRenderDevice(NLX_VideoDevice* device, int32_t surfaceMode);

    // The pipeline owns the component from now on.
    NLX_Status AddComponent(std::unique_ptr<NLX_VideoComponent> component);
    NLX_Status Connect(NLX_VideoComponent* upstream, NLX_VideoComponent* downstream);
    // Ends a start, stop or restart under way at the next member.
    void Cancel() { m_cancel.store(true); }

    size_t GetComponentCount();
    size_t GetAllocatorCount();
    NLX_VideoDevice* GetRenderDevice();

  private:
    bool Cancelled() const { return m_cancel.load(); }
    // Sources first (or last), each member once, until a cancel.
    void SetMembersState(int32_t state, bool sourcesFirst);
    NLX_Status PrepareMembers();
    void RestartStoppedMembers();
    void DropAllocators();

    NLX_Lock m_componentLock;
    NLX_VideoDevice* m_device;
    std::deque<std::unique_ptr<NLX_VideoComponent>> m_components;
    std::deque<std::unique_ptr<NLX_VideoFrameAllocator>> m_allocators;
    int32_t m_surfaceMode = 0;
    std::atomic<bool> m_cancel{false};
    NLX_PipelineCallback m_pipelineCallback{*this};
};
