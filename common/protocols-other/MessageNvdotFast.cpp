#include "protocols-other/MessageNvdotFast.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "comms/MessageIds.h"
#include "core/Crc.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "core/Timestamp.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-other/MessageBosch.h"
#include "protocols-other/MessagePools.h"

namespace {

constexpr uint8_t kDeviceType = 3;
constexpr uint8_t kEndOfFile = 0x80;
constexpr uint8_t kResponseBit = 0x10;
constexpr uint8_t kSetBit = 0x80;
constexpr uint32_t kShortestFrame = 10;
constexpr uint32_t kTextCharacters = NLX_FAST_TEXT_FIELD - 1;
constexpr uint8_t kCarriageReturn = 13;
constexpr int32_t kFirstYear = 1990;
constexpr uint32_t kMostSectorIndex = 14;
constexpr uint32_t kIdLines = 3;
constexpr uint32_t kPowerExtraMs = 2000;
constexpr uint8_t kPowerCommand = 7;

// The message kinds.
constexpr uint8_t kClockKind = 0;
constexpr uint8_t kTextSetKind = 3;
constexpr uint8_t kTextGetKind = 4;
constexpr uint8_t kControlKind = 7;

std::atomic<uint32_t> g_sequenceCounter{0};
std::atomic<uint32_t> g_lastIgnoredAddress{0};

uint16_t Crc(const uint8_t* bytes, uint32_t n) {
    NLX_Crc16XModem crc;
    crc.Update(bytes, n);
    return crc.value;
}

uint32_t BigEndian16(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) << 8 | bytes[1];
}

// The tilt brought into 0..36000: negative values into 0..35999, values
// above 36000 into 1..36000.
int32_t WrapTilt(int32_t tilt) {
    constexpr int32_t kTurn = 36000;
    if (tilt < 0)
        return ((tilt % kTurn) + kTurn) % kTurn;
    if (tilt > kTurn)
        return (tilt - 1) % kTurn + 1;
    return tilt;
}

uint8_t DigitalZoomCode(uint32_t zoom) {
    if (zoom <= 200)
        return 2;
    return zoom <= 500 ? 3 : 1;
}

const wchar_t* DigitalZoomText(uint8_t code) {
    switch (code) {
        case 1:
            return L"12x>";
        case 2:
            return L"2x>";
        case 3:
            return L"5x>";
        default:
            return L"1x>";
    }
}

}  // namespace

uint32_t NLX_NextFastSequenceNumber() {
    return g_sequenceCounter.fetch_add(1) % 255 + 1;
}

void NLX_FastTextField(const std::wstring& text, uint8_t (&field)[NLX_FAST_TEXT_FIELD]) {
    std::string ascii;
    NLX_WideToAscii(text, ascii, NLX_CONVERT_REPLACE);
    if (ascii.size() > kTextCharacters)
        ascii.resize(kTextCharacters);
    std::memset(field, 0, sizeof field);
    std::memcpy(field, ascii.data(), ascii.size());
    field[ascii.size()] = kCarriageReturn;
}

std::wstring NLX_FastReadTextField(const uint8_t* field) {
    std::wstring text;
    for (uint32_t i = 0; i < NLX_FAST_TEXT_FIELD && field[i] != kCarriageReturn; ++i)
        if (field[i] != 0)
            text += static_cast<wchar_t>(field[i]);
    return text;
}

NLX_ObjectPool<NLX_MessageNvdotFast>& NLX_MessageNvdotFastPool() {
    static NLX_ObjectPool<NLX_MessageNvdotFast> pool(NLX_POOL_NVDOT_FAST);
    return pool;
}
[[maybe_unused]] static auto& s_pool = NLX_MessageNvdotFastPool();

NLX_Status NLX_CreateMessageNvdotFast(int32_t messageId, NLX_Message*& out) {
    return NLX_CreatePooledMessage(NLX_MessageNvdotFastPool(), messageId, out);
}

NLX_MessageNvdotFast::NLX_MessageNvdotFast() {
    SetTraceAsText(false);
}

void NLX_MessageNvdotFast::AssignSequenceNumber() {
    if (!HasSequenceNumber())
        SetSequenceNumber(NLX_NextFastSequenceNumber());
}

uint32_t NLX_MessageNvdotFast::GetExtraResponseTimeout() const {
    const uint8_t* raw = GetRawBuffer();
    if (m_kind == kControlKind && GetRawLength() > NLX_FAST_HEADER &&
        (raw[NLX_FAST_HEADER] & 0x7F) == kPowerCommand)
        return kPowerExtraMs;
    return 0;
}

NLX_Status NLX_MessageNvdotFast::ResetForReuse() {
    const NLX_Status status = NLX_MessagePhysical::ResetForReuse();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    ClearTraceText();
    SetTraceAsText(false);
    m_kind = 255;
    m_fdid = 1;
    m_crc = 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageNvdotFast::ReturnToPool() {
    return NLX_ReturnPooledMessage(NLX_MessageNvdotFastPool(), this);
}

void NLX_MessageNvdotFast::InheritFast(const NLX_MessageNvdotFast& other) {
    InheritPhysical(other);
    m_kind = other.m_kind;
    m_fdid = other.m_fdid;
    // The controller matches a reply by the request's sequence number.
    if (other.HasSequenceNumber())
        SetSequenceNumber(other.GetSequenceNumber());
}

// ---------------------------------------------------------------- finders

NLX_Status NLX_MessageNvdotFast::FindFrame(const uint8_t* bytes, uint32_t& count, uint32_t& missing,
                                           uint32_t& frameLength) {
    frameLength = kShortestFrame;
    if (count >= kShortestFrame) {
        const uint32_t length = BigEndian16(bytes + 6);
        if (length >= NLX_FAST_LONGEST_FRAME) {
            // The reader drops what the count no longer covers; the bytes
            // are logged from a copy.
            std::vector<uint8_t> dropped(bytes, bytes + count);
            uint32_t n = count;
            DiscardReadBytes(IsTraceAsText(), dropped.data(), n, count);
            count = 0;
        } else {
            frameLength = length;
        }
    }
    missing = frameLength > count ? frameLength - count : 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageNvdotFast::CalculateMinBytesToReadForNextMessage(uint8_t* bytes,
                                                                       uint32_t& count,
                                                                       uint32_t& missing,
                                                                       uint32_t& frameLength) {
    if (count > 0 && bytes[0] == 0x81 && PassesCameraCommands()) {
        frameLength = 3;
        missing = count < 3 ? 3 - count : 0;
        return NLX_STATUS_OK;
    }
    return FindFrame(bytes, count, missing, frameLength);
}

NLX_Status NLX_MessageNvdotFast::CalculateMinBytesToReadForResponse(const uint8_t* bytes,
                                                                    uint32_t& count,
                                                                    uint32_t& missing,
                                                                    uint32_t& frameLength) {
    return FindFrame(bytes, count, missing, frameLength);
}

// ---------------------------------------------------------------- building

NLX_Status NLX_MessageNvdotFast::GenerateRawSendBuffer() {
    const int32_t id = GetMessageId();
    if (id == NLX_MSG_FAST_RECEIVED)
        return NLX_STATUS_OK;
    ClearRawBuffer();
    const NLX_Address* destination = GetDestinationAddress();
    const NLX_Address& to = destination ? *destination : GetEffectiveAddress();
    AssignSequenceNumber();
    const uint8_t header[NLX_FAST_HEADER] = {static_cast<uint8_t>(to.GetDeviceAddress() & 0xFF),
                                             kDeviceType,
                                             static_cast<uint8_t>(m_fdid >> 8),
                                             static_cast<uint8_t>(m_fdid & 0xFF),
                                             0,
                                             static_cast<uint8_t>(GetSequenceNumber()),
                                             0,
                                             0};
    NLX_Status status = AppendRawBytes(header, sizeof header);
    bool reply = false;
    if (status == NLX_STATUS_OK)
        status = AppendPayload(id, reply);
    if (status != NLX_STATUS_OK) {
        ClearRawBuffer();
        return status;
    }
    uint8_t* raw = GetRawBuffer();
    raw[4] = static_cast<uint8_t>((m_kind & 0x0F) | (reply ? kResponseBit : 0));
    const uint32_t length = GetRawLength() + (reply ? 3 : 2);
    raw[6] = static_cast<uint8_t>(length >> 8);
    raw[7] = static_cast<uint8_t>(length & 0xFF);
    if (reply)
        status = AppendRawUInt8(0);  // PrbCode
    if (status == NLX_STATUS_OK)
        status = AppendRawUInt16(Crc(raw, GetRawLength()));
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageNvdotFast::AppendCommand(uint8_t kind, std::initializer_list<uint8_t> bytes,
                                               bool answered) {
    m_kind = kind;
    if (!answered)
        SetResponsesExpected(0);
    for (uint8_t b : bytes) {
        const NLX_Status status = AppendRawUInt8(b);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageNvdotFast::AppendTextFields(const std::wstring (&texts)[3]) {
    for (const std::wstring& text : texts) {
        uint8_t field[NLX_FAST_TEXT_FIELD];
        NLX_FastTextField(text, field);
        const NLX_Status status = AppendRawBytes(field, sizeof field);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageNvdotFast::AppendPayload(int32_t id, bool& reply) {
    reply = false;
    uint32_t a = 0;
    uint32_t b = 0;
    // The arguments are read where an identifier needs them; a missing one
    // fails the build.
    auto arg = [this](size_t i, uint32_t& out) {
        const NLX_Status status = GetRequestArgUInt(i, out);
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    };
    NLX_Status status = NLX_STATUS_OK;
    std::wostringstream& trace = TraceText();
    switch (id) {
        case NLX_MESSID_PAN_36: {
            if ((status = arg(0, a)) != NLX_STATUS_OK)
                return status;
            const uint32_t degrees = static_cast<uint32_t>(static_cast<int32_t>(a) / 100);
            trace << L"<Pan><" << degrees << L">";
            return AppendCommand(
                kControlKind,
                {0x8D, static_cast<uint8_t>(degrees >> 8), static_cast<uint8_t>(degrees & 0xFF)},
                false);
        }
        case NLX_MESSID_PAN_POSITION_GET:
            trace << L"<PanGet>";
            return AppendCommand(kControlKind, {0x0D, 0, 0}, true);
        case NLX_MESSID_TILT_48: {
            if ((status = arg(0, a)) != NLX_STATUS_OK)
                return status;
            const int32_t tilt = static_cast<int32_t>(a);
            trace << L"<Tilt><" << tilt << L">";
            return AppendCommand(kControlKind,
                                 {0x8E, static_cast<uint8_t>(WrapTilt(tilt) / 200), 0}, false);
        }
        case NLX_MESSID_TILT_POSITION_GET:
            trace << L"<TiltGet>";
            return AppendCommand(kControlKind, {0x0E, 0, 0}, true);
        case NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_SET: {
            if ((status = arg(0, a)) != NLX_STATUS_OK)
                return status;
            const uint8_t code = DigitalZoomCode(a);
            trace << L"<ZoomDigitalSet=" << DigitalZoomText(code);
            return AppendCommand(kControlKind, {0x84, code, 0}, false);
        }
        case NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_GET:
            trace << L"<ZoomDigitalGet>";
            return AppendCommand(kControlKind, {0x04, 0, 0}, true);
        case NLX_MESSID_AUTO_IRIS_SET:
            if ((status = arg(0, a)) != NLX_STATUS_OK)
                return status;
            trace << L"<Iris=" << (a ? L"Auto>" : L"ManualNotSupported>");
            return AppendCommand(kControlKind, {0x8C, static_cast<uint8_t>(a ? 1 : 0), 0}, false);
        case NLX_MESSID_AUTO_IRIS_GET:
            trace << L"<AutoIrisGet>";
            return AppendCommand(kControlKind, {0x0C, 0, 0}, true);
        case NLX_MESSID_PRESET_SAVE:
        case NLX_MESSID_PRESET_GOTO: {
            if ((status = arg(0, a)) != NLX_STATUS_OK)
                return status;
            const bool save = id == NLX_MESSID_PRESET_SAVE;
            trace << (save ? L"<PresetSave>" : L"<PresetGoto>") << L"<" << a + 1 << L">";
            return AppendCommand(
                kControlKind,
                {0x88, static_cast<uint8_t>(save ? 2 : 1), static_cast<uint8_t>(a + 1)}, false);
        }
        case NLX_MESSID_ZONE_NAME_SET:
        case NLX_MESSID_ZONE_NAME_GET:
            return AppendSector(id);
        case NLX_MESSID_CAMERA_POWER_SET:
            if ((status = arg(0, a)) != NLX_STATUS_OK)
                return status;
            trace << L"<CameraPowerSet=" << (a == 2 ? L"Off>" : L"On>");
            return AppendCommand(kControlKind, {0x87, static_cast<uint8_t>(a == 2 ? 2 : 1), 0},
                                 false);
        case NLX_MESSID_CAMERA_POWER_GET:
            trace << L"<CameraPowerGet>";
            return AppendCommand(kControlKind, {0x07, 0, 0}, true);
        case NLX_MESSID_ID_LINE_TEXT_SET:
            return AppendIdLineText();
        case NLX_MESSID_ID_LINE_TEXT_GET:
            if ((status = arg(0, a)) != NLX_STATUS_OK)
                return status;
            trace << L"<IDLineGet><" << a + 1 << L">";
            return AppendCommand(kTextGetKind, {0}, true);
        case NLX_MESSID_ID_LINE_ENABLE_SET:
            if ((status = arg(0, a)) != NLX_STATUS_OK || (status = arg(1, b)) != NLX_STATUS_OK)
                return status;
            trace << L"<IDLineEnabledSet><" << a + 1 << L">" << (b ? L"<Enabled>" : L"<Disabled>");
            return AppendCommand(kControlKind, {0x89, static_cast<uint8_t>(b ? 1 : 0)}, false);
        case NLX_MESSID_ID_LINE_ENABLE_GET:
            if ((status = arg(0, a)) != NLX_STATUS_OK)
                return status;
            trace << L"<IDLineEnabledGet><" << a + 1 << L">";
            return AppendCommand(kControlKind, {0x09, 0}, true);
        case NLX_MESSID_ID_LINES_AT_TOP_SET:
            if ((status = arg(0, a)) != NLX_STATUS_OK)
                return status;
            trace << L"<IDLine>" << (a ? L"<Top>" : L"<Bottom>");
            return AppendCommand(kControlKind, {0x8B, 0, static_cast<uint8_t>(a ? 3 : 1)}, false);
        case NLX_MESSID_DEVICE_TIME_GET:
            trace << L"<TimeUtcGet>";
            return AppendCommand(kClockKind, {0, 0, 0, 0, 0, 0, 0, 0}, true);
        case NLX_MESSID_DEVICE_TIME_SET:
        case NLX_MSG_FAST_CLOCK_REPLY:
            reply = id == NLX_MSG_FAST_CLOCK_REPLY;
            return AppendClock(id);
        case NLX_MSG_FAST_SET_ACK:
            reply = true;
            m_kind = kTextSetKind;
            return NLX_STATUS_OK;
        case NLX_MSG_FAST_MODE_REQUEST:
        case NLX_MSG_FAST_MODE_REPLY: {
            reply = id == NLX_MSG_FAST_MODE_REPLY;
            uint32_t c = 0;
            if ((status = arg(0, a)) != NLX_STATUS_OK || (status = arg(1, b)) != NLX_STATUS_OK ||
                (status = arg(2, c)) != NLX_STATUS_OK)
                return status;
            return AppendCommand(
                kControlKind,
                {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(c)}, true);
        }
        case NLX_MSG_FAST_SECTOR_TEXT_REPLY:
            reply = true;
            return AppendSector(id);
        default:
            NLX_LOG(NLX_LOG_ERROR, L"NvdotFast Message %d (0x%X) not recognized", id,
                    static_cast<uint32_t>(id));
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

NLX_Status NLX_MessageNvdotFast::AppendSector(int32_t id) {
    uint32_t index = 0;
    NLX_Status status = GetRequestArgUInt(0, index);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::wstring texts[3];
    if (id == NLX_MSG_FAST_SECTOR_TEXT_REPLY) {
        for (size_t i = 0; i < 3; ++i) GetRequestString(i + 1, texts[i]);
        m_kind = kTextGetKind;
        status = AppendTextFields(texts);
        if (status == NLX_STATUS_OK)
            status = AppendRawUInt8(static_cast<uint8_t>((index & 0x0F) * 16));
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    }
    const bool set = id == NLX_MESSID_ZONE_NAME_SET;
    if (index > kMostSectorIndex) {
        if (set)
            NLX_LOG(NLX_LOG_ERROR, L"NvdotFast - Cannot send sector text set for index %u", index);
        else
            NLX_LOG(NLX_LOG_ERROR, L"NvdotFast - Cannot send sector text get for index %u", index);
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    const uint8_t indexByte = static_cast<uint8_t>((index + 1) * 16);
    if (!set) {
        TraceText() << L"<SectorTextGet><" << index + 1 << L">";
        return AppendCommand(kTextGetKind, {indexByte}, true);
    }
    status = GetRequestString(1, texts[0]);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    TraceText() << L"<SectorTitleSet><" << index + 1 << L"><" << texts[0] << L">";
    m_kind = kTextSetKind;
    status = AppendTextFields(texts);
    if (status == NLX_STATUS_OK)
        status = AppendRawUInt8(indexByte);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageNvdotFast::AppendIdLineText() {
    uint32_t line = 0;
    std::wstring text;
    NLX_Status status = GetRequestArgUInt(0, line);
    if (status == NLX_STATUS_OK)
        status = GetRequestString(1, text);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    TraceText() << L"<IDLineSet><" << line + 1 << L"><" << text << L">";
    // The device takes the three lines at once: the others keep their text.
    std::wstring texts[kIdLines];
    const auto* camera = dynamic_cast<const NLX_Camera*>(GetDevice());
    for (uint32_t i = 0; i < kIdLines; ++i) {
        if (i == line)
            texts[i] = text;
        else if (camera)
            camera->GetIdLineText(static_cast<int32_t>(i), texts[i]);
    }
    m_kind = kTextSetKind;
    status = AppendTextFields(texts);
    if (status == NLX_STATUS_OK)
        status = AppendRawUInt8(0);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageNvdotFast::AppendClock(int32_t id) {
    std::wstring text;
    NLX_Status status = GetRequestString(0, text);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_Timestamp time;
    if (time.FromString(text, NLX_FORMAT_DATE_TIME) != NLX_STATUS_OK || !time.IsValid())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (time.year < kFirstYear) {
        NLX_LOG(NLX_LOG_ERROR,
                L"NvdotFast - Invalid date/time for message; year must be greater than or equal "
                L"to 1990");
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    m_kind = kClockKind;
    const bool set = id == NLX_MESSID_DEVICE_TIME_SET;
    if (set) {
        TraceText() << L"<TimeUtcSet><" << text << L">";
        status = AppendRawUInt8(0x80);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    const uint8_t bytes[7] = {static_cast<uint8_t>(time.year - kFirstYear),
                              static_cast<uint8_t>(time.month),
                              static_cast<uint8_t>(time.day),
                              static_cast<uint8_t>(time.hour),
                              static_cast<uint8_t>(time.minute),
                              static_cast<uint8_t>(time.second),
                              static_cast<uint8_t>(time.dayOfWeek < 0 ? 0 : time.dayOfWeek + 1)};
    status = AppendRawBytes(bytes, sizeof bytes);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---------------------------------------------------------------- parsing

NLX_Status NLX_MessageNvdotFast::ParseRawReadBufferForAResponse() {
    ClearRequestArgs();
    ClearResponseValues();
    const uint8_t* raw = GetRawBuffer();
    const uint32_t n = GetRawLength();
    std::wostringstream& trace = TraceText();
    if (n < kShortestFrame)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    trace << L"<Addr=" << raw[0] << L"><FDT=" << raw[1] << L">";
    if (raw[1] != kDeviceType)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    trace << L"<FDID=" << raw[3] << L"><Flg";
    const uint8_t flags = raw[4];
    if (flags & kEndOfFile)
        trace << L" EOF";
    trace << L">";
    if (!(flags & kResponseBit)) {
        NLX_LOG(NLX_LOG_ERROR, L"NvdotFast - Not processing response with response bit cleared");
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    m_kind = flags & 0x0F;
    trace << L"<MsgId=" << m_kind << L"><Seq=" << raw[5] << L">";
    SetSequenceNumber(raw[5]);
    const uint32_t length = BigEndian16(raw + 6);
    trace << L"<Len=" << length << L">";
    if (length != n) {
        NLX_LOG(NLX_LOG_ERROR, L"NvdotFast - Invalid byte count in message: %u != %u", length, n);
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    const uint32_t crc = BigEndian16(raw + n - 2);
    if (crc != Crc(raw, n - 2))
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    // The payload lies between the header and the PrbCode.
    NLX_Status status =
        ParsePayload(GetMessageId(), raw + NLX_FAST_HEADER, n - NLX_FAST_HEADER - 3);
    if (status != NLX_STATUS_OK)
        return status;
    trace << L"<PrbCode=" << NLX_Format(L"%02X", static_cast<uint32_t>(raw[n - 3])) << L"><Crc="
          << NLX_Format(L"%04X", crc) << L">";
    m_crc = crc;
    m_fdid = raw[3];
    NLX_Address effective = GetEffectiveAddress();
    effective.SetDeviceAddress(raw[0]);
    SetAddress(effective);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageNvdotFast::ParsePayload(int32_t id, const uint8_t* payload, uint32_t n) {
    std::wostringstream& trace = TraceText();
    // Most answers echo the command byte first.
    auto at = [&](uint32_t i) -> int32_t { return i < n ? payload[i] : -1; };
    switch (id) {
        case NLX_MESSID_PAN_POSITION_GET: {
            if (n < 3)
                return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
            const uint32_t degrees = static_cast<uint32_t>(at(1)) * 256 + at(2);
            trace << L"<Pan><" << degrees << L">";
            return AppendResponseUInt(degrees * 100);
        }
        case NLX_MESSID_TILT_POSITION_GET: {
            if (n < 2)
                return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
            const int32_t t = at(1);
            trace << L"<Tilt><" << t << L">";
            return AppendResponseUInt(static_cast<uint32_t>(NLX_MapRange(t, 0, 179, 0, 359) * 100));
        }
        case NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_GET: {
            if (n < 2)
                return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
            const uint8_t code = static_cast<uint8_t>(at(1));
            trace << L"<ZoomDigital=" << DigitalZoomText(code);
            const uint32_t zoom = code == 1 ? 1200 : code == 2 ? 200 : code == 3 ? 500 : 100;
            return AppendResponseUInt(zoom);
        }
        case NLX_MESSID_AUTO_IRIS_GET: {
            if (n < 2)
                return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
            static const wchar_t* const kIris[] = {L"Continue>", L"Auto>", L"StepOpen>",
                                                   L"StepClose>"};
            const uint32_t setting = static_cast<uint32_t>(at(1));
            trace << L"<Iris=" << (setting < 4 ? kIris[setting] : L"Unknown>");
            if (setting >= 4)
                NLX_LOG(NLX_LOG_ERROR, L"NvdotFast - Unknown iris setting %u", setting);
            return AppendResponseUInt(setting == 1 ? 1 : 0);
        }
        case NLX_MESSID_CAMERA_POWER_GET: {
            if (n < 2)
                return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
            const bool on = at(1) == 1;
            trace << L"<CameraPower=" << (on ? L"On>" : L"Off>");
            return AppendResponseUInt(on ? 1 : 2);
        }
        case NLX_MESSID_ID_LINE_ENABLE_GET: {
            if (n < 2)
                return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
            const bool on = at(1) == 1;
            trace << L"<IDLine=" << (on ? L"Enabled" : L"Disabled") << L">";
            return AppendResponseUInt(on ? 1 : 0);
        }
        case NLX_MESSID_ZONE_NAME_GET:
        case NLX_MESSID_ID_LINE_TEXT_GET:
            return ParseTexts(id, payload, n);
        case NLX_MESSID_DEVICE_TIME_GET:
            return ParseClock(payload, n);
        case NLX_MSG_FAST_MODE_REQUEST:
            return ParseMode(payload, n);
        case NLX_MESSID_ZONE_NAME_SET:
        case NLX_MESSID_ID_LINE_TEXT_SET:
        case NLX_MESSID_DEVICE_TIME_SET:
            return NLX_STATUS_OK;
        case NLX_MSG_FAST_MODE_REPLY:
        case NLX_MSG_FAST_SECTOR_TEXT_REPLY:
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
        default:
            NLX_LOG(NLX_LOG_ERROR, L"NvdotFast - Not processing unknown response message ID 0x%02X",
                    static_cast<uint32_t>(m_kind));
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
}

NLX_Status NLX_MessageNvdotFast::ParseTexts(int32_t id, const uint8_t* payload, uint32_t n) {
    if (n < 3 * NLX_FAST_TEXT_FIELD)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    std::wstring texts[3];
    for (uint32_t i = 0; i < 3; ++i)
        texts[i] = NLX_FastReadTextField(payload + i * NLX_FAST_TEXT_FIELD);
    std::wostringstream& trace = TraceText();
    if (id == NLX_MESSID_ID_LINE_TEXT_GET) {
        for (const std::wstring& text : texts) trace << L"<" << text << L">";
        trace << L"<IDLineGet>";
        for (const std::wstring& text : texts) {
            const NLX_Status status = AppendResponseString(text);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
        }
        return NLX_STATUS_OK;
    }
    trace << L"<" << texts[0] << L">";
    if (n < 3 * NLX_FAST_TEXT_FIELD + 1)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    const uint32_t index = payload[3 * NLX_FAST_TEXT_FIELD] >> 4;
    if (index == 0) {
        NLX_LOG(NLX_LOG_ERROR, L"NvdotFast - Invalid index returned in sector text response: %u",
                index);
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    trace << L"<SectorTextGet>";
    NLX_Status status = AppendResponseUInt(index - 1);
    if (status == NLX_STATUS_OK)
        status = AppendResponseString(texts[0]);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageNvdotFast::ParseClock(const uint8_t* payload, uint32_t n) {
    if (n < 7)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    NLX_Timestamp time;
    time.year = payload[0] + kFirstYear;
    time.month = payload[1];
    time.day = payload[2];
    time.hour = payload[3];
    time.minute = payload[4];
    time.second = payload[5];
    time.dayOfWeek = payload[6] - 1;
    time.millisecond = 0;
    std::wstring text;
    if (!time.IsValid() || time.ToString(text, NLX_FORMAT_DATE_TIME) != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"NvdotFast - Invalid date/time in message");
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    TraceText() << L"<TimeUtcGet>";
    const NLX_Status status = AppendResponseString(text);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageNvdotFast::ParseMode(const uint8_t* payload, uint32_t n) {
    if (m_kind != kControlKind) {
        NLX_LOG(NLX_LOG_ERROR, L"NvdotFast - Received invalid response to mode request");
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    if (n < 3)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    std::wostringstream& trace = TraceText();
    trace << L"<Mode>";
    const uint32_t command = payload[0] & 0x7Fu;
    const uint32_t p1 = payload[1];
    const uint32_t p2 = payload[2];
    if (command == 1) {
        trace << L"<TiltStatus=" << p1 << L">";
    } else if (command == 2) {
        static const wchar_t* const kPan[] = {L"Stop>", L"LeftNormal>", L"LeftFast>",
                                              L"RightNormal>", L"RightFast>"};
        trace << L"<PanStatus=" << (p1 < 5 ? kPan[p1] : L"Unknown>");
    } else if (command >= 3 && command <= 15) {
        trace << L"<Cmd=" << command << L"><Param1=" << p1 << L"><Param2=" << p2 << L">";
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageNvdotFast::CheckResponseMatchesRequest() {
    const auto* request = dynamic_cast<const NLX_Message*>(GetParent());
    if (!request)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const int32_t id = request->GetMessageId();
    uint32_t line = 0;
    if (id == NLX_MESSID_ID_LINE_TEXT_GET && request->GetRequestArgUInt(0, line) == NLX_STATUS_OK &&
        line < kIdLines) {
        NLX_Variant text;
        GetResponseValue(line, text);
        ClearResponseValues();
        AppendResponseUInt(line);
        return AppendResponseValue(text);
    }
    if (id == NLX_MESSID_ID_LINE_ENABLE_GET &&
        request->GetRequestArgUInt(0, line) == NLX_STATUS_OK) {
        NLX_Variant state;
        GetResponseValue(0, state);
        ClearResponseValues();
        AppendResponseUInt(line);
        return AppendResponseValue(state);
    }
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- receiving side

NLX_Status NLX_MessageNvdotFast::ValidateRawReadBuffer() {
    SetReadPosition(0);
    ClearTraceText();
    NLX_Status status = NLX_STATUS_OK;
    if (IsCameraPassThroughCommand(GetRawBuffer(), GetRawLength(), status))
        return NLX_STATUS_OK;
    const uint8_t* raw = GetRawBuffer();
    const uint32_t n = GetRawLength();
    if (n < NLX_FAST_HEADER + 2)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    std::wostringstream& trace = TraceText();
    const uint8_t flags = raw[4];
    const bool response = (flags & kResponseBit) != 0;
    trace << L"<Addr=" << raw[0] << L"><FDT=" << raw[1] << L"><FDID=" << BigEndian16(raw + 2)
          << L"><Flg" << ((flags & kEndOfFile) ? L" EOF" : L"") << (response ? L" Rsp" : L" Cmd")
          << L"><MsgId=" << (flags & 0x0F) << L"><Seq=" << raw[5] << L">";
    const uint32_t length = BigEndian16(raw + 6);
    trace << L"<Len=" << length << L">";
    if (length != n || n < NLX_FAST_HEADER + (response ? 3u : 2u))
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    if (response)
        trace << L"<PrbCode=" << NLX_Format(L"%02X", static_cast<uint32_t>(raw[n - 3])) << L">";
    const uint32_t crc = BigEndian16(raw + n - 2);
    if (crc != Crc(raw, n - 2))
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    const uint32_t address = raw[0];
    const uint32_t own = NLX_OneWayOwnMultiDropId(*this) & 0xFF;
    if (address != 0 && address != own) {
        uint32_t last = g_lastIgnoredAddress.load();
        LogIgnoredNonBroadcast(L"FAST", last, address, own);
        g_lastIgnoredAddress.store(last);
        return NLX_STATUS_COM_MESSAGE_FILTERED;
    }
    NLX_Address effective = GetEffectiveAddress();
    effective.SetDeviceAddress(static_cast<int32_t>(address));
    SetAddress(effective);
    const uint8_t type = raw[1];
    if (type < 1 || type > 7) {
        NLX_LOG(NLX_LOG_ERROR, L"NvdotFast - Unknown message device type 0x%02X",
                static_cast<uint32_t>(type));
        return NLX_STATUS_COM_MESSAGE_FILTERED;
    }
    if (type != kDeviceType)
        return NLX_STATUS_COM_MESSAGE_FILTERED;
    SetSequenceNumber(raw[5]);
    m_kind = flags & 0x0F;
    m_fdid = BigEndian16(raw + 2);
    m_crc = crc;
    return NLX_STATUS_OK;
}
