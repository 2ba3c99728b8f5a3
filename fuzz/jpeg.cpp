// RTP packets of a JPEG stream: the first byte picks the sink's capacity, the
// rest is a run of packets, each after a two-byte length. A read is never
// longer than the sink's buffer, and a whole picture starts with SOI.

#include <algorithm>
#include <vector>

#include "FuzzSupport.h"
#include "rtsp/RtpDepacketizerJpeg.h"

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
        if (bytes >= 2)
            nlx_fuzz::Require(m_buffer[0] == 0xFF && m_buffer[1] == 0xD8,
                              "a picture starts with SOI");
    }

  private:
    std::vector<uint8_t> m_buffer;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    Sink sink(16u << (data[0] >> 4));
    NLX_RtpDepacketizerJpeg depacketizer(sink);
    for (size_t at = 1; at + 2 <= size;) {
        const size_t length = std::min<size_t>(data[at] << 8 | data[at + 1], size - at - 2);
        at += 2;
        // A copy of its own, so that a read past the packet is seen.
        std::vector<uint8_t> packet(data + at, data + at + length);
        at += length;
        NLX_RtpHeader header;
        if (NLX_ParseRtpPacket(packet.data(), packet.size(), header))
            depacketizer.OnPacket(header);
    }
    return 0;
}
