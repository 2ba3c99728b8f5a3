#pragma once
// RTP payload of JPEG (RFC 2435): each picture's fragments after a JPEG
// header rebuilt from the payload's main header, its restart-marker header
// and its quantisation tables, as one read ending in EOI.

#include <array>
#include <cstddef>
#include <cstdint>

#include "rtsp/RtpPacket.h"

// The 64 quantisation values of luminance, then those of chrominance, for Q 1
// to 99 in zig-zag order, scaled from the JPEG standard's tables as RFC 2435
// gives.
void NLX_MakeJpegQuantTables(int q, uint8_t (&tables)[128]);

class NLX_RtpDepacketizerJpeg : public NLX_RtpDepacketizer {
  public:
    using NLX_RtpDepacketizer::NLX_RtpDepacketizer;
    void OnPacket(const NLX_RtpHeader& header) override;

  private:
    struct Picture {
        uint8_t type = 0;
        uint8_t q = 0;
        uint16_t width = 0;  // pixels
        uint16_t height = 0;
        uint16_t restartInterval = 0;
        const uint8_t* tables = nullptr;  // in-band tables of this packet
        size_t tablesLength = 0;
        uint8_t precision = 0;
    };
    // Reads the headers before the scan data; false for a malformed packet.
    static bool ReadHeaders(const uint8_t*& p, size_t& n, uint32_t& offset, Picture& picture);
    // Writes the JPEG header of the picture; false when it has no tables.
    bool StartPicture(const Picture& picture);

    uint32_t m_expectedOffset = 0;  // of the next fragment of the open picture
    // In-band tables of Q 128 to 254, which a sender may send only once.
    std::array<uint8_t, 256> m_savedTables{};
    size_t m_savedLength = 0;
    uint8_t m_savedQ = 0;
    uint8_t m_savedPrecision = 0;
};
