/*
 * Checks the types for DNS, NTP, host name, gateway, zero configuration, address filter, dynamic
 * DNS and protocol ports. Stored device answers are read twice, plain and after WithComments, and
 * compared member by member. Smaller documents then show which optional members are written, how
 * repeated elements keep their order, and where unknown content is skipped or refused. The last
 * test nests elements beyond the reader's depth limit and expects a format error instead of a
 * deeper descent.
 */
#include "onvif-types/OnvifNetworkServices.h"

#include <gtest/gtest.h>

#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Fixture;
using nlx_test::ReadOnvif;
using nlx_test::WithComments;
using nlx_test::WriteOnvif;

const std::string kNs = " xmlns=\"http://www.onvif.org/ver10/schema\"";
// Namespace of the root elements in the stored answers; documents made by Doc have their root in
// the schema namespace instead.
const wchar_t* const kDevice = NLX_NAMESPACE_ONVIF_DEVICE;

// Takes no attributes, since the types tested here with made-up documents are described by child
// elements alone.
std::string Doc(const std::string& name, const std::string& body) {
    return "<tt:" + name + " xmlns:tt=\"http://www.onvif.org/ver10/schema\">" + body +
           "</tt:" + name + ">";
}

class OnvifNetworkServicesTest : public nlx_test::LogTest {};

TEST_F(OnvifNetworkServicesTest, DeviceAnswersReadIntoTheirMembers) {
    for (bool comments : {false, true}) {
        // Captures the loop variable by reference, so one helper serves both rounds and loads the
        // fixture anew on each call.
        auto text = [&](const char* file) {
            return comments ? WithComments(Fixture(file)) : Fixture(file);
        };
        // This object and those below are created inside the loop. The exact list sizes hold
        // because no object is read twice, as a second read could add to its lists.
        NLX_OnvifDNSInformation dns;
        ASSERT_EQ(ReadOnvif(dns, text("dns.xml"), L"DNSInformation", kDevice), 0);
        EXPECT_FALSE(dns.FromDHCP);
        // An empty SearchDomain element counts as an entry and becomes an empty string; it is not
        // dropped.
        EXPECT_EQ(dns.SearchDomain, (std::vector<std::wstring>{L"cam.example.com", L""}));
        EXPECT_TRUE(dns.DNSFromDHCP.empty());
        ASSERT_EQ(dns.DNSManual.size(), 2u);
        EXPECT_EQ(dns.DNSManual[0]->IPv4Address, L"192.0.2.53");
        // The first server was given by its IPv4 address, so the IPv6 form has to be marked
        // absent. The second server is the opposite case, with type 1.
        EXPECT_FALSE(dns.DNSManual[0]->IPv6AddressPresent);
        EXPECT_EQ(dns.DNSManual[1]->Type, 1);
        EXPECT_EQ(dns.DNSManual[1]->IPv6Address, L"2001:db8::53");

        NLX_OnvifNTPInformation ntp;
        ASSERT_EQ(ReadOnvif(ntp, text("ntp.xml"), L"NTPInformation", kDevice), 0);
        EXPECT_TRUE(ntp.FromDHCP);
        ASSERT_EQ(ntp.NTPFromDHCP.size(), 1u);
        EXPECT_EQ(ntp.NTPFromDHCP[0]->IPv4Address, L"192.0.2.123");
        ASSERT_EQ(ntp.NTPManual.size(), 1u);
        // Type 2 is the DNS form, so the server is identified by DNSname rather than by an
        // address.
        EXPECT_EQ(ntp.NTPManual[0]->Type, 2);
        EXPECT_EQ(ntp.NTPManual[0]->DNSname, L"pool.ntp.example.org");

        NLX_OnvifHostnameInformation host;
        ASSERT_EQ(ReadOnvif(host, text("hostname.xml"), L"HostnameInformation", kDevice), 0);
        EXPECT_EQ(host.Name, L"ptz-cam-01");
        // Extension is a pointer, and its being set means that the element was present in the
        // answer.
        EXPECT_TRUE(host.NamePresent && host.Extension);

        NLX_OnvifNetworkGateway gateway;
        ASSERT_EQ(ReadOnvif(gateway, text("gateway.xml"), L"NetworkGateway", kDevice), 0);
        EXPECT_EQ(gateway.IPv4Address, std::vector<std::wstring>{L"192.0.2.1"});
        EXPECT_EQ(gateway.IPv6Address, std::vector<std::wstring>{L"fe80::1"});

        NLX_OnvifNetworkZeroConfiguration zero;
        // The root element is named ZeroConfiguration although the type is
        // NetworkZeroConfiguration, which is why the name has to be passed.
        ASSERT_EQ(ReadOnvif(zero, text("zero-configuration.xml"), L"ZeroConfiguration", kDevice),
                  0);
        EXPECT_EQ(zero.InterfaceToken, L"eth0");
        EXPECT_TRUE(zero.Enabled);
        ASSERT_TRUE(zero.Extension);
        // Further interfaces do not stand next to the first one; they are reached through its
        // extension, and each has a token, a state and addresses of its own.
        const auto& more = zero.Extension->Additional;
        ASSERT_EQ(more.size(), 2u);
        EXPECT_EQ(more[0]->InterfaceToken, L"wlan0");
        EXPECT_FALSE(more[0]->Enabled);
        EXPECT_EQ(more[1]->Addresses,
                  (std::vector<std::wstring>{L"169.254.99.1", L"169.254.99.2"}));

        NLX_OnvifIPAddressFilter filter;
        ASSERT_EQ(ReadOnvif(filter, text("ip-filter.xml"), L"IPAddressFilter", kDevice), 0);
        EXPECT_EQ(filter.Type, 1);
        ASSERT_EQ(filter.IPv4Address.size(), 2u);
        EXPECT_EQ(filter.IPv4Address[0]->Address, L"198.51.100.0");
        // A length of 32 covers a single IPv4 host. The length belongs to its list entry, so
        // entries of one filter can differ.
        EXPECT_EQ(filter.IPv4Address[1]->PrefixLength, 32);
        ASSERT_EQ(filter.IPv6Address.size(), 1u);
        EXPECT_EQ(filter.IPv6Address[0]->Address, L"2001:db8::");
    }
}

TEST_F(OnvifNetworkServicesTest, HostsWriteTheFormsTheirFlagsHold) {
    NLX_OnvifNetworkHost host;
    // In a new host the three address forms are flagged as present, so they are written together,
    // empty, and the type has no name yet.
    EXPECT_EQ(WriteOnvif(host), "<NetworkHost" + kNs +
                                    "><Type>?\?\?</Type><IPv4Address></IPv4Address>"
                                    "<IPv6Address></IPv6Address><DNSname></DNSname></NetworkHost>");
    ASSERT_EQ(
        ReadOnvif(host, Doc("NetworkHost", "<tt:Type>DNS</tt:Type><tt:DNSname>ntp</tt:DNSname>")),
        0);
    EXPECT_EQ(host.Type, 2);
    // Reading leaves just the DNSname flag set. Without clearing the two others, the output below
    // would carry empty address elements beside the name.
    EXPECT_FALSE(host.IPv4AddressPresent || host.IPv6AddressPresent);
    EXPECT_EQ(WriteOnvif(host),
              "<NetworkHost" + kNs + "><Type>DNS</Type><DNSname>ntp</DNSname></NetworkHost>");

    NLX_OnvifDynamicDNSInformation dynamic;
    // A new TTL is a duration of zero, written as PT0S.
    EXPECT_EQ(WriteOnvif(dynamic), "<DynamicDNSInformation" + kNs +
                                       "><Type>?\?\?</Type><Name></Name><TTL>PT0S</TTL>"
                                       "</DynamicDNSInformation>");
    ASSERT_EQ(ReadOnvif(dynamic, Doc("DynamicDNSInformation",
                                     "<tt:Type>ClientUpdates</tt:Type><tt:TTL>PT1H</tt:TTL>")),
              0);
    EXPECT_EQ(dynamic.Type, 1);
    // Name was flagged in the new object and is missing from the document, so this read must clear
    // it while Type and TTL are filled in.
    EXPECT_FALSE(dynamic.NamePresent);
    EXPECT_EQ(WriteOnvif(dynamic), "<DynamicDNSInformation" + kNs +
                                       "><Type>ClientUpdates</Type><TTL>PT1H</TTL>"
                                       "</DynamicDNSInformation>");
}

TEST_F(OnvifNetworkServicesTest, PortsKeepTheirOrder) {
    NLX_OnvifNetworkProtocol protocol;
    ASSERT_EQ(ReadOnvif(protocol, Doc("NetworkProtocol",
                                      "<tt:Name>HTTP</tt:Name><tt:Enabled>true</tt:Enabled>"
                                      "<tt:Port>80</tt:Port><tt:Port>8080</tt:Port>")),
              0);
    // Repeated Port elements gather in one list in document order, and the writer gives each
    // number its own element again.
    EXPECT_EQ(protocol.Port, (std::vector<int32_t>{80, 8080}));
    EXPECT_EQ(WriteOnvif(protocol), "<NetworkProtocol" + kNs +
                                        "><Name>HTTP</Name><Enabled>true</Enabled><Port>80</Port>"
                                        "<Port>8080</Port></NetworkProtocol>");
}

TEST_F(OnvifNetworkServicesTest, ForeignChildFailsAGatewayButNotAZeroConfigurationExtension) {
    nlx_test::LogCapture log;
    log.ExpectErrors();
    // An element from another namespace that contains one of the same name, so whoever skips it
    // has to follow the nesting.
    const std::string foreign = "<v:Bond xmlns:v=\"urn:v\"><v:Bond/></v:Bond>";
    NLX_OnvifNetworkGateway gateway;
    EXPECT_EQ(ReadOnvif(gateway, Doc("NetworkGateway",
                                     "<tt:IPv4Address>192.0.2.1</tt:IPv4Address>" + foreign)),
              NLX_STATUS_FILE_INVALID_FORMAT);
    // A failed read does not roll back: the address that came before the foreign child is still in
    // the object.
    EXPECT_EQ(gateway.IPv4Address.size(), 1u);
    NLX_OnvifNetworkZeroConfigurationExtension extension;
    // The same child is skipped here and the read succeeds, since the extension type tolerates
    // content it does not know.
    EXPECT_EQ(ReadOnvif(extension, Doc("NetworkZeroConfigurationExtension", foreign)), 0);
}

// Additional items nest whole configurations; past the reader's depth the
// read ends with 602 and the partly read tree is freed.
TEST_F(OnvifNetworkServicesTest, NestedAdditionalItemsAreBoundedByTheReader) {
    nlx_test::LogCapture log;
    log.ExpectErrors();
    // The opening and closing halves are collected apart and joined afterwards. As each round adds
    // the same closing text, plain appending gives a correctly nested document.
    std::string open;
    std::string close;
    // Each round opens two levels, Extension and Additional. With the root that makes twice the
    // limit plus one, for example 21 levels for a limit of 10, so the test goes past the limit
    // whatever its value is.
    for (size_t i = 0; i < NLX_XML_MAX_DEPTH; ++i) {
        open += "<tt:Extension><tt:Additional><tt:InterfaceToken>x</tt:InterfaceToken>";
        close += "</tt:Additional></tt:Extension>";
    }
    NLX_OnvifNetworkZeroConfiguration zero;
    EXPECT_EQ(ReadOnvif(zero, Doc("NetworkZeroConfiguration",
                                  "<tt:InterfaceToken>x</tt:InterfaceToken>" + open + close)),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

}  // namespace
