#pragma once
// Network namespaces of a test's own, so that tests can use real-looking
// addresses and broadcasts that never leave the machine: a namespace made
// and removed with the object, veth pairs between namespaces, addresses,
// and test threads that run inside one. Making namespaces needs root and
// iproute2; without root a test skips.

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace nlx_test {

// Runs a program with its arguments (no shell); its exit code, and its
// standard output when asked for.
inline int RunCommand(std::vector<std::string> argv, std::string* output = nullptr) {
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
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

class NetworkNamespace {
  public:
    NetworkNamespace() = default;
    ~NetworkNamespace() { Remove(); }
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    // True when namespaces can be made here (root); the tests that need one
    // skip otherwise.
    static bool Allowed() { return geteuid() == 0; }

    // Makes the namespace "<prefix><process id>" with its loopback up.
    bool Create(const std::string& prefix) {
        m_name = prefix + std::to_string(getpid());
        if (RunCommand({"ip", "netns", "add", m_name}) != 0) {
            m_name.clear();
            return false;
        }
        return Ip({"link", "set", "lo", "up"}) == 0;
    }
    void Remove() {
        if (!m_name.empty())
            RunCommand({"ip", "netns", "del", m_name});
        m_name.clear();
    }
    const std::string& Name() const { return m_name; }

    // `ip -n <name> ...`: its exit code and output.
    int Ip(std::vector<std::string> args, std::string* output = nullptr) const {
        args.insert(args.begin(), {"ip", "-n", m_name});
        return RunCommand(std::move(args), output);
    }
    // An address ("192.168.1.5/24") on an interface, which is then up.
    bool AddAddress(const std::string& device, const std::string& cidr) const {
        return Ip({"addr", "add", cidr, "dev", device}) == 0 &&
               Ip({"link", "set", device, "up"}) == 0;
    }
    // A veth pair with one end here and the other in 'other' (or here too).
    bool AddVethPair(const std::string& end, const std::string& otherEnd,
                     const NetworkNamespace* other = nullptr) const {
        return RunCommand({"ip", "link", "add", end, "netns", m_name, "type", "veth", "peer",
                           "name", otherEnd, "netns", (other ? other : this)->m_name}) == 0;
    }

    // Runs the body on a thread of its own that has entered the namespace
    // (the caller's thread stays where it is); false when it could not.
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

  private:
    std::string m_name;
};

}  // namespace nlx_test
