// The Pelco D device side: the received request's checks and address filter,
// the standard commands (pan, tilt, zoom, focus and iris bits), the answers
// and the pass-through acknowledgement. Extended commands: PelcoDExtended.cpp.

#include <atomic>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraHelpers.h"
#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/Version.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessagePelcoD.h"
#include "protocols-cohu-pelco-ntcip/pelco/PelcoDCodes.h"

namespace {

constexpr uint32_t kConfigurationCommand = 0x0F;
constexpr uint32_t kQueryCommand = 0x45;

// The address of the last request ignored as another camera's, process-wide:
// a repeat is logged at the device-traffic type only.
std::atomic<uint32_t> g_lastIgnoredAddress{0xFFFFFFFFu};

// Standard command bits: command 1, then command 2.
enum : uint32_t {
    kSense = 0x80,
    kAutoScan = 0x10,
    kCameraPower = 0x08,
    kIrisClose = 0x04,
    kIrisOpen = 0x02,
    kFocusNear = 0x01,
};
enum : uint32_t {
    kFocusFar = 0x80,
    kZoomWide = 0x40,
    kZoomTele = 0x20,
    kTiltDown = 0x10,
    kTiltUp = 0x08,
    kPanLeft = 0x04,
    kPanRight = 0x02,
};

enum : int32_t { kStop = 1, kMoveAtSpeed = 4 };
enum : int32_t { kMenuEnter = 4, kMenuEscape = 5 };

NLX_Camera* CameraOf(const NLX_Message& message) {
    return dynamic_cast<NLX_Camera*>(message.GetDevice());
}

bool IsMoving(NLX_Camera* camera, int32_t axis) {
    NLX_CameraAxis* axes = camera ? camera->GetAxisStates() : nullptr;
    const int32_t command = axes ? axes[axis].command.load() : 0;
    return command != 0 && command != kStop;
}

int32_t DefaultSpeed(NLX_Camera* camera, int32_t axis) {
    NLX_CameraAxis* axes = camera ? camera->GetAxisStates() : nullptr;
    return axes ? axes[axis].defaultSpeed.load() : 0x8000;
}

bool SennetPelco(NLX_Camera* camera) {
    NLX_DeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    NLX_ConfigurationHold hold(properties);
    return properties && properties->GetSennetPelco();
}

// A version number as one character of the query answer.
uint8_t VersionCharacter(int32_t n) {
    if (n < 0)
        n = 0;
    return static_cast<uint8_t>(n < 10 ? '0' + n : 0x3A + (n - 10) % 26);
}

struct ModelRow {
    int32_t model;
    const char* kind;  // bytes 2-6
    const char* lens;  // bytes 7-11
};

// clang-format off
const ModelRow kModelRows[] = {
    {6,  "720P-", "H.264"},
    {28, "720P-", "RT418"},
    {31, "720P-", "RTII "},
    {9,  "720HD", "H.264"},
    {10, "VEnc-", "H.264"},
    {12, "Thrm-", "H.264"},
    {22, "PM72-", "H.264"},
};
// clang-format on

}  // namespace

uint32_t NLX_MessagePelcoD::OwnAddress() const {
    const NLX_Camera* camera = CameraOf(*this);
    NLX_DeviceProperties* properties = camera ? camera->GetDeviceProperties() : nullptr;
    NLX_ConfigurationHold hold(properties);
    return properties ? properties->GetMultiDropId() & 0xFFu : 0;
}

void NLX_MessagePelcoD::LogChange(const wchar_t* what) const {
    NLX_LOG(NLX_LOG_SYSTEM, L"PelcoD - %S requested by %S", std::wstring(what),
            GetAddress().GetText());
}

NLX_Status NLX_MessagePelcoD::ProcessRequest() {
    NLX_Status status = NLX_STATUS_OK;
    if (!HandleCameraPassThroughCommand(GetRawBuffer(), GetRawLength(), status) &&
        status == NLX_STATUS_OK)
        status = ReadRequest();
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
    NotifyParent();
    return status;
}

NLX_Status NLX_MessagePelcoD::ReadRequest() {
    SetReadPosition(0);
    uint8_t sync = 0, wireAddress = 0, c1 = 0, c2 = 0, d1 = 0, d2 = 0, etx = 0, theirs = 0;
    NLX_Status status = ReadRawUInt8(sync);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (sync != m_sync)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    for (uint8_t* field : {&wireAddress, &c1, &c2, &d1, &d2}) {
        status = ReadRawUInt8(*field);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    uint32_t address = wireAddress + (m_pelcoP ? 1u : 0u);
    TraceText() << L"<Adr=" << address << L">";
    if (m_pelcoP) {
        status = ReadRawUInt8(etx);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (etx != NLX_PELCO_P_ETX)
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    status = ReadRawUInt8(theirs);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_requestChecksum = m_pelcoP ? (c1 ^ c2 ^ d1 ^ d2 ^ sync ^ wireAddress ^ NLX_PELCO_P_ETX)
                                 : (c1 + c2 + d1 + d2 + address);
    if ((m_requestChecksum & 0xFFu) != theirs) {
        NLX_LOG(NLX_LOG_DEV, L"PelcoD - Mismatched checksum: theirs/ours 0x%02X/0x%02X", theirs,
                m_requestChecksum & 0xFFu);
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    m_command1 = c1;
    m_command2 = c2;
    if (m_pelcoP) {
        m_command2 = c2 | ((c1 & 1u) << 7);
        m_command1 = c1 >> 1;
    }
    m_data1 = d1;
    m_data2 = d2;
    const bool extended = (m_command2 & 1u) != 0;
    SetMessageId(extended ? NLX_MESSID_PELCO_EXTENDED_COMMAND
                          : NLX_MESSID_PELCO_STANDARD_COMMAND_4003);

    const uint32_t own = OwnAddress();
    if (address != own) {
        const bool special =
            m_command2 == kConfigurationCommand && address == (m_pelcoP ? 255u : 254u);
        if (!special) {
            if (!extended || m_command2 != kQueryCommand) {
                uint32_t last = g_lastIgnoredAddress.load();
                LogIgnoredNonBroadcast(L"PelcoD", last, address, own);
                g_lastIgnoredAddress.store(last);
                return NLX_STATUS_OK;
            }
            address = own;
        }
    }
    NLX_Address effective = GetEffectiveAddress();
    effective.SetDeviceAddress(static_cast<int32_t>(address));
    SetAddress(effective);
    status = extended ? HandleExtendedCommand() : HandleStandardCommand();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessagePelcoD::CreateResponse(NLX_MessagePelcoD*& response) {
    response = nullptr;
    NLX_Message* created = nullptr;
    NLX_Status status = NLX_CreateDeviceMessage(
        GetDevice(), m_pelcoP ? NLX_MESSID_PELCO_P_RAW_FRAME : NLX_MESSID_PELCO_D_RAW_FRAME,
        created);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    response = dynamic_cast<NLX_MessagePelcoD*>(created);
    if (!response) {
        created->Release();
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    response->SetPelcoP(m_pelcoP);
    response->InheritPhysical(*this);
    response->TraceText() << L"<Adr=" << GetEffectiveAddress().GetDeviceAddress() << L">";
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePelcoD::AttachResponse(NLX_MessagePelcoD* response, NLX_Status status) {
    if (status == NLX_STATUS_OK) {
        LogTraffic(NLX_LOG_MSG_PARSED_DEVICE);
        status = AddChild(response);
    }
    if (status != NLX_STATUS_OK) {
        response->Release();
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePelcoD::HandleStandardCommand() {
    NLX_MessagePelcoD* response = nullptr;
    NLX_Status status = CreateResponse(response);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_Camera* camera = CameraOf(*this);
    const size_t traceLength = GetTraceText().size();
    int32_t menu = -1;
    if (camera && camera->GetOnScreenMenuState(menu) != NLX_STATUS_OK)
        menu = -1;
    const bool menuShows = menu != 0 && menu != -1;
    const bool on = (m_command1 & kSense) != 0;
    uint32_t c1 = m_command1;
    uint32_t c2 = m_command2;
    std::vector<NLX_Camera::AxisCommand> entries;

    if (c1 & kAutoScan)
        TraceText() << L"<AutoScan=" << (on ? L"On" : L"Off") << L">";
    if (c1 & kCameraPower) {
        TraceText() << L"<CameraPower=" << (on ? L"On" : L"Off") << L">";
        if (camera)
            camera->SetCameraPower(on ? 1 : 2);
    }
    // Iris: with the menu showing, open and close enter and leave it, and
    // the other moves of the request are not made.
    bool focusStopOnly = false;
    if ((c1 & (kIrisOpen | kIrisClose)) && menuShows) {
        const bool enter = (c1 & kIrisOpen) != 0;
        TraceText() << (enter ? L"<OnScreenMenuEnter>" : L"<OnScreenMenuEscape>");
        if (camera)
            camera->SendOnScreenMenuCommand(enter ? kMenuEnter : kMenuEscape);
        c2 &= ~(kZoomWide | kZoomTele | kTiltDown | kTiltUp | kPanLeft | kPanRight);
        focusStopOnly = true;
    } else if (c1 & (kIrisOpen | kIrisClose)) {
        const int32_t s = DefaultSpeed(camera, NLX_CameraParameters::kIris);
        const bool open = (c1 & kIrisOpen) != 0;
        TraceText() << (open ? L"<IrisOpen>" : L"<IrisClose>");
        entries.push_back({NLX_CameraParameters::kIris, kMoveAtSpeed, open ? -s : s, 0});
    } else if (IsMoving(camera, NLX_CameraParameters::kIris)) {
        TraceText() << L"<IrisStop>";
        entries.push_back({NLX_CameraParameters::kIris, kStop, 0, 0});
    }
    // Focus: with the menu showing, far hides it; near enters it on model 8.
    bool hideMenu = false;
    const bool focusBits = (c1 & kFocusNear) || (c2 & kFocusFar);
    if (focusBits && !focusStopOnly && menuShows && !(c1 & kFocusNear)) {
        hideMenu = true;
    } else if (focusBits && !focusStopOnly && menuShows && camera &&
               camera->GetCameraModel() == 8) {
        TraceText() << L"<OnScreenMenuEnter>";
        camera->SendOnScreenMenuCommand(kMenuEnter);
        c2 &= ~(kZoomWide | kZoomTele | kTiltDown | kTiltUp | kPanLeft | kPanRight);
    } else if (focusBits && !focusStopOnly) {
        const int32_t s = DefaultSpeed(camera, NLX_CameraParameters::kFocus);
        const bool near = (c1 & kFocusNear) != 0;
        TraceText() << (near ? L"<FocusNear>" : L"<FocusFar>");
        entries.push_back({NLX_CameraParameters::kFocus, kMoveAtSpeed, near ? -s : s, 0});
    } else if (!focusBits && IsMoving(camera, NLX_CameraParameters::kFocus)) {
        TraceText() << L"<FocusStop>";
        entries.push_back({NLX_CameraParameters::kFocus, kStop, 0, 0});
    }
    // Zoom.
    if (c2 & (kZoomWide | kZoomTele)) {
        const int32_t z = camera ? camera->GetZoomSpeedDefault() : 0;
        const bool wide = (c2 & kZoomWide) != 0;
        TraceText() << (wide ? L"<ZoomWide>" : L"<ZoomTele>");
        entries.push_back({NLX_CameraParameters::kZoom, kMoveAtSpeed, wide ? -z : z, 0});
    } else if (IsMoving(camera, NLX_CameraParameters::kZoom)) {
        TraceText() << L"<ZoomStop>";
        entries.push_back({NLX_CameraParameters::kZoom, kStop, 0, 0});
    }
    // Tilt and pan always send one entry each.
    const int32_t full = SennetPelco(camera) ? 0x7FFF : 0xFFFF;
    const int32_t tilt = NLX_ScaleMagnitude(static_cast<int32_t>(m_data2), 64, full);
    if (c2 & (kTiltDown | kTiltUp)) {
        const bool down = (c2 & kTiltDown) != 0;
        TraceText() << (down ? L"<TiltDown>" : L"<TiltUp>") << L"<" << m_data2 << L">";
        entries.push_back({NLX_CameraParameters::kTilt, kMoveAtSpeed, down ? -tilt : tilt, 0});
    } else {
        TraceText() << L"<TiltStop>";
        entries.push_back({NLX_CameraParameters::kTilt, kStop, 0, 0});
    }
    const int32_t pan = NLX_ScaleMagnitude(static_cast<int32_t>(m_data1), 64, full);
    if (c2 & (kPanLeft | kPanRight)) {
        const bool left = (c2 & kPanLeft) != 0;
        TraceText() << (left ? L"<PanLeft>" : L"<PanRight>") << L"<" << m_data1 << L">";
        entries.push_back({NLX_CameraParameters::kPan, kMoveAtSpeed, left ? -pan : pan, 0});
    } else {
        TraceText() << L"<PanStop>";
        entries.push_back({NLX_CameraParameters::kPan, kStop, 0, 0});
    }

    if (hideMenu) {
        const std::wstring kept = GetTraceText().substr(0, traceLength);
        ClearTraceText();
        TraceText() << kept << L"<HideOnScreenMenu>";
        if (camera)
            camera->SetOnScreenMenuState(0);
    } else if (camera) {
        camera->SetAxisCommands(entries.data(), entries.size());
    }
    status = BuildGeneralResponse(*response, OwnAddress(), 0);
    return AttachResponse(response, status);
}

// ---------------------------------------------------------------- answers

NLX_Status NLX_MessagePelcoD::AppendChecksummed(NLX_MessagePelcoD& response, uint32_t address,
                                                const uint8_t* bytes, uint32_t count, uint32_t seed,
                                                bool seeded, uint32_t firstSummed) {
    std::vector<uint8_t> frame = {m_sync, static_cast<uint8_t>(m_pelcoP ? address - 1 : address)};
    frame.insert(frame.end(), bytes, bytes + count);
    uint32_t check = 0;
    if (m_pelcoP) {
        frame.push_back(NLX_PELCO_P_ETX);
        check = seed;
        for (uint8_t b : frame) check = seeded ? check + b : check ^ b;
    } else {
        check = seeded ? seed : 0;
        for (size_t i = firstSummed; i < frame.size(); ++i) check += frame[i];
    }
    frame.push_back(static_cast<uint8_t>(check & 0xFFu));
    const NLX_Status status =
        response.AppendRawBytes(frame.data(), static_cast<uint32_t>(frame.size()));
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_MessagePelcoD::BuildGeneralResponse(NLX_MessagePelcoD& response, uint32_t address,
                                                   uint32_t alarm) {
    const uint8_t body[] = {static_cast<uint8_t>(alarm)};
    if (alarm == 0)
        response.TraceText() << L"<OK>";
    else
        response.TraceText() << L"<Alarm=" << NLX_PelcoHex2(alarm & 0xFFu) << L">";
    // Pelco D: the request checksum plus the alarm; Pelco P: the XOR of all.
    if (m_pelcoP)
        return AppendChecksummed(response, address, body, 1, 0, false, 0);
    return AppendChecksummed(response, address, body, 1, m_requestChecksum, true, 2);
}

NLX_Status NLX_MessagePelcoD::BuildExtendedResponse(NLX_MessagePelcoD& response, uint32_t code,
                                                    uint32_t address, uint32_t data1,
                                                    uint32_t data2) {
    const uint8_t body[] = {0, static_cast<uint8_t>(code), static_cast<uint8_t>(data1),
                            static_cast<uint8_t>(data2)};
    return AppendChecksummed(response, address, body, 4, 0, false, 1);
}

NLX_Status NLX_MessagePelcoD::BuildDataResponse(NLX_MessagePelcoD& response, uint32_t address,
                                                const uint8_t* bytes, uint32_t count) {
    return AppendChecksummed(response, address, bytes, count, m_requestChecksum, true, 1);
}

NLX_Status NLX_MessagePelcoD::BuildQueryResponse(NLX_MessagePelcoD& response, uint32_t address) {
    const NLX_Camera* camera = CameraOf(*this);
    const NLX_Version version;
    uint8_t field[15] = {};
    FillModelField(camera ? camera->GetCameraModel() : -1, version.major, version.minor,
                   version.build, field);
    response.TraceText() << L"<Model=";
    for (uint8_t c : field)
        if (c != 0)
            response.TraceText() << static_cast<wchar_t>(c);
    response.TraceText() << L">";
    if (!m_pelcoP)
        return AppendChecksummed(response, address, field, 15, m_requestChecksum, true, 1);
    // Pelco P: the request checksum XOR every byte.
    std::vector<uint8_t> frame = {m_sync, static_cast<uint8_t>(address - 1)};
    frame.insert(frame.end(), field, field + 15);
    frame.push_back(NLX_PELCO_P_ETX);
    uint32_t check = m_requestChecksum;
    for (uint8_t b : frame) check ^= b;
    frame.push_back(static_cast<uint8_t>(check & 0xFFu));
    const NLX_Status status =
        response.AppendRawBytes(frame.data(), static_cast<uint32_t>(frame.size()));
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

void NLX_MessagePelcoD::FillModelField(int32_t model, int32_t major, int32_t minor, int32_t build,
                                       uint8_t (&field)[15]) {
    const char* kind = "720??";
    const char* lens = "H.264";
    for (const ModelRow& row : kModelRows)
        if (row.model == model) {
            kind = row.kind;
            lens = row.lens;
        }
    field[0] = 'Q';
    field[1] = 'Z';
    for (int i = 0; i < 5; ++i) {
        field[2 + i] = static_cast<uint8_t>(kind[i]);
        field[7 + i] = static_cast<uint8_t>(lens[i]);
    }
    field[12] = VersionCharacter(major);
    field[13] = VersionCharacter(minor);
    field[14] = VersionCharacter(build);
}

NLX_Status NLX_MessagePelcoD::AcknowledgePassThrough(NLX_MessagePhysical* reply) {
    auto* response = dynamic_cast<NLX_MessagePelcoD*>(reply);
    if (!response)
        return NLX_STATUS_OK;
    response->SetPelcoP(m_pelcoP);
    response->TraceText() << L"<GeneralResponse>";
    const uint32_t own = OwnAddress();
    m_requestChecksum += m_pelcoP ? own - 1 : own;
    const NLX_Status status = BuildGeneralResponse(*response, own, 0);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
