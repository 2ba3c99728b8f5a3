// The Cohu device side's camera settings and unit information: picture,
// lens and exposure settings, video output and format, power, heater and
// wiper, the mechanical modes, camera-settings presets and the unit's
// pressure and temperature. Most commands are a code byte chosen from a
// table; the rest are small functions.

#include <cstring>
#include <iterator>
#include <string>

#include "camera/CameraHelpers.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-cohu-pelco-ntcip/cohu/CohuDeviceAnswer.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessagePelcoD.h"

namespace {

// One accepted byte of a command and the camera value it stands for.
struct Choice {
    // The byte as it arrives from or goes out on the wire. Nearly all are printable characters, so
    // '1' here is 0x31 and not the number 1.
    uint8_t code;
    // The number handed to the NLX_Camera setter, or compared with what its getter returns. It
    // often differs from the digit in the code, so the two columns must not be swapped or derived
    // from each other.
    int32_t value;
    // Trace text, written as it stands. In the tables for setters it carries its own closing
    // bracket, because ChoiceHandler adds nothing after it. In the tables for queries the bracket
    // is left out, because the reply trace adds it.
    const wchar_t* name;
};

// A command that takes one byte from its choices and passes the value to
// a camera setter, traced as the prefix and the choice's name; other bytes
// are refused (after the log line, when it has one).
struct ChoiceCommand {
    // The number of the command in kRows. ChoiceHandler finds its row by this number, so it must
    // equal the template argument used there.
    int32_t caseNumber;
    const wchar_t* prefix;
    // A setter that takes the choice's value and returns a status. Setters with another signature
    // cannot go in this table and need a handler function of their own.
    NLX_Status (NLX_Camera::*set)(int32_t);
    // A view of one of the constant tables below, not a copy. The table must outlive the command
    // row, which holds here because both have static storage.
    std::span<const Choice> choices;
    // Called with the refused byte just before the command is refused. With nullptr the refusal
    // leaves no log line from this file.
    void (*refusal)(uint32_t code);  // its log line, or nullptr
};

// clang-format off
const Choice kWhiteBalance[] = {
    {'0', 7, L"=Auto>"}, {'1', 1, L"=Manual>"}, {'2', 8, L"=AutoSodiumVapor>"},
    {'3', 13, L"=AutoIndoor>"}, {'4', 12, L"=AutoOutdoor>"}, {'5', 15, L"=AutoTracingWhiteMode>"},
    {'6', 10, L"=ManualOneShot>"}, {'7', 14, L"=AutoOutdoorSunriseSunsetPriority>"},
    {'8', 11, L"=AutoFixedSodiumVapor>"},
};
// Names for the reply to an exposure mode query. kExposureModeSet holds the same codes and values
// with bracketed names for the set command, so a mode added to one table belongs in the other as
// well.
const Choice kExposureModes[] = {
    {'1', 0, L"Auto"}, {'2', 1, L"Manual"}, {'3', 2, L"ShutterPriority"},
    {'4', 3, L"IrisPriority"}, {'5', 4, L"BrightnessPriority"}, {'6', 5, L"SpotAuto"},
    {'7', 6, L"ProgramAE01"}, {'8', 7, L"ProgramAE02"}, {'9', 8, L"ProgramAE03"},
};
// Each value is the code's digit less one: '3' selects 2, shutter priority. The pairs must stay
// the same as in kExposureModes, or a mode that was set would be read back under another code.
const Choice kExposureModeSet[] = {
    {'1', 0, L"Auto>"}, {'2', 1, L"Manual>"}, {'3', 2, L"ShutterPriority>"},
    {'4', 3, L"IrisPriority>"}, {'5', 4, L"BrightnessPriority>"}, {'6', 5, L"SpotAuto>"},
    {'7', 6, L"ProgramAE01>"}, {'8', 7, L"ProgramAE02>"}, {'9', 8, L"ProgramAE03>"},
};
const Choice kDayNight[] = {{'0', 0, L"Auto>"}, {'1', 1, L"Day>"}, {'2', 2, L"Night>"}};
const Choice kLightLevel[] = {{'0', 0, L"Low>"}, {'1', 1, L"High>"}};
const Choice kDefog[] = {{'0', 0, L"Off>"}, {'1', 1, L"On>"}, {'2', 2, L"Auto>"}};
const Choice kWideDynamicRange[] = {
    {'0', 0, L"Off>"}, {'1', 1, L"On>"}, {'2', 2, L"On (Glare 1)>"}, {'3', 3, L"On (Glare 2)>"},
};
// These values share one camera setting with kStabilizationFrequency: 0 is off, 1 is 10 Hz and 2
// is 5 Hz. Turning stabilization on with '1' therefore also selects 10 Hz.
const Choice kStabilization[] = {{'0', 0, L"<OFF>"}, {'1', 1, L"<ON 10Hz>"}};
// Both choices pass a value above 0 to the setter that kStabilization uses, so choosing a
// frequency also turns stabilization on. Code '0' passes 1 for 10 Hz, and '1' passes 2 for 5 Hz.
const Choice kStabilizationFrequency[] = {{'0', 1, L"<10Hz>"}, {'1', 2, L"<5Hz>"}};
const Choice kStabilizationPanTilt[] = {{'0', 0, L"<Off>"}, {'1', 1, L"<On>"}};
// The value is the zoom factor times 100: '2' passes 500 for 5X. Code '0' passes 100, a factor of
// one, which is traced as OFF.
const Choice kDigitalZoom[] = {
    {'0', 100, L"OFF>"}, {'1', 200, L"2X>"}, {'2', 500, L"5X>"}, {'3', 1000, L"10X>"},
    {'4', 1200, L"12X>"},
};
// Codes '0' to '5' pass the digit plus two, so '3' passes 5 for 1/8. The last two codes run the
// other way: '6' passes 1 for manual and '7' passes 0 for automatic.
const Choice kSlowShutter[] = {
    {'0', 2, L"1/60>"}, {'1', 3, L"1/30>"}, {'2', 4, L"1/15>"}, {'3', 5, L"1/8>"},
    {'4', 6, L"1/4>"}, {'5', 7, L"1/2>"}, {'6', 1, L"Manual>"}, {'7', 0, L"Auto>"},
};
const Choice kBacklight[] = {{'1', 1, L"On>"}, {'2', 0, L"Off>"}};
// Values 2 and 3 of the same camera setter are missing here on purpose of the protocol's split:
// CompensationSet sends them for its 'u' and 'd' steps.
const Choice kCompensation[] = {{'0', 0, L"Off>"}, {'1', 1, L"On>"}, {'R', 4, L"Reset>"}};
const Choice kContrastSteps[] = {{'U', 0, L"Up>"}, {'D', 1, L"Down>"}, {'R', 2, L"Reset>"}};
// The camera value is the code's digit plus one. PresetVideoModeGet turns it back by hand, so a
// change here must be repeated there.
const Choice kPresetVideo[] = {{'0', 1, L"Live>"}, {'1', 2, L"Freeze>"}};
// The codes are letters with no order to them. kFlipNames repeats the same pairs for FlipGet, with
// names that have no closing bracket.
const Choice kFlip[] = {
    {'E', 0, L"AutoFlipNormal>"}, {'I', 1, L"AutoFlipInvert>"},
    {'D', 2, L"AutoFlipDisabledNormal>"}, {'Z', 3, L"AutoFlipDisabledInvert>"},
};
const Choice kSpeedModes[] = {
    {'0', 0, L"FixedMedium>"}, {'1', 1, L"Variable>"}, {'2', 2, L"Proportional>"},
    {'3', 3, L"ProportionalTrackZoom>"},
};
const Choice kTiltLimits[] = {{'0', 0, L"NoLimit>"}, {'1', 1, L"+20 to -90>"}};

// One row for each ChoiceHandler in kRows. A row has the command number, trace prefix, setter,
// accepted bytes and optional log line. Prefixes that end in "=" or "<" are completed by the
// choice's name, so prefix and name have to be changed together.
const ChoiceCommand kChoiceCommands[] = {
    {27, L"<MaxDigitalZoomSet><", &NLX_Camera::SetZoomDigitalMax, kDigitalZoom, nullptr},
    {67, L"<EISModeSet>", &NLX_Camera::SetImageStabilization, kStabilization, nullptr},
    {69, L"<EISFrequencySet>", &NLX_Camera::SetImageStabilization, kStabilizationFrequency, nullptr},
    {71, L"<EISPanTiltSet>", &NLX_Camera::SetEisDuringPanTilt, kStabilizationPanTilt, nullptr},
    {73, L"<SlowShutterMode=", &NLX_Camera::SetSlowShutterMode, kSlowShutter, [](uint32_t c) { NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown slow shutter mode %d", static_cast<int32_t>(c)); }},
    {79, L"<LightLevelSet><", &NLX_Camera::SetLowLightSensitivity, kLightLevel, nullptr},
    {81, L"<DayNightModeSet=", &NLX_Camera::SetDayNightMode, kDayNight, nullptr},
    {123, L"<PresetVideoMode=", &NLX_Camera::SetPresetVideoMode, kPresetVideo, [](uint32_t c) { NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown preset video mode %u", c); }},
    {137, L"<ExposureMode=", &NLX_Camera::SetExposureMode, kExposureModeSet, nullptr},
    {140, L"<ExposureComp=", &NLX_Camera::SetExposureCompensationMode, kCompensation, [](uint32_t c) { NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown exposure compensation command: 0x%02X", c); }},
    {142, L"<BacklightComp=", &NLX_Camera::SetBacklightCompensationMode, kBacklight, [](uint32_t c) { NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown backlight compensation command: 0x%02X", c); }},
    {144, L"<Contrast=", &NLX_Camera::SendContrastCommand, kContrastSteps, [](uint32_t c) { NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown contrast command: 0x%02X", c); }},
    {148, L"<DefogMode=", &NLX_Camera::SetDefogMode, kDefog, nullptr},
    {153, L"<WideDynamicRange=", &NLX_Camera::SetWideDynamicRangeMode, kWideDynamicRange, nullptr},
    {166, L"<SetFlip=", &NLX_Camera::SetInvertFlip, kFlip, [](uint32_t c) { NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown flip mode %u", c); }},
    {177, L"<PTSpeedMode=", &NLX_Camera::SetPanTiltSpeedMode, kSpeedModes, [](uint32_t c) { NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown pan/tilt speed mode %u", c); }},
    {179, L"<TiltLimitMode=", &NLX_Camera::SetTiltLimitMode, kTiltLimits, [](uint32_t c) { NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown tilt limit mode %u", c); }},
};
// clang-format on

const Choice* ByCode(std::span<const Choice> choices, uint8_t code) {
    // A linear search is enough for tables of a few rows. The first match wins, so a code listed
    // twice would hide its later row.
    for (const Choice& c : choices)
        if (c.code == code)
            return &c;
    // A null result means that the byte is not accepted; callers test for it before they use the
    // name or the value.
    return nullptr;
}

// The reverse lookup, from a camera value to the byte that reports it. It gives the first row with
// that value, so a query table should hold each value once for the answer to be unambiguous.
const Choice* ByValue(std::span<const Choice> choices, int32_t value) {
    for (const Choice& c : choices)
        if (c.value == value)
            return &c;
    // The camera can report a value that has no code in the protocol. The callers then answer with
    // a fallback code, so the requester still gets a reply of the usual length.
    return nullptr;
}

// Handles every command of kChoiceCommands. A handler receives only the answer object and not its
// own number, so the number comes in as a template argument and each kRows entry gets its own
// instance.
template <int32_t Case>
NLX_Status ChoiceHandler(NLX_CohuAnswer& a) {
    // There is no null test after the search: a ChoiceHandler entry in kRows needs a row with the
    // same number in kChoiceCommands, or the lookup below would go through a null pointer.
    const ChoiceCommand* command = nullptr;
    for (const ChoiceCommand& row : kChoiceCommands)
        if (row.caseNumber == Case)
            command = &row;
    uint8_t code = 0;
    // The byte is taken from the message before any decision, and a failed read is returned as it
    // is. Nothing has been traced or changed by then.
    const NLX_Status status = NLX_CohuReadByte(a, code);
    if (status != NLX_STATUS_OK)
        return status;
    const Choice* choice = ByCode(command->choices, code);
    // An unlisted byte ends the command here, before the trace and the setter, so the camera keeps
    // its present setting.
    if (!choice) {
        if (command->refusal)
            command->refusal(code);
        return NLX_CohuRefused();
    }
    a.Trace() << command->prefix << choice->name;
    // The setter runs while the argument is evaluated, and its status decides what Ack does. The
    // inner parentheses are required: without them the call would bind to the member pointer
    // before the camera object does.
    return a.Ack((a.camera.*command->set)(choice->value));
}

// ---------------------------------------------------------------- queries

// A camera value answered as the code of its choice; a value without one
// is answered with the fallback code, logged and named as given.
struct Query {
    // Searched by value here, whereas a ChoiceCommand's choices are searched by code.
    std::span<const Choice> choices;
    // Sent when the camera's value has no row. Choose a code that the protocol knows, since the
    // other side cannot tell the fallback from a real answer.
    uint8_t fallbackCode;
    const wchar_t* fallbackName;
    // Must not be null: AnswerChoice calls it without a test, unlike the refusal of a
    // ChoiceCommand.
    void (*unknown)(uint32_t value);  // its log line
};

// Shared path of the one-character queries: look up the value, log it if it is unknown, trace,
// then reply. The request tag and the reply tag are separate because a command may name them
// differently, as TiltLimitGet does.
NLX_Status AnswerChoice(NLX_CohuAnswer& a, int32_t value, const Query& q, const wchar_t* tag,
                        const wchar_t* replyTag) {
    const Choice* choice = ByValue(q.choices, value);
    if (!choice)
        q.unknown(static_cast<uint32_t>(value));
    a.Trace() << tag;
    a.ReplyTrace() << replyTag << (choice ? choice->name : q.fallbackName) << L">";
    // The reply is the text that the answer object already holds, followed by one character. The
    // cast makes the byte join the string as a character.
    return a.Reply(a.text + static_cast<char>(choice ? choice->code : q.fallbackCode));
}

// clang-format off
const Choice kFlipNames[] = {
    {'E', 0, L"AutoFlipNormal"}, {'I', 1, L"AutoFlipInvert"},
    {'D', 2, L"AutoFlipDisabledNormal"}, {'Z', 3, L"AutoFlipDisabledInvert"},
};
// Codes and values match kSpeedModes, and only the names differ. Keep the two in step so that a
// mode reads back under the code that set it.
const Choice kSpeedModeNames[] = {
    {'0', 0, L"FixedMedium"}, {'1', 1, L"Variable"}, {'2', 2, L"Proportional"},
    {'3', 3, L"ProportionalTrackZoom"},
};
const Choice kTiltLimitNames[] = {{'0', 0, L"NoLimit"}, {'1', 1, L"+20 to -90"}};
// clang-format on

NLX_Status FlipGet(NLX_CohuAnswer& a) {
    const Query q{kFlipNames, 'D', L"???", [](uint32_t c) {
                      NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown flip mode %d",
                              static_cast<int32_t>(c));
                  }};
    return AnswerChoice(a, NLX_CohuValue(&NLX_Camera::GetInvertFlip, a.camera), q, L"<FlipGet>",
                        L"<FlipGet><");
}

NLX_Status SpeedModeGet(NLX_CohuAnswer& a) {
    // An unknown speed mode is reported as '2', proportional, and logged with the camera's raw
    // number.
    const Query q{kSpeedModeNames, '2', L"???", [](uint32_t c) {
                      NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown pan/tilt speed mode %d",
                              static_cast<int32_t>(c));
                  }};
    return AnswerChoice(a, NLX_CohuValue(&NLX_Camera::GetPanTiltSpeedMode, a.camera), q,
                        L"<PTSpeedModeGet>", L"<PTSpeedModeGet><");
}

NLX_Status TiltLimitGet(NLX_CohuAnswer& a) {
    // An unknown limit mode is reported as '0', no limit. The raw number survives only in the log
    // line.
    const Query q{kTiltLimitNames, '0', L"???", [](uint32_t c) {
                      NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown tilt limit mode %d",
                              static_cast<int32_t>(c));
                  }};
    return AnswerChoice(a, NLX_CohuValue(&NLX_Camera::GetTiltLimitMode, a.camera), q,
                        L"<TiltLimitModeGet>", L"<TiltModeGet><");
}

// Does the work of AnswerChoice by hand, because its reply trace puts "Mode=" before the name and
// an unknown mode is logged at the developer level. An unknown mode is answered as '1', automatic.
NLX_Status ExposureModeGet(NLX_CohuAnswer& a) {
    const int32_t mode = NLX_CohuValue(&NLX_Camera::GetExposureMode, a.camera);
    const Choice* choice = ByValue(kExposureModes, mode);
    if (!choice)
        NLX_LOG(NLX_LOG_DEV, L"Cohu - Unknown exposure mode %d", mode);
    a.Trace() << L"<ExposureModeGet>";
    a.ReplyTrace() << L"<ExposureModeGet><Mode=" << (choice ? choice->name : L"Unknown (Auto)")
                   << L">";
    return a.Reply(a.text + static_cast<char>(choice ? choice->code : '1'));
}

// An on/off camera value answered as one of two characters.
NLX_Status OnOff(NLX_CohuAnswer& a, bool on, char onCode, char offCode, const wchar_t* tag,
                 const wchar_t* onName, const wchar_t* offName) {
    // The tag goes into both traces, while the chosen name appears only in the reply trace. The
    // names must bring their own closing bracket.
    a.Trace() << tag;
    a.ReplyTrace() << tag << L"<" << (on ? onName : offName);
    return a.Reply(a.text + (on ? onCode : offCode));
}

NLX_Status LightLevelGet(NLX_CohuAnswer& a) {
    // Exactly 1 counts as high. Any other value, including one that the camera should not report,
    // is answered as low.
    const bool high = NLX_CohuValue(&NLX_Camera::GetLowLightSensitivity, a.camera) == 1;
    return OnOff(a, high, '1', '0', L"<LightLevelGet>", L"High>", L"Low>");
}

NLX_Status StabilizationGet(NLX_CohuAnswer& a) {
    const int32_t value = NLX_CohuValue(&NLX_Camera::GetImageStabilization, a.camera);
    // Values 1 and 2 both mean that stabilization is on, at 10 Hz and 5 Hz, so the test is for
    // above 0 and not for 1. StabilizationFrequencyGet tells the two apart.
    return OnOff(a, value > 0, '1', '0', L"<EISModeGet>", L"On>", L"Off>");
}

NLX_Status StabilizationFrequencyGet(NLX_CohuAnswer& a) {
    const int32_t value = NLX_CohuValue(&NLX_Camera::GetImageStabilization, a.camera);
    // The name has more cases than the reply. A value of -1 or 0 is traced as none and a value
    // such as 3 as unknown, yet both go out as '0', the same code as 10 Hz.
    const wchar_t* name = value == 1                  ? L"10Hz>"
                          : value == 2                ? L"5Hz>"
                          : value >= -1 && value <= 0 ? L"None>"
                                                      : L"Unknown>";
    a.Trace() << L"<EISFrequencyGet>";
    a.ReplyTrace() << L"<EISFrequencyGet><" << name;
    // The codes follow kStabilizationFrequency: camera value 2 is '1' and everything else is '0'.
    return a.Reply(a.text + (value == 2 ? '1' : '0'));
}

NLX_Status StabilizationPanTiltGet(NLX_CohuAnswer& a) {
    // This getter writes to a byte, so it is called directly and not through NLX_CohuValue.
    // Starting at 0 means that a call that leaves the byte unwritten is answered as off.
    uint8_t value = 0;
    a.camera.GetEisDuringPanTilt(value);
    return OnOff(a, value != 0, '1', '0', L"<EISPanTiltGet>", L"On>", L"Off>");
}

NLX_Status BacklightGet(NLX_CohuAnswer& a) {
    const int32_t mode = NLX_CohuValue(&NLX_Camera::GetBacklightCompensationMode, a.camera);
    return OnOff(a, mode > 0, '2', '1', L"<BacklightCompGet>", L"On>", L"Off>");
}

NLX_Status HighSensitivityGet(NLX_CohuAnswer& a) {
    const int32_t mode = NLX_CohuValue(&NLX_Camera::GetHighSensitivityMode, a.camera);
    a.Trace() << L"<HighSensitivityModeGet>";
    a.ReplyTrace() << L"<HighSensitivityModeGet><"
                   << (mode == 0   ? L"Off>"
                       : mode == 1 ? L"On>"
                                   : L"Unknown>");
    // Two characters, in line with HighSensitivitySet, which reads two hexadecimal digits. An
    // unknown mode is traced as unknown but answered "00", as off is.
    return a.Reply(a.text + (mode == 1 ? "01" : "00"));
}

NLX_Status PresetVideoModeGet(NLX_CohuAnswer& a) {
    const int32_t mode = NLX_CohuValue(&NLX_Camera::GetPresetVideoMode, a.camera);
    const wchar_t* name = mode == 1 ? L"Live" : mode == 2 ? L"Freeze" : L"Unknown";
    if (mode < 0 || mode > 2) {
        NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown preset video mode %d", mode);
        name = L"???";
    }
    a.Trace() << L"<PresetVideoModeGet>";
    a.ReplyTrace() << L"<PresetVideoModeGet><" << mode << L"=" << name << L">";
    return a.Reply(a.text + (mode == 2 ? '1' : '0'));
}

// ---------------------------------------------------------------- hexadecimal values

NLX_Status ReadHex(NLX_CohuAnswer& a, uint32_t digits, uint32_t& value, bool& valid) {
    // Room for eight characters, which is also as many digits as a uint32_t can hold. A caller
    // must not ask for more; the callers here ask for two.
    char field[8];
    const NLX_Status status = NLX_CohuReadBytes(a, field, digits);
    // Two outcomes stay separate: a failed read is the returned status, while characters that are
    // not hexadecimal give OK with valid set to false. Each caller must test both, and may refuse
    // or acknowledge the second.
    if (status != NLX_STATUS_OK)
        return status;
    valid = NLX_CohuHexData(field, digits, value);
    return NLX_STATUS_OK;
}

// Two hexadecimal characters for a camera axis (gain 6, brightness 8,
// contrast 9), mapped from the protocol's range.
NLX_Status AxisValueSet(NLX_CohuAnswer& a, const wchar_t* tag, int32_t axis, int32_t low,
                        int32_t high) {
    uint32_t value = 0;
    bool valid = false;
    const NLX_Status status = ReadHex(a, 2, value, valid);
    if (status != NLX_STATUS_OK)
        return status;
    if (!valid)
        return NLX_CohuRefused();
    // The trace shows the number as sent by the requester, before it is mapped to the camera's
    // scale.
    a.Trace() << tag << value << L">";
    const int32_t v = static_cast<int32_t>(value);
    // Equal limits mean that no mapping is wanted, and the value is used as it is. Otherwise the
    // protocol's low end becomes 0 and its high end 255: for gain, the digits "11" are 17 and give
    // position 0, and "38" is 56 and gives 255.
    const int32_t position = low == high ? v : NLX_MapRange(v, low, high, 0, 255);
    // Setting a value is sent as an axis command that goes to an absolute position. The position
    // is on the camera's scale of 0 to 255.
    return a.Ack(a.camera.SetAxisCommand(axis, NLX_COHU_GO_TO, 0, position));
}

NLX_Status GainSet(NLX_CohuAnswer& a) {
    // The protocol's gain runs from 17 to 56. GainGet maps back with the same two limits, so both
    // must change together.
    return AxisValueSet(a, L"<GainPositionSet=", NLX_CameraParameters::kGain, 17, 56);
}
NLX_Status BrightnessSet(NLX_CohuAnswer& a) {
    // The protocol's brightness runs from 0 to 64: the digits "20" are 32, about the middle of the
    // camera's scale. BrightnessGet uses the same limits.
    return AxisValueSet(a, L"<BrightnessPositionSet=", NLX_CameraParameters::kBrightness, 0, 64);
}
NLX_Status ContrastSet(NLX_CohuAnswer& a) {
    // Equal limits switch the mapping off, so the two digits already cover the camera's 0 to 255.
    // "80" goes out as position 128.
    return AxisValueSet(a, L"<Contrast=", NLX_CameraParameters::kContrast, 0, 0);
}

NLX_Status HexQuery(NLX_CohuAnswer& a, const wchar_t* tag, int32_t value) {
    // The value must already be on the protocol's scale and fit in two digits, that is 0 to 255.
    // Gain and brightness are mapped by their callers first.
    const std::string hex = NLX_CohuHexField(static_cast<uint32_t>(value), 2);
    a.Trace() << tag << NLX_CohuWide(hex) << L">";
    return a.Reply(a.text + hex);
}

NLX_Status GainGet(NLX_CohuAnswer& a) {
    // The inverse of GainSet: camera value 0 is reported as 17, hexadecimal 11, and 255 as 56,
    // hexadecimal 38.
    return HexQuery(a, L"<GainPositionGet>",
                    NLX_MapRange(NLX_CohuValue(&NLX_Camera::GetGain, a.camera), 0, 255, 17, 56));
}
NLX_Status BrightnessGet(NLX_CohuAnswer& a) {
    // The inverse of BrightnessSet: camera value 255 is reported as 64, hexadecimal 40.
    // GetBrightness returns the value itself, so NLX_CohuValue is not needed.
    return HexQuery(a, L"<BrightnessPositionGet>",
                    NLX_MapRange(a.camera.GetBrightness(), 0, 255, 0, 64));
}

// A setter of two hexadecimal characters, traced with the value.
NLX_Status HexSetter(NLX_CohuAnswer& a, const wchar_t* tag,
                     NLX_Status (NLX_Camera::*set)(int32_t)) {
    // Both outputs have to exist before the read, but value has a meaning only when valid comes
    // back true.
    uint32_t value = 0;
    bool valid = false;
    const NLX_Status status = ReadHex(a, 2, value, valid);
    if (status != NLX_STATUS_OK)
        return status;
    if (!valid)
        return NLX_CohuRefused();
    a.Trace() << tag << value << L">";
    // The number reaches the setter unmapped, in the range 0 to 255 that two digits allow. Any
    // narrower limit is up to the camera.
    return a.Ack((a.camera.*set)(static_cast<int32_t>(value)));
}

NLX_Status IdleTimeoutSet(NLX_CohuAnswer& a) {
    // The timeout is passed on in the camera's own unit, with no conversion. IdleInfoGet reports
    // it back as two hexadecimal digits as well.
    return HexSetter(a, L"<IdleTimeout=", &NLX_Camera::SetIdleTimeout);
}
NLX_Status IdleIndexSet(NLX_CohuAnswer& a) {
    return HexSetter(a, L"<IdleIndex=", &NLX_Camera::SetIdleIndex);
}

NLX_Status IrCutThresholdSet(NLX_CohuAnswer& a) {
    uint32_t value = 0;
    bool valid = false;
    const NLX_Status status = ReadHex(a, 2, value, valid);
    if (status != NLX_STATUS_OK)
        return status;
    if (!valid)
        return NLX_CohuRefused();
    // The trace shows the value mapped; the camera takes it as sent.
    a.Trace() << L"<IrCutFilterThresholdSet="
              << NLX_MapRange(static_cast<int32_t>(value), 0, 127, 0, 255) << L">";
    // Two digits allow 0 to 255 here, and no limit is applied before the setter is called.
    return a.Ack(a.camera.SetIrCutFilterThreshold(static_cast<int32_t>(value)));
}

NLX_Status HighSensitivitySet(NLX_CohuAnswer& a) {
    uint32_t value = 0;
    bool valid = false;
    const NLX_Status status = ReadHex(a, 2, value, valid);
    if (status != NLX_STATUS_OK)
        return status;
    // Only "00" and "01" are accepted. Invalid digits and larger numbers are refused in the same
    // way, without a log line.
    if (!valid || value > 1)
        return NLX_CohuRefused();
    a.Trace() << L"<HighSensitivityMode=" << (value == 1 ? L"On>" : L"Off>");
    return a.Ack(a.camera.SetHighSensitivityMode(static_cast<int32_t>(value)));
}

// ---------------------------------------------------------------- white balance

struct GainStep {
    // Case matters: a capital letter raises the gain and the small one lowers it.
    uint8_t code;
    // First argument of SetWhiteBalanceGain. The steps use 0 for red, 2 for blue and 4 for stop;
    // the functions below use 5 and 6 to set a value and 9 and 10 to reset.
    int32_t type;
    // Direction of the change, 1 or -1. Stop has no direction and passes 0.
    int32_t step;
    const wchar_t* name;
};

// clang-format off
const GainStep kGainSteps[] = {
    {'R', 0, 1, L"Gain=MoreRed>"}, {'r', 0, -1, L"Gain=LessRed>"},
    {'B', 2, 1, L"Gain=MoreBlue>"}, {'b', 2, -1, L"Gain=LessBlue>"},
    {'Q', 4, 0, L"Gain=Stop>"},
};
// clang-format on

NLX_Status WhiteBalanceSet(NLX_CohuAnswer& a) {
    uint8_t code = 0;
    const NLX_Status status = NLX_CohuReadByte(a, code);
    if (status != NLX_STATUS_OK)
        return status;
    // Modes are tried first. The order has no effect as long as the modes use digits and the steps
    // use letters, so a new code must not appear in both tables.
    if (const Choice* mode = ByCode(kWhiteBalance, code)) {
        a.Trace() << L"<WhiteBalance" << mode->name;
        return a.Ack(a.camera.SetWhiteBalance(mode->value));
    }
    for (const GainStep& g : kGainSteps)
        if (g.code == code) {
            a.Trace() << L"<WhiteBalance" << g.name;
            return a.Ack(a.camera.SetWhiteBalanceGain(g.type, g.step));
        }
    // Reached when the byte is in neither table; the camera has not been called.
    return NLX_CohuRefused();
}

NLX_Status WhiteBalanceGainsGet(NLX_CohuAnswer& a) {
    // Both start at 0, so a getter that leaves them unwritten does not put stray numbers in the
    // reply.
    int32_t red = 0, blue = 0;
    a.camera.GetWhiteBalanceGains(red, blue);
    // The gain limits belong to the camera and may differ from one camera to the next, so they are
    // asked for on each query. The camera's minimum is reported as 0 and its maximum as 255.
    const int32_t r = NLX_MapRange(red, a.camera.GetWhiteBalanceRedGainMin(),
                                   a.camera.GetWhiteBalanceRedGainMax(), 0, 255);
    const int32_t b = NLX_MapRange(blue, a.camera.GetWhiteBalanceBlueGainMin(),
                                   a.camera.GetWhiteBalanceBlueGainMax(), 0, 255);
    a.Trace() << L"<WhiteBalanceGainGet>";
    a.ReplyTrace() << L"<WhiteBalanceGainGet><RedGain=" << r << L"><BlueGain=" << b << L">";
    // Red comes first, then blue, two digits each. Red at its maximum and blue at its minimum give
    // "FF" and "00" as values.
    return a.Reply(a.text + NLX_CohuHexField(static_cast<uint32_t>(r), 2) +
                   NLX_CohuHexField(static_cast<uint32_t>(b), 2));
}

NLX_Status GainValueSet(NLX_CohuAnswer& a, const wchar_t* tag, int32_t type) {
    uint32_t value = 0;
    bool valid = false;
    const NLX_Status status = ReadHex(a, 2, value, valid);
    if (status != NLX_STATUS_OK)
        return status;
    if (!valid)
        return NLX_CohuRefused();
    a.Trace() << tag << value << L">";
    // The types used here set an absolute value, so the second argument is the value as sent and
    // not a step as in kGainSteps.
    return a.Ack(a.camera.SetWhiteBalanceGain(type, static_cast<int32_t>(value)));
}

NLX_Status RedGainSet(NLX_CohuAnswer& a) {
    // Type 5 makes the second argument an absolute red gain, where type 0 in kGainSteps would take
    // it as a step.
    return GainValueSet(a, L"<RedGain=", 5);
}
NLX_Status BlueGainSet(NLX_CohuAnswer& a) {
    return GainValueSet(a, L"<BlueGain=", 6);
}
NLX_Status RedGainReset(NLX_CohuAnswer& a) {
    a.Trace() << L"<RedGain=Reset>";
    // Type 9 resets the red gain. It needs no value, so 0 is passed and no bytes are read from the
    // message.
    return a.Ack(a.camera.SetWhiteBalanceGain(9, 0));
}
NLX_Status BlueGainReset(NLX_CohuAnswer& a) {
    a.Trace() << L"<BlueGain=Reset>";
    return a.Ack(a.camera.SetWhiteBalanceGain(10, 0));
}

// ---------------------------------------------------------------- automatic gain limit

NLX_Status MaxAgcGet(NLX_CohuAnswer& a) {
    // The camera gives its own limits for this setting. They are read anew each time, as in
    // MaxAgcApply, so both directions use the same scale.
    int32_t low = 0, high = 0;
    a.camera.GetMaxAgcRange(low, high);
    const int32_t value =
        NLX_MapRange(NLX_CohuValue(&NLX_Camera::GetMaxAgc, a.camera), low, high, 17, 56);
    a.Trace() << L"<MaxAGCGet>";
    a.ReplyTrace() << L"<MaxAGCGet><" << value << L">";
    // The value goes out as one raw byte and not as digits: 56 is sent as byte 0x38. MaxAgcSetByte
    // reads the same form, and MaxAgcSetHex takes two hexadecimal digits.
    return a.Reply(a.text + static_cast<char>(value));
}

// Common end of the two set commands, which differ only in how the number is written in the
// message. 17 selects the camera's lowest limit and 56 its highest.
NLX_Status MaxAgcApply(NLX_CohuAnswer& a, uint32_t value) {
    int32_t low = 0, high = 0;
    a.camera.GetMaxAgcRange(low, high);
    a.Trace() << L"<MaxAGCSet><" << value << L">";
    return a.Ack(a.camera.SetMaxAgc(NLX_MapRange(static_cast<int32_t>(value), 17, 56, low, high)));
}

NLX_Status MaxAgcSetHex(NLX_CohuAnswer& a) {
    uint32_t value = 0;
    bool valid = false;
    const NLX_Status status = ReadHex(a, 2, value, valid);
    if (status != NLX_STATUS_OK)
        return status;
    // Unlike most commands here, invalid digits are acknowledged and not refused. The setting
    // stays as it was, and the trace says "invalid".
    if (!valid) {
        a.Trace() << L"<MaxAGCSet><invalid>";
        return a.Ack();
    }
    return MaxAgcApply(a, value);
}

NLX_Status MaxAgcSetByte(NLX_CohuAnswer& a) {
    uint8_t value = 0;
    const NLX_Status status = NLX_CohuReadByte(a, value);
    if (status != NLX_STATUS_OK)
        return status;
    // No digits have to be decoded, so every byte that can be read goes on to MaxAgcApply. Byte
    // 0x11 is 17, the low end of the scale.
    return MaxAgcApply(a, value);
}

// ---------------------------------------------------------------- shutter

void TraceShutter(std::wostringstream& trace, int32_t speed) {
    // The speed is the denominator of the exposure time: 60 is traced as "1/60". 0 stands for
    // automatic and must not be printed as a fraction.
    if (speed != 0)
        trace << L"1/" << speed << L">";
    else
        trace << L"Auto>";
}

NLX_Status ShutterSet(NLX_CohuAnswer& a, const wchar_t* tag,
                      NLX_Status (NLX_Camera::*set)(int32_t)) {
    uint8_t code = 0;
    NLX_Status status = NLX_CohuReadByte(a, code);
    if (status != NLX_STATUS_OK)
        return status;
    int32_t speed = 0;
    // The code is translated before anything is traced or set. A code with no speed ends the
    // command with the translation's status, and the camera keeps its shutter.
    status = NLX_MessageCohu::CodeToShutter(code, speed);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    a.Trace() << tag;
    TraceShutter(a.Trace(), speed);
    // The general, day and night shutter commands share this function and the same codes; the
    // setter passed in decides which of the three is changed.
    return a.Ack((a.camera.*set)(speed));
}

NLX_Status ShutterSpeedSet(NLX_CohuAnswer& a) {
    return ShutterSet(a, L"<ShutterSpeedSet><", &NLX_Camera::SetShutterSpeed);
}
NLX_Status DayShutterSet(NLX_CohuAnswer& a) {
    return ShutterSet(a, L"<DayShutterSpeedSet><", &NLX_Camera::SetDayShutterSpeed);
}
NLX_Status NightShutterSet(NLX_CohuAnswer& a) {
    return ShutterSet(a, L"<NightShutterSpeedSet><", &NLX_Camera::SetNightShutterSpeed);
}

NLX_Status ShutterGet(NLX_CohuAnswer& a, const wchar_t* tag, const wchar_t* replyTag,
                      int32_t (NLX_Camera::*get)(int32_t&) const) {
    // The day and night getters have the same signature, so the member pointer selects which one
    // NLX_CohuValue reads.
    const int32_t speed = NLX_CohuValue(get, a.camera);
    int32_t code = 0;
    // The camera may run at a speed that the protocol has no code for. The reply then carries '0',
    // while the trace still shows the real speed.
    if (NLX_MessageCohu::ShutterToCode(speed, code) != NLX_STATUS_OK)
        code = '0';
    a.Trace() << tag;
    a.ReplyTrace() << replyTag;
    TraceShutter(a.ReplyTrace(), speed);
    return a.Reply(a.text + static_cast<char>(code));
}

NLX_Status DayShutterGet(NLX_CohuAnswer& a) {
    return ShutterGet(a, L"<DayShutterGet>", L"<DayShutterSpeed><",
                      &NLX_Camera::GetDayShutterSpeed);
}
NLX_Status NightShutterGet(NLX_CohuAnswer& a) {
    return ShutterGet(a, L"<NightShutterGet>", L"<NightShutterSpeed><",
                      &NLX_Camera::GetNightShutterSpeed);
}

// ---------------------------------------------------------------- video

struct VideoFormat {
    // Not unique: an interlaced format and its PsF variant share a code. The order of such rows
    // therefore matters to VideoFormatSet.
    uint32_t code;
    // The camera's number for the format. It appears once in the table, so a query finds a single
    // row.
    int32_t format;
    const wchar_t* name;
};

// clang-format off
const VideoFormat kVideoFormats[] = {
    {0x01, 17, L"1080i/60"}, {0x01, 18, L"1080i/60 (PsF)"},
    {0x02, 1, L"720p/60"},
    {0x03, 12, L"1080i/50"}, {0x03, 13, L"1080i/50 (PsF)"},
    {0x04, 0, L"720p/50"},
    {0x05, 15, L"1080i/59.94"}, {0x05, 16, L"1080i/59.94 (PsF)"},
    {0x06, 3, L"720p/59.94"},
    {0x07, 10, L"1080p/30"},
    {0x08, 4, L"720p/30"},
    {0x09, 8, L"1080p/25"},
    {0x0A, 5, L"720p/25"},
    {0x0B, 7, L"720p/29.97 (NTSC)"},
    {0x0C, 9, L"1080p/29.97"},
    {0x0D, 14, L"1080p/59.94"},
    {0x0E, 11, L"1080p/50"},
    {0x0F, 6, L"720p/29.97"},
    {0x10, 19, L"1080p/60"},
    {0x11, 20, L"NTSC"},
    {0x12, 21, L"NTSC (Frame)"},
    {0x13, 22, L"PAL"},
    {0x14, 23, L"1080p/30 (SDI)"},
    {0x15, 24, L"1080p/60 (SDI)"},
};
// clang-format on

NLX_Status VideoFormatGet(NLX_CohuAnswer& a) {
    const int32_t format = NLX_CohuValue(&NLX_Camera::GetVideoOutputFormat, a.camera);
    // The search goes by the camera's number, so both variants of a shared code are found. Formats
    // 17 and 18 are both answered as 01, with the trace telling them apart.
    const VideoFormat* found = nullptr;
    for (const VideoFormat& row : kVideoFormats)
        if (row.format == format)
            found = &row;
    if (!found)
        NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown video format %d", format);
    a.ReplyTrace() << L"<VideoOutputFormatGet><" << (found ? found->name : L"???") << L">";
    // FF is the answer for a format that is not in the table. No row uses that code, so the
    // requester can tell it from a real format.
    return a.Reply(a.text + NLX_CohuHexField(found ? found->code : 0xFFu, 2));
}

NLX_Status VideoFormatSet(NLX_CohuAnswer& a) {
    uint32_t code = 0;
    bool valid = false;
    const NLX_Status status = ReadHex(a, 2, code, valid);
    if (status != NLX_STATUS_OK)
        return status;
    // Characters that are not hexadecimal are acknowledged with the format unchanged, whereas a
    // well-formed code without a row is refused further down.
    if (!valid) {
        a.Trace() << L"<VideoOutputFormat=invalid>";
        return a.Ack();
    }
    // The first row of a code is the format that the code selects.
    for (const VideoFormat& row : kVideoFormats)
        if (row.code == code) {
            a.Trace() << L"<VideoOutputFormat=" << row.name << L">";
            // For a shared code this is the plain variant: 01 sets format 17. The PsF variant 18
            // can be reported by a query but not chosen by code.
            return a.Ack(a.camera.SetVideoOutputFormat(row.format));
        }
    NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown video format %d", static_cast<int32_t>(code));
    return NLX_CohuRefused();
}

NLX_Status VideoOutput(NLX_CohuAnswer& a, const wchar_t* tag, int32_t state) {
    a.Trace() << L"<VideoOutput>" << tag;
    // The states are 1 for live, 2 for freeze and 3 for toggle. Toggling is left to the camera, so
    // no state has to be read first.
    return a.Ack(a.camera.SetVideoOutput(state));
}
NLX_Status VideoToggle(NLX_CohuAnswer& a) {
    return VideoOutput(a, L"<FreezeLiveToggle>", 3);
}
NLX_Status VideoFreeze(NLX_CohuAnswer& a) {
    return VideoOutput(a, L"<Freeze>", 2);
}
NLX_Status VideoLive(NLX_CohuAnswer& a) {
    return VideoOutput(a, L"<Live>", 1);
}

// ---------------------------------------------------------------- power, heater and wiper

NLX_Status CameraPowerToggle(NLX_CohuAnswer& a) {
    const int32_t state = NLX_CohuValue(&NLX_Camera::GetCameraPower, a.camera);
    a.Trace() << L"<CamPwr><Toggle "
              << (state == 1   ? L"OFF>"
                  : state == 2 ? L"ON>"
                               : L"Unknown=ON>");
    // State 1 is on and 2 is off. Only a camera known to be on is switched off; an unknown state
    // ends in on, so repeated commands settle into a known state.
    return a.Ack(a.camera.SetCameraPower(state == 1 ? 2 : 1));
}

constexpr int32_t kHeaterFeature = 89;

NLX_Status HeaterToggle(NLX_CohuAnswer& a) {
    a.Trace() << L"<HeaterPwr><Toggle ";
    // The heater is asked for its state only if the camera has the feature. Otherwise 0 is used,
    // which is neither on nor off and so leads to no change.
    const int32_t state = a.camera.IsFeatureSupported(kHeaterFeature)
                              ? NLX_CohuValue(&NLX_Camera::GetHeaterPower, a.camera)
                              : 0;
    // An unknown state is acknowledged without touching the heater. This differs from
    // CameraPowerToggle, which switches the power on in that case.
    if (state != 1 && state != 2) {
        a.Trace() << L"Unknown=NoChange>";
        return a.Ack();
    }
    a.Trace() << (state == 1 ? L"PulseOff30S>" : L"PulseOn30S>");
    return a.Ack(a.camera.SetHeaterPower(state == 1 ? 2 : 1));
}

NLX_Status WiperToggle(NLX_CohuAnswer& a) {
    // Only 1 counts as running, so any other state makes the toggle start the wiper.
    const bool on = NLX_CohuValue(&NLX_Camera::GetWiper, a.camera) == 1;
    a.Trace() << L"<Wiper><Toggle " << (on ? L"OFF>" : L"ON>");
    return a.Ack(a.camera.SetWiper(on ? 0 : 1));
}

// ---------------------------------------------------------------- camera-settings presets

NLX_Status CameraPreset(NLX_CohuAnswer& a) {
    uint8_t control = 0, letter = 0;
    NLX_Status status = NLX_CohuReadByte(a, control);
    // Both bytes are read before either is checked. The second read is skipped if the first one
    // failed, and the first failure is what the caller sees.
    if (status == NLX_STATUS_OK)
        status = NLX_CohuReadByte(a, letter);
    if (status != NLX_STATUS_OK)
        return status;
    // Presets are lettered from 'a', so 'c' is index 2. The traces below add one and show it as
    // preset 3.
    const uint32_t index = static_cast<uint32_t>(letter - 'a');
    // The camera's own preset count sets the upper limit: with 4 presets, 'a' to 'd' are accepted.
    // The index is checked before the control byte, so all three actions can rely on it.
    if (letter < 'a' || index >= static_cast<uint32_t>(a.camera.GetCameraPresetCount())) {
        NLX_LOG(NLX_LOG_ERROR, L"Cohu - Invalid camera preset index %u",
                static_cast<uint32_t>(letter) - 'a');
        return NLX_CohuRefused();
    }
    const int32_t i = static_cast<int32_t>(index);
    switch (control) {
        case 'L':
            a.Trace() << L"<CameraPresetLoad><" << i + 1 << L">";
            // Loading is not entered with LogChange, unlike reset and save, which alter what is
            // stored.
            return a.Ack(a.camera.RecallCameraPreset(i));
        case 'R':
            a.Trace() << L"<CameraPresetReset><" << i + 1 << L">";
            // The change is entered before the camera is called, so the entry is made even if the
            // reset then fails.
            a.LogChange(L"Camera preset reset");
            return a.Ack(a.camera.ResetCameraPreset(i));
        case 'S':
            a.Trace() << L"<CameraPresetSave><" << i + 1 << L">";
            a.LogChange(L"Camera preset store");
            return a.Ack(a.camera.SaveCameraPreset(i));
        default:
            NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown camera preset control code %d",
                    static_cast<int32_t>(control));
            return NLX_CohuRefused();
    }
}

// ---------------------------------------------------------------- unit information

constexpr int32_t kLargestPressure = 999;  // 99.9 in tenths

NLX_Status PressureGet(NLX_CohuAnswer& a) {
    int32_t p = NLX_CohuValue(&NLX_Camera::GetInternalPressure, a.camera);
    // The camera reports hundredths, and one digit is dropped to get tenths. A reading of 1234
    // becomes 123, which is sent as 12.3. A negative reading is treated as 0.
    p = p < 0 ? 0 : p / 10;
    if (p > kLargestPressure) {
        NLX_LOG(NLX_LOG_DEV,
                L"Camera pressure is greater than maximum allowed by Cohu protocol; clamping "
                L"value to 99.9");
        // The field has two digits before the point and one after it, so 99.9 is the largest value
        // it can carry.
        p = kLargestPressure;
    }
    // The value is split with whole-number arithmetic: 123 gives 12 and the digit 3. After the
    // limits above, p lies between 0 and 999, so both parts fit their fields.
    const std::string whole = NLX_CohuDecimalField(p / 10, 2);
    const char tenth = static_cast<char>('0' + p % 10);
    a.Trace() << L"<GetPressure>";
    a.ReplyTrace() << L"<GetPressure><" << p / 10 << L"." << p % 10 << L">";
    return a.Reply(a.text + whole + "." + tenth);
}

constexpr int32_t kLargestTemperature = 99;

NLX_Status TemperatureGet(NLX_CohuAnswer& a) {
    int32_t t = NLX_CohuValue(&NLX_Camera::GetInternalTemperature, a.camera);
    // The field has no place for a sign. The reading is logged and replaced by 0, before the
    // division, so that fractions below zero are caught too. InterfaceStatusGet does report
    // negative readings.
    if (t < 0) {
        NLX_LOG(NLX_LOG_INFO,
                L"Cohu - Protocol does not allow returning negative temperature value of %d.%d",
                t / 100, (-t) % 100);
        t = 0;
    }
    // The camera reports hundredths of a degree, and the fraction is cut off without rounding:
    // 2575 is sent as 25.
    t /= 100;
    // Two digits on the wire: a larger reading would misframe the reply.
    if (t > kLargestTemperature) {
        NLX_LOG(NLX_LOG_DEV,
                L"Camera temperature is greater than maximum allowed by Cohu protocol; clamping "
                L"value to 99");
        t = kLargestTemperature;
    }
    a.Trace() << L"<GetTemperature>";
    a.ReplyTrace() << L"<GetTemperature><" << t << L">";
    return a.Reply(a.text + NLX_CohuDecimalField(t, 2));
}

NLX_Status MaintenanceMode(NLX_CohuAnswer& a, int32_t on) {
    a.ReplyTrace() << (on ? L"<MaintenanceModeEnable>" : L"<MaintenanceModeDisable>");
    // The mode is set before anything is entered as a change, so a failed attempt shows up as an
    // error line and a negative answer only. CameraPreset makes its entry the other way round.
    const NLX_Status status = a.camera.SetMaintenanceMode(on);
    if (status != NLX_STATUS_OK) {
        const std::wstring name = NLX_StatusName(status);
        if (on)
            NLX_LOG(NLX_LOG_ERROR, L"Cohu - Error enabling maintenance mode: %S", name);
        else
            NLX_LOG(NLX_LOG_ERROR, L"Cohu - Error disabling maintenance mode: %S", name);
        return a.Nak();
    }
    a.LogChange(on ? L"Maintenance mode enable" : L"Maintenance mode disable");
    // The status is already known to be OK here, so Ack is called without one.
    return a.Ack();
}

NLX_Status MaintenanceOn(NLX_CohuAnswer& a) {
    return MaintenanceMode(a, 1);
}
NLX_Status MaintenanceOff(NLX_CohuAnswer& a) {
    return MaintenanceMode(a, 0);
}

// ---------------------------------------------------------------- exposure compensation

void CompensationRange(const NLX_Camera& camera, int32_t& low, int32_t& high) {
    // The camera may have no parameters to offer. Both limits are then 0, and CompensationSet
    // accepts no level other than '0', although its 'u' and 'd' steps still work.
    const NLX_CameraParameters* p = camera.GetCameraParameters();
    low = p ? p->exposureCompensationRange.minimum.load() : 0;
    high = p ? p->exposureCompensationRange.maximum.load() : 0;
}

NLX_Status CompensationGet(NLX_CohuAnswer& a) {
    int32_t low = 0, high = 0;
    CompensationRange(a.camera, low, high);
    // The camera's 0 to 255 is mapped to the level range that its parameters give. CompensationSet
    // maps the other way with the same limits.
    const int32_t level = NLX_MapRange(
        NLX_CohuValue(&NLX_Camera::GetExposureCompensation, a.camera), 0, 255, low, high);
    a.Trace() << L"<ExposureCompGet=" << level << L">";
    // The level is sent as one character counted from '0'. Above 9 it runs on through the
    // character set and is not a digit: level 12 is sent as '<'.
    return a.Reply(a.text + static_cast<char>('0' + level));
}

NLX_Status CompensationSet(NLX_CohuAnswer& a) {
    uint8_t code = 0;
    const NLX_Status status = NLX_CohuReadByte(a, code);
    if (status != NLX_STATUS_OK)
        return status;
    // The step letters are tested before the levels, because they too lie above '0' and would
    // otherwise be judged as large level numbers.
    if (code == 'u' || code == 'd') {
        a.Trace() << L"<ExposureComp=" << (code == 'u' ? L"Up>" : L"Down>");
        return a.Ack(a.camera.SetExposureCompensationMode(code == 'u' ? 2 : 3));
    }
    int32_t low = 0, high = 0;
    CompensationRange(a.camera, low, high);
    // The highest accepted character depends on the camera. With a maximum of 14 the codes run
    // from '0' to '>', so '<' is level 12.
    if (code < '0' || code > '0' + high) {
        NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown exposure compensation value: 0x%02X",
                static_cast<uint32_t>(code));
        return NLX_CohuRefused();
    }
    const int32_t level = code - '0';
    a.Trace() << L"<ExposureComp=" << level << L">";
    // An absolute level goes through the axis command, like gain and brightness, while the steps
    // use the compensation mode setter. The level is first mapped to 0 to 255.
    return a.Ack(a.camera.SetAxisCommand(NLX_CameraParameters::kExposureCompensation,
                                         NLX_COHU_GO_TO, 0,
                                         NLX_MapRange(level, low, high, 0, 255)));
}

// ---------------------------------------------------------------- boot and idle

const wchar_t* const kBootModes[] = {L"StayAtHome>", L"GotoPreset1>", L"StartTour1>",
                                     L"GotoLastPosition>", L"NoHomeSearchFactoryDebug>"};
// Indexed by the camera's action number, so the order is part of the meaning. The size of the
// array also sets the largest action that IdleActionSet accepts.
const wchar_t* const kIdleActions[] = {L"None", L"GoPreset", L"StartTour"};

NLX_Status BootModeGet(NLX_CohuAnswer& a) {
    const int32_t mode = NLX_CohuValue(&NLX_Camera::GetBootMode, a.camera);
    a.Trace() << L"<BootModeGet>";
    a.ReplyTrace() << L"<BootModeGet><" << mode << L">";
    // The mask keeps the number within two digits: -1 would go out as FF. The mode is not compared
    // with kBootModes here, so an unknown one is reported as it is.
    return a.Reply(a.text + NLX_CohuHexField(static_cast<uint32_t>(mode) & 0xFFu, 2));
}

NLX_Status BootModeSet(NLX_CohuAnswer& a) {
    uint32_t mode = 0;
    bool valid = false;
    const NLX_Status status = ReadHex(a, 2, mode, valid);
    if (status != NLX_STATUS_OK)
        return status;
    if (!valid)
        return NLX_CohuRefused();
    // The table's size is the limit, so with five names "04" is the last mode accepted and "05" is
    // refused. The test must come before the name is looked up.
    if (mode >= std::size(kBootModes)) {
        NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown boot mode option %u", mode);
        return NLX_CohuRefused();
    }
    a.Trace() << L"<BootModeSet=" << kBootModes[mode];
    return a.Ack(a.camera.SetBootMode(static_cast<int32_t>(mode)));
}

NLX_Status IdleInfoGet(NLX_CohuAnswer& a) {
    const int32_t action = NLX_CohuValue(&NLX_Camera::GetIdleAction, a.camera);
    const int32_t timeout = NLX_CohuValue(&NLX_Camera::GetIdleTimeout, a.camera);
    const int32_t index = NLX_CohuValue(&NLX_Camera::GetIdleIndex, a.camera);
    // Both ends are tested because the value is signed and is used as an index into kIdleActions
    // just below.
    const bool known = action >= 0 && action < static_cast<int32_t>(std::size(kIdleActions));
    if (!known)
        NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown idle action %d", action);
    a.Trace() << L"<IdleInfoGet>";
    a.ReplyTrace() << L"<IdleInfoGet><" << (known ? kIdleActions[action] : L"???") << L">"
                   << L"<Timeout=" << timeout << L"><Index=" << index << L">";
    // Only the low eight bits of each number are sent, so that every field stays two digits wide.
    // The trace shows the full numbers.
    auto hex = [](int32_t v) { return NLX_CohuHexField(static_cast<uint32_t>(v) & 0xFFu, 2); };
    // An unknown action is sent as the camera gave it, not replaced by a known one. The order is
    // action, timeout, index, six digits in all.
    return a.Reply(a.text + hex(action) + hex(timeout) + hex(index));
}

NLX_Status IdleActionSet(NLX_CohuAnswer& a) {
    uint32_t action = 0;
    bool valid = false;
    const NLX_Status status = ReadHex(a, 2, action, valid);
    if (status != NLX_STATUS_OK)
        return status;
    if (!valid)
        return NLX_CohuRefused();
    // Keeps the index within kIdleActions: 0 to 2 are accepted, and larger numbers are logged and
    // refused.
    if (action >= std::size(kIdleActions)) {
        NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown idle action %u", action);
        return NLX_CohuRefused();
    }
    a.Trace() << L"<IdleAction=" << kIdleActions[action] << (action == 0 ? L"" : L">");
    return a.Ack(a.camera.SetIdleAction(static_cast<int32_t>(action)));
}

NLX_Status IdleStateGet(NLX_CohuAnswer& a) {
    int32_t state = NLX_CohuValue(&NLX_Camera::GetIdleState, a.camera);
    const int32_t time = NLX_CohuValue(&NLX_Camera::GetIdleTime, a.camera);
    const wchar_t* name = state == 0 ? L"NotIdle" : state == 1 ? L"Idle" : L"???";
    if (state != 0 && state != 1) {
        NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown idle state %d", state);
        state = 0;
    }
    a.Trace() << L"<IdleStateGet>";
    a.ReplyTrace() << L"<IdleStateGet><" << state << L"=" << name << L"><Time=" << time << L">";
    // Two digits for the state and eight for the time, wide enough for the whole 32-bit number
    // without a mask.
    return a.Reply(a.text + NLX_CohuHexField(static_cast<uint32_t>(state), 2) +
                   NLX_CohuHexField(static_cast<uint32_t>(time), 8));
}

// ---------------------------------------------------------------- serial number and data block

constexpr uint32_t kSerialLength = 7;

NLX_Status SerialNumberGet(NLX_CohuAnswer& a) {
    // The text is brought to exactly seven characters, so the reply has a fixed length whatever
    // the camera has stored. SerialNumberSet reads the same number of characters.
    const std::string text = NLX_CohuFixedText(a.camera.GetSerialNumberRead(), kSerialLength);
    a.Trace() << L"<ReadSerial#>";
    a.ReplyTrace() << L"<ReadSerial#><" << NLX_CohuWide(text) << L">";
    return a.Reply(a.text + text);
}

NLX_Status SerialNumberSet(NLX_CohuAnswer& a) {
    // Filled with exactly seven characters and no terminating zero, so it must be walked by its
    // size and not treated as a C string.
    char field[kSerialLength];
    const NLX_Status status = NLX_CohuReadBytes(a, field, kSerialLength);
    if (status != NLX_STATUS_OK)
        return status;
    std::wstring text;
    // Bytes outside ASCII become '?'. The cast to unsigned char comes first because char may be
    // signed, and a byte such as 0xE9 would then be negative and pass the test.
    for (char c : field)
        text += static_cast<unsigned char>(c) < 0x80 ? static_cast<wchar_t>(c) : L'?';
    a.Trace() << L"<SetSerialNumber><" << text << L">";
    // Entered before the setter runs, so the entry records the attempt and not its success.
    a.LogChange(L"Serial number change");
    return a.Ack(a.camera.SetSerialNumber(text));
}

constexpr uint32_t kCameraDataSize = 17;

NLX_Status CameraDataGet(NLX_CohuAnswer& a) {
    a.Trace() << L"<CameraDataGet>";
    uint8_t block[kCameraDataSize] = {};
    // The block is built by the Pelco D message class, so its layout is defined there and not
    // here. The size constant has to agree with what that encoder writes.
    const NLX_Status status = NLX_MessagePelcoD::EncodeCameraData(a.reply, block, kCameraDataSize);
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"Cohu - Error generating CameraDataGet response: %S",
                std::wstring(NLX_StatusName(status)));
        return a.Nak();
    }
    std::string text = a.text;
    // Each byte becomes two digits, so the 17 bytes add 34 characters to the reply.
    for (uint8_t b : block) text += NLX_CohuHexField(b, 2);
    return a.Reply(text);
}

NLX_Status InterfaceStatusGet(NLX_CohuAnswer& a) {
    // The two tests lean opposite ways when a state is unknown: power counts as on unless it is 2,
    // and the heater counts as off unless it is 1.
    const bool power = NLX_CohuValue(&NLX_Camera::GetCameraPower, a.camera) != 2;
    const bool heater = NLX_CohuValue(&NLX_Camera::GetHeaterPower, a.camera) == 1;
    // Power is bit 1 and the heater bit 0, so power on with the heater off gives 2 and both on
    // give 3.
    const int32_t flags = (power ? 2 : 0) + (heater ? 1 : 0);
    // The raw reading is sent, in hundredths and with its sign, without the rounding down and
    // limits that TemperatureGet applies. The same holds for the pressure and PressureGet.
    const int32_t temperature = NLX_CohuValue(&NLX_Camera::GetInternalTemperature, a.camera);
    const int32_t pressure = NLX_CohuValue(&NLX_Camera::GetInternalPressure, a.camera);
    const int32_t humidity = NLX_CohuValue(&NLX_Camera::GetTubeHumidity, a.camera);
    const int32_t x = NLX_CohuValue(&NLX_Camera::GetTubeAccelerometerX, a.camera);
    const int32_t y = NLX_CohuValue(&NLX_Camera::GetTubeAccelerometerY, a.camera);
    const int32_t z = NLX_CohuValue(&NLX_Camera::GetTubeAccelerometerZ, a.camera);
    a.Trace() << L"<CamInterfaceStatusGet><Status=" << flags << L" CamPwr="
              << (power ? L"ON" : L"OFF") << L" Heater=" << (heater ? L"ON" : L"OFF") << L">"
              << L"<Temp=" << temperature << L"><Press=" << pressure << L"><Humidity=" << humidity
              << L"><Accel=" << x << L"," << y << L"," << z << L">";
    // Signed values go out as their low 16 bits (two's complement).
    auto word = [](int32_t v) { return NLX_CohuHexField(static_cast<uint32_t>(v) & 0xFFFFu, 4); };
    // Two digits of flags and six words of four digits make 26 characters in a fixed order. A
    // reading of -5 is sent as FFFB, which the receiver must read as a signed 16-bit number.
    return a.Reply(a.text + NLX_CohuHexField(static_cast<uint32_t>(flags), 2) + word(temperature) +
                   word(pressure) + word(humidity) + word(x) + word(y) + word(z));
}

// clang-format off
const NLX_CohuHandlerRow kRows[] = {
    {27, ChoiceHandler<27>},
    {50, GainGet},
    {51, GainSet},
    {52, BrightnessGet},
    {53, BrightnessSet},
    {54, WhiteBalanceSet},
    {55, WhiteBalanceGainsGet},
    {56, RedGainSet},
    {57, BlueGainSet},
    {58, RedGainReset},
    {59, BlueGainReset},
    {60, CameraPowerToggle},
    {61, HeaterToggle},
    {62, WiperToggle},
    {63, MaxAgcGet},
    {64, MaxAgcSetHex},
    {65, MaxAgcSetByte},
    {66, StabilizationGet},
    {67, ChoiceHandler<67>},
    {68, StabilizationFrequencyGet},
    {69, ChoiceHandler<69>},
    {70, StabilizationPanTiltGet},
    {71, ChoiceHandler<71>},
    {72, ShutterSpeedSet},
    {73, ChoiceHandler<73>},
    {74, DayShutterGet},
    {75, DayShutterSet},
    {76, NightShutterGet},
    {77, NightShutterSet},
    {78, LightLevelGet},
    {79, ChoiceHandler<79>},
    {80, IrCutThresholdSet},
    {81, ChoiceHandler<81>},
    {119, VideoToggle},
    {120, VideoFreeze},
    {121, VideoLive},
    {122, PresetVideoModeGet},
    {123, ChoiceHandler<123>},
    {124, PressureGet},
    {125, TemperatureGet},
    {126, SerialNumberGet},
    {127, SerialNumberSet},
    {136, ExposureModeGet},
    {137, ChoiceHandler<137>},
    {138, CompensationGet},
    {139, CompensationSet},
    {140, ChoiceHandler<140>},
    {141, BacklightGet},
    {142, ChoiceHandler<142>},
    {143, ContrastSet},
    {144, ChoiceHandler<144>},
    {145, MaintenanceOn},
    {146, MaintenanceOff},
    {147, CameraDataGet},
    {148, ChoiceHandler<148>},
    {149, HighSensitivitySet},
    {150, HighSensitivityGet},
    {151, VideoFormatGet},
    {152, VideoFormatSet},
    {153, ChoiceHandler<153>},
    {162, CameraPreset},
    {163, BootModeGet},
    {164, BootModeSet},
    {165, FlipGet},
    {166, ChoiceHandler<166>},
    {167, IdleInfoGet},
    {168, IdleActionSet},
    {169, IdleTimeoutSet},
    {170, IdleIndexSet},
    {171, IdleStateGet},
    {176, SpeedModeGet},
    {177, ChoiceHandler<177>},
    {178, TiltLimitGet},
    {179, ChoiceHandler<179>},
    {182, InterfaceStatusGet},
};
// clang-format on

}  // namespace

// Gives the caller the table that links command numbers to the handlers above. A new command needs
// a row in kRows, and one that uses ChoiceHandler needs a row in kChoiceCommands too.
std::span<const NLX_CohuHandlerRow> NLX_CohuSettingsHandlers() {
    // The span refers to the constant table itself, which exists for the whole run of the program,
    // so the caller may keep it and must not free anything.
    return kRows;
}
