// The interface list inside a network namespace of the test's own, compared
// with what `ip -j addr` reports there. Nothing is sent.
#include <gtest/gtest.h>
#include <json/json.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <thread>

#include "comms/NetworkInterface.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"

namespace {

// Runs a program with its arguments (no shell); its exit code and output.
int RunProgram(std::vector<std::string> argv, std::string* output = nullptr) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDERR_FILENO);
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(pipeFds[1]);
    std::string text;
    char block[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], block, sizeof(block))) > 0)
        text.append(block, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0)
        return -1;
    if (output)
        *output = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class NamespaceFixture : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("ip", "iproute2");
        name = "nlxif" + std::to_string(getpid());
        if (geteuid() != 0 || RunProgram({"ip", "netns", "add", name}) != 0) {
            GTEST_SKIP() << "network namespaces cannot be made here (root and iproute2 are needed)";
        }
        made = true;
        // A dummy interface where the kernel has them, else a veth pair.
        if (Ip({"link", "add", "nlx0", "type", "dummy"}) != 0) {
            ASSERT_EQ(Ip({"link", "add", "nlx0", "type", "veth", "peer", "name", "nlx1"}), 0);
            ASSERT_EQ(Ip({"link", "set", "nlx1", "up"}), 0);
        }
        ASSERT_EQ(Ip({"addr", "add", "192.168.1.5/24", "dev", "nlx0"}), 0);
        ASSERT_EQ(Ip({"addr", "add", "10.0.0.7/8", "dev", "nlx0"}), 0);
        ASSERT_EQ(Ip({"link", "set", "nlx0", "up"}), 0);
        ASSERT_EQ(Ip({"route", "add", "default", "via", "192.168.1.1", "dev", "nlx0"}), 0);
    }
    void TearDown() override {
        if (made)
            RunProgram({"ip", "netns", "del", name});
    }
    int Ip(std::vector<std::string> args, std::string* output = nullptr) {
        args.insert(args.begin(), {"ip", "-n", name});
        return RunProgram(args, output);
    }
    // Loads the list on a thread that has entered the namespace; the test's
    // own thread stays where it is.
    NLX_Status LoadInside(NLX_NetworkInterfaceList& list) {
        NLX_Status status = NLX_STATUS_OPERATION_FAILED;
        std::thread inside([&] {
            int fd = open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            if (setns(fd, CLONE_NEWNET) == 0)
                status = list.Load();
            close(fd);
        });
        inside.join();
        return status;
    }

    std::string name;
    bool made = false;
};

uint32_t PrefixMask(int prefix) {
    return prefix == 0 ? 0 : ~((1u << (32 - prefix)) - 1);
}

TEST_F(NamespaceFixture, ListMatchesIpAddr) {
    NLX_NetworkInterfaceList list;
    ASSERT_EQ(LoadInside(list), NLX_STATUS_OK);

    std::string text;
    ASSERT_EQ(Ip({"-j", "addr"}, &text), 0);
    Json::Value links;
    std::istringstream in(text);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &links, nullptr)) << text;

    size_t position = 0;
    for (const Json::Value& link : links) {
        if (link["link_type"].asString() == "loopback")
            continue;
        ASSERT_LT(position, list.size()) << "loopback is left out, every other link listed";
        const NLX_NetworkInterface& item = list[position++];
        EXPECT_EQ(item.index, link["ifindex"].asInt());
        EXPECT_EQ(item.name, L"Ethernet Port " + std::to_wstring(position));
        std::string ifname = link["ifname"].asString();
        EXPECT_EQ(item.description, std::wstring(ifname.begin(), ifname.end()));
        std::string mac = link["address"].asString();
        for (char& c : mac) c = c == ':' ? '-' : static_cast<char>(toupper(c));
        EXPECT_EQ(item.macAddress.ToString(), std::wstring(mac.begin(), mac.end()));
        EXPECT_EQ(item.statistics.mtu, link["mtu"].asUInt());

        std::vector<std::pair<std::wstring, uint32_t>> expected;
        for (const Json::Value& a : link["addr_info"]) {
            if (a["family"].asString() != "inet")
                continue;
            std::string local = a["local"].asString();
            expected.emplace_back(std::wstring(local.begin(), local.end()),
                                  PrefixMask(a["prefixlen"].asInt()));
        }
        ASSERT_EQ(item.addresses.size(), expected.size()) << ifname;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(item.addresses[i].addressText, expected[i].first);
            EXPECT_EQ(ntohl(item.addresses[i].mask), expected[i].second);
            EXPECT_FALSE(item.addresses[i].dhcp) << "addresses added by hand are permanent";
        }
    }
    EXPECT_EQ(position, list.size());

    const NLX_NetworkInterface* nlx0 = list.FindByDescription(L"nlx0 [192.168.1.5, 10.0.0.7]");
    ASSERT_NE(nlx0, nullptr);
    EXPECT_EQ(nlx0->Describe(), L"nlx0 [192.168.1.5, 10.0.0.7]");
    ASSERT_EQ(nlx0->gateways.size(), 1u);
    EXPECT_EQ(nlx0->gateways[0].addressText, L"192.168.1.1");
    EXPECT_TRUE(nlx0->statistics.connected);
    NLX_Address device;
    ASSERT_EQ(device.ParseQuiet(L"192.168.1.20"), NLX_STATUS_OK);
    EXPECT_EQ(list.FindAddressFor(device).addressText, L"192.168.1.5");
    EXPECT_EQ(list.FindInterfaceFor(device), nlx0);
}

}  // namespace
