#include "protocols-other/MessageBosch.h"

#include <atomic>

#include "camera/Camera.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-other/MessagePools.h"

namespace {

constexpr uint8_t kShortStart = 0x86;
constexpr uint8_t kLongStart = 0x87;
constexpr uint8_t kPassThroughStart = 0x81;
constexpr uint32_t kShortFrame = 7;
constexpr uint32_t kLongFrame = 8;
constexpr uint32_t kPassThroughFrame = 3;
constexpr uint8_t kPresetOp = 7;
constexpr uint8_t kSavePresetData = 4;
constexpr uint8_t kGotoPresetData = 5;

// The last address a frame for another device came to (its log line is
// quiet when it repeats).
std::atomic<uint32_t> g_lastIgnoredAddress{0};

uint8_t Checksum(const uint8_t* bytes, uint32_t n) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; ++i) sum += bytes[i];
    return static_cast<uint8_t>(sum & 0x7F);
}

// The op code 5 and 8 frames carry three data bytes.
bool IsLongOp(uint8_t op) {
    return op == 5 || op == 8;
}

}  // namespace

uint32_t NLX_OneWayOwnMultiDropId(const NLX_Message& message) {
    const auto* camera = dynamic_cast<const NLX_Camera*>(message.GetDevice());
    NLX_DeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    NLX_ConfigurationHold hold(properties);
    return properties ? static_cast<uint32_t>(properties->GetMultiDropId()) : 0;
}

NLX_ObjectPool<NLX_MessageBosch>& NLX_MessageBoschPool() {
    static NLX_ObjectPool<NLX_MessageBosch> pool(NLX_POOL_BOSCH);
    return pool;
}
[[maybe_unused]] static auto& s_pool = NLX_MessageBoschPool();

NLX_Status NLX_CreateMessageBosch(int32_t messageId, NLX_Message*& out) {
    return NLX_CreatePooledMessage(NLX_MessageBoschPool(), messageId, out);
}

NLX_MessageBosch::NLX_MessageBosch() {
    SetResponsesExpected(0);  // one-way: complete once written
    SetTraceAsText(false);
    TraceText() << L"<Bosch>";
}

NLX_Status NLX_MessageBosch::ResetForReuse() {
    const NLX_Status status = NLX_MessagePhysical::ResetForReuse();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    TraceText() << L"<Bosch>";
    SetTraceAsText(false);
    SetResponsesExpected(0);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageBosch::ReturnToPool() {
    return NLX_ReturnPooledMessage(NLX_MessageBoschPool(), this);
}

NLX_Status NLX_MessageBosch::CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                                   uint32_t& missing,
                                                                   uint32_t& frameLength) {
    const bool passThrough = PassesCameraCommands();
    uint32_t start = 0;
    while (start < count && bytes[start] != kShortStart && bytes[start] != kLongStart &&
           !(passThrough && bytes[start] == kPassThroughStart))
        ++start;
    if (start > 0)
        DiscardReadBytes(IsTraceAsText(), bytes, count, start);
    frameLength = kShortFrame;
    if (count > 0 && passThrough && bytes[0] == kPassThroughStart)
        frameLength = kPassThroughFrame;
    else if (count > kShortFrame - 1 && IsLongOp(bytes[3]))
        frameLength = kLongFrame;
    missing = frameLength > count ? frameLength - count : 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageBosch::CalculateMinBytesToReadForResponse(const uint8_t* /*bytes*/,
                                                                uint32_t& /*count*/,
                                                                uint32_t& missing,
                                                                uint32_t& frameLength) {
    missing = 0;
    frameLength = 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageBosch::GenerateRawSendBuffer() {
    const int32_t id = GetMessageId();
    if (id == NLX_MSG_BOSCH_RECEIVED)
        return NLX_STATUS_OK;
    ClearRawBuffer();
    const NLX_Address* destination = GetDestinationAddress();
    if (!destination)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const uint32_t address = static_cast<uint32_t>(destination->GetDeviceAddress() - 1);
    NLX_Status status = AppendRawUInt8(0);
    if (status == NLX_STATUS_OK)
        status = AppendRawUInt8(static_cast<uint8_t>((address >> 7) & 0x7F));
    if (status == NLX_STATUS_OK)
        status = AppendRawUInt8(static_cast<uint8_t>(address & 0x7F));
    if (status == NLX_STATUS_OK)
        status = AppendCommand(id);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    uint8_t* raw = GetRawBuffer();
    raw[0] = static_cast<uint8_t>(0x80 + GetRawLength());
    status = AppendRawUInt8(Checksum(raw, GetRawLength()));
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageBosch::AppendCommand(int32_t id) {
    if (id == NLX_MESSID_PRESET_SAVE || id == NLX_MESSID_PRESET_GOTO) {
        uint32_t preset = 0;
        NLX_Status status = GetRequestArgUInt(0, preset);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const bool save = id == NLX_MESSID_PRESET_SAVE;
        TraceText() << (save ? L"<SavePreset>" : L"<GotoPreset>") << L"<" << preset + 1 << L">";
        const uint8_t frame[] = {kPresetOp, save ? kSavePresetData : kGotoPresetData,
                                 static_cast<uint8_t>(preset)};
        status = AppendRawBytes(frame, sizeof frame);
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    }
    if (id == NLX_MSG_BOSCH_RAW) {
        const size_t n = GetRequestArgCount() >= 4 ? 4 : 3;
        for (size_t i = 0; i < n; ++i) {
            uint32_t value = 0;
            NLX_Status status = GetRequestArgUInt(i, value);
            if (status == NLX_STATUS_OK)
                status = AppendRawUInt8(static_cast<uint8_t>(value));
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
        }
        return NLX_STATUS_OK;
    }
    ClearRawBuffer();
    NLX_LOG(NLX_LOG_ERROR, L"Bosch Message %d (0x%X) not recognized", id,
            static_cast<uint32_t>(id));
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

NLX_Status NLX_MessageBosch::ValidateRawReadBuffer() {
    SetReadPosition(0);
    ClearTraceText();
    TraceText() << L"<Bosch>";
    NLX_Status status = NLX_STATUS_OK;
    if (IsCameraPassThroughCommand(GetRawBuffer(), GetRawLength(), status))
        return NLX_STATUS_OK;
    const uint8_t* raw = GetRawBuffer();
    const uint32_t length = GetRawLength();
    uint8_t first = 0;
    status = ReadRawUInt8(first);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const uint32_t value = first & 0x7Fu;
    if (value + 1 != length)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    TraceText() << L"<Len=" << value << L">";
    if (value != kShortFrame - 1 && value != kLongFrame - 1)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    if (raw[length - 1] != Checksum(raw, length - 1))
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    uint8_t high = 0;
    uint8_t low = 0;
    status = ReadRawUInt8(high);
    if (status == NLX_STATUS_OK)
        status = ReadRawUInt8(low);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const uint32_t address = (high & 0x7Fu) * 128 + (low & 0x7Fu) + 1;
    TraceText() << L"<Addr=" << address << L">";
    const uint32_t own = NLX_OneWayOwnMultiDropId(*this) & 0x3FFFu;
    if (address != own) {
        uint32_t last = g_lastIgnoredAddress.load();
        LogIgnoredNonBroadcast(L"Bosch", last, address, own);
        g_lastIgnoredAddress.store(last);
        return NLX_STATUS_COM_MESSAGE_FILTERED;
    }
    NLX_Address effective = GetEffectiveAddress();
    effective.SetDeviceAddress(static_cast<int32_t>(address));
    SetAddress(effective);
    const uint8_t op = raw[3];
    if (op < 2 || op > 8) {
        NLX_LOG(NLX_LOG_ERROR, L"Bosch - Unknown message op code 0x%02X", op);
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    return NLX_STATUS_OK;
}
