// Raw pass-through end to end: a controller on a loopback TCP link talks
// through the responder and the camera object to pass_device.py on a
// pseudo-terminal pair, which records each request it takes.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "camera/CameraModels.h"
#include "comms/DeviceResponder.h"
#include "comms/MessageIds.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-other/MessagePassThrough.h"
#include "protocols-other/peer/ViscaCamera.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::LinkCamera;
using nlx_test::ViscaBlock;

class PassThroughCamera : public NLX_CameraLearn {
  public:
    PassThroughCamera() : NLX_CameraLearn(NLX_PROTOCOL_PASS_THROUGH) {}
};

class Controller {
  public:
    explicit Controller(int port) {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(static_cast<uint16_t>(port));
        connected = connect(m_socket, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0;
    }
    ~Controller() { close(m_socket); }
    void Send(const std::string& bytes) { send(m_socket, bytes.data(), bytes.size(), 0); }
    // What arrives within 'ms' of quiet after the first byte (10 s for it).
    std::string Receive(int ms = 300) {
        std::string got;
        for (int wait = 10000;; wait = ms) {
            pollfd p{m_socket, POLLIN, 0};
            if (poll(&p, 1, wait) <= 0)
                return got;
            char buffer[64];
            const ssize_t n = recv(m_socket, buffer, sizeof(buffer), 0);
            if (n <= 0)
                return got;
            got.append(buffer, static_cast<size_t>(n));
        }
    }
    bool connected = false;

  private:
    int m_socket = -1;
};

class PassThroughTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_VISCA_TOOLS();
        ASSERT_TRUE(block.Start("P")) << block.CameraLog();
        camera.GetLinkParams()->SetSendInterval(0);
        ASSERT_EQ(camera.Connect(block.Address()), NLX_STATUS_OK);
        // The serial protocol names pass-through, which the link started
        // for another protocol must not follow.
        camera.GetDeviceProperties()->SetSerialProtocol(NLX_PROTOCOL_PASS_THROUGH);
        NLX_ResponderLink link;
        link.transport = NLX_TRANSPORT_TCP;
        link.address.Parse(L"127.0.0.1:0");
        NLX_CameraDeviceResponder* started = nullptr;
        ASSERT_EQ(camera.StartResponder(NLX_PROTOCOL_PASS_THROUGH, link, &started), NLX_STATUS_OK);
        controller =
            std::make_unique<Controller>(started->GetResponder().GetLocalAddress().GetPort());
        ASSERT_TRUE(controller->connected);
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return log.Contains(L"Accepted controller"); }));
    }
    void TearDown() override {
        controller.reset();
        camera.StopResponders();
        camera.Shutdown();
        nlx_test::DrainWorker();
    }

    ViscaBlock block{"pass_device.py"};
    // Its completions are recorded in place of the camera's walk, which
    // then stays with the first: one forwarded request per test.
    LinkCamera<PassThroughCamera> camera;
    std::unique_ptr<Controller> controller;
};

}  // namespace

TEST_F(PassThroughTest, RawBytesGoThroughAfterTheGapAndTheAnswerComesBack) {
    controller->Send("ping");
    EXPECT_EQ(controller->Receive(), "pong");
    EXPECT_EQ(block.Frames(), (std::vector<std::string>{"70696E67"}));
}

TEST_F(PassThroughTest, AViscaRequestAfterGarbageIsForwardedAsItsFrame) {
    camera.SetCameraPassThrough(true);
    controller->Send(std::string("\x00\x12\x81\x01\x04\x07\x02\xFF", 8));
    EXPECT_EQ(controller->Receive(), "\x90\x41\xFF");
    EXPECT_TRUE(camera.IsCameraPassThroughOn());
    EXPECT_EQ(block.Frames(), (std::vector<std::string>{"8101040702FF"}));
}

TEST_F(PassThroughTest, ViscaEndOfCameraPassThroughAfterTheAnswerIsWritten) {
    camera.SetCameraPassThrough(true);
    controller->Send("\x81" + std::string(1, '\0') + "\xFF");
    EXPECT_EQ(controller->Receive(), "\x90\x41\xFF");
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return !camera.IsCameraPassThroughOn(); }));
    EXPECT_TRUE(log.Contains(L"Response sent; queueing disable camera pass-through"));
    EXPECT_TRUE(log.Contains(L"Disabling pass-through via external control"));
    EXPECT_EQ(block.Frames(), (std::vector<std::string>{"8100FF"}));
}

TEST_F(PassThroughTest, TheModelGetAnswersAGenericCameraWithoutAFrame) {
    const nlx_test::ViscaResult result = camera.Exchange(NLX_MESSID_MODEL_GET);
    ASSERT_EQ(result.status, NLX_STATUS_OK);
    EXPECT_EQ(result.values, (std::vector<int32_t>{8}));
    EXPECT_EQ(camera.GetModelDescription(), L"Generic Camera");
    EXPECT_TRUE(log.Contains(L"RunGetModel step 3"));
    EXPECT_TRUE(block.Frames().empty());
}

TEST_F(PassThroughTest, OnlyTheLinkStartedForPassThroughForwards) {
    NLX_ResponderLink link;
    link.transport = NLX_TRANSPORT_TCP;
    link.address.Parse(L"127.0.0.1:0");
    NLX_CameraDeviceResponder* other = nullptr;
    ASSERT_EQ(camera.StartResponder(NLX_PROTOCOL_PELCO_D, link, &other), NLX_STATUS_OK);
    Controller stranger(other->GetResponder().GetLocalAddress().GetPort());
    ASSERT_TRUE(stranger.connected);
    // Framed as Pelco D, which "ping" is not: thrown away, nothing reaches
    // the device.
    stranger.Send("ping");
    ASSERT_TRUE(nlx_test::WaitUntil([&] {
        return log.Contains(L"Throwing away buffer") || log.Contains(L"unfinished request");
    }));
    // Each controller that connects is logged with its address.
    ASSERT_TRUE(nlx_test::WaitUntil([&] {
        size_t lines = 0;
        for (const auto& e : log.Entries())
            lines += e.text.find(L"Accepted controller at 127.0.0.1:") != std::wstring::npos;
        return lines == 2;
    }));
    controller->Send("ping");
    EXPECT_EQ(controller->Receive(), "pong");
    EXPECT_EQ(block.Frames(), (std::vector<std::string>{"70696E67"}));
}
