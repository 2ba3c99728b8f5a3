#include "comms/MessageDevice.h"

#include "core/SourceFile.h"

NLX_Status NLX_MessageDevice::SimulateResponse(NLX_Message&) {
    return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}
