#pragma once
// The "Position Setup" panel: what the open device keeps about positions
// (preset names and positions, sectors and privacy zones, the on-screen
// label displays, the north direction, the ID lines, the picture overlay and
// its reticle, the idle-timeout action and the maintenance mode), each group
// offered only with its feature. Five tool bars of its own carry the
// commands; the selected preset is shared through the model controller.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_ComboBoxEnum;
class NLX_ModelViewComboBoxEx;

// The panel's template (157) as it is before the tool bars go in.
const ui::DialogTemplate& NLX_SetupDialogTemplate();

class NLX_SetupDialog : public NLX_ModelViewDialog {
  public:
    // Controls.
    static constexpr int kPresetsLabel = 1092;
    static constexpr int kPresets = 1093;
    static constexpr int kPresetLabel = 1101;
    static constexpr int kZonesLabel = 1094;
    static constexpr int kZones = 1095;
    static constexpr int kZoneLabel = 1102;
    static constexpr int kPositionDisplayLabel = 1130;
    static constexpr int kPositionDisplay = 1129;
    static constexpr int kDirectionDisplayLabel = 1131;
    static constexpr int kDirectionDisplay = 1132;
    static constexpr int kPresetTitleLabel = 1135;
    static constexpr int kPresetTitleDisplay = 1136;
    static constexpr int kZoneTitleLabel = 1137;
    static constexpr int kZoneTitleDisplay = 1138;
    static constexpr int kIdLinesLabel = 1134;
    static constexpr int kIdLines = 1133;
    static constexpr int kOverlayLabel = 1330;
    static constexpr int kIdleLabel = 1355;
    static constexpr int kIdleActionLabel = 1353;
    static constexpr int kIdleAction = 1352;
    static constexpr int kIdleIndexLabel = 1357;
    static constexpr int kIdleIndex = 1358;
    static constexpr int kIdleTimeoutLabel = 1354;
    static constexpr int kIdleTimeout = 1356;
    static constexpr int kSaveIdle = 1359;
    static constexpr int kMaintenanceMode = 1313;
    // Tool bars, in the order they are made.
    static constexpr int kPresetBar = 59392;
    static constexpr int kZoneBar = 59393;
    static constexpr int kDirectionBar = 59394;
    static constexpr int kIdLineBar = 59395;
    static constexpr int kOverlayBar = 59396;
    static constexpr int kBarCount = 5;
    // Tool-bar commands.
    static constexpr int kRestorePresetName = 33125;
    static constexpr int kStorePresetName = 33126;
    static constexpr int kGoToPreset = 33127;
    static constexpr int kSavePreset = 33128;
    static constexpr int kSetLeftLimit = 33129;
    static constexpr int kSetRightLimit = 33130;
    static constexpr int kStoreZoneName = 33131;
    static constexpr int kDeleteZone = 33132;
    static constexpr int kToggleZoneEnabled = 33133;
    static constexpr int kDeleteAllSectors = 33134;
    static constexpr int kDeleteAllPrivacyZones = 33135;
    static constexpr int kSetNorth = 33155;
    static constexpr int kEightZoneDisplay = 33156;
    static constexpr int kSixteenZoneDisplay = 33157;
    static constexpr int kClearNorth = 33158;
    static constexpr int kIdEnable = 33159;
    static constexpr int kBlinkEnable = 33160;
    static constexpr int kStoreIdLineText = 33162;
    static constexpr int kDisplayAtTop = 33165;
    static constexpr int kGroupWithDirection = 33308;
    static constexpr int kSingleDirectionDisplay = 33329;
    static constexpr int kOverlayLeft = 33337;
    static constexpr int kOverlayRight = 33338;
    static constexpr int kOverlayUp = 33339;
    static constexpr int kOverlayDown = 33340;
    static constexpr int kToggleReticle = 33341;
    // The zone item's kind above its index.
    static constexpr intptr_t kSectorItem = 0x10000;
    static constexpr intptr_t kPrivacyZoneItem = 0x20000;

    explicit NLX_SetupDialog(QWidget* parent = nullptr);
    ~NLX_SetupDialog() override;

    // By index in the order of the ids above; null before the panel is made.
    NLX_ModelViewDialogToolBar* GetToolBar(int index) const;
    const std::vector<std::wstring>& GetPresetNames() const { return m_presetNames; }
    const std::vector<std::wstring>& GetZoneNames() const { return m_zoneNames; }

    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;
    void GetMinimumSize(int& width, int& height) override;
    void GetMaximumSize(int& width, int& height) override;

    void UpdateControls(NLX_Camera* device);
    void FillPresets(NLX_Camera& device, bool keepSelection);
    void FillZones(NLX_Camera& device);
    void FillIdLines(NLX_Camera& device);
    void ShowLabelDisplays(NLX_Camera& device);
    void ShowIdleSettings(NLX_Camera& device);
    void ShowMaintenanceMode(NLX_Camera& device);
    void SaveIdleSettings();

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;

  private:
    NLX_Camera* Device() const;
    NLX_ComboBoxEnum* Combo(int id) const;
    NLX_ModelViewComboBoxEx* ComboEx(int id) const;
    void CreateToolBars();
    void AddCommands();
    void AddPresetCommands();
    void AddZoneCommands();
    void AddDirectionCommands();
    void AddIdLineCommands();
    void AddOverlayCommands();
    void OnPresetSelected();
    void OnZoneSelected();
    void OnLabelDisplaySelected(int id);
    void OnEditChange(int id);
    void OnFocusChanged(QWidget* old, QWidget* now);
    // The selected item's data, or -1.
    intptr_t SelectedData(int id) const;
    int SelectedZone() const;
    bool SelectedIsSector() const;
    NLX_Camera::IdLineRecord* SelectedIdLine();
    void StorePresetName();
    void RestorePresetName();
    void ToggleZoneEnabled();
    void StoreZoneName();
    void RunZoneCommand(int command);
    void ToggleIdLineFlag(int command);
    // The item's text in the list and the combo's own copy.
    void SetEntryText(int id, int index, const std::wstring& text);

    std::array<NLX_ModelViewDialogToolBar*, kBarCount> m_bars{};
    std::vector<std::wstring> m_presetNames;
    std::vector<std::wstring> m_zoneNames;
    std::vector<NLX_Camera::IdLineRecord> m_idLines;
    bool m_refilling = false;
    int m_extraHeight = 0;
    QMetaObject::Connection m_focus;
};
