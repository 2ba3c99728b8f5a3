// A network install of a 4 MiB image against the scripted device of the
// maker's protocol over loopback UDP, in bytes per second, beside its floor
// measured in the same run: the number of Writes times one round trip of a
// 1,448-byte Write through the same transport. The install runs without
// reboots (a board that needs none, the version check left out), so the
// figure is the transfer's own: open, Writes, commit and close.
// Counters: Writes per install, the round trip, the floor and the ratio of
// the install's time to the floor.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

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

// Seconds per round trip of one full Write through the transport.
double MeasureWriteRoundTrip(int port, int count) {
    Link link(port);
    NLX_BufferRam data;
    const std::string bytes(kWriteBytes, 'w');
    uint32_t n = kWriteBytes;
    data.Write(bytes.data(), n);
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < count; ++i) {
        data.RewindRead();
        NLX_Message* write = nullptr;
        NLX_CreateDeviceMessage(&link.camera, NLX_MESSID_KVX_RAW, write);
        auto* kvx = static_cast<NLX_MessageKvx*>(write);
        kvx->SetAddressOverride(link.camera.GetCommParams()->GetAddress());
        NLX_KvxFileRequest::Write(*kvx, 1, kvx_test::ScriptedKvxDevice::kFileStart, data,
                                  kWriteBytes);
        link.Run(write);
    }
    return std::chrono::duration<double>(Clock::now() - start).count() / count;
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
    const double roundTrip = MeasureWriteRoundTrip(peer.port, 500);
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
}
BENCHMARK(KvxInstall4MiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
