// The Cohu device side: the received request's frame and address checks, the
// command lookup with its length rules, and the handlers of the commands,
// one small function a case number. A handler ends in an acknowledge, a
// negative acknowledge, a data reply or a failure (no reply at all).

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "camera/BatchPropertyUpdate.h"
#include "camera/Camera.h"
#include "camera/CameraHelpers.h"
#include "camera/CameraParameters.h"
#include "camera/CameraSettings.h"
#include "comms/MessageFactory.h"
#include "core/HexText.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/Timestamp.h"
#include "core/Version.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-cohu-pelco-ntcip/cohu/CohuDeviceAnswer.h"
#include "protocols-cohu-pelco-ntcip/cohu/CohuTables.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessagePelcoD.h"

namespace {

constexpr uint32_t kBroadcast = 255;
constexpr int32_t kFull = NLX_COHU_FULL_SPEED;
constexpr int32_t kCaseCount = 185;
constexpr int32_t kRebootDelayMs = 1000;
constexpr int32_t kTourEntries = 32;
constexpr uint32_t kVersionLength = 24;

enum : int32_t { kStop = 1, kGoTo = 3, kMoveAtSpeed = 4, kStep = 5 };
enum : int32_t {
    kPan = NLX_CameraParameters::kPan,
    kTilt = NLX_CameraParameters::kTilt,
    kZoom = NLX_CameraParameters::kZoom,
    kFocus = NLX_CameraParameters::kFocus,
    kIris = NLX_CameraParameters::kIris,
};

// The address of the last request ignored as another unit's, process-wide.
std::atomic<uint32_t> g_lastIgnoredAddress{0xFFFFFFFFu};

// ---------------------------------------------------------------- identification

NLX_Status ReadAddress(NLX_CohuAnswer& a) {
    const std::string digits = NLX_CohuDecimalField(static_cast<int32_t>(a.own), 3);
    a.Trace() << L"<ReadAdr>";
    a.ReplyTrace() << L"<ReadAdr><" << NLX_CohuWide(digits) << L">";
    return a.Reply("A" + digits);
}

// An unsigned number after leading spaces; false without a digit.
bool ExtractNumber(const char* text, uint32_t n, uint32_t& value) {
    uint32_t i = 0;
    while (i < n && text[i] == ' ') ++i;
    if (i == n || text[i] < '0' || text[i] > '9')
        return false;
    value = 0;
    for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return true;
}

NLX_Status SetAddress(NLX_CohuAnswer& a) {
    char field[3];
    NLX_Status status = NLX_CohuReadBytes(a, field, 3);
    if (status != NLX_STATUS_OK)
        return status;
    uint32_t address = 0;
    if (!ExtractNumber(field, 3, address) || address < 1 || address > 254) {
        NLX_LOG(NLX_LOG_ERROR, L"Cohu - Invalid camera address '%S'",
                NLX_CohuWide(std::string(field, 3)));
        return a.Nak();
    }
    a.Trace() << L"<AddressSet=" << address << L">";
    auto callback = std::make_unique<NLX_MessageCallbackBatchPropertyUpdate>(&a.camera, true);
    NLX_BatchPropertyUpdate* batch = callback->GetBatch();
    if (!batch)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    status = batch->AddCameraAddress(address);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    a.LogChange(L"Address change");
    a.reply.SetCallback(callback.release(), nullptr, 0, 0, true);
    return a.Ack();
}

NLX_Status ReadVersion(NLX_CohuAnswer& a) {
    std::wstring version;
    NLX_Version().ToFixedString(version, NLX_FORMAT_VERSION_SHORT);
    version.resize(11, L' ');
    std::wstring field = NLX_CohuModelCodeOf(a.camera.GetCameraModel()) + version;
    field.resize(kVersionLength, L' ');
    a.Trace() << L"<ReadVersion>";
    a.ReplyTrace() << L"<ReadVersion><" << field << L">";
    return a.Reply("R" + NLX_CohuFixedText(field, kVersionLength));
}

NLX_Status ResetUnit(NLX_CohuAnswer& a) {
    auto reboot = std::make_unique<NLX_MessageCallbackRebootDevice>(&a.camera, L"Cohu Protocol",
                                                                    kRebootDelayMs);
    if (!reboot->HoldsTask())
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    a.request.SetCallback(reboot.release(), nullptr, 0, 0, true);
    a.LogChange(L"Unit reset");
    return a.Ack();
}

NLX_Status ResetDefaults(NLX_CohuAnswer& a) {
    a.Trace() << L"<CameraSettingsReset>";
    a.LogChange(L"Camera settings reset");
    return a.Ack(a.camera.ResetSettings(0));
}

NLX_Status ResetQueryHardware(NLX_CohuAnswer& a) {
    a.Trace() << L"<ResetQueryHardware>";
    a.LogChange(L"Camera settings reset");
    return a.Ack(a.camera.ResetSettings(2));
}

NLX_Status ToggleMotorPower(NLX_CohuAnswer& a) {
    a.Trace() << L"<MotorPowerToggle>";
    return a.Ack(a.camera.ToggleMotorPower());
}

struct ProtocolCode {
    char code;
    int32_t protocol;  // -1: not served on the serial port
    const wchar_t* name;
};

// clang-format off
const ProtocolCode kProtocolCodes[] = {
    {'0', NLX_PROTOCOL_COHU, L"Cohu"},
    {'2', NLX_PROTOCOL_PELCO_D, L"PelcoD"},
    {'3', 14, L"Javelin"},
    {'4', 15, L"Philips"},
    {'7', 17, L"FAST"},
    {'<', NLX_PROTOCOL_PELCO_P, L"PelcoP"},
    {'1', -1, L"AmericanDynamics"},
    {'5', -1, L"Vicon"},
    {'6', -1, L"Kalatel"},
};
// clang-format on

int32_t SerialProtocol(const NLX_Camera& camera) {
    NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    NLX_ConfigurationHold hold(properties);
    return properties ? static_cast<int32_t>(properties->GetSerialProtocol()) : -1;
}

NLX_Status GetProtocol(NLX_CohuAnswer& a) {
    const int32_t protocol = SerialProtocol(a.camera);
    char code = 0;
    for (const ProtocolCode& row : kProtocolCodes)
        if (row.protocol == protocol && row.protocol != 17)
            code = row.code;
    if (code == '<')
        code = '>';  // foreign controllers read Pelco P as '>' here
    if (code == 0) {
        NLX_LOG(NLX_LOG_INFO,
                L"Cohu - Message protocol %d is not supported by the Cohu protocol; returning "
                L"Cohu protocol value",
                protocol);
        code = '0';
    }
    a.Trace() << L"<CommProtocolGet>";
    a.ReplyTrace() << L"<CommProtocolGet><Cohu>";
    return a.Reply(std::string("P") + code);
}

NLX_Status SetProtocol(NLX_CohuAnswer& a) {
    uint8_t code = 0;
    NLX_Status status = NLX_CohuReadByte(a, code);
    if (status != NLX_STATUS_OK)
        return status;
    const ProtocolCode* found = nullptr;
    for (const ProtocolCode& row : kProtocolCodes)
        if (static_cast<uint8_t>(row.code) == code)
            found = &row;
    if (!found) {
        NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unknown protocol option '%02X'", code);
        return NLX_CohuRefused();
    }
    if (found->protocol < 0) {
        NLX_LOG(NLX_LOG_ERROR,
                L"Cohu - Protocol '%S' is not supported on the serial port; not changing serial "
                L"protocol",
                std::wstring(found->name));
        return a.Nak();
    }
    a.Trace() << L"<CommProtocolSet><" << found->name << L">";
    auto callback = std::make_unique<NLX_MessageCallbackBatchPropertyUpdate>(&a.camera, true);
    NLX_BatchPropertyUpdate* batch = callback->GetBatch();
    if (!batch)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    status = batch->AddSerialMessageProtocol(static_cast<NLX_eMessageProtocol>(found->protocol));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    a.LogChange(L"Protocol change");
    a.reply.SetCallback(callback.release(), nullptr, 0, 0, true);
    return a.Ack();
}

// ---------------------------------------------------------------- status

struct Coded {
    int32_t value;
    char code;
    const wchar_t* name;
};

// clang-format off
const Coded kWhiteBalanceCodes[] = {
    {1, '1', L"Manual"},
    {7, '0', L"Auto"},
    {8, '2', L"AutoSodiumVapor"},
    {10, '6', L"ManualOneShot"},
    {11, '8', L"AutoFixedSodiumVapor"},
    {12, '4', L"AutoOutdoor"},
    {13, '3', L"AutoIndoor"},
    {14, '7', L"AutoOutdoorSunriseSunsetPriority"},
    {15, '5', L"AutoTracingWhiteMode"},
};
const Coded kWideDynamicRangeCodes[] = {
    {0, '0', L"Off>"},
    {1, '1', L"On>"},
    {2, '2', L"On (Glare 1)>"},
    {3, '3', L"On (Glare 2)>"},
};
const Coded kDigitalZoomCodes[] = {
    {200, '1', L"2X>"},
    {500, '2', L"5X>"},
    {1000, '3', L"10X>"},
    {1200, '4', L"12X>"},
};
// Pelco P is '<' here, as the setter takes it.
const Coded kStatusProtocolCodes[] = {
    {NLX_PROTOCOL_PELCO_D, '2', L"PelcoD>"},
    {NLX_PROTOCOL_PELCO_P, '<', L"PelcoP>"},
    {14, '3', L"Javelin>"},
    {15, '4', L"Philips>"},
    {17, '7', L"FAST>"},
    {NLX_PROTOCOL_COHU, '0', L"Cohu>"},
};
// clang-format on

const Coded* FindCoded(std::span<const Coded> rows, int32_t value) {
    for (const Coded& row : rows)
        if (row.value == value)
            return &row;
    return nullptr;
}

// The lens and auxiliary flag characters of the status replies.
struct Flags {
    bool irisManual, power, highZoomSpeed, focusManual, heater, wiper;
};

Flags ReadFlags(const NLX_Camera& camera) {
    const int32_t zoomSpeed = camera.GetZoomSpeedDefault();
    return {camera.GetIrisAutoEnabled() == 0,
            NLX_CohuValue(&NLX_Camera::GetCameraPower, camera) != 2,
            (zoomSpeed < 0 ? -zoomSpeed : zoomSpeed) >= 43690,
            camera.GetFocusAutoEnabled() == 0,
            NLX_CohuValue(&NLX_Camera::GetHeaterPower, camera) == 1,
            NLX_CohuValue(&NLX_Camera::GetWiper, camera) == 1};
}

char LensFlags(const Flags& f) {
    return static_cast<char>('0' + (f.irisManual ? 1 : 0) + (f.power ? 2 : 0) +
                             (f.highZoomSpeed ? 4 : 0));
}

char AuxiliaryFlags(const Flags& f) {
    return static_cast<char>('0' + (f.focusManual ? 1 : 0) + (f.heater ? 2 : 0) +
                             (f.wiper ? 4 : 0));
}

// One letter and its value of the DSP status, tagged in both traces.
void StatusField(NLX_CohuAnswer& a, std::string& text, char letter, char value,
                 const std::wstring& tag) {
    text += letter;
    text += value;
    a.Trace() << tag;
    a.ReplyTrace() << tag;
}

NLX_Status DspStatus(NLX_CohuAnswer& a) {
    a.Trace() << L"<DspStatusGet>";
    a.ReplyTrace() << L"<DspStatusGet>";
    std::string text = a.text;

    int32_t mode = 0;
    a.camera.GetWhiteBalance(mode);
    const Coded* wb = FindCoded(kWhiteBalanceCodes, mode);
    if (!wb)
        NLX_LOG(NLX_LOG_DEV, L"Cohu - Unknown white balance %d", mode);
    StatusField(a, text, 'W', wb ? wb->code : '0',
                std::wstring(L"<WhiteBalance=") + (wb ? wb->name : L"Unknown (Auto)") + L">");

    const int32_t shutter = NLX_CohuValue(&NLX_Camera::GetShutterSpeed, a.camera);
    int32_t shutterCode = 0;
    if (NLX_MessageCohu::ShutterToCode(shutter, shutterCode) != NLX_STATUS_OK)
        shutterCode = '0';
    StatusField(a, text, 'S', static_cast<char>(shutterCode),
                shutter != 0 ? L"<SS=1/" + std::to_wstring(shutter) + L">" : L"<SS=Auto>");

    const Coded* wdr = FindCoded(kWideDynamicRangeCodes,
                                 NLX_CohuValue(&NLX_Camera::GetWideDynamicRangeMode, a.camera));
    StatusField(a, text, 'Y', wdr ? wdr->code : '0',
                std::wstring(L"<WDR=") + (wdr ? wdr->name : L"Unknown (Off)>"));

    const int32_t dayNight = NLX_CohuValue(&NLX_Camera::GetDayNightMode, a.camera);
    StatusField(a, text, 'M',
                dayNight == 1   ? '1'
                : dayNight == 2 ? '2'
                                : '0',
                std::wstring(L"<DNM=") + (dayNight == 1   ? L"DayMode>"
                                          : dayNight == 2 ? L"NightMode>"
                                                          : L"Auto>"));

    const Coded* dz =
        a.camera.IsFeatureSupported(33)
            ? FindCoded(kDigitalZoomCodes, NLX_CohuValue(&NLX_Camera::GetZoomDigitalMax, a.camera))
            : nullptr;
    StatusField(a, text, 'D', dz ? dz->code : '0',
                std::wstring(L"<DZ=") + (dz ? dz->name : L"OFF>"));

    const Flags f = ReadFlags(a.camera);
    StatusField(a, text, 'L', LensFlags(f),
                std::wstring(L"<LS Iris=") + (f.irisManual ? L"OFF" : L"ON") + L" CamPwr=" +
                    (f.power ? L"ON" : L"OFF") + L" ZoomSpeed=" +
                    (f.highZoomSpeed ? L"High" : L"Low") + L">");
    StatusField(a, text, 'A', AuxiliaryFlags(f),
                std::wstring(L"<AS Focus=") + (f.focusManual ? L"Manual" : L"Auto") + L" Heater=" +
                    (f.heater ? L"ON" : L"OFF") + L" Wiper=" + (f.wiper ? L"ON" : L"OFFB") + L">");
    StatusField(a, text, 'X', '0', L"<MS=0>");

    const int32_t preset = a.camera.GetCurrentPresetIndex();
    uint8_t presetCode = 'I';
    if (preset < 0 || NLX_CohuPresetCode(preset, presetCode) != NLX_STATUS_OK)
        presetCode = 'I';
    StatusField(a, text, 'H', static_cast<char>(presetCode),
                presetCode == 'I' ? std::wstring(L"<HS=Not At Preset>")
                                  : L"<HS=Preset" + std::to_wstring(preset + 1) + L">");

    const int32_t protocol = SerialProtocol(a.camera);
    const Coded* p = FindCoded(kStatusProtocolCodes, protocol);
    if (!p) {
        NLX_LOG(NLX_LOG_DEV,
                L"Cohu - Message protocol %d is not supported by the Cohu protocol; returning "
                L"Cohu protocol value",
                protocol);
        p = FindCoded(kStatusProtocolCodes, NLX_PROTOCOL_COHU);
    }
    StatusField(a, text, 'P', p->code, std::wstring(L"<CProto=") + p->name);
    StatusField(a, text, 'v', '0', L"<VidOut=NTSC>");
    StatusField(a, text, 'p', '0', L"<LL=0>");
    const int32_t video = NLX_CohuValue(&NLX_Camera::GetVideoOutput, a.camera);
    StatusField(a, text, 'F', video == 2 ? 'O' : 'o',
                video == 1   ? L"<VidStat=Live>"
                : video == 2 ? L"<VidStat=Freeze>"
                             : L"<VidStat=Unknown>");
    StatusField(a, text, 'C', '0', L"<CHBC=0>");
    StatusField(a, text, 'n', '0', L"<PC=0>");
    StatusField(a, text, 's', 'o', L"<PS=0>");
    text += '0';
    a.Trace() << L"<EF=0>";
    a.ReplyTrace() << L"<EF=0>";
    return a.Reply(text);
}

NLX_Status LatchStatus(NLX_CohuAnswer& a) {
    const Flags f = ReadFlags(a.camera);
    std::string text = "L";
    text += LensFlags(f);
    text += "A";
    text += AuxiliaryFlags(f);
    text += "X0";
    a.Trace() << L"<LatchStatusGet>";
    a.ReplyTrace() << L"<LatchStatusGet><Iris=" << (f.irisManual ? L"Manual>" : L"Auto>")
                   << L"<CamPwr=" << (f.power ? L"ON>" : L"OFF>") << L"<ZoomSpeed="
                   << (f.highZoomSpeed ? L"High>" : L"Low>") << L"<Focus="
                   << (f.focusManual ? L"Manual>" : L"Auto>") << L"<HeaterPwr="
                   << (f.heater ? L"ON>" : L"OFF>") << L"<Wiper=" << (f.wiper ? L"ON>" : L"OFF>")
                   << L"<Misc=None>";
    return a.Reply(text);
}

NLX_Status HomeStatus(NLX_CohuAnswer& a) {
    const int32_t index = a.camera.GetCurrentPresetIndex();
    uint8_t code = 'I';
    if (index < 0 || NLX_CohuPresetCode(index, code) != NLX_STATUS_OK)
        code = 'I';
    a.Trace() << L"<HomeStatusGet>";
    a.ReplyTrace() << L"<HomeStatus=";
    if (code == 'I')
        a.ReplyTrace() << L"Not At Preset>";
    else
        a.ReplyTrace() << L"Preset" << index + 1 << L">";
    return a.Reply(std::string("H") + static_cast<char>(code));
}

// ---------------------------------------------------------------- movement

struct Move {
    int32_t caseNumber;
    const wchar_t* tag;
    int32_t axis;
    int32_t command;
    int32_t sign;
    bool speedByte;
};

// clang-format off
const Move kMoves[] = {
    {11, L"<PanLeft>", kPan, kMoveAtSpeed, -1, false},
    {12, L"<PanRight>", kPan, kMoveAtSpeed, 1, false},
    {13, L"<PanStop>", kPan, kStop, 0, false},
    {14, L"<TiltUp>", kTilt, kMoveAtSpeed, 1, false},
    {15, L"<TiltDown>", kTilt, kMoveAtSpeed, -1, false},
    {16, L"<TiltStop>", kTilt, kStop, 0, false},
    {21, L"<PanLeft>", kPan, kMoveAtSpeed, -1, true},
    {22, L"<PanRight>", kPan, kMoveAtSpeed, 1, true},
    {23, L"<TiltUp>", kTilt, kMoveAtSpeed, 1, true},
    {24, L"<TiltDown>", kTilt, kMoveAtSpeed, -1, true},
};
// clang-format on

const Move* FindMove(int32_t caseNumber) {
    for (const Move& move : kMoves)
        if (move.caseNumber == caseNumber)
            return &move;
    return nullptr;
}

// The first row whose command text stands at the read position, lengths
// ignored (the second command of a combined frame).
const NLX_CohuCommandRow* FindByText(const NLX_CohuAnswer& a) {
    const uint32_t unread = a.Unread();
    for (const NLX_CohuCommandRow& row : NLX_CohuCommandTable()) {
        const uint32_t n = static_cast<uint32_t>(std::strlen(row.pattern));
        if (n <= unread && std::memcmp(a.At(), row.pattern, n) == 0)
            return &row;
    }
    return nullptr;
}

NLX_Status AddMove(NLX_CohuAnswer& a, const Move& move,
                   std::vector<NLX_Camera::AxisCommand>& records) {
    a.Trace() << move.tag;
    int32_t code = 15;
    if (move.speedByte) {
        uint8_t speed = 0;
        const NLX_Status status = NLX_CohuReadByte(a, speed);
        if (status != NLX_STATUS_OK)
            return status;
        a.Trace() << (move.axis == kPan ? L"<PanSpeed=" : L"<TiltSpeed=");
        if (speed < '0' || speed > '?') {
            a.Trace() << L"invalid>";
            return NLX_STATUS_OK;
        }
        code = speed - '0';
        a.Trace() << code << L">";
    }
    const int32_t s = move.command == kStop ? 0 : NLX_ScaleMagnitude(code, 15, kFull);
    records.push_back({move.axis, move.command, move.sign * s, 0});
    return NLX_STATUS_OK;
}

NLX_Status ContinuousMove(NLX_CohuAnswer& a) {
    std::vector<NLX_Camera::AxisCommand> records;
    const Move* move = FindMove(a.caseNumber);
    for (int n = 0; move; ++n) {
        if (n == 2)
            return a.Ack();  // a third command: nothing of the frame is applied
        NLX_Status status = AddMove(a, *move, records);
        if (status != NLX_STATUS_OK)
            return status;
        if (a.Unread() < 2)
            break;
        const NLX_CohuCommandRow* next = FindByText(a);
        if (!next)
            return NLX_CohuRefused();
        a.request.SetReadPosition(a.request.GetReadPosition() +
                                  static_cast<uint32_t>(std::strlen(next->pattern)));
        move = FindMove(next->caseNumber);
        if (!move) {
            NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unhandled continuous movement command: %d",
                    next->caseNumber);
            return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
        }
    }
    if (records.empty())
        return a.Ack();
    return a.Ack(a.camera.SetAxisCommands(records.data(), records.size()));
}

NLX_Status Nudge(NLX_CohuAnswer& a, const wchar_t* tag, int32_t axis, int32_t sign) {
    a.Trace() << tag;
    const int32_t low = axis == kPan ? a.camera.GetPanRangeMin() : a.camera.GetTiltRangeMin();
    const int32_t high = axis == kPan ? a.camera.GetPanRangeMax() : a.camera.GetTiltRangeMax();
    return a.Ack(a.camera.SetAxisCommand(axis, kStep, sign * kFull, (high - low + 1) / 360));
}

NLX_Status NudgeLeft(NLX_CohuAnswer& a) {
    return Nudge(a, L"<PanLeftNudge>", kPan, -1);
}
NLX_Status NudgeRight(NLX_CohuAnswer& a) {
    return Nudge(a, L"<PanRightNudge>", kPan, 1);
}
NLX_Status NudgeUp(NLX_CohuAnswer& a) {
    return Nudge(a, L"<TiltUpNudge>", kTilt, 1);
}
NLX_Status NudgeDown(NLX_CohuAnswer& a) {
    return Nudge(a, L"<TiltDownNudge>", kTilt, -1);
}

// ---------------------------------------------------------------- positions

NLX_Status PanTiltGet(NLX_CohuAnswer& a) {
    const std::string pan = NLX_CohuDecimalField(a.camera.GetPanPosition() / 10, 4);
    const std::string tilt = NLX_CohuDecimalField(a.camera.GetTiltPosition() / 10, 4);
    a.Trace() << L"<PanTiltGet>";
    a.ReplyTrace() << L"<PanTiltGet><" << NLX_CohuWide(pan) << L"><" << NLX_CohuWide(tilt) << L">";
    return a.Reply("cP" + pan + tilt);
}

NLX_Status PanTiltSet(NLX_CohuAnswer& a) {
    char field[8];
    const NLX_Status status = NLX_CohuReadBytes(a, field, 8);
    if (status != NLX_STATUS_OK)
        return status;
    int32_t values[2] = {0, 0};
    for (int i = 0; i < 8; ++i) values[i / 4] = values[i / 4] * 10 + (field[i] - '0');
    const int32_t pan = values[0] * 10;
    const int32_t tilt = values[1] * 10;
    a.Trace() << L"<PanTiltSet><" << pan << L"><" << tilt << L">";
    const NLX_Camera::AxisCommand records[] = {{kPan, kGoTo, kFull, pan},
                                               {kTilt, kGoTo, kFull, tilt}};
    return a.Ack(a.camera.SetAxisCommands(records, 2));
}

NLX_Status FinePanTiltGet(NLX_CohuAnswer& a) {
    const int32_t pan = a.camera.GetPanPosition() * 10;
    const int32_t tilt = a.camera.GetTiltPosition() * 10;
    a.Trace() << L"<PanTiltGetW>";
    a.ReplyTrace() << L"<PanTiltGetW><" << pan << L"><" << tilt << L">";
    return a.Reply("#WAp" + NLX_CohuHexField(static_cast<uint32_t>(pan) & 0xFFFFFu, 5) +
                   NLX_CohuHexField(static_cast<uint32_t>(tilt) & 0xFFFFFu, 5));
}

// Two 5-digit hexadecimal fields; false (traced under the labels) when one
// is not hexadecimal.
bool ReadHexPair(NLX_CohuAnswer& a, const char* field, const wchar_t* first, const wchar_t* second,
                 uint32_t& one, uint32_t& two) {
    if (NLX_HexToUInt32(field, 5, one) != NLX_STATUS_OK) {
        a.Trace() << first << NLX_CohuWide(std::string(field, 5)) << L">";
        return false;
    }
    if (NLX_HexToUInt32(field + 5, 5, two) != NLX_STATUS_OK) {
        a.Trace() << second << NLX_CohuWide(std::string(field + 5, 5)) << L">";
        return false;
    }
    return true;
}

NLX_Status FinePanTiltSet(NLX_CohuAnswer& a) {
    char field[10];
    const NLX_Status status = NLX_CohuReadBytes(a, field, 10);
    if (status != NLX_STATUS_OK)
        return status;
    uint32_t pan = 0, tilt = 0;
    if (!ReadHexPair(a, field, L"<InvalidPanHex=", L"<InvalidTiltHex=", pan, tilt))
        return a.Nak();
    const int32_t p = static_cast<int32_t>(pan / 10);
    const int32_t t = static_cast<int32_t>(tilt / 10);
    a.Trace() << L"<PanTiltSetW><" << p << L"><" << t << L">";
    const NLX_Camera::AxisCommand records[] = {{kPan, kGoTo, kFull, p}, {kTilt, kGoTo, kFull, t}};
    return a.Ack(a.camera.SetAxisCommands(records, 2));
}

NLX_Status ZoomFocusGet(NLX_CohuAnswer& a) {
    const int32_t magnification = a.camera.GetZoomMagnification();
    const int32_t maximum = a.camera.GetZoomMagnificationMax();
    const int32_t code = maximum < 101 ? 0 : NLX_MapRange(magnification, 100, maximum, 1, 3971);
    std::string text = "V";
    for (int shift : {8, 4, 0}) text += static_cast<char>(0x30 + ((code >> shift) & 0xF));
    a.Trace() << L"<ZoomFocusGet>";
    a.ReplyTrace() << L"<ZoomFocusGet><" << magnification << L"><0>";
    return a.Reply(text + "000");
}

NLX_Status ZoomFocusSet(NLX_CohuAnswer& a) {
    char field[6];
    const NLX_Status status = NLX_CohuReadBytes(a, field, 6);
    if (status != NLX_STATUS_OK)
        return status;
    const int32_t code = (field[0] - '0') * 256 + (field[1] - '0') * 16 + (field[2] - '0');
    const int32_t magnification =
        NLX_MapRange(code, 1, 3971, 100, a.camera.GetZoomMagnificationMax());
    a.Trace() << L"<ZoomFocusSet><" << magnification << L"><0>";
    return a.Ack(a.camera.SetAxisCommand(kZoom, kGoTo, 0, magnification));
}

NLX_Status FineZoomFocusGet(NLX_CohuAnswer& a) {
    const int32_t magnification = a.camera.GetZoomMagnification();
    a.Trace() << L"<ZoomFocusGetW>";
    a.ReplyTrace() << L"<ZoomFocusGetW><" << magnification << L"><0>";
    return a.Reply("#WAz" +
                   NLX_CohuHexField(static_cast<uint32_t>(magnification * 10) & 0xFFFFFu, 5) +
                   "00000");
}

NLX_Status FineZoomFocusSet(NLX_CohuAnswer& a) {
    char field[10];
    const NLX_Status status = NLX_CohuReadBytes(a, field, 10);
    if (status != NLX_STATUS_OK)
        return status;
    uint32_t zoom = 0, focus = 0;
    if (!ReadHexPair(a, field, L"<InvalidZoomHex=", L"<InvalidFocusHex=", zoom, focus))
        return a.Nak();
    a.Trace() << L"<ZoomFocusSetW><" << zoom / 10 << L"><" << focus / 10 << L">";
    return a.Ack(a.camera.SetAxisCommand(kZoom, kGoTo, kFull, static_cast<int32_t>(zoom / 10)));
}

// ---------------------------------------------------------------- lens

NLX_Status AxisMove(NLX_CohuAnswer& a, const wchar_t* tag, int32_t axis, int32_t command,
                    int32_t speed) {
    a.Trace() << tag;
    return a.Ack(a.camera.SetAxisCommand(axis, command, speed, 0));
}

NLX_Status ZoomTele(NLX_CohuAnswer& a) {
    return AxisMove(a, L"<ZoomTele>", kZoom, kMoveAtSpeed, a.camera.GetZoomSpeedDefault());
}
NLX_Status ZoomWide(NLX_CohuAnswer& a) {
    return AxisMove(a, L"<ZoomWide>", kZoom, kMoveAtSpeed, -a.camera.GetZoomSpeedDefault());
}
NLX_Status ZoomStop(NLX_CohuAnswer& a) {
    return AxisMove(a, L"<ZoomStop>", kZoom, kStop, 0);
}

// The three speeds of a lens command's speed byte.
NLX_Status LensSpeed(NLX_CohuAnswer& a, bool zoom, int32_t& speed, const wchar_t*& name) {
    uint8_t code = 0;
    const NLX_Status status = NLX_CohuReadByte(a, code);
    if (status != NLX_STATUS_OK)
        return status;
    const int32_t level = code >= '0' && code <= '2' ? code - '0' : (zoom && code <= 2 ? code : -1);
    if (level < 0)
        return NLX_CohuRefused();
    static const wchar_t* const kZoomNames[] = {L"Low>", L"Med>", L"High>"};
    static const wchar_t* const kFocusNames[] = {L"Low>", L"Med>", L"Fast>"};
    speed = 21845 * (level + 1);
    name = zoom ? kZoomNames[level] : kFocusNames[level];
    return NLX_STATUS_OK;
}

NLX_Status SpeedMove(NLX_CohuAnswer& a, const wchar_t* tag, int32_t axis, int32_t sign) {
    int32_t speed = 0;
    const wchar_t* name = nullptr;
    const NLX_Status status = LensSpeed(a, axis == kZoom, speed, name);
    if (status != NLX_STATUS_OK)
        return status;
    a.Trace() << tag << L"<Speed=" << name;
    return a.Ack(a.camera.SetAxisCommand(axis, kMoveAtSpeed, sign * speed, 0));
}

NLX_Status ZoomTeleAtSpeed(NLX_CohuAnswer& a) {
    return SpeedMove(a, L"<ZoomTele>", kZoom, 1);
}
NLX_Status ZoomWideAtSpeed(NLX_CohuAnswer& a) {
    return SpeedMove(a, L"<ZoomWide>", kZoom, -1);
}
NLX_Status FocusNearAtSpeed(NLX_CohuAnswer& a) {
    return SpeedMove(a, L"<FocusNear>", kFocus, -1);
}
NLX_Status FocusFarAtSpeed(NLX_CohuAnswer& a) {
    return SpeedMove(a, L"<FocusFar>", kFocus, 1);
}

NLX_Status ZoomSpeedToggle(NLX_CohuAnswer& a) {
    a.Trace() << L"<ZoomSpeedToggle>";
    if (a.camera.MapZoomSpeedDefault(0, 1) == 1)
        a.camera.SetZoomSpeedDefault(0, 0, kFull);
    else
        a.camera.SetZoomSpeedDefault(kFull, 0, kFull);
    return a.Ack();
}

NLX_Status FocusFar(NLX_CohuAnswer& a) {
    return AxisMove(a, L"<FocusFar>", kFocus, kMoveAtSpeed, kFull);
}
NLX_Status FocusNear(NLX_CohuAnswer& a) {
    return AxisMove(a, L"<FocusNear>", kFocus, kMoveAtSpeed, -kFull);
}
NLX_Status FocusStop(NLX_CohuAnswer& a) {
    return AxisMove(a, L"<FocusStop>", kFocus, kStop, 0);
}
NLX_Status FocusAuto(NLX_CohuAnswer& a) {
    a.Trace() << L"<FocusAutoSet>";
    return a.Ack(a.camera.SetFocusAutoEnabled(1));
}
NLX_Status FocusManual(NLX_CohuAnswer& a) {
    a.Trace() << L"<FocusManualSet>";
    return a.Ack(a.camera.SetFocusAutoEnabled(0));
}
NLX_Status FocusAutoToggle(NLX_CohuAnswer& a) {
    a.Trace() << L"<FocusAutoToggle>";
    return a.Ack(a.camera.SetFocusAutoEnabled(a.camera.GetFocusAutoEnabled() ? 0 : 1));
}
NLX_Status IrisClose(NLX_CohuAnswer& a) {
    return AxisMove(a, L"<IrisClose>", kIris, kMoveAtSpeed, kFull);
}
NLX_Status IrisOpen(NLX_CohuAnswer& a) {
    return AxisMove(a, L"<IrisOpen>", kIris, kMoveAtSpeed, -kFull);
}
NLX_Status IrisStop(NLX_CohuAnswer& a) {
    return AxisMove(a, L"<IrisStop>", kIris, kStop, 0);
}
NLX_Status IrisAuto(NLX_CohuAnswer& a) {
    a.Trace() << L"<IrisAutoSet>";
    return a.Ack(a.camera.SetIrisAutoEnabled(1));
}
NLX_Status IrisManual(NLX_CohuAnswer& a) {
    a.Trace() << L"<IrisManualSet>";
    return a.Ack(a.camera.SetIrisAutoEnabled(0));
}
NLX_Status IrisAutoToggle(NLX_CohuAnswer& a) {
    a.Trace() << L"<IrisAutoToggle>";
    return a.Ack(a.camera.SetIrisAutoEnabled(a.camera.GetIrisAutoEnabled() ? 0 : 1));
}

NLX_Status IrisPositionGet(NLX_CohuAnswer& a) {
    const int32_t value =
        NLX_MapRange(NLX_CohuValue(&NLX_Camera::GetIris, a.camera), 0, 255, 64, 3904);
    const std::string hex = NLX_CohuHexField(static_cast<uint32_t>(value), 3);
    a.Trace() << L"<IrisPositionGet>" << NLX_CohuWide(hex) << L">";
    return a.Reply("ci" + hex);
}

NLX_Status IrisPositionSet(NLX_CohuAnswer& a) {
    char field[3];
    const NLX_Status status = NLX_CohuReadBytes(a, field, 3);
    if (status != NLX_STATUS_OK)
        return status;
    uint32_t value = 0;
    if (NLX_HexToUInt32(field, 3, value) != NLX_STATUS_OK)
        return NLX_CohuRefused();
    a.Trace() << L"<IrisPositionSet=" << value << L">";
    return a.Ack(a.camera.SetAxisCommand(
        kIris, kGoTo, 0, NLX_MapRange(static_cast<int32_t>(value), 64, 3904, 0, 255)));
}

// ---------------------------------------------------------------- presets and tours

NLX_Status PresetGoto(NLX_CohuAnswer& a) {
    uint8_t code = 0;
    const NLX_Status status = NLX_CohuReadByte(a, code);
    if (status != NLX_STATUS_OK)
        return status;
    const int32_t index = NLX_CohuPresetIndex(code);
    if (index < 0)
        return NLX_CohuRefused();
    a.Trace() << L"<PresetGoto><" << index + 1 << L">";
    return a.Ack(a.camera.GotoPreset(index));
}

constexpr uint8_t kBlockCameraDefaults = 0x6C;

NLX_Status PresetSave(NLX_CohuAnswer& a) {
    uint8_t code = 0;
    NLX_Status status = NLX_CohuReadByte(a, code);
    if (status != NLX_STATUS_OK)
        return status;
    if (code == kBlockCameraDefaults) {
        a.Trace() << L"<SetBlockCameraDefaults>";
        a.LogChange(L"Preset store");
        return a.Ack(a.camera.SavePreset(NLX_CohuPresetIndex(code)));
    }
    const int32_t index = NLX_CohuPresetIndex(code);
    if (index >= 0) {
        a.Trace() << L"<PresetSave><" << index + 1 << L">";
        a.LogChange(L"Preset store");
        return a.Ack(a.camera.SavePreset(index));
    }
    status = NLX_MessagePelcoD::HandleSpecialPreset(a.request, code - 0x30);
    if (status == NLX_STATUS_OK)
        return a.Ack();
    if (status == NLX_STATUS_NOT_FOUND)
        return NLX_CohuRefused();
    a.Trace() << L"<PresetSave><" << code - 0x2F << L">";
    return a.Ack(a.camera.SavePreset(code - 0x30));
}

// A tour digit '1'..'8' as the tour's index, or -1.
int32_t TourIndex(uint8_t digit) {
    return digit >= '1' && digit <= '8' ? digit - '1' : -1;
}

NLX_Status TourState(NLX_CohuAnswer& a) {
    uint8_t digit = 0, state = 0;
    NLX_Status status = NLX_CohuReadByte(a, digit);
    if (status == NLX_STATUS_OK)
        status = NLX_CohuReadByte(a, state);
    if (status != NLX_STATUS_OK)
        return status;
    const int32_t tour = TourIndex(digit);
    if (tour < 0 || (state != '0' && state != '1'))
        return NLX_CohuRefused();
    a.Trace() << L"<SetTourState><" << tour + 1 << L"><" << (state == '1' ? L"ON>" : L"OFF>");
    return a.Ack(state == '1' ? a.camera.StartTour(tour) : a.camera.StopTour(tour));
}

NLX_Status TourGet(NLX_CohuAnswer& a, bool presets) {
    uint8_t digit = 0;
    const NLX_Status status = NLX_CohuReadByte(a, digit);
    if (status != NLX_STATUS_OK)
        return status;
    const int32_t tour = TourIndex(digit);
    if (tour < 0)
        return NLX_CohuRefused();
    std::array<NLX_CameraTourEntry, kTourEntries> entries{};
    int32_t count = kTourEntries;
    if (a.camera.GetTour(tour, count, entries.data()) != NLX_STATUS_OK)
        count = 0;
    const wchar_t* tag = presets ? L"<TourPresetsGet><" : L"<TourDwellsGet><";
    a.Trace() << tag << tour + 1 << L">";
    a.ReplyTrace() << tag << tour + 1 << L">";
    std::string text = a.text + static_cast<char>(digit);
    for (int32_t i = 0; i < kTourEntries; ++i) {
        const int32_t value = i < count ? (presets ? entries[i].preset : entries[i].dwell) : -1;
        text += static_cast<char>(value < 0 ? 0x10 : value + (presets ? 0x11 : 0x10));
        if (i < kTourEntries - 1)
            a.ReplyTrace() << L"<" << value << L">";
    }
    return a.Reply(text);
}

NLX_Status TourPresetsGet(NLX_CohuAnswer& a) {
    return TourGet(a, true);
}
NLX_Status TourDwellsGet(NLX_CohuAnswer& a) {
    return TourGet(a, false);
}

NLX_Status TourSet(NLX_CohuAnswer& a, bool presets) {
    uint8_t digit = 0;
    char bytes[kTourEntries];
    NLX_Status status = NLX_CohuReadByte(a, digit);
    if (status == NLX_STATUS_OK)
        status = NLX_CohuReadBytes(a, bytes, kTourEntries);
    if (status != NLX_STATUS_OK)
        return status;
    const int32_t tour = TourIndex(digit);
    if (tour < 0)
        return NLX_CohuRefused();
    std::array<NLX_CameraTourEntry, kTourEntries> entries{};
    int32_t count = kTourEntries;
    if (a.camera.GetTour(tour, count, entries.data()) != NLX_STATUS_OK)
        count = 0;
    // A preset list without its 0x10 terminator is a full tour.
    if (presets)
        count = kTourEntries;
    bool terminated = false;
    for (int32_t i = 0; i < kTourEntries; ++i) {
        const uint8_t b = static_cast<uint8_t>(bytes[i]);
        if (b < 0x10 || b > (presets ? 0x50 : 0x4D))
            return NLX_CohuRefused();
        if (presets) {
            entries[i].preset = b - 0x11;
            if (b == 0x10 && !terminated) {
                count = i;
                terminated = true;
            }
        } else {
            entries[i].dwell = b - 0x10;
        }
    }
    a.Trace() << (presets ? L"<TourPresetsSet><" : L"<TourDwellsSet><") << tour + 1 << L">";
    for (int32_t i = 0; i < count; ++i)
        a.Trace() << L"<" << (presets ? entries[i].preset : entries[i].dwell) << L">";
    a.LogChange(L"Tour store");
    return a.Ack(a.camera.SetTour(tour, count, entries.data()));
}

NLX_Status TourPresetsSet(NLX_CohuAnswer& a) {
    return TourSet(a, true);
}
NLX_Status TourDwellsSet(NLX_CohuAnswer& a) {
    return TourSet(a, false);
}

// ---------------------------------------------------------------- the table

// clang-format off
const NLX_CohuHandlerRow kHandlerRows[] = {
    {0, ReadAddress},
    {1, SetAddress},
    {2, ReadVersion},
    {3, ResetUnit},
    {4, ResetDefaults},
    {5, ResetQueryHardware},
    {6, DspStatus},
    {7, LatchStatus},
    {8, HomeStatus},
    {9, PanTiltGet},
    {10, PanTiltSet},
    {11, ContinuousMove},
    {12, ContinuousMove},
    {13, ContinuousMove},
    {14, ContinuousMove},
    {15, ContinuousMove},
    {16, ContinuousMove},
    {17, NudgeLeft},
    {18, NudgeRight},
    {19, NudgeUp},
    {20, NudgeDown},
    {21, ContinuousMove},
    {22, ContinuousMove},
    {23, ContinuousMove},
    {24, ContinuousMove},
    {25, ZoomFocusGet},
    {26, ZoomFocusSet},
    {28, ZoomTele},
    {29, ZoomWide},
    {30, ZoomStop},
    {31, ZoomTeleAtSpeed},
    {32, ZoomWideAtSpeed},
    {33, ZoomSpeedToggle},
    {34, FocusFar},
    {35, FocusNear},
    {36, FocusStop},
    {37, FocusNearAtSpeed},
    {38, FocusFarAtSpeed},
    {39, FocusAuto},
    {40, FocusManual},
    {41, FocusAutoToggle},
    {42, IrisClose},
    {43, IrisOpen},
    {44, IrisStop},
    {45, IrisAuto},
    {46, IrisManual},
    {47, IrisAutoToggle},
    {48, IrisPositionGet},
    {49, IrisPositionSet},
    {82, GetProtocol},
    {83, SetProtocol},
    {93, TourState},
    {94, TourPresetsGet},
    {95, TourPresetsSet},
    {96, TourDwellsGet},
    {97, TourDwellsSet},
    {100, PresetSave},
    {101, PresetGoto},
    {172, FinePanTiltGet},
    {173, FinePanTiltSet},
    {174, FineZoomFocusGet},
    {175, FineZoomFocusSet},
    {184, ToggleMotorPower},
};
// clang-format on

const std::array<NLX_CohuHandler, kCaseCount>& Handlers() {
    static const std::array<NLX_CohuHandler, kCaseCount> table = [] {
        std::array<NLX_CohuHandler, kCaseCount> t{};
        for (const NLX_CohuHandlerRow& row : kHandlerRows) t[row.caseNumber] = row.handler;
        for (const NLX_CohuHandlerRow& row : NLX_CohuSettingsHandlers())
            t[row.caseNumber] = row.handler;
        for (const NLX_CohuHandlerRow& row : NLX_CohuDisplayHandlers())
            t[row.caseNumber] = row.handler;
        return t;
    }();
    return table;
}

NLX_Status RunHandler(NLX_CohuAnswer& a) {
    const NLX_CohuHandler handler =
        a.caseNumber >= 0 && a.caseNumber < kCaseCount ? Handlers()[a.caseNumber] : nullptr;
    if (!handler)
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    return handler(a);
}

NLX_Status Finish(NLX_CohuAnswer& a) {
    NLX_Status status = NLX_STATUS_OK;
    switch (a.outcome) {
        case NLX_CohuOutcome::kAck:
            status = a.reply.AppendRawUInt8(NLX_COHU_ACK);
            break;
        case NLX_CohuOutcome::kNak:
            a.reply.ClearTraceText();
            a.reply.TraceText() << L"<NACK>";
            status = a.reply.AppendRawUInt8(NLX_COHU_NAK);
            break;
        case NLX_CohuOutcome::kData:
            status = NLX_MessageCohu::BuildDataReply(a.reply, a.own, a.text);
            break;
        case NLX_CohuOutcome::kAppended:
            break;
    }
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

bool IsStatusQuery(int32_t caseNumber) {
    return caseNumber == 7 || caseNumber == 8;
}

// The latch and home queries take the other one in the same frame: each
// gets its own data reply in the one reply message.
NLX_Status SecondStatusQuery(NLX_CohuAnswer& a) {
    if (a.Unread() < 2)
        return NLX_STATUS_OK;
    const uint32_t at = a.request.GetReadPosition();
    const uint8_t* d = a.request.GetRawBuffer() + at;
    const uint32_t left = a.request.GetRawLength() - at;
    NLX_LOG(NLX_LOG_INFO,
            L"Cohu combined latch/home status command at %u: 0x%02X 0x%02X 0x%02X 0x%02X", at,
            left > 0 ? d[0] : 0, left > 1 ? d[1] : 0, left > 2 ? d[2] : 0, left > 3 ? d[3] : 0);
    NLX_Status status = Finish(a);
    if (status != NLX_STATUS_OK)
        return status;
    const NLX_CohuCommandRow* next = FindByText(a);
    if (!next)
        return NLX_CohuRefused();
    if (!IsStatusQuery(next->caseNumber)) {
        NLX_LOG(NLX_LOG_ERROR, L"Cohu - Unimplemented combined latch/home status command ID: %d",
                next->caseNumber);
        return NLX_CohuRefused();
    }
    a.request.SetReadPosition(at + static_cast<uint32_t>(std::strlen(next->pattern)));
    a.text.clear();
    a.caseNumber = next->caseNumber;
    status = RunHandler(a);
    if (status != NLX_STATUS_OK)
        return status;
    status = Finish(a);
    if (status != NLX_STATUS_OK)
        return status;
    a.outcome = NLX_CohuOutcome::kAppended;
    return NLX_STATUS_OK;
}

// The row of the frame's command; the repair of a zoom frame with an extra
// checksum byte from one maker's controllers.
const NLX_CohuCommandRow* FindCommand(NLX_MessageCohu& request) {
    uint8_t* raw = request.GetRawBuffer();
    const int32_t length = static_cast<int32_t>(request.GetRawLength());
    for (const NLX_CohuCommandRow& row : NLX_CohuCommandTable()) {
        const int32_t n = static_cast<int32_t>(std::strlen(row.pattern));
        if (length < n + 2 || std::memcmp(raw + 2, row.pattern, static_cast<size_t>(n)) != 0)
            continue;
        const int32_t data = length - n - 3;
        if (data == row.dataLength || (data > row.dataLength && row.longerAllowed) ||
            (data >= 0 && row.dataLength == NLX_COHU_ANY))
            return &row;
        const bool zoom = row.caseNumber == 31 || row.caseNumber == 32;
        if (zoom && length == 7 && raw[4] == raw[6] && raw[5] >= '0' && raw[5] <= '2') {
            NLX_LOG(NLX_LOG_DEV,
                    L"Cohu - Ignoring extra checksum byte inserted in zoom command by DTC");
            raw[4] = raw[5];
            raw[5] = raw[6];
            request.SetRawLength(6);
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- shared helpers

NLX_Status NLX_CohuRefused() {
    return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
}

NLX_Status NLX_CohuReadBytes(NLX_CohuAnswer& a, char* out, uint32_t n) {
    if (n > a.Unread())
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    const NLX_Status status = a.request.ReadRawBytes(out, n);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_CohuReadByte(NLX_CohuAnswer& a, uint8_t& out) {
    if (a.Unread() < 1)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    const NLX_Status status = a.request.ReadRawUInt8(out);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

std::string NLX_CohuDecimalField(int32_t value, uint32_t width) {
    int64_t largest = 1;
    for (uint32_t i = 0; i < width; ++i) largest *= 10;
    const bool negative = value < 0;
    const uint32_t digits = negative ? width - 1 : width;
    int64_t limit = 1;
    for (uint32_t i = 0; i < digits; ++i) limit *= 10;
    int64_t magnitude = negative ? -static_cast<int64_t>(value) : value;
    if (magnitude > limit - 1)
        magnitude = limit - 1;
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%0*lld", static_cast<int>(digits),
                  static_cast<long long>(magnitude));
    return (negative ? "-" : "") + std::string(buffer);
}

std::string NLX_CohuHexField(uint32_t value, uint32_t width) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out(width, '0');
    for (uint32_t i = 0; i < width; ++i) out[width - 1 - i] = kDigits[(value >> (4 * i)) & 0xFu];
    return out;
}

std::wstring NLX_CohuWide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

bool NLX_CohuHexData(const char* characters, uint32_t n, uint32_t& value) {
    return NLX_HexToUInt32(characters, n, value) == NLX_STATUS_OK;
}

int32_t NLX_CohuValue(int32_t (NLX_Camera::*get)(int32_t&) const, const NLX_Camera& camera) {
    int32_t value = 0;
    (camera.*get)(value);
    return value;
}

void NLX_CohuAnswer::LogChange(const wchar_t* what) const {
    NLX_LOG(NLX_LOG_SYSTEM, L"Cohu - %S requested by %S", std::wstring(what),
            request.GetAddress().GetText());
}

NLX_Status NLX_MessageCohu::ProcessRequest() {
    NLX_Status status = NLX_STATUS_OK;
    if (!HandleCameraPassThroughCommand(GetRawBuffer(), GetRawLength(), status) &&
        status == NLX_STATUS_OK) {
        SetReadPosition(0);
        uint8_t frame = 0, address = 0;
        status = ReadRawUInt8(frame);
        if (status == NLX_STATUS_OK && frame != NLX_COHU_FRAME) {
            NLX_LOG(NLX_LOG_ERROR, L"Cohu: Message does not start with frame character 0xF8");
            status = NLX_STATUS_OPERATION_FAILED;
        }
        if (status == NLX_STATUS_OK)
            status = ReadRawUInt8(address);
        if (status == NLX_STATUS_OK) {
            TraceText() << L"<Adr=" << address << L">";
            const NLX_Camera* camera = dynamic_cast<NLX_Camera*>(GetDevice());
            NLX_DeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
            uint32_t own = 0;
            {
                NLX_ConfigurationHold hold(properties);
                own = properties ? properties->GetMultiDropId() & 0xFFu : 0;
            }
            if (address != kBroadcast && address != own) {
                uint32_t last = g_lastIgnoredAddress.load();
                LogIgnoredNonBroadcast(L"Cohu", last, address, own);
                g_lastIgnoredAddress.store(last);
            } else {
                NLX_Address effective = GetEffectiveAddress();
                effective.SetDeviceAddress(static_cast<int32_t>(own));
                SetAddress(effective);
                status = AnswerRequest();
            }
        }
    }
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
    NotifyParent();
    return status;
}

NLX_Status NLX_MessageCohu::AnswerRequest() {
    auto* camera = dynamic_cast<NLX_Camera*>(GetDevice());
    if (!camera)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    uint32_t own = 0;
    {
        NLX_DeviceProperties* properties = camera->GetDeviceProperties();
        NLX_ConfigurationHold hold(properties);
        own = properties ? properties->GetMultiDropId() & 0xFFu : 0;
    }
    NLX_Message* created = nullptr;
    NLX_Status status = NLX_CreateDeviceMessage(camera, NLX_MESSID_COHU_RAW_FRAME, created);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    auto* reply = dynamic_cast<NLX_MessageCohu*>(created);
    if (!reply) {
        created->Release();
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    reply->InheritPhysical(*this);
    reply->TraceText() << L"<ACK><Adr=" << own << L">";

    NLX_CohuAnswer a(*this, *reply, *camera, own);
    const NLX_CohuCommandRow* row = FindCommand(*this);
    if (!row) {
        status = NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    } else {
        SetReadPosition(2 + static_cast<uint32_t>(std::strlen(row->pattern)));
        if (row->echo)
            a.text = row->echo;
        a.caseNumber = row->caseNumber;
        status = RunHandler(a);
        if (status == NLX_STATUS_OK && IsStatusQuery(row->caseNumber))
            status = SecondStatusQuery(a);
        if (status == NLX_STATUS_OK)
            status = Finish(a);
    }
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        reply->Release();
        return status;
    }
    // A callback of the request (the reset) acts once the reply is out.
    if (HasCallback())
        reply->TakeCallbackFrom(*this);
    LogTraffic(NLX_LOG_MSG_PARSED_DEVICE);
    status = AddChild(reply);
    if (status != NLX_STATUS_OK) {
        reply->Release();
        return NLX_FAIL(status);
    }
    return a.result;
}
