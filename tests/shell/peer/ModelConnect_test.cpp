// A found device handed to the model: its entry in the recent-device list
// (one per device, newest first, saved at once) and its traffic reaching the
// sinks as comm-data events of the device.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../ModelTestSupport.h"
#include "camera/CameraWalkTestSupport.h"
#include "camera/peer/SimulatorLink.h"
#include "comms/IoHandleSocket.h"
#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "deviceprops/DeviceProperties.h"
#include "support/ClockPump.h"
#include "support/gui/GuiTest.h"

namespace {

class ModelConnectTest : public nlx_test::ModelTest {
  protected:
    ModelConnectTest()
        : profile(L"KVX", L"Quendrel", config.Path()),
          settings(&profile),
          m_simulator(NLX_GetMessageCreator(NLX_CREATE_SIMULATOR)) {
        NLX_SettingsQuendrel::SetInstance(&settings);
    }
    ~ModelConnectTest() override {
        model->Shutdown();
        NLX_SettingsQuendrel::SetInstance(nullptr);
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, m_simulator);
    }
    // The model's learn option names the link: a learn-and-connect on it,
    // stopped at once (it may have ended already: nothing listens at its
    // address).
    void LearnOn(const std::wstring& linkName) {
        NLX_Address link;
        ASSERT_EQ(link.ParseQuiet(L"127.0.0.1:9"), NLX_STATUS_OK);
        NLX_LearnOption option;
        ASSERT_EQ(option.Set(link, NLX_PROTOCOL_PELCO_D, linkName, false, true, false),
                  NLX_STATUS_OK);
        NLX_LearnOptions options;
        options.Add(option);
        ASSERT_EQ(model->Learn(options, nullptr), NLX_STATUS_OK);
        model->StopLearn();
        ASSERT_FALSE(model->IsLearnRunning());
    }
    // A Pelco D device at the address, without a transport.
    std::unique_ptr<nlx_test::ShellCamera> Device(const std::wstring& address) {
        auto device = std::make_unique<nlx_test::ShellCamera>(nullptr, NLX_PROTOCOL_PELCO_D);
        NLX_Address at;
        EXPECT_EQ(at.ParseQuiet(address), NLX_STATUS_OK);
        device->GetLinkParams()->SetAddress(at);
        return device;
    }
    void Connect(const std::wstring& address) { model->CompleteConnection(Device(address)); }
    std::vector<std::wstring>& Recent() { return settings.recentDevice.value; }
    std::string SavedFile() const {
        std::ifstream file(profile.GetPath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    nlx_test::TempFolder config;
    NLX_SettingsProfile profile;
    NLX_SettingsQuendrel settings;

  private:
    NLX_MessageCreator m_simulator;  // the program's, which a test may replace
};

TEST_F(ModelConnectTest, TheRecentListKeepsOneEntryPerDeviceNewestFirst) {
    log.ExpectErrors();  // these devices have no transport
    LearnOn(L"Ethernet");
    Connect(L"10.1.1.5:55001");  // Pelco D's default port
    Connect(L"10.1.1.6:4000");
    ASSERT_EQ(Recent().size(), 2u);
    EXPECT_EQ(Recent()[1].find(L"10.1.1.5:"), std::wstring::npos) << nlx_test::Narrow(Recent()[1]);
    EXPECT_NE(Recent()[1].find(L"10.1.1.5"), std::wstring::npos) << nlx_test::Narrow(Recent()[1]);
    EXPECT_NE(Recent()[0].find(L"10.1.1.6:4000"), std::wstring::npos)
        << nlx_test::Narrow(Recent()[0]);
    // Connecting again moves the entry to the front.
    Connect(L"10.1.1.5:55001");
    ASSERT_EQ(Recent().size(), 2u);
    EXPECT_NE(Recent()[0].find(L"10.1.1.5"), std::wstring::npos);
    // Saved at once.
    EXPECT_NE(SavedFile().find("10.1.1.5"), std::string::npos);
    EXPECT_NE(SavedFile().find("10.1.1.6"), std::string::npos);
    // On another link it is another device.
    LearnOn(L"Ethernet 2");
    Connect(L"10.1.1.5:55001");
    EXPECT_EQ(Recent().size(), 3u);
    EXPECT_TRUE(log.Contains(L"Learn - No transport for camera"));
    EXPECT_TRUE(log.Contains(L"Model - Adding recent device: '"));
    EXPECT_FALSE(model->IsLearnInProgress());
    EXPECT_EQ(model->GetDeviceCount(), 1u);
}

TEST_F(ModelConnectTest, ADeviceOfAProtocolWithoutADefaultPortKeepsItsPort) {
    log.ExpectErrors();  // the simulator does not answer every read the camera makes
    // The simulation protocol, which needs no transport: no default port,
    // and asking for one is no failure.
    auto device = std::make_unique<nlx_test::ShellCamera>();
    NLX_Address at;
    ASSERT_EQ(at.ParseQuiet(L"127.0.0.1:4000"), NLX_STATUS_OK);
    device->GetLinkParams()->SetAddress(at);
    NLX_Camera* camera = device.get();
    model->CompleteConnection(std::move(device));
    // Its state is read in the program.
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return camera->IsReadingFinished(); }));
    ASSERT_EQ(Recent().size(), 1u);
    EXPECT_NE(Recent()[0].find(L"127.0.0.1:4000"), std::wstring::npos)
        << nlx_test::Narrow(Recent()[0]);
    EXPECT_EQ(model->GetDeviceCount(), 1u);
    EXPECT_FALSE(log.Contains(L"at CameraTypes.cpp"));
    EXPECT_FALSE(log.Contains(L"Learn - No transport for camera"));
}

TEST_F(ModelConnectTest, ARenamedDeviceKeepsItsOneEntryAndTheOldestGoesPastTheLimit) {
    log.ExpectErrors();  // these devices have no transport
    LearnOn(L"Ethernet");
    auto named = [&](const std::wstring& name) {
        auto device = Device(L"10.1.2.1:4000");
        device->SetFeature(10, true);
        NLX_DeviceProperties* properties = device->GetDeviceProperties();
        NLX_LockObject hold(properties->GetLock());
        properties->SetDeviceName(name);
        return device;
    };
    model->CompleteConnection(named(L"Before"));
    ASSERT_EQ(Recent().size(), 1u);
    EXPECT_NE(Recent()[0].find(L"Before"), std::wstring::npos) << nlx_test::Narrow(Recent()[0]);
    model->CompleteConnection(named(L"After"));
    ASSERT_EQ(Recent().size(), 1u);
    EXPECT_NE(Recent()[0].find(L"After"), std::wstring::npos) << nlx_test::Narrow(Recent()[0]);
    for (int i = 1; i <= 64; ++i) Connect(L"10.2.0." + std::to_wstring(i) + L":4000");
    ASSERT_EQ(Recent().size(), NLX_RECENT_DEVICE_LIMIT);
    EXPECT_NE(Recent()[0].find(L"10.2.0.64:4000"), std::wstring::npos);
    EXPECT_NE(Recent().back().find(L"10.2.0.1:4000"), std::wstring::npos);
}

// A simulation device on the loopback simulator: its bytes both ways reach
// the sinks as comm-data events carrying it.
TEST_F(ModelConnectTest, TheDevicesTrafficReachesTheSinksWithTheDevice) {
    log.ExpectErrors();  // the simulation protocol has no default port
    nlx_test::SimulatorPeer peer;
    NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateLinkSimMessage);
    auto camera = std::make_unique<nlx_test::LinkedCamera>();
    camera->GetCameraParameters()->model = 8;
    nlx_test::MarkCompoundListsRead(*camera);
    NLX_Address address;
    address.Parse((L"127.0.0.1:" + std::to_wstring(peer.port)).c_str());
    address.SetTransport(NLX_TRANSPORT_UDP);
    ASSERT_EQ(camera->Connect(address), NLX_STATUS_OK);
    NLX_Camera* raw = camera.get();
    model->CompleteConnection(std::move(camera));
    EXPECT_EQ(model->GetCamera(), raw);
    auto seen = [&](int32_t kind) {
        for (const nlx_test::SeenEvent& event : sink.Of("comm"))
            if (event.kind == "comm" && event.value == kind && event.camera == raw)
                return true;
        return false;
    };
    nlx_test::ClockPump pump(clock, 20);
    EXPECT_TRUE(nlx_test::PumpUntil(
        [&] { return seen(NLX_COMM_DATA_BYTES_WRITTEN) && seen(NLX_COMM_DATA_BYTES_READ); },
        20000));
    EXPECT_FALSE(log.Contains(L"Learn - No transport for camera"));
}

}  // namespace
