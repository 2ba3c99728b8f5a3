#pragma once
// The ONVIF audio sources, outputs, configurations and their options; rows
// in Audio.inc.

#include "onvif-types/OnvifBasic.h"
#include "onvif-types/OnvifVideo.h"

#define NLX_ONVIF_DATA "onvif-types/Audio.inc"
#include "onvif-types/OnvifTypeDeclare.inc"
