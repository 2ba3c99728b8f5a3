// The request frame of each camera operation: one table row per message
// identifier gives the command word, the rule that turns the arguments into
// the data word, and the trace pieces.

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <span>

#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessagePelcoD.h"

namespace {

// Builds the frame that is sent for a message. GenerateRawSendBuffer finds the table row of the
// message identifier, writes the sync and address bytes, and calls the row's builder, which reads
// the arguments, fills a Words pair and writes the trace. The two words are then appended and
// CloseFrame finishes the frame with its checksum. Most operations need only a row, because the
// builders are shared and take their constants from it. Raw frames skip all of this and keep the
// bytes they came with.
struct Words {
    uint16_t command = 0;
    uint16_t data = 0;
};

// An argument value and what it sends. kAnyArgument matches every argument
// that no other choice of the row names; kRowCommand keeps the row's command.
constexpr int32_t kAnyArgument = std::numeric_limits<int32_t>::min();
// A command word has 16 bits, so -1 cannot be mistaken for a real one.
constexpr int32_t kRowCommand = -1;

// The command is wider than the 16 bits that are sent so that it can hold kRowCommand; Chosen
// narrows it after resolving that value.
struct Choice {
    int32_t argument;
    uint16_t data;
    const wchar_t* name;
    int32_t command = kRowCommand;
};

// Declared ahead because the builder type takes a row and the row in turn holds a builder.
struct RequestRow;
using Builder = NLX_Status (*)(NLX_MessagePelcoD& message, const RequestRow& row, Words& words);

// Rows may stop after the tag, since the later fields have defaults. The choice list only refers
// to its elements and does not own them, so a shared list must live as long as the table and be
// defined above it, as globals in one source file are initialized from top to bottom.
struct RequestRow {
    int32_t id;
    uint16_t command;
    Builder build;
    const wchar_t* tag;  // the first trace piece
    uint16_t data = 0;   // a fixed data word (data 1 of the camera presets)
    std::initializer_list<Choice> choices = {};
    const wchar_t* close = L"";  // the trace piece after a choice's name
    // An argument that no choice names: this Error line, then the status.
    const wchar_t* refusal = nullptr;
    // Used only by Chosen. A row with a kAnyArgument choice accepts every value and therefore
    // needs neither refusal field.
    NLX_Status refusalStatus = NLX_STATUS_COM_MESSAGE_BAD;
};

// Gives null both when the message has no device and when the device is not a camera, so each
// caller tests the result before using it.
NLX_Camera* CameraOf(const NLX_MessagePelcoD& message) {
    return dynamic_cast<NLX_Camera*>(message.GetDevice());
}

// A failure has already gone through NLX_FAIL here, so the builders return the status as it is.
NLX_Status Argument(const NLX_MessagePelcoD& message, size_t index, int32_t& value) {
    const NLX_Status status = message.GetRequestArgInt(index, value);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---- the rules

NLX_Status Fixed(NLX_MessagePelcoD& message, const RequestRow& row, Words& words) {
    // No argument is read. The data word is zero unless the row sets one, as the pattern stop does
    // with 0x0200.
    words = {row.command, row.data};
    message.TraceText() << row.tag;
    return NLX_STATUS_OK;
}

NLX_Status PanAngle(NLX_MessagePelcoD& message, const RequestRow& row, Words& words) {
    int32_t angle = 0;
    NLX_Status status = Argument(message, 0, angle);
    if (status != NLX_STATUS_OK)
        return status;
    // The remainder in C++ keeps the sign of the dividend, hence the added turn and the second
    // remainder. -4500 becomes 31500 and 36000 becomes 0, so the result is always 0 to 35999 and
    // fits the data word.
    angle = ((angle % 36000) + 36000) % 36000;
    words = {row.command, static_cast<uint16_t>(angle)};
    message.TraceText() << row.tag << L"<" << angle << L">";
    return NLX_STATUS_OK;
}

NLX_Status Argument16(NLX_MessagePelcoD& message, const RequestRow& row, Words& words) {
    int32_t value = 0;
    NLX_Status status = Argument(message, 0, value);
    if (status != NLX_STATUS_OK)
        return status;
    // A negative value goes out as its 16-bit two's complement: -1000 is sent as 0xFC18. The trace
    // shows the signed argument.
    words = {row.command, static_cast<uint16_t>(value)};
    message.TraceText() << row.tag << L"<" << value << L">";
    return NLX_STATUS_OK;
}

NLX_Status IndexFromOne(NLX_MessagePelcoD& message, const RequestRow& row, Words& words) {
    int32_t index = 0;
    NLX_Status status = Argument(message, 0, index);
    if (status != NLX_STATUS_OK)
        return status;
    // Callers count from zero and the unit counts from one, so index 0 is sent as 1. The trace
    // shows the number as sent.
    words = {row.command, static_cast<uint16_t>(index + 1)};
    message.TraceText() << row.tag << L"<" << index + 1 << L">";
    return NLX_STATUS_OK;
}

// A preset saved with its name: the name is written by a later message.
NLX_Status PresetSave(NLX_MessagePelcoD& message, const RequestRow& row, Words& words) {
    NLX_Status status = IndexFromOne(message, row, words);
    // Only a second argument, the name, calls for the step below; a save without a name is
    // complete once its words are built.
    if (status != NLX_STATUS_OK || message.GetRequestArgCount() <= 1)
        return status;
    int32_t index = 0;
    // The status can be ignored because IndexFromOne has just read the same argument with success.
    Argument(message, 0, index);
    // The camera is told the index counted from zero, not the number that was put in the frame.
    // With another kind of device the save still goes out, just without this mark.
    if (NLX_Camera* camera = CameraOf(message))
        camera->SetPresetNameWriteState(index, NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN);
    return NLX_STATUS_OK;
}

NLX_Status Chosen(NLX_MessagePelcoD& message, const RequestRow& row, Words& words) {
    int32_t value = 0;
    NLX_Status status = Argument(message, 0, value);
    if (status != NLX_STATUS_OK)
        return status;
    const Choice* chosen = nullptr;
    // The loop runs to the end on purpose: kAnyArgument is taken only while nothing else is
    // chosen, and an exact match replaces it, so the order of the choices does not matter. For the
    // digital zoom maximum, 100 picks 0x0057 while 1200 falls to 0x0056.
    for (const Choice& choice : row.choices)
        if (choice.argument == value || (!chosen && choice.argument == kAnyArgument))
            chosen = &choice;
    if (!chosen) {
        // The table's refusal lines each take the argument as their one %d.
        const NLX_FormatArg args[1] = {NLX_FormatArg(value)};
        // The format text comes from the row at run time, so the argument is passed as a span to
        // LogArgs. A refusal text must keep exactly one integer placeholder.
        NLX_HERE.LogArgs(NLX_LOG_ERROR, row.refusal, std::span<const NLX_FormatArg>(args, 1));
        return NLX_FAIL(row.refusalStatus);
    }
    // Camera power shows the use: argument 1 replaces the row's command 0x0800 with 0x8800, and
    // every other argument keeps 0x0800.
    const int32_t command = chosen->command == kRowCommand ? row.command : chosen->command;
    words = {static_cast<uint16_t>(command), chosen->data};
    // The three pieces make one tag: the row opens it, the choice names the value, and close ends
    // it. Where close is empty, the choice's name must carry its own bracket.
    message.TraceText() << row.tag << chosen->name << row.close;
    return NLX_STATUS_OK;
}

// The magnification (hundredths) as a position on 0..65535 over the camera's
// whole range; 1.00x is the lowest position.
NLX_Status ZoomPosition(NLX_MessagePelcoD& message, const RequestRow& row, Words& words) {
    int32_t magnification = 0;
    NLX_Status status = Argument(message, 0, magnification);
    if (status != NLX_STATUS_OK)
        return status;
    const NLX_MessageDevice* device = message.GetDevice();
    const int32_t maximum = device ? device->GetZoomMagnificationMax() : 0;
    // A missing device counts as a maximum of 0 and is refused here, before anything is divided by
    // it.
    if (maximum < 100)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // A negative magnification is the 1.00x position, not a huge one.
    if (magnification < 0)
        magnification = 100;
    // For a maximum of 3000 the position of 1.00x is 2184.5, rounded up to 2185.
    const int64_t lowest = static_cast<int64_t>(std::ceil(6553500.0 / maximum));
    // Rounding up matches the truncation in ParseZoomPositionResponse: with a maximum of 3000,
    // 1500 becomes 32767.5 and is sent as 32768, which reads back as 1500. The value is kept in 64
    // bits because a huge argument over a small maximum goes beyond 32 bits.
    int64_t position = static_cast<int64_t>(std::ceil(magnification * 65535.0 / maximum));
    if (position > 65535) {
        // The position can still exceed 32 bits at this point, so it is capped for the log line
        // only.
        NLX_LOG(NLX_LOG_DEV, L"Limiting PelcoDZoom(%d) to MaxPelcoDZoom(%d)",
                static_cast<int32_t>(std::min<int64_t>(position, INT32_MAX)), 65535);
        position = 65535;
    }
    // Catches arguments from 0 to 99, which are below 1.00x.
    if (position < lowest) {
        NLX_LOG(NLX_LOG_DEV, L"Limiting PelcoDZoom(%d) to MinPelcoDZoom(%d)",
                static_cast<int32_t>(position), static_cast<int32_t>(lowest));
        position = lowest;
    }
    words = {row.command, static_cast<uint16_t>(position)};
    // The position in the trace is the limited one, but the magnification is the one asked for, so
    // the two can disagree after limiting.
    message.TraceText() << row.tag << L"<" << position << L"><" << magnification / 100.0 << L"x>";
    return NLX_STATUS_OK;
}

NLX_Status MaxAgc(NLX_MessagePelcoD& message, const RequestRow& row, Words& words) {
    int32_t value = 0;
    NLX_Status status = Argument(message, 0, value);
    if (status != NLX_STATUS_OK)
        return status;
    // Both ends stay 0 when the device is not a camera.
    int32_t low = 0;
    int32_t high = 0;
    if (const NLX_Camera* camera = CameraOf(message))
        camera->GetMaxAgcRange(low, high);
    const int32_t level = NLX_MapRange(value, low, high, 0, 15);
    // The high byte is fixed at 0x04 and the level fills the low byte, so level 15 is sent as
    // 0x040F.
    words = {row.command, static_cast<uint16_t>(0x0400 | (level & 0xFF))};
    message.TraceText() << row.tag << value << L">";
    return NLX_STATUS_OK;
}

NLX_Status IrCutThreshold(NLX_MessagePelcoD& message, const RequestRow& row, Words& words) {
    int32_t value = 0;
    NLX_Status status = Argument(message, 0, value);
    if (status != NLX_STATUS_OK)
        return status;
    // The caller's scale of 0 to 255 is brought down to the 29 levels from 0 to 28.
    const int32_t level = NLX_MapRange(value, 0, 255, 0, 28);
    // This shares command 0x007B with the day/night mode row. The high byte tells them apart: 0x05
    // here against 0x01 to 0x03 there. Level 28 is sent as 0x051C.
    words = {row.command, static_cast<uint16_t>(0x0500 | (level & 0xFF))};
    message.TraceText() << row.tag << value << L">";
    return NLX_STATUS_OK;
}

// Full scale 65535 either way; the unit has three speeds.
NLX_Status ZoomSpeed(NLX_MessagePelcoD& message, const RequestRow& row, Words& words) {
    int32_t value = 0;
    NLX_Status status = Argument(message, 0, value);
    if (status != NLX_STATUS_OK)
        return status;
    // Up to 21845 gives speed 0, up to 43690 gives 1, and from there to 65535 gives 2. The sign is
    // dropped, and widening first lets even the lowest 32-bit value be negated. The mask keeps the
    // result within two bits for larger arguments.
    const int64_t speed = (std::llabs(static_cast<int64_t>(value)) * 3 / 65536) & 3;
    words = {row.command, static_cast<uint16_t>(speed)};
    message.TraceText() << row.tag << L"<" << speed << L">";
    return NLX_STATUS_OK;
}

NLX_Status CameraPreset(NLX_MessagePelcoD& message, const RequestRow& row, Words& words) {
    int32_t index = 0;
    NLX_Status status = Argument(message, 0, index);
    if (status != NLX_STATUS_OK)
        return status;
    const NLX_Camera* camera = CameraOf(message);
    // The camera's own preset count sets the limit, so without a camera no index can be accepted.
    if (index < 0 || !camera || index >= camera->GetCameraPresetCount())
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    // The row's data word is the operation and goes in the high byte, with the preset counted from
    // one in the low byte. Index 2 is sent as 0x0103 for save, 0x0203 for recall and 0x0003 for
    // reset.
    words = {row.command, static_cast<uint16_t>((row.data << 8) | ((index + 1) & 0xFF))};
    message.TraceText() << row.tag << index + 1 << L">";
    return NLX_STATUS_OK;
}

// Show: special preset 95. Hide: focus far closes a menu that shows; with no
// menu showing a stop goes out once.
NLX_Status MenuState(NLX_MessagePelcoD& message, const RequestRow& row, Words& words) {
    int32_t value = 0;
    NLX_Status status = Argument(message, 0, value);
    if (status != NLX_STATUS_OK)
        return status;
    // Only 1 shows the menu; every other value is handled as a request to hide it.
    if (value == 1) {
        words = {0x0003, 0x005F};
        message.TraceText() << L"<ShowOnScreenMenu>";
        return NLX_STATUS_OK;
    }
    // If there is no camera to ask, the state stays 0 and the request takes the path for a menu
    // that is not showing.
    int32_t state = 0;
    if (const NLX_Camera* camera = CameraOf(message))
        camera->GetOnScreenMenuState(state);
    if (state > 0) {
        words = {0x0080, 0x0000};
        message.TraceText() << L"<HideOnScreenMenu>";
        return NLX_STATUS_OK;
    }
    words = {row.command, 0x0000};
    message.SetRetryLimit(0);
    message.TraceText() << L"<HideOnScreenMenu><Ignoring>";
    return NLX_STATUS_OK;
}

// The reply is the whole camera data block, whichever setting was asked.
NLX_Status CameraData(NLX_MessagePelcoD& message, const RequestRow& row, Words& words) {
    // The message gives up its original identifier here, so whoever handles it later sees a camera
    // data request. That identifier has its own row with this same builder, so building the
    // message a second time yields the same frame.
    message.SetMessageId(NLX_MESSID_PELCO_CAMERA_DATA_GET);
    return Fixed(message, row, words);
}

NLX_Status RawStandard(NLX_MessagePelcoD& message, const RequestRow&, Words& words) {
    int32_t value = 0;
    NLX_Status status = Argument(message, 0, value);
    if (status != NLX_STATUS_OK)
        return status;
    // Made unsigned so that the shift brings in zeros. The upper half is the command and the lower
    // half the data: 0x00070005 gives command 0x0007 and data 0x0005.
    const uint32_t both = static_cast<uint32_t>(value);
    words = {static_cast<uint16_t>(both >> 16), static_cast<uint16_t>(both)};
    return NLX_STATUS_OK;
}

NLX_Status RawExtended(NLX_MessagePelcoD& message, const RequestRow&, Words& words) {
    int32_t command = 0;
    int32_t data = 0;
    NLX_Status status = Argument(message, 0, command);
    if (status == NLX_STATUS_OK)
        status = Argument(message, 1, data);
    if (status != NLX_STATUS_OK)
        return status;
    // Here the command and data are separate arguments, and only the low 16 bits of each are sent.
    words = {static_cast<uint16_t>(command), static_cast<uint16_t>(data)};
    return NLX_STATUS_OK;
}

// Raw frames go out as the caller filled them.
NLX_Status RawFrame(NLX_MessagePelcoD&, const RequestRow&, Words&) {
    // Serves as a marker: GenerateRawSendBuffer compares the row's builder with this function and
    // returns before it would call it.
    return NLX_STATUS_OK;
}

// ---- the table

// The white-balance modes and their codes (auto mercury vapour has none of
// its own and goes as auto sodium vapour).
const std::initializer_list<Choice> kWhiteBalance = {
    {1, 5, L"Manual"},
    {7, 1, L"Auto"},
    {8, 8, L"AutoSodiumVapor"},
    {9, 8, L"AutoMercuryVapor"},
    {10, 6, L"ManualOneShot"},
    {11, 9, L"AutoFixedSodiumVapor"},
    {12, 3, L"AutoOutdoor"},
    {13, 2, L"AutoIndoor"},
    {14, 7, L"AutoOutdoorSunriseSunsetPriority"},
    {15, 4, L"AutoTracingWhiteMode"},
};

// Shutter denominators and their codes; 0 is automatic.
const std::initializer_list<Choice> kShutter = {
    {0, 0x0100, L"Auto"},        {2, 0x0401, L"1/2"},       {4, 0x0402, L"1/4"},
    {8, 0x0403, L"1/8"},         {15, 0x0404, L"1/15"},     {30, 0x0405, L"1/30"},
    {60, 0x0406, L"1/60"},       {120, 0x0409, L"1/120"},   {180, 0x040A, L"1/180"},
    {250, 0x040B, L"1/250"},     {500, 0x040D, L"1/500"},   {1000, 0x040F, L"1/1000"},
    {2000, 0x0411, L"1/2000"},   {4000, 0x0413, L"1/4000"}, {10000, 0x0414, L"1/10000"},
    {30000, 0x0415, L"1/30000"},
};

// Each code is the argument plus one.
const std::initializer_list<Choice> kExposureModes = {
    {0, 1, L"Auto"},
    {1, 2, L"Manual"},
    {2, 3, L"ShutterPriority"},
    {3, 4, L"IrisPriority"},
    {4, 5, L"BrightnessPriority"},
    {5, 6, L"SpotAuto"},
    {6, 7, L"ProgramAE01"},
    {7, 8, L"ProgramAE02"},
    {8, 9, L"ProgramAE03"},
};

// A short name for the two overlay rows, whose refusals return this status in place of the default
// one.
constexpr NLX_Status kInternal = NLX_STATUS_INTERNAL_ERROR;

// clang-format off
const RequestRow kRequests[] = {
    {NLX_MESSID_PAN_36, 0x004B, &PanAngle, L"<PanSet>"},
    {NLX_MESSID_PAN_POSITION_GET, 0x0051, &Fixed, L"<PanGet>"},
    {NLX_MESSID_TILT_48, 0x004D, &Argument16, L"<TiltSet>"},
    {NLX_MESSID_TILT_POSITION_GET, 0x0053, &Fixed, L"<TiltGet>"},
    {NLX_MESSID_ZOOM_66, 0x004F, &ZoomPosition, L"<ZoomPosSet>"},
    {NLX_MESSID_ZOOM_68, 0x0020, &Fixed, L"<ZoomTele>"},
    {NLX_MESSID_ZOOM_69, 0x0040, &Fixed, L"<ZoomWide>"},
    {NLX_MESSID_ZOOM_70, 0x0000, &Fixed, L"<ZoomStop>"},
    {NLX_MESSID_ZOOM_POSITION_GET, 0x0061, &Fixed, L"<ZoomMagGet>"},
    {NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_SET, 0x0003, &Chosen, L"<MaxDigitalZoomSet>", 0, {{100, 0x0057, L"<1X>"}, {kAnyArgument, 0x0056, L"<12X>"}}},
    {NLX_MESSID_IRIS_80, 0x0200, &Fixed, L"<IrisOpen>"},
    {NLX_MESSID_IRIS_81, 0x0400, &Fixed, L"<IrisClose>"},
    {NLX_MESSID_IRIS_82, 0x0000, &Fixed, L"<IrisStop>"},
    {NLX_MESSID_AUTO_IRIS_SET, 0x002D, &Chosen, L"", 0, {{0, 0x0002, L"<ManualIris>"}, {kAnyArgument, 0x0001, L"<AutoIris>"}}},
    {NLX_MESSID_FOCUS_96, 0x0080, &Fixed, L"<FocusFar>"},
    {NLX_MESSID_FOCUS_97, 0x0100, &Fixed, L"<FocusNear>"},
    {NLX_MESSID_FOCUS_98, 0x0000, &Fixed, L"<FocusStop>"},
    {NLX_MESSID_AUTO_FOCUS_SET, 0x002B, &Chosen, L"", 0, {{0, 0x0002, L"<ManualFocus>"}, {kAnyArgument, 0x0001, L"<AutoFocus>"}}},
    {NLX_MESSID_PRESET_SAVE, 0x0003, &PresetSave, L"<SavePreset>"},
    {NLX_MESSID_PRESET_GOTO, 0x0007, &IndexFromOne, L"<GotoPreset>"},
    {NLX_MESSID_TOUR_START, 0x0023, &IndexFromOne, L"<RunPattern>"},
    {NLX_MESSID_TOUR_STOP, 0x0000, &Fixed, L"<StopPattern>", 0x0200},
    {NLX_MESSID_CAMERA_POWER_SET, 0x0800, &Chosen, L"<SetCameraPower=", 0, {{1, 0x0000, L"On>", 0x8800}, {kAnyArgument, 0x0000, L"Off>"}}},
    {NLX_MESSID_WHITE_BALANCE_MODE_SET, 0x0033, &Chosen, L"<WhiteBalance=", 0, kWhiteBalance, L">", L"PelcoD - Unknown white balance mode %d"},
    {NLX_MESSID_WHITE_BALANCE_MODE_GET, 0x00A1, &Fixed, L"<WhiteBalanceModeGet>"},
    {NLX_MESSID_MAXIMUM_AGC_SET, 0x002F, &MaxAgc, L"<MaxAGCSet="},
    {NLX_MESSID_SHUTTER_SPEED_SET, 0x006F, &Chosen, L"<ShutterSpeed=", 0, kShutter, L">", L"Pelco-D - Unknown shutter speed %d"},
    {NLX_MESSID_DAY_NIGHT_MODE_SET, 0x007B, &Chosen, L"<DayNightModeSet=", 0, {{0, 0x0300, L"Auto"}, {1, 0x0200, L"Day"}, {2, 0x0100, L"Night"}}, L">", L"PelcoD - Unknown day/night mode %d"},
    {NLX_MESSID_SERIAL_PROTOCOL_GET, 0x0045, &Fixed, L"<CommProtocolGet>", 0x0045},
    {NLX_MESSID_VIDEO_OUTPUT_FORMAT_GET, 0x0081, &Fixed, L"<VideoOutputFormatGet>"},
    {NLX_MESSID_OSD_MENU_STATE_SET, 0x0000, &MenuState, L""},
    {NLX_MESSID_WHITE_BALANCE_GAINS_GET, 0x00A3, &Fixed, L"<WhiteBalanceGainGet>"},
    {NLX_MESSID_EXPOSURE_MODE_SET, 0x0069, &Chosen, L"<ExposureMode=", 0, kExposureModes, L">", L"PelcoD - Unknown exposure mode %d"},
    {NLX_MESSID_DEFOG_MODE_SET, 0x00A7, &Chosen, L"<DefogMode=", 0, {{0, 0x0000, L"Off"}, {1, 0x0001, L"On"}, {2, 0x0002, L"Auto"}}, L">", L"Pelco-D - Unknown defog mode %d"},
    {NLX_MESSID_WIDE_DYNAMIC_RANGE_SET, 0x00A9, &Chosen, L"<WideDynamicRangeMode=", 0, {{0, 0x0100, L"Off"}, {1, 0x0101, L"On"}, {2, 0x0102, L"On (Glare 1)"}, {3, 0x0103, L"On (Glare 2)"}}, L">", L"Cohu - Unknown WideDynamicRange mode %d"},
    {NLX_MESSID_SLOW_SHUTTER_SET, 0x0037, &Chosen, L"<SlowShutterMode=", 0, {{0, 0x0100, L"Auto"}, {1, 0x0200, L"Manual"}}, L">", L"Pelco-D - Unknown slow shutter mode %d"},
    {NLX_MESSID_ZOOM_SPEED_SET, 0x0025, &ZoomSpeed, L"<ZoomSpeedSet>"},
    {NLX_MESSID_CAMERA_PRESET_SAVE, 0x0087, &CameraPreset, L"<CameraPresetSave><", 1},
    {NLX_MESSID_CAMERA_PRESET_RECALL, 0x0087, &CameraPreset, L"<CameraPresetLoad><", 2},
    {NLX_MESSID_CAMERA_PRESET_RESET, 0x0087, &CameraPreset, L"<CameraPresetReset><", 0},
    {NLX_MESSID_OVERLAY_COMMAND, 0x00AB, &Chosen, L"<", 0, {{0, 0x01FF, L"OverlayLeft"}, {1, 0x0101, L"OverlayRight"}, {2, 0x02FF, L"OverlayUp"}, {3, 0x0201, L"OverlayDown"}}, L">", L"PelcoD - Unsupported overlay command %d", kInternal},
    {NLX_MESSID_OVERLAY_OFFSET_X_GET, 0x00AB, &Fixed, L"<OverlayHorzGet>"},
    {NLX_MESSID_OVERLAY_OFFSET_Y_GET, 0x00AB, &Fixed, L"<OverlayVertGet>"},
    {NLX_MESSID_OVERLAY_RETICLE_GET, 0x00AB, &Fixed, L"<ReticleGet>"},
    {NLX_MESSID_OVERLAY_RETICLE_SET, 0x00AB, &Chosen, L"<Reticle=", 0, {{0, 0x0300, L"None"}, {1, 0x0301, L"MilDot"}}, L">", L"Cohu - Unsupported overlay reticle style %d", kInternal},
    {NLX_MESSID_EXPOSURE_COMPENSATION_MODE_SET, 0x0075, &Chosen, L"<ExposureComp=", 0, {{0, 0x0600, L"Off"}, {1, 0x0500, L"On"}, {2, 0x0200, L"Up"}, {3, 0x0300, L"Down"}, {4, 0x0100, L"Reset"}}, L">", L"PelcoD - Unknown exposure compensation mode %d"},
    {NLX_MESSID_BACKLIGHT_COMPENSATION_MODE_SET, 0x0031, &Chosen, L"<BacklightComp=", 0, {{0, 0x0200, L"Off"}, {1, 0x0100, L"On"}}, L">", L"PelcoD - Unknown backlight compensation mode %d"},
    {NLX_MESSID_IR_CUT_THRESHOLD_SET, 0x007B, &IrCutThreshold, L"<IrCutFilterThresholdSet="},
    {NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_AUTO_IRIS_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_AUTO_FOCUS_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_BRIGHTNESS_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_CAMERA_POWER_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_MAXIMUM_AGC_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_SHUTTER_SPEED_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_DAY_NIGHT_MODE_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_EXPOSURE_MODE_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_IRIS_POSITION_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_GAIN_POSITION_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_CAMERA_TYPE_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_DEFOG_MODE_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_WIDE_DYNAMIC_RANGE_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_SLOW_SHUTTER_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_EXPOSURE_COMPENSATION_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_EXPOSURE_COMPENSATION_MODE_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_BACKLIGHT_COMPENSATION_MODE_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_IR_CUT_THRESHOLD_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_CONTRAST_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_PELCO_CAMERA_DATA_GET, 0x00A5, &CameraData, L"<CameraDataGet>"},
    {NLX_MESSID_PELCO_D_RAW_FRAME, 0x0000, &RawFrame, L""},
    {NLX_MESSID_PELCO_P_RAW_FRAME, 0x0000, &RawFrame, L""},
    {NLX_MESSID_PELCO_STANDARD_COMMAND, 0x0000, &RawStandard, L""},
    {NLX_MESSID_PELCO_STANDARD_COMMAND_4003, 0x0000, &RawStandard, L""},
    {NLX_MESSID_PELCO_EXTENDED_COMMAND, 0x0000, &RawExtended, L""},
};

// Messages known to have no request here. They are looked up before the table, so an identifier in
// both places would be refused. Unlike an unknown identifier, they are logged at developer level
// and not as an error.
const int32_t kNotServed[] = {
    NLX_MESSID_PRESET_NAME_GET, NLX_MESSID_TOUR_GET, NLX_MESSID_VIDEO_OUTPUT_GET,
    NLX_MESSID_ID_LINE_TEXT_SET, NLX_MESSID_ID_LINE_TEXT_GET, NLX_MESSID_ID_LINE_ENABLE_SET,
    NLX_MESSID_ID_LINE_BLINK_SET, NLX_MESSID_ID_LINES_AT_TOP_SET, NLX_MESSID_IMAGE_STABILIZATION_GET,
    NLX_MESSID_DAY_SHUTTER_SET, NLX_MESSID_DAY_SHUTTER_GET, NLX_MESSID_NIGHT_SHUTTER_SET,
    NLX_MESSID_NIGHT_SHUTTER_GET, NLX_MESSID_LOW_LIGHT_SENSITIVITY_GET,
};
// clang-format on

const RequestRow* FindRequest(int32_t id) {
    // The first matching row wins, so a second row with the same identifier would have no effect.
    for (const RequestRow& row : kRequests)
        if (row.id == id)
            return &row;
    return nullptr;
}

}  // namespace

bool NLX_MessagePelcoD::IsNotServed(int32_t messageId) {
    for (int32_t id : kNotServed)
        if (id == messageId)
            return true;
    return false;
}

NLX_Status NLX_MessagePelcoD::GenerateRawSendBuffer() {
    // Comes first because the address byte and the layout made by CloseFrame both depend on
    // m_pelcoP. This only switches Pelco P on; it does not switch it off for other devices.
    if (DeviceIsPelcoP())
        SetPelcoP(true);
    const int32_t id = GetMessageId();
    if (IsNotServed(id)) {
        // Nothing is sent: the message ends as not implemented.
        NLX_LOG(NLX_LOG_DEV, L"Message %d (0x%X) not supported by Pelco D", id,
                static_cast<uint32_t>(id));
        // With no retries left, a refused message is not tried again.
        SetRetryLimit(0);
        ClearRawBuffer();
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
    const RequestRow* row = FindRequest(id);
    if (!row) {
        // Emptied so that bytes of an earlier build cannot remain in the buffer of a message that
        // has no frame.
        ClearRawBuffer();
        NLX_LOG(NLX_LOG_ERROR, L"Pelco D Message %d (0x%X) not recognized", id,
                static_cast<uint32_t>(id));
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
    // Must stay ahead of the clearing below, which would wipe the caller's bytes. Such a frame
    // also gets no address or checksum here.
    if (row->build == &RawFrame)
        return NLX_STATUS_OK;
    const NLX_Address* destination = GetDestinationAddress();
    if (!destination)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    ClearRawBuffer();
    // Pelco P counts addresses from zero, so device 1 is sent as 0 there and as 1 in Pelco D.
    const int32_t address = destination->GetDeviceAddress() - (m_pelcoP ? 1 : 0);
    NLX_Status status = AppendRawUInt8(m_sync);
    if (status == NLX_STATUS_OK)
        status = AppendRawUInt8(static_cast<uint8_t>(address));
    Words words;
    // Each step runs only if the ones before it succeeded, so the status returned at the end is
    // that of the first failure. The builder may change the message itself, such as its identifier
    // or retry limit.
    if (status == NLX_STATUS_OK)
        status = row->build(*this, *row, words);
    if (status == NLX_STATUS_OK)
        status = AppendRawUInt16(words.command);
    if (status == NLX_STATUS_OK)
        status = AppendRawUInt16(words.data);
    if (status == NLX_STATUS_OK)
        status = CloseFrame();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Must be the last step, once sync, address and both words are in the buffer, because a byte
// changed afterwards would no longer match the checksum.
NLX_Status NLX_MessagePelcoD::CloseFrame() {
    uint8_t* frame = GetRawBuffer();
    uint32_t checksum = 0;
    if (m_pelcoP) {
        // The command bytes at positions 2 and 3 exist only from a length of four.
        if (GetRawLength() >= 4) {
            const uint32_t command1 = frame[2];
            const uint32_t command2 = frame[3];
            // Pelco P keeps the top bit of the second command byte clear, so that bit moves into
            // the lowest bit of the first, whose own bits shift up by one. The bytes 0x00 and 0x80
            // become 0x01 and 0x00. Both originals are read before either is overwritten.
            frame[2] = static_cast<uint8_t>((command1 << 1) | (command2 >> 7));
            frame[3] = static_cast<uint8_t>(command2 & 0x7F);
        }
        // Added before the loop because the exclusive-or covers the end byte as well as the sync
        // byte.
        NLX_Status status = AppendRawUInt8(NLX_PELCO_P_ETX);
        if (status != NLX_STATUS_OK)
            return status;
        for (uint32_t i = 0; i < GetRawLength(); ++i) checksum ^= frame[i];
    } else {
        // Pelco D sums from position 1, leaving out the sync byte. Address 1 with command 0x0007
        // and data 0x0001 gives 9.
        for (uint32_t i = 1; i < GetRawLength(); ++i) checksum += frame[i];
    }
    // Only the low 8 bits go into the frame, which makes the Pelco D sum modulo 256.
    NLX_Status status = AppendRawUInt8(static_cast<uint8_t>(checksum));
    if (status != NLX_STATUS_OK)
        return status;
    // The value recorded is the full one; a Pelco D sum above 255 is not reduced to the byte that
    // was sent.
    SetLastChecksum(checksum);
    return NLX_STATUS_OK;
}
