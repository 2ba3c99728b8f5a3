/*
 * Checks the ONVIF device messages one class at a time, without a SOAP envelope around them. The
 * helpers take the root element's name from the class's type information, so a test gives plain
 * XML content and compares members, or fills members and compares the XML text. A failed write
 * comes back as text too, which lets a single comparison cover both outcomes. Tests that provoke
 * errors announce them on the log capture before the failing step. The last test walks the type
 * tables themselves to find the messages that can carry a secret, then checks that masking keeps
 * those values out of written text and log.
 */
#include "onvif-messages/OnvifDeviceMessages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "onvif-messages/OnvifMessageTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Fixture;
using nlx_test::ReadOnvif;
using nlx_test::WithComments;
using nlx_test::WriteOnvif;

// Starts with a space because it is joined straight onto a tag's name, as in "<SetDNS" + kNs +
// ">".
const std::string kNs = " xmlns=\"http://www.onvif.org/ver10/device/wsdl\"";
const wchar_t* const kDevice = NLX_NAMESPACE_ONVIF_DEVICE;

// Cuts the class name down to the element name. The prefix NLX_OnvifDeviceMsg is 18 characters
// long, so NLX_OnvifDeviceMsgSetDNS gives SetDNS. A class with another prefix would yield a wrong
// name, and one shorter than 18 characters would make substr throw.
template <class T>
std::wstring Root() {
    return std::wstring(T::kInfo.className).substr(18);
}

// Returns the compact XML, or "status N" when the write fails; text already produced by a failed
// write is dropped. A search that expects something to be absent would also pass on a failure, so
// such checks belong next to one that expects content.
template <class T>
std::string Write(T& element) {
    std::string xml;
    NLX_Status status = WriteOnvif(element, Root<T>(), xml, NLX_XML_WRITER_COMPACT, kDevice);
    return status == 0 ? xml : "status " + std::to_string(status);
}

// Wraps the content in the class's own root element with d bound to the device namespace. The
// attributes are pasted right after that declaration and so must begin with a space. The element
// is not reset first: reading twice into one object shows what a read adds, replaces or leaves
// alone.
template <class T>
NLX_Status Read(T& element, const std::string& content, const std::string& attrs = "") {
    const std::string name = nlx_test::Narrow(Root<T>());
    return ReadOnvif(element,
                     "<d:" + name + " xmlns:d=\"http://www.onvif.org/ver10/device/wsdl\"" + attrs +
                         ">" + content + "</d:" + name + ">",
                     Root<T>(), kDevice);
}

// The fixture's root element has to be the one the class names, since no wrapping is done here.
template <class T>
NLX_Status ReadFixture(T& element, const char* file, bool comments) {
    const std::string xml = comments ? WithComments(Fixture(file)) : Fixture(file);
    return ReadOnvif(element, xml, Root<T>(), kDevice);
}

class DeviceMessagesTest : public nlx_test::LogTest {};

// The answers the device protocol reads, in the shape devices send them.
TEST_F(DeviceMessagesTest, DeviceAnswersReadIntoTheirMembers) {
    for (bool comments : {false, true}) {
        NLX_OnvifDeviceMsgGetDeviceInformationResponse info;
        ASSERT_EQ(ReadFixture(info, "get-device-information-response.xml", comments), 0);
        EXPECT_EQ(info.Manufacturer, L"Example Cameras");
        // A bare ampersand is not allowed in XML text, so this value also shows that the reader
        // decodes escaped characters.
        EXPECT_EQ(info.Model, L"PTZ-3000 & Dome");
        EXPECT_EQ(info.FirmwareVersion, L"V5.7.3 build 241118");
        EXPECT_EQ(info.SerialNumber, L"EC3000-0042");
        EXPECT_EQ(info.HardwareId, L"1A2B");

        NLX_OnvifDeviceMsgGetCapabilitiesResponse caps;
        ASSERT_EQ(ReadFixture(caps, "get-capabilities-response.xml", comments), 0);
        ASSERT_TRUE(caps.Capabilities && caps.Capabilities->Device && caps.Capabilities->Media &&
                    caps.Capabilities->PTZ);
        EXPECT_EQ(caps.Capabilities->Device->XAddr, L"http://192.0.2.10/onvif/device_service");
        EXPECT_EQ(caps.Capabilities->Media->XAddr, L"http://192.0.2.10/onvif/media_service");
        EXPECT_EQ(caps.Capabilities->PTZ->XAddr, L"http://192.0.2.10/onvif/ptz_service");

        NLX_OnvifDeviceMsgGetServicesResponse services;
        ASSERT_EQ(ReadFixture(services, "get-services-response.xml", comments), 0);
        ASSERT_EQ(services.Service.size(), 3u);
        EXPECT_EQ(services.Service[0]->XAddr, L"http://192.0.2.10/onvif/device_service");
        // A service's Capabilities and Version are pointers and null when the reply leaves them
        // out, so they are checked before anything inside is used.
        EXPECT_TRUE(services.Service[0]->Capabilities);
        ASSERT_TRUE(services.Service[1]->Version);
        EXPECT_EQ(services.Service[1]->Version->Minor, 40);
        EXPECT_EQ(services.Service[2]->Namespace, L"http://www.onvif.org/ver10/ptz/wsdl");

        NLX_OnvifDeviceMsgGetServiceCapabilitiesResponse service;
        ASSERT_EQ(ReadFixture(service, "get-service-capabilities-response.xml", comments), 0);
        ASSERT_TRUE(service.Capabilities && service.Capabilities->Network &&
                    service.Capabilities->Security && service.Capabilities->System &&
                    service.Capabilities->Misc);
        EXPECT_EQ(service.Capabilities->Network->NTP, 2);
        EXPECT_TRUE(service.Capabilities->Security->TLS1_1);
        EXPECT_EQ(service.Capabilities->Security->SupportedEAPMethods,
                  (std::vector<int32_t>{13, 25}));
        EXPECT_EQ(service.Capabilities->Security->MaxUsers, 16);
        EXPECT_EQ(service.Capabilities->System->StorageTypesSupported,
                  (std::vector<std::wstring>{L"NFS", L"CIFS"}));
        EXPECT_EQ(service.Capabilities->Misc->AuxiliaryCommands.size(), 2u);

        NLX_OnvifDeviceMsgGetSystemDateAndTimeResponse clock;
        ASSERT_EQ(ReadFixture(clock, "get-system-date-and-time-response.xml", comments), 0);
        ASSERT_TRUE(clock.SystemDateAndTime && clock.SystemDateAndTime->UTCDateTime);
        const NLX_OnvifDateTime& utc = *clock.SystemDateAndTime->UTCDateTime;
        ASSERT_TRUE(utc.Date && utc.Time);
        EXPECT_EQ(utc.Date->Day, 31);
        EXPECT_EQ(utc.Time->Hour, 23);
        EXPECT_EQ(clock.SystemDateAndTime->DateTimeType, 0);

        NLX_OnvifDeviceMsgGetSystemUrisResponse uris;
        ASSERT_EQ(ReadFixture(uris, "get-system-uris-response.xml", comments), 0);
        ASSERT_TRUE(uris.SystemLogUris);
        EXPECT_EQ(uris.SystemLogUris->SystemLog.size(), 2u);
        // The Present flags record what the reply contained: this one had a support address and no
        // backup address.
        EXPECT_TRUE(uris.SupportInfoUriPresent);
        EXPECT_FALSE(uris.SystemBackupUriPresent);
        EXPECT_TRUE(uris.Extension);
        // Writing the same object back follows the flags, so the missing backup address leaves no
        // element. The extension that was read appears again, as an empty element.
        EXPECT_EQ(Write(uris).find("SystemBackupUri"), std::string::npos);
        EXPECT_NE(Write(uris).find("<Extension></Extension>"), std::string::npos);
    }
}

TEST_F(DeviceMessagesTest, RequestsWriteTheirChildren) {
    NLX_OnvifDeviceMsgGetServices services;
    // A plain boolean without a presence flag is written even when nobody set it, here with its
    // default false.
    EXPECT_EQ(Write(services),
              "<GetServices" + kNs + "><IncludeCapability>false</IncludeCapability></GetServices>");
    NLX_OnvifDeviceMsgGetCapabilities caps;
    // Enumerated values are held as numbers and written as names: 0 is All, 5 is Media and 6 is
    // PTZ.
    caps.Category = {0, 6};
    EXPECT_EQ(Write(caps), "<GetCapabilities" + kNs +
                               "><Category>All</Category><Category>PTZ</Category>"
                               "</GetCapabilities>");
    ASSERT_EQ(Read(caps, "<d:Category>Media</d:Category>"), 0);
    // A read appends to a list and does not replace it: {0, 6} followed by Media gives {0, 6, 5}.
    EXPECT_EQ(caps.Category, (std::vector<int32_t>{0, 6, 5}));
    NLX_OnvifDeviceMsgSetSystemDateAndTime set;
    set.DateTimeType = 1;
    // Optional children are null until created, and a null child is not written.
    ASSERT_EQ(NLX_NewPointee(set.TimeZone), 0);
    set.TimeZone->TZ = L"CET-1CEST";
    // TimeZone belongs to the device namespace but TZ to the schema namespace, so TZ declares a
    // default namespace of its own.
    EXPECT_EQ(Write(set), "<SetSystemDateAndTime" + kNs +
                              "><DateTimeType>NTP</DateTimeType><DaylightSavings>false"
                              "</DaylightSavings><TimeZone><TZ xmlns=\"http://www.onvif.org/ver10/"
                              "schema\">CET-1CEST</TZ></TimeZone></SetSystemDateAndTime>");
    NLX_OnvifDeviceMsgGetSystemLog log1;
    log1.LogType = 1;
    EXPECT_EQ(Write(log1), "<GetSystemLog" + kNs + "><LogType>Access</LogType></GetSystemLog>");
    NLX_OnvifDeviceMsgSetSystemFactoryDefault reset;
    reset.FactoryDefault = 0;
    EXPECT_EQ(Write(reset), "<SetSystemFactoryDefault" + kNs +
                                "><FactoryDefault>Hard</FactoryDefault></SetSystemFactoryDefault>");
    // Names are matched with their case. The read itself succeeds, but the earlier 0 is
    // overwritten with -1, the unset value, which a later write would refuse.
    ASSERT_EQ(Read(reset, "<d:FactoryDefault>hard</d:FactoryDefault>"), 0);
    EXPECT_EQ(reset.FactoryDefault, -1);
}

// A request that would carry "???" for a required value is refused before
// anything of it is sent.
TEST_F(DeviceMessagesTest, UnsetRequiredValuesAreNotWritten) {
    log.ExpectErrors();
    NLX_OnvifDeviceMsgGetSystemLog request;
    // A fresh LogType is unset and has no name to write.
    EXPECT_EQ(Write(request), "status 200");
    // A number beyond the known names is refused like an unset one, so the check covers the range
    // and not just -1.
    request.LogType = 7;
    EXPECT_EQ(Write(request), "status 200");
    NLX_OnvifDeviceMsgGetCapabilities caps;
    // One bad entry refuses the whole request, even though the first category is valid.
    caps.Category = {0, -1};
    EXPECT_EQ(Write(caps), "status 200");
    // inside the types the request carries
    NLX_OnvifDeviceMsgSetNetworkProtocols protocols;
    protocols.NetworkProtocols.push_back(std::make_unique<NLX_OnvifNetworkProtocol>());
    protocols.NetworkProtocols.back()->Name = 2;
    // The second protocol's name is still unset. The first one's valid name does not save the
    // request.
    protocols.NetworkProtocols.push_back(std::make_unique<NLX_OnvifNetworkProtocol>());
    EXPECT_EQ(Write(protocols), "status 200");
    // Setting the name is enough to make the same object writable; the refused attempt leaves
    // nothing behind in it.
    protocols.NetworkProtocols.back()->Name = 0;
    // The search begins at the end of the opening tag, so attributes on Name do not matter.
    EXPECT_NE(Write(protocols).find(">HTTP</Name>"), std::string::npos) << Write(protocols);
    EXPECT_FALSE(log.EntriesOfType(NLX_LOG_ABORT).empty());
}

TEST_F(DeviceMessagesTest, CapabilityGroupsAreAttributeOnly) {
    NLX_OnvifDeviceMsgNetworkCapabilities network;
    // A fresh group writes these attributes with their defaults, false or 0, and has no child
    // elements.
    EXPECT_EQ(Write(network),
              "<NetworkCapabilities" + kNs +
                  " IPFilter=\"false\" ZeroConfiguration=\"false\" IPVersion6=\"false\""
                  " DynDNS=\"false\" Dot11Configuration=\"false\""
                  " Dot1XConfigurations=\"0\" HostnameFromDHCP=\"false\" NTP=\"0\""
                  " DHCPv6=\"false\"></NetworkCapabilities>");
    NLX_OnvifDeviceMsgSecurityCapabilities security;
    ASSERT_EQ(
        Read(security, "",
             " TLS1.2=\"true\" TLS1.0=\"false\" SupportedEAPMethods=\"13 25\" MaxUsers=\"0x10\""),
        0);
    // The dot in the attribute's name becomes an underscore in the member's.
    EXPECT_TRUE(security.TLS1_2 && security.TLS1_2Present);
    // TLS1.0 was given as false and TLS1.1 not at all, yet both flags end up false. The two cases
    // cannot be told apart after reading, and neither attribute is written back.
    EXPECT_FALSE(security.TLS1_0Present || security.TLS1_1Present);
    // The number was read from hexadecimal, 0x10, and goes out in decimal as 16. The list of
    // methods is one attribute with its numbers parted by spaces.
    EXPECT_EQ(Write(security), "<SecurityCapabilities" + kNs +
                                   " TLS1.2=\"true\" SupportedEAPMethods=\"13 25\" MaxUsers=\"16\">"
                                   "</SecurityCapabilities>");
    log.ExpectErrors();
    NLX_OnvifDeviceMsgSystemCapabilities system;
    // The group has no child elements, so any child at all makes the read fail.
    EXPECT_EQ(Read(system, "<d:Extra/>"), NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(DeviceMessagesTest, ResponsesFollowTheirOwnRules) {
    NLX_OnvifDeviceMsgGetEndpointReferenceResponse endpoint;
    // The element before the GUID does not fail this read, whereas an unknown element does fail
    // the device information response further down.
    ASSERT_EQ(Read(endpoint, "<d:Address>x</d:Address><d:GUID>urn:uuid:1</d:GUID>"), 0);
    EXPECT_EQ(endpoint.GUID, L"urn:uuid:1");
    NLX_OnvifDeviceMsgGetServiceCapabilitiesResponse caps;
    ASSERT_EQ(Read(caps,
                   "<d:Capabilities><d:Misc/></d:Capabilities>"
                   "<d:Capabilities><d:Misc AuxiliaryCommands=\"a\"/></d:Capabilities>"),
              0);
    ASSERT_TRUE(caps.Capabilities && caps.Capabilities->Misc);
    // The first Capabilities had no commands; what the second one brings is what the caller finds.
    EXPECT_EQ(caps.Capabilities->Misc->AuxiliaryCommands, std::vector<std::wstring>{L"a"});
    NLX_OnvifDeviceMsgStartFirmwareUpgradeResponse upgrade;
    ASSERT_EQ(Read(upgrade,
                   "<d:UploadDelay>PT30S</d:UploadDelay>"
                   "<d:ExpectedDownTime>PT2M</d:ExpectedDownTime>"),
              0);
    // Durations are turned into seconds: PT30S is 30, and PT2M is 2 * 60 = 120.
    EXPECT_EQ(upgrade.UploadDelay.ToSeconds(), 30);
    EXPECT_EQ(upgrade.ExpectedDownTime.ToSeconds(), 120);
    NLX_OnvifDeviceMsgUpgradeSystemFirmwareResponse firmware;
    // A fresh object has its Message flagged as present and writes it empty. Reading a reply
    // without one clears the flag, so the same object then leaves it out.
    EXPECT_NE(Write(firmware).find("<Message></Message>"), std::string::npos);
    ASSERT_EQ(Read(firmware, ""), 0);
    EXPECT_EQ(Write(firmware).find("Message"), std::string::npos);
    NLX_OnvifDeviceMsgGetSystemDateAndTimeResponse clock;
    // An empty response is not an error. The caller has to check the pointer as well as the
    // status.
    ASSERT_EQ(Read(clock, ""), 0);
    EXPECT_FALSE(clock.SystemDateAndTime);

    log.ExpectErrors();
    NLX_OnvifDeviceMsgGetDeviceInformationResponse info;
    EXPECT_EQ(Read(info, "<d:Model>m</d:Model><d:Extra/>"), NLX_STATUS_FILE_INVALID_FORMAT);
    // Members read before the unknown element keep their values although the read failed.
    EXPECT_EQ(info.Model, L"m");
}

// A faulty device cannot make a reply's lists grow without bound.
TEST_F(DeviceMessagesTest, RepeatedElementsStopAtTheBound) {
    log.ExpectErrors();
    std::string many;
    // The <= makes one element more than the limit allows. With a limit of N, N + 1 are offered,
    // the last one fails the read and N stay in the list.
    for (size_t i = 0; i <= NLX_ONVIF_MAX_LIST_ITEMS; ++i) many += "<d:Service/>";
    NLX_OnvifDeviceMsgGetServicesResponse services;
    EXPECT_EQ(Read(services, many), NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(services.Service.size(), NLX_ONVIF_MAX_LIST_ITEMS);
}

// Children are written in table order whatever order they were read in.
TEST_F(DeviceMessagesTest, NetworkRequestsWriteInTheirFixedOrder) {
    NLX_OnvifDeviceMsgSetDNS dns;
    // FromDHCP is written even when nothing was set, while the empty lists leave no element.
    EXPECT_EQ(Write(dns), "<SetDNS" + kNs + "><FromDHCP>false</FromDHCP></SetDNS>");
    // DNSManual comes first in this input and last in the text written below. The search domains
    // keep their own order within the list.
    ASSERT_EQ(Read(dns,
                   "<d:DNSManual><tt:Type xmlns:tt=\"http://www.onvif.org/ver10/schema\">IPv4"
                   "</tt:Type></d:DNSManual><d:SearchDomain>a.example</d:SearchDomain>"
                   "<d:SearchDomain>b.example</d:SearchDomain>"),
              0);
    EXPECT_EQ(Write(dns), "<SetDNS" + kNs +
                              "><FromDHCP>false</FromDHCP><SearchDomain>a.example</SearchDomain>"
                              "<SearchDomain>b.example</SearchDomain><DNSManual><Type xmlns=\""
                              "http://www.onvif.org/ver10/schema\">IPv4</Type></DNSManual>"
                              "</SetDNS>");

    NLX_OnvifDeviceMsgSetNetworkDefaultGateway gateway;
    ASSERT_EQ(Read(gateway,
                   "<d:IPv6Address>2001:db8::1</d:IPv6Address>"
                   "<d:IPv4Address>192.0.2.1</d:IPv4Address>"),
              0);
    // The IPv6 address was read first, but IPv4 is written first.
    EXPECT_EQ(Write(gateway), "<SetNetworkDefaultGateway" + kNs +
                                  "><IPv4Address>192.0.2.1</IPv4Address><IPv6Address>2001:db8::1"
                                  "</IPv6Address></SetNetworkDefaultGateway>");

    NLX_OnvifDeviceMsgSetNetworkInterfaces interfaces;
    interfaces.InterfaceToken = L"eth0";
    // Nothing but the token appears: a child that was never created does not leave an empty
    // element.
    EXPECT_EQ(Write(interfaces), "<SetNetworkInterfaces" + kNs +
                                     "><InterfaceToken>eth0</InterfaceToken>"
                                     "</SetNetworkInterfaces>");

    // a read clears the flags of what the element does not carry
    NLX_OnvifDeviceMsgSetDynamicDNS dyn;
    ASSERT_EQ(Read(dyn, "<d:Type>ClientUpdates</d:Type>"), 0);
    EXPECT_EQ(dyn.Type, 1);
    EXPECT_FALSE(dyn.NamePresent || dyn.TTLPresent);
    EXPECT_EQ(Write(dyn), "<SetDynamicDNS" + kNs + "><Type>ClientUpdates</Type></SetDynamicDNS>");
    // This reply has no Type, yet the 1 from the previous read is still there and is written. A
    // read clears presence flags but does not reset plain values, so an object used for several
    // replies can mix them.
    ASSERT_EQ(Read(dyn, "<d:Name>cam.example</d:Name><d:TTL>PT1H</d:TTL>"), 0);
    EXPECT_EQ(Write(dyn), "<SetDynamicDNS" + kNs +
                              "><Type>ClientUpdates</Type><Name>cam.example</Name><TTL>PT1H</TTL>"
                              "</SetDynamicDNS>");
    // a type the table lacks reads as unset, which is not sent
    log.ExpectErrors();
    // The read reports success and the unknown name shows up as -1, so the status alone does not
    // tell the caller that the type was not understood.
    ASSERT_EQ(Read(dyn, "<d:Type>Sometimes</d:Type>"), 0);
    EXPECT_EQ(dyn.Type, -1);
    EXPECT_EQ(Write(dyn), "status 200");
}

// How each response takes repeated and replaced children.
TEST_F(DeviceMessagesTest, ResponsesAppendListsAndKeepTheLastObject) {
    NLX_OnvifDeviceMsgGetNetworkInterfacesResponse interfaces;
    ASSERT_EQ(Read(interfaces, ""), 0);
    EXPECT_TRUE(interfaces.NetworkInterfaces.empty());
    ASSERT_EQ(Read(interfaces,
                   "<d:NetworkInterfaces token=\"a\"/><d:NetworkInterfaces token=\"b\"/>"
                   "<d:NetworkInterfaces token=\"c\"/>"),
              0);
    ASSERT_EQ(interfaces.NetworkInterfaces.size(), 3u);
    EXPECT_EQ(interfaces.NetworkInterfaces[2]->token, L"c");

    NLX_OnvifDeviceMsgGetNetworkProtocolsResponse protocols;
    const std::string http =
        "<d:NetworkProtocols><tt:Name xmlns:tt=\"http://www.onvif.org/ver10/schema\">HTTP"
        "</tt:Name></d:NetworkProtocols>";
    ASSERT_EQ(Read(protocols, http), 0);
    ASSERT_EQ(Read(protocols, http + http), 0);
    // Lists grow across reads as well as within one: 1 from the first read and 2 from the second
    // make 3.
    EXPECT_EQ(protocols.NetworkProtocols.size(), 3u);

    NLX_OnvifDeviceMsgGetDNSResponse dns;
    EXPECT_EQ(Write(dns), "<GetDNSResponse" + kNs + "></GetDNSResponse>");
    ASSERT_EQ(Read(dns,
                   "<d:DNSInformation><tt:FromDHCP xmlns:tt=\"http://www.onvif.org/ver10/schema\">"
                   "true</tt:FromDHCP></d:DNSInformation><d:DNSInformation/>"),
              0);
    ASSERT_TRUE(dns.DNSInformation);
    // The first element said true and the second was empty. The value is false, so the second
    // started a new object and was not merged into the first.
    EXPECT_FALSE(dns.DNSInformation->FromDHCP);

    NLX_OnvifDeviceMsgSetHostnameFromDHCPResponse reboot;
    // XML booleans may be written 1 as well as true.
    ASSERT_EQ(Read(reboot, "<d:RebootNeeded>1</d:RebootNeeded>"), 0);
    EXPECT_TRUE(reboot.RebootNeeded);

    NLX_OnvifDeviceMsgRemoveScopesResponse removed;
    ASSERT_EQ(Read(removed,
                   "<d:ScopeItem>onvif://a</d:ScopeItem><d:ScopeItem></d:ScopeItem>"
                   "<d:ScopeItem>onvif://c</d:ScopeItem>"),
              0);
    // An empty item is kept as an empty string, so the positions of the items after it do not
    // shift.
    EXPECT_EQ(removed.ScopeItem, (std::vector<std::wstring>{L"onvif://a", L"", L"onvif://c"}));

    NLX_OnvifDeviceMsgGetRemoteUserResponse remote;
    EXPECT_EQ(Write(remote), "<GetRemoteUserResponse" + kNs + "></GetRemoteUserResponse>");
    ASSERT_EQ(Read(remote,
                   "<d:RemoteUser><tt:Username xmlns:tt=\"http://www.onvif.org/ver10/schema\">a"
                   "</tt:Username></d:RemoteUser><d:RemoteUser/>"),
              0);
    ASSERT_TRUE(remote.RemoteUser);
    // As with the DNS information above, the later, empty user replaces the earlier one together
    // with its name.
    EXPECT_EQ(remote.RemoteUser->Username, L"");

    // the text-capture request takes whatever it holds and writes none of it
    NLX_OnvifDeviceMsgGetDot11Capabilities dot11;
    ASSERT_EQ(Read(dot11, "<x:Any xmlns:x=\"urn:x\"><x:Deep/></x:Any><d:Capabilities/>"), 0);
    EXPECT_EQ(Write(dot11), "<GetDot11Capabilities" + kNs + "></GetDot11Capabilities>");

    log.ExpectErrors();
    NLX_OnvifDeviceMsgGetUsersResponse users;
    // Admin is not known here and fails the read; the two users before it stay in the list.
    EXPECT_EQ(Read(users, "<d:User/><d:User/><d:Admin/>"), NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(users.User.size(), 2u);
    NLX_OnvifDeviceMsgGetGeoLocationResponse geo;
    EXPECT_EQ(Read(geo, "<d:Location/><d:Place/>"), NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(geo.Location.size(), 1u);
}

TEST_F(DeviceMessagesTest, ScopeUserAndRelayRequestsWriteTheirValues) {
    NLX_OnvifDeviceMsgSetScopes scopes;
    EXPECT_EQ(Write(scopes), "<SetScopes" + kNs + "></SetScopes>");
    // The empty scope is still an item and writes an empty element, whereas the empty list above
    // wrote none.
    scopes.Scopes = {L"onvif://www.onvif.org/name/yard", L""};
    EXPECT_EQ(Write(scopes), "<SetScopes" + kNs +
                                 "><Scopes>onvif://www.onvif.org/name/yard</Scopes><Scopes>"
                                 "</Scopes></SetScopes>");
    NLX_OnvifDeviceMsgDeleteUsers users;
    users.Username = {L"ann", L"bob"};
    EXPECT_EQ(Write(users), "<DeleteUsers" + kNs +
                                "><Username>ann</Username><Username>bob</Username></DeleteUsers>");
    NLX_OnvifDeviceMsgSetDiscoveryMode mode;
    mode.DiscoveryMode = 1;
    EXPECT_EQ(Write(mode), "<SetDiscoveryMode" + kNs +
                               "><DiscoveryMode>NonDiscoverable</DiscoveryMode>"
                               "</SetDiscoveryMode>");
    NLX_OnvifDeviceMsgSetRelayOutputState relay;
    relay.RelayOutputToken = L"r1";
    // LogicalState is an index into names and not a boolean: 0 is active and 1 is inactive.
    relay.LogicalState = 1;
    EXPECT_EQ(Write(relay), "<SetRelayOutputState" + kNs +
                                "><RelayOutputToken>r1</RelayOutputToken><LogicalState>inactive"
                                "</LogicalState></SetRelayOutputState>");
    NLX_OnvifDeviceMsgSetClientCertificateMode client;
    // Enabled has no unset state and goes out as false when nobody touched it.
    EXPECT_EQ(Write(client), "<SetClientCertificateMode" + kNs +
                                 "><Enabled>false</Enabled></SetClientCertificateMode>");
    // names are matched as written
    const std::pair<std::string, int32_t> modes[] = {
        {"Discoverable", 0}, {"discoverable", -1}, {"NonDiscoverable", 1}};
    // An unmatched spelling gives -1 with a successful status, which is why each text is tied to
    // its number and not to an error.
    for (const auto& [text, value] : modes) {
        NLX_OnvifDeviceMsgGetDiscoveryModeResponse got;
        ASSERT_EQ(Read(got, "<d:DiscoveryMode>" + text + "</d:DiscoveryMode>"), 0);
        EXPECT_EQ(got.DiscoveryMode, value) << text;
    }
    // The first entry spells out the pair type, from which the type of the whole list is deduced;
    // the others can then be plain braces.
    for (const auto& [text, value] :
         {std::pair<std::string, int32_t>{"active", 0}, {"Active", -1}, {"on", -1}}) {
        NLX_OnvifDeviceMsgSetRelayOutputState got;
        ASSERT_EQ(Read(got, "<d:LogicalState>" + text + "</d:LogicalState>"), 0);
        EXPECT_EQ(got.LogicalState, value) << text;
    }
    NLX_OnvifDeviceMsgSendAuxiliaryCommandResponse aux;
    // The flag starts out set, so a member counts as present until a read finds that the reply
    // lacks it.
    EXPECT_TRUE(aux.AuxiliaryCommandResponsePresent);
    ASSERT_EQ(Read(aux, ""), 0);
    EXPECT_FALSE(aux.AuxiliaryCommandResponsePresent);
}

// A fixed time, 2024-05-01 10:20:30, in which only the milliseconds vary. The texts expected by
// the certificate test below spell out the same date, so the two have to change together.
NLX_Timestamp At(int32_t ms) {
    NLX_Timestamp t;
    t.year = 2024;
    t.month = 5;
    t.day = 1;
    t.hour = 10;
    t.minute = 20;
    t.second = 30;
    t.millisecond = ms;
    return t;
}

TEST_F(DeviceMessagesTest, CertificateRequestsWriteTheirValidityAndFlags) {
    NLX_OnvifDeviceMsgCreateCertificate create;
    create.CertificateID = L"c1";
    create.Subject = L"CN=cam";
    // Both flags start out set. Without a time behind them the write would be refused, as the
    // fresh object further down shows, so they are cleared here.
    create.ValidNotBeforePresent = false;
    create.ValidNotAfterPresent = false;
    EXPECT_EQ(Write(create), "<CreateCertificate" + kNs +
                                 "><CertificateID>c1</CertificateID><Subject>CN=cam</Subject>"
                                 "</CreateCertificate>");
    // Whole seconds are written without a fraction, and 250 milliseconds as .250.
    for (const auto& [ms, text] : {std::pair<int32_t, std::string>{0, "2024-05-01T10:20:30Z"},
                                   {250, "2024-05-01T10:20:30.250Z"}}) {
        create.ValidNotBefore = At(ms);
        create.ValidNotAfter = At(ms);
        create.ValidNotBeforePresent = create.ValidNotAfterPresent = true;
        const std::string xml = Write(create);
        EXPECT_NE(xml.find("<ValidNotBefore>" + text + "</ValidNotBefore><ValidNotAfter>" + text +
                           "</ValidNotAfter>"),
                  std::string::npos)
            << xml;
        NLX_OnvifDeviceMsgCreateCertificate back;
        // Only the end of the validity is read back, so the flags of the other three members must
        // be cleared by the read.
        ASSERT_EQ(Read(back, "<d:ValidNotAfter>" + text + "</d:ValidNotAfter>"), 0);
        EXPECT_TRUE(back.ValidNotAfterPresent);
        EXPECT_FALSE(back.CertificateIDPresent || back.SubjectPresent ||
                     back.ValidNotBeforePresent);
        EXPECT_EQ(back.ValidNotAfter.millisecond, ms);
        EXPECT_EQ(back.ValidNotAfter.second, 30);
    }
    NLX_OnvifDeviceMsgGetPkcs10Request pkcs;
    // Leaves the subject out altogether, while the certificate's identifier is written although it
    // is empty.
    pkcs.SubjectPresent = false;
    EXPECT_EQ(Write(pkcs),
              "<GetPkcs10Request" + kNs + "><CertificateID></CertificateID></GetPkcs10Request>");

    log.ExpectErrors();
    // a flagged validity without a time is refused
    NLX_OnvifDeviceMsgCreateCertificate fresh;
    EXPECT_EQ(Write(fresh), "status 201");
    // the two spellings of the certificate element are each class's own
    NLX_OnvifDeviceMsgLoadCertificates load;
    // LoadCertificates does not accept this spelling, while the response below accepts it and
    // refuses the one with NVT in capitals. Neither spelling may be replaced by the other
    // throughout.
    EXPECT_EQ(Read(load, "<d:NvtCertificate/>"), NLX_STATUS_FILE_INVALID_FORMAT);
    NLX_OnvifDeviceMsgGetCertificatesResponse got;
    EXPECT_EQ(Read(got, "<d:NvtCertificate/><d:NvtCertificate/><d:NVTCertificate/>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(got.NvtCertificate.size(), 2u);
}

// A storage configuration is written back with just the members it was read
// with; the data without a token, the configuration with its token always.
TEST_F(DeviceMessagesTest, StorageConfigurationsKeepTheMembersTheyHad) {
    NLX_OnvifDeviceMsgGetStorageConfigurationResponse got;
    // The extension holds text and a foreign element. The text is kept in memory, but neither is
    // written back: the extension goes out as an empty element.
    ASSERT_EQ(Read(got,
                   "<d:StorageConfiguration token=\"s1\"><d:Data type=\"NFS\">"
                   "<d:LocalPath>/mnt/rec</d:LocalPath><d:Extension>kept<x:V xmlns:x=\"urn:x\"/>"
                   "</d:Extension></d:Data></d:StorageConfiguration>"),
              0);
    ASSERT_TRUE(got.StorageConfiguration && got.StorageConfiguration->Data);
    const NLX_OnvifDeviceMsgStorageConfiguration& config = *got.StorageConfiguration;
    EXPECT_EQ(config.token, L"s1");
    EXPECT_EQ(config.Data->type, L"NFS");
    EXPECT_TRUE(config.Data->LocalPathPresent);
    // The reply had no StorageUri, so the flag is false and the text written below has no such
    // element.
    EXPECT_FALSE(config.Data->StorageUriPresent);
    ASSERT_TRUE(config.Data->Extension);
    EXPECT_EQ(config.Data->Extension->text, L"kept");
    EXPECT_EQ(Write(got), "<GetStorageConfigurationResponse" + kNs +
                              "><StorageConfiguration token=\"s1\"><Data type=\"NFS\"><LocalPath>"
                              "/mnt/rec</LocalPath><Extension></Extension></Data>"
                              "</StorageConfiguration></GetStorageConfigurationResponse>");

    NLX_OnvifDeviceMsgSetStorageConfiguration set;
    ASSERT_EQ(NLX_NewPointee(set.StorageConfiguration), 0);
    set.StorageConfiguration->token = L"s2";
    // Without Data the configuration has no child, but its token is still written.
    EXPECT_EQ(Write(set), "<SetStorageConfiguration" + kNs +
                              "><StorageConfiguration token=\"s2\"></StorageConfiguration>"
                              "</SetStorageConfiguration>");

    NLX_OnvifDeviceMsgCreateStorageConfiguration create;
    ASSERT_EQ(NLX_CreateOnvifDeviceMsgStorageConfigurationData(create.StorageConfiguration), 0);
    ASSERT_EQ(NLX_CreateOnvifDeviceMsgUserCredential(create.StorageConfiguration->User), 0);
    // In freshly created data and credentials the text members count as present, so they go out as
    // empty elements. Here the configuration element is the data itself, with a type and no token.
    EXPECT_EQ(Write(create), "<CreateStorageConfiguration" + kNs +
                                 "><StorageConfiguration type=\"\"><LocalPath></LocalPath>"
                                 "<StorageUri></StorageUri><User><UserName></UserName><Password>"
                                 "</Password></User></StorageConfiguration>"
                                 "</CreateStorageConfiguration>");
    ASSERT_EQ(Read(create,
                   "<d:StorageConfiguration type=\"CIFS\"/>"
                   "<d:StorageConfiguration type=\"NFS\"><d:User><d:UserName>rec</d:UserName>"
                   "</d:User></d:StorageConfiguration>"),
              0);
    ASSERT_TRUE(create.StorageConfiguration && create.StorageConfiguration->User);
    // Of two configurations in one reply the last is kept: NFS and not CIFS, along with its user.
    EXPECT_EQ(create.StorageConfiguration->type, L"NFS");
    EXPECT_FALSE(create.StorageConfiguration->User->PasswordPresent);
}

// Every device message that can carry a secret reaches it through a marked
// member, so the masked write covers it.
bool CarriesSecret(const NLX_OnvifTypeInfo& info, int depth = 0) {
    // Types can refer to each other in a ring, and the check below stops just a type that names
    // itself directly. This bound ends longer rings: levels 0 to 12 are looked at, and a secret
    // nested deeper would not be found.
    if (depth > 12)
        return false;
    for (const NLX_OnvifMember& m : info.Members()) {
        if (m.secret)
            return true;
        // A member without a type function has no child type to descend into.
        const NLX_OnvifTypeInfo* child = m.childInfo != nullptr ? m.childInfo() : nullptr;
        if (child != nullptr && child != &info && CarriesSecret(*child, depth + 1))
            return true;
    }
    return false;
}

TEST_F(DeviceMessagesTest, SecretsAreMaskedInTracedRequests) {
    std::set<std::wstring> carrying;
    for (const NLX_OnvifTypeInfo* info : NLX_OnvifMessageClasses()) {
        if (CarriesSecret(*info))
            carrying.insert(std::wstring(info->className).substr(18));
    }
    // The comparison is exact in both directions. A new message that can carry a secret fails here
    // until it is listed, and so does one whose member loses its mark. The nested storage types
    // are listed too because they are message classes in their own right.
    EXPECT_EQ(carrying, (std::set<std::wstring>{
                            L"GetRemoteUserResponse",
                            L"SetRemoteUser",
                            L"GetUsersResponse",
                            L"CreateUsers",
                            L"SetUser",
                            L"GetNetworkInterfacesResponse",
                            L"SetNetworkInterfaces",
                            L"LoadCertificateWithPrivateKey",
                            L"CreateDot1XConfiguration",
                            L"SetDot1XConfiguration",
                            L"GetDot1XConfigurationResponse",
                            L"GetDot1XConfigurationsResponse",
                            L"GetStorageConfigurationsResponse",
                            L"CreateStorageConfiguration",
                            L"GetStorageConfigurationResponse",
                            L"SetStorageConfiguration",
                            L"StorageConfiguration",
                            L"StorageConfigurationData",
                            L"UserCredential",
                        }));

    NLX_OnvifDeviceMsgCreateUsers users;
    for (const wchar_t* password : {L"ann-pass-1", L"bob-pass-2"}) {
        users.User.push_back(std::make_unique<NLX_OnvifUser>());
        users.User.back()->Username = L"someone";
        users.User.back()->Password = password;
        users.User.back()->UserLevel = 0;
    }
    NLX_OnvifDeviceMsgCreateStorageConfiguration storage;
    ASSERT_EQ(NLX_CreateOnvifDeviceMsgStorageConfigurationData(storage.StorageConfiguration), 0);
    ASSERT_EQ(NLX_CreateOnvifDeviceMsgUserCredential(storage.StorageConfiguration->User), 0);
    storage.StorageConfiguration->User->UserName = L"rec";
    storage.StorageConfiguration->User->Password = L"nas-pass-3";
    std::string traced;
    {
        // Masking lasts as long as this object lives. The block ends it before the last check,
        // which needs the plain password, and traced is declared outside so that the masked text
        // survives.
        NLX_OnvifMaskSecrets mask;
        traced = Write(users) + Write(storage);
    }
    // Sends the masked text through the log as a trace would, so that the loop can search the
    // captured entries as well as the string.
    NLX_LOG(NLX_LOG_INFO, L"request %S", std::wstring(traced.begin(), traced.end()));
    for (const char* secret : {"ann-pass-1", "bob-pass-2", "nas-pass-3"}) {
        EXPECT_EQ(traced.find(secret), std::string::npos) << traced;
        EXPECT_FALSE(log.Contains(std::wstring(secret, secret + std::strlen(secret))));
    }
    // Five stars stand for passwords of ten characters, so the masked text does not show their
    // length.
    EXPECT_NE(traced.find("<Password>*****</Password>"), std::string::npos) << traced;
    // outside the mask the request carries them
    EXPECT_NE(Write(storage).find("nas-pass-3"), std::string::npos);
}

}  // namespace
