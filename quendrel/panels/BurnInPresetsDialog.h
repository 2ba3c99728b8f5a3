#pragma once
// The developer's "Burn In Setup" panel of a factory test station: a small
// pan/tilt/zoom control and the preset list beside one button per station.
// With station location editing on, a station button records the device's
// first presets into the station's position file; off, it resets the device
// and installs the built-in software with the configuration, then sets the
// presets from the file once the device has read its state again. Further
// buttons start the burn-in tour, toggle the motor power and run the
// "Finish Camera" script; the device's analog video and serial settings are
// chosen here too.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_Camera;

namespace ui {
class PushButton;
}

class NLX_BurnInPresetsDialog : public NLX_ModelViewDialog {
  public:
    static constexpr int kZoomWide = 1029;
    static constexpr int kZoomTele = 1028;
    static constexpr int kPad = 1010;
    static constexpr int kPresets = 1093;
    static constexpr int kGoToPreset = 1516;
    static constexpr int kSavePreset = 1515;
    static constexpr int kCountLabel = 1448;
    static constexpr int kCount = 1447;
    static constexpr int kEditing = 1513;
    static constexpr int kAnalogSerial = 1517;
    static constexpr int kSerialSettings = 1553;
    static constexpr int kIdLines = 1518;
    static constexpr int kDefaultTour = 1514;
    static constexpr int kMotorPower = 1545;
    static constexpr int kFinishCamera = 1546;
    // Station n has the id kCountLabel + n.
    static constexpr int kFirstStation = 1449;
    static constexpr uint32_t kMaxStations = 64;

    // The factory tests the panel starts.
    static constexpr int32_t kTestRecordStation = 1100;
    static constexpr int32_t kTestRestoreStation = 1101;
    static constexpr int32_t kTestDefaultTour = 1102;

    explicit NLX_BurnInPresetsDialog(QWidget* parent = nullptr);
    ~NLX_BurnInPresetsDialog() override;

    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnModelDetached(NLX_QuendrelModel* model) override;
    NLX_Status OnCameraOpenEvent(NLX_ModelCameraOpenEvent& event) override;
    NLX_Status OnCameraFileStateEvent(NLX_ModelCameraFileStateEvent& event) override;
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;
    void GetMinimumSize(int& width, int& height) override;
    void GetMaximumSize(int& width, int& height) override;

    void UpdateDeviceControls(NLX_Camera* device);
    void FillPresetList(NLX_Camera& device, bool keepSelection);
    void CreateStationButtons();
    void LayoutStationButtons();
    void ApplySerialSettings(NLX_Camera& device, bool applyNow);
    NLX_Status OnStationButton(uint32_t station);
    void FinishCamera();

    uint32_t GetStationCount() const { return m_stationCount; }
    size_t GetStationButtonCount() const { return m_stations.size(); }
    int GetDesignHeight() const { return m_designHeight; }
    // The position file of a station in the application-data folder.
    static std::wstring StationFilePath(uint32_t station);

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    class EnterKey;

    NLX_Camera* Device() const;
    void OnCountChanged();
    void OnIdLines(NLX_Camera& device);
    void StoreChecks();
    void ShowFileStateError(const NLX_ModelCameraFileStateEvent& event, NLX_Camera& device);
    void TakeStepAfterOpen(NLX_Camera& device);

    uint32_t m_stationCount = 0;
    std::vector<std::unique_ptr<ui::PushButton>> m_stations;
    uint32_t m_stationIndex = 0;
    std::wstring m_stationPath;
    uint8_t m_installFinished = 0;
    uint8_t m_finishPending = 0;
    int m_designHeight = 0;
    bool m_filling = false;
    std::unique_ptr<EnterKey> m_enterKey;
};
