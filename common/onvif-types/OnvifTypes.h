#pragma once
// Every ONVIF schema type, one group header each (TypeFiles.inc lists the
// data files).

#include "onvif-types/OnvifAudio.h"
#include "onvif-types/OnvifBasic.h"
#include "onvif-types/OnvifCapabilities.h"
#include "onvif-types/OnvifImaging.h"
#include "onvif-types/OnvifMetadata.h"
#include "onvif-types/OnvifNetworkInterfaces.h"
#include "onvif-types/OnvifNetworkServices.h"
#include "onvif-types/OnvifOptions.h"
#include "onvif-types/OnvifOsd.h"
#include "onvif-types/OnvifProfile.h"
#include "onvif-types/OnvifPtz.h"
#include "onvif-types/OnvifSystem.h"
#include "onvif-types/OnvifVideo.h"
#include "onvif-types/OnvifWireless.h"
