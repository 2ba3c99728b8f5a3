/*
 * Gives callers a single place per camera to write to the configuration tree. Device-wide setters
 * take just the new value, while setters for an output, stream, profile or source also take a
 * pointer to the object to change, so the caller has to obtain that object first. The calls that
 * create or look up such objects hand them back through a reference to a pointer, ready to be
 * passed to the setters. The void setters give no result, so a caller cannot tell from the call
 * that nothing was changed; the calls that create, look up or delete report through NLX_Status.
 */
#pragma once
// The camera's edits of its configuration tree: each changes one field or
// list through the group's own setter, then reports it to the camera's
// owner with OnPropertyChanged (object, code). A missing group makes a
// setter do nothing. Owned by the camera (NLX_Camera::GetPropertySetters).

#include <cstdint>
#include <string>
#include <vector>

#include "core/Status.h"

// Declared with its values by the message factory.
enum NLX_eMessageProtocol : int32_t;
// Names are enough here because the class takes these types by pointer or reference. A member held
// by value would need the full definition, and a caller that builds or reads one of these objects
// includes its header itself.
class NLX_Address;
class NLX_Camera;
class NLX_DevicePropertiesVideoOutput;
class NLX_DevicePropertiesVideoProfile;
class NLX_DevicePropertiesVideoSource;
class NLX_DevicePropertiesVideoStreaming;
class NLX_FrameRate;
class NLX_OverlayObjectIdList;
class NLX_TimeZone;
struct NLX_Timestamp;
class NLX_X509Certificate;

// Keeps no state of its own between calls; the camera reference is the only member, so whatever a
// setter changes lives outside this object.
class NLX_CameraPropertySetters {
  public:
    // Explicit, so that a camera passed by mistake where setters are expected does not silently
    // become a temporary setters object.
    explicit NLX_CameraPropertySetters(NLX_Camera& camera) : m_camera(camera) {}
    // Code that needs the setters passes them by reference. Assignment could not work in any case,
    // since a reference member cannot be bound to another camera afterwards.
    NLX_CameraPropertySetters(const NLX_CameraPropertySetters&) = delete;
    NLX_CameraPropertySetters& operator=(const NLX_CameraPropertySetters&) = delete;

    void SetDeviceName(const std::wstring& name);
    // Modes, methods and codecs arrive as plain int32_t, so the compiler accepts a value meant for
    // another setter; the caller has to match the value to the field.
    void SetIpConfigMode(int32_t mode);
    // The address parsed again from the text; a text that does not parse
    // leaves the field and raises nothing.
    void SetIpAddress(const std::wstring& text);
    void SetIpNetMask(const std::wstring& text);
    void SetIpGateway(const std::wstring& text);
    // The enum can be passed by value although its values are not known here, because its
    // declaration fixes the underlying type. That type must stay int32_t in both declarations or
    // the program does not compile.
    void SetSerialProtocol(NLX_eMessageProtocol protocol);
    void SetSerialBaud(uint32_t baud);
    void SetSerialMode(int32_t mode);
    void SetSerialRxTermination(bool on);
    void SetSerialTxTermination(bool on);
    void SetSerialExpectResponse(bool on);
    void SetMultiDropId(uint32_t id);
    void SetIpMtu(uint32_t mtu);
    void SetTelnetEnabled(bool on);
    void SetChartNtcip(bool on);
    void SetSennetPelco(bool on);
    void SetNtcipCommunity(const std::wstring& community);
    void SetSnmpReadOnlyCommunity(const std::wstring& community);
    void SetSnmpReadWriteCommunity(const std::wstring& community);
    void SetSnmpV1Enabled(bool on);
    void SetSnmpV2cEnabled(bool on);
    void SetSnmpV3Enabled(bool on);
    void SetSnmpCaCertId(const std::wstring& id);
    void SetSnmpServerCertId(const std::wstring& id);
    // Takes the ids as one list, unlike the CA and server setters above. The class has no call to
    // add or remove a single id, and the same holds for the search domains, DNS servers and NTP
    // servers.
    void SetSnmpClientCertIds(const std::vector<std::wstring>& ids);
    void SetDnsHostName(const std::wstring& name);
    void SetDnsDomain(const std::wstring& domain);
    void SetDnsSearchDomains(const std::vector<std::wstring>& domains);
    void SetDnsFromDhcp(bool on);
    void SetDnsServers(const std::vector<std::wstring>& servers);
    void SetNtpEnabled(bool on);
    void SetNtpFromDhcp(bool on);
    void SetNtpServers(const std::vector<std::wstring>& servers);
    void SetWired8021xEnabled(bool on);
    void SetWired8021xEapMethod(int32_t method);
    void SetWired8021xIdentity(const std::wstring& identity);
    void SetWired8021xCaCertId(const std::wstring& id);
    void SetWired8021xClientCertId(const std::wstring& id);
    void SetHttpsCertId(const std::wstring& id);
    // Resolution, frame rate, overlays and display source belong to the output object; bit rate,
    // codec, container, destination and the other encoding settings belong to its streaming
    // object. The two pointer types keep a caller from mixing them up.
    void SetVideoOutputResolution(NLX_DevicePropertiesVideoOutput* output, int32_t resolution);
    void SetVideoOutputFrameRate(NLX_DevicePropertiesVideoOutput* output,
                                 const NLX_FrameRate& rate);
    void SetVideoOutputBitRate(NLX_DevicePropertiesVideoStreaming* stream, int32_t kbits);
    void SetVideoOutputBitRateMode(NLX_DevicePropertiesVideoStreaming* stream, int32_t mode);
    void SetVideoOutputIdrRate(NLX_DevicePropertiesVideoStreaming* stream, int32_t frames);
    void SetVideoOutputTransmitMode(NLX_DevicePropertiesVideoStreaming* stream, int32_t mode);
    void SetVideoOutputOverlayMode(NLX_DevicePropertiesVideoOutput* output, int32_t mode);
    void SetVideoOutputQuality(NLX_DevicePropertiesVideoStreaming* stream, int32_t quality);
    void SetVideoOutputDestination(NLX_DevicePropertiesVideoStreaming* stream,
                                   const NLX_Address& address);
    void SetVideoOutputContainer(NLX_DevicePropertiesVideoStreaming* stream, int32_t container);
    void SetVideoOutputCodec(NLX_DevicePropertiesVideoStreaming* stream, int32_t codec);
    void SetVideoOutputProfile(NLX_DevicePropertiesVideoStreaming* stream, int32_t profile);
    void SetVideoOutputOverlayList(NLX_DevicePropertiesVideoOutput* output,
                                   const NLX_OverlayObjectIdList& list);
    void SetVideoOutputSliceMode(NLX_DevicePropertiesVideoStreaming* stream, int32_t mode);
    void SetVideoDisplaySourceId(NLX_DevicePropertiesVideoOutput* output, const std::wstring& id);
    void SetVideoProfileSourceId(NLX_DevicePropertiesVideoProfile* profile, const std::wstring& id);
    void SetVideoProfileEncoderId(NLX_DevicePropertiesVideoProfile* profile,
                                  const std::wstring& id);
    void SetVideoProfilePtzId(NLX_DevicePropertiesVideoProfile* profile, const std::wstring& id);
    void SetVideoSourceName(NLX_DevicePropertiesVideoSource* source, const std::wstring& name);
    // The network-source setters leave other sources alone, unreported.
    void SetVideoSourceNetworkType(NLX_DevicePropertiesVideoSource* source, int32_t type);
    void SetVideoSourceNetworkCodec(NLX_DevicePropertiesVideoSource* source, int32_t codec);
    void SetVideoSourceNetworkCodecAutoDetect(NLX_DevicePropertiesVideoSource* source, bool on);
    void SetVideoSourceNetworkRtpAddress(NLX_DevicePropertiesVideoSource* source,
                                         const NLX_Address& address);
    // Same setting as the overload above, for callers that hold the address as text.
    void SetVideoSourceNetworkRtpAddress(NLX_DevicePropertiesVideoSource* source,
                                         const std::wstring& text);
    void SetVideoSourceNetworkRtpPayloadType(NLX_DevicePropertiesVideoSource* source,
                                             uint32_t type);
    void SetVideoSourceNetworkRtpClockRate(NLX_DevicePropertiesVideoSource* source, uint32_t rate);
    void SetVideoSourceNetworkRtspUrl(NLX_DevicePropertiesVideoSource* source,
                                      const std::wstring& url);
    void SetVideoSourceNetworkUserName(NLX_DevicePropertiesVideoSource* source,
                                       const std::wstring& name);
    void SetVideoSourceNetworkStreamOverTcp(NLX_DevicePropertiesVideoSource* source, bool on);
    // The quad-source setters likewise leave other sources alone.
    void SetVideoSourceQuadResolution(NLX_DevicePropertiesVideoSource* source, int32_t resolution);
    void SetVideoSourceQuadAspectRatio(NLX_DevicePropertiesVideoSource* source, int32_t index);
    void SetVideoSourceQuadSourceAspectRatioMode(NLX_DevicePropertiesVideoSource* source,
                                                 int32_t mode);
    // Columns and rows are separate edits, each reported by itself. Going from 2 by 2 to 3 by 3
    // therefore passes through 3 by 2 or 2 by 3, and a listener can see that grid.
    void SetVideoSourceQuadColumns(NLX_DevicePropertiesVideoSource* source, uint32_t columns);
    void SetVideoSourceQuadRows(NLX_DevicePropertiesVideoSource* source, uint32_t rows);
    // The cell is unsigned, so a negative index from the caller turns into a very large one
    // instead of staying recognisable as negative.
    void SetVideoSourceQuadCellSourceId(NLX_DevicePropertiesVideoSource* source, uint32_t cell,
                                        const std::wstring& id);
    void SetVideoSourceQuadCellOverlayList(NLX_DevicePropertiesVideoSource* source, uint32_t cell,
                                           const NLX_OverlayObjectIdList& list);
    void SetSnapshotUploadEnabled(bool on);
    void SetSnapshotUploadUrl(const std::wstring& url);
    void SetVideoAspectRatioConversion(int32_t value);
    void SetVideoBootLogo(int32_t value);
    void SetVideoMisbTimestamps(bool on);
    void SetVideoMulticastAlwaysOn(bool on);
    void SetVideoShowBootOverlay(bool on);
    void SetVideoShowVideoLoss(bool on);
    // Both create the time-zones group when the root has none.
    void SetTimeZone(const NLX_TimeZone& zone);
    void SetAutoDst(bool on);
    // The bracket around an edit of the tree: (root, 0) ... (root, 2 or 1).
    void NotifyPropertiesChanging();
    // Closes what NotifyPropertiesChanging opened, so a caller needs to reach it on its error
    // paths as well.
    void NotifyPropertiesChanged(bool complete);
    // The new output comes back through the last parameter; check the status before using the
    // pointer.
    NLX_Status CreateVideoOutput(int32_t type, uint32_t index,
                                 NLX_DevicePropertiesVideoOutput*& output);
    // Here the result comes before the index, the reverse of CreateVideoOutput and SetVideoSource.
    NLX_Status GetOrAddVideoProfile(NLX_DevicePropertiesVideoProfile*& profile, uint32_t index);
    // The caller chooses with notify whether this addition is reported; only this call and
    // DeleteAllVideoSources offer that choice.
    NLX_Status AddVideoSource(int32_t type, NLX_DevicePropertiesVideoSource*& source, bool notify);
    NLX_Status SetVideoSource(int32_t type, uint32_t index,
                              NLX_DevicePropertiesVideoSource*& source);
    NLX_Status GetOrCreateCertificate(NLX_X509Certificate*& certificate, uint32_t index);
    NLX_Status DeleteAllCertificates();
    // Do not rely on output pointers obtained earlier after this call, as nothing in this
    // interface extends their life. The same goes for the other delete calls and their objects.
    NLX_Status DeleteAllVideoOutputs();
    NLX_Status DeleteAllVideoEncoders();
    NLX_Status DeleteAllVideoDisplays();
    NLX_Status DeleteAllVideoProfiles();
    NLX_Status DeleteAllVideoSources(bool notify);
    void SetPeriodicPtzInitEnabled(bool enabled);
    void SetPeriodicPtzInitStartTime(const NLX_Timestamp& time);

  private:
    // Not owned: the camera must outlive this object.
    NLX_Camera& m_camera;
};
