#pragma once
// The ONVIF video source and video encoder configuration options; rows in
// Options.inc.

#include "onvif-types/OnvifBasic.h"
#include "onvif-types/OnvifVideo.h"

#define NLX_ONVIF_DATA "onvif-types/Options.inc"
#include "onvif-types/OnvifTypeDeclare.inc"
