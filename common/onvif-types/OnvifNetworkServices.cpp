/*
 * Expands the rows of NetworkServices.inc through OnvifTypeDefine.inc, which the header expands
 * through OnvifTypeDeclare.inc.
 */
#include "onvif-types/OnvifNetworkServices.h"

#define NLX_ONVIF_DATA "onvif-types/NetworkServices.inc"
#include "onvif-types/OnvifTypeDefine.inc"
