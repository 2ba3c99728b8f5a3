// The Pelco D device side's extended commands (command 2 odd), one handler
// per command in a table, and the preset numbers that act as commands.

#include <algorithm>
#include <vector>

#include "camera/BatchPropertyUpdate.h"
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessagePelcoD.h"
#include "protocols-cohu-pelco-ntcip/pelco/PelcoDCodes.h"

namespace {

constexpr int32_t kGoToPosition = 3;
constexpr int32_t kDefaultDwell = 10;
constexpr int32_t kRebootDelayMs = 1000;

NLX_Status Refused() {
    return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
}

NLX_Status Traced(NLX_Status status) {
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Camera& CameraOf(const NLX_Message& message) {
    // HandleExtendedCommand checks that the device is a camera.
    return *dynamic_cast<NLX_Camera*>(message.GetDevice());
}

// A setting's value scaled from one of the camera's parameter ranges onto
// the device's 0..255; a camera without parameters has only empty ranges.
int32_t FromParameterRange(const NLX_Camera& camera, NLX_CameraRange NLX_CameraParameters::*range,
                           uint32_t value) {
    const NLX_CameraParameters* parameters = camera.GetCameraParameters();
    if (!parameters)
        return 0;
    const NLX_CameraRange& r = parameters->*range;
    return NLX_MapRange(static_cast<int32_t>(value), r.minimum.load(), r.maximum.load(), 0, 255);
}

// The smallest Pelco zoom position (1.00x) for a maximum magnification.
int32_t MinimumZoomPosition(int32_t maximum) {
    return static_cast<int32_t>((6553500LL + maximum - 1) / maximum);
}

struct ProtocolName {
    uint32_t bits;  // of the configuration byte (data 2 AND 6)
    NLX_eMessageProtocol protocol;
    const wchar_t* name;
};

const ProtocolName kProtocolNames[] = {
    {0, NLX_PROTOCOL_PELCO_D, L"Pelco-D"},
    {2, NLX_PROTOCOL_PELCO_P, L"Pelco-P"},
    {4, NLX_PROTOCOL_COHU, L"Cohu"},
    {6, NLX_PROTOCOL_JAVELIN, L"Javelin"},
};

bool Contains(const std::vector<int32_t>& list, int32_t value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

const wchar_t* WideDynamicRangeName(int32_t mode) {
    switch (mode) {
        case 1:
            return L"On";
        case 2:
            return L"On (Glare 1)";
        case 3:
            return L"On (Glare 2)";
        default:
            return L"Off";
    }
}

}  // namespace

struct NLX_MessagePelcoD::ExtendedRow {
    uint32_t command;
    NLX_Status (NLX_MessagePelcoD::*handler)(NLX_MessagePelcoD& response);
};

// clang-format off
const NLX_MessagePelcoD::ExtendedRow NLX_MessagePelcoD::kExtendedRows[] = {
    {0x03, &NLX_MessagePelcoD::SetPreset},
    {0x07, &NLX_MessagePelcoD::GotoPresetCommand},
    {0x09, &NLX_MessagePelcoD::SetAuxiliary},
    {0x0B, &NLX_MessagePelcoD::ClearAuxiliary},
    {0x0F, &NLX_MessagePelcoD::RemoteReset},
    {0x15, &NLX_MessagePelcoD::WriteCharacter},
    {0x1F, &NLX_MessagePelcoD::PatternStart},
    {0x21, &NLX_MessagePelcoD::PatternStop},
    {0x23, &NLX_MessagePelcoD::RunPattern},
    {0x25, &NLX_MessagePelcoD::ZoomSpeed},
    {0x29, &NLX_MessagePelcoD::SettingsReset},
    {0x2B, &NLX_MessagePelcoD::AutoFocus},
    {0x2D, &NLX_MessagePelcoD::AutoIris},
    {0x2F, &NLX_MessagePelcoD::MaxAgc},
    {0x31, &NLX_MessagePelcoD::BacklightCompensation},
    {0x33, &NLX_MessagePelcoD::WhiteBalanceMode},
    {0x37, &NLX_MessagePelcoD::SlowShutter},
    {0x3B, &NLX_MessagePelcoD::WhiteBalanceGain},
    {0x3F, &NLX_MessagePelcoD::GainPosition},
    {0x45, &NLX_MessagePelcoD::Query},
    {0x4B, &NLX_MessagePelcoD::PanPositionSet},
    {0x4D, &NLX_MessagePelcoD::TiltPositionSet},
    {0x4F, &NLX_MessagePelcoD::ZoomPositionSet},
    {0x51, &NLX_MessagePelcoD::PanPositionGet},
    {0x53, &NLX_MessagePelcoD::TiltPositionGet},
    {0x55, &NLX_MessagePelcoD::ZoomPositionGet},
    {0x61, &NLX_MessagePelcoD::ZoomMagnificationGet},
    {0x69, &NLX_MessagePelcoD::ExposureMode},
    {0x6F, &NLX_MessagePelcoD::ShutterSpeed},
    {0x71, &NLX_MessagePelcoD::Brightness},
    {0x75, &NLX_MessagePelcoD::ExposureCompensation},
    {0x7B, &NLX_MessagePelcoD::DayNight},
    {0x7D, &NLX_MessagePelcoD::IrisPosition},
    {0x7F, &NLX_MessagePelcoD::VideoFormatSet},
    {0x81, &NLX_MessagePelcoD::VideoFormatGet},
    {0x87, &NLX_MessagePelcoD::CameraPreset},
    {0xA1, &NLX_MessagePelcoD::WhiteBalanceModeGet},
    {0xA3, &NLX_MessagePelcoD::WhiteBalanceGainsGet},
    {0xA5, &NLX_MessagePelcoD::CameraDataGet},
    {0xA7, &NLX_MessagePelcoD::DefogModeSet},
    {0xA9, &NLX_MessagePelcoD::WideDynamicRange},
    {0xAB, &NLX_MessagePelcoD::CameraOverlay},
};
// clang-format on

NLX_Status NLX_MessagePelcoD::HandleExtendedCommand() {
    if (!dynamic_cast<NLX_Camera*>(GetDevice()))
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_MessagePelcoD* response = nullptr;
    NLX_Status status = CreateResponse(response);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const ExtendedRow* row = nullptr;
    for (const ExtendedRow& candidate : kExtendedRows)
        if (candidate.command == m_command2)
            row = &candidate;
    status = row ? (this->*row->handler)(*response) : Refused();
    // A callback of the request (the reboot) acts once the answer is out.
    if (status == NLX_STATUS_OK && HasCallback())
        response->TakeCallbackFrom(*this);
    return AttachResponse(response, status);
}

NLX_Status NLX_MessagePelcoD::General(NLX_MessagePelcoD& response) {
    const uint32_t address = static_cast<uint32_t>(GetEffectiveAddress().GetDeviceAddress());
    return Traced(BuildGeneralResponse(response, address, 0));
}

NLX_Status NLX_MessagePelcoD::AddTourEntryIfProgramming(int32_t preset) {
    NLX_CameraTourTable& tours = CameraOf(*this).GetTours();
    const int32_t edited = tours.editIndex.load();
    if (edited < 0 || edited >= tours.count.load())
        return NLX_STATUS_OK;
    const int32_t dwell = m_data1 != 0 ? static_cast<int32_t>(m_data1) : kDefaultDwell;
    return Traced(CameraOf(*this).AddTourEntry(preset, dwell));
}

// ---------------------------------------------------------------- presets and tours

NLX_Status NLX_MessagePelcoD::SetPreset(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    const int32_t n = static_cast<int32_t>(m_data2);
    if (n >= 1 && n <= static_cast<int32_t>(camera.GetPresetCount()) && n != 60) {
        TraceText() << L"<SavePreset><" << n << L">";
        NLX_Status status = camera.SavePreset(n - 1);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        LogChange(L"Preset store");
        status = AddTourEntryIfProgramming(n - 1);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    } else if (HandleSpecialPreset(*this, n) != NLX_STATUS_OK) {
        return Refused();
    }
    return General(response);
}

NLX_Status NLX_MessagePelcoD::GotoPresetCommand(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    const int32_t n = static_cast<int32_t>(m_data2);
    if (n == 0x21) {
        TraceText() << L"<Flip180><NotHandled>";
    } else if (n == 0x22) {
        TraceText() << L"<GotoZeroPan><NotHandled>";
    } else if (n >= 1 && n <= static_cast<int32_t>(camera.GetPresetCount())) {
        TraceText() << L"<GotoPreset><" << n << L">";
        camera.GotoPreset(n - 1);
        const NLX_Status status = AddTourEntryIfProgramming(n - 1);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    } else {
        return Refused();
    }
    return General(response);
}

NLX_Status NLX_MessagePelcoD::PatternStart(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    const int32_t n = static_cast<int32_t>(m_data2);
    if (n < 1 || n > camera.GetTours().count.load())
        return Refused();
    TraceText() << L"<SetPatternStart><" << n << L">";
    camera.BeginTourEdit(n - 1);
    return General(response);
}

NLX_Status NLX_MessagePelcoD::PatternStop(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    const int32_t edited = camera.GetTours().editIndex.load();
    if (edited == -1 || edited > camera.GetTours().count.load())
        return Refused();
    TraceText() << L"<SetPatternStop>";
    camera.EndTourEdit(edited);
    LogChange(L"Tour store");
    return General(response);
}

NLX_Status NLX_MessagePelcoD::RunPattern(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    const int32_t n = static_cast<int32_t>(m_data2);
    if (n < 1 || n > camera.GetTours().count.load())
        return Refused();
    TraceText() << L"<RunPattern><" << n << L">";
    camera.StartTour(n - 1);
    return General(response);
}

NLX_Status NLX_MessagePelcoD::CameraPreset(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    const int32_t n = static_cast<int32_t>(m_data2);
    if (n == 0) {
        TraceText() << L"<CameraPresetCustomUnsupported>";
        return General(response);
    }
    if (n - 1 >= camera.GetCameraPresetCount()) {
        NLX_LOG(NLX_LOG_ERROR, L"PelcoD - Invalid camera preset index %u",
                static_cast<uint32_t>(n - 1));
        return Refused();
    }
    const wchar_t* name = nullptr;
    switch (m_data1) {
        case 0:
            name = L"CameraPresetReset";
            camera.ResetCameraPreset(n - 1);
            break;
        case 1:
            name = L"CameraPresetSave";
            camera.SaveCameraPreset(n - 1);
            break;
        case 2:
            name = L"CameraPresetLoad";
            camera.RecallCameraPreset(n - 1);
            break;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"PelcoD - Unknown camera preset control code %d",
                    static_cast<int32_t>(m_data1));
            return Refused();
    }
    TraceText() << L"<" << name << L"><" << n << L">";
    return General(response);
}

NLX_Status NLX_MessagePelcoD::HandleSpecialPreset(NLX_Message& message, int32_t preset) {
    auto* camera = dynamic_cast<NLX_Camera*>(message.GetDevice());
    if (!camera)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    std::wostringstream& trace = message.TraceText();
    NLX_Status status = NLX_STATUS_OK;
    switch (preset) {
        case 60:
            trace << L"<SetBlockCameraDefaults>";
            status = camera->SavePreset(59);
            break;
        case 69:
            trace << L"<SetCameraPassThrough=On>";
            status = camera->SetCameraPassThrough(true);
            break;
        case 70: {
            int32_t mode = 0;
            camera->GetDefogMode(mode);
            std::vector<int32_t> choices;
            camera->GetDefogChoices(choices);
            const int32_t next = mode == 1 ? (Contains(choices, 2) ? 2 : 0) : mode == 2 ? 0 : 1;
            trace << L"<DefogToggle=" << (next == 1 ? L"On>" : next == 2 ? L"Auto>" : L"Off>");
            status = camera->SetDefogMode(next);
            break;
        }
        case 71: {
            int32_t mode = 0;
            camera->GetWideDynamicRangeMode(mode);
            std::vector<int32_t> choices;
            camera->GetWideDynamicRangeChoices(choices);
            int32_t next = 1;
            if (mode == 1)
                next = Contains(choices, 2) ? 2 : Contains(choices, 3) ? 3 : 0;
            else if (mode == 2)
                next = 3;
            else if (mode == 3)
                next = 0;
            trace << L"<WDRToggle=" << WideDynamicRangeName(next) << L">";
            status = camera->SetWideDynamicRangeMode(next);
            break;
        }
        case 80:
            trace << L"<EISModeSet><Off>";
            status = camera->SetImageStabilization(0);
            break;
        case 81:
        case 83:
            trace << L"<EISModeSet><10Hz>";
            status = camera->SetImageStabilization(1);
            break;
        case 82:
            trace << L"<EISModeSet><5Hz>";
            status = camera->SetImageStabilization(2);
            break;
        case 86:
            trace << L"<MaxDigitalZoomSet><12X>";
            status = camera->SetZoomDigitalMax(1200);
            break;
        case 87:
            trace << L"<MaxDigitalZoomSet><1X>";
            status = camera->SetZoomDigitalMax(100);
            break;
        case 95:
            trace << L"<ShowOnScreenMenu>";
            status = camera->SetOnScreenMenuState(1);
            if (status != NLX_STATUS_OK)
                NLX_LOG(NLX_LOG_ERROR, L"Preset - Error showing on screen menu: %S",
                        std::wstring(NLX_StatusName(status)));
            break;
        default:
            return NLX_STATUS_NOT_FOUND;
    }
    return Traced(status);
}

// ---------------------------------------------------------------- link settings and resets

NLX_Status NLX_MessagePelcoD::RemoteReset(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    const uint32_t address = static_cast<uint32_t>(GetEffectiveAddress().GetDeviceAddress());
    const uint32_t own = OwnAddress();
    if (address == (m_pelcoP ? 255u : 254u) && m_data1 != 0) {
        const ProtocolName& protocol = kProtocolNames[(m_data2 & 6u) / 2];
        TraceText() << (own == address ? L"<SpecialReset>" : L"<SetConfigByte>");
        if (m_data1 > 254) {
            NLX_LOG(NLX_LOG_ERROR, L"PelcoD - Invalid camera address '%d'",
                    static_cast<int32_t>(m_data1));
            return Refused();
        }
        TraceText() << L"<Address=" << m_data1 << L"><Protocol=" << protocol.name << L">";
        LogChange(L"Address and protocol change");
        if (own != address) {
            // Applied once the answer has gone out with the old settings.
            auto callback = std::make_unique<NLX_MessageCallbackBatchPropertyUpdate>(&camera, true);
            NLX_BatchPropertyUpdate* batch = callback->GetBatch();
            if (!batch)
                return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
            NLX_Status status = batch->AddCameraAddress(m_data1);
            if (status == NLX_STATUS_OK)
                status = batch->AddSerialMessageProtocol(protocol.protocol);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            response.SetCallback(callback.release(), nullptr, 0, 0, true);
            return Traced(BuildGeneralResponse(response, own, 0));
        }
        camera.GetPropertySetters().NotifyPropertiesChanging();
        camera.GetPropertySetters().SetMultiDropId(m_data1);
        camera.GetPropertySetters().SetSerialProtocol(protocol.protocol);
        camera.GetPropertySetters().NotifyPropertiesChanged(true);
    }
    auto reboot = std::make_unique<NLX_MessageCallbackRebootDevice>(&camera, L"Pelco-D/P Protocol",
                                                                    kRebootDelayMs);
    if (!reboot->HoldsTask())
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    SetCallback(reboot.release(), nullptr, 0, 0, true);
    LogChange(L"Remote reset");
    return Traced(BuildGeneralResponse(response, own, 0));
}

// The on-screen title of a preset name set: acknowledged so that the
// controller's sequence goes on to the save; nothing is shown or stored.
NLX_Status NLX_MessagePelcoD::WriteCharacter(NLX_MessagePelcoD& response) {
    TraceText() << L"<WriteCharScreen><" << m_data1 << L"><" << static_cast<wchar_t>(m_data2)
                << L">";
    return General(response);
}

NLX_Status NLX_MessagePelcoD::SettingsReset(NLX_MessagePelcoD& response) {
    TraceText() << L"<CameraSettingsReset>";
    LogChange(L"Camera settings reset");
    CameraOf(*this).ResetSettings(0);
    return General(response);
}

NLX_Status NLX_MessagePelcoD::Query(NLX_MessagePelcoD& response) {
    if (m_data2 != 0x45) {
        TraceText() << L"<Query>";
        return Traced(
            BuildQueryResponse(response, GetEffectiveAddress().GetDeviceAddress() & 0xFFu));
    }
    NLX_Camera& camera = CameraOf(*this);
    int32_t serial = -1;
    {
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        if (camera.GetDeviceProperties())
            serial = static_cast<int32_t>(camera.GetDeviceProperties()->GetSerialProtocol());
    }
    TraceText() << L"<QueryConfigByte>";
    uint32_t value = 0;
    const wchar_t* name = L"Pelco-D";
    for (const ProtocolName& row : kProtocolNames)
        if (row.protocol == serial) {
            value = row.bits;
            name = row.name;
        }
    if (serial != NLX_PROTOCOL_PELCO_D && value == 0)
        NLX_LOG(NLX_LOG_INFO,
                L"PelcoD - Serial protocol %d not supported by Pelco-D protocol; returning "
                L"Pelco-D",
                serial);
    TraceText() << L"<Protocol=" << name << L">";
    return Traced(BuildExtendedResponse(
        response, 0x47, GetEffectiveAddress().GetDeviceAddress() & 0xFFu, 0, value));
}

// ---------------------------------------------------------------- auxiliaries and modes

NLX_Status NLX_MessagePelcoD::SetAuxiliary(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    TraceText() << L"<SetAux><";
    switch (m_data2) {
        case 1:
            TraceText() << L"Focus=Auto>";
            camera.SetFocusAutoEnabled(1);
            break;
        case 2:
            TraceText() << L"DigitalZoom=12x>";
            camera.SetZoomDigitalMax(1200);
            break;
        case 4: {
            int32_t mode = 0;
            camera.GetDayNightMode(mode);
            static const wchar_t* const kNames[] = {L"DayMode>", L"NightMode>", L"AutoMode>"};
            const int32_t next = mode >= 0 && mode <= 2 ? (mode + 1) % 3 : 0;
            TraceText() << L"DayNightToggle="
                        << (mode >= 0 && mode <= 2 ? kNames[mode] : L"Unknown->AutoMode>");
            camera.SetDayNightMode(next);
            break;
        }
        default:
            TraceText() << L"Unimplemented=" << NLX_PelcoHex2(m_data2) << L">";
            NLX_LOG(NLX_LOG_ERROR, L"PelcoD - Unimplemented set auxlilary code 0x%02X", m_data2);
            break;
    }
    return General(response);
}

NLX_Status NLX_MessagePelcoD::ClearAuxiliary(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    TraceText() << L"<ClearAux><";
    switch (m_data2) {
        case 1:
            TraceText() << L"Focus=Manual>";
            camera.SetFocusAutoEnabled(0);
            break;
        case 2:
            TraceText() << L"DigitalZoom=1x>";
            camera.SetZoomDigitalMax(100);
            break;
        case 4:
            TraceText() << L"DayNightMode=NoChange>";
            break;
        default:
            TraceText() << L"Unimplemented=" << NLX_PelcoHex2(m_data2) << L">";
            NLX_LOG(NLX_LOG_ERROR, L"PelcoD - Unimplemented clear auxlilary code 0x%02X", m_data2);
            break;
    }
    return General(response);
}

NLX_Status NLX_MessagePelcoD::ZoomSpeed(NLX_MessagePelcoD& response) {
    TraceText() << L"<ZoomSpeedSet><" << m_data2 << L">";
    if (m_data2 > 3) {
        NLX_LOG(NLX_LOG_ERROR, L"Pelco-D - Invalid zoom speed %u", m_data2);
        return Refused();
    }
    CameraOf(*this).SetZoomSpeedScaled(m_data2 == 3 ? 2 : static_cast<int32_t>(m_data2), 0, 2);
    return General(response);
}

NLX_Status NLX_MessagePelcoD::AutoFocus(NLX_MessagePelcoD& response) {
    static const wchar_t* const kNames[] = {L"Auto>", L"On>", L"Off>"};
    TraceText() << L"<AutoFocusSet=";
    if (m_data2 > 2)
        return Refused();
    TraceText() << kNames[m_data2];
    CameraOf(*this).SetFocusAutoEnabled(m_data2 == 2 ? 0 : 1);
    return General(response);
}

NLX_Status NLX_MessagePelcoD::AutoIris(NLX_MessagePelcoD& response) {
    static const wchar_t* const kNames[] = {L"Auto>", L"On>", L"Off>"};
    TraceText() << L"<AutoIrisSet=";
    if (m_data2 > 2)
        return Refused();
    TraceText() << kNames[m_data2];
    CameraOf(*this).SetIrisAutoEnabled(m_data2 == 2 ? 0 : 1);
    return General(response);
}

NLX_Status NLX_MessagePelcoD::MaxAgc(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    TraceText() << L"<MaxAGC=" << m_data2 << L">";
    int32_t low = 0, high = 0, current = 0;
    camera.GetMaxAgcRange(low, high);
    camera.GetMaxAgc(current);
    // 17: one of the 16 steps of the command on 0..255.
    const int32_t step = NLX_MapRange(1, 0, 15, 0, 255);
    switch (m_data1) {
        case 1:
            camera.SetMaxAgc(low + (high - low + 1) / 2);
            break;
        case 2:
            if (current < high)
                camera.SetMaxAgc(std::clamp(current + step, low, high));
            break;
        case 3:
            if (current > low)
                camera.SetMaxAgc(std::clamp(current - step, low, high));
            break;
        case 4:
            camera.SetMaxAgc(NLX_MapRange(static_cast<int32_t>(m_data2), 0, 15, 0, 255));
            break;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"Pelco-D - Unknown max AGC command %d",
                    static_cast<int32_t>(m_data1));
            return Refused();
    }
    return General(response);
}

NLX_Status NLX_MessagePelcoD::BacklightCompensation(NLX_MessagePelcoD& response) {
    TraceText() << L"<BacklightComp=";
    if (m_data1 != 1 && m_data1 != 2) {
        NLX_LOG(NLX_LOG_ERROR, L"PelcoD - Unknown backlight compensation command 0x%02X", m_data1);
        return Refused();
    }
    TraceText() << (m_data1 == 1 ? L"On" : L"Off") << L">";
    CameraOf(*this).SetBacklightCompensationMode(m_data1 == 1 ? 1 : 0);
    return General(response);
}

NLX_Status NLX_MessagePelcoD::WhiteBalanceMode(NLX_MessagePelcoD& response) {
    const NLX_PelcoWhiteBalance* row = NLX_FindPelcoWhiteBalanceCode(m_data2);
    if (!row) {
        NLX_LOG(NLX_LOG_ERROR, L"PelcoD - Invalid white balance mode %d",
                static_cast<int32_t>(m_data2));
        return Refused();
    }
    TraceText() << L"<WhiteBalance=" << row->name << L">";
    CameraOf(*this).SetWhiteBalance(row->mode);
    return General(response);
}

NLX_Status NLX_MessagePelcoD::SlowShutter(NLX_MessagePelcoD& response) {
    TraceText() << L"<SlowShutterMode=";
    if (m_data1 != 1 && m_data1 != 2) {
        NLX_LOG(NLX_LOG_ERROR, L"Pelco-D - Unknown slow shutter mode %d",
                static_cast<int32_t>(m_data1));
        return Refused();
    }
    TraceText() << (m_data1 == 1 ? L"Auto" : L"Manual") << L">";
    const NLX_Status status = CameraOf(*this).SetSlowShutterMode(m_data1 == 1 ? 0 : 1);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return General(response);
}

NLX_Status NLX_MessagePelcoD::WhiteBalanceGain(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    const int32_t redLow = camera.GetWhiteBalanceRedGainMin();
    const int32_t redHigh = camera.GetWhiteBalanceRedGainMax();
    const int32_t blueLow = camera.GetWhiteBalanceBlueGainMin();
    const int32_t blueHigh = camera.GetWhiteBalanceBlueGainMax();
    const int32_t d2 = static_cast<int32_t>(m_data2);
    struct Gain {
        const wchar_t* name;
        int32_t type;
        int32_t value;
        bool showsData;
    };
    const Gain gains[] = {
        {L"RedReset", 9, redLow + (redHigh - redLow) / 2, false},
        {L"MoreRed", 0, 1, false},
        {L"LessRed", 0, -1, false},
        {L"RedSet", 5, NLX_MapRange(d2, 0, 255, redLow, redHigh), true},
        {L"BlueReset", 10, blueLow + (blueHigh - blueLow) / 2, false},
        {L"MoreBlue", 2, 1, false},
        {L"LessBlue", 2, -1, false},
        {L"BlueSet", 6, NLX_MapRange(d2, 0, 255, blueLow, blueHigh), true},
        {L"Stop", 4, 0, false},
    };
    TraceText() << L"<WhiteBalanceGain=";
    if (m_data1 < 1 || m_data1 > std::size(gains)) {
        NLX_LOG(NLX_LOG_ERROR, L"PelcoD - Invalid white balance gain mode 0x%02X", m_data1);
        return Refused();
    }
    const Gain& gain = gains[m_data1 - 1];
    TraceText() << gain.name << L">";
    if (gain.showsData)
        TraceText() << L"<" << m_data2 << L">";
    camera.SetWhiteBalanceGain(gain.type, gain.value);
    return General(response);
}

NLX_Status NLX_MessagePelcoD::ExposureMode(NLX_MessagePelcoD& response) {
    TraceText() << L"<ExposureMode=";
    if (m_data2 < 1 || m_data2 > NLX_PELCO_EXPOSURE_MODE_COUNT)
        return Refused();
    const int32_t mode = static_cast<int32_t>(m_data2) - 1;
    TraceText() << NLX_PelcoExposureModeName(mode) << L">";
    CameraOf(*this).SetExposureMode(mode);
    return General(response);
}

NLX_Status NLX_MessagePelcoD::ShutterSpeed(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    TraceText() << L"<ShutterSpeed=";
    switch (m_data1) {
        case 1:
            TraceText() << L"Auto";
            camera.SetShutterSpeed(0);
            break;
        case 2:
            TraceText() << L"UpNotImplemented";
            NLX_LOG(NLX_LOG_INFO, L"PelcoD - ShutterSpeedUp not implemented");
            break;
        case 3:
            TraceText() << L"DownNotImplemented";
            NLX_LOG(NLX_LOG_INFO, L"PelcoD - ShutterSpeedDown not implemented");
            break;
        case 4: {
            const NLX_PelcoShutter* row = NLX_FindPelcoShutterCode(m_data2);
            if (!row) {
                NLX_LOG(NLX_LOG_ERROR, L"Pelco-D - Unknown shutter speed %d",
                        static_cast<int32_t>(m_data2));
                return Refused();
            }
            TraceText() << L"1/" << row->denominator;
            camera.SetShutterSpeed(row->denominator);
            break;
        }
        default:
            NLX_LOG(NLX_LOG_ERROR, L"Pelco-D - Unknown shutter speed command %d",
                    static_cast<int32_t>(m_data1));
            return Refused();
    }
    TraceText() << L">";
    return General(response);
}

NLX_Status NLX_MessagePelcoD::ExposureCompensation(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    TraceText() << L"<ExposureComp=";
    struct Mode {
        uint32_t command;
        const wchar_t* name;
        int32_t mode;
    };
    static const Mode kModes[] = {
        {1, L"Reset", 4}, {2, L"Up", 2}, {3, L"Down", 3}, {5, L"On", 1}, {6, L"Off", 0},
    };
    if (m_data1 == 4) {
        TraceText() << L"Set><" << m_data2 << L">";
        camera.SetAxisCommand(
            NLX_CameraParameters::kExposureCompensation, kGoToPosition, 0,
            FromParameterRange(camera, &NLX_CameraParameters::exposureCompensationRange, m_data2));
        return General(response);
    }
    for (const Mode& row : kModes)
        if (row.command == m_data1) {
            TraceText() << row.name << L">";
            camera.SetExposureCompensationMode(row.mode);
            return General(response);
        }
    NLX_LOG(NLX_LOG_ERROR, L"PelcoD - Unknown exposure compensation command 0x%02X", m_data1);
    return Refused();
}

NLX_Status NLX_MessagePelcoD::DayNight(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    TraceText() << L"<DayNightModeSet=";
    switch (m_data1) {
        case 1:
            TraceText() << L"Night";
            camera.SetDayNightMode(2);
            break;
        case 2:
            TraceText() << L"Day";
            camera.SetDayNightMode(1);
            break;
        case 3:
            TraceText() << L"Auto";
            camera.SetDayNightMode(0);
            break;
        case 4:
            TraceText() << L"AutoOff";
            NLX_LOG(NLX_LOG_INFO, L"Pelco-D - Day/Night Auto Off not supported");
            break;
        case 5:
            TraceText() << L"Threshold><" << m_data2;
            camera.SetIrCutFilterThreshold(
                NLX_MapRange(static_cast<int32_t>(m_data2), 0, 28, 0, 255));
            break;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"PelcoD - Unknown day/night control %d",
                    static_cast<int32_t>(m_data1));
            return Refused();
    }
    TraceText() << L">";
    return General(response);
}

NLX_Status NLX_MessagePelcoD::DefogModeSet(NLX_MessagePelcoD& response) {
    static const wchar_t* const kNames[] = {L"Off", L"On", L"Auto"};
    TraceText() << L"<DefogMode=";
    if (m_data2 > 2)
        return Refused();
    TraceText() << kNames[m_data2] << L">";
    CameraOf(*this).SetDefogMode(static_cast<int32_t>(m_data2));
    return General(response);
}

NLX_Status NLX_MessagePelcoD::WideDynamicRange(NLX_MessagePelcoD& response) {
    TraceText() << L"<WideDynamicRangeMode=";
    if (m_data1 != 1) {
        NLX_LOG(NLX_LOG_ERROR, L"Pelco-D - Unknown WideDynamicRange command %d",
                static_cast<int32_t>(m_data1));
        return Refused();
    }
    if (m_data2 > 3) {
        NLX_LOG(NLX_LOG_ERROR, L"Pelco-D - Unknown WideDynamicRange mode %d",
                static_cast<int32_t>(m_data2));
        return Refused();
    }
    TraceText() << WideDynamicRangeName(static_cast<int32_t>(m_data2)) << L">";
    CameraOf(*this).SetWideDynamicRangeMode(static_cast<int32_t>(m_data2));
    return General(response);
}

NLX_Status NLX_MessagePelcoD::VideoFormatSet(NLX_MessagePelcoD& response) {
    const NLX_PelcoVideoFormat* row = NLX_FindPelcoVideoFormatCode(m_data1);
    if (!row) {
        NLX_LOG(NLX_LOG_ERROR, L"PelcoD - Unknown video format %d", static_cast<int32_t>(m_data1));
        return Refused();
    }
    TraceText() << L"<VideoOutputFormat=" << row->name << L">";
    CameraOf(*this).SetVideoOutputFormat(row->format);
    return General(response);
}

// ---------------------------------------------------------------- axis positions

NLX_Status NLX_MessagePelcoD::GainPosition(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    TraceText() << L"<GainPositionSet=" << m_data2 << L">";
    camera.SetAxisCommand(NLX_CameraParameters::kGain, kGoToPosition, 0,
                          FromParameterRange(camera, &NLX_CameraParameters::gainRange, m_data2));
    return General(response);
}

NLX_Status NLX_MessagePelcoD::Brightness(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    TraceText() << L"<Brightness=";
    static const wchar_t* const kNotDone[] = {L"ResetNotImplemented", L"UpNotImplemented",
                                              L"DownNotImplemented"};
    static const wchar_t* const kLines[] = {L"PelcoD - BrightnessReset not implemented",
                                            L"PelcoD - BrightnessUp not implemented",
                                            L"PelcoD - BrightnessDown not implemented"};
    if (m_data1 >= 1 && m_data1 <= 3) {
        TraceText() << kNotDone[m_data1 - 1];
        NLX_LOG(NLX_LOG_INFO, L"%S", std::wstring(kLines[m_data1 - 1]));
    } else if (m_data1 == 4) {
        TraceText() << m_data2;
        camera.SetAxisCommand(
            NLX_CameraParameters::kBrightness, kGoToPosition, 0,
            FromParameterRange(camera, &NLX_CameraParameters::brightnessRange, m_data2));
    } else {
        NLX_LOG(NLX_LOG_ERROR, L"Pelco-D - Unknown brightness command %d",
                static_cast<int32_t>(m_data1));
        return Refused();
    }
    TraceText() << L">";
    return General(response);
}

NLX_Status NLX_MessagePelcoD::IrisPosition(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    TraceText() << L"<IrisPositionSet=" << m_data2 << L">";
    camera.SetAxisCommand(NLX_CameraParameters::kIris, kGoToPosition, 0,
                          FromParameterRange(camera, &NLX_CameraParameters::irisRange, m_data2));
    return General(response);
}

NLX_Status NLX_MessagePelcoD::PanPositionSet(NLX_MessagePelcoD& response) {
    const int32_t p = static_cast<int32_t>(m_data1 * 256 + m_data2);
    TraceText() << L"<PanSet=" << p << L">";
    const NLX_Status status =
        CameraOf(*this).SetAxisCommand(NLX_CameraParameters::kPan, kGoToPosition, 0xFFFF, p);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return General(response);
}

NLX_Status NLX_MessagePelcoD::TiltPositionSet(NLX_MessagePelcoD& response) {
    const int32_t p = static_cast<int32_t>(m_data1 * 256 + m_data2);
    TraceText() << L"<TiltSet=" << p << L">";
    const NLX_Status status =
        CameraOf(*this).SetAxisCommand(NLX_CameraParameters::kTilt, kGoToPosition, 0xFFFF, p);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return General(response);
}

NLX_Status NLX_MessagePelcoD::ZoomPositionSet(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    const int32_t maximum = camera.GetZoomMagnificationMax();
    // Without a known zoom range no position can be turned into a magnification.
    if (maximum < 100)
        return Refused();
    const int32_t minimum = MinimumZoomPosition(maximum);
    int32_t p = static_cast<int32_t>(m_data1 * 256 + m_data2);
    if (p < minimum) {
        NLX_LOG(NLX_LOG_INFO, L"PelcoD - Limiting zoom to minimum of %d", minimum);
        p = minimum;
    }
    const int32_t m = static_cast<int32_t>(static_cast<int64_t>(maximum) * p / 65535);
    // The magnification as a decimal number: 150 is "1.5x".
    TraceText() << L"<ZoomPosSet=" << p << L"><" << m / 100.0 << L"x>";
    const NLX_Status status =
        camera.SetAxisCommand(NLX_CameraParameters::kZoom, kGoToPosition, 0xFFFF, m);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return General(response);
}

NLX_Status NLX_MessagePelcoD::PanPositionGet(NLX_MessagePelcoD& response) {
    const uint32_t p = static_cast<uint32_t>(CameraOf(*this).GetPanPosition());
    TraceText() << L"<PanGet>";
    response.TraceText() << L"<Pan=" << p << L">";
    return Traced(BuildExtendedResponse(response, 0x59, GetEffectiveAddress().GetDeviceAddress(),
                                        (p >> 8) & 0xFFu, p & 0xFFu));
}

NLX_Status NLX_MessagePelcoD::TiltPositionGet(NLX_MessagePelcoD& response) {
    const uint32_t t = static_cast<uint32_t>(CameraOf(*this).GetTiltPosition());
    TraceText() << L"<TiltGet>";
    response.TraceText() << L"<Tilt=" << t << L">";
    return Traced(BuildExtendedResponse(response, 0x5B, GetEffectiveAddress().GetDeviceAddress(),
                                        (t >> 8) & 0xFFu, t & 0xFFu));
}

NLX_Status NLX_MessagePelcoD::ZoomPositionGet(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    const int32_t maximum = camera.GetZoomMagnificationMax();
    const int32_t m = camera.GetZoomMagnification();
    int64_t p = 0;
    if (maximum >= 100) {
        const int32_t minimum = MinimumZoomPosition(maximum);
        p = static_cast<int64_t>(m) * 65535 / maximum;
        if (p > 65535) {
            NLX_LOG(NLX_LOG_DEV, L"Limiting PelcoDZoom(%d) to MaxPelcoDZoom(%d)",
                    static_cast<int32_t>(p), 65535);
            p = 65535;
        } else if (p < minimum) {
            NLX_LOG(NLX_LOG_DEV, L"Limiting PelcoDZoom(%d) to MinPelcoDZoom(%d)",
                    static_cast<int32_t>(p), minimum);
            p = minimum;
        }
    }
    TraceText() << L"<ZoomPosGet>";
    response.TraceText() << L"<ZoomPos=" << p << L"><" << m / 100 << L"x>";
    const uint32_t word = static_cast<uint32_t>(p);
    return Traced(BuildExtendedResponse(response, 0x5D, GetEffectiveAddress().GetDeviceAddress(),
                                        (word >> 8) & 0xFFu, word & 0xFFu));
}

NLX_Status NLX_MessagePelcoD::ZoomMagnificationGet(NLX_MessagePelcoD& response) {
    const uint32_t m = static_cast<uint32_t>(CameraOf(*this).GetZoomMagnification());
    TraceText() << L"<ZoomMagGet>";
    response.TraceText() << L"<ZoomMag=" << m << L">";
    return Traced(BuildExtendedResponse(response, 0x63, GetEffectiveAddress().GetDeviceAddress(),
                                        (m >> 8) & 0xFFu, m & 0xFFu));
}

// ---------------------------------------------------------------- reads

NLX_Status NLX_MessagePelcoD::VideoFormatGet(NLX_MessagePelcoD& response) {
    int32_t format = -1;
    CameraOf(*this).GetVideoOutputFormat(format);
    const NLX_PelcoVideoFormat* row = NLX_FindPelcoVideoOutputFormat(format);
    if (!row)
        NLX_LOG(NLX_LOG_ERROR, L"Pelco-D - Unknown video format %d", format);
    response.TraceText() << L"<VideoOutputFormatGet><" << (row ? row->name : L"???") << L">";
    return Traced(BuildExtendedResponse(response, 0x83, GetEffectiveAddress().GetDeviceAddress(), 0,
                                        row ? row->code : 255));
}

NLX_Status NLX_MessagePelcoD::WhiteBalanceModeGet(NLX_MessagePelcoD& response) {
    int32_t mode = -1;
    CameraOf(*this).GetWhiteBalance(mode);
    TraceText() << L"<WhiteBalanceModeGet>";
    const NLX_PelcoWhiteBalance* row = NLX_FindPelcoWhiteBalanceMode(mode);
    const wchar_t* name = row ? row->name : L"Unknown (Auto)";
    if (mode == 14)
        name = L"AutoSunriseSunsetPriority";
    if (!row)
        NLX_LOG(NLX_LOG_DEV, L"PelcoD - Unknown white balance %d", mode);
    response.TraceText() << L"<WhiteBalanceModeGet><Mode=" << name << L">";
    return Traced(BuildExtendedResponse(response, 0xB1, GetEffectiveAddress().GetDeviceAddress(), 0,
                                        row ? row->code : 1));
}

NLX_Status NLX_MessagePelcoD::WhiteBalanceGainsGet(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    int32_t red = 0, blue = 0;
    camera.GetWhiteBalanceGains(red, blue);
    const int32_t r = NLX_MapRange(red, camera.GetWhiteBalanceRedGainMin(),
                                   camera.GetWhiteBalanceRedGainMax(), 0, 255);
    const int32_t b = NLX_MapRange(blue, camera.GetWhiteBalanceBlueGainMin(),
                                   camera.GetWhiteBalanceBlueGainMax(), 0, 255);
    TraceText() << L"<WhiteBalanceGainGet>";
    response.TraceText() << L"<WhiteBalanceGainGet><RedGain=" << r << L"><BlueGain=" << b << L">";
    return Traced(BuildExtendedResponse(response, 0xB3, GetEffectiveAddress().GetDeviceAddress(),
                                        static_cast<uint32_t>(r), static_cast<uint32_t>(b)));
}

NLX_Status NLX_MessagePelcoD::CameraDataGet(NLX_MessagePelcoD& response) {
    TraceText() << L"<CameraDataGet>";
    uint8_t block[NLX_PELCO_CAMERA_DATA_SIZE] = {};
    const NLX_Status status = EncodeCameraData(response, block, NLX_PELCO_CAMERA_DATA_SIZE);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return Traced(BuildDataResponse(response, GetEffectiveAddress().GetDeviceAddress(), block,
                                    NLX_PELCO_CAMERA_DATA_SIZE));
}

NLX_Status NLX_MessagePelcoD::CameraOverlay(NLX_MessagePelcoD& response) {
    NLX_Camera& camera = CameraOf(*this);
    const bool bit7 = (m_data2 & 0x80u) != 0;
    int32_t move = -1;
    const wchar_t* name = nullptr;
    switch (m_data1) {
        case 0:
            name = L"OverlayReadStatus";
            break;
        case 1:
            name = bit7 ? L"OverlayLeft" : L"OverlayRight";
            move = bit7 ? 0 : 1;
            break;
        case 2:
            name = bit7 ? L"OverlayUp" : L"OverlayDown";
            move = bit7 ? 2 : 3;
            break;
        case 3:
            if (m_data2 > 1) {
                NLX_LOG(NLX_LOG_ERROR, L"PelcoD - Unsupported reticle style %d",
                        static_cast<int32_t>(m_data2));
                return Refused();
            }
            name = m_data2 == 0 ? L"Reticle=None" : L"Reticle=MilDot";
            camera.SetCameraOverlayReticle(static_cast<int32_t>(m_data2));
            break;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"PelcoD - Unsupported overlay command %d",
                    static_cast<int32_t>(m_data1));
            return Refused();
    }
    TraceText() << L"<" << name << L">";
    if (move >= 0)
        camera.SendCameraOverlayCommand(move);
    int32_t h = 0, v = 0, r = 0;
    camera.GetCameraOverlayOffsetX(h);
    camera.GetCameraOverlayOffsetY(v);
    camera.GetCameraOverlayReticle(r);
    response.TraceText() << L"<OverlayStatus><Horz=" << h << L"><Vert=" << v << L"><Reticle=" << r
                         << L">";
    const uint32_t word = ((static_cast<uint32_t>(v) << 5) & 0x3FFu) |
                          ((static_cast<uint32_t>(r) * 4) & 0x1Fu) |
                          (static_cast<uint32_t>(h) << 10);
    return Traced(BuildExtendedResponse(response, 0xAD, GetEffectiveAddress().GetDeviceAddress(),
                                        (word >> 8) & 0xFFu, word & 0xFFu));
}
