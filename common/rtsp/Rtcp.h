#pragma once
// RTCP (RFC 3550) as a receiver needs it: the sender reports and BYEs of a
// compound packet read, and a receiver report with an SDES CNAME written.

#include <cstddef>
#include <cstdint>
#include <string_view>

inline constexpr size_t NLX_RTCP_MAX_SOURCES = 8;  // BYE sources kept of one packet

struct NLX_RtcpInfo {
    // The last sender report of the packet.
    bool hasSenderReport = false;
    uint32_t senderSsrc = 0;
    uint64_t ntpTime = 0;  // 32.32 fixed point, seconds since 1900
    uint32_t rtpTime = 0;
    // The sources that said goodbye.
    size_t byeCount = 0;
    uint32_t byeSsrc[NLX_RTCP_MAX_SOURCES] = {};

    bool SaysBye(uint32_t ssrc) const;
};

// False for a compound packet whose parts do not fit in its length or are not
// version 2; nothing is read past the end.
bool NLX_ParseRtcpPacket(const uint8_t* packet, size_t length, NLX_RtcpInfo& info);

struct NLX_RtcpReceptionBlock {
    uint32_t sourceSsrc = 0;
    uint8_t fractionLost = 0;
    int32_t cumulativeLost = 0;    // 24 bits on the wire
    uint32_t highestSequence = 0;  // extended
    uint32_t jitter = 0;
    uint32_t lastSenderReport = 0;            // middle 32 bits of its NTP time
    uint32_t delaySinceLastSenderReport = 0;  // 1/65536 s
};

// A receiver report of one block followed by an SDES with the CNAME (at most
// 255 bytes); the length written, or 0 when the capacity is too small.
size_t NLX_WriteReceiverReport(uint32_t ownSsrc, const NLX_RtcpReceptionBlock& block,
                               std::string_view cname, uint8_t* out, size_t capacity);
