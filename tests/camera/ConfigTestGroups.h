#pragma once
// Content for groups whose headers cannot be included beside the camera's.

#include "deviceprops/DevicePropertiesBase.h"

namespace nlx_test {

// A behaviour group with the periodic PTZ initialisation task, enabled.
void FillBehavior(NLX_DevicePropertiesBase& behavior);

}  // namespace nlx_test
