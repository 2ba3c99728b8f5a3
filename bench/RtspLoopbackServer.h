#pragma once
// An RTSP server on loopback for one client and one H.264 clip: it answers
// OPTIONS, DESCRIBE, SETUP (interleaved on the connection), PLAY, keep-alives
// and TEARDOWN, and streams the clip's pictures in a loop (single NAL units
// and FU-A at 1,400 bytes) as fast as the client takes them: a picture goes
// out only while fewer than the window are sent and not yet taken, so that
// the client's queues never fill and nothing is dropped.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "RtpPacketiser.h"
#include "core/Base64.h"

namespace nlx_bench {

class RtspLoopbackServer {
  public:
    // Each picture as its NAL units, without start codes; the first picture
    // holds the parameter sets.
    RtspLoopbackServer(std::vector<std::vector<Bytes>> pictures, int64_t window)
        : m_pictures(std::move(pictures)), m_window(window) {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof(address);
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            listen(m_listener, 1) == 0 &&
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            m_port = ntohs(address.sin_port);
        m_requests = std::thread([this] { Serve(); });
    }
    ~RtspLoopbackServer() {
        {
            std::lock_guard<std::mutex> held(m_lock);
            m_stop = true;
        }
        m_changed.notify_all();
        shutdown(m_listener, SHUT_RDWR);
        if (m_connection >= 0)
            shutdown(m_connection, SHUT_RDWR);
        m_requests.join();
        if (m_stream.joinable())
            m_stream.join();
        close(m_listener);
        if (m_connection >= 0)
            close(m_connection);
    }
    RtspLoopbackServer(const RtspLoopbackServer&) = delete;
    RtspLoopbackServer& operator=(const RtspLoopbackServer&) = delete;

    int Port() const { return m_port; }
    // The client has taken this many pictures.
    void Taken(int64_t pictures) {
        {
            std::lock_guard<std::mutex> held(m_lock);
            m_taken = pictures;
        }
        m_changed.notify_all();
    }

  private:
    static uint8_t NalType(const Bytes& unit) { return unit.empty() ? 0 : unit[0] & 0x1F; }

    const Bytes* FindUnit(uint8_t type) const {
        for (const Bytes& unit : m_pictures.front())
            if (NalType(unit) == type)
                return &unit;
        return nullptr;
    }
    static std::string Base64(const Bytes* unit) {
        std::string text;
        if (unit != nullptr)
            NLX_Base64Encode(unit->data(), unit->size(), text);
        return text;
    }

    void Send(const void* data, size_t size) {
        std::lock_guard<std::mutex> held(m_writeLock);
        SendLocked(data, size);
    }
    void SendLocked(const void* data, size_t size) {
        const char* at = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t sent = ::send(m_connection, at, size, MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            at += sent;
            size -= static_cast<size_t>(sent);
        }
    }
    void Reply(const std::string& cseq, const std::string& headers, const std::string& body = {}) {
        std::string text = "RTSP/1.0 200 OK\r\nCSeq: " + cseq + "\r\n" + headers;
        if (!body.empty())
            text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        text += "\r\n" + body;
        Send(text.data(), text.size());
    }

    static std::string Header(const std::string& head, const std::string& name) {
        const size_t at = head.find("\r\n" + name + ":");
        if (at == std::string::npos)
            return {};
        size_t from = head.find_first_not_of(' ', at + name.size() + 3);
        const size_t end = head.find("\r\n", from);
        return head.substr(from, end - from);
    }

    void Serve() {
        const int connection = accept(m_listener, nullptr, nullptr);
        if (connection < 0)
            return;
        m_connection = connection;
        const int on = 1;
        setsockopt(m_connection, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        std::string buffer;
        char chunk[4096];
        for (;;) {
            const ssize_t got = recv(m_connection, chunk, sizeof(chunk), 0);
            if (got <= 0)
                return;
            buffer.append(chunk, static_cast<size_t>(got));
            for (;;) {
                if (!buffer.empty() && buffer[0] == '$') {  // the client's RTCP
                    if (buffer.size() < 4)
                        break;
                    const size_t length =
                        static_cast<uint8_t>(buffer[2]) << 8 | static_cast<uint8_t>(buffer[3]);
                    if (buffer.size() < 4 + length)
                        break;
                    buffer.erase(0, 4 + length);
                    continue;
                }
                const size_t end = buffer.find("\r\n\r\n");
                if (end == std::string::npos)
                    break;
                Request(buffer.substr(0, end + 2));
                buffer.erase(0, end + 4);
            }
        }
    }

    void Request(const std::string& head) {
        const std::string method = head.substr(0, head.find(' '));
        const size_t urlAt = method.size() + 1;
        const std::string url = head.substr(urlAt, head.find(' ', urlAt) - urlAt);
        const std::string cseq = Header(head, "CSeq");
        const std::string session = "Session: 4F3E2D1C;timeout=60\r\n";
        if (method == "OPTIONS") {
            Reply(cseq, "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER\r\n");
        } else if (method == "DESCRIBE") {
            const std::string sdp =
                "v=0\r\no=- 1 1 IN IP4 127.0.0.1\r\ns=Bench\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\n"
                "a=control:*\r\nm=video 0 RTP/AVP 96\r\nb=AS:4000\r\n"
                "a=rtpmap:96 H264/90000\r\na=fmtp:96 packetization-mode=1;sprop-parameter-sets=" +
                Base64(FindUnit(7)) + "," + Base64(FindUnit(8)) + "\r\na=control:video\r\n";
            Reply(cseq, "Content-Base: " + url + "/\r\nContent-Type: application/sdp\r\n", sdp);
        } else if (method == "SETUP") {
            Reply(cseq, "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n" + session);
        } else if (method == "PLAY") {
            Reply(cseq, session + "RTP-Info: url=" + url + "video;seq=1000\r\n");
            if (!m_stream.joinable())
                m_stream = std::thread([this] { Stream(); });
        } else {
            Reply(cseq, session);
        }
    }

    void Stream() {
        uint16_t sequence = 1000;
        uint32_t timestamp = 0;
        for (int64_t sent = 0;; ++sent) {
            {
                std::unique_lock<std::mutex> held(m_lock);
                m_changed.wait(held, [&] { return m_stop || sent < m_taken + m_window; });
                if (m_stop)
                    return;
            }
            const std::vector<Bytes>& units = m_pictures[sent % m_pictures.size()];
            for (size_t i = 0; i < units.size(); ++i)
                for (const Bytes& packet :
                     RtpPackets(units[i], sequence, timestamp, i + 1 == units.size())) {
                    const uint8_t frame[4] = {'$', 0, static_cast<uint8_t>(packet.size() >> 8),
                                              static_cast<uint8_t>(packet.size())};
                    std::lock_guard<std::mutex> held(m_writeLock);
                    SendLocked(frame, sizeof(frame));
                    SendLocked(packet.data(), packet.size());
                }
            timestamp += 3600;  // 25 pictures a second
        }
    }

    const std::vector<std::vector<Bytes>> m_pictures;
    const int64_t m_window;
    int m_listener = -1;
    std::atomic<int> m_connection{-1};
    int m_port = 0;
    std::mutex m_writeLock;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int64_t m_taken = 0;
    bool m_stop = false;
    std::thread m_stream;
    std::thread m_requests;  // last: it starts once the rest is made
};

}  // namespace nlx_bench
