#pragma once
// The simulation protocol over a real link, for the tests of every subsystem
// that talks to a device: each request travels through a transport to a
// peer thread on loopback (UDP datagrams or one TCP connection at a time),
// which answers it from a device object (the simulator's answers,
// NLX_MessageDevice::SimulateResponse) and sends the values back. A test
// sets a failure mode on the peer to see how the link side copes.
//
// Frame: 7E, length (16 bits, big-endian) of what follows, sequence byte,
// then the body. Request body: message id (32 bits), count, then per
// argument a kind byte (0 number: 32 bits; 1 text: 16-bit count of 16-bit
// characters). Response body: status (32 bits), count, then per value a
// kind byte (0 number, 1 text, 2 bytes: 16-bit count and the bytes).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "comms/IoHandleSocket.h"
#include "comms/MessageFactory.h"
#include "comms/MessagePhysical.h"
#include "comms/MessageSimulator.h"
#include "core/Lock.h"
#include "core/Variant.h"
#include "support/FakeDevice.h"
#include "support/LoopbackSocket.h"

namespace nlx_test {

// What one opening looks like from the device object's side.
struct LinkCounters {
    std::atomic<int32_t> sends{0};
    std::atomic<size_t> mostOutstanding{0};
    std::atomic<NLX_MessageParent*> camera{nullptr};
    static LinkCounters& Instance() {
        static LinkCounters counters;
        return counters;
    }
    void Reset(NLX_MessageParent* parent) {
        sends = 0;
        mostOutstanding = 0;
        camera = parent;
    }
};

class ByteWriter {
  public:
    void U8(uint32_t v) { bytes.push_back(static_cast<char>(v & 0xFF)); }
    void U16(uint32_t v) {
        U8(v >> 8);
        U8(v);
    }
    void U32(uint32_t v) {
        U16(v >> 16);
        U16(v & 0xFFFF);
    }
    void Text(const std::wstring& text) {
        U16(static_cast<uint32_t>(text.size()));
        for (wchar_t c : text) U16(static_cast<uint32_t>(c) & 0xFFFF);
    }
    std::string bytes;
};

class ByteReader {
  public:
    ByteReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool U8(uint32_t& v) {
        if (m_at >= m_size)
            return false;
        v = m_data[m_at++];
        return true;
    }
    bool U16(uint32_t& v) {
        uint32_t a = 0, b = 0;
        if (!U8(a) || !U8(b))
            return false;
        v = (a << 8) | b;
        return true;
    }
    bool U32(uint32_t& v) {
        uint32_t a = 0, b = 0;
        if (!U16(a) || !U16(b))
            return false;
        v = (a << 16) | b;
        return true;
    }
    bool Text(std::wstring& text) {
        uint32_t n = 0;
        if (!U16(n) || n * 2 > m_size - m_at)
            return false;
        text.clear();
        for (uint32_t i = 0, c = 0; i < n && U16(c); ++i) text.push_back(static_cast<wchar_t>(c));
        return true;
    }
    bool Bytes(std::string& out) {
        uint32_t n = 0;
        if (!U16(n) || n > m_size - m_at)
            return false;
        out.assign(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += n;
        return true;
    }

  private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

inline std::string Frame(uint32_t sequence, const std::string& body) {
    ByteWriter w;
    w.U8(0x7E);
    w.U16(static_cast<uint32_t>(body.size() + 1));
    w.U8(sequence);
    return w.bytes + body;
}

// The bytes of a whole frame at the start of 'bytes' (0 while incomplete).
inline size_t FrameLength(const uint8_t* bytes, size_t count) {
    if (count < 3)
        return 0;
    const size_t total = 3u + ((static_cast<size_t>(bytes[1]) << 8) | bytes[2]);
    return count >= total ? total : 0;
}

// The request and response message of the simulation protocol on a link.
class LinkSimMessage : public NLX_MessagePhysical {
  public:
    NLX_Status GenerateRawSendBuffer() override {
        LinkCounters& counters = LinkCounters::Instance();
        ++counters.sends;
        if (NLX_MessageParent* camera = counters.camera.load()) {
            const size_t now = camera->GetChildCount();
            size_t most = counters.mostOutstanding.load();
            while (now > most && !counters.mostOutstanding.compare_exchange_weak(most, now)) {
            }
        }
        ByteWriter body;
        body.U32(static_cast<uint32_t>(GetMessageId()));
        body.U8(static_cast<uint32_t>(GetRequestArgCount()));
        for (size_t i = 0; i < GetRequestArgCount(); ++i) {
            NLX_Variant arg;
            GetRequestArg(i, arg);
            std::wstring text;
            uint32_t number = 0;
            if (arg.GetType() == NLX_VARIANT_STRING_UNICODE &&
                arg.GetUnicodeString(text) == NLX_STATUS_OK) {
                body.U8(1);
                body.Text(text);
            } else {
                arg.GetInteger(number);
                body.U8(0);
                body.U32(number);
            }
        }
        ClearRawBuffer();
        const std::string frame = Frame(GetSequenceNumber() & 0xFF, body.bytes);
        return AppendRawBytes(frame.data(), static_cast<uint32_t>(frame.size()));
    }
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override {
        missing = frameLength = 0;
        if (count > 0 && bytes[0] != 0x7E) {
            frameLength = 1;
            return NLX_STATUS_OK;
        }
        if (count < 3) {
            missing = 3 - count;
            return NLX_STATUS_OK;
        }
        const uint32_t total = 3u + ((static_cast<uint32_t>(bytes[1]) << 8) | bytes[2]);
        if (count < total)
            missing = total - count;
        else
            frameLength = total;
        return NLX_STATUS_OK;
    }
    NLX_Status ParseRawReadBufferForAResponse() override {
        const uint8_t* raw = GetRawBuffer();
        const uint32_t n = GetRawLength();
        if (n < 4 || raw[0] != 0x7E)
            return NLX_STATUS_COM_MESSAGE_BAD;
        SetSequenceNumber(raw[3]);
        ByteReader r(raw + 4, n - 4);
        uint32_t status = 0, count = 0;
        if (!r.U32(status) || !r.U8(count))
            return NLX_STATUS_COM_MESSAGE_BAD;
        ClearResponseValues();
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t kind = 0, number = 0;
            std::wstring text;
            std::string bytes;
            if (!r.U8(kind))
                return NLX_STATUS_COM_MESSAGE_BAD;
            if (kind == 0 && r.U32(number))
                AppendResponseValue(NLX_Variant(static_cast<int32_t>(number)));
            else if (kind == 1 && r.Text(text))
                AppendResponseString(text);
            else if (kind == 2 && r.Bytes(bytes))
                AppendResponseBytes(bytes);
            else
                return NLX_STATUS_COM_MESSAGE_BAD;
        }
        return static_cast<NLX_Status>(status);
    }
};

inline NLX_Status CreateLinkSimMessage(int32_t, NLX_Message*& out) {
    out = new LinkSimMessage;
    return NLX_STATUS_OK;
}

class PeerRequest : public NLX_Message {
  public:
    NLX_Status Run() override { return NLX_STATUS_OK; }
};

// One request as the peer received it: its id, its number arguments and
// its text arguments.
struct ReceivedRequest {
    int32_t id = 0;
    std::vector<uint32_t> args;
    std::vector<std::wstring> texts;
};

enum class PeerLink { kUdp, kTcp };

// What the peer does with the requests from the moment it is set.
enum class PeerFault {
    kNone,
    kNoReply,
    kReplyToNthSend,      // each request is answered from its nth send on
    kWrongSequence,       // the reply carries the next sequence number
    kGarbageBeforeFrame,  // bytes that are no frame start precede the reply
    kReplyFromOtherPort,  // UDP: the reply leaves from a second socket
    kSplitReply,          // the reply goes out in two writes (or datagrams)
};

// Answers on loopback until it is destroyed; the answers come from the
// given device (a FakeDevice of the simulation protocol when none is given),
// on the peer's thread.
class LoopbackSimulator {
  public:
    explicit LoopbackSimulator(PeerLink link = PeerLink::kUdp,
                               std::unique_ptr<NLX_MessageDevice> answerer = nullptr)
        : m_link(link), m_device(std::move(answerer)) {
        if (!m_device)
            m_device = std::make_unique<FakeDevice>(NLX_PROTOCOL_SIMULATION);
        const bool tcp = link == PeerLink::kTcp;
        m_socket = Bound(tcp ? SOCK_STREAM : SOCK_DGRAM, port);
        m_other = Bound(SOCK_DGRAM, otherPort);
        if (tcp)
            listen(m_socket, 4);
        if (pipe(m_wake) != 0)
            m_wake[0] = m_wake[1] = -1;
        m_thread = std::thread([this] { Run(); });
    }
    ~LoopbackSimulator() {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stop = true;
        }
        m_stopped.notify_all();
        const char stop = 1;
        if (write(m_wake[1], &stop, 1) != 1) {
        }
        m_thread.join();
        for (int fd : {m_socket, m_other, m_connection, m_wake[0], m_wake[1]})
            if (fd != -1)
                close(fd);
    }
    LoopbackSimulator(const LoopbackSimulator&) = delete;
    LoopbackSimulator& operator=(const LoopbackSimulator&) = delete;

    void SetFault(PeerFault fault, int nth = 2) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_fault = fault;
        m_nth = nth;
    }
    // The pause between the two writes of a split reply, on the framework
    // clock (a test clock must be advanced past it).
    void SetSplitGap(int milliseconds) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_splitGapMs = milliseconds;
    }
    std::vector<int32_t> Received() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_received;
    }
    std::vector<ReceivedRequest> Requests() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_requests;
    }
    std::vector<ReceivedRequest> RequestsOf(int32_t id) {
        std::vector<ReceivedRequest> found;
        for (ReceivedRequest& request : Requests())
            if (request.id == id)
                found.push_back(std::move(request));
        return found;
    }
    void ClearReceived() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_received.clear();
        m_requests.clear();
    }
    int Replies() const { return m_replies.load(); }
    int Connections() const { return m_connections.load(); }

    int port = 0;
    int otherPort = 0;  // where replies leave from under kReplyFromOtherPort

  private:
    static int Bound(int type, int& boundPort) { return BindLoopback(type, boundPort); }
    bool Stopping() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_stop;
    }

    void Run() {
        uint8_t buffer[4096];
        std::string stream;  // TCP bytes not yet framed
        while (!Stopping()) {
            pollfd p[3] = {
                {m_wake[0], POLLIN, 0}, {m_socket, POLLIN, 0}, {m_connection, POLLIN, 0}};
            if (poll(p, m_connection != -1 ? 3 : 2, -1) <= 0 || (p[0].revents & POLLIN))
                continue;
            if (m_link == PeerLink::kUdp) {
                if (p[1].revents & POLLIN)
                    ReadDatagram(buffer, sizeof(buffer));
                continue;
            }
            if (p[1].revents & POLLIN)
                Accept(stream);
            if (m_connection != -1 && (p[2].revents & (POLLIN | POLLHUP | POLLERR)))
                ReadStream(buffer, sizeof(buffer), stream);
        }
    }
    void ReadDatagram(uint8_t* buffer, size_t size) {
        sockaddr_in from = {};
        socklen_t length = sizeof(from);
        const ssize_t n =
            recvfrom(m_socket, buffer, size, 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 4 || buffer[0] != 0x7E)
            return;
        Reply(std::string(reinterpret_cast<char*>(buffer), static_cast<size_t>(n)), &from);
    }
    void Accept(std::string& stream) {
        const int accepted = accept(m_socket, nullptr, nullptr);
        if (accepted < 0)
            return;
        if (m_connection != -1)
            close(m_connection);
        int one = 1;
        setsockopt(accepted, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        m_connection = accepted;
        stream.clear();
        ++m_connections;
    }
    void ReadStream(uint8_t* buffer, size_t size, std::string& stream) {
        const ssize_t n = recv(m_connection, buffer, size, 0);
        if (n <= 0) {
            close(m_connection);
            m_connection = -1;
            return;
        }
        stream.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
        for (;;) {
            while (!stream.empty() && static_cast<uint8_t>(stream[0]) != 0x7E) stream.erase(0, 1);
            const size_t length =
                FrameLength(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
            if (length < 4)
                return;
            Reply(stream.substr(0, length), nullptr);
            stream.erase(0, length);
        }
    }

    // Applies the failure mode to the answer of one request.
    void Reply(const std::string& request, const sockaddr_in* to) {
        PeerFault fault;
        int nth, gap, sends;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            fault = m_fault;
            nth = m_nth;
            gap = m_splitGapMs;
            m_sendsOfLast = request == m_last ? m_sendsOfLast + 1 : 1;
            m_last = request;
            sends = m_sendsOfLast;
        }
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(request.data());
        uint32_t sequence = bytes[3];
        std::string reply = Answer(bytes + 4, request.size() - 4);
        if (fault == PeerFault::kNoReply || (fault == PeerFault::kReplyToNthSend && sends < nth))
            return;
        if (fault == PeerFault::kWrongSequence)
            sequence = (sequence + 1) & 0xFF;
        reply = Frame(sequence, reply);
        if (fault == PeerFault::kGarbageBeforeFrame)
            reply = std::string("\x00\x55\xAA", 3) + reply;
        const int from = fault == PeerFault::kReplyFromOtherPort ? m_other : m_socket;
        if (fault == PeerFault::kSplitReply) {
            const size_t half = reply.size() / 2;
            Send(from, reply.substr(0, half), to);
            NLX_WaitFor(m_lock, m_stopped, gap, [&] { return m_stop; });
            Send(from, reply.substr(half), to);
        } else {
            Send(from, reply, to);
        }
        ++m_replies;
    }
    void Send(int socket, const std::string& bytes, const sockaddr_in* to) {
        if (to)
            sendto(socket, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(to),
                   sizeof(*to));
        else if (m_connection != -1)
            send(m_connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }

    // The response body for a request body; records the request.
    std::string Answer(const uint8_t* body, size_t size) {
        ByteReader r(body, size);
        uint32_t id = 0, count = 0;
        r.U32(id);
        r.U8(count);
        PeerRequest request;
        request.Initialize(m_device.get(), static_cast<int32_t>(id));
        ReceivedRequest received{static_cast<int32_t>(id), {}, {}};
        for (uint32_t i = 0, kind = 0; i < count && r.U8(kind); ++i) {
            uint32_t number = 0;
            std::wstring text;
            if (kind == 1 && r.Text(text)) {
                request.AppendRequestArgString(text);
                received.texts.push_back(text);
            } else if (r.U32(number)) {
                request.AppendRequestArgUInt(number);
                received.args.push_back(number);
            }
        }
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_received.push_back(received.id);
            m_requests.push_back(std::move(received));
        }
        ByteWriter out;
        std::vector<NLX_Variant> values;
        NLX_Status status = NLX_STATUS_OK;
        if (NLX_MessageIdName(static_cast<int32_t>(id)) != nullptr) {
            status = m_device->SimulateResponse(request);
            for (size_t i = 0; i < request.GetResponseValueCount(); ++i) {
                values.emplace_back();
                request.GetResponseValue(i, values.back());
            }
        } else {
            // Outside the simulator's list: a reading of 0 (a range 0 to 0).
            values.emplace_back(0u);
            values.emplace_back(0u);
        }
        // Reads that the simulator answers with nothing (tracking) read 0.
        if (values.empty())
            values.emplace_back(0u);
        out.U32(static_cast<uint32_t>(status));
        out.U8(static_cast<uint32_t>(values.size()));
        for (const NLX_Variant& value : values) {
            std::wstring text;
            std::string bytes;
            int32_t number = 0;
            if (value.GetUnicodeString(text) == NLX_STATUS_OK) {
                out.U8(1);
                out.Text(text);
            } else if (value.GetOctetString(bytes) == NLX_STATUS_OK) {
                out.U8(2);
                out.U16(static_cast<uint32_t>(bytes.size()));
                out.bytes += bytes;
            } else {
                value.GetInteger(number);
                out.U8(0);
                out.U32(static_cast<uint32_t>(number));
            }
        }
        return out.bytes;
    }

    const PeerLink m_link;
    int m_socket = -1;
    int m_other = -1;
    int m_connection = -1;  // the peer thread's own
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_stopped;
    bool m_stop = false;
    PeerFault m_fault = PeerFault::kNone;
    int m_nth = 2;
    int m_splitGapMs = 20;
    std::string m_last;  // the request bytes of the last send
    int m_sendsOfLast = 0;
    std::atomic<int> m_replies{0};
    std::atomic<int> m_connections{0};
    std::vector<int32_t> m_received;
    std::vector<ReceivedRequest> m_requests;
    std::unique_ptr<NLX_MessageDevice> m_device;
};

}  // namespace nlx_test
