#pragma once
// The ONVIF capability types; rows in Capabilities.inc.

#include "onvif-types/OnvifType.h"

#define NLX_ONVIF_DATA "onvif-types/Capabilities.inc"
#include "onvif-types/OnvifTypeDeclare.inc"
