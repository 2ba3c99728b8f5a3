// Javelin replies (ACK, NAK and response frames) to a request of any
// identifier (MessageFuzz.h).

#include "LineFuzz.h"
#include "camera/CameraModels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& camera = nlx_fuzz::DeviceCamera<NLX_CameraSony>();
    return nlx_fuzz::FuzzReply(NLX_CREATE_JAVELIN, camera, data, size);
}
