// The Hitachi 454R block's replies to a request of any identifier (MessageFuzz.h), on a camera
// of the family that speaks it.

#include "MessageFuzz.h"
#include "camera/CameraModels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& camera = nlx_fuzz::LinkedCamera<NLX_CameraHitachi454R>(L"ttyS0", 1);
    return nlx_fuzz::FuzzReply(NLX_CREATE_HITACHI_454R, camera, data, size);
}
