// Request/response round trips through the transport thread over loopback
// UDP and TCP, beside the plain socket ping-pong (PlainRoundTrip in
// Socket_bench.cpp) that is the floor. Each round trip queues a frame,
// lets the transport write, frame, match and complete it, and waits for
// the completion on the worker thread. HandOffRoundTrip shows what the two
// thread hand-offs of each request cost on the machine at hand;
// TransportFromWorker puts the transport beside the floor plus those
// hand-offs, measured in the same run (its counters and their ratio).

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "HandOff.h"
#include "WaitingDevice.h"
#include "comms/TransportEthernet.h"
#include "comms/peer/FrameProtocol.h"
#include "core/WorkerThread.h"

namespace {

// Echoes datagrams to their sender, or one TCP connection; ends when the
// socket is shut down.
class EchoPeer {
  public:
    explicit EchoPeer(bool tcp) : m_tcp(tcp) {
        m_socket = socket(AF_INET, tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&at), sizeof(at));
        if (tcp)
            listen(m_socket, 1);
        socklen_t size = sizeof(at);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&at), &size);
        port = ntohs(at.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~EchoPeer() {
        shutdown(m_socket, SHUT_RDWR);
        if (m_connection != -1)
            shutdown(m_connection, SHUT_RDWR);
        m_thread.join();
        close(m_socket);
    }
    int port;

  private:
    void Run() {
        char buffer[256];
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
        m_connection = accept(m_socket, nullptr, nullptr);
        if (m_connection < 0)
            return;
        int one = 1;
        setsockopt(m_connection, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        for (ssize_t n; (n = recv(m_connection, buffer, sizeof(buffer), 0)) > 0;)
            send(m_connection, buffer, static_cast<size_t>(n), 0);
        close(m_connection);
    }
    bool m_tcp;
    int m_socket;
    std::atomic<int> m_connection{-1};
    std::thread m_thread;
};

// Returns once the worker has finished every task posted before.
void WaitForWorker() {
    struct Barrier : NLX_Task {
        std::promise<void> done;
        NLX_Status Run() override {
            done.set_value();
            return NLX_STATUS_OK;
        }
    };
    auto* barrier = new Barrier;
    std::future<void> done = barrier->done.get_future();
    if (NLX_WorkerThread::PostTask(barrier) == NLX_STATUS_OK)
        done.wait();
}

// Signals when a message reports its end (on the transport thread, before
// the completion goes to the worker).
class EndSignal : public NLX_MessageCallback {
  public:
    void OnMessageProgress(void*, NLX_Status, int32_t step, uint32_t, int32_t percent) override {
        if (step != 1 || percent != 100)
            return;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_ended;
        }
        // Notified after the lock is left, so that the woken benchmark does
        // not block on it again (the transport thread ends before this dies).
        m_cv.notify_one();
    }
    void WaitFor(uint64_t count) {
        std::unique_lock<std::mutex> lock(m_lock);
        m_cv.wait(lock, [&] { return m_ended >= count; });
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    uint64_t m_ended = 0;
};

// range(0): TCP; range(1): 0 waits for the parent's completion on the
// worker thread, 1 for the transport's end report (no worker hop).
// A started UDP or TCP transport to a loopback port, set as the link of the
// parameters.
std::unique_ptr<NLX_Transport> StartLoopbackLink(bool tcp, int port, NLX_CameraCommParams& params) {
    std::unique_ptr<NLX_Transport> transport;
    if (tcp)
        transport = std::make_unique<NLX_TransportEthernetTcp>();
    else
        transport = std::make_unique<NLX_TransportEthernet>();
    NLX_Address address;
    address.Parse((L"127.0.0.1:" + std::to_wstring(port)).c_str());
    address.SetTransport(tcp ? NLX_TRANSPORT_TCP : NLX_TRANSPORT_UDP);
    params.SetAddress(address);
    params.SetTransport(transport.get());
    transport->Start();
    transport->WaitUntilStarted(5000);
    return transport;
}

void TransportRoundTrip(benchmark::State& state) {
    const bool tcp = state.range(0) != 0;
    const bool toEnd = state.range(1) != 0;
    EndSignal ended;
    NLX_RegisterMessageCreator(NLX_CREATE_COHU, &nlx_test::CreateFrameMessage);
    EchoPeer echo(tcp);
    nlx_bench::WaitingDevice device(NLX_PROTOCOL_COHU);
    std::unique_ptr<NLX_Transport> transport = StartLoopbackLink(tcp, echo.port, device.params);
    uint64_t sent = 0;
    for (auto _ : state) {
        auto* request = new nlx_test::FrameMessage;
        request->Initialize(&device, nlx_test::kFrameMessageId);
        request->SetProtocol(NLX_PROTOCOL_COHU);
        request->payload = "request-0000";
        request->SetSequenceNumber(static_cast<uint32_t>(++sent & 0xFF));
        if (toEnd)
            request->SetCallback(&ended, nullptr, 0, 0, false);
        device.AddChild(request);
        transport->QueueMessage(request);
        if (toEnd)
            ended.WaitFor(sent);
        else
            device.WaitFor(sent);
    }
    device.WaitFor(sent);
    WaitForWorker();
    transport->Shutdown();
    transport.reset();
    NLX_RegisterMessageCreator(NLX_CREATE_COHU, nullptr);
}

BENCHMARK(TransportRoundTrip)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"tcp", "transportEnd"})
    ->UseRealTime();

// Requests queued from the worker thread, as the sequences queue them: each
// completion (on the worker) queues the next request, so that a request
// costs the two hand-offs of the design (worker to link thread and back) and
// the socket exchange. The benchmark thread waits once per batch.
class ChainDevice : public nlx_test::FakeDevice {
  public:
    ChainDevice() : FakeDevice(NLX_PROTOCOL_COHU) {}
    NLX_Status OnChildComplete(NLX_Message* child) override {
        RemoveChild(child);
        child->Release();
        if (--m_left > 0)
            return QueueNext();
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_done = true;
        }
        m_cv.notify_one();
        return NLX_STATUS_OK;
    }
    // Runs 'count' requests one after the other from the worker; returns
    // when the last one completed.
    void RunBatch(NLX_Transport& transport, int64_t count) {
        m_transport = &transport;
        m_left = count;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_done = false;
        }
        struct Start : NLX_Task {
            explicit Start(ChainDevice& d) : device(d) {}
            NLX_Status Run() override { return device.QueueNext(); }
            ChainDevice& device;
        };
        NLX_WorkerThread::PostTask(new Start(*this));
        std::unique_lock<std::mutex> lock(m_lock);
        m_cv.wait(lock, [&] { return m_done; });
    }

  private:
    NLX_Status QueueNext() {
        auto* request = new nlx_test::FrameMessage;
        request->Initialize(this, nlx_test::kFrameMessageId);
        request->SetProtocol(NLX_PROTOCOL_COHU);
        request->payload = "request-0000";
        request->SetSequenceNumber(static_cast<uint32_t>(++m_sent & 0xFF));
        AddChild(request);
        return m_transport->QueueMessage(request);
    }
    NLX_Transport* m_transport = nullptr;
    int64_t m_left = 0;  // worker thread only
    uint64_t m_sent = 0;
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_done = false;
};

// The floor plus the two hand-offs, as one exchange: a caller hands each
// request to a link thread through a condition variable, the link thread
// makes the plain socket exchange with the echo peer and hands the turn back.
class HandedOffSocket {
  public:
    HandedOffSocket(bool tcp, int port) {
        m_socket = socket(AF_INET, tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(port));
        connect(m_socket, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        int one = 1;
        if (tcp)
            setsockopt(m_socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        m_link = std::make_unique<nlx_bench::HandOff>([this] { Once(); });
    }
    ~HandedOffSocket() {
        m_link.reset();
        close(m_socket);
    }
    void Exchange() { m_link->Pass(); }

  private:
    void Once() {
        static constexpr char kRequest[16] = "request-0000000";
        char reply[64];
        send(m_socket, kRequest, sizeof(kRequest), 0);
        benchmark::DoNotOptimize(recv(m_socket, reply, sizeof(reply), 0));
    }
    int m_socket;
    std::unique_ptr<nlx_bench::HandOff> m_link;
};

// The transport's own share: batches of requests through the transport
// (queued from the worker) alternate with batches of the same exchange
// through a bare link thread (the floor plus the two hand-offs), so that
// both figures see the same load. The time is the transport's; the counters
// give both figures per request and their ratio.
void TransportFromWorker(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const bool tcp = state.range(0) != 0;
    NLX_RegisterMessageCreator(NLX_CREATE_COHU, &nlx_test::CreateFrameMessage);
    EchoPeer echo(tcp);
    EchoPeer bareEcho(tcp);
    HandedOffSocket bare(tcp, bareEcho.port);
    ChainDevice device;
    std::unique_ptr<NLX_Transport> transport = StartLoopbackLink(tcp, echo.port, device.params);
    constexpr int64_t kBatch = 50;
    double transportSeconds = 0;
    double bareSeconds = 0;
    while (state.KeepRunningBatch(kBatch)) {
        auto start = Clock::now();
        device.RunBatch(*transport, kBatch);
        const double one = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(one);
        transportSeconds += one;
        start = Clock::now();
        for (int64_t i = 0; i < kBatch; ++i) bare.Exchange();
        bareSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && bareSeconds > 0) {
        state.counters["floorPlusHandOffs_us"] = bareSeconds / n * 1e6;
        state.counters["transport_us"] = transportSeconds / n * 1e6;
        state.counters["ratio"] = transportSeconds / bareSeconds;
    }
    WaitForWorker();
    transport->Shutdown();
    transport.reset();
    NLX_RegisterMessageCreator(NLX_CREATE_COHU, nullptr);
}
BENCHMARK(TransportFromWorker)->Arg(0)->Arg(1)->ArgName("tcp")->UseManualTime();

// What the two hand-offs of a request (caller to link thread, link thread to
// caller) cost on this machine, beyond the socket exchange of the floor.
void HandOffRoundTrip(benchmark::State& state) {
    nlx_bench::HandOff handOff([] {});
    for (auto _ : state) handOff.Pass();
}
BENCHMARK(HandOffRoundTrip)->UseRealTime();

}  // namespace
