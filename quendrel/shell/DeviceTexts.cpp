#include "quendrel/shell/DeviceTexts.h"

#include "camera/Camera.h"
#include "camera/CameraCommParams.h"
#include "deviceprops/DeviceProperties.h"

std::wstring NLX_ReadDeviceName(const NLX_Camera& device) {
    const NLX_DeviceProperties* properties = device.GetDeviceProperties();
    if (properties == nullptr)
        return {};
    NLX_LockObject hold(properties->GetLock());
    return properties->GetDeviceName();
}

NLX_Address NLX_ReadLinkAddress(const NLX_Camera* device) {
    const NLX_CameraLinkParams* link = device != nullptr ? device->GetLinkParams() : nullptr;
    return link != nullptr ? link->GetAddress() : NLX_Address();
}
