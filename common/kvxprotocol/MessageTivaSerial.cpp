#include "kvxprotocol/MessageTivaSerial.h"

#include <new>
#include <sstream>
#include <string>

#include "core/HexText.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

constexpr uint32_t kDownloadExtraMs = 2000;
constexpr uint8_t kAutoBaudByte = 0x55;
constexpr uint32_t kHeaderLength = 2;
constexpr uint32_t kStatusAnswerLength = 4;  // ACK, then size, checksum, status

struct Command {
    int32_t id;
    uint8_t code;
    const wchar_t* trace;
};

// clang-format off
constexpr Command kCommands[] = {
    {NLX_MESSID_TIVA_PING,       0x20, L"<Ping>"},
    {NLX_MESSID_TIVA_DOWNLOAD,   0x21, L"<Download>"},
    {NLX_MESSID_TIVA_RUN,        0x22, L"<Run>"},
    {NLX_MESSID_TIVA_GET_STATUS, 0x23, L"<GetStatus>"},
    {NLX_MESSID_TIVA_SEND_DATA,  0x24, L"<SendData>"},
    {NLX_MESSID_TIVA_RESET,      0x25, L"<Reboot>"},
    {229,                        0x25, L"<Reboot>"},
};
// clang-format on

const Command* FindCommand(int32_t id) {
    for (const Command& command : kCommands)
        if (command.id == id)
            return &command;
    return nullptr;
}

bool AnswersWithTheByte(int32_t id) {
    return id == 229 || id == NLX_MESSID_TIVA_AUTO_BAUD ||
           (id >= NLX_MESSID_TIVA_PING && id <= NLX_MESSID_TIVA_RUN) ||
           id == NLX_MESSID_TIVA_SEND_DATA || id == NLX_MESSID_TIVA_RESET;
}

uint8_t Sum(const uint8_t* bytes, uint32_t count) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) sum += bytes[i];
    return static_cast<uint8_t>(sum);
}

}  // namespace

NLX_Status NLX_CreateMessageTivaSerial(int32_t messageId, NLX_Message*& out) {
    auto* message = new (std::nothrow) NLX_MessageTivaSerial;
    out = message;
    if (!message)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    message->SetMessageId(messageId);
    return NLX_STATUS_OK;
}

std::wstring NLX_TivaStatusName(uint32_t status) {
    switch (status) {
        case 0x40:
            return L"<Success>";
        case 0x41:
            return L"<UnknownCmd>";
        case 0x42:
            return L"<InvalidCmd>";
        case 0x43:
            return L"<InvalidAddr>";
        case 0x44:
            return L"<FlashFail>";
        case 0x45:
            return L"<CrcFail>";
        default: {
            std::wostringstream text;
            text << L"<UnknownGetStatusResponse=";
            NLX_StreamHex(text, 2) << status << L'>';
            return text.str();
        }
    }
}

uint32_t NLX_MessageTivaSerial::GetExtraResponseTimeout() const {
    return GetMessageId() == NLX_MESSID_TIVA_DOWNLOAD ? kDownloadExtraMs : 0;
}

// ---------------------------------------------------------------- sending

NLX_Status NLX_MessageTivaSerial::GenerateRawSendBuffer() {
    const int32_t id = GetMessageId();
    if (id == NLX_MESSID_TIVA_RAW)
        return NLX_STATUS_OK;
    ClearRawBuffer();
    if (id == NLX_MESSID_TIVA_AUTO_BAUD) {
        const uint8_t bytes[] = {kAutoBaudByte, kAutoBaudByte};
        TraceText() << L"<AutoBaud>";
        return AppendRawBytes(bytes, sizeof(bytes));
    }
    const uint8_t header[kHeaderLength] = {0, 0};
    NLX_Status status = AppendRawBytes(header, sizeof(header));
    if (status == NLX_STATUS_OK)
        status = AppendCommand();
    if (status != NLX_STATUS_OK)
        return status;
    const uint32_t length = GetRawLength();
    if (length > NLX_TIVA_LARGEST_PACKET)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    uint8_t* raw = GetRawBuffer();
    raw[0] = static_cast<uint8_t>(length);
    raw[1] = Sum(raw + kHeaderLength, length - kHeaderLength);
    TraceText() << L"<Checksum=" << static_cast<uint32_t>(raw[1]) << L'>';
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageTivaSerial::AppendCommand() {
    const Command* command = FindCommand(GetMessageId());
    if (!command) {
        NLX_LOG(NLX_LOG_ERROR,
                L"NLX_MessageTivaSerial::GenerateRawSendBuffer does not recognize "
                L"NLX_MESSID_0x%04X  %d",
                GetMessageId(), GetMessageId());
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    NLX_Status status = AppendRawUInt8(command->code);
    TraceText() << command->trace;
    uint32_t first = 0;
    uint32_t second = 0;
    switch (command->id) {
        case NLX_MESSID_TIVA_DOWNLOAD:
            if (status == NLX_STATUS_OK)
                status = GetRequestArgUInt(0, first);
            if (status == NLX_STATUS_OK)
                status = GetRequestArgUInt(1, second);
            if (status == NLX_STATUS_OK)
                status = AppendRawBigEndian(first);
            if (status == NLX_STATUS_OK)
                status = AppendRawBigEndian(second);
            TraceText() << L"<DestAddr=0x";
            NLX_StreamHex(TraceText(), 8) << first << std::dec << L"><ByteCount=" << second << L'>';
            break;
        case NLX_MESSID_TIVA_RUN:
            if (status == NLX_STATUS_OK)
                status = GetRequestArgUInt(0, first);
            if (status == NLX_STATUS_OK)
                status = AppendRawBigEndian(first);
            TraceText() << L"<Addr=0x";
            NLX_StreamHex(TraceText(), 8) << first << std::dec << L'>';
            break;
        case NLX_MESSID_TIVA_SEND_DATA: {
            std::string data;
            if (status == NLX_STATUS_OK)
                status = GetRequestBytes(0, data);
            if (status == NLX_STATUS_OK && !data.empty())
                status = AppendRawBytes(data.data(), static_cast<uint32_t>(data.size()));
            TraceText() << L"<Data(" << data.size() << L" bytes)>";
            break;
        }
        default:
            break;
    }
    return status == NLX_STATUS_OK ? NLX_STATUS_OK : NLX_FAIL(status);
}

NLX_Status NLX_MessageTivaSerial::AppendRawBigEndian(uint32_t value) {
    const uint8_t bytes[] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                             static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    return AppendRawBytes(bytes, sizeof(bytes));
}

// ---------------------------------------------------------------- finding

NLX_Status NLX_MessageTivaSerial::CalculateMinBytesToReadForResponse(const uint8_t* bytes,
                                                                     uint32_t& count,
                                                                     uint32_t& missing,
                                                                     uint32_t& frameLength) {
    missing = 1;
    uint32_t start = 0;
    while (start < count) {
        const uint8_t first = bytes[start];
        if (first == NLX_TIVA_NAK) {
            missing = 0;
            break;
        }
        if (first == NLX_TIVA_ACK) {
            const uint32_t held = count - start;
            missing = GetMessageId() == NLX_MESSID_TIVA_GET_STATUS && held < kStatusAnswerLength
                          ? kStatusAnswerLength - held
                          : 0;
            break;
        }
        ++start;  // not an answer: dropped without a log entry
    }
    count -= start;
    frameLength = count;
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- parsing

NLX_Status NLX_MessageTivaSerial::ParseRawReadBufferForAResponse() {
    uint8_t answer = 0;
    NLX_Status status = ReadRawUInt8(answer);
    if (status != NLX_STATUS_OK)
        return status;
    if (answer == NLX_TIVA_NAK) {
        TraceText() << L"<NAK>";
        SetStatus(NLX_STATUS_COM_CAMERA_RETURNED_ERROR);
    } else if (answer == NLX_TIVA_ACK) {
        TraceText() << L"<Ack>";
    } else {
        TraceText() << L"<UnknownResponse=";
        NLX_StreamHex(TraceText(), 2) << static_cast<uint32_t>(answer) << std::dec << L'>';
    }
    const bool packet = GetRawLength() >= 4;
    if (packet)
        ParseStatusPacket();
    const int32_t id = GetMessageId();
    if (AnswersWithTheByte(id))
        return AppendResponseUInt(answer);
    if (id != NLX_MESSID_TIVA_GET_STATUS)
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    if (!packet)
        return NLX_STATUS_OK;
    const uint32_t value = GetRawBuffer()[3];
    TraceText() << NLX_TivaStatusName(value);
    return AppendResponseUInt(value);
}

void NLX_MessageTivaSerial::ParseStatusPacket() {
    const uint8_t* raw = GetRawBuffer();
    const uint32_t following = GetRawLength() - 1;
    const uint32_t size = raw[1];
    const uint32_t checksum = raw[2];
    TraceText() << L"<Len=" << size << L"><Checksum=" << checksum << L'>';
    if (size != following)
        NLX_LOG(NLX_LOG_ERROR, L"FwInst - Mismatched message length vs. bytes received: %u != %d",
                size, static_cast<int32_t>(following));
    const uint32_t sum = Sum(raw + 3, following - kHeaderLength);
    if (sum != checksum)
        NLX_LOG(NLX_LOG_ERROR, L"FwInst - Mismatched check sum: calc 0x%02X != recv 0x%02X", sum,
                checksum);
}
