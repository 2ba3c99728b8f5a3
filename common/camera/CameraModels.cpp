#include "camera/CameraModels.h"

#include <algorithm>
#include <atomic>
#include <initializer_list>
#include <span>

#include "camera/CameraHelpers.h"
#include "camera/CameraQuillarborFeatures.h"
#include "camera/CameraTypes.h"
#include "comms/User.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "deviceprops/DevicePropertiesUsers.h"
#include "deviceprops/DevicePropertiesVideo.h"

namespace {

std::atomic<NLX_NtcipMibLoader> g_ntcipLoader{nullptr};

bool Contains(std::initializer_list<int32_t> set, int32_t value) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// The models each maker family accepts, by group of protocols.
struct ModelRule {
    std::initializer_list<int32_t> protocols;
    std::initializer_list<int32_t> quillarbor;    // empty: refused with 200
    std::initializer_list<int32_t> quillarborII;  // empty: refused with 200
};

const ModelRule kModelRules[] = {
    {{0, 1, 18},
     {6, 9, 10, 12, 17, 18, 22, 24, 25, 28, 30, 31, 33},
     {17, 18, 19, 24, 25, 28, 30, 31, 33}},
    {{3, 11, 6},
     {6, 7, 8, 9, 10, 12, 13, 14, 15, 21, 22, 23, 25, 28, 30, 31, 33},
     {8, 9, 13, 25, 28, 30, 31, 33}},
    {{4, 5, 12, 14, 15, 16, 17},
     {6, 8, 9, 10, 12, 22, 25, 28, 30, 31, 33},
     {8, 9, 13, 25, 28, 30, 31, 33}},
    {{10}, {7, 13, 14, 15, 21, 23}, {}},
    {{13}, {8}, {8}},
};

NLX_Status CheckRule(int32_t protocol, int32_t model, bool second) {
    for (const ModelRule& rule : kModelRules) {
        if (!Contains(rule.protocols, protocol))
            continue;
        const auto& set = second ? rule.quillarborII : rule.quillarbor;
        if (set.size() == 0)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        return Contains(set, model) ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_CAMERA_MODEL_INCORRECT);
    }
    return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
}

// Serial and time-out defaults of the maker's families, by protocol.
struct CommRule {
    std::initializer_list<int32_t> protocols;
    std::initializer_list<int32_t> baudRates;  // empty: a network protocol
    int32_t parity;                            // 0 none, 2 even
    uint32_t timeout;
    uint32_t sendInterval;  // 0: unchanged
    bool serial;
};

const CommRule kCommRules[] = {
    {{0, 4, 12, 13}, {}, 0, 2000, 0, false},
    {{1, 3}, {2400, 9600, 4800}, 0, 916, 0, true},
    {{5, 6, 17}, {9600, 4800, 2400}, 0, 604, 0, true},
    {{14}, {9600}, 0, 604, 0, true},
    {{8}, {115200}, 0, 1500, 10, true},
    {{9, 10}, {19200}, 0, 412, 0, true},
    {{11}, {4800, 9600, 2400}, 0, 708, 0, true},
    {{15}, {9600, 2400}, 0, 604, 0, true},
    {{16}, {9600, 2400}, 2, 604, 0, true},
    {{18}, {115200}, 0, 230, 0, true},
    {{19}, {38400, 9600, 19200, 115200}, 0, 105, 0, true},
    {{20, 21}, {}, 0, 100, 0, true},
};

// A learn link's serial defaults, by protocol.
const CommRule kLearnRules[] = {
    {{2}, {38400, 4800, 9600, 19200, 57600}, 2, 120, 101, true},
    {{3}, {2400, 9600, 4800}, 0, 516, 0, true},
    {{5}, {9600}, 0, 604, 0, true},
    {{4, 14, 17}, {9600}, 0, 204, 0, true},
    {{6}, {9600, 4800, 2400}, 0, 204, 0, true},
    {{9, 10}, {19200}, 0, 412, 0, true},
    {{11}, {4800, 9600, 2400}, 0, 308, 0, true},
    {{15}, {9600, 2400}, 0, 204, 0, true},
    {{16}, {9600, 2400}, 2, 204, 0, true},
    {{18}, {115200}, 0, 230, 0, true},
    {{19}, {38400, 9600, 19200, 115200}, 0, 105, 0, true},
};

const CommRule* FindRule(std::span<const CommRule> rules, int32_t protocol) {
    for (const CommRule& rule : rules) {
        if (Contains(rule.protocols, protocol))
            return &rule;
    }
    return nullptr;
}

void EnterBaudRates(NLX_CameraLinkParams& params, std::initializer_list<int32_t> rates) {
    for (int32_t rate : rates) params.AddBaudRate(rate);
    if (rates.size() != 0)
        params.SetBaudRate(-1);
}

void SetFraming(NLX_CameraLinkParams& params, int32_t parity) {
    params.SetByteSize(8);
    params.SetParity(parity);
    params.SetStopBits(1);
}

void SetTimeoutA(NLX_CameraLinkParams& params, uint32_t timeout) {
    params.SetResponseTimeouts(timeout, params.GetResponseTimeout2());
}

NLX_Status ReadModelReply(NLX_Message& message, int32_t& first, int32_t& second) {
    NLX_Status status = message.GetResponseInt(0, first);
    if (status == NLX_STATUS_OK)
        status = message.GetResponseInt(1, second);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

bool IsNetworkTransport(int32_t transport) {
    return transport == 0 || transport == 1 || transport == 5;
}

}  // namespace

void NLX_SetNtcipMibLoader(NLX_NtcipMibLoader loader) {
    g_ntcipLoader.store(loader);
}

NLX_Status NLX_LoadNtcipMib() {
    NLX_NtcipMibLoader loader = g_ntcipLoader.load();
    return loader ? loader() : NLX_STATUS_OK;
}

// ---- Quillarbor

NLX_CameraQuillarbor::NLX_CameraQuillarbor(NLX_eMessageProtocol protocol, int32_t)
    : NLX_Camera(6, protocol) {
    SetCameraParameters(std::make_unique<NLX_CameraParametersQuillarbor>());
    if (NLX_CameraParameters* parameters = GetCameraParameters())
        parameters->model = 6;
    if (NLX_DeviceProperties* properties = GetDeviceProperties()) {
        NLX_Address zero;
        zero.SetIpv4(0);
        properties->EditAddress(false) = zero;
        properties->EditGateway(false) = zero;
        properties->EditNetmask(false) = zero;
    }
    NLX_CameraQuillarbor::UpdateFeatures(false);
    if (protocol != static_cast<NLX_eMessageProtocol>(-1))
        SetProtocolCommDefaults();
}

NLX_Status NLX_CameraQuillarbor::OnTransportAttached() {
    UpdateFeatures(true);
    return NLX_Camera::OnTransportAttached();
}

NLX_Status NLX_CameraQuillarbor::SetCameraModel(int32_t model, bool retype) {
    if (model < 6 || model > 33 || model == 11 || model == 16)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const NLX_CameraParameters* parameters = GetCameraParameters();
    const bool changed = parameters == nullptr || parameters->model.load() != model;
    NLX_Camera::SetCameraModel(model, retype);
    if (changed)
        UpdateFeatures(true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraQuillarbor::CheckModelForProtocol(int32_t model) const {
    return CheckRule(GetProtocol(), model, false);
}

NLX_Status NLX_CameraQuillarbor::VerifyModel(NLX_Message& modelGet) {
    int32_t model = -1;
    NLX_Status status = modelGet.GetResponseInt(0, model);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return CheckModelForProtocol(model);
}

NLX_Status NLX_CameraQuillarbor::ResetReadStates() {
    NLX_Camera::ResetReadStates();
    return SetProtocolCommDefaults();
}

NLX_Status NLX_CameraQuillarbor::SetAllReadStates(int32_t state) {
    NLX_Camera::SetAllReadStates(state);
    return UpdateFeatures(true);
}

NLX_Status NLX_CameraQuillarbor::UpdateFeatures(bool notify) {
    const bool reportedInternalCamera = IsFeatureSupported(82);
    NLX_Camera::UpdateFeatures(false);
    NLX_QuillarborFeatureInputs in;
    in.protocol = GetProtocol();
    const NLX_CameraParameters* parameters = GetCameraParameters();
    in.model = parameters ? parameters->model.load() : -1;
    const NLX_CameraLinkParams* link = GetLinkParams();
    in.commModel = link ? link->GetCameraModel() : -1;
    in.networkLink = link == nullptr || link->GetAddress().GetType() == NLX_ADDRESS_IPV4;
    in.cameraBlock = GetSetting(NLX_CS_CameraType).value.load();
    in.videoInterface = GetSetting(NLX_CS_VideoInterfaceVersion).value.load();
    in.version = GetVersion(kApplication);
    const NLX_CameraFeatureFlags flags = NLX_ComputeQuillarborFeatures(in);
    for (size_t i = 0; i < flags.size(); ++i) {
        if (flags.test(i))
            SetFeature(static_cast<int32_t>(i), true);
    }
    // The internal camera's version is asked only of a device that reports
    // it, and again once a device comes to report it.
    NLX_AtomicI32& internalCamera = GetSetting(NLX_CS_InternalCameraVersion).readState;
    if (!IsFeatureSupported(82))
        ClearStateIfUnsupported(82, internalCamera);
    else if (!reportedInternalCamera)
        InvalidateReading(82, internalCamera);
    if (notify)
        NotifySettingChanged(NLX_CAMERA_CODE_FEATURES);
    return NLX_STATUS_OK;
}

void NLX_CameraQuillarbor::BuildRtspUrl(const std::wstring& host, const std::wstring& user,
                                        const std::wstring* password, int32_t streamIndex,
                                        bool unicast, std::wstring& url) const {
    int32_t port = NLX_RTSP_PORT_NO_PROPERTIES;
    if (const NLX_DeviceProperties* properties = GetDeviceProperties()) {
        NLX_ConfigurationHold hold(properties);
        port = properties->GetPortRtsp().port;
    }
    NLX_BuildQuillarborRtspUrl(host, user, password, port, streamIndex, unicast, url);
}

namespace {

std::wstring Widened(const std::string& text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (char c : text) wide += static_cast<wchar_t>(static_cast<unsigned char>(c));
    return wide;
}

// The account the live video logs in with (the device account), its stored
// kind-0 password.
void TakeVideoUser(const NLX_DeviceProperties& properties,
                   NLX_QuillarborVideoSourceSettings& settings) {
    const NLX_DevicePropertiesAccessControl* access = properties.GetAccessControl();
    const NLX_User* chosen = access ? NLX_ChooseDeviceAccount(*access) : nullptr;
    if (!chosen)
        return;
    settings.user = chosen->GetUserNameWide();
    std::string stored;
    if (chosen->GetStoredPassword(NLX_PASSWORD_HTTP_MD5, stored) == NLX_STATUS_OK)
        settings.password = Widened(stored);
    NLX_SecureClearString(stored);
}

}  // namespace

const NLX_User* NLX_ChooseDeviceAccount(const NLX_DevicePropertiesAccessControl& access) {
    const NLX_DevicePropertiesUsers* users = access.GetUsers();
    if (!users || users->GetCount() == 0)
        return nullptr;
    for (const auto& user : users->GetUsers()) {
        if (user && user->IsRealmSet())
            return user.get();
    }
    return users->GetUsers().back().get();
}

NLX_Status NLX_CameraQuillarbor::CreateVideoSource(NLX_VideoSourceRequest& request,
                                                   std::unique_ptr<NLX_LiveVideoSource>& source) {
    NLX_QuillarborVideoSourceSettings settings;
    {
        // Gathered under the camera lock; the source starts outside it.
        NLX_LockObject hold(GetLock());
        if (const NLX_CameraLinkParams* link = GetLinkParams()) {
            const uint32_t a = link->GetAddress().GetIpv4();
            settings.host =
                NLX_Format(L"%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
            settings.responseTimeoutMs = link->GetResponseTimeout2();
            settings.streamOverTcp = link->GetVideoStreamOption();
            settings.localAddress = link->GetLocalAddress();
        }
        if (const NLX_DeviceProperties* properties = GetDeviceProperties()) {
            NLX_ConfigurationHold configuration(properties);
            settings.rtspPort = properties->GetPortRtsp().port;
            const NLX_DevicePropertiesVideo* video = properties->GetVideo();
            const NLX_DevicePropertiesVideoStreaming* stream =
                video && request.streamIndex >= 0
                    ? video->GetStream(static_cast<uint32_t>(request.streamIndex))
                    : nullptr;
            if (stream) {
                settings.hasStream = true;
                settings.bitRateKbits = stream->GetBitRate();
                settings.frameRate = stream->GetFrameRate();
            }
            TakeVideoUser(*properties, settings);
        }
    }
    NLX_Status status = NLX_CreateQuillarborVideoSource(settings, request, source);
    NLX_SecureClearString(settings.password);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraQuillarbor::SetProtocolCommDefaults() {
    NLX_CameraLinkParams* params = GetLinkParams();
    if (params == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    params->ClearBaudRates();
    const CommRule* rule = FindRule(kCommRules, GetProtocol());
    if (rule == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (rule->protocols.begin()[0] == 20) {
        params->EditAddress([](NLX_Address& a) { a.SetBaudRate(115200); });  // fixed rate, no list
    }
    EnterBaudRates(*params, rule->baudRates);
    if (rule->serial)
        SetFraming(*params, rule->parity);
    SetTimeoutA(*params, rule->timeout);
    if (rule->sendInterval != 0)
        params->SetSendInterval(rule->sendInterval);
    if (GetProtocol() == 4 || GetProtocol() == 5) {
        if (NLX_NtcipMibLoader loader = g_ntcipLoader.load()) {
            const NLX_Status status = loader();
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
        }
    }
    return NLX_STATUS_OK;
}

// ---- Quillarbor II

NLX_CameraQuillarborII::NLX_CameraQuillarborII(NLX_eMessageProtocol protocol, int32_t unused)
    : NLX_CameraQuillarbor(protocol, unused) {
    // The model lives in the parameters: they come first.
    SetCameraParameters(std::make_unique<NLX_CameraParametersQuillarborII>());
    NLX_CameraQuillarbor::SetCameraModel(28, true);
}

NLX_Status NLX_CameraQuillarborII::SetCameraModel(int32_t model, bool retype) {
    if (!Contains({8, 17, 18, 19, 24, 25, 28, 30, 31, 33}, model))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    return NLX_CameraQuillarbor::SetCameraModel(model, retype);
}

NLX_Status NLX_CameraQuillarborII::CheckModelForProtocol(int32_t model) const {
    return CheckRule(GetProtocol(), model, true);
}

NLX_Status NLX_CameraQuillarborII::UpdateFeatures(bool notify) {
    NLX_CameraQuillarbor::UpdateFeatures(false);
    const int32_t model = GetCameraModel();
    const int32_t protocol = GetProtocol();
    if (Contains({25, 30, 33}, model)) {
        ClearFeatures();
        SetFeature(9, true);
        if (protocol == 0) {
            for (int32_t flag : {84, 83, 10, 11, 17, 40, 41, 86}) SetFeature(flag, true);
        }
    }
    SetFeature(11, true);
    if (model == 31 || model == 33)
        SetFeature(88, true);
    if (model == 33) {
        SetFeature(13, true);
        if (protocol == 0 || protocol == 1)
            SetFeature(60, true);
    }
    if (notify)
        NotifySettingChanged(NLX_CAMERA_CODE_FEATURES);
    return NLX_STATUS_OK;
}

// ---- Sony

NLX_CameraSony::NLX_CameraSony() : NLX_Camera(20, static_cast<NLX_eMessageProtocol>(19)) {
    SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
    if (NLX_CameraParameters* parameters = GetCameraParameters())
        parameters->model = 20;
    if (NLX_DeviceProperties* properties = GetDeviceProperties())
        properties->SetPropertiesRead(1);
    if (NLX_CameraLinkParams* params = GetLinkParams()) {
        EnterBaudRates(*params, {38400, 9600, 19200, 115200});
        SetFraming(*params, 0);
        SetTimeoutA(*params, 105);
    }
}

NLX_Status NLX_CameraSony::SetCameraModel(int32_t model, bool retype) {
    if (!Contains({8, 20, 24, 26, 27, 29, 32}, model))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Camera::SetCameraModel(model, retype);
    SetModelFeatures();
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraSony::VerifyModel(NLX_Message& modelGet) {
    if (GetProtocol() != static_cast<NLX_eMessageProtocol>(19))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    int32_t model = -1;
    const NLX_Status status = modelGet.GetResponseInt(0, model);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (!Contains({8, 20, 24, 26, 27, 29, 32}, model))
        return NLX_FAIL(NLX_STATUS_CAMERA_MODEL_INCORRECT);
    return NLX_STATUS_OK;
}

void NLX_CameraSony::SetModelFeatures() {
    for (int32_t flag : {0,  1,  33, 2,  3,  4,  5,  53, 44, 27, 30, 50, 51,
                         26, 49, 64, 31, 45, 48, 24, 22, 23, 18, 19, 20, 21})
        SetFeature(flag, true);
    if (GetCameraModel() == 24)
        SetFeature(11, true);
}

// ---- Hitachi

NLX_CameraHitachi::NLX_CameraHitachi(int32_t model,
                                     std::unique_ptr<NLX_CameraParameters> parameters,
                                     std::initializer_list<int32_t> baudRates, Identity identity)
    : NLX_Camera(model, static_cast<NLX_eMessageProtocol>(2)), m_identity(identity) {
    SetCameraParameters(std::move(parameters));
    if (NLX_CameraParameters* own = GetCameraParameters())
        own->model = model;
    if (NLX_DeviceProperties* properties = GetDeviceProperties())
        properties->SetPropertiesRead(1);
    for (int32_t flag : {0, 2, 3, 8, 49}) SetFeature(flag, true);
    if (NLX_CameraLinkParams* params = GetLinkParams()) {
        EnterBaudRates(*params, baudRates);
        SetFraming(*params, 2);
        SetTimeoutA(*params, 120);
        params->SetSendInterval(101);
    }
}

NLX_Status NLX_CameraHitachi::VerifyModel(NLX_Message& modelGet) {
    int32_t type = 0;
    int32_t version = 0;
    const NLX_Status status = ReadModelReply(modelGet, type, version);
    if (status != NLX_STATUS_OK)
        return status;
    if (type != m_identity.type || version < m_identity.versionLow ||
        version > m_identity.versionHigh)
        return NLX_FAIL(NLX_STATUS_CAMERA_MODEL_INCORRECT);
    return NLX_STATUS_OK;
}

NLX_CameraHitachi454R::NLX_CameraHitachi454R()
    : NLX_CameraHitachi(1, std::make_unique<NLX_CameraParametersHitachi454R>(),
                        {4800, 9600, 19200, 38400, 57600}, {65, 1, 1}) {}

NLX_CameraHitachi654R::NLX_CameraHitachi654R()
    : NLX_CameraHitachi(2, std::make_unique<NLX_CameraParametersHitachi654R>(),
                        {38400, 4800, 9600, 19200, 57600}, {128, 4, 7}) {}

NLX_CameraHitachiDisc220::NLX_CameraHitachiDisc220()
    : NLX_CameraHitachi(11, std::make_unique<NLX_CameraParametersHitachiDisc220>(),
                        {4800, 9600, 19200, 38400, 57600}, {225, 132, 132}) {
    SetFeature(23, true);
}

// ---- learn

NLX_CameraLearn::NLX_CameraLearn(NLX_eMessageProtocol protocol) : NLX_Camera(-1, protocol) {}

NLX_Status NLX_CameraLearn::SetProtocolCommDefaults() {
    NLX_CameraLinkParams* params = GetLinkParams();
    if (params == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_Address address = params->GetAddress();
    if (address.GetType() == NLX_ADDRESS_IPV4 ||
        (address.GetType() != NLX_ADDRESS_SERIAL && IsNetworkTransport(address.GetTransport()))) {
        SetTimeoutA(*params, 2000);
        if (address.GetPort() == 0) {
            const uint32_t port = NLX_GetDefaultPort(GetProtocol());
            if (port == 0)
                return NLX_FAIL(NLX_STATUS_INVALID_CALL);
            address.SetPort(static_cast<int32_t>(port));
            params->SetAddress(address);
        }
        return NLX_STATUS_OK;
    }
    const CommRule* rule = FindRule(kLearnRules, GetProtocol());
    if (rule == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    int32_t baud = 0;
    address.GetBaudRate(baud);
    if (baud <= 0) {
        params->ClearBaudRates();
        EnterBaudRates(*params, rule->baudRates);
    }
    int32_t value = 0;
    if (address.GetByteSize(value) == NLX_STATUS_OK && value <= 0)
        params->SetByteSize(8);
    if (address.GetParity(value) == NLX_STATUS_OK && value < 0)
        params->SetParity(rule->parity);
    if (address.GetStopBits(value) == NLX_STATUS_OK && value <= 0)
        params->SetStopBits(1);
    SetTimeoutA(*params, rule->timeout);
    if (rule->sendInterval != 0)
        params->SetSendInterval(rule->sendInterval);
    return NLX_STATUS_OK;
}
