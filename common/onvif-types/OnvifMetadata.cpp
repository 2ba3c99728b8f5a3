#include "onvif-types/OnvifMetadata.h"

#define NLX_ONVIF_DATA "onvif-types/Metadata.inc"
#include "onvif-types/OnvifTypeDefine.inc"
