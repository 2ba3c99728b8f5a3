// Loopback request/response round trips: plain POSIX sockets (the floor)
// beside the same exchange through NLX_IoHandleSocket, over UDP and TCP.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "comms/IoHandleSocket.h"

namespace {

sockaddr_in LoopbackAt(int port) {
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(static_cast<uint16_t>(port));
    return at;
}

int BoundPort(int s) {
    sockaddr_in at = {};
    socklen_t size = sizeof(at);
    getsockname(s, reinterpret_cast<sockaddr*>(&at), &size);
    return ntohs(at.sin_port);
}

// An echo peer on its own thread: UDP echoes datagrams to their sender, TCP
// echoes one accepted connection. A zero-length request ends it.
class Echo {
  public:
    explicit Echo(bool tcp) : m_tcp(tcp) {
        m_socket = socket(AF_INET, tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
        sockaddr_in at = LoopbackAt(0);
        bind(m_socket, reinterpret_cast<sockaddr*>(&at), sizeof(at));
        if (tcp)
            listen(m_socket, 1);
        port = BoundPort(m_socket);
        m_thread = std::thread([this] { Run(); });
    }
    ~Echo() {
        m_thread.join();
        close(m_socket);
    }
    int port;

  private:
    void Run() {
        char buffer[64];
        if (!m_tcp) {
            for (;;) {
                sockaddr_in from = {};
                socklen_t size = sizeof(from);
                ssize_t n = recvfrom(m_socket, buffer, sizeof(buffer), 0,
                                     reinterpret_cast<sockaddr*>(&from), &size);
                if (n <= 0)
                    return;
                sendto(m_socket, buffer, static_cast<size_t>(n), 0,
                       reinterpret_cast<sockaddr*>(&from), size);
            }
        }
        int c = accept(m_socket, nullptr, nullptr);
        int one = 1;
        setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        for (ssize_t n; (n = recv(c, buffer, sizeof(buffer), 0)) > 0;)
            send(c, buffer, static_cast<size_t>(n), 0);
        close(c);
    }
    bool m_tcp;
    int m_socket;
    std::thread m_thread;
};

void PlainRoundTrip(benchmark::State& state) {
    const bool tcp = state.range(0) != 0;
    Echo echo(tcp);
    int s = socket(AF_INET, tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
    sockaddr_in to = LoopbackAt(echo.port);
    connect(s, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    int one = 1;
    if (tcp)
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    char request[16] = "request-0000000";
    char reply[64];
    for (auto _ : state) {
        send(s, request, sizeof(request), 0);
        benchmark::DoNotOptimize(recv(s, reply, sizeof(reply), 0));
    }
    if (!tcp)
        send(s, request, 0, 0);
    close(s);
}
BENCHMARK(PlainRoundTrip)->Arg(0)->Arg(1)->ArgName("tcp");

void SocketRoundTrip(benchmark::State& state) {
    const bool tcp = state.range(0) != 0;
    Echo echo(tcp);
    NLX_Address peer;
    peer.SetIpv4(INADDR_LOOPBACK);
    peer.SetPort(echo.port);
    NLX_IoHandleSocket s;
    s.Open(tcp ? NLX_TRANSPORT_TCP : NLX_TRANSPORT_UDP);
    if (tcp) {
        s.Connect(peer, 1000);
        int one = 1;
        setsockopt(s.GetHandle(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    }
    char request[16] = "request-0000000";
    char reply[64];
    NLX_Address sender;
    for (auto _ : state) {
        uint32_t length = sizeof(request);
        s.WriteAll(request, length, &peer, 1000);
        uint32_t got = sizeof(reply);
        benchmark::DoNotOptimize(s.ReadBuffer(reply, got, &sender));
    }
    if (!tcp) {
        uint32_t none = 0;
        s.Send(request, none, &peer);
    }
    s.Close(0, NLX_SHUTDOWN_BOTH);
}
BENCHMARK(SocketRoundTrip)->Arg(0)->Arg(1)->ArgName("tcp");

}  // namespace
