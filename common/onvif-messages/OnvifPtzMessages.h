#pragma once
// The PTZ service's element classes; rows in PtzMessages.inc.

#include "onvif-messages/OnvifMessage.h"
#include "onvif-messages/PtzBody.inc"

#define NLX_ONVIF_DATA "onvif-messages/PtzMessages.inc"
#include "onvif-types/OnvifTypeDeclare.inc"

NLX_ONVIF_BODY_TABLE(OnvifPTZMsg, NLX_ONVIF_PTZ_BODY)
