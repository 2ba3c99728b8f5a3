// Cohu requests as the device side frames, checks and carries them out
// (ResponderFuzz.h).

#include "ResponderFuzz.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return nlx_fuzz::FuzzResponder(NLX_PROTOCOL_COHU, NLX_MESSID_COHU_RAW_FRAME, data, size);
}
