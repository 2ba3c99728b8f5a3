#include "core/UIServices.h"

#include <atomic>

namespace {
std::atomic<NLX_UIServices*> g_services{nullptr};
}

NLX_UIServices* NLX_GetUIServices() {
    return g_services.load(std::memory_order_acquire);
}

void NLX_SetUIServices(NLX_UIServices* services) {
    g_services.store(services, std::memory_order_release);
}

NLX_UITimerTarget::~NLX_UITimerTarget() {
    if (NLX_UIServices* services = NLX_GetUIServices())
        services->StopTimers(this);
}
