#pragma once
// The controller's settings (the manager uses the same keys), in section
// "Settings" of the program's profile.

#include "core/Log.h"
#include "core/Settings.h"

// At most this many recent devices are kept, most recent first.
inline constexpr size_t NLX_RECENT_DEVICE_LIMIT = 64;

class NLX_SettingsQuendrel : public NLX_ProgramSettings {
  public:
    // The program's collection: the program owns it beside the profile it
    // serves and installs it at start-up. Null when none is installed; a
    // collection uninstalls itself when it goes.
    static NLX_SettingsQuendrel* Instance();
    static void SetInstance(NLX_SettingsQuendrel* settings);

    // A collection over the given profile (null: none, every read gives the default).
    explicit NLX_SettingsQuendrel(NLX_SettingsProfile* profile);
    ~NLX_SettingsQuendrel() override;

    // Puts the URL at the front of "RecentDevice", drops an equal older entry
    // and the oldest beyond the limit.
    void AddRecentDevice(const std::wstring& url);

    NLX_SettingString defaultCommLink{L"DefaultCommLink"};
    NLX_SettingInt32 defaultBaudRate{L"DefaultBaudRate", -1};
    NLX_SettingInt32 defaultByteSize{L"DefaultByteSize", 8};
    NLX_SettingInt32 defaultParity{L"DefaultParity", 0};
    NLX_SettingInt32 defaultStopBits{L"DefaultStopBits", 1};
    NLX_SettingInt32 twoWire{L"TwoWire", 0};
    NLX_SettingInt32 defaultTimeout{L"DefaultTimeout", 0};
    NLX_SettingString defaultAddress{L"DefaultAddress"};
    NLX_SettingInt32 defaultProtocolBase{L"DefaultProtocolBase", 1};
    NLX_SettingInt32 transport{L"Transport", 0};
    NLX_SettingInt32 logFlags{L"LogFlags", NLX_DefaultLogFlags};
    NLX_SettingInt32 logShowFileLine{L"LogShowFileLine", 0};
    NLX_SettingInt32 logShowTimeOfDay{L"LogShowTimeOfDay", 0};
    NLX_SettingInt32 logEnableDiagnosticLog{L"LogEnableDiagnosticLog", 0};
    NLX_SettingString defaultBootloaderImage{L"DefaultBootloaderImage"};
    NLX_SettingString defaultApplicationImage{L"DefaultApplicationImage"};
    NLX_SettingString defaultKernelImage{L"DefaultKernelImage"};
    NLX_SettingString defaultMainboardAppImage{L"DefaultMainboardAppImage"};
    NLX_SettingString defaultMainboardAppImagePM72{L"DefaultMainboardAppImagePM72"};
    NLX_SettingString defaultBootloaderImageRt418{L"DefaultBootloaderImageRt418"};
    NLX_SettingString defaultApplicationImageRt418{L"DefaultApplicationImageRt418"};
    NLX_SettingString defaultKernelImageRt418{L"DefaultKernelImageRt418"};
    NLX_SettingString defaultMainboardAppImageRt418{L"DefaultMainboardAppImageRt418"};
    NLX_SettingString defaultBootloaderImageRt418II{L"DefaultBootloaderImageRt418II"};
    NLX_SettingString defaultApplicationImageRt418II{L"DefaultApplicationImageRt418II"};
    NLX_SettingString defaultKernelImageRt418II{L"DefaultKernelImageRt418II"};
    NLX_SettingString defaultMainboardAppImageRt418II{L"DefaultMainboardAppImageRt418II"};
    NLX_SettingString defaultBootloaderImageTc{L"DefaultBootloaderImageTc"};
    NLX_SettingString defaultApplicationImageTc{L"DefaultApplicationImageTc"};
    NLX_SettingString defaultKernelImageTc{L"DefaultKernelImageTc"};
    NLX_SettingString defaultBootloaderImageTc2{L"DefaultBootloaderImageTc2"};
    NLX_SettingString defaultApplicationImageTc2{L"DefaultApplicationImageTc2"};
    NLX_SettingString defaultKernelImageTc2{L"DefaultKernelImageTc2"};
    NLX_SettingString defaultBootloaderImageTc3{L"DefaultBootloaderImageTc3"};
    NLX_SettingString defaultApplicationImageTc3{L"DefaultApplicationImageTc3"};
    NLX_SettingString defaultKernelImageTc3{L"DefaultKernelImageTc3"};
    NLX_SettingString defaultVideoInterfaceImage{L"DefaultVideoInterfaceImage"};
    NLX_SettingString defaultApplicationImageQZA{L"DefaultApplicationImageQZA"};
    NLX_SettingString defaultApplicationImageQZAPM72{L"DefaultApplicationImageQZAPM72"};
    // The RCU's firmware file (empty: the maker's file in the program's folder).
    NLX_SettingString rcuFirmwareImage{L"RcuFirmwareImage"};
    // The DM36x UART boot's UBL (empty: "sft_DM36x_nand.bin" in the program's folder).
    NLX_SettingString ublImage{L"UblImage"};
    NLX_SettingString lastInstallFolder{L"LastInstallFolder"};
    NLX_SettingInt32 installAuto{L"InstallAuto", 1};
    NLX_SettingInt32 installAutoMainboard{L"InstallAutoMainboard", 0};
    NLX_SettingInt32 installAutoAllFiles{L"InstallAutoAllFiles", 0};
    NLX_SettingString layoutFile{L"LayoutFile"};
    NLX_SettingInt32 showDefaultUISelector{L"ShowDefaultUISelector", 1};
    NLX_SettingInt32 deviceTest{L"DeviceTest", 0};
    NLX_SettingString learnLink{L"LearnLink"};
    NLX_SettingInt32 learnProtocol{L"LearnProtocol", -1};
    NLX_SettingInt32 learnEnAdvanced{L"LearnEnAdvanced", 0};
    NLX_SettingInt32 learnMessageTimeout{L"LearnMessageTimeout", 2000};
    NLX_SettingInt32 learnMaxMessageCount{L"LearnMaxMessageCount", 3};
    NLX_SettingInt32 learnRandomDelay{L"LearnRandomDelay", 500};
    NLX_SettingString learnSearchAddress{L"LearnSearchAddress"};
    NLX_SettingInt32 lastIPUseDHCP{L"LastIPUseDHCP", 0};
    NLX_SettingString lastIPAddress{L"LastIPAddress"};
    NLX_SettingString lastIPNetMask{L"LastIPNetMask"};
    NLX_SettingString lastIPGateway{L"LastIPGateway"};
    NLX_SettingInt32 lastEthernetMTU{L"LastEthernetMTU", 1500};
    NLX_SettingInt32 streamOverTCP{L"StreamOverTCP", 0};
    NLX_SettingInt32 videoGrid{L"VideoGrid", 0};
    NLX_SettingInt32 videoGridBorder{L"VideoGridBorder", 1};
    NLX_SettingInt32 videoGridCX{L"VideoGridCX", 5};
    NLX_SettingInt32 videoGridCY{L"VideoGridCY", 5};
    NLX_SettingInt32 videoGridActionSafeCX{L"VideoGridActionSafeCX", 5};
    NLX_SettingInt32 videoGridActionSafeCY{L"VideoGridActionSafeCY", 5};
    NLX_SettingInt32 videoGridTitleSafeCX{L"VideoGridTitleSafeCX", 10};
    NLX_SettingInt32 videoGridTitleSafeCY{L"VideoGridTitleSafeCY", 10};
    NLX_SettingInt32 videoShowStats{L"VideoShowStats", 0};
    NLX_SettingInt32 videoLowPower{L"VideoLowPower", 0};
    NLX_SettingInt32 videoHwAccelDecode{L"VideoHwAccelDecode", 1};
    NLX_SettingString fullscreenMonitor{L"FullscreenMonitor"};
    NLX_SettingStringList recentDevice{L"RecentDevice", true, NLX_RECENT_DEVICE_LIMIT};
    NLX_SettingRect tasksDlgRect{L"TasksDlgRect", {-1, -1, -1, -1}};
    NLX_SettingRect actionEditRect{L"ActionEditRect", {-1, -1, -1, -1}};
    NLX_SettingRect overlayEditRect{L"OverlayEditRect", {-1, -1, -1, -1}};
    NLX_SettingRect triggerEditRect{L"TriggerEditRect", {-1, -1, -1, -1}};
    NLX_SettingInt32 burnInStationCount{L"BurnInStationCount", 8};
    NLX_SettingInt32 burnInEnableAnalogSerial{L"BurnInEnableAnalogSerial", 0};
    NLX_SettingInt32 burnInSerialUseExisting{L"BurnInSerialUseExisting", 1};
    NLX_SettingInt32 burnInSerialProtocol{L"BurnInSerialProtocol", -1};
    NLX_SettingInt32 burnInSerialBaud{L"BurnInSerialBaud", 0};
    NLX_SettingInt32 burnInEnableIdLinesAzEl{L"BurnInEnableIdLinesAzEl", 1};
    NLX_SettingInt32 refreshTimer{L"RefreshTimer", 0};
    NLX_SettingInt32 refreshType{L"RefreshType", 0};
    NLX_SettingInt32 loadSaveConfigType{L"LoadSaveConfigType", 0};
    // The device-side responders: the local address they listen on (empty:
    // every local address) and the controllers they answer (empty: every host).
    NLX_SettingString responderListenAddress{L"ResponderListenAddress"};
    NLX_SettingStringList responderAllowList{L"ResponderAllowList", true, 64};
    // The SNMP communities of NTCIP: a device without a community of its own
    // is sent the first, and either is accepted from it.
    NLX_SettingString ntcipCommunity{L"NtcipCommunity", L"tarvok"};
    NLX_SettingString ntcipCommunityAlt{L"NtcipCommunityAlt", L"Tarvok"};
    // The maker's name the NTCIP device side answers for its modules.
    NLX_SettingString ntcipModuleMake{L"NtcipModuleMake", L"Quillarbor"};
    // The Manufacturer text by which an ONVIF device is known as the maker's
    // own (its firmware version is then taken from the device information).
    NLX_SettingString onvifManufacturerName{L"OnvifManufacturerName", L"KVX"};
    // The e-mail action's mail client, the certificates it trusts and how
    // long (ms, framework clock) the action waits for it to finish.
    NLX_SettingString mailClientPath{L"MailClientPath", L"/usr/bin/msmtp"};
    NLX_SettingString mailTrustFile{L"MailTrustFile", L"/etc/ssl/certs/ca-certificates.crt"};
    NLX_SettingInt32 mailClientTimeout{L"MailClientTimeout", 60000};
    // The developer dialog's access codes: the developer mode (toggled) and
    // the persistent factory mode. Secrets: never logged.
    NLX_SettingString developerModeCode{L"DeveloperModeCode", L"quelvin"};
    NLX_SettingString factoryModeCode{L"FactoryModeCode", L"brastomeki"};

  private:
    NLX_SettingsSerializer m_serializer;
};
