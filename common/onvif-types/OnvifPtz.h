#pragma once
// The ONVIF PTZ types: vectors, speeds, status, presets, nodes with their
// spaces, configurations and their options; rows in Ptz.inc.

#include "onvif-types/OnvifBasic.h"

#define NLX_ONVIF_DATA "onvif-types/Ptz.inc"
#include "onvif-types/OnvifTypeDeclare.inc"
