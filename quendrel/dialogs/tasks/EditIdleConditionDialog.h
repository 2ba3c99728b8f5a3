#pragma once
// The small editors of a task's idle condition and of the idle-state and
// preset triggers. They check nothing themselves: the records' setters
// refuse (and trace) what they cannot hold.

#include "deviceprops/TaskScheduleInfo.h"
#include "deviceprops/TaskTrigger.h"
#include "platform/ui/Dialog.h"

class NLX_ComboBoxEnum;

inline constexpr int NLX_IDD_EDIT_IDLE_CONDITION = 709;
inline constexpr int NLX_IDD_EDIT_IDLE_TRIGGER = 743;
inline constexpr int NLX_IDD_EDIT_PRESET_TRIGGER = 744;

// Fills a list with the device states, sorted by their texts.
void NLX_AddIdleStates(NLX_ComboBoxEnum& list);
// Removes a leading "Unknown" placeholder; a list that showed it is left
// without a selection.
void NLX_RemoveUnknownPlaceholder(NLX_ComboBoxEnum& list);

class NLX_EditIdleConditionDialog : public ui::Dialog {
  public:
    static constexpr int kStop = 1546;
    static constexpr int kState = 1551;
    static constexpr int kRestart = 1547;
    static constexpr int kIdleTimeLabel = 1550;
    static constexpr int kIdleTime = 1548;
    static constexpr int kIdleTimeUnits = 1549;

    explicit NLX_EditIdleConditionDialog(QWidget* parent = nullptr);

    void SetCondition(const NLX_TaskIdleConditionInfo& condition) { m_condition = condition; }
    void GetCondition(NLX_TaskIdleConditionInfo& condition) const { condition = m_condition; }

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    bool OnHelp(const ui::HelpRequest& request) override;

  private:
    void OnStateChange();
    void UpdateIdleTimeControls();
    bool IsChecked(int id) const;

    NLX_TaskIdleConditionInfo m_condition;
};

class NLX_EditIdleTriggerDialog : public ui::Dialog {
  public:
    static constexpr int kState = 1633;
    static constexpr int kDelayLabel = 1634;
    static constexpr int kDelay = 1635;
    static constexpr int kDelayUnits = 1636;

    explicit NLX_EditIdleTriggerDialog(QWidget* parent = nullptr);

    void SetParams(const NLX_stIdleTriggerParams& params) { m_params = params; }
    void GetParams(NLX_stIdleTriggerParams& params) const { params = m_params; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnHelp(const ui::HelpRequest& request) override;

  private:
    NLX_stIdleTriggerParams m_params;
};

class NLX_EditPresetTriggerDialog : public ui::Dialog {
  public:
    static constexpr int kPreset = 1638;
    static constexpr int kDelay = 1639;
    static constexpr int kDelayUnits = 1640;

    explicit NLX_EditPresetTriggerDialog(QWidget* parent = nullptr);

    void SetParams(const NLX_stIdleTriggerParams& params) { m_params = params; }
    void GetParams(NLX_stIdleTriggerParams& params) const { params = m_params; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnHelp(const ui::HelpRequest& request) override;

  private:
    NLX_stIdleTriggerParams m_params;
};
