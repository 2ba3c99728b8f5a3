#pragma once
// The ONVIF media profile with its configurations; rows in Profile.inc.

#include "onvif-types/OnvifAudio.h"
#include "onvif-types/OnvifMetadata.h"
#include "onvif-types/OnvifPtz.h"
#include "onvif-types/OnvifVideo.h"

#define NLX_ONVIF_DATA "onvif-types/Profile.inc"
#include "onvif-types/OnvifTypeDeclare.inc"
