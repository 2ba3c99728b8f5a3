#include "onvif-messages/OnvifDeviceMessages.h"

#include <gtest/gtest.h>

#include "onvif-messages/OnvifMessageTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Fixture;
using nlx_test::ReadOnvif;
using nlx_test::WithComments;
using nlx_test::WriteOnvif;

const std::string kNs = " xmlns=\"http://www.onvif.org/ver10/device/wsdl\"";
const wchar_t* const kDevice = NLX_NAMESPACE_ONVIF_DEVICE;

template <class T>
std::wstring Root() {
    return std::wstring(T::kInfo.className).substr(18);
}

template <class T>
std::string Write(T& element) {
    std::string xml;
    NLX_Status status = WriteOnvif(element, Root<T>(), xml, NLX_XML_WRITER_COMPACT, kDevice);
    return status == 0 ? xml : "status " + std::to_string(status);
}

template <class T>
NLX_Status Read(T& element, const std::string& content, const std::string& attrs = "") {
    const std::string name = nlx_test::Narrow(Root<T>());
    return ReadOnvif(element,
                     "<d:" + name + " xmlns:d=\"http://www.onvif.org/ver10/device/wsdl\"" + attrs +
                         ">" + content + "</d:" + name + ">",
                     Root<T>(), kDevice);
}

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
        EXPECT_TRUE(uris.SupportInfoUriPresent);
        EXPECT_FALSE(uris.SystemBackupUriPresent);
        EXPECT_TRUE(uris.Extension);
        EXPECT_EQ(Write(uris).find("SystemBackupUri"), std::string::npos);
        EXPECT_NE(Write(uris).find("<Extension></Extension>"), std::string::npos);
    }
}

TEST_F(DeviceMessagesTest, RequestsWriteTheirChildren) {
    NLX_OnvifDeviceMsgGetServices services;
    EXPECT_EQ(Write(services),
              "<GetServices" + kNs + "><IncludeCapability>false</IncludeCapability></GetServices>");
    NLX_OnvifDeviceMsgGetCapabilities caps;
    caps.Category = {0, 6};
    EXPECT_EQ(Write(caps), "<GetCapabilities" + kNs +
                               "><Category>All</Category><Category>PTZ</Category>"
                               "</GetCapabilities>");
    ASSERT_EQ(Read(caps, "<d:Category>Media</d:Category>"), 0);
    EXPECT_EQ(caps.Category, (std::vector<int32_t>{0, 6, 5}));
    NLX_OnvifDeviceMsgSetSystemDateAndTime set;
    set.DateTimeType = 1;
    ASSERT_EQ(NLX_NewPointee(set.TimeZone), 0);
    set.TimeZone->TZ = L"CET-1CEST";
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
    ASSERT_EQ(Read(reset, "<d:FactoryDefault>hard</d:FactoryDefault>"), 0);
    EXPECT_EQ(reset.FactoryDefault, -1);
}

// A request that would carry "???" for a required value is refused before
// anything of it is sent.
TEST_F(DeviceMessagesTest, UnsetRequiredValuesAreNotWritten) {
    log.ExpectErrors();
    NLX_OnvifDeviceMsgGetSystemLog request;
    EXPECT_EQ(Write(request), "status 200");
    request.LogType = 7;
    EXPECT_EQ(Write(request), "status 200");
    NLX_OnvifDeviceMsgGetCapabilities caps;
    caps.Category = {0, -1};
    EXPECT_EQ(Write(caps), "status 200");
    EXPECT_FALSE(log.EntriesOfType(NLX_LOG_ABORT).empty());
}

TEST_F(DeviceMessagesTest, CapabilityGroupsAreAttributeOnly) {
    NLX_OnvifDeviceMsgNetworkCapabilities network;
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
    EXPECT_TRUE(security.TLS1_2 && security.TLS1_2Present);
    EXPECT_FALSE(security.TLS1_0Present || security.TLS1_1Present);
    EXPECT_EQ(Write(security), "<SecurityCapabilities" + kNs +
                                   " TLS1.2=\"true\" SupportedEAPMethods=\"13 25\" MaxUsers=\"16\">"
                                   "</SecurityCapabilities>");
    log.ExpectErrors();
    NLX_OnvifDeviceMsgSystemCapabilities system;
    EXPECT_EQ(Read(system, "<d:Extra/>"), NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(DeviceMessagesTest, ResponsesFollowTheirOwnRules) {
    NLX_OnvifDeviceMsgGetEndpointReferenceResponse endpoint;
    ASSERT_EQ(Read(endpoint, "<d:Address>x</d:Address><d:GUID>urn:uuid:1</d:GUID>"), 0);
    EXPECT_EQ(endpoint.GUID, L"urn:uuid:1");
    NLX_OnvifDeviceMsgGetServiceCapabilitiesResponse caps;
    ASSERT_EQ(Read(caps,
                   "<d:Capabilities><d:Misc/></d:Capabilities>"
                   "<d:Capabilities><d:Misc AuxiliaryCommands=\"a\"/></d:Capabilities>"),
              0);
    ASSERT_TRUE(caps.Capabilities && caps.Capabilities->Misc);
    EXPECT_EQ(caps.Capabilities->Misc->AuxiliaryCommands, std::vector<std::wstring>{L"a"});
    NLX_OnvifDeviceMsgStartFirmwareUpgradeResponse upgrade;
    ASSERT_EQ(Read(upgrade,
                   "<d:UploadDelay>PT30S</d:UploadDelay>"
                   "<d:ExpectedDownTime>PT2M</d:ExpectedDownTime>"),
              0);
    EXPECT_EQ(upgrade.UploadDelay.ToSeconds(), 30);
    EXPECT_EQ(upgrade.ExpectedDownTime.ToSeconds(), 120);
    NLX_OnvifDeviceMsgUpgradeSystemFirmwareResponse firmware;
    EXPECT_NE(Write(firmware).find("<Message></Message>"), std::string::npos);
    ASSERT_EQ(Read(firmware, ""), 0);
    EXPECT_EQ(Write(firmware).find("Message"), std::string::npos);
    NLX_OnvifDeviceMsgGetSystemDateAndTimeResponse clock;
    ASSERT_EQ(Read(clock, ""), 0);
    EXPECT_FALSE(clock.SystemDateAndTime);

    log.ExpectErrors();
    NLX_OnvifDeviceMsgGetDeviceInformationResponse info;
    EXPECT_EQ(Read(info, "<d:Model>m</d:Model><d:Extra/>"), NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(info.Model, L"m");
}

// A faulty device cannot make a reply's lists grow without bound.
TEST_F(DeviceMessagesTest, RepeatedElementsStopAtTheBound) {
    log.ExpectErrors();
    std::string many;
    for (size_t i = 0; i <= NLX_ONVIF_MAX_LIST_ITEMS; ++i) many += "<d:Service/>";
    NLX_OnvifDeviceMsgGetServicesResponse services;
    EXPECT_EQ(Read(services, many), NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(services.Service.size(), NLX_ONVIF_MAX_LIST_ITEMS);
}

}  // namespace
