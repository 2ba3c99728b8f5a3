/*
 * Turns each request to the pipeline into calls on its member list, in an order that start and
 * stop take from HasNoInputs. OnStateChange is the centre: for a start, PrepareMembers hands out
 * allocators and the callback, then SetMembersState walks the members. A run request on a running
 * pipeline goes to RestartStoppedMembers instead, and reports flow the other way through
 * NLX_PipelineCallback. m_componentLock guards both lists and is taken again by nested calls, so
 * it must be re-entrant. Members have to go before the allocators.
 */
#include "video-pipeline/VideoPipeline.h"

#include <vector>

#include "core/SourceFile.h"

// ---- callback

void NLX_PipelineCallback::OnConnectionChanged(void*, NLX_VideoComponent*, int32_t value) {
    // The sender's own arguments are ignored in favour of the pipeline and its owner. The callback
    // is fetched anew for each report, and without one the report is dropped. This code does not
    // take m_componentLock, which a start or stop on another thread may be holding.
    if (NLX_VideoStateCallback* callback = m_pipeline.GetCallback())
        callback->OnConnectionChanged(m_pipeline.GetOwner(), &m_pipeline, value);
}

void NLX_PipelineCallback::OnDecodedBytes(void*, NLX_VideoComponent*, int32_t value) {
    if (NLX_VideoStateCallback* callback = m_pipeline.GetCallback())
        callback->OnDecodedBytes(m_pipeline.GetOwner(), &m_pipeline, value);
}

void NLX_PipelineCallback::OnError(void*, NLX_VideoComponent*, int32_t status) {
    if (NLX_VideoStateCallback* callback = m_pipeline.GetCallback())
        callback->OnError(m_pipeline.GetOwner(), &m_pipeline, status);
}

void NLX_PipelineCallback::OnOtherReport(void*, NLX_VideoComponent*, int32_t value) {
    if (NLX_VideoStateCallback* callback = m_pipeline.GetCallback())
        callback->OnOtherReport(m_pipeline.GetOwner(), &m_pipeline, value);
}

// ---- pipeline

NLX_VideoPipeline::NLX_VideoPipeline(void* owner, NLX_VideoDevice* device,
                                     NLX_VideoStatusScene* scene)
    : NLX_VideoComponent(owner), m_device(device) {
    // The qualified call sets only the pipeline's own scene; the override would also walk the
    // members and clear the texts of a previous scene.
    NLX_VideoComponent::SetStatusScene(scene);
}

// The members' allocators go after the members, which may hold frames.
NLX_VideoPipeline::~NLX_VideoPipeline() {
    // Implicit destruction runs in reverse order of declaration and would take m_allocators first.
    // Clearing here also destroys the components while m_pipelineCallback, which they were given a
    // pointer to, still exists.
    m_components.clear();
    m_allocators.clear();
}

NLX_Status NLX_VideoPipeline::AddComponent(std::unique_ptr<NLX_VideoComponent> component) {
    NLX_LockObject hold(m_componentLock);
    // A new member gets just the scene here; its allocator and callback follow in PrepareMembers
    // at the next start.
    component->SetStatusScene(GetStatusScene());
    m_components.push_back(std::move(component));
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoPipeline::Connect(NLX_VideoComponent* upstream,
                                      NLX_VideoComponent* downstream) {
    const NLX_Status status = upstream->AddOutput(downstream);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

size_t NLX_VideoPipeline::GetComponentCount() {
    NLX_LockObject hold(m_componentLock);
    return m_components.size();
}

size_t NLX_VideoPipeline::GetAllocatorCount() {
    NLX_LockObject hold(m_componentLock);
    return m_allocators.size();
}

NLX_VideoDevice* NLX_VideoPipeline::GetRenderDevice() {
    NLX_LockObject hold(m_componentLock);
    return m_device;
}

// Takes no lock itself: the callers hold m_componentLock.
void NLX_VideoPipeline::DropAllocators() {
    m_allocators.clear();
}

NLX_Status NLX_VideoPipeline::SetRenderDevice(NLX_VideoDevice* device, int32_t surfaceMode) {
    NLX_LockObject hold(m_componentLock);
    // The stop has to come before DropAllocators, while the members' allocators still exist.
    // SetState takes the lock a second time here.
    if (m_device != nullptr && device == nullptr)
        SetState(NLX_VIDEO_REQUEST_STOP);
    m_surfaceMode = surfaceMode;
    m_device = device;
    DropAllocators();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoPipeline::Shutdown() {
    NLX_LockObject hold(m_componentLock);
    // Members are stopped in list order, and the cancel flag is not consulted.
    for (auto& component : m_components) {
        component->SetState(NLX_VIDEO_REQUEST_STOP);
        component->Shutdown();
    }
    m_components.clear();
    DropAllocators();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoPipeline::SetFrameAllocator(NLX_VideoFrameAllocator* allocator) {
    NLX_LockObject hold(m_componentLock);
    DropAllocators();
    // The list takes ownership of the raw pointer. The allocator is not handed to a member, and
    // the next PrepareMembers drops it.
    m_allocators.emplace_back(allocator);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoPipeline::PropagateFormat(NLX_VideoComponent*) {
    NLX_LockObject hold(m_componentLock);
    for (auto& component : m_components) component->PropagateFormat(this);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoPipeline::SetStatusScene(NLX_VideoStatusScene* scene) {
    NLX_LockObject hold(m_componentLock);
    NLX_VideoStatusScene* previous = GetStatusScene();
    // Members move to the new scene before the old one is cleared, since a member still using the
    // old scene could add a text after the sweep. Passing the current scene again also clears its
    // texts.
    for (auto& component : m_components) component->SetStatusScene(scene);
    if (previous != nullptr)
        previous->RemoveStatusTexts();
    return NLX_VideoComponent::SetStatusScene(scene);
}

NLX_Status NLX_VideoPipeline::OnLowPowerChanged() {
    NLX_LockObject hold(m_componentLock);
    const bool lowPower = IsLowPower();
    for (auto& component : m_components) component->SetLowPower(lowPower);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoPipeline::OnHardwareDecodeChanged() {
    NLX_LockObject hold(m_componentLock);
    const bool hardware = IsHardwareDecode();
    for (auto& component : m_components) component->SetHardwareDecode(hardware);
    return NLX_STATUS_OK;
}

void NLX_VideoPipeline::SetMembersState(int32_t state, bool sourcesFirst) {
    // Two passes over the list, each picking the members whose HasNoInputs equals the pass value.
    // With a source A and consumers B and C, sourcesFirst true gives A, B, C and false gives B, C,
    // A. After a cancel, members already reached keep their new state.
    for (bool sources : {sourcesFirst, !sourcesFirst})
        for (auto& component : m_components) {
            if (Cancelled())
                return;
            if (component->HasNoInputs() == sources)
                component->SetStateValue(state);
        }
}

// A start follows a full stop, after which no member holds a frame of its
// old allocator: the old ones go, rather than piling up with their pooled
// frames at every start.
NLX_Status NLX_VideoPipeline::PrepareMembers() {
    DropAllocators();
    for (auto& component : m_components) {
        std::unique_ptr<NLX_VideoFrameAllocator> allocator;
        NLX_Status status = component->CreateFrameAllocator(allocator);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        NLX_VideoFrameAllocator* given = allocator.get();
        // Stored before it is handed over, so the allocator stays owned even if SetFrameAllocator
        // fails. Moving the unique_ptr does not move the allocator, so the raw pointer remains
        // valid.
        m_allocators.push_back(std::move(allocator));
        given->SetSurfaceMode(m_surfaceMode != 0);
        given->SetLimit(16);
        status = component->SetFrameAllocator(given);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        component->SetCallback(&m_pipelineCallback);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoPipeline::OnStateChange(int32_t newState) {
    NLX_LockObject hold(m_componentLock);
    switch (newState) {
        case NLX_VIDEO_STATE_STOPPING:
            m_cancel.store(false);
            SetMembersState(NLX_VIDEO_STATE_STOPPING, true);
            return NLX_STATUS_OK;
        case NLX_VIDEO_STATE_STOPPED:
            // The flag is not cleared for this state, so a cancel left from the stopping pass ends
            // this one too, before its first member.
            SetMembersState(NLX_VIDEO_STATE_STOPPED, true);
            return NLX_STATUS_OK;
        case NLX_VIDEO_STATE_STARTING: {
            if (NLX_VideoStatusScene* scene = GetStatusScene())
                scene->RemoveStatusTexts();
            for (auto& component : m_components) component->SetStatusCode(NLX_STATUS_OK);
            // On failure no member has been sent the starting state yet, though the earlier ones
            // already have their new allocators.
            const NLX_Status status = PrepareMembers();
            if (status != NLX_STATUS_OK)
                return status;
            m_cancel.store(false);
            SetMembersState(NLX_VIDEO_STATE_STARTING, false);
            return NLX_STATUS_OK;
        }
        default:
            return NLX_STATUS_OK;
    }
}

void NLX_VideoPipeline::RestartStoppedMembers() {
    std::vector<NLX_VideoComponent*> members;
    for (auto& component : m_components) members.push_back(component.get());
    struct Pass {
        bool (*selects)(int32_t state);
        int32_t next;
    };
    // Each pass finishes for the whole list before the next begins, and reads the states afresh. A
    // stopped member matches the first pass and goes to stopping, then stopped, then starting; a
    // running or starting one matches none and is left alone.
    const Pass passes[] = {
        {[](int32_t s) { return s != NLX_VIDEO_STATE_STARTING && s != NLX_VIDEO_STATE_RUNNING; },
         NLX_VIDEO_STATE_STOPPING},
        {[](int32_t s) { return s == NLX_VIDEO_STATE_STOPPING; }, NLX_VIDEO_STATE_STOPPED},
        {[](int32_t s) { return s == NLX_VIDEO_STATE_STOPPED; }, NLX_VIDEO_STATE_STARTING},
    };
    for (const Pass& pass : passes)
        for (NLX_VideoComponent* member : members) {
            if (Cancelled())
                return;
            if (pass.selects(member->GetState()))
                member->SetStateValue(pass.next);
        }
}

NLX_Status NLX_VideoPipeline::SetState(int32_t request) {
    NLX_LockObject hold(m_componentLock);
    // The pipeline's own state stays running here, so the base class is bypassed and only the
    // members change.
    if (GetState() == NLX_VIDEO_STATE_RUNNING && request == NLX_VIDEO_REQUEST_RUN) {
        RestartStoppedMembers();
        return NLX_STATUS_OK;
    }
    return NLX_VideoComponent::SetState(request);
}
