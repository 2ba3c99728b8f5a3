#pragma once
// The ids of the controller's texts and commands; the texts are in
// NLX_QuendrelStringTable (quendrel/uiframework/QuendrelStrings.h).

namespace quendrel {

// Strings.
inline constexpr int kIdsAppTitle = 57344;  // "KVX Quendrel"
inline constexpr int kIdsUnnamedDevice = 156;
inline constexpr int kIdsBroadcast = 410;

// Commands of the application.
inline constexpr int kIdAppAbout = 57664;
inline constexpr int kIdOpenLogFolder = 33457;
inline constexpr int kIdOpenNetworkConnections = 33458;

}  // namespace quendrel
