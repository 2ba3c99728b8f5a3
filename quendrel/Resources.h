#pragma once
// The controller's resources: its string table and the ids of its texts
// and commands.

#include <span>

#include "core/UserTexts.h"

namespace quendrel {

// Strings.
inline constexpr int kIdsAppTitle = 57344;  // "KVX Quendrel"
inline constexpr int kIdsUnnamedDevice = 156;
inline constexpr int kIdsBroadcast = 410;

// Commands of the application.
inline constexpr int kIdAppAbout = 57664;
inline constexpr int kIdOpenLogFolder = 33457;
inline constexpr int kIdOpenNetworkConnections = 33458;

// Sorted by id, for NLX_RegisterStringTable.
std::span<const NLX_StringResource> StringTable();

}  // namespace quendrel
