// A transfer over a camera's TCP link runs on a UDP link at the protocol's
// port for its length, and the TCP link comes back on every way out; a TLS
// link (a socat TLS front before the scripted device's TCP port) is never
// switched. Each device sits at an address of its own in 127.0.0.0/8 with
// its UDP port 53935 beside its TCP port, so these tests run in parallel.

#include <gtest/gtest.h>

#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "camera/CameraModels.h"
#include "comms/IoHandleSocketTls.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/peer/PeerProcess.h"
#include "core/Buffer.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvx.h"
#include "kvxprotocol/MessageSequenceKvxBuffer.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/WorkerDrain.h"

namespace kvx_test {

namespace {

NLX_Address Link(const std::string& ip, int port, int32_t transport) {
    NLX_Address address;
    address.Parse((std::wstring(ip.begin(), ip.end()) + L":" + std::to_wstring(port)).c_str());
    address.SetTransport(transport);
    return address;
}

// The program's data folder for one test.
class DataFolderForTest {
  public:
    explicit DataFolderForTest(const std::string& folder) {
        if (const char* old = getenv("XDG_DATA_HOME"))
            m_old = old;
        setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~DataFolderForTest() {
        if (m_old)
            setenv("XDG_DATA_HOME", m_old->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
    }

  private:
    std::optional<std::string> m_old;
};

}  // namespace

class UdpSwitchTest : public nlx_test::LogTest {
  protected:
    void StartDevice(const char* ip) {
        peer = std::make_unique<ScriptedKvxDevice>(ip, 0, NLX_KVX_UDP_PORT);
        ASSERT_EQ(peer->sideUdpPort, NLX_KVX_UDP_PORT);
        peer->Store(NLX_KMGID_MODE, KvxValue::Int(3));
        peer->Store(NLX_KMGID_MODEL, KvxValue::Int(18));
    }
    void TearDown() override {
        StopClockPump();
        camera.StopTransport();
        nlx_test::DrainWorker();
    }
    // Moves the test clock while anything waits on it (a device that never
    // answers).
    void StartClockPump() {
        m_pumping = true;
        m_pump = std::thread([this] {
            while (m_pumping) {
                if (NLX_ClockWaiterCount() > 0)
                    clock.Advance(50);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    void StopClockPump() {
        m_pumping = false;
        if (m_pump.joinable())
            m_pump.join();
    }
    NLX_Status Write(const std::string& bytes, uint32_t flags = 0) {
        auto buffer = std::make_unique<NLX_BufferRam>();
        uint32_t count = static_cast<uint32_t>(bytes.size());
        buffer->Write(bytes.data(), count);
        const size_t before = host.CompletionCount();
        NLX_Message* sequence = nullptr;
        EXPECT_EQ(NLX_CreateDeviceMessage(&camera, NLX_MESSID_BUFFER_WRITE, sequence),
                  NLX_STATUS_OK);
        if (!sequence)
            return NLX_STATUS_UNEXPECTED_NULL_POINTER;
        for (uint32_t a : {1u, static_cast<uint32_t>(NLX_KMFTID_RAM_DISK), flags})
            sequence->AppendRequestArgUInt(a);
        sequence->AppendRequestArgObject(buffer.release());
        host.AddChild(sequence);
        sequence->RunAsync(0);
        EXPECT_TRUE(nlx_test::WaitUntil([&] { return host.CompletionCount() > before; }, 60000));
        const auto done = host.Completions();
        return done.empty() ? NLX_STATUS_UNEXPECTED_NULL_POINTER : done.back().status;
    }
    // How many of the device's requests came over UDP, and over the link.
    std::pair<size_t, size_t> UdpAndLink(size_t from = 0) {
        size_t udp = 0, link = 0;
        const std::vector<KvxRequest> requests = peer->Requests();
        for (size_t i = from; i < requests.size(); ++i) (requests[i].onSideUdp ? udp : link) += 1;
        return {udp, link};
    }
    void ExpectLinkBack(const NLX_Address& address) {
        NLX_CameraLinkParams* params = camera.GetLinkParams();
        ASSERT_NE(params->GetTransportLink(), nullptr);
        EXPECT_EQ(params->GetTransportType(), address.GetTransport());
        EXPECT_EQ(params->GetAddress(), address);
    }

    NLX_TestClock clock;
    std::unique_ptr<ScriptedKvxDevice> peer;
    NLX_CameraLearn camera{NLX_PROTOCOL_KVX};
    RecordingHost host;

  private:
    std::atomic<bool> m_pumping{false};
    std::thread m_pump;
};

TEST_F(UdpSwitchTest, ATcpLinkTransfersOverUdpAndComesBackOnEveryWayOut) {
    StartDevice("127.0.53.1");
    const NLX_Address tcp = Link("127.0.53.1", peer->port, NLX_TRANSPORT_TCP);
    ASSERT_EQ(camera.Connect(tcp), NLX_STATUS_OK);

    EXPECT_EQ(Write(std::string(3000, 'k')), NLX_STATUS_OK);
    EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK), std::string(3000, 'k'));
    EXPECT_TRUE(
        log.Contains(L"File download to boot loader requires UDP communication.  Testing "
                     L"UDP communication now..."));
    // The model read that tests UDP, the mode read, the open, three Writes,
    // the commit and the close: all at the UDP port.
    EXPECT_EQ(UdpAndLink(), (std::pair<size_t, size_t>{8, 0}));
    EXPECT_EQ(peer->Requests()[0].ids, (std::vector<uint32_t>{NLX_KMGID_MODEL}));
    ExpectLinkBack(tcp);

    // A refused open ends the run; the TCP link is back all the same.
    log.ExpectErrors();
    peer->ScriptOpenStatus(1004, false);
    size_t from = peer->Requests().size();
    EXPECT_EQ(Write("x"), NLX_STATUS_FILE_COMMIT_FAILURE_OPEN_FAILED);
    EXPECT_EQ(UdpAndLink(from), (std::pair<size_t, size_t>{3, 0}));
    ExpectLinkBack(tcp);

    // Flag 16 keeps the transfer on the TCP link, which still works.
    peer->ScriptOpenStatus(0, false);
    from = peer->Requests().size();
    EXPECT_EQ(Write("over tcp", NLX_KVX_BUFFER_WRITE_KEEP_TCP), NLX_STATUS_OK);
    EXPECT_EQ(UdpAndLink(from), (std::pair<size_t, size_t>{0, 5}));
    EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK), "over tcp");
}

TEST_F(UdpSwitchTest, AFailedUdpTestEndsTheRunWith105AndRestoresTheLink) {
    StartDevice("127.0.53.2");
    const NLX_Address tcp = Link("127.0.53.2", peer->port, NLX_TRANSPORT_TCP);
    ASSERT_EQ(camera.Connect(tcp), NLX_STATUS_OK);
    camera.GetCommParams()->SetResponseTimeouts(200, 200);
    peer->SetFault(KvxFault::kNoReply);
    log.ExpectErrors();
    StartClockPump();
    EXPECT_EQ(Write("x"), NLX_STATUS_OPERATION_FAILED);
    StopClockPump();
    EXPECT_EQ(UdpAndLink().second, 0u);
    EXPECT_TRUE(peer->FileRequests(1).empty());
    ExpectLinkBack(tcp);
}

TEST_F(UdpSwitchTest, ATlsLinkIsNeverSwitched) {
    NLX_REQUIRE_PROGRAM("socat", "socat");
    NLX_REQUIRE_PROGRAM("openssl", "openssl");
    nlx_test::ScratchFolder dir;
    ASSERT_TRUE(nlx_test::MakeTestAuthority(dir));
    DataFolderForTest data(dir.File("data"));
    const std::filesystem::path trusted = NLX_GetTrustedDeviceFolder();
    std::filesystem::create_directories(trusted);
    const std::filesystem::path ca = trusted / "test-ca.pem";
    std::filesystem::copy_file(dir.File("ca.pem"), ca);
    std::filesystem::permissions(
        ca, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    StartDevice("127.0.53.3");
    const int front = nlx_test::FreeLoopbackPort(SOCK_STREAM);
    nlx_test::PeerProcess socat;
    ASSERT_TRUE(socat.Start({"socat",
                             "OPENSSL-LISTEN:" + std::to_string(front) +
                                 ",bind=127.0.0.1,reuseaddr,verify=0,cert=" +
                                 dir.File("server.pem") + ",key=" + dir.File("server.key"),
                             "TCP:127.0.53.3:" + std::to_string(peer->port)}));
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return nlx_test::IsBound(true, front); }));
    const NLX_Address tls = Link("127.0.0.1", front, NLX_TRANSPORT_TCP_TLS);
    ASSERT_EQ(camera.Connect(tls), NLX_STATUS_OK);

    EXPECT_EQ(Write(std::string(2000, 't')), NLX_STATUS_OK);
    EXPECT_EQ(peer->File(NLX_KMFTID_RAM_DISK), std::string(2000, 't'));
    // The mode read, the open, two Writes, the commit and the close, all
    // through the TLS front; nothing reached the UDP port.
    EXPECT_EQ(UdpAndLink(), (std::pair<size_t, size_t>{0, 6}));
    EXPECT_FALSE(log.Contains(L"requires UDP communication"));
    ExpectLinkBack(tls);
    camera.StopTransport();  // while the front still holds the connection
}

}  // namespace kvx_test
