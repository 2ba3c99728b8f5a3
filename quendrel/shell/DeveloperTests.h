#pragma once
// The developer tests run on threads of their own; their runner comes with
// the developer tools, which install it here at start-up. Without a runner,
// stopping does nothing and no test runs.

#include <cstdint>
#include <vector>

#include "core/Status.h"
#include "core/Variant.h"

class NLX_Camera;

struct NLX_DeveloperTestRunner {
    // (device, test number, parameters or null): 0 once started, else 105.
    NLX_Status (*run)(NLX_Camera* device, int32_t test, const std::vector<NLX_Variant>* parameters);
    // Asks every running test to stop and waits for each; 0.
    NLX_Status (*stopAll)();
    // (device, test number) from a device script: refused unless the
    // developer option is set.
    NLX_Status (*runFromScript)(NLX_Camera* device, uint32_t test);
};

// Null removes the runner; the runner must outlive its installation.
void NLX_SetDeveloperTestRunner(const NLX_DeveloperTestRunner* runner);

// Without a runner: logs "Not going to run test <n>!!!" and returns 105.
NLX_Status NLX_RunDeveloperTest(NLX_Camera* device, int32_t test,
                                const std::vector<NLX_Variant>* parameters);
NLX_Status NLX_StopAllDeveloperTests();
// A device script's start of a test; without a runner as NLX_RunDeveloperTest.
NLX_Status NLX_RunScriptDeveloperTest(NLX_Camera* device, int32_t test);
