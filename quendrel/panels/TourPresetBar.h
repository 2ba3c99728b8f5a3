#pragma once
// The main frame's tour/preset bar: the start-tour, stop-tour and go-to-preset
// buttons beside a tour list and a preset list that follow the model
// controller's shared selections and set them. The buttons' commands go to
// the bar's command target, for which NLX_TourPresetCommands answers them.

#include <cstdint>
#include <span>

#include "platform/ui/Commands.h"
#include "quendrel/uiframework/BaseToolBar.h"

class NLX_Camera;
class NLX_ComboBoxEnum;
class NLX_ModelController;

inline constexpr int NLX_ID_TOUR_PRESET_TOUR_LIST = 33178;
inline constexpr int NLX_ID_TOUR_PRESET_PRESET_LIST = 33183;
inline constexpr int NLX_ID_START_TOUR = 33138;
inline constexpr int NLX_ID_STOP_TOUR = 33139;
inline constexpr int NLX_ID_GO_TO_PRESET = 33127;

// Tool-bar resource 247, the two lists' places included.
std::span<const ui::ToolBarTemplate> NLX_TourPresetToolBarTemplate();

// The bar's button commands on the open device through the model
// controller: start and stop the selected tour (enabled while tours can be
// used), go to the selected preset (while presets can).
class NLX_TourPresetCommands : public ui::CommandTarget {
  public:
    explicit NLX_TourPresetCommands(NLX_ModelController& controller);
    bool OnCmdMsg(int id, ui::CommandUpdate* update) override;

  private:
    NLX_ModelController& m_controller;
};

class NLX_TourPresetBar : public NLX_BaseToolBar {
  public:
    NLX_TourPresetBar(int id, ui::CommandTarget& target, ui::Window* notify, QWidget* parent);
    ~NLX_TourPresetBar() override;

    // Loads resource 247 and places both lists over their separators.
    NLX_Status Create();

    NLX_ComboBoxEnum* TourList() const { return m_tours; }
    NLX_ComboBoxEnum* PresetList() const { return m_presets; }

    void OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;

    void UpdateControls(NLX_Camera* device);
    void FillTours(NLX_Camera& device, bool keepSelection);
    void FillPresets(NLX_Camera& device, bool keepSelection);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    NLX_Camera* Device();
    void TourChosen();
    void PresetChosen();
    void PrepareList(NLX_ComboBoxEnum& list);

    NLX_ComboBoxEnum* m_tours = nullptr;
    NLX_ComboBoxEnum* m_presets = nullptr;
};
