/*
 * Forwards developer tests to a runner that is registered at run time, so the callers need no link
 * to the tests themselves. Without a runner, or without the function in question, a test is logged
 * and refused.
 */
#include "quendrel/shell/DeveloperTests.h"

#include <atomic>

#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

// Only the pointer is kept, so the runner must stay alive while it is registered; null removes it.
std::atomic<const NLX_DeveloperTestRunner*> g_runner{nullptr};

}  // namespace

void NLX_SetDeveloperTestRunner(const NLX_DeveloperTestRunner* runner) {
    g_runner.store(runner);
}

NLX_Status NLX_RunDeveloperTest(NLX_Camera* device, int32_t test,
                                const std::vector<NLX_Variant>* parameters) {
    // Loaded once, so the check and the call use the same runner even if another thread replaces
    // it.
    const NLX_DeveloperTestRunner* runner = g_runner.load();
    if (runner != nullptr && runner->run != nullptr)
        return runner->run(device, test, parameters);
    NLX_LOG(NLX_LOG_INFO, L"Not going to run test %d!!!", test);
    return NLX_STATUS_OPERATION_FAILED;
}

NLX_Status NLX_RunScriptDeveloperTest(NLX_Camera* device, int32_t test) {
    const NLX_DeveloperTestRunner* runner = g_runner.load();
    if (runner != nullptr && runner->runFromScript != nullptr)
        return runner->runFromScript(device, static_cast<uint32_t>(test));
    NLX_LOG(NLX_LOG_INFO, L"Not going to run test %d!!!", test);
    return NLX_STATUS_OPERATION_FAILED;
}

NLX_Status NLX_StopAllDeveloperTests() {
    const NLX_DeveloperTestRunner* runner = g_runner.load();
    if (runner != nullptr && runner->stopAll != nullptr)
        return runner->stopAll();
    // With nothing to stop, stopping counts as a success.
    return NLX_STATUS_OK;
}
