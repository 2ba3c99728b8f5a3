#pragma once
// Hands a device to the controller through its service on the session bus:
// the controller connects to the device and comes to the front. The bus
// starts the controller when it is registered but not running. Runs on the
// user-interface thread and blocks until the controller answers or the bound
// runs out; a failure is shown in a message box, not logged.

#include <cstdint>

#include "core/Address.h"
#include "core/Status.h"

// The bound of each call.
inline constexpr int NLX_LAUNCH_QUENDREL_TIMEOUT_MS = 25000;

// 0 when both calls were made and SelectDevice succeeded; 105 after a failure
// that was shown.
NLX_Status NLX_LaunchQuendrel(const NLX_Address& address, int32_t protocol,
                              int timeoutMs = NLX_LAUNCH_QUENDREL_TIMEOUT_MS);
