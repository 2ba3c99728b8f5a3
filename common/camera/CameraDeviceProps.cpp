// Changes to the camera's configuration tree. Each goes through the group's
// own setter (which marks the group modified) and is then reported to the
// owner with the changed object and a property code, so that every panel
// showing it refreshes. Nothing here talks to the device.
//
// Locks: a group's lock is taken by the group itself (before the locks of
// its lists); these operations never take the camera lock, and they report
// only after the group's lock is left.

#include <memory>
#include <type_traits>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraTypes.h"
#include "camera/OverlayDisplayAssignment.h"
#include "core/AspectRatio.h"
#include "core/FrameRate.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/DevicePropertiesMetadata.h"
#include "deviceprops/DevicePropertiesPtz.h"
#include "deviceprops/DevicePropertiesSecurity.h"
#include "deviceprops/DevicePropertiesTimeZones.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "deviceprops/TaskTrigger.h"

namespace {

// Property codes of the tree bracket and of the list operations.
constexpr int32_t kCodeChanging = 0;
constexpr int32_t kCodeChangedIncomplete = 1;
constexpr int32_t kCodeChangedComplete = 2;
constexpr int32_t kCodeOutputs = 108;
constexpr int32_t kCodeProfiles = 109;
constexpr int32_t kCodeSources = 222;
constexpr int32_t kCodeCertificates = 244;
constexpr int32_t kCodeTaskAdded = 124;
constexpr int32_t kCodeActionListAdded = 125;
constexpr int32_t kCodeTriggerSetAdded = 126;
constexpr int32_t kCodePtzInitEnabled = 129;
constexpr int32_t kCodePtzInitStartTime = 130;

template <class T>
T* NetworkOrQuad(NLX_DevicePropertiesVideoSource* source, int32_t type) {
    return source != nullptr && source->GetSourceType() == type ? static_cast<T*>(source) : nullptr;
}

NLX_DevicePropertiesVideoSourceNetwork* AsNetwork(NLX_DevicePropertiesVideoSource* source) {
    return NetworkOrQuad<NLX_DevicePropertiesVideoSourceNetwork>(source, NLX_VIDEO_SOURCE_NETWORK);
}

NLX_DevicePropertiesVideoSourceQuad* AsQuad(NLX_DevicePropertiesVideoSource* source) {
    return NetworkOrQuad<NLX_DevicePropertiesVideoSourceQuad>(source, NLX_VIDEO_SOURCE_QUAD);
}

// ---- how every operation reports

// Runs a change of the tree under the configuration lock (the root's); the
// report follows after the lock is left, so a receiver may take it again.
template <class Change>
auto UnderConfigurationLock(NLX_Camera& camera, Change change) {
    NLX_DeviceProperties* root = camera.GetDeviceProperties();
    if (root == nullptr)
        return change();
    NLX_LockObject hold(root->GetLock());
    return change();
}

// Runs the change on the root and reports it; nothing without a root.
template <class Change>
void EditRoot(NLX_Camera& camera, int32_t code, Change change) {
    NLX_DeviceProperties* root = camera.GetDeviceProperties();
    if (root == nullptr)
        return;
    UnderConfigurationLock(camera, [&] { change(*root); });
    camera.NotifyPropertyChanged(root, code);
}

template <class Change>
void EditVideo(NLX_Camera& camera, int32_t code, Change change) {
    NLX_DevicePropertiesVideo* video = camera.GetVideoProperties();
    if (video == nullptr)
        return;
    UnderConfigurationLock(camera, [&] { change(*video); });
    camera.NotifyPropertyChanged(video, code);
}

// The object's change when there is an object; a failed group setter is
// traced and not reported.
template <class T, class Change>
void EditObject(NLX_Camera& camera, T* object, int32_t code, Change change) {
    if (object == nullptr)
        return;
    if constexpr (std::is_void_v<decltype(change(*object))>) {
        UnderConfigurationLock(camera, [&] { change(*object); });
    } else {
        const NLX_Status status = UnderConfigurationLock(camera, [&] { return change(*object); });
        if (status != NLX_STATUS_OK) {
            NLX_TRACE(status);
            return;
        }
    }
    camera.NotifyPropertyChanged(object, code);
}

// Parses the text into a copy of the current address; the field changes
// only when the whole text was an address.
void EditRootAddress(NLX_Camera& camera, int32_t code, const std::wstring& text,
                     NLX_Address& (NLX_DeviceProperties::*edit)(bool)) {
    NLX_DeviceProperties* root = camera.GetDeviceProperties();
    if (root == nullptr)
        return;
    const NLX_Status status = UnderConfigurationLock(camera, [&] {
        NLX_Address address = (root->*edit)(false);
        const NLX_Status parsed = address.ParseText(text, false);
        if (parsed == NLX_STATUS_OK)
            (root->*edit)(true) = address;
        return parsed;
    });
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return;
    }
    camera.NotifyPropertyChanged(root, code);
}

}  // namespace

// ---- the report and the video group of every operation

void NLX_Camera::NotifyPropertyChanged(NLX_DevicePropertiesBase* object, int32_t code) {
    if (NLX_CameraCallback* callback = GetCallback())
        callback->OnPropertyChanged(this, object, code);
}

NLX_DevicePropertiesVideo* NLX_Camera::GetVideoProperties() const {
    return m_properties ? m_properties->GetVideo() : nullptr;
}

// ---- the root

void NLX_Camera::SetDeviceName(const std::wstring& name) {
    EditRoot(*this, 3, [&](NLX_DeviceProperties& r) { r.SetDeviceName(name); });
}

void NLX_Camera::SetIpConfigMode(int32_t mode) {
    EditRoot(*this, 4, [&](NLX_DeviceProperties& r) { r.SetIpConfigMode(mode); });
}

void NLX_Camera::SetIpAddress(const std::wstring& text) {
    EditRootAddress(*this, 5, text, &NLX_DeviceProperties::EditAddress);
}

void NLX_Camera::SetIpNetMask(const std::wstring& text) {
    EditRootAddress(*this, 6, text, &NLX_DeviceProperties::EditNetmask);
}

void NLX_Camera::SetIpGateway(const std::wstring& text) {
    EditRootAddress(*this, 7, text, &NLX_DeviceProperties::EditGateway);
}

void NLX_Camera::SetSerialProtocol(NLX_eMessageProtocol protocol) {
    EditRoot(*this, 8, [&](NLX_DeviceProperties& r) {
        r.SetSerialProtocol(protocol);
        NLX_CameraSettingRecord& own = m_settings[NLX_CS_SerialProtocol];
        own.value = static_cast<int32_t>(protocol);
        own.readState = NLX_STATUS_OK;
    });
}

void NLX_Camera::SetSerialBaud(uint32_t baud) {
    EditRoot(*this, 9, [&](NLX_DeviceProperties& r) { r.SetSerialBaudRate(baud); });
}

void NLX_Camera::SetSerialMode(int32_t mode) {
    EditRoot(*this, 10, [&](NLX_DeviceProperties& r) { r.SetSerialMode(mode); });
}

void NLX_Camera::SetSerialRxTermination(bool on) {
    EditRoot(*this, 11, [&](NLX_DeviceProperties& r) { r.SetSerialRxTerm(on); });
}

void NLX_Camera::SetSerialTxTermination(bool on) {
    EditRoot(*this, 12, [&](NLX_DeviceProperties& r) { r.SetSerialTxTerm(on); });
}

void NLX_Camera::SetSerialExpectResponse(bool on) {
    EditRoot(*this, 13, [&](NLX_DeviceProperties& r) { r.SetSerialExpectResponse(on); });
}

void NLX_Camera::SetMultiDropId(uint32_t id) {
    EditRoot(*this, 117, [&](NLX_DeviceProperties& r) { r.SetMultiDropId(id); });
}

void NLX_Camera::SetIpMtu(uint32_t mtu) {
    EditRoot(*this, 62, [&](NLX_DeviceProperties& r) { r.SetEthernetMtu(mtu); });
}

void NLX_Camera::SetTelnetEnabled(bool on) {
    EditRoot(*this, 63, [&](NLX_DeviceProperties& r) { r.SetTelnetEnabled(on); });
}

void NLX_Camera::SetChartNtcip(bool on) {
    EditRoot(*this, 64, [&](NLX_DeviceProperties& r) { r.SetChartNtcip(on); });
}

void NLX_Camera::SetSennetPelco(bool on) {
    EditRoot(*this, 65, [&](NLX_DeviceProperties& r) { r.SetSennetPelco(on); });
}

void NLX_Camera::SetNtcipCommunity(const std::wstring& community) {
    EditRoot(*this, 66, [&](NLX_DeviceProperties& r) { r.SetNtcipCommunity(community); });
}

void NLX_Camera::SetSnmpReadOnlyCommunity(const std::wstring& community) {
    EditRoot(*this, 67, [&](NLX_DeviceProperties& r) { r.SetSnmpRoCommunity(community); });
}

void NLX_Camera::SetSnmpReadWriteCommunity(const std::wstring& community) {
    EditRoot(*this, 68, [&](NLX_DeviceProperties& r) { r.SetSnmpRwCommunity(community); });
}

void NLX_Camera::SetSnmpV1Enabled(bool on) {
    EditRoot(*this, 69, [&](NLX_DeviceProperties& r) { r.SetSnmpV1Enabled(on); });
}

void NLX_Camera::SetSnmpV2cEnabled(bool on) {
    EditRoot(*this, 70, [&](NLX_DeviceProperties& r) { r.SetSnmpV2cEnabled(on); });
}

void NLX_Camera::SetSnmpV3Enabled(bool on) {
    EditRoot(*this, 71, [&](NLX_DeviceProperties& r) { r.SetSnmpV3Enabled(on); });
}

void NLX_Camera::SetSnmpCaCertId(const std::wstring& id) {
    EditRoot(*this, 72, [&](NLX_DeviceProperties& r) { r.SetSnmpCaCertId(id); });
}

void NLX_Camera::SetSnmpServerCertId(const std::wstring& id) {
    EditRoot(*this, 73, [&](NLX_DeviceProperties& r) { r.SetSnmpServerCertId(id); });
}

void NLX_Camera::SetSnmpClientCertIds(const std::vector<std::wstring>& ids) {
    EditRoot(*this, 74, [&](NLX_DeviceProperties& r) { r.SetSnmpClientCertIds(ids); });
}

void NLX_Camera::SetDnsHostName(const std::wstring& name) {
    EditRoot(*this, 77, [&](NLX_DeviceProperties& r) { r.SetDnsHostName(name); });
}

void NLX_Camera::SetDnsDomain(const std::wstring& domain) {
    EditRoot(*this, 78, [&](NLX_DeviceProperties& r) { r.SetDnsDomain(domain); });
}

void NLX_Camera::SetDnsSearchDomains(const std::vector<std::wstring>& domains) {
    EditRoot(*this, 79, [&](NLX_DeviceProperties& r) { r.SetDnsSearchDomains(domains); });
}

void NLX_Camera::SetDnsFromDhcp(bool on) {
    EditRoot(*this, 80, [&](NLX_DeviceProperties& r) { r.SetDnsFromDhcp(on); });
}

void NLX_Camera::SetDnsServers(const std::vector<std::wstring>& servers) {
    EditRoot(*this, 81, [&](NLX_DeviceProperties& r) { r.SetDnsServers(servers); });
}

void NLX_Camera::SetNtpEnabled(bool on) {
    EditRoot(*this, 82, [&](NLX_DeviceProperties& r) { r.SetNtpEnabled(on); });
}

void NLX_Camera::SetNtpFromDhcp(bool on) {
    EditRoot(*this, 83, [&](NLX_DeviceProperties& r) { r.SetNtpFromDhcp(on); });
}

void NLX_Camera::SetNtpServers(const std::vector<std::wstring>& servers) {
    EditRoot(*this, 84, [&](NLX_DeviceProperties& r) { r.SetNtpServers(servers); });
}

void NLX_Camera::SetWired8021xEnabled(bool on) {
    EditRoot(*this, 245, [&](NLX_DeviceProperties& r) { r.SetDot1xEnabled(on); });
}

void NLX_Camera::SetWired8021xEapMethod(int32_t method) {
    EditRoot(*this, 246, [&](NLX_DeviceProperties& r) { r.SetDot1xEapMethod(method); });
}

void NLX_Camera::SetWired8021xIdentity(const std::wstring& identity) {
    EditRoot(*this, 247, [&](NLX_DeviceProperties& r) { r.SetDot1xIdentity(identity); });
}

void NLX_Camera::SetWired8021xCaCertId(const std::wstring& id) {
    EditRoot(*this, 248, [&](NLX_DeviceProperties& r) { r.SetDot1xCaCertId(id); });
}

void NLX_Camera::SetWired8021xClientCertId(const std::wstring& id) {
    EditRoot(*this, 249, [&](NLX_DeviceProperties& r) { r.SetDot1xClientCertId(id); });
}

void NLX_Camera::SetHttpsCertId(const std::wstring& id) {
    EditRoot(*this, 250, [&](NLX_DeviceProperties& r) { r.SetHttpsCertId(id); });
}

// ---- outputs

using Output = NLX_DevicePropertiesVideoOutput;
using Stream = NLX_DevicePropertiesVideoStreaming;

void NLX_Camera::SetVideoOutputResolution(Output* output, int32_t resolution) {
    EditObject(*this, output, 18, [&](Output& o) {
        o.SetResolution(resolution);
        NLX_DevicePropertiesVideo* video = GetVideoProperties();
        NLX_DevicePropertiesVideoOverlay* overlay = video ? video->GetOverlay() : nullptr;
        if (overlay != nullptr && resolution != -1)
            overlay->UpdateFontSizeForResolution(resolution);
    });
}

void NLX_Camera::SetVideoOutputFrameRate(Output* output, const NLX_FrameRate& rate) {
    EditObject(*this, output, 19, [&](Output& o) { o.SetFrameRate(rate); });
}

void NLX_Camera::SetVideoOutputBitRate(Stream* stream, int32_t kbits) {
    EditObject(*this, stream, 20, [&](Stream& s) { s.SetBitRate(kbits); });
}

void NLX_Camera::SetVideoOutputBitRateMode(Stream* stream, int32_t mode) {
    EditObject(*this, stream, 21, [&](Stream& s) { s.SetBitRateMode(mode); });
    // The bit rate was clamped into the new mode's limits.
    if (stream != nullptr)
        NotifyPropertyChanged(stream, 20);
}

void NLX_Camera::SetVideoOutputIdrRate(Stream* stream, int32_t frames) {
    EditObject(*this, stream, 22, [&](Stream& s) { s.SetIdrInterval(frames); });
}

void NLX_Camera::SetVideoOutputTransmitMode(Stream* stream, int32_t mode) {
    EditObject(*this, stream, 23, [&](Stream& s) { s.SetTransmitMode(mode); });
}

void NLX_Camera::SetVideoOutputOverlayMode(Output* output, int32_t mode) {
    EditObject(*this, output, 26, [&](Output& o) { o.SetOverlayMode(mode); });
}

void NLX_Camera::SetVideoOutputQuality(Stream* stream, int32_t quality) {
    EditObject(*this, stream, 27, [&](Stream& s) { s.SetQuality(quality); });
}

void NLX_Camera::SetVideoOutputDestination(Stream* stream, const NLX_Address& address) {
    EditObject(*this, stream, 30, [&](Stream& s) { s.SetDestination(address); });
}

void NLX_Camera::SetVideoOutputContainer(Stream* stream, int32_t container) {
    EditObject(*this, stream, 31, [&](Stream& s) { s.SetContainer(container); });
}

void NLX_Camera::SetVideoOutputCodec(Stream* stream, int32_t codec) {
    EditObject(*this, stream, 32, [&](Stream& s) { s.SetVideoCodec(codec); });
}

void NLX_Camera::SetVideoOutputProfile(Stream* stream, int32_t profile) {
    EditObject(*this, stream, 33, [&](Stream& s) { s.SetVideoCodecProfile(profile); });
}

void NLX_Camera::SetVideoOutputOverlayList(Output* output, const NLX_OverlayObjectIdList& list) {
    EditObject(*this, output, 34,
               [&](Output& o) { o.SetOverlayFlags(NLX_OverlayIdsToFlags(list)); });
}

void NLX_Camera::SetVideoOutputSliceMode(Stream* stream, int32_t mode) {
    EditObject(*this, stream, 116, [&](Stream& s) { s.SetSliceMode(mode); });
}

void NLX_Camera::SetVideoDisplaySourceId(Output* output, const std::wstring& id) {
    if (output == nullptr || output->GetOutputType() != NLX_VIDEO_OUTPUT_DISPLAY)
        return;
    EditObject(*this, static_cast<NLX_DevicePropertiesVideoDisplay*>(output), 25,
               [&](NLX_DevicePropertiesVideoDisplay& d) { d.SetSourceId(id); });
}

// ---- profiles and sources

using Profile = NLX_DevicePropertiesVideoProfile;
using Source = NLX_DevicePropertiesVideoSource;
using Network = NLX_DevicePropertiesVideoSourceNetwork;
using Quad = NLX_DevicePropertiesVideoSourceQuad;

void NLX_Camera::SetVideoProfileSourceId(Profile* profile, const std::wstring& id) {
    EditObject(*this, profile, 112, [&](Profile& p) { p.SetSourceId(id); });
}

void NLX_Camera::SetVideoProfileEncoderId(Profile* profile, const std::wstring& id) {
    EditObject(*this, profile, 113, [&](Profile& p) { p.SetEncoderId(id); });
}

void NLX_Camera::SetVideoProfilePtzId(Profile* profile, const std::wstring& id) {
    EditObject(*this, profile, 114, [&](Profile& p) { p.SetPtzId(id); });
}

void NLX_Camera::SetVideoSourceName(Source* source, const std::wstring& name) {
    EditObject(*this, source, 224, [&](Source& s) { s.SetName(name); });
}

void NLX_Camera::SetVideoSourceNetworkType(Source* source, int32_t type) {
    EditObject(*this, AsNetwork(source), 225, [&](Network& n) { return n.SetSourceType(type); });
}

void NLX_Camera::SetVideoSourceNetworkCodec(Source* source, int32_t codec) {
    EditObject(*this, AsNetwork(source), 226, [&](Network& n) { return n.SetCodec(codec); });
}

void NLX_Camera::SetVideoSourceNetworkCodecAutoDetect(Source* source, bool on) {
    EditObject(*this, AsNetwork(source), 227, [&](Network& n) { return n.SetAutoDetectCodec(on); });
}

void NLX_Camera::SetVideoSourceNetworkRtpAddress(Source* source, const NLX_Address& address) {
    EditObject(*this, AsNetwork(source), 228,
               [&](Network& n) { return n.SetRtpAddressValue(address); });
}

void NLX_Camera::SetVideoSourceNetworkRtpAddress(Source* source, const std::wstring& text) {
    EditObject(*this, AsNetwork(source), 228, [&](Network& n) { return n.SetRtpAddress(text); });
}

void NLX_Camera::SetVideoSourceNetworkRtpPayloadType(Source* source, uint32_t type) {
    EditObject(*this, AsNetwork(source), 229,
               [&](Network& n) { return n.SetRtpPayloadType(type); });
}

void NLX_Camera::SetVideoSourceNetworkRtpClockRate(Source* source, uint32_t rate) {
    EditObject(*this, AsNetwork(source), 230, [&](Network& n) { return n.SetRtpClockRate(rate); });
}

void NLX_Camera::SetVideoSourceNetworkRtspUrl(Source* source, const std::wstring& url) {
    EditObject(*this, AsNetwork(source), 231, [&](Network& n) { return n.SetRtspUrl(url); });
}

void NLX_Camera::SetVideoSourceNetworkUserName(Source* source, const std::wstring& name) {
    EditObject(*this, AsNetwork(source), 232, [&](Network& n) { return n.SetUserName(name); });
}

void NLX_Camera::SetVideoSourceNetworkStreamOverTcp(Source* source, bool on) {
    EditObject(*this, AsNetwork(source), 234, [&](Network& n) { return n.SetStreamOverTcp(on); });
}

void NLX_Camera::SetVideoSourceQuadResolution(Source* source, int32_t resolution) {
    EditObject(*this, AsQuad(source), 236, [&](Quad& q) {
        NLX_VideoResolution size;
        const NLX_Status status = size.SetFromId(resolution);
        if (status != NLX_STATUS_OK)
            return status;
        return q.SetResolution(size.GetWidth(), size.GetHeight());
    });
}

void NLX_Camera::SetVideoSourceQuadAspectRatio(Source* source, int32_t index) {
    EditObject(*this, AsQuad(source), 237, [&](Quad& q) {
        NLX_AspectRatio ratio;
        const NLX_Status status = ratio.SetFromIndex(index);
        if (status != NLX_STATUS_OK)
            return status;
        return q.SetAspectRatio(ratio.width, ratio.height);
    });
}

void NLX_Camera::SetVideoSourceQuadSourceAspectRatioMode(Source* source, int32_t mode) {
    EditObject(*this, AsQuad(source), 238,
               [&](Quad& q) { return q.SetSourceAspectRatioMode(mode); });
}

void NLX_Camera::SetVideoSourceQuadColumns(Source* source, uint32_t columns) {
    EditObject(*this, AsQuad(source), 239, [&](Quad& q) { return q.SetColumns(columns); });
}

void NLX_Camera::SetVideoSourceQuadRows(Source* source, uint32_t rows) {
    EditObject(*this, AsQuad(source), 240, [&](Quad& q) { return q.SetRows(rows); });
}

void NLX_Camera::SetVideoSourceQuadCellSourceId(Source* source, uint32_t cell,
                                                const std::wstring& id) {
    EditObject(*this, AsQuad(source), 241, [&](Quad& q) { return q.SetCellSourceId(cell, id); });
}

void NLX_Camera::SetVideoSourceQuadCellOverlayList(Source* source, uint32_t cell,
                                                   const NLX_OverlayObjectIdList& list) {
    EditObject(*this, AsQuad(source), 242,
               [&](Quad& q) { return q.SetCellOverlayFlags(cell, NLX_OverlayIdsToFlags(list)); });
}

// ---- the video group's own settings

void NLX_Camera::SetSnapshotUploadEnabled(bool on) {
    EditVideo(*this, 75, [&](NLX_DevicePropertiesVideo& v) { v.SetSnapshotUploadEnabled(on); });
}

void NLX_Camera::SetSnapshotUploadUrl(const std::wstring& url) {
    EditVideo(*this, 76, [&](NLX_DevicePropertiesVideo& v) { v.SetSnapshotUploadUrl(url); });
}

void NLX_Camera::SetVideoAspectRatioConversion(int32_t value) {
    EditVideo(*this, 118, [&](NLX_DevicePropertiesVideo& v) { v.SetAspectRatioConversion(value); });
}

void NLX_Camera::SetVideoBootLogo(int32_t value) {
    EditVideo(*this, 119, [&](NLX_DevicePropertiesVideo& v) { v.SetBootLogo(value); });
}

void NLX_Camera::SetVideoMisbTimestamps(bool on) {
    EditVideo(*this, 120, [&](NLX_DevicePropertiesVideo& v) { v.SetMisbTimestamps(on); });
}

void NLX_Camera::SetVideoMulticastAlwaysOn(bool on) {
    EditVideo(*this, 121, [&](NLX_DevicePropertiesVideo& v) { v.SetMulticastAlwaysOn(on); });
}

void NLX_Camera::SetVideoShowBootOverlay(bool on) {
    EditVideo(*this, 122, [&](NLX_DevicePropertiesVideo& v) { v.SetShowBootOverlay(on); });
}

void NLX_Camera::SetVideoShowVideoLoss(bool on) {
    EditVideo(*this, 123, [&](NLX_DevicePropertiesVideo& v) { v.SetShowVideoLoss(on); });
}

// ---- time zones

namespace {

NLX_DevicePropertiesTimeZones* TimeZonesOrNew(NLX_DeviceProperties& root) {
    if (root.GetTimeZones() == nullptr)
        root.ResetTimeZones();
    if (root.GetTimeZones() == nullptr)
        NLX_TRACE(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    return root.GetTimeZones();
}

}  // namespace

void NLX_Camera::SetTimeZone(const NLX_TimeZone& zone) {
    if (!m_properties)
        return;
    EditObject(*this, TimeZonesOrNew(*m_properties), 85,
               [&](NLX_DevicePropertiesTimeZones& t) { t.SetSelectedZone(zone); });
}

void NLX_Camera::SetAutoDst(bool on) {
    if (!m_properties)
        return;
    EditObject(*this, TimeZonesOrNew(*m_properties), 86,
               [&](NLX_DevicePropertiesTimeZones& t) { t.SetAutoDst(on); });
}

// ---- the bracket around edits of the tree

void NLX_Camera::NotifyPropertiesChanging() {
    NotifyPropertyChanged(m_properties.get(), kCodeChanging);
}

void NLX_Camera::NotifyPropertiesChanged(bool complete) {
    NotifyPropertyChanged(m_properties.get(),
                          complete ? kCodeChangedComplete : kCodeChangedIncomplete);
}

// ---- creating and deleting list items

NLX_Status NLX_Camera::CreateVideoOutput(int32_t type, uint32_t index, Output*& output) {
    output = nullptr;
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    if (video == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // Refused before the group is asked: it would give up the old output.
    if (index > video->GetOutputCount() ||
        (type != NLX_VIDEO_OUTPUT_STREAM && type != NLX_VIDEO_OUTPUT_DISPLAY))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const size_t before = video->GetOutputCount();
    std::unique_ptr<Output> replaced;
    const NLX_Status status = video->SetOutput(type, index, output, replaced);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const bool grew = video->GetOutputCount() > before;
    if (grew || replaced)
        output->SetCameraType(static_cast<uint32_t>(GetCameraModel()));
    if (grew || replaced)
        NotifyPropertyChanged(video, kCodeOutputs);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetOrAddVideoProfile(Profile*& profile, uint32_t index) {
    profile = nullptr;
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    if (video == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (index > video->GetProfileCount())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const size_t before = video->GetProfileCount();
    const NLX_Status status = video->GetOrAddProfile(index, profile);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (video->GetProfileCount() > before) {
        profile->SetCameraType(static_cast<uint32_t>(GetCameraModel()));
        NotifyPropertyChanged(video, kCodeProfiles);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::AddVideoSource(int32_t type, Source*& source, bool notify) {
    source = nullptr;
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    if (video == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const NLX_Status status = video->AddSource(type, source);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    source->SetCameraType(static_cast<uint32_t>(GetCameraModel()));
    if (notify)
        NotifyPropertyChanged(video, kCodeSources);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SetVideoSource(int32_t type, uint32_t index, Source*& source) {
    source = nullptr;
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    if (video == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (index > video->GetSourceCount() || type < NLX_VIDEO_SOURCE_NETWORK ||
        type > NLX_VIDEO_SOURCE_QUAD)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const size_t before = video->GetSourceCount();
    std::unique_ptr<Source> replaced;
    const NLX_Status status = video->SetSource(type, index, source, replaced);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (video->GetSourceCount() > before || replaced) {
        source->SetCameraType(static_cast<uint32_t>(GetCameraModel()));
        NotifyPropertyChanged(video, kCodeSources);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetOrCreateCertificate(NLX_X509Certificate*& certificate, uint32_t index) {
    certificate = nullptr;
    if (!m_security)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_DevicePropertiesCertificateStore* store = m_security->EditCertificateStore(false);
    if (store == nullptr)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    const size_t before = store->GetCount();
    if (index > before)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const NLX_Status status = store->GetOrCreateCertificate(index, certificate);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (store->GetCount() > before)
        NotifyPropertyChanged(m_security.get(), kCodeCertificates);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::DeleteAllCertificates() {
    if (!m_security)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_DevicePropertiesCertificateStore* store = m_security->EditCertificateStore(false);
    if (store == nullptr)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    NLX_DevicePropertiesCertificateStore::Certificates taken;
    {
        NLX_LockObject hold(store->GetLock());
        store->TakeAllCertificates(taken);
    }
    // Reported while the panels' pointers are still valid.
    NotifyPropertyChanged(m_security.get(), kCodeCertificates);
    return NLX_STATUS_OK;
}

namespace {

// Takes the items out under the group's lock, reports, then deletes them.
template <class List>
NLX_Status DeleteAllOf(NLX_Camera& camera, int32_t code, bool notify,
                       void (NLX_DevicePropertiesVideo::*take)(List&)) {
    NLX_DevicePropertiesVideo* video = camera.GetVideoProperties();
    if (video == nullptr)
        return NLX_STATUS_OK;
    List taken;
    {
        NLX_LockObject hold(video->GetLock());
        (video->*take)(taken);
    }
    if (notify)
        camera.NotifyPropertyChanged(video, code);
    return NLX_STATUS_OK;
}

}  // namespace

NLX_Status NLX_Camera::DeleteAllVideoOutputs() {
    return DeleteAllOf(*this, kCodeOutputs, true, &NLX_DevicePropertiesVideo::TakeOutputs);
}

NLX_Status NLX_Camera::DeleteAllVideoEncoders() {
    return DeleteAllOf(*this, kCodeOutputs, true, &NLX_DevicePropertiesVideo::TakeStreams);
}

NLX_Status NLX_Camera::DeleteAllVideoDisplays() {
    return DeleteAllOf(*this, kCodeOutputs, true, &NLX_DevicePropertiesVideo::TakeDisplays);
}

NLX_Status NLX_Camera::DeleteAllVideoProfiles() {
    return DeleteAllOf(*this, kCodeProfiles, true, &NLX_DevicePropertiesVideo::TakeProfiles);
}

NLX_Status NLX_Camera::DeleteAllVideoSources(bool notify) {
    return DeleteAllOf(*this, kCodeSources, notify, &NLX_DevicePropertiesVideo::TakeSources);
}

// ---- ids, counts and names

std::wstring NLX_Camera::GetVideoProfileId(uint32_t index) const {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? video->GetProfileId(index) : std::wstring();
}

std::wstring NLX_Camera::GetVideoSourceId(uint32_t index) const {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? video->GetSourceId(index) : std::wstring();
}

std::wstring NLX_Camera::GetVideoEncoderId(uint32_t index) const {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? video->GetStreamId(index) : std::wstring();
}

std::wstring NLX_Camera::GetVideoDisplayId(uint32_t index) const {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? video->GetDisplayId(index) : std::wstring();
}

uint32_t NLX_Camera::GetVideoProfileCount() const {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? static_cast<uint32_t>(video->GetProfileCount()) : 0;
}

uint32_t NLX_Camera::GetVideoSourceCount() const {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? static_cast<uint32_t>(video->GetSourceCount()) : 0;
}

// An empty id has a fixed text; without its group an id is its own name.

std::wstring NLX_Camera::GetMediaProfileName(const std::wstring& id) const {
    if (id.empty())
        return L"<No Media Profile Id>";
    const NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? video->GetProfileDisplayName(id) : id;
}

std::wstring NLX_Camera::GetVideoSourceName(const std::wstring& id) const {
    if (id.empty())
        return L"<No Video Source Id>";
    const NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? video->GetSourceDisplayName(id) : id;
}

std::wstring NLX_Camera::GetVideoEncoderName(const std::wstring& id) const {
    if (id.empty())
        return L"<No Video Encoder Id>";
    const NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? video->GetStreamDisplayName(id) : id;
}

std::wstring NLX_Camera::GetVideoDisplayName(const std::wstring& id) const {
    if (id.empty())
        return L"<No Video Display Id>";
    const NLX_DevicePropertiesVideo* video = GetVideoProperties();
    return video != nullptr ? video->GetDisplayDisplayName(id) : id;
}

std::wstring NLX_Camera::GetPtzConfigName(const std::wstring& id) const {
    if (id.empty())
        return L"<No PTZ Config Id>";
    const NLX_DevicePropertiesPtz* ptz = m_properties ? m_properties->GetPtz() : nullptr;
    if (ptz == nullptr)
        return id;
    std::wstring text;
    ptz->GetDisplayNameById(text, id);
    return text;
}

std::wstring NLX_Camera::GetMetadataConfigName(const std::wstring& id) const {
    if (id.empty())
        return L"<No Metadata Config Id>";
    const NLX_DevicePropertiesMetadata* metadata =
        m_properties ? m_properties->GetMetadata() : nullptr;
    if (metadata == nullptr)
        return id;
    std::wstring text;
    metadata->GetDisplayNameById(text, id);
    return text;
}

// ---- change sets handed to the owner

void NLX_Camera::ApplyVideoProfileChanges(const std::wstring& id,
                                          const NLX_VideoProcessorChangeSetParams& changes) {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    Profile* profile = video != nullptr ? video->FindProfile(id) : nullptr;
    if (profile == nullptr) {
        NLX_TRACE(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        return;
    }
    if (NLX_CameraCallback* callback = GetCallback())
        callback->OnVideoPropertiesRequest(this, profile, changes);
}

void NLX_Camera::ApplyVideoSourceChanges(const std::wstring& id,
                                         const NLX_VideoProcessorChangeSetParams& changes) {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    Source* source = nullptr;
    const NLX_Status status =
        video != nullptr ? video->FindSource(id, source) : NLX_STATUS_UNEXPECTED_NULL_POINTER;
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return;
    }
    if (NLX_CameraCallback* callback = GetCallback())
        callback->OnVideoSourceRequest(this, source, changes);
}

void NLX_Camera::ApplyVideoOutputChanges(const std::wstring& id,
                                         const NLX_VideoProcessorChangeSetParams& changes) {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    Output* output = nullptr;
    const NLX_Status status =
        video != nullptr ? video->FindOutput(id, output) : NLX_STATUS_UNEXPECTED_NULL_POINTER;
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return;
    }
    if (NLX_CameraCallback* callback = GetCallback())
        callback->OnVideoOutputRequest(this, output, changes);
}

// ---- the periodic PTZ initialisation

namespace {

// A task made now brings its group's three new items with it.
void ReportNewPtzInitTask(NLX_Camera& camera, NLX_DevicePropertiesBehavior& behavior,
                          bool allThree) {
    camera.NotifyPropertyChanged(&behavior, kCodeTaskAdded);
    if (!allThree)
        return;
    camera.NotifyPropertyChanged(&behavior, kCodeActionListAdded);
    camera.NotifyPropertyChanged(&behavior, kCodeTriggerSetAdded);
}

}  // namespace

void NLX_Camera::SetPeriodicPtzInitEnabled(bool enabled) {
    NLX_DevicePropertiesBehavior* behavior = m_properties ? m_properties->GetBehavior() : nullptr;
    if (behavior == nullptr)
        return;
    bool existed = false;
    NLX_DevicePropertiesCameraTask* task = nullptr;
    {
        NLX_LockObject hold(behavior->GetLock());
        existed = behavior->FindPeriodicPtzInitTask() != nullptr;
        const NLX_Status status = behavior->SetPeriodicPtzInitEnabled(enabled);
        if (status != NLX_STATUS_OK) {
            NLX_TRACE(status);
            return;
        }
        task = behavior->FindPeriodicPtzInitTask();
    }
    if (!existed)
        ReportNewPtzInitTask(*this, *behavior, true);
    NotifyPropertyChanged(task, kCodePtzInitEnabled);
}

void NLX_Camera::SetPeriodicPtzInitStartTime(const NLX_Timestamp& time) {
    NLX_DevicePropertiesBehavior* behavior = m_properties ? m_properties->GetBehavior() : nullptr;
    if (behavior == nullptr)
        return;
    bool existed = false;
    NLX_DevicePropertiesTriggerSet* set = nullptr;
    NLX_DevicePropertiesTrigger* entry = nullptr;
    {
        NLX_LockObject hold(behavior->GetLock());
        existed = behavior->FindPeriodicPtzInitTask() != nullptr;
        const NLX_Status status = behavior->SetPeriodicPtzInitStartTime(time);
        if (status != NLX_STATUS_OK) {
            NLX_TRACE(status);
            return;
        }
        set = behavior->GetPeriodicPtzInitTriggerSet();
        entry = behavior->GetPeriodicPtzInitTrigger();
    }
    const bool scheduled = set != nullptr && entry != nullptr && entry->GetTrigger() != nullptr &&
                           entry->GetTrigger()->GetType() == NLX_TRIGGER_SCHEDULE;
    if (!existed)
        ReportNewPtzInitTask(*this, *behavior, scheduled);
    if (!scheduled)
        return;
    NotifyPropertyChanged(set, kCodePtzInitStartTime);
    NotifyPropertyChanged(entry, kCodePtzInitStartTime);
}
