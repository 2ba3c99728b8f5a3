#include "kvxprotocol/MessageSequenceKvxPropertiesGet.h"

#include <deque>

#include "camera/Camera.h"
#include "camera/CameraPropertySetters.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/SplitWideString.h"
#include "core/StringConvert.h"
#include "core/Timestamp.h"
#include "core/Version.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "deviceprops/DevicePropertiesAnalytics.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/DevicePropertiesPasswordPolicy.h"
#include "deviceprops/DevicePropertiesTimeZones.h"
#include "deviceprops/DevicePropertiesUsers.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvxFormat.h"
#include "xml/TimeZone.h"

namespace {

using Row = NLX_KvxApplyRow;
using Target = NLX_KvxApplyRow::Target;
using Value = NLX_KvxPropertyValue;

// The initialise-PTZ action of a periodic task.
constexpr int32_t kActionInitPtz = 7;

// ---------------------------------------------------------------- store helpers

template <class F>
NLX_Status EditRoot(const Target& t, F&& edit) {
    NLX_ConfigurationHold hold(&t.root);
    edit(t.root);
    return NLX_STATUS_OK;
}

template <class F>
NLX_Status EditAccess(const Target& t, F&& edit) {
    NLX_ConfigurationHold hold(&t.root);
    NLX_DevicePropertiesAccessControl* access = t.root.GetAccessControl();
    if (!access)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    return edit(*access);
}

template <class F>
NLX_Status EditAnalytics(const Target& t, F&& edit) {
    NLX_ConfigurationHold hold(&t.root);
    NLX_DevicePropertiesAnalytics* analytics = t.root.GetAnalytics();
    if (!analytics)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    edit(*analytics);
    return NLX_STATUS_OK;
}

NLX_CameraPropertySetters& Setters(const Target& t) {
    return t.camera.GetPropertySetters();
}

template <NLX_eDeviceService service>
NLX_Status Port(const Target& t, const Value& v) {
    return EditRoot(t,
                    [&](NLX_DeviceProperties& r) { r.EditPort(service, false).port = v.number; });
}

template <NLX_eDeviceService service>
NLX_Status Enabled(const Target& t, const Value& v) {
    return EditRoot(
        t, [&](NLX_DeviceProperties& r) { r.EditPort(service, false).enabled = v.number != 0; });
}

template <NLX_eDeviceTransport slot>
NLX_Status Transport(const Target& t, const Value& v) {
    return EditRoot(t, [&](NLX_DeviceProperties& r) { r.EditTransport(slot, false) = v.number; });
}

// An address text into the configuration, then through the camera's
// setter, which reports it (an empty text is reported as well).
NLX_Status Address(const Target& t, const Value& v,
                   NLX_Address& (NLX_DeviceProperties::*field)(bool),
                   void (NLX_CameraPropertySetters::*setter)(const std::wstring&)) {
    if (!v.text.empty()) {
        NLX_Address address;
        const NLX_Status status = address.Parse(v.text.c_str());
        if (status != NLX_STATUS_OK)
            return status;
        EditRoot(t, [&](NLX_DeviceProperties& r) { (r.*field)(false) = address; });
    }
    (Setters(t).*setter)(v.text);
    return NLX_STATUS_OK;
}

NLX_Version VersionFrom(const std::wstring& text) {
    NLX_Version version;
    if (text.empty() || version.FromString(text, NLX_FORMAT_VERSION_DATE) != NLX_STATUS_OK)
        version.Invalidate();
    return version;
}

// Stored (and the features recomputed) only when it changed; the read
// reports the versions once at its end.
NLX_Status StoreVersion(const Target& t, NLX_MessageDevice::VersionSlot slot,
                        const NLX_Version& version) {
    t.camera.SetDeviceVersion(slot, version, false);
    return NLX_STATUS_OK;
}

NLX_Status MainboardVersion(const Target& t, const Value& v) {
    NLX_Version version;
    version.Invalidate();
    if (v.text.size() == 36 || v.text.size() == 16) {
        const NLX_TextFormat format =
            v.text.size() == 36 ? NLX_FORMAT_VERSION_DATE : NLX_FORMAT_VERSION;
        if (version.FromString(v.text, format) != NLX_STATUS_OK)
            version.Invalidate();
    } else if (!v.text.empty()) {
        NLX_LOG(NLX_LOG_ERROR, L"Kvx - Unhandled mainboard software version '%S'", v.text);
    }
    return StoreVersion(t, NLX_MessageDevice::kMainboard, version);
}

NLX_Status ConfigVersion(const Target& t, const Value& v) {
    if (v.raw && v.raw->GetType() == NLX_VARIANT_STRING_UNICODE)
        NLX_LOG(NLX_LOG_DEV, L"Remote config version is %S", v.text);
    NLX_Version version;
    if (v.text.empty() || version.FromString(v.text, NLX_FORMAT_VERSION_DATE) != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_DEV, L"Error parsing remote config version -- %S", v.text);
        version.Invalidate();
    }
    return StoreVersion(t, NLX_MessageDevice::kConfiguration, version);
}

// Only a text of the 19-character form is a time; the parse is not checked.
NLX_Timestamp TimeFrom(const std::wstring& text) {
    NLX_Timestamp time;
    time.Invalidate();
    if (text.size() == 19)
        time.Parse(text.c_str(), text.size(), NLX_FORMAT_DATE_TIME);
    return time;
}

// Eight bytes of big-endian signed milliseconds; anything else is 0.
int64_t UptimeFrom(const std::string& bytes) {
    if (bytes.size() != 8)
        return 0;
    uint64_t ms = 0;
    for (unsigned char c : bytes) ms = ms << 8 | c;
    return static_cast<int64_t>(ms);
}

NLX_Status MacAddress(const Target& t, const Value& v) {
    if (v.text.empty())
        return NLX_STATUS_OK;
    NLX_MacAddress mac;
    const NLX_Status status = mac.Parse(v.text);
    if (status != NLX_STATUS_OK)
        return status;
    return t.camera.SetMacAddress(mac);
}

NLX_Status AuthRealm(const Target& t, const Value& v) {
    std::string realm;
    const NLX_Status status = NLX_WideToAscii(v.text, realm, NLX_CONVERT_REPLACE);
    if (status != NLX_STATUS_OK)
        return status;
    return EditAccess(t,
                      [&](NLX_DevicePropertiesAccessControl& a) { return a.SetAuthRealm(realm); });
}

NLX_Status UserCount(const Target& t, const Value& v) {
    t.state.userCount = static_cast<uint32_t>(v.number);
    t.state.userIndex = 0;
    return EditAccess(t, [](NLX_DevicePropertiesAccessControl& a) {
        NLX_DevicePropertiesUsers* users = a.GetUsers();
        return users ? users->RemoveAll() : NLX_STATUS_UNEXPECTED_NULL_POINTER;
    });
}

// The rule first; a second piece names the zone; a third is ignored.
NLX_Status TimeZone(const Target& t, const Value& v) {
    std::deque<std::wstring> pieces;
    NLX_SplitWideString(v.text, pieces, L";");
    if (pieces.empty())
        return NLX_STATUS_OK;
    NLX_TimeZone zone;
    const NLX_Status status = zone.FromPosix(pieces[0], 0);
    if (status != NLX_STATUS_OK)
        return status;
    if (pieces.size() > 1)
        zone.SetDisplayName(pieces[1]);
    Setters(t).SetTimeZone(zone);
    return NLX_STATUS_OK;
}

#define NLX_KVX_SETTER(call)              \
    [](const Target& t, const Value& v) { \
        Setters(t).call;                  \
        return NLX_STATUS_OK;             \
    }
#define NLX_KVX_ACCESS(call)                                                                \
    [](const Target& t, const Value& v) {                                                   \
        return EditAccess(t, [&](NLX_DevicePropertiesAccessControl& a) { return a.call; }); \
    }
#define NLX_KVX_ANALYTICS(call)                                                     \
    [](const Target& t, const Value& v) {                                           \
        return EditAnalytics(t, [&](NLX_DevicePropertiesAnalytics& a) { a.call; }); \
    }
#define NLX_KVX_ROOT(call)                                            \
    [](const Target& t, const Value& v) {                             \
        return EditRoot(t, [&](NLX_DeviceProperties& r) { r.call; }); \
    }
#define NLX_KVX_PORT(id, service) \
    { id, Row::kInteger, Row::kSkip, Row::kFail, &Port<service>, -1 }
#define NLX_KVX_ENABLED(id, service) \
    { id, Row::kFlag, Row::kSkip, Row::kFail, &Enabled<service>, -1 }
#define NLX_KVX_TRANSPORT(id, slot) \
    { id, Row::kInteger, Row::kSkip, Row::kSkip, &Transport<slot>, -1 }

constexpr auto I = Row::kInteger;
constexpr auto F = Row::kFlag;
constexpr auto T = Row::kText;
constexpr auto L = Row::kList;
constexpr auto B = Row::kBytes;
constexpr auto skip = Row::kSkip;
constexpr auto fail = Row::kFail;
constexpr auto empty = Row::kEmpty;
constexpr auto copy = Row::kCopy;

// clang-format off
const NLX_KvxApplyRow kApply[] = {
    NLX_KVX_PORT(98, NLX_SERVICE_KVX), NLX_KVX_ENABLED(239, NLX_SERVICE_KVX), NLX_KVX_TRANSPORT(121, NLX_TRANSPORT_KVX),
    NLX_KVX_PORT(99, NLX_SERVICE_NTCIP), NLX_KVX_ENABLED(240, NLX_SERVICE_NTCIP), NLX_KVX_TRANSPORT(122, NLX_TRANSPORT_NTCIP),
    NLX_KVX_PORT(100, NLX_SERVICE_PELCOD), NLX_KVX_ENABLED(241, NLX_SERVICE_PELCOD), NLX_KVX_TRANSPORT(123, NLX_TRANSPORT_PELCOD),
    NLX_KVX_PORT(101, NLX_SERVICE_COHU), NLX_KVX_ENABLED(242, NLX_SERVICE_COHU), NLX_KVX_TRANSPORT(124, NLX_TRANSPORT_COHU),
    NLX_KVX_PORT(544, NLX_SERVICE_BOSCH), NLX_KVX_ENABLED(512, NLX_SERVICE_BOSCH), NLX_KVX_TRANSPORT(528, NLX_TRANSPORT_BOSCH),
    NLX_KVX_PORT(545, NLX_SERVICE_DIAMOND), NLX_KVX_ENABLED(513, NLX_SERVICE_DIAMOND), NLX_KVX_TRANSPORT(529, NLX_TRANSPORT_DIAMOND),
    NLX_KVX_PORT(546, NLX_SERVICE_FAST), NLX_KVX_ENABLED(514, NLX_SERVICE_FAST), NLX_KVX_TRANSPORT(530, NLX_TRANSPORT_FAST),
    NLX_KVX_PORT(126, NLX_SERVICE_WEB), NLX_KVX_ENABLED(244, NLX_SERVICE_WEB), NLX_KVX_TRANSPORT(531, NLX_TRANSPORT_WEB),
    NLX_KVX_PORT(125, NLX_SERVICE_ONVIF), NLX_KVX_ENABLED(243, NLX_SERVICE_ONVIF), NLX_KVX_TRANSPORT(532, NLX_TRANSPORT_ONVIF),
    NLX_KVX_PORT(237, NLX_SERVICE_WSDISCOVERY), NLX_KVX_ENABLED(245, NLX_SERVICE_WSDISCOVERY),
    NLX_KVX_PORT(238, NLX_SERVICE_RTSP), NLX_KVX_ENABLED(246, NLX_SERVICE_RTSP),
    NLX_KVX_PORT(433, NLX_SERVICE_ANALYTICS),
    NLX_KVX_PORT(272, NLX_SERVICE_PASSTHROUGH), NLX_KVX_ENABLED(273, NLX_SERVICE_PASSTHROUGH), NLX_KVX_TRANSPORT(274, NLX_TRANSPORT_PASSTHROUGH),
    NLX_KVX_PORT(567, NLX_SERVICE_SNMP), NLX_KVX_ENABLED(568, NLX_SERVICE_SNMP), NLX_KVX_TRANSPORT(569, NLX_TRANSPORT_SNMP),
    {275, F, skip, skip, NLX_KVX_ROOT(EditExpectResponsePassThrough(false) = v.number != 0), -1},
    {16, T, fail, fail, [](const Target& t, const Value& v) { EditRoot(t, [&](NLX_DeviceProperties& r) { r.EditDeviceName(false) = v.text; }); Setters(t).SetDeviceName(v.text); return NLX_STATUS_OK; }, 3},
    {15, I, skip, fail, NLX_KVX_SETTER(SetIpConfigMode(v.number)), 4},
    {11, T, fail, fail, [](const Target& t, const Value& v) { return Address(t, v, &NLX_DeviceProperties::EditAddress, &NLX_CameraPropertySetters::SetIpAddress); }, 5},
    {12, T, fail, fail, [](const Target& t, const Value& v) { return Address(t, v, &NLX_DeviceProperties::EditGateway, &NLX_CameraPropertySetters::SetIpGateway); }, 7},
    {13, T, fail, fail, [](const Target& t, const Value& v) { return Address(t, v, &NLX_DeviceProperties::EditNetmask, &NLX_CameraPropertySetters::SetIpNetMask); }, 6},
    {114, T, skip, fail, &MacAddress, -1},
    {96, I, skip, fail, [](const Target& t, const Value& v) { const auto protocol = static_cast<NLX_eMessageProtocol>(v.number); EditRoot(t, [&](NLX_DeviceProperties& r) { r.EditSerialProtocol(false) = protocol; }); Setters(t).SetSerialProtocol(protocol); return NLX_STATUS_OK; }, 8},
    {97, I, skip, fail, [](const Target& t, const Value& v) { const auto baud = static_cast<uint32_t>(v.number); EditRoot(t, [&](NLX_DeviceProperties& r) { r.EditSerialBaudRate(false) = baud; }); Setters(t).SetSerialBaud(baud); return NLX_STATUS_OK; }, 9},
    {111, I, skip, fail, [](const Target& t, const Value& v) { EditRoot(t, [&](NLX_DeviceProperties& r) { r.EditSerialMode(false) = v.number; }); Setters(t).SetSerialMode(v.number); return NLX_STATUS_OK; }, 10},
    {112, F, skip, fail, [](const Target& t, const Value& v) { EditRoot(t, [&](NLX_DeviceProperties& r) { r.EditSerialRxTerm(false) = v.number != 0; }); Setters(t).SetSerialRxTermination(v.number != 0); return NLX_STATUS_OK; }, 11},
    {113, F, skip, fail, [](const Target& t, const Value& v) { EditRoot(t, [&](NLX_DeviceProperties& r) { r.EditSerialTxTerm(false) = v.number != 0; }); Setters(t).SetSerialTxTermination(v.number != 0); return NLX_STATUS_OK; }, 12},
    {276, F, skip, fail, NLX_KVX_SETTER(SetSerialExpectResponse(v.number != 0)), 13},
    {311, I, skip, fail, NLX_KVX_SETTER(SetMultiDropId(static_cast<uint32_t>(v.number))), 117},
    {255, I, skip, skip, NLX_KVX_SETTER(SetIpMtu(static_cast<uint32_t>(v.number))), 62},
    {560, F, skip, skip, NLX_KVX_SETTER(SetTelnetEnabled(v.number != 0)), 63},
    {21, T, skip, skip, [](const Target&, const Value& v) { NLX_LOG(NLX_LOG_DEV, L"Connected to software %S", v.text); return NLX_STATUS_OK; }, -1},
    {22, T, empty, empty, &ConfigVersion, -1},
    {102, T, empty, empty, [](const Target& t, const Value& v) { return StoreVersion(t, NLX_MessageDevice::kApplication, VersionFrom(v.text)); }, -1},
    {103, T, empty, empty, [](const Target& t, const Value& v) { return StoreVersion(t, NLX_MessageDevice::kBootLoader, VersionFrom(v.text)); }, -1},
    {313, T, empty, empty, [](const Target& t, const Value& v) { return StoreVersion(t, NLX_MessageDevice::kKernel, VersionFrom(v.text)); }, -1},
    {104, T, empty, empty, &MainboardVersion, -1},
    {7, T, empty, empty, [](const Target& t, const Value& v) { t.camera.SetDeviceTimeRead(TimeFrom(v.text)); return NLX_STATUS_OK; }, -1},
    {8, T, empty, empty, [](const Target& t, const Value& v) { t.camera.SetDeviceStartTime(TimeFrom(v.text)); return NLX_STATUS_OK; }, -1},
    {1803, B, skip, empty, [](const Target& t, const Value& v) { t.camera.SetUptimeMs(UptimeFrom(v.bytes)); return NLX_STATUS_OK; }, -1},
    {117, T, empty, empty, [](const Target& t, const Value& v) { t.camera.SetSerialNumberRead(v.text); return NLX_STATUS_OK; }, 28},
    {1537, F, skip, skip, [](const Target& t, const Value& v) { t.state.periodicRebootEnabled = v.number != 0; return NLX_STATUS_OK; }, -1},
    {1538, T, skip, skip, [](const Target& t, const Value& v) { t.state.periodicRebootTimeOfDay = v.text; return NLX_STATUS_OK; }, -1},
    {561, F, skip, skip, NLX_KVX_SETTER(SetChartNtcip(v.number != 0)), 64},
    {563, F, skip, skip, NLX_KVX_SETTER(SetSennetPelco(v.number != 0)), 65},
    {562, T, skip, skip, NLX_KVX_SETTER(SetNtcipCommunity(v.text)), 66},
    {570, T, skip, skip, NLX_KVX_SETTER(SetSnmpReadOnlyCommunity(v.text)), 67},
    {592, T, skip, skip, NLX_KVX_SETTER(SetSnmpReadWriteCommunity(v.text)), 68},
    {571, F, skip, skip, NLX_KVX_SETTER(SetSnmpV1Enabled(v.number != 0)), 69},
    {572, F, skip, skip, NLX_KVX_SETTER(SetSnmpV2cEnabled(v.number != 0)), 70},
    {573, F, skip, skip, NLX_KVX_SETTER(SetSnmpV3Enabled(v.number != 0)), 71},
    {574, T, skip, skip, NLX_KVX_SETTER(SetSnmpCaCertId(v.text)), 72},
    {575, T, skip, skip, NLX_KVX_SETTER(SetSnmpServerCertId(v.text)), 73},
    {576, L, skip, skip, NLX_KVX_SETTER(SetSnmpClientCertIds(v.list)), 74},
    {434, F, skip, fail, NLX_KVX_ANALYTICS(SetEnabled(v.number != 0)), -1},
    {435, T, skip, skip, NLX_KVX_ANALYTICS(SetSourceProfileId(v.text)), -1},
    {231, F, skip, fail, NLX_KVX_ACCESS(SetEnabled(v.number != 0)), -1},
    {232, T, skip, fail, &AuthRealm, -1},
    {409, F, skip, fail, NLX_KVX_ACCESS(SetAnonSnapshot(v.number != 0)), -1},
    {432, F, skip, fail, NLX_KVX_ACCESS(SetAnonRtsp(v.number != 0)), -1},
    {233, T, skip, fail, NLX_KVX_ACCESS(SetAuthDeviceId(v.text)), -1},
    {234, I, skip, fail, &UserCount, -1},
    {467, T, skip, fail, NLX_KVX_ACCESS(SetPasswordPolicyId(v.text)), -1},
    {412, F, skip, fail, NLX_KVX_ACCESS(SetExtAuthEnabled(v.number != 0)), -1},
    {466, I, skip, fail, NLX_KVX_ACCESS(SetExtAuthProtocol(v.number)), -1},
    {413, T, skip, fail, NLX_KVX_ACCESS(SetExtAuthServer(v.text)), -1},
    {414, I, skip, fail, NLX_KVX_ACCESS(SetExtAuthPort(v.number)), -1},
    {415, I, skip, fail, NLX_KVX_ACCESS(SetExtAuthTimeout(static_cast<uint32_t>(v.number))), -1},
    {416, T, skip, fail, NLX_KVX_ACCESS(SetExtAuthSharedKey(v.text)), -1},
    {417, I, skip, fail, NLX_KVX_ACCESS(SetTacacsAuthenType(v.number)), -1},
    {464, I, skip, fail, NLX_KVX_ACCESS(SetRadiusAuthenType(v.number)), -1},
    {262, T, skip, skip, NLX_KVX_SETTER(SetDnsHostName(v.text)), 77},
    {263, T, skip, skip, NLX_KVX_SETTER(SetDnsDomain(v.text)), 78},
    {264, L, skip, skip, NLX_KVX_SETTER(SetDnsSearchDomains(v.list)), 79},
    {265, F, skip, skip, NLX_KVX_SETTER(SetDnsFromDhcp(v.number != 0)), 80},
    {266, L, skip, skip, NLX_KVX_SETTER(SetDnsServers(v.list)), 81},
    {267, F, skip, skip, NLX_KVX_SETTER(SetNtpEnabled(v.number != 0)), 82},
    {268, F, skip, skip, NLX_KVX_SETTER(SetNtpFromDhcp(v.number != 0)), 83},
    {269, L, skip, skip, NLX_KVX_SETTER(SetNtpServers(v.list)), 84},
    {270, T, skip, fail, &TimeZone, 85},
    {271, F, skip, fail, NLX_KVX_SETTER(SetAutoDst(v.number != 0)), 86},
    {662, T, skip, skip, NLX_KVX_SETTER(SetHttpsCertId(v.text)), 250},
    {577, F, skip, skip, NLX_KVX_SETTER(SetWired8021xEnabled(v.number != 0)), 245},
    {578, T, skip, skip, NLX_KVX_SETTER(SetWired8021xIdentity(v.text)), 247},
    {579, I, skip, fail, NLX_KVX_SETTER(SetWired8021xEapMethod(v.number)), 246},
    {580, T, skip, skip, NLX_KVX_SETTER(SetWired8021xCaCertId(v.text)), 248},
    {581, T, skip, skip, NLX_KVX_SETTER(SetWired8021xClientCertId(v.text)), 249},
    {593, I, skip, fail, NLX_KVX_ROOT(SetConfigSetup(v.number)), -1},
    {774, Row::kAny, copy, copy, [](const Target& t, const Value& v) { t.state.videoOutputCount = *v.raw; return NLX_STATUS_OK; }, -1},
    {1805, L, skip, skip, [](const Target& t, const Value& v) { return t.camera.ReplaceDeviceScopes(v.list); }, 61},
};
// clang-format on

#undef NLX_KVX_SETTER
#undef NLX_KVX_ACCESS
#undef NLX_KVX_ANALYTICS
#undef NLX_KVX_ROOT
#undef NLX_KVX_PORT
#undef NLX_KVX_ENABLED
#undef NLX_KVX_TRANSPORT

// The value as the row's kind wants it; false for a value of another type.
bool Convert(Row::Kind kind, const NLX_Variant& raw, Value& v) {
    const int32_t type = raw.GetType();
    switch (kind) {
        case Row::kInteger:
        case Row::kFlag:
            return (type == NLX_VARIANT_INT32 || type == NLX_VARIANT_UINT32) &&
                   raw.GetInteger(v.number) == NLX_STATUS_OK;
        case Row::kText:
        case Row::kList:
            if (type != NLX_VARIANT_STRING_UNICODE || raw.GetUnicodeString(v.text) != NLX_STATUS_OK)
                return false;
            if (kind == Row::kList) {
                std::deque<std::wstring> pieces;
                NLX_SplitWideString(v.text, pieces, L", ");
                v.list.assign(pieces.begin(), pieces.end());
            }
            return true;
        case Row::kBytes:
            return type == NLX_VARIANT_OCTET_STRING && raw.GetOctetString(v.bytes) == NLX_STATUS_OK;
        case Row::kAny:
            return true;
    }
    return false;
}

// A reply value read as a text: null is "", another type 201.
NLX_Status TextOrEmpty(const NLX_Message& reply, size_t index, std::wstring& text, bool& isNull) {
    text.clear();
    NLX_Variant value;
    NLX_Status status = reply.GetResponseValue(index, value);
    if (status != NLX_STATUS_OK)
        return status;
    isNull = value.GetType() == NLX_VARIANT_NULL;
    if (isNull)
        return NLX_STATUS_OK;
    if (value.GetType() != NLX_VARIANT_STRING_UNICODE)
        return NLX_STATUS_INVALID_CALL;
    return value.GetUnicodeString(text);
}

}  // namespace

// clang-format off
const std::vector<uint32_t>& NLX_KvxPropertiesRequestA() {
    static const std::vector<uint32_t> ids = {
        16, 15, 11, 12, 13, 114, 96, 97, 111, 112, 113, 311, 98, 99, 100, 101, 125, 126, 237, 238,
        544, 545, 546, 121, 122, 123, 124, 528, 529, 530, 531, 532, 239, 240, 241, 242, 512, 513,
        514, 243, 244, 245, 246, 560, 21, 22, 102, 103, 313, 104, 7, 8, 1803, 117, 1537, 1538, 561,
        562, 567, 569, 568, 570, 592, 571, 572, 573, 574, 575, 576, 563, 433, 434, 435};
    return ids;
}

const std::vector<uint32_t>& NLX_KvxPropertiesRequestB() {
    static const std::vector<uint32_t> ids = {
        231, 232, 409, 432, 233, 234, 255, 262, 263, 264, 265, 266, 267, 268, 269, 270, 271, 272,
        273, 274, 275, 662, 276, 774, 412, 466, 413, 414, 415, 416, 417, 464, 577, 578, 579, 580,
        581, 467, 593, 1805};
    return ids;
}
// clang-format on

const NLX_KvxApplyRow* NLX_KvxPropertiesApplyTable(size_t& count) {
    count = std::size(kApply);
    return kApply;
}

const NLX_KvxApplyRow* NLX_KvxFindApplyRow(uint32_t id) {
    for (const NLX_KvxApplyRow& row : kApply)
        if (row.id == id)
            return &row;
    return nullptr;
}

NLX_Status NLX_KvxApplyProperty(const NLX_KvxApplyRow& row, const NLX_Variant& value,
                                const NLX_KvxApplyRow::Target& target) {
    Value v;
    v.raw = &value;
    if (!Convert(row.kind, value, v)) {
        const Row::Rule rule = value.GetType() == NLX_VARIANT_NULL ? row.onNull : row.onOther;
        if (rule == Row::kSkip)
            return NLX_STATUS_OK;
        if (rule == Row::kFail)
            return NLX_STATUS_INVALID_CALL;
        if (rule == Row::kEmpty)
            v = Value{0, {}, {}, {}, &value};
    }
    return row.apply(target, v);
}

// ---------------------------------------------------------------- sequence

NLX_Status NLX_MessageSequenceKvxPropertiesGet::CreateChild(int32_t messageId, NLX_Message*& out) {
    return NLX_CreateDeviceMessage(GetDevice(), messageId, out);
}

NLX_Status NLX_MessageSequenceKvxPropertiesGet::CreateUserGet(int32_t messageId,
                                                              NLX_Message*& out) {
    const NLX_Status status = CreateChild(messageId, out);
    if (status == NLX_STATUS_OK)
        out->AppendRequestArgUInt(m_state.userIndex);
    return status;
}

NLX_Status NLX_MessageSequenceKvxPropertiesGet::EnsureGroups(NLX_DeviceProperties*& root) {
    NLX_Status status = Properties(root);
    if (status != NLX_STATUS_OK)
        return status;
    NLX_ConfigurationHold hold(root);
    using Slot = NLX_DeviceProperties::ChildSlot;
    if (!root->GetAccessControl() && (status = root->ResetAccessControl()) != NLX_STATUS_OK)
        return status;
    NLX_DevicePropertiesAccessControl* access = root->GetAccessControl();
    if (!access)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    if (!access->GetUsers() && (status = access->ResetUsers()) != NLX_STATUS_OK)
        return status;
    if (!access->GetUsers())
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    for (Slot slot : {NLX_DeviceProperties::kBehavior, NLX_DeviceProperties::kMetadata,
                      NLX_DeviceProperties::kPtz, NLX_DeviceProperties::kTimeZones,
                      NLX_DeviceProperties::kAnalytics, NLX_DeviceProperties::kServers}) {
        if (!root->GetChild(slot) && (status = root->ResetChild(slot)) != NLX_STATUS_OK)
            return status;
        if (!root->GetChild(slot))
            return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    }
    root->SetPropertiesRead(3);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesGet::Apply() {
    NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    const NLX_Message* reply = GetFirstChild();
    if (!reply)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    NLX_DeviceProperties* root = nullptr;
    if ((status = EnsureGroups(root)) != NLX_STATUS_OK)
        return status;
    const Target target{*Camera(), *root, m_state};
    for (size_t i = 0; i < reply->GetRequestArgCount(); ++i) {
        int32_t id = 0;
        NLX_Variant value;
        if ((status = reply->GetRequestArgInt(i, id)) != NLX_STATUS_OK ||
            (status = reply->GetResponseValue(i, value)) != NLX_STATUS_OK)
            return status;
        const NLX_KvxApplyRow* row = NLX_KvxFindApplyRow(static_cast<uint32_t>(id));
        if (!row) {
            NLX_LOG(NLX_LOG_ERROR, L"NLX_MESSID_PROPERTIES_GET returning unknown KvxGetID of %d %X",
                    id, id);
            return NLX_STATUS_COM_MESSAGE_BAD;
        }
        if ((status = NLX_KvxApplyProperty(*row, value, target)) != NLX_STATUS_OK)
            return status;
    }
    NLX_ConfigurationHold hold(root);
    root->SetModified(false);
    for (NLX_DevicePropertiesBase* group :
         {static_cast<NLX_DevicePropertiesBase*>(root->GetAccessControl()),
          static_cast<NLX_DevicePropertiesBase*>(root->GetTimeZones()),
          static_cast<NLX_DevicePropertiesBase*>(root->GetAnalytics())})
        if (group)
            group->SetModified(false);
    if (m_state.userCount == 0)
        if (NLX_DevicePropertiesUsers* users = root->GetAccessControl()->GetUsers())
            users->SetModified(false);
    return NLX_STATUS_OK;
}

// The configuration's users list (read under its lock), null without one.
static NLX_DevicePropertiesUsers* UsersOf(NLX_DeviceProperties& root) {
    NLX_DevicePropertiesAccessControl* access = root.GetAccessControl();
    return access ? access->GetUsers() : nullptr;
}

NLX_Status NLX_MessageSequenceKvxPropertiesGet::TakeUserName() {
    NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    std::wstring name;
    bool isNull = false;
    if ((status = TextOrEmpty(*GetFirstChild(), 0, name, isNull)) != NLX_STATUS_OK)
        return status;
    NLX_DeviceProperties* root = nullptr;
    if ((status = Properties(root)) != NLX_STATUS_OK)
        return status;
    NLX_ConfigurationHold hold(root);
    NLX_DevicePropertiesUsers* users = UsersOf(*root);
    if (!users)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    NLX_User* user = nullptr;
    return users->FindOrAddUser(name, user);
}

// Runs an edit of the user at the current index under the configuration
// lock: 102 without the users list, 200 past its end.
template <class F>
static NLX_Status EditUser(NLX_DeviceProperties* root, uint32_t index, F&& edit) {
    NLX_ConfigurationHold hold(root);
    NLX_DevicePropertiesUsers* users = UsersOf(*root);
    if (!users)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    NLX_User* user = nullptr;
    const NLX_Status status = users->GetUserAt(index, user);
    if (status != NLX_STATUS_OK)
        return status;
    return edit(*user);
}

NLX_Status NLX_MessageSequenceKvxPropertiesGet::TakeUserPasswords() {
    NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    std::wstring text;
    bool isNull = false;
    NLX_DeviceProperties* root = nullptr;
    if ((status = TextOrEmpty(*GetFirstChild(), 0, text, isNull)) != NLX_STATUS_OK ||
        (status = Properties(root)) != NLX_STATUS_OK)
        return status;
    status = EditUser(root, m_state.userIndex,
                      [&](NLX_User& user) { return user.SetPasswordList(text); });
    NLX_SecureClearString(text);
    return status;
}

NLX_Status NLX_MessageSequenceKvxPropertiesGet::TakeUserLevel() {
    NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    NLX_Variant value;
    if ((status = GetFirstChild()->GetResponseValue(0, value)) != NLX_STATUS_OK)
        return status;
    int32_t level = -1;
    if (value.GetType() != NLX_VARIANT_NULL) {
        if (value.GetType() != NLX_VARIANT_INT32 && value.GetType() != NLX_VARIANT_UINT32)
            return NLX_STATUS_INVALID_CALL;
        value.GetInteger(level);
    }
    NLX_DeviceProperties* root = nullptr;
    if ((status = Properties(root)) != NLX_STATUS_OK)
        return status;
    return EditUser(root, m_state.userIndex, [&](NLX_User& user) {
        // Other levels leave the user's default.
        if (level >= 0 && level <= 3)
            user.SetAccessLevel(static_cast<NLX_AccessLevel>(level));
        return NLX_STATUS_OK;
    });
}

NLX_Status NLX_MessageSequenceKvxPropertiesGet::TakeUserRealm() {
    NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    std::wstring text;
    bool isNull = false;
    if ((status = TextOrEmpty(*GetFirstChild(), 0, text, isNull)) != NLX_STATUS_OK || isNull)
        return status;
    std::string realm;
    // A realm that is not 7-bit text is left unset.
    if (NLX_WideToAscii(text, realm, NLX_CONVERT_REPLACE) != NLX_STATUS_OK)
        return NLX_STATUS_OK;
    NLX_DeviceProperties* root = nullptr;
    if ((status = Properties(root)) != NLX_STATUS_OK)
        return status;
    return EditUser(root, m_state.userIndex, [&](NLX_User& user) { return user.SetRealm(realm); });
}

NLX_Status NLX_MessageSequenceKvxPropertiesGet::NextUser() {
    if (++m_state.userIndex < m_state.userCount) {
        GoTo(kUserName);
        return NLX_STATUS_OK;
    }
    NLX_DeviceProperties* root = nullptr;
    NLX_Status status = Properties(root);
    if (status != NLX_STATUS_OK)
        return status;
    NLX_ConfigurationHold hold(root);
    NLX_DevicePropertiesUsers* users = UsersOf(*root);
    if (!users)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    users->SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesGet::TakePolicy() {
    NLX_DeviceProperties* root = nullptr;
    NLX_Status status = Properties(root);
    if (status != NLX_STATUS_OK)
        return status;
    if ((status = ChildStatus()) != NLX_STATUS_OK)
        return status;
    const NLX_Message& reply = *GetFirstChild();
    NLX_Variant first;
    if ((status = reply.GetResponseValue(0, first)) != NLX_STATUS_OK)
        return status;
    if (first.GetType() == NLX_VARIANT_NULL)
        return NLX_STATUS_OK;  // the device has no policy
    std::wstring id, name, punctuation;
    int32_t flags = 0, minimum = 0, maximum = 0;
    if ((status = reply.GetResponseString(0, id)) != NLX_STATUS_OK ||
        (status = reply.GetResponseString(1, name)) != NLX_STATUS_OK ||
        (status = reply.GetResponseInt(2, flags)) != NLX_STATUS_OK ||
        (status = reply.GetResponseString(3, punctuation)) != NLX_STATUS_OK ||
        (status = reply.GetResponseInt(4, minimum)) != NLX_STATUS_OK ||
        (status = reply.GetResponseInt(5, maximum)) != NLX_STATUS_OK)
        return status;
    NLX_PasswordPolicy policy;
    policy.flags = static_cast<uint32_t>(flags);
    policy.specialCharacters = punctuation;
    // Limits that contradict each other leave the default lengths.
    if (maximum == 0 || maximum >= minimum) {
        policy.minLength = static_cast<uint32_t>(minimum);
        policy.maxLength = static_cast<uint32_t>(maximum);
    }
    NLX_ConfigurationHold hold(root);
    NLX_DevicePropertiesAccessControl* access = root->GetAccessControl();
    if (!access)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    NLX_DevicePropertiesPasswordPolicy& group = access->GetPasswordPolicy();
    group.SetId(id);
    group.SetName(name);
    if ((status = group.SetPolicy(policy)) != NLX_STATUS_OK)
        return status;
    group.SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesGet::PeriodicTaskRule() {
    if (!m_state.periodicRebootEnabled)
        return NLX_STATUS_OK;
    NLX_DeviceProperties* root = nullptr;
    NLX_Status status = Properties(root);
    if (status != NLX_STATUS_OK)
        return status;
    NLX_ConfigurationHold hold(root);
    NLX_DevicePropertiesBehavior* behavior = root->GetBehavior();
    if (!behavior)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    if (!behavior->FindTaskByActionType(kActionInitPtz))
        behavior->CreatePeriodicPtzInitTask(true, m_state.periodicRebootTimeOfDay);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesGet::Finish(int32_t step, Outcome& out) {
    NLX_DeviceProperties* root = nullptr;
    NLX_Status status = Properties(root);
    if (status != NLX_STATUS_OK)
        return status;
    {
        NLX_ConfigurationHold hold(root);
        NLX_DevicePropertiesVideo* video = root->GetVideo();
        if (!video)
            return NLX_STATUS_UNEXPECTED_NULL_POINTER;
        video->SetModified(false);
    }
    Camera()->NotifyVersionsChanged();
    return Succeed(step, out);
}

NLX_Status NLX_MessageSequenceKvxPropertiesGet::Perform(int32_t step, Outcome& out) {
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kRequestA:
        case kRequestB: {
            const std::vector<uint32_t>& ids =
                step == kRequestA ? NLX_KvxPropertiesRequestA() : NLX_KvxPropertiesRequestB();
            if ((status = CreateChild(NLX_MESSID_KVX_PROPERTY_LIST_GET, out.child)) ==
                NLX_STATUS_OK)
                for (uint32_t id : ids) out.child->AppendRequestArgUInt(id);
            return status;
        }
        case kApplyA:
            return Apply();
        case kApplyB:
            GoTo(kStreamObjects);
            return Apply();
        case kStreamObjects:
            if ((status = CreateChild(NLX_MESSID_VIDEO_STREAM_OBJECTS_GET, out.child)) ==
                NLX_STATUS_OK)
                out.child->AppendRequestArg(m_state.videoOutputCount);
            return status;
        case kUsers:
            if ((status = ChildStatus()) != NLX_STATUS_OK)
                return status;
            GoTo(m_state.userCount != 0 ? kUserName : kPolicy);
            return NLX_STATUS_OK;
        case kUserName:
            return CreateUserGet(NLX_MESSID_USER_NAME_GET, out.child);
        case kTakeUserName:
            return TakeUserName();
        case kUserPasswords:
            return CreateUserGet(NLX_MESSID_USER_PASSWORD_GET, out.child);
        case kTakeUserPasswords:
            return TakeUserPasswords();
        case kUserLevel:
            return CreateUserGet(NLX_MESSID_USER_ACCESS_LEVEL_GET, out.child);
        case kTakeUserLevel:
            return TakeUserLevel();
        case kUserRealm:
            return CreateUserGet(NLX_MESSID_USER_REALM_GET, out.child);
        case kTakeUserRealm:
            return TakeUserRealm();
        case kNextUser:
            return NextUser();
        case kPolicy:
            return CreateGet({NLX_KvxMakeId(NLX_KMGID_PASSWORD_POLICY_ID_INDEXED, 0),
                              NLX_KvxMakeId(NLX_KMGID_PASSWORD_POLICY_NAME_INDEXED, 0),
                              NLX_KvxMakeId(NLX_KMGID_PASSWORD_POLICY_FLAGS_INDEXED, 0),
                              NLX_KvxMakeId(NLX_KMGID_PASSWORD_POLICY_PUNCT_INDEXED, 0),
                              NLX_KvxMakeId(NLX_KMGID_PASSWORD_POLICY_MIN_LENGTH_INDEXED, 0),
                              NLX_KvxMakeId(NLX_KMGID_PASSWORD_POLICY_MAX_LENGTH_INDEXED, 0)},
                             out.child);
        case kTakePolicy:
            return TakePolicy();
        case kTasks:
            return CreateChild(NLX_MESSID_PROPERTIES_TASKS_GET, out.child);
        case kActions:
            return CreateChild(NLX_MESSID_PROPERTIES_ACTION_LISTS_GET, out.child);
        case kTriggers:
            return CreateChild(NLX_MESSID_PROPERTIES_TRIGGER_SETS_GET, out.child);
        case kTriggersDone:
            if ((status = ChildStatus()) != NLX_STATUS_OK)
                return status;
            return PeriodicTaskRule();
        case kSources:
            return CreateChild(NLX_MESSID_PROPERTIES_VIDEO_SOURCES_GET, out.child);
        case kServers:
            return CreateChild(NLX_MESSID_PROPERTIES_EXTERNAL_SERVERS_GET, out.child);
        case kCertificates:
            return CreateChild(NLX_MESSID_PROPERTIES_CERTIFICATES_GET, out.child);
        case kTasksDone:
        case kActionsDone:
        case kSourcesDone:
        case kServersDone:
        case kCertificatesDone:
            return ChildStatus();
        default:
            return Finish(step, out);
    }
}
