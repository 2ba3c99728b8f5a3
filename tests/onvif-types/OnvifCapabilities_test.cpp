/*
 * Reads a device's whole capabilities answer into a tree of nested objects and checks values at
 * several depths, then looks at how single capability classes treat unknown elements and missing
 * members. The read variant of each listed class is looked up by name, and two short documents
 * show what the closed and open variants mean in practice. Presence flags decide what some classes
 * write after a read, while others write their members regardless. Pointers are asserted before
 * the checks that go through them, so a missing branch ends the test instead of crashing it.
 */
#include "onvif-types/OnvifCapabilities.h"

#include <gtest/gtest.h>

#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Fixture;
using nlx_test::ReadOnvif;
using nlx_test::WithComments;
using nlx_test::WriteOnvif;

const std::string kNs = " xmlns=\"http://www.onvif.org/ver10/schema\"";

// Takes no attributes, since the types tested here are filled from child elements alone.
std::string Doc(const std::string& name, const std::string& body) {
    return "<tt:" + name + " xmlns:tt=\"http://www.onvif.org/ver10/schema\">" + body +
           "</tt:" + name + ">";
}

class OnvifCapabilitiesTest : public nlx_test::LogTest {};

// What the ONVIF device protocol takes from a device's answer.
TEST_F(OnvifCapabilitiesTest, TreeOfADeviceWithEveryService) {
    // Both texts have to give the same tree. The object is made anew in each round, so nothing
    // left from the first can satisfy the checks of the second.
    for (const std::string& xml :
         {Fixture("capabilities.xml"), WithComments(Fixture("capabilities.xml"))}) {
        NLX_OnvifCapabilities c;
        // This root element belongs to the device service namespace and not to the schema
        // namespace Doc uses, so its name and namespace are passed explicitly.
        ASSERT_EQ(ReadOnvif(c, xml, L"Capabilities", NLX_NAMESPACE_ONVIF_DEVICE), 0) << xml;
        ASSERT_TRUE(c.Device && c.Media && c.PTZ && c.Analytics && c.Events && c.Imaging &&
                    c.Extension);
        EXPECT_EQ(c.Device->XAddr, L"http://192.0.2.10/onvif/device_service");
        EXPECT_EQ(c.Media->XAddr, L"http://192.0.2.10/onvif/media_service");
        EXPECT_EQ(c.PTZ->XAddr, L"http://192.0.2.10/onvif/ptz_service");
        EXPECT_EQ(c.Imaging->XAddr, L"http://192.0.2.10/onvif/imaging_service");
        EXPECT_TRUE(c.Analytics->RuleSupport);
        EXPECT_FALSE(c.Events->WSPausableSubscriptionManagerInterfaceSupport);
        ASSERT_TRUE(c.Media->StreamingCapabilities && c.Media->Extension);
        EXPECT_TRUE(c.Media->StreamingCapabilities->RTPMulticast);
        EXPECT_EQ(c.Media->Extension->ProfileCapabilities->MaximumNumberOfProfiles, 10);
        const NLX_OnvifDeviceCapabilities& device = *c.Device;
        ASSERT_TRUE(device.Network && device.System && device.IO && device.Security);
        EXPECT_FALSE(device.Network->IPVersion6);
        // Asserted before indexing, as the next line would read past the end of a shorter list.
        ASSERT_EQ(device.System->SupportedVersions.size(), 3u);
        EXPECT_EQ(device.System->SupportedVersions[1]->Minor, 40);
        EXPECT_TRUE(device.System->Extension->HttpSupportInformation);
        // These commands are plain strings to the reader: the tt: prefix and the bar stay part of
        // the value.
        EXPECT_EQ(device.IO->Extension->AuxiliaryCommands,
                  (std::vector<std::wstring>{L"tt:Wiper|On", L"tt:IRLamp|Auto"}));
        // The flags for TLS 1.1 and 1.2 are members of the class itself, while the one for TLS 1.0
        // sits in its extension.
        EXPECT_TRUE(device.Security->TLS1_1 && device.Security->TLS1_2);
        EXPECT_FALSE(device.Security->Extension->TLS1_0);
        EXPECT_EQ(device.Security->Extension->Extension->SupportedEAPMethod,
                  (std::vector<int32_t>{0}));
        const NLX_OnvifCapabilitiesExtension& extension = *c.Extension;
        ASSERT_TRUE(extension.DeviceIO && extension.Recording && extension.Search &&
                    extension.Replay && extension.Receiver && extension.AnalyticsDevice &&
                    extension.Extensions);
        EXPECT_EQ(extension.DeviceIO->AudioOutputs, 1);
        EXPECT_FALSE(extension.Receiver->RTP_Multicast);
        EXPECT_EQ(extension.Receiver->MaximumRTSPURILength, 256);
        EXPECT_TRUE(extension.AnalyticsDevice->RuleSupport);
    }
    std::string written;
    NLX_OnvifCapabilities c;
    ASSERT_EQ(
        ReadOnvif(c, Fixture("capabilities.xml"), L"Capabilities", NLX_NAMESPACE_ONVIF_DEVICE), 0);
    ASSERT_EQ(WriteOnvif(c, L"Capabilities", written), 0);
    // A dot cannot be part of a C++ identifier, so the member is TLS1_1 while the element has to
    // be written as TLS1.1. X.509Token is handled in the same way.
    EXPECT_NE(written.find("<TLS1.1>true</TLS1.1><TLS1.2>true</TLS1.2>"), std::string::npos);
    EXPECT_NE(written.find("<X.509Token>false</X.509Token>"), std::string::npos);
}

// Which capability classes refuse an element they do not take and which
// skip it.
TEST_F(OnvifCapabilitiesTest, ClosedAndOpenCapabilityClasses) {
    // A closed class fails the read on an element it does not know and an open one skips it. The
    // names are given without the common NLX_Onvif prefix, which the lookup below adds.
    const wchar_t* closed[] = {L"Capabilities",
                               L"DeviceCapabilities",
                               L"NetworkCapabilities",
                               L"SystemCapabilities",
                               L"OnvifVersion",
                               L"IOCapabilities",
                               L"SecurityCapabilitiesExtension",
                               L"ImagingCapabilities",
                               L"RealTimeStreamingCapabilities",
                               L"AnalyticsDeviceCapabilities"};
    const wchar_t* open[] = {L"CapabilitiesExtension",
                             L"AnalyticsCapabilities",
                             L"EventCapabilities",
                             L"PTZCapabilities",
                             L"MediaCapabilities",
                             L"MediaCapabilitiesExtension",
                             L"ProfileCapabilities",
                             L"DeviceIOCapabilities",
                             L"DisplayCapabilities",
                             L"RecordingCapabilities",
                             L"SearchCapabilities",
                             L"ReplayCapabilities",
                             L"ReceiverCapabilities",
                             L"NetworkCapabilitiesExtension",
                             L"SystemCapabilitiesExtension",
                             L"IOCapabilitiesExtension",
                             L"SecurityCapabilities",
                             L"SecurityCapabilitiesExtension2",
                             L"Dot11Capabilities"};
    const wchar_t* opaque[] = {L"CapabilitiesBase",
                               L"CapabilitiesExtension2",
                               L"DeviceCapabilitiesExtension",
                               L"NetworkCapabilitiesExtension2",
                               L"SystemCapabilitiesExtension2",
                               L"IOCapabilitiesExtension2",
                               L"RealTimeStreamingCapabilitiesExtension",
                               L"AnalyticsDeviceExtension"};
    // Gives -1 for a name that is not found, so a misspelt entry is reported by the comparison and
    // its message instead of dereferencing null.
    auto variant = [](const wchar_t* name) {
        const NLX_OnvifTypeInfo* info = NLX_OnvifFindClass(std::wstring(L"NLX_Onvif") + name);
        return info ? static_cast<int>(info->read) : -1;
    };
    for (const wchar_t* name : closed) EXPECT_EQ(variant(name), NLX_ONVIF_READ_CLOSED) << name;
    for (const wchar_t* name : open) EXPECT_EQ(variant(name), NLX_ONVIF_READ_OPEN) << name;
    for (const wchar_t* name : opaque) EXPECT_EQ(variant(name), NLX_ONVIF_READ_OPAQUE) << name;
    // Ten closed, nineteen open and eight opaque classes make 37. The sum covers these lists
    // alone, so a new class has to be entered in one of them by hand and the number raised.
    EXPECT_EQ(std::size(closed) + std::size(open) + std::size(opaque), 37u);
    // a foreign element inside Device fails, inside Media it is skipped
    NLX_OnvifCapabilities c;
    // Media skips Vendor with everything inside it, so the nested address x must not end up in
    // Media's XAddr, which is m.
    ASSERT_EQ(ReadOnvif(c, Doc("Capabilities",
                               "<tt:Media><tt:Vendor><tt:XAddr>x</tt:XAddr></tt:Vendor>"
                               "<tt:XAddr>m</tt:XAddr></tt:Media><tt:Extension><tt:Extension/>"
                               "</tt:Extension>")),
              0);
    EXPECT_EQ(c.Media->XAddr, L"m");
    EXPECT_FALSE(c.Extension->Extensions) << "Extension without the s is not taken";
    log.ExpectErrors();
    // The same Vendor element inside Device, a closed class, fails the read of the whole document.
    EXPECT_EQ(ReadOnvif(c, Doc("Capabilities", "<tt:Device><tt:Vendor/></tt:Device>")),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(OnvifCapabilitiesTest, FlaggedMembersAndLists) {
    NLX_OnvifNetworkCapabilities network;
    // A new object has the flags of these four members set and writes each as false. After a read
    // that contains IPFilter alone, the other three flags are cleared and their elements disappear
    // from the output.
    EXPECT_EQ(WriteOnvif(network), "<NetworkCapabilities" + kNs +
                                       "><IPFilter>false</IPFilter><ZeroConfiguration>false"
                                       "</ZeroConfiguration><IPVersion6>false</IPVersion6>"
                                       "<DynDNS>false</DynDNS></NetworkCapabilities>");
    ASSERT_EQ(ReadOnvif(network, Doc("NetworkCapabilities", "<tt:IPFilter>true</tt:IPFilter>")), 0);
    EXPECT_EQ(WriteOnvif(network),
              "<NetworkCapabilities" + kNs + "><IPFilter>true</IPFilter></NetworkCapabilities>");
    NLX_OnvifSecurityCapabilities security;
    // These eight members are written whether or not they were read: even an empty element comes
    // back with each of them as false, unlike the network capabilities above.
    ASSERT_EQ(ReadOnvif(security, Doc("SecurityCapabilities", "")), 0);
    EXPECT_EQ(WriteOnvif(security),
              "<SecurityCapabilities" + kNs +
                  "><TLS1.1>false</TLS1.1><TLS1.2>false</TLS1.2><OnboardKeyGeneration>false"
                  "</OnboardKeyGeneration><AccessPolicyConfig>false</AccessPolicyConfig>"
                  "<X.509Token>false</X.509Token><SAMLToken>false</SAMLToken><KerberosToken>"
                  "false</KerberosToken><RELToken>false</RELToken></SecurityCapabilities>");
    // The id is the zero-based position in the table, so the fifth entry is 4. The identifier
    // carries an underscore where the table's name has the dot, and the two have to stay in step
    // when entries are added or moved.
    EXPECT_EQ(NLX_TokenOnvifSecurityCapabilitiesId::X_509Token, 4);
    EXPECT_STREQ(NLX_TokenOnvifSecurityCapabilities::Table()[4].name, L"X.509Token");
    NLX_OnvifMediaCapabilitiesExtension media;
    // This class keeps its content behind a pointer, which is null in a new object, so nothing is
    // written inside the element.
    EXPECT_EQ(WriteOnvif(media),
              "<MediaCapabilitiesExtension" + kNs + "></MediaCapabilitiesExtension>");
}

}  // namespace
