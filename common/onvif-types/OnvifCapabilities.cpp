#include "onvif-types/OnvifCapabilities.h"

#define NLX_ONVIF_DATA "onvif-types/Capabilities.inc"
#include "onvif-types/OnvifTypeDefine.inc"
