#pragma once
// The camera's view of an attached analytics unit. Its protocol's sequences
// fill it; the camera resets it with its other settings.

#include <cstdint>
#include <string>
#include <vector>

#include "camera/CameraSettings.h"
#include "core/Version.h"

struct NLX_CameraAnalyticsUnit {
    NLX_AtomicI32 defaultsReadState{0};
    NLX_AtomicI32 defaultsValue{0};
    NLX_AtomicI32 word{0};
    NLX_AtomicI32 positionReport{0};
    NLX_AtomicI32 optionsReadState{0};
    NLX_AtomicI32 presetReport{0};
    NLX_AtomicI32 readyReadState{0};  // message 371
    NLX_AtomicI32 ready{0};           // 1 = ready
    NLX_AtomicI32 model{-1};
    NLX_AtomicI32 modelReadState{0};  // 363
    NLX_Version identityVersion;      // camera lock, as the texts
    NLX_AtomicI32 identityVersionReadState{0};
    std::wstring identityText1;
    NLX_AtomicI32 identityText1ReadState{0};
    std::wstring identityText2;
    NLX_AtomicI32 identityText2ReadState{0};
    NLX_CameraSettingRecord preset;           // 365
    NLX_AtomicI32 pendingPosition{-1};        // -1 = none
    NLX_CameraSettingRecord presetSave;       // 364
    NLX_AtomicI32 positionLeftWriteState{0};  // 366
    NLX_AtomicI32 positionLeftArguments[2] = {0, 0};
    NLX_CameraTextSetting streamUrl;  // 367 / 368
    NLX_CameraTextSetting eventsUrl;  // 369 / 370
    std::vector<std::wstring> objects;

    // Every read state 'state', every write state 0, values as at the start.
    void Reset(int32_t state);
    // Reset, and the two URL texts cleared with read state 0 whatever
    // 'state' is (the defaults get starts the unit from nothing read).
    void ResetAll(int32_t state);
};
