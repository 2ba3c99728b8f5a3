#pragma once
// The "Exposure" panel: the open device's live exposure settings. Lists for
// the exposure mode, shutter speed, slow shutter, day/night mode, defog and
// wide dynamic range, boxes for high sensitivity, backlight and exposure
// compensation, and sliders of device units 0-255 for iris, gain, maximum
// AGC, contrast, brightness, exposure compensation and the IR-cut threshold.
// Each setting group is enabled by its feature and refreshed by its setting
// codes; every user change goes to the device at once.

#include <cstdint>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_ComboBoxEnum;

class NLX_ExposureDialog : public NLX_ModelViewDialog {
  public:
    // Controls.
    static constexpr int kExposureModeLabel = 1143;
    static constexpr int kExposureMode = 1144;
    static constexpr int kShutterSpeedLabel = 1141;
    static constexpr int kShutterSpeed = 1142;
    static constexpr int kSlowShutterLabel = 1145;
    static constexpr int kSlowShutter = 1146;
    static constexpr int kDayNightLabel = 1147;
    static constexpr int kDayNight = 1148;
    static constexpr int kDefogLabel = 1538;
    static constexpr int kDefog = 1316;
    static constexpr int kHighSensitivity = 1318;
    static constexpr int kBacklight = 1555;
    static constexpr int kWideDynamicRangeLabel = 1428;
    static constexpr int kWideDynamicRange = 1317;
    static constexpr int kIrisLabel = 1234;
    static constexpr int kIris = 1235;
    static constexpr int kIrisValue = 1236;
    static constexpr int kGainLabel = 1237;
    static constexpr int kGain = 1238;
    static constexpr int kGainValue = 1239;
    static constexpr int kMaxAgcLabel = 1231;
    static constexpr int kMaxAgc = 1232;
    static constexpr int kMaxAgcValue = 1233;
    static constexpr int kContrastLabel = 1429;
    static constexpr int kContrast = 1051;
    static constexpr int kContrastValue = 1052;
    static constexpr int kBrightnessLabel = 1040;
    static constexpr int kBrightness = 1041;
    static constexpr int kBrightnessValue = 1039;
    static constexpr int kCompensationMode = 1042;
    static constexpr int kCompensation = 1043;
    static constexpr int kCompensationValue = 1044;
    static constexpr int kIrCutLabel = 1048;
    static constexpr int kIrCut = 1049;
    static constexpr int kIrCutValue = 1050;

    explicit NLX_ExposureDialog(QWidget* parent = nullptr);
    ~NLX_ExposureDialog() override;

    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;
    bool GetControlToolTip(int id, std::wstring& text) override;

    // Shows the device in every group; null disables them all.
    void UpdateAll(NLX_Camera* device);
    // Forgets the exposure options the device gave.
    void ClearChoiceLists();

    // One setting: its controls, its getter and writer, its feature and codes.
    struct Group;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;

  private:
    NLX_Camera* Device() const;
    NLX_ComboBoxEnum* Combo(int id) const;
    void Refresh(const Group& group, NLX_Camera& device);
    void RefreshList(const Group& group, NLX_Camera& device);
    void RefreshCheck(const Group& group, NLX_Camera& device);
    void RefreshSlider(const Group& group, NLX_Camera& device);
    // The values and texts of the group's list; false while its source was
    // not fetched from the device.
    bool Choices(const Group& group, std::vector<std::pair<int32_t, std::wstring>>& out) const;

    NLX_ExposureOptions m_options;
    std::vector<int32_t> m_defogChoices;
    std::vector<int32_t> m_wideDynamicRangeChoices;
    bool m_optionsFetched = false;
    bool m_defogFetched = false;
    bool m_wideDynamicRangeFetched = false;
};
