#pragma once
// The manager's dialog templates and string ids.

namespace vostrane {

inline constexpr int kIddAddDevice = 310;
inline constexpr int kIddInstallOptions = 315;

inline constexpr int kIdsNoValidAddress = 17;
inline constexpr int kIdsPropertiesModifiedExit = 181;
inline constexpr int kIdsPropertiesModifiedDelete = 325;
inline constexpr int kIdsIpConflict = 459;
inline constexpr int kIdsConfigurationError = 460;
inline constexpr int kIdsAppTitle = 57344;  // "KVX Vostrane"

}  // namespace vostrane
