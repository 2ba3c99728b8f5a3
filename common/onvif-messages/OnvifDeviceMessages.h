#pragma once
// The device service's element classes and helper types; rows in
// DeviceMessages.inc, slots of the device body in DeviceBody.inc.

#include "onvif-messages/DeviceBody.inc"
#include "onvif-messages/OnvifMessage.h"

#define NLX_ONVIF_DATA "onvif-messages/DeviceMessages.inc"
#include "onvif-types/OnvifTypeDeclare.inc"

NLX_ONVIF_BODY_TABLE(OnvifDeviceMsg, NLX_ONVIF_DEVICE_BODY)

inline NLX_Status NLX_CreateOnvifDeviceMsgNetworkCapabilities(
    std::unique_ptr<NLX_OnvifDeviceMsgNetworkCapabilities>& slot) {
    return NLX_NewPointee(slot);
}
inline NLX_Status NLX_CreateOnvifDeviceMsgMiscCapabilities(
    std::unique_ptr<NLX_OnvifDeviceMsgMiscCapabilities>& slot) {
    return NLX_NewPointee(slot);
}
inline NLX_Status NLX_CreateOnvifDeviceMsgStorageConfigurationData(
    std::unique_ptr<NLX_OnvifDeviceMsgStorageConfigurationData>& slot) {
    return NLX_NewPointee(slot);
}
inline NLX_Status NLX_CreateOnvifDeviceMsgUserCredential(
    std::unique_ptr<NLX_OnvifDeviceMsgUserCredential>& slot) {
    return NLX_NewPointee(slot);
}
