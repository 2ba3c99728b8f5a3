// The main frame's reports of configuration reads against the scripted
// device of the maker's protocol on loopback UDP: a box only for the read
// the frame started, the device record fed for every read.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "camera/CameraModels.h"
#include "comms/TransportEthernet.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/peer/ScriptedKvxDevice.h"
#include "quendrel/MainFrame.h"
#include "quendrel/Resources.h"
#include "quendrel/uiframework/LayoutManager.h"
#include "support/ClockPump.h"
#include "uiframework/ComponentStandIns.h"
#include "uiframework/PanelTest.h"

namespace {

using kvx_test::KvxLink;
using kvx_test::KvxRequest;
using kvx_test::KvxValue;
using kvx_test::ScriptedKvxDevice;

// Puts a real CMainFrame over a model whose current device is a camera that talks to the scripted
// peer. A test scripts the peer's status, starts a read through the controller and pumps until the
// frame or the controller shows that the read has ended.
class MainFrameTransferTest : public nlx_test::PanelTest {
  protected:
    MainFrameTransferTest() : peer(KvxLink::kUdp) {
        // No test reaches the machine's own system bus.
        const std::string none = "unix:path=" + data.Path().string() + "/no-bus";
        setenv("DBUS_SYSTEM_BUS_ADDRESS", none.c_str(), 1);
        // Installed before the frame is built and taken back in the destructor, because the
        // instance is a member of this fixture and ends with it.
        NLX_SettingsQuendrel::SetInstance(&settings);
        settings.showDefaultUISelector.value = 0;
        peer.Store(NLX_KMGID_MODE, KvxValue::Int(3));
        peer.Store(NLX_KMGID_UNIQUE_BOOT_ID, KvxValue::Int(700));
        auto device = std::make_unique<NLX_CameraQuillarbor>(NLX_PROTOCOL_KVX);
        NLX_CameraCommParams* params = device->GetCommParams();
        NLX_Address address;
        // The peer is built in the initialiser list, so its port is already known here.
        address.Parse((L"127.0.0.1:" + std::to_wstring(peer.port)).c_str());
        address.SetTransport(NLX_TRANSPORT_UDP);
        params->SetAddress(address);
        params->SetTransport(&transport);
        params->SetResponseTimeouts(5000, 5000);
        EXPECT_EQ(transport.Start(), NLX_STATUS_OK);
        // Nothing below runs before the transport reports that it is up.
        EXPECT_EQ(transport.WaitUntilStarted(5000), NLX_STATUS_OK);
        device->SetCameraModel(9, true);
        device->SetFeature(NLX_FEATURE_DEVICE_PROPERTIES, true);
        NLX_MacAddress mac;
        EXPECT_EQ(mac.Parse(L"00-0B-3C-11-22-33"), NLX_STATUS_OK);
        EXPECT_EQ(device->SetMacAddress(mac), NLX_STATUS_OK);
        {
            // The inner block ends the hold on the lock before the device is handed to the model.
            NLX_DeviceProperties& properties = *device->GetDeviceProperties();
            NLX_LockObject hold(properties.GetLock());
            EXPECT_EQ(properties.GetAccessControl()->FillIdentityDefaults(mac, L""), NLX_STATUS_OK);
        }
        // Taken before the move, after which the model owns the camera and this pointer only
        // refers to it.
        camera = device.get();
        EXPECT_EQ(model->AddDevice(std::move(device)), NLX_STATUS_OK);
        model->SetCurrentDevice(camera);
        frame = std::make_unique<CMainFrame>(settings, application);
        EXPECT_EQ(frame->Create(model.get(), &controller), NLX_STATUS_OK);
        // The condition holds only when the last request was left silent on purpose or has its
        // answer. Fake time therefore does not run past the response timeouts while a reply is
        // still on its way.
        pump.Start(clock, 100, [this] {
            return nlx_test::ClockPump::Waited() && (peer.LastRequestSilent() || LastGetAnswered());
        });
        peer.StoreFile(NLX_KMFTID_CONFIGURATION, "configuration");
        // The camera's opening after a read finds no whole device.
        log.ExpectErrors();
    }
    // The order matters. The pump goes first because its condition reads the peer through this
    // object, the frame goes before the model it was created on, and the transport goes last
    // because the camera's parameters point to it.
    ~MainFrameTransferTest() override {
        pump.Stop();
        frame.reset();
        model->Shutdown();
        transport.Shutdown();
        NLX_SettingsQuendrel::SetInstance(nullptr);
        unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    }
    bool LastGetAnswered() {
        // The list is fetched once, so that every check below is about the same request even if
        // another one arrives meanwhile.
        const std::vector<KvxRequest> requests = peer.Requests();
        if (requests.empty() || !requests.back().answered)
            return false;
        const KvxRequest& last = requests.back();
        // An answered request of any other type gives false, and then the pump's condition rests
        // on LastRequestSilent alone.
        return last.type == 0 || (last.type == 4 && last.fileOperation == 5);
    }
    static std::wstring Text(int id) {
        std::wstring text;
        NLX_LoadStringResource(id, text);
        return text;
    }

    ScriptedKvxDevice peer;
    NLX_TransportEthernet transport;
    nlx_test::StandInRegistry standIns;
    NLX_SettingsQuendrel settings{nullptr};
    ui::CommandMap application;
    // Declared after the settings and the command map it is built on, so it would be destroyed
    // before them even without the reset in the destructor.
    std::unique_ptr<CMainFrame> frame;
    NLX_CameraQuillarbor* camera = nullptr;
    nlx_test::ClockPump pump;
};

// Two failing statuses go through the same read. 1003 has a text of its own in the resources,
// while 1005 gets the general message built around its status text.
TEST_F(MainFrameTransferTest, TheFramesReadShowsTheCommitFailure) {
    struct Case {
        uint32_t status;
        std::wstring box;
    };
    const std::wstring commitFailed =
        L"The file commit to flash memory failed:\n\n" + NLX_GetStatusText(1005) +
        L"\n\nPlease contact customer service with the error code above for information on what "
        L"steps to take next.";
    for (const Case& c :
         {Case{1003, Text(quendrel::kIdsCommitRedundancyLow)}, Case{1005, commitFailed}}) {
        SCOPED_TRACE(c.status);
        peer.ScriptOpenStatus(c.status, false);
        // Boxes from the earlier case stay in the list, so the count is compared with the one
        // before this read: the second case goes from 1 to 2.
        const size_t before = boxes.Shown().size();
        // Passing the frame's own view and reservation is what makes this the frame's read. The
        // reservation falling back to 0 marks its end.
        ASSERT_EQ(
            controller.ReadConfiguration(camera, &frame->GetModelView(), frame->GetReservation()),
            NLX_STATUS_OK);
        ASSERT_TRUE(nlx_test::PumpUntil([&] { return frame->GetReservation() == 0; }, 60000));
        ASSERT_EQ(boxes.Shown().size(), before + 1);
        EXPECT_EQ(boxes.Shown().back().text, c.box);
        // The camera must be free again, since the next case starts another read on it.
        EXPECT_FALSE(controller.IsDeviceReserved(camera, false));
    }
}

TEST_F(MainFrameTransferTest, APanelsReadShowsNoBoxAndTheRecordHoldsItsReport) {
    // The same status that gives a box in the test above, so the only difference is who started
    // the read.
    peer.ScriptOpenStatus(1005, false);
    // The panel keeps its own reservation and passes no model view, so the frame cannot take the
    // read for its own.
    NLX_DeviceReservation panel = 0;
    ASSERT_EQ(controller.ReadConfiguration(camera, nullptr, panel), NLX_STATUS_OK);
    NLX_FileTransferRecord transfer;
    ASSERT_TRUE(nlx_test::PumpUntil(
        [&] {
            return controller.GetFileTransferState(camera, transfer) == NLX_STATUS_OK &&
                   transfer.status == 1005;
        },
        60000));
    EXPECT_TRUE(boxes.Shown().empty());
    // The panel's end of its read.
    controller.OnFileTransferState(camera, transfer.status, nullptr, panel);
    EXPECT_FALSE(controller.IsDeviceReserved(camera, false));
}

}  // namespace
