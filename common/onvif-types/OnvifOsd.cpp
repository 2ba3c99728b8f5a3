/*
 * Expands the rows of Osd.inc through OnvifTypeDefine.inc, the counterpart of the header's
 * declaring pass.
 */
#include "onvif-types/OnvifOsd.h"

#define NLX_ONVIF_DATA "onvif-types/Osd.inc"
#include "onvif-types/OnvifTypeDefine.inc"
