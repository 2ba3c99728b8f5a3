// Apply of the batch update's setters, which deviceprops declares: they act
// on the camera.

#include "camera/Camera.h"
#include "deviceprops/DevicePropertiesBase.h"

NLX_Status NLX_PropertySetterSerialMessageProtocol::Apply() {
    NLX_Camera* camera = GetCamera();
    if (camera == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    camera->GetPropertySetters().SetSerialProtocol(GetValue());
    return NLX_STATUS_OK;
}

NLX_Status NLX_PropertySetterCameraAddress::Apply() {
    NLX_Camera* camera = GetCamera();
    if (camera == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    camera->GetPropertySetters().SetMultiDropId(GetValue());
    return NLX_STATUS_OK;
}
