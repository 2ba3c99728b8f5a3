#pragma once
// The exposure action: fourteen settings, each applied only when its box is
// ticked. The device object gives the exposure, defog and wide dynamic range
// modes its model offers.

#include <cstdint>

#include "deviceprops/CameraAction.h"
#include "quendrel/dialogs/tasks/SetFieldRows.h"

class NLX_Camera;

inline constexpr int NLX_IDD_EDIT_EXPOSURE = 622;

class NLX_EditExposureDialog : public NLX_SetRowsDialog {
  public:
    static constexpr int kSetMode = 1384;
    static constexpr int kMode = 1144;
    static constexpr int kSetShutter = 1382;
    static constexpr int kShutter = 1142;
    static constexpr int kSetDayNight = 1383;
    static constexpr int kDayNight = 1148;
    static constexpr int kSetIris = 1385;
    static constexpr int kIris = 1235;
    static constexpr int kSetGain = 1386;
    static constexpr int kGain = 1238;
    static constexpr int kSetMaxAgc = 1387;
    static constexpr int kMaxAgc = 1232;
    static constexpr int kSetBrightness = 1388;
    static constexpr int kBrightness = 1233;
    static constexpr int kSetContrast = 1393;
    static constexpr int kContrast = 1051;
    static constexpr int kSetExpComp = 1389;
    static constexpr int kExpCompMode = 1151;
    static constexpr int kExpCompPosition = 1043;
    static constexpr int kSetBacklight = 1395;
    static constexpr int kBacklight = 1152;
    static constexpr int kSetIrCut = 1390;
    static constexpr int kIrCut = 1044;
    static constexpr int kSetDefog = 1391;
    static constexpr int kDefog = 1149;
    static constexpr int kSetHighSensitivity = 1394;
    static constexpr int kHighSensitivity = 1318;
    static constexpr int kSetWdr = 1392;
    static constexpr int kWdr = 1317;

    explicit NLX_EditExposureDialog(QWidget* parent = nullptr);

    void SetParams(NLX_Camera* camera, const NLX_stExposureParams& params);
    void GetParams(NLX_stExposureParams& params) const { params = m_params; }

  protected:
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnToolTipText(int id, std::wstring& text) override;

  private:
    NLX_Camera* m_camera = nullptr;
    NLX_stExposureParams m_params;
};
