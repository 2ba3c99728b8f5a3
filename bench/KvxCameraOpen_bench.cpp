// A full opening of a camera of the maker's line against the scripted device
// over loopback UDP through the transport: the whole properties read with
// two users, four outputs and one item of each list, and the opening's other
// reads. Beside it, its floor measured in the same run: the opening's own
// request frames, as the device received them, sent again to the same device
// from a plain UDP socket on one thread, with as many unanswered at a time
// as the opening had at most (a lower bound for any client of that device).
// Counters: messages per opening, the most in flight, the floor, the ratio
// of the opening's time to the floor, and the round trip of a one-id Get
// through the transport and the worker.

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "WaitingDevice.h"
#include "camera/CameraModels.h"
#include "camera/CameraTestSupport.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/MessagePhysical.h"
#include "comms/Transport.h"
#include "comms/TransportEthernet.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvxFormat.h"
#include "kvxprotocol/peer/ScriptedKvxDevice.h"
#include "protocols/Protocols.h"
#include "support/LoopbackSocket.h"

namespace {

using Clock = std::chrono::steady_clock;
using kvx_test::KvxValue;

class OpenedSignal : public nlx_test::RecordingCameraCallback {
  public:
    void OnOpenState(NLX_Camera*, int32_t state, NLX_Status) override {
        if (state == 5 || state == 6)
            m_ended = state;
    }
    // 6 opened, 5 failed.
    int32_t Wait() {
        while (m_ended.load() == 0) std::this_thread::yield();
        return m_ended.exchange(0);
    }

  private:
    std::atomic<int32_t> m_ended{0};
};

NLX_Address PeerAddress(int port) {
    NLX_Address address;
    address.Parse((L"127.0.0.1:" + std::to_wstring(port)).c_str());
    address.SetTransport(NLX_TRANSPORT_UDP);
    return address;
}

std::string Types(std::initializer_list<uint32_t> types) {
    std::string out;
    for (uint32_t t : types)
        for (int b = 3; b >= 0; --b) out.push_back(static_cast<char>(t >> (8 * b)));
    return out;
}

void Store(kvx_test::ScriptedKvxDevice& peer, uint32_t id, uint32_t index, const KvxValue& v) {
    peer.Store(NLX_KvxMakeId(id, index), v);
}

// A device with two users, four stream outputs and one item in each list.
void StoreDevice(kvx_test::ScriptedKvxDevice& peer) {
    peer.Store(NLX_KMGID_MODEL, KvxValue::Int(28));
    peer.Store(NLX_KMGID_MAIN_SOFTWARE_VERSION, KvxValue::Text("3.7.3.r 2025/10/20 00:00:00"));
    peer.Store(NLX_KMGID_DEVICE_NAME_0, KvxValue::Text("bench"));
    peer.Store(NLX_KMGID_IP_ADDRESS, KvxValue::Text("192.168.1.20"));
    peer.Store(NLX_KMGID_IP_GATEWAY, KvxValue::Text("192.168.1.1"));
    peer.Store(NLX_KMGID_IP_NET_MASK, KvxValue::Text("255.255.255.0"));
    peer.Store(NLX_KMGID_USER_COUNT, KvxValue::Int(2));
    for (uint32_t i = 0; i < 2; ++i)
        Store(peer, NLX_KMGID_USER_NAME_INDEXED, i, KvxValue::Text("user" + std::to_string(i)));
    peer.Store(NLX_KMGID_VIDEO_OUTPUT_COUNT, KvxValue::Int(4));
    peer.Store(NLX_KMGID_VIDEO_OUTPUT_TYPE_LIST, KvxValue::Bytes(Types({0, 0, 0, 0})));
    for (uint32_t i = 0; i < 4; ++i) {
        Store(peer, NLX_KMGID_VIDEO_OUTPUT_ID_INDEXED, i,
              KvxValue::Text("VideoEncoder_" + std::to_string(i)));
        Store(peer, NLX_KMGID_VIDEO_OUTPUT_CODEC_INDEXED, i,
              KvxValue::Int(i % 2 ? NLX_VIDEO_CODEC_MJPEG : NLX_VIDEO_CODEC_H264));
    }
    peer.Store(NLX_KMGID_VIDEO_PROFILE_COUNT, KvxValue::Int(1));
    peer.Store(NLX_KMGID_VIDEO_SOURCE_COUNT, KvxValue::Int(1));
    peer.Store(NLX_KMGID_VIDEO_SOURCE_TYPE_LIST, KvxValue::Bytes(Types({1})));
    peer.Store(NLX_KMGID_METADATA_COUNT, KvxValue::Int(1));
    peer.Store(NLX_KMGID_PTZ_COUNT, KvxValue::Int(1));
    peer.Store(NLX_KMGID_SERVER_COUNT, KvxValue::Int(1));
    peer.Store(NLX_KMGID_TASK_COUNT, KvxValue::Int(1));
    peer.Store(NLX_KMGID_TRIGGER_SET_COUNT, KvxValue::Int(1));
    Store(peer, NLX_KMGID_TRIGGER_SET_TRIGGER_TYPE_LIST_INDEXED, 0, KvxValue::Bytes(Types({})));
    peer.Store(NLX_KMGID_ACTION_LIST_COUNT, KvxValue::Int(1));
    Store(peer, NLX_KMGID_ACTION_LIST_ACTION_COUNT_INDEXED, 0, KvxValue::Int(1));
    Store(peer, NLX_KMGID_ACTION_LIST_ACTION_TYPE_LIST_INDEXED, 0, KvxValue::Bytes(Types({1})));
    peer.Store(NLX_KMGID_OBJECT_LIST_INDEX, KvxValue::Int(0));
}

// The most requests a transport had sent without their answer.
class InFlight : public NLX_TransportCallback {
  public:
    void OnMessagesSent(NLX_Transport*, uint32_t count) override {
        const int64_t now = m_sent += count;
        m_most = std::max(m_most.load(), now - m_received.load());
    }
    void OnFramesReceived(NLX_Transport*, uint32_t count) override { m_received += count; }
    int64_t Most() const { return m_most.load(); }

  private:
    std::atomic<int64_t> m_sent{0};
    std::atomic<int64_t> m_received{0};
    std::atomic<int64_t> m_most{0};
};

// Seconds for the frames sent to the device from a plain UDP socket on this
// thread, up to 'window' of them unanswered at a time; 0 when an answer is
// lost.
double PipelinedFrames(int port, const std::vector<std::string>& frames, size_t window) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in to = nlx_test::LoopbackAddress(port);
    connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    timeval limit = {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    std::vector<char> in(1 << 16);
    size_t sent = 0, answered = 0;
    const Clock::time_point start = Clock::now();
    while (answered < frames.size()) {
        for (; sent < frames.size() && sent - answered < window; ++sent)
            send(fd, frames[sent].data(), frames[sent].size(), 0);
        if (recv(fd, in.data(), in.size(), 0) <= 0)
            break;
        ++answered;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(fd);
    return answered == frames.size() ? seconds : 0;
}

// Seconds per round trip of a one-id Get through the transport and the
// worker thread, as each message of the opening travels.
double MeasureRoundTrip(int port, int count) {
    nlx_bench::WaitingDevice device(NLX_PROTOCOL_KVX);
    NLX_TransportEthernet transport;
    device.params.SetAddress(PeerAddress(port));
    device.params.SetTransport(&transport);
    device.params.SetResponseTimeouts(5000, 5000);
    transport.Start();
    transport.WaitUntilStarted(5000);
    const uint32_t id = NLX_KMGID_DEVICE_NAME_0;
    const Clock::time_point start = Clock::now();
    for (int i = 1; i <= count; ++i) {
        NLX_Message* created = nullptr;
        NLX_CreateDeviceMessage(&device, NLX_MESSID_KVX_PROPERTY_LIST_GET, created);
        auto* request = static_cast<NLX_MessagePhysical*>(created);
        request->SetRequestArgsUInt(1, &id);
        device.AddChild(request);
        transport.QueueMessage(request);
        device.WaitFor(static_cast<uint64_t>(i));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count() / count;
    transport.Shutdown();
    return seconds;
}

void KvxCameraOpen(benchmark::State& state) {
    NLX_RegisterAllProtocols();
    kvx_test::ScriptedKvxDevice peer(kvx_test::KvxLink::kUdp);
    StoreDevice(peer);
    OpenedSignal ended;
    InFlight inFlight;
    double openSeconds = 0;
    size_t messages = 0;
    int64_t openings = 0;
    std::vector<std::string> frames;  // of the first opening
    for (auto _ : state) {
        auto camera = std::make_unique<NLX_CameraQuillarborII>(NLX_PROTOCOL_KVX);
        camera->SetCallback(&ended);
        const size_t before = peer.Requests().size();
        const Clock::time_point start = Clock::now();
        camera->Connect(PeerAddress(peer.port));
        if (auto* transport = dynamic_cast<NLX_Transport*>(camera->GetCommParams()->GetTransport()))
            transport->AddCallback(&inFlight);
        camera->TryServicePendingSettings();
        if (ended.Wait() != 6) {
            state.SkipWithError("the opening failed");
            break;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        openSeconds += seconds;
        const std::vector<kvx_test::KvxRequest> requests = peer.Requests();
        messages += requests.size() - before;
        if (openings == 0)
            for (size_t i = before; i < requests.size(); ++i)
                if (requests[i].answered)
                    frames.push_back(requests[i].frame);
        ++openings;
        while (camera->GetSettingSemaphore().GetCount() != 1) std::this_thread::yield();
        camera->SetCallback(nullptr);
        camera->Shutdown();
    }
    if (openings == 0)
        return;
    const size_t window = static_cast<size_t>(std::max<int64_t>(inFlight.Most(), 1));
    double floor = 0;
    constexpr int kFloorRounds = 20;
    for (int i = 0; i < kFloorRounds; ++i) floor += PipelinedFrames(peer.port, frames, window);
    floor /= kFloorRounds;
    const double perOpening = static_cast<double>(messages) / static_cast<double>(openings);
    state.counters["messages"] = perOpening;
    state.counters["in_flight"] = static_cast<double>(window);
    state.counters["open_ms"] = openSeconds / openings * 1e3;
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["ratio"] = floor > 0 ? openSeconds / openings / floor : 0;
    state.counters["rtt_us"] = MeasureRoundTrip(peer.port, 200) * 1e6;
}
BENCHMARK(KvxCameraOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
