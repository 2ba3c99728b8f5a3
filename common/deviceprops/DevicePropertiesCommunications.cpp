// The communications and wired 802.1X elements of the device properties.
// The port pairs and transports are driven by one table each, so that the
// defaults, the reader and the writer cannot disagree.

#include "deviceprops/DeviceProperties.h"

namespace {

// One service's port element, its optional enable element and the defaults for both.
// SetDefaultSettings, WriteCommunications and ReadCommunications all work from these rows, so a
// new service with a port needs one row here rather than a change in each of them.
struct PortRow {
    NLX_eDeviceService service;
    int32_t portId;
    // The writer must test for -1 before using this as an element id.
    int32_t enabledId;  // -1: no enable element (the flag is set by reading the port)
    int32_t defaultPort;
    bool defaultEnabled;
};

// Element order; the SNMP pair comes after "expectresponsepassthrough".
constexpr PortRow kPorts[] = {
    {NLX_SERVICE_KVX, NLX_TokenCommunicationsId::portkvx, NLX_TokenCommunicationsId::portenabledkvx,
     53935, true},
    {NLX_SERVICE_NTCIP, NLX_TokenCommunicationsId::portntcip,
     NLX_TokenCommunicationsId::portenabledntcip, 55000, true},
    {NLX_SERVICE_PELCOD, NLX_TokenCommunicationsId::portpelcod,
     NLX_TokenCommunicationsId::portenabledpelcod, 55001, true},
    {NLX_SERVICE_COHU, NLX_TokenCommunicationsId::portcohu,
     NLX_TokenCommunicationsId::portenabledcohu, 55002, true},
    {NLX_SERVICE_BOSCH, NLX_TokenCommunicationsId::portbosch,
     NLX_TokenCommunicationsId::portenabledbosch, 55006, false},
    {NLX_SERVICE_DIAMOND, NLX_TokenCommunicationsId::portdiamond,
     NLX_TokenCommunicationsId::portenableddiamond, 55007, false},
    {NLX_SERVICE_FAST, NLX_TokenCommunicationsId::portfast,
     NLX_TokenCommunicationsId::portenabledfast, 55008, false},
    {NLX_SERVICE_WEB, NLX_TokenCommunicationsId::portweb, NLX_TokenCommunicationsId::portenabledweb,
     55003, true},
    {NLX_SERVICE_ONVIF, NLX_TokenCommunicationsId::portonvif,
     NLX_TokenCommunicationsId::portenabledonvif, 55003, true},
    {NLX_SERVICE_WSDISCOVERY, NLX_TokenCommunicationsId::portwsdiscovery,
     NLX_TokenCommunicationsId::portenabledwsdiscovery, 3702, true},
    {NLX_SERVICE_RTSP, NLX_TokenCommunicationsId::portrtsp,
     NLX_TokenCommunicationsId::portenabledrtsp, 8554, true},
    {NLX_SERVICE_ANALYTICS, NLX_TokenCommunicationsId::portanalytics, -1, 4434, true},
    {NLX_SERVICE_PASSTHROUGH, NLX_TokenCommunicationsId::portpassthrough,
     NLX_TokenCommunicationsId::portenabledpassthrough, 55004, false},
    {NLX_SERVICE_SNMP, NLX_TokenCommunicationsId::portsnmp,
     NLX_TokenCommunicationsId::portenabledsnmp, 161, false},
};

// One transport slot with its element and default. The default does double duty:
// SetDefaultSettings assigns it, and the writer leaves out a slot that still holds it. Changing a
// default therefore also changes what a missing element stands for in files already written.
struct TransportRow {
    NLX_eDeviceTransport slot;
    int32_t id;  // "transportrtsp" shares the pass-through's id and reads into it
    int32_t defaultTransport;
};

// The analytics, RTSP and WS-Discovery services have a port row but no row here, so the two tables
// cannot be walked side by side; each is looked up by its own ids.
constexpr TransportRow kTransports[] = {
    {NLX_TRANSPORT_KVX, NLX_TokenCommunicationsId::transportkvx, NLX_SERVICE_TRANSPORT_UDP},
    {NLX_TRANSPORT_NTCIP, NLX_TokenCommunicationsId::transportntcip, NLX_SERVICE_TRANSPORT_UDP},
    {NLX_TRANSPORT_PELCOD, NLX_TokenCommunicationsId::transportpelcod, NLX_SERVICE_TRANSPORT_UDP},
    {NLX_TRANSPORT_COHU, NLX_TokenCommunicationsId::transportcohu, NLX_SERVICE_TRANSPORT_UDP},
    {NLX_TRANSPORT_BOSCH, NLX_TokenCommunicationsId::transportbosch, NLX_SERVICE_TRANSPORT_UDP},
    {NLX_TRANSPORT_DIAMOND, NLX_TokenCommunicationsId::transportdiamond, NLX_SERVICE_TRANSPORT_UDP},
    {NLX_TRANSPORT_FAST, NLX_TokenCommunicationsId::transportfast, NLX_SERVICE_TRANSPORT_UDP},
    {NLX_TRANSPORT_WEB, NLX_TokenCommunicationsId::transportweb, NLX_SERVICE_TRANSPORT_TCP},
    {NLX_TRANSPORT_ONVIF, NLX_TokenCommunicationsId::transportonvif, NLX_SERVICE_TRANSPORT_TCP},
    {NLX_TRANSPORT_PASSTHROUGH, NLX_TokenCommunicationsId::transportpassthrough,
     NLX_SERVICE_TRANSPORT_UDP},
    {NLX_TRANSPORT_SNMP, NLX_TokenCommunicationsId::transportsnmp, NLX_SERVICE_TRANSPORT_UDP},
};

// Name tables like this one serve both directions: the writer turns the value into the name and
// the reader turns the name into the value. They carry no length, so the entry with the null name
// must stay last.
constexpr NLX_TokenEntry kIpConfigModeNames[] = {{L"manual", NLX_IPCONFIG_MANUAL, nullptr},
                                                 {L"dhcp", NLX_IPCONFIG_DHCP, nullptr},
                                                 {nullptr, -1, nullptr}};
// The names are the text stored in the file, hyphens included, so renaming one breaks the reading
// of existing files.
constexpr NLX_TokenEntry kSerialModeNames[] = {
    {L"RS-422", NLX_SERIALMODE_RS422, nullptr},
    {L"RS-485", NLX_SERIALMODE_RS485, nullptr},
    {L"RS-485-2-wire", NLX_SERIALMODE_RS485_2WIRE, nullptr},
    {nullptr, -1, nullptr}};
// Shared by all transport slots, so the table itself does not limit a slot to certain transports.
constexpr NLX_TokenEntry kTransportNames[] = {
    {L"UDP", NLX_SERVICE_TRANSPORT_UDP, nullptr},
    {L"TCP", NLX_SERVICE_TRANSPORT_TCP, nullptr},
    {L"TCP_TLS", NLX_SERVICE_TRANSPORT_TCP_TLS, nullptr},
    {L"UDP_DTLS", NLX_SERVICE_TRANSPORT_UDP_DTLS, nullptr},
    {nullptr, -1, nullptr}};
// The numbers are cast to and from NLX_eMessageProtocol, so they must agree with that enumeration.
// They are neither in order nor without gaps: "PelcoP" is 11 and stands between 3 and 5. The
// position in the table therefore must not be used as the value.
constexpr NLX_TokenEntry kSerialProtocolNames[] = {
    {L"KVX_HDLC", 1, nullptr},     {L"KVX_Internal", 2, nullptr}, {L"PelcoD", 3, nullptr},
    {L"PelcoP", 11, nullptr},      {L"NTCIP_HDLC", 5, nullptr},   {L"Cohu", 6, nullptr},
    {L"PassThrough", 13, nullptr}, {L"Javelin", 14, nullptr},     {L"Bosch", 15, nullptr},
    {L"Diamond", 16, nullptr},     {L"FAST", 17, nullptr},        {L"KVX_CAN", 18, nullptr},
    {nullptr, -1, nullptr}};
// With a single name, "eaptls" is the one method that can be stored by name.
constexpr NLX_TokenEntry kEapMethodNames[] = {{L"eaptls", NLX_EAP_TLS, nullptr},
                                              {nullptr, -1, nullptr}};

// Finds the row by either of its two elements; isEnable tells the caller which half of the pair
// the element carries. It is set only on a match, so the caller initialises it. For example,
// "portkvx" gives the KVX row with false, and "portenabledkvx" the same row with true.
const PortRow* PortByElement(int32_t id, bool& isEnable) {
    for (const PortRow& row : kPorts) {
        if (row.portId == id || row.enabledId == id) {
            isEnable = row.enabledId == id;
            return &row;
        }
    }
    return nullptr;
}

// Null tells the reader that the element is no transport and has to be handled by its switch.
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
    // For example, TCP in the KVX slot is written because that slot's default is UDP, while TCP in
    // the web slot is left out because it is the default there.
    return value != row.defaultTransport && value != -1;
}

// Writes the element that the token has just been set to; the token can be set to the next element
// afterwards.
NLX_Status Put(NLX_Token& token) {
    NLX_Status status = token.WriteElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

}  // namespace

// This and the four functions below hand out the file's private name tables. The tables have
// static storage, so the pointer stays valid and must not be freed. A caller walking one stops at
// the entry with the null name.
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

// Puts the settings named here back to their defaults. It does not set the modified flag, and
// fields that it does not name, such as the address, netmask and gateway, keep their values.
void NLX_DeviceProperties::SetDefaultSettings() {
    m_comms.ipConfigMode = NLX_IPCONFIG_MANUAL;
    m_comms.multiDropId = 1;
    m_comms.serialBaudRate = 0;
    // -1 means that no protocol is chosen; WriteCommunications then leaves the element out.
    m_comms.serialProtocol = static_cast<NLX_eMessageProtocol>(-1);
    m_comms.serialMode = NLX_SERIALMODE_RS422;
    m_comms.serialRxTerm = m_comms.serialTxTerm = m_comms.serialExpectResponse = true;
    // Indexed by the row's service, not by its position, so the table can follow the element
    // order. Web and ONVIF both start at port 55003.
    for (const PortRow& row : kPorts)
        m_comms.ports[row.service] = {row.defaultPort, row.defaultEnabled};
    m_comms.expectResponsePassThrough = true;
    for (const TransportRow& row : kTransports) m_comms.transports[row.slot] = row.defaultTransport;
    // The same 1500 is tested in WriteCommunications to decide whether the element is needed, so
    // the two must change together.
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
    // The child groups are emptied as well, so a caller that fills children must do so after this
    // call.
    for (auto& child : m_children) child.reset();
}

// Replaces the port and the flag together and marks the group modified, even when both are the
// same as before. To change just one of them, use EditPort.
void NLX_DeviceProperties::SetPort(NLX_eDeviceService service, int32_t port, bool enabled) {
    m_comms.ports[service] = {port, enabled};
    SetModified(true);
}

// Returns a reference into the stored settings, through which the caller can change the pair later
// without this class noticing. That is why the modified flag is merged in now, from what the
// caller passes, and not when the value changes.
NLX_DevicePort& NLX_DeviceProperties::EditPort(NLX_eDeviceService service, bool modified) {
    MergeModified(modified);
    return m_comms.ports[service];
}

// Sets the modified flag even when the transport stays the same. The value is stored as given, -1
// for unset included.
void NLX_DeviceProperties::SetTransport(NLX_eDeviceTransport slot, int32_t transport) {
    m_comms.transports[slot] = transport;
    SetModified(true);
}

// Works like EditPort: the caller states up front whether the change is to count as a
// modification, then assigns through the reference.
int32_t& NLX_DeviceProperties::EditTransport(NLX_eDeviceTransport slot, bool modified) {
    MergeModified(modified);
    return m_comms.transports[slot];
}

// Writes the whole element in a fixed order through one token that is set anew for each child.
// Values that are unset, and some that equal their default, are left out; the rest are written
// even when empty or false. The group's modified flag is not touched here.
NLX_Status NLX_DeviceProperties::WriteCommunications(NLX_XmlWriter& writer) {
    NLX_TokenCommunications t;
    t.SetWriter(&writer);
    NLX_Status status = t.SetElement(NLX_TokenCommunicationsId::communications).WriteStartElement();
    // Once a write has failed, later calls do nothing, so the first error survives to the end and
    // the long list below needs no test after each element. The arguments are still evaluated;
    // only the writing is skipped.
    auto put = [&](NLX_Token& token) {
        if (status == NLX_STATUS_OK)
            status = Put(token);
    };
    if (m_comms.ipConfigMode != -1)
        put(t.SetElementEnum(NLX_TokenCommunicationsId::ipconfigmode, m_comms.ipConfigMode,
                             kIpConfigModeNames));
    // The port belongs to the address object, so it is written only along with a set address.
    if (m_comms.address.IsSet()) {
        put(t.SetElementString(NLX_TokenCommunicationsId::address, m_comms.address.GetText()));
        put(t.SetElementUInt(NLX_TokenCommunicationsId::port,
                             static_cast<uint32_t>(m_comms.address.GetPort()),
                             NLX_TOKEN_UINT_DECIMAL));
    }
    if (m_comms.netmask.IsSet())
        put(t.SetElementString(NLX_TokenCommunicationsId::netmask, m_comms.netmask.GetText()));
    if (m_comms.gateway.IsSet())
        put(t.SetElementString(NLX_TokenCommunicationsId::gateway, m_comms.gateway.GetText()));
    if (m_comms.multiDropId != 0)
        put(t.SetElementUInt(NLX_TokenCommunicationsId::multidropid, m_comms.multiDropId,
                             NLX_TOKEN_UINT_DECIMAL));
    // Zero stands for unset. ReadCommunications sets the rate to 0 before it reads, so a rate that
    // was left out comes back as 0.
    if (m_comms.serialBaudRate != 0) {
        put(t.SetElementUInt(NLX_TokenCommunicationsId::serialbaudrate, m_comms.serialBaudRate,
                             NLX_TOKEN_UINT_DECIMAL));
    }
    // An unset protocol or mode is left out in the same way; the reader starts both at -1.
    if (m_comms.serialProtocol != -1)
        put(t.SetElementEnum(NLX_TokenCommunicationsId::serialprotocol, m_comms.serialProtocol,
                             kSerialProtocolNames));
    if (m_comms.serialMode != -1)
        put(t.SetElementEnum(NLX_TokenCommunicationsId::serialmode, m_comms.serialMode,
                             kSerialModeNames));
    put(t.SetElementBool(NLX_TokenCommunicationsId::serialrxterm, m_comms.serialRxTerm));
    put(t.SetElementBool(NLX_TokenCommunicationsId::serialtxterm, m_comms.serialTxTerm));
    put(t.SetElementBool(NLX_TokenCommunicationsId::serialexpectresponse,
                         m_comms.serialExpectResponse));
    // The table's order is the element order in the file, so moving a row moves its elements.
    for (const PortRow& row : kPorts) {
        // This element has no port row of its own, so its place is tied to the SNMP row: it comes
        // after the pass-through pair and before "portsnmp". Without the SNMP row it would not be
        // written at all.
        if (row.service == NLX_SERVICE_SNMP)
            put(t.SetElementBool(NLX_TokenCommunicationsId::expectresponsepassthrough,
                                 m_comms.expectResponsePassThrough));
        const NLX_DevicePort& pair = m_comms.ports[row.service];
        put(t.SetElementInt(row.portId, pair.port));
        // For analytics only the port goes out; its enabled flag has no element and is therefore
        // not stored.
        if (row.enabledId != -1)
            put(t.SetElementBool(row.enabledId, pair.enabled));
    }
    // With every slot at its default, this loop writes nothing.
    for (const TransportRow& row : kTransports) {
        if (TransportWritten(row, m_comms.transports[row.slot])) {
            put(t.SetElementEnum(row.id, m_comms.transports[row.slot], kTransportNames));
        }
    }
    // The two community strings are left out when empty, whereas the certificate ids further down
    // are written even then.
    if (!m_comms.snmpRoCommunity.empty())
        put(t.SetElementString(NLX_TokenCommunicationsId::snmprocommunity,
                               m_comms.snmpRoCommunity));
    if (!m_comms.snmpRwCommunity.empty())
        put(t.SetElementString(NLX_TokenCommunicationsId::snmprwcommunity,
                               m_comms.snmpRwCommunity));
    put(t.SetElementBool(NLX_TokenCommunicationsId::snmpv1en, m_comms.snmpV1Enabled));
    put(t.SetElementBool(NLX_TokenCommunicationsId::snmpv2cen, m_comms.snmpV2cEnabled));
    put(t.SetElementBool(NLX_TokenCommunicationsId::snmpv3en, m_comms.snmpV3Enabled));
    put(t.SetElementString(NLX_TokenCommunicationsId::snmpcacertid, m_comms.snmpCaCertId));
    put(t.SetElementString(NLX_TokenCommunicationsId::snmpservercertid, m_comms.snmpServerCertId));
    // Quoting has to match the reader, which parses this element with the same
    // NLX_TOKEN_LIST_QUOTED.
    put(t.SetElementList(NLX_TokenCommunicationsId::snmpclientcertids, m_comms.snmpClientCertIds,
                         NLX_TOKEN_LIST_QUOTED));
    if (!m_comms.httpsCertId.empty())
        put(t.SetElementString(NLX_TokenCommunicationsId::httpscertid, m_comms.httpsCertId));
    // A missing element stands for 1500, so 1500 is not written, while 1400 would be.
    if (m_comms.ethernetMtu != 1500)
        put(t.SetElementUInt(NLX_TokenCommunicationsId::ethernetmtu, m_comms.ethernetMtu,
                             NLX_TOKEN_UINT_DECIMAL));
    // Written only when on, so a missing element stands for off.
    if (m_comms.telnetEnabled)
        put(t.SetElementBool(NLX_TokenCommunicationsId::telneten, true));
    // The end element is written only if all children succeeded; after a failure the element is
    // left open and the caller gets the status.
    if (status == NLX_STATUS_OK)
        status = t.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// Reads the children in whatever order they come. Apart from the few fields reset first, a setting
// without an element keeps the value it had before the call, so the result depends on the state
// the object was in. After a failure the children already read stay applied; nothing is rolled
// back.
NLX_Status NLX_DeviceProperties::ReadCommunications(NLX_XmlReader& reader, NLX_Token& start) {
    // These start as unset rather than at their defaults: a file without "serialmode" gives -1,
    // not the RS-422 of SetDefaultSettings.
    m_comms.serialProtocol = static_cast<NLX_eMessageProtocol>(-1);
    m_comms.serialMode = -1;
    m_comms.serialBaudRate = 0;
    // The writer leaves TCP out for these two slots, so a missing element has to mean TCP even if
    // the object held TCP_TLS before.
    m_comms.transports[NLX_TRANSPORT_WEB] = NLX_SERVICE_TRANSPORT_TCP;
    m_comms.transports[NLX_TRANSPORT_ONVIF] = NLX_SERVICE_TRANSPORT_TCP;
    // An empty id is not written, so without this an earlier id would outlive the reading of a
    // file that has none.
    m_comms.httpsCertId.clear();
    NLX_TokenCommunications token;
    // Each child is tried against the port table, then the transport table, and only then the
    // switch. A new port or transport therefore needs a table row and no case, while other
    // settings need a case below and a matching line in the writer.
    NLX_Status status =
        NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& t) -> NLX_Status {
            NLX_Status s = NLX_STATUS_OK;
            bool isEnable = false;
            int32_t port = 0;
            uint32_t port16 = 0;
            if (const PortRow* row = PortByElement(t.Id(), isEnable)) {
                NLX_DevicePort& pair = m_comms.ports[row->service];
                // Each of the two elements changes only its own half, so a pair may arrive in
                // either order, or with one half missing.
                if (isEnable) {
                    pair.enabled = t.IsTextTrue();
                } else if ((s = t.GetTextInt(port)) == NLX_STATUS_OK) {
                    // The number was parsed into a local first, so text that is no valid number
                    // leaves the stored port alone and ends the read with the parser's status.
                    pair.port = port;
                    // Analytics has no enable element, so the presence of its port switches it on:
                    // "portanalytics" with 4434 gives port 4434 and enabled true.
                    if (row->enabledId == -1)
                        pair.enabled = true;
                }
            } else if (const TransportRow* transport = TransportByElement(t.Id())) {
                m_comms.transports[transport->slot] = t.GetTextEnum(kTransportNames);
            } else {
                switch (t.Id()) {
                    case NLX_TokenCommunicationsId::ipconfigmode:
                        m_comms.ipConfigMode = t.GetTextEnum(kIpConfigModeNames);
                        break;
                    case NLX_TokenCommunicationsId::address:
                        s = m_comms.address.Parse(t.Text().c_str());
                        break;
                    case NLX_TokenCommunicationsId::port:
                        s = t.GetTextUInt(port16);
                        // Parsed as unsigned, then handed to the address, whose own status decides
                        // whether the read goes on.
                        if (s == NLX_STATUS_OK)
                            s = m_comms.address.SetPort(static_cast<int32_t>(port16));
                        break;
                    case NLX_TokenCommunicationsId::netmask:
                        s = m_comms.netmask.Parse(t.Text().c_str());
                        break;
                    case NLX_TokenCommunicationsId::gateway:
                        s = m_comms.gateway.Parse(t.Text().c_str());
                        break;
                    case NLX_TokenCommunicationsId::multidropid:
                        s = t.GetTextUInt(m_comms.multiDropId);
                        break;
                    case NLX_TokenCommunicationsId::serialbaudrate:
                        s = t.GetTextUInt(m_comms.serialBaudRate);
                        break;
                    case NLX_TokenCommunicationsId::serialprotocol:
                        m_comms.serialProtocol =
                            static_cast<NLX_eMessageProtocol>(t.GetTextEnum(kSerialProtocolNames));
                        break;
                    case NLX_TokenCommunicationsId::serialmode:
                        m_comms.serialMode = t.GetTextEnum(kSerialModeNames);
                        break;
                    case NLX_TokenCommunicationsId::serialrxterm:
                        m_comms.serialRxTerm = t.IsTextTrue();
                        break;
                    case NLX_TokenCommunicationsId::serialtxterm:
                        m_comms.serialTxTerm = t.IsTextTrue();
                        break;
                    case NLX_TokenCommunicationsId::serialexpectresponse:
                        m_comms.serialExpectResponse = t.IsTextTrue();
                        break;
                    case NLX_TokenCommunicationsId::expectresponsepassthrough:
                        m_comms.expectResponsePassThrough = t.IsTextTrue();
                        break;
                    case NLX_TokenCommunicationsId::snmprocommunity:
                        m_comms.snmpRoCommunity = t.Text();
                        break;
                    case NLX_TokenCommunicationsId::snmprwcommunity:
                        m_comms.snmpRwCommunity = t.Text();
                        break;
                    case NLX_TokenCommunicationsId::snmpv1en:
                        m_comms.snmpV1Enabled = t.IsTextTrue();
                        break;
                    case NLX_TokenCommunicationsId::snmpv2cen:
                        m_comms.snmpV2cEnabled = t.IsTextTrue();
                        break;
                    case NLX_TokenCommunicationsId::snmpv3en:
                        m_comms.snmpV3Enabled = t.IsTextTrue();
                        break;
                    case NLX_TokenCommunicationsId::snmpcacertid:
                        m_comms.snmpCaCertId = t.Text();
                        break;
                    case NLX_TokenCommunicationsId::snmpservercertid:
                        m_comms.snmpServerCertId = t.Text();
                        break;
                    case NLX_TokenCommunicationsId::snmpclientcertids:
                        // The ids from the file replace the stored ones; without the clear, ids
                        // held from before could remain beside them.
                        m_comms.snmpClientCertIds.clear();
                        t.GetTextList(m_comms.snmpClientCertIds, NLX_TOKEN_LIST_QUOTED);
                        break;
                    case NLX_TokenCommunicationsId::httpscertid:
                        m_comms.httpsCertId = t.Text();
                        break;
                    case NLX_TokenCommunicationsId::ethernetmtu:
                        s = t.GetTextUInt(m_comms.ethernetMtu);
                        break;
                    case NLX_TokenCommunicationsId::telneten:
                        m_comms.telnetEnabled = t.IsTextTrue();
                        break;
                    default:
                        // Only the status is set here; the shared exit below turns it into the
                        // failure, and the end element is not read.
                        s = NLX_STATUS_FILE_INVALID_FORMAT;
                        break;
                }
            }
            // Every successful branch comes through here, because the child's end element must be
            // consumed before the next child can be read. A branch that returned early would have
            // to do this itself.
            if (s == NLX_STATUS_OK)
                s = t.ReadEndElement(reader);
            return s == NLX_STATUS_OK ? s : NLX_FAIL(s);
        });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// Follows the same pattern as WriteCommunications, but leaves out only an unset EAP method. Empty
// identity and certificate ids are written, so reading the element back also clears values that
// the target held before.
NLX_Status NLX_DeviceProperties::WriteWired802Dot1X(NLX_XmlWriter& writer) {
    NLX_TokenWired802Dot1X t;
    t.SetWriter(&writer);
    NLX_Status status = t.SetElement(NLX_TokenWired802Dot1XId::wired802dot1x).WriteStartElement();
    auto put = [&](NLX_Token& token) {
        if (status == NLX_STATUS_OK)
            status = Put(token);
    };
    put(t.SetElementBool(NLX_TokenWired802Dot1XId::enabled, m_dot1x.dot1xEnabled));
    if (m_dot1x.dot1xEapMethod != -1)
        put(t.SetElementEnum(NLX_TokenWired802Dot1XId::eapmethod, m_dot1x.dot1xEapMethod,
                             kEapMethodNames));
    put(t.SetElementString(NLX_TokenWired802Dot1XId::identity, m_dot1x.dot1xIdentity));
    put(t.SetElementString(NLX_TokenWired802Dot1XId::cacertid, m_dot1x.dot1xCaCertId));
    put(t.SetElementString(NLX_TokenWired802Dot1XId::clientcertid, m_dot1x.dot1xClientCertId));
    if (status == NLX_STATUS_OK)
        status = t.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// Nothing is reset beforehand: a child that is missing leaves its field as it was. As with the
// communications, children read before a failure stay applied.
NLX_Status NLX_DeviceProperties::ReadWired802Dot1X(NLX_XmlReader& reader, NLX_Token& start) {
    NLX_TokenWired802Dot1X token;
    NLX_Status status =
        NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& t) -> NLX_Status {
            switch (t.Id()) {
                case NLX_TokenWired802Dot1XId::enabled:
                    m_dot1x.dot1xEnabled = t.IsTextTrue();
                    break;
                case NLX_TokenWired802Dot1XId::eapmethod:
                    m_dot1x.dot1xEapMethod = t.GetTextEnum(kEapMethodNames);
                    break;
                case NLX_TokenWired802Dot1XId::identity:
                    m_dot1x.dot1xIdentity = t.Text();
                    break;
                case NLX_TokenWired802Dot1XId::cacertid:
                    m_dot1x.dot1xCaCertId = t.Text();
                    break;
                case NLX_TokenWired802Dot1XId::clientcertid:
                    m_dot1x.dot1xClientCertId = t.Text();
                    break;
                default:
                    // Unlike the switch in ReadCommunications this returns at once, since no other
                    // branch here can fail before the end element is read.
                    return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
            }
            NLX_Status s = t.ReadEndElement(reader);
            return s == NLX_STATUS_OK ? s : NLX_FAIL(s);
        });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}
