// The device side of a TCP link: a listening transport that reads requests
// from a loopback client and writes the answers its handler queues.

#include "comms/TransportListen.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "comms/peer/FrameProtocol.h"
#include "comms/peer/PeerProcess.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

using nlx_test::FrameMessage;

// Encodes through the same message class that the transport's creator makes, so requests and
// expected answers share one encoder. The payload and sequence number must be set before the
// buffer is generated. The string takes an explicit length, so zero bytes in a frame survive.
std::string FrameBytes(const std::string& payload, uint8_t seq) {
    FrameMessage m;
    m.payload = payload;
    m.SetSequenceNumber(seq);
    m.GenerateRawSendBuffer();
    return std::string(reinterpret_cast<const char*>(m.GetRawBuffer()), m.GetRawLength());
}

// A controller on loopback; reads are bounded by a receive time-out.
class Client {
  public:
    explicit Client(int port) {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        // Ten seconds. A missing answer then ends recv with an error and fails the comparison
        // instead of hanging the run.
        timeval bound = {10, 0};
        setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof(bound));
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        at.sin_port = htons(static_cast<uint16_t>(port));
        connected = connect(m_socket, reinterpret_cast<sockaddr*>(&at), sizeof(at)) == 0;
    }
    ~Client() { Close(); }
    void Close() {
        if (m_socket != -1)
            close(m_socket);
        // Marks the socket closed, so the destructor after an explicit Close does not close a
        // descriptor number that may be in use again.
        m_socket = -1;
    }
    void Send(const std::string& bytes) { send(m_socket, bytes.data(), bytes.size(), 0); }
    // Reads until 'size' bytes came (or the bound passed).
    std::string Receive(size_t size) {
        std::string got;
        char buffer[256];
        while (got.size() < size) {
            // TCP keeps no message borders: one read may bring part of an answer or several, so
            // the result can also be longer than 'size'.
            const ssize_t n = recv(m_socket, buffer, sizeof(buffer), 0);
            // Zero means the peer closed, a negative value an error or the time-out. What came so
            // far is returned, and the caller's comparison shows the shortfall.
            if (n <= 0)
                break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    }
    bool connected = false;

  private:
    int m_socket = -1;
};

// Records each request and answers it with "ok" and its payload, same
// sequence number.
class Answerer : public NLX_TransportRequestHandler {
  public:
    explicit Answerer(nlx_test::FakeDevice& device) : m_device(device) {}
    void OnRequest(NLX_Transport* transport, NLX_MessagePhysical* request) override {
        // A request of another type gives null: it is recorded as "?" and gets no answer, but is
        // still released below.
        auto* frame = dynamic_cast<FrameMessage*>(request);
        {
            // The test thread reads the list while requests arrive. The lock covers only the
            // record, not the queuing of the answer.
            std::lock_guard<std::mutex> hold(m_lock);
            payloads.push_back(frame ? frame->payload : std::string("?"));
        }
        if (frame) {
            auto* answer = new FrameMessage;
            answer->Initialize(&m_device, nlx_test::kFrameMessageId);
            answer->payload = "ok" + frame->payload;
            answer->SetSequenceNumber(frame->GetSequenceNumber());
            // With no response expected, the answer completes once it is sent, and that completion
            // is what the tests count on the device.
            answer->SetResponsesExpected(0);
            answer->SetRetryLimit(1);
            // The device must be the parent before the message is queued, because the completion
            // can follow at once.
            m_device.AddChild(answer);
            transport->QueueMessage(answer);
        }
        // The handler gives up the request last, after its payload and sequence number were copied
        // into the answer.
        request->Release();
    }
    // Returns a copy made under the lock, so the caller can compare it while more requests arrive.
    std::vector<std::string> Payloads() {
        std::lock_guard<std::mutex> hold(m_lock);
        return payloads;
    }

  private:
    nlx_test::FakeDevice& m_device;
    std::mutex m_lock;
    std::vector<std::string> payloads;
};

class TransportListenTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_RegisterMessageCreator(NLX_CREATE_COHU, &nlx_test::CreateFrameMessage);
        NLX_Address local;
        // Port 0 lets the kernel choose a free port, which can be read back only after Listen.
        local.Parse(L"127.0.0.1:0");
        ASSERT_EQ(transport.Listen(local), NLX_STATUS_OK);
        port = transport.GetListenAddress().GetPort();
        // Set before Start, so the reader and its handler are in place when the first controller
        // connects.
        transport.SetRequestReader(&device, NLX_PROTOCOL_COHU, nlx_test::kFrameMessageId,
                                   &answerer);
        ASSERT_EQ(transport.Start(), NLX_STATUS_OK);
        ASSERT_EQ(transport.WaitUntilStarted(5000), NLX_STATUS_OK);
    }
    // The link stops first, then the worker's queue drains while the device still exists, and only
    // then is the creator for incoming frames withdrawn.
    void TearDown() override {
        transport.Shutdown();
        nlx_test::DrainWorker();
        NLX_RegisterMessageCreator(NLX_CREATE_COHU, nullptr);
    }

    // Members are destroyed in reverse order: the transport goes before the handler it calls, and
    // the handler before the device it refers to.
    nlx_test::FakeDevice device{NLX_PROTOCOL_COHU};
    Answerer answerer{device};
    NLX_TransportListen transport;
    int port = 0;
};

// Garbage, two requests in one write and one split across two writes: each
// request reaches the handler once, in order, and its answer comes back.
TEST_F(TransportListenTest, RequestsAreFramedAndAnswered) {
    Client client(port);
    ASSERT_TRUE(client.connected);
    log.ExpectErrors();  // the garbage is thrown away with a trace
    const std::string third = FrameBytes("three", 3);
    // One write holds two garbage bytes, two whole frames and the first four bytes of the third.
    client.Send("\x01\x02" + FrameBytes("one", 1) + FrameBytes("two", 2) + third.substr(0, 4));
    // Waiting for the two whole requests before sending the rest forces the third to be put
    // together from separate reads.
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return answerer.Payloads().size() == 2; }));
    client.Send(third.substr(4));

    const std::string expected =
        FrameBytes("okone", 1) + FrameBytes("oktwo", 2) + FrameBytes("okthree", 3);
    EXPECT_EQ(client.Receive(expected.size()), expected);
    EXPECT_EQ(answerer.Payloads(), (std::vector<std::string>{"one", "two", "three"}));
    // The client can hold the bytes before the device has heard of the completions, so these are
    // waited for.
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return device.CompletionCount() == 3; }));
    for (const auto& done : device.Completions()) EXPECT_EQ(done.status, NLX_STATUS_OK);
}

// The controller leaves: the link closes, the socket keeps listening and the
// next controller is answered.
TEST_F(TransportListenTest, TheNextControllerIsAcceptedAfterOneLeaves) {
    {
        Client first(port);
        ASSERT_TRUE(first.connected);
        first.Send(FrameBytes("a", 1));
        EXPECT_EQ(first.Receive(FrameBytes("oka", 1).size()), FrameBytes("oka", 1));
    }
    // The link must notice the first client's close; until then the second connection could only
    // wait in the listen queue.
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return !transport.IsConnected(); }));
    Client second(port);
    ASSERT_TRUE(second.connected);
    second.Send(FrameBytes("b", 2));
    EXPECT_EQ(second.Receive(FrameBytes("okb", 2).size()), FrameBytes("okb", 2));
    EXPECT_EQ(transport.GetAcceptedCount(), 2u);
}

// An answer with nobody connected is not sent.
TEST_F(TransportListenTest, AnAnswerWithoutAControllerIsNotSent) {
    log.ExpectErrors();
    auto* answer = new FrameMessage;
    answer->Initialize(&device, nlx_test::kFrameMessageId);
    answer->SetResponsesExpected(0);
    answer->SetRetryLimit(1);
    device.AddChild(answer);
    // Queuing succeeds even with no link. The failure arrives later, as the status of the
    // completion.
    ASSERT_EQ(transport.QueueMessage(answer), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return device.CompletionCount() == 1; }));
    EXPECT_EQ(device.Completions()[0].status, NLX_STATUS_COM_MESSAGE_NOT_SENT);
    EXPECT_TRUE(log.Contains(L"No controller connected"));
}

TEST(SocketListen, AcceptWaitsOnlyOnAListeningStream) {
    nlx_test::LogCapture log;
    log.ExpectErrors();  // the refused listen is traced
    NLX_IoHandleSocket datagram;
    ASSERT_EQ(datagram.Open(NLX_TRANSPORT_UDP), NLX_STATUS_OK);
    EXPECT_EQ(datagram.Listen(), NLX_STATUS_INVALID_CALL);

    NLX_IoHandleSocket listener;
    NLX_Address local;
    local.Parse(L"127.0.0.1:0");
    ASSERT_EQ(listener.Open(NLX_TRANSPORT_TCP, &local), NLX_STATUS_OK);
    ASSERT_EQ(listener.Listen(), NLX_STATUS_OK);
    NLX_IoHandleSocket connection;
    EXPECT_EQ(listener.Accept(connection, 0), NLX_STATUS_TIME_OUT);

    // The kernel finishes the handshake for a listening socket, so the connect succeeds before
    // Accept is called.
    Client client(listener.GetLocalAddress().GetPort());
    ASSERT_TRUE(client.connected);
    ASSERT_EQ(listener.Accept(connection, 5000), NLX_STATUS_OK);
    EXPECT_EQ(connection.GetKind(), NLX_TRANSPORT_TCP);
    // rfind from position 0 is a prefix test. The client's own port is chosen by the kernel, so
    // only the host can be compared.
    EXPECT_EQ(connection.GetAddress().GetText().rfind(L"127.0.0.1:", 0), 0u);
    uint32_t n = 2;
    ASSERT_EQ(connection.Send("hi", n, nullptr), NLX_STATUS_OK);
    EXPECT_EQ(client.Receive(2), "hi");
}

}  // namespace

// Destroyed while it runs with a controller connected: the destructor stops
// the link thread before the listening socket and the link go.
TEST(TransportListenLifetime, DestroyedWhileAControllerIsConnected) {
    nlx_test::LogCapture capture;
    auto transport = std::make_unique<NLX_TransportListen>();
    NLX_Address local;
    local.Parse(L"127.0.0.1:0");
    ASSERT_EQ(transport->Listen(local), NLX_STATUS_OK);
    ASSERT_EQ(transport->Start(), NLX_STATUS_OK);
    Client client(transport->GetListenAddress().GetPort());
    ASSERT_TRUE(client.connected);
    // A successful connect proves only that the kernel queued the connection. The count shows that
    // the link thread has taken it, which is the state to destroy.
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return transport->GetAcceptedCount() == 1; }));
    transport.reset();
}
