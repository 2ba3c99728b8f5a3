#include "onvif-types/OnvifWireless.h"

#define NLX_ONVIF_DATA "onvif-types/Wireless.inc"
#include "onvif-types/OnvifTypeDefine.inc"
