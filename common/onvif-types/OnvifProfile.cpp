/*
 * Expands the rows of Profile.inc through OnvifTypeDefine.inc, the counterpart of the header's
 * declaring pass.
 */
#include "onvif-types/OnvifProfile.h"

#define NLX_ONVIF_DATA "onvif-types/Profile.inc"
#include "onvif-types/OnvifTypeDefine.inc"
