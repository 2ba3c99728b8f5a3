// NTCIP GetRequest/GetResponse round trips (two bindings) between our
// controller side and our device side over loopback UDP, each end crossing
// a link thread, beside the floor of the same run: a plain UDP ping-pong of
// datagrams of the same sizes with the two hand-offs of a request added
// (a caller hands each exchange to a link thread and waits for it back).
// The time is ours; the counters give both per request and their ratio.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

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

// Answers every datagram with 'replySize' bytes.
class SizedEcho {
  public:
    explicit SizedEcho(size_t replySize) : m_reply(replySize, 'r') {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&at), sizeof(at));
        socklen_t size = sizeof(at);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&at), &size);
        port = ntohs(at.sin_port);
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
            sendto(m_socket, m_reply.data(), m_reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                   size);
        }
    }
    std::vector<char> m_reply;
    int m_socket;
    std::thread m_thread;
};

// The floor plus the two hand-offs: the ping-pong made by a link thread on
// the caller's turn.
class HandedOff {
  public:
    HandedOff(int port, size_t requestSize) : m_request(requestSize, 'q') {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(port));
        connect(m_socket, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        m_link = std::thread([this] { Link(); });
    }
    ~HandedOff() {
        {
            std::lock_guard<std::mutex> held(m_lock);
            m_turn = -1;
        }
        m_turned.notify_all();
        m_link.join();
        close(m_socket);
    }
    void Exchange() {
        std::unique_lock<std::mutex> held(m_lock);
        m_turn = 1;
        held.unlock();
        m_turned.notify_all();
        held.lock();
        m_turned.wait(held, [&] { return m_turn == 0; });
    }

  private:
    void Link() {
        char reply[4096];
        std::unique_lock<std::mutex> held(m_lock);
        for (;;) {
            m_turned.wait(held, [&] { return m_turn != 0; });
            if (m_turn < 0)
                return;
            held.unlock();
            send(m_socket, m_request.data(), m_request.size(), 0);
            benchmark::DoNotOptimize(recv(m_socket, reply, sizeof(reply), 0));
            held.lock();
            m_turn = 0;
            held.unlock();
            m_turned.notify_all();
            held.lock();
        }
    }
    std::vector<char> m_request;
    int m_socket;
    std::mutex m_lock;
    std::condition_variable m_turned;
    int m_turn = 0;
    std::thread m_link;
};

void NtcipRoundTrip(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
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
    SizedEcho echo(replySize);
    HandedOff floor(echo.port, requestSize);

    constexpr int64_t kBatch = 50;
    double oursSeconds = 0;
    double floorSeconds = 0;
    while (state.KeepRunningBatch(kBatch)) {
        auto start = Clock::now();
        for (int64_t i = 0; i < kBatch; ++i) exchange();
        const double one = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(one);
        oursSeconds += one;
        start = Clock::now();
        for (int64_t i = 0; i < kBatch; ++i) floor.Exchange();
        floorSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && floorSeconds > 0) {
        state.counters["floorPlusHandOffs_us"] = floorSeconds / n * 1e6;
        state.counters["ntcip_us"] = oursSeconds / n * 1e6;
        state.counters["ratio"] = oursSeconds / floorSeconds;
        state.counters["requestBytes"] = static_cast<double>(requestSize);
    }
    transport.Shutdown();
    camera.StopResponders();
}
BENCHMARK(NtcipRoundTrip)->UseManualTime();

}  // namespace
