/*
 * Feeds hand-built RTP packets through the parser and the H.264, H.265 and MPEG-4 depacketizers
 * and compares what reaches the sink. Each table row is turned into packets by Packet, parsed by
 * NLX_ParseRtpPacket and passed to OnPacket in order; the depacketizer writes into the sink's
 * buffer, and the sink records each delivery for one comparison at the end of the row. The last
 * test covers the parser alone, with one header that uses the optional parts and several whose
 * lengths do not add up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "support/LogCapture.h"
#include "video/rtsp/RtpPacket.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One delivery to the sink. The defaulted comparison lets EXPECT_EQ compare whole vectors, so the
// number and order of deliveries are checked along with bytes, truncation and marker.
struct Read {
    Bytes bytes;
    size_t truncated;
    bool marker;
    bool operator==(const Read&) const = default;
};

class RecordingSink : public NLX_RtpSink {
  public:
    explicit RecordingSink(size_t capacity) : m_buffer(capacity) {}
    // Hands out the same storage on each call, so the contents last only until the next unit is
    // written. Its size is the row's capacity, which is how the truncation rows limit a unit.
    uint8_t* GetBuffer(size_t& capacity) override {
        capacity = m_buffer.size();
        return m_buffer.data();
    }
    void OnRead(size_t bytes, size_t truncated, uint32_t, bool marker) override {
        // The bytes are copied out here because the buffer is reused. The count must not exceed
        // the capacity; cut-off bytes are reported in truncated instead.
        reads.push_back({Bytes(m_buffer.begin(), m_buffer.begin() + bytes), truncated, marker});
    }
    std::vector<Read> reads;

  private:
    Bytes m_buffer;
};

// An RTP packet of version 2, payload type 96.
Bytes Packet(uint16_t sequence, bool marker, const Bytes& payload) {
    // Twelve fixed header bytes with no CSRC, extension or padding. The marker is the top bit of
    // the second byte, so type 96 gives 0x60 without it and 0xE0 with it. The sequence number is
    // big-endian.
    Bytes p = {0x80,
               static_cast<uint8_t>((marker ? 0x80 : 0) | 96),
               static_cast<uint8_t>(sequence >> 8),
               static_cast<uint8_t>(sequence),
               0,
               0,
               0x0B,
               0xB8,
               0x12,
               0x34,
               0x56,
               0x78};
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

struct Sent {
    uint16_t sequence;
    bool marker;
    Bytes payload;
};

struct Row {
    const char* name;
    std::vector<Sent> packets;
    std::vector<Read> reads;
    // Last and defaulted, so that a row names a capacity only when it tests truncation.
    size_t capacity = 64;
};

// Runs the same loop for any depacketizer that is built from a sink and has OnPacket. Both objects
// are new for each row, so a gap or half-built unit cannot leak into the next one.
template <class Depacketizer>
void RunRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        RecordingSink sink(row.capacity);
        Depacketizer depacketizer(sink);
        for (const Sent& s : row.packets) {
            const Bytes packet = Packet(s.sequence, s.marker, s.payload);
            NLX_RtpHeader header;
            // A failed assertion returns from this helper, which skips the remaining rows as well.
            ASSERT_TRUE(NLX_ParseRtpPacket(packet.data(), packet.size(), header)) << row.name;
            depacketizer.OnPacket(header);
        }
        EXPECT_EQ(sink.reads, row.reads) << row.name;
    }
}

class RtpDepacketizerTest : public nlx_test::LogTest {};

TEST_F(RtpDepacketizerTest, H264) {
    // A FU-A unit's first byte is rebuilt from two bytes: the top three bits of 0x7C (0x60) and
    // the low five of 0x85 (5) give 0x65. Bits 0x80 and 0x40 of the second byte mark start and
    // end. In the capacity rows the whole unit is 65 01 02 03 04; three bytes fit, so two are
    // reported as truncated. A jump from sequence 10 to 12 discards the open unit, and the whole
    // unit in 13 still arrives.
    RunRows<NLX_RtpDepacketizerH264>({
        {"single unit",
         {{1, true, {0x65, 0x88, 0x80, 0x10}}},
         {{{0x65, 0x88, 0x80, 0x10}, 0, true}}},
        {"STAP-A of SPS and PPS",
         {{1, false, {0x18, 0, 4, 0x67, 0x42, 0xC0, 0x15, 0, 3, 0x68, 0xCE, 0x3C}}},
         {{{0x67, 0x42, 0xC0, 0x15}, 0, false}, {{0x68, 0xCE, 0x3C}, 0, false}}},
        {"STAP-A with the marker on its last unit",
         {{1, true, {0x18, 0, 1, 0x06, 0, 2, 0x41, 0x9A}}},
         {{{0x06}, 0, false}, {{0x41, 0x9A}, 0, true}}},
        {"FU-A start, middle, end",
         {{7, false, {0x7C, 0x85, 0xAA, 0xBB}},
          {8, false, {0x7C, 0x05, 0xCC}},
          {9, true, {0x7C, 0x45, 0xDD}}},
         {{{0x65, 0xAA, 0xBB, 0xCC, 0xDD}, 0, true}}},
        {"FU-A without its middle, then a whole unit",
         {{10, false, {0x7C, 0x85, 0xAA}},
          {12, true, {0x7C, 0x45, 0xDD}},
          {13, true, {0x41, 0x01}}},
         {{{0x41, 0x01}, 0, true}}},
        {"a unit beyond the capacity",
         {{1, true, {0x65, 1, 2, 3, 4}}},
         {{{0x65, 1, 2}, 2, true}},
         3},
        {"a fragmented unit beyond the capacity",
         {{1, false, {0x7C, 0x85, 1, 2}}, {2, true, {0x7C, 0x45, 3, 4}}},
         {{{0x65, 1, 2}, 2, true}},
         3},
        {"a STAP-A unit size past the end",
         {{1, false, {0x18, 0, 2, 0x67, 0x42, 0, 9, 0x68}}},
         {{{0x67, 0x42}, 0, false}}},
    });
}

TEST_F(RtpDepacketizerTest, H265) {
    // The FU type sits in bits 1 to 6 of the first byte. For 0x63 and FU header 0x93, the outer
    // bits 0x01 are kept and type 0x13 shifted left by one gives 0x26, so the unit starts with
    // 0x27; the second byte 0x0A is carried over. In the last row the size 7 exceeds the two bytes
    // left, so nothing is delivered.
    RunRows<NLX_RtpDepacketizerH265>({
        {"single unit with its two-byte header",
         {{1, true, {0x40, 0x01, 0x0C, 0x01}}},
         {{{0x40, 0x01, 0x0C, 0x01}, 0, true}}},
        {"AP of two units",
         {{1, false, {0x60, 0x01, 0, 3, 0x40, 0x01, 0x0C, 0, 3, 0x42, 0x01, 0x01}}},
         {{{0x40, 0x01, 0x0C}, 0, false}, {{0x42, 0x01, 0x01}, 0, false}}},
        {"FU start and end",
         {{1, false, {0x62, 0x01, 0x93, 0xAA}}, {2, true, {0x62, 0x01, 0x53, 0xBB}}},
         {{{0x26, 0x01, 0xAA, 0xBB}, 0, true}}},
        {"FU keeping the layer and temporal ids",
         {{1, false, {0x63, 0x0A, 0x93, 0xAA}}, {2, true, {0x63, 0x0A, 0x53, 0xBB}}},
         {{{0x27, 0x0A, 0xAA, 0xBB}, 0, true}}},
        {"FU without its end fragment, then a whole unit",
         {{1, false, {0x62, 0x01, 0x93, 0xAA}},
          {3, true, {0x62, 0x01, 0x53, 0xBB}},
          {4, true, {0x02, 0x01, 0xD0}}},
         {{{0x02, 0x01, 0xD0}, 0, true}}},
        {"an AP unit size past the end", {{1, false, {0x60, 0x01, 0, 7, 0x40, 0x01}}}, {}},
    });
}

TEST_F(RtpDepacketizerTest, Mpeg4) {
    // Payloads are joined unchanged until a packet with the marker ends the picture. When sequence
    // 2 is missing, packet 3 closes the damaged picture without a delivery, and 4 begins a new
    // one.
    RunRows<NLX_RtpDepacketizerMpeg4>({
        {"three payloads up to the marker",
         {{1, false, {0, 0, 1, 0xB6}}, {2, false, {0x11, 0x22}}, {3, true, {0x33}}},
         {{{0, 0, 1, 0xB6, 0x11, 0x22, 0x33}, 0, true}}},
        {"a lost packet drops its picture; the next one comes whole",
         {{1, false, {0, 0, 1, 0xB6}},
          {3, true, {0x33}},
          {4, false, {0, 0, 1, 0xB6}},
          {5, true, {0x44}}},
         {{{0, 0, 1, 0xB6, 0x44}, 0, true}}},
    });
}

TEST_F(RtpDepacketizerTest, HeadersAreCheckedAgainstTheLength) {
    // one CSRC, a one-word extension, two bytes of padding
    const Bytes good = {0xB1, 0x60, 0,    5,    0,    0,    0,    9,    0, 0,
                        0,    1,    0xCC, 0xCC, 0xCC, 0xCC, 0xBE, 0xDE, 0, 1,
                        0x10, 0x20, 0x30, 0x40, 0x65, 0x77, 0,    2};
    NLX_RtpHeader header;
    // The 28 bytes split into 12 fixed, 4 of CSRC, 4 of extension header and 4 of extension data,
    // leaving 65 77 00 02. The final 2 counts itself as padding, so two payload bytes remain.
    ASSERT_TRUE(NLX_ParseRtpPacket(good.data(), good.size(), header));
    EXPECT_EQ(header.sequence, 5);
    EXPECT_EQ(header.timestamp, 9u);
    EXPECT_EQ(header.payloadType, 96);
    EXPECT_TRUE(header.hasExtension);
    EXPECT_EQ(header.extensionProfile, 0xBEDE);
    EXPECT_EQ(header.extensionLength, 4u);
    EXPECT_EQ(Bytes(header.payload, header.payload + header.payloadLength), (Bytes{0x65, 0x77}));

    // Each packet breaks one length or version rule: three CSRCs need 12 bytes where 4 follow,
    // three extension words need 12 where 4 follow, and a padding count of 9 exceeds the 3 bytes
    // left. A padding count of 0 is invalid because the count includes its own byte.
    const struct {
        const char* name;
        Bytes packet;
    } bad[] = {
        {"version 1", {0x40, 0x60, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x65}},
        {"shorter than the header", {0x80, 0x60, 0, 1, 0, 0}},
        {"CSRC count past the end", {0x83, 0x60, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}},
        {"extension length past the end",
         {0x90, 0x60, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0xBE, 0xDE, 0, 3, 1, 2, 3, 4}},
        {"padding larger than the payload",
         {0xA0, 0x60, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x65, 0x77, 9}},
        {"padding of zero", {0xA0, 0x60, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x65, 0}},
    };
    for (const auto& b : bad)
        EXPECT_FALSE(NLX_ParseRtpPacket(b.packet.data(), b.packet.size(), header)) << b.name;
}

}  // namespace
