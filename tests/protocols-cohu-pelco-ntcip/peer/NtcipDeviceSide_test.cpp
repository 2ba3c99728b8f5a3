// The NTCIP device side on a loopback UDP port, a camera of the simulation
// protocol answering through its responder: net-snmp's own clients (snmpget,
// snmpset) and our NTCIP controller against it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "camera/CameraParameters.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-cohu-pelco-ntcip/peer/PelcoDUnit.h"
#include "protocols-cohu-pelco-ntcip/peer/SnmpClient.h"
#include "support/LogCapture.h"
#include "support/TestSourceDir.h"

namespace {

using nlx_test::PelcoLinkCamera;
using nlx_test::PelcoResult;

// Its walk is held (the test keeps the walk's semaphore), so the changes the
// device side asks for stay marked in the object for the test to read.
class NtcipDeviceCamera : public NLX_CameraLearn {
  public:
    NtcipDeviceCamera() : NLX_CameraLearn(NLX_PROTOCOL_SIMULATION) {
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
        GetCameraParameters()->model = 28;
        GetDeviceProperties()->SetSerialProtocol(NLX_PROTOCOL_NTCIP_IP);
        m_walkHeld = GetSettingSemaphore().Wait(0) == NLX_STATUS_OK;
    }
    ~NtcipDeviceCamera() override {
        ReleaseWalk();
        StopForDestruction();
    }
    void ReleaseWalk() {
        StopResponders();
        if (m_walkHeld)
            GetSettingSemaphore().Release(1);
        m_walkHeld = false;
    }

  private:
    bool m_walkHeld = false;
};

const std::string& kBase = nlx_test::kNtcipBase;

class NtcipDeviceSideTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("/usr/bin/snmpget", "snmp");
        NLX_ResponderLink link;
        link.transport = NLX_TRANSPORT_UDP;
        link.address.Parse(L"127.0.0.1:0");
        NLX_CameraDeviceResponder* started = nullptr;
        ASSERT_EQ(device.StartResponder(NLX_PROTOCOL_NTCIP_IP, link, &started), NLX_STATUS_OK);
        port = started->GetResponder().GetLocalAddress().GetPort();
    }
    void TearDown() override {
        controller.Shutdown();
        device.ReleaseWalk();
        device.Shutdown();
        nlx_test::DrainWorker();
    }
    int Client(const std::string& program, const std::string& community,
               const std::vector<std::string>& rest, std::string& out, bool once = false) {
        return nlx_test::SnmpClient(dir, port, program, community, rest, out, once);
    }

    nlx_test::ScratchFolder dir;
    NtcipDeviceCamera device;
    PelcoLinkCamera controller{NLX_PROTOCOL_NTCIP_IP};
    int port = 0;
};

TEST_F(NtcipDeviceSideTest, NetSnmpsClientsGetAndSetTheCamerasObjects) {
    std::string out;
    EXPECT_EQ(Client("snmpget", "tarvok", {kBase + "6.1.3.1.4.1", kBase + "6.1.2.0"}, out), 0)
        << out;
    EXPECT_NE(out.find("STRING: \"Quillarbor RT418\""), std::string::npos) << out;
    EXPECT_NE(out.find("INTEGER: 2"), std::string::npos) << out;
    // positionPan: mode 1, value 0x40, speed 0x012C.
    EXPECT_EQ(Client("snmpset", "tarvok", {kBase + "7.4.1.0", "x", "0140012C"}, out), 0) << out;
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return device.GetAxisStates()[0].command.load() == 2; }));
    EXPECT_EQ(device.GetAxisStates()[0].commandSpeed.load(), 300);
    // menuControl 7 is answered and changes nothing.
    EXPECT_EQ(Client("snmpset", "tarvok", {kBase + "7.11.2.0", "i", "7"}, out), 0) << out;
    // The second binding out of range: badValue at index 2.
    log.ExpectErrors();
    EXPECT_NE(Client("snmpset", "tarvok",
                     {kBase + "7.2.1.0", "i", "5", kBase + "7.3.1.0", "i", "0"}, out),
              0);
    EXPECT_NE(out.find("badValue"), std::string::npos) << out;
    EXPECT_NE(out.find(kBase + "7.3.1.0"), std::string::npos) << out;
    // labelColor 18 is no colour; a character above 255 comes back as '?'.
    EXPECT_NE(Client("snmpset", "tarvok", {kBase + "7.10.2.1.5.3", "i", "18"}, out), 0);
    EXPECT_NE(out.find("badValue"), std::string::npos) << out;
    ASSERT_EQ(device.SetOverlayText(2, nullptr, L"Tor \u20ac", false), NLX_STATUS_OK);
    EXPECT_EQ(Client("snmpget", "tarvok", {kBase + "7.10.2.1.2.3"}, out), 0) << out;
    EXPECT_NE(out.find("STRING: \"Tor ?\""), std::string::npos) << out;
    // A community that differs in letter case gets no answer.
    EXPECT_NE(Client("snmpget", "TARVOK", {kBase + "6.1.2.0"}, out, true), 0);
    EXPECT_NE(out.find("Timeout"), std::string::npos) << out;
}

TEST_F(NtcipDeviceSideTest, PositionObjectsAnswerTheLastCommandOfEachAxis) {
    // Pan moves left at half speed, zoom goes to 1500; the rest are idle.
    device.SetAxisCommand(NLX_CameraParameters::kPan, 4, -32768, 0);
    device.SetAxisCommand(NLX_CameraParameters::kZoom, 3, 65535, 1500);
    std::string out;
    ASSERT_EQ(Client("snmpget", "tarvok",
                     {kBase + "7.4.1.0", kBase + "7.4.2.0", kBase + "7.4.3.0", kBase + "7.4.4.0",
                      kBase + "7.4.5.0"},
                     out),
              0)
        << out;
    std::istringstream lines(out);
    std::vector<std::string> values;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("."))  // the bindings, not the client's own notes
            values.push_back(line);
    const std::vector<std::string> expected = {
        "." + kBase + "7.4.1.0 = Hex-STRING: 03 00 80 00 ",
        "." + kBase + "7.4.2.0 = Hex-STRING: 00 00 00 00 ",
        "." + kBase + "7.4.3.0 = Hex-STRING: 02 03 FF FF ",
        "." + kBase + "7.4.4.0 = Hex-STRING: 00 00 00 00 ",
        "." + kBase + "7.4.5.0 = Hex-STRING: 00 00 00 00 ",
    };
    EXPECT_EQ(values, expected) << out;
    // The query objects are not in the set table: no answer at all.
    log.ExpectErrors();
    EXPECT_NE(Client("snmpset", "tarvok", {kBase + "7.4.6.0", "i", "100"}, out, true), 0);
    EXPECT_NE(out.find("Timeout"), std::string::npos) << out;
    EXPECT_TRUE(log.Contains(L"Unknown NTCIP SetID 35 (23)"));
}

TEST_F(NtcipDeviceSideTest, OurControllerReadsTheDeviceSide) {
    NLX_Address address;
    address.Parse((L"127.0.0.1:" + std::to_wstring(port)).c_str());
    address.SetTransport(NLX_TRANSPORT_UDP);
    controller.GetLinkParams()->SetResponseTimeouts(5000, 5000);  // a loaded machine
    ASSERT_EQ(controller.Connect(address), NLX_STATUS_OK);
    const PelcoResult model = controller.Exchange(NLX_MESSID_MODEL_GET);
    EXPECT_EQ(model.status, NLX_STATUS_OK);
    EXPECT_EQ(model.values, std::vector<int32_t>{28});
    const PelcoResult range = controller.Exchange(NLX_MESSID_PAN_RANGE_GET);
    EXPECT_EQ(range.status, NLX_STATUS_OK);
    EXPECT_EQ(range.values.size(), 2u);
}

}  // namespace

namespace {

NLX_Address SerialAddress(const std::string& tty, int32_t station) {
    NLX_Address address;
    address.Parse(std::wstring(tty.begin(), tty.end()).c_str());
    address.SetBaudRate(9600);
    address.SetByteSize(8);
    address.SetParity(0);
    address.SetStopBits(1);
    address.SetTransport(NLX_TRANSPORT_SERIAL);
    address.SetDeviceAddress(station);
    return address;
}

class NtcipHdlcDeviceSideTest : public nlx_test::LogTest {
  protected:
    void TearDown() override {
        controller.Shutdown();
        device.ReleaseWalk();
        device.Shutdown();
        nlx_test::DrainWorker();
    }
    // A socat pair of pseudo-terminals, the device side on one end as
    // station 'station'; false without the right to make them.
    bool StartLine(int32_t station) {
        const std::string tag = std::to_string(getpid());
        deviceTty = "ttyNLXND" + tag;
        controllerTty = "ttyNLXNC" + tag;
        nlx_test::RemoveLeftoverDeviceName(deviceTty);
        nlx_test::RemoveLeftoverDeviceName(controllerTty);
        EXPECT_TRUE(socat.Start({"socat", "PTY,raw,echo=0,link=/dev/" + deviceTty,
                                 "PTY,raw,echo=0,link=/dev/" + controllerTty}));
        EXPECT_TRUE(socat.WaitUntilReady([&] {
            return access(("/dev/" + deviceTty).c_str(), F_OK) == 0 &&
                   access(("/dev/" + controllerTty).c_str(), F_OK) == 0;
        }));
        SetStation(station);
        NLX_ResponderLink link;
        link.transport = NLX_TRANSPORT_SERIAL;
        link.address = SerialAddress(deviceTty, 0);
        return device.StartResponder(NLX_PROTOCOL_NTCIP_HDLC, link) == NLX_STATUS_OK;
    }
    void SetStation(int32_t station) {
        NLX_ConfigurationHold hold(device.GetDeviceProperties());
        device.GetDeviceProperties()->SetSerialProtocol(NLX_PROTOCOL_NTCIP_HDLC);
        device.GetDeviceProperties()->SetMultiDropId(static_cast<uint32_t>(station));
    }
    // The lines ntcip_controller.py prints for the requests.
    std::vector<std::string> RunController(const std::vector<std::string>& requests) {
        std::vector<std::string> args = {
            nlx_test::PelcoPython(), std::string(NLX_TEST_SOURCE_DIR) + "/peer/ntcip_controller.py",
            "--serial", "/dev/" + controllerTty};
        args.insert(args.end(), requests.begin(), requests.end());
        const std::string out = dir.File("answers");
        EXPECT_EQ(nlx_test::RunProgram(args, out), 0) << nlx_test::ReadWholeFile(out);
        std::vector<std::string> lines;
        std::istringstream in(nlx_test::ReadWholeFile(out));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    nlx_test::ScratchFolder dir;
    NtcipDeviceCamera device;
    PelcoLinkCamera controller{NLX_PROTOCOL_NTCIP_HDLC};
    nlx_test::PeerProcess socat;
    std::string deviceTty;
    std::string controllerTty;
};

TEST_F(NtcipHdlcDeviceSideTest, OurControllerAgainstOurDeviceSideOnASerialLine) {
    NLX_REQUIRE_PROGRAM("socat", "socat");
    if (access("/dev", W_OK) != 0)
        GTEST_SKIP() << "no right to make a pseudo-terminal link under /dev";
    ASSERT_TRUE(StartLine(100));                                  // two address bytes
    controller.GetLinkParams()->SetResponseTimeouts(5000, 5000);  // a loaded machine
    ASSERT_EQ(controller.Connect(SerialAddress(controllerTty, 100)), NLX_STATUS_OK);
    const PelcoResult model = controller.Exchange(NLX_MESSID_MODEL_GET);
    EXPECT_EQ(model.status, NLX_STATUS_OK);
    EXPECT_EQ(model.values, std::vector<int32_t>{28});
    EXPECT_EQ(controller.Exchange(NLX_MESSID_POSITION_LIST_SET, {0, 3, 0, 18000}).status,
              NLX_STATUS_OK);
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return device.GetAxisStates()[0].command.load() == 3; }));
    // A request to another station is not answered.
    controller.GetLinkParams()->SetResponseTimeouts(200, 200);
    controller.GetLinkParams()->EditAddress([](NLX_Address& a) { a.SetDeviceAddress(7); });
    log.ExpectErrors();
    EXPECT_EQ(controller.Exchange(NLX_MESSID_PAN_RANGE_GET).status, NLX_STATUS_TIME_OUT);
}

TEST_F(NtcipHdlcDeviceSideTest, AStationOfItsOwnFramingAgainstOurDeviceSide) {
    NLX_REQUIRE_PELCO_UNIT_TOOLS();
    if (access("/dev", W_OK) != 0)
        GTEST_SKIP() << "no right to make a pseudo-terminal link under /dev";
    ASSERT_TRUE(StartLine(5));
    log.ExpectErrors();  // the broken frames are refused
    // 0x00 0x7E before the frame's own flag: the frame is found after them.
    // A bare flag in a frame's middle breaks it in two: neither is answered,
    // and the next request is.
    EXPECT_EQ(
        RunController({"1:15:6.1.3.1.4.1:prefix=007E", "2:15:6.1.2.0:flag:none", "3:15:6.1.2.0"}),
        (std::vector<std::string>{"1 15 0 0 6.1.3.1.4.1=5175696C6C6172626F72205254343138",
                                  "3 15 0 0 6.1.2.0=02"}));
    // Station 100 in two address bytes: a request in format 1 (high part
    // first) is answered in format 1, one in format 0 in format 0.
    SetStation(100);
    EXPECT_EQ(RunController({"4:0291:6.1.2.0", "5:9003:6.1.2.0"}),
              (std::vector<std::string>{"4 0291 0 0 6.1.2.0=02", "5 9003 0 0 6.1.2.0=02"}));
}

}  // namespace
