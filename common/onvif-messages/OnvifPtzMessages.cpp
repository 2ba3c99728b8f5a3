#include "onvif-messages/OnvifPtzMessages.h"

#define NLX_ONVIF_DATA "onvif-messages/PtzMessages.inc"
#define NLX_ONVIF_DATA_SOURCE NLX_OnvifMessageSource
#define NLX_ONVIF_DATA_NAMESPACE NLX_NAMESPACE_ONVIF_PTZ
#define NLX_ONVIF_DATA_STRICT true
NLX_ONVIF_BODY_TABLE_DEFINE(OnvifPTZMsg, NLX_ONVIF_PTZ_BODY)
#include "onvif-types/OnvifTypeDefine.inc"
