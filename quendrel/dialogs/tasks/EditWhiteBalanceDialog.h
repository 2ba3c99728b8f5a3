#pragma once
// The white balance action: a mode of the device's model and, for the modes
// that take them, the red and blue gains.

#include <vector>

#include "camera/Camera.h"
#include "core/UIServices.h"
#include "deviceprops/CameraAction.h"
#include "platform/ui/Dialog.h"

inline constexpr int NLX_IDD_EDIT_WHITE_BALANCE = 621;

class NLX_EditWhiteBalanceDialog : public ui::Dialog {
  public:
    static constexpr int kMode = 1374;
    static constexpr int kRedLabel = 1377;
    static constexpr int kRedGain = 1375;
    static constexpr int kRedRange = 1379;
    static constexpr int kBlueLabel = 1378;
    static constexpr int kBlueGain = 1376;
    static constexpr int kBlueRange = 1380;

    explicit NLX_EditWhiteBalanceDialog(QWidget* parent = nullptr);

    void SetParams(NLX_Camera* camera, const NLX_stWhiteBalanceParams& params);
    void GetParams(NLX_stWhiteBalanceParams& params) const { params = m_params; }

    // Enables each gain by the selected mode's flag; the placeholder, when
    // asked, goes first.
    void UpdateGainControls(bool removePlaceholder);

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    bool OnHelp(const ui::HelpRequest& request) override;

  private:
    // False, with the edit's text selected, for text that is not a number.
    bool ReadGain(int id, int32_t& gain);

    NLX_Camera* m_camera = nullptr;
    NLX_stWhiteBalanceParams m_params;
    std::vector<NLX_WhiteBalanceOption> m_modes;
};
