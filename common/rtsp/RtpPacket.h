#pragma once
// The fixed RTP header (RFC 3550) checked against the packet's length, and
// the depacketisers that turn payloads into the reads a sink takes: one NAL
// unit without start code (H.264, RFC 6184; H.265, RFC 7798), or one picture
// (MPEG-4 Visual, RFC 6416).

#include <cstddef>
#include <cstdint>

// Network-order fields of RTP, RTCP and the payload headers.
inline uint16_t NLX_ReadBe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
inline uint32_t NLX_ReadBe32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

struct NLX_RtpHeader {
    bool marker = false;
    uint8_t payloadType = 0;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    // Set by the receiver from the RTP time stamp (and sender reports), in
    // microseconds; 0 from the parse.
    int64_t presentationUs = 0;
    // The header extension (profile and its words), when there is one.
    bool hasExtension = false;
    uint16_t extensionProfile = 0;
    const uint8_t* extension = nullptr;
    size_t extensionLength = 0;  // bytes
    const uint8_t* payload = nullptr;
    size_t payloadLength = 0;
};

// False for a packet that is not version 2 or whose CSRC list, extension or
// padding does not fit in its length; nothing is read past the end.
bool NLX_ParseRtpPacket(const uint8_t* packet, size_t length, NLX_RtpHeader& header);

// Where the reads go: the sink's buffer, and the end of each read.
class NLX_RtpSink {
  public:
    virtual ~NLX_RtpSink() = default;
    virtual uint8_t* GetBuffer(size_t& capacity) = 0;
    // 'bytes' were written into the buffer; 'truncated' more did not fit.
    virtual void OnRead(size_t bytes, size_t truncated, int64_t presentationUs, bool marker) = 0;
};

class NLX_RtpDepacketizer {
  public:
    explicit NLX_RtpDepacketizer(NLX_RtpSink& sink) : m_sink(sink) {}
    virtual ~NLX_RtpDepacketizer() = default;
    NLX_RtpDepacketizer(const NLX_RtpDepacketizer&) = delete;
    NLX_RtpDepacketizer& operator=(const NLX_RtpDepacketizer&) = delete;

    // One checked packet of the stream, in arrival order.
    virtual void OnPacket(const NLX_RtpHeader& header) = 0;

  protected:
    // A read assembled in the sink's buffer, past its capacity counted only.
    void Begin();
    void Append(const uint8_t* bytes, size_t count);
    void Finish(int64_t presentationUs, bool marker);
    void Drop() { m_open = false; }
    bool IsOpen() const { return m_open; }
    // One whole read at once.
    void Deliver(const uint8_t* bytes, size_t count, int64_t presentationUs, bool marker);
    // False (and the open read dropped) when a packet was lost before this one.
    bool FollowsLast(uint16_t sequence);

  private:
    NLX_RtpSink& m_sink;
    uint8_t* m_buffer = nullptr;
    size_t m_capacity = 0;
    size_t m_used = 0;
    size_t m_truncated = 0;
    bool m_open = false;
    bool m_haveSequence = false;
    uint16_t m_lastSequence = 0;
};

class NLX_RtpDepacketizerH264 : public NLX_RtpDepacketizer {
  public:
    using NLX_RtpDepacketizer::NLX_RtpDepacketizer;
    void OnPacket(const NLX_RtpHeader& header) override;
};

class NLX_RtpDepacketizerH265 : public NLX_RtpDepacketizer {
  public:
    using NLX_RtpDepacketizer::NLX_RtpDepacketizer;
    void OnPacket(const NLX_RtpHeader& header) override;
};

// Payloads up to the marker bit make one picture.
class NLX_RtpDepacketizerMpeg4 : public NLX_RtpDepacketizer {
  public:
    using NLX_RtpDepacketizer::NLX_RtpDepacketizer;
    void OnPacket(const NLX_RtpHeader& header) override;

  private:
    bool m_skipping = false;  // up to the marker after a loss
};
