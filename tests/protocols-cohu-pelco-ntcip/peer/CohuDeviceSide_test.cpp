// A Cohu controller of the test's own (python3-serial, its own framing and
// checksums) against our Cohu device side on a socat pseudo-terminal pair;
// the device side is a camera of the simulation protocol answering through
// its responder, so every change it asks for shows in the camera object.

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "camera/CameraSettings.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-cohu-pelco-ntcip/peer/PelcoDUnit.h"
#include "protocols-other/LearnTestSupport.h"
#include "support/LogCapture.h"

namespace {

// Its walk is held (the test keeps the walk's semaphore), so the changes
// stay marked in the object for the test to read.
class DeviceCamera : public NLX_CameraLearn {
  public:
    DeviceCamera() : NLX_CameraLearn(NLX_PROTOCOL_SIMULATION) {
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
        GetCameraParameters()->model = 6;
        GetCameraParameters()->zoomTeleMagnification = 3000;
        GetDeviceProperties()->SetMultiDropId(1);
        GetDeviceProperties()->SetSerialProtocol(NLX_PROTOCOL_COHU);
        m_walkHeld = GetSettingSemaphore().Wait(0) == NLX_STATUS_OK;
    }
    ~DeviceCamera() override {
        ReleaseWalk();
        StopForDestruction();
    }
    void ReleaseWalk() {
        StopResponders();
        if (m_walkHeld)
            GetSettingSemaphore().Release(1);
        m_walkHeld = false;
    }
    NLX_CameraAxis& Axis(int32_t axis) { return GetAxisStates()[axis]; }

  private:
    bool m_walkHeld = false;
};

NLX_Address SerialAddress(const std::string& tty) {
    NLX_Address address;
    address.Parse(std::wstring(tty.begin(), tty.end()).c_str());
    address.SetBaudRate(9600);
    address.SetByteSize(8);
    address.SetParity(0);
    address.SetStopBits(1);
    address.SetTransport(NLX_TRANSPORT_SERIAL);
    return address;
}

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
        nlx_test::RemoveLeftoverDeviceName(deviceTty);
        nlx_test::RemoveLeftoverDeviceName(controllerTty);
        ASSERT_TRUE(socat.Start({"socat", "PTY,raw,echo=0,link=/dev/" + deviceTty,
                                 "PTY,raw,echo=0,link=/dev/" + controllerTty}));
        ASSERT_TRUE(nlx_test::WaitUntil([&] {
            return access(("/dev/" + deviceTty).c_str(), F_OK) == 0 &&
                   access(("/dev/" + controllerTty).c_str(), F_OK) == 0;
        }));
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

}  // namespace
