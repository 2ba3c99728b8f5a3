#pragma once
// Outside peers for the link tests: a free loopback port, a program started
// and stopped by its process id, readiness read from /proc/net, and a test
// certificate authority made with openssl.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/PeerTools.h"

namespace nlx_test {

// Removes /dev/<name> before a peer makes it: a link left by an earlier
// process of the same id may point at a terminal another peer holds now, and
// a wait for the name must end on our own.
inline void RemoveLeftoverDeviceName(const std::string& name) {
    unlink(("/dev/" + name).c_str());
}

// A port that was free on 127.0.0.1 a moment ago (type SOCK_STREAM or SOCK_DGRAM).
inline int FreeLoopbackPort(int type) {
    int s = socket(AF_INET, type, 0);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&at), sizeof(at));
    socklen_t size = sizeof(at);
    getsockname(s, reinterpret_cast<sockaddr*>(&at), &size);
    close(s);
    return ntohs(at.sin_port);
}

// True once a socket is bound to 127.0.0.1:port (TCP: listening) in /proc/net.
inline bool IsBound(bool tcp, int port) {
    char wanted[32];
    std::snprintf(wanted, sizeof(wanted), "0100007F:%04X", port);
    std::ifstream table(tcp ? "/proc/net/tcp" : "/proc/net/udp");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (local == wanted && (!tcp || state == "0A"))
            return true;
    }
    return false;
}

// Polls a condition until it holds or the time is up.
template <class F>
bool WaitUntil(F condition, int timeoutMs = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Runs a program to its end; its exit status, or -1.
inline int RunProgram(std::vector<std::string> args, const std::string& output = "/dev/null") {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A program running beside the test; stopped by its id when the object goes.
class PeerProcess {
  public:
    PeerProcess() = default;
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    ~PeerProcess() { Stop(); }

    // Standard output and error go to the output file.
    bool Start(std::vector<std::string> args, const std::string& output = "/dev/null") {
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes,
                                 POSIX_SPAWN_SETPGROUP);  // its own group: children go with it
        posix_spawnattr_setpgroup(&attributes, 0);
        int started = posix_spawnp(&m_pid, argv[0], &actions, &attributes, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        if (started != 0)
            m_pid = -1;
        return m_pid > 0;
    }
    // A program that does not end on SIGTERM within the grace is killed: socat's
    // TERM handler exits inside OpenSSL and can deadlock there, spinning for ever.
    void Stop(int graceMs = 10000) {
        if (m_pid <= 0)
            return;
        const pid_t group = m_pid;
        kill(-group, SIGTERM);
        if (!WaitUntil([&] { return !IsRunning(); }, graceMs)) {
            kill(-group, SIGKILL);
            waitpid(group, nullptr, 0);
        }
        m_pid = -1;
    }
    // The process's own id (for signals such as SIGSTOP); -1 when not running.
    pid_t GetPid() const { return m_pid; }
    // True while the program has not ended.
    bool IsRunning() {
        if (m_pid <= 0)
            return false;
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = -1;
            return false;
        }
        return true;
    }

    // Waits until the program shows it is ready (its socket bound, its ready
    // file or device names made), within kPeerReadyMs; false at once when
    // the program ends first.
    template <class F>
    bool WaitUntilReady(F ready) {
        return WaitUntil([&] { return ready() || !IsRunning(); }, kPeerReadyMs) && ready();
    }
    bool WaitUntilBound(bool tcp, int port) {
        return WaitUntilReady([&] { return IsBound(tcp, port); });
    }

  private:
    pid_t m_pid = -1;
};

// A scratch folder removed with the object.
struct ScratchFolder {
    ScratchFolder() {
        char pattern[] = "/tmp/nlx_peer_XXXXXX";
        path = mkdtemp(pattern) ? pattern : "";
    }
    ~ScratchFolder() {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    std::string File(const std::string& name) const { return (path / name).string(); }
    std::filesystem::path path;
};

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A test CA ("ca"), a second unrelated CA ("otherca"), a server certificate
// for IP 127.0.0.1 ("server") and one naming another host ("otherhost"),
// each as NAME.pem with its key in NAME.key. False when openssl fails.
inline bool MakeTestAuthority(const ScratchFolder& dir) {
    auto f = [&](const std::string& n) { return dir.File(n); };
    for (const char* ca : {"ca", "otherca"}) {
        if (RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                        f(std::string(ca) + ".key"), "-out", f(std::string(ca) + ".pem"), "-days",
                        "2", "-subj", std::string("/CN=Test ") + ca, "-addext",
                        "basicConstraints=critical,CA:TRUE", "-addext",
                        "keyUsage=critical,keyCertSign,cRLSign"}) != 0)
            return false;
    }
    struct Leaf {
        const char* name;
        const char* subject;
        const char* san;
    };
    for (const Leaf& leaf :
         {Leaf{"server", "/CN=Test link server", "subjectAltName=IP:127.0.0.1,DNS:localhost"},
          Leaf{"otherhost", "/CN=otherhost", "subjectAltName=DNS:otherhost"}}) {
        const std::string n = leaf.name;
        std::ofstream(f(n + ".ext"))
            << "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,keyEncipherment\n"
               "extendedKeyUsage=serverAuth\n"
            << leaf.san << "\n";
        if (RunProgram({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", f(n + ".key"),
                        "-out", f(n + ".csr"), "-subj", leaf.subject}) != 0 ||
            RunProgram({"openssl", "x509", "-req", "-in", f(n + ".csr"), "-CA", f("ca.pem"),
                        "-CAkey", f("ca.key"), "-CAcreateserial", "-out", f(n + ".pem"), "-days",
                        "2", "-extfile", f(n + ".ext")}) != 0)
            return false;
    }
    return true;
}

}  // namespace nlx_test
