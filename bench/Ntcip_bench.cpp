// NTCIP GetRequest/GetResponse round trips (two bindings) between our
// controller side and our device side over loopback UDP, beside the floor of
// the same run: a plain UDP ping-pong of datagrams of the same sizes with two
// hand-off round trips added, since each end crosses a link thread (the
// caller hands each exchange to a link thread and waits for it back; the
// echo hands each datagram to its link thread and waits for it back before
// it answers). The batches alternate, so that every figure sees the same
// load. The time is ours; the counters give the ping-pong, the floor with
// one hand-off round trip, the floor with two and ours per request, and our
// ratio to both floors.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "HandOff.h"
#include "WaitingDevice.h"
#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "comms/TransportEthernet.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-cohu-pelco-ntcip/CohuPelcoNtcip.h"
#include "protocols-cohu-pelco-ntcip/ntcip/MessageNtcip.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Mib1205.h"

namespace {

class DeviceCamera : public NLX_CameraLearn {
  public:
    DeviceCamera() : NLX_CameraLearn(NLX_PROTOCOL_SIMULATION) {
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
        GetDeviceProperties()->SetSerialProtocol(NLX_PROTOCOL_NTCIP_IP);
    }
    ~DeviceCamera() override {
        StopResponders();
        StopForDestruction();
    }
};

// Answers every datagram with 'replySize' bytes; with 'handOff' each
// datagram crosses its link thread first.
class SizedEcho {
  public:
    SizedEcho(size_t replySize, bool handOff) : m_reply(replySize, 'r') {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&at), sizeof(at));
        socklen_t size = sizeof(at);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&at), &size);
        port = ntohs(at.sin_port);
        if (handOff)
            m_link = std::make_unique<nlx_bench::HandOff>([] {});
        m_thread = std::thread([this] { Run(); });
    }
    ~SizedEcho() {
        shutdown(m_socket, SHUT_RDWR);
        m_thread.join();
        close(m_socket);
    }
    int port;

  private:
    void Run() {
        char buffer[4096];
        for (;;) {
            sockaddr_in from = {};
            socklen_t size = sizeof(from);
            ssize_t n = recvfrom(m_socket, buffer, sizeof(buffer), 0,
                                 reinterpret_cast<sockaddr*>(&from), &size);
            if (n <= 0)
                return;
            if (m_link)
                m_link->Pass();
            sendto(m_socket, m_reply.data(), m_reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                   size);
        }
    }
    std::vector<char> m_reply;
    int m_socket;
    std::unique_ptr<nlx_bench::HandOff> m_link;
    std::thread m_thread;
};

// Sends 'requestSize' bytes to the echo and reads its answer: on the
// caller's thread, or with 'handOff' on a link thread in the caller's turn.
class PingPong {
  public:
    PingPong(int port, size_t requestSize, bool handOff) : m_request(requestSize, 'q') {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(port));
        connect(m_socket, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        if (handOff)
            m_link = std::make_unique<nlx_bench::HandOff>([this] { Once(); });
    }
    ~PingPong() {
        m_link.reset();
        close(m_socket);
    }
    void Exchange() {
        if (m_link)
            m_link->Pass();
        else
            Once();
    }

  private:
    void Once() {
        char reply[4096];
        send(m_socket, m_request.data(), m_request.size(), 0);
        benchmark::DoNotOptimize(recv(m_socket, reply, sizeof(reply), 0));
    }
    std::vector<char> m_request;
    int m_socket;
    std::unique_ptr<nlx_bench::HandOff> m_link;
};

// The time of 'count' calls of 'exchange', in seconds.
template <typename Exchange>
double Timed(int64_t count, Exchange exchange) {
    const auto start = std::chrono::steady_clock::now();
    for (int64_t i = 0; i < count; ++i) exchange();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void NtcipRoundTrip(benchmark::State& state) {
    NLX_RegisterCohuPelcoNtcipProtocols();
    NLX_LoadMib1205();
    DeviceCamera camera;
    NLX_ResponderLink link;
    link.transport = NLX_TRANSPORT_UDP;
    link.address.Parse(L"127.0.0.1:0");
    NLX_CameraDeviceResponder* responder = nullptr;
    if (camera.StartResponder(NLX_PROTOCOL_NTCIP_IP, link, &responder) != NLX_STATUS_OK) {
        state.SkipWithError("the responder did not start");
        return;
    }
    const int port = responder->GetResponder().GetLocalAddress().GetPort();

    nlx_bench::WaitingDevice device(NLX_PROTOCOL_NTCIP_IP);
    NLX_TransportEthernet transport;
    NLX_Address address;
    address.Parse((L"127.0.0.1:" + std::to_wstring(port)).c_str());
    address.SetTransport(NLX_TRANSPORT_UDP);
    device.params.SetAddress(address);
    device.params.SetTransport(&transport);
    transport.Start();
    transport.WaitUntilStarted(5000);

    // One exchange first, for the sizes of the floor's datagrams.
    size_t requestSize = 0;
    size_t replySize = 0;
    uint64_t sent = 0;
    auto exchange = [&] {
        NLX_Message* message = nullptr;
        NLX_CreateMessage(&device, NLX_PROTOCOL_NTCIP_IP, NLX_MESSID_PAN_RANGE_GET, message);
        auto* request = static_cast<NLX_MessageNtcip*>(message);
        device.AddChild(request);
        transport.QueueMessage(request);
        device.WaitFor(++sent);
    };
    {
        NLX_Message* message = nullptr;
        NLX_CreateMessage(&device, NLX_PROTOCOL_NTCIP_IP, NLX_MESSID_PAN_RANGE_GET, message);
        auto* request = static_cast<NLX_MessageNtcip*>(message);
        request->GenerateRawSendBuffer();
        requestSize = request->GetRawLength();
        request->Release();
        // The answer carries two INTEGERs (up to 3 contents bytes) for the two NULLs.
        replySize = requestSize + 6;
    }
    exchange();
    SizedEcho plainEcho(replySize, false);
    SizedEcho linkedEcho(replySize, true);
    PingPong pingPong(plainEcho.port, requestSize, false);
    PingPong oneHandOff(plainEcho.port, requestSize, true);
    PingPong twoHandOffs(linkedEcho.port, requestSize, true);

    constexpr int64_t kBatch = 50;
    double oursSeconds = 0;
    double pingPongSeconds = 0;
    double oneSeconds = 0;
    double floorSeconds = 0;
    while (state.KeepRunningBatch(kBatch)) {
        const double one = Timed(kBatch, exchange);
        state.SetIterationTime(one);
        oursSeconds += one;
        pingPongSeconds += Timed(kBatch, [&] { pingPong.Exchange(); });
        oneSeconds += Timed(kBatch, [&] { oneHandOff.Exchange(); });
        floorSeconds += Timed(kBatch, [&] { twoHandOffs.Exchange(); });
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && floorSeconds > 0 && oneSeconds > 0) {
        state.counters["pingPong_us"] = pingPongSeconds / n * 1e6;
        state.counters["floorOneHandOff_us"] = oneSeconds / n * 1e6;
        state.counters["floor_us"] = floorSeconds / n * 1e6;
        state.counters["ntcip_us"] = oursSeconds / n * 1e6;
        state.counters["ratio"] = oursSeconds / floorSeconds;
        state.counters["ratioOneHandOff"] = oursSeconds / oneSeconds;
        state.counters["requestBytes"] = static_cast<double>(requestSize);
    }
    transport.Shutdown();
    camera.StopResponders();
}
BENCHMARK(NtcipRoundTrip)->UseManualTime();

}  // namespace
