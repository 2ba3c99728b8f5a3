// FAST replies to a request of any identifier (MessageFuzz.h), on a camera at
// multi-drop address 1.

#include "LineFuzz.h"
#include "camera/CameraModels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& camera = nlx_fuzz::DeviceCamera<NLX_CameraSony>();
    return nlx_fuzz::FuzzReply(NLX_CREATE_NVDOT_FAST, camera, data, size);
}
