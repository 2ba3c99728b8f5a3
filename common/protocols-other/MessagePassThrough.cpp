#include "protocols-other/MessagePassThrough.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "camera/Camera.h"
#include "comms/CameraCommParams.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/WorkerThread.h"
#include "protocols-other/MessagePools.h"

namespace {

constexpr uint8_t kFrameEnd = 0xFF;
constexpr uint32_t kShortestFrame = 3;
constexpr uint32_t kDefaultGapMs = 10;
constexpr const uint8_t kEndCameraPassThrough[] = {0x81, 0x00, 0xFF};

bool StartsCommand(uint8_t b) {
    return b >= 0x81 && b <= 0x88;
}

bool StartsAnswer(uint8_t b) {
    return (b >= 0x90 && b <= 0xF0) || b == 0x88;
}

}  // namespace

NLX_ObjectPool<NLX_MessagePassThrough>& NLX_MessagePassThroughPool() {
    static NLX_ObjectPool<NLX_MessagePassThrough> pool(NLX_POOL_PASS_THROUGH);
    return pool;
}
[[maybe_unused]] static auto& s_pool = NLX_MessagePassThroughPool();

NLX_Status NLX_CreateMessagePassThrough(int32_t messageId, NLX_Message*& out) {
    return NLX_CreatePooledMessage(NLX_MessagePassThroughPool(), messageId, out);
}

void NLX_ClearCameraPassThrough(NLX_MessageDevice* device) {
    if (auto* camera = dynamic_cast<NLX_Camera*>(device))
        camera->ClearCameraPassThrough();
}

NLX_MessagePassThrough::NLX_MessagePassThrough() {
    SetTraceAsText(true);
    SetGapTimeout(0);
    TraceText() << L"<PassThrough>";
}

NLX_Status NLX_MessagePassThrough::ResetForReuse() {
    const NLX_Status status = NLX_MessagePhysical::ResetForReuse();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetTraceAsText(true);
    TraceText() << L"<PassThrough>";
    m_replyExpected = true;
    m_endPassThrough = false;
    m_frameMode = NLX_PASS_THROUGH_RAW;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePassThrough::ReturnToPool() {
    return NLX_ReturnPooledMessage(NLX_MessagePassThroughPool(), this);
}

void NLX_MessagePassThrough::InheritPassThrough(const NLX_MessagePassThrough& other) {
    InheritPhysical(other);
    m_frameMode = other.m_frameMode;
}

void NLX_MessagePassThrough::SetGapTimeoutFromAddress(const NLX_Address& address) {
    int32_t baud = 0;
    if (address.GetType() != NLX_ADDRESS_SERIAL || address.GetBaudRate(baud) != NLX_STATUS_OK) {
        SetGapTimeout(kDefaultGapMs);
        return;
    }
    SetGapTimeout(baud < 9 ? kDefaultGapMs : 15000u / static_cast<uint32_t>(baud / 8));
}

NLX_Status NLX_MessagePassThrough::FindFrame(uint8_t* bytes, uint32_t& count, uint32_t& missing,
                                             uint32_t& frameLength, bool answer) {
    if (m_frameMode == NLX_PASS_THROUGH_RAW) {
        missing = 1;
        frameLength = count;
        return NLX_STATUS_OK;
    }
    uint32_t start = 0;
    while (start < count && !(answer ? StartsAnswer(bytes[start]) : StartsCommand(bytes[start])))
        ++start;
    if (start == count) {
        missing = 0;
        frameLength = count;
        return NLX_STATUS_OK;
    }
    if (start > 0)
        DiscardReadBytes(true, bytes, count, start);
    if (count < kShortestFrame) {
        missing = kShortestFrame - count;
        frameLength = 0;
        return NLX_STATUS_OK;
    }
    for (uint32_t i = 1; i < count; ++i)
        if (bytes[i] == kFrameEnd) {
            missing = 0;
            frameLength = i + 1;
            return NLX_STATUS_OK;
        }
    missing = 1;
    frameLength = count;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePassThrough::CalculateMinBytesToReadForNextMessage(uint8_t* bytes,
                                                                         uint32_t& count,
                                                                         uint32_t& missing,
                                                                         uint32_t& frameLength) {
    m_frameMode = PassesCameraCommands() ? NLX_PASS_THROUGH_VISCA : NLX_PASS_THROUGH_RAW;
    // A raw request ends with the sender's quiet gap.
    if (m_frameMode == NLX_PASS_THROUGH_RAW)
        SetGapTimeoutFromAddress(GetAddress());
    return FindFrame(bytes, count, missing, frameLength, false);
}

NLX_Status NLX_MessagePassThrough::CalculateMinBytesToReadForResponse(const uint8_t* bytes,
                                                                      uint32_t& count,
                                                                      uint32_t& missing,
                                                                      uint32_t& frameLength) {
    // The transport's own input buffer: the bytes before a frame go from it.
    return FindFrame(const_cast<uint8_t*>(bytes), count, missing, frameLength, true);
}

NLX_Status NLX_MessagePassThrough::GenerateRawSendBuffer() {
    if (GetMessageId() == NLX_MSG_PASS_THROUGH)
        return NLX_STATUS_OK;
    ClearRawBuffer();
    NLX_LOG(NLX_LOG_ERROR, L"Pass Through Message %d (0x%X) not recognized", GetMessageId(),
            GetMessageId());
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

NLX_Status NLX_MessagePassThrough::ProcessRequest() {
    NLX_MessageDevice* device = GetDevice();
    auto* camera = dynamic_cast<NLX_Camera*>(device);
    if (!camera)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_Message* created = nullptr;
    NLX_Status status = NLX_CreateDeviceMessage(device, GetMessageId(), created);
    auto* forwarded = dynamic_cast<NLX_MessagePassThrough*>(created);
    if (status != NLX_STATUS_OK || !forwarded) {
        if (created)
            created->Release();
        return NLX_FAIL(status != NLX_STATUS_OK ? status : NLX_STATUS_NOT_IMPLEMENTED);
    }
    forwarded->m_frameMode = m_frameMode;
    forwarded->m_endPassThrough = m_frameMode == NLX_PASS_THROUGH_VISCA &&
                                  GetRawLength() >= sizeof(kEndCameraPassThrough) &&
                                  std::equal(std::begin(kEndCameraPassThrough),
                                             std::end(kEndCameraPassThrough), GetRawBuffer());
    status = forwarded->AppendRawBytes(GetRawBuffer(), GetRawLength());
    if (status != NLX_STATUS_OK) {
        forwarded->Release();
        return NLX_FAIL(status);
    }
    forwarded->SetRetryLimit(1);
    if (m_frameMode == NLX_PASS_THROUGH_RAW) {
        NLX_CameraCommParams* params = device->GetCommParams();
        forwarded->SetGapTimeoutFromAddress(params ? params->GetAddress() : NLX_Address());
    }
    if (HasTimeoutOverride())
        forwarded->SetTimeoutOverride(GetResponseTimeout());
    const bool replyExpected = m_replyExpected;
    NLX_MessageCallback* callback = nullptr;
    if (replyExpected) {
        forwarded->SetResponsesExpected(1);
        forwarded->SetSupersedeQueue(m_frameMode == NLX_PASS_THROUGH_RAW);
        callback = new (std::nothrow) NLX_MessagePassThroughTransportResponseCallback(forwarded);
        if (!callback) {
            forwarded->Release();
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        }
    } else {
        forwarded->SetResponsesExpected(0);
        if (forwarded->m_endPassThrough)
            callback =
                new (std::nothrow) NLX_MessagePassThroughDisableCameraPassThroughCallback(device);
    }
    if (callback)
        forwarded->SetCallback(callback, this, 0, 0, true);
    // The reply may be attached on another thread as soon as it is queued.
    ReleaseAllChildren();
    status = camera->QueueRequest(forwarded);
    if (status != NLX_STATUS_OK) {
        forwarded->Release();
        return NLX_FAIL(status);
    }
    if (!replyExpected)
        NotifyParent();
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePassThrough::CompleteWith(NLX_MessagePassThrough* reply, NLX_Status status) {
    SetStatus(status);
    if (reply) {
        reply->SetStatus(status);
        const NLX_Status added = AddChild(reply);
        if (added != NLX_STATUS_OK) {
            NLX_TRACE(added);
            reply->Release();
        }
    }
    return NotifyParent();
}

NLX_Status NLX_MessagePassThrough::BuildReply(NLX_MessagePassThrough* forwarded,
                                              NLX_Status status) {
    // Every way out completes this request: its controller waits for it.
    NLX_Message* created = nullptr;
    NLX_Status made = NLX_CreateDeviceMessage(GetDevice(), GetMessageId(), created);
    auto* reply = dynamic_cast<NLX_MessagePassThrough*>(created);
    if (made != NLX_STATUS_OK || !reply) {
        if (created)
            created->Release();
        NLX_TRACE(made != NLX_STATUS_OK ? made : NLX_STATUS_NOT_IMPLEMENTED);
        CompleteWith(nullptr, made != NLX_STATUS_OK ? made : NLX_STATUS_NOT_IMPLEMENTED);
        return NLX_FAIL(made);
    }
    reply->InheritPassThrough(*this);
    NLX_Message* answer = nullptr;
    if (status == NLX_STATUS_OK) {
        answer = forwarded->GetFirstChild();
        if (answer)
            forwarded->RemoveChild(answer);
        auto* bytes = dynamic_cast<NLX_MessagePhysical*>(answer);
        if (!bytes) {
            status = NLX_STATUS_TIME_OUT;
        } else {
            reply->SetGapTimeout(forwarded->GetGapTimeout());
            const NLX_Status copied =
                reply->SetRawBuffer(bytes->GetRawBuffer(), bytes->GetRawLength());
            if (copied != NLX_STATUS_OK) {
                NLX_TRACE(copied);
                reply->Release();
                answer->Release();
                CompleteWith(nullptr, copied);
                return NLX_FAIL(copied);
            }
        }
    }
    if (forwarded->m_endPassThrough) {
        auto* disable =
            new (std::nothrow) NLX_MessagePassThroughDisableCameraPassThroughCallback(GetDevice());
        reply->SetGapTimeout(0);
        if (disable)
            reply->SetCallback(disable, reply, 0, 0, true);
        else
            NLX_ClearCameraPassThrough(GetDevice());
    }
    CompleteWith(reply, status);
    if (answer)
        answer->Release();
    return NLX_STATUS_OK;  // the forwarded message's failure is the reply's
}

void NLX_MessagePassThroughTransportResponseCallback::OnMessageProgress(void* context,
                                                                        NLX_Status status,
                                                                        int32_t step, uint32_t,
                                                                        int32_t percent) {
    const bool completed = step == 1 && percent == 100;
    const bool writeFailed = step == 0 && status != NLX_STATUS_OK;
    if (!context || !(completed || writeFailed) || m_replied)
        return;
    m_replied = true;
    static_cast<NLX_MessagePassThrough*>(context)->BuildReply(m_forwarded, status);
}

void NLX_MessagePassThroughDisableCameraPassThroughCallback::OnMessageProgress(
    void*, NLX_Status status, int32_t step, uint32_t, int32_t percent) {
    if (step != 0 || (percent != 100 && status == NLX_STATUS_OK))
        return;
    NLX_LOG(NLX_LOG_DEV, L"Pass-Through - Response sent; queueing disable camera pass-through");
    auto* task = new (std::nothrow) NLX_TaskDisablePassThroughExternally(m_device);
    if (!task) {
        NLX_ClearCameraPassThrough(m_device);
        return;
    }
    const NLX_Status posted = NLX_WorkerThread::PostTask(task);
    if (posted != NLX_STATUS_OK) {
        NLX_TRACE(posted);  // the refused task is released unrun
        NLX_ClearCameraPassThrough(m_device);
    }
}

NLX_Status NLX_TaskDisablePassThroughExternally::Run() {
    NLX_LOG(NLX_LOG_DEV, L"Task - Disabling pass-through via external control");
    NLX_ClearCameraPassThrough(m_device);
    return NLX_STATUS_OK;
}
