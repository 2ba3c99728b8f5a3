#pragma once
// The ONVIF device system types; rows in System.inc.

#include "onvif-types/OnvifBasic.h"

#define NLX_ONVIF_DATA "onvif-types/System.inc"
#include "onvif-types/OnvifTypeDeclare.inc"
