#include "onvif-messages/OnvifMessage.h"

#include "onvif-messages/OnvifDeviceMessages.h"
#include "onvif-messages/OnvifMediaMessages.h"
#include "onvif-messages/OnvifPtzMessages.h"

const NLX_SourceFile& NLX_OnvifMessageSource() {
    static const NLX_SourceFile file(L"OnvifMessage");
    return file;
}

std::span<const NLX_OnvifTypeInfo* const> NLX_OnvifMessageClasses() {
#define NLX_ONVIF_ENUM(...)
#define NLX_ONVIF_TYPE(suffix, ...) &NLX_Onvif##suffix::kInfo,
    static const NLX_OnvifTypeInfo* const kClasses[] = {
#include "onvif-messages/DeviceMessages.inc"
#include "onvif-messages/MediaMessages.inc"
#include "onvif-messages/PtzMessages.inc"
    };
#undef NLX_ONVIF_TYPE
#undef NLX_ONVIF_ENUM
    return kClasses;
}

void NLX_RegisterOnvifMessages() {
    static const NLX_SoapNameTable kBodies[] = {
        {L"NLX_TokenOnvifDeviceMsg", NLX_TokenOnvifDeviceMsg::Table()},
        {L"NLX_TokenOnvifMediaMsg", NLX_TokenOnvifMediaMsg::Table()},
        {L"NLX_TokenOnvifPTZMsg", NLX_TokenOnvifPTZMsg::Table()}};
    NLX_RegisterOnvifTypes();
    NLX_OnvifRegisterClasses(NLX_OnvifMessageClasses());
    NLX_SoapRegisterNameTables(kBodies);
    NLX_SoapRegisterNameTables(NLX_OnvifNameTables(NLX_OnvifMessageClasses()));
}
