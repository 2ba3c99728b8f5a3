/*
 * Checks RTP packets and turns their payloads into reads for a sink. The parser fills an
 * NLX_RtpHeader that points into the packet; a depacketiser's OnPacket then takes it, first
 * calling FollowsLast to notice losses. Reads go through Begin, Append and Finish, with Deliver
 * doing all three for a unit that arrives whole. A read that is dropped never reaches OnRead, so
 * the sink hears only of those completed.
 */
#include "rtsp/RtpPacket.h"

#include <algorithm>
#include <cstring>

// The extension and payload pointers refer to the packet's own memory, valid only as long as it
// is. After false the header may be partly filled.
bool NLX_ParseRtpPacket(const uint8_t* packet, size_t length, NLX_RtpHeader& header) {
    header = {};
    if (packet == nullptr || length < 12 || (packet[0] >> 6) != 2)
        return false;
    const bool padding = (packet[0] & 0x20) != 0;
    const bool extension = (packet[0] & 0x10) != 0;
    // The low four bits count CSRC entries of 4 bytes: 2 of them put the next field at offset 20.
    const size_t csrcBytes = size_t{packet[0] & 0x0Fu} * 4;
    size_t offset = 12 + csrcBytes;
    if (offset > length)
        return false;
    header.marker = (packet[1] & 0x80) != 0;
    header.payloadType = packet[1] & 0x7F;
    header.sequence = NLX_ReadBe16(packet + 2);
    header.timestamp = NLX_ReadBe32(packet + 4);
    header.ssrc = NLX_ReadBe32(packet + 8);
    if (extension) {
        if (length - offset < 4)
            return false;
        header.hasExtension = true;
        header.extensionProfile = NLX_ReadBe16(packet + offset);
        const size_t words = NLX_ReadBe16(packet + offset + 2);
        offset += 4;
        if (words * 4 > length - offset)
            return false;
        header.extension = packet + offset;
        header.extensionLength = words * 4;
        offset += words * 4;
    }
    size_t end = length;
    if (padding) {
        // The last byte counts the padding including itself, so 0 is malformed, and 4 cuts four
        // bytes off the end.
        const size_t pad = packet[length - 1];
        if (pad == 0 || pad > end - offset)
            return false;
        end -= pad;
    }
    header.payload = packet + offset;
    header.payloadLength = end - offset;
    return true;
}

// ---- reads

void NLX_RtpDepacketizer::Begin() {
    m_capacity = 0;
    // Each read asks the sink for a buffer. With none given the capacity is 0, and appended bytes
    // are only counted as truncated.
    m_buffer = m_sink.GetBuffer(m_capacity);
    if (m_buffer == nullptr)
        m_capacity = 0;
    m_used = 0;
    m_truncated = 0;
    m_open = true;
}

void NLX_RtpDepacketizer::Append(const uint8_t* bytes, size_t count) {
    if (!m_open)
        return;
    // m_used never passes m_capacity, so the subtraction cannot wrap. With 900 of 1000 bytes used,
    // appending 300 copies 100 and counts 200 as truncated.
    const size_t fits = std::min(count, m_capacity - m_used);
    if (fits > 0)
        std::memcpy(m_buffer + m_used, bytes, fits);
    m_used += fits;
    m_truncated += count - fits;
}

void NLX_RtpDepacketizer::Finish(int64_t presentationUs, bool marker) {
    if (!m_open)
        return;
    // Closed before the sink is told, so a second Finish without a new Begin reports nothing.
    m_open = false;
    m_sink.OnRead(m_used, m_truncated, presentationUs, marker);
}

void NLX_RtpDepacketizer::Deliver(const uint8_t* bytes, size_t count, int64_t presentationUs,
                                  bool marker) {
    Begin();
    Append(bytes, count);
    Finish(presentationUs, marker);
}

bool NLX_RtpDepacketizer::FollowsLast(uint16_t sequence) {
    // The cast lets 0 follow 65535. The first packet always follows; a repeated or late one does
    // not, and still becomes the new reference.
    const bool follows = !m_haveSequence || sequence == static_cast<uint16_t>(m_lastSequence + 1);
    m_haveSequence = true;
    m_lastSequence = sequence;
    if (!follows)
        Drop();
    return follows;
}

// ---- H.264

void NLX_RtpDepacketizerH264::OnPacket(const NLX_RtpHeader& h) {
    // Comes before the length check, so an empty payload still takes its place in the sequence.
    const bool follows = FollowsLast(h.sequence);
    const uint8_t* p = h.payload;
    const size_t n = h.payloadLength;
    if (n < 1)
        return;
    const uint8_t type = p[0] & 0x1F;
    if (type >= 1 && type <= 23) {
        Drop();  // a fragmented unit that never ended
        Deliver(p, n, h.presentationUs, h.marker);
    } else if (type == 24) {  // STAP-A: units with 16-bit sizes
        Drop();
        size_t at = 1;
        while (at + 2 <= n) {
            const size_t size = NLX_ReadBe16(p + at);
            at += 2;
            if (size == 0 || size > n - at)
                return;  // a size past the end: the rest is dropped
            // One RTP marker covers the whole packet, so only its last unit passes it on. Units of
            // 10 and 20 bytes make a payload of 35: the first ends at 13, the second at 35 and
            // gets the marker.
            const bool last = at + size == n;
            Deliver(p + at, size, h.presentationUs, h.marker && last);
            at += size;
        }
    } else if (type == 28) {  // FU-A
        if (n < 2)
            return;
        const bool start = (p[1] & 0x80) != 0, end = (p[1] & 0x40) != 0;
        if (start) {
            Drop();
            Begin();
            // The unit's own header byte is not sent in fragments; its top bits come from the
            // first byte and its type from the second. 0x7C and 0x85 give 0x65.
            const uint8_t header = static_cast<uint8_t>((p[0] & 0xE0) | (p[1] & 0x1F));
            Append(&header, 1);
        } else if (!follows || !IsOpen()) {
            return;  // a fragment lost before this one drops the unit
        }
        Append(p + 2, n - 2);
        if (end)
            Finish(h.presentationUs, h.marker);
    }
}

// ---- H.265

void NLX_RtpDepacketizerH265::OnPacket(const NLX_RtpHeader& h) {
    const bool follows = FollowsLast(h.sequence);
    const uint8_t* p = h.payload;
    const size_t n = h.payloadLength;
    if (n < 2)
        return;
    const uint8_t type = (p[0] >> 1) & 0x3F;
    if (type < 48) {
        Drop();
        Deliver(p, n, h.presentationUs, h.marker);
    } else if (type == 48) {  // aggregation packet, without DONL fields
        Drop();
        size_t at = 2;
        while (at + 2 <= n) {
            const size_t size = NLX_ReadBe16(p + at);
            at += 2;
            // An H.265 unit starts with a two-byte header, so anything shorter cannot be one.
            if (size < 2 || size > n - at)
                return;
            const bool last = at + size == n;
            Deliver(p + at, size, h.presentationUs, h.marker && last);
            at += size;
        }
    } else if (type == 49) {  // fragmentation unit
        if (n < 3)
            return;
        const bool start = (p[2] & 0x80) != 0, end = (p[2] & 0x40) != 0;
        if (start) {
            Drop();
            Begin();
            // the type from the FU header, layer and temporal ids from the payload header
            const uint8_t header[2] = {static_cast<uint8_t>((p[0] & 0x81) | (p[2] & 0x3F) << 1),
                                       p[1]};
            // For 0x62 0x01 with FU header 0x93, type 19 moves into the first byte and the unit
            // starts 0x26 0x01.
            Append(header, 2);
        } else if (!follows || !IsOpen()) {
            return;
        }
        Append(p + 3, n - 3);
        if (end)
            Finish(h.presentationUs, h.marker);
    }
}

// ---- MPEG-4 Visual

void NLX_RtpDepacketizerMpeg4::OnPacket(const NLX_RtpHeader& h) {
    // The lost packet may have held the marker, so where the next picture starts is unknown until
    // another marker arrives.
    if (!FollowsLast(h.sequence))
        m_skipping = true;  // the picture under way, or the next one, lost a packet
    if (m_skipping) {
        // The packet with the marker is itself discarded; the one after it opens a new picture.
        m_skipping = !h.marker;
        return;
    }
    // Nothing in the payload is checked for a picture start: the first packet after a marker opens
    // the read.
    if (!IsOpen())
        Begin();
    Append(h.payload, h.payloadLength);
    if (h.marker)
        Finish(h.presentationUs, true);
}
