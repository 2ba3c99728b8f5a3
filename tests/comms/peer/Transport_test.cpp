// The transports against real peers on loopback: socat responders running
// frame_responder.py over UDP and TCP, and a plain socket standing in for a
// second sender.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <json/reader.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "comms/HttpNames.h"
#include "comms/MessageHttp.h"
#include "comms/TransportEthernet.h"
#include "comms/TransportSerial.h"
#include "comms/peer/FrameProtocol.h"
#include "comms/peer/HttpPeer.h"
#include "comms/peer/PeerProcess.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/WorkerThread.h"
#include "support/LogCapture.h"
#include "support/LoopbackSocket.h"
#include "support/PeerTools.h"
#include "support/TestSourceDir.h"

namespace {

using nlx_test::FrameMessage;

// Used both inside socat's command and to start the HTTP server directly, so it is a full path.
const char* kPython = "/usr/bin/python3";

std::string ResponderPath() {
    return std::string(NLX_TEST_SOURCE_DIR) + "/peer/frame_responder.py";
}

// The socat address that runs the responder with the connection as its input and output. socat
// splits the command at spaces, so the source path must not contain one.
std::string ResponderCommand() {
    return std::string("EXEC:") + kPython + " " + ResponderPath();
}

// Counts entries, not occurrences: each comparison adds 0 or 1, so an entry holding the fragment
// twice still counts once.
size_t CountEntries(const nlx_test::LogCapture& log, std::wstring_view fragment) {
    size_t n = 0;
    for (const auto& e : log.Entries()) n += e.text.find(fragment) != std::wstring::npos;
    return n;
}

// What the response of a completed HTTP request carried, kept before the
// device releases the request with its response.
struct HttpResult {
    NLX_Status status = NLX_STATUS_OK;
    // Stays -1 when the request completed without a response, which no HTTP status code can be
    // mistaken for.
    int32_t code = -1;
    std::string body;
    bool closes = false;
};

class RecordingDevice : public nlx_test::FakeDevice {
  public:
    using FakeDevice::FakeDevice;
    // Records the HTTP outcome first and calls the base class last. The base releases the request
    // with its response, and it also raises the completion count, so a test woken by that count
    // finds its result already in LastHttp.
    NLX_Status OnChildComplete(NLX_Message* child) override {
        if (auto* request = dynamic_cast<NLX_MessageHttp*>(child)) {
            HttpResult result;
            result.status = request->GetStatus();
            // The response hangs below its request as the first child. Without one, only the
            // request's status is recorded.
            if (auto* response = dynamic_cast<NLX_MessageHttp*>(request->GetFirstChild())) {
                result.code = response->GetStatusCode();
                result.closes = response->DisconnectAfterCompletion();
                uint8_t byte = 0;
                // Reads until the buffer refuses another byte, so no length is needed and bytes of
                // any value are kept.
                if (NLX_Buffer* body = response->GetBody())
                    while (body->ReadByte(byte) == NLX_STATUS_OK)
                        result.body += static_cast<char>(byte);
            }
            // Held only for the append. It guards the list against LastHttp, which the test thread
            // calls.
            std::lock_guard<std::mutex> guard(m_httpLock);
            m_http.push_back(result);
        }
        return FakeDevice::OnChildComplete(child);
    }
    HttpResult LastHttp() {
        std::lock_guard<std::mutex> guard(m_httpLock);
        // An empty list must not look like success: the default status is OK, so a failing one is
        // set for this case.
        HttpResult none;
        none.status = NLX_STATUS_INTERNAL_ERROR;
        return m_http.empty() ? none : m_http.back();
    }

  private:
    std::mutex m_httpLock;
    std::vector<HttpResult> m_http;
};

// A device on a transport, with requests of the frame protocol.
class TransportFixture : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("socat", "socat");
        NLX_REQUIRE_PROGRAM(kPython, "python3");
        NLX_RegisterMessageCreator(NLX_CREATE_COHU, &nlx_test::CreateFrameMessage);
        // Generous for a loaded machine (a responder starts per datagram);
        // the tests of time-outs shorten it.
        device.params.SetResponseTimeouts(1000, 1000);
    }
    // The two parts add up: 150 + 150 gives the 300 ms that one wait for an answer lasts in the
    // time-out tests.
    void ShortTimeouts() { device.params.SetResponseTimeouts(150, 150); }
    // Stops the link, lets the worker thread finish what was queued, then destroys the transport
    // and withdraws the creator. The transport can be null here, after a skipped SetUp or a test
    // that destroyed it itself.
    void TearDown() override {
        if (transport) {
            transport->Shutdown();
            // Work still queued on the shared worker thread may refer to this test's device, so
            // the queue has to empty before the fixture goes.
            nlx_test::WaitUntil(
                [&] { return NLX_WorkerThread::Instance()->GetQueuedCount() == 0; });
        }
        transport.reset();
        NLX_RegisterMessageCreator(NLX_CREATE_COHU, nullptr);
    }
    // Takes over the transport, points the device at it and starts it. The callback and the
    // device's parameters are set before Start, so the counts miss nothing. A second call destroys
    // the transport of the first, while 'counts' and the device's completions keep adding up.
    void Use(std::unique_ptr<NLX_Transport> t, int32_t kind, int port) {
        transport = std::move(t);
        transport->AddCallback(&counts);
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(port)).c_str());
        // The text gives only host and port, which look the same for UDP and TCP, so the kind is
        // set separately.
        address.SetTransport(kind);
        device.params.SetAddress(address);
        device.params.SetTransport(transport.get());
        ASSERT_EQ(transport->Start(), NLX_STATUS_OK);
        ASSERT_EQ(transport->WaitUntilStarted(5000), NLX_STATUS_OK);
    }
    // Picks a free UDP port and has socat fork a responder for each datagram. Waiting until the
    // port is bound matters because a datagram sent earlier would be lost.
    bool StartUdpResponder() {
        port = nlx_test::FreeLoopbackPort(SOCK_DGRAM);
        return peer.Start({"socat",
                           "UDP4-RECVFROM:" + std::to_string(port) + ",bind=127.0.0.1,fork",
                           ResponderCommand()}) &&
               peer.WaitUntilBound(false, port);
    }
    // As for UDP, but with a responder for each connection. reuseaddr lets the port be bound again
    // while old connections on it are still winding down.
    bool StartTcpResponder() {
        port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        return peer.Start({"socat",
                           "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
                           ResponderCommand()}) &&
               peer.WaitUntilBound(true, port);
    }
    // A request of the frame protocol, a child of the device, not yet queued.
    FrameMessage* DeviceRequest(const std::string& payload) {
        auto* request = new FrameMessage;
        request->Initialize(&device, nlx_test::kFrameMessageId);
        request->SetProtocol(NLX_PROTOCOL_COHU);
        request->payload = payload;
        // Done before queuing, because the device learns of the completion as the parent of the
        // message.
        device.AddChild(request);
        return request;
    }
    // Queues one request and waits for its completion; returns it.
    nlx_test::Completion Exchange(const std::string& payload, uint32_t seq, int32_t retries = 3,
                                  int32_t responses = 1) {
        // Taken before the request is queued, so a completion that comes at once is still seen as
        // new.
        const size_t before = device.CompletionCount();
        FrameMessage* request = DeviceRequest(payload);
        request->SetSequenceNumber(seq);
        // The limit counts sends, not repeats: with 3, an unanswered request goes out three times
        // and logs two resends.
        request->SetRetryLimit(retries);
        request->SetResponsesExpected(responses);
        EXPECT_EQ(transport->QueueMessage(request), NLX_STATUS_OK);
        // EXPECT, since ASSERT cannot be used in a function that returns a value. Ten seconds
        // leave room for three tries of 1000 + 1000 ms, 6 s in all.
        EXPECT_TRUE(nlx_test::WaitUntil([&] { return device.CompletionCount() > before; }, 10000));
        auto all = device.Completions();
        // The newest completion belongs to this request as long as the test has no other under
        // way. The list is empty only if the wait above failed.
        return all.empty() ? nlx_test::Completion{} : all.back();
    }

    // Sends one HTTP request and waits for its completion.
    HttpResult HttpExchange(std::unique_ptr<NLX_MessageHttp> request, int32_t retries = 1) {
        const size_t before = device.CompletionCount();
        request->Initialize(&device, NLX_MSG_HTTP_REQUEST);
        request->SetProtocol(NLX_PROTOCOL_ANALYTICS_HTTP);
        request->SetRetryLimit(retries);  // 1: a lost response shows as 203, not as a resend
        request->SetResponsesExpected(1);
        // Ownership passes from the unique_ptr to the device, which releases the request after its
        // completion. The raw pointer serves only to queue it.
        NLX_MessageHttp* queued = request.release();
        device.AddChild(queued);
        EXPECT_EQ(transport->QueueMessage(queued), NLX_STATUS_OK);
        EXPECT_TRUE(nlx_test::WaitUntil([&] { return device.CompletionCount() > before; }, 10000));
        // Read only after the count rose, and by then RecordingDevice has stored the result.
        return device.LastHttp();
    }

    // Destroys the running transport while it waits for the answer to a
    // request that gets none: its destructor stops the link thread before
    // the link and the members the thread uses go.
    void DestroyWhileWaiting() {
        const size_t before = device.CompletionCount();
        const uint32_t sent = counts.messagesSent.load();
        // The responder leaves the payload "S" unanswered, so the link thread stays in its
        // response wait.
        FrameMessage* request = DeviceRequest("S");
        request->SetSequenceNumber(9);
        ASSERT_EQ(transport->QueueMessage(request), NLX_STATUS_OK);
        // Once the send is counted, the link thread is past the sending and into the wait that the
        // destructor has to break.
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return counts.messagesSent.load() > sent; }));
        transport.reset();
        // The message must be completed even though its transport no longer exists; a request lost
        // in the stop would fail here.
        EXPECT_TRUE(nlx_test::WaitUntil([&] { return device.CompletionCount() > before; }));
    }

    // Declared first and so destroyed last: the transport goes before the peer, the counters it
    // calls and the device whose messages it carries.
    RecordingDevice device{NLX_PROTOCOL_COHU};
    nlx_test::CountingCallback counts;
    nlx_test::PeerProcess peer;
    std::unique_ptr<NLX_Transport> transport;
    int port = 0;
};

// ---------------------------------------------------------------- UDP

TEST_F(TransportFixture, UdpRequestGetsItsResponseAndCountsTraffic) {
    ASSERT_TRUE(StartUdpResponder());
    Use(std::make_unique<NLX_TransportEthernet>(), NLX_TRANSPORT_UDP, port);
    EXPECT_EQ(transport->GetName(), L"Transport UDP");
    auto done = Exchange("Ehello", 5);
    EXPECT_EQ(done.status, NLX_STATUS_OK);
    ASSERT_EQ(done.values.size(), 1u);
    // The answer carries the request's sequence number as its value, which ties it to this
    // request.
    EXPECT_EQ(done.values[0], 5);
    EXPECT_EQ(counts.messagesSent.load(), 1u);
    EXPECT_EQ(counts.framesReceived.load(), 1u);
    // Six characters of payload and four bytes of framing. The answer has the same size.
    EXPECT_EQ(counts.bytesSent.load(), 10u);
    EXPECT_EQ(counts.bytesReceived.load(), 10u);
    EXPECT_TRUE(transport->IsConnected());
}

// Counts the byte dumps that the transport asks of the protocol.
class DumpCountingMessage : public FrameMessage {
  public:
    // Counts the call, then builds the text as usual. The method is const and can run on the link
    // thread, so the counter is a static atomic rather than a plain member.
    void AppendTrafficDump(const uint8_t* bytes, uint32_t count, bool asText, bool sent,
                           std::wstring& text) const override {
        ++dumps;
        FrameMessage::AppendTrafficDump(bytes, count, asText, sent, text);
    }
    static inline std::atomic<int> dumps{0};
};

TEST_F(TransportFixture, ByteDumpsAreBuiltOnlyForALogThatKeepsThem) {
    ASSERT_TRUE(StartUdpResponder());
    Use(std::make_unique<NLX_TransportEthernet>(), NLX_TRANSPORT_UDP, port);
    // The program's log is shared by the whole test run, so the settings changed below have to be
    // put back at the end.
    NLX_Log& program = *NLX_Log::Instance();
    // Does the work of Exchange with a DumpCountingMessage, since Exchange creates plain frame
    // messages.
    const auto exchange = [&](uint32_t seq) {
        const size_t before = device.CompletionCount();
        auto* request = new DumpCountingMessage;
        request->Initialize(&device, nlx_test::kFrameMessageId);
        request->SetProtocol(NLX_PROTOCOL_COHU);
        request->payload = "Edump";
        request->SetSequenceNumber(seq);
        request->SetResponsesExpected(1);
        device.AddChild(request);
        EXPECT_EQ(transport->QueueMessage(request), NLX_STATUS_OK);
        EXPECT_TRUE(nlx_test::WaitUntil([&] { return device.CompletionCount() > before; }, 10000));
        EXPECT_EQ(device.Completions().back().status, NLX_STATUS_OK);
    };
    // Only the request is a counting message, yet two dumps are expected: the transport asks the
    // request to dump the received bytes as well as the sent ones.
    const struct {
        bool typesOn;
        uint32_t options;
        int dumps;
    } cases[] = {
        {false, 0, 0},                           // nobody keeps the text
        {true, 0, 2},                            // the request and its response
        {false, NLX_LOG_OPTION_MEMORY_LIST, 2},  // the list keeps every entry
    };
    uint32_t seq = 0;
    for (const auto& c : cases) {
        // Clears the option left by the case before; setting options of 0 afterwards then leaves
        // it off.
        program.ClearOptions(NLX_LOG_OPTION_MEMORY_LIST, false);
        program.SetOptions(c.options, false);
        program.SetTypeEnabled(NLX_LOG_MSG_HEX, c.typesOn, false);
        program.SetTypeEnabled(NLX_LOG_RSP_HEX, c.typesOn, false);
        // The exchange before this one has completed, so the reset starts the new case from zero.
        DumpCountingMessage::dumps = 0;
        exchange(++seq);
        EXPECT_EQ(DumpCountingMessage::dumps.load(), c.dumps) << c.typesOn << " " << c.options;
    }
    // Leaves both dump types and the memory list on for the tests that follow.
    program.SetTypeEnabled(NLX_LOG_MSG_HEX, true, false);
    program.SetTypeEnabled(NLX_LOG_RSP_HEX, true, false);
    program.SetOptions(NLX_LOG_OPTION_MEMORY_LIST, false);
}

TEST_F(TransportFixture, UdpNoAnswerIsSentThreeTimesThenTimesOut) {
    ShortTimeouts();
    ASSERT_TRUE(StartUdpResponder());
    Use(std::make_unique<NLX_TransportEthernet>(), NLX_TRANSPORT_UDP, port);
    log.ExpectErrors();
    const auto start = std::chrono::steady_clock::now();
    auto done = Exchange("S", 1);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(done.status, NLX_STATUS_TIME_OUT);
    EXPECT_EQ(counts.messagesSent.load(), 3u);
    // Three sends are one first try and two resends, and only the resends write this entry.
    EXPECT_EQ(CountEntries(log, L"Resending Message.  "), 2u);
    // Each send waits its whole 300 ms (to the millisecond of the ticks),
    // however the wait reads.
    EXPECT_GE(elapsed, std::chrono::milliseconds(3 * 299));
}

TEST_F(TransportFixture, UdpWrongSequenceAndGarbageAreDroppedWithinTheWait) {
    ASSERT_TRUE(StartUdpResponder());
    Use(std::make_unique<NLX_TransportEthernet>(), NLX_TRANSPORT_UDP, port);
    log.ExpectErrors();  // the discarded frame is traced
    // For "W" the responder first sends a frame with the next sequence number, 10, and then the
    // right one. The wait has to outlast the wrong frame.
    auto wrong = Exchange("W", 9);
    EXPECT_EQ(wrong.status, NLX_STATUS_OK);
    ASSERT_EQ(wrong.values.size(), 1u);
    EXPECT_EQ(wrong.values[0], 9);
    EXPECT_TRUE(log.Contains(L"Discarding message of SEQ# 10 while waiting for SEQ # 9"));
    auto garbage = Exchange("G", 11);
    EXPECT_EQ(garbage.status, NLX_STATUS_OK);
    // Three stray bytes arrive one at a time before the valid answer, and each is discarded with
    // its own entry.
    EXPECT_EQ(CountEntries(log, L"Throwing away buffer of 1 bytes"), 3u);
    // One send for each exchange: dropping bad input carries on with the same wait and does not
    // cause a resend.
    EXPECT_EQ(counts.messagesSent.load(), 2u);
}

TEST_F(TransportFixture, UdpPeerFloodingWrongFramesCannotStretchTheDeadline) {
    ShortTimeouts();
    ASSERT_TRUE(StartUdpResponder());
    Use(std::make_unique<NLX_TransportEthernet>(), NLX_TRANSPORT_UDP, port);
    log.ExpectErrors();
    const auto start = std::chrono::steady_clock::now();
    // A single try, so the measured time is one response wait and not the sum of several.
    auto done = Exchange("F", 3, 1);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(done.status, NLX_STATUS_TIME_OUT);
    // 300 ms of response time-out; the flood goes on for 3 s.
    EXPECT_LT(elapsed, std::chrono::milliseconds(2500));
}

// A request to one address ignores a datagram from another sender.
TEST_F(TransportFixture, UdpRepliesFromAnotherSenderAreDropped) {
    // Binds a UDP socket to a port the kernel picks, since the port in the zeroed address is 0,
    // and reads that port back. The socket is returned through the argument.
    auto bound = [](int& s) {
        s = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(s, reinterpret_cast<sockaddr*>(&at), sizeof(at));
        socklen_t size = sizeof(at);
        getsockname(s, reinterpret_cast<sockaddr*>(&at), &size);
        return ntohs(at.sin_port);
    };
    int device_socket = -1, stranger = -1;
    const int devicePort = bound(device_socket);
    // The stranger's port is not needed; it only has to differ from the device's, as two bound
    // sockets here do.
    bound(stranger);
    Use(std::make_unique<NLX_TransportEthernet>(), NLX_TRANSPORT_UDP, devicePort);
    // Plays both senders. It returns the request's own bytes, which pass as an answer because the
    // sequence number matches, first from the stranger and then from the device. Only the sender's
    // address tells the two apart.
    std::thread answer([&] {
        uint8_t frame[64];
        sockaddr_in from = {};
        socklen_t size = sizeof(from);
        ssize_t n = recvfrom(device_socket, frame, sizeof(frame), 0,
                             reinterpret_cast<sockaddr*>(&from), &size);
        if (n <= 0)
            return;
        sendto(stranger, frame, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from),
               size);
        // The pause makes the stranger's copy arrive first, so a transport that did not check the
        // sender would accept it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sendto(device_socket, frame, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&from),
               size);
    });
    auto done = Exchange("E", 4);
    // The thread uses both sockets, so it has to end before they are closed.
    answer.join();
    close(device_socket);
    close(stranger);
    EXPECT_EQ(done.status, NLX_STATUS_OK);
    // The stranger's datagram is dropped before it counts as a received frame.
    EXPECT_EQ(counts.framesReceived.load(), 1u);
    EXPECT_TRUE(log.Contains(L"the request went to 127.0.0.1:" + std::to_wstring(devicePort)));
}

// ---------------------------------------------------------------- TCP

TEST_F(TransportFixture, TcpIdleLinkDisconnectsAndReconnects) {
    ASSERT_TRUE(StartTcpResponder());
    Use(std::make_unique<NLX_TransportEthernetTcp>(), NLX_TRANSPORT_TCP, port);
    // The default of one minute is checked before it is shortened, as waiting it out would take
    // too long.
    EXPECT_EQ(transport->GetIdleTimeout(), 60000u);
    transport->SetIdleTimeout(200);
    EXPECT_EQ(Exchange("E1", 1).status, NLX_STATUS_OK);
    // No request is under way, so the link thread itself has to notice that 200 ms passed and
    // disconnect.
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return !transport->IsConnected(); }));
    EXPECT_TRUE(log.Contains(L"Idle timeout, disconnecting from camera at 127.0.0.1:"));
    EXPECT_EQ(Exchange("E2", 2).status, NLX_STATUS_OK);
    // One connection for each exchange: the second request opened the link again without help from
    // the caller.
    EXPECT_EQ(CountEntries(log, L"Connected socket to camera at 127.0.0.1:"), 2u);
}

// The link parameters change under a running link, as a connection or a
// baud-rate search changes them: every message is sent with the parameters
// it was queued with (under ThreadSanitizer: without a data race).
TEST_F(TransportFixture, LinkParametersChangeWhileTheLinkRuns) {
    ASSERT_TRUE(StartUdpResponder());
    Use(std::make_unique<NLX_TransportEthernet>(), NLX_TRANSPORT_UDP, port);
    // Copied before the other thread starts, so the changer always puts back the same address.
    const NLX_Address address = device.params.GetAddress();
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        // Alternates between neighbouring values, such as 9600 and 9601 baud or 1000 and 1001 ms.
        // Each call really changes something, yet the exchanges can still succeed with either
        // value.
        for (int32_t i = 0; !stop.load(); ++i) {
            device.params.SetAddress(address);
            device.params.EditAddress([i](NLX_Address& a) { a.SetBaudRate(9600 + i % 2); });
            device.params.SetResponseTimeouts(1000 + i % 2, 1000);
            device.params.SetSendInterval(static_cast<uint32_t>(i % 2));
            device.params.SetResponsesEnabled(true);
            std::this_thread::yield();
        }
    });
    for (uint32_t seq = 1; seq <= 8; ++seq) {
        const auto done = Exchange("E", seq);
        EXPECT_EQ(done.status, NLX_STATUS_OK) << seq;
    }
    stop = true;
    // The changer writes to the device's parameters and reads locals of this test, so it has to
    // end before they go.
    changer.join();
    // Eight requests and eight sends: no change of parameters cost a resend.
    EXPECT_EQ(counts.messagesSent.load(), 8u);
}

TEST_F(TransportFixture, TcpServerThatClosesIsSeenAndTheNextRequestReconnects) {
    ASSERT_TRUE(StartTcpResponder());
    Use(std::make_unique<NLX_TransportEthernetTcp>(), NLX_TRANSPORT_TCP, port);
    // Expects no answer, so the request completes once it is sent. The responder closes the
    // connection on "C".
    EXPECT_EQ(Exchange("C", 1, 3, 0).status, NLX_STATUS_OK);
    // The close comes while the link is idle and has to be noticed there, before another request
    // is written to a dead connection.
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return !transport->IsConnected(); }));
    EXPECT_TRUE(log.Contains(L"closed by server; disconnecting"));
    EXPECT_EQ(Exchange("E", 2).status, NLX_STATUS_OK);
}

TEST_F(TransportFixture, TcpBytesOnAnIdleLinkAreDiscarded) {
    ASSERT_TRUE(StartTcpResponder());
    Use(std::make_unique<NLX_TransportEthernetTcp>(), NLX_TRANSPORT_TCP, port);
    log.ExpectErrors();
    EXPECT_EQ(Exchange("O", 1).status, NLX_STATUS_OK);
    // "O" brings extra bytes after its answer. Waiting until they are discarded keeps them out of
    // the next exchange, which must find a clean start of frame.
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return log.Contains(L"received out of band"); }));
    EXPECT_EQ(Exchange("E", 2).status, NLX_STATUS_OK);
}

// A message is small and waits for its answer: no write may be held back
// for the peer's acknowledgement of the last one, which the peer may delay
// while it waits for the rest of a message written in pieces.
TEST_F(TransportFixture, TcpSendsEveryWriteWithoutWaitingForAnAcknowledgement) {
    ASSERT_TRUE(StartTcpResponder());
    auto tcp = std::make_unique<NLX_TransportEthernetTcp>();
    // Taken before the move, which hands over the pointer but leaves the object where it is. The
    // fixture's pointer has the base type, and GetSocket is called on the derived one.
    const NLX_TransportEthernetTcp& link = *tcp;
    Use(std::move(tcp), NLX_TRANSPORT_TCP, port);
    // The exchange makes sure that a connected socket exists before its option is read.
    ASSERT_EQ(Exchange("E", 1).status, NLX_STATUS_OK);
    ASSERT_NE(link.GetSocket(), nullptr);
    int noDelay = 0;
    socklen_t size = sizeof(noDelay);
    ASSERT_EQ(getsockopt(link.GetSocket()->GetHandle(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &size),
              0);
    EXPECT_NE(noDelay, 0);
}

// Sets only method and URL; HttpExchange adds the protocol, the retry limit and the parent.
std::unique_ptr<NLX_MessageHttp> HttpRequest(int32_t method, int port, const std::wstring& path) {
    auto m = std::make_unique<NLX_MessageHttp>();
    m->SetMethod(method);
    m->SetUrl(L"http://127.0.0.1:" + std::to_wstring(port) + path);
    return m;
}

// HTTP messages through the TCP transport: a GET with Basic credentials, a
// JSON POST with Digest credentials and a body of three raw buffers, a
// response read to the close, and a reconnect after it. No credential may
// reach the log, in the sent frames or anywhere else.
TEST_F(TransportFixture, TcpCarriesHttpMessagesWholeAndKeepsCredentialsOutOfTheLog) {
    port = nlx_peer::FreePort();
    nlx_peer::Process server(
        {kPython, std::string(NLX_TEST_SOURCE_DIR) + "/peer/http_peer.py", std::to_string(port)});
    ASSERT_TRUE(
        nlx_test::WaitUntil([&] { return nlx_test::IsBound(true, port); }, nlx_test::kPeerReadyMs));
    Use(std::make_unique<NLX_TransportEthernetTcp>(), NLX_TRANSPORT_TCP, port);
    // Kept in variables of their own so that the log can be searched for the exact text that was
    // sent.
    const std::wstring basic = L"QWxhZGRpbjpvcGVuIHNlc2FtZQ==";
    const std::wstring digest = L"6629fae49393a05397450978507c4ef1";

    auto get = HttpRequest(NLX_HTTP_GET, port, L"/chunked");
    get->SetHeader(NLX_HTTP_HEADER_AUTHORIZATION, L"Basic " + basic, true);
    HttpResult chunked = HttpExchange(std::move(get));
    EXPECT_EQ(chunked.status, NLX_STATUS_OK);
    EXPECT_EQ(chunked.code, 200);
    // 14 + 5000 + 6 = 5020 characters, with the sizes and line ends of the chunks removed by the
    // reader.
    EXPECT_EQ(chunked.body, "hello chunked " + std::string(5000, 'x') + " world");

    auto post = HttpRequest(NLX_HTTP_POST, port, L"/api");
    post->SetHeader(NLX_HTTP_HEADER_AUTHORIZATION,
                    L"Digest username=\"Mufasa\", realm=\"cam\", nonce=\"dcd98b\", uri=\"/api\", "
                    L"response=\"" +
                        digest + L"\"",
                    true);
    Json::Value value;
    value["big"] = std::string(9000, 'b');
    ASSERT_EQ(post->SetBodyJson(value, nullptr), NLX_STATUS_OK);
    // The count so far includes the GET, so the POST is measured as a difference.
    const uint32_t sentBefore = counts.messagesSent.load();
    HttpResult json = HttpExchange(std::move(post));
    EXPECT_EQ(json.status, NLX_STATUS_OK);
    ASSERT_EQ(json.code, 200);
    Json::Value reply;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    ASSERT_TRUE(
        reader->parse(json.body.data(), json.body.data() + json.body.size(), &reply, nullptr));
    // The server sends back the JSON it received under "got". Equality shows that all 9000
    // characters arrived, in order.
    EXPECT_EQ(reply["got"], value);
    EXPECT_EQ(counts.messagesSent.load(), sentBefore + 1);  // three pieces, one message

    HttpResult toClose = HttpExchange(HttpRequest(NLX_HTTP_GET, port, L"/close"));
    EXPECT_EQ(toClose.status, NLX_STATUS_OK);
    EXPECT_EQ(toClose.body, "until the close");
    // This response has no other end than the close, so it tells the transport to disconnect after
    // it.
    EXPECT_TRUE(toClose.closes);
    // Checked without waiting: the link must already be down when the completion is reported.
    EXPECT_FALSE(transport->IsConnected());
    EXPECT_EQ(HttpExchange(HttpRequest(NLX_HTTP_GET, port, L"/chunked")).status, NLX_STATUS_OK);
    // The first connection carried the two requests with credentials and the one to "/close"; the
    // last request needed the second.
    EXPECT_EQ(CountEntries(log, L"Connected socket to camera at 127.0.0.1:"), 2u);

    // One entry each for the GET and the POST. The headers are logged, but with their values
    // masked.
    EXPECT_EQ(CountEntries(log, L"Authorization: *****"), 2u);
    EXPECT_EQ(CountEntries(log, basic), 0u);
    EXPECT_EQ(CountEntries(log, digest), 0u);
    // The user name is part of the Digest header, so it has to vanish with the rest of the value.
    EXPECT_EQ(CountEntries(log, L"Mufasa"), 0u);
}

TEST_F(TransportFixture, TcpConnectToAClosedPortFailsAndIsRetried) {
    ShortTimeouts();
    // The port was free a moment ago and nothing listens on it, so each connect is refused.
    const int closed = nlx_test::FreeLoopbackPort(SOCK_STREAM);
    Use(std::make_unique<NLX_TransportEthernetTcp>(), NLX_TRANSPORT_TCP, closed);
    log.ExpectErrors();
    // Three failed opens use up the retry limit, and the request then ends as a time-out.
    EXPECT_EQ(Exchange("E", 1).status, NLX_STATUS_TIME_OUT);
    EXPECT_EQ(CountEntries(log, L"Failed to open socket to camera at 127.0.0.1:"), 3u);
}

TEST_F(TransportFixture, StoppingCompletesQueuedMessagesWith204) {
    ShortTimeouts();
    ASSERT_TRUE(StartUdpResponder());
    Use(std::make_unique<NLX_TransportEthernet>(), NLX_TRANSPORT_UDP, port);
    log.ExpectErrors();
    nlx_test::LastProgress progress[3];
    // The first request may already be sent and waiting while the others are still queued. The
    // stop has to complete all three with the same status.
    for (int i = 0; i < 3; ++i) {
        FrameMessage* request = DeviceRequest("S");
        request->SetCallback(&progress[i], nullptr, 0, 0, false);
        transport->QueueMessage(request);
    }
    transport->RequestShutdown();
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return device.CompletionCount() == 3; }));
    for (const auto& c : device.Completions()) EXPECT_EQ(c.status, NLX_STATUS_SHUTTING_DOWN);
    for (const auto& p : progress) {
        // Progress reaches 100 even for a request that was cut off, so a caller who watches only
        // the progress also sees the end.
        EXPECT_EQ(p.percent.load(), 100);
        EXPECT_EQ(p.status.load(), NLX_STATUS_SHUTTING_DOWN);
    }
    auto* late = new FrameMessage;
    late->Initialize(&device, nlx_test::kFrameMessageId);
    device.AddChild(late);
    // The refusal is returned and the message is completed as well, which raises the count from 3
    // to 4. The caller must not release it a second time.
    EXPECT_EQ(transport->QueueMessage(late), NLX_STATUS_SHUTTING_DOWN);
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return device.CompletionCount() == 4; }));
}

// Messages queued from another thread right up to the link thread's stop:
// each is sent, or completed by the stop or by the refusal, and none stays
// behind in the queue of a link that no longer runs.
TEST_F(TransportFixture, MessagesQueuedWhileTheLinkStopsAreAllCompleted) {
    ShortTimeouts();
    ASSERT_TRUE(StartUdpResponder());
    log.ExpectErrors();
    // A plain integer is enough: only the feeder writes it, and the test reads it after the join.
    // It grows over all rounds, as the device's completion count does.
    size_t queued = 0;
    for (int round = 0; round < 60; ++round) {
        Use(std::make_unique<NLX_TransportEthernet>(), NLX_TRANSPORT_UDP, port);
        std::atomic<bool> stop{false};
        std::thread feeder([&] {
            while (!stop.load()) {
                // The result is ignored on purpose: a refused message is completed too, so each
                // message counts once either way.
                transport->QueueMessage(DeviceRequest("S"));
                ++queued;
            }
        });
        // Waits 0 to 450 microseconds in steps of 50, each six times over the 60 rounds, so the
        // stop meets the link at different moments of its work.
        std::this_thread::sleep_for(std::chrono::microseconds(50 * (round % 10)));
        transport->RequestShutdown();
        transport->Shutdown();
        // The feeder runs on until Shutdown has returned, so messages arrive before, during and
        // after the stop.
        stop = true;
        feeder.join();
        // Compared with the total of all rounds. A single message left in a stopped queue keeps
        // the counts apart and fails the round that lost it.
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return device.CompletionCount() == queued; }))
            << "round " << round << ": " << queued - device.CompletionCount()
            << " messages never completed";
    }
}

}  // namespace

// ---------------------------------------------------------------- serial

namespace {

// A pseudo-terminal whose far end runs the responder; it shows as a device
// name under /dev while socat runs (socat removes the link when it ends).
class SerialFixture : public TransportFixture {
  protected:
    void SetUp() override {
        TransportFixture::SetUp();
        // A skip or a failed assertion in the base returns only from the base's own SetUp, so it
        // has to be checked here.
        if (IsSkipped() || HasFatalFailure())
            return;
        if (access("/dev", W_OK) != 0)
            GTEST_SKIP() << "/dev is not writable for the pseudo-terminal's name";
        // The process id keeps test runs side by side from claiming the same name under /dev.
        name = "ttyNLX" + std::to_string(getpid());
        nlx_test::RemoveLeftoverDeviceName(name);
        // Raw mode without echo: otherwise the terminal would alter control bytes and send
        // requests back as if they were answers.
        ASSERT_TRUE(peer.Start({"socat", "PTY,raw,echo=0,link=/dev/" + name, ResponderCommand()}));
        // The link appears once socat has opened the pseudo-terminal, and opening the port earlier
        // would fail.
        ASSERT_TRUE(
            peer.WaitUntilReady([&] { return access(("/dev/" + name).c_str(), F_OK) == 0; }));
        // Set up by hand instead of through Use, which builds an IP address; a serial address is a
        // device name with line settings.
        transport = std::make_unique<NLX_TransportSerial>();
        transport->AddCallback(&counts);
        NLX_Address address;
        // The name is plain ASCII, so widening it character by character is enough.
        ASSERT_EQ(address.Parse(std::wstring(name.begin(), name.end()).c_str()), NLX_STATUS_OK);
        address.SetBaudRate(9600);
        address.SetByteSize(8);
        address.SetParity(0);
        address.SetStopBits(1);
        address.SetTransport(NLX_TRANSPORT_SERIAL);
        device.params.SetAddress(address);
        device.params.SetTransport(transport.get());
        ASSERT_EQ(transport->Start(), NLX_STATUS_OK);
        ASSERT_EQ(transport->WaitUntilStarted(5000), NLX_STATUS_OK);
    }
    std::string name;
};

}  // namespace

TEST_F(SerialFixture, RequestsAndGarbageOverAPseudoTerminal) {
    EXPECT_EQ(transport->GetName(), L"Transport Serial");
    auto done = Exchange("Eserial", 21);
    EXPECT_EQ(done.status, NLX_STATUS_OK);
    ASSERT_EQ(done.values.size(), 1u);
    EXPECT_EQ(done.values[0], 21);
    EXPECT_TRUE(log.Contains(L"Opened /dev/" + std::wstring(name.begin(), name.end()) +
                             L" at 9600 baud to control the Camera"));
    // Placed after the first exchange, which has to pass without a logged error; only garbage and
    // a wrong sequence may cause one.
    log.ExpectErrors();
    EXPECT_EQ(Exchange("G", 22).status, NLX_STATUS_OK);
    EXPECT_EQ(Exchange("W", 23).status, NLX_STATUS_OK);
    EXPECT_EQ(counts.framesReceived.load(), 7u);  // 1, 3 dropped bytes + 1, 1 wrong + 1
}

TEST_F(TransportFixture, UdpAndTcpTransportsDestroyedWhileWaitingForAnAnswer) {
    log.ExpectErrors();
    ASSERT_TRUE(StartUdpResponder());
    Use(std::make_unique<NLX_TransportEthernet>(), NLX_TRANSPORT_UDP, port);
    DestroyWhileWaiting();
    // The same peer object starts the TCP responder next, so the UDP one is stopped first.
    peer.Stop();
    ASSERT_TRUE(StartTcpResponder());
    Use(std::make_unique<NLX_TransportEthernetTcp>(NLX_TRANSPORT_TCP), NLX_TRANSPORT_TCP, port);
    DestroyWhileWaiting();
}

// A server that resets each connection once its request came.
class ResettingServer {
  public:
    ResettingServer() {
        // Binds to a free port and stores its number in 'port' for the test to connect to.
        m_socket = nlx_test::BindLoopback(SOCK_STREAM, port);
        listen(m_socket, 4);
        m_thread = std::thread([this] {
            // Serves one connection after another until accept fails, which the destructor brings
            // about.
            for (int c; (c = accept(m_socket, nullptr, nullptr)) >= 0;) {
                char request[64];
                // Waits for the request first, so the client's send succeeds and the failure falls
                // into its wait for the answer.
                recv(c, request, sizeof(request), 0);
                // Linger switched on with a time of zero makes close send a reset instead of an
                // orderly end of the stream.
                const linger now = {1, 0};
                setsockopt(c, SOL_SOCKET, SO_LINGER, &now, sizeof(now));
                close(c);
            }
        });
    }
    ~ResettingServer() {
        // Wakes the thread blocked in accept. The descriptor is closed only after the join, so the
        // thread cannot call accept on a number that was given out again.
        shutdown(m_socket, SHUT_RDWR);
        m_thread.join();
        close(m_socket);
    }
    int port = 0;

  private:
    int m_socket;
    std::thread m_thread;
};

// A response wait reads in slices on real time and waits for readiness
// under a manual clock: on both, a stop ends at once a wait whose time-out
// is far beyond the test's, and a reset closes the socket, as a failed link,
// and the request is sent again on a new connection.
TEST_F(TransportFixture, ResponseWaitsEndOnAStopOrAFailureUnderEitherClock) {
    log.ExpectErrors();
    for (const bool manual : {false, true}) {
        SCOPED_TRACE(manual ? "manual clock" : "real time");
        // Exists only in the second pass and lasts to the end of it, so the transports made in the
        // pass must be gone before then.
        std::optional<NLX_TestClock> clock;
        if (manual)
            clock.emplace();
        // Ten minutes for each part. The wait cannot run out during the test, so only the stop can
        // end it.
        device.params.SetResponseTimeouts(600000, 600000);
        for (const bool tcp : {false, true}) {
            SCOPED_TRACE(tcp ? "TCP" : "UDP");
            ASSERT_TRUE(tcp ? StartTcpResponder() : StartUdpResponder());
            if (tcp)
                Use(std::make_unique<NLX_TransportEthernetTcp>(), NLX_TRANSPORT_TCP, port);
            else
                Use(std::make_unique<NLX_TransportEthernet>(), NLX_TRANSPORT_UDP, port);
            DestroyWhileWaiting();
            ASSERT_FALSE(device.Completions().empty());
            // The status tells how the wait ended: a stop gives this one, an expired wait would
            // give a time-out.
            EXPECT_EQ(device.Completions().back().status, NLX_STATUS_SHUTTING_DOWN);
            peer.Stop();
        }

        ShortTimeouts();
        // The exchanges above were counted too, and the check below expects the sends of this part
        // alone.
        counts.messagesSent = 0;
        // The log is kept over both passes, so the failures are counted as a difference from here.
        const size_t failedBefore = CountEntries(log, L"select returned an exception on socket");
        ResettingServer server;
        Use(std::make_unique<NLX_TransportEthernetTcp>(), NLX_TRANSPORT_TCP, server.port);
        // The reset comes with each send: no clock has to move.
        EXPECT_EQ(Exchange("E", 1).status, NLX_STATUS_TIME_OUT);
        EXPECT_EQ(counts.messagesSent.load(), 3u);
        EXPECT_EQ(CountEntries(log, L"select returned an exception on socket"), failedBefore + 3);
        // The transport has to stop before the server and the manual clock go out of scope at the
        // end of the pass.
        transport->Shutdown();
        transport.reset();
    }
}

TEST_F(SerialFixture, DestroyedWhileWaitingForAnAnswer) {
    log.ExpectErrors();
    DestroyWhileWaiting();
}

TEST_F(TransportFixture, SerialPortThatDoesNotExistGives300) {
    transport = std::make_unique<NLX_TransportSerial>();
    NLX_Address address;
    address.Parse(L"ttyNLXmissing0");
    address.SetTransport(NLX_TRANSPORT_SERIAL);
    device.params.SetAddress(address);
    device.params.SetTransport(transport.get());
    ASSERT_EQ(transport->Start(), NLX_STATUS_OK);
    log.ExpectErrors();
    // A single try, and the failed open itself becomes the status of the request.
    EXPECT_EQ(Exchange("E", 1, 1).status, NLX_STATUS_COM_OPEN_FAILED);
    EXPECT_TRUE(
        log.Contains(L"A likely cause is that the Serial port does not exist on your computer."));
    // The address holds the bare name; the transport puts /dev/ in front when it opens the port.
    EXPECT_TRUE(log.Contains(L"Can't open /dev/ttyNLXmissing0 to control the Camera"));
}

// ---------------------------------------------------------------- TLS

namespace {

class TlsFixture : public TransportFixture {
  protected:
    void SetUp() override {
        TransportFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        NLX_REQUIRE_PROGRAM("openssl", "openssl");
        ASSERT_TRUE(nlx_test::MakeTestAuthority(dir));
    }
    // Starts a TLS responder with the certificate and key named by 'leaf'. With verify=0 socat
    // does not ask the client for a certificate, so only the client's check of the server is
    // tested.
    bool StartTlsResponder(const std::string& leaf) {
        port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        return peer.Start({"socat",
                           "OPENSSL-LISTEN:" + std::to_string(port) +
                               ",bind=127.0.0.1,reuseaddr,fork,verify=0,cert=" +
                               dir.File(leaf + ".pem") + ",key=" + dir.File(leaf + ".key"),
                           ResponderCommand()}) &&
               peer.WaitUntilBound(true, port);
    }
    void UseTls(const std::string& ca) {
        auto tls = std::make_unique<NLX_TransportEthernetTcp>(NLX_TRANSPORT_TCP_TLS);
        const std::string pem = nlx_test::ReadWholeFile(dir.File(ca + ".pem"));
        // The setup captures its own copy of the PEM text, so it does not depend on locals of this
        // function when a connection calls it. It has to be set before Use starts the link.
        tls->SetTlsSetup([pem](NLX_TlsSharedContext& context) {
            // The size counts the terminating zero that c_str() guarantees, hence the + 1.
            return context.AddTrustedCertificates(reinterpret_cast<const uint8_t*>(pem.c_str()),
                                                  pem.size() + 1);
        });
        Use(std::move(tls), NLX_TRANSPORT_TCP_TLS, port);
    }
    nlx_test::ScratchFolder dir;
};

}  // namespace

TEST_F(TlsFixture, RequestsRunOverAVerifiedLinkAndCloseNotifyIsSeen) {
    ASSERT_TRUE(StartTlsResponder("server"));
    UseTls("ca");
    EXPECT_EQ(transport->GetName(), L"Transport TCP/TLS");
    auto done = Exchange("Etls", 31);
    EXPECT_EQ(done.status, NLX_STATUS_OK);
    ASSERT_EQ(done.values.size(), 1u);
    EXPECT_EQ(done.values[0], 31);
    // On "C" the responder ends after the request, and the transport has to see the end of the TLS
    // stream as a close by the server.
    EXPECT_EQ(Exchange("C", 32, 3, 0).status, NLX_STATUS_OK);
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return !transport->IsConnected(); }));
    EXPECT_TRUE(log.Contains(L"closed by server; disconnecting"));
    // A new connection with a new handshake, so the trusted certificate must still be available to
    // the transport.
    EXPECT_EQ(Exchange("E", 33).status, NLX_STATUS_OK);
}

TEST_F(TlsFixture, AServerThatDoesNotVerifyIsRefused) {
    // The first pair checks a valid leaf against an authority that did not issue it. The second
    // uses the authority accepted in the test above, so there the leaf itself is the reason for
    // the refusal.
    const struct {
        const char* leaf;
        const char* ca;
    } cases[] = {{"server", "otherca"}, {"otherhost", "ca"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.leaf);
        ASSERT_TRUE(StartTlsResponder(c.leaf));
        UseTls(c.ca);
        log.ExpectErrors();
        // refused at once: another try would be refused the same way
        EXPECT_EQ(Exchange("E", 1, 3).status, NLX_STATUS_OPERATION_FAILED);
        EXPECT_TRUE(log.Contains(L"did not verify"));
        EXPECT_EQ(CountEntries(log, L"Connecting to camera at 127.0.0.1:"), 1u);
        // The request stays unsent: no message leaves before the server is verified.
        EXPECT_EQ(counts.messagesSent.load(), 0u);
        transport->Shutdown();
        transport.reset();
        peer.Stop();
        // Emptied so that the count of one connection attempt holds for the second case as well.
        log.Clear();
    }
}

// The program's data folder for one test.
class DataFolderForTest {
  public:
    explicit DataFolderForTest(const std::string& folder) {
        // Copied into a string before setenv, which may invalidate the pointer that getenv
        // returned.
        if (const char* old = getenv("XDG_DATA_HOME"))
            m_old = old;
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~DataFolderForTest() {
        // The optional keeps an unset variable apart from an empty one, so the environment is put
        // back exactly as it was.
        if (m_old)
            setenv("XDG_DATA_HOME", m_old->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

  private:
    std::optional<std::string> m_old;
};

// The counterpart of CountEntries for plain text: each line counts at most once, however often it
// holds the fragment.
size_t CountLines(const std::string& text, const std::string& fragment) {
    size_t n = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        n += line.find(fragment) != std::string::npos;
    return n;
}

// An HTTPS device (openssl s_server) whose certificate comes from the test CA:
// trusted once the CA is in the program's folder of trusted device
// certificates as a file only the user may read; refused at once otherwise,
// with the reason, and never tried again.
TEST_F(TlsFixture, DeviceCertificatesAreTrustedFromTheProgramsFolder) {
    DataFolderForTest data(dir.File("data"));
    const std::filesystem::path trusted = NLX_GetTrustedDeviceFolder();
    // Appending "" gives the expected path a trailing separator. Path comparison takes that into
    // account, so the folder has to come with one.
    ASSERT_EQ(trusted, std::filesystem::path(dir.File("data")) / "KVX" / "TrustedDevices" / "");
    port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
    // Receives the server's output, which shows from the server's side how many handshakes failed.
    const std::string serverLog = dir.File("s_server.txt");
    ASSERT_TRUE(
        peer.Start({"openssl", "s_server", "-accept", "127.0.0.1:" + std::to_string(port), "-cert",
                    dir.File("server.pem"), "-key", dir.File("server.key"), "-www"},
                   serverLog));
    ASSERT_TRUE(peer.WaitUntilBound(true, port));
    // No TLS setup is given here, so trust can come only from the program's folder.
    Use(std::make_unique<NLX_TransportEthernetTcp>(NLX_TRANSPORT_TCP_TLS), NLX_TRANSPORT_TCP_TLS,
        port);
    log.ExpectErrors();

    // Three tries are allowed, so a single connection attempt proves that the refusal was final
    // and not that the limit was reached.
    const HttpResult refused = HttpExchange(HttpRequest(NLX_HTTP_GET, port, L"/"), 3);
    EXPECT_EQ(refused.status, NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(
        log.Contains(L"did not verify: The certificate is not correctly signed by the "
                     L"trusted CA"));
    // The server is a process of its own and may write its line after the request has completed
    // here.
    ASSERT_TRUE(nlx_test::WaitUntil(
        [&] { return CountLines(nlx_test::ReadWholeFile(serverLog), ":error:") > 0; }));
    EXPECT_EQ(CountLines(nlx_test::ReadWholeFile(serverLog), ":error:"), 1u);  // no resend
    EXPECT_EQ(CountEntries(log, L"Connecting to camera at 127.0.0.1:"), 1u);

    std::filesystem::create_directories(trusted);
    const std::filesystem::path ca = trusted / "test-ca.pem";
    std::filesystem::copy_file(dir.File("ca.pem"), ca);
    // Mode 0644: the right certificate, but readable by others, so it must be passed over with the
    // reason in the log.
    std::filesystem::permissions(
        ca, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    EXPECT_EQ(HttpExchange(HttpRequest(NLX_HTTP_GET, port, L"/")).status,
              NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(
        log.Contains(L"test-ca.pem is not trusted: it must be a file of this user with "
                     L"mode 0600"));

    std::filesystem::permissions(
        ca, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The same transport runs on without a restart, so the folder must be read again for a new
    // connection rather than once at the start.
    const HttpResult page = HttpExchange(HttpRequest(NLX_HTTP_GET, port, L"/"));
    EXPECT_EQ(page.status, NLX_STATUS_OK);
    EXPECT_EQ(page.code, 200);
}

TEST(TransportLifetime, CallbacksAndAnUnstartedTransport) {
    nlx_test::LogCapture log;
    log.ExpectErrors();  // the refusals are traced
    // Declared before the transports, which hold pointers to them, and so destroyed after them.
    nlx_test::CountingCallback a, b;
    NLX_TransportEthernet first;
    EXPECT_EQ(first.AddCallback(nullptr), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(first.AddCallback(&a), NLX_STATUS_OK);
    // The same callback twice is refused, so it cannot be called twice for one event.
    EXPECT_EQ(first.AddCallback(&a), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(first.AddCallback(&b), NLX_STATUS_OK);
    NLX_TransportEthernetTcp second(NLX_TRANSPORT_TCP_TLS);
    EXPECT_EQ(second.GetName(), L"Transport TCP/TLS");
    EXPECT_EQ(second.CopyCallbacks(nullptr), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(second.CopyCallbacks(&first), NLX_STATUS_OK);
    // The refusal as a duplicate shows that the copy brought 'b' over from the first transport.
    EXPECT_EQ(second.AddCallback(&b), NLX_STATUS_INVALID_CALL);
    // Neither was started: destroying them returns at once.
}
