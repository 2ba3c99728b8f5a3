// A WS-Discovery datagram read whole by the discovery message, and written
// and read again when it reads.

#include <cstdint>

#include "FuzzSupport.h"
#include "comms/MessagePhysical.h"
#include "protocols-other/MessageWsDiscovery.h"

namespace {

NLX_MessageWsDiscovery* Make() {
    NLX_Message* made = nullptr;
    return NLX_CreateMessageWsDiscovery(NLX_MSG_WS_DISCOVERY, made) == NLX_STATUS_OK
               ? static_cast<NLX_MessageWsDiscovery*>(made)
               : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > NLX_RAW_BUFFER_SIZE)
        return 0;
    NLX_MessageWsDiscovery* message = Make();
    if (!message)
        return 0;
    static NLX_MessageSequenceGenerator generator;
    message->SetSequenceGenerator(&generator);
    NLX_Status status = NLX_ReadWsDiscoveryDatagram(*message, data, static_cast<uint32_t>(size));
    nlx_fuzz::CheckStatus(status, "NLX_ReadWsDiscoveryDatagram");
    // what reads writes again, and that reads with a framework status
    if (status == NLX_STATUS_OK && message->GenerateRawSendBuffer() == NLX_STATUS_OK) {
        if (NLX_MessageWsDiscovery* again = Make()) {
            nlx_fuzz::CheckStatus(NLX_ReadWsDiscoveryDatagram(*again, message->GetRawBuffer(),
                                                              message->GetRawLength()),
                                  "reading what was written");
            again->Release();
        }
    }
    message->Release();
    return 0;
}
