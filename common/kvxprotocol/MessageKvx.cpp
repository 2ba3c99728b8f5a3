#include "kvxprotocol/MessageKvx.h"

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <iomanip>
#include <iterator>
#include <optional>
#include <sstream>
#include <vector>

#include "comms/IoHandleSocket.h"
#include "comms/MessageDevice.h"
#include "comms/MessageFactory.h"
#include "core/HexText.h"
#include "core/Log.h"
#include "core/Random.h"
#include "core/SourceFile.h"
#include "kvxprotocol/KvxFrameWalk.h"
#include "kvxprotocol/KvxIds.h"

namespace {

// One counter for every transport of the process.
std::atomic<uint32_t> g_sequenceCounter{0};

constexpr int32_t kMaxReplyDelayMs = 2000;

NLX_Status Traced(NLX_Status status) {
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

int32_t LittleEndian32(const uint8_t (&bytes)[4]) {
    return static_cast<int32_t>(uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 |
                                uint32_t{bytes[2]} << 16 | uint32_t{bytes[3]} << 24);
}

void WriteLittleEndian32(int32_t value, uint8_t (&bytes)[4]) {
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

std::wstring MacText(const NLX_MacAddress& mac) {
    return mac.ToString();
}

std::wstring CanIdText(int32_t id) {
    std::wostringstream text;
    text << std::uppercase << std::hex << std::setw(4) << std::setfill(L'0')
         << static_cast<uint32_t>(id);
    return text.str();
}

const wchar_t* MessageTypeWord(uint32_t type) {
    switch (type) {
        case NLX_KVX_GET_REQUEST:
            return L"<GetRequest>";
        case NLX_KVX_GET_RESPONSE:
            return L"<GetResponse>";
        case NLX_KVX_SET_REQUEST:
            return L"<SetRequest>";
        case NLX_KVX_SET_RESPONSE:
            return L"<SetResponse>";
        case NLX_KVX_FILE_REQUEST:
            return L"<FileRequest>";
        case NLX_KVX_FILE_RESPONSE:
            return L"<FileResponse>";
        default:
            return nullptr;
    }
}

// A cursor over a message's own raw buffer that leaves its read position
// alone; it only reads.
class OwnReader {
  public:
    explicit OwnReader(const NLX_MessagePhysical& message)
        : m_length(message.GetRawLength()),
          m_cursor(const_cast<uint8_t*>(message.GetRawBuffer()), NLX_RAW_BUFFER_SIZE, m_length,
                   m_position) {}

    NLX_MessagePhysicalFormat& Cursor() { return m_cursor; }

    // Skips the header text, the options and the sequence number.
    NLX_Status ReadType(uint32_t& type) {
        return NLX_KvxReadMessageType(m_cursor, NLX_KVX_HEADER_TEXT_SIZE, type);
    }

  private:
    uint32_t m_length;
    uint32_t m_position = 0;
    NLX_MessagePhysicalFormat m_cursor;
};

}  // namespace

// ---------------------------------------------------------------- creation

NLX_ObjectPool<NLX_MessageKvx>& NLX_MessageKvxPool() {
    static NLX_ObjectPool<NLX_MessageKvx> pool(L"MsgKvx");
    return pool;
}

NLX_Status NLX_CreateMessageKvx(int32_t messageId, NLX_Message*& out) {
    out = nullptr;
    NLX_MessageKvx* message = nullptr;
    NLX_Status status = NLX_MessageKvxPool().Acquire(message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    message->SetMessageId(messageId);
    out = message;
    return NLX_STATUS_OK;
}

NLX_Status NLX_ZidUdoiceModeToCameraMode(uint32_t mode, int32_t& cameraMode) {
    static const int32_t kModes[] = {-1, 1, 2, 0, 3, 4, 5};
    if (mode >= std::size(kModes))
        return NLX_STATUS_INVALID_PARAMETER;
    cameraMode = kModes[mode];
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- life cycle

void NLX_MessageKvx::AssignSequenceNumber() {
    const uint32_t n = g_sequenceCounter.fetch_add(1);
    SetSequenceNumber(n % NLX_KVX_SEQUENCE_NUMBERS + NLX_KVX_FIRST_SEQUENCE_NUMBER);
}

uint32_t NLX_MessageKvx::PeekNextSequenceNumber() {
    return g_sequenceCounter.load() % NLX_KVX_SEQUENCE_NUMBERS + NLX_KVX_FIRST_SEQUENCE_NUMBER;
}

NLX_Status NLX_MessageKvx::ResetForReuse() {
    NLX_Status status = NLX_MessagePhysical::ResetForReuse();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_disconnectAfterCompletion = false;
    m_traceFields = true;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageKvx::ReturnToPool() {
    ReleaseAllChildren();
    return NLX_MessageKvxPool().Return(this);
}

NLX_MessageKvxFormat NLX_MessageKvx::Format() {
    return NLX_MessageKvxFormat(m_traceFields ? &TraceText() : nullptr, Cursor(), this);
}

void NLX_MessageKvx::UpdateFieldTracing() {
    // The names and values of the fields are most of a frame's cost; the
    // header's pieces are cheap and always traced.
    m_traceFields = NLX_LogWantsText(NLX_LOG_MSG_PARSED) || NLX_LogWantsText(NLX_LOG_RSP_PARSED) ||
                    NLX_LogWantsText(NLX_LOG_MSG_PARSED_DEVICE) ||
                    NLX_LogWantsText(NLX_LOG_RSP_PARSED_DEVICE);
}

// ---------------------------------------------------------------- framing

NLX_Status NLX_MessageKvx::CalculateMinBytesToReadForNextMessage(uint8_t*, uint32_t&,
                                                                 uint32_t& missing,
                                                                 uint32_t& frameLength) {
    missing = 0;
    frameLength = 0;
    return NLX_STATUS_NOT_IMPLEMENTED;
}

NLX_Status NLX_MessageKvx::CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                              uint32_t& missing,
                                                              uint32_t& frameLength) {
    missing = 0;
    frameLength = 0;
    const NLX_Address* destination = GetDestinationAddress();
    if (destination && destination->GetTransport() == NLX_TRANSPORT_UDP)
        return NLX_STATUS_NOT_IMPLEMENTED;  // one datagram, one frame
    const uint32_t start = NLX_KvxFindHeader(bytes, count);
    const uint32_t held = count - start;
    count = held;  // the bytes before the header are dropped
    if (held < NLX_KVX_HEADER_TEXT_SIZE) {
        missing = NLX_KVX_HEADER_TEXT_SIZE - held;
        return NLX_STATUS_OK;
    }
    uint32_t length = 0;
    bool statusMayFollow = false;
    const NLX_Status walked =
        NLX_KvxWalkFrame(bytes + start, held, length, nullptr, &statusMayFollow);
    // An open answer may end before its optional status: with a gap time-out
    // the transport waits that long for it, then takes what it holds.
    if (walked == NLX_STATUS_OPERATION_FAILED || (statusMayFollow && GetGapTimeout() != 0))
        missing = 1;
    else
        frameLength = walked == NLX_STATUS_OK ? length : held;  // a bad frame is the parser's
    return NLX_STATUS_OK;
}

void NLX_MessageKvx::AppendTrafficDump(const uint8_t* bytes, uint32_t count, bool asText, bool,
                                       std::wstring& text) const {
    NLX_KvxAppendMaskedDump(
        bytes, count, 0, NLX_KvxFrameNamesSecret(GetRawBuffer(), GetRawLength(), 0), asText, text);
}

// ---------------------------------------------------------------- header

NLX_Status NLX_MessageKvx::WriteHeader() {
    const NLX_Address* destination = GetDestinationAddress();
    NLX_Address none;
    const NLX_Address& to = destination ? *destination : none;
    NLX_MacAddress mac;
    to.GetMacFilter(mac);
    const int32_t delay = to.GetReplyDelay();
    const int32_t canId = GetBusMessageId();
    const uint32_t options = (to.IsBroadcast() ? 1u : 0u) + (mac.IsSet() ? 1u : 0u) +
                             static_cast<uint32_t>(to.GetIgnoredMacCount()) +
                             (delay != 0 ? 1u : 0u) + (canId != -1 ? 1u : 0u);
    ClearTraceText();
    UpdateFieldTracing();
    if (!HasSequenceNumber())
        AssignSequenceNumber();
    ClearRawBuffer();
    std::wostream& trace = TraceText();
    NLX_MessagePhysicalFormat cursor = Cursor();
    auto option = [&](uint32_t kind, const uint8_t* data, uint32_t n) {
        NLX_Status status = cursor.WriteVarUint(kind);
        if (status == NLX_STATUS_OK)
            status = cursor.WriteVarUint(n);
        if (status == NLX_STATUS_OK && n > 0)
            status = cursor.WriteBytes(data, n);
        return status;
    };
    NLX_Status status = cursor.WriteAscii(NLX_KVX_HEADER_TEXT);
    if (status == NLX_STATUS_OK)
        status = cursor.WriteVarUint(options);
    trace << L"<KVX><AdrOpt=" << options << L'>';
    if (status == NLX_STATUS_OK && to.IsBroadcast()) {
        status = option(NLX_KVX_OPTION_BROADCAST, nullptr, 0);
        trace << L"<Broadcast>";
    }
    if (status == NLX_STATUS_OK && mac.IsSet()) {
        status = option(NLX_KVX_OPTION_MAC, mac.GetBytes(), NLX_MacAddress::GetSize());
        trace << L"<Mac=" << MacText(mac) << L'>';
    }
    for (const NLX_MacAddress& ignored : to.GetIgnoredMacs()) {
        if (status != NLX_STATUS_OK)
            break;
        status = option(NLX_KVX_OPTION_MAC_IGNORE, ignored.GetBytes(), NLX_MacAddress::GetSize());
        trace << L"<MacIgnore=" << MacText(ignored) << L'>';
    }
    if (status == NLX_STATUS_OK && delay != 0) {
        uint8_t data[4];
        WriteLittleEndian32(delay, data);
        status = option(NLX_KVX_OPTION_RESP_DELAY_MAX, data, 4);
        trace << L"<RespDelayMax=" << delay << L'>';
    }
    if (status == NLX_STATUS_OK && canId != -1) {
        uint8_t data[4];
        WriteLittleEndian32(canId, data);
        status = option(NLX_KVX_OPTION_CAN_MSG_ID, data, 4);
        trace << L"<CanMsgId=" << CanIdText(canId) << L'>';
    }
    if (status == NLX_STATUS_OK)
        status = cursor.WriteVarUint(GetSequenceNumber());
    trace << L"<Seq=" << GetSequenceNumber() << L'>';
    return Traced(status);
}

NLX_Status NLX_MessageKvx::ValidateRawReadBuffer() {
    SetReadPosition(0);
    ClearTraceText();
    UpdateFieldTracing();
    ClearRequestArgs();
    char text[NLX_KVX_HEADER_TEXT_SIZE] = {};
    NLX_MessagePhysicalFormat cursor = Cursor();
    if (cursor.ReadBytes(text, NLX_KVX_HEADER_TEXT_SIZE) != NLX_STATUS_OK ||
        std::memcmp(text, NLX_KVX_HEADER_TEXT, NLX_KVX_HEADER_TEXT_SIZE) != 0)
        return NLX_STATUS_COM_MESSAGE_BAD;
    TraceText() << L"<KVX>";
    uint32_t options = 0;
    NLX_Status status = ReadRawVarUint(options);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    TraceText() << L"<AdrOpt=" << options << L'>';
    for (uint32_t i = 0; i < options; ++i) {
        uint32_t kind = 0;
        uint32_t length = 0;
        if ((status = ReadRawVarUint(kind)) != NLX_STATUS_OK ||
            (status = ReadRawVarUint(length)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
        status = ReadAddressOption(kind, length);
        if (status == NLX_STATUS_COM_MESSAGE_FILTERED)
            return status;
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    uint32_t sequence = 0;
    if ((status = ReadRawVarUint(sequence)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetSequenceNumber(sequence);
    TraceText() << L"<Seq=" << sequence << L'>';
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageKvx::ReadAddressOption(uint32_t kind, uint32_t length) {
    static const uint32_t kLengths[] = {0, 0, 0, 0, 0, 6, 6, 4, 4};
    const bool known = kind >= NLX_KVX_OPTION_BROADCAST && kind <= NLX_KVX_OPTION_CAN_MSG_ID;
    if (!known) {
        NLX_Status status = ReadRawBytes(nullptr, length);
        if (status != NLX_STATUS_OK)
            return status;
        TraceText() << L"<IgnoreUnknownAddressOption=" << kind << L'>';
        return NLX_STATUS_OK;
    }
    if (length != kLengths[kind])
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    uint8_t data[6] = {};
    NLX_Status status = ReadRawBytes(data, length);
    if (status != NLX_STATUS_OK)
        return status;
    NLX_Address own = GetEffectiveAddress();
    const NLX_MessageDevice* device = GetDevice();
    const NLX_MacAddress mine = device ? device->GetMacAddress() : NLX_MacAddress();
    const NLX_MacAddress mac(data);
    uint8_t four[4];
    std::memcpy(four, data, 4);
    const int32_t value = LittleEndian32(four);
    switch (kind) {
        case NLX_KVX_OPTION_BROADCAST:
            own.SetBroadcast(true);
            if (own.GetType() == NLX_ADDRESS_IPV4)
                own.SetIpv4(0xFFFFFFFFu);
            TraceText() << L"<Broadcast>";
            break;
        case NLX_KVX_OPTION_MAC:
            own.SetMacFilter(mac);
            TraceText() << L"<Mac=" << MacText(mac) << L'>';
            if (mine != mac) {
                NLX_LOG(NLX_LOG_INFO,
                        L"MAC 'filter' flag is set; rejecting request.  Mine(%S) != Message(%S)",
                        MacText(mine), MacText(mac));
                return NLX_STATUS_COM_MESSAGE_FILTERED;
            }
            break;
        case NLX_KVX_OPTION_MAC_IGNORE:
            own.AddIgnoredMac(mac);
            TraceText() << L"<MacIgnore=" << MacText(mac) << L'>';
            if (mine == mac) {
                NLX_LOG(NLX_LOG_INFO,
                        L"MAC 'ignore' flag is set; rejecting request.  Mine(%S) == Message(%S)",
                        MacText(mine), MacText(mac));
                return NLX_STATUS_COM_MESSAGE_FILTERED;
            }
            break;
        case NLX_KVX_OPTION_RESP_DELAY_MAX:
            TraceText() << L"<RespDelayMax=" << value << L'>';
            if (value > 0 && value < kMaxReplyDelayMs) {
                const int32_t delay =
                    static_cast<int32_t>(int64_t{NLX_RandomNext()} * value / NLX_RANDOM_MAX);
                own.SetReplyDelay(delay);
                TraceText() << L"<CalcDelay=" << delay << L'>';
            }
            break;
        default:
            SetBusMessageId(value);
            TraceText() << L"<CanMsgId=" << CanIdText(value) << L'>';
            break;
    }
    SetAddress(own);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageKvx::ParseHeaderAndType(uint32_t& type) {
    type = 0;
    // The header check of this protocol's frame, also for the CAN variant
    // (whose own check only measures the frame).
    NLX_Status status = NLX_MessageKvx::ValidateRawReadBuffer();
    // A frame of another protocol and a filtered one are not failures of
    // this message: the transport drops them and reads on.
    if (status == NLX_STATUS_COM_MESSAGE_FILTERED ||
        (status == NLX_STATUS_COM_MESSAGE_BAD && TraceText().tellp() <= 0))
        return status;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return Traced(ReadRawVarUint(type));
}

NLX_Status NLX_MessageKvx::SkipHeaderText() {
    return ReadRawBytes(nullptr, NLX_KVX_HEADER_TEXT_SIZE);
}

NLX_Status NLX_MessageKvx::SkipAddressOptions() {
    NLX_MessagePhysicalFormat cursor = Cursor();
    return NLX_KvxSkipAddressOptions(cursor);
}

NLX_Status NLX_MessageKvx::ReadSequenceNumber() {
    uint32_t sequence = 0;
    return ReadRawVarUint(sequence);
}

NLX_Status NLX_MessageKvx::ReadOwnMessageType(uint32_t& type) const {
    OwnReader reader(*this);
    return reader.ReadType(type);
}

// ---------------------------------------------------------------- fields

NLX_Status NLX_MessageKvx::WriteSetRequestStart(uint32_t count) {
    NLX_Status status = WriteHeader();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_MessagePhysicalFormat cursor = Cursor();
    status = cursor.WriteVarUint(NLX_KVX_SET_REQUEST);
    if (status == NLX_STATUS_OK)
        status = cursor.WriteVarUint(count);
    TraceText() << L"<SetRequest><" << count << L'>';
    return Traced(status);
}

NLX_Status NLX_MessageKvx::WriteIntField(uint32_t id, int32_t value) {
    return Traced(Format().WriteIntField(id, value));
}

NLX_Status NLX_MessageKvx::WriteStringField(uint32_t id, const std::wstring& text) {
    return Traced(Format().WriteStringField(id, text));
}

NLX_Status NLX_MessageKvx::WriteBytesField(uint32_t id, const std::string& bytes) {
    return Traced(Format().WriteBytesField(id, bytes));
}

NLX_Status NLX_MessageKvx::ReadFieldId(uint32_t& id) {
    NLX_Status status = ReadRawVarUint(id);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (m_traceFields)
        TraceText() << L'<' << NLX_KvxGetIdName(id) << L"==";
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageKvx::ReadFieldValue(NLX_Variant& value, bool secret) {
    return Traced(Format().ReadFieldValue(value, secret));
}

// ---------------------------------------------------------------- responses

NLX_Status NLX_MessageKvx::ParseRawReadBufferForAResponse() {
    uint32_t type = 0;
    NLX_Status status = ParseHeaderAndType(type);
    if (status != NLX_STATUS_OK)
        return status;
    switch (type) {
        case NLX_KVX_GET_RESPONSE:
        case NLX_KVX_SET_RESPONSE:
            TraceText() << MessageTypeWord(type);
            return Traced(ParseFieldList());
        case NLX_KVX_FILE_RESPONSE:
            TraceText() << MessageTypeWord(type);
            return Traced(ParseFileResponse());
        default:
            TraceText() << L"<MessageID=" << type << L'>';
            ClearRequestArgs();
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
}

NLX_Status NLX_MessageKvx::ParseFieldList() {
    uint32_t count = 0;
    NLX_Status status = ReadRawVarUint(count);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    TraceText() << L'<' << count << L'>';
    if (count > NLX_KVX_MAX_FIELDS)
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    ClearResponseValues();
    // One codec over the read position for the whole list.
    NLX_MessageKvxFormat format = Format();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        if ((status = format.ReadVarUint(id)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (m_traceFields)
            TraceText() << L'<' << NLX_KvxGetIdName(id) << L"==";
        // Only the trace masks a secret value.
        NLX_Variant value;
        const bool secret = m_traceFields && NLX_KvxIsSecretId(id);
        if ((status = format.ReadFieldValue(value, secret)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
        // A skipped value of an unknown type leaves the variant as it was and
        // keeps its place as a null.
        if (value.GetType() == NLX_VARIANT_UNKNOWN)
            value.SetNull();
        if (NLX_KvxIdLow(id) != NLX_KMGID_KMGID_STATUS) {
            if ((status = AppendResponseValue(std::move(value))) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            continue;
        }
        NLX_Status carried = NLX_STATUS_OK;
        const size_t values = GetResponseValueCount();
        if (value.GetType() != NLX_VARIANT_STATUS || values == 0 ||
            value.GetStatus(carried) != NLX_STATUS_OK)
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
        if ((status = SetResponseValueStatus(values - 1, carried)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageKvx::ParseFileResponse() {
    uint32_t operation = 0;
    NLX_Status status = ReadRawVarUint(operation);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const wchar_t* word = nullptr;
    std::vector<const wchar_t*> results;
    switch (operation) {
        case NLX_KVX_FILE_OPEN_WRITE:
        case NLX_KVX_FILE_OPEN_READ:
        case NLX_KVX_FILE_OPEN_ERASE:
            word = operation == NLX_KVX_FILE_OPEN_WRITE  ? L"<OpenWrite>"
                   : operation == NLX_KVX_FILE_OPEN_READ ? L"<OpenRead>"
                                                         : L"<OpenErase>";
            results = {L"Handle", L"StartAddress", L"Size"};
            break;
        case NLX_KVX_FILE_WRITE:
        case NLX_KVX_FILE_READ:
            word = operation == NLX_KVX_FILE_WRITE ? L"<Write>" : L"<Read>";
            results = {L"Handle", L"Address", L"Size"};
            break;
        case NLX_KVX_FILE_COMMIT:
            word = L"<Commit>";
            results = {L"Handle", L"PercentDone"};
            break;
        case NLX_KVX_FILE_CLOSE:
            word = L"<Close>";
            results = {L"Handle"};
            break;
        default:
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    TraceText() << word;
    ClearResponseValues();
    uint32_t last = 0;
    for (const wchar_t* name : results) {
        if ((status = ReadRawVarUint(last)) != NLX_STATUS_OK ||
            (status = AppendResponseUInt(last)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
        TraceText() << L'<' << name << L'=' << last << L'>';
    }
    if (operation == NLX_KVX_FILE_READ) {
        // The count is checked against the bytes left before anything is copied.
        std::string data;
        if ((status = ReadRawString(data, last)) != NLX_STATUS_OK ||
            (status = AppendResponseBytes(data)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
        TraceText() << L"<Data>";
    } else if (results.size() == 3 && operation != NLX_KVX_FILE_WRITE) {
        // The open operations end with a status when the device sends one.
        uint32_t code = NLX_STATUS_OK;
        if (GetUnreadByteCount() > 0 && (status = ReadRawVarUint(code)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if ((status = AppendResponseUInt(code)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
        TraceText() << L"<Status=" << NLX_StatusName(static_cast<NLX_Status>(code)) << L'>';
    }
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- time-outs

uint32_t NLX_MessageKvx::GetExtraResponseTimeout() const {
    uint32_t type = 0;
    NLX_Status status = ReadOwnMessageType(type);
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return 0;
    }
    if (type == NLX_KVX_SET_REQUEST)
        return GetSetRequestExtraTimeout();
    if (type == NLX_KVX_FILE_REQUEST)
        return GetFileRequestExtraTimeout();
    return 0;
}

uint32_t NLX_MessageKvx::GetSetRequestExtraTimeout() const {
    // Sets of the video-output properties reconfigure the encoder.
    auto isVideoOutput = [](int32_t v) {
        return (v >= 133 && v <= 220) || (v >= 222 && v <= 229) || (v >= 290 && v <= 297) ||
               (v >= 1024 && v <= 1031);
    };
    for (size_t i = 0; i < GetRequestArgCount(); i += 2) {
        NLX_Variant arg;
        int32_t v = 0;
        if (GetRequestArg(i, arg) != NLX_STATUS_OK ||
            (arg.GetType() != NLX_VARIANT_INT32 && arg.GetType() != NLX_VARIANT_UINT32))
            continue;
        arg.GetInteger(v);
        if (isVideoOutput(v))
            return 7000;
    }
    return 0;
}

uint32_t NLX_MessageKvx::GetFileRequestExtraTimeout() const {
    OwnReader reader(*this);
    NLX_MessagePhysicalFormat& cursor = reader.Cursor();
    uint32_t type = 0;
    if (reader.ReadType(type) != NLX_STATUS_OK)
        return 0;
    uint32_t operation = 0;
    if (cursor.ReadVarUint(operation) != NLX_STATUS_OK)
        return 0;
    switch (operation) {
        case NLX_KVX_FILE_OPEN_WRITE:
        case NLX_KVX_FILE_CLOSE:
        case NLX_KVX_FILE_OPEN_ERASE:
            return 10000;
        case NLX_KVX_FILE_OPEN_READ: {
            uint32_t fileType = 0;
            if (cursor.ReadVarUint(fileType) != NLX_STATUS_OK)
                return 0;
            if (fileType == NLX_KMFTID_CONFIGURATION)
                return 5000;
            if (fileType != NLX_KMFTID_OPERATIONS_LOG)
                return 0;
            uint32_t logType = 0;
            cursor.ReadVarUint(logType);
            return logType == NLX_OLT_PERSISTENT ? 10000 : 5000;
        }
        default:
            return 0;
    }
}

// ---------------------------------------------------------------- normalising

namespace {

// A response's values with their statuses, rebuilt in place.
struct Values {
    std::vector<NLX_Variant> values;
    std::vector<NLX_Status> statuses;

    explicit Values(const NLX_Message& m) {
        for (size_t i = 0; i < m.GetResponseValueCount(); ++i) {
            values.emplace_back();
            statuses.push_back(NLX_STATUS_OK);
            m.GetResponseValue(i, values.back());
            m.GetResponseValueStatus(i, statuses.back());
        }
    }
    bool FirstMissing() const { return values.empty() || values[0].GetType() == NLX_VARIANT_NULL; }
    NLX_Status StoreInto(NLX_Message& m) const {
        m.ClearResponseValues();
        for (size_t i = 0; i < values.size(); ++i) {
            NLX_Status status = m.AppendResponseValue(values[i]);
            if (status == NLX_STATUS_OK)
                status = m.SetResponseValueStatus(i, statuses[i]);
            if (status != NLX_STATUS_OK)
                return status;
        }
        return NLX_STATUS_OK;
    }
    void SetOnly(const NLX_Variant& value, NLX_Status status = NLX_STATUS_OK) {
        values.assign(1, value);
        statuses.assign(1, status);
    }
};

bool IsOneOf(int32_t id, std::initializer_list<int32_t> ids) {
    for (int32_t i : ids)
        if (i == id)
            return true;
    return false;
}

}  // namespace

NLX_Status NLX_MessageKvx::CheckResponseMatchesRequest() {
    const auto* request = dynamic_cast<const NLX_Message*>(GetParent());
    if (!request)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const int32_t id = request->GetMessageId();
    // Most identifiers keep their values as parsed: copy them only for those
    // that reshape them.
    std::optional<Values> loaded;
    auto values = [&]() -> Values& {
        if (!loaded)
            loaded.emplace(*this);
        return *loaded;
    };
    NLX_Status status = NLX_STATUS_OK;
    if (IsOneOf(id, {NLX_MESSID_PRESET_NAME_SET, NLX_MESSID_PRESET_NAME_GET,
                     NLX_MESSID_ZONE_NAME_SET, NLX_MESSID_ZONE_NAME_GET}) ||
        (id >= NLX_MESSID_ID_LINE_TEXT_SET && id <= NLX_MESSID_ID_LINE_BLINK_CAPABLE_GET)) {
        // Index first, then the value (an empty one when the device has none).
        uint32_t index = 0;
        if ((status = request->GetRequestArgUInt(0, index)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (values().FirstMissing()) {
            NLX_Variant empty;
            if (id == NLX_MESSID_ZONE_NAME_GET || id == NLX_MESSID_ID_LINE_TEXT_GET)
                empty.SetUnicodeString(L"");
            else
                empty.SetUInt32(0);
            if (values().values.empty()) {
                values().values.push_back(empty);
                values().statuses.push_back(NLX_STATUS_OK);
            } else {
                values().values[0] = empty;
            }
        }
        values().values.insert(values().values.begin(), NLX_Variant(index));
        values().statuses.insert(values().statuses.begin(), values().statuses[0]);
        values().statuses.back() = values().statuses[0];
    } else if (IsOneOf(id,
                       {NLX_MESSID_CURRENT_PRESET_GET, NLX_MESSID_PAN_TILT_SPEED_MODE_GET,
                        NLX_MESSID_DIAGNOSTICS_RUN_STATE_GET, NLX_MESSID_DIAGNOSTICS_STATUS_GET})) {
        if (values().FirstMissing())
            values().SetOnly(NLX_Variant(0xFFFFFFFFu));
    } else if (IsOneOf(
                   id,
                   {NLX_MESSID_ID_LINE_COUNT_GET, NLX_MESSID_ID_LINES_AT_TOP_GET,
                    NLX_MESSID_ID_LINES_GROUPED_GET, NLX_MESSID_STABILIZATION_DURING_PAN_TILT_GET,
                    NLX_MESSID_CAMERA_PASS_THROUGH_GET, NLX_MESSID_CAMERA_PRESET_COUNT_GET})) {
        if (values().FirstMissing())
            values().SetOnly(NLX_Variant(0u));
    } else if (id == NLX_MESSID_ZOOM_SPEED_SET) {
        if (values().FirstMissing())
            values().SetOnly(NLX_Variant(0xFFFFu));
    } else if (id == NLX_MESSID_TOUR_GET) {
        // The tour's bytes become the tour index and one value per byte of
        // whole pairs.
        uint32_t tour = 0;
        std::string bytes;
        if ((status = request->GetRequestArgUInt(0, tour)) != NLX_STATUS_OK ||
            values().values.empty() ||
            (status = values().values[0].GetOctetString(bytes)) != NLX_STATUS_OK)
            return NLX_FAIL(status != NLX_STATUS_OK ? status : NLX_STATUS_INVALID_PARAMETER);
        Values list = values();
        list.values.clear();
        list.statuses.clear();
        list.values.emplace_back(tour);
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            list.values.emplace_back(uint32_t{static_cast<uint8_t>(bytes[i])});
            list.values.emplace_back(uint32_t{static_cast<uint8_t>(bytes[i + 1])});
        }
        list.statuses.assign(list.values.size(), NLX_STATUS_OK);
        values() = list;
    } else if (id == NLX_MESSID_DEVICE_MODE_GET) {
        int32_t mode = 0;
        if (values().values.empty() ||
            (status = values().values[0].GetInteger(mode)) != NLX_STATUS_OK)
            return NLX_FAIL(status != NLX_STATUS_OK ? status : NLX_STATUS_INVALID_PARAMETER);
        int32_t cameraMode = -1;
        if (NLX_ZidUdoiceModeToCameraMode(static_cast<uint32_t>(mode), cameraMode) !=
            NLX_STATUS_OK) {
            NLX_LOG(NLX_LOG_ERROR, L"MessageKvx - Unknown device mode %u",
                    static_cast<uint32_t>(mode));
            cameraMode = -1;
        }
        values().SetOnly(NLX_Variant(static_cast<uint32_t>(cameraMode)), values().statuses[0]);
    } else if (id == NLX_MESSID_RED_GAIN_RANGE_GET || id == NLX_MESSID_BLUE_GAIN_RANGE_GET) {
        for (size_t i = 0; i < 2 && i < values().values.size(); ++i)
            if (values().values[i].GetType() != NLX_VARIANT_INT32)
                values().values[i] = NLX_Variant(0);
    } else if (id == NLX_MESSID_WHITE_BALANCE_GAINS_GET) {
        // Two gains in one value: the upper and the lower 16 bits.
        uint32_t packed = 0;
        NLX_Status first = values().statuses.empty() ? NLX_STATUS_OK : values().statuses[0];
        if (!values().values.empty() && values().values[0].GetType() == NLX_VARIANT_INT32)
            values().values[0].GetInteger(packed);
        values().values = {NLX_Variant(packed >> 16), NLX_Variant(packed & 0xFFFF)};
        values().statuses = {first, first};
    } else {
        return NLX_STATUS_OK;
    }
    return Traced(loaded->StoreInto(*this));
}
