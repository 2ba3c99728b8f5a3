/*
 * Expands the rows of System.inc through OnvifTypeDefine.inc, the counterpart of the header's
 * declaring pass.
 */
#include "onvif-types/OnvifSystem.h"

#define NLX_ONVIF_DATA "onvif-types/System.inc"
#include "onvif-types/OnvifTypeDefine.inc"
