// The list reads against the scripted device over loopback UDP: the count,
// one Get per item with packed ids, and the camera's lists rebuilt or
// updated in place.

#include <gtest/gtest.h>

#include "comms/MessageIds.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesMetadata.h"
#include "deviceprops/DevicePropertiesPtz.h"
#include "deviceprops/DevicePropertiesSecurity.h"
#include "deviceprops/DevicePropertiesServers.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvxFormat.h"
#include "kvxprotocol/MessageSequenceKvxListGet.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"
#include "support/PeerTools.h"

namespace {

using kvx_test::KvxValue;

constexpr int32_t kMetadataListGet = 342;
constexpr int32_t kPtzListGet = 343;
constexpr int32_t kServerListGet = 33;
constexpr int32_t kCertificateListGet = 25;
constexpr int32_t kVideoProfileListGet = 24;

class ListGetTest : public kvx_test::SequenceTest {
  protected:
    NLX_DevicePropertiesMetadata& Metadata() {
        return *camera.GetDeviceProperties()->GetMetadata();
    }
    // Local items named "local-<i>".
    void AddLocalMetadata(int count) {
        for (int i = 0; i < count; ++i) {
            NLX_DevicePropertiesMetadataConfig* item = nullptr;
            ASSERT_EQ(camera.CreateMetadataConfiguration(item, i), NLX_STATUS_OK);
            item->SetName(L"local-" + std::to_wstring(i));
        }
    }
    // The device's items "meta-<i>" with ids "m<i>".
    void StoreDeviceMetadata(int count) {
        peer->Store(NLX_KMGID_METADATA_COUNT, KvxValue::Int(count));
        for (uint32_t i = 0; i < static_cast<uint32_t>(count); ++i) {
            const std::string n = std::to_string(i);
            peer->Store(NLX_KvxMakeId(NLX_KMGID_METADATA_ID_INDEXED, i), KvxValue::Text("m" + n));
            peer->Store(NLX_KvxMakeId(NLX_KMGID_METADATA_NAME_INDEXED, i),
                        KvxValue::Text("meta-" + n));
            peer->Store(NLX_KvxMakeId(NLX_KMGID_METADATA_TRANSMIT_MODE_INDEXED, i),
                        KvxValue::Int(static_cast<int32_t>(i) + 1));
            peer->Store(NLX_KvxMakeId(NLX_KMGID_METADATA_DESTINATION_INDEXED, i),
                        KvxValue::Text("127.0.0." + std::to_string(i + 10) + ":5000"));
        }
    }
    std::vector<std::wstring> MetadataNames() {
        std::vector<std::wstring> names;
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        for (const auto& item : Metadata().GetItems()) names.push_back(item->GetName());
        return names;
    }
};

TEST_F(ListGetTest, AShorterDeviceListRebuildsALongerOneUpdatesInPlace) {
    AddLocalMetadata(5);
    StoreDeviceMetadata(2);
    EXPECT_EQ(Run(kMetadataListGet), NLX_STATUS_OK);
    EXPECT_EQ(MetadataNames(), (std::vector<std::wstring>{L"meta-0", L"meta-1"}));
    // The count, then one Get of the six ids per item, packed with its index.
    const std::vector<kvx_test::KvxRequest> requests = peer->Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].ids, std::vector<uint32_t>{NLX_KMGID_METADATA_COUNT});
    EXPECT_EQ(requests[2].ids.size(), 6u);
    EXPECT_EQ(requests[2].ids[1], NLX_KMGID_METADATA_NAME_INDEXED + 65536u);
    {
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        const NLX_DevicePropertiesMetadataConfig* second = Metadata().GetItem(1);
        EXPECT_EQ(second->GetId(), L"m1");
        EXPECT_EQ(second->GetTransmitMode(), 2);
        EXPECT_EQ(second->GetDestination().GetText(), L"127.0.0.11:5000");
        EXPECT_FALSE(Metadata().IsModified(true));
    }
    EXPECT_TRUE(log.Contains(L"RunPropertiesMetadataListGet step 7. --- Success."));

    // Five on the device over the two: the two stay the same objects.
    const NLX_DevicePropertiesMetadataConfig* first = Metadata().GetItem(0);
    StoreDeviceMetadata(5);
    EXPECT_EQ(Run(kMetadataListGet), NLX_STATUS_OK);
    EXPECT_EQ(MetadataNames(),
              (std::vector<std::wstring>{L"meta-0", L"meta-1", L"meta-2", L"meta-3", L"meta-4"}));
    EXPECT_EQ(Metadata().GetItem(0), first);
}

TEST_F(ListGetTest, ANullCountLeavesTheListAndZeroEmptiesIt) {
    AddLocalMetadata(2);
    EXPECT_EQ(Run(kMetadataListGet), NLX_STATUS_OK);  // the device lacks the count: null
    EXPECT_EQ(MetadataNames().size(), 2u);
    EXPECT_EQ(peer->Requests().size(), 1u);
    peer->Store(NLX_KMGID_METADATA_COUNT, KvxValue::Int(0));
    EXPECT_EQ(Run(kMetadataListGet), NLX_STATUS_OK);
    EXPECT_TRUE(MetadataNames().empty());
    EXPECT_EQ(peer->Requests().size(), 2u);
    EXPECT_FALSE(Metadata().IsModified(false));
}

TEST_F(ListGetTest, PtzServerAndProfileItemsTakeTheirFields) {
    peer->Store(NLX_KMGID_PTZ_COUNT, KvxValue::Int(1));
    peer->Store(NLX_KMGID_PTZ_ID_INDEXED, KvxValue::Text("p0"));
    peer->Store(NLX_KMGID_PTZ_NAME_INDEXED, KvxValue::Text("Mast"));
    peer->Store(NLX_KMGID_PTZ_DEFAULT_PAN_SPEED_INDEXED, KvxValue::Int(40));
    peer->Store(NLX_KMGID_PTZ_DEFAULT_TILT_SPEED_INDEXED, KvxValue::Int(30));
    peer->Store(NLX_KMGID_PTZ_DEFAULT_ZOOM_SPEED_INDEXED, KvxValue::Int(20));
    EXPECT_EQ(Run(kPtzListGet), NLX_STATUS_OK);
    peer->Store(NLX_KMGID_SERVER_COUNT, KvxValue::Int(2));
    peer->Store(NLX_KvxMakeId(NLX_KMGID_SERVER_NAME_INDEXED, 1), KvxValue::Text("Archive"));
    peer->Store(NLX_KvxMakeId(NLX_KMGID_SERVER_TYPE_INDEXED, 1), KvxValue::Int(2));
    peer->Store(NLX_KvxMakeId(NLX_KMGID_SERVER_URL, 1), KvxValue::Text("ftp://10.0.0.5/up"));
    peer->Store(NLX_KvxMakeId(NLX_KMGID_SERVER_USER_NAME, 1), KvxValue::Text("ops"));
    peer->Store(NLX_KvxMakeId(NLX_KMGID_SERVER_PASSWORD, 1), KvxValue::Text("Zq7pw"));
    EXPECT_EQ(Run(kServerListGet), NLX_STATUS_OK);
    peer->Store(NLX_KMGID_VIDEO_PROFILE_COUNT, KvxValue::Int(1));
    peer->Store(NLX_KMGID_VIDEO_PROFILE_ID_INDEXED, KvxValue::Text("prof0"));
    peer->Store(NLX_KMGID_VIDEO_PROFILE_SOURCE_ID_INDEXED, KvxValue::Text("src0"));
    peer->Store(NLX_KMGID_VIDEO_PROFILE_METADATA_ID_INDEXED, KvxValue::Text("m0"));
    EXPECT_EQ(Run(kVideoProfileListGet), NLX_STATUS_OK);

    NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    NLX_ConfigurationHold hold(properties);
    const NLX_DevicePropertiesPtzConfig* ptz = properties->GetPtz()->GetItem(0);
    ASSERT_NE(ptz, nullptr);
    EXPECT_EQ(ptz->GetName(), L"Mast");
    EXPECT_EQ(ptz->GetDefaultPanSpeed(), 40u);
    EXPECT_EQ(ptz->GetDefaultZoomSpeed(), 20u);
    ASSERT_EQ(properties->GetServers()->GetCount(), 2u);
    const NLX_DevicePropertiesServerConfig* server = properties->GetServers()->GetItem(1);
    EXPECT_EQ(server->GetName(), L"Archive");
    EXPECT_EQ(server->GetType(), 2);
    EXPECT_EQ(server->GetUrl().GetText(), L"ftp://10.0.0.5/up");
    EXPECT_EQ(server->GetUserName(), L"ops");
    EXPECT_EQ(server->GetPasswordText(), L"Zq7pw");
    EXPECT_FALSE(log.Contains(L"Zq7pw"));
    const NLX_DevicePropertiesVideo* video = properties->GetVideo();
    ASSERT_EQ(video->GetProfileCount(), 1u);
    EXPECT_EQ(video->GetProfile(0)->GetId(), L"prof0");
    EXPECT_EQ(video->GetProfile(0)->GetSourceId(), L"src0");
    EXPECT_EQ(video->GetProfile(0)->GetMetadataId(), L"m0");
    EXPECT_FALSE(video->IsModified(true));
}

TEST_F(ListGetTest, FailuresEndTheReadWithTheirStatus) {
    struct Case {
        const char* name;
        KvxValue count;
        NLX_Status status;
        size_t requests;
    };
    const Case cases[] = {
        // Indexes travel in 16 bits: no item is asked for.
        {"count past 16 bits", KvxValue::Int(65536), NLX_STATUS_INVALID_PARAMETER, 1},
        {"count as text", KvxValue::Text("2"), NLX_STATUS_INVALID_CALL, 1},
        // An item whose name comes as a number.
        {"item of the wrong type", KvxValue::Int(1), NLX_STATUS_INVALID_PARAMETER, 2},
    };
    log.ExpectErrors();
    peer->Store(NLX_KMGID_METADATA_NAME_INDEXED, KvxValue::Int(5));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = peer->Requests().size();
        peer->Store(NLX_KMGID_METADATA_COUNT, c.count);
        EXPECT_EQ(Run(kMetadataListGet), c.status);
        EXPECT_EQ(peer->Requests().size() - before, c.requests);
    }
}

TEST_F(ListGetTest, CertificateIdsReuseTheStoreAndANewIdDropsTheOldData) {
    NLX_REQUIRE_PROGRAM("openssl", "openssl");
    nlx_test::ScratchFolder dir;
    ASSERT_EQ(nlx_test::RunProgram({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                                    "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                                    dir.File("k.pem"), "-out", dir.File("c.pem"), "-days", "2",
                                    "-subj", "/CN=Kvx test"}),
              0);
    const std::string pem = nlx_test::ReadWholeFile(dir.File("c.pem"));
    NLX_CameraPropertySetters& setters = camera.GetPropertySetters();
    auto held = [&](const std::wstring& id) {
        NLX_X509Certificate* certificate = nullptr;
        ASSERT_EQ(setters.GetOrCreateCertificate(certificate, 0), NLX_STATUS_OK);
        ASSERT_EQ(certificate->ParseText(std::wstring(pem.begin(), pem.end())), NLX_STATUS_OK);
        certificate->SetId(id);
    };
    held(L"old");
    peer->Store(NLX_KMGID_CERTIFICATE_COUNT, KvxValue::Int(3));
    for (uint32_t i = 0; i < 3; ++i)
        peer->Store(NLX_KvxMakeId(NLX_KMGID_CERTIFICATE_ID_INDEXED, i),
                    KvxValue::Text("dev-" + std::to_string(i)));
    const NLX_DevicePropertiesCertificateStore* store =
        camera.GetDevicePropertiesSecurity()->GetCertificateStore();
    const NLX_X509Certificate* first = store->GetCertificate(0);
    EXPECT_EQ(Run(kCertificateListGet), NLX_STATUS_OK);
    ASSERT_EQ(store->GetCount(), 3u);
    EXPECT_EQ(store->GetCertificate(0), first);  // kept, under the device's first id
    EXPECT_EQ(first->GetId(), L"dev-0");
    EXPECT_FALSE(first->IsParsed());  // the data of "old" is not "dev-0"'s
    EXPECT_EQ(store->GetCertificate(2)->GetId(), L"dev-2");
    EXPECT_FALSE(store->IsModified(false));

    // Under the same identifier the data stays.
    held(L"dev-0");
    EXPECT_EQ(Run(kCertificateListGet), NLX_STATUS_OK);
    EXPECT_TRUE(store->GetCertificate(0)->IsParsed());
    // Fewer on the device: the store is read again from empty.
    peer->Store(NLX_KMGID_CERTIFICATE_COUNT, KvxValue::Int(1));
    EXPECT_EQ(Run(kCertificateListGet), NLX_STATUS_OK);
    ASSERT_EQ(store->GetCount(), 1u);
    EXPECT_FALSE(store->GetCertificate(0)->IsParsed());
}

TEST(KvxTypeList, TheCountUsedIsTheSmallerWithTheMismatchLine) {
    struct Probe : NLX_MessageSequenceKvxListGet {
        using NLX_MessageSequenceKvxListGet::CheckTypeList;
    };
    struct Case {
        size_t bytes;
        uint32_t count;
        NLX_MessageSequenceKvxListGet::TypeList list;
        uint32_t used;
        const wchar_t* line;
    };
    const Case cases[] = {
        {12, 3, NLX_MessageSequenceKvxListGet::kTriggerTypes, 3, nullptr},
        {7, 3, NLX_MessageSequenceKvxListGet::kTriggerTypes, 1,
         L"Trigger list count mismatch 7 != 12 or 3 != 1; using 1"},
        {8, 3, NLX_MessageSequenceKvxListGet::kActionTypes, 2,
         L"Action list count mismatch 8 != 12 or 3 != 2; using 2"},
        {9, 2, NLX_MessageSequenceKvxListGet::kActionTypes, 2,
         L"Action list count mismatch 9 != 8 or 2 != 2; using 2"},
        {4, 2, NLX_MessageSequenceKvxListGet::kVideoSourceTypes, 1,
         L"Video source list count mismatch 4 != 8 or 2 != 1; using 1"},
    };
    for (const Case& c : cases) {
        nlx_test::LogCapture log;
        log.ExpectErrors();
        std::string types(c.bytes, '\1');
        EXPECT_EQ(Probe::CheckTypeList(types, c.count, c.list), c.used);
        EXPECT_EQ(types.size(), c.used * 4u);
        if (c.line) {
            EXPECT_TRUE(log.Contains(c.line)) << nlx_test::Narrow(c.line);
        } else {
            EXPECT_TRUE(log.Entries().empty());
        }
    }
}

}  // namespace
