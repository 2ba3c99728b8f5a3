#include "protocols-other/MessageSequenceOnvif.h"

#include <algorithm>
#include <cwctype>
#include <new>

#include "camera/Camera.h"
#include "camera/CameraHelpers.h"
#include "camera/CameraParameters.h"
#include "camera/CameraPropertySetters.h"
#include "camera/CameraSettings.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-other/MessageOnvif.h"

namespace {

const NLX_SequenceRow kSequences[] = {
    {NLX_MESSID_MODEL_GET, &NLX_MakeSequence<NLX_MessageSequenceOnvifModelGet>},
    {NLX_MESSID_DEFAULTS_GET, &NLX_MakeSequence<NLX_MessageSequenceOnvifDefaultsGet>},
    {NLX_MESSID_PROPERTIES_GET, &NLX_MakeSequence<NLX_MessageSequenceOnvifPropertiesGet>},
    {NLX_MESSID_POSITION_LIST_SET, &NLX_MakeSequence<NLX_MessageSequenceOnvifPositionListSet>},
    {NLX_MESSID_POSITION_WAIT_COMPLETE, &NLX_CreateMessageSequencePositionWaitComplete},
    {NLX_MESSID_PRESET_NAME_SET, &NLX_MakeSequence<NLX_MessageSequenceOnvifPresetNameSet>},
};

constexpr int32_t kPan = 0;
constexpr int32_t kTilt = 1;
constexpr int32_t kZoom = 2;

bool IsContinuous(int32_t command) {
    return command == NLX_AXIS_CMD_STOP || command == NLX_AXIS_CMD_MOVE_AT;
}

// Whether the axis's command moves it to a position.
bool MovesToPosition(const NLX_AxisCommandList::Entry& entry) {
    switch (entry.command) {
        case NLX_AXIS_CMD_MOVE_BY:
        case NLX_AXIS_CMD_MOVE_TO:
            return true;
        case NLX_AXIS_CMD_STEP:
            return entry.value != 0;
        default:
            return false;
    }
}

bool IsRelative(int32_t command) {
    return command == NLX_AXIS_CMD_MOVE_BY || command == NLX_AXIS_CMD_STEP;
}

// The amount with the sign of the speed.
int32_t SignedAmount(const NLX_AxisCommandList::Entry& entry) {
    return entry.speed < 0 ? -entry.value : entry.value;
}

struct ModelRow {
    const wchar_t* text;
    int32_t model;
};

// clang-format off
const ModelRow kModels[] = {
    {L"Quillarbor QZ720P-H.264", 6},
    {L"Quillarbor QZ720P-H.264 PM72", 22},
    {L"Quillarbor QZ720P-H.264 HD", 9},
    {L"Quillarbor QZE-H.264 Encoder", 10},
    {L"Quillarbor QZ720P-H.264 Thermal", 12},
    {L"Quillarbor RT418", 28},
    {L"Quillarbor RT418 II", 31},
};
// clang-format on
constexpr int32_t kGenericModel = 8;

// The optical zoom maximum by model and block camera type: the first row
// that holds both (an empty list holds any).
struct ZoomRow {
    std::initializer_list<int32_t> models;
    std::initializer_list<int32_t> blockTypes;
    int32_t maximum;
};

// clang-format off
const ZoomRow kZoomMaxima[] = {
    {{9, 13, 28, 31}, {9, 16, 17, 18, 19}, 3000},
    {{9, 13, 28, 31}, {},                   2000},
    {{},              {4, 10},              2300},
    {{},              {7, 12, 14},          3600},
    {{},              {13},                 4000},
    {{},              {},                   3500},
};
// clang-format on

bool Holds(std::initializer_list<int32_t> set, int32_t value) {
    return set.size() == 0 || std::find(set.begin(), set.end(), value) != set.end();
}

// Settings the model lacks get the value 0; the reads of the others are
// cleared when the feature is missing or the device does not answer.
constexpr int32_t kZeroedFeatures[] = {19, 20, 44, 45, 49, 50, 51, 53, 58};
constexpr int32_t kClearedFeatures[] = {47, 48, 64, 65, 66, 69, 73, 74, 77, 78, 80, 81, 82};

const NLX_SettingsQuendrel& Settings() {
    static const NLX_SettingsQuendrel defaults(nullptr);
    const NLX_SettingsQuendrel* installed = NLX_SettingsQuendrel::Instance();
    return installed ? *installed : defaults;
}

// The host of an address's authority ("host" of "host:port").
std::wstring HostOf(const NLX_Address& address) {
    NLX_Url url;
    const std::wstring scheme = NLX_UrlSchemeName(NLX_URL_SCHEME_HTTP);
    const std::wstring authority = address.GetPortName();
    url.Compose(&scheme, &authority, nullptr, nullptr, nullptr, NLX_URL_ESCAPE_NONE);
    return url.GetHost();
}

// "http://" and the address's authority, with the path.
std::wstring HttpUrl(const NLX_Address& address, const std::wstring& path) {
    return NLX_UrlSchemeName(NLX_URL_SCHEME_HTTP) + L"://" + address.GetPortName() + path;
}

bool SameHost(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return true;
}

float Speed(const NLX_AxisCommandList::Entry& entry, bool zoom) {
    if (entry.command != NLX_AXIS_CMD_MOVE_AT)
        return 0.0f;
    return zoom ? NLX_MapIntToFloatRange(entry.speed, 0, NLX_AXIS_SPEED_FULL_SCALE, 0.0f, 1.0f)
                : NLX_MapIntToFloatRange(entry.speed, -NLX_AXIS_SPEED_FULL_SCALE,
                                         NLX_AXIS_SPEED_FULL_SCALE, -1.0f, 1.0f);
}

}  // namespace

NLX_Status NLX_CreateMessageSequenceOnvif(int32_t messageId, NLX_Message*& out) {
    return NLX_CreateSequenceFromRows(kSequences, messageId, out);
}

// ---------------------------------------------------------------- base

NLX_Status NLX_MessageSequenceOnvif::NewRequest(int32_t serviceId, NLX_MessageOnvif*& request) {
    request = nullptr;
    NLX_Message* child = nullptr;
    const NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), serviceId, child);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    request = dynamic_cast<NLX_MessageOnvif*>(child);
    if (!request) {
        child->Release();
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceOnvif::Send(NLX_MessageOnvif* request) {
    request->TraceText() << GetTraceText();
    ClearTraceText();
    return Next(request);
}

NLX_Status NLX_MessageSequenceOnvif::GetDeviceResponseBody(
    NLX_SoapBodyOnvifDeviceMsg*& body) const {
    body = nullptr;
    const auto* child = dynamic_cast<const NLX_MessageOnvif*>(GetFirstChild());
    if (!child)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    return NLX_TRACED(child->GetDeviceResponseBody(body));
}

template <class Body>
NLX_Status NLX_MessageSequenceOnvif::NewRequest(int32_t serviceId,
                                                Body* (NLX_MessageOnvif::*body)() const,
                                                NLX_Status (Body::*create)(),
                                                NLX_MessageOnvif*& request) {
    NLX_Status status = NewRequest(serviceId, request);
    if (status == NLX_STATUS_OK && (status = ((request->*body)()->*create)()) != NLX_STATUS_OK) {
        request->Release();
        request = nullptr;
    }
    return status;
}

NLX_Status NLX_MessageSequenceOnvif::SendDeviceRequest(DeviceCreate create) {
    NLX_MessageOnvif* request = nullptr;
    const NLX_Status status =
        NewRequest(NLX_MSG_ONVIF_DEVICE, &NLX_MessageOnvif::GetDeviceBody, create, request);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    return Send(request);
}

template <class StoreFirst, class StoreSecond>
NLX_Status NLX_MessageSequenceOnvif::RunDeviceReads(const wchar_t* name, DeviceCreate first,
                                                    StoreFirst storeFirst, DeviceCreate second,
                                                    StoreSecond storeSecond) {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Run %S step %d", std::wstring(name), step);
    NLX_Camera* camera = Camera();
    if (!camera)
        return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (step == 1)
        return SendDeviceRequest(first);
    if (step == 2) {
        const NLX_Status status = storeFirst(*camera);
        if (status != NLX_STATUS_OK)
            return Fail(status);
        return SendDeviceRequest(second);
    }
    const NLX_Status status = storeSecond(*camera);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    NLX_LOG(NLX_LOG_MSG_SEQ, L"%S step %d. --- Success", std::wstring(name), step);
    if (NLX_DeviceProperties* properties = camera->GetDeviceProperties()) {
        NLX_ConfigurationHold hold(properties);
        properties->SetModified(false);
    }
    return Finish();
}

// ---------------------------------------------------------------- model get

int32_t NLX_MessageSequenceOnvifModelGet::ModelNumber(const std::wstring& model) {
    for (const ModelRow& row : kModels)
        if (model == row.text)
            return row.model;
    return kGenericModel;
}

NLX_Status NLX_MessageSequenceOnvifModelGet::RunStep() {
    return RunDeviceReads(
        L"ModelGet", &NLX_SoapBodyOnvifDeviceMsg::CreateGetNetworkInterfaces,
        [this](NLX_Camera&) { return ReadInterfaces(); },
        &NLX_SoapBodyOnvifDeviceMsg::CreateGetDeviceInformation,
        [this](NLX_Camera& camera) { return ReadInformation(camera); });
}

NLX_Status NLX_MessageSequenceOnvifModelGet::ReadInterfaces() {
    NLX_SoapBodyOnvifDeviceMsg* body = nullptr;
    NLX_Status status = GetDeviceResponseBody(body);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const auto* response = body->GetNetworkInterfacesResponse();
    if (!response || response->NetworkInterfaces.empty())
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    const auto& first = response->NetworkInterfaces.front();
    if (!first || !first->Info)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // The MAC text in the system's form: devices write it with colons.
    m_mac = first->Info->HwAddress;
    std::replace(m_mac.begin(), m_mac.end(), L':', L'-');
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceOnvifModelGet::ReadInformation(NLX_Camera& camera) {
    NLX_SoapBodyOnvifDeviceMsg* body = nullptr;
    NLX_Status status = GetDeviceResponseBody(body);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const auto* info = body->GetDeviceInformationResponse();
    if (!info)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    const int32_t model = ModelNumber(info->Model);
    if ((status = AppendResponseUInt(static_cast<uint32_t>(model))) != NLX_STATUS_OK ||
        (status = AppendResponseString(m_mac)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (info->Manufacturer == Settings().onvifManufacturerName.value) {
        NLX_Version version;
        if (version.FromString(info->FirmwareVersion, NLX_FORMAT_VERSION_DATE) == NLX_STATUS_OK &&
            !(version == camera.GetVersion(NLX_MessageDevice::kApplication)))
            camera.SetDeviceVersion(NLX_MessageDevice::kApplication, version, true);
    }
    camera.SetSerialNumberRead(info->SerialNumber);
    camera.SetModelDescription(info->Model);
    // A learn sees the address that answered.
    if (const NLX_Message* child = GetFirstChild())
        SetAddress(child->GetEffectiveAddress());
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- defaults get

int32_t NLX_MessageSequenceOnvifDefaultsGet::OpticalZoomMaximum(int32_t model, int32_t blockType) {
    for (const ZoomRow& row : kZoomMaxima)
        if (Holds(row.models, model) && Holds(row.blockTypes, blockType))
            return row.maximum;
    return 3500;
}

NLX_Status NLX_MessageSequenceOnvifDefaultsGet::ApplyCameraDefaults(NLX_Camera& camera) {
    NLX_CameraParameters* p = camera.GetCameraParameters();
    NLX_CameraLinkParams* link = camera.GetLinkParams();
    if (!p || !link)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    link->SetDeviceServiceUrl(HttpUrl(link->GetAddress(), NLX_GetOnvifDeviceServicePath()));
    p->panRange.SetRead(0, 35999);
    p->tiltRange.SetRead(0, 35999);
    p->zoomWideMagnification = NLX_Camera::GetZoomMagnificationMin();
    p->zoomTeleMagnification =
        OpticalZoomMaximum(camera.GetCameraModel(), camera.GetSetting(NLX_CS_CameraType).value);
    for (const NLX_CameraSettingInfo& info : NLX_GetCameraSettingTable()) {
        for (int32_t feature : kZeroedFeatures)
            if (info.feature == feature && !camera.IsFeatureSupported(feature))
                camera.GetSetting(info.setting).value = 0;
        for (int32_t feature : kClearedFeatures)
            if (info.feature == feature)
                camera.ClearStateIfUnsupported(feature, camera.GetSetting(info.setting).readState);
    }
    return NLX_STATUS_OK;
}

std::wstring NLX_MessageSequenceOnvifDefaultsGet::OnConfiguredHost(const std::wstring& xaddr,
                                                                   const std::wstring& host) {
    NLX_Url url(xaddr);
    if (xaddr.empty() || SameHost(url.GetHost(), host))
        return xaddr;
    NLX_LOG(NLX_LOG_INFO, L"Onvif - The service address '%s' names another host; using '%s'",
            url.GetHostAndPort().c_str(), host.c_str());
    // The port stays the service's; the host (and any user information) is
    // the configured one.
    const std::wstring hostAndPort = url.GetHostAndPort();
    const size_t colon = hostAndPort.rfind(L':');
    const bool hasPort =
        colon != std::wstring::npos && hostAndPort.find(L']', colon) == std::wstring::npos;
    const std::wstring authority = hasPort ? host + hostAndPort.substr(colon) : host;
    url.SetComponent(NLX_URL_AUTHORITY, authority, NLX_URL_ESCAPE_NONE);
    return url.GetText();
}

NLX_Status NLX_MessageSequenceOnvifDefaultsGet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetDefaults step %d", step);
    NLX_Camera* camera = Camera();
    if (!camera)
        return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (step == 1) {
        const NLX_Status status = ApplyCameraDefaults(*camera);
        if (status != NLX_STATUS_OK)
            return Fail(status);
        NLX_MessageOnvif* request = nullptr;
        const NLX_Status sent =
            NewRequest(NLX_MSG_ONVIF_DEVICE, &NLX_MessageOnvif::GetDeviceBody,
                       &NLX_SoapBodyOnvifDeviceMsg::CreateGetCapabilities, request);
        if (sent != NLX_STATUS_OK)
            return Fail(sent);
        request->GetDeviceBody()->GetCapabilities()->Category.assign(1, 0);  // All
        return Send(request);
    }
    if (step == 2) {
        const NLX_Status status = StoreServiceUrls(*camera);
        if (status != NLX_STATUS_OK)
            return Fail(status);
        if (!camera->GetLinkParams()->GetMediaServiceUrl().GetText().empty())
            return SendGetProfiles();
    } else if (m_profilesAsked) {
        StoreProfileToken(*camera);
    }
    NLX_LOG(NLX_LOG_MSG_SEQ, L"RunGetDefaults  --- Success");
    return Finish();
}

NLX_Status NLX_MessageSequenceOnvifDefaultsGet::StoreServiceUrls(NLX_Camera& camera) {
    NLX_SoapBodyOnvifDeviceMsg* body = nullptr;
    NLX_Status status = GetDeviceResponseBody(body);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const auto* response = body->GetCapabilitiesResponse();
    const NLX_OnvifCapabilities* capabilities = response ? response->Capabilities.get() : nullptr;
    if (!capabilities)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    NLX_CameraLinkParams& link = *camera.GetLinkParams();
    const std::wstring host = HostOf(link.GetAddress());
    if (capabilities->Device) {
        const std::wstring& xaddr = capabilities->Device->XAddr;
        link.SetDeviceServiceUrl(xaddr.empty()
                                     ? HttpUrl(link.GetAddress(), NLX_GetOnvifDeviceServicePath())
                                     : OnConfiguredHost(xaddr, host));
    }
    if (capabilities->Media)
        link.SetMediaServiceUrl(OnConfiguredHost(capabilities->Media->XAddr, host));
    if (capabilities->PTZ)
        link.SetPtzServiceUrl(OnConfiguredHost(capabilities->PTZ->XAddr, host));
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceOnvifDefaultsGet::SendGetProfiles() {
    NLX_MessageOnvif* request = nullptr;
    const NLX_Status status = NewRequest(NLX_MSG_ONVIF_MEDIA, &NLX_MessageOnvif::GetMediaBody,
                                         &NLX_SoapBodyOnvifMediaMsg::CreateGetProfiles, request);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    m_profilesAsked = true;
    return Send(request);
}

// A device without media profiles (or that does not answer for them) keeps
// the empty token; the PTZ requests go out without one.
void NLX_MessageSequenceOnvifDefaultsGet::StoreProfileToken(NLX_Camera& camera) {
    const auto* child = dynamic_cast<const NLX_MessageOnvif*>(GetFirstChild());
    NLX_SoapBodyOnvifMediaMsg* body = nullptr;
    if (child && child->GetStatus() == NLX_STATUS_OK && child->GetMediaResponseBody(body) != 0)
        body = nullptr;
    const auto* response = body ? body->GetProfilesResponse() : nullptr;
    if (!response || response->Profiles.empty() || !response->Profiles.front()) {
        NLX_LOG(NLX_LOG_INFO, L"Onvif - No media profile; PTZ requests carry no profile token");
        return;
    }
    camera.GetLinkParams()->SetOnvifProfileToken(response->Profiles.front()->token);
}

// ---------------------------------------------------------------- properties get

NLX_Status NLX_MessageSequenceOnvifPropertiesGet::RunStep() {
    return RunDeviceReads(
        L"PropertiesGet", &NLX_SoapBodyOnvifDeviceMsg::CreateGetNetworkInterfaces,
        [this](NLX_Camera& camera) { return StoreInterface(camera); },
        &NLX_SoapBodyOnvifDeviceMsg::CreateGetSystemDateAndTime,
        [this](NLX_Camera& camera) { return StoreTime(camera); });
}

NLX_Status NLX_MessageSequenceOnvifPropertiesGet::StoreInterface(NLX_Camera& camera) {
    NLX_SoapBodyOnvifDeviceMsg* body = nullptr;
    NLX_Status status = GetDeviceResponseBody(body);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const auto* response = body->GetNetworkInterfacesResponse();
    if (!response || response->NetworkInterfaces.empty())
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    const auto& first = response->NetworkInterfaces.front();
    const NLX_OnvifIPv4Configuration* config =
        first && first->IPv4 ? first->IPv4->Config.get() : nullptr;
    if (!config)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const std::wstring* text = nullptr;
    if (config->DHCP) {
        if (!config->FromDHCP)
            return NLX_STATUS_OK;  // no lease yet: nothing to store
        text = &config->FromDHCP->Address;
    } else {
        if (config->Manual.empty() || !config->Manual.front())
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
        text = &config->Manual.front()->Address;
    }
    NLX_Address address;
    if ((status = address.Parse(text->c_str())) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_CameraPropertySetters& setters = camera.GetPropertySetters();
    setters.SetIpConfigMode(config->DHCP ? NLX_IPCONFIG_DHCP : NLX_IPCONFIG_MANUAL);
    setters.SetIpAddress(*text);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceOnvifPropertiesGet::StoreTime(NLX_Camera& camera) {
    NLX_SoapBodyOnvifDeviceMsg* body = nullptr;
    NLX_Status status = GetDeviceResponseBody(body);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const auto* response = body->GetSystemDateAndTimeResponse();
    const NLX_OnvifSystemDateTime* system = response ? response->SystemDateAndTime.get() : nullptr;
    if (!system)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const NLX_OnvifDateTime* utc = system->UTCDateTime.get();
    if (!utc)
        return NLX_STATUS_OK;
    if (!utc->Date || !utc->Time)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_Timestamp time;
    time.year = utc->Date->Year;
    time.month = utc->Date->Month;
    time.day = utc->Date->Day;
    time.hour = utc->Time->Hour;
    time.minute = utc->Time->Minute;
    time.second = utc->Time->Second;
    time.dayOfWeek = 0;
    time.millisecond = 0;
    if (!time.IsValid()) {
        NLX_LOG(NLX_LOG_ERROR, L"Onvif - The device reported an invalid date or time");
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    camera.SetDeviceTimeRead(time);
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- preset name

NLX_Status NLX_MessageSequenceOnvifPresetNameSet::RunStep() {
    const int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Run PresetNameSet step %d", step);
    if (step == 1) {
        NLX_Status status = GetRequestArgUInt(0, m_preset);
        if (status == NLX_STATUS_OK)
            status = GetRequestString(1, m_name);
        if (status != NLX_STATUS_OK)
            return Fail(status);
        m_token = L"Preset_" + std::to_wstring(m_preset);
        return SendGoto();
    }
    const NLX_Status status = GetStatus();
    if (status != NLX_STATUS_OK)
        return Fail(status);
    if (step == 2)
        return SendSet();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"PresetNameSet step %d. --- Success", step);
    return Finish();
}

NLX_Status NLX_MessageSequenceOnvifPresetNameSet::SendGoto() {
    NLX_MessageOnvif* request = nullptr;
    const NLX_Status status = NewRequest(NLX_MSG_ONVIF_PTZ, &NLX_MessageOnvif::GetPtzBody,
                                         &NLX_SoapBodyOnvifPTZMsg::CreateGotoPreset, request);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    NLX_OnvifPTZMsgGotoPreset& go = *request->GetPtzBody()->GotoPreset();
    go.PresetToken = m_token;
    go.PresetNamePresent = false;
    return Send(request);
}

NLX_Status NLX_MessageSequenceOnvifPresetNameSet::SendSet() {
    NLX_MessageOnvif* request = nullptr;
    const NLX_Status status = NewRequest(NLX_MSG_ONVIF_PTZ, &NLX_MessageOnvif::GetPtzBody,
                                         &NLX_SoapBodyOnvifPTZMsg::CreateSetPreset, request);
    if (status != NLX_STATUS_OK)
        return Fail(status);
    NLX_OnvifPTZMsgSetPreset& set = *request->GetPtzBody()->SetPreset();
    set.PresetToken = m_token;
    set.PresetName = m_name;
    return Send(request);
}

// ---------------------------------------------------------------- position list

bool NLX_MessageSequenceOnvifPositionListSet::FillContinuousMove(
    const NLX_AxisCommandList& list, NLX_OnvifPTZMsgContinuousMove& request) {
    const auto& pan = list.Get(kPan);
    const auto& tilt = list.Get(kTilt);
    const auto& zoom = list.Get(kZoom);
    // Pan and tilt move together: the one without a command stops.
    const bool panTilt = IsContinuous(pan.command) || IsContinuous(tilt.command);
    const bool zooms = IsContinuous(zoom.command);
    request.TimeoutPresent = false;
    if (!panTilt && !zooms)
        return false;
    if (NLX_NewPointee(request.Velocity) != NLX_STATUS_OK)
        return false;
    if (panTilt && NLX_NewPointee(request.Velocity->PanTilt) == NLX_STATUS_OK) {
        request.Velocity->PanTilt->x = Speed(pan, false);
        request.Velocity->PanTilt->y = Speed(tilt, false);
        request.Velocity->PanTilt->spacePresent = false;
    }
    if (zooms && NLX_NewPointee(request.Velocity->Zoom) == NLX_STATUS_OK) {
        request.Velocity->Zoom->x = Speed(zoom, true);
        request.Velocity->Zoom->spacePresent = false;
    }
    return true;
}

bool NLX_MessageSequenceOnvifPositionListSet::FillAbsoluteMove(
    NLX_Camera& camera, const NLX_AxisCommandList& list, NLX_OnvifPTZMsgAbsoluteMove& request) {
    const auto& pan = list.Get(kPan);
    const auto& tilt = list.Get(kTilt);
    const auto& zoom = list.Get(kZoom);
    int32_t panPosition = camera.GetPanPosition();
    if (IsRelative(pan.command) || pan.command == NLX_AXIS_CMD_MOVE_TO) {
        panPosition =
            pan.command == NLX_AXIS_CMD_MOVE_TO ? pan.value : panPosition + SignedAmount(pan);
        camera.ClampPanPosition(panPosition);
        camera.SetPanPosition(panPosition, true);
    }
    int32_t tiltPosition = camera.GetTiltPosition();
    if (IsRelative(tilt.command) || tilt.command == NLX_AXIS_CMD_MOVE_TO) {
        if (tilt.command == NLX_AXIS_CMD_MOVE_TO)
            tiltPosition = tilt.value;
        else if (tiltPosition < 9000 || tiltPosition > 26999)
            tiltPosition -= SignedAmount(tilt);  // below the horizon the axis runs the other way
        else
            tiltPosition += SignedAmount(tilt);
        camera.ClampTiltPosition(tiltPosition);
        camera.SetTiltPosition(tiltPosition, true);
    }
    int32_t zoomPosition = camera.GetAxisPosition(NLX_CameraParameters::kZoom);
    if (IsRelative(zoom.command) || zoom.command == NLX_AXIS_CMD_MOVE_TO) {
        zoomPosition =
            zoom.command == NLX_AXIS_CMD_MOVE_TO ? zoom.value : zoomPosition + zoom.value;
        // a magnification, so it is kept within the zoom range
        camera.ClampZoomMagnification(zoomPosition);
        camera.SetZoomPosition(zoomPosition, true);
    }
    const bool panTilt = MovesToPosition(pan) || MovesToPosition(tilt);
    const bool zooms = MovesToPosition(zoom);
    if (!panTilt && !zooms)
        return false;
    if (NLX_NewPointee(request.Destination) != NLX_STATUS_OK)
        return false;
    if (panTilt && NLX_NewPointee(request.Destination->PanTilt) == NLX_STATUS_OK) {
        request.Destination->PanTilt->x = NLX_MapIntToFloatRange(
            panPosition, camera.GetPanRangeMin(), camera.GetPanRangeMax(), -1.0f, 1.0f);
        request.Destination->PanTilt->y = NLX_MapIntToFloatRange(
            tiltPosition, camera.GetTiltRangeMin(), camera.GetTiltRangeMax(), -1.0f, 1.0f);
        request.Destination->PanTilt->spacePresent = false;
    }
    if (zooms && NLX_NewPointee(request.Destination->Zoom) == NLX_STATUS_OK) {
        request.Destination->Zoom->x =
            NLX_MapIntToFloatRange(zoomPosition, NLX_Camera::GetZoomMagnificationMin(),
                                   camera.GetZoomMagnificationMax(), 0.0f, 1.0f);
        request.Destination->Zoom->spacePresent = false;
    }
    return true;
}

NLX_Status NLX_MessageSequenceOnvifPositionListSet::RunStep() {
    int32_t step = NextStep();
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Run PositionListSet step %d", step);
    NLX_Camera* camera = Camera();
    if (!camera)
        return Fail(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (step > kRead) {
        const NLX_Status status = GetStatus();
        if (status != NLX_STATUS_OK)
            return Fail(status);
    }
    if (step == kRead) {
        const NLX_Status status = m_list.Read(*this);
        if (status != NLX_STATUS_OK)
            return Fail(status);
        step = NextStep();
    }
    if (step == kContinuous) {
        NLX_MessageOnvif* request = nullptr;
        const NLX_Status status =
            NewRequest(NLX_MSG_ONVIF_PTZ, &NLX_MessageOnvif::GetPtzBody,
                       &NLX_SoapBodyOnvifPTZMsg::CreateContinuousMove, request);
        if (status != NLX_STATUS_OK)
            return Fail(status);
        if (FillContinuousMove(m_list, *request->GetPtzBody()->ContinuousMove()))
            return Send(request);
        request->Release();
        step = NextStep();
    }
    if (step == kContinuousDone)
        step = NextStep();
    if (step == kAbsolute) {
        NLX_MessageOnvif* request = nullptr;
        const NLX_Status status = NewRequest(NLX_MSG_ONVIF_PTZ, &NLX_MessageOnvif::GetPtzBody,
                                             &NLX_SoapBodyOnvifPTZMsg::CreateAbsoluteMove, request);
        if (status != NLX_STATUS_OK)
            return Fail(status);
        if (FillAbsoluteMove(*camera, m_list, *request->GetPtzBody()->AbsoluteMove()))
            return Send(request);
        request->Release();
        step = NextStep();
    }
    NLX_LOG(NLX_LOG_MSG_SEQ, L"PositionListSet step %d. --- Success", step);
    return Finish();
}
