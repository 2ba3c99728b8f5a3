// RTP packets of a stream: the first byte picks the payload format (H.264,
// H.265, MPEG-4 Visual) and the sink's capacity, the rest is a run of
// packets, each after a two-byte length. A checked packet's parts lie inside
// it; a read is never longer than the sink's buffer.

#include <cstring>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "rtsp/RtpPacket.h"

namespace {

class Sink : public NLX_RtpSink {
  public:
    explicit Sink(size_t capacity) : m_buffer(capacity) {}
    uint8_t* GetBuffer(size_t& capacity) override {
        capacity = m_buffer.size();
        return m_buffer.data();
    }
    void OnRead(size_t bytes, size_t, int64_t, bool) override {
        nlx_fuzz::Require(bytes <= m_buffer.size(), "a read fits the sink's buffer");
    }

  private:
    std::vector<uint8_t> m_buffer;
};

std::unique_ptr<NLX_RtpDepacketizer> Depacketizer(int format, Sink& sink) {
    switch (format) {
        case 0:
            return std::make_unique<NLX_RtpDepacketizerH264>(sink);
        case 1:
            return std::make_unique<NLX_RtpDepacketizerH265>(sink);
        default:
            return std::make_unique<NLX_RtpDepacketizerMpeg4>(sink);
    }
}

bool Inside(const uint8_t* part, size_t length, const uint8_t* packet, size_t size) {
    return length == 0 || (part >= packet && part + length <= packet + size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    Sink sink(16u << (data[0] >> 4));
    std::unique_ptr<NLX_RtpDepacketizer> depacketizer = Depacketizer(data[0] % 3, sink);
    for (size_t at = 1; at + 2 <= size;) {
        const size_t length = std::min<size_t>(data[at] << 8 | data[at + 1], size - at - 2);
        at += 2;
        // A copy of its own, so that a read past the packet is seen.
        std::vector<uint8_t> packet(data + at, data + at + length);
        at += length;
        NLX_RtpHeader header;
        if (!NLX_ParseRtpPacket(packet.data(), packet.size(), header))
            continue;
        nlx_fuzz::Require(
            Inside(header.payload, header.payloadLength, packet.data(), length) &&
                Inside(header.extension, header.extensionLength, packet.data(), length),
            "a packet's parts lie inside it");
        depacketizer->OnPacket(header);
    }
    return 0;
}
