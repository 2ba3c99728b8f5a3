// The learn's search for the maker's devices on protocol 0, with the real
// probe against scripted devices in network namespaces of the test's own: a
// veth pair, the learn's transport in the near namespace, the devices at
// their addresses in the far one, all on one port and taking broadcasts.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "comms/TransportEthernet.h"
#include "deviceprops/DeviceProperties.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/peer/ScriptedKvxDevice.h"
#include "protocols-other/LearnOptions.h"
#include "protocols-other/LearnTestSupport.h"
#include "support/LogCapture.h"
#include "support/NetworkNamespace.h"
#include "support/PeerTools.h"

namespace {

using kvx_test::KvxRequest;
using kvx_test::KvxValue;

constexpr int kPort = 35124;

// The framework's UDP transport, its thread started inside a namespace.
class TransportInside : public NLX_CameraTransportLink {
  public:
    explicit TransportInside(const nlx_test::NetworkNamespace& space) : m_space(space) {}
    ~TransportInside() override { m_transport.Shutdown(); }
    int32_t GetTransportType() const override { return m_transport.GetKind(); }
    NLX_TransportQueue* GetQueue() override { return &m_transport; }
    NLX_Status Start() override {
        NLX_Status status = NLX_STATUS_INTERNAL_ERROR;
        m_space.RunInside([&] { status = m_transport.Start(); });
        return status;
    }
    NLX_Status RequestShutdown() override { return m_transport.RequestShutdown(); }
    NLX_Status Shutdown() override { return m_transport.Shutdown(); }

  private:
    NLX_TransportEthernet m_transport;
    const nlx_test::NetworkNamespace& m_space;
};

nlx_test::NetworkNamespace* g_near = nullptr;

NLX_Status MakeTransportInside(const NLX_Address&, std::unique_ptr<NLX_CameraTransportLink>& out) {
    out = std::make_unique<TransportInside>(*g_near);
    return NLX_STATUS_OK;
}

std::string Mac(int i) {
    return std::string("\x00\x1A\x2B\x3C\x4D", 5) + static_cast<char>(i);
}

class KvxLearnTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("ip", "iproute2");
        if (!m_near.Create())
            GTEST_SKIP() << "network namespaces cannot be made here (root and iproute2 are needed)";
        ASSERT_TRUE(m_far.Create());
        ASSERT_TRUE(m_near.AddVeth("nlxvn0", m_far, "nlxvf0"));
        ASSERT_EQ(m_near.Ip({"addr", "add", "192.168.78.1/24", "dev", "nlxvn0"}), 0);
        for (int i = 1; i <= 4; ++i)
            ASSERT_EQ(m_far.Ip({"addr", "add", Host(i) + "/24", "dev", "nlxvf0"}), 0);
        g_near = &m_near;
        NLX_Camera::SetTransportFactory(&MakeTransportInside);
    }
    void TearDown() override {
        nlx_test::DrainWorker();
        m_parent.Devices().clear();
        NLX_Camera::SetTransportFactory(nullptr);
        g_near = nullptr;
        devices.clear();
    }
    static std::string Host(int i) { return "192.168.78.1" + std::to_string(i); }
    // Devices 1 to count in the far namespace: model 6, "Device <i>", MAC
    // 00-1A-2B-3C-4D-0<i>, and the boot mode.
    void StartDevices(int count, int32_t bootMode) {
        ASSERT_TRUE(m_far.RunInside([&] {
            for (int i = 1; i <= count; ++i) {
                const std::string host = Host(i);
                devices.push_back(
                    std::make_unique<kvx_test::ScriptedKvxDevice>(host.c_str(), kPort));
            }
        }));
        for (int i = 1; i <= count; ++i) {
            kvx_test::ScriptedKvxDevice& d = *devices[i - 1];
            d.SetMac(Mac(i));
            d.Store(NLX_KMGID_MODEL, KvxValue::Int(6));
            d.Store(NLX_KMGID_MODE_UBOOT, KvxValue::Int(bootMode));
            d.Store(NLX_KMGID_DEVICE_NAME_0, KvxValue::Text("Device " + std::to_string(i)));
            d.Store(NLX_KMGID_MAC_ADDRESS, KvxValue::Text("00-1A-2B-3C-4D-0" + std::to_string(i)));
            d.Store(NLX_KMGID_MAIN_SOFTWARE_VERSION, KvxValue::Text("3.7.2.r 2025/04/25 00:00:00"));
        }
    }
    NLX_Status Learn(bool recover) {
        NLX_Address link;
        EXPECT_EQ(link.ParseQuiet(L"192.168.78.255:" + std::to_wstring(kPort)), NLX_STATUS_OK);
        link.SetTransport(NLX_TRANSPORT_UDP);
        link.SetBroadcast(true);
        NLX_LearnOption option;
        EXPECT_EQ(
            option.Set(link, NLX_PROTOCOL_KVX, L"Ethernet (any adapter)", recover, false, false),
            NLX_STATUS_OK);
        option.SetResponseTimeoutOverride(1500);
        option.SetRetryLimit(1);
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

    std::vector<std::unique_ptr<kvx_test::ScriptedKvxDevice>> devices;
    nlx_test::NetworkNamespace m_near{"kln"};
    nlx_test::NetworkNamespace m_far{"klf"};
    nlx_test::LearnParent m_parent;
};

// Four devices answer the broadcast probe; the second probe names all four
// to ignore, and brings fewer than four: the end.
TEST_F(KvxLearnTest, FourDevicesAnswerAndTheSecondProbeIgnoresThem) {
    StartDevices(4, 1);
    log.ExpectErrors();  // the second probe times out
    EXPECT_EQ(Learn(false), NLX_STATUS_OK);
    const std::vector<KvxRequest> probes = devices[0]->Requests();
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_TRUE(probes[0].broadcast);
    EXPECT_EQ(probes[0].ids, (std::vector<uint32_t>{1, 16, 114, 102}));
    EXPECT_TRUE(probes[0].ignoredMacs.empty());
    EXPECT_EQ(probes[1].ignoredMacs.size(), 4u);
    EXPECT_FALSE(probes[1].answered);
    auto& found = m_parent.Devices();
    ASSERT_EQ(found.size(), 4u);
    std::set<std::wstring> names, addresses;
    for (auto& d : found) {
        names.insert(Name(*d));
        const std::wstring text = d->GetLinkParams()->GetAddress().GetText();
        addresses.insert(text.substr(0, text.find(L':')));
        EXPECT_EQ(d->GetCameraModel(), 6);
    }
    EXPECT_EQ(names, (std::set<std::wstring>{L"Device 1", L"Device 2", L"Device 3", L"Device 4"}));
    EXPECT_EQ(addresses, (std::set<std::wstring>{L"192.168.78.11", L"192.168.78.12",
                                                 L"192.168.78.13", L"192.168.78.14"}));
}

// Recover mode asks for the boot mode: a device in its boot loader is
// found, a running one is skipped and asked to stay silent next time.
class KvxLearnRecoverTest : public KvxLearnTest, public testing::WithParamInterface<int32_t> {};

TEST_P(KvxLearnRecoverTest, AsksForTheBootMode) {
    const bool running = GetParam() == 0;
    StartDevices(1, GetParam());
    log.ExpectErrors();
    // The running device stays silent on the second probe, which times out.
    EXPECT_EQ(Learn(true), running ? NLX_STATUS_TIME_OUT : NLX_STATUS_OK);
    const std::vector<KvxRequest> probes = devices[0]->Requests();
    ASSERT_EQ(probes.size(), running ? 2u : 1u);
    EXPECT_EQ(probes[0].ids, (std::vector<uint32_t>{1, 16, 114, 3}));
    if (running) {
        EXPECT_EQ(probes[1].ignoredMacs, std::vector<std::string>{Mac(1)});
    }
    ASSERT_EQ(m_parent.Devices().size(), running ? 0u : 1u);
    if (!running) {
        EXPECT_EQ(Name(*m_parent.Devices()[0]), L"Device 1");
    }
}

INSTANTIATE_TEST_SUITE_P(BootModes, KvxLearnRecoverTest, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return info.param == 0 ? std::string("Running")
                                                    : std::string("BootLoader");
                         });

}  // namespace
