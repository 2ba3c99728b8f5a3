#pragma once
// The process-wide option word (2 at start): bit 1 leaves the boot strings
// out of configurations, bits 2 and 4 enable the iris and video-output
// format controls, bit 8 is the developer mode.

#include <cstdint>

inline constexpr uint32_t NLX_GLOBAL_OPTION_NO_BOOT_STRINGS = 1;
inline constexpr uint32_t NLX_GLOBAL_OPTION_DEVELOPER_MODE = 8;

void NLX_SetGlobalOption(uint32_t bits, bool on);
// True when all the given bits are set.
bool NLX_IsGlobalOptionSet(uint32_t bits);
