#include "core/SettingsQuendrel.h"

#include <algorithm>
#include <atomic>

#include "core/SettingsProfile.h"

namespace {

std::atomic<NLX_SettingsQuendrel*> g_instance{nullptr};

}  // namespace

NLX_SettingsQuendrel* NLX_SettingsQuendrel::Instance() {
    return g_instance.load();
}

void NLX_SettingsQuendrel::SetInstance(NLX_SettingsQuendrel* settings) {
    g_instance.store(settings);
}

NLX_SettingsQuendrel::NLX_SettingsQuendrel(NLX_SettingsProfile* profile)
    : NLX_ProgramSettings(1), m_serializer(L"Settings", profile) {
    SetSerializer(&m_serializer);
    for (NLX_Setting* setting : std::initializer_list<NLX_Setting*>{
             &defaultCommLink,
             &defaultBaudRate,
             &defaultByteSize,
             &defaultParity,
             &defaultStopBits,
             &twoWire,
             &defaultTimeout,
             &defaultAddress,
             &defaultProtocolBase,
             &transport,
             &logFlags,
             &logShowFileLine,
             &logShowTimeOfDay,
             &logEnableDiagnosticLog,
             &defaultBootloaderImage,
             &defaultApplicationImage,
             &defaultKernelImage,
             &defaultMainboardAppImage,
             &defaultMainboardAppImagePM72,
             &defaultBootloaderImageRt418,
             &defaultApplicationImageRt418,
             &defaultKernelImageRt418,
             &defaultMainboardAppImageRt418,
             &defaultBootloaderImageRt418II,
             &defaultApplicationImageRt418II,
             &defaultKernelImageRt418II,
             &defaultMainboardAppImageRt418II,
             &defaultBootloaderImageTc,
             &defaultApplicationImageTc,
             &defaultKernelImageTc,
             &defaultBootloaderImageTc2,
             &defaultApplicationImageTc2,
             &defaultKernelImageTc2,
             &defaultBootloaderImageTc3,
             &defaultApplicationImageTc3,
             &defaultKernelImageTc3,
             &defaultVideoInterfaceImage,
             &defaultApplicationImageQZA,
             &defaultApplicationImageQZAPM72,
             &rcuFirmwareImage,
             &ublImage,
             &lastInstallFolder,
             &installAuto,
             &installAutoMainboard,
             &installAutoAllFiles,
             &layoutFile,
             &showDefaultUISelector,
             &deviceTest,
             &learnLink,
             &learnProtocol,
             &learnEnAdvanced,
             &learnMessageTimeout,
             &learnMaxMessageCount,
             &learnRandomDelay,
             &learnSearchAddress,
             &lastIPUseDHCP,
             &lastIPAddress,
             &lastIPNetMask,
             &lastIPGateway,
             &lastEthernetMTU,
             &streamOverTCP,
             &videoGrid,
             &videoGridBorder,
             &videoGridCX,
             &videoGridCY,
             &videoGridActionSafeCX,
             &videoGridActionSafeCY,
             &videoGridTitleSafeCX,
             &videoGridTitleSafeCY,
             &videoShowStats,
             &videoLowPower,
             &videoHwAccelDecode,
             &fullscreenMonitor,
             &recentDevice,
             &tasksDlgRect,
             &actionEditRect,
             &overlayEditRect,
             &triggerEditRect,
             &burnInStationCount,
             &burnInEnableAnalogSerial,
             &burnInSerialUseExisting,
             &burnInSerialProtocol,
             &burnInSerialBaud,
             &burnInEnableIdLinesAzEl,
             &refreshTimer,
             &refreshType,
             &loadSaveConfigType,
             &responderListenAddress,
             &responderAllowList,
             &ntcipCommunity,
             &ntcipCommunityAlt,
             &ntcipModuleMake,
             &onvifManufacturerName,
             &mailClientPath,
             &mailTrustFile,
             &mailClientTimeout,
             &developerModeCode,
             &factoryModeCode,
         }) {
        Register(setting);
    }
}

NLX_SettingsQuendrel::~NLX_SettingsQuendrel() {
    NLX_SettingsQuendrel* self = this;
    g_instance.compare_exchange_strong(self, nullptr);
}

void NLX_SettingsQuendrel::AddRecentDevice(const std::wstring& url) {
    std::vector<std::wstring>& list = recentDevice.value;
    list.erase(std::remove(list.begin(), list.end(), url), list.end());
    list.insert(list.begin(), url);
    if (list.size() > NLX_RECENT_DEVICE_LIMIT)
        list.resize(NLX_RECENT_DEVICE_LIMIT);
}
