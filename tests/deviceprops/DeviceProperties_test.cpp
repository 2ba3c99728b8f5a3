#include "deviceprops/DeviceProperties.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "FilledProperties.h"
#include "GroupTestUtil.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "support/LogCapture.h"
#include "support/TestSourceDir.h"

namespace {

using nlx_test::ReadGroup;
using nlx_test::WriteGroup;

class DevicePropertiesTest : public nlx_test::LogTest {
  protected:
    static std::string Fixture(const char* name) {
        std::ifstream in(std::string(NLX_TEST_SOURCE_DIR) + "/fixtures/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // A properties element around the text.
    static NLX_Status ReadText(NLX_DeviceProperties& p, const std::string& inner) {
        return ReadGroup<NLX_TokenProperties>(p, "<properties>" + inner + "</properties>");
    }
    static std::string Communications(const std::string& inner) {
        return "<communications>" + inner + "</communications>";
    }
    static bool Has(const std::string& text, const std::string& fragment) {
        return text.find(fragment) != std::string::npos;
    }
};

TEST_F(DevicePropertiesTest, DefaultWritesEveryDefaultAndReadsBackEqual) {
    NLX_DeviceProperties p;
    // typing fills in the video defaults that a read completes to
    p.SetCameraType(NLX_DEFAULT_CAMERA_TYPE);
    const std::string expected = Fixture("default-properties.xml");
    ASSERT_FALSE(expected.empty());
    NLX_Status status = -1;
    EXPECT_EQ(WriteGroup(p, &status), expected);
    EXPECT_EQ(status, 0);

    // a typed root already holds the one default item of the metadata and PTZ
    // lists, so it reads back exactly
    const std::string again = expected;
    NLX_DeviceProperties back;
    back.SetDeviceName(L"old");
    ASSERT_EQ(ReadGroup<NLX_TokenProperties>(back, expected), 0);
    EXPECT_FALSE(back.IsModified(true));
    EXPECT_EQ(WriteGroup(back), again);
    EXPECT_EQ(back.GetPortKvx(), (NLX_DevicePort{53935, true}));
    EXPECT_EQ(back.GetPortAnalytics(), (NLX_DevicePort{4434, true}));
    EXPECT_EQ(back.GetTransportWeb(), NLX_SERVICE_TRANSPORT_TCP);
    EXPECT_EQ(back.GetAnalytics(), nullptr);
    ASSERT_NE(back.GetTimeZones(), nullptr);
    EXPECT_EQ(back.GetTimeZones()->GetId(), L"TimeZones_0");
}

TEST_F(DevicePropertiesTest, CommunicationsValues) {
    NLX_DeviceProperties p;
    p.SetCameraType(NLX_DEFAULT_CAMERA_TYPE);
    // lists read back with one default item: hold it already
    p.GetMetadata()->AddDefaultItemIfEmpty();
    p.GetPtz()->AddDefaultItemIfEmpty();
    p.SetTransportWeb(NLX_SERVICE_TRANSPORT_UDP);
    p.SetTransportKvx(NLX_SERVICE_TRANSPORT_TCP_TLS);
    p.EditAddress(true).Parse(L"192.168.1.10:53935");
    p.EditNetmask(true).Parse(L"255.255.255.0");
    p.SetEthernetMtu(1400);
    p.SetTelnetEnabled(true);
    p.SetSnmpRoCommunity(L"ro");
    p.SetSnmpClientCertIds({L"a", L"b c"});
    std::string out = WriteGroup(p);
    EXPECT_TRUE(Has(out, "<transportweb>UDP</transportweb>"));
    EXPECT_TRUE(Has(out, "<transportkvx>TCP_TLS</transportkvx>"));
    EXPECT_TRUE(Has(out,
                    "<address>192.168.1.10:53935</address>\r\n      <port>53935</port>\r\n"
                    "      <netmask>255.255.255.0</netmask>"));
    EXPECT_TRUE(Has(out, "<ethernetmtu>1400</ethernetmtu>"));
    EXPECT_TRUE(Has(out, "<telneten>true</telneten>"));
    EXPECT_TRUE(Has(out, "<snmprocommunity>ro</snmprocommunity>"));
    EXPECT_FALSE(Has(out, "snmprwcommunity"));

    NLX_DeviceProperties back;
    ASSERT_EQ(ReadGroup<NLX_TokenProperties>(back, out), 0);
    EXPECT_EQ(WriteGroup(back), out);
    EXPECT_EQ(back.GetAddress().GetPort(), 53935);
    EXPECT_EQ(back.GetSnmpClientCertIds(), (std::vector<std::wstring>{L"a", L"b c"}));

    back.SetTransportWeb(NLX_SERVICE_TRANSPORT_TCP);
    EXPECT_FALSE(Has(WriteGroup(back), "transportweb"));
}

TEST_F(DevicePropertiesTest, CommunicationsReading) {
    NLX_DeviceProperties p;
    p.SetPortAnalytics(4434, false);
    p.SetEthernetMtu(1400);
    ASSERT_EQ(ReadText(p, Communications("<transportrtsp>TCP</transportrtsp>"
                                         "<serialmode>RS-485-2-wire</serialmode>"
                                         "<serialprotocol>PelcoP</serialprotocol>"
                                         "<serialbaudrate>0x2580</serialbaudrate>"
                                         "<portanalytics>4000</portanalytics>"
                                         "<transportonvif>QUIC</transportonvif>"
                                         "<ipconfigmode>dhcp</ipconfigmode>")),
              0);
    EXPECT_EQ(p.GetTransportPassThrough(), NLX_SERVICE_TRANSPORT_TCP);
    EXPECT_EQ(p.GetSerialMode(), NLX_SERIALMODE_RS485_2WIRE);
    EXPECT_EQ(static_cast<int32_t>(p.GetSerialProtocol()), 11);
    EXPECT_EQ(p.GetSerialBaudRate(), 9600u);
    EXPECT_EQ(p.GetPortAnalytics(), (NLX_DevicePort{4000, true}));
    EXPECT_EQ(p.GetTransportOnvif(), -1);
    EXPECT_EQ(p.GetEthernetMtu(), 1400u);  // kept: the element was missing
    EXPECT_EQ(p.GetIpConfigMode(), NLX_IPCONFIG_DHCP);
    std::string out = WriteGroup(p);
    EXPECT_TRUE(Has(out, "<transportpassthrough>TCP</transportpassthrough>"));
    EXPECT_FALSE(Has(out, "transportrtsp"));
    EXPECT_FALSE(Has(out, "transportonvif"));  // unknown names are not written back

    ASSERT_EQ(ReadText(p, Communications("<serialmode>RS-232</serialmode>")), 0);
    EXPECT_EQ(p.GetSerialMode(), -1);
    EXPECT_EQ(static_cast<int32_t>(p.GetSerialProtocol()), -1);  // reset before reading
    EXPECT_FALSE(Has(WriteGroup(p), "serialmode"));
}

TEST_F(DevicePropertiesTest, UnknownElementsFail) {
    log.ExpectErrors();
    const char* cases[] = {
        "<unknown>1</unknown>",
        "<properties></properties>",
        "<communications><portkvx>1</portkvx><portx>2</portx></communications>",
        "<communications><communications/></communications>",
        "<wired802dot1x><enabled>true</enabled><method>x</method></wired802dot1x>",
        "<communications><address>not an address</address></communications>",
        "<name>a<b/></name>",
    };
    for (const char* inner : cases) {
        NLX_DeviceProperties p;
        EXPECT_NE(ReadText(p, inner), 0) << inner;
    }
    NLX_DeviceProperties p;
    EXPECT_EQ(ReadText(p, "<dnsdomain>x</dnsdomain><bogus/>"), NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(p.GetDnsDomain(), L"x");  // what was read before the failure stays
}

TEST_F(DevicePropertiesTest, BootArgumentsAndScopes) {
    NLX_DeviceProperties p;
    ASSERT_EQ(ReadText(p,
                       "<ubootargs>console=ttyS0</ubootargs>"
                       "<scopelist>\"onvif://www.onvif.org/name/A\", \"onvif://x/y\"</scopelist>"),
              0);
    EXPECT_EQ(p.GetBootArgsConsole(), L"console=ttyS0");
    EXPECT_EQ(p.GetBootArgsNoConsole(), L"console=ttyS0");
    ASSERT_EQ(p.GetScopes().size(), 2u);
    EXPECT_EQ(p.GetScopes()[1].GetKind(), NLX_SCOPE_CONFIGURABLE);
    std::string out = WriteGroup(p);
    EXPECT_TRUE(Has(out,
                    "<ubootargsconsole>console=ttyS0</ubootargsconsole>\r\n"
                    "   <ubootargsnoconsole>console=ttyS0</ubootargsnoconsole>"));
    EXPECT_FALSE(Has(out, "<ubootargs>"));
    EXPECT_TRUE(Has(out,
                    "<scopelist>&quot;onvif://www.onvif.org/name/A&quot;, "
                    "&quot;onvif://x/y&quot;</scopelist>"));

    NLX_XmlWriter writer;
    std::string noBoot;
    writer.Open(&noBoot, NLX_XML_FORM_BARE, L"");
    ASSERT_EQ(p.WriteProperties(writer, false), 0);
    EXPECT_FALSE(Has(noBoot, "uboot"));
    // the five boot lines and nothing else are left out
    std::string withoutBoot;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        if (!Has(line, "uboot"))
            withoutBoot += line + "\n";
    }
    EXPECT_EQ(noBoot, withoutBoot);

    // only configurable scopes are written; reading back an empty list keeps none
    p.EditScopes(true).clear();
    p.EditScopes(true).emplace_back(NLX_SCOPE_FIXED, L"onvif://www.onvif.org/type/ptz");
    out = WriteGroup(p);
    EXPECT_TRUE(Has(out, "<scopelist></scopelist>"));
    NLX_DeviceProperties back;
    ASSERT_EQ(ReadGroup<NLX_TokenProperties>(back, out), 0);
    EXPECT_TRUE(back.GetScopes().empty());
}

TEST_F(DevicePropertiesTest, ChildGroupsKeepTheirContent) {
    const std::string inner =
        "<video id=\"Video_0\"><encoder id=\"e1\"><videocodec>H265</videocodec></encoder></video>"
        "<analytics><enabled>true</enabled></analytics>"
        "<ptz id=\"Ptz_0\" name=\"PTZ 1\"><ptzconfiguration id=\"c\"><defpanspeed>3</defpanspeed>"
        "</ptzconfiguration></ptz>";
    NLX_DeviceProperties p;
    ASSERT_EQ(ReadText(p, inner), 0);
    EXPECT_EQ(p.GetAccessControl(), nullptr);
    EXPECT_EQ(p.GetBehavior(), nullptr);
    ASSERT_NE(p.GetAnalytics(), nullptr);
    EXPECT_EQ(p.GetAnalytics()->GetId(), L"Analytics_0");
    std::string out = WriteGroup(p);
    ASSERT_NE(p.GetVideo()->FindStream(L"e1"), nullptr);
    EXPECT_EQ(p.GetVideo()->FindStream(L"e1")->GetVideoCodec(), NLX_VIDEO_CODEC_H265);
    EXPECT_TRUE(Has(out, "<encoder id=\"e1\""));
    EXPECT_TRUE(Has(out,
                    "<analytics id=\"Analytics_0\" name=\"Analytics 1\">\r\n"
                    "      <enabled>true</enabled>\r\n"
                    "      <analyticsconfiguration id=\"AnalyticsConfiguration_0\""));
    EXPECT_TRUE(Has(out,
                    "<ptzconfiguration id=\"c\" name=\"PTZ Configuration 1\">\r\n"
                    "         <defpanspeed>3</defpanspeed>"));
    EXPECT_LT(out.find("<ptz "), out.find("<analytics "));  // write order
    NLX_DeviceProperties back;
    ASSERT_EQ(ReadGroup<NLX_TokenProperties>(back, out), 0);
    EXPECT_EQ(WriteGroup(back), out);

    // copies are deep and keep the children
    NLX_DeviceProperties copy(back);
    std::unique_ptr<NLX_DevicePropertiesBase> clone(back.Clone());
    back.ResetPtz();
    back.SetDeviceName(L"changed");
    EXPECT_TRUE(back.IsModified(false));
    EXPECT_EQ(WriteGroup(copy), out);
    EXPECT_EQ(WriteGroup(*clone), out);
    EXPECT_TRUE(Has(WriteGroup(back),
                    "<ptz id=\"Ptz_0\" name=\"PTZ 1\">\r\n"
                    "      <ptzconfiguration id=\"PtzConfiguration_0\" "
                    "name=\"PTZ Configuration 1\">\r\n      </ptzconfiguration>\r\n   </ptz>"));
}

TEST_F(DevicePropertiesTest, ModifiedCameraTypeAndLegacyPtzReinit) {
    NLX_DeviceProperties p;
    EXPECT_FALSE(p.IsModified(true));
    p.GetPtz()->SetName(L"x");
    EXPECT_FALSE(p.IsModified(false));
    EXPECT_TRUE(p.IsModified(true));
    p.SetChartNtcip(true);
    p.SetHttpsCertId(L"cert");
    EXPECT_FALSE(p.IsModified(false));
    p.EditDeviceName(false) = L"cam";
    EXPECT_FALSE(p.IsModified(false));
    p.EditSerialMode(true) = NLX_SERIALMODE_RS485;
    EXPECT_TRUE(p.IsModified(false));

    ASSERT_EQ(ReadText(p, Communications("<serialprotocol>Cohu</serialprotocol>")), 0);
    p.SetCameraType(10);
    EXPECT_EQ(static_cast<int32_t>(p.GetSerialProtocol()), 3);
    EXPECT_EQ(p.GetVideo()->GetCameraType(), 10u);
    ASSERT_EQ(p.ResetAnalytics(), 0);
    EXPECT_EQ(p.GetAnalytics()->GetCameraType(), 10u);

    // the older elements become the behaviour's periodic PTZ initialisation task
    const std::string legacy =
        "<ptzreiniten>true</ptzreiniten><ptzreinittod>04:00:00</ptzreinittod>";
    ASSERT_EQ(ReadText(p, legacy), 0);
    EXPECT_TRUE(p.HasPtzReinit());
    ASSERT_NE(p.GetBehavior(), nullptr);
    bool enabled = false;
    NLX_Timestamp start;
    p.GetBehavior()->GetPeriodicPtzInit(enabled, start);
    EXPECT_TRUE(enabled);
    EXPECT_EQ(start.hour, 4);
    EXPECT_FALSE(p.IsModified(true));
    const std::string out = WriteGroup(p);
    EXPECT_FALSE(Has(out, "ptzreinit"));
    EXPECT_TRUE(Has(out, "name=\"Periodic PTZ Initialization Task\""));
    // read again with the behaviour and the older elements: still one task
    NLX_DeviceProperties again;
    ASSERT_EQ(ReadGroup<NLX_TokenProperties>(
                  again, out.substr(0, out.rfind("</properties>")) + legacy + "</properties>"),
              0);
    EXPECT_EQ(again.GetBehavior()->GetTasks().size(), 1u);
}

TEST_F(DevicePropertiesTest, EveryGroupRoundTrips) {
    NLX_DeviceProperties p;
    p.SetCameraType(NLX_DEFAULT_CAMERA_TYPE);  // a complete video group, as reading makes it
    nlx_test::FillGroups(p);
    const std::string out = WriteGroup(p);
    for (const char* element :
         {"<accesscontrol ", "<timezones ", "<metadata ", "<ptz ", "<servers ", "<analytics "}) {
        EXPECT_TRUE(Has(out, element)) << element;
    }
    EXPECT_TRUE(Has(out, "<transmitmode>multicast</transmitmode>"));
    EXPECT_TRUE(Has(out, "<defpanspeed>40</defpanspeed>"));

    NLX_DeviceProperties back;
    ASSERT_EQ(ReadGroup<NLX_TokenProperties>(back, out), 0);
    EXPECT_FALSE(back.IsModified(true));
    EXPECT_EQ(WriteGroup(back), out);
    // the groups read back as their own classes, not as kept text
    EXPECT_TRUE(back.GetAccessControl()->GetEnabled());
    EXPECT_EQ(back.GetAccessControl()->GetAuthRealm(), "Device S/N 1234");
    ASSERT_EQ(back.GetAccessControl()->GetUsers()->GetCount(), 1u);
    EXPECT_TRUE(back.GetTimeZones()->GetAutoDst());
    EXPECT_EQ(back.GetTimeZones()->GetSelectedZone().Info().displayName,
              L"(UTC+01:00) Europe/Berlin");
    EXPECT_EQ(back.GetMetadata()->GetItems().front()->GetTransmitMode(), NLX_METADATA_MULTICAST);
    EXPECT_EQ(back.GetPtz()->GetItems().front()->GetDefaultPanSpeed(), 40u);
    ASSERT_EQ(back.GetServers()->GetCount(), 1u);
    EXPECT_EQ(back.GetServers()->GetItems().front()->GetUserName(), L"mailer");
    EXPECT_FALSE(back.GetAnalytics()->GetEnabled());
    EXPECT_EQ(back.GetAnalytics()->GetSourceProfileId(), L"Profile_0");

    NLX_DeviceProperties copy(back);
    back.GetPtz()->GetItems().front()->SetDefaultPanSpeed(7);
    EXPECT_EQ(WriteGroup(copy), out);  // deep copy
}

TEST_F(DevicePropertiesTest, ProfilesNamingThePtzGroupGetItsFirstConfiguration) {
    NLX_DeviceProperties p;
    p.SetCameraType(NLX_DEFAULT_CAMERA_TYPE);
    ASSERT_GE(p.GetVideo()->GetProfileCount(), 2u);
    const std::wstring group = p.GetPtz()->GetId();
    ASSERT_FALSE(group.empty());
    p.GetVideo()->GetProfile(0)->SetPtzId(group);
    p.GetVideo()->GetProfile(1)->SetPtzId(L"other");
    std::string out = WriteGroup(p);
    const std::string config = "<ptzconfiguration id=\"PtzConfiguration_0\"";
    ASSERT_TRUE(Has(out, config));
    out.replace(out.find(config), config.size(), "<ptzconfiguration id=\"first\"");

    NLX_DeviceProperties back;
    ASSERT_EQ(ReadGroup<NLX_TokenProperties>(back, out), 0);
    EXPECT_EQ(back.GetVideo()->GetProfile(0)->GetPtzId(), L"first");
    EXPECT_EQ(back.GetVideo()->GetProfile(1)->GetPtzId(), L"other");
    EXPECT_FALSE(back.IsModified(true));

    // without a PTZ group the ids stay as written
    const size_t from = out.find("<ptz ");
    const std::string end = "</ptz>";
    const size_t to = out.find(end, from) + end.size();
    ASSERT_NE(from, std::string::npos);
    NLX_DeviceProperties none;
    ASSERT_EQ(ReadGroup<NLX_TokenProperties>(none, out.substr(0, from) + out.substr(to)), 0);
    EXPECT_EQ(none.GetPtz(), nullptr);
    EXPECT_EQ(none.GetVideo()->GetProfile(0)->GetPtzId(), group);
}

}  // namespace
