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
