#pragma once
// The ONVIF imaging settings 1.0 and 2.0 with their shared value tables;
// rows in Imaging.inc.

#include "onvif-types/OnvifBasic.h"

#define NLX_ONVIF_DATA "onvif-types/Imaging.inc"
#include "onvif-types/OnvifTypeDeclare.inc"
