#pragma once
// The ids of the controller's texts and commands; the texts are in
// NLX_QuendrelStringTable (quendrel/uiframework/QuendrelStrings.h).

namespace quendrel {

// Strings.
inline constexpr int kIdsAppTitle = 57344;  // "KVX Quendrel"
inline constexpr int kIdsUnnamedDevice = 156;
inline constexpr int kIdsConfirmExit = 181;
inline constexpr int kIdsStandardBar = 322;
inline constexpr int kIdsTourPresetBar = 323;
inline constexpr int kIdsNotConnected = 332;
inline constexpr int kIdsConnected = 333;
inline constexpr int kIdsReadingState = 334;
inline constexpr int kIdsConnectedWithErrors = 401;
inline constexpr int kIdsBroadcast = 410;
inline constexpr int kIdsTransferNoUdp = 412;
inline constexpr int kIdsDownloadFailed = 413;
inline constexpr int kIdsDownloadDone = 425;
inline constexpr int kIdsCommitFailed = 427;
inline constexpr int kIdsUploadFailed = 429;
inline constexpr int kIdsUploadDone = 430;
inline constexpr int kIdsCommitRedundancyLow = 450;
inline constexpr int kIdsRefreshBar = 742;

// Commands of the standard bar and the application.
inline constexpr int kIdOpenConfiguration = 32966;
inline constexpr int kIdSaveConfiguration = 32965;
inline constexpr int kIdSendConfiguration = 33184;
inline constexpr int kIdRefresh = 32807;
inline constexpr int kIdAppAbout = 57664;
inline constexpr int kIdOpenLogFolder = 33457;
inline constexpr int kIdOpenNetworkConnections = 33458;

}  // namespace quendrel
