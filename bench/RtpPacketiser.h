#pragma once
// H.264 over RTP for the benchmarks, written from RFC 6184 rather than the
// library: the NAL units of an Annex B stream, and the packets of one unit
// (a single NAL unit, or FU-A fragments of at most 1,400 payload bytes).

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/NalUnits.h"

namespace nlx_bench {

using Bytes = std::vector<uint8_t>;
inline constexpr size_t kRtpMaxPayload = 1400;

using nlx_test::NalUnits;

// The packets of one unit, payload type 96; the marker goes on the last one
// when the unit ends its picture.
inline std::vector<Bytes> RtpPackets(const Bytes& unit, uint16_t& sequence, uint32_t timestamp,
                                     bool endsPicture) {
    const auto packet = [&](bool marker, const Bytes& prefix, const uint8_t* payload,
                            size_t length) {
        Bytes p(12 + prefix.size() + length);
        p[0] = 0x80;
        p[1] = static_cast<uint8_t>((marker ? 0x80 : 0) | 96);
        p[2] = static_cast<uint8_t>(sequence >> 8);
        p[3] = static_cast<uint8_t>(sequence);
        for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<uint8_t>(timestamp >> (24 - 8 * i));
        const uint8_t ssrc[4] = {0x12, 0x34, 0x56, 0x78};
        std::copy(ssrc, ssrc + 4, p.begin() + 8);
        std::copy(prefix.begin(), prefix.end(), p.begin() + 12);
        std::copy(payload, payload + length, p.begin() + 12 + static_cast<long>(prefix.size()));
        ++sequence;
        return p;
    };
    std::vector<Bytes> packets;
    if (unit.size() <= kRtpMaxPayload) {
        packets.push_back(packet(endsPicture, {}, unit.data(), unit.size()));
        return packets;
    }
    for (size_t at = 1; at < unit.size(); at += kRtpMaxPayload - 2) {
        const size_t n = std::min(kRtpMaxPayload - 2, unit.size() - at);
        const bool first = at == 1, last = at + n == unit.size();
        const Bytes fu = {
            static_cast<uint8_t>((unit[0] & 0xE0) | 28),
            static_cast<uint8_t>((first ? 0x80 : 0) | (last ? 0x40 : 0) | (unit[0] & 0x1F))};
        packets.push_back(packet(endsPicture && last, fu, unit.data() + at, n));
    }
    return packets;
}

}  // namespace nlx_bench
