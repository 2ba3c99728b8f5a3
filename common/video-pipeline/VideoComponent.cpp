#include "video-pipeline/VideoComponent.h"

#include <algorithm>
#include <new>

#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

std::atomic<uint32_t> g_nextComponentId{1};

struct Candidate {
    NLX_PixelFormat format;
    const wchar_t* name;
};

const Candidate kSoftwareOrder[6] = {
    {NLX_PF_YUV_420_PLANAR, L"YUV420P"}, {NLX_PF_NV12, L"NV12"},
    {NLX_PF_ARGB_8888, L"ARGB 8888"},    {NLX_PF_ABGR_8888, L"ABGR 8888"},
    {NLX_PF_BGR_888, L"BGR 888"},        {NLX_PF_RGB_565, L"RGB 565"},
};

const Candidate kHardwareOrder[6] = {
    {NLX_PF_NV12, L"NV12"},           {NLX_PF_YUV_420_PLANAR, L"YUV420P"},
    {NLX_PF_ARGB_8888, L"ARGB 8888"}, {NLX_PF_ABGR_8888, L"ABGR 8888"},
    {NLX_PF_BGR_888, L"BGR 888"},     {NLX_PF_RGB_565, L"RGB 565"},
};

// How long StartThread waits for the thread it replaces.
constexpr int kReplaceWaitMs = 30000;

bool IsRequest(int32_t request) {
    return request == NLX_VIDEO_REQUEST_STOP || request == NLX_VIDEO_REQUEST_RUN ||
           request == NLX_VIDEO_REQUEST_PAUSE;
}

}  // namespace

// ---- thread

NLX_ThreadVideoComponent::~NLX_ThreadVideoComponent() {
    Stop();
}

NLX_Status NLX_ThreadVideoComponent::Run() {
    NLX_Status status = m_component.OnThreadStart();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    Heartbeat();
    if (IsShutdownRequested())
        return NLX_STATUS_OK;
    do {
        status = m_component.RunStep();
        if (status == NLX_STATUS_SHUTTING_DOWN)
            return NLX_STATUS_OK;
        Heartbeat();
    } while (!IsShutdownRequested());
    return status == NLX_STATUS_TIME_OUT ? NLX_STATUS_OK : status;
}

// ---- component

NLX_VideoComponent::NLX_VideoComponent(void* owner)
    : m_owner(owner), m_id(g_nextComponentId.fetch_add(1)) {}

NLX_VideoComponent::~NLX_VideoComponent() {
    // The owner stops the component first; this only makes sure that no
    // thread is left using it.
    RequestThreadStop();
    JoinThread();
    m_statusElement = nullptr;
    DrainQueue();
    m_inputs.clear();
    m_outputs.clear();
}

NLX_ThreadVideoComponent* NLX_VideoComponent::Thread() {
    NLX_LockObject hold(m_lock);
    return m_thread.get();
}

NLX_Status NLX_VideoComponent::Shutdown() {
    DrainQueue();
    m_inputs.clear();
    m_outputs.clear();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::SetState(int32_t request) {
    if (!IsRequest(request))
        return NLX_STATUS_OK;
    const int32_t before = GetState();
    NLX_Status status = BeginStateChange(request);
    // A change that did not begin (refused, or already under way) ends here:
    // a refused start must not be entered as running.
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (GetState() == before)
        return NLX_STATUS_OK;
    EndStateChange(request);
    return status;
}

NLX_Status NLX_VideoComponent::BeginStateChange(int32_t request) {
    int32_t next;
    {
        NLX_LockObject hold(m_lock);
        switch (request) {
            case NLX_VIDEO_REQUEST_STOP:
                if (m_state == NLX_VIDEO_STATE_STOPPED || m_state == NLX_VIDEO_STATE_STOPPING)
                    return NLX_STATUS_OK;
                next = NLX_VIDEO_STATE_STOPPING;
                break;
            case NLX_VIDEO_REQUEST_RUN:
                if (m_state == NLX_VIDEO_STATE_RUNNING || m_state == NLX_VIDEO_STATE_STARTING)
                    return NLX_STATUS_OK;
                next = NLX_VIDEO_STATE_STARTING;
                break;
            case NLX_VIDEO_REQUEST_PAUSE:
                if (m_state == NLX_VIDEO_STATE_PAUSED || m_state == NLX_VIDEO_STATE_PAUSING)
                    return NLX_STATUS_OK;
                next = NLX_VIDEO_STATE_PAUSING;
                break;
            default:
                return NLX_STATUS_OK;
        }
    }
    return SetStateValue(next);
}

NLX_Status NLX_VideoComponent::EndStateChange(int32_t request) {
    const int32_t final = request == NLX_VIDEO_REQUEST_RUN     ? NLX_VIDEO_STATE_RUNNING
                          : request == NLX_VIDEO_REQUEST_PAUSE ? NLX_VIDEO_STATE_PAUSED
                                                               : NLX_VIDEO_STATE_STOPPED;
    return SetStateValue(final);
}

NLX_Status NLX_VideoComponent::SetStateValue(int32_t newState) {
    // Outside the lock, so that a subclass's hook may take it.
    NLX_Status status = OnStateChange(newState);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_LockObject hold(m_lock);
    m_state = newState;
    return NLX_STATUS_OK;
}

void NLX_VideoComponent::SetStateDirect(int32_t state) {
    NLX_LockObject hold(m_lock);
    m_state = state;
}

void NLX_VideoComponent::StoreHardwareDecode(bool hardwareDecode) {
    NLX_LockObject hold(m_lock);
    m_hardwareDecode = hardwareDecode;
}

void NLX_VideoComponent::ForgetStatusElement() {
    NLX_LockObject hold(m_lock);
    m_statusElement = nullptr;
}

NLX_Status NLX_VideoComponent::RequeueFront(NLX_VideoComponent* sender, NLX_VideoFrame* frame) {
    QueuedFrame* pair = new (std::nothrow) QueuedFrame{sender, frame};
    if (pair == nullptr) {
        if (frame != nullptr)
            frame->Release();
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    m_queue.PushFront(pair);
    return NLX_STATUS_OK;
}

int32_t NLX_VideoComponent::GetState() {
    NLX_LockObject hold(m_lock);
    return m_state;
}

NLX_Status NLX_VideoComponent::OnStateChange(int32_t) {
    return NLX_STATUS_OK;
}
NLX_Status NLX_VideoComponent::OnLowPowerChanged() {
    return NLX_STATUS_OK;
}
NLX_Status NLX_VideoComponent::OnHardwareDecodeChanged() {
    return NLX_STATUS_OK;
}
NLX_Status NLX_VideoComponent::RunStep() {
    return NLX_STATUS_OK;
}
bool NLX_VideoComponent::HasNoInputs() {
    return m_inputs.empty();
}

NLX_Status NLX_VideoComponent::OnThreadStart() {
    if (NLX_ThreadVideoComponent* thread = Thread())
        thread->SignalStarted();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::CreateFrameAllocator(
    std::unique_ptr<NLX_VideoFrameAllocator>& allocator) {
    allocator.reset(new (std::nothrow) NLX_VideoFrameAllocatorMemory());
    if (!allocator)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::SetFrameAllocator(NLX_VideoFrameAllocator* allocator) {
    m_allocator = allocator;
    for (NLX_VideoComponent* output : m_outputs) {
        output->m_inputFormat = m_inputFormat;
        NLX_Status status = output->SetFrameAllocator(allocator);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::PropagateFormat(NLX_VideoComponent* excluded) {
    for (NLX_VideoComponent* output : m_outputs) {
        if (output == excluded)
            continue;
        NLX_Status status = output->SetInputFormat(this, m_outputFormat);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::SetInputFormat(NLX_VideoComponent*,
                                              const NLX_VideoComponentFormat& format) {
    m_inputFormat = format;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::NegotiateFormat() {
    if (m_allocator == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const Candidate* order = IsHardwareDecode() ? kHardwareOrder : kSoftwareOrder;
    for (int i = 0; i < 6; ++i) {
        NLX_VideoFormatInfo info;
        info.pixelFormat = order[i].format;
        if (m_allocator->TestFormat(info) != NLX_STATUS_OK) {
            NLX_LOG(NLX_LOG_DEV, L"VideoSource - Device rejected format '%S'", order[i].name);
            continue;
        }
        if (m_outputFormat.info.pixelFormat != order[i].format)
            NLX_LOG(NLX_LOG_DEV, L"VideoSource - Allocator format is '%S'", order[i].name);
        m_outputFormat.info.pixelFormat = order[i].format;
        return NLX_STATUS_OK;
    }
    return NLX_FAIL(NLX_STATUS_VIDEO_INVALID_FORMAT);
}

NLX_Status NLX_VideoComponent::AddInput(NLX_VideoComponent* component) {
    return AddInputLink(component, true);
}

NLX_Status NLX_VideoComponent::AddOutput(NLX_VideoComponent* component) {
    return AddOutputLink(component, true);
}

NLX_Status NLX_VideoComponent::AddInputLink(NLX_VideoComponent* component, bool reciprocal) {
    if (component == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (std::find(m_inputs.begin(), m_inputs.end(), component) != m_inputs.end())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (reciprocal) {
        NLX_Status status = component->AddOutputLink(this, false);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    m_inputs.push_back(component);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::AddOutputLink(NLX_VideoComponent* component, bool reciprocal) {
    if (component == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (std::find(m_outputs.begin(), m_outputs.end(), component) != m_outputs.end())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (reciprocal) {
        NLX_Status status = component->AddInputLink(this, false);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    m_outputs.push_back(component);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::QueueFrame(NLX_VideoComponent* sender, NLX_VideoFrame* frame) {
    if (frame != nullptr)
        frame->AddRef();
    // The queue owns the pair until it is taken.
    QueuedFrame* pair = new (std::nothrow) QueuedFrame{sender, frame};
    if (pair == nullptr) {
        if (frame != nullptr)
            frame->Release();
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    m_queue.PushBack(pair);
    return NLX_STATUS_OK;
}

void NLX_VideoComponent::PushWakeUp() {
    QueuedFrame* pair = new (std::nothrow) QueuedFrame{this, nullptr};
    if (pair != nullptr)
        m_queue.PushFront(pair);
}

NLX_Status NLX_VideoComponent::TakeQueued(int milliseconds, NLX_VideoComponent*& sender,
                                          NLX_VideoFrame*& frame) {
    sender = nullptr;
    frame = nullptr;
    QueuedFrame* item = nullptr;
    NLX_Status status = m_queue.PopFront(milliseconds, item);
    if (status != NLX_STATUS_OK)
        return status;
    std::unique_ptr<QueuedFrame> pair(item);
    sender = pair->sender;
    frame = pair->frame;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::DrainQueue() {
    while (m_queue.GetCount() > 0) {
        NLX_VideoComponent* sender = nullptr;
        NLX_VideoFrame* frame = nullptr;
        if (TakeQueued(1000, sender, frame) == NLX_STATUS_OK && frame != nullptr)
            frame->Release();
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::Flush() {
    for (;;) {
        NLX_VideoComponent* sender = nullptr;
        NLX_VideoFrame* frame = nullptr;
        if (TakeQueued(0, sender, frame) != NLX_STATUS_OK)
            return NLX_STATUS_OK;
        if (frame != nullptr)
            frame->Release();
    }
}

NLX_Status NLX_VideoComponent::SetStatusScene(NLX_VideoStatusScene* scene) {
    NLX_LockObject hold(m_lock);
    if (m_scene != nullptr && m_statusElement != nullptr)
        m_statusElement->SetVisible(false);
    m_scene = scene;
    m_statusElement = nullptr;
    return NLX_STATUS_OK;
}

NLX_VideoStatusScene* NLX_VideoComponent::GetStatusScene() {
    NLX_LockObject hold(m_lock);
    return m_scene;
}

NLX_Status NLX_VideoComponent::SetLowPower(bool lowPower) {
    {
        NLX_LockObject hold(m_lock);
        m_lowPower = lowPower;
    }
    return OnLowPowerChanged();
}

NLX_Status NLX_VideoComponent::SetHardwareDecode(bool hardwareDecode) {
    {
        NLX_LockObject hold(m_lock);
        m_hardwareDecode = hardwareDecode;
    }
    return OnHardwareDecodeChanged();
}

bool NLX_VideoComponent::IsLowPower() {
    NLX_LockObject hold(m_lock);
    return m_lowPower;
}

bool NLX_VideoComponent::IsHardwareDecode() {
    NLX_LockObject hold(m_lock);
    return m_hardwareDecode;
}

NLX_Status NLX_VideoComponent::SetStatusCode(NLX_Status status) {
    NLX_LockObject hold(m_lock);
    m_statusCode = status;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::ReportConnected(bool connected) {
    if (m_callback != nullptr)
        m_callback->OnConnectionChanged(m_owner, this, connected ? 1 : 0);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::ReportDecodedBytes(int32_t count) {
    if (m_callback != nullptr)
        m_callback->OnDecodedBytes(m_owner, this, count);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::ReportError(NLX_Status status) {
    if (m_callback != nullptr)
        m_callback->OnError(m_owner, this, status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::DeliverFrame(NLX_VideoFrame* frame) {
    for (NLX_VideoComponent* output : m_outputs) output->QueueFrame(this, frame);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::AllocateOutputFrame(NLX_VideoFrame*& frame) {
    frame = nullptr;
    if (m_allocator == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const NLX_VideoFormatInfo& info = m_outputFormat.info;
    const bool usable =
        (info.width != 0 && info.height != 0) || (info.sampleType > 0 && info.bufferSize != 0);
    if (!usable)
        return NLX_STATUS_OK;
    NLX_Status status = m_allocator->AllocateFrame(0, info, false, frame);
    if (status != NLX_STATUS_OK) {
        if (frame != nullptr)
            frame->Release();
        frame = nullptr;
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::StartThread(const std::wstring& name) {
    if (NLX_ThreadVideoComponent* old = Thread()) {
        if (GetState() == NLX_VIDEO_STATE_PAUSED)
            return NLX_STATUS_OK;  // the paused thread resumes
        old->RequestShutdown(true);
        PushWakeUp();
        const bool exited = old->WaitForExit(kReplaceWaitMs) == NLX_STATUS_OK;
        NLX_LockObject hold(m_lock);
        if (exited) {
            m_thread.reset();
        } else {
            NLX_LOG(NLX_LOG_ERROR, L"VideoComponent - Thread '%S' did not stop; it is kept",
                    old->GetName());
            m_runaways.push_back(std::move(m_thread));
        }
    }
    std::unique_ptr<NLX_ThreadVideoComponent> made(new (std::nothrow)
                                                       NLX_ThreadVideoComponent(name, *this));
    if (!made)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_ThreadVideoComponent* thread = made.get();
    {
        // In place before the body runs, which signals its start through it.
        NLX_LockObject hold(m_lock);
        m_thread = std::move(made);
    }
    NLX_Status status = thread->Start();
    if (status != NLX_STATUS_OK) {
        NLX_LockObject hold(m_lock);
        m_thread.reset();
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::RequestThreadStop() {
    NLX_ThreadVideoComponent* thread = Thread();
    bool runaways;
    {
        NLX_LockObject hold(m_lock);
        runaways = !m_runaways.empty();
        for (auto& runaway : m_runaways) runaway->RequestShutdown(true);
    }
    if (thread == nullptr && !runaways)
        return NLX_STATUS_OK;
    if (thread != nullptr)
        thread->RequestShutdown(true);
    PushWakeUp();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::JoinThread() {
    std::unique_ptr<NLX_ThreadVideoComponent> thread;
    std::vector<std::unique_ptr<NLX_ThreadVideoComponent>> runaways;
    {
        NLX_LockObject hold(m_lock);
        thread = std::move(m_thread);
        runaways.swap(m_runaways);
    }
    if (thread)
        thread->WaitForExit(NLX_INFINITE);
    // Destroying a thread object stops it and waits however long it takes.
    thread.reset();
    runaways.clear();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::WaitThreadStarted() {
    if (NLX_ThreadVideoComponent* thread = Thread())
        return thread->WaitUntilStarted(NLX_INFINITE);
    return NLX_STATUS_OK;
}

bool NLX_VideoComponent::SleepUnlessStopping(int milliseconds) {
    NLX_ThreadVideoComponent* thread = Thread();
    return thread == nullptr || thread->WaitForShutdownRequest(milliseconds) == NLX_STATUS_OK;
}

NLX_Status NLX_VideoComponent::ShowStatus(const std::wstring& text, bool isError,
                                          uint32_t hideAfterMilliseconds) {
    NLX_LockObject hold(m_lock);
    if (m_statusElement == nullptr) {
        if (m_scene == nullptr)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        NLX_VideoStatusText* element = nullptr;
        NLX_Status status = m_scene->CreateStatusText(this, element);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (element == nullptr)
            return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        m_statusElement = element;
        m_statusElement->SetFontHeight(22);
        m_statusElement->SetArea({100, 100, 200, 200});
    }
    m_statusElement->SetText(text);
    m_statusElement->SetColor(NLX_Color::FromStandardIndexWithAlpha(isError ? 4 : 7, 192));
    m_statusElement->UpdateLayout();
    m_statusElement->SetVisible(true);
    m_scene->ShowElementFor(m_statusElement, hideAfterMilliseconds);
    m_scene->Invalidate();
    return NLX_STATUS_OK;
}

NLX_VideoComponent* NLX_VideoComponent::FindSource() {
    NLX_VideoComponent* component = this;
    // A chain is a few stages long; the bound only guards against a cycle.
    for (int i = 0; i < 1000 && !component->m_inputs.empty(); ++i)
        component = component->m_inputs.front();
    return component;
}

int32_t NLX_VideoComponent::CountFramesInUse() {
    int32_t count = 0;
    NLX_VideoComponent* component = this;
    for (int i = 0; i < 1000 && component != nullptr; ++i) {
        if (component->m_allocator != nullptr)
            count += component->m_allocator->GetFramesInUse();
        component = component->m_inputs.empty() ? nullptr : component->m_inputs.front();
    }
    return count;
}

NLX_Status NLX_CreateDeviceFrameAllocator(NLX_VideoStatusScene* scene,
                                          std::unique_ptr<NLX_VideoFrameAllocator>& allocator) {
    NLX_VideoDevice* device = scene != nullptr ? scene->GetDevice() : nullptr;
    if (device == nullptr)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    allocator.reset(new (std::nothrow) NLX_VideoFrameAllocatorDevice(*device));
    if (!allocator)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    return NLX_STATUS_OK;
}
