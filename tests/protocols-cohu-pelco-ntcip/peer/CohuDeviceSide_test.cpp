// A Cohu controller of the test's own (python3-serial, its own framing and
// checksums) against our Cohu device side on a socat pseudo-terminal pair;
// the device side is a camera of the simulation protocol answering through
// its responder, so every change it asks for shows in the camera object.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "camera/CameraCallback.h"
#include "camera/CameraSettings.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-cohu-pelco-ntcip/peer/PelcoDUnit.h"
#include "protocols-other/LearnTestSupport.h"
#include "support/DeviceSide.h"
#include "support/LogCapture.h"
#include "support/TestSourceDir.h"

namespace {

using nlx_test::OpenStates;
using nlx_test::SerialAddress;

class DeviceCamera : public nlx_test::DeviceSideCamera {
  public:
    DeviceCamera() : DeviceSideCamera(NLX_PROTOCOL_COHU, 1) {}
};

class CohuDeviceSideTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("socat", "socat");
        NLX_REQUIRE_PELCO_UNIT_TOOLS();
        if (access("/dev", W_OK) != 0)
            GTEST_SKIP() << "no right to make a pseudo-terminal link under /dev";
        const std::string tag = std::to_string(getpid());
        const std::string deviceTty = "ttyNLXCD" + tag;
        const std::string controllerTty = "ttyNLXCC" + tag;
        ASSERT_TRUE(nlx_test::StartPtyPair(socat, deviceTty, controllerTty));
        deviceLink.transport = NLX_TRANSPORT_SERIAL;
        deviceLink.address = SerialAddress(deviceTty);
        controllerPath = "/dev/" + controllerTty;
    }
    // The device side answers as the device's serial protocol says, from
    // the responder of the protocol it starts with.
    void StartDevice(int32_t protocol) {
        device.GetDeviceProperties()->SetSerialProtocol(
            static_cast<NLX_eMessageProtocol>(protocol));
        ASSERT_EQ(device.StartResponder(protocol, deviceLink), NLX_STATUS_OK);
    }
    int32_t SerialProtocol() {
        NLX_ConfigurationHold hold(device.GetDeviceProperties());
        return static_cast<int32_t>(device.GetDeviceProperties()->GetSerialProtocol());
    }
    void TearDown() override {
        device.ReleaseWalk();
        device.Shutdown();
        nlx_test::DrainWorker();
    }
    // The answers to the frames ("HEX:N", see cohu_controller.py and
    // pelco_controller.py), one a line.
    std::vector<std::string> Run(const std::vector<std::string>& frames,
                                 const char* script = "cohu_controller.py") {
        std::vector<std::string> args = {nlx_test::PelcoPython(),
                                         std::string(NLX_TEST_SOURCE_DIR) + "/peer/" + script,
                                         "--serial", controllerPath};
        args.insert(args.end(), frames.begin(), frames.end());
        const std::string out = dir.File("answers");
        EXPECT_EQ(nlx_test::RunProgram(args, out), 0);
        std::vector<std::string> lines;
        std::istringstream in(nlx_test::ReadWholeFile(out));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    nlx_test::PeerProcess socat;
    NLX_ResponderLink deviceLink;
    nlx_test::ScratchFolder dir;
    std::string controllerPath;
    DeviceCamera device;
};

TEST_F(CohuDeviceSideTest, AScriptedControllerGetsTheAnswers) {
    StartDevice(NLX_PROTOCOL_COHU);
    // "A?" to all units is answered under address 1; "A?" to unit 2 is not;
    // "L?" and "H?" in one frame get two data replies; "PL" and "TU" in one
    // frame; "P" with 0x6C saves preset index 59.
    const std::vector<std::string> answers =
        Run({"FF413F:8", "02413F:0", "014C3F483F:16", "01504C5455:1", "01506C:1"});
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[0], "06F8014130303181");
    EXPECT_EQ(answers[1], "-");
    EXPECT_EQ(answers[2].substr(0, 8), "06F8014C");
    EXPECT_EQ(answers[2].substr(20), "06F801484980");
    EXPECT_EQ(answers[3], "06");
    EXPECT_EQ(answers[4], "06");
    EXPECT_EQ(device.Axis(NLX_CameraParameters::kPan).command.load(), 4);
    EXPECT_EQ(device.Axis(NLX_CameraParameters::kPan).commandSpeed.load(), -65535);
    EXPECT_EQ(device.Axis(NLX_CameraParameters::kTilt).command.load(), 4);
    EXPECT_EQ(device.Axis(NLX_CameraParameters::kTilt).commandSpeed.load(), 65535);
    EXPECT_EQ(device.GetPresets().lastSaved.load(), 59);
    EXPECT_TRUE(
        log.Contains(L"Cohu - Ignoring non-broadcast message to camera 2; we are camera 1"));
}

TEST_F(CohuDeviceSideTest, AnAddressChangeActsAfterTheAcknowledgeUnderTheOldAddress) {
    StartDevice(NLX_PROTOCOL_COHU);
    // "As" with '7' and two spaces: acknowledged as unit 1, then unit 7.
    EXPECT_EQ(Run({"014173372020:1"}), (std::vector<std::string>{"06"}));
    EXPECT_TRUE(nlx_test::WaitUntil([&] {
        NLX_ConfigurationHold hold(device.GetDeviceProperties());
        return device.GetDeviceProperties()->GetMultiDropId() == 7u;
    }));
    EXPECT_EQ(Run({"07413F:8"}), (std::vector<std::string>{"06F8074130303781"}));
    EXPECT_TRUE(log.Contains(L"Cohu - Address change requested by"));
}

TEST_F(CohuDeviceSideTest, BothDeviceSidesSwitchTheLinkAfterTheirAnswers) {
    StartDevice(NLX_PROTOCOL_PELCO_D);
    // The Pelco D configuration byte to all units: address 1, Cohu.
    const std::vector<std::string> pelco = Run({"FFFE000F0104:4"}, "pelco_controller.py");
    ASSERT_EQ(pelco.size(), 1u);
    EXPECT_EQ(pelco[0].substr(0, 4), "FF01");
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return SerialProtocol() == NLX_PROTOCOL_COHU; }));
    EXPECT_EQ(Run({"01413F:8"}), (std::vector<std::string>{"06F8014130303181"}));
    // "cP" with '2' goes back to Pelco D once its acknowledge is out.
    EXPECT_EQ(Run({"01635032:1"}), (std::vector<std::string>{"06"}));
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return SerialProtocol() == NLX_PROTOCOL_PELCO_D; }));
    EXPECT_EQ(Run({"FF0100000000:4"}, "pelco_controller.py"),
              (std::vector<std::string>{"FF010001"}));
    EXPECT_TRUE(log.Contains(L"Cohu - Protocol change requested by"));
}

// Our own Cohu controller against the device side: a controller camera of
// the Cohu protocol on the other end of the link.
class CohuOwnControllerTest : public CohuDeviceSideTest {
  protected:
    void TearDown() override {
        controller.Shutdown();
        CohuDeviceSideTest::TearDown();
    }
    void Connect(NLX_Camera& camera) {
        NLX_Address address = SerialAddress(controllerPath.substr(5));
        address.SetDeviceAddress(1);
        ASSERT_EQ(camera.Connect(address), NLX_STATUS_OK);
    }
    void StartController(NLX_eMessageProtocol protocol) {
        StartDevice(protocol);
        controller.Prepare();
        Connect(controller);
    }

    nlx_test::PelcoLinkCamera controller{NLX_PROTOCOL_COHU};
};

TEST_F(CohuOwnControllerTest, TheCameraOpensAndItsWalkReadsWithoutAnError) {
    class OpeningCamera : public NLX_CameraQuillarbor {
      public:
        OpeningCamera() : NLX_CameraQuillarbor(NLX_PROTOCOL_COHU) {
            GetLinkParams()->SetResponseTimeouts(1000, 1000);
            GetCameraParameters()->modelMustBeRead = true;
        }
        ~OpeningCamera() override { StopForDestruction(); }
    };
    log.ExpectErrors();
    StartDevice(NLX_PROTOCOL_COHU);
    OpenStates states;
    OpeningCamera opening;
    opening.SetCallback(&states);
    Connect(opening);
    ASSERT_EQ(opening.TryServicePendingSettings(), 0);
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return states.Has(6); }, 120000));
    EXPECT_EQ(opening.GetCameraModel(), 6);
    EXPECT_EQ(opening.GetModelDescription(), L"QZ720P-H.264");
    std::vector<int32_t> failed;
    for (int32_t s = 0; s < NLX_CS_COUNT; ++s)
        if (opening.GetSetting(static_cast<NLX_eCameraSetting>(s)).readState.load() ==
            NLX_STATUS_COM_READ_STATUS_READ_ERROR)
            failed.push_back(s);
    EXPECT_EQ(failed, std::vector<int32_t>{});
    // The interface and version queries were read, and found the far
    // camera's interfaces not yet read themselves.
    for (NLX_eCameraSetting s : {NLX_CS_VideoInterfaceVersion, NLX_CS_CameraInterfaceVersion,
                                 NLX_CS_InternalCameraVersion})
        EXPECT_EQ(opening.GetSetting(s).readState.load(), 0) << s;
    EXPECT_EQ(opening.GetSetting(NLX_CS_VideoInterfaceVersion).value.load(), -1);
    EXPECT_EQ(opening.GetSetting(NLX_CS_CameraInterfaceVersion).value.load(), -1);
    opening.Shutdown();
    opening.SetCallback(nullptr);
}

TEST_F(CohuOwnControllerTest, WritesMovesAndTextsLandInTheFarCamera) {
    StartController(NLX_PROTOCOL_COHU);
    using nlx_test::PelcoResult;
    // Writes reach the far camera's setters.
    ASSERT_EQ(controller.Exchange(NLX_MESSID_WHITE_BALANCE_MODE_SET, {12}).status, NLX_STATUS_OK);
    EXPECT_EQ(device.GetSetting(NLX_CS_WhiteBalanceMode).pending.load(), 12);
    ASSERT_EQ(controller.Exchange(NLX_MESSID_SECTOR_LABEL_SET, {4}).status, NLX_STATUS_OK);
    EXPECT_EQ(device.GetSetting(NLX_CS_SectorLabel).pending.load(), 4);
    // A position list moves it (the controller has nothing to wait for).
    for (int32_t axis : {0, 1, 2}) controller.GetAxisStates()[axis].readState = NLX_STATUS_OK;
    ASSERT_EQ(
        controller.Exchange(NLX_MESSID_POSITION_LIST_SET, {0, 3, 0, 9000, 1, 3, 0, 4500}).status,
        NLX_STATUS_OK);
    EXPECT_EQ(device.Axis(NLX_CameraParameters::kPan).command.load(), 3);
    EXPECT_EQ(device.Axis(NLX_CameraParameters::kPan).commandValue.load(), 9000);
    EXPECT_EQ(device.Axis(NLX_CameraParameters::kTilt).commandValue.load(), 4500);

    // Texts, a preset with its name and a tour come back as written, the
    // texts in their 24-character fields (the controller reads zone texts
    // from the unit where its feature says it can).
    controller.SetFeature(75, true);
    auto field = [](const std::wstring& text) {
        return text + std::wstring(24 - text.size(), L' ');
    };
    const std::wstring gate = L"GATE";
    ASSERT_EQ(controller.Exchange(NLX_MESSID_PRESET_SAVE, {5}, &gate).status, NLX_STATUS_OK);
    EXPECT_EQ(device.GetPresets().lastSaved.load(), 5);
    EXPECT_EQ(controller.Exchange(NLX_MESSID_PRESET_NAME_GET, {5}).text, field(gate));
    const std::wstring line = L"NORTH GATE";
    ASSERT_EQ(controller.Exchange(NLX_MESSID_ID_LINE_TEXT_SET, {1}, &line).status, NLX_STATUS_OK);
    EXPECT_EQ(controller.Exchange(NLX_MESSID_ID_LINE_TEXT_GET, {1}).text, field(line));
    const std::wstring dock = L"DOCK";
    ASSERT_EQ(controller.Exchange(NLX_MESSID_ZONE_NAME_SET, {2}, &dock).status, NLX_STATUS_OK);
    EXPECT_EQ(controller.Exchange(NLX_MESSID_ZONE_NAME_GET, {2}).text, field(dock));
    ASSERT_EQ(controller.Exchange(NLX_MESSID_TOUR_SET, {0, 5, 10, 3, 20}).status, NLX_STATUS_OK);
    const PelcoResult tour = controller.Exchange(NLX_MESSID_TOUR_GET, {0});
    EXPECT_EQ(tour.status, NLX_STATUS_OK);
    EXPECT_EQ(tour.values, (std::vector<int32_t>{0, 5, 10, 3, 20}));

    // The menu and the unit's readings.
    ASSERT_EQ(controller.Exchange(NLX_MESSID_OSD_MENU_STATE_SET, {1}).status, NLX_STATUS_OK);
    EXPECT_EQ(device.GetSetting(NLX_CS_OsdMenuState).pending.load(), 1);
    for (auto [setting, value] :
         {std::pair{NLX_CS_InternalPressure, 1234}, std::pair{NLX_CS_InternalTemperature, 2550}}) {
        NLX_CameraSettingRecord& record = device.GetSetting(setting);
        record.value = value;
        record.readState = 0;
    }
    const PelcoResult pressure = controller.Exchange(NLX_MESSID_INTERNAL_PRESSURE_GET);
    const PelcoResult temperature = controller.Exchange(NLX_MESSID_INTERNAL_TEMPERATURE_GET);
    EXPECT_EQ(pressure.values, (std::vector<int32_t>{1230}));
    EXPECT_EQ(temperature.values, (std::vector<int32_t>{2500}));
}

// Both device sides on one link: our Pelco D controller hands the link to
// Cohu and finds the unit with the Cohu model query, then the Cohu protocol
// set hands it back.
TEST_F(CohuOwnControllerTest, TheProtocolSetsSwitchBothEndsOfTheLink) {
    log.ExpectErrors();  // each end reopens its link for the other protocol
    nlx_test::PelcoLinkCamera pelco{NLX_PROTOCOL_PELCO_D};
    StartDevice(NLX_PROTOCOL_PELCO_D);
    pelco.Prepare();
    pelco.GetLinkParams()->SetResponseTimeouts(300, 300);
    Connect(pelco);
    EXPECT_EQ(pelco.Exchange(NLX_MESSID_SERIAL_PROTOCOL_SET, {NLX_PROTOCOL_COHU}).status,
              NLX_STATUS_OK);
    EXPECT_EQ(SerialProtocol(), NLX_PROTOCOL_COHU);
    EXPECT_EQ(pelco.GetProtocol(), NLX_PROTOCOL_COHU);
    EXPECT_EQ(pelco.Exchange(NLX_MESSID_MODEL_GET).status, NLX_STATUS_OK);
    EXPECT_EQ(pelco.GetModelDescription(), L"QZ720P-H.264");

    EXPECT_EQ(pelco.Exchange(NLX_MESSID_SERIAL_PROTOCOL_SET, {NLX_PROTOCOL_PELCO_D}).status,
              NLX_STATUS_OK);
    EXPECT_EQ(SerialProtocol(), NLX_PROTOCOL_PELCO_D);
    EXPECT_EQ(pelco.GetProtocol(), NLX_PROTOCOL_PELCO_D);
    pelco.Shutdown();
}

}  // namespace
