#pragma once
// The "Developer" dialog: runs developer tests by number, sets the device's
// serial number, shows its MAC address and main board firmware, sends test
// commands, runs the hardware diagnostics, writes four internal registers,
// switches hardware and logging option bits, forwards the main frame's erase
// commands, saves, reboots and resets the device. It also holds three
// program options, saved on OK. The dangerous commands need the developer
// commands, which an access code typed as a test command enables for the
// rest of the program run.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_Camera;

class NLX_DeveloperDialog : public NLX_ModelViewDialog {
  public:
    static constexpr int kNoBootArguments = 1069;
    static constexpr int kIrisControls = 1070;
    static constexpr int kVideoOutputFormat = 1071;
    static constexpr int kTestsLabel = 1100;
    static constexpr int kTests = 1098;
    static constexpr int kRun = 1099;
    static constexpr int kAbort = 1101;
    static constexpr int kSerialLabel = 1217;
    static constexpr int kSerial = 1215;
    static constexpr int kGo = 1216;
    static constexpr int kMac = 1236;
    static constexpr int kFirmware = 1241;
    static constexpr int kTestCommand = 1246;
    static constexpr int kSendCommand = 1245;
    static constexpr int kDiagnosticsStatus = 1444;
    static constexpr int kRunDiagnostics = 1443;
    static constexpr int kRza = 1256;
    static constexpr int kRzb = 1257;
    static constexpr int kMstpr0 = 1259;
    static constexpr int kMstpr1 = 1258;
    static constexpr int kSendInternals = 1260;
    static constexpr int kExtVSync = 1529;
    static constexpr int kExtCoast = 1416;
    static constexpr int kHpllCpc2 = 1412;
    static constexpr int kPsBoardRev0 = 1413;
    static constexpr int kPersistentLogging = 1517;
    static constexpr int kLogThreadId = 1518;
    static constexpr int kLogFatalErrors = 1519;
    static constexpr int kEraseConfiguration = 1102;
    static constexpr int kEraseApplication = 1103;
    static constexpr int kEraseKernel = 1104;
    static constexpr int kApplyProperties = 1242;
    static constexpr int kRebootMainboard = 1243;
    static constexpr int kRebootIpBoard = 1244;
    static constexpr int kErasePresetNames = 1105;
    static constexpr int kResetToDefaults = 1319;
    static constexpr int kResetMainboardHardware = 1320;

    // The main frame's commands the erase buttons post.
    static constexpr int kEraseConfigurationCommand = 33185;
    static constexpr int kEraseApplicationCommand = 437;
    static constexpr int kEraseKernelCommand = 438;

    // The device may be null; it stays the dialog's for its life.
    explicit NLX_DeveloperDialog(NLX_Camera* device, QWidget* parent = nullptr);
    ~NLX_DeveloperDialog() override;

    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) override;
    // The diagnostics text and the option boxes of the device (or of none).
    void RefreshDeviceState(NLX_Camera* device);

    // The process-wide state the dialog keeps between uses, for tests.
    static bool AreDeveloperCommandsEnabled();
    static void ResetProcessState();

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    void OnCancel() override;

  private:
    void RunTest();
    void Abort();
    void PostFrameCommand(int command);
    void SendTestCommand();
    void RunDiagnostics();
    void SendInternals();
    void SwitchOption(int id);
    // A warning question with No the default; true for Yes.
    bool Confirm(const wchar_t* text);
    // Message 8196 with the (property, value) pairs, as a child of the device.
    void SendSetRequest(const std::vector<std::pair<uint32_t, uint32_t>>& pairs);
    bool IsKvxDevice() const;
    void SetCheck(int id, bool on);
    bool IsChecked(int id) const;
    void DefaultForFocus(int id, int code);

    NLX_Camera* m_device;
};
