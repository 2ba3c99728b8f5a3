#include "onvif-types/OnvifVideo.h"

#define NLX_ONVIF_DATA "onvif-types/Video.inc"
#include "onvif-types/OnvifTypeDefine.inc"
