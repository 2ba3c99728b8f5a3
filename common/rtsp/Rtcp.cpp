/*
 * Reads compound RTCP packets into NLX_RtcpInfo and writes the report a receiver sends back. The
 * parser steps from part to part by each one's own length field, keeps what sender reports and
 * BYEs say and passes over other types. The writer works out the full size first, then fills the
 * buffer front to back.
 */
#include "rtsp/Rtcp.h"

#include <algorithm>
#include <cstring>

#include "rtsp/RtpPacket.h"

namespace {

constexpr uint8_t kSenderReport = 200;
constexpr uint8_t kReceiverReport = 201;
constexpr uint8_t kSourceDescription = 202;
constexpr uint8_t kBye = 203;

// Moves the caller's pointer on by four, so successive calls lay the words one after another.
void Put32(uint8_t*& p, uint32_t v) {
    *p++ = static_cast<uint8_t>(v >> 24);
    *p++ = static_cast<uint8_t>(v >> 16);
    *p++ = static_cast<uint8_t>(v >> 8);
    *p++ = static_cast<uint8_t>(v);
}

}  // namespace

// Searches only the entries filled in, so a source beyond the NLX_RTCP_MAX_SOURCES kept is not
// found.
bool NLX_RtcpInfo::SaysBye(uint32_t ssrc) const {
    return std::find(byeSsrc, byeSsrc + byeCount, ssrc) != byeSsrc + byeCount;
}

// A false result can leave values from the parts before the bad one in info, so use it only after
// true.
bool NLX_ParseRtcpPacket(const uint8_t* packet, size_t length, NLX_RtcpInfo& info) {
    info = {};
    if (packet == nullptr || length < 4)
        return false;
    size_t at = 0;
    while (at < length) {
        if (length - at < 4 || (packet[at] >> 6) != 2)
            return false;
        const uint8_t count = packet[at] & 0x1F;
        const uint8_t type = packet[at + 1];
        // The field holds the number of 32-bit words less one: 6 gives (6 + 1) * 4 = 28 bytes, the
        // least a sender report needs. The result is at least 4, so the loop always moves on.
        const size_t size = (size_t{NLX_ReadBe16(packet + at + 2)} + 1) * 4;
        if (size > length - at)
            return false;
        const uint8_t* p = packet + at;
        if (type == kSenderReport) {
            if (size < 28)
                return false;
            info.hasSenderReport = true;
            info.senderSsrc = NLX_ReadBe32(p + 4);
            info.ntpTime = uint64_t{NLX_ReadBe32(p + 8)} << 32 | NLX_ReadBe32(p + 12);
            info.rtpTime = NLX_ReadBe32(p + 16);
        } else if (type == kBye) {
            if (size_t{count} * 4 > size - 4)
                return false;
            for (size_t i = 0; i < count && info.byeCount < NLX_RTCP_MAX_SOURCES; ++i)
                info.byeSsrc[info.byeCount++] = NLX_ReadBe32(p + 4 + i * 4);
        }
        at += size;
    }
    return true;
}

size_t NLX_WriteReceiverReport(uint32_t ownSsrc, const NLX_RtcpReceptionBlock& block,
                               std::string_view cname, uint8_t* out, size_t capacity) {
    cname = cname.substr(0, 255);
    // SDES: header, SSRC, CNAME item (type, length, text), a zero end, padded to words
    const size_t sdesItems = 2 + cname.size() + 1;
    // A CNAME of 4 bytes makes 7 bytes of items, padded to 8, so the SDES takes 16 bytes and the
    // whole packet 48.
    const size_t sdesSize = 8 + (sdesItems + 3) / 4 * 4;
    const size_t total = 32 + sdesSize;
    if (out == nullptr || capacity < total)
        return 0;
    uint8_t* p = out;
    *p++ = 0x81;  // version 2, one block
    *p++ = kReceiverReport;
    *p++ = 0, *p++ = 7;
    Put32(p, ownSsrc);
    Put32(p, block.sourceSsrc);
    // The wire field is a signed 24-bit number, so the count is held at its limits rather than
    // wrapping; -1 goes out as 0xFFFFFF.
    const int32_t lost = std::clamp(block.cumulativeLost, -0x800000, 0x7FFFFF);
    Put32(p, uint32_t{block.fractionLost} << 24 | (static_cast<uint32_t>(lost) & 0xFFFFFF));
    Put32(p, block.highestSequence);
    Put32(p, block.jitter);
    Put32(p, block.lastSenderReport);
    Put32(p, block.delaySinceLastSenderReport);
    *p++ = 0x81;  // one chunk
    *p++ = kSourceDescription;
    const size_t words = sdesSize / 4 - 1;
    *p++ = static_cast<uint8_t>(words >> 8), *p++ = static_cast<uint8_t>(words);
    Put32(p, ownSsrc);
    *p++ = 1;  // CNAME
    *p++ = static_cast<uint8_t>(cname.size());
    std::memcpy(p, cname.data(), cname.size());
    p += cname.size();
    std::memset(p, 0, static_cast<size_t>(out + total - p));  // end of items and padding
    return total;
}
