// Cohu replies (acknowledges and data frames) to a request of any identifier
// (MessageFuzz.h), on a camera that speaks Cohu.

#include "LineFuzz.h"
#include "camera/CameraModels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& camera = nlx_fuzz::LinkedCamera<NLX_CameraQuillarbor>(L"ttyS0", 1, NLX_PROTOCOL_COHU);
    return nlx_fuzz::FuzzReply(NLX_CREATE_COHU, camera, data, size);
}
