#pragma once
// The "Tours" panel: the open device's tours, one selected in a combo and
// its steps (preset and dwell time) edited in place in a list; a small tool
// bar stores, starts, stops and deletes the selected tour. The steps live in
// the model controller's tour table until they are stored, and the selected
// tour is shared with the other views through the model controller.

#include <QIcon>
#include <cstdint>
#include <string>

#include "quendrel/shell/DeviceRecord.h"
#include "quendrel/uiframework/ListCtrlEdit.h"
#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_Camera;
class NLX_ComboBoxEnum;

class NLX_TourDialog : public NLX_ModelViewDialog {
  public:
    // Controls.
    static constexpr int kTourLabel = 1115;
    static constexpr int kTours = 1103;
    static constexpr int kStepsLabel = 1104;
    static constexpr int kSteps = 1105;
    static constexpr int kToolBar = 59392;
    // Steps list columns.
    static constexpr int kStepColumn = 0;
    static constexpr int kPresetNumberColumn = 1;
    static constexpr int kPresetNameColumn = 2;
    static constexpr int kDwellColumn = 3;
    // The longest dwell time a step takes, in seconds.
    static constexpr uint32_t kMaxDwell = 60;
    // Tool-bar commands.
    static constexpr int kStoreTour = 33137;
    static constexpr int kStartTour = 33138;
    static constexpr int kStopTour = 33139;
    static constexpr int kDeleteAll = 33140;

    explicit NLX_TourDialog(QWidget* parent = nullptr);
    ~NLX_TourDialog() override;

    NLX_ModelViewDialogToolBar* GetToolBar() const { return m_toolBar; }
    NLX_ListCtrlEdit* GetSteps() const;
    const NLX_ListChoices& GetPresetChoices() const { return m_choices; }
    bool IsPresetByNumber() const { return m_presetByNumber; }

    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;

    void UpdateControls(NLX_Camera* device);
    void FillTours(NLX_Camera& device);
    void FillTourSteps(int32_t tour, NLX_Camera& device);
    // Opens the preset cell (by number or name) of the first selected row.
    void BeginStepEdit();
    // Commits the open cell and opens the next one.
    void CommitStepEdit();
    // 105 after the box for the first incomplete step.
    NLX_Status ValidateTour();

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    NLX_Camera* Device() const;
    NLX_ComboBoxEnum* TourList() const;
    void CreateToolBar();
    void SetUpSteps();
    void AddCommands();
    // The selected tour's row of the model controller's tour table, or null.
    NLX_DeviceTourRow* Points();
    void WriteRow(int row);
    bool OnStepEdited(const NLX_ListEditNotify& edit);
    NLX_Status OpenCell(int column, int row, const wchar_t* text = nullptr);
    bool OnListKey(int key);
    int PresetColumn() const;

    NLX_ModelViewDialogToolBar* m_toolBar = nullptr;
    NLX_ListChoices m_choices;
    QIcon m_stepIcon;  // the image list's one image
    bool m_presetByNumber = true;
    bool m_autoDwell = false;
    int m_openColumn = -1;
    int m_openRow = -1;
};
