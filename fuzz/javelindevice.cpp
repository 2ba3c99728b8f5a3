// Javelin requests, the Cohu "JC2" frame and passed-through camera commands
// as the device side frames, checks and answers them (ResponderFuzz.h).

#include "ResponderFuzz.h"
#include "protocols-other/MessageJavelin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return nlx_fuzz::FuzzResponder(NLX_PROTOCOL_JAVELIN, NLX_MSG_JAVELIN_RECEIVED, data, size);
}
