// Raw pass-through end to end: a controller on a loopback TCP link talks
// through the responder and the camera object to pass_device.py on a
// pseudo-terminal pair, which records each request it takes.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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

// Fixes the protocol in a default constructor, so that LinkCamera can hold this class as a member
// without arguments.
class PassThroughCamera : public NLX_CameraLearn {
  public:
    PassThroughCamera() : NLX_CameraLearn(NLX_PROTOCOL_PASS_THROUGH) {}
};

// A controller of the pass-through link: a loopback TCP client, or the far
// end of a serial line.
class Controller {
  public:
    explicit Controller(int port) {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(static_cast<uint16_t>(port));
        // The outcome is stored because a constructor cannot use gtest's ASSERT macros; check it
        // before sending.
        connected = connect(m_fd, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0;
    }
    explicit Controller(const std::string& line) {
        // O_NOCTTY keeps the line from becoming the controlling terminal of the test process.
        m_fd = open(line.c_str(), O_RDWR | O_NOCTTY);
        connected = m_fd >= 0;
    }
    ~Controller() {
        if (m_fd >= 0)
            close(m_fd);
    }
    void Send(const std::string& bytes) {
        // A partial write counts as a failure and is not continued.
        ASSERT_EQ(write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What arrives within 'ms' of quiet after the first byte ('first' for it).
    std::string Receive(int ms = 300, int first = 10000) {
        std::string got;
        // The first wait is long, since the answer has to travel to the device and back. After
        // each read it drops to 'ms', so the answer ends with the first quiet spell: by default up
        // to 10 seconds for the first byte, then 300 ms after the last. One answer may arrive in
        // several reads.
        for (int wait = first;; wait = ms) {
            pollfd p{m_fd, POLLIN, 0};
            // A time-out is not an error here: an empty result means that nothing came, which a
            // test can ask for.
            if (poll(&p, 1, wait) <= 0)
                return got;
            char buffer[64];
            const ssize_t n = read(m_fd, buffer, sizeof(buffer));
            if (n <= 0)
                return got;
            got.append(buffer, static_cast<size_t>(n));
        }
    }
    bool connected = false;

  private:
    int m_fd = -1;
};

// The camera connects to the device first, then the responder starts, and the controller dials in
// last, because its port is known only once the responder listens. The tests check both ends: what
// the controller gets back and which frames the device recorded, so a lost, doubled or altered
// request shows up.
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
        // Port 0 lets the system choose a free port, which is read back from the started responder
        // below.
        link.address.Parse(L"127.0.0.1:0");
        NLX_CameraDeviceResponder* started = nullptr;
        ASSERT_EQ(camera.StartResponder(NLX_PROTOCOL_PASS_THROUGH, link, &started), NLX_STATUS_OK);
        controller =
            std::make_unique<Controller>(started->GetResponder().GetLocalAddress().GetPort());
        ASSERT_TRUE(controller->connected);
        // A TCP connect succeeds once the kernel has completed the handshake, which can be before
        // the responder accepts. The log entry shows that the link is really being served.
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return log.Contains(L"Accepted controller"); }));
    }
    void TearDown() override {
        // Taken down from the outside in: the controller, the responders, then the camera they
        // forward through.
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
    // Raw bytes carry no end mark, so a pause after them closes the request. All four reach the
    // device as one frame, recorded in hex as 70696E67.
    controller->Send("ping");
    EXPECT_EQ(controller->Receive(), "pong");
    EXPECT_EQ(block.Frames(), (std::vector<std::string>{"70696E67"}));
}

TEST_F(PassThroughTest, AViscaRequestAfterGarbageIsForwardedAsItsFrame) {
    camera.SetCameraPassThrough(true);
    // The length is given because the literal begins with a zero byte and would otherwise be taken
    // as empty. The two bytes before 81 are dropped, and the frame runs from 81 to FF:
    // 8101040702FF.
    controller->Send(std::string("\x00\x12\x81\x01\x04\x07\x02\xFF", 8));
    EXPECT_EQ(controller->Receive(), "\x90\x41\xFF");
    // An ordinary request leaves the mode on, unlike the end request in the next test.
    EXPECT_TRUE(camera.IsCameraPassThroughOn());
    EXPECT_EQ(block.Frames(), (std::vector<std::string>{"8101040702FF"}));
}

TEST_F(PassThroughTest, ViscaEndOfCameraPassThroughAfterTheAnswerIsWritten) {
    camera.SetCameraPassThrough(true);
    // Put together from pieces because a zero byte in the middle would cut off a plain literal.
    // The result is 81 00 FF.
    controller->Send("\x81" + std::string(1, '\0') + "\xFF");
    EXPECT_EQ(controller->Receive(), "\x90\x41\xFF");
    // The mode is switched off only after the answer has been written, so a check straight after
    // Receive could come too early.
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
    // The answer comes from the camera's defaults, and the device was not asked.
    EXPECT_TRUE(block.Frames().empty());
}

TEST_F(PassThroughTest, OnlyTheLinkStartedForPassThroughForwards) {
    NLX_ResponderLink link;
    link.transport = NLX_TRANSPORT_TCP;
    link.address.Parse(L"127.0.0.1:0");
    NLX_CameraDeviceResponder* other = nullptr;
    // The camera's serial protocol property still names pass-through from SetUp. A responder that
    // followed it, and not the protocol it was started with, would forward the bytes sent below.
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
        // Each comparison adds 0 or 1. Two are expected: the fixture's controller and the
        // stranger.
        for (const auto& e : log.Entries())
            lines += e.text.find(L"Accepted controller at 127.0.0.1:") != std::wstring::npos;
        return lines == 2;
    }));
    controller->Send("ping");
    EXPECT_EQ(controller->Receive(), "pong");
    // Both controllers sent the same four bytes, so a forwarded request of the stranger would show
    // up as a second frame.
    EXPECT_EQ(block.Frames(), (std::vector<std::string>{"70696E67"}));
}

namespace {

// The camera a learn registers for a pass-through link, whose walk runs as
// in the program; it notes how each forwarded request ended.
class ForwardingCamera : public NLX_CameraQuillarbor {
  public:
    ForwardingCamera() : NLX_CameraQuillarbor(NLX_PROTOCOL_PASS_THROUGH) {}
    // Completions have to stop while this class is still whole: after this destructor the override
    // no longer applies and the lock and list are gone.
    ~ForwardingCamera() override { StopForDestruction(); }
    NLX_Status OnChildComplete(NLX_Message* message) override {
        if (message && message->GetMessageId() == NLX_MSG_PASS_THROUGH) {
            std::lock_guard<std::mutex> hold(m_lock);
            // Noted before the base class gets the message, since it may release it. Nothing here
            // may touch the message after that call.
            m_forwarded.push_back(message->GetStatus());
        }
        return NLX_CameraQuillarbor::OnChildComplete(message);
    }
    std::vector<NLX_Status> Forwarded() {
        // A copy is returned, so the caller can compare it while further completions arrive.
        std::lock_guard<std::mutex> hold(m_lock);
        return m_forwarded;
    }

  private:
    std::mutex m_lock;
    std::vector<NLX_Status> m_forwarded;
};

class OpenStates : public NLX_CameraCallback {
  public:
    void OnSettingPending(NLX_Camera*, int32_t) override {}
    void OnSettingChanged(NLX_Camera*, int32_t) override {}
    void OnOpenState(NLX_Camera*, int32_t state, NLX_Status status) override {
        // The states are reported while the test polls them from its own thread, so both sides
        // take the lock.
        std::lock_guard<std::mutex> hold(m_lock);
        m_states.emplace_back(state, status);
    }
    void OnPropertyChanged(NLX_Camera*, NLX_DevicePropertiesBase*, int32_t) override {}
    void OnVideoPropertiesRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                                  const NLX_VideoProcessorChangeSetParams&) override {}
    void OnVideoSourceRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                              const NLX_VideoProcessorChangeSetParams&) override {}
    void OnVideoOutputRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                              const NLX_VideoProcessorChangeSetParams&) override {}
    void OnScriptState(NLX_Camera*, NLX_DeviceScript*, int32_t) override {}
    std::vector<std::pair<int32_t, NLX_Status>> States() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_states;
    }
    bool Has(int32_t state) {
        // Searches the copy from States and takes no lock of its own, since the mutex is not
        // recursive and States already locks it.
        for (const auto& s : States())
            if (s.first == state)
                return true;
        return false;
    }

  private:
    std::mutex m_lock;
    std::vector<std::pair<int32_t, NLX_Status>> m_states;
};

// How a request that waits in the device's queue ended (-1: not yet).
class QueuedEnd : public NLX_MessageCallback {
  public:
    void OnMessageProgress(void*, NLX_Status status, int32_t step, uint32_t,
                           int32_t percent) override {
        // Only step 1 at 100 percent counts as the end; other progress leaves the value at -1.
        if (step == 1 && percent == 100)
            ended = status;
    }
    std::atomic<int32_t> ended{-1};
};

// The controller's serial line: a pseudo-terminal pair whose /dev end the
// responder answers on.
class ControllerLine {
  public:
    ~ControllerLine() {
        // socat stops before its name is removed. If the name is already gone, unlink merely
        // fails, and the result is ignored.
        m_socat.Stop();
        if (!m_tty.empty())
            unlink(("/dev/" + m_tty).c_str());
    }
    bool Start() {
        // The process id keeps the names of test processes running side by side apart. The name is
        // kept without its /dev/ part, as Link passes it on in that form.
        m_tty = "ttyNLXPC" + std::to_string(getpid());
        nlx_test::RemoveLeftoverDeviceName(m_tty);
        // Without raw mode and with echo on, the terminal layer could change bytes or send them
        // back to their sender.
        return m_socat.Start({"socat", "PTY,raw,echo=0,link=/dev/" + m_tty,
                              "PTY,raw,echo=0,link=" + Far()}) &&
               m_socat.WaitUntilReady([&] {
                   // Both names have to exist before the responder and the controller open their
                   // ends.
                   return access(("/dev/" + m_tty).c_str(), F_OK) == 0 &&
                          access(Far().c_str(), F_OK) == 0;
               });
    }
    NLX_ResponderLink Link() const {
        NLX_ResponderLink link;
        link.transport = NLX_TRANSPORT_SERIAL;
        link.address.Parse(std::wstring(m_tty.begin(), m_tty.end()).c_str());
        link.address.SetBaudRate(9600);
        return link;
    }
    std::string Far() const { return m_dir.File("controller"); }

  private:
    nlx_test::ScratchFolder m_dir;
    nlx_test::PeerProcess m_socat;
    std::string m_tty;
};

// Two controllers, one on loopback TCP and one on a second pseudo-terminal
// pair, reach the device through an opened camera whose walk serves the
// device's queue.
class PassThroughQueueTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_VISCA_TOOLS();
        ASSERT_TRUE(block.Start("W")) << block.CameraLog();
        ASSERT_TRUE(line.Start());
        camera.GetLinkParams()->SetSendInterval(0);
        // Long enough that a busy machine never times out an answer.
        camera.GetLinkParams()->SetResponseTimeouts(20000, 20000);
        // Set before the camera connects, so that no state is missed.
        camera.SetCallback(&states);
        ASSERT_EQ(camera.Connect(block.Address()), NLX_STATUS_OK);
        ASSERT_EQ(camera.TryServicePendingSettings(), NLX_STATUS_OK);
        // Either state ends the wait, so an opening that ends in state 0 fails at the next line
        // and not after 30 seconds.
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return states.Has(6) || states.Has(0); }, 30000));
        ASSERT_FALSE(states.Has(0));
        NLX_ResponderLink tcp;
        tcp.transport = NLX_TRANSPORT_TCP;
        tcp.address.Parse(L"127.0.0.1:0");
        NLX_CameraDeviceResponder* started = nullptr;
        ASSERT_EQ(camera.StartResponder(NLX_PROTOCOL_PASS_THROUGH, tcp, &started), NLX_STATUS_OK);
        network = std::make_unique<Controller>(started->GetResponder().GetLocalAddress().GetPort());
        ASSERT_TRUE(network->connected);
        // The started responder is not needed here, because the line's name is known in advance,
        // unlike the port above.
        ASSERT_EQ(camera.StartResponder(NLX_PROTOCOL_PASS_THROUGH, line.Link(), nullptr),
                  NLX_STATUS_OK);
        serial = std::make_unique<Controller>(line.Far());
        ASSERT_TRUE(serial->connected);
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return log.Contains(L"Accepted controller"); }));
    }
    void TearDown() override {
        // A test that stopped midway may leave the device holding a request, so it is released
        // before the links are taken down.
        block.Fail({"release"});
        network.reset();
        serial.reset();
        camera.StopResponders();
        camera.Shutdown();
        // Cleared only after the shutdown, so that states reported during it still reach the
        // object.
        camera.SetCallback(nullptr);
        nlx_test::DrainWorker();
    }

    ViscaBlock block{"pass_device.py"};
    ControllerLine line;
    OpenStates states;
    QueuedEnd end;  // outlives the camera, which may end a queued request
    ForwardingCamera camera;
    std::unique_ptr<Controller> network;
    std::unique_ptr<Controller> serial;
};

}  // namespace

TEST_F(PassThroughQueueTest, TheCameraOpensWithoutAFrameAndBothLinksForward) {
    // The defaults stand in for every reading: the opening asks the device
    // nothing (no read reaches the message class, which takes none).
    EXPECT_EQ(camera.GetCameraModel(), 8);
    EXPECT_EQ(camera.GetModelDescription(), L"Generic Camera");
    EXPECT_TRUE(block.Frames().empty());
    serial->Send("ping");
    // The answer is awaited before the other controller sends, so the two requests do not meet in
    // the queue and both end with OK.
    EXPECT_EQ(serial->Receive(), "pong");
    network->Send("ping");
    EXPECT_EQ(network->Receive(), "pong");
    EXPECT_EQ(camera.Forwarded(), (std::vector<NLX_Status>{NLX_STATUS_OK, NLX_STATUS_OK}));
}

TEST_F(PassThroughQueueTest, ASilentDeviceGivesAReplyWithoutBytesAndTheLinkGoesOn) {
    // Replaces the fixture's 20 seconds, so that the silent device is given up after half a
    // second.
    camera.GetLinkParams()->SetResponseTimeouts(500, 500);
    log.ExpectErrors();  // the transport traces the time-out
    network->Send("hush");
    // The wait looks at the camera's own record, since the controller receives no bytes it could
    // wait for.
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return !camera.Forwarded().empty(); }, 30000));
    EXPECT_EQ(camera.Forwarded(), (std::vector<NLX_Status>{NLX_STATUS_TIME_OUT}));
    EXPECT_EQ(network->Receive(300, 300), "");
    // Put back before the next request, which has to be answered even on a busy machine.
    camera.GetLinkParams()->SetResponseTimeouts(20000, 20000);
    network->Send("ping");
    EXPECT_EQ(network->Receive(), "pong");
    // The silent request is recorded too: it did reach the device and only its answer was missing.
    EXPECT_EQ(block.Frames(), (std::vector<std::string>{"68757368", "70696E67"}));
}

TEST_F(PassThroughQueueTest, ASupersedingRawRequestEndsTheQueuedOnesWithAbort) {
    // The device is busy with the line's request ...
    serial->Send("hold");
    // The recorded frame shows that this request has left the queue and is with the device. Only
    // then does the next one stay queued behind it.
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return block.Frames().size() == 1; }, 30000));
    // ... while another request waits in the device's queue.
    NLX_Message* created = nullptr;
    ASSERT_EQ(NLX_CreateDeviceMessage(&camera, NLX_MSG_PASS_THROUGH, created), NLX_STATUS_OK);
    auto* queued = dynamic_cast<NLX_MessagePassThrough*>(created);
    ASSERT_NE(queued, nullptr);
    ASSERT_EQ(queued->AppendRawBytes("wait", 4), NLX_STATUS_OK);
    queued->SetResponsesExpected(1);
    // Set before queueing, so that the end cannot be missed.
    queued->SetCallback(&end, nullptr, 0, 0, false);
    ASSERT_EQ(camera.QueueRequest(queued), NLX_STATUS_OK);
    // The request that the device is working on is not counted, only the one waiting behind it.
    ASSERT_EQ(camera.GetQueuedMessageCount(), 1u);

    // A raw request from a controller displaces those still waiting. The one the device is working
    // on is left to finish, and the new one follows it.
    network->Send("ping");
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return end.ended.load() != -1; }, 30000));
    EXPECT_EQ(end.ended.load(), NLX_STATUS_ABORT);

    block.Fail({"release"});
    // Each answer returns on the link its request came from, although both passed through the same
    // camera.
    EXPECT_EQ(serial->Receive(), "held");
    EXPECT_EQ(network->Receive(), "pong");
    // The displaced request left no frame, since it ended before it was sent.
    EXPECT_EQ(block.Frames(), (std::vector<std::string>{"686F6C64", "70696E67"}));
}
