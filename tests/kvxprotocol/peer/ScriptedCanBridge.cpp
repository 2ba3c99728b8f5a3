/*
 * A peer thread cuts a byte stream into CAN frames, works out each reply from scripted state and
 * writes it back on the same connection. Bytes pass from Run to ReadStream, which splits them with
 * FrameAt, and on to Handle, which gets the reply from AnswerLocked. Tests script and inspect the
 * peer from their own thread, so the shared state sits behind one mutex, and the methods ending in
 * Locked expect it to be held. The connection descriptor belongs to the peer thread until the
 * destructor has joined it.
 */
#include "kvxprotocol/peer/ScriptedCanBridge.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace kvx_test {

namespace {

// The two length bytes follow the five characters of "<KVX>" and count the whole frame, themselves
// included, so no frame is shorter than 7.
constexpr size_t kLengthAt = 5;
constexpr size_t kMinFrame = 7;
constexpr size_t kMaxFrame = 4096;
constexpr int32_t kMotorBoard = 0x280;
constexpr int32_t kCameraBoard = 0x300;
constexpr uint32_t kPassThroughData = 69;
constexpr uint32_t kBootHelloField = 2304;
constexpr int32_t kBootBase = 0x1F020000;

bool IsBootLoader(int32_t canId) {
    // Clearing the low eight bits drops command and node: 0x1F020041 (command 1, node 1) still
    // gives 0x1F020000.
    return (canId & ~0xFF) == kBootBase;
}

void PutLittleEndian32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// The CAN message identifier in a maker's frame's address options (-1:
// none), read after "<KVX>".
int32_t CanIdOf(const std::string& plain) {
    // FrameAt passes no frame under 7 bytes, so plain keeps at least the five header characters
    // and substr cannot throw.
    const std::string rest = plain.substr(5);
    FrameReader reader(rest);
    uint32_t options = 0;
    if (!reader.Varint(options))
        return -1;
    int32_t id = -1;
    for (uint32_t i = 0; i < options; ++i) {
        uint32_t kind = 0, n = 0;
        std::string data;
        if (!reader.Varint(kind) || !reader.Varint(n) || !reader.Take(n, data))
            return -1;
        // The identifier is four bytes, lowest first: 80 02 00 00 gives 0x280. If the option comes
        // twice, the last one counts.
        if (kind == 8 && data.size() == 4) {
            uint32_t v = 0;
            for (int b = 3; b >= 0; --b) v = v << 8 | static_cast<uint8_t>(data[b]);
            id = static_cast<int32_t>(v);
        }
    }
    return id;
}

}  // namespace

ScriptedCanBridge::ScriptedCanBridge(KvxLink link, int serialFd) : m_link(link) {
    if (link == KvxLink::kSerial) {
        m_connection = serialFd;
    } else {
        m_listen = socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
        // The port in the address is still 0, so the system picks a free one; getsockname reads it
        // back for the tests.
        bind(m_listen, reinterpret_cast<sockaddr*>(&at), sizeof(at));
        socklen_t size = sizeof(at);
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&at), &size);
        port = ntohs(at.sin_port);
        listen(m_listen, 4);
    }
    if (pipe(m_wake) != 0)
        m_wake[0] = m_wake[1] = -1;
    // The thread starts last because Run polls the descriptors set up above.
    m_thread = std::thread([this] { Run(); });
}

ScriptedCanBridge::~ScriptedCanBridge() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        // The flag must be set before the wake byte is written: Run, once woken, goes back to
        // check it and would otherwise poll again.
        m_stop = true;
    }
    const char stop = 1;
    if (write(m_wake[1], &stop, 1) != 1) {
    }
    // Run may still be using the descriptors, so they are closed after the join.
    m_thread.join();
    for (int fd : {m_listen, m_connection, m_wake[0], m_wake[1]})
        if (fd != -1)
            close(fd);
}

void ScriptedCanBridge::AddBoard(int32_t canId, int32_t model, const std::string& name,
                                 const std::string& version) {
    std::lock_guard<std::mutex> hold(m_lock);
    Board& board = m_boards[canId];
    board.store[1] = KvxValue::Int(model);
    board.store[16] = KvxValue::Text(name);
    board.store[102] = KvxValue::Text(version);
}

void ScriptedCanBridge::StoreOnBoard(int32_t canId, uint32_t id, const KvxValue& value) {
    std::lock_guard<std::mutex> hold(m_lock);
    // An identifier without a board gets one here, and it answers from then on.
    m_boards[canId].store[id] = value;
}

void ScriptedCanBridge::ScriptCamera(uint32_t messageId, const std::string& answer) {
    std::lock_guard<std::mutex> hold(m_lock);
    m_cameraAnswers[messageId] = answer;
}

void ScriptedCanBridge::SetBootLoader(uint32_t node, bool present) {
    std::lock_guard<std::mutex> hold(m_lock);
    // A node that was never scripted has a boot loader, since the map creates entries as present.
    m_bootLoaders[node].present = present;
}

void ScriptedCanBridge::SetBootLoaderError(uint32_t command, uint8_t error) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (command < 3)
        m_bootErrors[command] = error;
}

void ScriptedCanBridge::VanishOnReboot() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_vanishOnReboot = true;
}

std::vector<CanRequest> ScriptedCanBridge::Requests() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_requests;
}

std::vector<CanRequest> ScriptedCanBridge::RequestsTo(int32_t canId) {
    std::vector<CanRequest> out;
    // Requests takes the lock itself and returns a copy; holding the lock here as well would
    // deadlock.
    for (const CanRequest& r : Requests())
        if (r.canId == canId)
            out.push_back(r);
    return out;
}

std::vector<std::string> ScriptedCanBridge::CameraFrames() {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_cameraFrames;
}

std::vector<std::string> ScriptedCanBridge::Packets(uint32_t node) {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_bootLoaders[node].packets;
}

std::vector<std::string> ScriptedCanBridge::StartRecords(uint32_t node) {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_bootLoaders[node].starts;
}

bool ScriptedCanBridge::Idle() {
    std::lock_guard<std::mutex> hold(m_lock);
    // Before the first request this is false, so a peer that has heard nothing does not count as
    // idle.
    return !m_requests.empty() &&
           (!m_requests.back().answered || m_requests.back().emptyBootAnswer);
}

// ---------------------------------------------------------------- link

void ScriptedCanBridge::Run() {
    std::string stream;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_stop)
                return;
        }
        // poll skips negative descriptors and reports no events for them, so one array serves both
        // the serial and the TCP link.
        pollfd p[3] = {{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}, {m_connection, POLLIN, 0}};
        if (poll(p, 3, -1) <= 0 || (p[0].revents & POLLIN))
            continue;
        if (m_listen != -1 && (p[1].revents & POLLIN)) {
            const int accepted = accept(m_listen, nullptr, nullptr);
            if (accepted >= 0) {
                if (m_connection != -1)
                    close(m_connection);
                const int one = 1;
                setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
                m_connection = accepted;
                // A new client replaces the old one, and half a frame left by the old one must not
                // be joined to the new bytes.
                stream.clear();
            }
        }
        if (m_connection != -1 && (p[2].revents & (POLLIN | POLLHUP | POLLERR)))
            ReadStream(stream);
    }
}

void ScriptedCanBridge::ReadStream(std::string& stream) {
    char buffer[4096];
    const ssize_t n = read(m_connection, buffer, sizeof(buffer));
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
        size_t length = 0;
        if (!FrameAt(stream, length)) {
            // Dropping just the '<' lets the search find a real frame that begins inside the
            // rejected bytes.
            stream.erase(0, 1);
            continue;
        }
        // The frame is incomplete: its bytes stay in the stream until the next read adds more.
        if (length == 0)
            return;
        Handle(stream.substr(0, length));
        stream.erase(0, length);
    }
}

bool ScriptedCanBridge::FrameAt(const std::string& stream, size_t& length) {
    length = 0;
    const std::string header = "<KVX>";
    // Only as much of the header as has arrived is compared, so "<KV" counts as a possible frame
    // with length 0, while "<KX" is refused.
    if (stream.compare(0, std::min(stream.size(), header.size()), header, 0,
                       std::min(stream.size(), header.size())) != 0)
        return false;
    if (stream.size() < kMinFrame)
        return true;
    // High byte first: 01 2C means 300 bytes.
    const size_t n = size_t{static_cast<uint8_t>(stream[kLengthAt])} << 8 |
                     static_cast<uint8_t>(stream[kLengthAt + 1]);
    if (n < kMinFrame || n > kMaxFrame)
        return false;
    if (stream.size() >= n)
        length = n;
    return true;
}

void ScriptedCanBridge::Handle(const std::string& frame) {
    // The maker's frame without the length field.
    const std::string plain = frame.substr(0, kLengthAt) + frame.substr(kLengthAt + 2);
    CanRequest recorded;
    recorded.canId = CanIdOf(plain);
    size_t used = 0;
    // A frame that cannot be parsed is neither recorded nor answered.
    if (!FrameReader(plain).Request(recorded.request, used) || used == 0)
        return;
    std::string reply;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        reply = AnswerLocked(recorded.canId, recorded.request, recorded.answered,
                             recorded.emptyBootAnswer);
        // The request is recorded under the same lock as its effects and before the reply is
        // written, so a client that has its answer already finds the request in Requests.
        m_requests.push_back(recorded);
    }
    if (reply.empty() || m_connection == -1)
        return;
    if (write(m_connection, reply.data(), reply.size()) < 0) {
    }
}

std::string ScriptedCanBridge::AnswerLocked(int32_t canId, const KvxRequest& request,
                                            bool& answered, bool& emptyBoot) {
    answered = false;
    emptyBoot = false;
    const bool bootLoader = IsBootLoader(canId);
    auto board = m_boards.find(canId);
    if (!bootLoader && board == m_boards.end())
        return {};  // nobody at that identifier
    std::string fields;
    uint32_t count = 0;
    for (size_t i = 0; i < request.ids.size(); ++i) {
        const uint32_t id = request.ids[i];
        KvxValue value;
        if (bootLoader && request.type == 2 && id >= kBootHelloField && id <= kBootHelloField + 3) {
            // The command comes from the field, not from the CAN identifier: field 2306 is command
            // 2, a packet.
            const uint32_t command = id - kBootHelloField;
            const uint32_t node = static_cast<uint32_t>(canId) & 0x3F;
            BootLoader& loader = m_bootLoaders[node];
            // Start records are kept even when the boot loader is absent; packets are not.
            if (command == 1)
                loader.starts.push_back(request.values[i].bytes);
            if (command == 2 && loader.present)
                loader.packets.push_back(request.values[i].bytes);
            if (command == 3 && m_vanishOnReboot) {
                loader.present = false;
                // Node 1 stands for the camera board, any other node for the motor board. The
                // iterator found above may now be invalid, but the boot loader branches never use
                // it.
                m_boards.erase(node == 1 ? kCameraBoard : kMotorBoard);
            }
            emptyBoot = !loader.present;
            // Testing for command 3 first also keeps the index inside m_bootErrors, which has
            // three entries.
            value = KvxValue::Bytes(!loader.present || command == 3
                                        ? std::string()
                                        : std::string(1, static_cast<char>(m_bootErrors[command])));
        } else if (!bootLoader && request.type == 2 && id == kPassThroughData &&
                   canId == kCameraBoard) {
            value = KvxValue::Bytes(CameraAnswerLocked(request.values[i].bytes));
        } else if (!bootLoader) {
            // A Set is stored before the lookup, so its answer carries the new value; a Get of an
            // id never stored answers with a default value.
            if (request.type == 2)
                board->second.store[id] = request.values[i];
            auto it = board->second.store.find(id);
            if (it != board->second.store.end())
                value = it->second;
        } else if (request.type == 2) {
            value = request.values[i];
        }
        PutVarint(fields, id);
        PutValue(fields, value);
        ++count;
    }
    answered = true;
    std::string plain = "<KVX>";
    plain.push_back(1);
    PutVarint(plain, 8);
    PutVarint(plain, 4);
    PutLittleEndian32(plain, static_cast<uint32_t>(canId));
    PutVarint(plain, request.sequence);
    // The answer's type is the request's plus one, so a Set (2) is answered with 3.
    PutVarint(plain, request.type + 1);
    PutVarint(plain, count);
    plain += fields;
    // The 2 is the length field itself: 20 bytes of plain give 22, sent as 00 16.
    const size_t n = plain.size() + 2;
    return plain.substr(0, kLengthAt) + static_cast<char>(n >> 8) + static_cast<char>(n) +
           plain.substr(kLengthAt);
}

std::string ScriptedCanBridge::CameraAnswerLocked(const std::string& frame) {
    m_cameraFrames.push_back(frame);
    // A frame too short is still recorded; its empty answer goes back wrapped in field 69.
    if (frame.size() < 5)
        return {};
    // Bytes 2 and 3 hold the message identifier, high byte first: 04 07 looks up 0x0407.
    const uint32_t id =
        uint32_t{static_cast<uint8_t>(frame[2])} << 8 | static_cast<uint8_t>(frame[3]);
    auto it = m_cameraAnswers.find(id);
    return it != m_cameraAnswers.end() ? it->second : std::string("\x90\x01\xFF", 3);
}

}  // namespace kvx_test
