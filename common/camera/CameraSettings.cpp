/*
 * Builds one constant table by expanding the list that also generates the setting enum, so an enum
 * value doubles as its row index and lookup by setting is a bounds check and an array access.
 */
#include "camera/CameraSettings.h"

namespace {

constexpr NLX_CameraSettingInfo kSettings[] = {
#define NLX_CAMERA_SETTING(name, read, write, code, feature, value, pending) \
    {NLX_CS_##name, L## #name, read, write, code, feature, value, pending},
#include "camera/CameraSettings.inc"
#undef NLX_CAMERA_SETTING
};
static_assert(std::size(kSettings) == NLX_CS_COUNT);

}  // namespace

std::span<const NLX_CameraSettingInfo> NLX_GetCameraSettingTable() {
    return kSettings;
}

const NLX_CameraSettingInfo* NLX_GetCameraSettingInfo(int32_t setting) {
    if (setting < 0 || setting >= NLX_CS_COUNT)
        return nullptr;
    return &kSettings[setting];
}

const NLX_CameraSettingInfo* NLX_FindCameraSettingByMessage(int32_t messageId) {
    // Pass a real message id: rows use -1 for a missing message, so -1 would match.
    for (const NLX_CameraSettingInfo& info : kSettings) {
        if (info.readId == messageId || info.writeId == messageId)
            return &info;
    }
    return nullptr;
}

void NLX_CameraTour::Clear() {
    writeState = 0;
    readState = 0;
    startRequested = 0;
    stopRequested = 0;
    running = 0;
    entryCount = 0;
    // Refills with preset -1, the empty mark.
    entries.fill(NLX_CameraTourEntry{});
}
