#include "rtsp/RtspReply.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "rtsp/RtpPacket.h"
#include "rtsp/RtspText.h"

namespace {

// "RTSP/1.0 200 OK"
bool ParseStatusLine(std::string_view line, NLX_RtspReply& reply) {
    if (line.substr(0, 5) != "RTSP/")
        return false;
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || line.size() < space + 4)
        return false;
    size_t status = 0;
    if (!NLX_RtspReadNumber(line.substr(space + 1, 3), status, true) || status < 100 ||
        status > 999)
        return false;
    reply.status = static_cast<int>(status);
    reply.reason = std::string(NLX_RtspTrim(line.substr(space + 4)));
    return true;
}

}  // namespace

const std::string* NLX_RtspReply::Find(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (NLX_RtspSameText(key, name))
            return &value;
    return nullptr;
}

std::vector<const std::string*> NLX_RtspReply::FindAll(std::string_view name) const {
    std::vector<const std::string*> found;
    for (const auto& [key, value] : headers)
        if (NLX_RtspSameText(key, name))
            found.push_back(&value);
    return found;
}

int NLX_RtspReply::GetCSeq() const {
    const std::string* text = Find("CSeq");
    size_t value = 0;
    if (text == nullptr || !NLX_RtspReadNumber(*text, value, true) || value > 0x7FFFFFFF)
        return -1;
    return static_cast<int>(value);
}

void NLX_RtspStreamReader::Feed(const uint8_t* bytes, size_t count) {
    Compact();
    m_buffer.insert(m_buffer.end(), bytes, bytes + count);
}

void NLX_RtspStreamReader::Compact() {
    if (m_start == 0)
        return;
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_start));
    m_start = 0;
}

NLX_RtspStreamReader::Item NLX_RtspStreamReader::Skip(size_t count, Item item) {
    m_start += count;
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    return item;
}

NLX_RtspStreamReader::Item NLX_RtspStreamReader::Next() {
    m_frame = nullptr;
    m_frameLength = 0;
    for (;;) {
        // Bytes that start neither a frame nor a reply (a server's own
        // request, the rest of a dropped reply) are passed over.
        while (GetBufferedLength() > 0 && m_buffer[m_start] != '$' && m_buffer[m_start] != 'R')
            ++m_start;
        const size_t left = GetBufferedLength();
        if (left == 0)
            return Skip(0, Item::None);
        const uint8_t* at = m_buffer.data() + m_start;
        if (at[0] == '$') {
            if (left < 4)
                return Item::None;
            const size_t length = NLX_ReadBe16(at + 2);
            if (left - 4 < length)
                return Item::None;  // the 16-bit length bounds what is waited for
            m_channel = at[1];
            m_frame = at + 4;
            m_frameLength = length;
            m_start += 4 + length;  // the bytes stay in the buffer until the next call
            return Item::Frame;
        }
        if (left < 5)
            return Item::None;
        if (std::memcmp(at, "RTSP/", 5) == 0)
            return ReadReply();
        ++m_start;
    }
}

NLX_RtspStreamReader::Item NLX_RtspStreamReader::ReadReply() {
    const std::string_view text(reinterpret_cast<const char*>(m_buffer.data() + m_start),
                                GetBufferedLength());
    const size_t end = text.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        if (text.size() > NLX_RTSP_HEADER_LIMIT)
            return Skip(text.size(), Item::Malformed);
        return Item::None;
    }
    const size_t headerLength = end + 4;
    if (headerLength > NLX_RTSP_HEADER_LIMIT)
        return Skip(headerLength, Item::Malformed);
    m_reply = {};
    size_t lineStart = 0;
    bool first = true;
    while (lineStart < end) {
        size_t lineEnd = text.find("\r\n", lineStart);
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 2;
        if (line.size() > NLX_RTSP_LINE_LIMIT)
            return Skip(headerLength, Item::Malformed);
        if (first) {
            first = false;
            if (!ParseStatusLine(line, m_reply))
                return Skip(headerLength, Item::Malformed);
            continue;
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return Skip(headerLength, Item::Malformed);
        m_reply.headers.emplace_back(std::string(NLX_RtspTrim(line.substr(0, colon))),
                                     std::string(NLX_RtspTrim(line.substr(colon + 1))));
    }
    size_t bodyLength = 0;
    if (const std::string* length = m_reply.Find("Content-Length")) {
        if (!NLX_RtspReadNumber(*length, bodyLength, true) || bodyLength > NLX_RTSP_BODY_LIMIT)
            return Skip(headerLength, Item::Malformed);
    }
    if (text.size() - headerLength < bodyLength)
        return Item::None;
    m_reply.body.assign(text.substr(headerLength, bodyLength));
    return Skip(headerLength + bodyLength, Item::Reply);
}
