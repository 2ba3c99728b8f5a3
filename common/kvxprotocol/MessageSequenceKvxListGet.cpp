#include "kvxprotocol/MessageSequenceKvxListGet.h"

#include <algorithm>

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/Url.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesMetadata.h"
#include "deviceprops/DevicePropertiesPtz.h"
#include "deviceprops/DevicePropertiesSecurity.h"
#include "deviceprops/DevicePropertiesServers.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvxFormat.h"
#include "kvxprotocol/MessageSequenceKvxVideoGet.h"

// ---------------------------------------------------------------- values

NLX_Status NLX_MessageSequenceKvxListGet::Values::Int(size_t i, int32_t& out) const {
    return m_reply.GetResponseInt(i, out);
}

NLX_Status NLX_MessageSequenceKvxListGet::Values::Text(size_t i, std::wstring& out) const {
    return m_reply.GetResponseString(i, out);
}

NLX_Status NLX_MessageSequenceKvxListGet::Values::Bytes(size_t i, std::string& out) const {
    return m_reply.GetResponseBytes(i, out);
}

bool NLX_MessageSequenceKvxListGet::Values::IsNull(size_t i) const {
    NLX_Variant value;
    return m_reply.GetResponseValue(i, value) != NLX_STATUS_OK ||
           value.GetType() == NLX_VARIANT_NULL;
}

// ---------------------------------------------------------------- base

NLX_Status NLX_MessageSequenceKvxListGet::RunStep() {
    for (;;) {
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"%S step %d", std::wstring(m_name), step);
        Outcome out;
        const NLX_Status status = Perform(step, out);
        if (status != NLX_STATUS_OK) {
            NLX_TRACE(status);
            if (out.child)
                out.child->Release();
            return HandleStepResult({nullptr, true, status});
        }
        if (out.child || out.finished)
            return HandleStepResult({out.child, out.finished, NLX_STATUS_OK});
    }
}

NLX_Status NLX_MessageSequenceKvxListGet::Succeed(int32_t step, Outcome& out) {
    NLX_LOG(NLX_LOG_MSG_SEQ, L"%S step %d. --- Success.", std::wstring(m_name), step);
    out.finished = true;
    return NLX_STATUS_OK;
}

NLX_Camera* NLX_MessageSequenceKvxListGet::Camera() const {
    return dynamic_cast<NLX_Camera*>(GetDevice());
}

NLX_DeviceProperties* NLX_MessageSequenceKvxListGet::Root() const {
    const NLX_Camera* camera = Camera();
    return camera ? camera->GetDeviceProperties() : nullptr;
}

NLX_Status NLX_MessageSequenceKvxListGet::Properties(NLX_DeviceProperties*& out) const {
    const NLX_Camera* camera = Camera();
    out = camera ? camera->GetDeviceProperties() : nullptr;
    return out ? NLX_STATUS_OK : NLX_STATUS_UNEXPECTED_NULL_POINTER;
}

NLX_Status NLX_MessageSequenceKvxListGet::CreateCountGet(uint32_t countId, NLX_Message*& out) {
    return CreateGet({countId}, out);
}

NLX_Status NLX_MessageSequenceKvxListGet::Reply(const NLX_Message*& out) const {
    out = GetFirstChild();
    const NLX_Status status = ChildStatus();
    return status;
}

NLX_Status NLX_MessageSequenceKvxListGet::ReadCount(bool& known, uint32_t& count) const {
    known = false;
    count = 0;
    const NLX_Message* reply = nullptr;
    NLX_Status status = Reply(reply);
    if (status != NLX_STATUS_OK)
        return status;
    const Values values(*reply);
    if (values.IsNull(0))
        return NLX_STATUS_OK;
    NLX_Variant value;
    if ((status = reply->GetResponseValue(0, value)) != NLX_STATUS_OK ||
        (status = value.GetInteger(count)) != NLX_STATUS_OK)
        return status;
    // The item index goes into the upper 16 bits of every id.
    if (count > kMaxItems)
        return NLX_STATUS_INVALID_PARAMETER;
    known = true;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxListGet::TakeListCount(int32_t unknown) {
    bool known = false;
    const NLX_Status status = ReadCount(known, m_count);
    if (status != NLX_STATUS_OK)
        return status;
    if (!known)
        GoTo(unknown);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxListGet::TakeTypedCount(TypeList list, int32_t unknown,
                                                         std::deque<uint32_t>& types) {
    const NLX_Message* reply = nullptr;
    NLX_Status status = Reply(reply);
    if (status != NLX_STATUS_OK)
        return status;
    bool known = false;
    if ((status = ReadCount(known, m_count)) != NLX_STATUS_OK)
        return status;
    if (!known) {
        GoTo(unknown);
        return NLX_STATUS_OK;
    }
    std::string bytes;
    if ((status = Values(*reply).Bytes(1, bytes)) != NLX_STATUS_OK)
        return status;
    m_count = CheckTypeList(bytes, m_count, list);
    NLX_KvxReadUInt32List(bytes, types);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxListGet::CreateItemGet(const std::vector<uint32_t>& ids,
                                                        uint32_t index, NLX_Message*& out) {
    NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_KVX_PROPERTY_LIST_GET, out);
    if (status != NLX_STATUS_OK)
        return status;
    for (uint32_t id : ids) {
        const uint32_t packed = NLX_KvxMakeId(id, index);
        if (packed == 0)
            return NLX_STATUS_INVALID_PARAMETER;  // the caller releases the child
        out->AppendRequestArgUInt(packed);
    }
    return NLX_STATUS_OK;
}

uint32_t NLX_MessageSequenceKvxListGet::CheckTypeList(std::string& types, uint32_t count,
                                                      TypeList list) {
    const uint32_t bytes = static_cast<uint32_t>(types.size());
    if (bytes % 4 == 0 && bytes / 4 == count)
        return count;
    const uint32_t used = std::min(count, bytes / 4);
    static const wchar_t* const kNames[] = {L"Trigger", L"Action", L"Video output",
                                            L"Video source"};
    NLX_LOG(NLX_LOG_ERROR, L"%S list count mismatch %u != %u or %u != %u; using %u",
            std::wstring(kNames[list]), bytes, count * 4, count, bytes / 4, used);
    types.resize(used * 4);
    return used;
}

void NLX_MessageSequenceKvxListGet::MarkNotModified(NLX_DevicePropertiesBase* node,
                                                    const NLX_DevicePropertiesBase* root) {
    if (!node)
        return;
    NLX_ConfigurationHold hold(root);
    node->SetModified(false);
}

// ---------------------------------------------------------------- flat lists

NLX_Status NLX_MessageSequenceKvxFlatListGet::Group(NLX_DevicePropertiesBase*& group,
                                                    NLX_DeviceProperties*& properties) const {
    group = nullptr;
    NLX_Status status = Properties(properties);
    if (status != NLX_STATUS_OK)
        return status;
    group = m_list.group(*properties);
    return group ? NLX_STATUS_OK : NLX_STATUS_UNEXPECTED_NULL_POINTER;
}

NLX_Status NLX_MessageSequenceKvxFlatListGet::Prepare() {
    NLX_DevicePropertiesBase* group = nullptr;
    NLX_DeviceProperties* properties = nullptr;
    NLX_Status status = Group(group, properties);
    if (status != NLX_STATUS_OK)
        return status;
    size_t held = 0;
    {
        NLX_ConfigurationHold hold(properties);
        held = m_list.groupCount(*properties);
    }
    // Fewer items on the device: the list is read again from empty.
    if (m_count < held && (status = m_list.removeAll(*Camera())) != NLX_STATUS_OK)
        return status;
    if (m_count == 0) {
        MarkNotModified(group, properties);
        GoTo(kSuccess);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxFlatListGet::Perform(int32_t step, Outcome& out) {
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kCount:
            return CreateCountGet(m_list.countId, out.child);
        case kTakeCount:
            return TakeListCount(kSuccess);
        case kPrepare:
            return Prepare();
        case kItem:
            return CreateItemGet(m_list.itemIds, out.child);
        case kStore: {
            const NLX_Message* reply = nullptr;
            if ((status = Reply(reply)) != NLX_STATUS_OK)
                return status;
            NLX_Camera* camera = Camera();
            if (!camera)
                return NLX_STATUS_UNEXPECTED_NULL_POINTER;
            return m_list.store(*camera, m_index, Values(*reply));
        }
        case kNext:
            if (++m_index < m_count) {
                GoTo(kItem);
            } else {
                NLX_DevicePropertiesBase* group = nullptr;
                NLX_DeviceProperties* properties = nullptr;
                if ((status = Group(group, properties)) != NLX_STATUS_OK)
                    return status;
                MarkNotModified(group, properties);
            }
            return NLX_STATUS_OK;
        default:
            return Succeed(step, out);
    }
}

// ---------------------------------------------------------------- the three lists

namespace {

// The camera makes or keeps the item at the index (it reports a new one);
// the values are then set under the configuration lock on the item found
// again there.
template <class Item, class Group, class Fill>
NLX_Status StoreItem(NLX_Camera& camera, uint32_t index,
                     NLX_Status (NLX_Camera::*create)(Item*&, int32_t),
                     Group* (NLX_DeviceProperties::*group)() const, Fill fill) {
    Item* item = nullptr;
    NLX_Status status = (camera.*create)(item, static_cast<int32_t>(index));
    if (status != NLX_STATUS_OK)
        return status;
    NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    if (!properties)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    NLX_ConfigurationHold hold(properties);
    Group* list = (properties->*group)();
    item = list ? list->GetItem(index) : nullptr;
    if (!item)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    fill(*item);
    item->SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status StoreMetadata(NLX_Camera& camera, uint32_t index,
                         const NLX_MessageSequenceKvxListGet::Values& values) {
    std::wstring id, name, expression, dialect, destination;
    int32_t mode = 0;
    NLX_Status status = NLX_STATUS_OK;
    if ((status = values.Text(0, id)) != NLX_STATUS_OK ||
        (status = values.Text(1, name)) != NLX_STATUS_OK ||
        (status = values.Text(2, expression)) != NLX_STATUS_OK ||
        (status = values.Text(3, dialect)) != NLX_STATUS_OK ||
        (status = values.Int(4, mode)) != NLX_STATUS_OK ||
        (status = values.Text(5, destination)) != NLX_STATUS_OK)
        return status;
    NLX_Address address;
    const bool hasAddress =
        !destination.empty() && address.ParseText(destination, false) == NLX_STATUS_OK;
    return StoreItem(camera, index, &NLX_Camera::CreateMetadataConfiguration,
                     &NLX_DeviceProperties::GetMetadata,
                     [&](NLX_DevicePropertiesMetadataConfig& item) {
                         item.SetName(name);
                         item.SetId(id);
                         item.SetEventFilterExpr(expression);
                         item.SetEventFilterDialect(dialect);
                         item.SetTransmitMode(mode);
                         if (hasAddress)
                             item.SetDestination(address);
                     });
}

NLX_Status StorePtz(NLX_Camera& camera, uint32_t index,
                    const NLX_MessageSequenceKvxListGet::Values& values) {
    std::wstring id, name;
    int32_t pan = 0, tilt = 0, zoom = 0;
    NLX_Status status = NLX_STATUS_OK;
    if ((status = values.Text(0, id)) != NLX_STATUS_OK ||
        (status = values.Text(1, name)) != NLX_STATUS_OK ||
        (status = values.Int(2, pan)) != NLX_STATUS_OK ||
        (status = values.Int(3, tilt)) != NLX_STATUS_OK ||
        (status = values.Int(4, zoom)) != NLX_STATUS_OK)
        return status;
    return StoreItem(camera, index, &NLX_Camera::CreatePtzConfiguration,
                     &NLX_DeviceProperties::GetPtz, [&](NLX_DevicePropertiesPtzConfig& item) {
                         item.SetName(name);
                         item.SetId(id);
                         item.SetDefaultPanSpeed(static_cast<uint32_t>(pan));
                         item.SetDefaultTiltSpeed(static_cast<uint32_t>(tilt));
                         item.SetDefaultZoomSpeed(static_cast<uint32_t>(zoom));
                     });
}

NLX_Status StoreServer(NLX_Camera& camera, uint32_t index,
                       const NLX_MessageSequenceKvxListGet::Values& values) {
    std::wstring id, name, url, user, password;
    int32_t type = 0;
    NLX_Status status = NLX_STATUS_OK;
    if ((status = values.Text(0, id)) != NLX_STATUS_OK ||
        (status = values.Text(1, name)) != NLX_STATUS_OK ||
        (status = values.Int(2, type)) != NLX_STATUS_OK ||
        (status = values.Text(3, url)) != NLX_STATUS_OK ||
        (status = values.Text(4, user)) != NLX_STATUS_OK ||
        (status = values.Text(5, password)) != NLX_STATUS_OK)
        return status;
    return StoreItem(camera, index, &NLX_Camera::CreateServer, &NLX_DeviceProperties::GetServers,
                     [&](NLX_DevicePropertiesServerConfig& item) {
                         item.SetId(id);
                         item.SetName(name);
                         item.SetType(type);
                         item.SetUrl(NLX_Url(url));
                         item.SetUserName(user);
                         item.SetPasswordText(password);
                     });
}

NLX_Status StoreProfile(NLX_Camera& camera, uint32_t index,
                        const NLX_MessageSequenceKvxListGet::Values& values) {
    std::wstring id, name, source, encoder, ptz, metadata;
    NLX_Status status = NLX_STATUS_OK;
    if ((status = values.Text(0, id)) != NLX_STATUS_OK ||
        (status = values.Text(1, name)) != NLX_STATUS_OK ||
        (status = values.Text(2, source)) != NLX_STATUS_OK ||
        (status = values.Text(3, encoder)) != NLX_STATUS_OK ||
        (status = values.Text(4, ptz)) != NLX_STATUS_OK ||
        (status = values.Text(5, metadata)) != NLX_STATUS_OK)
        return status;
    NLX_DevicePropertiesVideoProfile* profile = nullptr;
    if ((status = camera.GetPropertySetters().GetOrAddVideoProfile(profile, index)) !=
        NLX_STATUS_OK)
        return status;
    NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    if (!properties)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    NLX_ConfigurationHold hold(properties);
    NLX_DevicePropertiesVideo* video = properties->GetVideo();
    profile = video ? video->GetProfile(index) : nullptr;
    if (!profile)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    profile->SetId(id);
    profile->SetName(name);
    profile->SetSourceId(source);
    profile->SetEncoderId(encoder);
    profile->SetPtzId(ptz);
    profile->SetMetadataId(metadata);
    profile->SetModified(false);
    return NLX_STATUS_OK;
}

size_t ProfileCount(NLX_DeviceProperties& properties) {
    const NLX_DevicePropertiesVideo* video = properties.GetVideo();
    return video ? video->GetProfileCount() : 0;
}

template <class Group, Group* (NLX_DeviceProperties::*get)() const>
NLX_DevicePropertiesBase* GroupOf(NLX_DeviceProperties& properties) {
    return (properties.*get)();
}

template <class Group, Group* (NLX_DeviceProperties::*get)() const>
size_t CountOf(NLX_DeviceProperties& properties) {
    const Group* group = (properties.*get)();
    return group ? group->GetCount() : 0;
}

// clang-format off
const NLX_KvxFlatList kMetadataList = {
    L"RunPropertiesMetadataListGet", NLX_KMGID_METADATA_COUNT,
    {NLX_KMGID_METADATA_ID_INDEXED, NLX_KMGID_METADATA_NAME_INDEXED,
     NLX_KMGID_METADATA_EVENT_FILTER_EXPRESSION_INDEXED,
     NLX_KMGID_METADATA_EVENT_FILTER_EXPRESSION_DIALECT_INDEXED,
     NLX_KMGID_METADATA_TRANSMIT_MODE_INDEXED, NLX_KMGID_METADATA_DESTINATION_INDEXED},
    &GroupOf<NLX_DevicePropertiesMetadata, &NLX_DeviceProperties::GetMetadata>,
    &CountOf<NLX_DevicePropertiesMetadata, &NLX_DeviceProperties::GetMetadata>,
    [](NLX_Camera& camera) { return camera.DeleteAllMetadataConfigurations(); },
    &StoreMetadata,
};

const NLX_KvxFlatList kPtzList = {
    L"RunPropertiesPtzListGet", NLX_KMGID_PTZ_COUNT,
    {NLX_KMGID_PTZ_ID_INDEXED, NLX_KMGID_PTZ_NAME_INDEXED, NLX_KMGID_PTZ_DEFAULT_PAN_SPEED_INDEXED,
     NLX_KMGID_PTZ_DEFAULT_TILT_SPEED_INDEXED, NLX_KMGID_PTZ_DEFAULT_ZOOM_SPEED_INDEXED},
    &GroupOf<NLX_DevicePropertiesPtz, &NLX_DeviceProperties::GetPtz>,
    &CountOf<NLX_DevicePropertiesPtz, &NLX_DeviceProperties::GetPtz>,
    [](NLX_Camera& camera) { return camera.DeleteAllPtzConfigurations(); },
    &StorePtz,
};

// The URL, user and password ids carry the index too, though their names
// lack "_INDEXED".
const NLX_KvxFlatList kServerList = {
    L"RunPropertiesServerListGet", NLX_KMGID_SERVER_COUNT,
    {NLX_KMGID_SERVER_ID_INDEXED, NLX_KMGID_SERVER_NAME_INDEXED, NLX_KMGID_SERVER_TYPE_INDEXED,
     NLX_KMGID_SERVER_URL, NLX_KMGID_SERVER_USER_NAME, NLX_KMGID_SERVER_PASSWORD},
    &GroupOf<NLX_DevicePropertiesServers, &NLX_DeviceProperties::GetServers>,
    &CountOf<NLX_DevicePropertiesServers, &NLX_DeviceProperties::GetServers>,
    [](NLX_Camera& camera) { return camera.DeleteAllServers(); },
    &StoreServer,
};

// The whole video group is what is marked not modified.
const NLX_KvxFlatList kVideoProfileList = {
    L"RunPropertiesVideoProfilesGet", NLX_KMGID_VIDEO_PROFILE_COUNT,
    {NLX_KMGID_VIDEO_PROFILE_ID_INDEXED, NLX_KMGID_VIDEO_PROFILE_NAME_INDEXED,
     NLX_KMGID_VIDEO_PROFILE_SOURCE_ID_INDEXED, NLX_KMGID_VIDEO_PROFILE_ENCODER_ID_INDEXED,
     NLX_KMGID_VIDEO_PROFILE_PTZ_ID_INDEXED, NLX_KMGID_VIDEO_PROFILE_METADATA_ID_INDEXED},
    &GroupOf<NLX_DevicePropertiesVideo, &NLX_DeviceProperties::GetVideo>,
    &ProfileCount,
    [](NLX_Camera& camera) { return camera.GetPropertySetters().DeleteAllVideoProfiles(); },
    &StoreProfile,
};
// clang-format on

}  // namespace

NLX_MessageSequenceKvxPropertiesMetadataListGet::NLX_MessageSequenceKvxPropertiesMetadataListGet()
    : NLX_MessageSequenceKvxFlatListGet(kMetadataList) {}

NLX_MessageSequenceKvxPropertiesPtzListGet::NLX_MessageSequenceKvxPropertiesPtzListGet()
    : NLX_MessageSequenceKvxFlatListGet(kPtzList) {}

NLX_MessageSequenceKvxPropertiesServerListGet::NLX_MessageSequenceKvxPropertiesServerListGet()
    : NLX_MessageSequenceKvxFlatListGet(kServerList) {}

NLX_MessageSequenceKvxPropertiesVideoProfileListGet::
    NLX_MessageSequenceKvxPropertiesVideoProfileListGet()
    : NLX_MessageSequenceKvxFlatListGet(kVideoProfileList) {}

// ---------------------------------------------------------------- certificates

NLX_Status NLX_MessageSequenceKvxPropertiesCertificateListGet::MarkStoreNotModified() {
    const NLX_Camera* camera = Camera();
    NLX_DevicePropertiesSecurity* security =
        camera ? camera->GetDevicePropertiesSecurity() : nullptr;
    if (!security)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    NLX_ConfigurationHold hold(security);
    security->MergeModified(false);
    NLX_DevicePropertiesCertificateStore* store = security->EditCertificateStore(false);
    if (!store)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    store->SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesCertificateListGet::Prepare() {
    NLX_Camera* camera = Camera();
    NLX_DevicePropertiesSecurity* security =
        camera ? camera->GetDevicePropertiesSecurity() : nullptr;
    if (!security)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    size_t held = 0;
    {
        NLX_ConfigurationHold hold(security);
        const NLX_DevicePropertiesCertificateStore* store = security->GetCertificateStore();
        if (!store)
            return NLX_STATUS_UNEXPECTED_NULL_POINTER;
        held = store->GetCount();
    }
    NLX_Status status = NLX_STATUS_OK;
    if (m_count < held &&
        (status = camera->GetPropertySetters().DeleteAllCertificates()) != NLX_STATUS_OK)
        return status;
    if (m_count == 0) {
        if ((status = MarkStoreNotModified()) != NLX_STATUS_OK)
            return status;
        GoTo(kSuccess);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesCertificateListGet::Store() {
    const NLX_Message* reply = nullptr;
    NLX_Status status = Reply(reply);
    std::wstring id;
    if (status != NLX_STATUS_OK || (status = Values(*reply).Text(0, id)) != NLX_STATUS_OK)
        return status;
    NLX_Camera* camera = Camera();
    if (!camera || !camera->GetDevicePropertiesSecurity())
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    NLX_X509Certificate* certificate = nullptr;
    if ((status = camera->GetPropertySetters().GetOrCreateCertificate(certificate, m_index)) !=
        NLX_STATUS_OK)
        return status;
    if (!certificate)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    NLX_ConfigurationHold hold(camera->GetDevicePropertiesSecurity());
    // A reused certificate under a new identifier keeps none of the old
    // one's data: that data belongs to another certificate.
    if (!id.empty() && id != certificate->GetId())
        *certificate = NLX_X509Certificate();
    (void)certificate->SetId(id);  // an empty identifier leaves the old one
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesCertificateListGet::Perform(int32_t step, Outcome& out) {
    switch (step) {
        case kCount:
            return CreateCountGet(NLX_KMGID_CERTIFICATE_COUNT, out.child);
        case kTakeCount:
            return TakeListCount(kSuccess);
        case kPrepare:
            return Prepare();
        case kItem:
            return CreateItemGet({NLX_KMGID_CERTIFICATE_ID_INDEXED}, out.child);
        case kStore:
            return Store();
        case kNext:
            if (++m_index < m_count) {
                GoTo(kItem);
                return NLX_STATUS_OK;
            }
            return MarkStoreNotModified();
        default:
            return Succeed(step, out);
    }
}
