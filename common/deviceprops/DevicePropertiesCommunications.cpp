// The communications and wired 802.1X elements of the device properties.
// The port pairs and transports are driven by one table each, so that the
// defaults, the reader and the writer cannot disagree.

#include "deviceprops/DeviceProperties.h"

namespace {

struct PortRow {
    NLX_eDeviceService service;
    int32_t portId;
    int32_t enabledId;  // -1: no enable element (the flag is set by reading the port)
    int32_t defaultPort;
    bool defaultEnabled;
};

// Element order; the SNMP pair comes after "expectresponsepassthrough".
constexpr PortRow kPorts[] = {
    {NLX_SERVICE_KVX, 13, 27, 53935, true},          {NLX_SERVICE_NTCIP, 14, 28, 55000, true},
    {NLX_SERVICE_PELCOD, 15, 29, 55001, true},       {NLX_SERVICE_COHU, 16, 30, 55002, true},
    {NLX_SERVICE_BOSCH, 17, 31, 55006, false},       {NLX_SERVICE_DIAMOND, 18, 32, 55007, false},
    {NLX_SERVICE_FAST, 19, 33, 55008, false},        {NLX_SERVICE_WEB, 20, 34, 55003, true},
    {NLX_SERVICE_ONVIF, 21, 35, 55003, true},        {NLX_SERVICE_WSDISCOVERY, 22, 36, 3702, true},
    {NLX_SERVICE_RTSP, 23, 37, 8554, true},          {NLX_SERVICE_ANALYTICS, 24, -1, 4434, true},
    {NLX_SERVICE_PASSTHROUGH, 25, 38, 55004, false}, {NLX_SERVICE_SNMP, 26, 40, 161, false},
};

struct TransportRow {
    NLX_eDeviceTransport slot;
    int32_t id;  // "transportrtsp" shares the pass-through's id and reads into it
    int32_t defaultTransport;
};

constexpr TransportRow kTransports[] = {
    {NLX_TRANSPORT_KVX, 49, NLX_SERVICE_TRANSPORT_UDP},
    {NLX_TRANSPORT_NTCIP, 50, NLX_SERVICE_TRANSPORT_UDP},
    {NLX_TRANSPORT_PELCOD, 51, NLX_SERVICE_TRANSPORT_UDP},
    {NLX_TRANSPORT_COHU, 52, NLX_SERVICE_TRANSPORT_UDP},
    {NLX_TRANSPORT_BOSCH, 53, NLX_SERVICE_TRANSPORT_UDP},
    {NLX_TRANSPORT_DIAMOND, 54, NLX_SERVICE_TRANSPORT_UDP},
    {NLX_TRANSPORT_FAST, 55, NLX_SERVICE_TRANSPORT_UDP},
    {NLX_TRANSPORT_WEB, 56, NLX_SERVICE_TRANSPORT_TCP},
    {NLX_TRANSPORT_ONVIF, 57, NLX_SERVICE_TRANSPORT_TCP},
    {NLX_TRANSPORT_PASSTHROUGH, 58, NLX_SERVICE_TRANSPORT_UDP},
    {NLX_TRANSPORT_SNMP, 59, NLX_SERVICE_TRANSPORT_UDP},
};

// Element ids of NLX_TokenCommunications.
enum : int32_t {
    kIpConfigMode = 1,
    kAddress = 2,
    kPort = 3,
    kNetmask = 4,
    kGateway = 5,
    kMultiDropId = 6,
    kSerialProtocol = 7,
    kSerialBaudRate = 8,
    kSerialMode = 9,
    kSerialRxTerm = 10,
    kSerialTxTerm = 11,
    kSerialExpectResponse = 12,
    kExpectResponsePassThrough = 39,
    kSnmpRoCommunity = 41,
    kSnmpRwCommunity = 42,
    kSnmpV1 = 43,
    kSnmpV2c = 44,
    kSnmpV3 = 45,
    kSnmpCaCertId = 46,
    kSnmpServerCertId = 47,
    kSnmpClientCertIds = 48,
    kHttpsCertId = 60,
    kEthernetMtu = 61,
    kTelnet = 62,
};

// Element ids of NLX_TokenWired802Dot1X.
enum : int32_t {
    kDot1xEnabled = 1,
    kEapMethod = 2,
    kIdentity = 3,
    kCaCertId = 4,
    kClientCertId = 5
};

constexpr NLX_TokenEntry kIpConfigModeNames[] = {{L"manual", NLX_IPCONFIG_MANUAL, nullptr},
                                                 {L"dhcp", NLX_IPCONFIG_DHCP, nullptr},
                                                 {nullptr, -1, nullptr}};
constexpr NLX_TokenEntry kSerialModeNames[] = {
    {L"RS-422", NLX_SERIALMODE_RS422, nullptr},
    {L"RS-485", NLX_SERIALMODE_RS485, nullptr},
    {L"RS-485-2-wire", NLX_SERIALMODE_RS485_2WIRE, nullptr},
    {nullptr, -1, nullptr}};
constexpr NLX_TokenEntry kTransportNames[] = {
    {L"UDP", NLX_SERVICE_TRANSPORT_UDP, nullptr},
    {L"TCP", NLX_SERVICE_TRANSPORT_TCP, nullptr},
    {L"TCP_TLS", NLX_SERVICE_TRANSPORT_TCP_TLS, nullptr},
    {L"UDP_DTLS", NLX_SERVICE_TRANSPORT_UDP_DTLS, nullptr},
    {nullptr, -1, nullptr}};
constexpr NLX_TokenEntry kSerialProtocolNames[] = {
    {L"KVX_HDLC", 1, nullptr},     {L"KVX_Internal", 2, nullptr}, {L"PelcoD", 3, nullptr},
    {L"PelcoP", 11, nullptr},      {L"NTCIP_HDLC", 5, nullptr},   {L"Cohu", 6, nullptr},
    {L"PassThrough", 13, nullptr}, {L"Javelin", 14, nullptr},     {L"Bosch", 15, nullptr},
    {L"Diamond", 16, nullptr},     {L"FAST", 17, nullptr},        {L"KVX_CAN", 18, nullptr},
    {nullptr, -1, nullptr}};
constexpr NLX_TokenEntry kEapMethodNames[] = {{L"eaptls", NLX_EAP_TLS, nullptr},
                                              {nullptr, -1, nullptr}};

const PortRow* PortByElement(int32_t id, bool& isEnable) {
    for (const PortRow& row : kPorts) {
        if (row.portId == id || row.enabledId == id) {
            isEnable = row.enabledId == id;
            return &row;
        }
    }
    return nullptr;
}

const TransportRow* TransportByElement(int32_t id) {
    for (const TransportRow& row : kTransports) {
        if (row.id == id)
            return &row;
    }
    return nullptr;
}

// A transport equal to its default is left out; so is an unset one (-1),
// which would only write a name that no reader knows.
bool TransportWritten(const TransportRow& row, int32_t value) {
    return value != row.defaultTransport && value != -1;
}

NLX_Status Put(NLX_Token& token) {
    NLX_Status status = token.WriteElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

}  // namespace

const NLX_TokenEntry* NLX_IpConfigModeNames() {
    return kIpConfigModeNames;
}
const NLX_TokenEntry* NLX_SerialModeNames() {
    return kSerialModeNames;
}
const NLX_TokenEntry* NLX_ServiceTransportNames() {
    return kTransportNames;
}
const NLX_TokenEntry* NLX_SerialProtocolNames() {
    return kSerialProtocolNames;
}
const NLX_TokenEntry* NLX_EapMethodNames() {
    return kEapMethodNames;
}

void NLX_DeviceProperties::SetDefaultSettings() {
    m_comms.ipConfigMode = NLX_IPCONFIG_MANUAL;
    m_comms.multiDropId = 1;
    m_comms.serialBaudRate = 0;
    m_comms.serialProtocol = static_cast<NLX_eMessageProtocol>(-1);
    m_comms.serialMode = NLX_SERIALMODE_RS422;
    m_comms.serialRxTerm = m_comms.serialTxTerm = m_comms.serialExpectResponse = true;
    for (const PortRow& row : kPorts)
        m_comms.ports[row.service] = {row.defaultPort, row.defaultEnabled};
    m_comms.expectResponsePassThrough = true;
    for (const TransportRow& row : kTransports) m_comms.transports[row.slot] = row.defaultTransport;
    m_comms.ethernetMtu = 1500;
    m_comms.telnetEnabled = false;
    m_own.dnsFromDhcp = true;
    m_own.ntpEnabled = false;
    m_own.ntpFromDhcp = true;
    m_own.chartNtcip = m_own.sennetPelco = false;
    m_own.configSetup = NLX_CONFIGSETUP_USE_EXISTING;
    m_dot1x.dot1xEnabled = false;
    m_dot1x.dot1xEapMethod = NLX_EAP_TLS;
    m_dot1x.dot1xIdentity.clear();
    m_dot1x.dot1xCaCertId.clear();
    m_dot1x.dot1xClientCertId.clear();
    for (auto& child : m_children) child.reset();
}

void NLX_DeviceProperties::SetPort(NLX_eDeviceService service, int32_t port, bool enabled) {
    m_comms.ports[service] = {port, enabled};
    SetModified(true);
}

NLX_DevicePort& NLX_DeviceProperties::EditPort(NLX_eDeviceService service, bool modified) {
    MergeModified(modified);
    return m_comms.ports[service];
}

void NLX_DeviceProperties::SetTransport(NLX_eDeviceTransport slot, int32_t transport) {
    m_comms.transports[slot] = transport;
    SetModified(true);
}

int32_t& NLX_DeviceProperties::EditTransport(NLX_eDeviceTransport slot, bool modified) {
    MergeModified(modified);
    return m_comms.transports[slot];
}

NLX_Status NLX_DeviceProperties::WriteCommunications(NLX_XmlWriter& writer) {
    NLX_TokenCommunications t;
    t.SetWriter(&writer);
    NLX_Status status = t.SetElement(0).WriteStartElement();
    auto put = [&](NLX_Token& token) {
        if (status == NLX_STATUS_OK)
            status = Put(token);
    };
    if (m_comms.ipConfigMode != -1)
        put(t.SetElementEnum(kIpConfigMode, m_comms.ipConfigMode, kIpConfigModeNames));
    if (m_comms.address.IsSet()) {
        put(t.SetElementString(kAddress, m_comms.address.GetText()));
        put(t.SetElementUInt(kPort, static_cast<uint32_t>(m_comms.address.GetPort()),
                             NLX_TOKEN_UINT_DECIMAL));
    }
    if (m_comms.netmask.IsSet())
        put(t.SetElementString(kNetmask, m_comms.netmask.GetText()));
    if (m_comms.gateway.IsSet())
        put(t.SetElementString(kGateway, m_comms.gateway.GetText()));
    if (m_comms.multiDropId != 0)
        put(t.SetElementUInt(kMultiDropId, m_comms.multiDropId, NLX_TOKEN_UINT_DECIMAL));
    if (m_comms.serialBaudRate != 0) {
        put(t.SetElementUInt(kSerialBaudRate, m_comms.serialBaudRate, NLX_TOKEN_UINT_DECIMAL));
    }
    if (m_comms.serialProtocol != -1)
        put(t.SetElementEnum(kSerialProtocol, m_comms.serialProtocol, kSerialProtocolNames));
    if (m_comms.serialMode != -1)
        put(t.SetElementEnum(kSerialMode, m_comms.serialMode, kSerialModeNames));
    put(t.SetElementBool(kSerialRxTerm, m_comms.serialRxTerm));
    put(t.SetElementBool(kSerialTxTerm, m_comms.serialTxTerm));
    put(t.SetElementBool(kSerialExpectResponse, m_comms.serialExpectResponse));
    for (const PortRow& row : kPorts) {
        if (row.service == NLX_SERVICE_SNMP)
            put(t.SetElementBool(kExpectResponsePassThrough, m_comms.expectResponsePassThrough));
        const NLX_DevicePort& pair = m_comms.ports[row.service];
        put(t.SetElementInt(row.portId, pair.port));
        if (row.enabledId != -1)
            put(t.SetElementBool(row.enabledId, pair.enabled));
    }
    for (const TransportRow& row : kTransports) {
        if (TransportWritten(row, m_comms.transports[row.slot])) {
            put(t.SetElementEnum(row.id, m_comms.transports[row.slot], kTransportNames));
        }
    }
    if (!m_comms.snmpRoCommunity.empty())
        put(t.SetElementString(kSnmpRoCommunity, m_comms.snmpRoCommunity));
    if (!m_comms.snmpRwCommunity.empty())
        put(t.SetElementString(kSnmpRwCommunity, m_comms.snmpRwCommunity));
    put(t.SetElementBool(kSnmpV1, m_comms.snmpV1Enabled));
    put(t.SetElementBool(kSnmpV2c, m_comms.snmpV2cEnabled));
    put(t.SetElementBool(kSnmpV3, m_comms.snmpV3Enabled));
    put(t.SetElementString(kSnmpCaCertId, m_comms.snmpCaCertId));
    put(t.SetElementString(kSnmpServerCertId, m_comms.snmpServerCertId));
    put(t.SetElementList(kSnmpClientCertIds, m_comms.snmpClientCertIds, NLX_TOKEN_LIST_QUOTED));
    if (!m_comms.httpsCertId.empty())
        put(t.SetElementString(kHttpsCertId, m_comms.httpsCertId));
    if (m_comms.ethernetMtu != 1500)
        put(t.SetElementUInt(kEthernetMtu, m_comms.ethernetMtu, NLX_TOKEN_UINT_DECIMAL));
    if (m_comms.telnetEnabled)
        put(t.SetElementBool(kTelnet, true));
    if (status == NLX_STATUS_OK)
        status = t.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceProperties::ReadCommunications(NLX_XmlReader& reader, NLX_Token& start) {
    m_comms.serialProtocol = static_cast<NLX_eMessageProtocol>(-1);
    m_comms.serialMode = -1;
    m_comms.serialBaudRate = 0;
    m_comms.transports[NLX_TRANSPORT_WEB] = NLX_SERVICE_TRANSPORT_TCP;
    m_comms.transports[NLX_TRANSPORT_ONVIF] = NLX_SERVICE_TRANSPORT_TCP;
    m_comms.httpsCertId.clear();
    NLX_TokenCommunications token;
    NLX_Status status =
        NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& t) -> NLX_Status {
            NLX_Status s = NLX_STATUS_OK;
            bool isEnable = false;
            int32_t port = 0;
            uint32_t port16 = 0;
            if (const PortRow* row = PortByElement(t.Id(), isEnable)) {
                NLX_DevicePort& pair = m_comms.ports[row->service];
                if (isEnable) {
                    pair.enabled = t.IsTextTrue();
                } else if ((s = t.GetTextInt(port)) == NLX_STATUS_OK) {
                    pair.port = port;
                    if (row->enabledId == -1)
                        pair.enabled = true;
                }
            } else if (const TransportRow* transport = TransportByElement(t.Id())) {
                m_comms.transports[transport->slot] = t.GetTextEnum(kTransportNames);
            } else {
                switch (t.Id()) {
                    case kIpConfigMode:
                        m_comms.ipConfigMode = t.GetTextEnum(kIpConfigModeNames);
                        break;
                    case kAddress:
                        s = m_comms.address.Parse(t.Text().c_str());
                        break;
                    case kPort:
                        s = t.GetTextUInt(port16);
                        if (s == NLX_STATUS_OK)
                            s = m_comms.address.SetPort(static_cast<int32_t>(port16));
                        break;
                    case kNetmask:
                        s = m_comms.netmask.Parse(t.Text().c_str());
                        break;
                    case kGateway:
                        s = m_comms.gateway.Parse(t.Text().c_str());
                        break;
                    case kMultiDropId:
                        s = t.GetTextUInt(m_comms.multiDropId);
                        break;
                    case kSerialBaudRate:
                        s = t.GetTextUInt(m_comms.serialBaudRate);
                        break;
                    case kSerialProtocol:
                        m_comms.serialProtocol =
                            static_cast<NLX_eMessageProtocol>(t.GetTextEnum(kSerialProtocolNames));
                        break;
                    case kSerialMode:
                        m_comms.serialMode = t.GetTextEnum(kSerialModeNames);
                        break;
                    case kSerialRxTerm:
                        m_comms.serialRxTerm = t.IsTextTrue();
                        break;
                    case kSerialTxTerm:
                        m_comms.serialTxTerm = t.IsTextTrue();
                        break;
                    case kSerialExpectResponse:
                        m_comms.serialExpectResponse = t.IsTextTrue();
                        break;
                    case kExpectResponsePassThrough:
                        m_comms.expectResponsePassThrough = t.IsTextTrue();
                        break;
                    case kSnmpRoCommunity:
                        m_comms.snmpRoCommunity = t.Text();
                        break;
                    case kSnmpRwCommunity:
                        m_comms.snmpRwCommunity = t.Text();
                        break;
                    case kSnmpV1:
                        m_comms.snmpV1Enabled = t.IsTextTrue();
                        break;
                    case kSnmpV2c:
                        m_comms.snmpV2cEnabled = t.IsTextTrue();
                        break;
                    case kSnmpV3:
                        m_comms.snmpV3Enabled = t.IsTextTrue();
                        break;
                    case kSnmpCaCertId:
                        m_comms.snmpCaCertId = t.Text();
                        break;
                    case kSnmpServerCertId:
                        m_comms.snmpServerCertId = t.Text();
                        break;
                    case kSnmpClientCertIds:
                        m_comms.snmpClientCertIds.clear();
                        t.GetTextList(m_comms.snmpClientCertIds, NLX_TOKEN_LIST_QUOTED);
                        break;
                    case kHttpsCertId:
                        m_comms.httpsCertId = t.Text();
                        break;
                    case kEthernetMtu:
                        s = t.GetTextUInt(m_comms.ethernetMtu);
                        break;
                    case kTelnet:
                        m_comms.telnetEnabled = t.IsTextTrue();
                        break;
                    default:
                        s = NLX_STATUS_FILE_INVALID_FORMAT;
                        break;
                }
            }
            if (s == NLX_STATUS_OK)
                s = t.ReadEndElement(reader);
            return s == NLX_STATUS_OK ? s : NLX_FAIL(s);
        });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceProperties::WriteWired802Dot1X(NLX_XmlWriter& writer) {
    NLX_TokenWired802Dot1X t;
    t.SetWriter(&writer);
    NLX_Status status = t.SetElement(0).WriteStartElement();
    auto put = [&](NLX_Token& token) {
        if (status == NLX_STATUS_OK)
            status = Put(token);
    };
    put(t.SetElementBool(kDot1xEnabled, m_dot1x.dot1xEnabled));
    if (m_dot1x.dot1xEapMethod != -1)
        put(t.SetElementEnum(kEapMethod, m_dot1x.dot1xEapMethod, kEapMethodNames));
    put(t.SetElementString(kIdentity, m_dot1x.dot1xIdentity));
    put(t.SetElementString(kCaCertId, m_dot1x.dot1xCaCertId));
    put(t.SetElementString(kClientCertId, m_dot1x.dot1xClientCertId));
    if (status == NLX_STATUS_OK)
        status = t.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceProperties::ReadWired802Dot1X(NLX_XmlReader& reader, NLX_Token& start) {
    NLX_TokenWired802Dot1X token;
    NLX_Status status =
        NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& t) -> NLX_Status {
            switch (t.Id()) {
                case kDot1xEnabled:
                    m_dot1x.dot1xEnabled = t.IsTextTrue();
                    break;
                case kEapMethod:
                    m_dot1x.dot1xEapMethod = t.GetTextEnum(kEapMethodNames);
                    break;
                case kIdentity:
                    m_dot1x.dot1xIdentity = t.Text();
                    break;
                case kCaCertId:
                    m_dot1x.dot1xCaCertId = t.Text();
                    break;
                case kClientCertId:
                    m_dot1x.dot1xClientCertId = t.Text();
                    break;
                default:
                    return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            }
            NLX_Status s = t.ReadEndElement(reader);
            return s == NLX_STATUS_OK ? s : NLX_FAIL(s);
        });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}
