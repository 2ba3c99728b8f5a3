// Pelco D replies to a request of any identifier (MessageFuzz.h), on a camera
// of the family that speaks it.

#include "MessageFuzz.h"
#include "camera/CameraModels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& camera =
        nlx_fuzz::LinkedCamera<NLX_CameraQuillarbor>(L"127.0.0.1:55001", 1, NLX_PROTOCOL_PELCO_D);
    return nlx_fuzz::FuzzReply(NLX_CREATE_PELCO_D, camera, data, size);
}
