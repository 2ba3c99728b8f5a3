#pragma once
// The root of one device's configuration, the XML element "properties": the
// device's name, boot arguments, DNS, NTP and NTCIP settings, scopes, its
// network identity, serial line and service ports ("communications"), its
// wired 802.1X settings ("wired802dot1x") and the owned child groups.
//
// A child group is missing when a configuration read lacked it; users of the
// root treat every child pointer as possibly null. A child that is present
// stays the same object through assignments and reads of the root.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/Address.h"
#include "core/UserTexts.h"
#include "core/Version.h"
#include "deviceprops/DevicePropertiesBase.h"

class NLX_DevicePropertiesBehavior;
class NLX_DevicePropertiesVideo;

// A network service's port and whether the device offers it.
struct NLX_DevicePort {
    int32_t port = 0;
    bool enabled = false;
    bool operator==(const NLX_DevicePort&) const = default;
};

// The services with a port pair, in the order of the communications element.
enum NLX_eDeviceService : int32_t {
    NLX_SERVICE_KVX = 0,
    NLX_SERVICE_NTCIP,
    NLX_SERVICE_PELCOD,
    NLX_SERVICE_COHU,
    NLX_SERVICE_BOSCH,
    NLX_SERVICE_DIAMOND,
    NLX_SERVICE_FAST,
    NLX_SERVICE_WEB,
    NLX_SERVICE_ONVIF,
    NLX_SERVICE_WSDISCOVERY,
    NLX_SERVICE_RTSP,
    NLX_SERVICE_ANALYTICS,
    NLX_SERVICE_PASSTHROUGH,
    NLX_SERVICE_SNMP,
    NLX_SERVICE_COUNT
};

// The services with a transport, in the order of the communications element.
enum NLX_eDeviceTransport : int32_t {
    NLX_TRANSPORT_KVX = 0,
    NLX_TRANSPORT_NTCIP,
    NLX_TRANSPORT_PELCOD,
    NLX_TRANSPORT_COHU,
    NLX_TRANSPORT_BOSCH,
    NLX_TRANSPORT_DIAMOND,
    NLX_TRANSPORT_FAST,
    NLX_TRANSPORT_WEB,
    NLX_TRANSPORT_ONVIF,
    NLX_TRANSPORT_PASSTHROUGH,
    NLX_TRANSPORT_SNMP,
    NLX_TRANSPORT_COUNT
};

// Values of the enumerations; -1 is unset (an unknown name read).
inline constexpr int32_t NLX_IPCONFIG_MANUAL = 0;
inline constexpr int32_t NLX_IPCONFIG_DHCP = 1;
inline constexpr int32_t NLX_SERIALMODE_RS422 = 0;
inline constexpr int32_t NLX_SERIALMODE_RS485 = 1;
inline constexpr int32_t NLX_SERIALMODE_RS485_2WIRE = 2;
inline constexpr int32_t NLX_SERVICE_TRANSPORT_UDP = 0;
inline constexpr int32_t NLX_SERVICE_TRANSPORT_TCP = 1;
inline constexpr int32_t NLX_SERVICE_TRANSPORT_TCP_TLS = 5;
inline constexpr int32_t NLX_SERVICE_TRANSPORT_UDP_DTLS = 6;
inline constexpr int32_t NLX_EAP_TLS = 0;
inline constexpr int32_t NLX_CONFIGSETUP_USE_EXISTING = 0;
inline constexpr int32_t NLX_CONFIGSETUP_SET_DEFAULTS = 1;
inline constexpr int32_t NLX_CONFIGSETUP_ENSURE_DEFAULTS = 2;
inline constexpr int32_t NLX_CONFIGSETUP_PROMPT_USER = 3;

// The camera type of the maker's H.264 encoder, whose serial side is Pelco D.
inline constexpr uint32_t NLX_CAMERA_TYPE_H264_ENCODER = 10;

// Name tables of the enumerations (NLX_Token::SetElementEnum / GetTextEnum).
const NLX_TokenEntry* NLX_IpConfigModeNames();
const NLX_TokenEntry* NLX_SerialModeNames();
const NLX_TokenEntry* NLX_ServiceTransportNames();
const NLX_TokenEntry* NLX_SerialProtocolNames();
const NLX_TokenEntry* NLX_EapMethodNames();
const NLX_TokenEntry* NLX_ConfigSetupNames();

#define NLX_DP_GET(Name, member)    \
    const auto& Get##Name() const { \
        return member;              \
    }
#define NLX_DP_SET(Name, member)                    \
    void Set##Name(const decltype(member)& value) { \
        member = value;                             \
        SetModified(true);                          \
    }
#define NLX_DP_EDIT(Name, member)     \
    auto& Edit##Name(bool modified) { \
        MergeModified(modified);      \
        return member;                \
    }
#define NLX_DP_GET_SET(Name, member) NLX_DP_GET(Name, member) NLX_DP_SET(Name, member)
#define NLX_DP_ALL(Name, member) NLX_DP_GET_SET(Name, member) NLX_DP_EDIT(Name, member)
#define NLX_DP_PORT(Name, service)                   \
    NLX_DevicePort GetPort##Name() const {           \
        return m_comms.ports[service];               \
    }                                                \
    void SetPort##Name(int32_t port, bool enabled) { \
        SetPort(service, port, enabled);             \
    }                                                \
    NLX_DevicePort& EditPort##Name(bool modified) {  \
        return EditPort(service, modified);          \
    }
#define NLX_DP_TRANSPORT(Name, slot)              \
    int32_t GetTransport##Name() const {          \
        return m_comms.transports[slot];          \
    }                                             \
    void SetTransport##Name(int32_t transport) {  \
        SetTransport(slot, transport);            \
    }                                             \
    int32_t& EditTransport##Name(bool modified) { \
        return EditTransport(slot, modified);     \
    }

class NLX_DevicePropertiesAccessControl;
class NLX_DevicePropertiesTimeZones;
class NLX_DevicePropertiesMetadata;
class NLX_DevicePropertiesPtz;
class NLX_DevicePropertiesServers;
class NLX_DevicePropertiesAnalytics;

class NLX_DeviceProperties : public NLX_DevicePropertiesBase {
  private:
    // The plain fields in groups, each copied whole by assignment, so a field
    // added to a group is never left out of a copy.
    // The program that wrote the configuration last taken in: its version
    // and the file's time stamp, both unset at first.
    struct ConfigWriter {
        ConfigWriter() { version.Invalidate(); }
        NLX_Version version;
        NLX_Timestamp timestamp;
    };
    // ---- the root's own element
    struct Own {
        std::wstring deviceName;
        std::wstring bootCommand;
        std::wstring bootArgsConsole;
        std::wstring bootArgsNoConsole;
        std::wstring bootArgsDhcpConsole;
        std::wstring bootArgsDhcpNoConsole;
        std::wstring dnsHostName;
        std::wstring dnsDomain;
        std::vector<std::wstring> dnsSearchDomains;
        bool dnsFromDhcp = true;
        std::vector<std::wstring> dnsServers;
        bool ntpEnabled = false;
        bool ntpFromDhcp = true;
        std::vector<std::wstring> ntpServers;
        std::wstring ntcipCommunity;
        bool chartNtcip = false;
        bool sennetPelco = false;
        int32_t configSetup = NLX_CONFIGSETUP_USE_EXISTING;
        std::deque<NLX_DeviceScope> scopes;
        int32_t propertiesRead = 0;
        ConfigWriter configWriter;
    };
    // ---- the communications element
    struct Communications {
        int32_t ipConfigMode = NLX_IPCONFIG_MANUAL;
        NLX_Address address;
        NLX_Address netmask;
        NLX_Address gateway;
        uint32_t multiDropId = 1;
        uint32_t serialBaudRate = 0;
        NLX_eMessageProtocol serialProtocol = static_cast<NLX_eMessageProtocol>(-1);
        int32_t serialMode = NLX_SERIALMODE_RS422;
        bool serialRxTerm = true;
        bool serialTxTerm = true;
        bool serialExpectResponse = true;
        std::array<NLX_DevicePort, NLX_SERVICE_COUNT> ports{};
        bool expectResponsePassThrough = true;
        std::array<int32_t, NLX_TRANSPORT_COUNT> transports{};
        std::wstring httpsCertId;
        uint32_t ethernetMtu = 1500;
        bool telnetEnabled = false;
        std::wstring snmpRoCommunity;
        std::wstring snmpRwCommunity;
        bool snmpV1Enabled = false;
        bool snmpV2cEnabled = false;
        bool snmpV3Enabled = false;
        std::wstring snmpCaCertId;
        std::wstring snmpServerCertId;
        std::vector<std::wstring> snmpClientCertIds;
    };
    // ---- the wired802dot1x element
    struct Wired802Dot1X {
        bool dot1xEnabled = false;
        int32_t dot1xEapMethod = NLX_EAP_TLS;
        std::wstring dot1xIdentity;
        std::wstring dot1xCaCertId;
        std::wstring dot1xClientCertId;
    };
    // The periodic PTZ initialisation of older files, as read.
    struct PtzReinit {
        bool read = false;
        bool enabled = false;
        std::wstring timeOfDay;
    };

    Own m_own;
    Communications m_comms;
    Wired802Dot1X m_dot1x;
    PtzReinit m_ptzReinit;

  public:
    // The child groups in the root's field order.
    enum ChildSlot : int32_t {
        kVideo = 0,
        kAccessControl,
        kTimeZones,
        kBehavior,
        kMetadata,
        kPtz,
        kServers,
        kAnalytics,
        kChildCount
    };

    NLX_DeviceProperties();
    NLX_DeviceProperties(const NLX_DeviceProperties& other);
    // Assigns the child groups in place (a child the other lacks is deleted,
    // one this lacks is cloned), under this root's configuration lock; the
    // caller keeps the other from changing meanwhile.
    NLX_DeviceProperties& operator=(const NLX_DeviceProperties& other);
    ~NLX_DeviceProperties() override;

    NLX_DevicePropertiesBase* Clone() const override;
    // Reads into a copy, then assigns it: child groups the configuration
    // holds stay the same objects, and what was read before a failure stays.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override { return WriteProperties(writer, true); }
    NLX_Status WriteProperties(NLX_XmlWriter& writer, bool withBootArguments);
    bool IsModified(bool recursive) const override;
    void SetCameraType(uint32_t type) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    // Every default of the communications and 802.1X settings and of the DNS
    // and NTP flags; all child groups become null.
    void SetDefaultSettings();
    NLX_Status WriteCommunications(NLX_XmlWriter& writer);
    NLX_Status ReadCommunications(NLX_XmlReader& reader, NLX_Token& start);
    NLX_Status WriteWired802Dot1X(NLX_XmlWriter& writer);
    NLX_Status ReadWired802Dot1X(NLX_XmlReader& reader, NLX_Token& start);

    // ---- child groups (possibly null)
    NLX_DevicePropertiesBase* GetChild(ChildSlot slot) const { return m_children[slot].get(); }
    NLX_DevicePropertiesVideo* GetVideo() const;
    NLX_DevicePropertiesAccessControl* GetAccessControl() const;
    NLX_DevicePropertiesTimeZones* GetTimeZones() const;
    NLX_DevicePropertiesBehavior* GetBehavior() const;
    NLX_DevicePropertiesMetadata* GetMetadata() const;
    NLX_DevicePropertiesPtz* GetPtz() const;
    NLX_DevicePropertiesServers* GetServers() const;
    NLX_DevicePropertiesAnalytics* GetAnalytics() const;
    // A new default child with id and name for index 0 and the root's camera
    // type; 101 when it cannot be made (the child is then null).
    NLX_Status ResetChild(ChildSlot slot);
    NLX_Status ResetAccessControl() { return ResetChild(kAccessControl); }
    NLX_Status ResetTimeZones() { return ResetChild(kTimeZones); }
    NLX_Status ResetBehavior() { return ResetChild(kBehavior); }
    NLX_Status ResetMetadata() { return ResetChild(kMetadata); }
    NLX_Status ResetPtz() { return ResetChild(kPtz); }
    NLX_Status ResetServers() { return ResetChild(kServers); }
    NLX_Status ResetAnalytics() { return ResetChild(kAnalytics); }

    // ---- the root's fields
    NLX_DP_ALL(DeviceName, m_own.deviceName)
    NLX_DP_GET(BootCommand, m_own.bootCommand)
    NLX_DP_EDIT(BootCommand, m_own.bootCommand)
    NLX_DP_GET(BootArgsConsole, m_own.bootArgsConsole)
    NLX_DP_EDIT(BootArgsConsole, m_own.bootArgsConsole)
    NLX_DP_GET(BootArgsNoConsole, m_own.bootArgsNoConsole)
    NLX_DP_EDIT(BootArgsNoConsole, m_own.bootArgsNoConsole)
    NLX_DP_EDIT(BootArgsDhcpConsole, m_own.bootArgsDhcpConsole)
    NLX_DP_EDIT(BootArgsDhcpNoConsole, m_own.bootArgsDhcpNoConsole)
    NLX_DP_GET_SET(DnsHostName, m_own.dnsHostName)
    NLX_DP_GET_SET(DnsDomain, m_own.dnsDomain)
    NLX_DP_GET_SET(DnsSearchDomains, m_own.dnsSearchDomains)
    NLX_DP_GET_SET(DnsFromDhcp, m_own.dnsFromDhcp)
    NLX_DP_GET_SET(DnsServers, m_own.dnsServers)
    NLX_DP_GET_SET(NtpEnabled, m_own.ntpEnabled)
    NLX_DP_GET_SET(NtpFromDhcp, m_own.ntpFromDhcp)
    NLX_DP_GET_SET(NtpServers, m_own.ntpServers)
    NLX_DP_GET_SET(NtcipCommunity, m_own.ntcipCommunity)
    NLX_DP_GET_SET(ConfigSetup, m_own.configSetup)
    NLX_DP_GET(Scopes, m_own.scopes)
    NLX_DP_EDIT(Scopes, m_own.scopes)
    NLX_DP_GET(ChartNtcip, m_own.chartNtcip)
    NLX_DP_GET(SennetPelco, m_own.sennetPelco)
    // These two flags come from the device, not from the user: no modified mark.
    void SetChartNtcip(bool on) { m_own.chartNtcip = on; }
    void SetSennetPelco(bool on) { m_own.sennetPelco = on; }
    // 0 = the device's properties must be read, 1 = read or not readable,
    // 3 = filled from the property-list reply. Never part of the XML.
    int32_t GetPropertiesRead() const { return m_own.propertiesRead; }
    void SetPropertiesRead(int32_t value) { m_own.propertiesRead = value; }
    // Never part of the XML either; under the caller's configuration hold.
    const NLX_Version& GetConfigWriterVersion() const { return m_own.configWriter.version; }
    const NLX_Timestamp& GetConfigWriterTimestamp() const { return m_own.configWriter.timestamp; }
    void SetConfigWriter(const NLX_Version& version, const NLX_Timestamp& timestamp) {
        m_own.configWriter.version = version;
        m_own.configWriter.timestamp = timestamp;
    }

    // ---- communications
    NLX_DP_ALL(IpConfigMode, m_comms.ipConfigMode)
    NLX_DP_ALL(Address, m_comms.address)
    NLX_DP_ALL(Netmask, m_comms.netmask)
    NLX_DP_ALL(Gateway, m_comms.gateway)
    NLX_DP_GET_SET(MultiDropId, m_comms.multiDropId)
    NLX_DP_ALL(SerialBaudRate, m_comms.serialBaudRate)
    NLX_DP_ALL(SerialProtocol, m_comms.serialProtocol)
    NLX_DP_ALL(SerialMode, m_comms.serialMode)
    NLX_DP_ALL(SerialRxTerm, m_comms.serialRxTerm)
    NLX_DP_ALL(SerialTxTerm, m_comms.serialTxTerm)
    NLX_DP_GET_SET(SerialExpectResponse, m_comms.serialExpectResponse)
    NLX_DP_ALL(ExpectResponsePassThrough, m_comms.expectResponsePassThrough)
    NLX_DP_GET_SET(EthernetMtu, m_comms.ethernetMtu)
    NLX_DP_GET_SET(TelnetEnabled, m_comms.telnetEnabled)
    NLX_DP_GET_SET(SnmpRoCommunity, m_comms.snmpRoCommunity)
    NLX_DP_GET_SET(SnmpRwCommunity, m_comms.snmpRwCommunity)
    NLX_DP_GET_SET(SnmpV1Enabled, m_comms.snmpV1Enabled)
    NLX_DP_GET_SET(SnmpV2cEnabled, m_comms.snmpV2cEnabled)
    NLX_DP_GET_SET(SnmpV3Enabled, m_comms.snmpV3Enabled)
    NLX_DP_GET_SET(SnmpCaCertId, m_comms.snmpCaCertId)
    NLX_DP_GET_SET(SnmpServerCertId, m_comms.snmpServerCertId)
    NLX_DP_GET_SET(SnmpClientCertIds, m_comms.snmpClientCertIds)
    std::wstring GetHttpsCertId() const { return m_comms.httpsCertId; }
    // Follows the device's certificate store: no modified mark.
    void SetHttpsCertId(const std::wstring& id) { m_comms.httpsCertId = id; }

    NLX_DevicePort GetPort(NLX_eDeviceService service) const { return m_comms.ports[service]; }
    void SetPort(NLX_eDeviceService service, int32_t port, bool enabled);
    NLX_DevicePort& EditPort(NLX_eDeviceService service, bool modified);
    NLX_DP_PORT(Kvx, NLX_SERVICE_KVX)
    NLX_DP_PORT(Ntcip, NLX_SERVICE_NTCIP)
    NLX_DP_PORT(PelcoD, NLX_SERVICE_PELCOD)
    NLX_DP_PORT(Cohu, NLX_SERVICE_COHU)
    NLX_DP_PORT(Bosch, NLX_SERVICE_BOSCH)
    NLX_DP_PORT(Diamond, NLX_SERVICE_DIAMOND)
    NLX_DP_PORT(Fast, NLX_SERVICE_FAST)
    NLX_DP_PORT(Web, NLX_SERVICE_WEB)
    NLX_DP_PORT(Onvif, NLX_SERVICE_ONVIF)
    NLX_DP_PORT(WsDiscovery, NLX_SERVICE_WSDISCOVERY)
    NLX_DP_PORT(Rtsp, NLX_SERVICE_RTSP)
    NLX_DP_PORT(Analytics, NLX_SERVICE_ANALYTICS)
    NLX_DP_PORT(PassThrough, NLX_SERVICE_PASSTHROUGH)
    NLX_DP_PORT(Snmp, NLX_SERVICE_SNMP)

    int32_t GetTransport(NLX_eDeviceTransport slot) const { return m_comms.transports[slot]; }
    void SetTransport(NLX_eDeviceTransport slot, int32_t transport);
    int32_t& EditTransport(NLX_eDeviceTransport slot, bool modified);
    NLX_DP_TRANSPORT(Kvx, NLX_TRANSPORT_KVX)
    NLX_DP_TRANSPORT(Ntcip, NLX_TRANSPORT_NTCIP)
    NLX_DP_TRANSPORT(PelcoD, NLX_TRANSPORT_PELCOD)
    NLX_DP_TRANSPORT(Cohu, NLX_TRANSPORT_COHU)
    NLX_DP_TRANSPORT(Bosch, NLX_TRANSPORT_BOSCH)
    NLX_DP_TRANSPORT(Diamond, NLX_TRANSPORT_DIAMOND)
    NLX_DP_TRANSPORT(Fast, NLX_TRANSPORT_FAST)
    NLX_DP_TRANSPORT(Web, NLX_TRANSPORT_WEB)
    NLX_DP_TRANSPORT(Onvif, NLX_TRANSPORT_ONVIF)
    NLX_DP_TRANSPORT(PassThrough, NLX_TRANSPORT_PASSTHROUGH)
    NLX_DP_TRANSPORT(Snmp, NLX_TRANSPORT_SNMP)

    // ---- wired 802.1X
    NLX_DP_GET_SET(Dot1xEnabled, m_dot1x.dot1xEnabled)
    NLX_DP_GET_SET(Dot1xEapMethod, m_dot1x.dot1xEapMethod)
    NLX_DP_GET_SET(Dot1xIdentity, m_dot1x.dot1xIdentity)
    NLX_DP_GET_SET(Dot1xCaCertId, m_dot1x.dot1xCaCertId)
    NLX_DP_GET_SET(Dot1xClientCertId, m_dot1x.dot1xClientCertId)

    // The periodic PTZ initialisation of older files ("ptzreiniten",
    // "ptzreinittod") as read; the behaviour group holds it as a task.
    bool HasPtzReinit() const { return m_ptzReinit.read; }
    bool GetPtzReinitEnabled() const { return m_ptzReinit.enabled; }
    const std::wstring& GetPtzReinitTimeOfDay() const { return m_ptzReinit.timeOfDay; }

  private:
    NLX_Status ReadInto(NLX_XmlReader& reader, NLX_Token& start);
    NLX_Status ReadChild(NLX_XmlReader& reader, NLX_Token& token);
    NLX_Status ReadRootValue(NLX_XmlReader& reader, NLX_Token& token);
    NLX_Status WriteRootValues(NLX_Token& token, bool withBootArguments);
    void ClearBeforeRead();
    // Profiles that name the PTZ group itself get its first configuration.
    void RemapProfilePtzIds();

    std::array<std::unique_ptr<NLX_DevicePropertiesBase>, kChildCount> m_children;
};

// Holds the configuration lock of a root for its scope; nothing without a
// root. The tree rule of HACKING.md: every change, and every read that must
// see the tree whole, runs inside one; notifications follow after it.
class NLX_ConfigurationHold {
  public:
    explicit NLX_ConfigurationHold(const NLX_DevicePropertiesBase* root) {
        if (root != nullptr) {
            m_lock = &root->GetLock();
            m_lock->Enter(m_token);
        }
    }
    ~NLX_ConfigurationHold() {
        if (m_lock != nullptr)
            m_lock->Leave(m_token);
    }
    NLX_ConfigurationHold(const NLX_ConfigurationHold&) = delete;
    NLX_ConfigurationHold& operator=(const NLX_ConfigurationHold&) = delete;

  private:
    NLX_Lock* m_lock = nullptr;
    int m_token = 0;
};

#undef NLX_DP_GET
#undef NLX_DP_SET
#undef NLX_DP_EDIT
#undef NLX_DP_GET_SET
#undef NLX_DP_ALL
#undef NLX_DP_PORT
#undef NLX_DP_TRANSPORT
