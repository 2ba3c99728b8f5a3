/*
 * Expands the rows of Options.inc through OnvifTypeDefine.inc, the counterpart of the header's
 * declaring pass.
 */
#include "onvif-types/OnvifOptions.h"

#define NLX_ONVIF_DATA "onvif-types/Options.inc"
#include "onvif-types/OnvifTypeDefine.inc"
