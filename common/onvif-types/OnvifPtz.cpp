/*
 * Expands the rows of Ptz.inc through OnvifTypeDefine.inc, the counterpart of the header's
 * declaring pass.
 */
#include "onvif-types/OnvifPtz.h"

#define NLX_ONVIF_DATA "onvif-types/Ptz.inc"
#include "onvif-types/OnvifTypeDefine.inc"
