#pragma once
// The ONVIF metadata, event subscription and analytics types; rows in
// Metadata.inc.

#include "onvif-types/OnvifBasic.h"
#include "onvif-types/OnvifVideo.h"
#include "soap/WsNotification.h"

#define NLX_ONVIF_DATA "onvif-types/Metadata.inc"
#include "onvif-types/OnvifTypeDeclare.inc"
