#include "onvif-messages/OnvifDeviceMessages.h"

#define NLX_ONVIF_DATA "onvif-messages/DeviceMessages.inc"
#define NLX_ONVIF_DATA_SOURCE NLX_OnvifMessageSource
#define NLX_ONVIF_DATA_NAMESPACE NLX_NAMESPACE_ONVIF_DEVICE
#define NLX_ONVIF_DATA_STRICT true
NLX_ONVIF_BODY_TABLE_DEFINE(OnvifDeviceMsg, NLX_ONVIF_DEVICE_BODY)
#include "onvif-types/OnvifTypeDefine.inc"
