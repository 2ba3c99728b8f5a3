#include "onvif-types/OnvifImaging.h"

#define NLX_ONVIF_DATA "onvif-types/Imaging.inc"
#include "onvif-types/OnvifTypeDefine.inc"
