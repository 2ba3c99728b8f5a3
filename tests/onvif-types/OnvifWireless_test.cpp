/*
 * Checks how the ONVIF wireless and 802.1X types treat missing, repeated and unknown elements. A
 * document built by Doc goes through ReadOnvif into an object, and the tests look at its fields,
 * its Present flags or the text WriteOnvif makes of it. Reading into an object that already holds
 * values shows which of them a document leaves alone: a missing element clears its flag, if it has
 * one, but not the stored value.
 */
#include "onvif-types/OnvifWireless.h"

#include <gtest/gtest.h>

#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::ReadOnvif;
using nlx_test::WriteOnvif;

const std::string kNs = " xmlns=\"http://www.onvif.org/ver10/schema\"";

// The name is used for both tags, so it must be the root element that the type being read expects.
std::string Doc(const std::string& name, const std::string& body) {
    return "<tt:" + name + " xmlns:tt=\"http://www.onvif.org/ver10/schema\">" + body +
           "</tt:" + name + ">";
}

class OnvifWirelessTest : public nlx_test::LogTest {};

TEST_F(OnvifWirelessTest, StatusWritesWhatItsFlagsHold) {
    NLX_OnvifDot11Status status;
    // A fresh object writes its optional elements too, with question marks for the enumerations
    // that have no valid value yet.
    EXPECT_EQ(WriteOnvif(status), "<Dot11Status" + kNs +
                                      "><SSID></SSID><BSSID></BSSID><PairCipher>?\?\?</PairCipher>"
                                      "<GroupCipher>?\?\?</GroupCipher><SignalStrength>?\?\?"
                                      "</SignalStrength><ActiveConfigAlias></ActiveConfigAlias>"
                                      "</Dot11Status>");
    // Rate is no child this type knows and is skipped. BSSID, both ciphers and the signal strength
    // are missing, which clears their flags.
    ASSERT_EQ(ReadOnvif(status, Doc("Dot11Status",
                                    "<tt:SSID>yard</tt:SSID><tt:Rate>54</tt:Rate>"
                                    "<tt:ActiveConfigAlias>a</tt:ActiveConfigAlias>")),
              0);
    // Only what the document held is written now; compare the longer output of the fresh object.
    EXPECT_EQ(WriteOnvif(status), "<Dot11Status" + kNs +
                                      "><SSID>yard</SSID><ActiveConfigAlias>a</ActiveConfigAlias>"
                                      "</Dot11Status>");
    // An empty element is a valid document. It turns the four flags off and leaves the SSID set
    // here untouched.
    NLX_OnvifDot11Status empty;
    empty.SSID = L"kept";
    ASSERT_EQ(ReadOnvif(empty, "<tt:Dot11Status xmlns:tt=\"http://www.onvif.org/ver10/schema\"/>"),
              0);
    EXPECT_EQ(empty.SSID, L"kept");
    EXPECT_FALSE(empty.BSSIDPresent || empty.PairCipherPresent || empty.GroupCipherPresent ||
                 empty.SignalStrengthPresent);
}

TEST_F(OnvifWirelessTest, ScanResultsKeepTheirListsInOrder) {
    NLX_OnvifDot11AvailableNetworks found;
    ASSERT_EQ(
        ReadOnvif(found, Doc("Dot11AvailableNetworks",
                             "<tt:SSID>s</tt:SSID>"
                             "<tt:AuthAndMangementSuite>PSK</tt:AuthAndMangementSuite>"
                             "<tt:AuthAndMangementSuite>Dot1X</tt:AuthAndMangementSuite>"
                             "<tt:PairCipher>TKIP</tt:PairCipher><tt:PairCipher>WPA9"
                             "</tt:PairCipher><tt:SignalStrength>Very Good</tt:SignalStrength>")),
        0);
    // Items stay in document order: PSK is 2 and Dot1X is 1, and they are not sorted.
    EXPECT_EQ(found.AuthAndMangementSuite, (std::vector<int32_t>{2, 1}));
    // The unknown WPA9 keeps its place in the list as -1, so the items after such a word would not
    // move up. It is written as question marks.
    EXPECT_EQ(found.PairCipher, (std::vector<int32_t>{1, -1}));
    EXPECT_EQ(found.SignalStrength, 4);
    EXPECT_EQ(WriteOnvif(found), "<Dot11AvailableNetworks" + kNs +
                                     "><SSID>s</SSID><AuthAndMangementSuite>PSK"
                                     "</AuthAndMangementSuite><AuthAndMangementSuite>Dot1X"
                                     "</AuthAndMangementSuite><PairCipher>TKIP</PairCipher>"
                                     "<PairCipher>?\?\?</PairCipher><SignalStrength>Very Good"
                                     "</SignalStrength></Dot11AvailableNetworks>");
}

TEST_F(OnvifWirelessTest, ConfigurationsKeepMissingScalarsAndReplaceSecurity) {
    NLX_OnvifDot11Configuration wifi;
    // The document below has no Priority, so this value has to survive the read and turn up in the
    // output.
    wifi.Priority = 7;
    // The second Security takes the place of the first instead of being merged into it or refused.
    ASSERT_EQ(ReadOnvif(wifi, Doc("Dot11Configuration",
                                  "<tt:SSID>yard</tt:SSID><tt:Vendor>x</tt:Vendor>"
                                  "<tt:Security><tt:Mode>WEP</tt:Mode></tt:Security>"
                                  "<tt:Security><tt:Mode>Dot1X</tt:Mode><tt:Dot1X>cfg1"
                                  "</tt:Dot1X></tt:Security>")),
              0);
    EXPECT_EQ(wifi.Priority, 7);
    ASSERT_TRUE(wifi.Security);
    // Each enumeration counts for itself: Dot1X is 3 as a security mode but 1 in the suite list of
    // the scan results.
    EXPECT_EQ(wifi.Security->Mode, 3);
    EXPECT_FALSE(wifi.Security->AlgorithmPresent);
    EXPECT_NE(WriteOnvif(wifi).find("<Priority>7</Priority>"), std::string::npos);
}

// Open types skip a child they do not know; the 802.1X configuration fails.
TEST_F(OnvifWirelessTest, UnknownChildrenFollowEachTypesVariant) {
    // The element declares its own prefix, so it can be put into any document without a change to
    // the root.
    const std::string foreign = "<v:Band xmlns:v=\"urn:v\">5</v:Band>";
    NLX_OnvifTLSConfiguration tls;
    // The foreign element comes first, which proves that reading goes on after the skip.
    EXPECT_EQ(
        ReadOnvif(tls, Doc("TLSConfiguration", foreign + "<tt:CertificateID>c</tt:CertificateID>")),
        0);
    EXPECT_EQ(tls.CertificateID, L"c");
    // This capture hides the fixture's log of the same name for the rest of the test.
    nlx_test::LogCapture log;
    log.ExpectErrors();
    NLX_OnvifDot1XConfiguration dot1x;
    // Here the foreign element comes last, so the two known children have been read by the time
    // the failure occurs, and they stay in the object.
    EXPECT_EQ(ReadOnvif(dot1x, Doc("Dot1XConfiguration",
                                   "<tt:Identity>cam</tt:Identity>"
                                   "<tt:CACertificateID>ca1</tt:CACertificateID>" +
                                       foreign)),
              NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(dot1x.Identity, L"cam");
    EXPECT_EQ(dot1x.CACertificateID, std::vector<std::wstring>{L"ca1"});
}

}  // namespace
