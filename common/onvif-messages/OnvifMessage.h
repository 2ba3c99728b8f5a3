#pragma once
// The ONVIF message elements: every request and response of the services is
// an element class on the descriptors of the ONVIF types (onvif-types/
// OnvifType.h), made from the rows of a message data file of its service
// (PtzMessages.inc ...), whose entries carry the service's namespace.
// Element failures are traced with the source-file object "OnvifMessage".

#include <memory>
#include <span>

#include "onvif-types/OnvifTypes.h"

const NLX_SourceFile& NLX_OnvifMessageSource();

// Every element class of the message data files.
std::span<const NLX_OnvifTypeInfo* const> NLX_OnvifMessageClasses();
// Puts the element classes into the registry of the ONVIF types, so that a
// walk over NLX_OnvifRegistry() takes them, and their name tables and the
// body tables into the SOAP layer's list, after those of the types; called
// at start-up.
void NLX_RegisterOnvifMessages();

// A service's body table NLX_Token + suffix from its slot list: the element
// of slot i at id i, with its ids by element name. The definition gives the
// entries the namespace NLX_ONVIF_DATA_NAMESPACE.
#define NLX_ONVIF_BODY_ID(id, name) name = id,
#define NLX_ONVIF_BODY_TABLE(suffix, SLOTS)              \
    NLX_SOAP_TOKEN_CLASS(suffix)                         \
    namespace NLX_Token##suffix##Id {                    \
        enum Row : int32_t { SLOTS(NLX_ONVIF_BODY_ID) }; \
    }
#define NLX_ONVIF_BODY_ENTRY(id, name) {L"" #name, id, NLX_ONVIF_DATA_NAMESPACE},
#define NLX_ONVIF_BODY_TABLE_DEFINE(suffix, SLOTS)                                              \
    namespace nlx_onvif_rows {                                                                  \
    constexpr NLX_TokenEntry k##suffix[] = {SLOTS(NLX_ONVIF_BODY_ENTRY){nullptr, -1, nullptr}}; \
    }                                                                                           \
    NLX_SOAP_TOKEN_CLASS_DEFINE(suffix, nlx_onvif_rows::k##suffix)

// The create-member helpers: a new default object in the slot, the one it
// held deleted; 101 with the slot null when no memory is left.
inline NLX_Status NLX_CreateOnvifVideoResolution(std::unique_ptr<NLX_OnvifVideoResolution>& slot) {
    return NLX_NewPointee(slot);
}
inline NLX_Status NLX_CreateOnvifVideoSourceConfiguration(
    std::unique_ptr<NLX_OnvifVideoSourceConfiguration>& slot) {
    return NLX_NewPointee(slot);
}
inline NLX_Status NLX_CreateOnvifVideoEncoderConfiguration(
    std::unique_ptr<NLX_OnvifVideoEncoderConfiguration>& slot) {
    return NLX_NewPointee(slot);
}
inline NLX_Status NLX_CreateOnvifAudioSourceConfiguration(
    std::unique_ptr<NLX_OnvifAudioSourceConfiguration>& slot) {
    return NLX_NewPointee(slot);
}
inline NLX_Status NLX_CreateOnvifAudioEncoderConfiguration(
    std::unique_ptr<NLX_OnvifAudioEncoderConfiguration>& slot) {
    return NLX_NewPointee(slot);
}
inline NLX_Status NLX_CreateOnvifVideoAnalyticsConfiguration(
    std::unique_ptr<NLX_OnvifVideoAnalyticsConfiguration>& slot) {
    return NLX_NewPointee(slot);
}
inline NLX_Status NLX_CreateOnvifMetadataConfiguration(
    std::unique_ptr<NLX_OnvifMetadataConfiguration>& slot) {
    return NLX_NewPointee(slot);
}
inline NLX_Status NLX_CreateOnvifPTZConfiguration(
    std::unique_ptr<NLX_OnvifPTZConfiguration>& slot) {
    return NLX_NewPointee(slot);
}
inline NLX_Status NLX_CreateOnvifAudioOutputConfiguration(
    std::unique_ptr<NLX_OnvifAudioOutputConfiguration>& slot) {
    return NLX_NewPointee(slot);
}
inline NLX_Status NLX_CreateOnvifPTZSpeed(std::unique_ptr<NLX_OnvifPTZSpeed>& slot) {
    return NLX_NewPointee(slot);
}
inline NLX_Status NLX_CreateOnvifGeoLocation(std::unique_ptr<NLX_OnvifGeoLocation>& slot) {
    return NLX_NewPointee(slot);
}
inline NLX_Status NLX_CreateOnvifImagingSettings20(
    std::unique_ptr<NLX_OnvifImagingSettings20>& slot) {
    return NLX_NewPointee(slot);
}
