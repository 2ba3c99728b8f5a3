#pragma once
// The "Advanced" panel: the open device's less frequent camera settings
// (white balance and its gains, image stabilisation, digital zoom, IR type,
// video output and format, boot mode, sharpness, protocol, camera power,
// pan/tilt speed mode, the on-screen menu, the device address, invert/flip,
// pass-through and the block camera's setting presets), each enabled by the
// device's feature flags. Beside it the read-state tests every panel uses,
// and the cross in which panels pack five small buttons.

#include <cstdint>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_ComboBoxEnum;

// False for a reading not read yet (310), in progress (311) or delayed
// (313); true for every other state, a read error (312) and 0 included.
bool NLX_IsSettingRead(int32_t readState);
bool NLX_IsSettingUnread(int32_t readState);
// True for an on-screen menu state other than 0 (off) and -1 (no state).
bool NLX_IsOnScreenMenuShown(int32_t state);

// Packs five buttons into a cross around the left one, which keeps its place
// and gives the others its size, one border width apart.
void NLX_PackButtonCross(ui::Window& window, int left, int up, int right, int down, int centre);

class NLX_AdvancedDialog : public NLX_ModelViewDialog {
  public:
    // Controls.
    static constexpr int kWhiteBalance = 1117;
    static constexpr int kRedUp = 1108;
    static constexpr int kRedDown = 1109;
    static constexpr int kBlueUp = 1110;
    static constexpr int kBlueDown = 1111;
    static constexpr int kOnePush = 498;
    static constexpr int kRedSlider = 1334;
    static constexpr int kBlueSlider = 1335;
    static constexpr int kRedLabel = 1336;
    static constexpr int kBlueLabel = 1337;
    static constexpr int kRedValue = 1338;
    static constexpr int kBlueValue = 1339;
    static constexpr int kStabilization = 1140;
    static constexpr int kEisDuringPanTilt = 1314;
    static constexpr int kDigitalZoom = 1152;
    static constexpr int kIrType = 1036;
    static constexpr int kVideoOutput = 1138;
    static constexpr int kVideoFormat = 1156;
    static constexpr int kPresetVideoMode = 1361;
    static constexpr int kBootMode = 1192;
    static constexpr int kSharpness = 1142;
    static constexpr int kProtocol = 1190;
    static constexpr int kPowerOn = 1113;
    static constexpr int kPowerOff = 1114;
    static constexpr int kSpeedMode = 1243;
    static constexpr int kMenuShown = 1241;
    static constexpr int kAddress = 1332;
    static constexpr int kSetAddress = 1333;
    static constexpr int kAddressLabel = 1331;
    static constexpr int kMenuUp = 1115;
    static constexpr int kMenuDown = 1118;
    static constexpr int kMenuLeft = 1315;
    static constexpr int kMenuRight = 1116;
    static constexpr int kMenuEnter = 1120;
    static constexpr int kInvertFlip = 1242;
    static constexpr int kPassThrough = 1321;
    static constexpr int kCameraPresets = 1322;
    static constexpr int kCameraPresetsLabel = 1323;
    static constexpr int kToolBar = 59392;
    // Tool-bar commands.
    static constexpr int kRecallPreset = 33325;
    static constexpr int kSavePreset = 33326;
    static constexpr int kResetPreset = 33327;

    explicit NLX_AdvancedDialog(QWidget* parent = nullptr);
    ~NLX_AdvancedDialog() override;

    NLX_ModelViewDialogToolBar* GetToolBar() const { return m_toolBar; }

    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;
    void GetMaximumSize(int& width, int& height) override;
    bool GetControlToolTip(int id, std::wstring& text) override;

    void UpdateControls(NLX_Camera* device);
    void UpdateWhiteBalance(NLX_Camera& device);
    void UpdateWhiteBalanceGains(NLX_Camera& device);
    void UpdateVideoControls(NLX_Camera& device);
    void FillCameraPresets(NLX_Camera& device);
    void ShowIrType(NLX_Camera& device);
    void ShowCameraPower(NLX_Camera& device);
    void ShowInvertFlip(NLX_Camera& device);
    void ShowBootMode(NLX_Camera& device);
    void ShowPanTiltSpeedMode(NLX_Camera& device);

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;

  private:
    NLX_Camera* Device() const;
    NLX_ComboBoxEnum* Combo(int id) const;
    void CreateToolBar();
    void FillProtocols(NLX_Camera& device);
    void OnSelection(int id);
    void OnSlider(int id, int code);
    void SetAddress();
    void RunPresetCommand(int command);
    bool CanUsePresets() const;

    NLX_ModelViewDialogToolBar* m_toolBar = nullptr;
    std::vector<NLX_WhiteBalanceOption> m_whiteBalanceModes;
    std::vector<int32_t> m_videoFormats;
    std::vector<int32_t> m_stabilizationChoices;
    bool m_updating = false;
};
