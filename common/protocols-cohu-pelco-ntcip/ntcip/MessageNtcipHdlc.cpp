#include "protocols-cohu-pelco-ntcip/ntcip/MessageNtcipHdlc.h"

#include <cstring>
#include <vector>

#include "camera/Camera.h"
#include "core/HexText.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Crc16Hdlc.h"

namespace {

constexpr uint32_t kStationMask = 0x1FFF;
constexpr uint8_t kExtension = 0x01;
constexpr uint8_t kGroup = 0x02;

bool NeedsEscape(uint8_t b) {
    return b == NLX_HDLC_FLAG || b == NLX_HDLC_ESCAPE;
}

// Appends the bytes stuffed: 200 when the buffer is full.
NLX_Status AppendStuffed(uint8_t* buffer, uint32_t capacity, uint32_t& length, const uint8_t* bytes,
                         uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const bool escape = NeedsEscape(bytes[i]);
        if (capacity - length < (escape ? 2u : 1u))
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        if (escape) {
            buffer[length++] = NLX_HDLC_ESCAPE;
            buffer[length++] = static_cast<uint8_t>(bytes[i] & ~0x20);
        } else {
            buffer[length++] = bytes[i];
        }
    }
    return NLX_STATUS_OK;
}

NLX_Status Bad() {
    return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
}

}  // namespace

NLX_ObjectPool<NLX_MessageNtcipHdlc>& NLX_MessageNtcipHdlc::Pool() {
    static NLX_ObjectPool<NLX_MessageNtcipHdlc> pool(L"MsgNtcipHdlc");
    return pool;
}

NLX_Status NLX_MessageNtcipHdlc::Create(int32_t, NLX_Message*& out) {
    out = nullptr;
    NLX_MessageNtcipHdlc* message = nullptr;
    NLX_Status status = Pool().Acquire(message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    out = message;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageNtcipHdlc::ResetForReuse() {
    NLX_Status status = NLX_MessageNtcip::ResetForReuse();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_control = NLX_HDLC_CONTROL;
    m_addressingFormat = 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageNtcipHdlc::ReturnToPool() {
    ReleaseAllChildren();
    return Pool().Return(this);
}

uint32_t NLX_MessageNtcipHdlc::OwnStation() const {
    const auto* camera = dynamic_cast<const NLX_Camera*>(GetDevice());
    NLX_DeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    if (!properties)
        return 0;
    NLX_ConfigurationHold hold(properties);
    return static_cast<uint32_t>(properties->GetMultiDropId()) & kStationMask;
}

// ---------------------------------------------------------------- framing

uint32_t NLX_MessageNtcipHdlc::EncodeAddress(uint32_t station, int32_t format, uint8_t bytes[2]) {
    if (station < 64) {
        bytes[0] = static_cast<uint8_t>(station * 4 + 1);
        return 1;
    }
    if (format != 0 && format != 1) {
        NLX_LOG(NLX_LOG_ERROR, L"NTCIP - Unknown addressing format %d; using default", format);
        format = 0;
    }
    const uint8_t low = static_cast<uint8_t>((station % 64) * 4);
    const uint8_t high = static_cast<uint8_t>(((station / 64) % 128) * 2);
    bytes[0] = format == 0 ? low : high;
    bytes[1] = static_cast<uint8_t>((format == 0 ? high : low) | kExtension);
    return 2;
}

NLX_Status NLX_MessageNtcipHdlc::GenerateRawSendBuffer() {
    NLX_Status status = BuildMessage();
    if (status == NLX_STATUS_OK && GetRawLength() > 0)
        status = Wrap();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageNtcipHdlc::Wrap() {
    // The answer names this station (its own address carries it); a request
    // the station it is sent to.
    uint32_t station = 0;
    if (GetMessageId() == NLX_MESSID_NTCIP_HDLC_GET_RESPONSE) {
        station = static_cast<uint32_t>(GetAddress().GetDeviceAddress());
    } else if (const NLX_Address* destination = GetDestinationAddress()) {
        station = static_cast<uint32_t>(destination->GetDeviceAddress());
    }
    std::vector<uint8_t> body;
    uint8_t address[2];
    const uint32_t addressLength =
        EncodeAddress(station & kStationMask, m_addressingFormat, address);
    body.assign(address, address + addressLength);
    body.push_back(m_control);
    body.push_back(NLX_HDLC_PROTOCOL_SNMP);
    body.insert(body.end(), GetRawBuffer(), GetRawBuffer() + GetRawLength());
    const uint16_t fcs = NLX_Crc16HdlcCompute(body.data(), body.size());
    body.push_back(static_cast<uint8_t>(fcs >> 8));
    body.push_back(static_cast<uint8_t>(fcs));
    uint8_t* buffer = GetRawBuffer();
    uint32_t length = 0;
    buffer[length++] = NLX_HDLC_FLAG;
    NLX_Status status = AppendStuffed(buffer, NLX_RAW_BUFFER_SIZE, length, body.data(),
                                      static_cast<uint32_t>(body.size()));
    if (status == NLX_STATUS_OK && length >= NLX_RAW_BUFFER_SIZE)
        status = NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (status != NLX_STATUS_OK) {
        ClearRawBuffer();
        return status;
    }
    buffer[length++] = NLX_HDLC_FLAG;
    return SetRawLength(length);
}

NLX_Status NLX_MessageNtcipHdlc::Unstuff(uint8_t* bytes, uint32_t& count) {
    uint32_t out = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t b = bytes[i];
        if (b == NLX_HDLC_FLAG) {
            if (i == 0 || i == count - 1)
                continue;
            return Bad();
        }
        if (b == NLX_HDLC_ESCAPE) {
            if (i + 1 >= count || (bytes[i + 1] != 0x5D && bytes[i + 1] != 0x5E))
                return Bad();
            bytes[out++] = static_cast<uint8_t>(bytes[++i] | 0x20);
            continue;
        }
        bytes[out++] = b;
    }
    count = out;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageNtcipHdlc::Unwrap() {
    uint32_t count = GetRawLength();
    if (count < 4 || count >= NLX_RAW_BUFFER_SIZE)
        return Bad();
    uint8_t* bytes = GetRawBuffer();
    NLX_Status status = Unstuff(bytes, count);
    if (status != NLX_STATUS_OK)
        return status;
    if (count < 2)
        return Bad();
    const uint16_t calculated = NLX_Crc16HdlcCompute(bytes, count - 2);
    const uint16_t received = static_cast<uint16_t>(bytes[count - 2] << 8 | bytes[count - 1]);
    if (calculated != received) {
        NLX_LOG(NLX_LOG_DEV, L" Calculated CRC %04X != Received CRC %04X",
                static_cast<uint32_t>(calculated), static_cast<uint32_t>(received));
        return Bad();
    }
    const uint32_t body = count - 2;
    uint32_t at = 0;
    if (body < 1)
        return Bad();
    const uint8_t first = bytes[at++];
    uint32_t station = 0;
    bool group = false;
    if (first & kExtension) {
        station = first >> 2;
        group = (first & kGroup) != 0;
    } else {
        if (at >= body)
            return Bad();
        const uint8_t second = bytes[at++];
        if (!(second & kExtension)) {
            NLX_LOG(NLX_LOG_INFO,
                    L"NTCIP - Ignoring address with more than two data bytes: %02X %02X",
                    static_cast<uint32_t>(first), static_cast<uint32_t>(second));
            return Bad();
        }
        // Format 0 unless format 1 reads as this station's own address.
        station = (first >> 2) + (second >> 1) * 64u;
        group = (first & kGroup) != 0;
        const uint32_t format1 = (second >> 2) + (first >> 1) * 64u;
        if (format1 == OwnStation()) {
            station = format1;
            group = (second & kGroup) != 0;
            m_addressingFormat = 1;
        }
    }
    if (group)
        NLX_LOG(NLX_LOG_INFO, L"NTCIP - Ignoring group address flag");
    NLX_Address address = GetEffectiveAddress();
    address.SetDeviceAddress(static_cast<int32_t>(station));
    SetAddress(address);
    if (body - at < 2)
        return Bad();
    m_control = bytes[at++];
    if (bytes[at++] != NLX_HDLC_PROTOCOL_SNMP)
        return Bad();
    std::memmove(bytes, bytes + at, body - at);
    return SetRawLength(body - at);
}

NLX_Status NLX_MessageNtcipHdlc::ParseRawReadBufferForAResponse() {
    NLX_Status status = Unwrap();
    if (status != NLX_STATUS_OK)
        return status;
    return NLX_MessageNtcip::ParseRawReadBufferForAResponse();
}

NLX_Status NLX_MessageNtcipHdlc::ValidateRawReadBuffer() {
    return GetRawLength() > 4 ? NLX_STATUS_OK : Bad();
}

// ---------------------------------------------------------------- finding

void NLX_MessageNtcipHdlc::FindFrame(const uint8_t* bytes, uint32_t count, uint32_t& skip,
                                     uint32_t& missing, uint32_t& frameLength) {
    uint32_t start = 0;
    while (start < count && bytes[start] != NLX_HDLC_FLAG) ++start;
    if (start == count) {
        skip = count;
        missing = 1;
        frameLength = 0;
        return;
    }
    while (start + 1 < count && bytes[start + 1] == NLX_HDLC_FLAG) ++start;
    skip = start;
    uint32_t end = start + 1;
    while (end < count && bytes[end] != NLX_HDLC_FLAG) ++end;
    if (end < count) {
        missing = 0;
        frameLength = end - start + 1;
    } else {
        missing = 1;
        frameLength = count - start;
    }
}

NLX_Status NLX_MessageNtcipHdlc::CalculateMinBytesToReadForNextMessage(uint8_t* bytes,
                                                                       uint32_t& count,
                                                                       uint32_t& missing,
                                                                       uint32_t& frameLength) {
    uint32_t skip = 0;
    FindFrame(bytes, count, skip, missing, frameLength);
    if (skip > 0)
        DiscardReadBytes(IsTraceAsText(), bytes, count, skip);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageNtcipHdlc::CalculateMinBytesToReadForResponse(const uint8_t* bytes,
                                                                    uint32_t& count,
                                                                    uint32_t& missing,
                                                                    uint32_t& frameLength) {
    uint32_t skip = 0;
    FindFrame(bytes, count, skip, missing, frameLength);
    if (skip > 0) {
        // The transport drops the skipped bytes when the count comes back
        // lower; they are logged from a copy.
        std::vector<uint8_t> skipped(bytes, bytes + skip);
        uint32_t skippedCount = skip;
        DiscardReadBytes(IsTraceAsText(), skipped.data(), skippedCount, skip);
        count -= skip;
    }
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- traces

void NLX_MessageNtcipHdlc::AppendTrafficDump(const uint8_t* bytes, uint32_t count, bool asText,
                                             bool, std::wstring& text) const {
    // The community is found in the unstuffed bytes; each of them masks the
    // one or two wire bytes it came from.
    std::vector<uint8_t> plain;
    std::vector<uint32_t> origin;
    for (uint32_t i = 0; i < count; ++i) {
        if (bytes[i] == NLX_HDLC_FLAG)
            continue;
        origin.push_back(i);
        if (bytes[i] == NLX_HDLC_ESCAPE && i + 1 < count) {
            plain.push_back(static_cast<uint8_t>(bytes[++i] | 0x20));
        } else {
            plain.push_back(bytes[i]);
        }
    }
    // The SNMP bytes follow the address (1 or 2 bytes), control and protocol.
    const uint32_t addressLength = !plain.empty() && !(plain[0] & kExtension) ? 2 : 1;
    const uint32_t header = addressLength + 2;
    uint32_t start = 0;
    uint32_t length = 0;
    if (plain.size() <= header ||
        !FindCommunity(plain.data() + header, static_cast<uint32_t>(plain.size() - header), start,
                       length) ||
        length == 0) {
        NLX_AppendHexDump(bytes, count, text, asText);
        return;
    }
    std::vector<uint8_t> masked(bytes, bytes + count);
    for (uint32_t k = header + start; k < header + start + length && k < origin.size(); ++k) {
        const uint32_t at = origin[k];
        masked[at] = '*';
        if (bytes[at] == NLX_HDLC_ESCAPE && at + 1 < count)
            masked[at + 1] = '*';
    }
    NLX_AppendHexDump(masked.data(), count, text, asText);
}
