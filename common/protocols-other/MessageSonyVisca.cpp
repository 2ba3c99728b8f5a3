/*
 * Builds and decodes the frames of single Sony VISCA exchanges, driven by a table keyed by message
 * id. For a request, the id's row picks how the bytes between the address header and the closing
 * 0xFF are made; for a reply, it picks how a completion's payload becomes response values. A reply
 * is an object of its own: it parses its type and status, then adjusts the expected reply count
 * and the flags of its parent, the request. The request turns those flags into its final status in
 * PostCompletion. Scaled values depend on the camera's parameters, which may be absent.
 */
#include "protocols-other/MessageSonyVisca.h"

#include <span>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "comms/MessageIds.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-other/MessagePools.h"

namespace {

// ---------------------------------------------------------------- lookup tables

// clang-format off
const NLX_SonyViscaCode kAeModes[] = {
    {0, 0x00, L"Auto"},
    {1, 0x03, L"Manual"},
    {2, 0x0A, L"ShutterPriority"},
    {3, 0x0B, L"IrisPriority"},
    {4, 0x0D, L"BrightnessPriority"},
};
// The value is the application's denominator and need not equal the one in the label: 120 belongs
// to the row 1/125 with code 9, and a reply of code 9 gives 120 back. Requests must match a value
// exactly, so 125 is refused, and a reply code without a row, such as 7, reads as -1.
const NLX_SonyViscaCode kShutterSpeeds[] = {
    {2, 1, L"1/2"},
    {4, 2, L"1/4"},
    {8, 3, L"1/8"},
    {15, 4, L"1/15"},
    {30, 5, L"1/30"},
    {60, 6, L"1/60"},
    {120, 9, L"1/125"},
    {180, 10, L"1/180"},
    {250, 11, L"1/250"},
    {500, 13, L"1/500"},
    {1000, 15, L"1/1000"},
    {2000, 17, L"1/2000"},
    {4000, 19, L"1/4000"},
    {10000, 21, L"1/10000"},
};
// No row has the value 0, which leaves 0 free as the answer for a code that is not listed. A new
// row must not take it.
const NLX_SonyViscaCode kWhiteBalanceModes[] = {
    {7, 0, L"Auto"},
    {15, 4, L"AutoTracingWhiteMode"},
    {12, 2, L"Outdoor"},
    {14, 6, L"OutdoorAuto"},
    {13, 1, L"Indoor"},
    {8, 7, L"SodiumLampAuto"},
    {11, 8, L"SodiumLampFixed"},
    {1, 5, L"Manual"},
    {10, 3, L"OnePushWB"},
};
// Here 0 is a real format (720p/50), so an unknown code has to read as -1 instead.
const NLX_SonyViscaCode kVideoFormats[] = {
    {19, 0x15, L"1080p/60"},
    {17, 0x02, L"1080i/60"},
    {14, 0x13, L"1080p/59.94"},
    {15, 0x01, L"1080i/59.94"},
    {11, 0x14, L"1080p/50"},
    {12, 0x04, L"1080i/50"},
    {10, 0x07, L"1080p/30"},
    {9, 0x06, L"1080p/29.97"},
    {8, 0x08, L"1080p/25"},
    {1, 0x0A, L"720p/60"},
    {3, 0x09, L"720p/59.94"},
    {0, 0x0C, L"720p/50"},
    {4, 0x0F, L"720p/30"},
    {6, 0x0E, L"720p/29.97"},
    {5, 0x11, L"720p/25"},
};
// clang-format on

std::span<const NLX_SonyViscaCode> Table(NLX_SonyViscaTable table) {
    switch (table) {
        case NLX_SonyViscaTable::kAeMode:
            return kAeModes;
        case NLX_SonyViscaTable::kShutter:
            return kShutterSpeeds;
        case NLX_SonyViscaTable::kWhiteBalance:
            return kWhiteBalanceModes;
        // This case leaves the switch for the return below it, which gives the function a result
        // on every path.
        case NLX_SonyViscaTable::kVideoFormat:
            break;
    }
    return kVideoFormats;
}

}  // namespace

// Translates an application value into its device row by an exact match. The result is null when
// the table has no such value, and callers must test for that before they use the row.
const NLX_SonyViscaCode* NLX_SonyViscaFindValue(NLX_SonyViscaTable table, int32_t value) {
    for (const NLX_SonyViscaCode& row : Table(table))
        if (row.value == value)
            return &row;
    return nullptr;
}

// The opposite direction, for replies: 0x15 in the video format table finds the row with value 19.
// The result is null for a code that is not listed.
const NLX_SonyViscaCode* NLX_SonyViscaFindCode(NLX_SonyViscaTable table, int32_t code) {
    for (const NLX_SonyViscaCode& row : Table(table))
        if (row.code == code)
            return &row;
    return nullptr;
}

// ---------------------------------------------------------------- encodings

namespace NLX_SonyViscaFormat {

namespace {
// Stops at the first byte that cannot be written, so after a failure the buffer may hold part of a
// request. The caller passes the status up and the closing 0xFF is then not added.
NLX_Status Bytes(NLX_MessagePhysicalFormat& out, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) {
        const NLX_Status status = out.WriteUInt8(b);
        if (status != NLX_STATUS_OK)
            return status;
    }
    return NLX_STATUS_OK;
}
// Joins 'count' bytes, highest first, four bits from each: 01 02 03 04 gives 0x1234. The upper
// half of each byte is masked away, and a short buffer returns the read's status with 'value' only
// partly built.
NLX_Status Nibbles(NLX_MessagePhysicalFormat& in, int count, int32_t& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        uint8_t b = 0;
        const NLX_Status status = in.ReadUInt8(b);
        if (status != NLX_STATUS_OK)
            return status;
        value = (value << 4) | (b & 0x0F);
    }
    return NLX_STATUS_OK;
}
}  // namespace

NLX_Status AppendInterfaceInquiry(NLX_MessagePhysicalFormat& out, uint8_t c) {
    return Bytes(out, {0x09, 0x00, c});
}
NLX_Status AppendCameraInquiry(NLX_MessagePhysicalFormat& out, uint8_t c) {
    return Bytes(out, {0x09, 0x04, c});
}
NLX_Status AppendCameraInquiry2(NLX_MessagePhysicalFormat& out, uint8_t c, uint8_t r) {
    return Bytes(out, {0x09, 0x04, c, r});
}
NLX_Status AppendCameraCommand(NLX_MessagePhysicalFormat& out, uint8_t c, uint8_t v) {
    return Bytes(out, {0x01, 0x04, c, v});
}
// The value travels as two bytes of four bits each, so 0x80 to register 0x52 gives 01 04 24 52 08
// 00. Split this way, no value byte can be mistaken for the 0xFF that ends a frame.
NLX_Status AppendRegisterWrite(NLX_MessagePhysicalFormat& out, uint8_t r, uint8_t v) {
    return Bytes(
        out, {0x01, 0x04, 0x24, r, static_cast<uint8_t>(v >> 4), static_cast<uint8_t>(v & 0x0F)});
}
// Splits the value into four bytes, highest nibble first: 0x1234 is sent as 01 02 03 04.
// ReadNibbles16 is the inverse.
NLX_Status AppendCameraCommand16(NLX_MessagePhysicalFormat& out, uint8_t c, uint16_t v) {
    return Bytes(out, {0x01, 0x04, c, static_cast<uint8_t>((v >> 12) & 0x0F),
                       static_cast<uint8_t>((v >> 8) & 0x0F), static_cast<uint8_t>((v >> 4) & 0x0F),
                       static_cast<uint8_t>(v & 0x0F)});
}
NLX_Status ReadNibbles8(NLX_MessagePhysicalFormat& in, int32_t& value) {
    return Nibbles(in, 2, value);
}
NLX_Status ReadNibbles16(NLX_MessagePhysicalFormat& in, int32_t& value) {
    return Nibbles(in, 4, value);
}

}  // namespace NLX_SonyViscaFormat

// ---------------------------------------------------------------- operations

namespace {

using namespace NLX_SonyViscaFormat;

// Marks a write row that takes whatever argument no other row matches exactly.
constexpr int32_t kAnyOther = INT32_MIN;
constexpr uint32_t kZoomExtraMs = 8000;

// How a request is built.
enum class Req : uint8_t {
    kInquiry,          // 09 04 code
    kRegisterInquiry,  // 09 04 24 code
    kChoice,           // 01 04 + the bytes of the argument's row
    // The argument is a magnification in hundredths, converted to a device position by the
    // camera's parameters.
    kZoomSet,
    // The argument is a magnification in hundredths, computed here into the register's value
    // without the camera's parameters.
    kDigitalZoomSet,
    kTableSet,  // 01 04 code + the table's code of the argument (shutter: four nibbles)
    kMaxAgcSet,
    // Sends nothing; the exchange consists of what the camera sends by itself.
    kListen,
    kAddressSet,
    kInterfaceInquiry,  // 09 00 code
    kRawInquiry,
    kRawCommand,
    kRawCommand16,
    kRegisterGet,
    kRegisterSet,
    // Every request argument is one byte, placed between the header and the terminator.
    kRaw,
};

// How a completion's payload is decoded.
enum class Dec : uint8_t {
    kNone,
    kZoom,
    kDigitalZoom,
    kAutoIris,
    kChoice,   // one byte (defog: and its level) through the read rows
    kRange16,  // four nibbles mapped from a range onto 0..255
    kMaxAgc,
    kTable,  // a table's application value of the code, -1 (white balance: 0) without a row
    kAddress,
    kVersion,
    kByte,
    kNibbles16,
    kNibbles8,
    kBytes,
    kTail,  // listen: the generic tail
};

// Names the log line for an argument that no write row accepts. The operations with a catch-all
// row cannot be refused and use kNone.
enum class Refusal : uint8_t {
    kNone,
    kLiveFreeze,
    kEis,
    kDefog,
    kWideDynamicRange,
    kExposureCompensation,
};

// Selects which of the camera's ranges scales a kRange16 reply; other decoders do not look at it.
enum class Range : uint8_t { kNone, kBrightness, kIris, kGain, kExposureCompensation };

// One accepted argument and the bytes that follow 01 04 for it. The length is stored because 0x00
// is also a real byte, as in 39 00, so unused places in 'bytes' cannot be told from data.
struct WriteRow {
    int32_t value;
    uint8_t bytes[3];
    uint8_t count;
    const wchar_t* name;
};

// Turns a reply code into the application's value; a code without a row is passed on unchanged.
struct ReadRow {
    int32_t code;
    int32_t value;
    const wchar_t* name;
};

}  // namespace

// Describes one message id in both directions. Which fields count depends on 'req' and 'dec':
// 'writes' and 'refusal' serve kChoice requests, 'reads' serves kChoice replies, and 'table'
// matters only for kTableSet and kTable, so kAeMode is mere filler in the other rows.
struct NLX_MessageSonyVisca::Operation {
    int32_t id;
    const wchar_t* label;  // the request trace; ends in "=" where a value follows
    Req req;
    uint8_t code;
    std::span<const WriteRow> writes;
    Refusal refusal;
    Dec dec;
    const wchar_t* replyLabel;
    std::span<const ReadRow> reads;
    NLX_SonyViscaTable table;
    Range range;
    bool write;  // acknowledged and completed: two replies
};

namespace {

using Op = NLX_MessageSonyVisca::Operation;
using T = NLX_SonyViscaTable;

// clang-format off
const WriteRow kAutoIrisWrites[] = {{0, {0x39, 0x03}, 2, L"<ManualIris>"}, {kAnyOther, {0x39, 0x00}, 2, L"<AutoIris>"}};
const WriteRow kAutoFocusWrites[] = {{0, {0x38, 0x03}, 2, L"<ManualFocus>"}, {kAnyOther, {0x38, 0x02}, 2, L"<AutoFocus>"}};
const WriteRow kLiveWrites[] = {{1, {0x62, 0x03}, 2, L"Live>"}, {2, {0x62, 0x02}, 2, L"Freeze>"}};
// Value 2 has no row and is refused. Values and codes do not run in parallel: 3 is sent as 0x00,
// and kEisReads maps 0x00 back to 3.
const WriteRow kEisWrites[] = {{0, {0x34, 0x03}, 2, L"Off>"}, {1, {0x34, 0x02}, 2, L"On>"}, {3, {0x34, 0x00}, 2, L"Hold>"}};
const WriteRow kDefogWrites[] = {{0, {0x37, 0x03, 0x00}, 3, L"Off>"}, {1, {0x37, 0x02, 0x00}, 3, L"On>"}};
const WriteRow kWdrWrites[] = {{0, {0x3D, 0x03}, 2, L"Off>"}, {1, {0x3D, 0x02}, 2, L"On>"}};
// On and off use command 0x3E while up, down and reset use 0x0E. That is why choice rows carry the
// command byte themselves and the operation's 'code' stays 0.
const WriteRow kExposureCompWrites[] = {{0, {0x3E, 0x03}, 2, L"Off>"}, {1, {0x3E, 0x02}, 2, L"On>"}, {2, {0x0E, 0x02}, 2, L"Up>"}, {3, {0x0E, 0x03}, 2, L"Down>"}, {4, {0x0E, 0x00}, 2, L"Reset>"}};

const ReadRow kAutoFocusReads[] = {{2, 1, L"Auto>"}, {3, 0, L"Manual>"}};
// Off is reported as 2, not 0, so a caller must not treat the answer as a plain boolean.
const ReadRow kPowerReads[] = {{2, 1, L"On>"}, {3, 2, L"Off>"}};
const ReadRow kLiveReads[] = {{2, 2, L"Freeze>"}, {3, 1, L"Live>"}};
const ReadRow kEisReads[] = {{0, 3, L"Hold>"}, {2, 1, L"On>"}, {3, 0, L"Off>"}};
const ReadRow kOnOffReads[] = {{2, 1, L"On>"}, {3, 0, L"Off>"}};

// The lookup takes the first row with a given id, so ids must stay unique. Set 'write' on a row
// whose request is answered by an acknowledgement and then a completion. Labels ending in "=" are
// closed by the value or row name appended to them, while the two automatic-mode writes leave the
// label empty because their row names are complete.
const Op kOperations[] = {
    {66, L"<ZoomSet=", Req::kZoomSet, 0x47, {}, Refusal::kNone, Dec::kNone, nullptr, {}, T::kAeMode, Range::kNone, true},
    {71, L"<ZoomGet>", Req::kInquiry, 0x47, {}, Refusal::kNone, Dec::kZoom, L"<ZoomGet=", {}, T::kAeMode, Range::kNone, false},
    {72, L"<DigZoomSet=", Req::kDigitalZoomSet, 0x52, {}, Refusal::kNone, Dec::kNone, nullptr, {}, T::kAeMode, Range::kNone, true},
    {73, L"<DigZoomGet>", Req::kRegisterInquiry, 0x52, {}, Refusal::kNone, Dec::kDigitalZoom, L"<DigZoomGet=", {}, T::kAeMode, Range::kNone, false},
    {83, L"", Req::kChoice, 0, kAutoIrisWrites, Refusal::kNone, Dec::kNone, nullptr, {}, T::kAeMode, Range::kNone, true},
    {84, L"<AutoIrisGet>", Req::kInquiry, 0x39, {}, Refusal::kNone, Dec::kAutoIris, L"<AutoIris=", {}, T::kAeMode, Range::kNone, false},
    {99, L"", Req::kChoice, 0, kAutoFocusWrites, Refusal::kNone, Dec::kNone, nullptr, {}, T::kAeMode, Range::kNone, true},
    {100, L"<AutoFocusGet>", Req::kInquiry, 0x38, {}, Refusal::kNone, Dec::kChoice, L"<AutoFocusGet=", kAutoFocusReads, T::kAeMode, Range::kNone, false},
    {172, L"<BrightnessPositionGet>", Req::kInquiry, 0x4D, {}, Refusal::kNone, Dec::kRange16, L"<BrightnessPositionGet=", {}, T::kAeMode, Range::kBrightness, false},
    {174, L"<PowerGet>", Req::kInquiry, 0x00, {}, Refusal::kNone, Dec::kChoice, L"<PowerGet=", kPowerReads, T::kAeMode, Range::kNone, false},
    {177, L"<VidStatuSet=", Req::kChoice, 0, kLiveWrites, Refusal::kLiveFreeze, Dec::kNone, nullptr, {}, T::kAeMode, Range::kNone, true},
    {178, L"<VidStatusGet>", Req::kInquiry, 0x62, {}, Refusal::kNone, Dec::kChoice, L"<VidStatusGet=", kLiveReads, T::kAeMode, Range::kNone, false},
    {179, L"<WhiteBalanceModeSet=", Req::kTableSet, 0x35, {}, Refusal::kNone, Dec::kNone, nullptr, {}, T::kWhiteBalance, Range::kNone, true},
    {180, L"<WhiteBalanceModeGet>", Req::kInquiry, 0x35, {}, Refusal::kNone, Dec::kTable, L"<WhiteBalanceModeGet=", {}, T::kWhiteBalance, Range::kNone, false},
    {200, L"<EISModeSet=", Req::kChoice, 0, kEisWrites, Refusal::kEis, Dec::kNone, nullptr, {}, T::kAeMode, Range::kNone, true},
    {201, L"<EISModeGet>", Req::kInquiry, 0x34, {}, Refusal::kNone, Dec::kChoice, L"<EISModeGet=", kEisReads, T::kAeMode, Range::kNone, false},
    {202, L"<MaxAGCSet=", Req::kMaxAgcSet, 0x2C, {}, Refusal::kNone, Dec::kNone, nullptr, {}, T::kAeMode, Range::kNone, true},
    {203, L"<MaxAGCGet>", Req::kInquiry, 0x2C, {}, Refusal::kNone, Dec::kMaxAgc, L"<MaxAGCGet=", {}, T::kAeMode, Range::kNone, false},
    {204, L"<ShutterSpeedSet=", Req::kTableSet, 0x4A, {}, Refusal::kNone, Dec::kNone, nullptr, {}, T::kShutter, Range::kNone, true},
    {205, L"<ShutterSpeedGet>", Req::kInquiry, 0x4A, {}, Refusal::kNone, Dec::kTable, L"<ShutterSpeedGet=", {}, T::kShutter, Range::kNone, false},
    {241, L"<VideoOutputFormatGet>", Req::kRegisterInquiry, 0x72, {}, Refusal::kNone, Dec::kTable, L"<VideoOutputFormatGet=", {}, T::kVideoFormat, Range::kNone, false},
    {251, L"<AEModeGet>", Req::kInquiry, 0x39, {}, Refusal::kNone, Dec::kTable, L"<AEModeGet=", {}, T::kAeMode, Range::kNone, false},
    {252, L"<AEModeSet=", Req::kTableSet, 0x39, {}, Refusal::kNone, Dec::kNone, nullptr, {}, T::kAeMode, Range::kNone, true},
    {254, L"<IrisPositionGet>", Req::kInquiry, 0x4B, {}, Refusal::kNone, Dec::kRange16, L"<IrisPositionGet=", {}, T::kAeMode, Range::kIris, false},
    {255, L"<GainPositionGet>", Req::kInquiry, 0x4C, {}, Refusal::kNone, Dec::kRange16, L"<GainPositionGet=", {}, T::kAeMode, Range::kGain, false},
    {263, L"<DefogModeGet>", Req::kInquiry, 0x37, {}, Refusal::kNone, Dec::kChoice, L"<DefogModeGet=", kOnOffReads, T::kAeMode, Range::kNone, false},
    {264, L"<DefogModeSet=", Req::kChoice, 0, kDefogWrites, Refusal::kDefog, Dec::kNone, nullptr, {}, T::kAeMode, Range::kNone, true},
    {269, L"<WideDynamicRangeGet>", Req::kInquiry, 0x3D, {}, Refusal::kNone, Dec::kChoice, L"<WideDynamicRangeGet=", kOnOffReads, T::kAeMode, Range::kNone, false},
    {270, L"<WideDynamicRangeSet=", Req::kChoice, 0, kWdrWrites, Refusal::kWideDynamicRange, Dec::kNone, nullptr, {}, T::kAeMode, Range::kNone, true},
    {288, L"<ExposureCompPositionGet>", Req::kInquiry, 0x4E, {}, Refusal::kNone, Dec::kRange16, L"<ExposureCompPosition=", {}, T::kAeMode, Range::kExposureCompensation, false},
    {289, L"<ExposureCompModeGet>", Req::kInquiry, 0x3E, {}, Refusal::kNone, Dec::kChoice, L"<ExposureComp=", kOnOffReads, T::kAeMode, Range::kNone, false},
    {290, L"<ExposureComp=", Req::kChoice, 0, kExposureCompWrites, Refusal::kExposureCompensation, Dec::kNone, nullptr, {}, T::kAeMode, Range::kNone, true},
    {NLX_MSG_VISCA_LISTEN, L"", Req::kListen, 0, {}, Refusal::kNone, Dec::kTail, nullptr, {}, T::kAeMode, Range::kNone, false},
    {NLX_MSG_VISCA_ADDRESS_SET, L"<AddressSet><", Req::kAddressSet, 0x30, {}, Refusal::kNone, Dec::kAddress, nullptr, {}, T::kAeMode, Range::kNone, false},
    {NLX_MSG_VISCA_VERSION_INQUIRY, L"<ModelGet>", Req::kInterfaceInquiry, 0x02, {}, Refusal::kNone, Dec::kVersion, nullptr, {}, T::kAeMode, Range::kNone, false},
    {NLX_MSG_VISCA_CAMERA_INQUIRY, L"<CamInq=", Req::kRawInquiry, 0, {}, Refusal::kNone, Dec::kByte, L"<CamInq=", {}, T::kAeMode, Range::kNone, false},
    {NLX_MSG_VISCA_CAMERA_INQUIRY16, L"<CamInq16=", Req::kRawInquiry, 0, {}, Refusal::kNone, Dec::kNibbles16, L"<CamInq16=", {}, T::kAeMode, Range::kNone, false},
    {NLX_MSG_VISCA_CAMERA_COMMAND, L"<CamCmd=", Req::kRawCommand, 0, {}, Refusal::kNone, Dec::kNone, nullptr, {}, T::kAeMode, Range::kNone, false},
    {NLX_MSG_VISCA_CAMERA_COMMAND16, L"<CamCmd=", Req::kRawCommand16, 0, {}, Refusal::kNone, Dec::kNone, nullptr, {}, T::kAeMode, Range::kNone, false},
    {NLX_MSG_VISCA_REGISTER_GET, L"<RegisterGet><", Req::kRegisterGet, 0, {}, Refusal::kNone, Dec::kNibbles8, L"<RegisterGet=", {}, T::kAeMode, Range::kNone, false},
    {NLX_MSG_VISCA_REGISTER_SET, L"<RegisterSet><Reg ", Req::kRegisterSet, 0, {}, Refusal::kNone, Dec::kNone, nullptr, {}, T::kAeMode, Range::kNone, false},
    {NLX_MSG_VISCA_RAW, L"<Cmd=", Req::kRaw, 0, {}, Refusal::kNone, Dec::kBytes, L"<Rsp=", {}, T::kAeMode, Range::kNone, false},
};
// clang-format on

const Op* FindOperation(int32_t id) {
    for (const Op& op : kOperations)
        if (op.id == id)
            return &op;
    return nullptr;
}

// Indexed by the upper four bits of a reply's second byte: 0x41 gives 4, "Ack", and 0x51 gives 5,
// "Compl". Eight entries match the type < 8 test in the parser.
const wchar_t* const kReplyNames[] = {L"PushDat", L"Unknown(1)", L"Unknown(2)", L"Net",
                                      L"Ack",     L"Compl",      L"Err",        L"Unknown(7)"};

std::wstring Hex2(uint32_t value) {
    return NLX_Format(L"%02X", value & 0xFF);
}

// Formats hundredths as a decimal number, with two digits after the point: 1205 becomes 12.05.
std::wstring Magnification(int32_t value) {
    return NLX_Format(L"%d.%02d", value / 100, value % 100);
}

void LogRefusal(Refusal refusal, int32_t value) {
    const uint32_t u = static_cast<uint32_t>(value);
    switch (refusal) {
        case Refusal::kLiveFreeze:
            NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unhandled video live/freeze mode %u", u);
            break;
        case Refusal::kEis:
            NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unhandled EIS mode %u", u);
            break;
        case Refusal::kDefog:
            NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unhandled defog mode %u", u);
            break;
        case Refusal::kWideDynamicRange:
            NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unhandled wide dynamic range mode %u", u);
            break;
        case Refusal::kExposureCompensation:
            NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unknown exposure compensation command %d", value);
            break;
        case Refusal::kNone:
            break;
    }
}

// The video format table has no text because no kTableSet operation uses it; it only decodes
// replies.
void LogTableRefusal(NLX_SonyViscaTable table, int32_t value) {
    switch (table) {
        case NLX_SonyViscaTable::kAeMode:
            NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unsupported exposure mode %d", value);
            break;
        case NLX_SonyViscaTable::kShutter:
            NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unsupported shutter speed 1/%d", value);
            break;
        case NLX_SonyViscaTable::kWhiteBalance:
            NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unsupported white balance mode %d", value);
            break;
        case NLX_SonyViscaTable::kVideoFormat:
            break;
    }
}

// Returns a pointer into the camera's parameters, so it is good only as long as they are. Null
// means that there is nothing to scale by, either because there are no parameters or because the
// operation names no range.
const NLX_CameraRange* RangeOf(const NLX_CameraParameters* parameters, Range range) {
    if (!parameters)
        return nullptr;
    switch (range) {
        case Range::kBrightness:
            return &parameters->brightnessRange;
        case Range::kIris:
            return &parameters->irisRange;
        case Range::kGain:
            return &parameters->gainRange;
        case Range::kExposureCompensation:
            return &parameters->exposureCompensationRange;
        case Range::kNone:
            break;
    }
    return nullptr;
}

// Maps a device value onto 0..255. Without a range the device value goes through unscaled, so a
// read still answers when no camera parameters are present.
int32_t FromRange(const NLX_CameraRange* range, int32_t value) {
    return range ? NLX_MapRange(value, range->minimum, range->maximum, 0, 255) : value;
}

// Tells whether a byte can be the first of a reply. 0x90 to 0xF0 in steps of 0x10 pass, as do all
// bytes whose upper or lower half is 8. 0x51 and the terminator 0xFF fail, which lets the reader
// skip the rest of a broken frame.
bool IsReplyStart(uint8_t b) {
    const uint8_t high = b >> 4;
    const uint8_t low = b & 0x0F;
    return (high >= 9 && low == 0) || high == 8 || low == 8;
}

}  // namespace

// ---------------------------------------------------------------- the message

NLX_ObjectPool<NLX_MessageSonyVisca>& NLX_MessageSonyViscaPool() {
    // A function-local static is built on first call, so code that runs during start-up in another
    // source file gets a finished pool whatever the initialization order.
    static NLX_ObjectPool<NLX_MessageSonyVisca> pool(L"MsgSonyVisca");
    return pool;
}
// Binding this reference makes the pool exist from this file's static initialization on, not just
// from the first message.
[[maybe_unused]] static auto& s_pool = NLX_MessageSonyViscaPool();

NLX_Status NLX_CreateMessageSonyVisca(int32_t messageId, NLX_Message*& out) {
    return NLX_CreatePooledMessage(NLX_MessageSonyViscaPool(), messageId, out);
}

NLX_MessageSonyVisca::NLX_MessageSonyVisca() {
    // ResetForReuse repeats these two settings; keep both places the same, or a reused message
    // will behave differently from a new one.
    SetGapTimeout(40);
    SetTraceAsText(false);
}

// Only the zoom gets extra time, because its exchange lasts until the completion reply and not
// just until the acknowledgement.
uint32_t NLX_MessageSonyVisca::GetExtraResponseTimeout() const {
    return GetMessageId() == NLX_MESSID_ZOOM_66 ? kZoomExtraMs : 0;
}

// For a zoom that was sent, gives what is left of the whole limit, counted from the sending. Each
// acknowledgement would otherwise start the full wait again. With a limit of 10000 ms and 3000 ms
// gone, 7000 remain.
uint32_t NLX_MessageSonyVisca::GetResponseTimeout() const {
    const uint32_t whole = NLX_MessagePhysical::GetResponseTimeout();
    if (GetMessageId() != NLX_MESSID_ZOOM_66 || !m_zoomSent)
        return whole;
    const uint32_t elapsed = NLX_ClockTicks() - m_zoomSentTicks;
    // The comparison keeps the unsigned subtraction from wrapping into a huge timeout once the
    // limit has passed.
    return elapsed >= whole ? 0 : whole - elapsed;
}

// Settles the request's final status from the flags that its replies set in
// CheckResponseMatchesRequest. Both tests replace only an OK status, so an earlier failure is
// kept, and the base class runs last so that it sees the result.
NLX_Status NLX_MessageSonyVisca::PostCompletion() {
    if (m_errorReply && GetStatus() == NLX_STATUS_OK)
        SetStatus(NLX_STATUS_COM_CAMERA_RETURNED_ERROR);
    // A zoom that got acknowledgements but no completion counts as timed out. This follows the
    // error test, so a refused zoom reports the camera's error instead.
    if (GetMessageId() == NLX_MESSID_ZOOM_66 && m_zoomSent && !m_zoomCompleted &&
        GetStatus() == NLX_STATUS_OK)
        SetStatus(NLX_STATUS_TIME_OUT);
    return NLX_MessagePhysical::PostCompletion();
}

NLX_Status NLX_MessageSonyVisca::ResetForReuse() {
    const NLX_Status status = NLX_MessagePhysical::ResetForReuse();
    if (status != NLX_STATUS_OK)
        return status;
    // Flags left from the last use would turn the next good exchange into an error or a timeout.
    // The zoom's send time needs no reset, since it is read only while m_zoomSent is set.
    m_errorReply = false;
    m_zoomSent = false;
    m_zoomCompleted = false;
    SetGapTimeout(40);
    SetTraceAsText(false);
    m_replyType = -1;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSonyVisca::ReturnToPool() {
    return NLX_ReturnPooledMessage(NLX_MessageSonyViscaPool(), this);
}

// Null when the message has no device or its device is not an NLX_Camera. Every caller here tests
// for it: reads fall back to a default or the raw value, while the zoom set fails.
NLX_CameraParameters* NLX_MessageSonyVisca::Parameters() const {
    auto* camera = dynamic_cast<NLX_Camera*>(GetDevice());
    return camera ? camera->GetCameraParameters() : nullptr;
}

// Tells the transport how long the frame at the front of its buffer is and how many bytes are
// still to come. Nothing is examined before three bytes are there, the shortest reply being
// header, type and terminator.
NLX_Status NLX_MessageSonyVisca::CalculateMinBytesToReadForResponse(const uint8_t* bytes,
                                                                    uint32_t& count,
                                                                    uint32_t& missing,
                                                                    uint32_t& frameLength) {
    missing = 0;
    frameLength = 3;
    if (count >= 3) {
        // Bytes that cannot open a reply go, with their log line; the
        // transport drops them from the front of its buffer.
        uint32_t start = 0;
        while (start < count && !IsReplyStart(bytes[start])) ++start;
        // With 00 90 41 FF the 00 is dropped, and the remaining three bytes form a complete frame.
        // The bytes are copied first because the discard call takes a buffer it may write to,
        // while 'bytes' is const.
        if (start > 0) {
            std::vector<uint8_t> dropped(bytes, bytes + start);
            uint32_t n = start;
            DiscardReadBytes(false, dropped.data(), n, start);
            count -= start;
            bytes += start;
        }
        // Until a terminator is found, one byte more than present is asked for, so reading goes on
        // in steps of at least one byte. For 90 50 02 the length is 4 and one byte is missing;
        // once FF arrives the length stays 4 and nothing is missing.
        frameLength = count + 1;
        for (uint32_t i = 0; i < count; ++i) {
            if (bytes[i] == 0xFF) {
                frameLength = i + 1;
                break;
            }
        }
        // If every byte was dropped, the wait starts over with the shortest frame.
        if (count == 0)
            frameLength = 3;
    }
    missing = frameLength > count ? frameLength - count : 0;
    return NLX_STATUS_OK;
}

// Writes header, request bytes and terminator for the message's id, in that order. The reply count
// and the flags are set only after the request was built successfully, so a refused argument
// leaves them untouched.
NLX_Status NLX_MessageSonyVisca::GenerateRawSendBuffer() {
    const int32_t id = GetMessageId();
    const Op* op = FindOperation(id);
    if (!op) {
        ClearRawBuffer();
        NLX_LOG(NLX_LOG_ERROR, L"Visca - Message %d (0x%X) not recognized", id,
                static_cast<uint32_t>(id));
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
    // Returns before the buffer is cleared or a header written, since listening has no request.
    if (op->req == Req::kListen)
        return NLX_STATUS_OK;
    NLX_Address destination;
    // An explicit destination wins over the address of the connection's parameters.
    if (const NLX_Address* d = GetDestinationAddress())
        destination = *d;
    else if (const NLX_CameraCommParams* params = GetCommParams())
        destination = params->GetAddress();
    // Bit 7 is set and the low four bits hold the receiver: device 1 gives 0x81, and a broadcast
    // 0x88.
    const uint8_t header =
        destination.IsIpBroadcast()
            ? 0x88
            : static_cast<uint8_t>(0x80 | (destination.GetDeviceAddress() & 0x0F));
    ClearRawBuffer();
    NLX_MessagePhysicalFormat out = Cursor();
    NLX_Status status = out.WriteUInt8(header);
    if (status == NLX_STATUS_OK)
        status = BuildRequest(*op, out);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The first reply is the acknowledgement and the second the completion. With a count of one,
    // the completion would be left over for the next exchange.
    if (op->write)
        SetResponsesExpected(2);
    // Generating the request again starts a new exchange, so the outcome of an earlier try must
    // not carry over.
    m_errorReply = false;
    if (id == NLX_MESSID_ZOOM_66) {
        m_zoomSent = true;
        m_zoomCompleted = false;
        m_zoomSentTicks = NLX_ClockTicks();
    }
    status = out.WriteUInt8(0xFF);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Adds the bytes between header and terminator and the matching trace text. Arguments are fetched
// first, so a missing one fails before anything is written here.
NLX_Status NLX_MessageSonyVisca::BuildRequest(const Operation& op, NLX_MessagePhysicalFormat& out) {
    std::wostringstream& trace = TraceText();
    int32_t a = 0;
    int32_t b = 0;
    NLX_Status status = NLX_STATUS_OK;
    const bool needsArg = op.req != Req::kInquiry && op.req != Req::kRegisterInquiry &&
                          op.req != Req::kInterfaceInquiry;
    // Raw requests are left out because their number of arguments varies; their case reads them in
    // a loop.
    if (needsArg && op.req != Req::kRaw) {
        status = GetRequestArgInt(0, a);
        if (status != NLX_STATUS_OK)
            return status;
    }
    const bool twoArgs =
        op.req == Req::kRawCommand || op.req == Req::kRawCommand16 || op.req == Req::kRegisterSet;
    if (twoArgs) {
        status = GetRequestArgInt(1, b);
        if (status != NLX_STATUS_OK)
            return status;
    }
    switch (op.req) {
        case Req::kInquiry:
            trace << op.label;
            return AppendCameraInquiry(out, op.code);
        case Req::kRegisterInquiry:
            trace << op.label;
            return AppendCameraInquiry2(out, 0x24, op.code);
        case Req::kInterfaceInquiry:
            trace << op.label;
            return AppendInterfaceInquiry(out, op.code);
        case Req::kChoice: {
            const WriteRow* row = nullptr;
            // An exact match wins wherever the catch-all row stands: it is taken only while no row
            // is chosen, and a later exact match replaces it. For automatic iris, 0 selects 39 03
            // and any other argument 39 00.
            for (const WriteRow& r : op.writes)
                if (r.value == a || (r.value == kAnyOther && !row))
                    row = &r;
            if (!row) {
                LogRefusal(op.refusal, a);
                return NLX_STATUS_COM_MESSAGE_BAD;
            }
            trace << op.label << row->name;
            status = out.WriteUInt8(0x01);
            if (status == NLX_STATUS_OK)
                status = out.WriteUInt8(0x04);
            for (uint8_t i = 0; i < row->count && status == NLX_STATUS_OK; ++i)
                status = out.WriteUInt8(row->bytes[i]);
            return status;
        }
        case Req::kZoomSet: {
            trace << op.label << Magnification(a) << L">";
            int32_t position = 0;
            NLX_CameraParameters* parameters = Parameters();
            // Without the camera's parameters a magnification cannot be turned into a position, so
            // this fails rather than move the zoom to a made-up place.
            status = parameters ? parameters->MagnificationToDevicePosition(a, position)
                                : NLX_STATUS_UNEXPECTED_NULL_POINTER;
            if (status != NLX_STATUS_OK)
                return status;
            return AppendCameraCommand16(out, op.code, static_cast<uint16_t>(position));
        }
        case Req::kDigitalZoomSet: {
            trace << op.label << Magnification(a) << L">";
            // Inverts the relation magnification = 25600 / (256 - v). For 200, 25600 / 200 is 128
            // and v is 128; 100 gives 0 and 25600 gives 255. The range test also prevents a
            // division by zero, and values outside it are sent as 0, which is no digital zoom.
            const int32_t v = a >= 100 && a <= 25600 ? 256 - 25600 / a : 0;
            return AppendRegisterWrite(out, op.code, static_cast<uint8_t>(v));
        }
        case Req::kTableSet: {
            const NLX_SonyViscaCode* row = NLX_SonyViscaFindValue(op.table, a);
            if (!row) {
                LogTableRefusal(op.table, a);
                return NLX_STATUS_COM_MESSAGE_BAD;
            }
            trace << op.label << row->name << L">";
            // The shutter code needs the four-nibble form, so 60 is sent as 01 04 4A 00 00 00 06.
            // The other tables used for writing take a single byte.
            if (op.table == NLX_SonyViscaTable::kShutter)
                return AppendCameraCommand16(out, op.code, static_cast<uint16_t>(row->code));
            return AppendCameraCommand(out, op.code, static_cast<uint8_t>(row->code));
        }
        case Req::kMaxAgcSet: {
            trace << op.label << a << L">";
            const NLX_CameraParameters* parameters = Parameters();
            // Scales the application's 0..255 onto the camera's own range; DecodeCompletion maps
            // it back with the same range. Without parameters the argument is sent as it is, cut
            // to one byte.
            const int32_t mapped =
                parameters ? NLX_MapRange(a, 0, 255, parameters->maximumAgcRange.minimum,
                                          parameters->maximumAgcRange.maximum)
                           : a;
            return AppendCameraCommand(out, op.code, static_cast<uint8_t>(mapped));
        }
        case Req::kAddressSet:
            // Seven devices at most share a chain, and the upper limit also keeps the byte sent
            // within the range that a reply header can express.
            if (a < 1 || a > 7) {
                NLX_LOG(NLX_LOG_ERROR, L"Visca - Can't set invalid address 0x%08X",
                        static_cast<uint32_t>(a));
                return NLX_STATUS_COM_MESSAGE_BAD;
            }
            trace << op.label << a << L">";
            status = out.WriteUInt8(op.code);
            return status == NLX_STATUS_OK ? out.WriteUInt8(static_cast<uint8_t>(a)) : status;
        case Req::kRawInquiry:
            trace << op.label << Hex2(static_cast<uint32_t>(a)) << L">";
            return AppendCameraInquiry(out, static_cast<uint8_t>(a));
        case Req::kRawCommand:
            trace << op.label << Hex2(static_cast<uint32_t>(a)) << L" "
                  << Hex2(static_cast<uint32_t>(b)) << L">";
            return AppendCameraCommand(out, static_cast<uint8_t>(a), static_cast<uint8_t>(b));
        case Req::kRawCommand16:
            trace << op.label << Hex2(static_cast<uint32_t>(a)) << L" " << b << L">";
            return AppendCameraCommand16(out, static_cast<uint8_t>(a), static_cast<uint16_t>(b));
        case Req::kRegisterGet:
            trace << op.label << Hex2(static_cast<uint32_t>(a)) << L">";
            return AppendCameraInquiry2(out, 0x24, static_cast<uint8_t>(a));
        case Req::kRegisterSet:
            trace << op.label << Hex2(static_cast<uint32_t>(a)) << L" = "
                  << Hex2(static_cast<uint32_t>(b)) << L">";
            return AppendRegisterWrite(out, static_cast<uint8_t>(a), static_cast<uint8_t>(b));
        // The arguments must not include the header or the 0xFF, which GenerateRawSendBuffer adds.
        // Each is cut to its low eight bits, the same bits that the trace shows.
        case Req::kRaw: {
            trace << op.label;
            for (size_t i = 0; i < GetRequestArgCount(); ++i) {
                status = GetRequestArgInt(i, a);
                if (status == NLX_STATUS_OK)
                    status = out.WriteUInt8(static_cast<uint8_t>(a));
                if (status != NLX_STATUS_OK)
                    return status;
                trace << (i ? L" " : L"") << Hex2(static_cast<uint32_t>(a));
            }
            trace << L">";
            return NLX_STATUS_OK;
        }
        case Req::kListen:
            break;
    }
    return NLX_STATUS_OK;
}

// Splits a reply into sender, type, payload and terminator. A camera error does not fail the
// parse: it becomes this reply's status, which CheckResponseMatchesRequest then hands to the
// request. Only malformed frames, and completions of unknown messages, return a failure.
NLX_Status NLX_MessageSonyVisca::ParseRawReadBufferForAResponse() {
    ClearRequestArgs();
    ClearResponseValues();
    SetReadPosition(0);
    NLX_MessagePhysicalFormat in = Cursor();
    std::wostringstream& trace = TraceText();
    uint8_t first = 0;
    uint8_t second = 0;
    NLX_Status status = in.ReadUInt8(first);
    if (status == NLX_STATUS_OK)
        status = in.ReadUInt8(second);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);

    // The upper half of the header is the sender's address plus 8, so 0x90 is device 1. A plain 8,
    // as in the broadcast header 0x88, stays 8, and smaller values are logged but do not stop the
    // parse.
    int32_t address = first >> 4;
    if (address > 8)
        address -= 8;
    else if (address < 8)
        NLX_LOG(NLX_LOG_ERROR, L"Visca - Invalid address returned from camera: 0x%02X",
                static_cast<uint32_t>(address));
    trace << L"<Addr=" << address << L">";

    int32_t type = second >> 4;
    const wchar_t* name = type < 8 ? kReplyNames[type] : L"Invalid";
    if (type >= 8) {
        NLX_LOG(NLX_LOG_ERROR, L"Visca - Invalid response type 0x%02X (0x%02X)",
                static_cast<uint32_t>(type), static_cast<uint32_t>(second));
        type = NLX_VISCA_REPLY_INVALID;
    }
    m_replyType = type;
    trace << L"<Res=" << name << L">";

    bool decoded = false;
    if (type == NLX_VISCA_REPLY_ERROR) {
        uint8_t code = 0;
        status = in.ReadUInt8(code);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Received camera error 0x%02X",
                static_cast<uint32_t>(code));
        trace << L"<ErrVal=" << Hex2(code) << L">";
        // This marks the reply object, not the request.
        SetStatus(NLX_STATUS_COM_CAMERA_RETURNED_ERROR);
    } else if (type == NLX_VISCA_REPLY_PUSH) {
        uint8_t category = 0;
        uint8_t what = 0;
        status = in.ReadUInt8(category);
        if (status == NLX_STATUS_OK)
            status = in.ReadUInt8(what);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        trace << L"<Cat=" << Hex2(category) << L">";
        int32_t position = 0;
        // Two bytes after the 0x69 are read and ignored before the four nibbles of the position;
        // 'category' merely serves as a place to put them. The calls must stay in this order, as
        // each moves the read position.
        if (what == 0x69 && in.ReadUInt8(category) == NLX_STATUS_OK &&
            in.ReadUInt8(category) == NLX_STATUS_OK &&
            ReadNibbles16(in, position) == NLX_STATUS_OK) {
            // 1.00 is the fallback when there are no parameters for the conversion.
            int32_t magnification = 100;
            if (NLX_CameraParameters* parameters = Parameters())
                parameters->DevicePositionToMagnification(position, magnification);
            trace << L"<Zoom=" << Magnification(magnification) << L">";
            // A pushed position updates the device directly, so the zoom stays current without an
            // inquiry.
            if (NLX_MessageDevice* device = GetDevice())
                device->SetZoomPosition(magnification, true);
        } else if (what != 0x69) {
            NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unexpected push data reply 0x%02X",
                    static_cast<uint32_t>(what));
            // The payload is skipped so that the terminator check below finds 0xFF and the unknown
            // bytes do not end up as response values.
            while (GetUnreadByteCount() > 1) {
                uint8_t skipped = 0;
                in.ReadUInt8(skipped);
            }
        }
    } else if (type == NLX_VISCA_REPLY_COMPLETION && GetUnreadByteCount() > 1) {
        // Reached only with at least one payload byte before the terminator. An empty completion
        // such as 90 51 FF therefore yields no values, whatever decoder its row names.
        const Op* op = FindOperation(GetMessageId());
        if (op && op->dec != Dec::kTail) {
            status = DecodeCompletion(*op, in);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            decoded = true;
        } else if (!op) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"Visca - Not processing unknown response type 0x%02X for message type 0x%08X",
                    static_cast<uint32_t>(second), static_cast<uint32_t>(GetMessageId()));
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
        }
    }
    // Keeps the undecoded payload as one value per byte. The reply to an address assignment takes
    // this way: 88 30 02 FF is of the network type, not a completion, and leaves the value 2 for
    // the check against the request.
    if (!decoded) {
        while (GetUnreadByteCount() > 1) {
            uint8_t b = 0;
            in.ReadUInt8(b);
            AppendResponseUInt(b);
        }
    }
    // Exactly one byte must be left here. A decoder that reads too little makes this test see
    // payload instead of 0xFF, so each one has to consume its whole payload, including bytes it
    // does not use.
    uint8_t last = 0;
    status = in.ReadUInt8(last);
    if (status != NLX_STATUS_OK || last != 0xFF) {
        NLX_LOG(NLX_LOG_ERROR, L"Visca - Found invalid response termination byte 0x%02X",
                static_cast<uint32_t>(last));
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    // Only the device part is replaced, by the address the reply itself gave, so the rest of the
    // effective address is kept.
    NLX_Address answered = GetEffectiveAddress();
    answered.SetDeviceAddress(address);
    SetAddress(answered);
    return NLX_STATUS_OK;
}

// Turns a completion's payload into response values by the row's decoder, stopping short of the
// terminator. Numbers are converted to the application's scale, while several traces show the
// device's value, so the two can differ.
NLX_Status NLX_MessageSonyVisca::DecodeCompletion(const Operation& op,
                                                  NLX_MessagePhysicalFormat& in) {
    std::wostringstream& trace = TraceText();
    int32_t value = 0;
    uint8_t b = 0;
    NLX_Status status = NLX_STATUS_OK;
    switch (op.dec) {
        case Dec::kNone:
            return NLX_STATUS_OK;  // a write's completion carries nothing
        case Dec::kZoom: {
            status = ReadNibbles16(in, value);
            if (status != NLX_STATUS_OK)
                return status;
            int32_t magnification = 100;
            if (NLX_CameraParameters* parameters = Parameters())
                parameters->DevicePositionToMagnification(value, magnification);
            if (NLX_MessageDevice* device = GetDevice()) {
                // Limits the answer to the device's greatest magnification; a maximum of zero or
                // less means that no limit is applied.
                const int32_t maximum = device->GetZoomMagnificationMax();
                if (maximum > 0 && magnification > maximum)
                    magnification = maximum;
            }
            trace << op.replyLabel << Magnification(magnification) << L">";
            return AppendResponseUInt(static_cast<uint32_t>(magnification));
        }
        case Dec::kDigitalZoom: {
            status = ReadNibbles8(in, value);
            if (status != NLX_STATUS_OK)
                return status;
            // The inverse of the digital zoom set, rounded down to steps of 50 because the integer
            // division there loses precision. 300 is sent as 171, which reads back as 25600 / 85 =
            // 301 and is rounded to 300. A value of 0 means 1.00.
            const int32_t m = value >= 1 && value <= 255 ? 25600 / (256 - value) / 50 * 50 : 100;
            trace << op.replyLabel << Magnification(m) << L">";
            return AppendResponseUInt(static_cast<uint32_t>(m));
        }
        case Dec::kAutoIris: {
            status = in.ReadUInt8(b);
            if (status != NLX_STATUS_OK)
                return status;
            const NLX_SonyViscaCode* row = NLX_SonyViscaFindCode(NLX_SonyViscaTable::kAeMode, b);
            // The iris counts as automatic only in the fully automatic exposure mode, so shutter
            // priority answers 0 just as manual does. An unknown code also answers 0, and only the
            // trace tells the difference.
            const bool on = row && row->value == 0;
            trace << op.replyLabel << (row ? (on ? L"On>" : L"Off>") : L"Unknown>");
            return AppendResponseUInt(on ? 1u : 0u);
        }
        case Dec::kChoice: {
            status = in.ReadUInt8(b);
            // The defog reply has a second byte, which must be read even though it is not used, or
            // it would be taken for the terminator.
            if (status == NLX_STATUS_OK && op.id == 263) {
                uint8_t level = 0;  // the defog level is not returned
                status = in.ReadUInt8(level);
            }
            if (status != NLX_STATUS_OK)
                return status;
            // The raw code is the answer when no row matches, so a caller may receive a number
            // outside the application's values.
            value = b;
            const wchar_t* name = L"Unknown>";
            for (const ReadRow& row : op.reads) {
                if (row.code == b) {
                    value = row.value;
                    name = row.name;
                }
            }
            trace << op.replyLabel << name;
            return AppendResponseUInt(static_cast<uint32_t>(value));
        }
        case Dec::kRange16:
            status = ReadNibbles16(in, value);
            if (status != NLX_STATUS_OK)
                return status;
            // The trace shows the device's value before it is scaled to 0..255.
            trace << op.replyLabel << value << L">";
            return AppendResponseUInt(
                static_cast<uint32_t>(FromRange(RangeOf(Parameters(), op.range), value)));
        case Dec::kMaxAgc: {
            status = in.ReadUInt8(b);
            if (status != NLX_STATUS_OK)
                return status;
            trace << op.replyLabel << static_cast<uint32_t>(b) << L">";
            const NLX_CameraParameters* parameters = Parameters();
            return AppendResponseUInt(
                static_cast<uint32_t>(parameters ? FromRange(&parameters->maximumAgcRange, b) : b));
        }
        case Dec::kTable: {
            if (op.table == NLX_SonyViscaTable::kShutter) {
                // The shutter reply has four bytes, but the codes in the table fit in the last
                // two, so the first two are only skipped.
                uint8_t skipped = 0;
                status = in.ReadUInt8(skipped);
                if (status == NLX_STATUS_OK)
                    status = in.ReadUInt8(skipped);
                if (status == NLX_STATUS_OK)
                    status = ReadNibbles8(in, value);
            } else if (op.table == NLX_SonyViscaTable::kVideoFormat) {
                status = ReadNibbles8(in, value);
            } else {
                status = in.ReadUInt8(b);
                value = b;
            }
            if (status != NLX_STATUS_OK)
                return status;
            const NLX_SonyViscaCode* row = NLX_SonyViscaFindCode(op.table, value);
            // Each fallback is a number that no row of its table uses, so an unknown code cannot
            // be confused with a real setting.
            const int32_t none = op.table == NLX_SonyViscaTable::kWhiteBalance ? 0 : -1;
            trace << op.replyLabel << (row ? row->name : L"Unknown") << L">";
            return AppendResponseUInt(static_cast<uint32_t>(row ? row->value : none));
        }
        case Dec::kAddress:
        case Dec::kByte:
            status = in.ReadUInt8(b);
            if (status != NLX_STATUS_OK)
                return status;
            // The address reply has no label, and a null pointer must not reach the stream.
            if (op.replyLabel)
                trace << op.replyLabel << Hex2(b) << L">";
            return AppendResponseUInt(b);
        // Expects exactly seven payload bytes: three 16-bit numbers and one single byte.
        case Dec::kVersion: {
            uint16_t vendor = 0, model = 0, rom = 0;
            status = in.ReadUInt16(vendor);
            if (status == NLX_STATUS_OK)
                status = in.ReadUInt16(model);
            if (status == NLX_STATUS_OK)
                status = in.ReadUInt16(rom);
            if (status == NLX_STATUS_OK)
                status = in.ReadUInt8(b);
            if (status != NLX_STATUS_OK)
                return status;
            trace << L"<Vendor=" << NLX_Format(L"%04X", vendor) << L"><Model="
                  << NLX_Format(L"%04X", model) << L"><Rev=" << NLX_Format(L"%04X", rom)
                  << L"><Skt=" << NLX_Format(L"%X", static_cast<uint32_t>(b)) << L">";
            // The position of each value is its meaning to the reader: vendor, model, revision,
            // then the last byte. The first three follow the parameter order of Identify in the
            // model sequence.
            for (uint32_t v : {uint32_t{vendor}, uint32_t{model}, uint32_t{rom}, uint32_t{b}})
                AppendResponseUInt(v);
            return NLX_STATUS_OK;
        }
        case Dec::kNibbles16:
        case Dec::kNibbles8:
            status = op.dec == Dec::kNibbles16 ? ReadNibbles16(in, value) : ReadNibbles8(in, value);
            if (status != NLX_STATUS_OK)
                return status;
            trace << op.replyLabel << value << L">";
            return AppendResponseUInt(static_cast<uint32_t>(value));
        case Dec::kBytes: {
            trace << op.replyLabel;
            bool firstByte = true;
            while (GetUnreadByteCount() > 1) {
                in.ReadUInt8(b);
                trace << (firstByte ? L"" : L" ") << Hex2(b);
                firstByte = false;
                AppendResponseUInt(b);
            }
            trace << L">";
            return NLX_STATUS_OK;
        }
        case Dec::kTail:
            break;
    }
    return NLX_STATUS_OK;
}

// Runs on the reply and records its effect on the parent request: how many replies are still
// expected, and whether the exchange failed or a zoom finished. Without a parent there is nothing
// to check against, which is a failure.
NLX_Status NLX_MessageSonyVisca::CheckResponseMatchesRequest() {
    auto* request = dynamic_cast<NLX_Message*>(GetParent());
    if (!request)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (GetStatus() == NLX_STATUS_COM_CAMERA_RETURNED_ERROR) {
        // An error ends the exchange, so a write must not go on waiting for its second reply. OK
        // is returned because the reply did belong to the request; the flag makes PostCompletion
        // report the error.
        request->SetResponsesExpected(1);
        if (auto* visca = dynamic_cast<NLX_MessageSonyVisca*>(request))
            visca->m_errorReply = true;
        return NLX_STATUS_OK;
    }
    const int32_t id = request->GetMessageId();
    if (m_replyType == NLX_VISCA_REPLY_NETWORK) {
        // A notice is no answer (the answer to an address assignment is
        // itself one, so that exchange stays open for one more reply).
        NLX_LOG(NLX_LOG_DEV, L"Visca - Camera joined network");
        request->SetResponsesExpected(request->GetResponsesExpected() + 1);
    } else if (id == NLX_MESSID_ZOOM_66) {
        // A zoom stays open through its acknowledgements until its completion.
        if (m_replyType == NLX_VISCA_REPLY_COMPLETION) {
            // The completion is the last reply of a zoom, however many acknowledgements raised the
            // count before it. The flag tells PostCompletion that this was no timeout.
            request->SetResponsesExpected(1);
            if (auto* zoom = dynamic_cast<NLX_MessageSonyVisca*>(request))
                zoom->m_zoomCompleted = true;
        } else
            request->SetResponsesExpected(request->GetResponsesExpected() + 1);
    }
    // Each device takes the address it receives and passes on the next one, so with a single
    // device an assignment of 1 comes back as 2. The -1 set beforehand makes a reply without a
    // value fail the comparison as well.
    if (id == NLX_MSG_VISCA_ADDRESS_SET) {
        int32_t asked = 0;
        int32_t received = -1;
        request->GetRequestArgInt(0, asked);
        if (GetResponseValueCount() > 0)
            GetResponseInt(0, received);
        if (received != asked + 1) {
            NLX_LOG(NLX_LOG_ERROR, L"Visca - Failed to set address: 0x%02X != 0x%02X",
                    static_cast<uint32_t>(asked + 1), static_cast<uint32_t>(received));
            SetResponseValueStatus(0, NLX_STATUS_OPERATION_FAILED);
        }
    }
    return NLX_STATUS_OK;
}
