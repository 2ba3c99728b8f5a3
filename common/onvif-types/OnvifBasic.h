#pragma once
// The basic ONVIF schema types (ranges, lists, rectangles, vectors,
// addresses) and the two entity bases; rows in Basic.inc.

#include "onvif-types/OnvifType.h"

#define NLX_ONVIF_DATA "onvif-types/Basic.inc"
#include "onvif-types/OnvifTypeDeclare.inc"
