#pragma once
// What an RTSP server sends on its connection (RFC 2326): replies with their
// headers and bodies, and interleaved '$' frames of RTP and RTCP between them.
// Everything is bounded: a line, the header block and a body past their
// limits make the reply malformed, and it is dropped.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr size_t NLX_RTSP_LINE_LIMIT = 4096;
inline constexpr size_t NLX_RTSP_HEADER_LIMIT = 16384;  // the whole header block
inline constexpr size_t NLX_RTSP_BODY_LIMIT = 65536;

struct NLX_RtspReply {
    int status = 0;
    std::string reason;
    std::vector<std::pair<std::string, std::string>> headers;  // in order, values trimmed
    std::string body;

    // The first header of the name (without regard to case); null when none.
    const std::string* Find(std::string_view name) const;
    // Every header of the name, in order.
    std::vector<const std::string*> FindAll(std::string_view name) const;
    // The CSeq header's number; -1 when there is none or it is not a number.
    int GetCSeq() const;
};

// Splits the bytes of the connection into replies and interleaved frames.
// Feed appends what the socket gave; Next takes the items out in order.
class NLX_RtspStreamReader {
  public:
    enum class Item { None, Reply, Frame, Malformed };

    void Feed(const uint8_t* bytes, size_t count);
    // None when the buffered bytes do not yet make a whole item. A malformed
    // reply is skipped up to the end of its header block.
    Item Next();

    const NLX_RtspReply& GetReply() const { return m_reply; }
    uint8_t GetChannel() const { return m_channel; }
    // The frame stays valid until the next Feed or Next.
    const uint8_t* GetFrame() const { return m_frame; }
    size_t GetFrameLength() const { return m_frameLength; }
    size_t GetBufferedLength() const { return m_buffer.size() - m_start; }

  private:
    Item ReadReply();
    Item Skip(size_t count, Item item);
    void Compact();

    std::vector<uint8_t> m_buffer;
    size_t m_start = 0;  // first byte not yet taken
    NLX_RtspReply m_reply;
    uint8_t m_channel = 0;
    const uint8_t* m_frame = nullptr;
    size_t m_frameLength = 0;
};
