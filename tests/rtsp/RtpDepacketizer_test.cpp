#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "rtsp/RtpDepacketizerJpeg.h"
#include "rtsp/RtpPacket.h"
#include "support/LogCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Read {
    Bytes bytes;
    size_t truncated;
    bool marker;
    bool operator==(const Read&) const = default;
};

class RecordingSink : public NLX_RtpSink {
  public:
    explicit RecordingSink(size_t capacity) : m_buffer(capacity) {}
    uint8_t* GetBuffer(size_t& capacity) override {
        capacity = m_buffer.size();
        return m_buffer.data();
    }
    void OnRead(size_t bytes, size_t truncated, int64_t, bool marker) override {
        reads.push_back({Bytes(m_buffer.begin(), m_buffer.begin() + bytes), truncated, marker});
    }
    std::vector<Read> reads;

  private:
    Bytes m_buffer;
};

// An RTP packet of version 2, payload type 96.
Bytes Packet(uint16_t sequence, bool marker, const Bytes& payload) {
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
    size_t capacity = 64;
};

template <class Depacketizer>
void RunRows(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        RecordingSink sink(row.capacity);
        Depacketizer depacketizer(sink);
        for (const Sent& s : row.packets) {
            const Bytes packet = Packet(s.sequence, s.marker, s.payload);
            NLX_RtpHeader header;
            ASSERT_TRUE(NLX_ParseRtpPacket(packet.data(), packet.size(), header)) << row.name;
            depacketizer.OnPacket(header);
        }
        EXPECT_EQ(sink.reads, row.reads) << row.name;
    }
}

class RtpDepacketizerTest : public nlx_test::LogTest {};

TEST_F(RtpDepacketizerTest, H264) {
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
    ASSERT_TRUE(NLX_ParseRtpPacket(good.data(), good.size(), header));
    EXPECT_EQ(header.sequence, 5);
    EXPECT_EQ(header.timestamp, 9u);
    EXPECT_EQ(header.payloadType, 96);
    EXPECT_TRUE(header.hasExtension);
    EXPECT_EQ(header.extensionProfile, 0xBEDE);
    EXPECT_EQ(header.extensionLength, 4u);
    EXPECT_EQ(Bytes(header.payload, header.payload + header.payloadLength), (Bytes{0x65, 0x77}));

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

// A JPEG payload (RFC 2435): main header, then 'rest' (restart or table
// headers and scan data).
Bytes Jpeg(uint32_t offset, uint8_t type, uint8_t q, const Bytes& rest) {
    Bytes p = {0,
               static_cast<uint8_t>(offset >> 16),
               static_cast<uint8_t>(offset >> 8),
               static_cast<uint8_t>(offset),
               type,
               q,
               3,
               2};  // 24 x 16 pixels
    p.insert(p.end(), rest.begin(), rest.end());
    return p;
}

// The marker segments of a picture up to SOS, each from its FF byte.
std::vector<Bytes> Segments(const Bytes& jpeg) {
    std::vector<Bytes> segments;
    size_t at = 2;  // after SOI
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF) {
        const size_t length = size_t{jpeg[at + 2]} << 8 | jpeg[at + 3];
        segments.emplace_back(jpeg.begin() + at,
                              jpeg.begin() + std::min(jpeg.size(), at + 2 + length));
        if (jpeg[at + 1] == 0xDA)
            break;
        at += 2 + length;
    }
    return segments;
}

Bytes Find(const std::vector<Bytes>& segments, uint8_t marker, size_t nth = 0) {
    for (const Bytes& s : segments)
        if (s[1] == marker && nth-- == 0)
            return s;
    return {};
}

TEST_F(RtpDepacketizerTest, JpegHeadersAreRebuilt) {
    const Bytes scan = {0x12, 0x34, 0xFF, 0x00, 0x56};
    Bytes inband(128);
    for (size_t i = 0; i < inband.size(); ++i) inband[i] = static_cast<uint8_t>(i + 1);
    Bytes tableHeader = {0, 0, 0, 128};
    tableHeader.insert(tableHeader.end(), inband.begin(), inband.end());
    tableHeader.insert(tableHeader.end(), scan.begin(), scan.end());
    const Bytes restart = {0, 4, 0xFF, 0xFF, 0x12, 0x34, 0xFF, 0x00, 0x56};
    const Bytes sof422 = {0xFF, 0xC0, 0, 17, 8,    0, 16, 0,    24, 3,
                          0,    0x21, 0, 1,  0x11, 1, 2,  0x11, 1};
    Bytes sof420 = sof422;
    sof420[11] = 0x22;
    const Bytes q50Luma = {16, 11, 12, 14, 12, 10, 16, 14};  // K.1 in zig-zag order
    const Bytes q50Chroma = {17, 18, 18, 24, 21, 24, 47, 26};
    const struct {
        const char* name;
        Bytes payload;
        Bytes sof, luma, chroma, restartSegment;
    } rows[] = {
        {"type 0 at Q 50", Jpeg(0, 0, 50, scan), sof422, q50Luma, q50Chroma, {}},
        {"type 1 at Q 50", Jpeg(0, 1, 50, scan), sof420, q50Luma, q50Chroma, {}},
        {"type 0 at Q 255",
         Jpeg(0, 0, 255, tableHeader),
         sof422,
         Bytes(inband.begin(), inband.begin() + 8),
         Bytes(inband.begin() + 64, inband.begin() + 72),
         {}},
        {"type 1 at Q 255",
         Jpeg(0, 1, 255, tableHeader),
         sof420,
         Bytes(inband.begin(), inband.begin() + 8),
         Bytes(inband.begin() + 64, inband.begin() + 72),
         {}},
        {"type 65 with restart markers",
         Jpeg(0, 65, 50, restart),
         sof420,
         q50Luma,
         q50Chroma,
         {0xFF, 0xDD, 0, 4, 0, 4}},
    };
    for (const auto& row : rows) {
        RecordingSink sink(2048);
        NLX_RtpDepacketizerJpeg depacketizer(sink);
        const Bytes packet = Packet(1, true, row.payload);
        NLX_RtpHeader header;
        ASSERT_TRUE(NLX_ParseRtpPacket(packet.data(), packet.size(), header));
        depacketizer.OnPacket(header);
        ASSERT_EQ(sink.reads.size(), 1u) << row.name;
        const Bytes& jpeg = sink.reads[0].bytes;
        // SOI and the JFIF APP0 that the saved-header patch looks for
        EXPECT_EQ(Bytes(jpeg.begin(), jpeg.begin() + 6), (Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}))
            << row.name;
        const std::vector<Bytes> segments = Segments(jpeg);
        const Bytes luma = Find(segments, 0xDB, 0), chroma = Find(segments, 0xDB, 1);
        ASSERT_EQ(luma.size(), 69u) << row.name;
        ASSERT_EQ(chroma.size(), 69u) << row.name;
        EXPECT_EQ(luma[4], 0) << row.name;
        EXPECT_EQ(chroma[4], 1) << row.name;
        EXPECT_EQ(Bytes(luma.begin() + 5, luma.begin() + 13), row.luma) << row.name;
        EXPECT_EQ(Bytes(chroma.begin() + 5, chroma.begin() + 13), row.chroma) << row.name;
        EXPECT_EQ(Find(segments, 0xC0), row.sof) << row.name;
        EXPECT_EQ(Find(segments, 0xDD), row.restartSegment) << row.name;
        EXPECT_EQ(Find(segments, 0xC4, 3).size(), 2u + 3 + 16 + 162) << row.name;
        EXPECT_EQ(Find(segments, 0xDA),
                  (Bytes{0xFF, 0xDA, 0, 12, 3, 0, 0, 1, 0x11, 2, 0x11, 0, 63, 0}))
            << row.name;
        // the scan data after SOS, then EOI
        EXPECT_EQ(Bytes(jpeg.end() - 7, jpeg.end()),
                  (Bytes{0x12, 0x34, 0xFF, 0x00, 0x56, 0xFF, 0xD9}))
            << row.name;
        EXPECT_TRUE(sink.reads[0].marker);
    }
}

TEST_F(RtpDepacketizerTest, JpegFragments) {
    struct Case {
        const char* name;
        std::vector<Sent> packets;
        size_t reads;
        Bytes tail;  // of the last read
    };
    const Case cases[] = {
        {"three fragments",
         {{1, false, Jpeg(0, 1, 50, {0xA1, 0xA2})},
          {2, false, Jpeg(2, 1, 50, {0xB1})},
          {3, true, Jpeg(3, 1, 50, {0xC1})}},
         1,
         {0xA1, 0xA2, 0xB1, 0xC1, 0xFF, 0xD9}},
        {"a lost middle fragment drops the picture; the next one comes whole",
         {{1, false, Jpeg(0, 1, 50, {0xA1, 0xA2})},
          {3, true, Jpeg(3, 1, 50, {0xC1})},
          {4, true, Jpeg(0, 1, 50, {0xD1})}},
         1,
         {0x00, 0xD1, 0xFF, 0xD9}},
        {"a fragment at the wrong offset drops the picture",
         {{1, false, Jpeg(0, 1, 50, {0xA1, 0xA2})}, {2, true, Jpeg(5, 1, 50, {0xC1})}},
         0,
         {}},
        {"a table length past the end",
         {{1, true, Jpeg(0, 1, 255, {0, 0, 0, 128, 1, 2, 3})}},
         0,
         {}},
        {"Q 200 with no tables sent yet", {{1, true, Jpeg(0, 1, 200, {0, 0, 0, 0, 0xA1})}}, 0, {}},
        {"an unknown type", {{1, true, Jpeg(0, 7, 50, {0xA1})}}, 0, {}},
    };
    for (const Case& c : cases) {
        RecordingSink sink(2048);
        NLX_RtpDepacketizerJpeg depacketizer(sink);
        for (const Sent& s : c.packets) {
            const Bytes packet = Packet(s.sequence, s.marker, s.payload);
            NLX_RtpHeader header;
            ASSERT_TRUE(NLX_ParseRtpPacket(packet.data(), packet.size(), header));
            depacketizer.OnPacket(header);
        }
        ASSERT_EQ(sink.reads.size(), c.reads) << c.name;
        if (c.reads > 0) {
            const Bytes& last = sink.reads.back().bytes;
            ASSERT_GE(last.size(), c.tail.size());
            EXPECT_EQ(Bytes(last.end() - static_cast<long>(c.tail.size()), last.end()), c.tail)
                << c.name;
        }
    }
}

}  // namespace
