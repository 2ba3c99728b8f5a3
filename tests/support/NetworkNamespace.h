#pragma once
// Network namespaces a test makes for itself: named after the test process,
// configured with `ip -n`, entered by one thread at a time (the test's own
// thread stays where it is), and removed with the object. Interfaces are
// dummies where the kernel has them, else veth pairs.

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "comms/peer/PeerProcess.h"

namespace nlx_test {

class NetworkNamespace {
  public:
    // 'tag' tells the namespaces of one test program apart.
    explicit NetworkNamespace(const std::string& tag)
        : m_name("nlx" + tag + std::to_string(getpid())) {}
    ~NetworkNamespace() {
        if (m_made)
            RunProgram({"ip", "netns", "del", m_name});
    }
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    // False when namespaces cannot be made here (no root): the test skips.
    bool Create() {
        if (geteuid() != 0 || RunProgram({"ip", "netns", "add", m_name}) != 0)
            return false;
        m_made = true;
        return Ip({"link", "set", "lo", "up"}) == 0;
    }
    const std::string& GetName() const { return m_name; }

    // `ip -n <name> args...`: its exit status.
    int Ip(std::vector<std::string> args) const {
        args.insert(args.begin(), {"ip", "-n", m_name});
        return RunProgram(args);
    }
    // An interface that is up with the addresses ("192.168.1.5/24").
    bool AddDummy(const std::string& device, const std::vector<std::string>& addresses) {
        if (Ip({"link", "add", device, "type", "dummy"}) != 0 &&
            (Ip({"link", "add", device, "type", "veth", "peer", "name", device + "p"}) != 0 ||
             Ip({"link", "set", device + "p", "up"}) != 0))
            return false;
        for (const std::string& a : addresses)
            if (Ip({"addr", "add", a, "dev", device}) != 0)
                return false;
        return Ip({"link", "set", device, "up"}) == 0;
    }
    // A veth pair from this namespace to the other, both ends up.
    bool AddVeth(const std::string& device, const NetworkNamespace& other,
                 const std::string& peerDevice) {
        return RunProgram({"ip", "link", "add", device, "netns", m_name, "type", "veth", "peer",
                           "name", peerDevice, "netns", other.m_name}) == 0 &&
               Ip({"link", "set", device, "up"}) == 0 &&
               other.Ip({"link", "set", peerDevice, "up"}) == 0;
    }
    // Runs the function on a thread inside the namespace; false when it
    // could not enter.
    bool RunInside(const std::function<void()>& body) const {
        bool entered = false;
        std::thread inside([&] {
            const int fd = open(("/run/netns/" + m_name).c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                return;
            entered = setns(fd, CLONE_NEWNET) == 0;
            close(fd);
            if (entered)
                body();
        });
        inside.join();
        return entered;
    }
    // The argument vector that runs a program inside.
    std::vector<std::string> Exec(std::vector<std::string> args) const {
        args.insert(args.begin(), {"ip", "netns", "exec", m_name});
        return args;
    }

  private:
    std::string m_name;
    bool m_made = false;
};

}  // namespace nlx_test
