#include "onvif-types/OnvifBasic.h"

#define NLX_ONVIF_DATA "onvif-types/Basic.inc"
#include "onvif-types/OnvifTypeDefine.inc"
