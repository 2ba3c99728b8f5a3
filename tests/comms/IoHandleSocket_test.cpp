// Sockets on loopback: binding, datagrams with their sender, connects that
// succeed, are refused or time out, whole-block writes and closing.

#include "comms/IoHandleSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "comms/MessagePhysical.h"
#include "support/LogCapture.h"

namespace {

NLX_Address Loopback(int32_t port) {
    NLX_Address address;
    address.SetIpv4(INADDR_LOOPBACK);
    address.SetPort(port);
    return address;
}

int32_t PortOf(int handle) {
    sockaddr_in local = {};
    socklen_t size = sizeof(local);
    getsockname(handle, reinterpret_cast<sockaddr*>(&local), &size);
    return ntohs(local.sin_port);
}

// A plain listening socket on a free loopback port.
struct Listener {
    Listener() {
        handle = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(handle, reinterpret_cast<sockaddr*>(&at), sizeof(at));
        listen(handle, 4);
        port = PortOf(handle);
    }
    ~Listener() { close(handle); }
    int Accept() { return accept(handle, nullptr, nullptr); }
    int handle;
    int32_t port;
};

using IoHandleSocketTest = nlx_test::LogTest;

TEST_F(IoHandleSocketTest, OpenWithoutLocalAddressBindsAnyPort) {
    NLX_IoHandleSocket s;
    ASSERT_EQ(s.Open(NLX_TRANSPORT_UDP), NLX_STATUS_OK);
    EXPECT_FALSE(s.GetAddress().IsSet());
    EXPECT_EQ(s.GetAddress().GetTransport(), NLX_TRANSPORT_UDP);
    const std::wstring text = s.GetLocalAddressText();
    EXPECT_EQ(text.rfind(L"0.0.0.0:", 0), 0u) << text;
}

TEST_F(IoHandleSocketTest, OpenRefusesKindsWithoutSocket) {
    log.ExpectErrors();
    NLX_IoHandleSocket s;
    EXPECT_EQ(s.Open(NLX_TRANSPORT_NO_SOCKET), NLX_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(s.Open(NLX_TRANSPORT_SERIAL), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(s.Open(7), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(s.GetHandle(), -1);
}

TEST_F(IoHandleSocketTest, BindToBusyPortFails) {
    log.ExpectErrors();
    NLX_IoHandleSocket first, second;
    NLX_Address local = Loopback(0);
    ASSERT_EQ(first.Open(NLX_TRANSPORT_UDP, &local), NLX_STATUS_OK);
    NLX_Address busy = Loopback(PortOf(first.GetHandle()));
    EXPECT_EQ(second.Open(NLX_TRANSPORT_UDP, &busy), NLX_STATUS_SOCKET_OPEN_FAILED);
    EXPECT_TRUE(log.Contains(L"bind to address '127.0.0.1:"));
}

TEST_F(IoHandleSocketTest, DatagramCarriesItsSender) {
    NLX_IoHandleSocket a, b;
    NLX_Address local = Loopback(0);
    local.SetInterfaceIndex(-1);
    ASSERT_EQ(a.Open(NLX_TRANSPORT_UDP, &local), NLX_STATUS_OK);
    ASSERT_EQ(b.Open(NLX_TRANSPORT_UDP, &local), NLX_STATUS_OK);
    const NLX_Address toB = Loopback(PortOf(b.GetHandle()));
    uint32_t length = 5;
    ASSERT_EQ(a.Send("hello", length, &toB), NLX_STATUS_OK);
    EXPECT_EQ(length, 5u);

    char buffer[16];
    uint32_t got = sizeof(buffer);
    NLX_Address sender;
    ASSERT_EQ(b.ReadBuffer(buffer, got, &sender), NLX_STATUS_OK);
    EXPECT_EQ(std::string(buffer, got), "hello");
    EXPECT_EQ(sender.GetIpv4(), INADDR_LOOPBACK);
    EXPECT_EQ(sender.GetPort(), PortOf(a.GetHandle()));
    EXPECT_EQ(sender.GetTransport(), NLX_TRANSPORT_UDP);
}

TEST_F(IoHandleSocketTest, OptionFailureGoesToTheLogNotToStandardOutput) {
    log.ExpectErrors();
    NLX_IoHandleSocket s;
    NLX_Address local = Loopback(0);
    local.SetInterfaceIndex(0x7FFFFFF0);  // no such interface: IP_UNICAST_IF fails
    testing::internal::CaptureStdout();
    const NLX_Status status = s.Open(NLX_TRANSPORT_UDP, &local);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(status, NLX_STATUS_OK);  // the option is not needed to open
    EXPECT_TRUE(log.Contains(L"Error: setsockopt return -1"));
}

TEST_F(IoHandleSocketTest, NonBlockingReadWithNothingWaitingWouldBlock) {
    NLX_IoHandleSocket s;
    ASSERT_EQ(s.Open(NLX_TRANSPORT_UDP), NLX_STATUS_OK);
    ASSERT_EQ(s.SetNonBlocking(true), NLX_STATUS_OK);
    char buffer[8];
    uint32_t got = sizeof(buffer);
    NLX_Address sender = Loopback(1);
    EXPECT_EQ(s.ReadBuffer(buffer, got, &sender), NLX_STATUS_SOCKET_WOULDBLOCK);
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(sender.IsSet());
}

// Once reads are sliced only ReadSlice waits, for up to the slice: every
// other read returns at once although the descriptor now blocks (a slice of
// an hour would hang the test otherwise).
TEST_F(IoHandleSocketTest, SlicedDatagramReadsWaitOnlyInTheSlice) {
    log.ExpectErrors();
    NLX_IoHandleSocket a, b;
    NLX_Address local = Loopback(0);
    ASSERT_EQ(a.Open(NLX_TRANSPORT_UDP, &local), NLX_STATUS_OK);
    ASSERT_EQ(b.Open(NLX_TRANSPORT_UDP, &local), NLX_STATUS_OK);
    char buffer[16];
    uint32_t got = sizeof(buffer);
    NLX_Address sender;
    EXPECT_EQ(b.ReadSlice(buffer, got, &sender), NLX_STATUS_INVALID_CALL);  // no slice yet
    ASSERT_EQ(b.SetReceiveSlice(5), NLX_STATUS_OK);
    EXPECT_EQ(b.ReadSlice(buffer, got, &sender), NLX_STATUS_SOCKET_WOULDBLOCK);
    ASSERT_EQ(b.SetReceiveSlice(3600000), NLX_STATUS_OK);
    EXPECT_EQ(b.GetReceiveSlice(), 3600000u);
    got = sizeof(buffer);
    EXPECT_EQ(b.ReadBuffer(buffer, got, &sender), NLX_STATUS_SOCKET_WOULDBLOCK);

    const NLX_Address toB = Loopback(PortOf(b.GetHandle()));
    uint32_t length = 5;
    ASSERT_EQ(a.Send("hello", length, &toB), NLX_STATUS_OK);
    got = sizeof(buffer);
    ASSERT_EQ(b.ReadSlice(buffer, got, &sender), NLX_STATUS_OK);
    EXPECT_EQ(std::string(buffer, got), "hello");
    EXPECT_EQ(sender.GetPort(), PortOf(a.GetHandle()));

    b.Close(0, NLX_SHUTDOWN_NONE);
    EXPECT_EQ(b.GetReceiveSlice(), 0u);
}

// A non-blocking stream whose reads are sliced keeps writes that never wait
// (the peer here never reads), and its slice ends with a close or a reset.
TEST_F(IoHandleSocketTest, SlicedStreamWritesNeverWaitAndTheSliceSeesCloseAndReset) {
    Listener listener;
    const NLX_Address peer = Loopback(listener.port);
    NLX_IoHandleSocket s;
    ASSERT_EQ(s.Open(NLX_TRANSPORT_TCP), NLX_STATUS_OK);
    ASSERT_EQ(s.SetNonBlocking(true), NLX_STATUS_OK);
    ASSERT_EQ(s.Connect(peer, 5000), NLX_STATUS_OK);
    const int server = listener.Accept();
    ASSERT_GE(server, 0);
    ASSERT_EQ(s.SetReceiveSlice(3600000), NLX_STATUS_OK);
    EXPECT_EQ(fcntl(s.GetHandle(), F_GETFL, 0) & O_NONBLOCK, 0);
    char buffer[16];
    uint32_t got = sizeof(buffer);
    NLX_Address sender;
    EXPECT_EQ(s.ReadBuffer(buffer, got, &sender), NLX_STATUS_SOCKET_WOULDBLOCK);
    const std::string block(65536, 'x');
    NLX_Status status = NLX_STATUS_OK;
    for (int i = 0; i < 4096 && status == NLX_STATUS_OK; ++i) {
        uint32_t length = static_cast<uint32_t>(block.size());
        status = s.Send(block.data(), length, nullptr);
    }
    EXPECT_EQ(status, NLX_STATUS_SOCKET_WOULDBLOCK);

    ASSERT_EQ(send(server, "pong", 4, 0), 4);
    got = sizeof(buffer);
    ASSERT_EQ(s.ReadSlice(buffer, got, &sender), NLX_STATUS_OK);
    EXPECT_EQ(std::string(buffer, got), "pong");
    EXPECT_EQ(sender.GetPort(), listener.port);
    shutdown(server, SHUT_WR);
    got = sizeof(buffer);
    EXPECT_EQ(s.ReadSlice(buffer, got, &sender), NLX_STATUS_SOCKET_CLOSED);
    close(server);

    NLX_IoHandleSocket reset;
    ASSERT_EQ(reset.Open(NLX_TRANSPORT_TCP), NLX_STATUS_OK);
    ASSERT_EQ(reset.Connect(peer, 5000), NLX_STATUS_OK);
    ASSERT_EQ(reset.SetReceiveSlice(3600000), NLX_STATUS_OK);
    const int abrupt = listener.Accept();
    ASSERT_GE(abrupt, 0);
    const linger now = {1, 0};
    setsockopt(abrupt, SOL_SOCKET, SO_LINGER, &now, sizeof(now));
    close(abrupt);
    got = sizeof(buffer);
    EXPECT_EQ(reset.ReadSlice(buffer, got, &sender), NLX_STATUS_SOCKET_ERROR);
    EXPECT_EQ(reset.GetLastError(), ECONNRESET);
}

TEST_F(IoHandleSocketTest, StreamConnectsReadsAndSeesTheClose) {
    Listener listener;
    NLX_IoHandleSocket s;
    ASSERT_EQ(s.Open(NLX_TRANSPORT_TCP), NLX_STATUS_OK);
    ASSERT_EQ(s.SetNonBlocking(true), NLX_STATUS_OK);
    const NLX_Address peer = Loopback(listener.port);
    ASSERT_EQ(s.Connect(peer, 0), NLX_STATUS_OK);  // returns at once, records the peer
    EXPECT_EQ(s.GetAddress().GetPort(), listener.port);
    int server = listener.Accept();
    ASSERT_GE(server, 0);
    uint32_t length = 4;
    ASSERT_EQ(s.WriteAll("ping", length, nullptr, 1000), NLX_STATUS_OK);
    char buffer[8];
    ASSERT_EQ(recv(server, buffer, sizeof(buffer), 0), 4);
    ASSERT_EQ(send(server, "pong", 4, 0), 4);
    close(server);

    ASSERT_EQ(s.SetNonBlocking(false), NLX_STATUS_OK);
    uint32_t got = sizeof(buffer);
    NLX_Address sender;
    ASSERT_EQ(s.ReadBuffer(buffer, got, &sender), NLX_STATUS_OK);
    EXPECT_EQ(std::string(buffer, got), "pong");
    EXPECT_EQ(sender.GetPort(), listener.port);
    got = sizeof(buffer);
    EXPECT_EQ(s.ReadBuffer(buffer, got, &sender), NLX_STATUS_SOCKET_CLOSED);
    EXPECT_TRUE(log.Contains(L"has been gracefully closed."));
}

TEST_F(IoHandleSocketTest, ConnectToClosedPortIsRefused) {
    log.ExpectErrors();
    int32_t port = 0;
    {
        Listener gone;
        port = gone.port;
    }
    NLX_IoHandleSocket s;
    ASSERT_EQ(s.Open(NLX_TRANSPORT_TCP), NLX_STATUS_OK);
    ASSERT_EQ(s.SetNonBlocking(true), NLX_STATUS_OK);
    EXPECT_EQ(s.Connect(Loopback(port), 2000), NLX_STATUS_SOCKET_OPEN_FAILED);
    EXPECT_TRUE(log.Contains(L"Socket connect failed: 111 ("));
}

TEST_F(IoHandleSocketTest, WriteAllWaitsAndGivesUpWhenNeverWritable) {
    log.ExpectErrors();
    Listener listener;
    NLX_IoHandleSocket s;
    ASSERT_EQ(s.Open(NLX_TRANSPORT_TCP), NLX_STATUS_OK);
    ASSERT_EQ(s.Connect(Loopback(listener.port), 1000), NLX_STATUS_OK);
    ASSERT_EQ(s.SetNonBlocking(true), NLX_STATUS_OK);
    int server = listener.Accept();  // accepted but never read
    std::string block(8 << 20, 'x');
    uint32_t length = static_cast<uint32_t>(block.size());
    EXPECT_EQ(s.WriteAll(block.data(), length, nullptr, 100), NLX_STATUS_SOCKET_WOULDBLOCK);
    EXPECT_TRUE(log.Contains(L"Write would block attempt 0; wait up to "));
    close(server);
}

TEST_F(IoHandleSocketTest, WriteBuffersSendsBlocksInOrder) {
    Listener listener;
    NLX_IoHandleSocket s;
    ASSERT_EQ(s.Open(NLX_TRANSPORT_TCP), NLX_STATUS_OK);
    ASSERT_EQ(s.Connect(Loopback(listener.port), 1000), NLX_STATUS_OK);
    int server = listener.Accept();
    const NLX_SocketBlock blocks[] = {{"abc", 3}, {"", 0}, {"defg", 4}};
    uint32_t total = 0;
    ASSERT_EQ(s.WriteBuffers(blocks, nullptr, 1000, &total), NLX_STATUS_OK);
    EXPECT_EQ(total, 7u);
    char buffer[16];
    size_t got = 0;
    while (got < 7) {
        ssize_t n = recv(server, buffer + got, sizeof(buffer) - got, 0);
        ASSERT_GT(n, 0);
        got += static_cast<size_t>(n);
    }
    EXPECT_EQ(std::string(buffer, got), "abcdefg");
    close(server);
}

TEST_F(IoHandleSocketTest, CloseIsIdempotentAndResetKeepsTheHandle) {
    Listener listener;
    NLX_IoHandleSocket s;
    ASSERT_EQ(s.Open(NLX_TRANSPORT_TCP), NLX_STATUS_OK);
    ASSERT_EQ(s.Connect(Loopback(listener.port), 1000), NLX_STATUS_OK);
    EXPECT_EQ(s.Close(0, NLX_SHUTDOWN_NONE), NLX_STATUS_OK);
    EXPECT_EQ(s.GetHandle(), -1);
    EXPECT_EQ(s.Close(0, NLX_SHUTDOWN_BOTH), NLX_STATUS_OK);

    int kept = -1;
    {
        NLX_IoHandleSocket adopted;
        ASSERT_EQ(adopted.Open(NLX_TRANSPORT_UDP), NLX_STATUS_OK);
        kept = adopted.GetHandle();
        EXPECT_EQ(adopted.Reset(), NLX_STATUS_OK);
    }
    EXPECT_NE(fcntl(kept, F_GETFD), -1);
    close(kept);
}

TEST_F(IoHandleSocketTest, ReceiveBufferRaisesToAnAcceptedSize) {
    NLX_IoHandleSocket s;
    ASSERT_EQ(s.Open(NLX_TRANSPORT_UDP), NLX_STATUS_OK);
    const uint32_t before = NLX_GetSocketReceiveBufferSize(s.GetHandle());
    ASSERT_GT(before, 0u);
    EXPECT_EQ(NLX_RaiseSocketReceiveBufferSize(s.GetHandle(), before / 2), NLX_STATUS_OK);
    EXPECT_EQ(NLX_GetSocketReceiveBufferSize(s.GetHandle()), before);
    // Far above the system's cap: the halving settles on a size it takes.
    EXPECT_EQ(NLX_RaiseSocketReceiveBufferSize(s.GetHandle(), 1u << 30), NLX_STATUS_OK);
    EXPECT_GE(NLX_GetSocketReceiveBufferSize(s.GetHandle()), before);
}

// A message whose raw buffer the test fills itself.
class RawMessage : public NLX_MessagePhysical {
  public:
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t*, uint32_t&, uint32_t&,
                                                  uint32_t&) override {
        return NLX_STATUS_NOT_IMPLEMENTED;
    }
};

TEST_F(IoHandleSocketTest, WriteMessageChunksAndReadMessageTakesTheSender) {
    NLX_IoHandleSocket a, b;
    NLX_Address local = Loopback(0);
    ASSERT_EQ(a.Open(NLX_TRANSPORT_UDP, &local), NLX_STATUS_OK);
    ASSERT_EQ(b.Open(NLX_TRANSPORT_UDP, &local), NLX_STATUS_OK);
    const NLX_Address toB = Loopback(PortOf(b.GetHandle()));
    RawMessage out;
    std::string bytes(NLX_RAW_BUFFER_SIZE, 'm');
    ASSERT_EQ(out.SetRawBuffer(bytes.data(), NLX_RAW_BUFFER_SIZE), NLX_STATUS_OK);
    uint32_t total = 0;
    ASSERT_EQ(a.WriteMessage(out, 0, &total, &toB), NLX_STATUS_OK);
    EXPECT_EQ(total, NLX_RAW_BUFFER_SIZE);

    RawMessage in;
    ASSERT_EQ(b.ReadMessage(in), NLX_STATUS_OK);
    EXPECT_EQ(in.GetRawLength(), 4044u);
    EXPECT_EQ(in.GetAddress().GetPort(), PortOf(a.GetHandle()));
    ASSERT_EQ(b.ReadMessage(in), NLX_STATUS_OK);
    EXPECT_EQ(in.GetRawLength(), 52u);

    log.ExpectErrors();
    RawMessage empty;
    EXPECT_EQ(a.WriteMessage(empty, 40, nullptr, &toB), NLX_STATUS_INVALID_CALL);
}

}  // namespace
