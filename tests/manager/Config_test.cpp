// The ".kvxcameras" document: a device list that saves and reopens whole,
// the snapshot's texts, the elements each level takes, a device object that
// fails to read, and the other form inside "kvxconfiguration".

#include "manager/core/Config.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "XmlDocument.h"
#include "camera/CameraModels.h"
#include "comms/IoHandleSocket.h"
#include "comms/MessageFactory.h"
#include "deviceprops/DeviceProperties.h"
#include "manager/core/CameraSimulator.h"
#include "manager/core/DeviceReadStates.h"
#include "support/LogCapture.h"
#include "xml/TokenTables.h"
#include "xml/XmlTestUtil.h"

namespace {

constexpr auto kMakerProtocol = static_cast<NLX_eMessageProtocol>(0);

NLX_Version MakeVersion(int32_t major, int32_t minor, int32_t build, bool dated) {
    NLX_Version version;
    version.major = major;
    version.minor = minor;
    version.build = build;
    // the text form keeps the suffix without its padding
    version.suffix = NLX_VERSION_SUFFIX_RELEASE_PACKED;
    version.date.Invalidate();
    if (dated)
        version.date = NLX_Timestamp{2026, 3, 2, 1, 4, 5, 6, 0};
    return version;
}

void ExpectSameSnapshot(const NLX_DeviceReadStates& a, const NLX_DeviceReadStates& b) {
    EXPECT_EQ(a.softwareVersion, b.softwareVersion);
    EXPECT_EQ(a.bootLoaderVersion, b.bootLoaderVersion);
    EXPECT_EQ(a.kernelVersion, b.kernelVersion);
    EXPECT_EQ(a.videoInterfaceVersion, b.videoInterfaceVersion);
    EXPECT_EQ(a.cameraInterfaceVersion, b.cameraInterfaceVersion);
    EXPECT_EQ(a.mainboardVersion, b.mainboardVersion);
    EXPECT_EQ(a.configWriterVersion, b.configWriterVersion);
    EXPECT_EQ(a.configWriterTimestamp, b.configWriterTimestamp);
    EXPECT_EQ(a.macAddress, b.macAddress);
    EXPECT_EQ(a.deviceMode, b.deviceMode);
    EXPECT_EQ(a.uptimeMs, b.uptimeMs);
    EXPECT_EQ(a.lastCommTime, b.lastCommTime);
}

void ExpectUnset(const NLX_DeviceReadStates& states) {
    for (const NLX_Version* v :
         {&states.softwareVersion, &states.bootLoaderVersion, &states.kernelVersion,
          &states.videoInterfaceVersion, &states.cameraInterfaceVersion, &states.mainboardVersion,
          &states.configWriterVersion}) {
        EXPECT_FALSE(v->IsValid());
        EXPECT_FALSE(v->IsDateValid());
    }
    EXPECT_FALSE(states.configWriterTimestamp.IsValid());
    EXPECT_FALSE(states.macAddress.IsSet());
    EXPECT_EQ(states.deviceMode, -1);
    EXPECT_EQ(states.uptimeMs, 0u);
    EXPECT_FALSE(states.lastCommTime.IsValid());
}

std::string Device(const std::string& children) {
    return "<device>" + children + "</device>";
}

std::string ListDocument(const std::string& devices) {
    return nlx_test::InternalDocument("<vostrane><devicelist>" + devices +
                                      "</devicelist></vostrane>");
}

class ConfigTest : public nlx_test::LogTest {
  protected:
    static void SetLink(NLX_Camera& camera, const wchar_t* text, int32_t transport) {
        NLX_Address address;
        ASSERT_EQ(address.Parse(text), NLX_STATUS_OK);
        address.SetTransport(transport);
        camera.GetLinkParams()->SetAddress(address);
    }
    // A snapshot with every value known.
    static void FillSnapshot(NLX_Camera& camera, int32_t seed) {
        camera.SetDeviceVersion(NLX_MessageDevice::kApplication, MakeVersion(3, seed, 1, true),
                                false);
        camera.SetDeviceVersion(NLX_MessageDevice::kBootLoader, MakeVersion(2, seed, 0, false),
                                false);
        camera.SetDeviceVersion(NLX_MessageDevice::kKernel, MakeVersion(4, 9, seed, false), false);
        camera.SetDeviceVersion(NLX_MessageDevice::kVideoInterface, MakeVersion(1, 1, 1, true),
                                false);
        camera.SetDeviceVersion(NLX_MessageDevice::kCameraInterface, MakeVersion(5, 0, 2, false),
                                false);
        camera.SetDeviceVersion(NLX_MessageDevice::kMainboard, MakeVersion(7, 3, seed, false),
                                false);
        {
            NLX_ConfigurationHold hold(camera.GetDeviceProperties());
            camera.GetDeviceProperties()->SetConfigWriter(
                MakeVersion(6, 1, seed, true), NLX_Timestamp{2025, 12, 31, 3, 23, 59, 58, 250});
        }
        const uint8_t mac[6] = {0xAB, 0xCD, 0xEF, 0x01, 0x02, static_cast<uint8_t>(seed)};
        camera.SetMacAddress(NLX_MacAddress(mac));
        camera.SetDeviceMode(seed);
        camera.SetUptimeMs(int64_t{1} << 40 | seed);
        camera.SetLastCommTime(NLX_Timestamp{2026, 7, 1, 3, 12, 0, seed, 5});
    }
};

TEST_F(ConfigTest, AListOfSimulatedAndSecondGenerationDevicesSavesAndReopensWhole) {
    // a camera element of model 0 has no default overlay font
    log.ExpectErrors();
    std::vector<std::unique_ptr<NLX_Camera>> saved;
    saved.push_back(std::make_unique<NLX_CameraSimulator>());
    saved.push_back(std::make_unique<NLX_CameraSimulator>());
    saved.push_back(std::make_unique<NLX_CameraQuillarborII>(kMakerProtocol));
    SetLink(*saved[0], L"127.0.0.1:55010", NLX_TRANSPORT_UDP);
    SetLink(*saved[1], L"127.0.0.1:55011", NLX_TRANSPORT_UDP);
    SetLink(*saved[2], L"127.0.0.1:55012", NLX_TRANSPORT_TCP_TLS);
    std::vector<NLX_Camera*> list;
    for (size_t i = 0; i < saved.size(); ++i) {
        FillSnapshot(*saved[i], static_cast<int32_t>(i) + 1);
        list.push_back(saved[i].get());
    }
    std::string bytes;
    ASSERT_EQ(NLX_WriteDeviceListDocument(list, bytes), NLX_STATUS_OK);
    EXPECT_EQ(bytes.rfind("<?KVX internal XML format version 1.0?>", 0), 0u);
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", "-"}, nullptr, bytes), 0) << bytes;
    EXPECT_NE(bytes.find("<transport>TCP_TLS</transport>"), std::string::npos);
    EXPECT_NE(bytes.find("<macaddress>ab-cd-ef-01-02-01</macaddress>"), std::string::npos);

    NLX_Config config;
    ASSERT_EQ(NLX_ReadDeviceListDocument(bytes, config), NLX_STATUS_OK);
    ASSERT_EQ(config.devices.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        SCOPED_TRACE(i);
        NLX_Camera& a = *saved[i];
        NLX_Camera& b = *config.devices[i];
        EXPECT_EQ(typeid(a), typeid(b));
        EXPECT_EQ(b.GetLinkParams()->GetAddress().GetText(),
                  a.GetLinkParams()->GetAddress().GetText());
        EXPECT_EQ(b.GetLinkParams()->GetAddress().GetTransport(),
                  a.GetLinkParams()->GetAddress().GetTransport());
        EXPECT_EQ(b.GetProtocol(), a.GetProtocol());
        EXPECT_EQ(b.GetLinkParams()->GetCameraModel(), a.GetLinkParams()->GetCameraModel());
        NLX_DeviceReadStates before;
        NLX_DeviceReadStates after;
        before.CaptureFrom(a);
        after.CaptureFrom(b);
        ExpectSameSnapshot(before, after);
    }
    EXPECT_EQ(config.devices[0]->GetProtocol(), NLX_PROTOCOL_SIMULATION);
    EXPECT_EQ(config.devices[2]->GetLinkParams()->GetCameraModel(), 28);
}

TEST_F(ConfigTest, SnapshotTextsAndWhatAnEmptySnapshotRestores) {
    NLX_DeviceReadStates written;
    const uint8_t mac[6] = {0xAB, 0xCD, 0xEF, 0x01, 0x02, 0x03};
    written.macAddress = NLX_MacAddress(mac);
    written.uptimeMs = 100000000;
    written.mainboardVersion.date = NLX_Timestamp{2026, 1, 1, 4, 0, 0, 0, 0};
    written.kernelVersion.date = written.mainboardVersion.date;
    std::string bytes;
    NLX_XmlWriter writer;
    ASSERT_EQ(writer.Open(&bytes, NLX_XML_FORM_BARE, L""), NLX_STATUS_OK);
    ASSERT_EQ(written.Write(writer), NLX_STATUS_OK);
    ASSERT_EQ(writer.Close(), NLX_STATUS_OK);
    EXPECT_NE(bytes.find("<macaddress>ab-cd-ef-01-02-03</macaddress>"), std::string::npos);
    EXPECT_NE(bytes.find("<uptimems>100000000</uptimems>"), std::string::npos);
    // a date alone makes a version known, but not the mainboard's
    EXPECT_NE(bytes.find("<kernelversion>"), std::string::npos);
    EXPECT_EQ(bytes.find("mainboardversion"), std::string::npos);
    EXPECT_EQ(bytes.find("devicemode"), std::string::npos);

    struct Case {
        const char* body;
        uint64_t uptime;
        const char* mac;  // null: not set
    } const cases[] = {
        {"<readstates/>", 0, nullptr},
        {"<readstates></readstates>", 0, nullptr},
        {"<readstates><uptimems>0x0000000005F5E100</uptimems></readstates>", 100000000, nullptr},
        {"<readstates><uptimems>0x0000000100000000</uptimems></readstates>", 4294967296u, nullptr},
        {"<readstates><uptimems>18446744073709551615</uptimems></readstates>",
         18446744073709551615u, nullptr},
        {"<readstates><macaddress>AB-cd-EF-01-02-03</macaddress></readstates>", 0,
         "AB-CD-EF-01-02-03"},
        {"<readstates><macaddress>AB-CD-EF-01-02</macaddress><softwareversion>junk"
         "</softwareversion></readstates>",
         0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        NLX_DeviceReadStates read;
        read.deviceMode = 4;
        NLX_XmlReader reader;
        NLX_TokenDevice start;
        const std::string document = nlx_test::InternalDocument(c.body);
        ASSERT_EQ(nlx_test::OpenAtFirstNode(reader, document, start), NLX_STATUS_OK);
        ASSERT_EQ(read.Read(reader, start), NLX_STATUS_OK);
        EXPECT_EQ(reader.Close(), NLX_STATUS_OK);
        EXPECT_EQ(read.uptimeMs, c.uptime);
        EXPECT_EQ(read.macAddress.IsSet() ? read.macAddress.ToString() : std::wstring(),
                  c.mac ? std::wstring(c.mac, c.mac + 17) : std::wstring());
        if (c.uptime == 0 && c.mac == nullptr) {
            ExpectUnset(read);
        } else {
            EXPECT_EQ(read.deviceMode, -1);
            EXPECT_FALSE(read.softwareVersion.IsValid());
        }
    }
}

TEST_F(ConfigTest, ASnapshotGoesIntoTheDeviceAndTheLastCommTimeOnlyWhenItDiffers) {
    NLX_CameraSimulator source;
    FillSnapshot(source, 9);
    NLX_DeviceReadStates states;
    states.CaptureFrom(source);
    NLX_CameraSimulator target;
    states.ApplyTo(target);
    NLX_DeviceReadStates applied;
    applied.CaptureFrom(target);
    ExpectSameSnapshot(states, applied);
    EXPECT_FALSE(NLX_UpdateLastCommTime(states.lastCommTime, target));
    NLX_Timestamp later = states.lastCommTime;
    later.second += 1;
    EXPECT_TRUE(NLX_UpdateLastCommTime(later, target));
    EXPECT_EQ(target.GetLastCommTime(), later);
}

TEST_F(ConfigTest, EachLevelTakesOnlyItsOwnElements) {
    log.ExpectErrors();
    const std::string simulator = "<simulator/>";
    struct Case {
        std::string document;
        NLX_Status status;
        size_t devices;
    } const cases[] = {
        {ListDocument(""), NLX_STATUS_OK, 0},
        {nlx_test::InternalDocument("<vostrane/>"), NLX_STATUS_OK, 0},
        {ListDocument(Device("<publicaddress>127.0.0.1</publicaddress>")), NLX_STATUS_OK, 0},
        {ListDocument(Device(simulator) + Device(simulator)), NLX_STATUS_OK, 2},
        {ListDocument(Device(simulator + "<colour>red</colour>") + Device(simulator)),
         NLX_STATUS_FILE_INVALID_FORMAT, 0},
        {ListDocument(Device("<readstates><colour/></readstates>" + simulator)),
         NLX_STATUS_FILE_INVALID_FORMAT, 0},
        {ListDocument("<camera/>"), NLX_STATUS_FILE_INVALID_FORMAT, 0},
        {nlx_test::InternalDocument("<vostrane><device/></vostrane>"),
         NLX_STATUS_FILE_INVALID_FORMAT, 0},
        {nlx_test::InternalDocument("<devicelist/>"), NLX_STATUS_FILE_INVALID_FORMAT, 0},
        // the time stamp's own refusal
        {ListDocument(Device("<readstates><lastcommtime>yesterday</lastcommtime></readstates>")),
         NLX_STATUS_INVALID_PARAMETER, 0},
        {"<vostrane><devicelist/></vostrane>", NLX_STATUS_FILE_INVALID_FORMAT, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.document);
        NLX_Config config;
        EXPECT_EQ(NLX_ReadDeviceListDocument(c.document, config), c.status);
        EXPECT_EQ(config.devices.size(), c.devices);
    }
}

TEST_F(ConfigTest, AnObjectThatFailsToReadIsDroppedAndTheNextDeviceLoads) {
    log.ExpectErrors();
    const std::string document = ListDocument(
        Device("<protocol>7</protocol><simulator><camera><colour><shade/></colour></camera>"
               "</simulator>") +
        Device("<publicaddress>127.0.0.1:55011</publicaddress><protocol>010</protocol>"
               "<model>0x1C</model><quillarborii/>"));
    NLX_Config config;
    ASSERT_EQ(NLX_ReadDeviceListDocument(document, config), NLX_STATUS_OK);
    ASSERT_EQ(config.devices.size(), 1u);
    NLX_Camera& device = *config.devices.front();
    EXPECT_NE(dynamic_cast<NLX_CameraQuillarborII*>(&device), nullptr);
    EXPECT_EQ(device.GetLinkParams()->GetAddress().GetText(), L"127.0.0.1:55011");
    // decimal unless "0x": not octal
    EXPECT_EQ(device.GetProtocol(), 10);
    EXPECT_EQ(device.GetLinkParams()->GetCameraModel(), 28);
    // an unknown transport name
    EXPECT_EQ(device.GetLinkParams()->GetAddress().GetTransport(), -1);
}

TEST_F(ConfigTest, TwoObjectsInOneEntryAreBothKeptAndTheLastTakesTheSettings) {
    const std::string document = ListDocument(
        Device("<simulator/><publicaddress>127.0.0.1:55010</publicaddress>"
               "<transport>UDP</transport><readstates><devicemode>3</devicemode></readstates>"
               "<simulator/>"));
    NLX_Config config;
    ASSERT_EQ(NLX_ReadDeviceListDocument(document, config), NLX_STATUS_OK);
    ASSERT_EQ(config.devices.size(), 2u);
    EXPECT_EQ(config.devices[0]->GetLinkParams()->GetAddress().GetText(), L"");
    EXPECT_EQ(config.devices[1]->GetLinkParams()->GetAddress().GetText(), L"127.0.0.1:55010");
    EXPECT_EQ(config.devices[1]->GetLinkParams()->GetAddress().GetTransport(), NLX_TRANSPORT_UDP);
    EXPECT_EQ(config.devices[1]->GetDeviceMode(), 3);
}

TEST_F(ConfigTest, TheConfigurationFormHoldsOneDeviceDirectlyAndMoreInAList) {
    // a camera element of model 0 has no default overlay font
    log.ExpectErrors();
    for (size_t count : {0u, 1u, 2u}) {
        SCOPED_TRACE(count);
        NLX_Config written;
        written.version = MakeVersion(3, 4, 5, false);
        for (size_t i = 0; i < count; ++i)
            written.devices.push_back(std::make_unique<NLX_CameraSimulator>());
        std::string bytes;
        NLX_XmlWriter writer;
        ASSERT_EQ(writer.Open(&bytes, NLX_XML_FORM_INTERNAL_10, L""), NLX_STATUS_OK);
        ASSERT_EQ(written.Write(writer), NLX_STATUS_OK);
        ASSERT_EQ(writer.Close(), NLX_STATUS_OK);
        EXPECT_EQ(bytes.find("<devicelist>") != std::string::npos, count > 1);

        NLX_Config read;
        NLX_XmlReader reader;
        NLX_TokenConfig start;
        ASSERT_EQ(nlx_test::OpenAtFirstNode(reader, bytes, start), NLX_STATUS_OK);
        ASSERT_EQ(start.Id(), NLX_TokenConfigId::kvxconfiguration);
        ASSERT_EQ(read.Read(reader, start), NLX_STATUS_OK);
        EXPECT_EQ(reader.Close(), NLX_STATUS_OK);
        EXPECT_EQ(read.version, written.version);
        EXPECT_EQ(read.devices.size(), count);
    }
}

}  // namespace
