// The analytics unit's answers: the first byte picks the request the answer
// is read for and the size of the reads it arrives in, the rest is what the
// unit sent; the link then closes. No JsonCpp exception may leave the
// message, and each call gives at most its two values.

#include <algorithm>
#include <cstdint>

#include "FuzzSupport.h"
#include "comms/MessageIds.h"
#include "protocols-other/MessageAnalyticsVia.h"

namespace {

const int32_t kIds[] = {
    NLX_MESSID_ANALYTICS_PRESET_SET,     NLX_MESSID_ANALYTICS_POSITION_LEFT,
    NLX_MESSID_ANALYTICS_STREAM_URL_GET, NLX_MESSID_ANALYTICS_EVENTS_URL_GET,
    NLX_MSG_ANALYTICS_VERSION,           NLX_MSG_ANALYTICS_PRESET_CONFIG,
    NLX_MSG_ANALYTICS_PRESET_AREAS,      NLX_MSG_ANALYTICS_JSON_REQUEST,
    NLX_MSG_ANALYTICS_PLAIN_REQUEST,     NLX_MSG_ANALYTICS_READY,
    NLX_MSG_ANALYTICS_STREAM_CONFIG,     NLX_MSG_ANALYTICS_EVENTS_CONFIG,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int32_t id = kIds[(data[0] & 0x0F) % (sizeof kIds / sizeof kIds[0])];
    const size_t piece = 1 + (data[0] >> 4) * 273u;
    NLX_Message* made = nullptr;
    if (NLX_CreateMessageAnalyticsVia(id, made) != NLX_STATUS_OK)
        return 0;
    auto* message = static_cast<NLX_MessageAnalyticsVia*>(made);
    NLX_Status status = NLX_STATUS_OK;
    bool started = false;
    for (size_t at = 1;
         at < size && status == NLX_STATUS_OK && (!started || !message->IsResponse());
         at += piece) {
        const size_t count = std::min(piece, size - at);
        message->SetRawBuffer(data + at, static_cast<uint32_t>(count));
        status = message->ParseRawReadBufferForAResponse();
        started = true;
        nlx_fuzz::CheckStatus(status, "ParseRawReadBufferForAResponse");
    }
    if (status == NLX_STATUS_OK && started && !message->IsResponse())
        nlx_fuzz::CheckStatus(message->EndOfStream(), "EndOfStream");
    nlx_fuzz::Require(message->GetResponseValueCount() <= 2, "at most two values");
    made->Release();
    return 0;
}
