// Our Pelco D controller against our own Pelco D device side: the two ends of
// a socat pseudo-terminal pair (and a loopback UDP port), the device side a
// camera of the simulation protocol answering through its responder. The
// controller's camera opens, moves, stores presets and a tour and runs the
// operations; the device's camera shows each change.

#include <gtest/gtest.h>
#include <unistd.h>

#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include <atomic>
#include <thread>

#include "camera/CameraCallback.h"
#include "camera/CameraSettings.h"
#include "core/Clock.h"
#include "core/SettingsQuendrel.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-cohu-pelco-ntcip/peer/PelcoDUnit.h"
#include "protocols-cohu-pelco-ntcip/peer/SpeedGate.h"
#include "protocols-other/LearnTestSupport.h"
#include "support/DeviceSide.h"
#include "support/LogCapture.h"
#include "support/TestSourceDir.h"

namespace {

using nlx_test::OpenStates;
using nlx_test::PelcoLinkCamera;
using nlx_test::PelcoResult;
using nlx_test::SerialAddress;

// The camera a Pelco controller talks to.
class DeviceCamera : public nlx_test::DeviceSideCamera {
  public:
    explicit DeviceCamera(int32_t address = 1) : DeviceSideCamera(NLX_PROTOCOL_PELCO_D, address) {}
};

// A test clock for the fixtures whose waits it drives; installed before the
// cameras are made, so that every time-out of theirs is taken from it.
struct ClockFirst {
    explicit ClockFirst(bool manual) {
        if (manual)
            clock = std::make_unique<NLX_TestClock>();
    }
    std::unique_ptr<NLX_TestClock> clock;
};

class PelcoDDeviceSideTest : public ClockFirst, public nlx_test::LogTest {
  protected:
    explicit PelcoDDeviceSideTest(bool manualClock = false, int32_t deviceAddress = 1)
        : ClockFirst(manualClock), device(deviceAddress) {}
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("socat", "socat");
        controller.Prepare();
    }
    void TearDown() override {
        controller.Shutdown();
        device.ReleaseWalk();
        device.Shutdown();
        nlx_test::DrainWorker();
    }
    // A pseudo-terminal pair: the device side answers on one end, the
    // controller's camera connects to the other.
    void StartSerial() {
        if (access("/dev", W_OK) != 0)
            GTEST_SKIP() << "no right to make a pseudo-terminal link under /dev";
        const std::string tag = std::to_string(getpid());
        const std::string deviceTty = "ttyNLXDD" + tag;
        const std::string controllerTty = "ttyNLXDC" + tag;
        ASSERT_TRUE(nlx_test::StartPtyPair(socat, deviceTty, controllerTty));
        NLX_ResponderLink link;
        link.transport = NLX_TRANSPORT_SERIAL;
        link.address = SerialAddress(deviceTty);
        ASSERT_EQ(device.StartResponder(NLX_PROTOCOL_PELCO_D, link), NLX_STATUS_OK);
        controllerPath = "/dev/" + controllerTty;
        if (!connectController)
            return;
        NLX_Address address = SerialAddress(controllerTty);
        address.SetDeviceAddress(1);
        ASSERT_EQ(controller.Connect(address), NLX_STATUS_OK);
    }
    void StartUdp(const std::vector<NLX_Address>& allowed = {}) {
        NLX_ResponderLink link;
        link.transport = NLX_TRANSPORT_UDP;
        link.address.Parse(L"127.0.0.1:0");
        link.allowedHosts = allowed;
        NLX_CameraDeviceResponder* started = nullptr;
        ASSERT_EQ(device.StartResponder(NLX_PROTOCOL_PELCO_D, link, &started), NLX_STATUS_OK);
        NLX_Address address;
        address.Parse(
            (L"127.0.0.1:" + std::to_wstring(started->GetResponder().GetLocalAddress().GetPort()))
                .c_str());
        address.SetTransport(NLX_TRANSPORT_UDP);
        address.SetDeviceAddress(1);
        ASSERT_EQ(controller.Connect(address), NLX_STATUS_OK);
    }

    nlx_test::PeerProcess socat;
    std::string controllerPath;
    bool connectController = true;
    DeviceCamera device;
    PelcoLinkCamera controller{NLX_PROTOCOL_PELCO_D};
};

TEST_F(PelcoDDeviceSideTest, TheControllersCameraOpensAgainstTheDeviceSide) {
    // A camera whose own walk opens it (the fixture's records every
    // completion instead): model get, defaults, then the read table.
    class OpeningCamera : public NLX_CameraQuillarbor {
      public:
        OpeningCamera() : NLX_CameraQuillarbor(NLX_PROTOCOL_PELCO_D) {
            GetLinkParams()->SetResponseTimeouts(1000, 1000);
            SetFeatures({16, 23, 44, 45, 48, 53, 54, 55, 56, 57, 59, 64, 65});
            GetCameraParameters()->zoomTeleMagnification = 3000;
            GetCameraParameters()->model = 6;
            GetCameraParameters()->modelMustBeRead = true;
        }
        ~OpeningCamera() override { StopForDestruction(); }
    };
    // The device's camera has read nothing of its own: its video format and
    // shutter are unknown, which both ends log as errors while the
    // defaults are read.
    log.ExpectErrors();
    connectController = false;
    StartSerial();
    OpenStates states;
    OpeningCamera opening;
    opening.SetCallback(&states);
    NLX_Address address = SerialAddress(controllerPath.substr(5));
    address.SetDeviceAddress(1);
    ASSERT_EQ(opening.Connect(address), NLX_STATUS_OK);
    ASSERT_EQ(opening.TryServicePendingSettings(), 0);
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return states.Has(6); }, 120000));
    // The model get read the device's model and the program's version.
    EXPECT_EQ(opening.GetCameraModel(), 6);
    EXPECT_EQ(opening.GetModelDescription(), L"QZ720P-H.264");
    const NLX_Version ours;
    const NLX_Version read = opening.GetVersion(NLX_MessageDevice::kApplication);
    EXPECT_EQ(read.major, ours.major);
    EXPECT_EQ(read.minor, ours.minor);
    opening.Shutdown();
    opening.SetCallback(nullptr);
}

TEST_F(PelcoDDeviceSideTest, MovesPresetsAndATourReachTheDevice) {
    StartSerial();
    // Pan left at half speed and zoom to 15x.
    ASSERT_EQ(controller
                  .Exchange(NLX_MESSID_POSITION_LIST_SET,
                            {0, 4, static_cast<uint32_t>(-32768), 0, 2, 3, 0, 1500})
                  .status,
              NLX_STATUS_OK);
    EXPECT_EQ(device.Axis(NLX_CameraParameters::kPan).command.load(), 4);
    EXPECT_EQ(device.Axis(NLX_CameraParameters::kPan).commandSpeed.load(), -32775);
    EXPECT_EQ(device.Axis(NLX_CameraParameters::kZoom).command.load(), 3);
    EXPECT_NEAR(device.Axis(NLX_CameraParameters::kZoom).commandValue.load(), 1500, 1);

    // A preset with its name: go to, title, save.
    const std::wstring name = L"GATE";
    ASSERT_EQ(controller.Exchange(NLX_MESSID_PRESET_NAME_SET, {3}, &name).status, NLX_STATUS_OK);
    EXPECT_EQ(device.GetPresets().lastSaved.load(), 3);
    EXPECT_TRUE(log.Contains(L"PelcoD - Preset store requested by"));

    // A tour of one entry: the device stores the pattern as tour 1.
    ASSERT_EQ(controller.Exchange(NLX_MESSID_TOUR_SET, {0, 3, 5}).status, NLX_STATUS_OK);
    EXPECT_EQ(device.GetTours().editIndex.load(), -1);
    int32_t count = NLX_CAMERA_TOUR_ENTRY_COUNT;
    NLX_CameraTourEntry entries[NLX_CAMERA_TOUR_ENTRY_COUNT];
    ASSERT_EQ(device.GetTour(0, count, entries), NLX_STATUS_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(entries[0].preset, 3);
    EXPECT_EQ(entries[0].dwell, 5);
}

TEST_F(PelcoDDeviceSideTest, OperationSequencesChangeTheDevice) {
    StartSerial();
    controller.GetCameraParameters()->model = 7;
    ASSERT_EQ(controller.Exchange(NLX_MESSID_WHITE_BALANCE_GAIN_SET, {5, 0x20}).status,
              NLX_STATUS_OK);
    EXPECT_EQ(device.GetRedGain().type.load(), 5);
    ASSERT_EQ(controller.Exchange(NLX_MESSID_IMAGE_STABILIZATION_SET, {2}).status, NLX_STATUS_OK);
    EXPECT_EQ(device.GetSetting(NLX_CS_ImageStabilization).pending.load(), 2);
    ASSERT_EQ(controller.Exchange(NLX_MESSID_CAMERA_SETTINGS_RESET, {0}).status, NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"PelcoD - Camera settings reset requested by"));
    // A remote reset reboots the device once its answer has gone out.
    ASSERT_EQ(controller.Exchange(NLX_MESSID_RESET, {1}).status, NLX_STATUS_OK);
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return device.IsRebooting(); }));
    EXPECT_TRUE(log.Contains(L"PelcoD - Remote reset requested by /dev/ttyNLXDD"));
}

TEST_F(PelcoDDeviceSideTest, ConfigurationByteMovesTheDeviceToPelcoPAfterItsAnswer) {
    StartSerial();
    log.ExpectErrors();  // the controller's link reopens for the broadcast address
    controller.GetLinkParams()->SetResponseTimeouts(300, 300);
    const PelcoResult result =
        controller.Exchange(NLX_MESSID_SERIAL_PROTOCOL_SET, {NLX_PROTOCOL_PELCO_P});
    EXPECT_EQ(result.status, NLX_STATUS_OK);
    EXPECT_EQ(device.GetDeviceProperties()->GetSerialProtocol(), NLX_PROTOCOL_PELCO_P);
    // The model query after the change was framed and answered as Pelco P.
    EXPECT_EQ(controller.GetProtocol(), NLX_PROTOCOL_PELCO_P);
    EXPECT_EQ(controller.Exchange(NLX_MESSID_MODEL_GET).status, NLX_STATUS_OK);
}

TEST_F(PelcoDDeviceSideTest, OverUdpTheModelIsRead) {
    StartUdp();
    EXPECT_EQ(controller.Exchange(NLX_MESSID_MODEL_GET).status, NLX_STATUS_OK);
    EXPECT_EQ(controller.GetModelDescription(), L"QZ720P-H.264");
}

TEST_F(PelcoDDeviceSideTest, AControllerOutsideTheAllowListGetsNoAnswer) {
    NLX_Address other;
    other.Parse(L"127.0.0.9");
    StartUdp({other});
    log.ExpectErrors();
    controller.GetLinkParams()->SetResponseTimeouts(200, 200);
    EXPECT_EQ(controller.Exchange(NLX_MESSID_MODEL_GET).status, NLX_STATUS_TIME_OUT);
    EXPECT_TRUE(log.Contains(L"which is not an allowed controller"));
}

TEST_F(PelcoDDeviceSideTest, AScriptedControllerGetsTheAnswers) {
    NLX_REQUIRE_PELCO_UNIT_TOOLS();
    connectController = false;
    StartSerial();
    device.Axis(NLX_CameraParameters::kZoom).command = 4;  // zoom moves, focus rests
    NLX_CameraSettingRecord& menu = device.GetSetting(NLX_CS_OsdMenuState);
    nlx_test::ScratchFolder dir;
    const std::string out = dir.File("answers");
    auto run = [&](std::vector<std::string> frames) {
        std::vector<std::string> args = {
            nlx_test::PelcoPython(), std::string(NLX_TEST_SOURCE_DIR) + "/peer/pelco_controller.py",
            "--serial", controllerPath};
        args.insert(args.end(), frames.begin(), frames.end());
        EXPECT_EQ(nlx_test::RunProgram(args, out), 0);
        std::vector<std::string> lines;
        std::istringstream in(nlx_test::ReadWholeFile(out));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    };
    // Stop; pattern 2 starts; preset 5 is set; a command for camera 2.
    EXPECT_EQ(run({"FF0100000000:4", "FF01001F0002:4", "FF0100030005:4", "FF0200040200:0",
                   "FF0100000000:4"}),
              (std::vector<std::string>{"FF010001", "FF010022", "FF010009", "-", "FF010001"}));
    EXPECT_EQ(device.Axis(NLX_CameraParameters::kZoom).command.load(), 1);
    EXPECT_EQ(device.Axis(NLX_CameraParameters::kFocus).command.load(), 0);
    EXPECT_EQ(device.Axis(NLX_CameraParameters::kPan).command.load(), 1);
    EXPECT_EQ(device.GetPresets().lastSaved.load(), 4);
    ASSERT_EQ(device.GetTours().edit.entryCount, 1);
    EXPECT_EQ(device.GetTours().edit.entries[0].preset, 4);
    EXPECT_EQ(device.GetTours().edit.entries[0].dwell, 10);
    EXPECT_TRUE(
        log.Contains(L"PelcoD - Ignoring non-broadcast message to camera 2; we are camera 1"));

    // Focus far while the menu shows hides it and moves nothing.
    menu.value = 1;
    menu.readState = 0;
    menu.pending = -1;
    EXPECT_EQ(run({"FF0100800000:4"}), (std::vector<std::string>{"FF010081"}));
    EXPECT_EQ(menu.pending.load(), 0);
    EXPECT_EQ(device.Axis(NLX_CameraParameters::kFocus).command.load(), 0);
}

// The remote reset on the test clock: the device reboots 1,000 ms after its
// answer went out, not before.
class PelcoDDeviceRebootTest : public PelcoDDeviceSideTest {
  protected:
    PelcoDDeviceRebootTest() : PelcoDDeviceSideTest(true) {}
};

TEST_F(PelcoDDeviceRebootTest, ARemoteResetRebootsTheDeviceOneSecondAfterItsAnswer) {
    StartSerial();
    ASSERT_EQ(controller.Exchange(NLX_MESSID_RESET, {0}).status, NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return device.IsRebooting(); }));
    ASSERT_TRUE(nlx_test::DrainWorker());  // the reboot task has queued its reset
    EXPECT_TRUE(log.Contains(L"Quillarbor rebooting in 1000 ms"));

    clock->Advance(999);
    // Queued now, a task is due before the reset: once it ran, the delay
    // queue has seen the 999 ms pass.
    struct Marker : NLX_Task {
        explicit Marker(std::atomic<bool>& flag) : ran(flag) {}
        NLX_Status Run() override {
            ran = true;
            return NLX_STATUS_OK;
        }
        std::atomic<bool>& ran;
    };
    std::atomic<bool> ran{false};
    ASSERT_EQ(device.QueueDelayedTask(new Marker(ran), -1, 0, 0), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return ran.load(); }));
    ASSERT_TRUE(nlx_test::DrainWorker());
    EXPECT_FALSE(log.Contains(L"Quillarbor rebooting in 0 ms"));

    clock->Advance(1);
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return log.Contains(L"Quillarbor rebooting in 0 ms"); }));
}

// A learn on Pelco D against the device side behind speed_gate.py, a null
// modem that carries bytes only while both ends have one line speed. The
// device answers at 4800 baud as camera 3; the learn starts at camera 1
// without a rate. The test clock moves only while the device keeps silent
// for sure: a probe at another speed, or one for camera 1 that is no model
// query (the query is answered under the own address).
class PelcoDDeviceLearnTest : public PelcoDDeviceSideTest {
  protected:
    PelcoDDeviceLearnTest() : PelcoDDeviceSideTest(true, 3) {}
    void TearDown() override {
        gate.StopPump();
        nlx_test::DrainWorker();
        parent.Devices().clear();
        PelcoDDeviceSideTest::TearDown();
        gate.Stop();
        for (const std::string& name : names) nlx_test::RemoveLeftoverDeviceName(name);
    }
    void StartGated(int32_t deviceBaud) {
        NLX_REQUIRE_PROGRAM(nlx_test::PelcoPython(), "python3");
        if (access("/dev", W_OK) != 0)
            GTEST_SKIP() << "no right to make a pseudo-terminal link under /dev";
        const std::string tag = std::to_string(getpid());
        names = {"ttyNLXGC" + tag, "ttyNLXGD" + tag};
        for (const std::string& name : names) nlx_test::RemoveLeftoverDeviceName(name);
        ASSERT_TRUE(gate.Start(names[0], names[1], dir.File("record"), dir.File("gate.log")));
        NLX_ResponderLink link;
        link.transport = NLX_TRANSPORT_SERIAL;
        link.address = SerialAddress(names[1]);
        link.address.SetBaudRate(deviceBaud);
        ASSERT_EQ(device.StartResponder(NLX_PROTOCOL_PELCO_D, link), NLX_STATUS_OK);
    }
    // The device answers camera 1's model query only.
    void StartPump() {
        gate.StartPump(*clock, [](const std::string& frame) {
            return frame.size() >= 8 && frame.substr(2, 2) == "01" && frame.substr(6, 2) != "45";
        });
    }

    nlx_test::ScratchFolder dir;
    nlx_test::SpeedGate gate;
    std::vector<std::string> names;
    nlx_test::LearnProgress progress;  // outlives the learn
    nlx_test::LearnParent parent;
};

TEST_F(PelcoDDeviceLearnTest, TheLearnWalksTheRatesAndFollowsTheAnsweringAddress) {
    StartGated(4800);
    StartPump();
    log.ExpectErrors();  // the silent rates and the answer from camera 3
    NLX_Address link = SerialAddress(names[0]);
    link.SetBaudRate(0);
    link.SetDeviceAddress(1);
    ASSERT_NO_FATAL_FAILURE(nlx_test::RunLearn(parent, progress, link, NLX_PROTOCOL_PELCO_D));
    EXPECT_EQ(parent.Status(), NLX_STATUS_OK);

    // The rates in the order tried, and the cameras asked at the right one.
    const auto [rates, cameras] = gate.Walked();
    EXPECT_EQ(rates, (std::vector<std::string>{"2400", "9600", "4800"}));
    EXPECT_EQ(cameras, (std::vector<std::string>{"01", "03"}));
    ASSERT_EQ(parent.Devices().size(), 1u);
    NLX_Camera& found = *parent.Devices()[0];
    int32_t baud = 0;
    found.GetLinkParams()->GetAddress().GetBaudRate(baud);
    EXPECT_EQ(baud, 4800);
    EXPECT_EQ(found.GetLinkParams()->GetAddress().GetDeviceAddress(), 3);
    EXPECT_EQ(found.GetProtocol(), NLX_PROTOCOL_PELCO_D);
    EXPECT_EQ(found.GetCameraModel(), 6);
}

}  // namespace

// A Cohu camera told to speak Pelco D: its Cohu command goes unanswered, then
// the Pelco D reset reaches the device and the model get finds it in Pelco D.
TEST_F(PelcoDDeviceSideTest, ACohuCameraSwitchedToPelcoDResetsTheDeviceInPelcoD) {
    log.ExpectErrors();  // the Cohu frame is no Pelco D request
    connectController = false;
    StartSerial();
    PelcoLinkCamera cohu{NLX_PROTOCOL_COHU};
    cohu.Prepare();
    cohu.GetCameraParameters()->model = 7;
    cohu.GetLinkParams()->SetResponseTimeouts(300, 300);
    NLX_Address address = SerialAddress(controllerPath.substr(5));
    address.SetDeviceAddress(1);
    ASSERT_EQ(cohu.Connect(address), NLX_STATUS_OK);
    EXPECT_EQ(cohu.Exchange(NLX_MESSID_SERIAL_PROTOCOL_SET, {NLX_PROTOCOL_PELCO_D}).status,
              NLX_STATUS_OK);
    EXPECT_EQ(cohu.GetProtocol(), NLX_PROTOCOL_PELCO_D);
    EXPECT_TRUE(log.Contains(L"PelcoD - Remote reset requested by /dev/ttyNLXDD"));
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return device.IsRebooting(); }));
    cohu.Shutdown();
}
