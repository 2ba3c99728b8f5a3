#pragma once
// A scripted device of the maker's protocol for the link tests: a peer
// thread on loopback UDP, TCP or one end of a socat pseudo-terminal pair
// answers Gets and Sets from a property store, with the failure modes of the
// loopback simulator (tests/support/SimulatorPeer.h) and a foreign MAC
// filter. Its frame and field coding is written here from the protocol's
// tables, apart from the library's, so that a fault there cannot hide here.
//
// The store maps packed property ids to typed values; an id it lacks
// answers null, a Set stores its values, and a status set for an id follows
// that id's value as a status field (id 120).
//
// Modes and reboots: the mode (id 2) and the unique boot ID (id 4) are
// store entries. A Set of REBOOT (id 9) = 1 is answered, and the device
// restarts after the Set's REBOOT_DELAY_MS (id 10; at once for 1 ms or
// none, else when a request comes after the delay on the framework clock;
// a later reboot Set replaces a pending one) in the mode that Set names: a
// new boot ID (unless it is scripted to keep it), silence for the scripted
// down time, and optionally a return at a second address (127.0.0.2), after
// which the first address is silent. A Set of RESET (id 116) restarts it
// the same way.
// Inside a network namespace it can sit at an address of its own and take
// broadcasts to its port too; it can be told to answer only broadcasts and
// frames that carry a MAC filter. With a MAC of its own it stays silent on
// frames whose MAC filter names another device or whose ignore list names
// it, as the maker's devices do in a search.
//
// Files: a store of files by file type id, opened for write, erase or read
// (handles from 1, data from start address kFileStart), written, read,
// committed with a scripted series of percents (the last one repeats; an
// answer of 100 to 999 stores the written data) and closed. A read of the
// console command output (111) gives the scripted console output; a write
// of 111 stores the command. The operations log (73) is the file of that
// type. The diagnostics list is a set of store entries (AddDiagnostic).
// A TCP device can also sit at an address of its own with a UDP port beside
// its TCP port (the transfers' UDP port), answering from the same store.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/Clock.h"
#include "core/Lock.h"
#include "support/LoopbackSocket.h"

namespace kvx_test {

enum class KvxLink { kUdp, kTcp, kSerial };

enum class KvxFault {
    kNone,
    kNoReply,
    kReplyToNthSend,      // each request is answered from its nth send on
    kWrongSequence,       // the reply carries the next sequence number
    kGarbageBeforeFrame,  // bytes that are no frame start precede the reply
    kReplyFromOtherPort,  // UDP: the reply leaves from a second socket
    kSplitReply,          // the reply goes out in two writes
    kForeignMac,          // the reply carries a Mac option of another device
    kCutReply,            // the reply loses its last four bytes
};

// A value of the store, as the wire types it.
struct KvxValue {
    enum Kind { kNull, kInt, kText, kBytes } kind = kNull;
    int32_t number = 0;
    std::string bytes;  // UTF-8 for text

    static KvxValue Int(int32_t v) { return {kInt, v, {}}; }
    static KvxValue Text(const std::string& utf8) { return {kText, 0, utf8}; }
    static KvxValue Bytes(const std::string& b) { return {kBytes, 0, b}; }
    bool operator==(const KvxValue&) const = default;
};

// One request as the device read it.
struct KvxRequest {
    uint32_t type = 0;  // 0 Get, 2 Set
    uint32_t sequence = 0;
    uint32_t options = 0;
    bool atSecondAddress = false;
    bool broadcast = false;                // the frame carries the broadcast option
    bool macFilter = false;                // ... or a MAC filter
    std::string filterMac;                 // its 6 bytes
    std::vector<std::string> ignoredMacs;  // 6 bytes each
    bool answered = false;
    std::vector<uint32_t> ids;     // asked for, or set
    std::vector<KvxValue> values;  // of a Set
    bool viaDatagram = false;
    bool onSideUdp = false;  // at the UDP port beside a TCP device
    // A file request (type 4): its operation, its numbers and a Write's data.
    uint32_t fileOperation = 0;
    std::vector<uint32_t> fileFields;
    std::string fileData;
    std::string frame;  // the request's bytes as they came
};

// How the device spoils its Read answers.
enum class KvxReadFault { kNone, kZeroSize, kLargerSize, kOtherAddress };

// ---------------------------------------------------------------- coding

// Varints: 0-247 as themselves, 249-252 then 1-4 bytes, 255 all ones.
inline void PutVarint(std::string& out, uint32_t v) {
    if (v <= 247) {
        out.push_back(static_cast<char>(v));
    } else if (v == 0xFFFFFFFFu) {
        out.push_back(static_cast<char>(255));
    } else {
        const int width = v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFF ? 3 : 4;
        out.push_back(static_cast<char>(248 + width));
        for (int i = width - 1; i >= 0; --i) out.push_back(static_cast<char>(v >> (8 * i)));
    }
}

inline void PutValue(std::string& out, const KvxValue& v) {
    switch (v.kind) {
        case KvxValue::kNull:
            out.push_back(0);
            return;
        case KvxValue::kInt: {
            const int32_t n = v.number;
            const int width = n >= -128 && n <= 127           ? 1
                              : n >= -32768 && n <= 32767     ? 2
                              : n >= -8388608 && n <= 8388607 ? 3
                                                              : 4;
            out.push_back(static_cast<char>(width));
            for (int i = width - 1; i >= 0; --i)
                out.push_back(static_cast<char>(static_cast<uint32_t>(n) >> (8 * i)));
            return;
        }
        default:
            out.push_back(v.kind == KvxValue::kText ? 16 : 17);
            PutVarint(out, static_cast<uint32_t>(v.bytes.size()));
            out += v.bytes;
            return;
    }
}

// Reads one frame from the start of a byte string.
class FrameReader {
  public:
    explicit FrameReader(const std::string& bytes) : m_bytes(bytes) {}
    bool Varint(uint32_t& v) {
        uint8_t first = 0;
        if (!Byte(first))
            return false;
        if (first <= 247) {
            v = first;
            return true;
        }
        if (first == 255) {
            v = 0xFFFFFFFFu;
            return true;
        }
        if (first < 249 || first > 252)
            return Bad();
        v = 0;
        for (int i = 0; i < first - 248; ++i) {
            uint8_t b = 0;
            if (!Byte(b))
                return false;
            v = v << 8 | b;
        }
        return true;
    }
    bool Byte(uint8_t& b) {
        if (m_at >= m_bytes.size())
            return Short();
        b = static_cast<uint8_t>(m_bytes[m_at++]);
        return true;
    }
    bool Take(size_t n, std::string& out) {
        if (n > m_bytes.size() - m_at)
            return Short();
        out = m_bytes.substr(m_at, n);
        m_at += n;
        return true;
    }
    bool Value(KvxValue& v) {
        uint32_t type = 0;
        if (!Varint(type))
            return false;
        if (type == 0) {
            v = {};
        } else if (type >= 1 && type <= 4) {
            std::string raw;
            if (!Take(type, raw))
                return false;
            uint32_t n = static_cast<uint8_t>(raw[0]) & 0x80 ? 0xFFFFFFFFu : 0;
            for (char c : raw) n = n << 8 | static_cast<uint8_t>(c);
            v = KvxValue::Int(static_cast<int32_t>(n));
        } else if (type == 16 || type == 17) {
            uint32_t n = 0;
            std::string raw;
            if (!Varint(n) || !Take(n, raw))
                return false;
            v = type == 16 ? KvxValue::Text(raw) : KvxValue::Bytes(raw);
        } else {
            return Bad();
        }
        return true;
    }
    // A whole request: its length, or 0 while incomplete; false for no frame.
    bool Request(KvxRequest& request, size_t& length) {
        length = 0;
        std::string text;
        if (!Take(5, text))
            return !m_bad;
        if (text != "<KVX>")
            return false;
        uint32_t options = 0;
        if (!Varint(options))
            return !m_bad;
        request.options = options;
        for (uint32_t i = 0; i < options; ++i) {
            uint32_t kind = 0, n = 0;
            if (!Varint(kind) || !Varint(n) || !Take(n, text))
                return !m_bad;
            request.broadcast = request.broadcast || kind == 4;
            request.macFilter = request.macFilter || kind == 5;
            if (kind == 5)
                request.filterMac = text;
            if (kind == 6)
                request.ignoredMacs.push_back(text);
        }
        if (!Varint(request.sequence) || !Varint(request.type))
            return !m_bad;
        if (request.type == 4) {
            if (!FileRequest(request))
                return !m_bad;
            length = m_at;
            return true;
        }
        uint32_t count = 0;
        if (!Varint(count))
            return !m_bad;
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t id = 0;
            if (!Varint(id))
                return !m_bad;
            request.ids.push_back(id);
            if (request.type == 2) {
                KvxValue v;
                if (!Value(v))
                    return !m_bad;
                request.values.push_back(v);
            }
        }
        if (request.type != 0 && request.type != 2)
            return false;
        length = m_at;
        return true;
    }

  private:
    bool FileRequest(KvxRequest& request) {
        uint32_t operation = 0;
        if (!Varint(operation))
            return false;
        request.fileOperation = operation;
        size_t numbers = 0;
        switch (operation) {
            case 1:
            case 8:
            case 3:
            case 4:
                numbers = 3;
                break;
            case 2:
                numbers = 1;
                break;
            case 5:
            case 6:
                numbers = 1;
                break;
            default:
                return Bad();
        }
        for (size_t i = 0; i < numbers; ++i) {
            uint32_t v = 0;
            if (!Varint(v))
                return false;
            request.fileFields.push_back(v);
        }
        if (operation == 2 && request.fileFields[0] == 73) {
            uint32_t logType = 0;
            if (!Varint(logType))
                return false;
            request.fileFields.push_back(logType);
        }
        if (operation == 3 && !Take(request.fileFields[2], request.fileData))
            return false;
        return true;
    }
    bool Short() { return false; }
    bool Bad() {
        m_bad = true;
        return false;
    }
    const std::string& m_bytes;
    size_t m_at = 0;
    bool m_bad = false;
};

// ---------------------------------------------------------------- device

class ScriptedKvxDevice {
  public:
    explicit ScriptedKvxDevice(KvxLink link, int serialFd = -1) : m_link(link) {
        if (link == KvxLink::kSerial) {
            m_socket = serialFd;
        } else {
            m_socket = Bound(link == KvxLink::kTcp ? SOCK_STREAM : SOCK_DGRAM, port);
            if (link == KvxLink::kTcp)
                listen(m_socket, 4);
        }
        Begin(link);
    }
    // UDP at an address of the namespace the calling thread is in, taking
    // broadcasts to the same port as well.
    explicit ScriptedKvxDevice(const char* ip, int fixedPort = 0) : m_link(KvxLink::kUdp) {
        port = fixedPort;
        m_socket = Bound(SOCK_DGRAM, port, ip, true);
        m_broadcasts = Bound(SOCK_DGRAM, port, "0.0.0.0", true);
        Begin(KvxLink::kUdp);
    }
    // TCP at an address of its own in 127.0.0.0/8, with a UDP port beside it.
    ScriptedKvxDevice(const char* ip, int tcpPort, int udpPort) : m_link(KvxLink::kTcp) {
        port = tcpPort;
        m_socket = Bound(SOCK_STREAM, port, ip, true);
        listen(m_socket, 4);
        sideUdpPort = udpPort;
        m_sideUdp = Bound(SOCK_DGRAM, sideUdpPort, ip, true);
        Begin(KvxLink::kTcp);
    }
    ~ScriptedKvxDevice() {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stop = true;
        }
        m_stopped.notify_all();
        const char stop = 1;
        if (write(m_wake[1], &stop, 1) != 1) {
        }
        m_thread.join();
        for (int fd : {m_socket, m_other, m_second, m_broadcasts, m_sideUdp, m_connection,
                       m_wake[0], m_wake[1]})
            if (fd != -1)
                close(fd);
    }
    ScriptedKvxDevice(const ScriptedKvxDevice&) = delete;
    ScriptedKvxDevice& operator=(const ScriptedKvxDevice&) = delete;

    void Store(uint32_t id, const KvxValue& value) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_store[id] = value;
    }
    std::optional<KvxValue> Stored(uint32_t id) {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_store.find(id);
        return it == m_store.end() ? std::nullopt : std::optional<KvxValue>(it->second);
    }
    // The status field that follows this id's value.
    void StoreStatus(uint32_t id, int32_t status) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_statuses[id] = status;
    }
    void SetFault(KvxFault fault, int nth = 2) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_fault = fault;
        m_nth = nth;
    }
    // The pause between the two writes of a split reply, on the framework
    // clock.
    void SetSplitGap(int milliseconds) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_splitGapMs = milliseconds;
    }
    // A split reply's second write is its last 'bytes' bytes (0: the half).
    void SetSplitTail(size_t bytes) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_splitTail = bytes;
    }
    std::vector<KvxRequest> Requests() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_requests;
    }
    // Reboots: how long the device is silent, whether the boot ID stays the
    // same, and whether it comes back at the second address.
    void ScriptReboot(uint32_t downMs, bool keepBootId, bool moveToSecondAddress) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_downMs = downMs;
        m_keepBootId = keepBootId;
        m_moveOnReboot = moveToSecondAddress;
    }
    int Reboots() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_reboots;
    }
    // After the next reboot only broadcasts and frames with a MAC filter
    // are answered.
    void AnswerOnlyBroadcastsAfterReboot() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_broadcastsAfterReboot = true;
    }
    // The device's own MAC address (6 bytes).
    void SetMac(const std::string& mac) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_mac = mac;
    }
    // Answers to Gets end before this id's value (0: whole answers).
    void CutGetAnswersAt(uint32_t id) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_cutAt = id;
    }
    // True while the last request the device read went unanswered.
    bool LastRequestSilent() {
        std::lock_guard<std::mutex> hold(m_lock);
        return !m_requests.empty() && !m_requests.back().answered;
    }
    int Replies() const { return m_replies.load(); }

    // ---- files
    static constexpr uint32_t kFileStart = 4096;
    void StoreFile(uint32_t fileType, const std::string& bytes) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_files[fileType] = bytes;
    }
    std::optional<std::string> File(uint32_t fileType) {
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_files.find(fileType);
        return it == m_files.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    void RemoveFile(uint32_t fileType) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_files.erase(fileType);
    }
    // The percents that the Commits of a handle answer, in turn.
    void ScriptCommit(const std::vector<uint32_t>& percents) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_commitPercents = percents;
    }
    // The status the opens answer, with a handle or without one.
    void ScriptOpenStatus(uint32_t status, bool withHandle) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_openStatus = status;
        m_openWithHandle = withHandle;
    }
    void SetReadFault(KvxReadFault fault) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_readFault = fault;
    }
    void SetConsoleOutput(const std::string& text) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_consoleOutput = text;
    }
    // Called on the device's thread with each file request before it is
    // answered.
    void OnFileRequest(std::function<void(const KvxRequest&)> hook) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_fileHook = std::move(hook);
    }
    // The file requests of one operation, in order.
    std::vector<KvxRequest> FileRequests(uint32_t operation) {
        std::vector<KvxRequest> out;
        for (const KvxRequest& r : Requests())
            if (r.type == 4 && r.fileOperation == operation)
                out.push_back(r);
        return out;
    }
    // One entry of the diagnostics list (ids 3076 to 3080 at the index) and
    // the list's count (3075).
    void AddDiagnostic(uint32_t index, const std::string& name, int32_t number, int32_t status,
                       const std::string& message, int32_t errorNumber) {
        const uint32_t at = index << 16;
        Store(3076 + at, KvxValue::Text(name));
        Store(3080 + at, KvxValue::Int(number));
        Store(3077 + at, KvxValue::Int(status));
        Store(3078 + at, KvxValue::Text(message));
        Store(3079 + at, KvxValue::Int(errorNumber));
        std::lock_guard<std::mutex> hold(m_lock);
        auto it = m_store.find(3075);
        const int32_t count = it == m_store.end() ? 0 : it->second.number;
        m_store[3075] = KvxValue::Int(std::max<int32_t>(count, static_cast<int32_t>(index) + 1));
    }

    int port = 0;
    int sideUdpPort = 0;
    int otherPort = 0;
    int secondPort = 0;  // UDP at 127.0.0.2

  private:
    void Begin(KvxLink link) {
        m_other = Bound(SOCK_DGRAM, otherPort);
        if (link == KvxLink::kUdp)
            m_second = Bound(SOCK_DGRAM, secondPort, "127.0.0.2");
        if (pipe(m_wake) != 0)
            m_wake[0] = m_wake[1] = -1;
        m_thread = std::thread([this] { Run(); });
    }
    static int Bound(int type, int& boundPort, const char* ip = "127.0.0.1", bool shared = false) {
        return nlx_test::BindLoopback(type, boundPort, ip, shared);
    }
    bool Stopping() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_stop;
    }

    void Run() {
        char buffer[4096];
        std::string stream;
        if (m_link == KvxLink::kSerial)
            m_connection = m_socket, m_socket = -1;
        while (!Stopping()) {
            pollfd p[6] = {{m_wake[0], POLLIN, 0},    {m_socket, POLLIN, 0},
                           {m_connection, POLLIN, 0}, {m_second, POLLIN, 0},
                           {m_broadcasts, POLLIN, 0}, {m_sideUdp, POLLIN, 0}};
            if (poll(p, 6, -1) <= 0 || (p[0].revents & POLLIN))
                continue;
            if (p[5].revents & POLLIN)
                ReadDatagram(m_sideUdp, buffer, sizeof(buffer));
            if (m_link == KvxLink::kUdp) {
                if (p[1].revents & POLLIN)
                    ReadDatagram(m_socket, buffer, sizeof(buffer));
                if (p[3].revents & POLLIN)
                    ReadDatagram(m_second, buffer, sizeof(buffer));
                if (p[4].revents & POLLIN)
                    ReadDatagram(m_broadcasts, buffer, sizeof(buffer));
                continue;
            }
            if (m_socket != -1 && (p[1].revents & POLLIN)) {
                const int accepted = accept(m_socket, nullptr, nullptr);
                if (accepted >= 0) {
                    if (m_connection != -1)
                        close(m_connection);
                    int one = 1;
                    setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
                    m_connection = accepted;
                    stream.clear();
                }
            }
            if (m_connection != -1 && (p[2].revents & (POLLIN | POLLHUP | POLLERR)))
                ReadStream(buffer, sizeof(buffer), stream);
        }
    }
    void ReadDatagram(int socket, char* buffer, size_t size) {
        sockaddr_in from = {};
        socklen_t length = sizeof(from);
        const ssize_t n =
            recvfrom(socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n <= 0)
            return;
        const std::string frame(buffer, static_cast<size_t>(n));
        KvxRequest request;
        request.atSecondAddress = socket == m_second;
        request.viaDatagram = true;
        request.onSideUdp = socket == m_sideUdp;
        size_t used = 0;
        if (FrameReader(frame).Request(request, used) && used > 0)
            Reply(frame.substr(0, used), request, &from);
    }
    void ReadStream(char* buffer, size_t size, std::string& stream) {
        const ssize_t n = read(m_connection, buffer, size);
        if (n <= 0) {
            if (m_link == KvxLink::kTcp) {
                close(m_connection);
                m_connection = -1;
            }
            return;
        }
        stream.append(buffer, static_cast<size_t>(n));
        for (;;) {
            const size_t start = stream.find('<');
            if (start == std::string::npos) {
                stream.clear();
                return;
            }
            stream.erase(0, start);
            KvxRequest request;
            size_t used = 0;
            if (!FrameReader(stream).Request(request, used)) {
                stream.erase(0, 1);
                continue;
            }
            if (used == 0)
                return;
            Reply(stream.substr(0, used), request, nullptr);
            stream.erase(0, used);
        }
    }

    std::string Answer(const KvxRequest& request, uint32_t sequence, bool foreignMac) {
        std::string out = "<KVX>";
        if (foreignMac) {
            out += std::string("\x01\x05\x06\x02\x00\x00\x00\x00\x63", 9);
        } else {
            out.push_back(0);
        }
        PutVarint(out, sequence);
        PutVarint(out, request.type + 1);
        if (request.type == 4) {
            std::lock_guard<std::mutex> hold(m_lock);
            return out + FileAnswerLocked(request);
        }
        std::string fields;
        uint32_t count = 0;
        std::lock_guard<std::mutex> hold(m_lock);
        // The mode of a reboot Set is the mode the device restarts in.
        bool rebootSet = false;
        for (size_t i = 0; request.type == 2 && i < request.ids.size(); ++i)
            rebootSet =
                rebootSet || (request.ids[i] == kRebootId && request.values[i] == KvxValue::Int(1));
        for (size_t i = 0; i < request.ids.size(); ++i) {
            const uint32_t id = request.ids[i];
            if (request.type == 0 && m_cutAt != 0 && id == m_cutAt)
                break;
            const bool nextMode = rebootSet && id == kModeId;
            if (nextMode)
                m_modeAfterReboot = request.values[i];
            else if (request.type == 2)
                m_store[id] = request.values[i];
            auto it = m_store.find(id);
            PutVarint(fields, id);
            PutValue(fields, nextMode              ? request.values[i]
                             : it == m_store.end() ? KvxValue{}
                                                   : it->second);
            ++count;
            auto status = m_statuses.find(id);
            if (status != m_statuses.end()) {
                PutVarint(fields, 120);
                fields.push_back(18);
                for (int b = 3; b >= 0; --b)
                    fields.push_back(
                        static_cast<char>(static_cast<uint32_t>(status->second) >> (8 * b)));
                ++count;
            }
        }
        PutVarint(out, count);
        return out + fields;
    }

    // The answer of a file request after its message type.
    std::string FileAnswerLocked(const KvxRequest& request) {
        std::string out;
        const uint32_t op = request.fileOperation;
        const std::vector<uint32_t>& f = request.fileFields;
        PutVarint(out, op);
        auto handleOf = [&](uint32_t handle) -> OpenFile* {
            auto it = m_open.find(handle);
            return it == m_open.end() ? nullptr : &it->second;
        };
        switch (op) {
            case 1:
            case 2:
            case 8: {
                uint32_t size = 0;
                if (op == 1)
                    size = f[2];
                if (op == 2) {
                    auto it = m_files.find(f[0]);
                    if (f[0] == 111)
                        size = static_cast<uint32_t>(m_consoleOutput.size());
                    else if (it != m_files.end())
                        size = static_cast<uint32_t>(it->second.size());
                }
                uint32_t handle = 0;
                if (m_openStatus == 0 || m_openWithHandle) {
                    handle = m_nextHandle++;
                    OpenFile file;
                    file.fileType = f[0];
                    file.operation = op;
                    if (op == 2)
                        file.data = f[0] == 111 ? m_consoleOutput : m_files[f[0]];
                    m_open[handle] = file;
                }
                PutVarint(out, handle);
                PutVarint(out, kFileStart);
                PutVarint(out, size);
                PutVarint(out, m_openStatus);
                return out;
            }
            case 3: {
                if (OpenFile* file = handleOf(f[0])) {
                    const size_t at = f[1] - kFileStart;
                    if (file->data.size() < at + request.fileData.size())
                        file->data.resize(at + request.fileData.size());
                    file->data.replace(at, request.fileData.size(), request.fileData);
                }
                for (uint32_t v : f) PutVarint(out, v);
                return out;
            }
            case 4: {
                std::string data;
                if (OpenFile* file = handleOf(f[0])) {
                    const size_t at = f[1] - kFileStart;
                    if (at < file->data.size())
                        data = file->data.substr(at, f[2]);
                }
                uint32_t address = f[1];
                uint32_t size = static_cast<uint32_t>(data.size());
                if (m_readFault == KvxReadFault::kZeroSize)
                    size = 0, data.clear();
                if (m_readFault == KvxReadFault::kLargerSize)
                    data += "extra", size = static_cast<uint32_t>(data.size());
                if (m_readFault == KvxReadFault::kOtherAddress)
                    address += 1;
                PutVarint(out, f[0]);
                PutVarint(out, address);
                PutVarint(out, size);
                return out + data;
            }
            case 5: {
                uint32_t percent = 100;
                OpenFile* file = handleOf(f[0]);
                if (file && !m_commitPercents.empty()) {
                    percent =
                        m_commitPercents[std::min(file->commits, m_commitPercents.size() - 1)];
                    ++file->commits;
                }
                if (file && percent >= 100 && percent <= 999)
                    m_files[file->fileType] = file->operation == 8 ? std::string() : file->data;
                PutVarint(out, f[0]);
                PutVarint(out, percent);
                return out;
            }
            default:
                m_open.erase(f[0]);
                PutVarint(out, f[0]);
                return out;
        }
    }

    void Reply(const std::string& frame, const KvxRequest& request, const sockaddr_in* to) {
        std::function<void(const KvxRequest&)> hook;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (request.type == 4)
                hook = m_fileHook;
        }
        if (hook)
            hook(request);
        KvxFault fault;
        int nth, gap, sends;
        size_t tail = 0;
        bool reboot = false;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            fault = m_fault;
            nth = m_nth;
            gap = m_splitGapMs;
            tail = m_splitTail;
            m_sendsOfLast = frame == m_last ? m_sendsOfLast + 1 : 1;
            m_last = frame;
            sends = m_sendsOfLast;
            if (m_rebootPending && NLX_ClockTicks() - m_rebootAsked >= m_rebootDelayMs)
                RebootLocked();
            const bool down = m_rebooting && NLX_ClockTicks() - m_rebootedAt < m_downMs;
            const bool wrongAddress = request.atSecondAddress != m_atSecondAddress;
            KvxRequest recorded = request;
            recorded.frame = frame;
            const bool ignored =
                !m_mac.empty() && ((request.macFilter && request.filterMac != m_mac) ||
                                   std::find(request.ignoredMacs.begin(), request.ignoredMacs.end(),
                                             m_mac) != request.ignoredMacs.end());
            const bool filtered =
                ignored || (m_onlyBroadcasts && !request.broadcast && !request.macFilter);
            recorded.answered = !down && !wrongAddress && !filtered &&
                                fault != KvxFault::kNoReply &&
                                !(fault == KvxFault::kReplyToNthSend && sends < nth);
            m_requests.push_back(recorded);
            if (!recorded.answered)
                return;
            uint32_t delay = 1;
            for (size_t i = 0; request.type == 2 && i < request.ids.size(); ++i) {
                reboot = reboot ||
                         (request.ids[i] == kRebootId && request.values[i] == KvxValue::Int(1)) ||
                         request.ids[i] == kResetId;
                if (request.ids[i] == kRebootDelayId)
                    delay = static_cast<uint32_t>(request.values[i].number);
            }
            if (reboot && delay > 1) {
                reboot = false;
                m_rebootPending = true;
                m_rebootAsked = NLX_ClockTicks();
                m_rebootDelayMs = delay;
            }
        }
        uint32_t sequence = request.sequence;
        if (fault == KvxFault::kWrongSequence)
            sequence = sequence == 207 ? 48 : sequence + 1;
        std::string reply = Answer(request, sequence, fault == KvxFault::kForeignMac);
        if (fault == KvxFault::kGarbageBeforeFrame)
            reply = std::string("\x00\x55<K\xAA", 5) + reply;
        if (fault == KvxFault::kCutReply && reply.size() > 4)
            reply.resize(reply.size() - 4);
        const int from = request.onSideUdp                        ? m_sideUdp
                         : request.atSecondAddress                ? m_second
                         : fault == KvxFault::kReplyFromOtherPort ? m_other
                                                                  : m_socket;
        if (fault == KvxFault::kSplitReply) {
            const size_t half =
                tail != 0 && tail < reply.size() ? reply.size() - tail : reply.size() / 2;
            Send(from, reply.substr(0, half), to);
            NLX_WaitFor(m_lock, m_stopped, gap, [&] { return m_stop; });
            Send(from, reply.substr(half), to);
        } else {
            Send(from, reply, to);
        }
        ++m_replies;
        if (reboot)
            Reboot();
    }
    void Reboot() {
        std::lock_guard<std::mutex> hold(m_lock);
        RebootLocked();
    }
    void RebootLocked() {
        m_rebootPending = false;
        if (m_modeAfterReboot) {
            m_store[kModeId] = *m_modeAfterReboot;
            m_modeAfterReboot.reset();
        }
        ++m_reboots;
        m_rebooting = true;
        m_rebootedAt = NLX_ClockTicks();
        if (!m_keepBootId) {
            auto it = m_store.find(kBootId);
            const int32_t old = it == m_store.end() ? 0 : it->second.number;
            m_store[kBootId] = KvxValue::Int(old + 1);
        }
        if (m_moveOnReboot)
            m_atSecondAddress = true;
        if (m_broadcastsAfterReboot)
            m_onlyBroadcasts = true;
    }
    void Send(int socket, const std::string& bytes, const sockaddr_in* to) {
        if (to)
            sendto(socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(to),
                   sizeof(*to));
        else if (m_connection != -1 && write(m_connection, bytes.data(), bytes.size()) < 0) {
        }
    }

    static constexpr uint32_t kBootId = 4;
    static constexpr uint32_t kRebootId = 9;
    static constexpr uint32_t kRebootDelayId = 10;
    static constexpr uint32_t kResetId = 116;
    static constexpr uint32_t kModeId = 2;

    const KvxLink m_link;
    int m_socket = -1;
    int m_other = -1;
    int m_second = -1;
    int m_broadcasts = -1;  // answered from m_socket, so they come from its address
    bool m_onlyBroadcasts = false;
    std::string m_mac;
    bool m_broadcastsAfterReboot = false;
    uint32_t m_downMs = 0;
    bool m_keepBootId = false;
    bool m_moveOnReboot = false;
    bool m_atSecondAddress = false;
    bool m_rebooting = false;
    uint32_t m_rebootedAt = 0;
    bool m_rebootPending = false;
    uint32_t m_rebootAsked = 0;
    uint32_t m_rebootDelayMs = 0;
    int m_reboots = 0;
    int m_connection = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_stopped;
    bool m_stop = false;
    KvxFault m_fault = KvxFault::kNone;
    int m_nth = 2;
    int m_splitGapMs = 20;
    size_t m_splitTail = 0;
    std::string m_last;
    int m_sendsOfLast = 0;
    std::atomic<int> m_replies{0};
    std::map<uint32_t, KvxValue> m_store;
    std::optional<KvxValue> m_modeAfterReboot;
    struct OpenFile {
        uint32_t fileType = 0;
        uint32_t operation = 0;
        std::string data;
        size_t commits = 0;
    };
    int m_sideUdp = -1;
    std::map<uint32_t, std::string> m_files;
    std::map<uint32_t, OpenFile> m_open;
    uint32_t m_nextHandle = 1;
    std::vector<uint32_t> m_commitPercents;
    uint32_t m_openStatus = 0;
    bool m_openWithHandle = false;
    KvxReadFault m_readFault = KvxReadFault::kNone;
    std::string m_consoleOutput;
    std::function<void(const KvxRequest&)> m_fileHook;
    uint32_t m_cutAt = 0;
    std::map<uint32_t, int32_t> m_statuses;
    std::vector<KvxRequest> m_requests;
};

}  // namespace kvx_test
