#pragma once
// wsdd (a WS-Discovery device) and a client socket in two network
// namespaces of the test's own, joined by a veth pair (wsdd ignores
// loopback). Datagrams go only to the discovery group inside them.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "comms/peer/PeerProcess.h"
#include "support/NetworkNamespace.h"

namespace nlx_test {

class WsddLink {
  public:
    static constexpr const char* kGroup = "239.255.255.250";
    static constexpr int kPort = 3702;
    static constexpr const char* kDeviceAddress = "192.0.2.1";
    static constexpr const char* kClientAddress = "192.0.2.2";
    static constexpr const char* kDeviceInterface = "nlxwd0";

    // 'tag' tells the namespaces of one test program apart.
    explicit WsddLink(const std::string& tag) : m_device(tag + "d"), m_client(tag + "c") {}
    ~WsddLink() {
        StopWsdd();
        if (m_socket >= 0)
            close(m_socket);
    }
    WsddLink(const WsddLink&) = delete;
    WsddLink& operator=(const WsddLink&) = delete;

    // False when namespaces cannot be made here (no root): the test skips.
    bool CanCreate() { return m_device.Create(); }
    // The veth pair, the addresses, the group routes and the client socket.
    bool Connect() {
        if (!m_client.Create() || !m_device.AddVeth(kDeviceInterface, m_client, "nlxwc0"))
            return false;
        if (m_device.Ip({"addr", "add", std::string(kDeviceAddress) + "/24", "dev",
                         kDeviceInterface}) != 0 ||
            m_client.Ip({"addr", "add", std::string(kClientAddress) + "/24", "dev", "nlxwc0"}) != 0)
            return false;
        if (m_device.Ip({"route", "add", "224.0.0.0/4", "dev", kDeviceInterface}) != 0 ||
            m_client.Ip({"route", "add", "224.0.0.0/4", "dev", "nlxwc0"}) != 0)
            return false;
        m_client.RunInside([this] { m_socket = GroupSocket(); });
        return m_socket >= 0;
    }

    // wsdd on the device side; WSDD_LOG=<file> keeps its own log (-v -v).
    bool StartWsdd() {
        const char* log = getenv("WSDD_LOG");
        return m_wsdd.Start(m_device.Exec({"/usr/bin/python3", "/usr/sbin/wsdd", "-i",
                                           kDeviceInterface, "-4", "-n", "TESTHOST", "-v", "-v"}),
                            log ? log : "/dev/null");
    }
    // SIGTERM: wsdd says Bye on its way out.
    void StopWsdd() { m_wsdd.Stop(); }
    void SignalWsdd(int signal) {
        if (m_wsdd.GetPid() > 0)
            kill(-m_wsdd.GetPid(), signal);
    }

    // The next datagram within the time; false when none came.
    bool Receive(std::string& datagram, std::chrono::milliseconds within) const {
        pollfd p = {m_socket, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(within.count())) <= 0)
            return false;
        char bytes[65536];
        const ssize_t n = recv(m_socket, bytes, sizeof bytes, 0);
        if (n <= 0)
            return false;
        datagram.assign(bytes, static_cast<size_t>(n));
        return true;
    }
    bool SendToGroup(const std::string& datagram) const {
        sockaddr_in to = {};
        to.sin_family = AF_INET;
        to.sin_port = htons(kPort);
        inet_pton(AF_INET, kGroup, &to.sin_addr);
        return sendto(m_socket, datagram.data(), datagram.size(), 0,
                      reinterpret_cast<sockaddr*>(&to),
                      sizeof to) == static_cast<ssize_t>(datagram.size());
    }

    static std::string NewUuid() {
        std::ifstream in("/proc/sys/kernel/random/uuid");
        std::string uuid;
        std::getline(in, uuid);
        return "urn:uuid:" + uuid;
    }

  private:
    // A UDP socket on port 3702 in the group, on the client's address.
    static int GroupSocket() {
        const int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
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
            return -1;
        }
        return s;
    }

    NetworkNamespace m_device;
    NetworkNamespace m_client;
    PeerProcess m_wsdd;
    int m_socket = -1;
};

}  // namespace nlx_test
