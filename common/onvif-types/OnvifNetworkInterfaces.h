#pragma once
// The ONVIF network interface types; rows in NetworkInterfaces.inc.

#include "onvif-types/OnvifBasic.h"
#include "onvif-types/OnvifWireless.h"

#define NLX_ONVIF_DATA "onvif-types/NetworkInterfaces.inc"
#include "onvif-types/OnvifTypeDeclare.inc"
