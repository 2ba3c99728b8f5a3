#include "comms/MessagePhysical.h"

#include <cstring>

#include "comms/CameraCommParams.h"
#include "comms/MessageDevice.h"
#include "comms/MessageFactory.h"
#include "core/HexText.h"
#include "core/Log.h"
#include "core/SourceFile.h"

// ---------------------------------------------------------------- cursor writes

NLX_Status NLX_MessagePhysicalFormat::WriteBytes(const void* data, uint32_t n) {
    if (!data || !Fits(n))
        return NLX_STATUS_INVALID_PARAMETER;
    if (n > 0)
        std::memcpy(m_data + *m_used, data, n);
    *m_used += n;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePhysicalFormat::WriteAscii(const char* text) {
    if (!text)
        return NLX_STATUS_INVALID_PARAMETER;
    return WriteBytes(text, static_cast<uint32_t>(std::strlen(text)));
}

NLX_Status NLX_MessagePhysicalFormat::WriteHexByte(uint32_t b) {
    static const char kDigits[] = "0123456789ABCDEF";
    const char pair[2] = {kDigits[(b >> 4) & 0xF], kDigits[b & 0xF]};
    return WriteBytes(pair, 2);
}

NLX_Status NLX_MessagePhysicalFormat::WriteLatin1(const wchar_t* text) {
    if (!text)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    const size_t length = std::wcslen(text);
    if (length > m_capacity - *m_used)
        return NLX_STATUS_INVALID_PARAMETER;
    for (size_t i = 0; i < length; ++i) {
        const uint32_t c = static_cast<uint32_t>(text[i]);
        if (c >= 256)
            return NLX_STATUS_OPERATION_FAILED;
        m_data[(*m_used)++] = static_cast<uint8_t>(c);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePhysicalFormat::InsertUInt8(uint32_t& index, uint8_t b) {
    if (index > *m_used || !Fits(1))
        return NLX_STATUS_INVALID_PARAMETER;
    std::memmove(m_data + index + 1, m_data + index, *m_used - index);
    m_data[index++] = b;
    ++*m_used;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePhysicalFormat::WriteBigEndian(uint32_t v, uint32_t n) {
    uint8_t bytes[4];
    for (uint32_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * (n - 1 - i)));
    return WriteBytes(bytes, n);
}

NLX_Status NLX_MessagePhysicalFormat::WriteUInt16(uint16_t v) {
    return WriteBigEndian(v, 2);
}
NLX_Status NLX_MessagePhysicalFormat::WriteUInt32(uint32_t v) {
    return WriteBigEndian(v, 4);
}

NLX_Status NLX_MessagePhysicalFormat::WriteVarUint(uint32_t v) {
    // 0 to 247 and 0xFFFFFFFF in one byte; otherwise 248 + the width, then
    // the value's bytes, high first. Written in place.
    const uint32_t width = v <= 247 || v == 0xFFFFFFFFu ? 0
                           : v <= 0xFF                  ? 1
                           : v <= 0xFFFF                ? 2
                           : v <= 0xFFFFFF              ? 3
                                                        : 4;
    if (!Fits(1 + width))
        return NLX_STATUS_INVALID_PARAMETER;
    uint8_t* out = m_data + *m_used;
    if (width == 0) {
        out[0] = v == 0xFFFFFFFFu ? 255 : static_cast<uint8_t>(v);
    } else {
        out[0] = static_cast<uint8_t>(248 + width);
        for (uint32_t i = 0; i < width; ++i)
            out[1 + i] = static_cast<uint8_t>(v >> (8 * (width - 1 - i)));
    }
    *m_used += 1 + width;
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- cursor reads

NLX_Status NLX_MessagePhysicalFormat::OverRead() {
    *m_position = *m_used + 1;
    return NLX_STATUS_OPERATION_FAILED;
}

NLX_Status NLX_MessagePhysicalFormat::ReadBytes(void* destination, uint32_t n) {
    if (!Has(n)) {
        if (destination)
            std::memset(destination, 0, n);
        return OverRead();
    }
    if (destination && n > 0)
        std::memcpy(destination, m_data + *m_position, n);
    *m_position += n;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePhysicalFormat::ReadString(std::string& out, uint32_t n) {
    out.clear();
    if (!Has(n))
        return OverRead();
    out.assign(reinterpret_cast<const char*>(m_data + *m_position), n);
    *m_position += n;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePhysicalFormat::ReadChar(char& out) {
    out = 0;
    return ReadBytes(&out, 1);
}

NLX_Status NLX_MessagePhysicalFormat::ReadUInt8(uint8_t& out) {
    out = 0;
    if (!Has(1)) {
        NLX_LOG(NLX_LOG_ERROR, L"ReadUint8 exceeds buffer Index(%d) ByteCount(%d)",
                static_cast<int32_t>(*m_position), static_cast<int32_t>(*m_used));
        return OverRead();
    }
    out = m_data[(*m_position)++];
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePhysicalFormat::ReadInt8(int8_t& out) {
    uint8_t b = 0;
    NLX_Status status = ReadBytes(&b, 1);
    out = static_cast<int8_t>(b);
    return status;
}

NLX_Status NLX_MessagePhysicalFormat::ReadBigEndian(uint32_t n, uint32_t& out) {
    out = 0;
    if (!Has(n))
        return OverRead();
    for (uint32_t i = 0; i < n; ++i) out = (out << 8) | m_data[(*m_position)++];
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePhysicalFormat::ReadUInt16(uint16_t& out) {
    uint32_t v = 0;
    NLX_Status status = ReadBigEndian(2, v);
    out = static_cast<uint16_t>(v);
    return status;
}

NLX_Status NLX_MessagePhysicalFormat::ReadUInt32(uint32_t& out) {
    return ReadBigEndian(4, out);
}

NLX_Status NLX_MessagePhysicalFormat::ReadInt32(int32_t& out) {
    uint32_t v = 0;
    NLX_Status status = ReadBigEndian(4, v);
    out = static_cast<int32_t>(v);
    return status;
}

NLX_Status NLX_MessagePhysicalFormat::ReadVarUint(uint32_t& out) {
    out = 0;
    if (!Has(1))
        return OverRead();
    const uint32_t first = m_data[(*m_position)++];
    if (first <= 247) {
        out = first;
        return NLX_STATUS_OK;
    }
    if (first == 255) {
        out = 0xFFFFFFFFu;
        return NLX_STATUS_OK;
    }
    if (first < 249 || first > 252)
        return NLX_STATUS_COM_MESSAGE_BAD;
    return ReadBigEndian(first - 248, out);
}

// ---------------------------------------------------------------- buffer helpers

NLX_Status NLX_MessagePhysicalFormat::RemoveBytes(uint8_t* buffer, uint32_t& count, uint32_t n) {
    if (n >= count) {
        std::memset(buffer, 0, count);
        count = 0;
        return NLX_STATUS_OK;
    }
    std::memmove(buffer, buffer + n, count - n);
    std::memset(buffer + count - n, 0, n);
    count -= n;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePhysicalFormat::DiscardBytes(const wchar_t* addressText, bool asText,
                                                   uint8_t* buffer, uint32_t& count, uint32_t n) {
    std::wstring dump;
    if (NLX_LogWantsText(NLX_LOG_RSP_HEX_DEVICE))
        NLX_AppendHexDump(buffer, std::min(std::min(n, count), kDiscardShown), dump, asText);
    return DiscardBytes(addressText, dump, buffer, count, n);
}

NLX_Status NLX_MessagePhysicalFormat::DiscardBytes(const wchar_t* addressText,
                                                   const std::wstring& dump, uint8_t* buffer,
                                                   uint32_t& count, uint32_t n) {
    const std::wstring address(addressText ? addressText : L"");
    const std::wstring suffix(n > kDiscardShown ? L" ..." : L"");
    NLX_LOG(NLX_LOG_RSP_HEX_DEVICE, L"%S - Throwing away buffer of %u bytes \"%S%S\"", address, n,
            dump, suffix);
    return RemoveBytes(buffer, count, n);
}

// ---------------------------------------------------------------- physical message

NLX_MessagePhysical::NLX_MessagePhysical() {
    std::memset(m_rawBuffer, 0, sizeof m_rawBuffer);
}

NLX_Status NLX_MessagePhysical::Run() {
    NLX_CameraCommParams* params = GetCommParams();
    if (!params) {
        NLX_LOG(NLX_LOG_ERROR, L"No a_poCommParams");
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    if (!params->IsCurrentRequest(GetRunToken())) {
        params->GetHeldOffList().PushBack(this);
        NLX_LOG(NLX_LOG_DEV,
                L">>>>>>>>>>>>>>>>>>>>>>>>>>> 0x%08X NLX_MessagePhysical::Run is being Held off",
                reinterpret_cast<uintptr_t>(this));
        return NLX_STATUS_OK;
    }
    NLX_TransportQueue* transport = params->GetTransport();
    if (transport) {
        if (!params->AreResponsesEnabled())
            SetResponsesExpected(0);
        transport->QueueMessage(this);
        return NLX_STATUS_OK;
    }
    NLX_LOG(NLX_LOG_ERROR, L"No a_poTransport");
    SetStatus(NLX_STATUS_INTERNAL_ERROR);
    NotifyCallback(0, 100, NLX_STATUS_INTERNAL_ERROR);
    PostCompletion();
    return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
}

uint32_t NLX_MessagePhysical::GetResponseTimeout() const {
    return m_hasTimeoutOverride ? m_timeoutOverride : NLX_Message::GetResponseTimeout();
}

NLX_Status NLX_MessagePhysical::ResetForReuse() {
    NLX_Status status = NLX_Message::ResetForReuse();
    if (status != NLX_STATUS_OK)
        return status;
    ClearRawBuffer();
    m_readPosition = 0;
    m_gapTimeout = 0;
    ClearTimeoutOverride();
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePhysical::Send() {
    NLX_CameraCommParams* params = GetCommParams();
    NLX_TransportQueue* transport = params ? params->GetTransport() : nullptr;
    if (!transport)
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    return transport->QueueMessage(this);
}

NLX_Status NLX_MessagePhysical::CalculateMinBytesToReadForNextMessage(uint8_t*, uint32_t&,
                                                                      uint32_t& missing,
                                                                      uint32_t& frameLength) {
    missing = 0;
    frameLength = 0;
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

NLX_Status NLX_MessagePhysical::GenerateRawSendBuffer() {
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

NLX_Status NLX_MessagePhysical::ParseRawReadBufferForAResponse() {
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

NLX_Status NLX_MessagePhysical::ValidateRawReadBuffer() {
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

namespace {
// Camera-link protocols whose cameras take the pass-through commands (255:
// not known yet).
bool TakesPassThroughCommands(int32_t linkProtocol) {
    for (int32_t p : {1, 2, 3, 9, 13, 14, 16, 17, 18, 19, 255})
        if (p == linkProtocol)
            return true;
    return false;
}
}  // namespace

bool NLX_MessagePhysical::PassesCameraCommands() const {
    const NLX_MessageDevice* device = GetDevice();
    return device && device->IsCameraPassThroughOn() &&
           TakesPassThroughCommands(device->GetCameraLinkProtocol());
}

bool NLX_MessagePhysical::IsCameraPassThroughCommand(const uint8_t* bytes, uint32_t length,
                                                     NLX_Status& status) {
    status = NLX_STATUS_OK;
    if (!bytes || length != 3 || (bytes[0] != 0x81 && bytes[0] != 0x88) || !PassesCameraCommands())
        return false;
    m_readPosition = 0;
    return true;
}

bool NLX_MessagePhysical::HandleCameraPassThroughCommand(const uint8_t* bytes, uint32_t length,
                                                         NLX_Status& status) {
    if (!IsCameraPassThroughCommand(bytes, length, status))
        return false;
    NLX_MessageDevice* device = GetDevice();
    NLX_Message* reply = nullptr;
    if (HasCallback() || WantsPassThroughReply()) {
        status = NLX_CreateDeviceMessage(device, GetMessageId(), reply);
        if (status != NLX_STATUS_OK) {
            NLX_TRACE(status);
            return false;
        }
        reply->SetAddress(GetEffectiveAddress());
    }
    // The one command answered here: pass-through off.
    if (bytes[1] == 0x00 && bytes[2] == 0xFF) {
        device->SetCameraPassThrough(false);
        TraceText() << L"<SetCameraPassThrough=Off>";
        status = AcknowledgePassThrough(dynamic_cast<NLX_MessagePhysical*>(reply));
        if (status != NLX_STATUS_OK)
            NLX_TRACE(status);
    } else {
        status = NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    if (status != NLX_STATUS_OK) {
        if (reply)
            reply->Release();
        return false;
    }
    LogTraffic(NLX_LOG_MSG_PARSED_DEVICE);
    if (reply) {
        reply->TakeCallbackFrom(*this);
        status = AddChild(reply);
        if (status != NLX_STATUS_OK) {
            reply->Release();
            return false;
        }
    }
    return true;
}

void NLX_MessagePhysical::InheritPhysical(const NLX_MessagePhysical& other) {
    InheritFrom(other);
    m_hasTimeoutOverride = other.m_hasTimeoutOverride;
    m_timeoutOverride = other.m_timeoutOverride;
}

NLX_Status NLX_MessagePhysical::ProtocolHook(const NLX_Variant&) {
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

NLX_Status NLX_MessagePhysical::DiscardReadBytes(bool asText, uint8_t* bytes, uint32_t& count,
                                                 uint32_t n) {
    const uint32_t shown = std::min(std::min(n, count), NLX_MessagePhysicalFormat::kDiscardShown);
    std::wstring dump;
    if (NLX_LogWantsText(NLX_LOG_RSP_HEX_DEVICE))
        AppendTrafficDump(bytes, shown, asText, false, dump);
    const NLX_Address* destination = GetDestinationAddress();
    return NLX_MessagePhysicalFormat::DiscardBytes(
        destination ? destination->GetText().c_str() : nullptr, dump, bytes, count, n);
}

void NLX_MessagePhysical::AppendTrafficDump(const uint8_t* bytes, uint32_t count, bool asText, bool,
                                            std::wstring& text) const {
    NLX_AppendHexDump(bytes, count, text, asText);
}

NLX_Status NLX_MessagePhysical::RemoveReadBytes(uint8_t* bytes, uint32_t& count, uint32_t n) {
    return NLX_MessagePhysicalFormat::RemoveBytes(bytes, count, n);
}

namespace {
NLX_Status Traced(NLX_Status status) {
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
}  // namespace

NLX_Status NLX_MessagePhysical::AppendRawBytes(const void* data, uint32_t n) {
    return Traced(Cursor().WriteBytes(data, n));
}
NLX_Status NLX_MessagePhysical::AppendRawAscii(const char* text) {
    return Traced(Cursor().WriteAscii(text));
}
NLX_Status NLX_MessagePhysical::AppendRawLatin1(const wchar_t* text) {
    return Traced(Cursor().WriteLatin1(text));
}
NLX_Status NLX_MessagePhysical::AppendRawHexByte(uint32_t b) {
    return Cursor().WriteHexByte(b);
}
NLX_Status NLX_MessagePhysical::InsertRawUInt8(uint32_t& index, uint8_t b) {
    return Traced(Cursor().InsertUInt8(index, b));
}
NLX_Status NLX_MessagePhysical::AppendRawUInt8(uint8_t b) {
    return Traced(Cursor().WriteUInt8(b));
}
NLX_Status NLX_MessagePhysical::AppendRawUInt16(uint16_t v) {
    return Traced(Cursor().WriteUInt16(v));
}
NLX_Status NLX_MessagePhysical::AppendRawUInt32(uint32_t v) {
    return Traced(Cursor().WriteUInt32(v));
}
NLX_Status NLX_MessagePhysical::AppendRawVarUint(uint32_t v) {
    return Traced(Cursor().WriteVarUint(v));
}
NLX_Status NLX_MessagePhysical::ReadRawBytes(void* destination, uint32_t n) {
    return Traced(Cursor().ReadBytes(destination, n));
}
NLX_Status NLX_MessagePhysical::ReadRawString(std::string& out, uint32_t n) {
    return Traced(Cursor().ReadString(out, n));
}
NLX_Status NLX_MessagePhysical::ReadRawUInt8(uint8_t& out) {
    return Traced(Cursor().ReadUInt8(out));
}
NLX_Status NLX_MessagePhysical::ReadRawChar(char& out) {
    return Traced(Cursor().ReadChar(out));
}
NLX_Status NLX_MessagePhysical::ReadRawUInt16(uint16_t& out) {
    return Traced(Cursor().ReadUInt16(out));
}
NLX_Status NLX_MessagePhysical::ReadRawVarUint(uint32_t& out) {
    return Traced(Cursor().ReadVarUint(out));
}

void NLX_MessagePhysical::ClearRawBuffer() {
    // Only what may have been written: a link clears a request's buffer
    // each time it builds the request.
    std::memset(m_rawBuffer, 0, RawExtent());
    m_rawLength = 0;
    m_rawExtent = 0;
}

NLX_Status NLX_MessagePhysical::SetRawBuffer(const void* data, uint32_t n) {
    if (n == 0 || n > NLX_RAW_BUFFER_SIZE || !data) {
        ClearRawBuffer();
        return n == 0 ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    std::memcpy(m_rawBuffer, data, n);
    const uint32_t extent = RawExtent();
    if (n < extent)
        std::memset(m_rawBuffer + n, 0, extent - n);
    m_rawLength = n;
    m_rawExtent = n;
    m_readPosition = 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePhysical::SetRawLength(uint32_t n) {
    if (n == 0 || n > NLX_RAW_BUFFER_SIZE) {
        ClearRawBuffer();
        return n == 0 ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    m_rawExtent = RawExtent();
    m_rawLength = n;
    m_readPosition = 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePhysical::AppendRawFromBuffer(NLX_Buffer* buffer, uint32_t& count) {
    if (!buffer || count > NLX_RAW_BUFFER_SIZE - m_rawLength)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Status status = buffer->Read(m_rawBuffer + m_rawLength, count);
    if (count > NLX_RAW_BUFFER_SIZE - m_rawLength)  // a buffer must not report more than asked
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    m_rawLength += count;
    return Traced(status);
}

uint32_t NLX_MessagePhysical::GetUnreadByteCount() const {
    return m_readPosition < m_rawLength ? m_rawLength - m_readPosition : 0;
}

void NLX_MessagePhysical::LogIgnoredNonBroadcast(const wchar_t* addressText,
                                                 uint32_t& lastDeviceAddress,
                                                 uint32_t addressedDevice, uint32_t ownDevice) {
    const std::wstring address(addressText ? addressText : L"");
    const int32_t type =
        addressedDevice == lastDeviceAddress ? NLX_LOG_MSG_PARSED_DEVICE : NLX_LOG_INFO;
    NLX_LOG(type, L"%S - Ignoring non-broadcast message to camera %u; we are camera %u", address,
            addressedDevice, ownDevice);
    lastDeviceAddress = addressedDevice;
}
