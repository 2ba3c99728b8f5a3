// The maker's search and connect mode in network namespaces of the test's
// own: a veth pair, four device addresses on the far side answered by
// kvx_responder.py, the learn's transport running in the near namespace.
// The probe is a frame of its own (the one of frame_responder.py) in the
// slot of the maker's properties get: it carries the MAC addresses to
// ignore, and each answer the device's model, name, MAC and version.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "comms/IoHandleSocket.h"
#include "comms/TransportEthernet.h"
#include "comms/peer/FrameProtocol.h"
#include "comms/peer/PeerProcess.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-other/LearnTestSupport.h"
#include "support/CreatorStandIn.h"
#include "support/LogCapture.h"
#include "support/NetworkNamespace.h"
#include "support/PeerTools.h"
#include "support/TestSourceDir.h"

namespace {

const char* kPython = "/usr/bin/python3";
constexpr int kPort = 35123;

class KvxPeerProbe : public nlx_test::FrameMessage {
  public:
    NLX_Status GenerateRawSendBuffer() override {
        payload = "I";
        if (const NLX_Address* destination = GetDestinationAddress()) {
            for (const NLX_MacAddress& mac : destination->GetIgnoredMacs()) {
                if (payload.size() > 1)
                    payload += ",";
                std::string text;
                mac.ToText(text);
                payload += text;
            }
        }
        return FrameMessage::GenerateRawSendBuffer();
    }
    NLX_Status ParseRawReadBufferForAResponse() override {
        NLX_Status status = FrameMessage::ParseRawReadBufferForAResponse();
        if (status != NLX_STATUS_OK)
            return status;
        std::vector<std::string> fields;
        std::stringstream in(payload);
        for (std::string f; std::getline(in, f, '|');) fields.push_back(f);
        if (fields.size() != 4)
            return NLX_STATUS_COM_MESSAGE_BAD;
        ClearResponseValues();
        AppendResponseUInt(static_cast<uint32_t>(std::stoi(fields[0])));
        for (size_t i = 1; i < 4; ++i)
            AppendResponseString(std::wstring(fields[i].begin(), fields[i].end()));
        return NLX_STATUS_OK;
    }
};

NLX_Status CreateKvxPeerProbe(int32_t, NLX_Message*& out) {
    out = new KvxPeerProbe;
    return NLX_STATUS_OK;
}

// The framework's network transport, its thread started inside a namespace.
class TransportInside : public NLX_CameraTransportLink {
  public:
    TransportInside(std::unique_ptr<NLX_Transport> transport,
                    const nlx_test::NetworkNamespace& space)
        : m_transport(std::move(transport)), m_space(space) {}
    ~TransportInside() override { m_transport->Shutdown(); }
    int32_t GetTransportType() const override { return m_transport->GetKind(); }
    NLX_TransportQueue* GetQueue() override { return m_transport.get(); }
    NLX_Status Start() override {
        NLX_Status status = NLX_STATUS_INTERNAL_ERROR;
        m_space.RunInside([&] { status = m_transport->Start(); });
        return status;
    }
    NLX_Status RequestShutdown() override { return m_transport->RequestShutdown(); }
    NLX_Status Shutdown() override { return m_transport->Shutdown(); }

  private:
    std::unique_ptr<NLX_Transport> m_transport;
    const nlx_test::NetworkNamespace& m_space;
};

nlx_test::NetworkNamespace* g_near = nullptr;

NLX_Status MakeTransportInside(const NLX_Address& address,
                               std::unique_ptr<NLX_CameraTransportLink>& out) {
    std::unique_ptr<NLX_Transport> transport;
    if (address.GetTransport() == NLX_TRANSPORT_UDP)
        transport = std::make_unique<NLX_TransportEthernet>();
    else
        transport = std::make_unique<NLX_TransportEthernetTcp>(address.GetTransport());
    out = std::make_unique<TransportInside>(std::move(transport), *g_near);
    return NLX_STATUS_OK;
}

// Records the completion of a message sent through a found device.
class Recorder : public NLX_MessageParent {
  public:
    ~Recorder() override { CancelChildrenAndWait(); }
    NLX_Status OnChildComplete(NLX_Message* child) override {
        const NLX_Status status = child->GetStatus();
        RemoveChild(child);
        child->Release();
        std::lock_guard<std::mutex> guard(m_lock);
        m_status = status;
        m_done = true;
        m_cv.notify_all();
        return NLX_STATUS_OK;
    }
    bool Wait(NLX_Status& status) {
        std::unique_lock<std::mutex> hold(m_lock);
        const bool done = m_cv.wait_for(hold, std::chrono::seconds(20), [this] { return m_done; });
        status = m_status;
        return done;
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_done = false;
    NLX_Status m_status = -1;
};

class LearnSearchTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("ip", "iproute2");
        NLX_REQUIRE_PROGRAM(kPython, "python3");
        if (!m_near.Create())
            GTEST_SKIP() << "network namespaces cannot be made here (root and iproute2 are needed)";
        ASSERT_TRUE(m_far.Create());
        ASSERT_TRUE(m_near.AddVeth("nlxkn0", m_far, "nlxkf0"));
        ASSERT_EQ(m_near.Ip({"addr", "add", "192.168.77.1/24", "dev", "nlxkn0"}), 0);
        for (int i = 1; i <= 4; ++i)
            ASSERT_EQ(m_far.Ip({"addr", "add", "192.168.77.1" + std::to_string(i) + "/24", "dev",
                                "nlxkf0"}),
                      0);
        m_log = m_dir.File("responder.log");
        std::ofstream(m_log).close();
        g_near = &m_near;
        NLX_Camera::SetTransportFactory(&MakeTransportInside);
        m_probe.emplace(NLX_CREATE_KVX, &CreateKvxPeerProbe);
    }
    void TearDown() override {
        nlx_test::DrainWorker();
        m_parent.Devices().clear();
        NLX_Camera::SetTransportFactory(nullptr);
        m_probe.reset();
        m_peer.Stop();
        g_near = nullptr;
    }
    void StartResponder(const std::string& kind, const std::string& addresses) {
        ASSERT_TRUE(m_peer.Start(
            m_far.Exec({kPython, std::string(NLX_TEST_SOURCE_DIR) + "/peer/kvx_responder.py", kind,
                        std::to_string(kPort), addresses, m_log}),
            m_dir.File("responder.out")));
        // Bound once its port shows in the far namespace's socket table.
        char port[8];
        std::snprintf(port, sizeof(port), ":%04X", kPort);
        const std::string table = kind == "udp" ? "udp" : "tcp";
        ASSERT_TRUE(m_peer.WaitUntilReady([&] {
            bool bound = false;
            m_far.RunInside([&] {
                bound = nlx_test::ReadWholeFile("/proc/thread-self/net/" + table).find(port) !=
                        std::string::npos;
            });
            return bound;
        }));
    }
    std::vector<std::string> ResponderLog() const {
        std::ifstream in(m_log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    NLX_Status Learn(const NLX_LearnOption& option) {
        NLX_LearnOptions options;
        options.Add(option);
        auto* learn = new NLX_MessageSequenceLearn;
        learn->SetOptions(options);
        EXPECT_EQ(m_parent.AddChild(learn), NLX_STATUS_OK);
        EXPECT_EQ(learn->RunAsync(0), NLX_STATUS_OK);
        EXPECT_TRUE(m_parent.WaitDone(60000));
        return m_parent.Status();
    }
    static std::wstring Name(NLX_Camera& camera) {
        NLX_DeviceProperties* properties = camera.GetDeviceProperties();
        NLX_LockObject hold(properties->GetLock());
        return properties->GetDeviceName();
    }

    nlx_test::NetworkNamespace m_near{"ksn"};
    nlx_test::NetworkNamespace m_far{"ksf"};
    nlx_test::ScratchFolder m_dir;
    nlx_test::PeerProcess m_peer;
    nlx_test::LearnParent m_parent;
    std::string m_log;
    std::optional<nlx_test::CreatorStandIn> m_probe;
};

// Four devices answer the broadcast probe; the second probe asks all four
// to stay silent, and brings fewer than four: the end.
TEST_F(LearnSearchTest, FourDevicesAnswerAndTheSecondProbeIgnoresThem) {
    StartResponder("udp", "192.168.77.11,192.168.77.12,192.168.77.13,192.168.77.14");
    log.ExpectErrors();
    NLX_Address link;
    ASSERT_EQ(link.ParseQuiet(L"192.168.77.255:" + std::to_wstring(kPort)), NLX_STATUS_OK);
    link.SetTransport(NLX_TRANSPORT_UDP);
    link.SetBroadcast(true);
    NLX_LearnOption option;
    ASSERT_EQ(option.Set(link, NLX_PROTOCOL_KVX, L"Ethernet (any adapter)", false, false, false),
              NLX_STATUS_OK);
    option.SetResponseTimeoutOverride(1500);
    option.SetRetryLimit(1);
    EXPECT_EQ(Learn(option), NLX_STATUS_OK);

    const auto lines = ResponderLog();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "probe I");
    EXPECT_EQ(lines[1],
              "probe I00-1A-2B-3C-4D-01,00-1A-2B-3C-4D-02,00-1A-2B-3C-4D-03,00-1A-2B-3C-4D-04");
    auto& devices = m_parent.Devices();
    ASSERT_EQ(devices.size(), 4u);
    std::set<std::wstring> names, addresses;
    for (auto& d : devices) {
        names.insert(Name(*d));
        const std::wstring text = d->GetLinkParams()->GetAddress().GetText();
        addresses.insert(text.substr(0, text.find(L':')));  // each answers from its own host
        EXPECT_EQ(d->GetCameraModel(), 6);
    }
    EXPECT_EQ(names, (std::set<std::wstring>{L"Device 1", L"Device 2", L"Device 3", L"Device 4"}));
    EXPECT_EQ(addresses, (std::set<std::wstring>{L"192.168.77.11", L"192.168.77.12",
                                                 L"192.168.77.13", L"192.168.77.14"}));
}

// Connect mode over TCP: the device found keeps the probe's connection.
TEST_F(LearnSearchTest, ConnectModeKeepsTheProbesConnection) {
    StartResponder("tcp", "192.168.77.11");
    log.ExpectErrors();
    NLX_Address link;
    ASSERT_EQ(link.ParseQuiet(L"192.168.77.11:" + std::to_wstring(kPort)), NLX_STATUS_OK);
    link.SetTransport(NLX_TRANSPORT_TCP);
    NLX_LearnOption option;
    ASSERT_EQ(option.Set(link, NLX_PROTOCOL_KVX, L"Ethernet (any adapter)", false, true, false),
              NLX_STATUS_OK);
    EXPECT_EQ(Learn(option), NLX_STATUS_OK);
    auto& devices = m_parent.Devices();
    ASSERT_EQ(devices.size(), 1u);
    NLX_Camera& device = *devices[0];
    EXPECT_EQ(device.GetLinkParams()->GetAddress().GetReplyDelay(), 0);
    ASSERT_NE(device.GetLinkParams()->GetTransportLink(), nullptr);

    // One more request through the device: the same connection carries it.
    Recorder recorder;
    NLX_Message* again = nullptr;
    ASSERT_EQ(NLX_CreateDeviceMessage(&device, 0x2003, again), NLX_STATUS_OK);
    ASSERT_EQ(recorder.AddChild(again), NLX_STATUS_OK);
    ASSERT_EQ(again->RunAsync(0), NLX_STATUS_OK);
    NLX_Status status = -1;
    ASSERT_TRUE(recorder.Wait(status));
    EXPECT_EQ(status, NLX_STATUS_OK);
    const auto lines = ResponderLog();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "connection"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "probe I"), 2);
}

}  // namespace
