#include "onvif-types/OnvifNetworkInterfaces.h"

#define NLX_ONVIF_DATA "onvif-types/NetworkInterfaces.inc"
#include "onvif-types/OnvifTypeDefine.inc"
