/*
 * Checks reading and writing of the network interface types: the interface a device reports, the
 * settings sent to change it, and the IPv4, IPv6, link and wireless parts below them. The first
 * test reads a stored device answer, the others use small documents made by Doc and Address. Child
 * objects hang on pointers that stay null when the element is absent, so tests assert the pointer
 * before they follow it. Enumerations are held as numbers, with -1 for text that matches no name,
 * which the writer shows as three question marks.
 */
#include "onvif-types/OnvifNetworkInterfaces.h"

#include <gtest/gtest.h>

#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Fixture;
using nlx_test::ReadOnvif;
using nlx_test::WithComments;
using nlx_test::WriteOnvif;

// Expected on the root of written documents; nested elements inherit it and are compared without a
// namespace of their own.
const std::string kNs = " xmlns=\"http://www.onvif.org/ver10/schema\"";

// The body is the second argument, and attributes come last because they are optional. If given,
// they must start with a space, as they directly follow the namespace declaration.
std::string Doc(const std::string& name, const std::string& body, const std::string& attrs = "") {
    return "<tt:" + name + " xmlns:tt=\"http://www.onvif.org/ver10/schema\"" + attrs + ">" + body +
           "</tt:" + name + ">";
}

// Makes one address item under the given element name, for instance Manual or LinkLocal. The
// prefix length is fixed at 24 for IPv6 addresses too, so it is no more than a filler there.
std::string Address(const std::string& name, const std::string& address) {
    return "<tt:" + name + "><tt:Address>" + address +
           "</tt:Address><tt:PrefixLength>24</tt:PrefixLength></tt:" + name + ">";
}

class OnvifNetworkInterfacesTest : public nlx_test::LogTest {};

// What the device protocol reads: the hardware address, the IPv4 settings
// and the wireless extension.
TEST_F(OnvifNetworkInterfacesTest, TheDevicesInterfaceReadsIntoItsMembers) {
    // The second round repeats the checks on the text changed by WithComments; the members must
    // come out the same.
    for (bool comments : {false, true}) {
        std::string xml = Fixture("network-interface.xml");
        if (comments)
            xml = WithComments(xml);
        NLX_OnvifNetworkInterface nic;
        // Root name and namespace are passed because the answer's root is called NetworkInterfaces
        // in the device namespace, not NetworkInterface in the schema namespace.
        ASSERT_EQ(ReadOnvif(nic, xml, L"NetworkInterfaces", NLX_NAMESPACE_ONVIF_DEVICE), 0);
        EXPECT_EQ(nic.token, L"eth0");
        EXPECT_TRUE(nic.Enabled);
        // ASSERT ends the test here when the child is missing; an EXPECT would go on and follow a
        // null pointer.
        ASSERT_TRUE(nic.Info);
        EXPECT_EQ(nic.Info->HwAddress, L"00:1A:2B:3C:4D:5E");
        EXPECT_EQ(nic.Info->MTU, 1500);
        ASSERT_TRUE(nic.Link && nic.Link->OperSettings);
        // The number 1 stands for the text Half, as DuplexNamesItsValues shows.
        EXPECT_EQ(nic.Link->OperSettings->Duplex, 1);
        EXPECT_EQ(nic.Link->AdminSettings->Duplex, 0);
        ASSERT_TRUE(nic.IPv4 && nic.IPv4->Config);
        const NLX_OnvifIPv4Configuration& v4 = *nic.IPv4->Config;
        EXPECT_TRUE(v4.DHCP);
        ASSERT_TRUE(v4.FromDHCP);
        EXPECT_EQ(v4.FromDHCP->Address, L"198.51.100.23");
        ASSERT_EQ(v4.Manual.size(), 1u);
        EXPECT_EQ(v4.Manual[0]->Address, L"192.0.2.10");
        EXPECT_EQ(v4.Manual[0]->PrefixLength, 24);
        ASSERT_TRUE(nic.IPv6 && nic.IPv6->Config);
        // DHCP is an enumeration for IPv6, while the IPv4 member of the same name above is a plain
        // flag.
        EXPECT_EQ(nic.IPv6->Config->DHCP, 2);
        ASSERT_EQ(nic.IPv6->Config->FromRA.size(), 1u);
        EXPECT_TRUE(nic.IPv6->Config->Manual.empty());
        ASSERT_TRUE(nic.Extension);
        EXPECT_EQ(nic.Extension->InterfaceType, 71);
        EXPECT_EQ(nic.Extension->Dot3.size(), 1u);
        ASSERT_EQ(nic.Extension->Dot11.size(), 1u);
        const NLX_OnvifDot11Configuration& wifi = *nic.Extension->Dot11[0];
        EXPECT_EQ(wifi.SSID, L"PTZ-Yard");
        EXPECT_EQ(wifi.Mode, 1);
        ASSERT_TRUE(wifi.Security && wifi.Security->PSK);
        EXPECT_EQ(wifi.Security->Mode, 2);
        // Key and Passphrase are separate members, and the flag tells that the document held no
        // Key at all rather than an empty one.
        EXPECT_FALSE(wifi.Security->PSK->KeyPresent);
        EXPECT_EQ(wifi.Security->PSK->Passphrase, L"yard-secret-passphrase");
        // the extension writes in table order: the Dot3 item before the Dot11
        const std::string written = WriteOnvif(nic);
        // If the Dot3 item were not written, find would return npos, the largest value, and the
        // comparison would fail as well.
        EXPECT_LT(written.find("<Dot3"), written.find("<Dot11>"));
        EXPECT_EQ(written.find("LeaseTime"), std::string::npos);
    }
}

TEST_F(OnvifNetworkInterfacesTest, NewSettingsWriteTheirFlaggedMembers) {
    NLX_OnvifNetworkInterfaceSetConfiguration set;
    // Enabled and MTU appear since their flags start set; children held by pointer are null in a
    // new object and leave no trace.
    EXPECT_EQ(WriteOnvif(set), "<NetworkInterfaceSetConfiguration" + kNs +
                                   "><Enabled>false</Enabled><MTU>0</MTU>"
                                   "</NetworkInterfaceSetConfiguration>");
    NLX_OnvifIPv6NetworkInterfaceSetConfiguration v6;
    // A new enumeration has no named value yet and is written as question marks. The backslashes
    // in the literal keep two question marks and the following less-than sign from forming a
    // trigraph, which older C++ standards turn into an opening brace.
    EXPECT_EQ(WriteOnvif(v6), "<IPv6NetworkInterfaceSetConfiguration" + kNs +
                                  "><Enabled>false</Enabled><AcceptRouterAdvert>false"
                                  "</AcceptRouterAdvert><DHCP>?\?\?</DHCP>"
                                  "</IPv6NetworkInterfaceSetConfiguration>");
    NLX_OnvifIPv4NetworkInterfaceSetConfiguration v4;
    ASSERT_EQ(ReadOnvif(v4, Doc("IPv4NetworkInterfaceSetConfiguration",
                                Address("Manual", "192.0.2.7") + Address("Manual", "192.0.2.8"))),
              0);
    // Both flags must be clear: the document named neither member, so the output below holds just
    // the two addresses, in document order.
    EXPECT_FALSE(v4.EnabledPresent || v4.DHCPPresent);
    EXPECT_EQ(WriteOnvif(v4), "<IPv4NetworkInterfaceSetConfiguration" + kNs +
                                  "><Manual><Address>192.0.2.7</Address><PrefixLength>24"
                                  "</PrefixLength></Manual><Manual><Address>192.0.2.8</Address>"
                                  "<PrefixLength>24</PrefixLength></Manual>"
                                  "</IPv4NetworkInterfaceSetConfiguration>");
}

TEST_F(OnvifNetworkInterfacesTest, InterfacesWithoutTokenWriteAnEmptyOne) {
    NLX_OnvifNetworkInterface nic;
    // Gives the reader something to clear. A token missing from the document must reset the
    // member, or a reused object would keep the name of another interface.
    nic.token = L"old";
    // The digit 1 is accepted as a boolean, but the writer spells it true.
    ASSERT_EQ(ReadOnvif(nic, Doc("NetworkInterface", "<tt:Enabled>1</tt:Enabled>")), 0);
    EXPECT_EQ(nic.token, L"");
    EXPECT_EQ(WriteOnvif(nic),
              "<NetworkInterface" + kNs + " token=\"\"><Enabled>true</Enabled></NetworkInterface>");
}

// IPv4 keeps single link-local and DHCP addresses and skips what it does not
// know; IPv6 keeps lists and refuses a foreign child.
TEST_F(OnvifNetworkInterfacesTest, TheTwoAddressFamiliesDiffer) {
    // The inner element has the same name as the outer one, so skipping has to count nesting;
    // stopping at the first Lease that ends would leave the reader inside the outer element.
    const std::string foreign = "<v:Lease xmlns:v=\"urn:v\"><v:Lease/></v:Lease>";
    NLX_OnvifIPv4Configuration v4;
    // The foreign element sits between two link-local addresses. Finding the second address
    // afterwards shows that reading went on behind the skipped part and that the single member
    // keeps the last one.
    ASSERT_EQ(ReadOnvif(v4, Doc("IPv4Configuration", Address("LinkLocal", "169.254.0.1") + foreign +
                                                         Address("LinkLocal", "169.254.0.2"))),
              0);
    ASSERT_TRUE(v4.LinkLocal);
    EXPECT_EQ(v4.LinkLocal->Address, L"169.254.0.2");
    NLX_OnvifIPv6Configuration v6;
    ASSERT_EQ(ReadOnvif(v6, Doc("IPv6Configuration", Address("Manual", "2001:db8::1") +
                                                         Address("Manual", "2001:db8::2") +
                                                         Address("Manual", "2001:db8::3"))),
              0);
    ASSERT_EQ(v6.Manual.size(), 3u);
    EXPECT_EQ(v6.Manual[2]->Address, L"2001:db8::3");
    // Hides the fixture's log from here on, so the expected error is announced on this capture,
    // after the reads that must succeed.
    nlx_test::LogCapture log;
    log.ExpectErrors();
    EXPECT_EQ(ReadOnvif(v6, Doc("IPv6Configuration", foreign)), NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(OnvifNetworkInterfacesTest, DuplexNamesItsValues) {
    NLX_OnvifNetworkInterfaceConnectionSetting link;
    ASSERT_EQ(
        ReadOnvif(link, Doc("NetworkInterfaceConnectionSetting", "<tt:Duplex>Half</tt:Duplex>")),
        0);
    EXPECT_EQ(link.Duplex, 1);
    ASSERT_EQ(
        ReadOnvif(link, Doc("NetworkInterfaceConnectionSetting", "<tt:Duplex>half</tt:Duplex>")),
        0);
    // Names are matched with their case. Unknown text does not fail the read; it becomes -1, and
    // the original spelling is lost when the object is written.
    EXPECT_EQ(link.Duplex, -1);
    EXPECT_NE(WriteOnvif(link).find("<Duplex>?\?\?</Duplex>"), std::string::npos);
}

}  // namespace
