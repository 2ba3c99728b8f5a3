#pragma once
// The "Pan/Tilt Position" panel: a pan and a tilt slider over the open
// device's axis ranges, each sending an absolute go-to at full speed while it
// is dragged, with the position in degrees under it.

#include <cstdint>
#include <string>

#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_Camera;

// "Pan: 12.34°", or "Panning to 12.34°" while moving; the tilt likewise. The
// position is in hundredths of a degree, the decimal point always a point.
std::wstring NLX_PanTiltPositionText(bool pan, int32_t position, bool moving);

class NLX_PanTiltPositionDialog : public NLX_ModelViewDialog {
  public:
    static constexpr int kPanLabel = 1081;
    static constexpr int kPanSlider = 1082;
    static constexpr int kPanText = 1083;
    static constexpr int kTiltLabel = 1086;
    static constexpr int kTiltSlider = 1089;
    static constexpr int kTiltText = 1090;

    explicit NLX_PanTiltPositionDialog(QWidget* parent = nullptr);

    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;
    void GetMaximumSize(int& width, int& height) override;
    bool GetControlToolTip(int id, std::wstring& text) override;

    void UpdateControls(NLX_Camera* device);
    void UpdatePan(NLX_Camera& device, bool moving, bool setSlider);
    void UpdateTilt(NLX_Camera& device, bool moving, bool setSlider);

  protected:
    bool OnInitDialog() override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;

  private:
    NLX_Camera* Device() const;
    void UpdateAxis(bool pan, NLX_Camera& device, bool moving, bool setSlider);
    void OnPositionEvent(bool pan, NLX_Camera& device);

    bool m_panMoved = false;
    bool m_tiltMoved = false;
};
