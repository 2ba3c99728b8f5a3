#pragma once
// The ONVIF network service types; rows in NetworkServices.inc.

#include "onvif-types/OnvifBasic.h"

#define NLX_ONVIF_DATA "onvif-types/NetworkServices.inc"
#include "onvif-types/OnvifTypeDeclare.inc"
