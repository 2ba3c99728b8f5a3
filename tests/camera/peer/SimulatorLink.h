#pragma once
// The simulation protocol over a real link: each request travels as one
// UDP datagram through the camera's transport to a peer thread on
// loopback, which answers it from a simulated device (the simulator's
// answers, NLX_MessageDevice::SimulateResponse) and sends the values back.
//
// Frame: 7E, length (16 bits, big-endian) of what follows, sequence byte,
// then the body. Request body: message id (32 bits), count, then per
// argument a kind byte (0 number: 32 bits; 1 text: 16-bit count of 16-bit
// characters). Response body: status (32 bits), count, then per value a
// kind byte (0 number, 1 text, 2 bytes: 16-bit count and the bytes).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "camera/CameraModels.h"
#include "comms/IoHandleSocket.h"
#include "comms/MessageFactory.h"
#include "comms/MessagePhysical.h"
#include "comms/MessageSimulator.h"
#include "core/Variant.h"

namespace nlx_test {

// What one opening looks like from the camera's side.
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

// The device side: a camera that answers from its own settings.
class SimulatedDevice : public NLX_CameraLearn {
  public:
    SimulatedDevice() : NLX_CameraLearn(NLX_PROTOCOL_SIMULATION) {}
};

class PeerRequest : public NLX_Message {
  public:
    NLX_Status Run() override { return NLX_STATUS_OK; }
};

// One request as the peer received it: its id and its number arguments.
struct ReceivedRequest {
    int32_t id = 0;
    std::vector<uint32_t> args;
};

// Answers every datagram on loopback UDP until it is destroyed.
class SimulatorPeer {
  public:
    SimulatorPeer() {
        m_socket = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&at), sizeof(at));
        socklen_t size = sizeof(at);
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&at), &size);
        port = ntohs(at.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~SimulatorPeer() {
        m_stop = true;
        m_thread.join();
        close(m_socket);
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
    int port = 0;

  private:
    void Run() {
        uint8_t buffer[4096];
        while (!m_stop.load()) {
            pollfd p = {m_socket, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0)
                continue;
            sockaddr_in from = {};
            socklen_t size = sizeof(from);
            const ssize_t n = recvfrom(m_socket, buffer, sizeof(buffer), 0,
                                       reinterpret_cast<sockaddr*>(&from), &size);
            if (n < 4 || buffer[0] != 0x7E)
                continue;
            const std::string reply = Answer(buffer[3], buffer + 4, static_cast<size_t>(n) - 4);
            sendto(m_socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                   size);
        }
    }
    std::string Answer(uint32_t sequence, const uint8_t* body, size_t size) {
        ByteReader r(body, size);
        uint32_t id = 0, count = 0;
        r.U32(id);
        r.U8(count);
        PeerRequest request;
        request.Initialize(&m_device, static_cast<int32_t>(id));
        ReceivedRequest received{static_cast<int32_t>(id), {}};
        for (uint32_t i = 0, kind = 0; i < count && r.U8(kind); ++i) {
            uint32_t number = 0;
            std::wstring text;
            if (kind == 1 && r.Text(text)) {
                request.AppendRequestArgString(text);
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
            status = m_device.SimulateResponse(request);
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
        return Frame(sequence, out.bytes);
    }

    int m_socket = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<int32_t> m_received;
    std::vector<ReceivedRequest> m_requests;
    SimulatedDevice m_device;
};

// The camera that opens over the link: the simulation protocol's messages
// go through the transport.
class LinkedCamera : public NLX_CameraLearn {
  public:
    LinkedCamera() : NLX_CameraLearn(NLX_PROTOCOL_SIMULATION) {
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
    }
    ~LinkedCamera() override { CancelChildrenAndWait(); }
};

}  // namespace nlx_test
