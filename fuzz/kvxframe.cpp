// The walk over a frame of the maker's protocol that a stream link frames
// responses with and traffic dumps mask secret values by: a measured frame
// lies inside the bytes, every field's value inside the frame, and the
// header search finds "<KVX>" or the start of it.

#include <cstring>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "kvxprotocol/KvxFrameWalk.h"
#include "kvxprotocol/MessageKvx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > NLX_RAW_BUFFER_SIZE)
        return 0;
    const uint32_t count = static_cast<uint32_t>(size);
    std::vector<NLX_KvxFieldSpan> fields;
    uint32_t length = 0;
    const NLX_Status status = NLX_KvxWalkFrame(data, count, length, &fields);
    nlx_fuzz::CheckStatus(status, "NLX_KvxWalkFrame");
    const uint32_t end = status == NLX_STATUS_OK ? length : count;
    nlx_fuzz::Require(end <= count, "a frame lies inside the bytes");
    for (const NLX_KvxFieldSpan& field : fields)
        nlx_fuzz::Require(field.valueStart <= field.valueEnd && field.valueEnd <= end,
                          "a field's value lies inside the frame");

    const uint32_t header = NLX_KvxFindHeader(data, count);
    nlx_fuzz::Require(header <= count, "the header search stays inside the bytes");
    const uint32_t tail = count - header;
    nlx_fuzz::Require(
        std::memcmp(data + header, NLX_KVX_HEADER_TEXT,
                    tail < NLX_KVX_HEADER_TEXT_SIZE ? tail : NLX_KVX_HEADER_TEXT_SIZE) == 0,
        "the header search stops at \"<KVX>\" or its start");

    NLX_MessageKvx message;
    std::wstring dump;
    message.AppendTrafficDump(data, count, (size & 1) != 0, false, dump);
    return 0;
}
