#include "deviceprops/DeviceProperties.h"

#include <new>
#include <utility>

#include "deviceprops/DevicePropertiesAccessControl.h"
#include "deviceprops/DevicePropertiesAnalytics.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/DevicePropertiesMetadata.h"
#include "deviceprops/DevicePropertiesPtz.h"
#include "deviceprops/DevicePropertiesServers.h"
#include "deviceprops/DevicePropertiesTimeZones.h"
#include "deviceprops/DevicePropertiesVideo.h"

namespace {

// Element ids of NLX_TokenProperties.
enum : int32_t {
    kName = 1,
    kBootCommand = 2,
    kBootArgs = 3,
    kBootArgsConsole = 4,
    kBootArgsNoConsole = 5,
    kBootArgsDhcpConsole = 6,
    kBootArgsDhcpNoConsole = 7,
    kCommunications = 8,
    kScopeList = 9,
    kDnsHostName = 12,
    kDnsDomain = 13,
    kDnsSearchDomains = 14,
    kDnsFromDhcp = 15,
    kDnsServers = 16,
    kNtpEnabled = 17,
    kNtpFromDhcp = 18,
    kNtpServers = 19,
    kNtcipCommunity = 20,
    kPtzReinitTimeOfDay = 21,
    kPtzReinitEnabled = 22,
    kChartNtcip = 23,
    kSennetPelco = 24,
    kConfigSetup = 25,
    kWired802Dot1X = 32,
};

constexpr NLX_TokenEntry kConfigSetupNames[] = {
    {L"useexisting", NLX_CONFIGSETUP_USE_EXISTING, nullptr},
    {L"setdefaults", NLX_CONFIGSETUP_SET_DEFAULTS, nullptr},
    {L"ensuredefaults", NLX_CONFIGSETUP_ENSURE_DEFAULTS, nullptr},
    {L"promptuser", NLX_CONFIGSETUP_PROMPT_USER, nullptr},
    {nullptr, -1, nullptr}};

struct ChildRow {
    NLX_DeviceProperties::ChildSlot slot;
    int32_t elementId;
    const wchar_t* element;
};

// Field order (modified test, camera type, copies).
constexpr ChildRow kChildren[] = {
    {NLX_DeviceProperties::kVideo, 10, L"video"},
    {NLX_DeviceProperties::kAccessControl, 11, L"accesscontrol"},
    {NLX_DeviceProperties::kTimeZones, 26, L"timezones"},
    {NLX_DeviceProperties::kBehavior, 27, L"behavior"},
    {NLX_DeviceProperties::kMetadata, 28, L"metadata"},
    {NLX_DeviceProperties::kPtz, 29, L"ptz"},
    {NLX_DeviceProperties::kServers, 30, L"servers"},
    {NLX_DeviceProperties::kAnalytics, 31, L"analytics"},
};

// Write order: the time zones come last.
constexpr NLX_DeviceProperties::ChildSlot kWriteOrder[] = {
    NLX_DeviceProperties::kVideo,     NLX_DeviceProperties::kAccessControl,
    NLX_DeviceProperties::kBehavior,  NLX_DeviceProperties::kMetadata,
    NLX_DeviceProperties::kPtz,       NLX_DeviceProperties::kServers,
    NLX_DeviceProperties::kAnalytics, NLX_DeviceProperties::kTimeZones,
};

const ChildRow* ChildByElement(int32_t id) {
    for (const ChildRow& row : kChildren) {
        if (row.elementId == id)
            return &row;
    }
    return nullptr;
}

template <class T, class... Args>
std::unique_ptr<NLX_DevicePropertiesBase> Make(Args&&... args) {
    return std::unique_ptr<NLX_DevicePropertiesBase>(new (std::nothrow)
                                                         T(std::forward<Args>(args)...));
}

// A default child of the slot (null when memory runs out).
std::unique_ptr<NLX_DevicePropertiesBase> CreateChild(NLX_DeviceProperties::ChildSlot slot) {
    switch (slot) {
        case NLX_DeviceProperties::kAccessControl:
            return Make<NLX_DevicePropertiesAccessControl>();
        case NLX_DeviceProperties::kTimeZones:
            return Make<NLX_DevicePropertiesTimeZones>();
        case NLX_DeviceProperties::kMetadata:
            return Make<NLX_DevicePropertiesMetadata>();
        case NLX_DeviceProperties::kPtz:
            return Make<NLX_DevicePropertiesPtz>();
        case NLX_DeviceProperties::kServers:
            return Make<NLX_DevicePropertiesServers>();
        case NLX_DeviceProperties::kAnalytics:
            return Make<NLX_DevicePropertiesAnalytics>();
        case NLX_DeviceProperties::kBehavior:
            return Make<NLX_DevicePropertiesBehavior>();
        case NLX_DeviceProperties::kVideo:
            return Make<NLX_DevicePropertiesVideo>();
        default:
            return nullptr;  // every slot has its group
    }
}

NLX_Status Put(NLX_Token& token) {
    NLX_Status status = token.WriteElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

}  // namespace

const NLX_TokenEntry* NLX_ConfigSetupNames() {
    return kConfigSetupNames;
}

NLX_DeviceProperties::NLX_DeviceProperties() {
    SetDefaultSettings();
    for (const ChildRow& row : kChildren) {
        if (row.slot == kAnalytics)
            continue;  // made only when a configuration holds it
        m_children[row.slot] = CreateChild(row.slot);
        if (m_children[row.slot])
            m_children[row.slot]->AssignDefaultIdAndName(0);
    }
}

NLX_DeviceProperties::NLX_DeviceProperties(const NLX_DeviceProperties& other)
    : NLX_DevicePropertiesBase() {
    SetDefaultSettings();
    *this = other;
}

NLX_DeviceProperties::~NLX_DeviceProperties() = default;

NLX_DevicePropertiesVideo* NLX_DeviceProperties::GetVideo() const {
    return static_cast<NLX_DevicePropertiesVideo*>(GetChild(kVideo));
}

NLX_DeviceProperties& NLX_DeviceProperties::operator=(const NLX_DeviceProperties& other) {
    if (&other == this)
        return *this;
    NLX_DevicePropertiesBase::operator=(other);
    m_deviceName = other.m_deviceName;
    m_bootCommand = other.m_bootCommand;
    m_bootArgsConsole = other.m_bootArgsConsole;
    m_bootArgsNoConsole = other.m_bootArgsNoConsole;
    m_bootArgsDhcpConsole = other.m_bootArgsDhcpConsole;
    m_bootArgsDhcpNoConsole = other.m_bootArgsDhcpNoConsole;
    m_dnsHostName = other.m_dnsHostName;
    m_dnsDomain = other.m_dnsDomain;
    m_dnsSearchDomains = other.m_dnsSearchDomains;
    m_dnsFromDhcp = other.m_dnsFromDhcp;
    m_dnsServers = other.m_dnsServers;
    m_ntpEnabled = other.m_ntpEnabled;
    m_ntpFromDhcp = other.m_ntpFromDhcp;
    m_ntpServers = other.m_ntpServers;
    m_ntcipCommunity = other.m_ntcipCommunity;
    m_chartNtcip = other.m_chartNtcip;
    m_sennetPelco = other.m_sennetPelco;
    m_configSetup = other.m_configSetup;
    m_scopes = other.m_scopes;
    m_propertiesRead = other.m_propertiesRead;
    m_ipConfigMode = other.m_ipConfigMode;
    m_address = other.m_address;
    m_netmask = other.m_netmask;
    m_gateway = other.m_gateway;
    m_multiDropId = other.m_multiDropId;
    m_serialBaudRate = other.m_serialBaudRate;
    m_serialProtocol = other.m_serialProtocol;
    m_serialMode = other.m_serialMode;
    m_serialRxTerm = other.m_serialRxTerm;
    m_serialTxTerm = other.m_serialTxTerm;
    m_serialExpectResponse = other.m_serialExpectResponse;
    m_ports = other.m_ports;
    m_expectResponsePassThrough = other.m_expectResponsePassThrough;
    m_transports = other.m_transports;
    m_httpsCertId = other.m_httpsCertId;
    m_ethernetMtu = other.m_ethernetMtu;
    m_telnetEnabled = other.m_telnetEnabled;
    m_snmpRoCommunity = other.m_snmpRoCommunity;
    m_snmpRwCommunity = other.m_snmpRwCommunity;
    m_snmpV1Enabled = other.m_snmpV1Enabled;
    m_snmpV2cEnabled = other.m_snmpV2cEnabled;
    m_snmpV3Enabled = other.m_snmpV3Enabled;
    m_snmpCaCertId = other.m_snmpCaCertId;
    m_snmpServerCertId = other.m_snmpServerCertId;
    m_snmpClientCertIds = other.m_snmpClientCertIds;
    m_dot1xEnabled = other.m_dot1xEnabled;
    m_dot1xEapMethod = other.m_dot1xEapMethod;
    m_dot1xIdentity = other.m_dot1xIdentity;
    m_dot1xCaCertId = other.m_dot1xCaCertId;
    m_dot1xClientCertId = other.m_dot1xClientCertId;
    m_ptzReinitRead = other.m_ptzReinitRead;
    m_ptzReinitEnabled = other.m_ptzReinitEnabled;
    m_ptzReinitTimeOfDay = other.m_ptzReinitTimeOfDay;
    for (const ChildRow& row : kChildren) {
        const NLX_DevicePropertiesBase* source = other.m_children[row.slot].get();
        if (source == nullptr) {
            m_children[row.slot].reset();
            continue;
        }
        m_children[row.slot].reset(source->Clone());
        if (!m_children[row.slot]) {
            NLX_TRACE(NLX_STATUS_MALLOC_FAILED);
            // the first four groups end the copy there; the list groups go on
            if (row.slot <= kBehavior)
                break;
        }
    }
    return *this;
}

NLX_DevicePropertiesBehavior* NLX_DeviceProperties::GetBehavior() const {
    return static_cast<NLX_DevicePropertiesBehavior*>(GetChild(kBehavior));
}

NLX_DevicePropertiesBase* NLX_DeviceProperties::Clone() const {
    return new (std::nothrow) NLX_DeviceProperties(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DeviceProperties::GetDefaultIdAndNamePrefixes() const {
    return NLX_DefaultPrefixesForElement(L"properties");
}

bool NLX_DeviceProperties::IsModified(bool recursive) const {
    if (NLX_DevicePropertiesBase::IsModified(false))
        return true;
    if (!recursive)
        return false;
    for (const auto& child : m_children) {
        if (child && child->IsModified(true))
            return true;
    }
    return false;
}

void NLX_DeviceProperties::SetCameraType(uint32_t type) {
    NLX_DevicePropertiesBase::SetCameraType(type);
    if (type == NLX_CAMERA_TYPE_H264_ENCODER)
        m_serialProtocol = static_cast<NLX_eMessageProtocol>(3);
    for (auto& child : m_children) {
        if (child)
            child->SetCameraType(type);
    }
}

NLX_Status NLX_DeviceProperties::ResetChild(ChildSlot slot) {
    m_children[slot] = CreateChild(slot);
    if (!m_children[slot])
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    m_children[slot]->AssignDefaultIdAndName(0);
    m_children[slot]->SetCameraType(GetCameraType());
    return NLX_STATUS_OK;
}

// Each slot holds only what CreateChild makes for it.
NLX_DevicePropertiesAccessControl* NLX_DeviceProperties::GetAccessControl() const {
    return static_cast<NLX_DevicePropertiesAccessControl*>(GetChild(kAccessControl));
}

NLX_DevicePropertiesTimeZones* NLX_DeviceProperties::GetTimeZones() const {
    return static_cast<NLX_DevicePropertiesTimeZones*>(GetChild(kTimeZones));
}

NLX_DevicePropertiesMetadata* NLX_DeviceProperties::GetMetadata() const {
    return static_cast<NLX_DevicePropertiesMetadata*>(GetChild(kMetadata));
}

NLX_DevicePropertiesPtz* NLX_DeviceProperties::GetPtz() const {
    return static_cast<NLX_DevicePropertiesPtz*>(GetChild(kPtz));
}

NLX_DevicePropertiesServers* NLX_DeviceProperties::GetServers() const {
    return static_cast<NLX_DevicePropertiesServers*>(GetChild(kServers));
}

NLX_DevicePropertiesAnalytics* NLX_DeviceProperties::GetAnalytics() const {
    return static_cast<NLX_DevicePropertiesAnalytics*>(GetChild(kAnalytics));
}

// ---- writing

NLX_Status NLX_DeviceProperties::WriteRootValues(NLX_Token& t, bool withBootArguments) {
    NLX_Status status = NLX_STATUS_OK;
    auto put = [&](NLX_Token& token) {
        if (status == NLX_STATUS_OK)
            status = Put(token);
    };
    put(t.SetElementString(kName, m_deviceName));
    if (withBootArguments) {
        put(t.SetElementString(kBootCommand, m_bootCommand));
        put(t.SetElementString(kBootArgsConsole, m_bootArgsConsole));
        put(t.SetElementString(kBootArgsNoConsole, m_bootArgsNoConsole));
        put(t.SetElementString(kBootArgsDhcpConsole, m_bootArgsDhcpConsole));
        put(t.SetElementString(kBootArgsDhcpNoConsole, m_bootArgsDhcpNoConsole));
    }
    if (!m_scopes.empty()) {
        // only the configurable scopes belong to a configuration
        std::vector<std::wstring> texts;
        for (const NLX_DeviceScope& scope : m_scopes) {
            if (scope.GetKind() == NLX_SCOPE_CONFIGURABLE)
                texts.push_back(scope.GetUri().GetText());
        }
        put(t.SetElementList(kScopeList, texts, NLX_TOKEN_LIST_QUOTED));
    }
    put(t.SetElementString(kDnsHostName, m_dnsHostName));
    put(t.SetElementString(kDnsDomain, m_dnsDomain));
    if (!m_dnsSearchDomains.empty()) {
        put(t.SetElementList(kDnsSearchDomains, m_dnsSearchDomains, NLX_TOKEN_LIST_QUOTED));
    }
    put(t.SetElementBool(kDnsFromDhcp, m_dnsFromDhcp));
    if (!m_dnsServers.empty())
        put(t.SetElementList(kDnsServers, m_dnsServers, NLX_TOKEN_LIST_QUOTED));
    put(t.SetElementBool(kNtpEnabled, m_ntpEnabled));
    put(t.SetElementBool(kNtpFromDhcp, m_ntpFromDhcp));
    if (!m_ntpServers.empty())
        put(t.SetElementList(kNtpServers, m_ntpServers, NLX_TOKEN_LIST_QUOTED));
    if (!m_ntcipCommunity.empty())
        put(t.SetElementString(kNtcipCommunity, m_ntcipCommunity));
    if (m_chartNtcip)
        put(t.SetElementBool(kChartNtcip, true));
    if (m_sennetPelco)
        put(t.SetElementBool(kSennetPelco, true));
    if (m_configSetup != NLX_CONFIGSETUP_USE_EXISTING) {
        put(t.SetElementEnum(kConfigSetup, m_configSetup, kConfigSetupNames));
    }
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_DeviceProperties::WriteProperties(NLX_XmlWriter& writer, bool withBootArguments) {
    NLX_TokenProperties t;
    NLX_Status status = WriteElement(t, 0, writer);
    if (status == NLX_STATUS_OK)
        status = WriteRootValues(t, withBootArguments);
    if (status == NLX_STATUS_OK)
        status = WriteCommunications(writer);
    if (status == NLX_STATUS_OK)
        status = WriteWired802Dot1X(writer);
    for (ChildSlot slot : kWriteOrder) {
        if (status == NLX_STATUS_OK && m_children[slot])
            status = m_children[slot]->Write(writer);
    }
    if (status == NLX_STATUS_OK)
        status = t.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

// ---- reading

void NLX_DeviceProperties::ClearBeforeRead() {
    for (const ChildRow& row : kChildren) {
        if (row.slot != kVideo)
            m_children[row.slot].reset();
    }
    m_scopes.clear();
    m_ntpServers.clear();
    m_dnsSearchDomains.clear();
    m_dnsServers.clear();
    m_ntcipCommunity.clear();
    m_snmpRoCommunity.clear();
    m_snmpRwCommunity.clear();
    m_chartNtcip = m_sennetPelco = false;
    m_configSetup = NLX_CONFIGSETUP_USE_EXISTING;
    m_dot1xEnabled = false;
    m_dot1xEapMethod = NLX_EAP_TLS;
    m_dot1xIdentity.clear();
    m_dot1xCaCertId.clear();
    m_dot1xClientCertId.clear();
    m_ptzReinitRead = m_ptzReinitEnabled = false;
    m_ptzReinitTimeOfDay.clear();
}

NLX_Status NLX_DeviceProperties::ReadChild(NLX_XmlReader& reader, NLX_Token& token) {
    const ChildRow* row = ChildByElement(token.Id());
    auto& child = m_children[row->slot];
    // the video group is read in place; every other group is made anew
    if (row->slot != kVideo || !child) {
        child = CreateChild(row->slot);
        if (!child)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        child->SetCameraType(GetCameraType());
    }
    NLX_Status status = child->Read(reader, token);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (row->slot != kVideo)
        child->AssignDefaultIdAndName(0);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceProperties::ReadRootValue(NLX_XmlReader& reader, NLX_Token& t) {
    std::vector<std::wstring> items;
    switch (t.Id()) {
        case kName:
            m_deviceName = t.Text();
            break;
        case kBootCommand:
            m_bootCommand = t.Text();
            break;
        case kBootArgs:
            m_bootArgsConsole = m_bootArgsNoConsole = t.Text();
            break;
        case kBootArgsConsole:
            m_bootArgsConsole = t.Text();
            break;
        case kBootArgsNoConsole:
            m_bootArgsNoConsole = t.Text();
            break;
        case kBootArgsDhcpConsole:
            m_bootArgsDhcpConsole = t.Text();
            break;
        case kBootArgsDhcpNoConsole:
            m_bootArgsDhcpNoConsole = t.Text();
            break;
        case kDnsHostName:
            m_dnsHostName = t.Text();
            break;
        case kDnsDomain:
            m_dnsDomain = t.Text();
            break;
        case kNtcipCommunity:
            m_ntcipCommunity = t.Text();
            break;
        case kDnsSearchDomains:
            m_dnsSearchDomains.clear();
            t.GetTextList(m_dnsSearchDomains, NLX_TOKEN_LIST_QUOTED);
            break;
        case kDnsServers:
            m_dnsServers.clear();
            t.GetTextList(m_dnsServers, NLX_TOKEN_LIST_QUOTED);
            break;
        case kNtpServers:
            m_ntpServers.clear();
            t.GetTextList(m_ntpServers, NLX_TOKEN_LIST_QUOTED);
            break;
        case kDnsFromDhcp:
            m_dnsFromDhcp = t.IsTextTrue();
            break;
        case kNtpEnabled:
            m_ntpEnabled = t.IsTextTrue();
            break;
        case kNtpFromDhcp:
            m_ntpFromDhcp = t.IsTextTrue();
            break;
        case kChartNtcip:
            m_chartNtcip = t.IsTextTrue();
            break;
        case kSennetPelco:
            m_sennetPelco = t.IsTextTrue();
            break;
        case kConfigSetup:
            m_configSetup = t.GetTextEnum(kConfigSetupNames);
            break;
        case kScopeList:
            t.GetTextList(items, NLX_TOKEN_LIST_QUOTED);
            m_scopes.clear();
            for (const std::wstring& text : items)
                m_scopes.emplace_back(NLX_SCOPE_CONFIGURABLE, text);
            break;
        case kPtzReinitTimeOfDay:
            m_ptzReinitRead = true;
            m_ptzReinitTimeOfDay = t.Text();
            break;
        case kPtzReinitEnabled:
            m_ptzReinitRead = true;
            m_ptzReinitEnabled = t.IsTextTrue();
            break;
        default:
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    NLX_Status status = t.ReadEndElement(reader);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

void NLX_DeviceProperties::RemapProfilePtzIds() {
    NLX_DevicePropertiesVideo* video = GetVideo();
    const NLX_DevicePropertiesPtz* ptz = GetPtz();
    if (!video || video->GetProfileCount() == 0 || !ptz || ptz->GetCount() == 0)
        return;
    const std::wstring& groupId = ptz->GetId();
    const std::wstring first = ptz->GetItems().front()->GetId();
    for (const auto& profile : video->GetProfiles()) {
        if (!profile || profile->GetPtzId() != groupId)
            continue;
        profile->SetPtzId(first);
        profile->SetModified(false);
    }
}

NLX_Status NLX_DeviceProperties::Read(NLX_XmlReader& reader, NLX_Token& start) {
    ClearBeforeRead();
    ReadAttributes(start);
    NLX_TokenProperties token;
    NLX_Status status = ReadChildren(reader, start, token, [&](NLX_Token& t) -> NLX_Status {
        if (t.Id() == kCommunications)
            return ReadCommunications(reader, t);
        if (t.Id() == kWired802Dot1X)
            return ReadWired802Dot1X(reader, t);
        if (ChildByElement(t.Id()) != nullptr)
            return ReadChild(reader, t);
        return ReadRootValue(reader, t);
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    RemapProfilePtzIds();
    // older files carried the periodic PTZ initialisation in two elements
    if (m_ptzReinitEnabled) {
        if (!GetBehavior())
            status = ResetBehavior();
        // a behaviour that already holds the task keeps it: never two of them
        if (status == NLX_STATUS_OK && !GetBehavior()->FindPeriodicPtzInitTask())
            status = GetBehavior()->CreatePeriodicPtzInitTask(true, m_ptzReinitTimeOfDay);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    SetModified(false);
    return NLX_STATUS_OK;
}
