#include "camera/CameraGlobalOption.h"

#include <atomic>

namespace {

std::atomic<uint32_t> g_globalOptions{2};

}  // namespace

void NLX_SetGlobalOption(uint32_t bits, bool on) {
    if (on)
        g_globalOptions.fetch_or(bits);
    else
        g_globalOptions.fetch_and(~bits);
}

bool NLX_IsGlobalOptionSet(uint32_t bits) {
    return (g_globalOptions.load() & bits) == bits;
}
