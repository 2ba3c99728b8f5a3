#pragma once
// The tool bar that refreshes the open device at an interval ("No Auto
// Refresh", every 1 to 60 seconds) with a chosen refresh type. Both choices
// are saved in the controller's settings at once.

#include <array>
#include <cstdint>
#include <span>

#include "platform/ui/Timers.h"
#include "quendrel/uiframework/BaseToolBar.h"

class NLX_Camera;
class NLX_ComboBoxEnum;
class QLabel;

inline constexpr int NLX_RESOURCE_TOOLBAR_REFRESH = 521;
inline constexpr int NLX_ID_REFRESH_INTERVAL = 33525;
inline constexpr int NLX_ID_REFRESH_LABEL = 33526;
inline constexpr int NLX_ID_REFRESH_SPARE = 33527;
inline constexpr int NLX_ID_REFRESH_TYPE = 33529;

// Tool-bar resource 521.
std::span<const ui::ToolBarTemplate> NLX_RefreshToolBarTemplate();

class NLX_RefreshBar : public NLX_BaseToolBar, public ui::TimerTarget {
  public:
    static constexpr uintptr_t kTimerId = 1;

    NLX_RefreshBar(int id, ui::CommandTarget& target, ui::Window* notify, QWidget* parent);
    ~NLX_RefreshBar() override;

    // Loads resource 521 and places the label and both lists.
    NLX_Status Create();

    NLX_ComboBoxEnum* IntervalList() const { return m_interval; }
    NLX_ComboBoxEnum* TypeList() const { return m_type; }
    QLabel* Label() const { return m_label; }

    void OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) override;

  private:
    void OnTimerDue(uintptr_t id) override;
    void FillTypes();
    void IntervalChosen();
    void TypeChosen();
    void DeviceUpdate(NLX_Camera* device);
    void RestartTimer(int32_t milliseconds);

    QLabel* m_label = nullptr;
    NLX_ComboBoxEnum* m_interval = nullptr;
    NLX_ComboBoxEnum* m_type = nullptr;
};
