#pragma once
// The ONVIF wireless and 802.1X types; rows in Wireless.inc.

#include "onvif-types/OnvifBasic.h"

#define NLX_ONVIF_DATA "onvif-types/Wireless.inc"
#include "onvif-types/OnvifTypeDeclare.inc"
