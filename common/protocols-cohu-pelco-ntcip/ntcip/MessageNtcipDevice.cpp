// The NTCIP device side: a request another controller sent, answered from
// and applied to the camera. Get and Set answerers by object id, the error
// answer with its index, and the position commands of one request handed to
// the camera together.

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraHelpers.h"
#include "camera/CameraParameters.h"
#include "camera/CameraTypes.h"
#include "comms/MessageFactory.h"
#include "core/Clock.h"
#include "core/Color.h"
#include "core/Crc.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "core/Timestamp.h"
#include "core/Version.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "protocols-cohu-pelco-ntcip/ntcip/MessageNtcip.h"
#include "protocols-cohu-pelco-ntcip/ntcip/MessageNtcipHdlc.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Mib1205.h"
#include "video/VideoOverlayObject.h"

namespace {

// Gives null both when the message has no device and when the device is not a camera.
// AnswerGetRequest and AnswerSetRequest test for that before they create an answer.
NLX_Camera* CameraOf(const NLX_Message& message) {
    return dynamic_cast<NLX_Camera*>(message.GetDevice());
}

// HandleRequest uses this to choose between an error answer and silence. It relies on the SNMP
// statuses being numbered without gaps from tooBig to genericError, so a new status must not be
// placed between them unless it should be answered too.
bool IsSnmpError(NLX_Status status) {
    return status >= NLX_STATUS_SNMP_ERROR_STATUS_TOO_BIG &&
           status <= NLX_STATUS_SNMP_ERROR_STATUS_GENERIC_ERROR;
}

// Returned by getters and setters for a value or index out of range. HandleRequest sees it as an
// SNMP error, so the other controller gets an error answer instead of no reply.
NLX_Status BadValue() {
    return NLX_FAIL(NLX_STATUS_SNMP_ERROR_STATUS_BAD_VALUE);
}

// The result for an object whose table row has no setter. Like BadValue it lies in the SNMP range
// and is therefore answered.
NLX_Status ReadOnly() {
    return NLX_FAIL(NLX_STATUS_SNMP_ERROR_STATUS_READ_ONLY);
}

// Keeps the low eight bits of each number, so callers may pass wider or negative values cast to
// unsigned: 0x12C would become the single byte 0x2C, and -5 the byte 0xFB.
std::string Octets(std::initializer_list<uint32_t> bytes) {
    std::string out;
    for (uint32_t b : bytes) out.push_back(static_cast<char>(static_cast<uint8_t>(b)));
    return out;
}

// An integer value (signed or unsigned variant); badValue for another type.
NLX_Status IntegerOf(const NLX_Variant& value, int32_t& out) {
    // The received binding may hold some other type, such as an octet string, so the type is
    // checked before the conversion. A conversion that fails is turned into badValue as well,
    // which keeps the failure answerable.
    if (value.GetType() != NLX_VARIANT_INT32 && value.GetType() != NLX_VARIANT_UINT32)
        return BadValue();
    return value.GetInteger(out) == NLX_STATUS_OK ? NLX_STATUS_OK : BadValue();
}

// Both bounds belong to the range. The number is written to 'out' before it is compared, so a
// caller must test the status before using it.
NLX_Status IntegerIn(const NLX_Variant& value, int32_t low, int32_t high, int32_t& out) {
    NLX_Status status = IntegerOf(value, out);
    if (status != NLX_STATUS_OK)
        return status;
    return out >= low && out <= high ? NLX_STATUS_OK : BadValue();
}

// An octet string of exactly 'size' bytes; badValue otherwise.
NLX_Status BytesOf(const NLX_Variant& value, size_t size, std::string& out) {
    // The type is tested first and the length last, because 'out' holds the received bytes only
    // after GetOctetString succeeded. Setters may then index the string up to 'size' - 1 without
    // further checks.
    if (value.GetType() != NLX_VARIANT_OCTET_STRING || value.GetOctetString(out) != NLX_STATUS_OK ||
        out.size() != size)
        return BadValue();
    return NLX_STATUS_OK;
}

// The cast through uint8_t matters where char is signed: without it the byte 0x80 would widen to
// -128 and spoil shifts and multiplications.
uint8_t Byte(const std::string& bytes, size_t i) {
    return static_cast<uint8_t>(bytes[i]);
}

// What one binding of a Set does: the collected position commands and the
// value the answer carries (the received one unless changed).
struct SetContext {
    // The members are references into the loop of AnswerSetRequest, so a context is valid only
    // during the setter call it is built for. 'value' stays as received; a setter that settles on
    // something else writes 'answer'.
    NLX_Camera& camera;
    uint32_t index;
    const NLX_Variant& value;
    NLX_Variant& answer;
    // Position setters append here instead of moving the camera, and AnswerSetRequest hands the
    // list over once the loop has passed without error.
    std::vector<NLX_Camera::AxisCommand>& axes;
};

using Getter = NLX_Status (*)(NLX_Camera& camera, uint32_t index, NLX_Variant& value);
using Setter = NLX_Status (*)(SetContext& c);

// One served object. The table is searched by 'id', and the two function pointers separate reading
// from writing, so an object can answer a Get while refusing a Set.
struct ObjectRow {
    int32_t id;
    Getter get;
    Setter set;  // null: read-only (394)
};

// ---- getters

template <int32_t N>
NLX_Status Constant(NLX_Camera&, uint32_t, NLX_Variant& value) {
    // A template argument instead of a captured value keeps this a plain function, which the
    // Getter pointer type requires. The table uses it for objects whose reading never depends on
    // the camera.
    value.SetInt32(N);
    return NLX_STATUS_OK;
}

// The argument list sets both the bytes and the length of the string: ConstantBytes<0, 0> answers
// two zero bytes. The length should agree with the BytesEcho size in the same row, where there is
// one.
template <uint32_t... B>
NLX_Status ConstantBytes(NLX_Camera&, uint32_t, NLX_Variant& value) {
    value.SetOctetString(Octets({B...}));
    return NLX_STATUS_OK;
}

NLX_Status GlobalTime(NLX_Camera&, uint32_t, NLX_Variant& value) {
    // Milliseconds are divided down to whole seconds before the cast, since a current time in
    // milliseconds does not fit in 32 bits.
    value.SetUInt32(static_cast<uint32_t>(NLX_ClockUtcMilliseconds() / 1000));
    return NLX_STATUS_OK;
}

// ---- the configuration checksum (CRC-16/XModem of the settings that
// identify the device)

void FeedText(NLX_Crc16XModem& crc, const std::wstring& text) {
    // Each character is fed as its low 16 bits, low byte first, so the checksum does not depend on
    // the platform's wchar_t size for characters that fit: 'A' gives the bytes 41 00. No length or
    // terminator is fed.
    for (wchar_t c : text) {
        const uint16_t unit = static_cast<uint16_t>(c);
        const uint8_t bytes[2] = {static_cast<uint8_t>(unit), static_cast<uint8_t>(unit >> 8)};
        crc.Update(bytes, 2);
    }
}

// Splits the number by shifts, low byte first, so the result is the same on any byte order: 80 is
// fed as 50 00 00 00. The cast to unsigned keeps the shifts of negative numbers well defined.
void FeedWord(NLX_Crc16XModem& crc, int32_t word) {
    const uint32_t w = static_cast<uint32_t>(word);
    const uint8_t bytes[4] = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8),
                              static_cast<uint8_t>(w >> 16), static_cast<uint8_t>(w >> 24)};
    crc.Update(bytes, 4);
}

// Adds the settings of video stream 0 to the checksum. Without a video part or without that stream
// nothing is fed, so the checksum then rests on the values fed before it.
void FeedStream(NLX_Crc16XModem& crc, const NLX_DeviceProperties& properties) {
    NLX_DevicePropertiesVideo* video = properties.GetVideo();
    NLX_DevicePropertiesVideoStreaming* stream = video ? video->GetStream(0) : nullptr;
    if (!stream)
        return;
    FeedWord(crc, stream->GetResolution());
    FeedWord(crc, stream->GetFrameRate().GetNumerator());
    FeedWord(crc, stream->GetFrameRate().GetDenominator());
    FeedWord(crc, stream->GetBitRate());
    FeedWord(crc, stream->GetBitRateMode());
    FeedWord(crc, stream->GetIdrInterval());
}

// The value depends on which settings are fed, on their order and on their byte layout. Changing
// any of these changes the reported number for an unchanged device, which a controller comparing
// it with a stored one would take for a new configuration.
NLX_Status SetIdChecksum(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    NLX_Crc16XModem crc;
    // Without device properties no setting is fed and the checksum keeps its starting value; the
    // Get still succeeds.
    if (NLX_DeviceProperties* p = camera.GetDeviceProperties()) {
        // Held to the end of the block, so that the settings read one after another belong to one
        // configuration.
        NLX_ConfigurationHold hold(p);
        for (const std::wstring& text : {p->GetDeviceName(), p->GetBootCommand(),
                                         p->GetBootArgsConsole(), p->GetBootArgsNoConsole()})
            FeedText(crc, text);
        // An address without text is skipped. As no separator is fed in its place, it leaves the
        // checksum as if the address were not in the list.
        for (const NLX_Address& address : {p->GetAddress(), p->GetNetmask(), p->GetGateway()})
            if (!address.GetText().empty())
                FeedText(crc, address.GetText());
        FeedWord(crc, static_cast<int32_t>(p->GetMultiDropId()));
        for (const NLX_DevicePort& port :
             {p->GetPortKvx(), p->GetPortNtcip(), p->GetPortPelcoD(), p->GetPortCohu()})
            FeedWord(crc, port.port);
        FeedStream(crc, *p);
    }
    value.SetUInt32(crc.value);
    return NLX_STATUS_OK;
}

NLX_Status MaxModules(NLX_Camera&, uint32_t, NLX_Variant& value) {
    // The number of modules must agree with the range 1 to 2 that the module getters below accept.
    value.SetUInt32(2);
    return NLX_STATUS_OK;
}

// Module objects are indexed from 1. The index comes from the received name, so 0 or 3 is possible
// and gets badValue.
NLX_Status ModuleNumber(NLX_Camera&, uint32_t index, NLX_Variant& value) {
    if (index < 1 || index > 2)
        return BadValue();
    value.SetUInt32(index);
    return NLX_STATUS_OK;
}

NLX_Status ModuleType(NLX_Camera&, uint32_t index, NLX_Variant& value) {
    if (index < 1 || index > 2)
        return BadValue();
    // Both modules share make, model, version and node; this value and the module number are what
    // tell the two apart.
    value.SetUInt32(index == 1 ? 2 : 3);
    return NLX_STATUS_OK;
}

NLX_Status ModuleNode(NLX_Camera&, uint32_t index, NLX_Variant& value) {
    if (index < 1 || index > 2)
        return BadValue();
    // The node is sent as dotted text in an octet string, not as a BER object identifier.
    value.SetOctetString("1.3.6.1.4.1.1206.4.2.7");
    return NLX_STATUS_OK;
}

// Falls back to a default set when no settings are installed, so callers always get a usable
// reference. The fallback is a function static, built once on first use; the installed instance is
// looked up again at each call.
const NLX_SettingsQuendrel& Settings() {
    static const NLX_SettingsQuendrel defaults(nullptr);
    const NLX_SettingsQuendrel* installed = NLX_SettingsQuendrel::Instance();
    return installed ? *installed : defaults;
}

// Eight-bit text; a character above 255 becomes '?'.
std::string Latin1(const std::wstring& text) {
    std::string out;
    out.reserve(text.size());
    // The comparison is made on the unsigned value, so where wchar_t is signed a negative
    // character also becomes '?'. One character gives one byte, so the length is kept.
    for (wchar_t c : text)
        out.push_back(static_cast<uint32_t>(c) > 255 ? '?' : static_cast<char>(c));
    return out;
}

NLX_Status ModuleMake(NLX_Camera&, uint32_t index, NLX_Variant& value) {
    if (index < 1 || index > 2)
        return BadValue();
    value.SetOctetString(Latin1(Settings().ntcipModuleMake.value));
    return NLX_STATUS_OK;
}

// Pairs a camera model number with the text a Get of the module model answers.
struct ModelText {
    int32_t model;
    const char* text;
};

// clang-format off
const ModelText kModelTexts[] = {
    {6, "Quillarbor QZ720P-H.264"},
    {9, "Quillarbor QZ720P-H.264 HD"},
    {10, "Quillarbor Video Encoder-H.264"},
    {12, "Quillarbor QZ720P-H.264 Thermal"},
    {22, "Quillarbor QZ720P-H.264 PM72"},
    {28, "Quillarbor RT418"},
    {31, "Quillarbor RT418 II"},
};
// clang-format on

NLX_Status ModuleModel(NLX_Camera& camera, uint32_t index, NLX_Variant& value) {
    if (index < 1 || index > 2)
        return BadValue();
    const int32_t model = camera.GetCameraModel();
    // This text stays when no row matches, so a model missing from the table is still answered and
    // does not cause an error. A new model needs a row in kModelTexts to be named.
    const char* text = "Quillarbor MODEL UNKNOWN";
    for (const ModelText& row : kModelTexts)
        if (row.model == model)
            text = row.text;
    value.SetOctetString(text);
    return NLX_STATUS_OK;
}

// The program's own version in its 28-character dated form.
NLX_Status ModuleVersion(NLX_Camera&, uint32_t index, NLX_Variant& value) {
    if (index < 1 || index > 2)
        return BadValue();
    std::wstring text;
    // A failed formatting is returned before 'value' is set, so the Get loop appends no binding
    // for it and releases the answer.
    NLX_Status status = NLX_Version().ToFixedString(text, NLX_FORMAT_DATE_VERSION);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::string ascii;
    NLX_WideToAscii(text, ascii, NLX_CONVERT_REPLACE_SILENT);
    value.SetOctetString(ascii);
    return NLX_STATUS_OK;
}

NLX_Status PresetCount(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    value.SetUInt32(camera.GetPresetCount());
    return NLX_STATUS_OK;
}

NLX_Status TrueNorth(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    value.SetInt32(camera.GetTrueNorthOffset());
    return NLX_STATUS_OK;
}
NLX_Status IrisLimit(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    value.SetInt32(camera.GetIrisLimit());
    return NLX_STATUS_OK;
}
NLX_Status LastGotoPreset(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    // The protocol side counts presets from 1 and the camera from 0. GotoPresetSet takes the one
    // off again: a Set of 5 recalls preset 4, and 4 read back here gives 5.
    value.SetInt32(camera.GetLastGotoPreset() + 1);
    return NLX_STATUS_OK;
}
NLX_Status LastStoredPreset(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    value.SetInt32(camera.GetLastStoredPreset() + 1);
    return NLX_STATUS_OK;
}
NLX_Status PanLeft(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    value.SetInt32(camera.GetPanRangeMin());
    return NLX_STATUS_OK;
}
NLX_Status PanRight(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    value.SetInt32(camera.GetPanRangeMax());
    return NLX_STATUS_OK;
}
NLX_Status TiltUp(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    value.SetInt32(camera.GetTiltRangeMin());
    return NLX_STATUS_OK;
}
NLX_Status TiltDown(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    value.SetInt32(camera.GetTiltRangeMax());
    return NLX_STATUS_OK;
}
NLX_Status ZoomLimit(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    value.SetInt32(camera.GetZoomLogMax());
    return NLX_STATUS_OK;
}
NLX_Status HomePosition(NLX_Camera&, uint32_t, NLX_Variant& value) {
    value.SetUInt32(65535);
    return NLX_STATUS_OK;
}
NLX_Status CurrentPreset(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    value.SetInt32(camera.GetCurrentPresetIndex() + 1);
    return NLX_STATUS_OK;
}
// The axis's last command: its move mode, its value on a signed byte and
// its absolute speed, high byte first. A camera without axis records is
// idle on every axis.
template <int32_t Axis>
NLX_Status PositionGet(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    // The pointer may be null, which is why each of the three reads below has 0 as its
    // alternative. The result is then the four bytes 00 00 00 00.
    const NLX_CameraAxis* axes = camera.GetAxisStates();
    const int32_t command = axes ? axes[Axis].command.load() : 0;
    // Maps the camera's commands to the protocol's modes: 0 and 1 read as mode 0, 2 and 5 as mode
    // 1, 3 as mode 2, 4 as mode 3. PositionSet stores commands 1 to 4 for modes 0 to 3, so a mode
    // that was set reads back the same. A new command needs an entry here and a wider check below.
    static constexpr uint32_t kModes[] = {0, 0, 1, 2, 3, 1};
    // Guards the array index. A command outside the table is an internal fault and not one of the
    // SNMP errors.
    if (command < 0 || command > 5) {
        NLX_LOG(NLX_LOG_ERROR, L"NTCIP - Unhandled position command: %d", command);
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    // Shrinks the 16-bit magnitude to what a signed byte can hold: 65535 becomes 127. The clamp
    // leaves out -128, so the scale is the same in both directions.
    const int32_t scaled = std::clamp(
        NLX_MapRange(axes ? axes[Axis].commandValue.load() : 0, 0, 65535, 0, 127), -127, 127);
    // The speed is sent as a magnitude in two bytes, hence the absolute value and the upper limit
    // of 65535: 300, or 0x012C, is sent as 01 2C.
    const uint32_t speed =
        static_cast<uint32_t>(std::min(std::abs(axes ? axes[Axis].commandSpeed.load() : 0), 65535));
    // The scaled value passes through uint8_t first, so a negative one keeps its two's complement
    // byte and -127 is sent as 0x81.
    value.SetOctetString(
        Octets({kModes[command], static_cast<uint32_t>(static_cast<uint8_t>(scaled)), speed >> 8,
                speed & 0xFFu}));
    return NLX_STATUS_OK;
}

NLX_Status PanPosition(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    value.SetInt32(camera.GetPanPosition());
    return NLX_STATUS_OK;
}
NLX_Status TiltPosition(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    value.SetInt32(camera.GetTiltPosition());
    return NLX_STATUS_OK;
}
NLX_Status ZoomPosition(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    value.SetInt32(camera.GetZoomLogPosition());
    return NLX_STATUS_OK;
}
NLX_Status IrisPosition(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    // The result of GetIris is not examined, so the variable starts at a defined 0.
    int32_t iris = 0;
    camera.GetIris(iris);
    value.SetInt32(iris);
    return NLX_STATUS_OK;
}

// Bit 0x80 stands for automatic iris and 0x40 for automatic focus. LensControl and LensStatus
// share this byte, and LensControlSet selects by the same two bits.
uint8_t LensBits(const NLX_Camera& camera) {
    return static_cast<uint8_t>((camera.GetIrisAutoEnabled() ? 0x80 : 0) |
                                (camera.GetFocusAutoEnabled() ? 0x40 : 0));
}

NLX_Status LensControl(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    // The second byte is the state byte of a Set and has no meaning in a reading, so it is 0 here;
    // the current states are in the first byte.
    value.SetOctetString(Octets({LensBits(camera), 0}));
    return NLX_STATUS_OK;
}
NLX_Status LensStatus(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    value.SetOctetString(Octets({LensBits(camera)}));
    return NLX_STATUS_OK;
}
NLX_Status LensEquipped(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    value.SetOctetString(Octets({(camera.IsFeatureSupported(5) ? 0x80u : 0u) |
                                 (camera.IsFeatureSupported(3) ? 0x40u : 0u)}));
    return NLX_STATUS_OK;
}
NLX_Status CameraControl(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    int32_t pending = 0;
    // The pending state is compared only after the call succeeded, as && evaluates left to right.
    // A failed call therefore reads as off.
    const bool on = camera.GetCameraPowerPending(pending) == NLX_STATUS_OK && pending == 1;
    // The layout matches what CameraControlSet takes: the first byte's 0x80 selects the power
    // feature, the second byte's 0x80 gives its state.
    value.SetOctetString(Octets({0x80, on ? 0x80u : 0u}));
    return NLX_STATUS_OK;
}
NLX_Status CameraStatus(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    int32_t power = 0;
    camera.GetCameraPower(power);
    value.SetOctetString(Octets({power == 1 ? 0x80u : 0u}));
    return NLX_STATUS_OK;
}
NLX_Status CameraEquipped(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    value.SetOctetString(Octets({camera.IsFeatureSupported(18) ? 0x80u : 0u}));
    return NLX_STATUS_OK;
}
NLX_Status TemperatureLimits(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    int32_t low = 0, high = 0;
    camera.GetTemperatureLimits(low, high);
    value.SetOctetString(
        Octets({static_cast<uint32_t>(low / 100), static_cast<uint32_t>(high / 100)}));
    return NLX_STATUS_OK;
}
NLX_Status Temperature(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    int32_t t = 0;
    camera.GetInternalTemperature(t);
    // The same hundredths-to-units step as for the limits, so a reading can be compared with them
    // directly. A negative reading is sent as its two's complement byte: -500 gives -5, sent as
    // 0xFB.
    value.SetOctetString(Octets({static_cast<uint32_t>(t / 100)}));
    return NLX_STATUS_OK;
}
NLX_Status PressureLimits(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    int32_t low = 0, high = 0;
    camera.GetPressureLimits(low, high);
    value.SetOctetString(
        Octets({static_cast<uint32_t>(low / 100), static_cast<uint32_t>(high / 100)}));
    return NLX_STATUS_OK;
}
NLX_Status Pressure(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    int32_t p = 0;
    camera.GetInternalPressure(p);
    value.SetOctetString(Octets({static_cast<uint32_t>(p / 100)}));
    return NLX_STATUS_OK;
}
NLX_Status WasherFluidLimits(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    int32_t low = 0, high = 0;
    camera.GetWasherFluidThresholds(low, high);
    // Unlike temperature and pressure, these levels are sent without scaling, and
    // WasherFluidLimitsSet stores them without scaling too.
    value.SetOctetString(Octets({static_cast<uint32_t>(low), static_cast<uint32_t>(high)}));
    return NLX_STATUS_OK;
}
NLX_Status WasherFluid(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    value.SetOctetString(Octets({static_cast<uint32_t>(camera.GetWasherFluidLevel())}));
    return NLX_STATUS_OK;
}
NLX_Status AlarmLabels(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    // The string has its full length from the start, so each label lands at the position of its
    // alarm and the answer has the exact size AlarmLabelsSet demands.
    std::string bytes(NLX_Camera::kAlarmLabelCount, '\0');
    for (int32_t i = 0; i < NLX_Camera::kAlarmLabelCount; ++i) {
        uint8_t label = 0;
        camera.GetAlarmLabel(i, label);
        bytes[static_cast<size_t>(i)] = static_cast<char>(label);
    }
    value.SetOctetString(bytes);
    return NLX_STATUS_OK;
}
NLX_Status MenuActive(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    // Starts at -1, a value that counts as inactive below, as does 0. Any other state is answered
    // as 255, the protocol side's "on" here.
    int32_t state = -1;
    camera.GetOnScreenMenuState(state);
    value.SetInt32(state != 0 && state != -1 ? 255 : 0);
    return NLX_STATUS_OK;
}
NLX_Status MenuControl(NLX_Camera& camera, uint32_t, NLX_Variant& value) {
    // Indexed by the camera's menu command, this is the reverse of the switch in MenuControlSet:
    // command 0 reads as 6, 1 as 5, 2 as 3, 3 as 4 and 4 as 9. Values 2 and 1 share a command with
    // 3 and 4, so they read back as 3 and 4. Both places must change together.
    static constexpr int32_t kMenuObjectValues[] = {6, 5, 3, 4, 9};
    const int32_t command = camera.GetLastMenuCommand();
    value.SetInt32(command >= 0 && command <= 4 ? kMenuObjectValues[command] : 0);
    return NLX_STATUS_OK;
}
NLX_Status ZoneEntry(NLX_Camera&, uint32_t, NLX_Variant&) {
    // The device has no zones, as the zone maximum of 0 tells. An index into them can therefore
    // never be valid, and badValue gives the controller an answer where an object without a row
    // would give none.
    return BadValue();
}

// ---- setters

// The clock is not changed; the time received is logged.
NLX_Status GlobalTimeSet(SetContext& c) {
    // Unsigned, so that times past 2147483647 seconds are accepted as well.
    uint32_t seconds = 0;
    if (c.value.GetType() != NLX_VARIANT_INT32 && c.value.GetType() != NLX_VARIANT_UINT32)
        return BadValue();
    if (c.value.GetInteger(seconds) != NLX_STATUS_OK)
        return BadValue();
    // The multiplication is done in 64 bits, as a present-day time in milliseconds overflows 32
    // bits.
    NLX_TimestampFromUnixMilliseconds(int64_t{seconds} * 1000).LogUtcTimeSet();
    return NLX_STATUS_OK;
}

NLX_Status TrueNorthSet(SetContext& c) {
    int32_t v = 0;
    NLX_Status status = IntegerOf(c.value, v);
    if (status != NLX_STATUS_OK)
        return status;
    // Takes an offset of 0 to 35999 or the special value 65535; 36000 is refused. The camera is
    // not touched when the check fails.
    if ((v < 0 || v > 35999) && v != 65535)
        return BadValue();
    c.camera.SetTrueNorthOffset(v);
    return NLX_STATUS_OK;
}

NLX_Status WasherFluidLimitsSet(SetContext& c) {
    std::string bytes;
    NLX_Status status = BytesOf(c.value, 2, bytes);
    // The camera call happens only for a string of exactly two bytes, since Byte does no bounds
    // check of its own. The first byte is the low threshold, as in the reading.
    if (status == NLX_STATUS_OK)
        c.camera.SetWasherFluidThresholds(Byte(bytes, 0), Byte(bytes, 1));
    return status;
}

NLX_Status AlarmLabelsSet(SetContext& c) {
    std::string bytes;
    // A Set replaces the labels as a whole. The length check comes before the first label is
    // stored, so a string of the wrong size changes none of them.
    NLX_Status status = BytesOf(c.value, NLX_Camera::kAlarmLabelCount, bytes);
    if (status != NLX_STATUS_OK)
        return status;
    for (int32_t i = 0; i < NLX_Camera::kAlarmLabelCount; ++i)
        c.camera.SetAlarmLabel(i, Byte(bytes, static_cast<size_t>(i)));
    return NLX_STATUS_OK;
}

// Shared by the five timeout objects. A value in range is accepted without effect, and the answer
// carries 0, the value their getter reports, so the controller learns that its timeout was not
// taken over.
NLX_Status Timeout(SetContext& c) {
    int32_t v = 0;
    NLX_Status status = IntegerIn(c.value, 0, 65535, v);
    if (status == NLX_STATUS_OK)
        c.answer.SetInt32(0);
    return status;
}

NLX_Status GotoPresetSet(SetContext& c) {
    int32_t v = 0;
    // The range starts at 1 because preset numbers do on the protocol side; a 0 would reach the
    // camera as -1. The camera is told 'v' - 1, so 1 recalls its preset 0.
    NLX_Status status = IntegerIn(c.value, 1, 255, v);
    if (status == NLX_STATUS_OK)
        c.camera.GotoPreset(v - 1);
    return status;
}

NLX_Status StorePresetSet(SetContext& c) {
    int32_t v = 0;
    NLX_Status status = IntegerIn(c.value, 1, 255, v);
    if (status == NLX_STATUS_OK)
        c.camera.SavePreset(v - 1);
    return status;
}

// Decodes mode, signed value and two-byte speed into one axis command. For example 02 81 01 2C
// gives mode 2 and so command 3, value -127 scaled to -65535, and speed 300. The command is
// collected, not sent.
template <int32_t Axis>
NLX_Status PositionSet(SetContext& c) {
    std::string bytes;
    NLX_Status status = BytesOf(c.value, 4, bytes);
    if (status != NLX_STATUS_OK)
        return status;
    static constexpr int32_t kCommands[] = {1, 2, 3, 4};
    const uint8_t mode = Byte(bytes, 0);
    // Checked before the array is indexed. Four entries exist, so mode 4 and above would read past
    // the end.
    if (mode > 3)
        return BadValue();
    // The byte is a direction and size in one: the cast through int8_t turns 0x81 into -127, where
    // a plain widening would give 129.
    const int32_t signedValue = static_cast<int8_t>(Byte(bytes, 1));
    const int32_t value = NLX_MapRange(signedValue, -127, 127, -65535, 65535);
    const int32_t speed = Byte(bytes, 2) << 8 | Byte(bytes, 3);
    // The order is axis, command, speed, value, although value comes before speed in the received
    // bytes.
    c.axes.push_back({Axis, kCommands[mode], speed, value});
    return NLX_STATUS_OK;
}

NLX_Status CameraControlSet(SetContext& c) {
    std::string bytes;
    NLX_Status status = BytesOf(c.value, 2, bytes);
    // Without support for feature 18, or without the select bit 0x80 in the first byte, the Set
    // succeeds and changes nothing.
    if (status == NLX_STATUS_OK && c.camera.IsFeatureSupported(18) && (Byte(bytes, 0) & 0x80))
        c.camera.SetCameraPower((Byte(bytes, 1) & 0x80) ? 1 : 2);
    return status;
}

// For objects that accept a Set without effect: the length is checked, and the answer carries the
// received bytes because 'answer' is left alone. A later Get still reports what the row's getter
// says.
template <size_t Size>
NLX_Status BytesEcho(SetContext& c) {
    std::string bytes;
    return BytesOf(c.value, Size, bytes);
}

NLX_Status LensControlSet(SetContext& c) {
    std::string bytes;
    NLX_Status status = BytesOf(c.value, 2, bytes);
    if (status != NLX_STATUS_OK)
        return status;
    // The first byte selects the features, and the second byte's 0x80 is the state for whichever
    // are selected. C0 80 makes both iris and focus automatic; 40 00 turns off automatic focus and
    // leaves the iris alone.
    const int32_t on = (Byte(bytes, 1) & 0x80) ? 1 : 0;
    if (Byte(bytes, 0) & 0x80)
        c.camera.SetIrisAutoEnabled(on);
    if (Byte(bytes, 0) & 0x40)
        c.camera.SetFocusAutoEnabled(on);
    return NLX_STATUS_OK;
}

NLX_Status TemperatureLimitsSet(SetContext& c) {
    std::string bytes;
    NLX_Status status = BytesOf(c.value, 2, bytes);
    if (status == NLX_STATUS_OK)
        c.camera.SetTemperatureLimits(Byte(bytes, 0) * 100, Byte(bytes, 1) * 100);
    return status;
}

NLX_Status PressureLimitsSet(SetContext& c) {
    std::string bytes;
    NLX_Status status = BytesOf(c.value, 2, bytes);
    if (status == NLX_STATUS_OK)
        c.camera.SetPressureLimits(Byte(bytes, 0) * 100, Byte(bytes, 1) * 100);
    return status;
}

// Checks the number against 0 to High and otherwise ignores it; the answer repeats the received
// value. 'v' is needed only to receive the result.
template <int32_t High>
NLX_Status IntegerEcho(SetContext& c) {
    int32_t v = 0;
    return IntegerIn(c.value, 0, High, v);
}

NLX_Status MenuActiveSet(SetContext& c) {
    int32_t v = 0;
    NLX_Status status = IntegerIn(c.value, 0, 255, v);
    if (status == NLX_STATUS_OK)
        c.camera.SetOnScreenMenuState(v != 0 ? 1 : 0);
    return status;
}

NLX_Status MenuControlSet(SetContext& c) {
    int32_t v = 0;
    NLX_Status status = IntegerOf(c.value, v);
    if (status != NLX_STATUS_OK)
        return status;
    // Several protocol values lead to one camera command, so the cases are grouped by effect.
    // Values 7 and 8 are known but have no camera command: they are logged and still succeed, so
    // the controller gets a normal answer. Other values get badValue.
    switch (v) {
        case 2:
        case 3:
            c.camera.SendOnScreenMenuCommand(2);
            return NLX_STATUS_OK;
        case 5:
            c.camera.SendOnScreenMenuCommand(1);
            return NLX_STATUS_OK;
        case 6:
            c.camera.SendOnScreenMenuCommand(0);
            return NLX_STATUS_OK;
        case 9:
            c.camera.SendOnScreenMenuCommand(4);
            return NLX_STATUS_OK;
        case 1:
        case 4:
            c.camera.SendOnScreenMenuCommand(3);
            return NLX_STATUS_OK;
        case 7:
            NLX_LOG(NLX_LOG_INFO, L"NTICP - Menu increment not supported");
            return NLX_STATUS_OK;
        case 8:
            NLX_LOG(NLX_LOG_INFO, L"NTICP - Menu decrement not supported");
            return NLX_STATUS_OK;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"NTCIP - Unsupported menu command %d", v);
            return BadValue();
    }
}

NLX_Status ZoneSet(SetContext&) {
    // Present so that a Set of a zone column is refused as a bad value; a null setter in the table
    // would refuse it as read-only.
    return BadValue();
}

// ---- labels: a label index names an overlay object (and, in chart mode,
// the ID line or preset it shows)

struct Label {
    // What LabelOf works out for one index, gathered so that getters and setters need no knowledge
    // of chart mode. The pointer Style returns points into this object, so the label must outlive
    // the camera call that takes it.
    NLX_NtcipLabelReference ref;
    bool chart = false;
    NLX_OverlayTextStyle style;
    // Outside chart mode objects are created without a style.
    const NLX_OverlayTextStyle* Style() const { return chart ? &style : nullptr; }
};

bool ChartMode(const NLX_Camera& camera) {
    // A camera without properties counts as not being in chart mode. The mode is read for each
    // binding, so a changed setting applies from the next one on.
    NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    if (!properties)
        return false;
    NLX_ConfigurationHold hold(properties);
    return properties->GetChartNtcip();
}

NLX_Status LabelOf(NLX_Camera& camera, uint32_t index, Label& label) {
    // Index 0 fails here, and so does a negative one: the answer loops cast it to unsigned, which
    // makes it huge. The check also keeps the cast to int32_t below within range. Every label
    // getter and setter comes through here first.
    if (index < 1 || index > static_cast<uint32_t>(NLX_Camera::GetLabelCapacity()))
        return BadValue();
    // The mode must be known first, since it decides both the mapping and whether a style is
    // prepared.
    label.chart = ChartMode(camera);
    NLX_MessageNtcip::MapLabelIndex(label.chart, static_cast<int32_t>(index), label.ref);
    if (label.chart)
        NLX_MessageNtcip::PrepareLabelOverlay(label.ref, label.style);
    return NLX_STATUS_OK;
}

NLX_Status LabelIndex(NLX_Camera& camera, uint32_t index, NLX_Variant& value) {
    Label label;
    NLX_Status status = LabelOf(camera, index, label);
    if (status == NLX_STATUS_OK)
        value.SetUInt32(index - 1);
    return status;
}

NLX_Status LabelText(NLX_Camera& camera, uint32_t index, NLX_Variant& value) {
    Label label;
    NLX_Status status = LabelOf(camera, index, label);
    if (status != NLX_STATUS_OK)
        return status;
    std::wstring text;
    // A preset name and an ID line are read from where the camera stores them, not from the
    // overlay object, which LabelTextSet gives a placeholder such as %PRESET%. Reading the object
    // would not follow LabelTextSet's way of storing them.
    switch (label.ref.kind) {
        case NLX_NTCIP_LABEL_PRESET_NAME:
            text = camera.GetPresetName(static_cast<uint32_t>(label.ref.item));
            break;
        case NLX_NTCIP_LABEL_ID_LINE:
            camera.GetIdLineText(label.ref.item, text);
            break;
        default:
            camera.GetOverlayText(label.ref.object, text);
            break;
    }
    value.SetOctetString(Latin1(text));
    return NLX_STATUS_OK;
}

NLX_Status LabelConstant(NLX_Camera& camera, uint32_t index, NLX_Variant& value) {
    Label label;
    NLX_Status status = LabelOf(camera, index, label);
    if (status == NLX_STATUS_OK)
        value.SetInt32(1);
    return status;
}

// Common start of the height, row and column getters and of EditLabelArea. 'area' is filled only
// when the index was valid, so callers test the status before reading it.
NLX_Status LabelArea(NLX_Camera& camera, uint32_t index, Label& label, NLX_OverlayArea& area) {
    NLX_Status status = LabelOf(camera, index, label);
    if (status == NLX_STATUS_OK)
        camera.GetOverlayArea(label.ref.object, NLX_FontSize{}, area);
    return status;
}

NLX_Status LabelHeight(NLX_Camera& camera, uint32_t index, NLX_Variant& value) {
    Label label;
    NLX_OverlayArea area;
    NLX_Status status = LabelArea(camera, index, label, area);
    if (status == NLX_STATUS_OK)
        value.SetInt32(area.y2 - area.y1);
    return status;
}

NLX_Status LabelRow(NLX_Camera& camera, uint32_t index, NLX_Variant& value) {
    Label label;
    NLX_OverlayArea area;
    NLX_Status status = LabelArea(camera, index, label, area);
    if (status == NLX_STATUS_OK)
        value.SetInt32(area.y1);
    return status;
}

NLX_Status LabelColumn(NLX_Camera& camera, uint32_t index, NLX_Variant& value) {
    Label label;
    NLX_OverlayArea area;
    NLX_Status status = LabelArea(camera, index, label, area);
    if (status == NLX_STATUS_OK)
        value.SetInt32(area.x1);
    return status;
}

NLX_Status LabelColor(NLX_Camera& camera, uint32_t index, NLX_Variant& value) {
    Label label;
    NLX_Status status = LabelOf(camera, index, label);
    if (status != NLX_STATUS_OK)
        return status;
    NLX_Color color;
    camera.GetOverlayObjectColor(label.ref.object, color);
    const int standard = color.GetStandardIndex();
    // A colour without a standard index yields 0, which is outside the 1 to 17 that LabelColorSet
    // accepts, so 7 is answered in its place.
    value.SetInt32(standard != 0 ? standard : 7);
    return NLX_STATUS_OK;
}

// Whether the label is shown; a preset name only while its preset is the
// current one.
bool LabelShown(NLX_Camera& camera, const Label& label, bool& hasText) {
    // The preset names share one overlay object, so asking that object about visibility would
    // answer for whichever preset is current. The item is compared first, and the label of any
    // other preset reports neither text nor visibility.
    if (label.ref.kind == NLX_NTCIP_LABEL_PRESET_NAME &&
        camera.GetCurrentPresetIndex() != label.ref.item) {
        hasText = false;
        return false;
    }
    bool visible = false;
    camera.GetOverlayVisible(label.ref.object, visible);
    hasText = false;
    camera.HasOverlayText(label.ref.object, hasText);
    return visible;
}

NLX_Status LabelStatus(NLX_Camera& camera, uint32_t index, NLX_Variant& value) {
    Label label;
    NLX_Status status = LabelOf(camera, index, label);
    if (status != NLX_STATUS_OK)
        return status;
    bool hasText = false;
    const bool shown = LabelShown(camera, label, hasText);
    // Bit 0x80 tells that the label has text and 0x40 that it is shown: C0 is a visible label with
    // text, 80 a hidden one with text.
    value.SetOctetString(Octets({(hasText ? 0x80u : 0u) | (shown ? 0x40u : 0u)}));
    return NLX_STATUS_OK;
}

NLX_Status LabelActive(NLX_Camera& camera, uint32_t index, NLX_Variant& value) {
    Label label;
    NLX_Status status = LabelOf(camera, index, label);
    if (status != NLX_STATUS_OK)
        return status;
    bool hasText = false;
    // Here visibility is bit 0x80, while LabelStatus reports it in 0x40; the two setters test the
    // same two different bits.
    value.SetOctetString(Octets({LabelShown(camera, label, hasText) ? 0x80u : 0u}));
    return NLX_STATUS_OK;
}

NLX_Status LabelFontNumber(NLX_Camera& camera, uint32_t index, NLX_Variant& value) {
    Label label;
    NLX_Status status = LabelOf(camera, index, label);
    if (status == NLX_STATUS_OK)
        value.SetOctetString(Octets({0x01}));
    return status;
}

// For label objects that are not table columns and so exist once. An index other than 0 names no
// instance of them.
NLX_Status IndexZero(uint32_t index) {
    return index == 0 ? NLX_STATUS_OK : BadValue();
}

NLX_Status LocationLabel(NLX_Camera&, uint32_t index, NLX_Variant& value) {
    NLX_Status status = IndexZero(index);
    if (status == NLX_STATUS_OK)
        value.SetInt32(0);
    return status;
}

NLX_Status LabelTextSet(SetContext& c) {
    Label label;
    NLX_Status status = LabelOf(c.camera, c.index, label);
    std::string bytes;
    // A label's text may have any length, so the type is checked here and BytesOf, which demands
    // an exact size, is not used.
    if (status == NLX_STATUS_OK && (c.value.GetType() != NLX_VARIANT_OCTET_STRING ||
                                    c.value.GetOctetString(bytes) != NLX_STATUS_OK))
        status = BadValue();
    if (status != NLX_STATUS_OK)
        return status;
    std::wstring text;
    // Building the view from c_str() ends the text at the first zero byte, so a string padded with
    // zeros gives only its leading part: "Hi" followed by three zeros becomes "Hi".
    NLX_Latin1ToWide(std::string_view(bytes.c_str()), text);
    switch (label.ref.kind) {
        case NLX_NTCIP_LABEL_ID_LINE:
            // The text goes into the ID line, and the overlay object gets a placeholder for that
            // line, "%IDLINE1%" for item 0. Writing the text into the object itself would part it
            // from the stored line that LabelText reads.
            c.camera.SetIdLineText(label.ref.item, text);
            return c.camera.SetOverlayText(label.ref.object, label.Style(),
                                           NLX_Format(L"%%IDLINE%d%%", label.ref.item + 1), true);
        case NLX_NTCIP_LABEL_PRESET_NAME:
            // The name is stored for its own preset, while the shared overlay object gets the
            // placeholder %PRESET%. Written as plain text, the object would show this name
            // whichever preset is current.
            c.camera.SetPresetName(static_cast<uint32_t>(label.ref.item), text);
            return c.camera.SetOverlayText(label.ref.object, label.Style(), L"%PRESET%", true);
        default:
            return c.camera.SetOverlayText(label.ref.object, nullptr, text, true);
    }
}

NLX_Status LabelFontTypeSet(SetContext& c) {
    Label label;
    int32_t v = 0;
    NLX_Status status = LabelOf(c.camera, c.index, label);
    if (status == NLX_STATUS_OK)
        status = IntegerIn(c.value, 0, 255, v);
    if (status == NLX_STATUS_OK)
        c.answer.SetInt32(1);
    return status;
}

// Moves or sizes the label's area: 'edit' changes it in reference units and
// the answer carries what 'shown' reads after the camera clamped it.
template <typename Edit, typename Shown>
NLX_Status EditLabelArea(SetContext& c, Edit edit, Shown shown) {
    // The order matters: the current area is read first because the edit changes a part of it,
    // then the value is checked, and only then is the camera called. A bad value therefore leaves
    // the overlay as it was.
    Label label;
    NLX_OverlayArea area;
    int32_t v = 0;
    NLX_Status status = LabelArea(c.camera, c.index, label, area);
    if (status == NLX_STATUS_OK)
        status = IntegerIn(c.value, 0, 255, v);
    if (status != NLX_STATUS_OK)
        return status;
    edit(area, v);
    // The area is passed on and read again afterwards, so the answer tells what took effect and
    // not what was asked for.
    status = c.camera.SetOverlayArea(label.ref.object, label.Style(), NLX_FontSize{}, area, true);
    if (status != NLX_STATUS_OK)
        return status;
    c.answer.SetInt32(shown(area));
    return NLX_STATUS_OK;
}

NLX_Status LabelHeightSet(SetContext& c) {
    return EditLabelArea(
        c, [](NLX_OverlayArea& a, int32_t v) { a.y2 = a.y1 + v; },
        [](const NLX_OverlayArea& a) { return a.y2 - a.y1; });
}

NLX_Status LabelRowSet(SetContext& c) {
    return EditLabelArea(
        c,
        [](NLX_OverlayArea& a, int32_t v) {
            // The bottom is moved before the top is overwritten, as the distance is taken from the
            // old top. With y1 10, y2 30 and 'v' 50, y2 becomes 70 and y1 50, so the height stays
            // 20. Swapped, the distance would be 0 and the height would change.
            a.y2 += v - a.y1;
            a.y1 = v;
        },
        [](const NLX_OverlayArea& a) { return a.y1; });
}

NLX_Status LabelColumnSet(SetContext& c) {
    return EditLabelArea(
        c,
        [](NLX_OverlayArea& a, int32_t v) {
            // The same rule as for the row: the right edge must move while x1 still holds its old
            // value, or the width would not be kept.
            a.x2 += v - a.x1;
            a.x1 = v;
        },
        [](const NLX_OverlayArea& a) { return a.x1; });
}

NLX_Status LabelColorSet(SetContext& c) {
    Label label;
    int32_t v = 0;
    NLX_Status status = LabelOf(c.camera, c.index, label);
    if (status == NLX_STATUS_OK)
        status = IntegerIn(c.value, 1, 17, v);
    if (status != NLX_STATUS_OK)
        return status;
    return c.camera.SetOverlayColor(label.ref.object, label.Style(),
                                    NLX_Color::FromStandardIndex(v), true);
}

// In chart mode the status bits change nothing.
NLX_Status LabelStatusSet(SetContext& c) {
    Label label;
    std::string bytes;
    NLX_Status status = LabelOf(c.camera, c.index, label);
    if (status == NLX_STATUS_OK)
        status = BytesOf(c.value, 1, bytes);
    // The chart test stands after the checks, so a bad index or a wrong length is still refused in
    // chart mode, while a correct request succeeds and is echoed.
    if (status != NLX_STATUS_OK || label.chart)
        return status;
    return c.camera.SetOverlayVisible(label.ref.object, label.Style(), Byte(bytes, 0) & 0x40, true);
}

NLX_Status LabelActiveSet(SetContext& c) {
    Label label;
    std::string bytes;
    NLX_Status status = LabelOf(c.camera, c.index, label);
    if (status == NLX_STATUS_OK)
        status = BytesOf(c.value, 1, bytes);
    if (status != NLX_STATUS_OK)
        return status;
    // Works in chart mode too, unlike LabelStatusSet, so this is the object by which a chart
    // controller shows or hides a label.
    return c.camera.SetOverlayVisible(label.ref.object, label.Style(), Byte(bytes, 0) & 0x80, true);
}

NLX_Status LabelFontNumberSet(SetContext& c) {
    Label label;
    NLX_Status status = LabelOf(c.camera, c.index, label);
    if (status == NLX_STATUS_OK)
        c.answer.SetOctetString(Octets({0x01}));
    return status;
}

NLX_Status LocationLabelSet(SetContext& c) {
    int32_t v = 0;
    NLX_Status status = IndexZero(c.index);
    // The index is checked before the value. A number from 0 to 255 is accepted and echoed, while
    // the getter keeps answering 0.
    return status == NLX_STATUS_OK ? IntegerIn(c.value, 0, 255, v) : status;
}

NLX_Status EnableTextDisplaySet(SetContext& c) {
    std::string bytes;
    NLX_Status status = IndexZero(c.index);
    // Accepts one byte for index 0 and echoes it without changing the camera.
    return status == NLX_STATUS_OK ? BytesOf(c.value, 1, bytes) : status;
}

// Marks an object a Set does not know, as one without a row (301); never run.
NLX_Status NotSettable(SetContext&) {
    return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
}

// The objects the device side serves; those without a row are unknown (301),
// and so is a Set of an object marked NotSettable. An object without a
// setter is read-only (394).
// clang-format off
const ObjectRow kObjects[] = {
    {NLX_MIB_GLOBAL_TIME, &GlobalTime, &GlobalTimeSet},
    {NLX_MIB_GLOBAL_SET_ID_PARAMETER, &SetIdChecksum, nullptr},
    {NLX_MIB_GLOBAL_MAX_MODULES, &MaxModules, nullptr},
    {NLX_MIB_MODULE_NUMBER, &ModuleNumber, nullptr},
    {NLX_MIB_MODULE_DEVICE_NODE, &ModuleNode, nullptr},
    {NLX_MIB_MODULE_MAKE, &ModuleMake, nullptr},
    {NLX_MIB_MODULE_MODEL, &ModuleModel, nullptr},
    {NLX_MIB_MODULE_VERSION, &ModuleVersion, nullptr},
    {NLX_MIB_MODULE_TYPE, &ModuleType, nullptr},
    {NLX_MIB_RANGE_MAXIMUM_PRESET, &PresetCount, nullptr},
    {NLX_MIB_RANGE_PAN_LEFT_LIMIT, &PanLeft, nullptr},
    {NLX_MIB_RANGE_PAN_RIGHT_LIMIT, &PanRight, nullptr},
    {NLX_MIB_RANGE_PAN_HOME_POSITION, &HomePosition, nullptr},
    {NLX_MIB_RANGE_TRUE_NORTH_OFFSET, &TrueNorth, &TrueNorthSet},
    {NLX_MIB_RANGE_TILT_UP_LIMIT, &TiltUp, nullptr},
    {NLX_MIB_RANGE_TILT_DOWN_LIMIT, &TiltDown, nullptr},
    {NLX_MIB_RANGE_ZOOM_LIMIT, &ZoomLimit, nullptr},
    {NLX_MIB_RANGE_FOCUS_LIMIT, &Constant<0>, nullptr},
    {NLX_MIB_RANGE_IRIS_LIMIT, &IrisLimit, nullptr},
    {NLX_MIB_RANGE_MINIMUM_PAN_STEP_ANGLE, &Constant<5>, nullptr},
    {NLX_MIB_RANGE_MINIMUM_TILT_STEP_ANGLE, &Constant<5>, nullptr},
    {NLX_MIB_TIMEOUT_PAN, &Constant<0>, &Timeout},
    {NLX_MIB_TIMEOUT_TILT, &Constant<0>, &Timeout},
    {NLX_MIB_TIMEOUT_ZOOM, &Constant<0>, &Timeout},
    {NLX_MIB_TIMEOUT_FOCUS, &Constant<0>, &Timeout},
    {NLX_MIB_TIMEOUT_IRIS, &Constant<0>, &Timeout},
    {NLX_MIB_PRESET_GOTO_POSITION, &LastGotoPreset, &GotoPresetSet},
    {NLX_MIB_PRESET_STORE_POSITION, &LastStoredPreset, &StorePresetSet},
    {NLX_MIB_PRESET_QUERY_POSITION, &CurrentPreset, &NotSettable},
    {NLX_MIB_POSITION_PAN, &PositionGet<0>, &PositionSet<0>},
    {NLX_MIB_POSITION_TILT, &PositionGet<1>, &PositionSet<1>},
    {NLX_MIB_POSITION_ZOOM_LENS, &PositionGet<2>, &PositionSet<2>},
    {NLX_MIB_POSITION_FOCUS_LENS, &PositionGet<3>, &PositionSet<3>},
    {NLX_MIB_POSITION_IRIS_LENS, &PositionGet<4>, &PositionSet<4>},
    {NLX_MIB_POSITION_QUERY_PAN, &PanPosition, &NotSettable},
    {NLX_MIB_POSITION_QUERY_TILT, &TiltPosition, &NotSettable},
    {NLX_MIB_POSITION_QUERY_ZOOM, &ZoomPosition, &NotSettable},
    {NLX_MIB_POSITION_QUERY_FOCUS, &Constant<0>, &NotSettable},
    {NLX_MIB_POSITION_QUERY_IRIS, &IrisPosition, &NotSettable},
    {NLX_MIB_SYSTEM_CAMERA_FEATURE_CONTROL, &CameraControl, &CameraControlSet},
    {NLX_MIB_SYSTEM_CAMERA_FEATURE_STATUS, &CameraStatus, nullptr},
    {NLX_MIB_SYSTEM_CAMERA_EQUIPPED, &CameraEquipped, &BytesEcho<1>},
    {NLX_MIB_SYSTEM_LENS_FEATURE_CONTROL, &LensControl, &LensControlSet},
    {NLX_MIB_SYSTEM_LENS_FEATURE_STATUS, &LensStatus, nullptr},
    {NLX_MIB_SYSTEM_LENS_EQUIPPED, &LensEquipped, &BytesEcho<1>},
    {NLX_MIB_ALARM_STATUS, &ConstantBytes<0>, nullptr},
    {NLX_MIB_ALARM_LATCH_STATUS, &ConstantBytes<0>, nullptr},
    {NLX_MIB_ALARM_LATCH_CLEAR, &ConstantBytes<0>, &BytesEcho<1>},
    {NLX_MIB_ALARM_TEMPARATURE_HIGH_LOW_THRESHOLD, &TemperatureLimits, &TemperatureLimitsSet},
    {NLX_MIB_ALARM_TEMPARATURE_CURRENT_VALUE, &Temperature, nullptr},
    {NLX_MIB_ALARM_PRESURE_HIGH_LOW_THRESHOLD, &PressureLimits, &PressureLimitsSet},
    {NLX_MIB_ALARM_PRESURE_CURRENT_VALUE, &Pressure, nullptr},
    {NLX_MIB_ALARM_WASHER_FLUID_HIGH_LOW_THRESHOLD, &WasherFluidLimits, &WasherFluidLimitsSet},
    {NLX_MIB_ALARM_WASHER_FLUID_CURRENT_VALUE, &WasherFluid, nullptr},
    {NLX_MIB_ALARM_LABEL_INDEX, &AlarmLabels, &AlarmLabelsSet},
    {NLX_MIB_INPUT_STATUS, &ConstantBytes<0>, nullptr},
    {NLX_MIB_INPUT_LATCH_STATUS, &ConstantBytes<0>, nullptr},
    {NLX_MIB_INPUT_LATCH_CLEAR, &ConstantBytes<0>, &BytesEcho<1>},
    {NLX_MIB_INPUT_LABEL_INDEX, &ConstantBytes<0, 0, 0, 0, 0, 0, 0, 0>, &BytesEcho<8>},
    {NLX_MIB_OUTPUT_STATUS, &ConstantBytes<0>, nullptr},
    {NLX_MIB_OUTPUT_CONTROL, &ConstantBytes<0, 0>, &BytesEcho<2>},
    {NLX_MIB_OUTPUT_LABEL_INDEX, &ConstantBytes<0, 0, 0, 0, 0, 0, 0, 0>, &BytesEcho<8>},
    {NLX_MIB_ZONE_MAXIMUM, &Constant<0>, &IntegerEcho<255>},
    {NLX_MIB_ZONE_INDEX, &ZoneEntry, nullptr},
    {NLX_MIB_ZONE_LABEL, &ZoneEntry, &ZoneSet},
    {NLX_MIB_ZONE_PAN_LEFT_LIMIT, &ZoneEntry, &ZoneSet},
    {NLX_MIB_ZONE_PAN_RIGHT_LIMIT, &ZoneEntry, &ZoneSet},
    {NLX_MIB_ZONE_TILT_UP_LIMIT, &ZoneEntry, &ZoneSet},
    {NLX_MIB_ZONE_TILT_DOWN_LIMIT, &ZoneEntry, &ZoneSet},
    {NLX_MIB_ZONE_VIDEO_CONTROL, &ZoneEntry, &ZoneSet},
    {NLX_MIB_ZONE_CAMERA_EQUIPPED, &ConstantBytes<0>, nullptr},
    {NLX_MIB_LABEL_MAXIMUM, &Constant<255>, &IntegerEcho<255>},
    {NLX_MIB_LABEL_INDEX, &LabelIndex, nullptr},
    {NLX_MIB_LABEL_TEXT, &LabelText, &LabelTextSet},
    {NLX_MIB_LABEL_FONT_TYPE, &LabelConstant, &LabelFontTypeSet},
    {NLX_MIB_LABEL_HEIGHT, &LabelHeight, &LabelHeightSet},
    {NLX_MIB_LABEL_COLOR, &LabelColor, &LabelColorSet},
    {NLX_MIB_LABEL_START_ROW, &LabelRow, &LabelRowSet},
    {NLX_MIB_LABEL_START_COLUMN, &LabelColumn, &LabelColumnSet},
    {NLX_MIB_LABEL_STATUS, &LabelStatus, &LabelStatusSet},
    {NLX_MIB_LABEL_ACTIVE, &LabelActive, &LabelActiveSet},
    {NLX_MIB_LABEL_FONT_NUMBER, &LabelFontNumber, &LabelFontNumberSet},
    {NLX_MIB_LABEL_LOCATION_LABEL, &LocationLabel, &LocationLabelSet},
    {NLX_MIB_LABEL_ENABLE_TEXT_DISPLAY, &ConstantBytes<0>, &EnableTextDisplaySet},
    {NLX_MIB_MENU_ACTIVE, &MenuActive, &MenuActiveSet},
    {NLX_MIB_MENU_CONTROL, &MenuControl, &MenuControlSet},
};
// clang-format on

const ObjectRow* FindObject(int32_t id) {
    // A linear search in which the first match wins, so the rows need no order but an id must not
    // appear twice. Null means the object is not served; both answer loops turn that into a bad
    // message.
    for (const ObjectRow& row : kObjects)
        if (row.id == id)
            return &row;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- requests

NLX_Status NLX_MessageNtcip::MapLabelIndex(bool chart, int32_t label,
                                           NLX_NtcipLabelReference& out) {
    // Starting from the defaults gives the plain cases, which set just 'object', the kind TEXT and
    // item 0. In chart mode label 2 gives object 1 and item 1, label 3 object 2 and item 0, label
    // 66 object 2 and item 63, and label 67 object 3. The capacity check is left to LabelOf.
    out = NLX_NtcipLabelReference{};
    if (chart && (label == 1 || label == 2))
        out = {label - 1, label - 1, NLX_NTCIP_LABEL_ID_LINE};
    else if (chart && label >= 3 && label <= 66)
        out = {2, label - 3, NLX_NTCIP_LABEL_PRESET_NAME};
    else if (chart)
        out.object = label - 64;
    else
        out.object = label - 1;
    return NLX_STATUS_OK;
}

// A chart label is drawn over the picture without a box of its own.
void NLX_MessageNtcip::PrepareLabelOverlay(const NLX_NtcipLabelReference&,
                                           NLX_OverlayTextStyle& style) {
    style.background = NLX_Color::FromStandardIndex(17);
    style.border = NLX_Color::FromStandardIndex(17);
}

NLX_Status NLX_MessageNtcip::ProcessRequest() {
    NLX_Status status = HandleRequest();
    // Called whether or not the request could be answered, so the parent also hears of a request
    // that failed.
    NotifyParent();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessageNtcip::HandleRequest() {
    // Naming the class switches off virtual dispatch, so an override in a derived class is not
    // entered. Over HDLC the frame has already been unwrapped when this runs, and the plain
    // message parser is what is needed.
    NLX_Status status = NLX_MessageNtcip::ParseRawReadBufferForAResponse();
    // Logged before the status is examined, so a message that could not be parsed appears in the
    // traffic log too.
    LogTraffic(NLX_LOG_MSG_PARSED_DEVICE);
    // Parsing itself may find an SNMP error. It is answered at once and no object is read or
    // changed. Other failures return without an answer.
    if (IsSnmpError(status))
        return SendErrorResponse(status);
    if (status != NLX_STATUS_OK)
        return status;
    const int32_t id = GetMessageId();
    // The IP and HDLC identifiers of one operation share a branch; 0x6002, the received Get over
    // HDLC, is written as an offset because the enum has no name for it.
    if (id == NLX_MESSID_NTCIP_GET_RECEIVED || id == NLX_MESSID_NTCIP_HDLC_RECEIVED + 1)
        status = AnswerGetRequest();
    else if (id == NLX_MESSID_NTCIP_SET_REQUEST || id == NLX_MESSID_NTCIP_HDLC_SET_REQUEST)
        status = AnswerSetRequest();
    else {
        // Reached by an identifier that is neither Get nor Set, for instance 0x3003 for GetNext.
        // Nothing is answered.
        TraceText() << L"<MessageID=" << id << L">";
        ClearRequestArgs();
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    if (IsSnmpError(status))
        return SendErrorResponse(status);
    return status;
}

namespace {

// An answer of the request's own class, from that class's pool, for a
// request received as 'received' .. 'received' + 4; 202 for another.
template <class T>
NLX_Status MakeAnswer(const NLX_MessageNtcip& request, int32_t received, int32_t answerId,
                      T*& answer) {
    // Cleared first so that a refused identifier leaves null, which the HDLC caller tests before
    // it touches the reply.
    answer = nullptr;
    const int32_t id = request.GetMessageId();
    // The width of the accepted range is taken from the IP identifiers, 0x3005 - 0x3001 = 4, and
    // holds for HDLC too because its identifiers run in parallel from 0x6001 to 0x6005.
    if (id < received || id > received + NLX_MESSID_NTCIP_SET_REQUEST - NLX_MESSID_NTCIP_RECEIVED)
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    const NLX_Status status = T::Pool().Acquire(answer);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The caller now holds the answer and must either pass it to AttachAnswer or release it, or
    // the pooled object is lost.
    answer->Initialize(request.GetDevice(), answerId);
    answer->InheritFromRequest(request);
    return NLX_STATUS_OK;
}

}  // namespace

NLX_Status NLX_MessageNtcip::CreateAnswer(NLX_MessageNtcip*& answer) {
    return MakeAnswer(*this, NLX_MESSID_NTCIP_RECEIVED, NLX_MESSID_NTCIP_GET_RESPONSE, answer);
}

NLX_Status NLX_MessageNtcipHdlc::CreateAnswer(NLX_MessageNtcip*& answer) {
    // A pointer of the exact class is needed, both to choose the HDLC pool through the template
    // argument and to call InheritAddressingFormat. It becomes a base pointer only at the end.
    NLX_MessageNtcipHdlc* reply = nullptr;
    const NLX_Status status = MakeAnswer(*this, NLX_MESSID_NTCIP_HDLC_RECEIVED,
                                         NLX_MESSID_NTCIP_HDLC_GET_RESPONSE, reply);
    if (reply)
        reply->InheritAddressingFormat(*this);
    answer = reply;
    return status;
}

NLX_Status NLX_MessageNtcip::AttachAnswer(NLX_MessageNtcip* answer) {
    // The bytes are built before the answer becomes a child, so an answer that cannot be encoded
    // is never attached. This method takes over the caller's hold in both outcomes: callers must
    // not release the answer after calling it, even on failure.
    NLX_Status status = answer->GenerateRawSendBuffer();
    if (status == NLX_STATUS_OK) {
        answer->LogTraffic(NLX_LOG_RSP_PARSED_DEVICE);
        status = AddChild(answer);
    }
    if (status != NLX_STATUS_OK) {
        answer->Release();
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageNtcip::AnswerGetRequest() {
    NLX_Camera* camera = CameraOf(*this);
    if (!camera)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // The parsed bindings are in the response values, in pairs of object id and index for a Get.
    // An empty list is refused before an answer is taken from the pool.
    const size_t count = GetResponseValueCount();
    if (count == 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_MessageNtcip* answer = nullptr;
    NLX_Status status = CreateAnswer(answer);
    if (status != NLX_STATUS_OK)
        return status;
    // Turns each pair into a triple of id, index and value in the answer, in the order received.
    // The first failure ends the loop and drops the whole answer, so a Get is never answered in
    // part.
    for (size_t i = 0; i + 2 <= count && status == NLX_STATUS_OK; i += 2) {
        int32_t id = 0;
        int32_t index = 0;
        status = GetResponseInt(i, id);
        if (status == NLX_STATUS_OK)
            status = GetResponseInt(i + 1, index);
        if (status != NLX_STATUS_OK)
            break;
        const ObjectRow* row = FindObject(id);
        // An id of 0, given to a name no object matches, is meant to end here as well. The
        // bad-message status is not an SNMP error, so the request goes unanswered.
        if (!row || !row->get) {
            NLX_LOG(NLX_LOG_ERROR, L"Unknown NTCIP GetID %d (%X)", id, static_cast<uint32_t>(id));
            status = NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
            break;
        }
        // Made anew for each binding, so no value can carry over from the one before.
        NLX_Variant value;
        status = row->get(*camera, static_cast<uint32_t>(index), value);
        if (status == NLX_STATUS_OK)
            status = answer->AppendRequestArgUInt(static_cast<uint32_t>(id));
        if (status == NLX_STATUS_OK)
            status = answer->AppendRequestArgUInt(static_cast<uint32_t>(index));
        if (status == NLX_STATUS_OK)
            status = answer->AppendRequestArg(value);
    }
    if (status != NLX_STATUS_OK) {
        answer->Release();
        return status;
    }
    return AttachAnswer(answer);
}

NLX_Status NLX_MessageNtcip::AnswerSetRequest() {
    NLX_Camera* camera = CameraOf(*this);
    if (!camera)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const size_t count = GetResponseValueCount();
    if (count == 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // A Set arrives as triples of id, index and value. A count that is no multiple of three would
    // shift ids into the place of values, so it is refused before anything is applied.
    if (count % 3 != 0)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    NLX_LOG(NLX_LOG_SYSTEM, L"NTCIP - SetRequest from %S", GetAddress().GetText());
    NLX_MessageNtcip* answer = nullptr;
    NLX_Status status = CreateAnswer(answer);
    if (status != NLX_STATUS_OK)
        return status;
    // Collects the position commands of the whole request, so that pan and tilt sent together can
    // start together.
    std::vector<NLX_Camera::AxisCommand> axes;
    int32_t number = 0;
    for (size_t i = 0; i + 3 <= count && status == NLX_STATUS_OK; i += 3) {
        // Counts bindings from 1, as the SNMP error index does, and is raised before the binding
        // is read so that it names the current one.
        ++number;
        int32_t id = 0;
        int32_t index = 0;
        NLX_Variant value;
        status = GetResponseInt(i, id);
        if (status == NLX_STATUS_OK)
            status = GetResponseInt(i + 1, index);
        if (status == NLX_STATUS_OK)
            status = GetResponseValue(i + 2, value);
        if (status != NLX_STATUS_OK)
            break;
        const ObjectRow* row = FindObject(id);
        // The marker is compared as a pointer and treated like a missing row, so such a Set goes
        // unanswered. The test must stand before the call, and apart from the null setter below,
        // which is answered as read-only.
        if (!row || row->set == &NotSettable) {
            NLX_LOG(NLX_LOG_ERROR, L"Unknown NTCIP SetID %d (%X)", id, static_cast<uint32_t>(id));
            status = NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
            break;
        }
        // A copy, so that a setter can change what the answer reports without altering the
        // received value it is reading.
        NLX_Variant carried = value;
        if (!row->set) {
            status = ReadOnly();
            break;
        }
        // Setters other than the position ones act on the camera here, in the order of the
        // bindings.
        SetContext context{*camera, static_cast<uint32_t>(index), value, carried, axes};
        status = row->set(context);
        if (status == NLX_STATUS_SNMP_ERROR_STATUS_BAD_VALUE) {
            // Records which binding was refused, and SendErrorResponse reads it back. If the third
            // binding is bad, the error index is 3 and the error answer repeats bindings 1 to 3.
            SetError(NLX_SNMP_BAD_VALUE, number);
            break;
        }
        if (status == NLX_STATUS_OK)
            status = answer->AppendRequestArgUInt(static_cast<uint32_t>(id));
        if (status == NLX_STATUS_OK)
            status = answer->AppendRequestArgUInt(static_cast<uint32_t>(index));
        if (status == NLX_STATUS_OK)
            status = answer->AppendRequestArg(carried);
    }
    // Runs only when every binding was accepted, so a refused one anywhere in the request means
    // that no axis moves. The list is empty for a Set without positions, and the call is then left
    // out.
    if (status == NLX_STATUS_OK && !axes.empty())
        status = camera->SetAxisCommands(axes.data(), axes.size());
    if (status != NLX_STATUS_OK) {
        answer->Release();
        return status;
    }
    // Done once the camera has accepted the commands and before the answer is attached; a Set that
    // failed keeps its callback.
    answer->TakeCallbackFrom(*this);
    return AttachAnswer(answer);
}

NLX_Status NLX_MessageNtcip::SendErrorResponse(NLX_Status status) {
    // A status recorded earlier, by the parser or by SetError, is kept. Otherwise the SNMP number
    // is the distance from the base: the read-only status 394 gives 4.
    if (m_errorStatus == 0)
        m_errorStatus = status - NLX_STATUS_SNMP_ERROR_STATUS_BASE;
    NLX_MessageNtcip* answer = nullptr;
    NLX_Status made = CreateAnswer(answer);
    if (made != NLX_STATUS_OK)
        return made;
    answer->SetError(m_errorStatus, m_errorIndex);
    const bool set = m_pduType == NLX_NTCIP_PDU_SET;
    // The number of response values per received binding: id, index and value for a Set, id and
    // index for a Get.
    const size_t stride = set ? 3 : 2;
    const size_t last = static_cast<size_t>(m_errorIndex > 0 ? m_errorIndex : 1);
    // Each binding keeps the name it was received with: one that names no
    // object has no id to be written by.
    for (size_t n = 0;
         n < last && n < m_receivedNames.size() && (n + 1) * stride <= GetResponseValueCount();
         ++n) {
        NLX_Variant name;
        name.SetObjectIdentifier(m_receivedNames[n]);
        NLX_Variant index;
        NLX_Variant value;
        // Stays NULL for a Get, which has no value to repeat; for a Set it is replaced by the
        // received value below.
        value.SetNull();
        NLX_Status read = GetResponseValue(n * stride + 1, index);
        if (read == NLX_STATUS_OK && set)
            read = GetResponseValue(n * stride + 2, value);
        if (read == NLX_STATUS_OK)
            read = answer->AppendRequestArg(name);
        if (read == NLX_STATUS_OK)
            read = answer->AppendRequestArg(index);
        if (read == NLX_STATUS_OK)
            read = answer->AppendRequestArg(value);
        if (read != NLX_STATUS_OK) {
            answer->Release();
            return NLX_FAIL(read);
        }
    }
    return AttachAnswer(answer);
}

// ---------------------------------------------------------------- HDLC

NLX_Status NLX_MessageNtcipHdlc::ProcessRequest() {
    // The frame must be opened first, since the station address tested below and the message
    // HandleRequest parses are taken from it. A frame that fails is not answered, but the parent
    // is still told.
    NLX_Status status = Unwrap();
    if (status == NLX_STATUS_OK) {
        const uint32_t own = OwnStation();
        const uint32_t station = static_cast<uint32_t>(GetAddress().GetDeviceAddress());
        // On a shared line other stations' requests are seen too. They are ignored without an
        // answer and count as success, as nothing went wrong.
        if (station != NLX_HDLC_BROADCAST && station != own) {
            // Static, so the last ignored station is remembered across message objects, and atomic
            // because requests may be processed on different threads. The local copy is there
            // because the log helper takes a plain number; what it leaves in it is stored back.
            static std::atomic<uint32_t> lastIgnored{0xFFFFFFFFu};
            uint32_t last = lastIgnored.load();
            LogIgnoredNonBroadcast(L"NTCIP", last, station, own);
            lastIgnored.store(last);
        } else {
            // Put in place before the request is handled, because the answer takes its address
            // from the request. A broadcast is thereby answered under this device's own station
            // number and not under the broadcast address.
            NLX_Address address = GetEffectiveAddress();
            address.SetDeviceAddress(static_cast<int32_t>(own));
            SetAddress(address);
            status = HandleRequest();
        }
    }
    NotifyParent();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
