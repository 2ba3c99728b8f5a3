#pragma once
// The ONVIF on-screen display types; rows in Osd.inc.

#include "onvif-types/OnvifBasic.h"

#define NLX_ONVIF_DATA "onvif-types/Osd.inc"
#include "onvif-types/OnvifTypeDeclare.inc"
