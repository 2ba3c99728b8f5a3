#include "kvxprotocol/MessageKvxQza.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "core/Crc.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "kvxprotocol/ExpectedText.h"

namespace {

constexpr uint32_t kEndOfTransmissionExtraMs = 2000;

// Three digits, zero-filled, as the packet trace shows the numbers.
std::wstring ThreeDigits(uint32_t n) {
    std::wstring text = std::to_wstring(n);
    return std::wstring(text.size() < 3 ? 3 - text.size() : 0, L'0') + text;
}

}  // namespace

uint16_t NLX_XModemCrc(const uint8_t* bytes, size_t count) {
    NLX_Crc16XModem crc;
    if (count > 0)
        crc.Update(bytes, count);
    return crc.value;
}

NLX_Status NLX_MessageKvxQza::Create(int32_t messageId, NLX_Message*& out) {
    auto* message = new (std::nothrow) NLX_MessageKvxQza;
    out = message;
    if (!message)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    message->SetMessageId(messageId);
    return NLX_STATUS_OK;
}

uint32_t NLX_MessageKvxQza::GetExtraResponseTimeout() const {
    std::string text;
    if (GetMessageId() == NLX_MESSID_QZA_SEND_EXPECT && GetRequestBytes(0, text) == NLX_STATUS_OK &&
        !text.empty() && static_cast<uint8_t>(text[0]) == NLX_XMODEM_EOT)
        return kEndOfTransmissionExtraMs;
    return 0;
}

// ---------------------------------------------------------------- sending

NLX_Status NLX_MessageKvxQza::GenerateRawSendBuffer() {
    ClearRawBuffer();
    switch (GetMessageId()) {
        case NLX_MESSID_QZA_XMODEM_PACKET:
            return GeneratePacket();
        case NLX_MESSID_QZA_FLUSH_INPUT:
            TraceText() << L"<FlushInput>";
            return NLX_STATUS_OK;
        case NLX_MESSID_QZA_SEND_EXPECT: {
            std::string text;
            NLX_Status status = GetRequestBytes(0, text);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            return AppendRawBytes(text.data(), static_cast<uint32_t>(text.size()));
        }
        default:
            NLX_LOG(NLX_LOG_ERROR,
                    L"NLX_MessageKvxQza::GenerateRawSendBuffer does not recognize "
                    L"NLX_MESSID_0x%04X  %d",
                    GetMessageId(), GetMessageId());
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
}

NLX_Status NLX_MessageKvxQza::GeneratePacket() {
    uint32_t number = 0;
    std::string data;
    NLX_Status status = GetRequestArgUInt(0, number);
    if (status == NLX_STATUS_OK)
        status = GetRequestBytes(1, data);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const uint8_t low = static_cast<uint8_t>(number & 0xFF);
    const uint8_t check = static_cast<uint8_t>(255 - low);
    const uint16_t crc = NLX_XModemCrc(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    const uint8_t head[] = {NLX_XMODEM_SOH, low, check};
    const uint8_t tail[] = {static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc & 0xFF)};
    if ((status = AppendRawBytes(head, sizeof(head))) != NLX_STATUS_OK ||
        (status = AppendRawBytes(data.data(), static_cast<uint32_t>(data.size()))) !=
            NLX_STATUS_OK ||
        (status = AppendRawBytes(tail, sizeof(tail))) != NLX_STATUS_OK)
        return status;
    TraceText() << L"<StartOfHeader><PktNumber=" << ThreeDigits(low) << L"><PktNumberChk="
                << ThreeDigits(check) << L"><FileData ByteCount=" << data.size() << L">";
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- finding

NLX_Status NLX_MessageKvxQza::CalculateMinBytesToReadForResponse(const uint8_t* bytes,
                                                                 uint32_t& count, uint32_t& missing,
                                                                 uint32_t& frameLength) {
    missing = 0;
    frameLength = 0;
    switch (GetMessageId()) {
        case NLX_MESSID_QZA_XMODEM_PACKET:
            FindPacketAnswer(bytes, count, missing);
            break;
        case NLX_MESSID_QZA_FLUSH_INPUT:
            missing = count > 0 ? 2 : 1;
            count = 0;
            break;
        case NLX_MESSID_QZA_SEND_EXPECT:
            FindExpectedText(bytes, count, missing);
            break;
        default:
            return NLX_STATUS_NOT_IMPLEMENTED;
    }
    frameLength = count;
    return NLX_STATUS_OK;
}

void NLX_MessageKvxQza::FindPacketAnswer(const uint8_t* bytes, uint32_t& count, uint32_t& missing) {
    missing = 1;
    if (count == 0)
        return;
    const uint8_t first = bytes[0];
    if (first == NLX_XMODEM_ACK || first == NLX_XMODEM_NAK) {
        missing = 0;
    } else if (first == NLX_XMODEM_CAN) {
        // A cancel counts only when a second one follows it.
        if (count >= 2 && bytes[1] == NLX_XMODEM_CAN)
            missing = 0;
        else if (count >= 2)
            count -= 1;  // the transport drops the front byte
    } else {
        count = 0;
    }
}

void NLX_MessageKvxQza::FindExpectedText(const uint8_t* bytes, uint32_t& count,
                                         uint32_t& missing) const {
    std::string expected;
    GetRequestBytes(1, expected);
    const uint32_t e = static_cast<uint32_t>(expected.size());
    // Anything before the text goes.
    count -= NLX_FindExpectedText(bytes, count, expected);
    missing = e > count ? e - count : 0;
}

// ---------------------------------------------------------------- parsing

NLX_Status NLX_MessageKvxQza::ParseRawReadBufferForAResponse() {
    switch (GetMessageId()) {
        case NLX_MESSID_QZA_XMODEM_PACKET: {
            uint8_t answer = 0;
            NLX_Status status = ReadRawUInt8(answer);
            if (status != NLX_STATUS_OK)
                return status;
            if (answer == NLX_XMODEM_ACK)
                TraceText() << L"<ACK>";
            else if (answer == NLX_XMODEM_NAK)
                TraceText() << L"<NAK>";
            else if (answer == NLX_XMODEM_CAN)
                TraceText() << L"<Cancel>";
            return AppendResponseUInt(answer);
        }
        case NLX_MESSID_QZA_FLUSH_INPUT:
            TraceText() << L"<InputFlushed>";
            return NLX_STATUS_OK;
        case NLX_MESSID_QZA_SEND_EXPECT:
            return NLX_STATUS_OK;
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}
