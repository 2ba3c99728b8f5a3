/*
 * Rebuilds whole JPEG pictures from RTP fragments that carry only scan data and a short
 * description. OnPacket has ReadHeaders strip and decode that description; for the fragment at
 * offset 0, StartPicture chooses the quantisation tables and writes a complete JPEG header into
 * the sink's buffer. Later fragments are appended only while sequence numbers and offsets continue
 * without a gap, and the marker bit ends the picture. Tables sent in-band are kept between
 * pictures, since a later one may refer to them by its Q value alone.
 */
#include "rtsp/RtpDepacketizerJpeg.h"

#include <algorithm>
#include <cstring>

namespace {

// Tables K.1 and K.2 of the JPEG standard, in natural order.
constexpr uint8_t kLumaQuant[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                    58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                    22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                    77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                    103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};
constexpr uint8_t kChromaQuant[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// The natural position of each zig-zag index.
constexpr uint8_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The standard Huffman tables (K.3 to K.6), which RFC 2435 assumes.
constexpr uint8_t kLumaDcCodes[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t kLumaDcSymbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t kChromaDcCodes[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr uint8_t kChromaDcSymbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t kLumaAcCodes[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr uint8_t kLumaAcSymbols[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
    0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
    0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
    0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
    0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
    0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
    0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
    0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
    0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
    0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
constexpr uint8_t kChromaAcCodes[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
constexpr uint8_t kChromaAcSymbols[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
    0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
    0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
    0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
    0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
    0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
    0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
    0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
    0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
    0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// SOI and the 16-byte JFIF APP0 (version 1.1, aspect 1:1, no thumbnail).
constexpr uint8_t kStart[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',
                              0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
constexpr uint8_t kEnd[] = {0xFF, 0xD9};

// A JPEG header of at most 4 tables of 128 bytes and the fixed segments.
class HeaderWriter {
  public:
    void Bytes(const uint8_t* p, size_t n) {
        std::memcpy(m_bytes + m_length, p, n);
        m_length += n;
    }
    void Byte(uint8_t b) { m_bytes[m_length++] = b; }
    void Be16(size_t v) {
        Byte(static_cast<uint8_t>(v >> 8));
        Byte(static_cast<uint8_t>(v));
    }
    // DQT segment. Its length counts itself (2), the precision and id byte (1) and the table, so
    // 67 or 131, but not the marker.
    void Quant(uint8_t id, bool wide, const uint8_t* table) {
        const size_t size = wide ? 128 : 64;
        Byte(0xFF), Byte(0xDB), Be16(3 + size), Byte(static_cast<uint8_t>((wide ? 0x10 : 0) | id));
        Bytes(table, size);
    }
    // DHT segment; cls is 0 for DC and 1 for AC, and shares one byte with the table id.
    void Huffman(uint8_t cls, uint8_t id, const uint8_t (&codes)[16], const uint8_t* symbols,
                 size_t count) {
        Byte(0xFF), Byte(0xC4), Be16(3 + 16 + count), Byte(static_cast<uint8_t>(cls << 4 | id));
        Bytes(codes, 16);
        Bytes(symbols, count);
    }
    const uint8_t* Data() const { return m_bytes; }
    size_t Length() const { return m_length; }

  private:
    uint8_t m_bytes[1152];
    size_t m_length = 0;
};

}  // namespace

// Q 50 gives a scale of 100 and leaves the standard tables as they are. For the first luminance
// value, 16, Q 10 scales by 500 to 80, and Q 75 by 50 to 8.
void NLX_MakeJpegQuantTables(int q, uint8_t (&tables)[128]) {
    const int factor = std::clamp(q, 1, 99);
    const int scale = factor < 50 ? 5000 / factor : 200 - factor * 2;
    auto scaled = [scale](uint8_t value) {
        // Adding 50 rounds to nearest. The lower limit matters at high Q: at 99 the scale is 2,
        // and 16 would become 0, which is no valid divisor.
        return static_cast<uint8_t>(std::clamp((value * scale + 50) / 100, 1, 255));
    };
    for (int i = 0; i < 64; ++i) {
        tables[i] = scaled(kLumaQuant[kZigzag[i]]);
        tables[64 + i] = scaled(kChromaQuant[kZigzag[i]]);
    }
}

// Moves p and n past each header it reads, so on success they bound the scan data alone. After
// false they may have moved part of the way, and the packet has to be given up.
bool NLX_RtpDepacketizerJpeg::ReadHeaders(const uint8_t*& p, size_t& n, uint32_t& offset,
                                          Picture& picture) {
    if (n < 8)
        return false;
    // A 24-bit byte offset into the scan data of the picture; the type-specific byte before it is
    // not read.
    offset = uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    picture.type = p[4];
    picture.q = p[5];
    // 0 stands for 2040 pixels, the largest size the byte can give
    picture.width = static_cast<uint16_t>((p[6] == 0 ? 255 : p[6]) * 8);
    // Sizes come in units of 8 pixels: a byte of 90 means 720.
    picture.height = static_cast<uint16_t>((p[7] == 0 ? 255 : p[7]) * 8);
    p += 8, n -= 8;
    // These types carry a 4-byte restart header. Only the interval is kept; the two bytes after it
    // are skipped.
    if (picture.type >= 64 && picture.type <= 127) {
        if (n < 4)
            return false;
        picture.restartInterval = NLX_ReadBe16(p);
        p += 4, n -= 4;
    }
    // The table header comes only with the first fragment. Its length may be 0, which leaves
    // tablesLength at 0 and sends StartPicture to the saved tables.
    if (picture.q >= 128 && offset == 0) {
        if (n < 4)
            return false;
        picture.precision = p[1];
        const size_t length = NLX_ReadBe16(p + 2);
        p += 4, n -= 4;
        if (length > n)
            return false;
        // Points into the packet and is not copied here, so the picture must not outlive the
        // OnPacket call.
        picture.tables = p;
        picture.tablesLength = length;
        p += length, n -= length;
    }
    return true;
}

// Everything that can fail comes before Begin, so a false result leaves no read open and the
// fragments that follow are refused.
bool NLX_RtpDepacketizerJpeg::StartPicture(const Picture& picture) {
    // Tables: scaled for Q 1 to 99, in-band (or saved from an earlier picture) above.
    uint8_t scaled[128];
    const uint8_t* tables = scaled;
    size_t length = 128;
    uint8_t precision = 0;
    if (picture.q < 128) {
        NLX_MakeJpegQuantTables(picture.q, scaled);
    } else if (picture.tablesLength > 0) {
        tables = picture.tables;
        length = picture.tablesLength;
        precision = picture.precision;
        // Tables under Q 255 may change with each picture, so they are used once and not kept.
        // Sets larger than the 256 bytes of storage are also used without being saved.
        if (picture.q < 255 && length <= m_savedTables.size()) {
            std::memcpy(m_savedTables.data(), tables, length);
            m_savedLength = length, m_savedQ = picture.q, m_savedPrecision = precision;
        }
    } else if (picture.q < 255 && m_savedLength > 0 && m_savedQ == picture.q) {
        tables = m_savedTables.data();
        length = m_savedLength;
        precision = m_savedPrecision;
    } else {
        return false;
    }
    // Up to four tables, 64 bytes each or 128 for those the precision marks wide.
    HeaderWriter w;
    w.Bytes(kStart, sizeof(kStart));
    uint8_t count = 0;
    // count is at once the table's id and its bit in the precision byte. With 128 bytes, precision
    // 0 gives two 8-bit tables, ids 0 and 1, while precision 1 gives a single wide one.
    for (size_t at = 0; at < length && count < 4; ++count) {
        const bool wide = (precision >> count & 1) != 0;
        // A rest too short for a whole table makes the picture fail.
        if (length - at < (wide ? 128u : 64u))
            return false;
        w.Quant(count, wide, tables + at);
        at += wide ? 128 : 64;
    }
    if (count == 0)
        return false;
    // With a single table, chrominance shares table 0, since the frame header must not name a
    // table that was not written.
    const uint8_t chromaTable = count > 1 ? 1 : 0;
    if (picture.restartInterval != 0) {
        w.Byte(0xFF), w.Byte(0xDD), w.Be16(4), w.Be16(picture.restartInterval);
    }
    // SOF0: 8-bit samples, three components, 4:2:2 (types 0, 64) or 4:2:0 (1, 65)
    w.Byte(0xFF), w.Byte(0xC0), w.Be16(17), w.Byte(8), w.Be16(picture.height),
        w.Be16(picture.width), w.Byte(3);
    // Each component gives its id, its sampling factors and its quantisation table. 0x21 samples
    // luminance twice across for each chrominance sample, 0x22 twice across and twice down; the
    // mask makes types 64 and 65 count as 0 and 1.
    w.Byte(0), w.Byte((picture.type & 0x3F) == 0 ? 0x21 : 0x22), w.Byte(0);
    w.Byte(1), w.Byte(0x11), w.Byte(chromaTable);
    w.Byte(2), w.Byte(0x11), w.Byte(chromaTable);
    // Ids 0 for luminance and 1 for chrominance have to match the selectors 0x00 and 0x11 in
    // kScan.
    w.Huffman(0, 0, kLumaDcCodes, kLumaDcSymbols, sizeof(kLumaDcSymbols));
    w.Huffman(1, 0, kLumaAcCodes, kLumaAcSymbols, sizeof(kLumaAcSymbols));
    w.Huffman(0, 1, kChromaDcCodes, kChromaDcSymbols, sizeof(kChromaDcSymbols));
    w.Huffman(1, 1, kChromaAcCodes, kChromaAcSymbols, sizeof(kChromaAcSymbols));
    // SOS: the three components with their tables, the whole spectrum
    constexpr uint8_t kScan[] = {0xFF, 0xDA, 0, 12, 3, 0, 0x00, 1, 0x11, 2, 0x11, 0, 63, 0};
    w.Bytes(kScan, sizeof(kScan));
    Begin();
    Append(w.Data(), w.Length());
    return true;
}

void NLX_RtpDepacketizerJpeg::OnPacket(const NLX_RtpHeader& h) {
    // Called before any check, so refused packets also count in the sequence and the next one is
    // not taken for a gap. On a gap it has already dropped the open picture.
    const bool follows = FollowsLast(h.sequence);
    const uint8_t* p = h.payload;
    size_t n = h.payloadLength;
    uint32_t offset = 0;
    Picture picture;
    if (!ReadHeaders(p, n, offset, picture)) {
        Drop();
        return;
    }
    // Types 0 and 1, and both with restart markers; the rest need other tables.
    if ((picture.type & 0x3F) > 1 || picture.type > 127) {
        Drop();
        return;
    }
    // Offset 0 starts afresh even after a loss, as nothing of the earlier picture is needed; one
    // still open is abandoned.
    if (offset == 0) {
        Drop();
        if (!StartPicture(picture))
            return;
        m_expectedOffset = 0;
    } else if (!follows || !IsOpen() || offset != m_expectedOffset) {
        Drop();  // a lost fragment loses the picture
        return;
    }
    Append(p, n);
    // Offsets count scan data only, not the rebuilt header: a first fragment of 1400 bytes must be
    // followed by offset 1400.
    m_expectedOffset = offset + static_cast<uint32_t>(n);
    if (h.marker) {
        // Senders may leave out the EOI, so it is added only when the last fragment does not
        // already end in it.
        if (n < 2 || p[n - 2] != 0xFF || p[n - 1] != 0xD9)
            Append(kEnd, sizeof(kEnd));
        Finish(h.presentationUs, true);
    }
}
