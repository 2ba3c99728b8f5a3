#include "onvif-types/OnvifTypes.h"

std::span<const NLX_OnvifTypeInfo* const> NLX_OnvifSchemaTypes() {
#define NLX_ONVIF_ENUM(...)
#define NLX_ONVIF_TYPE(suffix, ...) &NLX_Onvif##suffix::kInfo,
    static const NLX_OnvifTypeInfo* const kTypes[] = {
#include "onvif-types/TypeFiles.inc"
    };
#undef NLX_ONVIF_TYPE
#undef NLX_ONVIF_ENUM
    return kTypes;
}

void NLX_RegisterOnvifTypes() {
    static const NLX_SoapNameTable kCertificateUsage[] = {
        {L"NLX_TokenOnvifCertificateUsage", NLX_TokenOnvifCertificateUsage::Table()}};
    NLX_SoapRegisterNameTables(NLX_OnvifNameTables(NLX_OnvifSchemaTypes()));
    NLX_SoapRegisterNameTables(kCertificateUsage);
}
