#pragma once
// The manager's dialog templates and string ids.

namespace vostrane {

inline constexpr int kIddAddDevice = 310;
inline constexpr int kIddInstallOptions = 315;

// Commands of the Device and Edit menus.
inline constexpr int kIdAddDevice = 32771;
inline constexpr int kIdInstallSoftware = 32778;
inline constexpr int kIdRemoveDevices = 32779;
inline constexpr int kIdRefreshDevices = 32780;
inline constexpr int kIdClearLog = 32781;
inline constexpr int kIdFirstScript = 32782;
inline constexpr int kIdLastScript = 32845;
inline constexpr int kIdStopScripts = 32846;
inline constexpr int kIdCancelPending = 32847;
inline constexpr int kIdDeselectAll = 32848;
inline constexpr int kIdOpenConfiguration = 32849;
inline constexpr int kIdReadConfiguration = 32850;
inline constexpr int kIdSendConfiguration = 32851;
inline constexpr int kIdSaveConfiguration = 32852;
inline constexpr int kIdCopy = 57634;
inline constexpr int kIdCut = 57635;
inline constexpr int kIdPaste = 57637;
inline constexpr int kIdSelectAll = 57642;
inline constexpr int kIdUndo = 57643;
// The frame's and the application's commands.
inline constexpr int kIdCustomizeToolBars = 126;
inline constexpr int kIdFilePrint = 57607;
inline constexpr int kIdFilePrintDirect = 57608;
inline constexpr int kIdFilePrintPreview = 57609;
inline constexpr int kIdAppAbout = 57664;
inline constexpr int kIdAppExit = 57665;
inline constexpr int kIdNextPane = 57680;
inline constexpr int kIdPreviousPane = 57681;
inline constexpr int kIdViewStatusBar = 59393;
inline constexpr int kIdLogPane = 158;
inline constexpr int kIdToolBar = 129;

inline constexpr int kIdsNoValidAddress = 17;
inline constexpr int kIdsNotAvailable = 18;
inline constexpr int kIdsToolBarName = 124;
inline constexpr int kIdsCustomize = 125;
inline constexpr int kIdsDocTemplate = 128;
inline constexpr int kIdsLogPaneTitle = 157;
inline constexpr int kIdsEditMenu = 306;
inline constexpr int kIdsInstallingSoftware = 155;
inline constexpr int kIdsReadingConfiguration = 156;
inline constexpr int kIdsWritingConfiguration = 159;
inline constexpr int kIdsReadingOperationsLog = 160;
inline constexpr int kIdsInstallingMultipleFiles = 161;
inline constexpr int kIdsInstallingVideoFirmware = 162;
inline constexpr int kIdsPropertiesModifiedExit = 181;
inline constexpr int kIdsPropertiesModifiedDelete = 325;
inline constexpr int kIdsIpConflict = 459;
inline constexpr int kIdsConfigurationError = 460;
inline constexpr int kIdsAppTitle = 57344;  // "KVX Vostrane"

}  // namespace vostrane
