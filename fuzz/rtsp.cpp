// What an RTSP server sends on its connection: replies and interleaved
// frames. The first byte is the size of the pieces the bytes are fed in (as
// the socket gives them); every whole item is taken out after each piece.
// A reply's status has three digits, its body keeps to its limit, and what
// waits for the rest of an item stays bounded.

#include <algorithm>
#include <vector>

#include "FuzzSupport.h"
#include "rtsp/RtspReply.h"

namespace {

void CheckReply(const NLX_RtspReply& reply) {
    nlx_fuzz::Require(reply.status >= 100 && reply.status <= 999,
                      "a reply's status has three digits");
    nlx_fuzz::Require(reply.body.size() <= NLX_RTSP_BODY_LIMIT, "a body keeps to its limit");
    nlx_fuzz::Require(reply.GetCSeq() >= -1, "a CSeq is a number or -1");
    for (const auto& [name, value] : reply.headers)
        nlx_fuzz::Require(!reply.FindAll(name).empty(), "every header is found by its name");
}

void TakeItems(NLX_RtspStreamReader& reader) {
    for (;;) {
        const NLX_RtspStreamReader::Item item = reader.Next();
        if (item == NLX_RtspStreamReader::Item::None)
            break;
        if (item == NLX_RtspStreamReader::Item::Reply)
            CheckReply(reader.GetReply());
        if (item == NLX_RtspStreamReader::Item::Frame) {
            // A copy, so that a frame reaching past the buffer is seen.
            std::vector<uint8_t> frame(reader.GetFrame(),
                                       reader.GetFrame() + reader.GetFrameLength());
            nlx_fuzz::Require(frame.size() <= 0xFFFF, "a frame's length has 16 bits");
        }
    }
    nlx_fuzz::Require(reader.GetBufferedLength() < NLX_RTSP_HEADER_LIMIT + NLX_RTSP_BODY_LIMIT,
                      "what waits for the rest of an item is bounded");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const size_t piece = size_t{data[0]} + 1;
    NLX_RtspStreamReader reader;
    for (size_t at = 1; at < size;) {
        const size_t count = std::min(piece, size - at);
        reader.Feed(data + at, count);
        at += count;
        TakeItems(reader);
    }
    return 0;
}
