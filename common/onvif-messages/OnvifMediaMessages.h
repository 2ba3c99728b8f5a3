#pragma once
// The media service's element classes and helper types; rows in
// MediaMessages.inc, slots of the media body in MediaBody.inc.

#include "onvif-messages/MediaBody.inc"
#include "onvif-messages/OnvifMessage.h"

#define NLX_ONVIF_DATA "onvif-messages/MediaMessages.inc"
#include "onvif-types/OnvifTypeDeclare.inc"

NLX_ONVIF_BODY_TABLE(OnvifMediaMsg, NLX_ONVIF_MEDIA_BODY)

inline NLX_Status NLX_CreateOnvifMediaMsgProfileCapabilities(
    std::unique_ptr<NLX_OnvifMediaMsgProfileCapabilities>& slot) {
    return NLX_NewPointee(slot);
}
inline NLX_Status NLX_CreateOnvifMediaMsgStreamingCapabilities(
    std::unique_ptr<NLX_OnvifMediaMsgStreamingCapabilities>& slot) {
    return NLX_NewPointee(slot);
}
inline NLX_Status NLX_CreateOnvifMediaMsgVideoSourceModeExtension(
    std::unique_ptr<NLX_OnvifMediaMsgVideoSourceModeExtension>& slot) {
    return NLX_NewPointee(slot);
}
