// The camera's edits of its configuration tree. Each goes through the
// group's own setter (which marks the group modified) and is then reported
// to the owner with the changed object and a property code, so that every
// panel showing it refreshes. Nothing here talks to the device.
//
// Locks: a group's lock is taken by the group itself (before the locks of
// its lists); these operations never take the camera lock, and they report
// only after the group's lock is left.

#include <memory>
#include <type_traits>
#include <vector>

#include "camera/CameraPropertySetters.h"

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
// Closes the bracket opened by kCodeChanging when the caller passes complete as false;
// kCodeChangedComplete is its counterpart for true. One of the two should follow each opening
// report.
constexpr int32_t kCodeChangedIncomplete = 1;
constexpr int32_t kCodeChangedComplete = 2;
// Shared by outputs, encoders and displays: creating an output and all three delete operations
// send this code, with the video group as the changed object rather than a single output.
constexpr int32_t kCodeOutputs = 108;
constexpr int32_t kCodeProfiles = 109;
// Sent on the video group when its list of sources gains, replaces or loses items. Edits inside
// one source have their own codes and are sent on that source.
constexpr int32_t kCodeSources = 222;
// Sent on the security group, not on the certificate store that holds the list.
constexpr int32_t kCodeCertificates = 244;
// This code and the next two are sent on the behavior group, in this order, when the periodic PTZ
// task did not exist before the edit.
constexpr int32_t kCodeTaskAdded = 124;
constexpr int32_t kCodeActionListAdded = 125;
constexpr int32_t kCodeTriggerSetAdded = 126;
// Sent on the task itself, after any codes for newly added items.
constexpr int32_t kCodePtzInitEnabled = 129;
// Sent twice for one edit, once on the trigger set and once on the trigger entry in it.
constexpr int32_t kCodePtzInitStartTime = 130;

// Downcasts only when the source reports the wanted type code, and gives null for a null source or
// another type. The static_cast has no check of its own, so T and type must be paired correctly,
// as the two helpers below do.
template <class T>
T* NetworkOrQuad(NLX_DevicePropertiesVideoSource* source, int32_t type) {
    return source != nullptr && source->GetSourceType() == type ? static_cast<T*>(source) : nullptr;
}

// Setters for network sources pass this result straight to EditObject, which ignores null. Calling
// one of them on a quad source therefore changes nothing and reports nothing.
NLX_DevicePropertiesVideoSourceNetwork* AsNetwork(NLX_DevicePropertiesVideoSource* source) {
    return NetworkOrQuad<NLX_DevicePropertiesVideoSourceNetwork>(source, NLX_VIDEO_SOURCE_NETWORK);
}

// The quad counterpart: a network source gives null here, so the quad setters leave it untouched.
NLX_DevicePropertiesVideoSourceQuad* AsQuad(NLX_DevicePropertiesVideoSource* source) {
    return NetworkOrQuad<NLX_DevicePropertiesVideoSourceQuad>(source, NLX_VIDEO_SOURCE_QUAD);
}

// ---- how every operation reports

// Runs a change of the tree under the configuration lock (the root's); the
// report follows after the lock is left, so a receiver may take it again.
template <class Change>
auto UnderConfigurationLock(NLX_Camera& camera, Change change) {
    // The lock always comes from the root, even when the caller changes a video group or a single
    // output, so edits made through these helpers exclude one another.
    NLX_DeviceProperties* root = camera.GetDeviceProperties();
    // Without a root there is no lock to take, yet the change still runs, because the caller has
    // already found the object it wants to edit.
    if (root == nullptr)
        return change();
    NLX_LockObject hold(root->GetLock());
    // The result is computed while the lock is held and the lock is left on return. Both return
    // statements must yield the same type, since the return type is deduced.
    return change();
}

// Runs the change on the root and reports it; nothing without a root.
template <class Change>
void EditRoot(NLX_Camera& camera, int32_t code, Change change) {
    // The root is fetched here to decide whether there is anything to edit and to name the changed
    // object in the report.
    NLX_DeviceProperties* root = camera.GetDeviceProperties();
    if (root == nullptr)
        return;
    UnderConfigurationLock(camera, [&] { change(*root); });
    // The report is sent after every edit, also when the new value equals the old one; no
    // comparison is made here.
    camera.NotifyPropertyChanged(root, code);
}

// Same course as EditRoot, but the video group is both the object changed and the object reported,
// while the lock is still the root's.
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
    // Null is a normal input here: it stands for a missing object as well as for a source of the
    // wrong type from AsNetwork or AsQuad.
    if (object == nullptr)
        return;
    // The kind of change is chosen at compile time by what the lambda returns. A lambda that only
    // calls a setter, without return, counts as void and is always reported; one that returns the
    // setter's status is reported only on success. Write return in the lambda when a refusal must
    // suppress the report.
    if constexpr (std::is_void_v<decltype(change(*object))>) {
        UnderConfigurationLock(camera, [&] { change(*object); });
    } else {
        // The status is carried out of the locked part so that tracing and reporting both happen
        // after the lock is left.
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
    // The member pointer picks the field, so address, netmask and gateway share this one routine.
    // It must name an accessor that returns a reference to the field, because the new value is
    // assigned through it.
    NLX_DeviceProperties* root = camera.GetDeviceProperties();
    if (root == nullptr)
        return;
    const NLX_Status status = UnderConfigurationLock(camera, [&] {
        // This makes a copy, not a reference. Parsing straight into the field could leave it half
        // changed when the text turns out to be bad.
        NLX_Address address = (root->*edit)(false);
        const NLX_Status parsed = address.ParseText(text, false);
        // The accessor is called with true only here, once a new value is certain; the earlier
        // call with false was just for reading. Both happen under one lock, so no other edit under
        // it can slip in between.
        if (parsed == NLX_STATUS_OK)
            (root->*edit)(true) = address;
        return parsed;
    });
    // On text that does not parse, the field keeps its old value, the status is traced and no
    // report goes out. The caller gets no result, so a panel showing the bad text is not told to
    // refresh.
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return;
    }
    camera.NotifyPropertyChanged(root, code);
}

}  // namespace

// ---- the root

void NLX_CameraPropertySetters::SetDeviceName(const std::wstring& name) {
    // Like the other root setters, it returns nothing and does nothing while the camera has no
    // property tree.
    EditRoot(m_camera, 3, [&](NLX_DeviceProperties& r) { r.SetDeviceName(name); });
}

void NLX_CameraPropertySetters::SetIpConfigMode(int32_t mode) {
    EditRoot(m_camera, 4, [&](NLX_DeviceProperties& r) { r.SetIpConfigMode(mode); });
}

// Text such as "10.0.0" followed by letters must parse as a whole or the old address stays; only a
// successful parse sends code 5.
void NLX_CameraPropertySetters::SetIpAddress(const std::wstring& text) {
    EditRootAddress(m_camera, 5, text, &NLX_DeviceProperties::EditAddress);
}

void NLX_CameraPropertySetters::SetIpNetMask(const std::wstring& text) {
    EditRootAddress(m_camera, 6, text, &NLX_DeviceProperties::EditNetmask);
}

void NLX_CameraPropertySetters::SetIpGateway(const std::wstring& text) {
    EditRootAddress(m_camera, 7, text, &NLX_DeviceProperties::EditGateway);
}

// The protocol lives in two places, the tree and the camera's own setting record, and both are
// written here so that they agree.
void NLX_CameraPropertySetters::SetSerialProtocol(NLX_eMessageProtocol protocol) {
    EditRoot(m_camera, 8, [&](NLX_DeviceProperties& r) {
        r.SetSerialProtocol(protocol);
        // Updated inside the same locked change and before the report, so a receiver of code 8
        // finds the new protocol in the record as well as in the tree.
        NLX_CameraSettingRecord& own = m_camera.GetSetting(NLX_CS_SerialProtocol);
        own.value = static_cast<int32_t>(protocol);
        // The record carries a read status beside its value; it is set to OK so that an earlier
        // failed read does not stay attached to the value just stored.
        own.readState = NLX_STATUS_OK;
    });
}

void NLX_CameraPropertySetters::SetSerialBaud(uint32_t baud) {
    EditRoot(m_camera, 9, [&](NLX_DeviceProperties& r) { r.SetSerialBaudRate(baud); });
}

void NLX_CameraPropertySetters::SetSerialMode(int32_t mode) {
    EditRoot(m_camera, 10, [&](NLX_DeviceProperties& r) { r.SetSerialMode(mode); });
}

void NLX_CameraPropertySetters::SetSerialRxTermination(bool on) {
    EditRoot(m_camera, 11, [&](NLX_DeviceProperties& r) { r.SetSerialRxTerm(on); });
}

void NLX_CameraPropertySetters::SetSerialTxTermination(bool on) {
    EditRoot(m_camera, 12, [&](NLX_DeviceProperties& r) { r.SetSerialTxTerm(on); });
}

void NLX_CameraPropertySetters::SetSerialExpectResponse(bool on) {
    EditRoot(m_camera, 13, [&](NLX_DeviceProperties& r) { r.SetSerialExpectResponse(on); });
}

void NLX_CameraPropertySetters::SetMultiDropId(uint32_t id) {
    EditRoot(m_camera, 117, [&](NLX_DeviceProperties& r) { r.SetMultiDropId(id); });
}

void NLX_CameraPropertySetters::SetIpMtu(uint32_t mtu) {
    EditRoot(m_camera, 62, [&](NLX_DeviceProperties& r) { r.SetEthernetMtu(mtu); });
}

void NLX_CameraPropertySetters::SetTelnetEnabled(bool on) {
    EditRoot(m_camera, 63, [&](NLX_DeviceProperties& r) { r.SetTelnetEnabled(on); });
}

void NLX_CameraPropertySetters::SetChartNtcip(bool on) {
    EditRoot(m_camera, 64, [&](NLX_DeviceProperties& r) { r.SetChartNtcip(on); });
}

void NLX_CameraPropertySetters::SetSennetPelco(bool on) {
    EditRoot(m_camera, 65, [&](NLX_DeviceProperties& r) { r.SetSennetPelco(on); });
}

void NLX_CameraPropertySetters::SetNtcipCommunity(const std::wstring& community) {
    EditRoot(m_camera, 66, [&](NLX_DeviceProperties& r) { r.SetNtcipCommunity(community); });
}

void NLX_CameraPropertySetters::SetSnmpReadOnlyCommunity(const std::wstring& community) {
    EditRoot(m_camera, 67, [&](NLX_DeviceProperties& r) { r.SetSnmpRoCommunity(community); });
}

void NLX_CameraPropertySetters::SetSnmpReadWriteCommunity(const std::wstring& community) {
    EditRoot(m_camera, 68, [&](NLX_DeviceProperties& r) { r.SetSnmpRwCommunity(community); });
}

void NLX_CameraPropertySetters::SetSnmpV1Enabled(bool on) {
    EditRoot(m_camera, 69, [&](NLX_DeviceProperties& r) { r.SetSnmpV1Enabled(on); });
}

void NLX_CameraPropertySetters::SetSnmpV2cEnabled(bool on) {
    EditRoot(m_camera, 70, [&](NLX_DeviceProperties& r) { r.SetSnmpV2cEnabled(on); });
}

void NLX_CameraPropertySetters::SetSnmpV3Enabled(bool on) {
    EditRoot(m_camera, 71, [&](NLX_DeviceProperties& r) { r.SetSnmpV3Enabled(on); });
}

void NLX_CameraPropertySetters::SetSnmpCaCertId(const std::wstring& id) {
    EditRoot(m_camera, 72, [&](NLX_DeviceProperties& r) { r.SetSnmpCaCertId(id); });
}

void NLX_CameraPropertySetters::SetSnmpServerCertId(const std::wstring& id) {
    EditRoot(m_camera, 73, [&](NLX_DeviceProperties& r) { r.SetSnmpServerCertId(id); });
}

// The whole list is handed over in one call and gives one report, not one per id.
void NLX_CameraPropertySetters::SetSnmpClientCertIds(const std::vector<std::wstring>& ids) {
    EditRoot(m_camera, 74, [&](NLX_DeviceProperties& r) { r.SetSnmpClientCertIds(ids); });
}

void NLX_CameraPropertySetters::SetDnsHostName(const std::wstring& name) {
    EditRoot(m_camera, 77, [&](NLX_DeviceProperties& r) { r.SetDnsHostName(name); });
}

void NLX_CameraPropertySetters::SetDnsDomain(const std::wstring& domain) {
    EditRoot(m_camera, 78, [&](NLX_DeviceProperties& r) { r.SetDnsDomain(domain); });
}

void NLX_CameraPropertySetters::SetDnsSearchDomains(const std::vector<std::wstring>& domains) {
    EditRoot(m_camera, 79, [&](NLX_DeviceProperties& r) { r.SetDnsSearchDomains(domains); });
}

void NLX_CameraPropertySetters::SetDnsFromDhcp(bool on) {
    EditRoot(m_camera, 80, [&](NLX_DeviceProperties& r) { r.SetDnsFromDhcp(on); });
}

void NLX_CameraPropertySetters::SetDnsServers(const std::vector<std::wstring>& servers) {
    EditRoot(m_camera, 81, [&](NLX_DeviceProperties& r) { r.SetDnsServers(servers); });
}

void NLX_CameraPropertySetters::SetNtpEnabled(bool on) {
    EditRoot(m_camera, 82, [&](NLX_DeviceProperties& r) { r.SetNtpEnabled(on); });
}

void NLX_CameraPropertySetters::SetNtpFromDhcp(bool on) {
    EditRoot(m_camera, 83, [&](NLX_DeviceProperties& r) { r.SetNtpFromDhcp(on); });
}

void NLX_CameraPropertySetters::SetNtpServers(const std::vector<std::wstring>& servers) {
    EditRoot(m_camera, 84, [&](NLX_DeviceProperties& r) { r.SetNtpServers(servers); });
}

void NLX_CameraPropertySetters::SetWired8021xEnabled(bool on) {
    EditRoot(m_camera, 245, [&](NLX_DeviceProperties& r) { r.SetDot1xEnabled(on); });
}

void NLX_CameraPropertySetters::SetWired8021xEapMethod(int32_t method) {
    EditRoot(m_camera, 246, [&](NLX_DeviceProperties& r) { r.SetDot1xEapMethod(method); });
}

void NLX_CameraPropertySetters::SetWired8021xIdentity(const std::wstring& identity) {
    EditRoot(m_camera, 247, [&](NLX_DeviceProperties& r) { r.SetDot1xIdentity(identity); });
}

void NLX_CameraPropertySetters::SetWired8021xCaCertId(const std::wstring& id) {
    EditRoot(m_camera, 248, [&](NLX_DeviceProperties& r) { r.SetDot1xCaCertId(id); });
}

void NLX_CameraPropertySetters::SetWired8021xClientCertId(const std::wstring& id) {
    EditRoot(m_camera, 249, [&](NLX_DeviceProperties& r) { r.SetDot1xClientCertId(id); });
}

void NLX_CameraPropertySetters::SetHttpsCertId(const std::wstring& id) {
    EditRoot(m_camera, 250, [&](NLX_DeviceProperties& r) { r.SetHttpsCertId(id); });
}

// ---- outputs

using Output = NLX_DevicePropertiesVideoOutput;
using Stream = NLX_DevicePropertiesVideoStreaming;

// Changes two objects under one lock: the output's resolution and the overlay's font size that
// depends on it. Only the output is reported, with code 18.
void NLX_CameraPropertySetters::SetVideoOutputResolution(Output* output, int32_t resolution) {
    EditObject(m_camera, output, 18, [&](Output& o) {
        o.SetResolution(resolution);
        NLX_DevicePropertiesVideo* video = m_camera.GetVideoProperties();
        // Either the video group or its overlay may be absent; the resolution is still set and
        // reported, and only the font size step is skipped.
        NLX_DevicePropertiesVideoOverlay* overlay = video ? video->GetOverlay() : nullptr;
        // A resolution of -1 is stored in the output but gives no size to fit a font to, so the
        // overlay keeps its present font size.
        if (overlay != nullptr && resolution != -1)
            overlay->UpdateFontSizeForResolution(resolution);
    });
}

void NLX_CameraPropertySetters::SetVideoOutputFrameRate(Output* output, const NLX_FrameRate& rate) {
    EditObject(m_camera, output, 19, [&](Output& o) { o.SetFrameRate(rate); });
}

void NLX_CameraPropertySetters::SetVideoOutputBitRate(Stream* stream, int32_t kbits) {
    EditObject(m_camera, stream, 20, [&](Stream& s) { s.SetBitRate(kbits); });
}

// One edit gives two reports on the same stream, first code 21 for the mode and then code 20, so
// that a panel showing the bit rate refreshes too. Both go out after the lock is left.
void NLX_CameraPropertySetters::SetVideoOutputBitRateMode(Stream* stream, int32_t mode) {
    EditObject(m_camera, stream, 21, [&](Stream& s) { s.SetBitRateMode(mode); });
    // The bit rate was clamped into the new mode's limits.
    if (stream != nullptr)
        m_camera.NotifyPropertyChanged(stream, 20);
}

void NLX_CameraPropertySetters::SetVideoOutputIdrRate(Stream* stream, int32_t frames) {
    EditObject(m_camera, stream, 22, [&](Stream& s) { s.SetIdrInterval(frames); });
}

void NLX_CameraPropertySetters::SetVideoOutputTransmitMode(Stream* stream, int32_t mode) {
    EditObject(m_camera, stream, 23, [&](Stream& s) { s.SetTransmitMode(mode); });
}

void NLX_CameraPropertySetters::SetVideoOutputOverlayMode(Output* output, int32_t mode) {
    EditObject(m_camera, output, 26, [&](Output& o) { o.SetOverlayMode(mode); });
}

void NLX_CameraPropertySetters::SetVideoOutputQuality(Stream* stream, int32_t quality) {
    EditObject(m_camera, stream, 27, [&](Stream& s) { s.SetQuality(quality); });
}

// Takes an address that is already parsed, so there is no text to refuse here, unlike the root's
// address setters.
void NLX_CameraPropertySetters::SetVideoOutputDestination(Stream* stream,
                                                          const NLX_Address& address) {
    EditObject(m_camera, stream, 30, [&](Stream& s) { s.SetDestination(address); });
}

void NLX_CameraPropertySetters::SetVideoOutputContainer(Stream* stream, int32_t container) {
    EditObject(m_camera, stream, 31, [&](Stream& s) { s.SetContainer(container); });
}

void NLX_CameraPropertySetters::SetVideoOutputCodec(Stream* stream, int32_t codec) {
    EditObject(m_camera, stream, 32, [&](Stream& s) { s.SetVideoCodec(codec); });
}

void NLX_CameraPropertySetters::SetVideoOutputProfile(Stream* stream, int32_t profile) {
    EditObject(m_camera, stream, 33, [&](Stream& s) { s.SetVideoCodecProfile(profile); });
}

// The caller works with a list of overlay object ids while the output keeps flags. The conversion
// is made within the change, and an empty list goes through it like any other.
void NLX_CameraPropertySetters::SetVideoOutputOverlayList(Output* output,
                                                          const NLX_OverlayObjectIdList& list) {
    EditObject(m_camera, output, 34,
               [&](Output& o) { o.SetOverlayFlags(NLX_OverlayIdsToFlags(list)); });
}

void NLX_CameraPropertySetters::SetVideoOutputSliceMode(Stream* stream, int32_t mode) {
    EditObject(m_camera, stream, 116, [&](Stream& s) { s.SetSliceMode(mode); });
}

// Accepts the general output type but applies to displays only; a stream or a null output is
// ignored without a trace or a report.
void NLX_CameraPropertySetters::SetVideoDisplaySourceId(Output* output, const std::wstring& id) {
    if (output == nullptr || output->GetOutputType() != NLX_VIDEO_OUTPUT_DISPLAY)
        return;
    // The cast depends on the output type tested just above, so the two must stay together. The
    // null test there also has to come before the type is read.
    EditObject(m_camera, static_cast<NLX_DevicePropertiesVideoDisplay*>(output), 25,
               [&](NLX_DevicePropertiesVideoDisplay& d) { d.SetSourceId(id); });
}

// ---- profiles and sources

using Profile = NLX_DevicePropertiesVideoProfile;
using Source = NLX_DevicePropertiesVideoSource;
using Network = NLX_DevicePropertiesVideoSourceNetwork;
using Quad = NLX_DevicePropertiesVideoSourceQuad;

// The id is stored without checking here that a source with that id exists, so the order in which
// profiles and sources are set up does not matter to this method.
void NLX_CameraPropertySetters::SetVideoProfileSourceId(Profile* profile, const std::wstring& id) {
    EditObject(m_camera, profile, 112, [&](Profile& p) { p.SetSourceId(id); });
}

void NLX_CameraPropertySetters::SetVideoProfileEncoderId(Profile* profile, const std::wstring& id) {
    EditObject(m_camera, profile, 113, [&](Profile& p) { p.SetEncoderId(id); });
}

void NLX_CameraPropertySetters::SetVideoProfilePtzId(Profile* profile, const std::wstring& id) {
    EditObject(m_camera, profile, 114, [&](Profile& p) { p.SetPtzId(id); });
}

// The name belongs to every kind of source, so this setter takes the source as it is, with no
// narrowing to network or quad.
void NLX_CameraPropertySetters::SetVideoSourceName(Source* source, const std::wstring& name) {
    EditObject(m_camera, source, 224, [&](Source& s) { s.SetName(name); });
}

// The status is returned from the lambda, as in the other network setters: a value refused by the
// source is traced and code 225 is not sent.
void NLX_CameraPropertySetters::SetVideoSourceNetworkType(Source* source, int32_t type) {
    EditObject(m_camera, AsNetwork(source), 225, [&](Network& n) { return n.SetSourceType(type); });
}

void NLX_CameraPropertySetters::SetVideoSourceNetworkCodec(Source* source, int32_t codec) {
    EditObject(m_camera, AsNetwork(source), 226, [&](Network& n) { return n.SetCodec(codec); });
}

void NLX_CameraPropertySetters::SetVideoSourceNetworkCodecAutoDetect(Source* source, bool on) {
    EditObject(m_camera, AsNetwork(source), 227,
               [&](Network& n) { return n.SetAutoDetectCodec(on); });
}

// The two overloads share code 228, since they set the same property. This one takes a ready
// address, the other one text.
void NLX_CameraPropertySetters::SetVideoSourceNetworkRtpAddress(Source* source,
                                                                const NLX_Address& address) {
    EditObject(m_camera, AsNetwork(source), 228,
               [&](Network& n) { return n.SetRtpAddressValue(address); });
}

// The text goes to the source unparsed and its status decides: on failure there is a trace and no
// report. This differs from the root's addresses, which are parsed in this code before the field
// is touched.
void NLX_CameraPropertySetters::SetVideoSourceNetworkRtpAddress(Source* source,
                                                                const std::wstring& text) {
    EditObject(m_camera, AsNetwork(source), 228, [&](Network& n) { return n.SetRtpAddress(text); });
}

void NLX_CameraPropertySetters::SetVideoSourceNetworkRtpPayloadType(Source* source, uint32_t type) {
    EditObject(m_camera, AsNetwork(source), 229,
               [&](Network& n) { return n.SetRtpPayloadType(type); });
}

void NLX_CameraPropertySetters::SetVideoSourceNetworkRtpClockRate(Source* source, uint32_t rate) {
    EditObject(m_camera, AsNetwork(source), 230,
               [&](Network& n) { return n.SetRtpClockRate(rate); });
}

void NLX_CameraPropertySetters::SetVideoSourceNetworkRtspUrl(Source* source,
                                                             const std::wstring& url) {
    EditObject(m_camera, AsNetwork(source), 231, [&](Network& n) { return n.SetRtspUrl(url); });
}

void NLX_CameraPropertySetters::SetVideoSourceNetworkUserName(Source* source,
                                                              const std::wstring& name) {
    EditObject(m_camera, AsNetwork(source), 232, [&](Network& n) { return n.SetUserName(name); });
}

void NLX_CameraPropertySetters::SetVideoSourceNetworkStreamOverTcp(Source* source, bool on) {
    EditObject(m_camera, AsNetwork(source), 234,
               [&](Network& n) { return n.SetStreamOverTcp(on); });
}

// The caller gives a resolution id, but the quad stores width and height, so the id is translated
// first.
void NLX_CameraPropertySetters::SetVideoSourceQuadResolution(Source* source, int32_t resolution) {
    EditObject(m_camera, AsQuad(source), 236, [&](Quad& q) {
        NLX_VideoResolution size;
        const NLX_Status status = size.SetFromId(resolution);
        // An unknown id ends the change before the quad is touched. EditObject then traces this
        // status and sends no report, just as if the quad itself had refused the size.
        if (status != NLX_STATUS_OK)
            return status;
        return q.SetResolution(size.GetWidth(), size.GetHeight());
    });
}

// Works like the quad resolution: the index is turned into a width and height pair, and an index
// without a ratio leaves the quad unchanged and unreported.
void NLX_CameraPropertySetters::SetVideoSourceQuadAspectRatio(Source* source, int32_t index) {
    EditObject(m_camera, AsQuad(source), 237, [&](Quad& q) {
        NLX_AspectRatio ratio;
        const NLX_Status status = ratio.SetFromIndex(index);
        if (status != NLX_STATUS_OK)
            return status;
        return q.SetAspectRatio(ratio.width, ratio.height);
    });
}

void NLX_CameraPropertySetters::SetVideoSourceQuadSourceAspectRatioMode(Source* source,
                                                                        int32_t mode) {
    EditObject(m_camera, AsQuad(source), 238,
               [&](Quad& q) { return q.SetSourceAspectRatioMode(mode); });
}

// No limits are checked here. A column count the quad does not accept comes back as a status,
// which EditObject traces in place of a report.
void NLX_CameraPropertySetters::SetVideoSourceQuadColumns(Source* source, uint32_t columns) {
    EditObject(m_camera, AsQuad(source), 239, [&](Quad& q) { return q.SetColumns(columns); });
}

void NLX_CameraPropertySetters::SetVideoSourceQuadRows(Source* source, uint32_t rows) {
    EditObject(m_camera, AsQuad(source), 240, [&](Quad& q) { return q.SetRows(rows); });
}

// The cell number is passed on unchecked; the quad's status decides whether it was valid. The
// report names the quad, not the cell, so a receiver has to refresh all cells it shows.
void NLX_CameraPropertySetters::SetVideoSourceQuadCellSourceId(Source* source, uint32_t cell,
                                                               const std::wstring& id) {
    EditObject(m_camera, AsQuad(source), 241, [&](Quad& q) { return q.SetCellSourceId(cell, id); });
}

// Uses the same conversion from ids to flags as the overlay list of an output, but for one cell of
// the quad.
void NLX_CameraPropertySetters::SetVideoSourceQuadCellOverlayList(
    Source* source, uint32_t cell, const NLX_OverlayObjectIdList& list) {
    EditObject(m_camera, AsQuad(source), 242,
               [&](Quad& q) { return q.SetCellOverlayFlags(cell, NLX_OverlayIdsToFlags(list)); });
}

// ---- the video group's own settings

void NLX_CameraPropertySetters::SetSnapshotUploadEnabled(bool on) {
    // This and the following setters change the video group itself, so the report carries the
    // group and not one of its outputs or sources.
    EditVideo(m_camera, 75, [&](NLX_DevicePropertiesVideo& v) { v.SetSnapshotUploadEnabled(on); });
}

void NLX_CameraPropertySetters::SetSnapshotUploadUrl(const std::wstring& url) {
    EditVideo(m_camera, 76, [&](NLX_DevicePropertiesVideo& v) { v.SetSnapshotUploadUrl(url); });
}

void NLX_CameraPropertySetters::SetVideoAspectRatioConversion(int32_t value) {
    EditVideo(m_camera, 118,
              [&](NLX_DevicePropertiesVideo& v) { v.SetAspectRatioConversion(value); });
}

void NLX_CameraPropertySetters::SetVideoBootLogo(int32_t value) {
    EditVideo(m_camera, 119, [&](NLX_DevicePropertiesVideo& v) { v.SetBootLogo(value); });
}

void NLX_CameraPropertySetters::SetVideoMisbTimestamps(bool on) {
    EditVideo(m_camera, 120, [&](NLX_DevicePropertiesVideo& v) { v.SetMisbTimestamps(on); });
}

void NLX_CameraPropertySetters::SetVideoMulticastAlwaysOn(bool on) {
    EditVideo(m_camera, 121, [&](NLX_DevicePropertiesVideo& v) { v.SetMulticastAlwaysOn(on); });
}

void NLX_CameraPropertySetters::SetVideoShowBootOverlay(bool on) {
    EditVideo(m_camera, 122, [&](NLX_DevicePropertiesVideo& v) { v.SetShowBootOverlay(on); });
}

void NLX_CameraPropertySetters::SetVideoShowVideoLoss(bool on) {
    EditVideo(m_camera, 123, [&](NLX_DevicePropertiesVideo& v) { v.SetShowVideoLoss(on); });
}

// ---- time zones

namespace {

// Makes the time zone group on first use, so that a zone can be set on a tree that has none. If it
// is still missing after the reset, that is traced and null is returned, which EditObject then
// ignores.
NLX_DevicePropertiesTimeZones* TimeZonesOrNew(NLX_DeviceProperties& root) {
    if (root.GetTimeZones() == nullptr)
        root.ResetTimeZones();
    if (root.GetTimeZones() == nullptr)
        NLX_TRACE(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    return root.GetTimeZones();
}

}  // namespace

// The root is tested first because the helper needs a reference to it. The group is looked up or
// made before EditObject starts, as its result is an argument of that call.
void NLX_CameraPropertySetters::SetTimeZone(const NLX_TimeZone& zone) {
    if (!m_camera.GetDeviceProperties())
        return;
    EditObject(m_camera, TimeZonesOrNew(*m_camera.GetDeviceProperties()), 85,
               [&](NLX_DevicePropertiesTimeZones& t) { t.SetSelectedZone(zone); });
}

// Setting only the daylight saving switch may also bring the time zone group into being, in the
// same way as setting the zone.
void NLX_CameraPropertySetters::SetAutoDst(bool on) {
    if (!m_camera.GetDeviceProperties())
        return;
    EditObject(m_camera, TimeZonesOrNew(*m_camera.GetDeviceProperties()), 86,
               [&](NLX_DevicePropertiesTimeZones& t) { t.SetAutoDst(on); });
}

// ---- the bracket around edits of the tree

void NLX_CameraPropertySetters::NotifyPropertiesChanging() {
    // Opens the bracket. The root is passed on as it is, so the report carries null when the
    // camera has no tree.
    m_camera.NotifyPropertyChanged(m_camera.GetDeviceProperties(), kCodeChanging);
}

// Must follow NotifyPropertiesChanging once the edits are done. The flag only selects the code, 2
// for complete and 1 for incomplete; nothing is checked or changed in the tree.
void NLX_CameraPropertySetters::NotifyPropertiesChanged(bool complete) {
    m_camera.NotifyPropertyChanged(m_camera.GetDeviceProperties(),
                                   complete ? kCodeChangedComplete : kCodeChangedIncomplete);
}

// ---- creating and deleting list items

NLX_Status NLX_CameraPropertySetters::CreateVideoOutput(int32_t type, uint32_t index,
                                                        Output*& output) {
    // Cleared first so that a caller who gets an early failure does not hold a pointer left over
    // from before the call.
    output = nullptr;
    NLX_DevicePropertiesVideo* video = m_camera.GetVideoProperties();
    if (video == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // Refused before the group is asked: it would give up the old output.
    if (index > video->GetOutputCount() ||
        (type != NLX_VIDEO_OUTPUT_STREAM && type != NLX_VIDEO_OUTPUT_DISPLAY))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // Taken before the group is asked, because growth of the list is how a new output is
    // recognised. With two outputs, index 0 or 1 addresses an existing one, index 2 appends and
    // makes the count 3, and index 3 was refused above.
    const size_t before = video->GetOutputCount();
    // Receives the old output if the group swaps it for a new one. It is declared at this level so
    // that the old output lives until the method returns, after the report, while receivers may
    // still hold its pointer.
    std::unique_ptr<Output> replaced;
    const NLX_Status status = video->SetOutput(type, index, output, replaced);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const bool grew = video->GetOutputCount() > before;
    // Only an output made by this call needs the camera model. If the group kept the existing one,
    // the count is unchanged and replaced is empty, so neither the model nor a report is due.
    if (grew || replaced)
        output->SetCameraType(static_cast<uint32_t>(m_camera.GetCameraModel()));
    // The model is set before this report, so a receiver never sees a new output without it.
    if (grew || replaced)
        m_camera.NotifyPropertyChanged(video, kCodeOutputs);
    return NLX_STATUS_OK;
}

// Returns the existing profile for an index below the count and adds one for an index equal to it.
// With three profiles, index 3 makes the fourth and index 4 is refused, so the list never gets
// gaps.
NLX_Status NLX_CameraPropertySetters::GetOrAddVideoProfile(Profile*& profile, uint32_t index) {
    profile = nullptr;
    NLX_DevicePropertiesVideo* video = m_camera.GetVideoProperties();
    if (video == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (index > video->GetProfileCount())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const size_t before = video->GetProfileCount();
    const NLX_Status status = video->GetOrAddProfile(index, profile);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // A profile that already existed is returned as it is, with no report, so this method can also
    // be used just for looking one up.
    if (video->GetProfileCount() > before) {
        profile->SetCameraType(static_cast<uint32_t>(m_camera.GetCameraModel()));
        m_camera.NotifyPropertyChanged(video, kCodeProfiles);
    }
    return NLX_STATUS_OK;
}

// Always appends, so there is no index to check and success always means a new source. Passing
// notify as false leaves the report to the caller, which suits adding several sources before a
// single refresh.
NLX_Status NLX_CameraPropertySetters::AddVideoSource(int32_t type, Source*& source, bool notify) {
    source = nullptr;
    NLX_DevicePropertiesVideo* video = m_camera.GetVideoProperties();
    if (video == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const NLX_Status status = video->AddSource(type, source);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    source->SetCameraType(static_cast<uint32_t>(m_camera.GetCameraModel()));
    if (notify)
        m_camera.NotifyPropertyChanged(video, kCodeSources);
    return NLX_STATUS_OK;
}

// Puts a source of the given type at an index, or appends when the index equals the count. It
// follows CreateVideoOutput in reporting only a source that was added or swapped.
NLX_Status NLX_CameraPropertySetters::SetVideoSource(int32_t type, uint32_t index,
                                                     Source*& source) {
    source = nullptr;
    NLX_DevicePropertiesVideo* video = m_camera.GetVideoProperties();
    if (video == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // The type is tested as a range, so it relies on the network code being the lowest and the
    // quad code the highest. A new source type outside these bounds would be refused here until
    // the test is widened.
    if (index > video->GetSourceCount() || type < NLX_VIDEO_SOURCE_NETWORK ||
        type > NLX_VIDEO_SOURCE_QUAD)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const size_t before = video->GetSourceCount();
    // Keeps a displaced source alive until the method returns, so that the report below goes out
    // before it is deleted.
    std::unique_ptr<Source> replaced;
    const NLX_Status status = video->SetSource(type, index, source, replaced);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (video->GetSourceCount() > before || replaced) {
        source->SetCameraType(static_cast<uint32_t>(m_camera.GetCameraModel()));
        m_camera.NotifyPropertyChanged(video, kCodeSources);
    }
    return NLX_STATUS_OK;
}

// Gives the certificate at the index, or creates one when the index equals the store's count.
// Needs the security group; without it the call fails rather than making one.
NLX_Status NLX_CameraPropertySetters::GetOrCreateCertificate(NLX_X509Certificate*& certificate,
                                                             uint32_t index) {
    certificate = nullptr;
    if (!m_camera.GetDevicePropertiesSecurity())
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_DevicePropertiesCertificateStore* store =
        m_camera.GetDevicePropertiesSecurity()->EditCertificateStore(false);
    if (store == nullptr)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    const size_t before = store->GetCount();
    // The bound is the count itself: with an empty store only index 0 is accepted, and it creates
    // the first certificate.
    if (index > before)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const NLX_Status status = store->GetOrCreateCertificate(index, certificate);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Only growth is reported. Fetching a certificate that was already there stays silent.
    if (store->GetCount() > before)
        m_camera.NotifyPropertyChanged(m_camera.GetDevicePropertiesSecurity(), kCodeCertificates);
    return NLX_STATUS_OK;
}

// Empties the store in three steps: the certificates are moved out under the store's lock, the
// change is reported, and they are deleted when the method returns. The report is sent even if the
// store was already empty.
NLX_Status NLX_CameraPropertySetters::DeleteAllCertificates() {
    if (!m_camera.GetDevicePropertiesSecurity())
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_DevicePropertiesCertificateStore* store =
        m_camera.GetDevicePropertiesSecurity()->EditCertificateStore(false);
    if (store == nullptr)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    // Declared outside the locked block on purpose. Moved inside, the certificates would be
    // deleted before the report and with the lock still held.
    NLX_DevicePropertiesCertificateStore::Certificates taken;
    {
        NLX_LockObject hold(store->GetLock());
        store->TakeAllCertificates(taken);
    }
    // Reported while the panels' pointers are still valid.
    m_camera.NotifyPropertyChanged(m_camera.GetDevicePropertiesSecurity(), kCodeCertificates);
    return NLX_STATUS_OK;
}

namespace {

// Takes the items out under the group's lock, reports, then deletes them.
template <class List>
NLX_Status DeleteAllOf(NLX_Camera& camera, int32_t code, bool notify,
                       void (NLX_DevicePropertiesVideo::*take)(List&)) {
    // A camera without a video group has nothing to delete, so this counts as success, whereas the
    // creating methods fail in the same case.
    NLX_DevicePropertiesVideo* video = camera.GetVideoProperties();
    if (video == nullptr)
        return NLX_STATUS_OK;
    // Owns the items from the moment they leave the group until the function returns. The list
    // type is deduced from the take method, so each caller gets the matching container.
    List taken;
    {
        NLX_LockObject hold(video->GetLock());
        (video->*take)(taken);
    }
    // With notify false the items are deleted without a report, so the caller has to see to it
    // that pointers to them held elsewhere are dropped.
    if (notify)
        camera.NotifyPropertyChanged(video, code);
    return NLX_STATUS_OK;
}

}  // namespace

NLX_Status NLX_CameraPropertySetters::DeleteAllVideoOutputs() {
    return DeleteAllOf(m_camera, kCodeOutputs, true, &NLX_DevicePropertiesVideo::TakeOutputs);
}

// Removes the streams and leaves the displays in place. It shares its code with the other two
// output deletions, so a receiver cannot tell from the code which kind is gone.
NLX_Status NLX_CameraPropertySetters::DeleteAllVideoEncoders() {
    return DeleteAllOf(m_camera, kCodeOutputs, true, &NLX_DevicePropertiesVideo::TakeStreams);
}

NLX_Status NLX_CameraPropertySetters::DeleteAllVideoDisplays() {
    return DeleteAllOf(m_camera, kCodeOutputs, true, &NLX_DevicePropertiesVideo::TakeDisplays);
}

NLX_Status NLX_CameraPropertySetters::DeleteAllVideoProfiles() {
    return DeleteAllOf(m_camera, kCodeProfiles, true, &NLX_DevicePropertiesVideo::TakeProfiles);
}

// The only one of these deletions that lets the caller hold back the report, matching the same
// flag in AddVideoSource.
NLX_Status NLX_CameraPropertySetters::DeleteAllVideoSources(bool notify) {
    return DeleteAllOf(m_camera, kCodeSources, notify, &NLX_DevicePropertiesVideo::TakeSources);
}

// ---- the periodic PTZ initialisation

namespace {

// A task made now brings its group's three new items with it.
void ReportNewPtzInitTask(NLX_Camera& camera, NLX_DevicePropertiesBehavior& behavior,
                          bool allThree) {
    // The task comes first in every case. With allThree the codes run 124, 125, 126; without it
    // only 124 is sent.
    camera.NotifyPropertyChanged(&behavior, kCodeTaskAdded);
    if (!allThree)
        return;
    camera.NotifyPropertyChanged(&behavior, kCodeActionListAdded);
    camera.NotifyPropertyChanged(&behavior, kCodeTriggerSetAdded);
}

}  // namespace

// Takes the behavior group's lock itself, instead of the root's through EditObject, because it has
// to compare the group before and after the change as one step.
void NLX_CameraPropertySetters::SetPeriodicPtzInitEnabled(bool enabled) {
    NLX_DevicePropertiesBehavior* behavior =
        m_camera.GetDeviceProperties() ? m_camera.GetDeviceProperties()->GetBehavior() : nullptr;
    if (behavior == nullptr)
        return;
    bool existed = false;
    NLX_DevicePropertiesCameraTask* task = nullptr;
    {
        NLX_LockObject hold(behavior->GetLock());
        // Must be read before the setter runs, since the setter may create the task and the
        // difference would then be lost.
        existed = behavior->FindPeriodicPtzInitTask() != nullptr;
        const NLX_Status status = behavior->SetPeriodicPtzInitEnabled(enabled);
        if (status != NLX_STATUS_OK) {
            NLX_TRACE(status);
            return;
        }
        // Looked up again after the change, because a task made by the setter did not exist at the
        // first look. The pointer is kept for the report, which is sent outside the lock.
        task = behavior->FindPeriodicPtzInitTask();
    }
    if (!existed)
        ReportNewPtzInitTask(m_camera, *behavior, true);
    m_camera.NotifyPropertyChanged(task, kCodePtzInitEnabled);
}

// Sets the start time and reports it on the trigger objects rather than on the task. If the task
// is new, the added items are reported first, so receivers learn of them before their start time.
void NLX_CameraPropertySetters::SetPeriodicPtzInitStartTime(const NLX_Timestamp& time) {
    NLX_DevicePropertiesBehavior* behavior =
        m_camera.GetDeviceProperties() ? m_camera.GetDeviceProperties()->GetBehavior() : nullptr;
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
        // The set and its entry are fetched under the lock and after the change, so they include
        // items the setter has just made.
        set = behavior->GetPeriodicPtzInitTriggerSet();
        entry = behavior->GetPeriodicPtzInitTrigger();
    }
    // The start time belongs to a schedule trigger, so every link has to be there and the trigger
    // has to be of that type. The null tests must stay in this order, as each guards the next
    // access.
    const bool scheduled = set != nullptr && entry != nullptr && entry->GetTrigger() != nullptr &&
                           entry->GetTrigger()->GetType() == NLX_TRIGGER_SCHEDULE;
    // For a new task without a schedule trigger only code 124 is sent, since the action list and
    // trigger set cannot be presumed to have come with it.
    if (!existed)
        ReportNewPtzInitTask(m_camera, *behavior, scheduled);
    // Without a schedule trigger there is no object to name in a start time report, so the method
    // ends after any report of the new task.
    if (!scheduled)
        return;
    // The set and the entry are separate objects in the tree, and a panel may show either one, so
    // both are reported with the same code.
    m_camera.NotifyPropertyChanged(set, kCodePtzInitStartTime);
    m_camera.NotifyPropertyChanged(entry, kCodePtzInitStartTime);
}
