#pragma once
// Every ONVIF schema type, one group header each (TypeFiles.inc lists the
// data files).

#include "onvif-types/OnvifBasic.h"
#include "onvif-types/OnvifImaging.h"
#include "onvif-types/OnvifPtz.h"
