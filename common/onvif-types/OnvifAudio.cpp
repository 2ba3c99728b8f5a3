#include "onvif-types/OnvifAudio.h"

#define NLX_ONVIF_DATA "onvif-types/Audio.inc"
#include "onvif-types/OnvifTypeDefine.inc"
