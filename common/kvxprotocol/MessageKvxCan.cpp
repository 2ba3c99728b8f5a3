#include "kvxprotocol/MessageKvxCan.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/HexText.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "kvxprotocol/KvxFrameWalk.h"
#include "kvxprotocol/KvxIds.h"

namespace {

// Offset and size of the length field.
constexpr uint32_t kLengthAt = NLX_KVX_HEADER_TEXT_SIZE;
constexpr uint32_t kLengthSize = 2;

// The bridge's waits for a boot loader's answer, and the link's own.
constexpr int32_t kHelloBridgeMs = 200;
constexpr int32_t kStartBridgeMs = 5000;
constexpr int32_t kPacketBridgeMs = 400;
constexpr int32_t kRebootBridgeMs = 100;
constexpr uint32_t kStartResponseMs = 5200;
constexpr uint32_t kPacketResponseMs = 500;

// clang-format off
const int32_t kWrappedIds[] = {
    66, 71, 72, 73, 83, 84, 99, 100, 172, 174, 177, 178, 179, 180,
    200, 201, 202, 203, 204, 205, 241, 251, 252, 254, 255, 263, 264, 269, 270,
    288, 289, 290, 291, 292,
};
// clang-format on

NLX_Status Traced(NLX_Status status) {
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

uint32_t LengthField(const uint8_t* frame) {
    return uint32_t{frame[kLengthAt]} << 8 | frame[kLengthAt + 1];
}

// The device's record of the time-outs last sent to its bridge; null for a
// device without one.
NLX_CameraParametersQuillarborII* BridgeRecord(NLX_MessageDevice* device) {
    auto* camera = dynamic_cast<NLX_Camera*>(device);
    return camera ? dynamic_cast<NLX_CameraParametersQuillarborII*>(camera->GetCameraParameters())
                  : nullptr;
}

}  // namespace

bool NLX_KvxCanIsWrappedId(int32_t messageId) {
    if (messageId >= 0x6F03 && messageId <= 0x6F0A)
        return true;
    return std::find(std::begin(kWrappedIds), std::end(kWrappedIds), messageId) !=
           std::end(kWrappedIds);
}

// ---------------------------------------------------------------- creation

NLX_ObjectPool<NLX_MessageKvxCan>& NLX_MessageKvxCanPool() {
    static NLX_ObjectPool<NLX_MessageKvxCan> pool(L"MsgKvxCan");
    return pool;
}

namespace {
// Made before main so that it outlives messages released at exit.
[[maybe_unused]] auto& s_pool = NLX_MessageKvxCanPool();
}  // namespace

NLX_Status NLX_CreateMessageKvxCan(int32_t messageId, NLX_Message*& out) {
    out = nullptr;
    NLX_MessageKvxCan* message = nullptr;
    NLX_Status status = NLX_MessageKvxCanPool().Acquire(message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    message->SetMessageId(messageId);
    out = message;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageKvxCan::ResetForReuse() {
    NLX_Status status = NLX_MessageKvx::ResetForReuse();
    m_frameBuilt = false;
    return Traced(status);
}

NLX_Status NLX_MessageKvxCan::ReturnToPool() {
    ReleaseAllChildren();
    return NLX_MessageKvxCanPool().Return(this);
}

// ---------------------------------------------------------------- framing

void NLX_MessageKvxCan::FindFrame(const uint8_t* bytes, uint32_t count, uint32_t& skip,
                                  uint32_t& frameLength) {
    skip = 0;
    for (;;) {
        skip += NLX_KvxFindHeader(bytes + skip, count - skip);
        const uint32_t held = count - skip;
        if (held <= NLX_KVX_HEADER_TEXT_SIZE) {
            frameLength = NLX_KVX_CAN_MIN_FRAME;
            return;
        }
        if (held == NLX_KVX_HEADER_TEXT_SIZE + 1) {
            frameLength = NLX_KVX_CAN_MIN_FRAME + 1;
            return;
        }
        frameLength = LengthField(bytes + skip);
        if (frameLength >= NLX_KVX_CAN_MIN_FRAME && frameLength <= NLX_KVX_CAN_MAX_FRAME)
            return;
        // A length that no frame can have: no header here.
        ++skip;
    }
}

NLX_Status NLX_MessageKvxCan::CalculateMinBytesToReadForResponse(const uint8_t* bytes,
                                                                 uint32_t& count, uint32_t& missing,
                                                                 uint32_t& frameLength) {
    uint32_t skip = 0;
    FindFrame(bytes, count, skip, frameLength);
    count -= skip;  // the transport drops the bytes before the header
    missing = count < frameLength ? frameLength - count : 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageKvxCan::CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                                    uint32_t& missing,
                                                                    uint32_t& frameLength) {
    uint32_t skip = 0;
    FindFrame(bytes, count, skip, frameLength);
    if (skip > 0)
        DiscardReadBytes(false, bytes, count, skip);
    missing = count < frameLength ? frameLength - count : 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageKvxCan::InsertLength() {
    const uint32_t n = GetRawLength();
    if (n < kLengthAt || n + kLengthSize > NLX_RAW_BUFFER_SIZE)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    uint8_t* raw = GetRawBuffer();
    std::memmove(raw + kLengthAt + kLengthSize, raw + kLengthAt, n - kLengthAt);
    raw[kLengthAt] = static_cast<uint8_t>((n + kLengthSize) >> 8);
    raw[kLengthAt + 1] = static_cast<uint8_t>(n + kLengthSize);
    NLX_Status status = SetRawLength(n + kLengthSize);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_frameBuilt = true;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageKvxCan::RemoveLength() {
    const uint32_t n = GetRawLength();
    if (n < NLX_KVX_CAN_MIN_FRAME)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    uint8_t* raw = GetRawBuffer();
    std::memmove(raw + kLengthAt, raw + kLengthAt + kLengthSize, n - kLengthAt - kLengthSize);
    return Traced(SetRawLength(n - kLengthSize));
}

// ---------------------------------------------------------------- requests

NLX_Status NLX_MessageKvxCan::GenerateRawSendBuffer() {
    if (m_frameBuilt)
        return NLX_STATUS_OK;
    const int32_t id = GetMessageId();
    if (NLX_KvxCanIsWrappedId(id))
        return Traced(GenerateWrapped());
    switch (id) {
        case NLX_MESSID_CAN_BOOT_HELLO:
            return Traced(GenerateBootLoader(NLX_KVX_CAN_BOOT_HELLO,
                                             NLX_KMGID_CAN_FILE_INSTALL_HELLO, kHelloBridgeMs,
                                             false, 0));
        case NLX_MESSID_CAN_BOOT_START:
            return Traced(GenerateBootLoader(NLX_KVX_CAN_BOOT_START,
                                             NLX_KMGID_CAN_FILE_INSTALL_START, kStartBridgeMs, true,
                                             kStartResponseMs));
        case NLX_MESSID_CAN_BOOT_PACKET:
            return Traced(GenerateBootLoader(NLX_KVX_CAN_BOOT_PACKET,
                                             NLX_KMGID_CAN_FILE_INSTALL_PACKET, kPacketBridgeMs,
                                             true, kPacketResponseMs));
        case NLX_MESSID_CAN_BOOT_REBOOT:
            return Traced(GenerateBootLoader(NLX_KVX_CAN_BOOT_REBOOT,
                                             NLX_KMGID_CAN_FILE_INSTALL_REBOOT, kRebootBridgeMs,
                                             false, 0));
        default:
            break;
    }
    if (GetBusMessageId() == -1)
        SetBusMessageId(NLX_KVX_CAN_MOTOR_BOARD);
    NLX_Status status = NLX_MessageKvx::GenerateRawSendBuffer();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return Traced(InsertLength());
}

NLX_Status NLX_MessageKvxCan::GenerateBootLoader(int32_t base, uint32_t fieldId,
                                                 int32_t bridgeTimeout, bool withData,
                                                 uint32_t responseTimeout) {
    uint32_t node = 0;
    NLX_Status status = GetRequestArgUInt(0, node);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::string data;
    if (withData && (status = GetRequestBytes(1, data)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetBusMessageId(base | static_cast<int32_t>(node));
    if ((status = WriteSetRequestStart(2)) != NLX_STATUS_OK ||
        (status = WriteIntField(NLX_KMGID_PASS_THROUGH_DATA_TIMEOUT_MS, bridgeTimeout)) !=
            NLX_STATUS_OK ||
        (status = WriteBytesField(fieldId, data)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (responseTimeout != 0)
        SetTimeoutOverride(responseTimeout);
    return Traced(InsertLength());
}

NLX_Status NLX_MessageKvxCan::GenerateWrapped() {
    const std::wstring before = GetTraceText();
    SetBusMessageId(NLX_KVX_CAN_CAMERA_BOARD);
    NLX_Message* created = nullptr;
    NLX_Status status =
        NLX_CreateMessage(GetDevice(), NLX_PROTOCOL_KVX_INTERNAL_CAMERA, GetMessageId(), created);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    auto* inner = dynamic_cast<NLX_MessagePhysical*>(created);
    if (!inner) {
        created->Release();
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    inner->SetCommParams(GetCommParams());
    if ((status = inner->AppendRequestArgsFrom(this)) != NLX_STATUS_OK ||
        (status = AddChild(inner)) != NLX_STATUS_OK) {
        inner->Release();
        return NLX_FAIL(status);
    }
    inner->SetResponsesExpected(GetResponsesExpected());
    SetResponsesExpected(1);
    if ((status = inner->GenerateRawSendBuffer()) != NLX_STATUS_OK)
        return NLX_FAIL(status);

    const int32_t timeout = static_cast<int32_t>(inner->GetResponseTimeout());
    const int32_t gap = static_cast<int32_t>(inner->GetGapTimeout());
    NLX_CameraParametersQuillarborII* record = BridgeRecord(GetDevice());
    const bool sendTimeout = timeout != (record ? record->lastPassThroughTimeout.load() : 0);
    const bool sendGap = gap != (record ? record->lastPassThroughGapTimeout.load() : 0);
    const uint32_t count = 1 + (sendTimeout ? 1 : 0) + (sendGap ? 1 : 0);
    if ((status = WriteSetRequestStart(count)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (sendTimeout) {
        if (record)
            record->lastPassThroughTimeout = timeout;
        if ((status = WriteIntField(NLX_KMGID_PASS_THROUGH_DATA_TIMEOUT_MS, timeout)) !=
            NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    if (sendGap) {
        if (record)
            record->lastPassThroughGapTimeout = gap;
        if ((status = WriteIntField(NLX_KMGID_PASS_THROUGH_DATA_GAP_TIMEOUT_MS, gap)) !=
            NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    const std::string bytes(reinterpret_cast<const char*>(inner->GetRawBuffer()),
                            inner->GetRawLength());
    if ((status = WriteBytesField(NLX_KMGID_PASS_THROUGH_DATA, bytes)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    TraceText() << L"<WrappedMsg=" << (before.empty() ? inner->GetTraceText() : before) << L'>';
    return Traced(InsertLength());
}

// ---------------------------------------------------------------- responses

NLX_Status NLX_MessageKvxCan::ValidateRawReadBuffer() {
    if (GetRawLength() < NLX_KVX_CAN_MIN_FRAME)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageKvxCan::ParseRawReadBufferForAResponse() {
    NLX_Status status = RemoveLength();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_frameBuilt = false;
    // Its failures are traced there, apart from frames of another device or
    // protocol, which the transport drops.
    return NLX_MessageKvx::ParseRawReadBufferForAResponse();
}

NLX_Status NLX_MessageKvxCan::ProcessRequest() {
    NLX_Status status = RemoveLength();
    if (status == NLX_STATUS_OK)
        status = NLX_MessageKvx::ValidateRawReadBuffer();
    if (status == NLX_STATUS_OK)
        status = NLX_Message::ProcessRequest();
    NotifyParent();
    return status;
}

NLX_Status NLX_MessageKvxCan::ReadOwnMessageType(uint32_t& type) const {
    uint32_t length = GetRawLength();
    uint32_t position = 0;
    NLX_MessagePhysicalFormat cursor(const_cast<uint8_t*>(GetRawBuffer()), NLX_RAW_BUFFER_SIZE,
                                     length, position);
    return NLX_KvxReadMessageType(cursor, kLengthAt + kLengthSize, type);
}

uint32_t NLX_MessageKvxCan::GetExtraResponseTimeout() const {
    // A wrapped request waits for the whole time its inner request may take.
    const NLX_Message* inner = GetFirstChild();
    return NLX_MessageKvx::GetExtraResponseTimeout() + (inner ? inner->GetResponseTimeout() : 0);
}

NLX_Status NLX_MessageKvxCan::CheckResponseMatchesRequest() {
    const auto* request = dynamic_cast<const NLX_Message*>(GetParent());
    if (!request)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const int32_t id = request->GetMessageId();
    if (NLX_KvxCanIsWrappedId(id))
        return Traced(UnwrapResponses());
    switch (id) {
        case NLX_MESSID_CAN_BOOT_HELLO:
        case NLX_MESSID_CAN_BOOT_START:
        case NLX_MESSID_CAN_BOOT_PACKET:
            return CheckBootLoaderResponse();
        case NLX_MESSID_CAN_BOOT_REBOOT:
            return NLX_STATUS_OK;
        default:
            return Traced(NLX_MessageKvx::CheckResponseMatchesRequest());
    }
}

NLX_Status NLX_MessageKvxCan::FailWrapped(NLX_Message* inner, NLX_Status status) {
    SetStatus(status);
    // The request reads its status and values through the inner one, which
    // would otherwise read as a success without values.
    if (inner && inner != this)
        inner->SetStatus(status);
    return NLX_FAIL(status);
}

NLX_Status NLX_MessageKvxCan::UnwrapResponses() {
    NLX_Variant value;
    const size_t values = GetResponseValueCount();
    if (values > 0)
        GetResponseValue(values - 1, value);
    if (value.GetType() == NLX_VARIANT_NULL)
        return NLX_STATUS_OK;
    auto* inner = dynamic_cast<NLX_Message*>(GetParent()->GetFirstChild());
    std::string bytes;
    if (value.GetType() != NLX_VARIANT_OCTET_STRING || !inner || inner == this ||
        value.GetOctetString(bytes) != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR,
                L"KvxCan - Unexpected wrapped response data type %d; ignoring response",
                value.GetType());
        return FailWrapped(inner, NLX_STATUS_COM_MESSAGE_BAD);
    }
    const int32_t innerId = inner->GetMessageId();
    TraceText() << L"<WrappedRsp=";
    size_t at = 0;
    while (at < bytes.size()) {
        NLX_Message* created = nullptr;
        NLX_Status status =
            NLX_CreateMessage(GetDevice(), NLX_PROTOCOL_KVX_INTERNAL_CAMERA, innerId, created);
        if (status != NLX_STATUS_OK)
            return FailWrapped(inner, status);
        auto* reply = dynamic_cast<NLX_MessagePhysical*>(created);
        if (!reply) {
            created->Release();
            return FailWrapped(inner, NLX_STATUS_INTERNAL_ERROR);
        }
        const auto* rest = reinterpret_cast<const uint8_t*>(bytes.data() + at);
        const uint32_t left = static_cast<uint32_t>(bytes.size() - at);
        uint32_t count = left;
        uint32_t missing = 0;
        uint32_t frameLength = 0;
        status = reply->CalculateMinBytesToReadForResponse(rest, count, missing, frameLength);
        if (status == NLX_STATUS_COM_MESSAGE_BAD) {
            reply->Release();
            return FailWrapped(inner, status);
        }
        const uint32_t n =
            status != NLX_STATUS_OK || frameLength == 0 || frameLength > left ? left : frameLength;
        reply->SetCommParams(GetCommParams());
        if ((status = inner->AddChild(reply)) != NLX_STATUS_OK) {
            reply->Release();
            return FailWrapped(inner, status);
        }
        // A cut or spoilt answer fails the request, also after whole ones.
        if ((status = reply->SetRawBuffer(rest, n)) != NLX_STATUS_OK ||
            (status = reply->ParseRawReadBufferForAResponse()) != NLX_STATUS_OK ||
            (status = reply->CheckResponseMatchesRequest()) != NLX_STATUS_OK)
            return FailWrapped(inner, status);
        TraceText() << reply->GetTraceText();
        at += n;
        if (at < bytes.size())
            TraceText() << L", ";
    }
    TraceText() << L'>';
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageKvxCan::CheckBootLoaderResponse() {
    NLX_Variant value;
    const size_t values = GetResponseValueCount();
    if (values > 0)
        GetResponseValue(values - 1, value);
    std::string bytes;
    if (value.GetType() != NLX_VARIANT_OCTET_STRING ||
        value.GetOctetString(bytes) != NLX_STATUS_OK) {
        // Not a boot loader's answer: the request must not read as a success.
        SetStatus(NLX_STATUS_COM_MESSAGE_BAD);
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    if (bytes.empty()) {
        // The bridge heard nothing from the boot loader.
        SetStatus(NLX_STATUS_TIME_OUT);
        return NLX_FAIL(NLX_STATUS_TIME_OUT);
    }
    const uint32_t code = static_cast<uint8_t>(bytes[0]);
    if (code != 0)
        NLX_LOG(NLX_LOG_ERROR, L"KvxCan - Error returned by boot loader: %u", code);
    ClearResponseValues();
    return Traced(AppendResponseUInt(code));
}

// ---------------------------------------------------------------- dumps

void NLX_MessageKvxCan::AppendTrafficDump(const uint8_t* bytes, uint32_t count, bool asText, bool,
                                          std::wstring& text) const {
    NLX_KvxAppendMaskedDump(bytes, count, kLengthSize,
                            NLX_KvxFrameNamesSecret(GetRawBuffer(), GetRawLength(), kLengthSize),
                            asText, text);
}
