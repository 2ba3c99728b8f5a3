#pragma once
// The developer tests come with a library above the camera, which fills
// this hook at start-up. Unfilled, stopping does nothing and no test runs.

#include <cstdint>
#include <vector>

#include "core/Status.h"
#include "core/Variant.h"

class NLX_Camera;

struct NLX_CameraDeveloperTestHook {
    // (device, test number, parameters or null).
    NLX_Status (*run)(NLX_Camera* device, int32_t test, const std::vector<NLX_Variant>* parameters);
    // Asks every running test to stop and waits for each; 0.
    NLX_Status (*stopAll)();
};

// Null empties the hook; the hook must outlive its installation.
void NLX_SetCameraDeveloperTestHook(const NLX_CameraDeveloperTestHook* hook);
