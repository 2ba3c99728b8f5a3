// WS-Discovery against wsdd, between two network namespaces of the test's
// own joined by a veth pair (wsdd ignores loopback). Datagrams go only to
// the multicast group inside those namespaces.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "soap/SoapTestUtil.h"
#include "soap/WsDiscovery.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "xml/XmlTestUtil.h"

extern char** environ;

namespace {

constexpr char kGroup[] = "239.255.255.250";
constexpr int kPort = 3702;
constexpr char kDeviceAddress[] = "192.0.2.1";
constexpr char kClientAddress[] = "192.0.2.2";
constexpr wchar_t kAction[] = L"http://schemas.xmlsoap.org/ws/2005/04/discovery/";

std::string NewUuid() {
    std::ifstream in("/proc/sys/kernel/random/uuid");
    std::string uuid;
    std::getline(in, uuid);
    return "urn:uuid:" + uuid;
}

struct Received {
    NLX_SoapDocument document;
    NLX_WsAddressingHeaderExtension* addressing = nullptr;
    NLX_WsDiscoveryHeaderExtension* discovery = nullptr;
    NLX_SoapBodyWsDiscovery* body = nullptr;
};

// A discovery document set up as the discovery message does it.
std::unique_ptr<Received> MakeDocument() {
    auto r = std::make_unique<Received>();
    NLX_SoapEnvelope& envelope = r->document.GetEnvelope();
    auto addressing = std::make_unique<NLX_WsAddressingHeaderExtension>();
    auto discovery = std::make_unique<NLX_WsDiscoveryHeaderExtension>();
    auto body = std::make_unique<NLX_SoapBodyWsDiscovery>();
    r->addressing = addressing.get();
    r->discovery = discovery.get();
    r->body = body.get();
    envelope.RegisterHeaderExtension(NLX_NAMESPACE_WSA_2004, std::move(addressing));
    envelope.RegisterHeaderExtension(NLX_NAMESPACE_WSD, std::move(discovery));
    envelope.SetBody(std::move(body));
    return r;
}

class WsddTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        std::string suffix = std::to_string(getpid());
        m_device = "nlxwd" + suffix;
        m_client = "nlxwc" + suffix;
        NLX_REQUIRE_PROGRAM("/usr/sbin/wsdd", "wsdd");
        NLX_REQUIRE_PROGRAM("/usr/bin/python3", "python3");
        NLX_REQUIRE_PROGRAM("ip", "iproute2");
        if (geteuid() != 0)
            GTEST_SKIP() << "network namespaces need root";
        if (Run({"ip", "netns", "add", m_device}) != 0) {
            GTEST_SKIP() << "network namespaces cannot be made here";
        }
        m_made = true;
        ASSERT_EQ(Run({"ip", "netns", "add", m_client}), 0);
        ASSERT_EQ(Run({"ip", "link", "add", "nlxwd0", "netns", m_device, "type", "veth", "peer",
                       "name", "nlxwc0", "netns", m_client}),
                  0);
        ASSERT_EQ(
            Ip(m_device, {"addr", "add", std::string(kDeviceAddress) + "/24", "dev", "nlxwd0"}), 0);
        ASSERT_EQ(
            Ip(m_client, {"addr", "add", std::string(kClientAddress) + "/24", "dev", "nlxwc0"}), 0);
        for (const auto& [ns, dev] :
             {std::pair{m_device, "nlxwd0"}, std::pair{m_client, "nlxwc0"}}) {
            ASSERT_EQ(Ip(ns, {"link", "set", "lo", "up"}), 0);
            ASSERT_EQ(Ip(ns, {"link", "set", dev, "up"}), 0);
            ASSERT_EQ(Ip(ns, {"route", "add", "224.0.0.0/4", "dev", dev}), 0);
        }
        m_socket = ClientSocket();
        ASSERT_GE(m_socket, 0);
    }

    void TearDown() override {
        StopWsdd();
        if (m_socket >= 0)
            close(m_socket);
        if (m_made) {
            Run({"ip", "netns", "del", m_device});
            Run({"ip", "netns", "del", m_client});
        }
    }

    static int Run(const std::vector<std::string>& args) { return nlx_test::RunProgram(args); }
    static int Ip(const std::string& ns, std::vector<std::string> args) {
        args.insert(args.begin(), {"ip", "-n", ns});
        return Run(args);
    }

    // A UDP socket of the client namespace on port 3702, in the group.
    int ClientSocket() {
        int result = -1;
        std::thread inside([&] {
            int nsFd = open(("/run/netns/" + m_client).c_str(), O_RDONLY | O_CLOEXEC);
            if (nsFd < 0)
                return;
            bool entered = setns(nsFd, CLONE_NEWNET) == 0;
            close(nsFd);
            if (!entered)
                return;
            int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            int on = 1;
            setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
            sockaddr_in at = {};
            at.sin_family = AF_INET;
            at.sin_port = htons(kPort);
            at.sin_addr.s_addr = htonl(INADDR_ANY);
            ip_mreq group = {};
            inet_pton(AF_INET, kGroup, &group.imr_multiaddr);
            inet_pton(AF_INET, kClientAddress, &group.imr_interface);
            unsigned char loop = 0;
            if (bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
                setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) != 0 ||
                setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, &group.imr_interface,
                           sizeof group.imr_interface) != 0 ||
                setsockopt(s, IPPROTO_IP, IP_MULTICAST_LOOP, &loop, sizeof loop) != 0) {
                close(s);
                return;
            }
            result = s;
        });
        inside.join();
        return result;
    }

    void StartWsdd() {
        std::vector<std::string> args = {
            "ip", "netns",  "exec", m_device, "/usr/bin/python3", "/usr/sbin/wsdd",
            "-i", "nlxwd0", "-4",   "-n",     "TESTHOST",         "-v",
            "-v"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // WSDD_LOG=<file> keeps wsdd's own log (it runs with -v -v) for a failing run
        posix_spawn_file_actions_addopen(&actions, 2,
                                         getenv("WSDD_LOG") ? getenv("WSDD_LOG") : "/dev/null",
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_EQ(posix_spawnp(&m_wsdd, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
    }

    void StopWsdd() {
        if (m_wsdd <= 0)
            return;
        kill(m_wsdd, SIGTERM);
        int status = 0;
        waitpid(m_wsdd, &status, 0);
        m_wsdd = 0;
    }

    // The next datagram that reads as a discovery document with the action,
    // within the time; other datagrams (repeats, other actions) are passed by.
    std::unique_ptr<Received> Await(const std::wstring& action, const std::wstring& relatesTo,
                                    std::chrono::seconds within) {
        auto deadline = std::chrono::steady_clock::now() + within;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return nullptr;
            pollfd p = {m_socket, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                return nullptr;
            char datagram[65536];
            ssize_t n = recv(m_socket, datagram, sizeof datagram, 0);
            if (n <= 0)
                return nullptr;
            auto r = MakeDocument();
            NLX_Status status = nlx_test::ReadDocument(r->document, std::string(datagram, n));
            EXPECT_EQ(status, 0) << std::string(datagram, n);
            if (status != 0)
                return nullptr;
            if (r->addressing->action != action)
                continue;
            if (!relatesTo.empty() && r->addressing->relatesTo != relatesTo)
                continue;
            return r;
        }
    }

    void SendProbe(const std::string& messageId) {
        auto probe = MakeDocument();
        probe->addressing->action = std::wstring(kAction) + L"Probe";
        probe->addressing->messageId = std::wstring(messageId.begin(), messageId.end());
        probe->addressing->to = L"urn:schemas-xmlsoap-org:ws:2005:04:discovery";
        probe->body->probe = std::make_unique<NLX_WsDiscProbeType>();
        // wsdd compares the Types text with the literal "wsdp:Device", so
        // the item goes out with that text and its prefix declared by hand
        NLX_XsQName device;
        device.SetLocalName(L"wsdp:Device");
        probe->body->probe->types = {device};
        probe->body->probe->scopesPresent = false;
        probe->body->selected = NLX_WSDISC_PROBE;
        std::string xml;
        ASSERT_EQ(nlx_test::WriteDocument(probe->document, xml), 0);
        const std::string types = "<Types>";
        size_t at = xml.find(types);
        ASSERT_NE(at, std::string::npos);
        xml.insert(at + types.size() - 1,
                   " xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\"");
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(kPort);
        inet_pton(AF_INET, kGroup, &to.sin_addr);
        ASSERT_EQ(sendto(m_socket, xml.data(), xml.size(), 0, reinterpret_cast<sockaddr*>(&to),
                         sizeof to),
                  static_cast<ssize_t>(xml.size()));
    }

    std::string m_device;
    std::string m_client;
    bool m_made = false;
    int m_socket = -1;
    pid_t m_wsdd = 0;
};

TEST_F(WsddTest, HelloProbeMatchesAndByeFromWsddReadAsDocuments) {
    StartWsdd();
    auto hello = Await(std::wstring(kAction) + L"Hello", L"", std::chrono::seconds(20));
    ASSERT_TRUE(hello) << "no Hello from wsdd";
    ASSERT_EQ(hello->body->selected, NLX_WSDISC_HELLO);
    ASSERT_TRUE(hello->body->hello->endpointReference);
    const std::wstring endpoint = hello->body->hello->endpointReference->address;
    EXPECT_EQ(endpoint.rfind(L"urn:uuid:", 0), 0u) << endpoint;
    ASSERT_TRUE(hello->discovery->appSequence);
    EXPECT_NE(hello->discovery->appSequence->instanceId, 0u);

    // wsdd drops a MessageID it has seen, so each Probe gets a new one
    const std::string messageId = NewUuid();
    SendProbe(messageId);
    auto matches =
        Await(std::wstring(kAction) + L"ProbeMatches",
              std::wstring(messageId.begin(), messageId.end()), std::chrono::seconds(10));
    ASSERT_TRUE(matches) << "no ProbeMatches from wsdd";
    ASSERT_EQ(matches->body->selected, NLX_WSDISC_PROBE_MATCHES);
    ASSERT_EQ(matches->body->probeMatches->probeMatch.size(), 1u);
    const NLX_WsDiscProbeMatchType& match = *matches->body->probeMatches->probeMatch[0];
    ASSERT_TRUE(match.endpointReference);
    EXPECT_EQ(match.endpointReference->address, endpoint);
    bool device = false;
    for (const NLX_XsQName& type : match.types) {
        device = device || type.Equals(L"Device", L"http://schemas.xmlsoap.org/ws/2006/02/devprof");
    }
    EXPECT_TRUE(device) << "Types did not carry wsdp:Device with its namespace";
    ASSERT_TRUE(matches->discovery->appSequence);

    // a match read here writes back and reads again the same
    std::string again;
    ASSERT_EQ(nlx_test::WriteDocument(matches->document, again), 0);
    auto reread = MakeDocument();
    ASSERT_EQ(nlx_test::ReadDocument(reread->document, again), 0) << again;
    EXPECT_EQ(reread->body->probeMatches->probeMatch[0]->endpointReference->address, endpoint);
    EXPECT_EQ(reread->addressing->relatesTo, matches->addressing->relatesTo);

    kill(m_wsdd, SIGTERM);
    auto bye = Await(std::wstring(kAction) + L"Bye", L"", std::chrono::seconds(10));
    ASSERT_TRUE(bye) << "no Bye from wsdd";
    ASSERT_EQ(bye->body->selected, NLX_WSDISC_BYE);
    EXPECT_EQ(bye->body->bye->endpointReference->address, endpoint);
}

}  // namespace
