// The HTTP codec over both directions: the first byte picks a response
// (controller side) or a request (device side) and the size of the reads the
// bytes arrive in, the rest is the stream; the link then closes. A complete
// response generates a message that parses to the same status and body.

#include <algorithm>
#include <string>

#include "FuzzSupport.h"
#include "comms/HttpCodec.h"

namespace {

// Feeds the bytes in reads of 'piece' bytes, as a socket delivers them.
NLX_Status Feed(NLX_HttpCodec& codec, bool request, const char* bytes, size_t size, size_t piece) {
    // A codec between messages counts as complete; the first read starts one.
    NLX_Status status = NLX_STATUS_OK;
    bool started = false;
    for (size_t at = 0; at < size && (!started || !codec.IsComplete()); at += piece) {
        const size_t count = std::min(piece, size - at);
        status = request ? codec.ParseRequest(bytes + at, count)
                         : codec.ParseResponse(bytes + at, count);
        started = true;
        nlx_fuzz::CheckStatus(status, request ? "ParseRequest" : "ParseResponse");
        if (status != NLX_STATUS_OK)
            return status;
    }
    if (!started || !codec.IsComplete()) {
        status = codec.EndOfStream();
        nlx_fuzz::CheckStatus(status, "EndOfStream");
    }
    return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const bool request = (data[0] & 0x80) != 0;
    const size_t piece = 1 + (data[0] & 0x7F) * 37u;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    NLX_HttpCodec codec;
    const NLX_Status status = Feed(codec, request, bytes, size - 1, piece);
    if (request || status != NLX_STATUS_OK || !codec.IsComplete())
        return 0;
    nlx_fuzz::Require(codec.GetBody().size() <= NLX_HttpCodec::kBodyLimit, "the body is bounded");

    // What was read is sent again and read back the same.
    NLX_HttpCodec sent;
    sent.SetStatusCode(codec.GetStatusCode());
    if (codec.HasBody() || !codec.GetBody().empty())
        sent.SetBody(codec.GetBody(), codec.mediaType);
    std::string whole;
    if (sent.GenerateWholeResponse(whole) != NLX_STATUS_OK)
        return 0;
    NLX_HttpCodec again;
    nlx_fuzz::Require(
        Feed(again, false, whole.data(), whole.size(), whole.size()) == NLX_STATUS_OK &&
            again.IsComplete(),
        "a generated response parses");
    // A 200 without a body goes out as 204 No Content.
    const bool noContent = codec.GetStatusCode() == 200 && !sent.HasBody();
    nlx_fuzz::Require(again.GetStatusCode() == (noContent ? 204 : codec.GetStatusCode()),
                      "the status code survives");
    nlx_fuzz::Require(again.GetBody() == codec.GetBody(), "the body survives");
    return 0;
}
