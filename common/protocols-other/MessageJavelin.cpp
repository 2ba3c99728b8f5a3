#include "protocols-other/MessageJavelin.h"

#include <atomic>
#include <memory>
#include <vector>

#include "camera/BatchPropertyUpdate.h"
#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/Version.h"
#include "protocols-other/MessageBosch.h"
#include "protocols-other/MessagePools.h"

namespace {

constexpr uint8_t kFrame = 0xFF;
constexpr uint8_t kAck = 0x06;
constexpr uint8_t kNak = 0x15;
constexpr uint8_t kCohuStart = 0xF8;
constexpr uint8_t kPassThroughStart = 0x81;
constexpr uint8_t kSystemType = 0x07;
constexpr uint8_t kMaintenanceCommand = 2;
constexpr uint8_t kInquiryCommand = 1;
constexpr uint8_t kStatusCommand = 3;
constexpr uint8_t kPresetCommand = 5;
constexpr uint8_t kSavePresetBit = 0x80;
constexpr uint32_t kMinimumLength = 5;
constexpr uint32_t kCohuSwitchFrame = 6;
constexpr uint32_t kPassThroughFrame = 3;
constexpr uint32_t kInquiryPayload = 15;
constexpr uint32_t kStatusPayload = 6;
constexpr int32_t kCohuProtocol = 6;

// Status flags of payload byte 5.
constexpr uint8_t kAutoIrisOff = 0x08;
constexpr uint8_t kAutoFocusOff = 0x10;
constexpr uint8_t kCameraPowerOn = 0x40;

enum : uint8_t {
    kPollResponse = 0x80,
    kInquiryResponse = 0x82,
    kStatusResponse = 0x83,
    kAlarmStatusResponse = 0x84,
};

constexpr uint32_t kVersionSuffix = 'j' | 'a' << 8 | 'v' << 16;

struct ModelRow {
    char code;
    const wchar_t* tag;
    int32_t model;
};

// clang-format off
const ModelRow kModels[] = {
    {'s', L"<QzH264SD>",   6},
    {'4', L"<QzH264PM72>", 22},
    {'h', L"<QzH264HD>",   9},
    {'e', L"<QzH264Enc>",  10},
    {'t', L"<QzH264Thrm>", 12},
    {'i', L"<QzRT418>",    28},
    {'I', L"<QzRT418II>",  31},
};
// clang-format on

// The last address a frame for another device came to (its log line is
// quiet when it repeats).
std::atomic<uint32_t> g_lastIgnoredAddress{0xFFFFFFFFu};

// The two's complement of the sum, so that the summed bytes and it add up
// to 0.
uint8_t Checksum(const uint8_t* bytes, uint32_t n) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < n; ++i) sum += bytes[i];
    return static_cast<uint8_t>(0x100 - (sum & 0xFF));
}

bool IsCohuSwitch(const uint8_t* bytes, uint32_t n) {
    return n >= kCohuSwitchFrame && bytes[0] == kCohuStart && bytes[2] == 'J' && bytes[3] == 'C' &&
           bytes[4] == '2';
}

// The start of a "JC2" frame whose rest has not arrived yet.
bool CouldBeCohuSwitch(const uint8_t* bytes, uint32_t n) {
    static const uint8_t kText[] = {'J', 'C', '2'};
    if (n >= kCohuSwitchFrame || n == 0 || bytes[0] != kCohuStart)
        return false;
    for (uint32_t i = 2; i < n && i < 5; ++i)
        if (bytes[i] != kText[i - 2])
            return false;
    return true;
}

const wchar_t* OnOff(bool on) {
    return on ? L"On>" : L"Off>";
}

NLX_Camera* CameraOf(const NLX_Message& message) {
    return dynamic_cast<NLX_Camera*>(message.GetDevice());
}

}  // namespace

NLX_JavelinModel NLX_JavelinIdentify(char first, char second, uint8_t versionCode) {
    NLX_JavelinModel id;
    const ModelRow* row = nullptr;
    if (first == 'W')
        for (const ModelRow& r : kModels)
            if (r.code == second)
                row = &r;
    if (!row) {
        id.tag = std::wstring(L"<Model=") + static_cast<wchar_t>(static_cast<uint8_t>(first)) +
                 static_cast<wchar_t>(static_cast<uint8_t>(second)) + L">";
        NLX_LOG(NLX_LOG_INFO, L"Javelin - Unknown camera model %c%c", first, second);
        id.version = std::wstring(1, static_cast<wchar_t>(versionCode));
        return id;
    }
    id.model = row->model;
    id.tag = row->tag;
    const int32_t v = static_cast<int32_t>(versionCode) - 39;
    NLX_Version version;
    version.major = v / 10;
    version.minor = v % 10;
    version.build = 0;
    version.suffix = static_cast<int32_t>(kVersionSuffix);
    version.date = NLX_Timestamp();
    version.ToString(id.version);
    return id;
}

NLX_ObjectPool<NLX_MessageJavelin>& NLX_MessageJavelinPool() {
    static NLX_ObjectPool<NLX_MessageJavelin> pool(NLX_POOL_JAVELIN);
    return pool;
}
[[maybe_unused]] static auto& s_pool = NLX_MessageJavelinPool();

NLX_Status NLX_CreateMessageJavelin(int32_t messageId, NLX_Message*& out) {
    return NLX_CreatePooledMessage(NLX_MessageJavelinPool(), messageId, out);
}

NLX_MessageJavelin::NLX_MessageJavelin() {
    SetTraceAsText(false);
    TraceText() << L"<Javelin>";
}

NLX_Status NLX_MessageJavelin::ResetForReuse() {
    const NLX_Status status = NLX_MessagePhysical::ResetForReuse();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    TraceText() << L"<Javelin>";
    SetTraceAsText(false);
    SetResponsesExpected(1);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageJavelin::ReturnToPool() {
    return NLX_ReturnPooledMessage(NLX_MessageJavelinPool(), this);
}

// ---------------------------------------------------------------- requests

NLX_Status NLX_MessageJavelin::GenerateRawSendBuffer() {
    const int32_t id = GetMessageId();
    if (id == NLX_MSG_JAVELIN_RECEIVED)
        return NLX_STATUS_OK;
    ClearRawBuffer();
    const NLX_Status status =
        id == NLX_MESSID_SERIAL_PROTOCOL_SET ? AppendCohuFrame() : AppendCommand(id);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Only requests for a status or an inquiry are answered with a frame;
    // the device takes the others with an ACK, which the next response's
    // finder removes.
    uint32_t command = 0;
    if (id == NLX_MSG_JAVELIN_RAW || id == NLX_MSG_JAVELIN_RAW2)
        GetRequestArgUInt(0, command);
    const bool answered = id == NLX_MESSID_SERIAL_PROTOCOL_SET || id == NLX_MESSID_AUTO_IRIS_GET ||
                          id == NLX_MESSID_AUTO_FOCUS_GET || id == NLX_MESSID_CAMERA_POWER_GET ||
                          ((id == NLX_MSG_JAVELIN_RAW || id == NLX_MSG_JAVELIN_RAW2) &&
                           (command == kInquiryCommand || command == kStatusCommand));
    SetResponsesExpected(answered ? 1 : 0);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageJavelin::AppendCommand(int32_t id) {
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    NLX_Status status = NLX_STATUS_OK;
    switch (id) {
        case NLX_MESSID_AUTO_IRIS_GET:
        case NLX_MESSID_AUTO_FOCUS_GET:
        case NLX_MESSID_CAMERA_POWER_GET: {
            TraceText() << L"<StatusRequest>";
            const uint8_t data = 0;
            return AppendSystemFrame(kStatusCommand, &data, 1);
        }
        case NLX_MESSID_PRESET_SAVE:
        case NLX_MESSID_PRESET_GOTO: {
            status = GetRequestArgUInt(0, a);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            const bool save = id == NLX_MESSID_PRESET_SAVE;
            TraceText() << (save ? L"<SavePreset=" : L"<GotoPreset=") << a + 1 << L">";
            const uint8_t data = static_cast<uint8_t>(save ? (a | kSavePresetBit) : a);
            return AppendSystemFrame(kPresetCommand, &data, 1);
        }
        case NLX_MESSID_MAINTENANCE_MODE_SET: {
            int32_t state = 0;
            status = GetRequestArgInt(0, state);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            if (state != 0 && state != 1) {
                NLX_LOG(NLX_LOG_ERROR, L"Javelin - Unknown maintenance mode state %d", state);
                return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
            }
            TraceText() << L"<MaintenanceMode=" << OnOff(state == 1);
            const uint8_t data = static_cast<uint8_t>(state);
            return AppendSystemFrame(kMaintenanceCommand, &data, 1);
        }
        case NLX_MSG_JAVELIN_RAW:
        case NLX_MSG_JAVELIN_RAW2: {
            status = GetRequestArgUInt(0, a);
            if (status == NLX_STATUS_OK)
                status = GetRequestArgUInt(1, b);
            if (status == NLX_STATUS_OK && id == NLX_MSG_JAVELIN_RAW2)
                status = GetRequestArgUInt(2, c);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            const uint8_t data[2] = {static_cast<uint8_t>(b), static_cast<uint8_t>(c)};
            return AppendSystemFrame(static_cast<uint8_t>(a), data,
                                     id == NLX_MSG_JAVELIN_RAW2 ? 2 : 1);
        }
        default:
            ClearRawBuffer();
            NLX_LOG(NLX_LOG_ERROR, L"Javelin Message %d (0x%X) not recognized", id,
                    static_cast<uint32_t>(id));
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

NLX_Status NLX_MessageJavelin::AppendSystemFrame(uint8_t command, const uint8_t* data, uint32_t n) {
    const NLX_Address* destination = GetDestinationAddress();
    if (!destination)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const uint32_t address = static_cast<uint32_t>(destination->GetDeviceAddress());
    TraceText() << L"<Sys><Adr=" << address << L">";
    std::vector<uint8_t> frame = {kFrame,
                                  static_cast<uint8_t>(n + 5),
                                  kSystemType,
                                  command,
                                  static_cast<uint8_t>(address >> 8 & 0xFF),
                                  static_cast<uint8_t>(address & 0xFF)};
    frame.insert(frame.end(), data, data + n);
    frame.push_back(Checksum(frame.data() + 1, static_cast<uint32_t>(frame.size() - 1)));
    const NLX_Status status = AppendRawBytes(frame.data(), static_cast<uint32_t>(frame.size()));
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageJavelin::AppendCohuFrame() {
    uint32_t protocol = 0;
    NLX_Status status = GetRequestArgUInt(0, protocol);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (protocol != kCohuProtocol) {
        NLX_LOG(NLX_LOG_ERROR,
                L"Javelin - Can't change communications protocol to the specified value: %u",
                protocol);
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    const NLX_Address* destination = GetDestinationAddress();
    if (!destination)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    uint8_t frame[6] = {
        kCohuStart, static_cast<uint8_t>(destination->GetDeviceAddress() & 0xFF), 'J', 'C', '2', 0};
    frame[5] = static_cast<uint8_t>(((frame[1] ^ frame[2] ^ frame[3] ^ frame[4]) & 0x0F) + 0x80);
    TraceText() << L"<Adr=" << static_cast<uint32_t>(frame[1]) << L"><SetCommProtocol=Cohu>";
    status = AppendRawBytes(frame, sizeof frame);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---------------------------------------------------------------- responses

NLX_Status NLX_MessageJavelin::CalculateMinBytesToReadForResponse(const uint8_t* bytes,
                                                                  uint32_t& count,
                                                                  uint32_t& missing,
                                                                  uint32_t& frameLength) {
    // Everything the scan removes lies before its stop: the transport drops
    // it from the front of its buffer once 'count' is lowered.
    uint32_t stop = 0;
    bool stopped = false;
    for (uint32_t i = 0; i < count && !stopped; ++i) {
        if (bytes[i] == kAck) {
            if (i > stop) {
                std::vector<uint8_t> dropped(bytes + stop, bytes + i);
                uint32_t n = i - stop;
                DiscardReadBytes(false, dropped.data(), n, i - stop);
            }
            NLX_HERE.LogDump(false, NLX_LOG_RSP_HEX, &kAck, 1);
            NLX_LOG(NLX_LOG_RSP_PARSED, L"%S<ACK>", std::wstring(L"<Javelin>"));
            stop = i + 1;
        } else if (bytes[i] == kNak || bytes[i] == kFrame) {
            if (i > stop) {
                std::vector<uint8_t> dropped(bytes + stop, bytes + i);
                uint32_t n = i - stop;
                DiscardReadBytes(false, dropped.data(), n, i - stop);
            }
            if (bytes[i] == kNak) {
                NLX_LOG(NLX_LOG_RSP_PARSED, L"%S<NAK>", std::wstring(L"<Javelin>"));
            } else {
                ClearTraceText();
                TraceText() << L"<Javelin>";
            }
            stop = i;
            stopped = true;
        }
    }
    if (!stopped && count > stop) {
        std::vector<uint8_t> dropped(bytes + stop, bytes + count);
        uint32_t n = count - stop;
        DiscardReadBytes(false, dropped.data(), n, count - stop);
        stop = count;
    }
    bytes += stop;
    count -= stop;
    // A NAK is a frame of its own, which the parser refuses: the bytes after
    // it are framed afresh, where a frame length read past it would hold
    // the link until it is flushed.
    if (count > 0 && bytes[0] == kNak)
        frameLength = 1;
    else
        frameLength = count < 2 ? kMinimumLength : bytes[1] + 2u;
    missing = frameLength > count ? frameLength - count : 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageJavelin::ParseRawReadBufferForAResponse() {
    ClearResponseValues();
    SetReadPosition(0);
    const uint8_t* raw = GetRawBuffer();
    const uint32_t length = GetRawLength();
    uint8_t first = 0;
    uint8_t l = 0;
    uint8_t code = 0;
    NLX_Status status = ReadRawUInt8(first);
    if (status != NLX_STATUS_OK || first != kFrame)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    status = ReadRawUInt8(l);
    if (status != NLX_STATUS_OK || l + 2u != length || l < kMinimumLength)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    // A corrupted status must never turn a toggle the wrong way.
    if (Checksum(raw + 1, length - 2) != raw[length - 1]) {
        NLX_LOG(NLX_LOG_RSP_PARSED_DEVICE, L"Javelin - Response checksum mismatch");
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    status = ReadRawUInt8(code);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    switch (code) {
        case kPollResponse:
            TraceText() << L"<PollResp>";
            return NLX_STATUS_OK;
        case kAlarmStatusResponse:
            TraceText() << L"<AlarmStatusResp>";
            return NLX_STATUS_OK;
        case kInquiryResponse:
            return ParseInquiry();
        case kStatusResponse:
            return ParseStatus();
        default:
            NLX_LOG(NLX_LOG_RSP_PARSED_DEVICE, L"Javelin - Ignoring unknown response code 0x%02X",
                    code);
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
}

NLX_Status NLX_MessageJavelin::ParseInquiry() {
    TraceText() << L"<InquiryResp>";
    uint8_t payload[kInquiryPayload] = {};
    if (GetUnreadByteCount() < kInquiryPayload + 1 ||
        ReadRawBytes(payload, kInquiryPayload) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    const char c1 = static_cast<char>(payload[0]);
    const char c2 = static_cast<char>(payload[1]);
    const NLX_JavelinModel id = NLX_JavelinIdentify(c1, c2, payload[6]);
    TraceText() << id.tag << L"<Version=" << id.version << L">";
    std::wstring name;
    name += static_cast<wchar_t>(static_cast<uint8_t>(c1));
    name += static_cast<wchar_t>(static_cast<uint8_t>(c2));
    NLX_Status status = AppendResponseUInt(static_cast<uint32_t>(id.model));
    if (status == NLX_STATUS_OK)
        status = AppendResponseString(name);
    if (status == NLX_STATUS_OK)
        status = AppendResponseString(id.version);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageJavelin::ParseStatus() {
    uint8_t payload[kStatusPayload] = {};
    if (GetUnreadByteCount() < kStatusPayload + 1 ||
        ReadRawBytes(payload, kStatusPayload) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    const uint8_t flags = payload[5];
    const bool iris = (flags & kAutoIrisOff) == 0;
    const bool focus = (flags & kAutoFocusOff) == 0;
    const bool power = (flags & kCameraPowerOn) != 0;
    TraceText() << L"<StatusResp><AutoIris=" << OnOff(iris) << L"<AutoFocus=" << OnOff(focus)
                << L"<CamPower=" << OnOff(power);
    NLX_Status status = AppendResponseUInt(iris ? 1 : 0);
    if (status == NLX_STATUS_OK)
        status = AppendResponseUInt(focus ? 1 : 0);
    if (status == NLX_STATUS_OK)
        status = AppendResponseUInt(power ? 1 : 0);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageJavelin::CheckResponseMatchesRequest() {
    const auto* request = dynamic_cast<const NLX_Message*>(GetParent());
    const int32_t id = request ? request->GetMessageId() : GetMessageId();
    int32_t value = 0;
    switch (id) {
        case NLX_MESSID_AUTO_IRIS_GET:
        case NLX_MESSID_AUTO_FOCUS_GET:
        case NLX_MESSID_CAMERA_POWER_GET: {
            const size_t index = id == NLX_MESSID_AUTO_IRIS_GET    ? 0
                                 : id == NLX_MESSID_AUTO_FOCUS_GET ? 1
                                                                   : 2;
            if (GetResponseValueCount() != 3 || GetResponseInt(index, value) != NLX_STATUS_OK)
                return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
            if (id == NLX_MESSID_CAMERA_POWER_GET)
                value = value ? 1 : 2;
            ClearResponseValues();
            const NLX_Status status = AppendResponseUInt(static_cast<uint32_t>(value));
            return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
        }
        case NLX_MESSID_SERIAL_PROTOCOL_SET:
            if (NLX_Camera* camera = CameraOf(*this))
                camera->SetProtocol(static_cast<NLX_eMessageProtocol>(kCohuProtocol));
            return NLX_STATUS_OK;
        default:
            return NLX_STATUS_OK;
    }
}

// ---------------------------------------------------------------- device side

uint8_t NLX_MessageJavelin::SecondStart() const {
    const NLX_MessageDevice* device = GetDevice();
    if (!device || !device->IsCameraPassThroughOn())
        return kCohuStart;
    return PassesCameraCommands() ? kPassThroughStart : 0;
}

NLX_Status NLX_MessageJavelin::CalculateMinBytesToReadForNextMessage(uint8_t* bytes,
                                                                     uint32_t& count,
                                                                     uint32_t& missing,
                                                                     uint32_t& frameLength) {
    const uint8_t second = SecondStart();
    uint32_t stop = count;
    for (uint32_t i = 0; i < count; ++i) {
        if (bytes[i] == kFrame) {
            stop = i;
            break;
        }
        if (second == 0 || bytes[i] != second)
            continue;
        SetTraceAsText(true);
        // A "JC2" frame split across reads waits for its rest.
        if (second == kPassThroughStart || IsCohuSwitch(bytes + i, count - i) ||
            CouldBeCohuSwitch(bytes + i, count - i)) {
            stop = i;
            break;
        }
    }
    if (stop > 0)
        DiscardReadBytes(IsTraceAsText(), bytes, count, stop);
    if (count > 0 && second == kPassThroughStart && bytes[0] == kPassThroughStart)
        frameLength = kPassThroughFrame;
    else if (count > 0 && second == kCohuStart && bytes[0] == kCohuStart)
        frameLength = kCohuSwitchFrame;
    else
        frameLength = count < kMinimumLength ? kMinimumLength : bytes[1] + 2u;
    missing = frameLength > count ? frameLength - count : 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageJavelin::ValidateRawReadBuffer() {
    SetReadPosition(0);
    ClearTraceText();
    TraceText() << L"<Javelin>";
    NLX_Status status = NLX_STATUS_OK;
    if (IsCohuOrCameraCommand(GetRawBuffer(), GetRawLength(), status))
        return NLX_STATUS_OK;
    const uint8_t* raw = GetRawBuffer();
    const uint32_t length = GetRawLength();
    uint8_t first = 0, l = 0, type = 0, command = 0;
    for (uint8_t* field : {&first, &l, &type, &command}) {
        status = ReadRawUInt8(*field);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    if (first != kFrame) {
        NLX_LOG(NLX_LOG_ERROR, L"Javelin - Message does not start with frame character 0x%02X",
                kFrame);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    if (l + 2u != length || length < kMinimumLength + 2)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    if (Checksum(raw + 1, length - 2) != raw[length - 1])
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    TraceText() << L"<Len=" << l << L">";
    const uint32_t address = static_cast<uint32_t>(raw[4]) << 8 | raw[5];
    TraceText() << L"<Addr=" << address << L">";
    const uint32_t own = NLX_OneWayOwnMultiDropId(*this) & 0xFFFFu;
    if (address != own) {
        uint32_t last = g_lastIgnoredAddress.load();
        LogIgnoredNonBroadcast(L"Javelin", last, address, own);
        g_lastIgnoredAddress.store(last);
        return NLX_STATUS_COM_MESSAGE_FILTERED;
    }
    NLX_Address effective = GetEffectiveAddress();
    effective.SetDeviceAddress(static_cast<int32_t>(address));
    SetAddress(effective);
    if (type != kSystemType) {
        NLX_LOG(NLX_LOG_ERROR, L"Javelin - Unknown command type 0x%02X", type);
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    SetReadPosition(3);
    return NLX_STATUS_OK;
}

bool NLX_MessageJavelin::IsCohuOrCameraCommand(const uint8_t* bytes, uint32_t length,
                                               NLX_Status& status) {
    status = NLX_STATUS_OK;
    if (bytes && length >= 4 && bytes[0] == kCohuStart) {
        SetTraceAsText(true);
        SetReadPosition(0);
        return true;
    }
    return IsCameraPassThroughCommand(bytes, length, status);
}

bool NLX_MessageJavelin::HandleCohuOrCameraCommand(const uint8_t* bytes, uint32_t length,
                                                   NLX_Status& status) {
    status = NLX_STATUS_OK;
    if (!bytes || length < 4 || bytes[0] != kCohuStart)
        return HandleCameraPassThroughCommand(bytes, length, status);
    SetTraceAsText(true);
    if (!IsCohuSwitch(bytes, length) || length != kCohuSwitchFrame)
        return true;  // another Cohu frame: taken, not answered
    NLX_LOG(NLX_LOG_INFO, L"Javelin - Changing back to Cohu protocol via special 'JC2' message.");
    NLX_Message* created = nullptr;
    status = NLX_CreateDeviceMessage(GetDevice(), NLX_MSG_JAVELIN_RECEIVED, created);
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return false;
    }
    auto* reply = dynamic_cast<NLX_MessagePhysical*>(created);
    NLX_Camera* camera = CameraOf(*this);
    if (!reply || !camera) {
        created->Release();
        status = NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        return false;
    }
    // The protocol changes once the reply has gone out in Javelin.
    auto callback = std::make_unique<NLX_MessageCallbackBatchPropertyUpdate>(camera, true);
    NLX_BatchPropertyUpdate* batch = callback->GetBatch();
    status = batch
                 ? batch->AddSerialMessageProtocol(static_cast<NLX_eMessageProtocol>(kCohuProtocol))
                 : NLX_STATUS_MALLOC_FAILED;
    if (status == NLX_STATUS_OK)
        status = BuildStatusReply(*reply);
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        created->Release();
        return false;
    }
    reply->SetAddress(GetEffectiveAddress());
    reply->SetCallback(callback.release(), nullptr, 0, 0, true);
    status = AddChild(reply);
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        created->Release();
        return false;
    }
    return true;
}

NLX_Status NLX_MessageJavelin::BuildStatusReply(NLX_MessagePhysical& reply) {
    NLX_Camera* camera = CameraOf(*this);
    const bool focus = camera->GetFocusAutoEnabled() != 0;
    const bool iris = camera->GetIrisAutoEnabled() != 0;
    int32_t power = 0;
    camera->GetCameraPower(power);
    uint8_t frame[10] = {kFrame, 8, kStatusResponse, 0, 0, 0, 0, 0, 0, 0};
    uint8_t& flags = frame[3 + 5];
    if (!focus)
        flags |= kAutoFocusOff;
    if (!iris)
        flags |= kAutoIrisOff;
    if (power == 1)
        flags |= kCameraPowerOn;
    frame[9] = Checksum(frame + 1, 8);
    reply.ClearTraceText();
    reply.TraceText() << L"<Javelin><StatusResponse><AutoFocus=" << OnOff(focus) << L"<AutoIris="
                      << OnOff(iris) << L"<CamPower="
                      << (power == 1   ? L"On>"
                          : power == 2 ? L"Off>"
                                       : L"Unknown>");
    return reply.SetRawBuffer(frame, sizeof frame);
}

NLX_Status NLX_MessageJavelin::ProcessRequest() {
    NLX_Status status = NLX_STATUS_OK;
    if (!HandleCohuOrCameraCommand(GetRawBuffer(), GetRawLength(), status) &&
        status == NLX_STATUS_OK) {
        status = ValidateRawReadBuffer();
        if (status == NLX_STATUS_COM_MESSAGE_FILTERED)
            status = NLX_STATUS_OK;
    }
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
    NotifyParent();
    return status;
}
