// A camera on real links: the link tests' frame responder behind socat, over
// loopback UDP and over a pseudo-terminal serial line. The camera sends and
// handles the replies itself; the test watches the setting they fill.

#include <gtest/gtest.h>
#include <unistd.h>

#include "camera/CameraModels.h"
#include "camera/CameraTestSupport.h"
#include "comms/peer/FrameProtocol.h"
#include "comms/peer/PeerProcess.h"
#include "core/WorkerThread.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/TestSourceDir.h"
#include "support/WorkerDrain.h"

namespace {

const char* kPython = "/usr/bin/python3";

std::string ResponderCommand() {
    return std::string("EXEC:") + kPython + " " + NLX_TEST_SOURCE_DIR +
           "/../comms/peer/frame_responder.py";
}

// Every message of the camera is a frame the responder echoes; its reply's
// value is the frame's sequence number.
constexpr uint32_t kSequence = 42;

NLX_Status CreateEchoedFrame(int32_t, NLX_Message*& out) {
    auto* frame = new nlx_test::FrameMessage;
    frame->payload = "E";
    frame->SetSequenceNumber(kSequence);
    frame->SetResponsesExpected(1);
    out = frame;
    return NLX_STATUS_OK;
}

// A learn camera that reads one setting through its own send and reply
// handling: the tracking information, a plain read.
class LinkCamera : public NLX_CameraLearn {
  public:
    LinkCamera() : NLX_CameraLearn(static_cast<NLX_eMessageProtocol>(6)) {}
    ~LinkCamera() override { StopForDestruction(); }
    // The reading's state once its reply was handled.
    NLX_Status Exchange() {
        NLX_CameraSettingRecord& record = GetSetting(NLX_CS_TrackingInformation);
        record.value = 0;
        NLX_Status status = ReadTrackingInfo();
        if (status != NLX_STATUS_OK)
            return status;
        if (!nlx_test::WaitUntil(
                [&] { return record.readState.load() != NLX_STATUS_COM_READ_STATUS_IN_PROGRESS; },
                10000))
            return NLX_STATUS_TIME_OUT;
        return record.readState.load();
    }
    int32_t ReadValue() { return GetSetting(NLX_CS_TrackingInformation).value.load(); }
};

class CameraLinkTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("socat", "socat");
        NLX_REQUIRE_PROGRAM(kPython, "python3");
        camera.SetCallback(&callback);
        camera.GetLinkParams()->SetResponseTimeouts(1000, 1000);
        // The walk is kept busy: only the test's reads go out.
        ASSERT_EQ(camera.GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
        creator = NLX_ChooseMessageCreator(&camera, 6, NLX_MESSID_TRACKING_INFORMATION_GET).creator;
        ASSERT_NE(creator, NLX_CREATE_NOTHING);
        registered = NLX_GetMessageCreator(creator);
        NLX_RegisterMessageCreator(creator, &CreateEchoedFrame);
    }
    void TearDown() override {
        camera.Shutdown();
        nlx_test::DrainWorker();
        if (creator != NLX_CREATE_NOTHING)
            NLX_RegisterMessageCreator(creator, registered);
        camera.GetSettingSemaphore().Release(1);
    }
    bool StartUdpResponder() {
        port = nlx_test::FreeLoopbackPort(SOCK_DGRAM);
        return udp.Start({"socat", "UDP4-RECVFROM:" + std::to_string(port) + ",bind=127.0.0.1,fork",
                          ResponderCommand()}) &&
               udp.WaitUntilBound(false, port);
    }
    bool StartSerialResponder() {
        if (access("/dev", W_OK) != 0)
            return false;
        tty = "ttyNLXC" + std::to_string(getpid());
        nlx_test::RemoveLeftoverDeviceName(tty);
        return serial.Start({"socat", "PTY,raw,echo=0,link=/dev/" + tty, ResponderCommand()}) &&
               serial.WaitUntilReady([&] { return access(("/dev/" + tty).c_str(), F_OK) == 0; });
    }
    NLX_Address UdpAddress() {
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(port)).c_str());
        address.SetTransport(0);
        return address;
    }
    NLX_Address SerialAddress() {
        NLX_Address address;
        address.Parse(std::wstring(tty.begin(), tty.end()).c_str());
        address.SetBaudRate(9600);
        address.SetByteSize(8);
        address.SetParity(0);
        address.SetStopBits(1);
        address.SetTransport(2);
        return address;
    }

    nlx_test::RecordingCameraCallback callback;
    LinkCamera camera;
    NLX_MessageCreatorId creator = NLX_CREATE_NOTHING;
    NLX_MessageCreator registered = nullptr;  // the slot's creator before the test
    nlx_test::PeerProcess udp;
    nlx_test::PeerProcess serial;
    int port = 0;
    std::string tty;
};

TEST_F(CameraLinkTest, ConnectsOverUdpThenReplacesItWithASerialLine) {
    ASSERT_TRUE(StartUdpResponder());
    ASSERT_EQ(camera.Connect(UdpAddress()), 0);
    EXPECT_EQ(camera.GetLinkParams()->GetTransportType(), 0);
    EXPECT_EQ(camera.Exchange(), 0);
    EXPECT_EQ(camera.ReadValue(), static_cast<int32_t>(kSequence));
    EXPECT_EQ(callback.Count(NLX_CAMERA_CODE_TRANSPORT), 1);

    if (!StartSerialResponder())
        GTEST_SKIP() << "no pseudo-terminal under /dev";
    ASSERT_EQ(camera.Connect(SerialAddress()), 0);
    EXPECT_EQ(camera.GetLinkParams()->GetTransportType(), 2);
    EXPECT_EQ(callback.Count(NLX_CAMERA_CODE_TRANSPORT), 3);  // the UDP link went, the serial came
    EXPECT_EQ(camera.Exchange(), 0);
    EXPECT_EQ(camera.ReadValue(), static_cast<int32_t>(kSequence));
}

}  // namespace
