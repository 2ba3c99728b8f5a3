// Round trips of the maker's protocol through the transport over loopback
// UDP: the first request of a properties read (a GetRequest of 73 ids) and
// a full GetResponse from a peer that answers every datagram at once. The
// floor, measured in the same run, is the same exchange with a protocol
// that only frames bytes (a 16-bit length, a sequence byte, the payload):
// frames of the same sizes, no fields to write or parse. KvxFieldCodec
// gives the codec's fields per second.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "WaitingDevice.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/TransportEthernet.h"
#include "core/WorkerThread.h"
#include "kvxprotocol/MessageKvx.h"
#include "support/FakeDevice.h"

namespace {

const uint32_t kRequestA[] = {16,   15,  11,   12,   13,  114, 96,  97,  111, 112, 113, 311, 98,
                              99,   100, 101,  125,  126, 237, 238, 544, 545, 546, 121, 122, 123,
                              124,  528, 529,  530,  531, 532, 239, 240, 241, 242, 512, 513, 514,
                              243,  244, 245,  246,  560, 21,  22,  102, 103, 313, 104, 7,   8,
                              1803, 117, 1537, 1538, 561, 562, 567, 569, 568, 570, 592, 571, 572,
                              573,  574, 575,  576,  563, 433, 434, 435};
constexpr size_t kIds = std::size(kRequestA);

// The answer to request A: every second value a short text, the others
// numbers, with the request's sequence number at byte 6.
std::string ResponseA() {
    std::string out = std::string("<KVX>") + '\0' + '\x30' + '\x01';
    out.push_back(static_cast<char>(kIds));
    for (size_t i = 0; i < kIds; ++i) {
        const uint32_t id = kRequestA[i];
        if (id <= 247) {
            out.push_back(static_cast<char>(id));
        } else {
            out.push_back(static_cast<char>(250));
            out.push_back(static_cast<char>(id >> 8));
            out.push_back(static_cast<char>(id));
        }
        if (i % 2 == 0) {
            out += std::string("\x02\x01\x2C", 3);
        } else {
            out += std::string("\x10\x08", 2) + "value-00";
        }
    }
    return out;
}

// Answers each datagram with a fixed reply whose sequence byte (at the given
// offset) is the request's.
class AnsweringPeer {
  public:
    AnsweringPeer(std::string reply, size_t requestSequenceAt, size_t replySequenceAt)
        : m_reply(std::move(reply)), m_from(requestSequenceAt), m_to(replySequenceAt) {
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
    ~AnsweringPeer() {
        shutdown(m_socket, SHUT_RDWR);
        m_thread.join();
        close(m_socket);
    }
    int port;

  private:
    void Run() {
        char buffer[4096];
        std::string reply = m_reply;
        for (;;) {
            sockaddr_in from = {};
            socklen_t size = sizeof(from);
            const ssize_t n = recvfrom(m_socket, buffer, sizeof(buffer), 0,
                                       reinterpret_cast<sockaddr*>(&from), &size);
            if (n <= 0 || static_cast<size_t>(n) <= m_from)
                return;
            reply[m_to] = buffer[m_from];
            sendto(m_socket, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                   size);
        }
    }
    std::string m_reply;
    size_t m_from;
    size_t m_to;
    int m_socket;
    std::thread m_thread;
};

// The floor's protocol: 7E, a 16-bit length, a sequence byte, the payload.
class BytesMessage : public NLX_MessagePhysical {
  public:
    std::string payload;
    NLX_Status GenerateRawSendBuffer() override {
        ClearRawBuffer();
        AppendRawUInt8(0x7E);
        AppendRawUInt16(static_cast<uint16_t>(payload.size()));
        AppendRawUInt8(static_cast<uint8_t>(GetSequenceNumber()));
        return AppendRawBytes(payload.data(), static_cast<uint32_t>(payload.size()));
    }
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t*, uint32_t&, uint32_t& missing,
                                                  uint32_t& frameLength) override {
        missing = frameLength = 0;
        return NLX_STATUS_NOT_IMPLEMENTED;  // a datagram is a frame
    }
    NLX_Status ParseRawReadBufferForAResponse() override {
        const uint8_t* raw = GetRawBuffer();
        const uint32_t n = GetRawLength();
        if (n < 4 || raw[0] != 0x7E || n != 4u + (uint32_t{raw[1]} << 8 | raw[2]))
            return NLX_STATUS_COM_MESSAGE_BAD;
        SetSequenceNumber(raw[3]);
        payload.assign(reinterpret_cast<const char*>(raw + 4), n - 4);
        return AppendResponseUInt(raw[3]);
    }
};

NLX_Status CreateBytesMessage(int32_t, NLX_Message*& out) {
    out = new BytesMessage;
    return NLX_STATUS_OK;
}

std::unique_ptr<NLX_Transport> StartLink(int port, NLX_CameraCommParams& params) {
    auto transport = std::make_unique<NLX_TransportEthernet>();
    NLX_Address address;
    address.Parse((L"127.0.0.1:" + std::to_wstring(port)).c_str());
    address.SetTransport(NLX_TRANSPORT_UDP);
    params.SetAddress(address);
    params.SetTransport(transport.get());
    params.SetResponseTimeouts(5000, 5000);
    transport->Start();
    transport->WaitUntilStarted(5000);
    return std::unique_ptr<NLX_Transport>(std::move(transport));
}

// The sizes of request A and its answer, for the floor's frames.
size_t RequestASize() {
    nlx_test::FakeDevice device(NLX_PROTOCOL_KVX);
    NLX_Message* created = nullptr;
    NLX_CreateMessageKvx(NLX_MESSID_KVX_PROPERTY_LIST_GET, created);
    auto* m = static_cast<NLX_MessageKvx*>(created);
    m->SetSequenceNumber(48);
    m->BuildGetRequest(static_cast<uint32_t>(kIds), kRequestA);
    const size_t n = m->GetRawLength();
    m->Release();
    return n;
}

// A frame of the floor's protocol of the given whole size.
std::string FloorFrame(size_t size) {
    const size_t payload = size - 4;
    std::string frame = "\x7E";
    frame.push_back(static_cast<char>(payload >> 8));
    frame.push_back(static_cast<char>(payload));
    frame.push_back('\0');
    return frame + std::string(payload, 'r');
}

// Batches of KVX round trips alternate with batches of the floor's, so that
// both see the same load; the time is the KVX one, the counters give both
// figures per round trip and their ratio.
void KvxRoundTrip(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    NLX_RegisterKvxProtocol();
    NLX_RegisterMessageCreator(NLX_CREATE_COHU, &CreateBytesMessage);
    const std::string response = ResponseA();
    AnsweringPeer kvxPeer(response, 6, 6);
    AnsweringPeer floorPeer(FloorFrame(response.size()), 3, 3);
    nlx_bench::WaitingDevice kvxDevice(NLX_PROTOCOL_KVX);
    nlx_bench::WaitingDevice floorDevice(NLX_PROTOCOL_COHU);
    std::unique_ptr<NLX_Transport> kvxLink = StartLink(kvxPeer.port, kvxDevice.params);
    std::unique_ptr<NLX_Transport> floorLink = StartLink(floorPeer.port, floorDevice.params);
    const std::string floorRequest(RequestASize() - 4, 'q');
    constexpr int64_t kBatch = 20;
    uint64_t kvxSent = 0;
    uint64_t floorSent = 0;
    double kvxSeconds = 0;
    double floorSeconds = 0;
    while (state.KeepRunningBatch(kBatch)) {
        auto start = Clock::now();
        for (int64_t i = 0; i < kBatch; ++i) {
            NLX_Message* created = nullptr;
            NLX_CreateDeviceMessage(&kvxDevice, NLX_MESSID_KVX_PROPERTY_LIST_GET, created);
            auto* request = static_cast<NLX_MessageKvx*>(created);
            request->SetRequestArgsUInt(kIds, kRequestA);
            kvxDevice.AddChild(request);
            kvxLink->QueueMessage(request);
            kvxDevice.WaitFor(++kvxSent);
        }
        const double one = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(one);
        kvxSeconds += one;
        start = Clock::now();
        for (int64_t i = 0; i < kBatch; ++i) {
            auto* request = new BytesMessage;
            request->Initialize(&floorDevice, 77);
            request->SetProtocol(NLX_PROTOCOL_COHU);
            request->payload = floorRequest;
            request->SetSequenceNumber(static_cast<uint32_t>(++floorSent & 0xFF));
            floorDevice.AddChild(request);
            floorLink->QueueMessage(request);
            floorDevice.WaitFor(floorSent);
        }
        floorSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0 && floorSeconds > 0) {
        state.counters["floor_us"] = floorSeconds / n * 1e6;
        state.counters["kvx_us"] = kvxSeconds / n * 1e6;
        state.counters["ratio"] = kvxSeconds / floorSeconds;
    }
    kvxLink->Shutdown();
    floorLink->Shutdown();
    NLX_RegisterMessageCreator(NLX_CREATE_COHU, nullptr);
}
BENCHMARK(KvxRoundTrip)->UseManualTime();

// Writing and parsing the fields of request A's answer, without a link.
void KvxFieldCodec(benchmark::State& state) {
    const std::string response = ResponseA();
    nlx_test::FakeDevice device(NLX_PROTOCOL_KVX);
    NLX_Message* created = nullptr;
    NLX_CreateMessageKvx(NLX_MESSID_KVX_PROPERTY_LIST_GET, created);
    auto* m = static_cast<NLX_MessageKvx*>(created);
    m->SetDevice(&device);
    for (auto _ : state) {
        m->SetRawBuffer(response.data(), static_cast<uint32_t>(response.size()));
        benchmark::DoNotOptimize(m->ParseRawReadBufferForAResponse());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kIds));
    m->Release();
}
BENCHMARK(KvxFieldCodec);

}  // namespace
