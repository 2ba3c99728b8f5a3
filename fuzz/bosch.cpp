// The Bosch commands a controller sends, as the device side finds and checks
// them on its line (LineFuzz.h).

#include "LineFuzz.h"
#include "camera/CameraModels.h"
#include "protocols-other/MessageBosch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& camera = nlx_fuzz::DeviceCamera<NLX_CameraSony>();
    return nlx_fuzz::FuzzLine(NLX_CREATE_BOSCH, camera, NLX_MSG_BOSCH_RECEIVED, data, size);
}
