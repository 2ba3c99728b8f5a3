#pragma once
// The ONVIF video source, encoder, stream and video source configuration
// types; rows in Video.inc.

#include "onvif-types/OnvifBasic.h"
#include "onvif-types/OnvifImaging.h"

#define NLX_ONVIF_DATA "onvif-types/Video.inc"
#include "onvif-types/OnvifTypeDeclare.inc"
