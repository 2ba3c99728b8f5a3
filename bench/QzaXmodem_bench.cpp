// An XMODEM-CRC transfer of a 64 KiB file from the analog cameras' boot
// loader link (protocol 10) to `rx -c` of lrzsz on the far end of a socat
// pseudo-terminal pair, beside its floor measured in the same run: lrzsz's
// own `sx` sending the same file to `rx` over a pair of the same kind.
// The transfer is the 512 packets and the end of transmission, from rx's
// first 'C' to its last ACK; the floor is sx's run from start to exit.
// Counters: both times in milliseconds and the ratio of the transfer's time
// to the floor's.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "WaitingDevice.h"
#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "kvxprotocol/MessageKvxQza.h"
#include "protocols/Protocols.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kFileBytes = 64u << 10;

// A child process with its standard input and output on a file, started
// in a folder; waited for by its owner.
class Process {
  public:
    Process(const std::vector<std::string>& args, const std::string& folder,
            const std::string& stdio = "") {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        if (!stdio.empty()) {
            posix_spawn_file_actions_addopen(&actions, 0, stdio.c_str(), O_RDWR | O_NOCTTY, 0);
            posix_spawn_file_actions_adddup2(&actions, 0, 1);
        }
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (posix_spawnp(&m_pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Process() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            Wait();
        }
    }
    int Wait() {
        int status = -1;
        if (m_pid > 0 && waitpid(m_pid, &status, 0) == m_pid)
            m_pid = -1;
        return status;
    }

  private:
    pid_t m_pid = -1;
};

bool WaitForPath(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        if (access(path.c_str(), F_OK) == 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A scratch folder with the file, and a pty pair whose near end is a
// name under /dev (as the serial transport opens it).
struct Line {
    Line(const std::string& folder, const std::string& name)
        : folder(folder),
          near("/dev/" + name),
          far(folder + "/far"),
          socat({"socat", "PTY,raw,echo=0,link=" + near, "PTY,raw,echo=0,link=" + far}, folder) {
        ready = WaitForPath(near) && WaitForPath(far);
    }
    ~Line() { unlink(near.c_str()); }
    std::string folder;
    std::string near;
    std::string far;
    Process socat;
    bool ready = false;
};

std::string Payload() {
    std::string bytes(kFileBytes, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 31 + i / 128);
    return bytes;
}

// The boot loader link's camera on the near end of the line.
struct Host {
    explicit Host(const std::string& port) {
        camera.SetCameraModel(7, false);
        NLX_Address address;
        address.Parse(std::wstring(port.begin() + 5, port.end()).c_str());
        address.SetBaudRate(19200);
        address.SetByteSize(8);
        address.SetParity(0);
        address.SetStopBits(1);
        address.SetTransport(2);
        connected = camera.Connect(address) == NLX_STATUS_OK;
    }
    ~Host() { camera.Shutdown(); }
    NLX_Status Run(NLX_Message* message) {
        host.AddChild(message);
        message->RunAsync(0);
        host.WaitFor(++runs);
        return NLX_STATUS_OK;
    }
    NLX_Status SendExpect(const std::string& text, const std::string& expected) {
        NLX_Message* message = nullptr;
        NLX_Status status = NLX_CreateDeviceMessage(&camera, NLX_MESSID_QZA_SEND_EXPECT, message);
        if (status != NLX_STATUS_OK)
            return status;
        message->AppendRequestArgBytes(text);
        message->AppendRequestArgBytes(expected);
        return Run(message);
    }
    void SendPacket(uint32_t number, const std::string& block) {
        NLX_Message* message = nullptr;
        if (NLX_CreateDeviceMessage(&camera, NLX_MESSID_QZA_XMODEM_PACKET, message) !=
            NLX_STATUS_OK)
            return;
        message->AppendRequestArgUInt(number);
        message->AppendRequestArgBytes(block);
        Run(message);
    }

    NLX_CameraQuillarbor camera{NLX_PROTOCOL_KVX_SERIAL_INSTALL};
    nlx_bench::WaitingDevice host;
    uint64_t runs = 0;
    bool connected = false;
};

std::string Folder() {
    char pattern[] = "/tmp/nlx-xmodem-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "";
}

bool Received(const std::string& folder, const std::string& payload) {
    std::ifstream in(folder + "/received.bin", std::ios::binary);
    std::string got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return got.size() >= payload.size() && got.compare(0, payload.size(), payload) == 0;
}

// Seconds of sx sending the file to rx.
double MeasureSx(const std::string& payload) {
    const std::string folder = Folder();
    double seconds = 0;
    {
        Line line(folder, "ttyNLXXS" + std::to_string(getpid()));
        std::ofstream(folder + "/payload.bin", std::ios::binary) << payload;
        Process rx({"rx", "-c", "-b", "-q", "received.bin"}, folder, line.far);
        const Clock::time_point start = Clock::now();
        Process sx({"sx", "-b", "-q", "payload.bin"}, folder, line.near);
        sx.Wait();
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        rx.Wait();
        if (!Received(folder, payload))
            seconds = -1;
    }
    std::filesystem::remove_all(folder);
    return seconds;
}

void QzaXmodem64KiB(benchmark::State& state) {
    NLX_RegisterAllProtocols();
    const std::string payload = Payload();
    double transferSeconds = 0;
    int64_t transfers = 0;
    for (auto _ : state) {
        const std::string folder = Folder();
        {
            Line line(folder, "ttyNLXXQ" + std::to_string(getpid()));
            Host host(line.near);
            if (!line.ready || !host.connected) {
                state.SkipWithError("no pseudo-terminal pair or no link to it");
                break;
            }
            Process rx({"rx", "-c", "-b", "-q", "received.bin"}, folder, line.far);
            // rx asks with 'C' for the CRC form; the clock starts there.
            if (host.SendExpect("", "C") != NLX_STATUS_OK) {
                state.SkipWithError("rx did not ask for the file");
                break;
            }
            const Clock::time_point start = Clock::now();
            for (uint32_t packet = 0; packet * NLX_XMODEM_BLOCK < kFileBytes; ++packet)
                host.SendPacket(packet + 1,
                                payload.substr(packet * NLX_XMODEM_BLOCK, NLX_XMODEM_BLOCK));
            host.SendExpect(std::string(1, static_cast<char>(NLX_XMODEM_EOT)),
                            std::string(1, static_cast<char>(NLX_XMODEM_ACK)));
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            rx.Wait();
            if (!Received(folder, payload)) {
                state.SkipWithError("rx did not receive the file whole");
                break;
            }
            state.SetIterationTime(seconds);
            transferSeconds += seconds;
            ++transfers;
        }
        std::filesystem::remove_all(folder);
    }
    if (transfers == 0)
        return;
    const double floor = MeasureSx(payload);
    const double perTransfer = transferSeconds / static_cast<double>(transfers);
    state.SetBytesProcessed(int64_t{kFileBytes} * transfers);
    state.counters["transfer_ms"] = perTransfer * 1e3;
    state.counters["sx_ms"] = floor * 1e3;
    state.counters["ratio"] = floor > 0 ? perTransfer / floor : 0;
}
BENCHMARK(QzaXmodem64KiB)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
