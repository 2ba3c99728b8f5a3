// A network install of a 4 MiB image against the scripted device of the
// maker's protocol over loopback UDP, in bytes per second, beside its floor
// measured in the same run: the same frames as a ping-pong of plain UDP
// sockets on loopback, each Write's bytes out and its answer's back, back to
// back on one thread (a lower bound for any stop-and-wait transfer). The
// install runs without reboots (a board that needs none, the version check
// left out), so the figure is the transfer's own: open, Writes, commit and
// close. Beside both, a raw loopback TCP transfer of the image's bytes: a
// stop-and-wait protocol cannot come near it, but it shows the scale.
// Counters: Writes per install, the floor's round trip, the floor, the
// ratio of the install's time to the floor, and the raw TCP rate.

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "WaitingDevice.h"
#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/TransportEthernet.h"
#include "deviceprops/DeviceProperties.h"
#include "flash-image/FlashImage.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvx.h"
#include "kvxprotocol/MessageSequenceKvxBuffer.h"
#include "kvxprotocol/MessageSequenceKvxFileInstall.h"
#include "kvxprotocol/peer/ScriptedKvxDevice.h"
#include "protocols/Protocols.h"
#include "support/LoopbackSocket.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kImageBytes = 4u << 20;
constexpr uint32_t kWriteBytes = NLX_KVX_WRITE_CHUNK_MAX;  // 1,448
constexpr int32_t kNoRebootModel = 28;

std::unique_ptr<NLX_BufferRam> FlashImage() {
    NLX_FlashImageFile image;
    auto file = std::make_unique<NLX_BufferRam>();
    std::string bytes(kImageBytes, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + 7);
    uint32_t count = kImageBytes;
    file->Write(bytes.data(), count);
    image.AddFile(std::move(file), NLX_KMFTID_RAM_DISK, "QzApp");
    auto out = std::make_unique<NLX_BufferRam>();
    NLX_DataEncodingBinaryDefault encoding;
    image.Write(*out, encoding);
    out->RewindRead();
    return out;
}

// A camera of the maker's line linked over loopback UDP to the device,
// with an MTU that lets each Write carry its full 1,448 bytes.
struct Link {
    explicit Link(int port) {
        camera.GetCommParams()->SetCameraModel(kNoRebootModel);
        camera.SetDeviceMode(0);
        camera.GetDeviceProperties()->SetEthernetMtu(9000);
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(port)).c_str());
        address.SetTransport(NLX_TRANSPORT_UDP);
        NLX_CameraCommParams* params = camera.GetCommParams();
        params->SetAddress(address);
        params->SetTransport(&transport);
        params->SetResponseTimeouts(5000, 5000);
        transport.Start();
        transport.WaitUntilStarted(5000);
    }
    ~Link() { transport.Shutdown(); }
    // Runs the message as a child of the host to its end.
    void Run(NLX_Message* message) {
        host.AddChild(message);
        message->RunAsync(0);
        host.WaitFor(++runs);
    }

    NLX_TransportEthernet transport;
    NLX_CameraLearn camera{NLX_PROTOCOL_KVX};
    nlx_bench::WaitingDevice host;
    uint64_t runs = 0;
};

// The bytes of one full Write frame as the install sends it.
size_t WriteFrameBytes(Link& link) {
    NLX_BufferRam data;
    const std::string bytes(kWriteBytes, 'w');
    uint32_t n = kWriteBytes;
    data.Write(bytes.data(), n);
    NLX_Message* write = nullptr;
    NLX_CreateDeviceMessage(&link.camera, NLX_MESSID_KVX_RAW, write);
    auto* kvx = static_cast<NLX_MessageKvx*>(write);
    kvx->SetAddressOverride(link.camera.GetCommParams()->GetAddress());
    NLX_KvxFileRequest::Write(*kvx, 1, kvx_test::ScriptedKvxDevice::kFileStart, data, kWriteBytes);
    const size_t frame = kvx->GetRawLength();
    write->Release();
    return frame;
}

// Seconds per exchange of a request of 'request' bytes and an answer of
// 'answer' bytes between two plain UDP sockets on loopback, back to back on
// one thread.
double PlainPingPong(size_t request, size_t answer, int count) {
    int near = 0, far = 0;
    const int a = nlx_test::BindLoopback(SOCK_DGRAM, near);
    const int b = nlx_test::BindLoopback(SOCK_DGRAM, far);
    sockaddr_in to = nlx_test::LoopbackAddress(far);
    sockaddr_in back = nlx_test::LoopbackAddress(near);
    std::vector<char> out(request, 'w'), reply(answer, 'a'), in(request + answer);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        sendto(a, out.data(), out.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        recv(b, in.data(), in.size(), 0);
        sendto(b, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&back), sizeof(back));
        recv(a, in.data(), in.size(), 0);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(a);
    close(b);
    return seconds / count;
}

// Bytes per second of a raw transfer of 'total' bytes over loopback TCP.
double RawTcpRate(size_t total) {
    int port = 0;
    const int listener = nlx_test::BindLoopback(SOCK_STREAM, port);
    listen(listener, 1);
    std::thread reader([listener, total] {
        const int in = accept(listener, nullptr, nullptr);
        std::vector<char> buffer(1 << 16);
        size_t got = 0;
        while (got < total) {
            const ssize_t n = recv(in, buffer.data(), buffer.size(), 0);
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        close(in);
    });
    const int out = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in to = nlx_test::LoopbackAddress(port);
    connect(out, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    const std::vector<char> bytes(total, 'r');
    const Clock::time_point start = Clock::now();
    size_t sent = 0;
    while (sent < total) {
        const ssize_t n = send(out, bytes.data() + sent, total - sent, 0);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    shutdown(out, SHUT_WR);
    reader.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    close(out);
    close(listener);
    return static_cast<double>(total) / seconds;
}

void KvxInstall4MiB(benchmark::State& state) {
    NLX_RegisterAllProtocols();
    kvx_test::ScriptedKvxDevice peer(kvx_test::KvxLink::kUdp);
    peer.Store(NLX_KMGID_MODE, kvx_test::KvxValue::Int(3));
    const std::unique_ptr<NLX_BufferRam> image = FlashImage();
    uint32_t imageBytes = 0;
    image->GetReadAvailable(imageBytes);
    Link link(peer.port);
    double installSeconds = 0;
    int64_t installs = 0;
    size_t writesBefore = 0;
    size_t writes = 0;
    for (auto _ : state) {
        auto copy = std::make_unique<NLX_BufferRam>();
        image->RewindRead();
        copy->CopyFrom(*image);
        NLX_Message* install = nullptr;
        NLX_CreateDeviceMessage(&link.camera, NLX_MESSID_FILE_INSTALL, install);
        install->AppendRequestArgUInt(NLX_KMFTID_RAM_DISK);
        install->AppendRequestArgObject(copy.release());
        install->AppendRequestArgUInt(NLX_KVX_INSTALL_SKIP_VERSION_CHECK |
                                      NLX_KVX_INSTALL_NO_REBOOT);
        const Clock::time_point start = Clock::now();
        link.Run(install);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        installSeconds += seconds;
        ++installs;
        const size_t now = peer.FileRequests(3).size();
        writes += now - writesBefore;
        writesBefore = now;
    }
    // A Write's answer: the header, the operation and its three numbers.
    constexpr size_t kWriteAnswerBytes = 17;
    const double roundTrip = PlainPingPong(WriteFrameBytes(link), kWriteAnswerBytes, 2000);
    const double perInstall = static_cast<double>(writes) / static_cast<double>(installs);
    const double floor = perInstall * roundTrip;
    const double perInstallSeconds = installSeconds / static_cast<double>(installs);
    state.SetBytesProcessed(static_cast<int64_t>(imageBytes) * installs);
    state.counters["writes"] = perInstall;
    state.counters["rtt_us"] = roundTrip * 1e6;
    state.counters["install_ms"] = perInstallSeconds * 1e3;
    state.counters["floor_ms"] = floor * 1e3;
    state.counters["floor_Bps"] = static_cast<double>(imageBytes) / floor;
    state.counters["ratio"] = perInstallSeconds / floor;
    state.counters["raw_tcp_Bps"] = RawTcpRate(imageBytes);
}
BENCHMARK(KvxInstall4MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
