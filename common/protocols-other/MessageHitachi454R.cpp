#include "protocols-other/MessageHitachi454R.h"

#include <new>

#include "comms/MessageIds.h"
#include "core/Format.h"
#include "core/HexText.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

constexpr uint32_t kShortFrame = 8;
constexpr uint32_t kLongFrame = 10;
constexpr size_t kPrintableLimit = 256;
constexpr int32_t kDigitalZoomEnable = 74;

// A fixed frame, or the prefix of one whose value follows.
struct Fixed {
    int32_t id;
    const char* frame;
    const wchar_t* trace;
};

// clang-format off
const Fixed kFixed[] = {
    {68, ":WFCBB99", L"<ZoomTele>"},
    {69, ":WFCBB9B", L"<ZoomWide>"},
    {70, ":WFCBBFE", L"<ZoomStop>"},
    {75, ":RFCCB00", L"<GetDigitalZoomEnabled?>"},
    {96, ":WFCBBA9", L"<FocusFar>"},
    {97, ":WFCBBAA", L"<FocusNear>"},
    {98, ":WFCBBFE", L"<FocusStop>"},
    {100, ":RFF0E00", L"<GetAutoFocusEnabled?>"},
    {229, ":WFCAC00", L"<Reboot>"},
    {NLX_MSG_HITACHI_AUTO_FOCUS_TOGGLE, ":WFCBBA8", L"<ToggleAutoFocusEnabled>"},
    {NLX_MSG_HITACHI_AUTO_FOCUS_LOCK, ":WFCBBFE", L"<AutoFocusLockState>"},
};
// clang-format on

// The register forms: type character and value digits.
struct Form {
    int32_t id;
    char type;
    int digits;
};
const Form kForms[] = {{NLX_MSG_HITACHI_READ8, 'R', 2},
                       {NLX_MSG_HITACHI_WRITE8, 'W', 2},
                       {NLX_MSG_HITACHI_READ16, 'r', 4},
                       {NLX_MSG_HITACHI_WRITE16, 'w', 4}};

// The frame length a type character gives; 0: no frame of this protocol.
uint32_t FrameLengthOf(uint8_t type) {
    if (type == 'r' || type == 'w')
        return kLongFrame;
    return type == 'M' || type == 'R' || type == 'W' ? kShortFrame : 0;
}

}  // namespace

std::wstring NLX_HitachiPrintable(const uint8_t* bytes, uint32_t count) {
    std::wstring text;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t c = bytes[i];
        const bool plain =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ':';
        const std::wstring piece =
            plain ? std::wstring(1, static_cast<wchar_t>(c)) : NLX_Format(L"<%02X>", c);
        if (text.size() + piece.size() > kPrintableLimit - 3) {
            text += L"...";
            break;
        }
        text += piece;
    }
    return text;
}

NLX_Status NLX_CreateMessageHitachi454R(int32_t messageId, NLX_Message*& out) {
    out = nullptr;
    auto* message = new (std::nothrow) NLX_MessageHitachi454R;
    if (!message)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    message->SetMessageId(messageId);
    out = message;
    return NLX_STATUS_OK;
}

NLX_MessageHitachi454R::NLX_MessageHitachi454R() {
    SetTraceAsText(true);
}

NLX_Status NLX_MessageHitachi454R::CalculateMinBytesToReadForNextMessage(uint8_t* bytes,
                                                                         uint32_t& count,
                                                                         uint32_t& missing,
                                                                         uint32_t& frameLength) {
    frameLength = kShortFrame;
    while (count > 0) {
        uint32_t colon = 0;
        while (colon < count && bytes[colon] != ':') ++colon;
        if (colon > 0)
            DiscardReadBytes(IsTraceAsText(), bytes, count, colon);
        if (count < 2)
            break;
        frameLength = FrameLengthOf(bytes[1]);
        if (frameLength != 0)
            break;
        DiscardReadBytes(IsTraceAsText(), bytes, count, 1);  // the ':' starts no frame
        frameLength = kShortFrame;
    }
    missing = frameLength > count ? frameLength - count : 0;
    NLX_LOG(NLX_LOG_DEV,
            L"CalculateMinBytesToReadForNextMessage -- MinLen(%d)  Bytes(%d)  Exact(%d)  "
            L"Possible(%d)",
            static_cast<int32_t>(missing > 0 ? frameLength : 0), static_cast<int32_t>(count), 0, 0);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageHitachi454R::CalculateMinBytesToReadForResponse(const uint8_t* bytes,
                                                                      uint32_t& count,
                                                                      uint32_t& missing,
                                                                      uint32_t& frameLength) {
    // Dropped bytes are reported by lowering the count: the transport takes
    // them off the front of its buffer.
    if (count > 0) {
        uint32_t colon = 0;
        while (colon < count && bytes[colon] != ':') ++colon;
        if (colon == count) {
            NLX_LOG(NLX_LOG_EVENT, L"Throwing away buffer of %d characters \"%S\"",
                    static_cast<int32_t>(count), NLX_HitachiPrintable(bytes, count));
            count = 0;
        } else if (colon > 0) {
            NLX_LOG(NLX_LOG_EVENT, L"Throwing away %d characters \"%S\"",
                    static_cast<int32_t>(colon), NLX_HitachiPrintable(bytes, colon));
            bytes += colon;
            count -= colon;
        }
    }
    frameLength = kShortFrame;
    if (count >= 2) {
        frameLength = FrameLengthOf(bytes[1]);
        if (frameLength == 0) {
            frameLength = kShortFrame;
            count = 0;  // no frame of this protocol: dropped
        }
    }
    missing = frameLength > count ? frameLength - count : 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageHitachi454R::GenerateRawSendBuffer() {
    const int32_t id = GetMessageId();
    std::wostringstream& trace = TraceText();
    for (const Fixed& f : kFixed) {
        if (f.id != id)
            continue;
        trace << f.trace;
        return SetRawBuffer(f.frame, kShortFrame);
    }
    int32_t a = 0;
    int32_t b = 0;
    if (id == NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_SET || id == kDigitalZoomEnable) {
        NLX_Status status = GetRequestArgInt(0, a);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        // 72: 1.00x turns digital zoom off; 74: non-zero turns it on. 74
        // writes the register, as its trace says.
        const bool on = id == kDigitalZoomEnable ? a != 0 : a != 100;
        trace << (on ? L"<EnableDigitalZoom>" : L"<DisableDigitalZoom>");
        return SetRawBuffer(on ? ":WFCCB01" : ":WFCCB00", kShortFrame);
    }
    for (const Form& f : kForms) {
        if (f.id != id)
            continue;
        NLX_Status status = GetRequestArgInt(0, a);
        if (status == NLX_STATUS_OK)
            status = GetRequestArgInt(1, b);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        const std::string frame =
            f.digits == 2 ? NLX_Format(":%c%04X%02X", f.type, static_cast<uint32_t>(a) & 0xFFFF,
                                       static_cast<uint32_t>(b) & 0xFF)
                          : NLX_Format(":%c%04X%04X", f.type, static_cast<uint32_t>(a) & 0xFFFF,
                                       static_cast<uint32_t>(b) & 0xFFFF);
        return SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
    }
    ClearRawBuffer();
    NLX_LOG(NLX_LOG_ERROR, L"Camera Message %d (0x%X) not recognized", id,
            static_cast<uint32_t>(id));
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

NLX_Status NLX_MessageHitachi454R::ParseRawReadBufferForAResponse() {
    ClearRequestArgs();
    ClearResponseValues();
    const uint8_t* raw = GetRawBuffer();
    const uint32_t length = GetRawLength();
    if (length < 2 || raw[0] != ':')
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    const char type = static_cast<char>(raw[1]);
    const char* text = reinterpret_cast<const char*>(raw);
    std::wostringstream& trace = TraceText();
    uint32_t address = 0;
    uint32_t value = 0;
    if (type == 'M') {
        if (length != kShortFrame)
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
        NLX_Status status = NLX_HexToUInt32(text + 2, 6, value);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        trace << L"<M><Data=" << NLX_Format(L"%06X", value) << L">";
        AppendRequestArgUInt(value);
        return AppendResponseUInt(value);
    }
    const bool narrow = type == 'R' || type == 'W';
    const bool wide = type == 'r' || type == 'w';
    if (!narrow && !wide)
        return NLX_STATUS_OK;
    const uint32_t expected = narrow ? kShortFrame : kLongFrame;
    if (length != expected)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    NLX_Status status = NLX_HexToUInt32(text + 2, 4, address);
    if (status == NLX_STATUS_OK)
        status = NLX_HexToUInt32(text + 6, narrow ? 2 : 4, value);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const wchar_t* label = type == 'R'   ? L"<READ><Addr="
                           : type == 'W' ? L"<WRITE><Addr="
                           : type == 'r' ? L"<read><Addr="
                                         : L"<write><Addr=";
    trace << label << NLX_Format(L"%04X", address) << L"><Data="
          << (narrow ? NLX_Format(L"%02X", value) : NLX_Format(L"%04X", value)) << L">";
    AppendRequestArgUInt(address);
    AppendRequestArgUInt(value);
    if (GetMessageId() == NLX_MESSID_AUTO_FOCUS_GET)
        value = (value & 0x08) == 0 ? 1 : 0;
    return AppendResponseUInt(value);
}
