#include "onvif-messages/OnvifMediaMessages.h"

#define NLX_ONVIF_DATA "onvif-messages/MediaMessages.inc"
#define NLX_ONVIF_DATA_SOURCE NLX_OnvifMessageSource
#define NLX_ONVIF_DATA_NAMESPACE NLX_NAMESPACE_ONVIF_MEDIA
#define NLX_ONVIF_DATA_STRICT true
NLX_ONVIF_BODY_TABLE_DEFINE(OnvifMediaMsg, NLX_ONVIF_MEDIA_BODY)
#include "onvif-types/OnvifTypeDefine.inc"
