// A configuration file with a policy, a stream resolution and a trigger set
// of its own, loaded into a camera that then changes type and opens against
// the simulator, keeps all three; IsModified(true) tells at each step
// whether anything was edited.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "camera/CameraWalkTestSupport.h"
#include "camera/ConfigSavedDevice.h"
#include "camera/ConfigTestCamera.h"
#include "camera/peer/SimulatorLink.h"
#include "comms/peer/PeerProcess.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "deviceprops/GroupTestUtil.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

NLX_Timestamp TimeOfDay(int32_t h, int32_t m) {
    NLX_Timestamp time;
    time.SetTimeOfDay(h, m, 0, 0);
    return time;
}

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// The three values the file carries, as the camera holds them now.
struct Kept {
    uint32_t policyMinimum = 0;
    int32_t resolution = -1;
    std::wstring startTime;
};

Kept Read(NLX_Camera& camera) {
    NLX_DeviceProperties& p = *camera.GetDeviceProperties();
    NLX_LockObject hold(p.GetLock());
    Kept kept;
    kept.policyMinimum = p.GetAccessControl()->GetPasswordPolicy().GetPolicy().minLength;
    if (const auto* stream = p.GetVideo()->FindStreamByCodec(NLX_VIDEO_CODEC_H264))
        kept.resolution = stream->GetResolution();
    bool enabled = false;
    NLX_Timestamp start;
    p.GetBehavior()->GetPeriodicPtzInit(enabled, start);
    start.ToString(kept.startTime, NLX_FORMAT_TIME);
    return kept;
}

class ConfigurationOpenTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateLinkSimMessage);
    }
    void TearDown() override { NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr); }

    nlx_test::TempFolder folder;
};

TEST_F(ConfigurationOpenTest, AFileOfTheUsersOutlivesTheTypeChangeAndTheOpening) {
    const std::wstring path = Wide(folder / "a.kvxcfg");
    {
        nlx_test::ConfigTestCamera source(6);
        NLX_DeviceProperties& p = *source.GetDeviceProperties();
        p.SetCameraType(6);
        NLX_PasswordPolicy policy = NLX_DefaultPasswordPolicy();
        policy.minLength = 12;
        ASSERT_EQ(p.GetAccessControl()->GetPasswordPolicy().SetPolicy(policy), 0);
        NLX_DevicePropertiesVideoStreaming* stream = nullptr;
        ASSERT_EQ(p.GetVideo()->GetOrAddStreamByCodec(NLX_VIDEO_CODEC_H264, stream), 0);
        stream->SetResolution(5);
        ASSERT_EQ(p.GetBehavior()->SetPeriodicPtzInitStartTime(TimeOfDay(4, 30)), 0);
        NLX_ConfigSavedDevice content(&source, NLX_CONFIG_KIND_WHOLE);
        ASSERT_EQ(NLX_SaveConfigFile(path, content), 0);
    }

    nlx_test::SimulatorPeer peer;
    nlx_test::OpenStateCallback callback;
    auto camera = std::make_unique<nlx_test::LinkedCamera>();
    camera->SetCallback(&callback);
    {
        // configuration files belong to the maker's product lines: the file
        // is read for a camera of the line, then given to the camera that
        // opens over the link, in place
        nlx_test::ConfigTestCamera reader(6);
        NLX_ConfigSavedDevice content(&reader, NLX_CONFIG_KIND_WHOLE);
        ASSERT_EQ(NLX_LoadConfigFile(path, content), 0);
        ASSERT_FALSE(reader.GetDeviceProperties()->IsModified(true));
        *camera->GetDeviceProperties() = *reader.GetDeviceProperties();
    }
    const Kept loaded = Read(*camera);
    EXPECT_EQ(loaded.policyMinimum, 12u);
    EXPECT_EQ(loaded.resolution, 5);
    EXPECT_EQ(loaded.startTime, L"04:30:00");
    EXPECT_FALSE(camera->GetDeviceProperties()->IsModified(true));

    // a model of another type re-types the configuration that nobody edited
    ASSERT_EQ(camera->SetCameraModel(9, true), 0);
    EXPECT_EQ(camera->GetDeviceProperties()->GetCameraType(), 9u);
    const Kept typed = Read(*camera);
    EXPECT_EQ(typed.policyMinimum, 12u);
    EXPECT_EQ(typed.resolution, 5);
    EXPECT_EQ(typed.startTime, L"04:30:00");
    EXPECT_FALSE(camera->GetDeviceProperties()->IsModified(true));

    // open against the simulator, which reports model 8
    camera->GetCameraParameters()->model = 8;
    nlx_test::MarkCompoundListsRead(*camera);
    nlx_test::LinkCounters::Instance().Reset(camera.get());
    NLX_Address address;
    address.Parse((L"127.0.0.1:" + std::to_wstring(peer.port)).c_str());
    address.SetTransport(NLX_TRANSPORT_UDP);
    ASSERT_EQ(camera->Connect(address), NLX_STATUS_OK);
    ASSERT_EQ(camera->TryServicePendingSettings(), 0);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(6); }, 20000));
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return camera->GetSettingSemaphore().GetCount() == 1; }));
    const Kept opened = Read(*camera);
    EXPECT_EQ(opened.policyMinimum, 12u);
    EXPECT_EQ(opened.resolution, 5);
    EXPECT_EQ(opened.startTime, L"04:30:00");

    EXPECT_FALSE(camera->GetDeviceProperties()->IsModified(true));  // nothing was edited

    // a save clears the marks; an edit inside the trigger set shows again
    NLX_DeviceProperties& p = *camera->GetDeviceProperties();
    {
        NLX_LockObject hold(p.GetLock());
        nlx_test::WriteGroup(p);
        EXPECT_FALSE(p.IsModified(true));
        ASSERT_EQ(p.GetBehavior()->SetPeriodicPtzInitStartTime(TimeOfDay(5, 0)), 0);
        EXPECT_TRUE(p.IsModified(true));
    }
    camera->Shutdown();
    camera.reset();
    nlx_test::LinkCounters::Instance().Reset(nullptr);
}

}  // namespace
