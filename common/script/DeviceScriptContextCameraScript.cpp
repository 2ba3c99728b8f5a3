#include "script/DeviceScriptContextCameraScript.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "camera/CameraPropertySetters.h"
#include "comms/MessageFactory.h"
#include "core/Lock.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"
#include "script/DeviceScriptCameraVideoFunctions.h"

namespace {

using Value = NLX_DeviceScriptPrimaryExpression;

constexpr int32_t kGoToPosition = 3;
constexpr int32_t kMoveAtSpeed = 4;

NLX_CameraAxis* Axes(NLX_Camera& camera) {
    return camera.GetAxisStates();
}

// ---- axes: the position as last read, and the speed of the current command

template <int32_t Axis>
NLX_Status ReadPosition(NLX_Camera& camera, Value& value) {
    NLX_CameraAxis* axes = Axes(camera);
    if (!axes)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    value.integer = axes[Axis].position.load();
    return NLX_STATUS_OK;
}

// One absolute move at the axis's default speed.
template <int32_t Axis>
NLX_Status WritePosition(NLX_Camera& camera, const Value& value) {
    NLX_CameraAxis* axes = Axes(camera);
    if (!axes)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    int32_t speed = axes[Axis].defaultSpeed.load();
    if (speed == 0)
        speed = 65535;
    return camera.SetAxisCommand(Axis, kGoToPosition, speed, value.integer);
}

template <int32_t Axis>
NLX_Status ReadSpeed(NLX_Camera& camera, Value& value) {
    NLX_CameraAxis* axes = Axes(camera);
    if (!axes)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    value.integer = axes[Axis].commandSpeed.load();
    return NLX_STATUS_OK;
}

// A continuous move at the speed.
template <int32_t Axis>
NLX_Status WriteSpeed(NLX_Camera& camera, const Value& value) {
    return camera.SetAxisCommand(Axis, kMoveAtSpeed, value.integer, 0);
}

NLX_Status ReadZoomSpeedDefault(NLX_Camera& camera, Value& value) {
    value.integer = camera.GetZoomSpeedDefault();
    return NLX_STATUS_OK;
}

// Limited to 1..65535 and marked for writing by the camera.
NLX_Status WriteZoomSpeedDefault(NLX_Camera& camera, const Value& value) {
    camera.SetZoomSpeed(value.integer);
    return NLX_STATUS_OK;
}

// ---- camera settings: the value with its read (or pending write) state

template <int32_t Line>
NLX_Status ReadIdLineEnable(NLX_Camera& camera, Value& value) {
    uint8_t enabled = 0;
    const NLX_Status status = camera.GetIdLineEnable(Line, enabled);
    value.integer = enabled ? 1 : 0;
    return status;
}

template <int32_t Line>
NLX_Status WriteIdLineEnable(NLX_Camera& camera, const Value& value) {
    return camera.SetIdLineEnable(Line, value.integer != 0 ? 1 : 0);
}

template <int32_t (NLX_Camera::*Get)(int32_t&) const>
NLX_Status ReadSetting(NLX_Camera& camera, Value& value) {
    int32_t setting = 0;
    const NLX_Status status = (camera.*Get)(setting);
    value.integer = setting;
    return status;
}

template <NLX_Status (NLX_Camera::*Set)(int32_t)>
NLX_Status WriteSetting(NLX_Camera& camera, const Value& value) {
    return (camera.*Set)(value.integer);
}

NLX_Status ReadSerialNumber(NLX_Camera& camera, Value& value) {
    NLX_LockObject hold(camera.GetLock());
    value.text = camera.GetSerialNumber().text;
    return NLX_STATUS_OK;
}

NLX_Status WriteSerialNumber(NLX_Camera& camera, const Value& value) {
    camera.SetSerialNumber(value.text);
    return NLX_STATUS_OK;
}

// ---- the held configuration

// Reads one field of the configuration under its lock.
template <class Read>
NLX_Status ReadProperties(NLX_Camera& camera, Read read) {
    NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    if (!properties)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    NLX_LockObject hold(properties->GetLock());
    read(*properties);
    return NLX_STATUS_OK;
}

NLX_Status ReadConfigSetupState(NLX_Camera& camera, Value& value) {
    return ReadProperties(camera,
                          [&](NLX_DeviceProperties& p) { value.integer = p.GetConfigSetup(); });
}

// Held only: "testapplyconfigsetupstate" sends it.
NLX_Status WriteConfigSetupState(NLX_Camera& camera, const Value& value) {
    NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    if (properties) {
        NLX_LockObject hold(properties->GetLock());
        properties->SetConfigSetup(value.integer);
    }
    return NLX_STATUS_OK;
}

NLX_Status ReadSerialProtocol(NLX_Camera& camera, Value& value) {
    return ReadProperties(camera, [&](NLX_DeviceProperties& p) {
        value.integer = static_cast<int32_t>(p.GetSerialProtocol());
    });
}

NLX_Status WriteSerialProtocol(NLX_Camera& camera, const Value& value) {
    camera.GetPropertySetters().SetSerialProtocol(static_cast<NLX_eMessageProtocol>(value.integer));
    return NLX_STATUS_OK;
}

NLX_Status ReadSerialBaud(NLX_Camera& camera, Value& value) {
    return ReadProperties(camera, [&](NLX_DeviceProperties& p) {
        value.integer = static_cast<int32_t>(p.GetSerialBaudRate());
    });
}

NLX_Status WriteSerialBaud(NLX_Camera& camera, const Value& value) {
    camera.GetPropertySetters().SetSerialBaud(static_cast<uint32_t>(value.integer));
    return NLX_STATUS_OK;
}

NLX_Status ReadIpConfigMode(NLX_Camera& camera, Value& value) {
    return ReadProperties(camera,
                          [&](NLX_DeviceProperties& p) { value.integer = p.GetIpConfigMode(); });
}

NLX_Status WriteIpConfigMode(NLX_Camera& camera, const Value& value) {
    camera.GetPropertySetters().SetIpConfigMode(value.integer);
    return NLX_STATUS_OK;
}

NLX_Status ReadIpAddress(NLX_Camera& camera, Value& value) {
    return ReadProperties(camera,
                          [&](NLX_DeviceProperties& p) { value.text = p.GetAddress().GetText(); });
}

// A text that does not parse leaves the address; the script is told success.
NLX_Status WriteIpAddress(NLX_Camera& camera, const Value& value) {
    camera.GetPropertySetters().SetIpAddress(value.text);
    return NLX_STATUS_OK;
}

NLX_Status ReadIpNetMask(NLX_Camera& camera, Value& value) {
    return ReadProperties(camera,
                          [&](NLX_DeviceProperties& p) { value.text = p.GetNetmask().GetText(); });
}

NLX_Status WriteIpNetMask(NLX_Camera& camera, const Value& value) {
    camera.GetPropertySetters().SetIpNetMask(value.text);
    return NLX_STATUS_OK;
}

NLX_Status ReadIpGateway(NLX_Camera& camera, Value& value) {
    return ReadProperties(camera,
                          [&](NLX_DeviceProperties& p) { value.text = p.GetGateway().GetText(); });
}

NLX_Status WriteIpGateway(NLX_Camera& camera, const Value& value) {
    camera.GetPropertySetters().SetIpGateway(value.text);
    return NLX_STATUS_OK;
}

NLX_Status ReadIpMtu(NLX_Camera& camera, Value& value) {
    return ReadProperties(camera, [&](NLX_DeviceProperties& p) {
        value.integer = static_cast<int32_t>(p.GetEthernetMtu());
    });
}

NLX_Status WriteIpMtu(NLX_Camera& camera, const Value& value) {
    camera.GetPropertySetters().SetIpMtu(static_cast<uint32_t>(value.integer));
    return NLX_STATUS_OK;
}

// The first video output of the video group that is a display.
NLX_DevicePropertiesVideoDisplay* FirstDisplay(NLX_Camera& camera) {
    NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    NLX_DevicePropertiesVideo* video = properties ? properties->GetVideo() : nullptr;
    return video ? video->GetDisplay() : nullptr;
}

NLX_Status ReadDisplayOut(NLX_Camera& camera, Value& value) {
    const NLX_CameraConfigurationScope hold(camera);
    NLX_DevicePropertiesVideoDisplay* display = FirstDisplay(camera);
    value.integer = display && camera.IsVideoOutputEnabled(*display) ? 1 : 0;
    return display ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

NLX_Status WriteDisplayOut(NLX_Camera& camera, const Value& value) {
    const NLX_CameraConfigurationScope hold(camera);
    NLX_DevicePropertiesVideoDisplay* display = FirstDisplay(camera);
    if (!display)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    camera.SetVideoOutputEnabled(*display, value.integer != 0);
    return NLX_STATUS_OK;
}

constexpr int32_t kInteger = NLX_SCRIPT_TYPE_INTEGER;
constexpr int32_t kString = NLX_SCRIPT_TYPE_STRING;

// clang-format off
const NLX_DeviceScriptCameraVariable kVariables[] = {
    {L"pan",              kInteger, ReadPosition<0>, WritePosition<0>},
    {L"tilt",             kInteger, ReadPosition<1>, WritePosition<1>},
    {L"zoom",             kInteger, ReadPosition<2>, WritePosition<2>},
    {L"focus",            kInteger, ReadPosition<3>, WritePosition<3>},
    {L"iris",             kInteger, ReadPosition<4>, WritePosition<4>},
    {L"gain",             kInteger, ReadPosition<6>, WritePosition<6>},
    {L"expcomp",          kInteger, ReadPosition<7>, WritePosition<7>},
    {L"contrast",         kInteger, ReadPosition<9>, WritePosition<9>},
    {L"panspeed",         kInteger, ReadSpeed<0>, WriteSpeed<0>},
    {L"tiltspeed",        kInteger, ReadSpeed<1>, WriteSpeed<1>},
    {L"zoomspeed",        kInteger, ReadSpeed<2>, WriteSpeed<2>},
    {L"focusspeed",       kInteger, ReadSpeed<3>, WriteSpeed<3>},
    {L"irisspeed",        kInteger, ReadSpeed<4>, WriteSpeed<4>},
    {L"gainspeed",        kInteger, ReadSpeed<6>, WriteSpeed<6>},
    {L"expcompspeed",     kInteger, ReadSpeed<7>, WriteSpeed<7>},
    {L"contrastspeed",    kInteger, ReadSpeed<9>, WriteSpeed<9>},
    {L"zoomspeeddefault", kInteger, ReadZoomSpeedDefault, WriteZoomSpeedDefault},
    {L"idline0disp",      kInteger, ReadIdLineEnable<0>, WriteIdLineEnable<0>},
    {L"idline1disp",      kInteger, ReadIdLineEnable<1>, WriteIdLineEnable<1>},
    {L"positiondisp",     kInteger, ReadSetting<&NLX_Camera::GetPositionLabel>, WriteSetting<&NLX_Camera::SetPositionLabel>},
    {L"compassdisp",      kInteger, ReadSetting<&NLX_Camera::GetCompassLabel>, WriteSetting<&NLX_Camera::SetCompassLabel>},
    {L"presetdisp",       kInteger, ReadSetting<&NLX_Camera::GetPresetLabel>, WriteSetting<&NLX_Camera::SetPresetLabel>},
    {L"zonesectordisp",   kInteger, ReadSetting<&NLX_Camera::GetZoneSectorLabel>, WriteSetting<&NLX_Camera::SetZoneSectorLabel>},
    {L"bootmode",         kInteger, ReadSetting<&NLX_Camera::GetBootMode>, WriteSetting<&NLX_Camera::SetBootMode>},
    {L"tiltlimitmode",    kInteger, ReadSetting<&NLX_Camera::GetTiltLimitMode>, WriteSetting<&NLX_Camera::SetTiltLimitMode>},
    {L"serialnumber",     kString,  ReadSerialNumber, WriteSerialNumber},
    {L"configsetupstate", kInteger, ReadConfigSetupState, WriteConfigSetupState},
    {L"videooutputformat", kInteger, ReadSetting<&NLX_Camera::GetVideoOutputFormat>, WriteSetting<&NLX_Camera::SetVideoOutputFormat>},
    {L"serialprotocol",   kInteger, ReadSerialProtocol, WriteSerialProtocol},
    {L"serialbaud",       kInteger, ReadSerialBaud, WriteSerialBaud},
    {L"ipconfigmode",     kInteger, ReadIpConfigMode, WriteIpConfigMode},
    {L"ipaddress",        kString,  ReadIpAddress, WriteIpAddress},
    {L"ipnetmask",        kString,  ReadIpNetMask, WriteIpNetMask},
    {L"ipgateway",        kString,  ReadIpGateway, WriteIpGateway},
    {L"ipmtu",            kInteger, ReadIpMtu, WriteIpMtu},
    {L"displayout",       kInteger, ReadDisplayOut, WriteDisplayOut},
};
// clang-format on

// ---- functions: device operations

using Arguments = std::vector<Value>;

NLX_Status WaitMs(NLX_Camera&, NLX_DeviceScriptContext& context, const Arguments& arguments,
                  Value&) {
    // A negative time would read as a wait of weeks: it only yields.
    context.RequestWait(static_cast<uint32_t>(std::max(arguments[0].integer, 0)));
    return NLX_STATUS_OK;
}

NLX_Status Log(NLX_Camera&, NLX_DeviceScriptContext&, const Arguments& arguments, Value&) {
    NLX_LOG(NLX_LOG_INFO, L"%S", arguments[0].text);
    return NLX_STATUS_OK;
}

NLX_Status StartDiagnostics(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments&,
                            Value&) {
    return camera.StartDiagnostics(1);
}

NLX_Status TestApplySerial(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments&, Value&) {
    NLX_Camera::SerialSettings settings;
    const NLX_Status status = ReadProperties(camera, [&](NLX_DeviceProperties& p) {
        settings.protocol = static_cast<int32_t>(p.GetSerialProtocol());
        settings.baudRate = static_cast<int32_t>(p.GetSerialBaudRate());
        settings.mode = static_cast<int32_t>(p.GetSerialMode());
        settings.receiveTermination = p.GetSerialRxTerm() ? 1 : 0;
        settings.transmitTermination = p.GetSerialTxTerm() ? 1 : 0;
        settings.expectResponse = p.GetSerialExpectResponse() ? 1 : 0;
        settings.multiDropId = static_cast<int32_t>(p.GetMultiDropId());
    });
    if (status != NLX_STATUS_OK)
        return status;
    return camera.TestApplySerialSettings(settings);
}

NLX_Status TestApplyVideoOutputs(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments&,
                                 Value&) {
    return camera.ApplyVideoOutputSettings();
}

NLX_Status TestApplyVideoSources(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments&,
                                 Value&) {
    return camera.ApplyVideoSourceSettings();
}

NLX_Status TestApplyIpSettings(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments&,
                               Value&) {
    NLX_Camera::IpSettings settings;
    const NLX_Status status = ReadProperties(camera, [&](NLX_DeviceProperties& p) {
        settings.configMode = static_cast<int32_t>(p.GetIpConfigMode());
        settings.address = p.GetAddress().GetText();
        settings.netmask = p.GetNetmask().GetText();
        settings.gateway = p.GetGateway().GetText();
        settings.mtu = static_cast<int32_t>(p.GetEthernetMtu());
    });
    if (status != NLX_STATUS_OK)
        return status;
    return camera.TestApplyIpSettings(settings);
}

NLX_Status TestApplyConfigSetupState(NLX_Camera& camera, NLX_DeviceScriptContext&,
                                     const Arguments& arguments, Value&) {
    int32_t state = 0;
    const NLX_Status status =
        ReadProperties(camera, [&](NLX_DeviceProperties& p) { state = p.GetConfigSetup(); });
    if (status != NLX_STATUS_OK)
        return status;
    return camera.TestApplyConfigSetupState(state, arguments[0].integer != 0);
}

NLX_Status SaveSettingsToFlash(NLX_Camera& camera, NLX_DeviceScriptContext&,
                               const Arguments& arguments, Value&) {
    return camera.SaveSettingsToFlash(arguments[0].integer);
}

// Stored and marked for writing; 106 past the device's presets.
NLX_Status SetPresetName(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments& arguments,
                         Value&) {
    return camera.WritePresetName(arguments[0].integer, arguments[1].text);
}

NLX_Status Refresh(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments& arguments,
                   Value&) {
    return camera.Refresh(arguments[0].integer);
}

NLX_Status ResetSettings(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments& arguments,
                         Value&) {
    return camera.ResetSettings(arguments[0].integer);
}

constexpr int32_t kNone = NLX_SCRIPT_TYPE_NONE;

// clang-format off
const NLX_DeviceScriptCameraFunction kFunctions[] = {
    {L"wait",                      {{L"timems", kInteger}, {}}, kNone, WaitMs},
    {L"log",                       {{L"string", kString}, {}}, kNone, Log},
    {L"startdiagnostics",          {}, kNone, StartDiagnostics},
    {L"testapplyserial",           {}, kNone, TestApplySerial},
    {L"testapplyvideooutputs",     {}, kNone, TestApplyVideoOutputs},
    {L"testapplyvideosources",     {}, kNone, TestApplyVideoSources},
    {L"testapplyipsettings",       {}, kNone, TestApplyIpSettings},
    {L"testapplyconfigsetupstate", {{L"applyimmediately", kInteger}, {}}, kNone, TestApplyConfigSetupState},
    {L"savesettingstoflash",       {{L"saveoption", kInteger}, {}}, kNone, SaveSettingsToFlash},
    {L"setpresetname",             {{L"presetindex", kInteger}, {L"presetname", kString}}, kNone, SetPresetName},
    {L"refresh",                   {{L"refreshoption", kInteger}, {}}, kNone, Refresh},
    {L"resetsettings",             {{L"resettype", kInteger}, {}}, kNone, ResetSettings},
};
// clang-format on

}  // namespace

const NLX_DeviceScriptCameraVariable* NLX_DeviceScriptCameraVariables(size_t& count) {
    count = std::size(kVariables);
    return kVariables;
}

NLX_Status NLX_DeviceScriptCameraVariableCallback::OnSet(NLX_DeviceScriptVariable&,
                                                         const Value& value) {
    return m_row.write(m_camera, value);
}

NLX_Status NLX_DeviceScriptCameraVariableCallback::OnGet(NLX_DeviceScriptVariable&, Value& value) {
    return m_row.read(m_camera, value);
}

const NLX_DeviceScriptCameraFunction* NLX_DeviceScriptCameraFunctions(size_t& count) {
    count = std::size(kFunctions);
    return kFunctions;
}

NLX_CameraConfigurationScope::NLX_CameraConfigurationScope(NLX_Camera& camera)
    : m_camera(camera.GetLock()), m_configuration(camera.GetDeviceProperties()) {}

NLX_DeviceScriptFunctionCamera::NLX_DeviceScriptFunctionCamera(
    NLX_Camera& camera, const NLX_DeviceScriptCameraFunction& row, bool holdConfiguration)
    : NLX_DeviceScriptFunction(row.name),
      m_camera(camera),
      m_row(row),
      m_holdConfiguration(holdConfiguration) {
    for (const NLX_DeviceScriptCameraFunction::Argument& argument : row.arguments)
        if (argument.name)
            AddArgument(argument.name, argument.type);
    SetResultType(row.resultType);
}

NLX_Status NLX_DeviceScriptFunctionCamera::Execute(NLX_DeviceScriptContext& context,
                                                   const std::vector<Value>& arguments,
                                                   Value& result) {
    if (arguments.size() != GetArgumentCount())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (!m_holdConfiguration)
        return m_row.execute(m_camera, context, arguments, result);
    const NLX_CameraConfigurationScope hold(m_camera);
    return m_row.execute(m_camera, context, arguments, result);
}

NLX_Status NLX_DeviceScriptContextCameraScript::Initialize(NLX_Camera& camera) {
    NLX_Status status = RegisterBuiltIns();
    if (status != NLX_STATUS_OK)
        return NLX_TRACED(status);
    m_camera = &camera;
    for (const NLX_DeviceScriptCameraVariable& row : kVariables)
        AddVariable(row.name, row.type,
                    std::make_unique<NLX_DeviceScriptCameraVariableCallback>(camera, row));
    size_t videoCount = 0;
    const NLX_DeviceScriptCameraFunction* video = NLX_DeviceScriptCameraVideoFunctions(videoCount);
    for (const NLX_DeviceScriptCameraFunction& row : kFunctions) {
        status = AddFunction(std::make_unique<NLX_DeviceScriptFunctionCamera>(camera, row));
        if (status != NLX_STATUS_OK)
            return NLX_TRACED(status);
    }
    for (size_t i = 0; i < videoCount; ++i) {
        status =
            AddFunction(std::make_unique<NLX_DeviceScriptFunctionCamera>(camera, video[i], true));
        if (status != NLX_STATUS_OK)
            return NLX_TRACED(status);
    }
    return NLX_STATUS_OK;
}
