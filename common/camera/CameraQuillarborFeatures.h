#pragma once
// Which settings one of the maker's devices can report: the readable-feature
// flags of the camera object, computed from the protocol spoken to it, its
// model, its camera block, its video interface and its application version.
// The rules are tables: per protocol the flags always set and the candidates
// that a firmware version unlocks, per model family the version thresholds.

#include <bitset>
#include <cstdint>

#include "core/Version.h"

// One bit per readable-feature flag of the camera object (90 of them).
using NLX_CameraFeatureFlags = std::bitset<90>;

// A camera block type for a device that reports none.
inline constexpr int32_t NLX_CAMERA_BLOCK_NONE = 255;

struct NLX_QuillarborFeatureInputs {
    int32_t protocol = 0;
    // The model of the camera parameters, and the one of the communication
    // parameters where the rules say so.
    int32_t model = 6;
    int32_t commModel = 6;
    int32_t cameraBlock = NLX_CAMERA_BLOCK_NONE;
    int32_t videoInterface = 0;
    NLX_Version version;
    // IPv4 communication parameters, or none at all.
    bool networkLink = true;
};

NLX_CameraFeatureFlags NLX_ComputeQuillarborFeatures(const NLX_QuillarborFeatureInputs& inputs);
