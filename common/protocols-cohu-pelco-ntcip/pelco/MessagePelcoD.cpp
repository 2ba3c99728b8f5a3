#include "protocols-cohu-pelco-ntcip/pelco/MessagePelcoD.h"

#include <algorithm>
#include <vector>

#include "comms/CameraCommParams.h"
#include "comms/MessageDevice.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

// The block camera types whose commands a passed-through camera takes.
bool TakesPassThroughCommands(int32_t cameraType) {
    for (int32_t t : {1, 2, 3, 9, 13, 14, 16, 17, 18, 19, 255})
        if (t == cameraType)
            return true;
    return false;
}

// An extended request and the reply it waits for: its length in Pelco D and
// its reply code (0: any).
struct ExpectedReply {
    uint32_t key;
    uint32_t length;
    uint32_t code;
};

const ExpectedReply kExpectedReplies[] = {
    {0x51, 7, 0x59}, {0x53, 7, 0x5B}, {0x55, 7, 0x5D}, {0x61, 7, 0x63}, {0x81, 7, 0x83},
    {0xA1, 7, 0xB1}, {0xA3, 7, 0xB3}, {0xA5, 20, 0},   {0xAB, 7, 0xAD},
};

constexpr uint32_t kQueryKey = 0x45;

// Extra reply time of the slow operations, in milliseconds.
struct ExtraTime {
    int32_t id;
    uint32_t ms;
};

const ExtraTime kExtraTimes[] = {
    {NLX_MESSID_PAN_36, 4000},
    {NLX_MESSID_TILT_48, 4000},
    {NLX_MESSID_PRESET_SAVE, 4000},
    {NLX_MESSID_PAN_POSITION_GET, 500},
    {NLX_MESSID_ZOOM_66, 10000},
    {NLX_MESSID_PRESET_GOTO, 10000},
    {NLX_MESSID_PELCO_CAMERA_DATA_GET, 1000},
};

// The extended command that writes a preset name (its characters take time).
constexpr int32_t kPresetNameCommand = 0x15;

bool IsRawFrame(int32_t id) {
    return id == NLX_MESSID_PELCO_D_RAW_FRAME || id == NLX_MESSID_PELCO_P_RAW_FRAME;
}

}  // namespace

NLX_MessagePelcoD::NLX_MessagePelcoD() {
    TraceText() << L"<PelcoD>";
}

NLX_ObjectPool<NLX_MessagePelcoD>& NLX_MessagePelcoD::Pool() {
    static NLX_ObjectPool<NLX_MessagePelcoD> pool(L"MsgPelcoD");
    return pool;
}

NLX_Status NLX_MessagePelcoD::Create(int32_t messageId, NLX_Message*& out) {
    out = nullptr;
    NLX_MessagePelcoD* message = nullptr;
    NLX_Status status = Pool().Acquire(message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (messageId > 0x47FF)
        message->SetPelcoP(true);
    out = message;
    return NLX_STATUS_OK;
}

void NLX_MessagePelcoD::SetPelcoP(bool on) {
    m_pelcoP = on;
    m_sync = on ? NLX_PELCO_P_STX : NLX_PELCO_D_SYNC;
}

void NLX_MessagePelcoD::SetLastChecksum(uint32_t value) {
    if (NLX_CameraCommParams* params = GetCommParams())
        params->SetLastRequestChecksum(value);
}

uint32_t NLX_MessagePelcoD::GetLastChecksum() const {
    const NLX_CameraCommParams* params = GetCommParams();
    return params ? params->GetLastRequestChecksum() : 0;
}

bool NLX_MessagePelcoD::DeviceIsPelcoP() const {
    const NLX_MessageDevice* device = GetDevice();
    return device && device->GetMessageProtocol() == NLX_PROTOCOL_PELCO_P;
}

NLX_Status NLX_MessagePelcoD::Run() {
    // Nothing goes on a multi-drop bus for an operation Pelco D has no
    // command for: the message ends at once as not implemented.
    if (!IsNotServed(GetMessageId()))
        return NLX_MessagePhysical::Run();
    NLX_LOG(NLX_LOG_DEV, L"Message %d (0x%X) not supported by Pelco D", GetMessageId(),
            static_cast<uint32_t>(GetMessageId()));
    SetRetryLimit(0);
    SetStatus(NLX_STATUS_NOT_IMPLEMENTED);
    NotifyCallback(0, 100, NLX_STATUS_NOT_IMPLEMENTED);
    PostCompletion();
    return NLX_STATUS_OK;
}

uint32_t NLX_MessagePelcoD::GetExtraResponseTimeout() const {
    const int32_t id = GetMessageId();
    if (id == NLX_MESSID_PELCO_EXTENDED_COMMAND) {
        int32_t command = 0;
        const NLX_Status status = GetRequestArgInt(0, command);
        if (status != NLX_STATUS_OK) {
            NLX_TRACE(status);
            return 0;
        }
        return command == kPresetNameCommand ? 2000 : 0;
    }
    for (const ExtraTime& row : kExtraTimes)
        if (row.id == id)
            return row.ms;
    return 0;
}

NLX_Status NLX_MessagePelcoD::ResetForReuse() {
    NLX_Status status = NLX_MessagePhysical::ResetForReuse();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    ClearTraceText();
    TraceText() << L"<PelcoD>";
    SetTraceAsText(false);
    SetPelcoP(false);
    m_command1 = m_command2 = m_data1 = m_data2 = m_requestChecksum = 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePelcoD::ReturnToPool() {
    ReleaseAllChildren();
    return Pool().Return(this);
}

// ---------------------------------------------------------------- frame finders

NLX_Status NLX_MessagePelcoD::CalculateMinBytesToReadForResponse(const uint8_t* bytes,
                                                                 uint32_t& count, uint32_t& missing,
                                                                 uint32_t& frameLength) {
    const uint8_t* request = GetRawBuffer();
    const uint32_t sent = GetRawLength();
    uint32_t length = 0;
    uint32_t code = 0;
    bool supported = true;
    if (sent == (m_pelcoP ? 8u : 7u)) {
        const uint32_t key = m_pelcoP ? (((request[2] & 1u) << 7) | (request[3] & 0x7Fu))
                                      : request[2] * 256u + request[3];
        length = 4;
        if (request[3] & 1u) {
            if (key == kQueryKey)
                length = request[5] == kQueryKey ? 7 : 18;
            for (const ExpectedReply& row : kExpectedReplies)
                if (row.key == key) {
                    length = row.length;
                    code = row.code;
                }
        }
        length += m_pelcoP ? 1 : 0;
    } else if (sent != 0) {
        length = m_pelcoP ? 5 : 4;
        supported = IsRawFrame(GetMessageId());
    }
    frameLength = length;
    if (!supported) {
        missing = count < length ? length - count : 0;
        NLX_LOG(NLX_LOG_ERROR, L"Message Length of %d not supported", static_cast<int32_t>(sent));
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    // The reply starts at a sync byte; with a reply code known, only at one
    // followed by 00 and that code (unless too few bytes remain to tell).
    uint32_t start = 0;
    while (start < count) {
        if (bytes[start] == m_sync &&
            (code == 0 || count - start < 5 || (bytes[start + 2] == 0 && bytes[start + 3] == code)))
            break;
        ++start;
    }
    // The transport drops the skipped bytes when the count comes back
    // lower; they are logged from a copy.
    if (start > 0) {
        std::vector<uint8_t> skipped(bytes, bytes + start);
        uint32_t skippedCount = start;
        DiscardReadBytes(IsTraceAsText(), skipped.data(), skippedCount, start);
        count -= start;
    }
    missing = count < length ? length - count : 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePelcoD::CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                                    uint32_t& missing,
                                                                    uint32_t& frameLength) {
    const NLX_MessageDevice* device = GetDevice();
    const bool passThrough = device && device->IsCameraPassThroughOn() &&
                             TakesPassThroughCommands(device->GetCameraLinkProtocol());
    uint32_t start = 0;
    while (start < count && bytes[start] != m_sync && !(passThrough && bytes[start] == 0x81))
        ++start;
    if (start > 0)
        DiscardReadBytes(IsTraceAsText(), bytes, count, start);
    uint32_t length = m_pelcoP ? 8 : 7;
    if (passThrough && count > 0 && bytes[0] == 0x81)
        length = 3;
    missing = count < length ? length - count : 0;
    frameLength = length;
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- reply envelope

namespace {

enum class Sum { kAdd, kXor };

struct Envelope {
    uint32_t length;
    uint32_t first;
    uint32_t last;
    bool seeded;
    bool pelcoPOnly;
    bool alwaysAdd;  // the Pelco P camera data block is summed, not XORed
};

const Envelope kEnvelopes[] = {
    {4, 2, 2, true, false, false},   {5, 0, 3, false, true, false},
    {7, 1, 5, false, false, false},  {8, 0, 6, false, true, false},
    {18, 1, 16, true, false, false}, {19, 0, 17, true, true, false},
    {20, 1, 18, true, false, false}, {21, 0, 19, true, true, true},
};

const Envelope* FindEnvelope(uint32_t n) {
    for (const Envelope& row : kEnvelopes)
        if (row.length == n)
            return &row;
    return nullptr;
}

}  // namespace

NLX_Status NLX_MessagePelcoD::CheckReplyChecksum(uint32_t n) {
    const uint8_t* frame = GetRawBuffer();
    const Envelope* envelope = FindEnvelope(n);
    if (!envelope || (envelope->pelcoPOnly && !m_pelcoP))
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    if (frame[0] != m_sync)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    const uint32_t seed = envelope->seeded ? GetLastChecksum() : 0;
    const bool add = envelope->alwaysAdd || !m_pelcoP;
    uint32_t computed = seed;
    for (uint32_t i = envelope->first; i <= envelope->last; ++i)
        computed = add ? computed + frame[i] : computed ^ frame[i];
    const uint32_t theirs = frame[n - 1];
    if ((computed & 0xFFu) == theirs)
        return NLX_STATUS_OK;
    // Units that check their Pelco D replies in other ways.
    const bool tolerated =
        (n == 4 && theirs == ((frame[1] + frame[2]) & 0xFFu)) ||
        (n == 4 && theirs == ((computed + frame[1]) & 0xFFu)) ||
        (n == 18 && theirs == ((computed - frame[1] - GetLastChecksum()) & 0xFFu));
    if (tolerated) {
        NLX_LOG(NLX_LOG_DEV, L"Quillarbor calculated the Checksum wrong");
        return NLX_STATUS_OK;
    }
    NLX_LOG(NLX_LOG_DEV, L"PelcoD - Mismatched checksum: theirs/ours 0x%02X/0x%02X", theirs,
            computed & 0xFFu);
    return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
}

NLX_Status NLX_MessagePelcoD::ParseRawReadBufferForAResponse() {
    NLX_Address address = GetEffectiveAddress();
    if (DeviceIsPelcoP())
        SetPelcoP(true);
    ClearRequestArgs();
    const uint32_t n = GetRawLength();
    if (n < 4 || n > 21)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    NLX_Status status = CheckReplyChecksum(n);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const uint8_t* frame = GetRawBuffer();
    switch (m_pelcoP ? n - 1 : n) {
        case 4:
            status = ParseGeneralResponse();
            break;
        case 7:
            status = ParseExtendedResponse(frame[2] * 256u + frame[3], frame[4] * 256u + frame[5]);
            break;
        case 18:
            status = ParseQueryResponse();
            break;
        case 20:
            TraceText() << L"<CameraDataGet><Adr=" << frame[1] << L">";
            status = ParseCameraDataResponse(frame + 2, NLX_PELCO_CAMERA_DATA_SIZE);
            break;
        default:
            ClearResponseValues();
            status = NLX_STATUS_COM_MESSAGE_BAD;
            break;
    }
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The caller judges the address that answered.
    address.SetDeviceAddress(frame[1] + (m_pelcoP ? 1 : 0));
    SetAddress(address);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePelcoD::CheckResponseMatchesRequest() {
    if (!GetParent())
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (GetStatus() != NLX_STATUS_OK)
        return NLX_STATUS_OK;
    // The overlay status reply holds reticle, horizontal and vertical offset.
    size_t keep = 0;
    switch (GetMessageId()) {
        case NLX_MESSID_OVERLAY_OFFSET_X_GET:
            keep = 1;
            break;
        case NLX_MESSID_OVERLAY_OFFSET_Y_GET:
            keep = 2;
            break;
        case NLX_MESSID_OVERLAY_RETICLE_GET:
            keep = 0;
            break;
        default:
            return NLX_STATUS_OK;
    }
    if (GetResponseValueCount() != 3)
        return NLX_STATUS_OK;
    int32_t value = 0;
    NLX_Status valueStatus = NLX_STATUS_OK;
    NLX_Status status = GetResponseInt(keep, value);
    if (status == NLX_STATUS_OK)
        status = GetResponseValueStatus(keep, valueStatus);
    if (status == NLX_STATUS_OK)
        status = SetResponseUInt(static_cast<uint32_t>(value));
    if (status == NLX_STATUS_OK)
        status = SetResponseValueStatus(0, valueStatus);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
