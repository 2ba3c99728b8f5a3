#include "camera/CameraDeveloperTestHook.h"

#include <atomic>

#include "camera/Camera.h"
#include "core/SourceFile.h"

namespace {

std::atomic<const NLX_CameraDeveloperTestHook*> g_hook{nullptr};

}  // namespace

void NLX_SetCameraDeveloperTestHook(const NLX_CameraDeveloperTestHook* hook) {
    g_hook.store(hook);
}

NLX_Status NLX_Camera::RunDeveloperTest(int32_t test, const std::vector<NLX_Variant>* parameters) {
    const NLX_CameraDeveloperTestHook* hook = g_hook.load();
    if (hook == nullptr || hook->run == nullptr)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    return hook->run(this, test, parameters);
}

NLX_Status NLX_Camera::StopDeveloperTests() {
    const NLX_CameraDeveloperTestHook* hook = g_hook.load();
    if (hook == nullptr || hook->stopAll == nullptr)
        return NLX_STATUS_OK;
    return hook->stopAll();
}
