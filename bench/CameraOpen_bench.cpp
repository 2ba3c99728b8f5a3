// A full camera opening against the simulator over loopback UDP through the
// transport, beside its floor: the number of messages times one round trip
// of a single request over the same link, measured in the same run.
// Counters: messages per opening, the round trip, the floor and the ratio
// of the opening's time to the floor.

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "WaitingDevice.h"
#include "camera/CameraWalkTestSupport.h"
#include "camera/peer/SimulatorLink.h"
#include "comms/TransportEthernet.h"
#include "protocols/Protocols.h"
#include "support/FakeDevice.h"

namespace {

using Clock = std::chrono::steady_clock;

class OpenedSignal : public nlx_test::RecordingCameraCallback {
  public:
    void OnOpenState(NLX_Camera*, int32_t state, NLX_Status) override {
        if (state != 6)
            return;
        std::lock_guard<std::mutex> hold(m_lock);
        m_opened = true;
        m_cv.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> hold(m_lock);
        m_cv.wait(hold, [&] { return m_opened; });
        m_opened = false;
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_opened = false;
};

NLX_Address PeerAddress(int port) {
    NLX_Address address;
    address.Parse((L"127.0.0.1:" + std::to_wstring(port)).c_str());
    address.SetTransport(NLX_TRANSPORT_UDP);
    return address;
}

// Seconds per round trip of one read (camera power) through the transport
// and the worker thread, as each message of the opening travels.
double MeasureRoundTrip(int port, int count) {
    nlx_bench::WaitingDevice device;
    NLX_TransportEthernet transport;
    device.params.SetAddress(PeerAddress(port));
    device.params.SetTransport(&transport);
    transport.Start();
    transport.WaitUntilStarted(5000);
    const Clock::time_point start = Clock::now();
    for (int i = 1; i <= count; ++i) {
        auto* request = new nlx_test::LinkSimMessage;
        request->Initialize(&device, 174);
        request->SetProtocol(NLX_PROTOCOL_SIMULATION);
        request->SetSequenceNumber(static_cast<uint32_t>(i & 0xFF));
        device.AddChild(request);
        transport.QueueMessage(request);
        device.WaitFor(static_cast<uint64_t>(i));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count() / count;
    transport.Shutdown();
    return seconds;
}

void CameraOpen(benchmark::State& state) {
    NLX_RegisterAllProtocols();
    NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateLinkSimMessage);
    nlx_test::SimulatorPeer peer;
    OpenedSignal opened;
    double openSeconds = 0;
    int64_t messages = 0;
    int64_t openings = 0;
    for (auto _ : state) {
        auto camera = std::make_unique<nlx_test::LinkedCamera>();
        camera->GetCameraParameters()->model = 8;
        // 1: the full opening, the preset-name, tour and ID-line lists
        // included; 0: without them.
        if (state.range(0) != 0)
            nlx_test::MarkCompoundListsUnread(*camera);
        else
            nlx_test::MarkCompoundListsRead(*camera);
        camera->SetCallback(&opened);
        camera->Connect(PeerAddress(peer.port));
        nlx_test::LinkCounters::Instance().Reset(camera.get());

        const Clock::time_point start = Clock::now();
        camera->TryServicePendingSettings();
        opened.Wait();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        openSeconds += seconds;
        messages += nlx_test::LinkCounters::Instance().sends.load();
        ++openings;

        while (camera->GetSettingSemaphore().GetCount() != 1) std::this_thread::yield();
        camera->Shutdown();
        camera.reset();
        nlx_test::LinkCounters::Instance().Reset(nullptr);
    }
    const double roundTrip = MeasureRoundTrip(peer.port, 200);
    const double perOpening = messages / static_cast<double>(openings);
    const double floor = perOpening * roundTrip;
    state.counters["messages"] = perOpening;
    state.counters["open_ms"] = openSeconds / openings * 1e3;
    state.counters["rtt_us"] = roundTrip * 1e6;
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["ratio"] = openSeconds / openings / floor;
    NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr);
}
BENCHMARK(CameraOpen)
    ->ArgName("lists")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20);

}  // namespace
