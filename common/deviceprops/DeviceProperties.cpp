#include "deviceprops/DeviceProperties.h"

#include <iterator>
#include <memory>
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

constexpr NLX_TokenEntry kConfigSetupNames[] = {
    {L"useexisting", NLX_CONFIGSETUP_USE_EXISTING, nullptr},
    {L"setdefaults", NLX_CONFIGSETUP_SET_DEFAULTS, nullptr},
    {L"ensuredefaults", NLX_CONFIGSETUP_ENSURE_DEFAULTS, nullptr},
    {L"promptuser", NLX_CONFIGSETUP_PROMPT_USER, nullptr},
    {nullptr, -1, nullptr}};

template <class T>
std::unique_ptr<NLX_DevicePropertiesBase> MakeChild() {
    return std::unique_ptr<NLX_DevicePropertiesBase>(new (std::nothrow) T());
}

// Assigns a child in place, so that pointers into it stay valid.
template <class T>
void AssignChild(NLX_DevicePropertiesBase& to, const NLX_DevicePropertiesBase& from) {
    static_cast<T&>(to) = static_cast<const T&>(from);
}

struct ChildRow {
    NLX_DeviceProperties::ChildSlot slot;
    int32_t elementId;
    const wchar_t* element;
    std::unique_ptr<NLX_DevicePropertiesBase> (*create)();
    void (*assign)(NLX_DevicePropertiesBase& to, const NLX_DevicePropertiesBase& from);
};

template <class T>
constexpr ChildRow Row(NLX_DeviceProperties::ChildSlot slot, int32_t elementId,
                       const wchar_t* element) {
    return {slot, elementId, element, &MakeChild<T>, &AssignChild<T>};
}

// One row per slot, in slot order, which is the field order (modified test,
// camera type, copies).
constexpr ChildRow kChildren[] = {
    Row<NLX_DevicePropertiesVideo>(NLX_DeviceProperties::kVideo, 10, L"video"),
    Row<NLX_DevicePropertiesAccessControl>(NLX_DeviceProperties::kAccessControl, 11,
                                           L"accesscontrol"),
    Row<NLX_DevicePropertiesTimeZones>(NLX_DeviceProperties::kTimeZones, 26, L"timezones"),
    Row<NLX_DevicePropertiesBehavior>(NLX_DeviceProperties::kBehavior, 27, L"behavior"),
    Row<NLX_DevicePropertiesMetadata>(NLX_DeviceProperties::kMetadata, 28, L"metadata"),
    Row<NLX_DevicePropertiesPtz>(NLX_DeviceProperties::kPtz, 29, L"ptz"),
    Row<NLX_DevicePropertiesServers>(NLX_DeviceProperties::kServers, 30, L"servers"),
    Row<NLX_DevicePropertiesAnalytics>(NLX_DeviceProperties::kAnalytics, 31, L"analytics"),
};

// Write order: the time zones come last.
constexpr NLX_DeviceProperties::ChildSlot kWriteOrder[] = {
    NLX_DeviceProperties::kVideo,     NLX_DeviceProperties::kAccessControl,
    NLX_DeviceProperties::kBehavior,  NLX_DeviceProperties::kMetadata,
    NLX_DeviceProperties::kPtz,       NLX_DeviceProperties::kServers,
    NLX_DeviceProperties::kAnalytics, NLX_DeviceProperties::kTimeZones,
};

constexpr bool RowsFollowSlots() {
    for (size_t i = 0; i < std::size(kChildren); ++i) {
        if (kChildren[i].slot != static_cast<int32_t>(i))
            return false;
    }
    return std::size(kChildren) == NLX_DeviceProperties::kChildCount;
}
static_assert(RowsFollowSlots());

const ChildRow* ChildByElement(int32_t id) {
    for (const ChildRow& row : kChildren) {
        if (row.elementId == id)
            return &row;
    }
    return nullptr;
}

// A default child of the slot (null when memory runs out).
std::unique_ptr<NLX_DevicePropertiesBase> CreateChild(NLX_DeviceProperties::ChildSlot slot) {
    return kChildren[slot].create();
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
    NLX_LockObject hold(GetLock());
    NLX_DevicePropertiesBase::operator=(other);
    m_own = other.m_own;
    m_comms = other.m_comms;
    m_dot1x = other.m_dot1x;
    m_ptzReinit = other.m_ptzReinit;
    for (const ChildRow& row : kChildren) {
        const NLX_DevicePropertiesBase* source = other.m_children[row.slot].get();
        auto& child = m_children[row.slot];
        if (source == nullptr) {
            child.reset();
            continue;
        }
        if (child) {
            row.assign(*child, *source);
            continue;
        }
        child.reset(source->Clone());
        if (!child) {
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
        m_comms.serialProtocol = static_cast<NLX_eMessageProtocol>(3);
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
    put(t.SetElementString(NLX_TokenPropertiesId::name, m_own.deviceName));
    if (withBootArguments) {
        put(t.SetElementString(NLX_TokenPropertiesId::ubootcommand, m_own.bootCommand));
        put(t.SetElementString(NLX_TokenPropertiesId::ubootargsconsole, m_own.bootArgsConsole));
        put(t.SetElementString(NLX_TokenPropertiesId::ubootargsnoconsole, m_own.bootArgsNoConsole));
        put(t.SetElementString(NLX_TokenPropertiesId::ubootargsdhcpconsole,
                               m_own.bootArgsDhcpConsole));
        put(t.SetElementString(NLX_TokenPropertiesId::ubootargsdhcpnoconsole,
                               m_own.bootArgsDhcpNoConsole));
    }
    if (!m_own.scopes.empty()) {
        // only the configurable scopes belong to a configuration
        std::vector<std::wstring> texts;
        for (const NLX_DeviceScope& scope : m_own.scopes) {
            if (scope.GetKind() == NLX_SCOPE_CONFIGURABLE)
                texts.push_back(scope.GetUri().GetText());
        }
        put(t.SetElementList(NLX_TokenPropertiesId::scopelist, texts, NLX_TOKEN_LIST_QUOTED));
    }
    put(t.SetElementString(NLX_TokenPropertiesId::dnshostname, m_own.dnsHostName));
    put(t.SetElementString(NLX_TokenPropertiesId::dnsdomain, m_own.dnsDomain));
    if (!m_own.dnsSearchDomains.empty()) {
        put(t.SetElementList(NLX_TokenPropertiesId::dnssearchdomains, m_own.dnsSearchDomains,
                             NLX_TOKEN_LIST_QUOTED));
    }
    put(t.SetElementBool(NLX_TokenPropertiesId::dnsfromdhcp, m_own.dnsFromDhcp));
    if (!m_own.dnsServers.empty())
        put(t.SetElementList(NLX_TokenPropertiesId::dnsservers, m_own.dnsServers,
                             NLX_TOKEN_LIST_QUOTED));
    put(t.SetElementBool(NLX_TokenPropertiesId::ntpenabled, m_own.ntpEnabled));
    put(t.SetElementBool(NLX_TokenPropertiesId::ntpfromdhcp, m_own.ntpFromDhcp));
    if (!m_own.ntpServers.empty())
        put(t.SetElementList(NLX_TokenPropertiesId::ntpservers, m_own.ntpServers,
                             NLX_TOKEN_LIST_QUOTED));
    if (!m_own.ntcipCommunity.empty())
        put(t.SetElementString(NLX_TokenPropertiesId::ntcipcommunity, m_own.ntcipCommunity));
    if (m_own.chartNtcip)
        put(t.SetElementBool(NLX_TokenPropertiesId::chartntcip, true));
    if (m_own.sennetPelco)
        put(t.SetElementBool(NLX_TokenPropertiesId::sennetpelco, true));
    if (m_own.configSetup != NLX_CONFIGSETUP_USE_EXISTING) {
        put(t.SetElementEnum(NLX_TokenPropertiesId::configsetup, m_own.configSetup,
                             kConfigSetupNames));
    }
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_DeviceProperties::WriteProperties(NLX_XmlWriter& writer, bool withBootArguments) {
    NLX_TokenProperties t;
    NLX_Status status = WriteElement(t, NLX_TokenPropertiesId::properties, writer);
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
    m_own.scopes.clear();
    m_own.ntpServers.clear();
    m_own.dnsSearchDomains.clear();
    m_own.dnsServers.clear();
    m_own.ntcipCommunity.clear();
    m_comms.snmpRoCommunity.clear();
    m_comms.snmpRwCommunity.clear();
    m_own.chartNtcip = m_own.sennetPelco = false;
    m_own.configSetup = NLX_CONFIGSETUP_USE_EXISTING;
    m_dot1x.dot1xEnabled = false;
    m_dot1x.dot1xEapMethod = NLX_EAP_TLS;
    m_dot1x.dot1xIdentity.clear();
    m_dot1x.dot1xCaCertId.clear();
    m_dot1x.dot1xClientCertId.clear();
    m_ptzReinit.read = m_ptzReinit.enabled = false;
    m_ptzReinit.timeOfDay.clear();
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
        case NLX_TokenPropertiesId::name:
            m_own.deviceName = t.Text();
            break;
        case NLX_TokenPropertiesId::ubootcommand:
            m_own.bootCommand = t.Text();
            break;
        case NLX_TokenPropertiesId::ubootargs:
            m_own.bootArgsConsole = m_own.bootArgsNoConsole = t.Text();
            break;
        case NLX_TokenPropertiesId::ubootargsconsole:
            m_own.bootArgsConsole = t.Text();
            break;
        case NLX_TokenPropertiesId::ubootargsnoconsole:
            m_own.bootArgsNoConsole = t.Text();
            break;
        case NLX_TokenPropertiesId::ubootargsdhcpconsole:
            m_own.bootArgsDhcpConsole = t.Text();
            break;
        case NLX_TokenPropertiesId::ubootargsdhcpnoconsole:
            m_own.bootArgsDhcpNoConsole = t.Text();
            break;
        case NLX_TokenPropertiesId::dnshostname:
            m_own.dnsHostName = t.Text();
            break;
        case NLX_TokenPropertiesId::dnsdomain:
            m_own.dnsDomain = t.Text();
            break;
        case NLX_TokenPropertiesId::ntcipcommunity:
            m_own.ntcipCommunity = t.Text();
            break;
        case NLX_TokenPropertiesId::dnssearchdomains:
            m_own.dnsSearchDomains.clear();
            t.GetTextList(m_own.dnsSearchDomains, NLX_TOKEN_LIST_QUOTED);
            break;
        case NLX_TokenPropertiesId::dnsservers:
            m_own.dnsServers.clear();
            t.GetTextList(m_own.dnsServers, NLX_TOKEN_LIST_QUOTED);
            break;
        case NLX_TokenPropertiesId::ntpservers:
            m_own.ntpServers.clear();
            t.GetTextList(m_own.ntpServers, NLX_TOKEN_LIST_QUOTED);
            break;
        case NLX_TokenPropertiesId::dnsfromdhcp:
            m_own.dnsFromDhcp = t.IsTextTrue();
            break;
        case NLX_TokenPropertiesId::ntpenabled:
            m_own.ntpEnabled = t.IsTextTrue();
            break;
        case NLX_TokenPropertiesId::ntpfromdhcp:
            m_own.ntpFromDhcp = t.IsTextTrue();
            break;
        case NLX_TokenPropertiesId::chartntcip:
            m_own.chartNtcip = t.IsTextTrue();
            break;
        case NLX_TokenPropertiesId::sennetpelco:
            m_own.sennetPelco = t.IsTextTrue();
            break;
        case NLX_TokenPropertiesId::configsetup:
            m_own.configSetup = t.GetTextEnum(kConfigSetupNames);
            break;
        case NLX_TokenPropertiesId::scopelist:
            t.GetTextList(items, NLX_TOKEN_LIST_QUOTED);
            m_own.scopes.clear();
            for (const std::wstring& text : items)
                m_own.scopes.emplace_back(NLX_SCOPE_CONFIGURABLE, text);
            break;
        case NLX_TokenPropertiesId::ptzreinittod:
            m_ptzReinit.read = true;
            m_ptzReinit.timeOfDay = t.Text();
            break;
        case NLX_TokenPropertiesId::ptzreiniten:
            m_ptzReinit.read = true;
            m_ptzReinit.enabled = t.IsTextTrue();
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
    // Read into a copy and assign what was read, also after a failure: the
    // child groups that the configuration holds stay the same objects, and
    // the configuration lock is held only to copy and to assign, not while
    // the reader waits for input.
    std::unique_ptr<NLX_DeviceProperties> read;
    {
        NLX_LockObject hold(GetLock());
        read.reset(new (std::nothrow) NLX_DeviceProperties(*this));
    }
    if (!read)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    const NLX_Status status = read->ReadInto(reader, start);
    *this = *read;
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_DeviceProperties::ReadInto(NLX_XmlReader& reader, NLX_Token& start) {
    ClearBeforeRead();
    ReadAttributes(start);
    NLX_TokenProperties token;
    NLX_Status status =
        NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& t) -> NLX_Status {
            if (t.Id() == NLX_TokenPropertiesId::communications)
                return ReadCommunications(reader, t);
            if (t.Id() == NLX_TokenPropertiesId::wired802dot1x)
                return ReadWired802Dot1X(reader, t);
            if (ChildByElement(t.Id()) != nullptr)
                return ReadChild(reader, t);
            return ReadRootValue(reader, t);
        });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    RemapProfilePtzIds();
    // older files carried the periodic PTZ initialisation in two elements
    if (m_ptzReinit.enabled) {
        if (!GetBehavior())
            status = ResetBehavior();
        // a behaviour that already holds the task keeps it: never two of them
        if (status == NLX_STATUS_OK && !GetBehavior()->FindPeriodicPtzInitTask())
            status = GetBehavior()->CreatePeriodicPtzInitTask(true, m_ptzReinit.timeOfDay);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    SetModified(false);
    return NLX_STATUS_OK;
}
