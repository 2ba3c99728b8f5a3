#include "protocols-other/MessageDiamond.h"

#include <atomic>
#include <iterator>

#include "camera/Camera.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-other/MessageBosch.h"
#include "protocols-other/MessagePools.h"

namespace {

constexpr uint32_t kFrame = 6;
constexpr uint32_t kPassThroughFrame = 3;
constexpr uint8_t kPassThroughStart = 0x81;
constexpr uint8_t kExtended = 0xB0;
constexpr uint8_t kParityBits = 0xE0;
constexpr uint8_t kMenuKeyCommand = 0x4A;

std::atomic<uint32_t> g_lastIgnoredAddress{0};

bool IsExtended(uint8_t b0) {
    return (b0 & kExtended) == kExtended;
}
// Bit 7 set, bit 5 clear: a receive-only frame without parity.
bool IsThirdKind(uint8_t b0) {
    return (b0 & 0x80) != 0 && (b0 & 0x20) == 0;
}
bool IsCandidate(uint8_t b0) {
    return b0 == 0x00 || IsExtended(b0);
}

// The fixed standard frames (data 1..4, most significant byte first).
constexpr uint32_t kAutoIrisOn = 0x80808006;
constexpr uint32_t kAutoFocusOn = 0x80808018;
constexpr uint32_t kLensStop = 0x80808000;

struct MenuEntry {
    uint32_t value;
    uint8_t code;
    const wchar_t* trace;
};
// clang-format off
const MenuEntry kMenuStates[] = {
    {0, 0x58, L"<HideOnScreenMenu>"},
    {1, 0x70, L"<ShowOnScreenMenu>"},
    {2, 0x51, L"<ShowPresetsMenu>"},
    {3, 0x55, L"<ShowSectorsMenu>"},
};
const MenuEntry kMenuKeys[] = {
    {NLX_DIAMOND_MENU_LEFT, 29, L"Left"},
    {NLX_DIAMOND_MENU_RIGHT, 28, L"Right"},
    {NLX_DIAMOND_MENU_UP, 30, L"Up"},
    {NLX_DIAMOND_MENU_DOWN, 31, L"Down"},
    {NLX_DIAMOND_MENU_ENTER, 13, L"Enter"},
    {NLX_DIAMOND_MENU_ESCAPE, 27, L"Escape"},
};
// clang-format on

const MenuEntry* Find(const MenuEntry* begin, const MenuEntry* end, uint32_t value) {
    for (const MenuEntry* e = begin; e != end; ++e)
        if (e->value == value)
            return e;
    return nullptr;
}

}  // namespace

uint8_t NLX_DiamondParity(const uint8_t* frame) {
    uint8_t parity = 0;
    for (uint32_t p = 0; p < 45; ++p)
        if ((frame[p / 8] >> (p % 8)) & 1u)
            parity ^= static_cast<uint8_t>(1u << (p % 3));
    return static_cast<uint8_t>(parity << 5);
}

NLX_ObjectPool<NLX_MessageDiamond>& NLX_MessageDiamondPool() {
    static NLX_ObjectPool<NLX_MessageDiamond> pool(NLX_POOL_DIAMOND);
    return pool;
}
[[maybe_unused]] static auto& s_pool = NLX_MessageDiamondPool();

NLX_Status NLX_CreateMessageDiamond(int32_t messageId, NLX_Message*& out) {
    return NLX_CreatePooledMessage(NLX_MessageDiamondPool(), messageId, out);
}

NLX_MessageDiamond::NLX_MessageDiamond() {
    SetResponsesExpected(0);  // one-way: complete once written
    SetTraceAsText(false);
    TraceText() << L"<Diamond>";
}

NLX_Status NLX_MessageDiamond::ResetForReuse() {
    const NLX_Status status = NLX_MessagePhysical::ResetForReuse();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    TraceText() << L"<Diamond>";
    SetTraceAsText(false);
    SetResponsesExpected(0);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageDiamond::ReturnToPool() {
    return NLX_ReturnPooledMessage(NLX_MessageDiamondPool(), this);
}

NLX_Status NLX_MessageDiamond::CalculateMinBytesToReadForNextMessage(uint8_t* bytes,
                                                                     uint32_t& count,
                                                                     uint32_t& missing,
                                                                     uint32_t& frameLength) {
    const bool passThrough = PassesCameraCommands();
    uint32_t i = 0;
    for (; i < count; ++i) {
        const uint32_t left = count - i;
        if ((passThrough && bytes[i] == kPassThroughStart) || left == 1)
            break;
        const uint8_t b = bytes[i];
        if (IsCandidate(b)) {
            if (left < kFrame)
                break;
            const uint8_t computed = NLX_DiamondParity(bytes + i);
            const uint8_t received = bytes[i + 5] & kParityBits;
            if (computed == received)
                break;
            NLX_LOG(NLX_LOG_MSG_HEX_DEVICE,
                    L"Diamond - Parity mismatch; keep searching: %02X != %02X", received, computed);
        } else if (IsThirdKind(b)) {
            // A frame of this kind that has not arrived whole waits for the
            // rest, as a candidate does.
            if (left < kFrame || bytes[i + 5] == 0)
                break;
        }
    }
    if (i > 0)
        DiscardReadBytes(IsTraceAsText(), bytes, count, i < count ? i : count);
    frameLength =
        count > 0 && passThrough && bytes[0] == kPassThroughStart ? kPassThroughFrame : kFrame;
    missing = frameLength > count ? frameLength - count : 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageDiamond::CalculateMinBytesToReadForResponse(const uint8_t* /*bytes*/,
                                                                  uint32_t& /*count*/,
                                                                  uint32_t& missing,
                                                                  uint32_t& frameLength) {
    missing = 0;
    frameLength = 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageDiamond::GenerateRawSendBuffer() {
    const int32_t id = GetMessageId();
    if (id == NLX_MSG_DIAMOND_RECEIVED)
        return NLX_STATUS_OK;
    ClearRawBuffer();
    const NLX_Address* destination = GetDestinationAddress();
    if (!destination)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const int32_t address = static_cast<int32_t>(destination->GetDeviceAddress() - 1);
    NLX_Status status = AppendRawUInt8(0);
    if (status == NLX_STATUS_OK)
        status = AppendRawUInt8(static_cast<uint8_t>(address));
    if (status == NLX_STATUS_OK)
        status = AppendCommand(id);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    uint8_t* raw = GetRawBuffer();
    raw[kFrame - 1] |= NLX_DiamondParity(raw);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageDiamond::AppendStandard(uint32_t data) {
    NLX_Status status = AppendRawUInt32(data);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageDiamond::AppendExtended(uint32_t group, uint32_t command, uint32_t d1,
                                              uint32_t d2, uint32_t d3) {
    GetRawBuffer()[0] = static_cast<uint8_t>(kExtended + (group & 0x0F));
    const uint8_t data[] = {static_cast<uint8_t>(command), static_cast<uint8_t>(d1),
                            static_cast<uint8_t>(d2), static_cast<uint8_t>(d3)};
    NLX_Status status = AppendRawBytes(data, sizeof data);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageDiamond::AppendRaw(int32_t id) {
    const bool standard = id == NLX_MSG_DIAMOND_RAW_STANDARD;
    uint32_t v[5] = {};
    for (size_t i = 0; i < (standard ? 4u : 5u); ++i) {
        NLX_Status status = GetRequestArgUInt(i, v[i]);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    if (!standard)
        return AppendExtended(v[1], v[0], v[2], v[3], v[4]);
    const uint8_t data[] = {static_cast<uint8_t>(v[0]), static_cast<uint8_t>(v[1]),
                            static_cast<uint8_t>(v[2]), static_cast<uint8_t>(v[3])};
    NLX_Status status = AppendRawBytes(data, sizeof data);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageDiamond::AppendCommand(int32_t id) {
    if (id == NLX_MSG_DIAMOND_RAW_STANDARD || id == NLX_MSG_DIAMOND_RAW_EXTENDED)
        return AppendRaw(id);
    switch (id) {
        case NLX_MESSID_AUTO_IRIS_SET:
        case NLX_MESSID_AUTO_FOCUS_SET:
        case NLX_MESSID_PRESET_SAVE:
        case NLX_MESSID_PRESET_GOTO:
        case NLX_MESSID_TOUR_START:
        case NLX_MESSID_VIDEO_OUTPUT_SET:
        case NLX_MESSID_POSITION_LABEL_SET:
        case NLX_MESSID_ID_LINE_ENABLE_SET:
        case NLX_MESSID_OSD_MENU_STATE_SET:
        case NLX_MESSID_OSD_MENU_COMMAND:
        case NLX_MESSID_OSD_MENU_CHARACTER: {
            uint32_t value = 0;
            NLX_Status status = GetRequestArgUInt(0, value);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            return AppendSwitch(id, value);
        }
        default:
            break;
    }
    ClearRawBuffer();
    NLX_LOG(NLX_LOG_ERROR, L"Diamond Message %d (0x%X) not recognized", id,
            static_cast<uint32_t>(id));
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

// The commands of one argument (and the ID line's second).
NLX_Status NLX_MessageDiamond::AppendSwitch(int32_t id, uint32_t value) {
    std::wostringstream& trace = TraceText();
    switch (id) {
        case NLX_MESSID_AUTO_IRIS_SET:
            trace << (value ? L"<AutoIris=On>" : L"<AutoIris=Off>");
            return AppendStandard(value ? kAutoIrisOn : kLensStop);
        case NLX_MESSID_AUTO_FOCUS_SET:
            trace << (value ? L"<AutoFocus=On>" : L"<AutoFocus=Off><NotSupported>");
            return AppendStandard(value ? kAutoFocusOn : kLensStop);
        case NLX_MESSID_PRESET_SAVE:
            trace << L"<SavePreset=" << value + 1 << L">";
            return AppendExtended(0, 0x5B, value + 1);
        case NLX_MESSID_PRESET_GOTO:
            trace << L"<GotoPreset=" << value + 1 << L">";
            return AppendExtended(0, 0x50, value + 1);
        case NLX_MESSID_TOUR_START:
            trace << L"<TourStart><" << value + 1 << L">";
            return AppendExtended(0, 0x5C, 0, value, 0);
        case NLX_MESSID_VIDEO_OUTPUT_SET:
            if (value != 1 && value != 2) {
                NLX_LOG(NLX_LOG_ERROR, L"Diamond - Unsupported state %d for VideoOutputSet",
                        static_cast<int32_t>(value));
                return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
            }
            trace << (value == 1 ? L"<Video=Live>" : L"<Video=Freeze>");
            return AppendExtended(0, 0x90, value == 1 ? 0 : 1);
        case NLX_MESSID_POSITION_LABEL_SET:
            if (value < 1 || value > 4) {
                NLX_LOG(NLX_LOG_ERROR, L"Diamond - Unsupported state %d for PanTiltDisplaySet",
                        static_cast<int32_t>(value));
                return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
            }
            trace << (value == 2 ? L"<PanTiltDisplayDisable>" : L"<PanTiltDisplayEnable>");
            return AppendExtended(0, value == 2 ? 0x43 : 0x5A, 0);
        case NLX_MESSID_ID_LINE_ENABLE_SET: {
            const auto* camera = dynamic_cast<const NLX_Camera*>(GetDevice());
            const int32_t lines = camera ? camera->GetIdLineCount() : 0;
            if (static_cast<int64_t>(value) >= lines) {
                NLX_LOG(NLX_LOG_ERROR, L"Diamond - Unsupported ID line %d",
                        static_cast<int32_t>(value));
                return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
            }
            uint32_t on = 0;
            NLX_Status status = GetRequestArgUInt(1, on);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            trace << L"<IdLine><Id0=" << (on ? L"On>" : L"Off>");
            return AppendExtended(0, on ? 0x44 : 0x52, 0);
        }
        case NLX_MESSID_OSD_MENU_STATE_SET: {
            const MenuEntry* e = Find(std::begin(kMenuStates), std::end(kMenuStates), value);
            if (e) {
                trace << e->trace;
                return AppendExtended(0, e->code, 0);
            }
            if (value == 4)
                NLX_LOG(NLX_LOG_ERROR,
                        L"Diamond - Sector left/right edit menu cannot be activated via command");
            else if (value == 5)
                NLX_LOG(NLX_LOG_ERROR,
                        L"Diamond - Preset position edit menu cannot be activated via command");
            else
                NLX_LOG(NLX_LOG_ERROR, L"Diamond - Unhandled on screen menu state %u", value);
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
        }
        case NLX_MESSID_OSD_MENU_COMMAND: {
            const MenuEntry* e = Find(std::begin(kMenuKeys), std::end(kMenuKeys), value);
            if (!e) {
                NLX_LOG(NLX_LOG_ERROR, L"Diamond - Unknown menu command %d",
                        static_cast<int32_t>(value));
                return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
            }
            trace << L"<OnScreenMenu=" << e->trace << L">";
            return AppendExtended(0, kMenuKeyCommand, e->code);
        }
        default:  // the menu character
            trace << L"<OnScreenMenuChar=" << value << L">";
            return AppendExtended(0, kMenuKeyCommand, value);
    }
}

NLX_Status NLX_MessageDiamond::ValidateRawReadBuffer() {
    SetReadPosition(0);
    ClearTraceText();
    TraceText() << L"<Diamond>";
    NLX_Status status = NLX_STATUS_OK;
    if (IsCameraPassThroughCommand(GetRawBuffer(), GetRawLength(), status))
        return NLX_STATUS_OK;
    uint8_t b0 = 0;
    status = ReadRawUInt8(b0);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const bool third = IsThirdKind(b0);
    if ((b0 & kParityBits) != 0 && !IsExtended(b0) && !third)
        return NLX_STATUS_COM_MESSAGE_FILTERED;
    if (GetRawLength() != kFrame)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    const uint8_t* raw = GetRawBuffer();
    uint32_t address = 0;
    if (third) {
        address = raw[3] & 0x7Fu;
    } else {
        if (NLX_DiamondParity(raw) != (raw[5] & kParityBits))
            return NLX_STATUS_COM_MESSAGE_FILTERED;
        address = raw[1] + 1u;
    }
    const uint32_t own = NLX_OneWayOwnMultiDropId(*this) & 0xFFu;
    if (address != own) {
        uint32_t last = g_lastIgnoredAddress.load();
        LogIgnoredNonBroadcast(L"Diamond", last, address, own);
        g_lastIgnoredAddress.store(last);
        return NLX_STATUS_COM_MESSAGE_FILTERED;
    }
    NLX_Address effective = GetEffectiveAddress();
    effective.SetDeviceAddress(static_cast<int32_t>(address));
    SetAddress(effective);
    SetReadPosition(0);
    return NLX_STATUS_OK;
}
