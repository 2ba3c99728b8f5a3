// A camera on real links: the link tests' frame responder behind socat, over
// loopback UDP and over a pseudo-terminal serial line.

#include <gtest/gtest.h>
#include <unistd.h>

#include "camera/CameraModels.h"
#include "camera/CameraTestSupport.h"
#include "comms/peer/FrameProtocol.h"
#include "comms/peer/PeerProcess.h"
#include "core/WorkerThread.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/WorkerDrain.h"

namespace {

const char* kPython = "/usr/bin/python3";

std::string ResponderCommand() {
    return std::string("EXEC:") + kPython + " " + NLX_TEST_SOURCE_DIR +
           "/../comms/peer/frame_responder.py";
}

// A learn camera that keeps the status of every exchange it completes.
class LinkCamera : public NLX_CameraLearn {
  public:
    LinkCamera() : NLX_CameraLearn(static_cast<NLX_eMessageProtocol>(6)) {}
    ~LinkCamera() override { StopForDestruction(); }
    NLX_Status OnChildComplete(NLX_Message* message) override {
        // Test frames are no camera settings: taken out and released here.
        completed.push_back(message->GetStatus());
        RemoveChildAndCheckCancelDone(message);
        message->Release();
        return NLX_STATUS_OK;
    }
    // Sends one frame through the camera's transport and waits for it.
    NLX_Status Exchange(const std::string& payload) {
        const size_t before = completed.size();
        auto* request = new nlx_test::FrameMessage;
        request->Initialize(this, nlx_test::kFrameMessageId);
        request->SetProtocol(6);
        request->payload = payload;
        request->SetSequenceNumber(static_cast<uint32_t>(before + 1));
        request->SetRetryLimit(3);
        request->SetResponsesExpected(1);
        AddChild(request);
        NLX_Status status = GetCommParams()->GetTransport()->QueueMessage(request);
        if (status != NLX_STATUS_OK)
            return status;
        if (!nlx_test::WaitUntil([&] { return completed.size() > before; }, 10000))
            return NLX_STATUS_TIME_OUT;
        return completed.back();
    }
    std::vector<NLX_Status> completed;  // worker thread, read after the wait
};

class CameraLinkTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("socat", "socat");
        NLX_REQUIRE_PROGRAM(kPython, "python3");
        camera.SetCallback(&callback);
        camera.GetLinkParams()->SetResponseTimeouts(1000, 1000);
    }
    void TearDown() override {
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    bool StartUdpResponder() {
        port = nlx_test::FreeLoopbackPort(SOCK_DGRAM);
        return udp.Start({"socat", "UDP4-RECVFROM:" + std::to_string(port) + ",bind=127.0.0.1,fork",
                          ResponderCommand()}) &&
               nlx_test::WaitUntil([&] { return nlx_test::IsBound(false, port); });
    }
    bool StartSerialResponder() {
        if (access("/dev", W_OK) != 0)
            return false;
        tty = "ttyNLXC" + std::to_string(getpid());
        return serial.Start({"socat", "PTY,raw,echo=0,link=/dev/" + tty, ResponderCommand()}) &&
               nlx_test::WaitUntil([&] { return access(("/dev/" + tty).c_str(), F_OK) == 0; });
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
    nlx_test::PeerProcess udp;
    nlx_test::PeerProcess serial;
    int port = 0;
    std::string tty;
};

TEST_F(CameraLinkTest, ConnectsOverUdpThenReplacesItWithASerialLine) {
    NLX_RegisterMessageCreator(NLX_CREATE_COHU, &nlx_test::CreateFrameMessage);
    ASSERT_TRUE(StartUdpResponder());
    ASSERT_EQ(camera.Connect(UdpAddress()), 0);
    EXPECT_EQ(camera.GetLinkParams()->GetTransportType(), 0);
    EXPECT_EQ(camera.Exchange("Eudp"), 0);
    EXPECT_EQ(callback.Count(NLX_CAMERA_CODE_TRANSPORT), 1);

    if (!StartSerialResponder())
        GTEST_SKIP() << "no pseudo-terminal under /dev";
    ASSERT_EQ(camera.Connect(SerialAddress()), 0);
    EXPECT_EQ(camera.GetLinkParams()->GetTransportType(), 2);
    EXPECT_EQ(callback.Count(NLX_CAMERA_CODE_TRANSPORT), 3);  // the UDP link went, the serial came
    EXPECT_EQ(camera.Exchange("Eserial"), 0);
    NLX_RegisterMessageCreator(NLX_CREATE_COHU, nullptr);
}

}  // namespace
