// Reads of the behaviour group for the camera. Kept apart from the camera's
// own files: the behaviour group's camera actions name their axes with the
// same identifiers as the message device.

#include "camera/CameraHelpers.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesBehavior.h"

void NLX_ReadPeriodicPtzInit(const NLX_DeviceProperties* properties, bool& enabled,
                             NLX_Timestamp& time) {
    if (const NLX_DevicePropertiesBehavior* behavior =
            properties ? properties->GetBehavior() : nullptr)
        behavior->GetPeriodicPtzInit(enabled, time);
}
