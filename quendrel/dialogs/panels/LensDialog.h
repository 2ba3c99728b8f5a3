#pragma once
// The "Lens" panel: moves the open device's zoom, focus and iris while a
// button is held, zooms along a logarithmic slider that shows the optical
// and the digital range in two colours, sets a typed magnification and the
// default zoom speed, and switches digital zoom, auto focus, auto iris and
// the wiper.

#include <cstdint>
#include <string>

#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_Camera;
class NLX_ComboBoxEnum;
class NLX_MultiPartSlider;

class NLX_LensDialog : public NLX_ModelViewDialog {
  public:
    static constexpr int kDigitalZoom = 1007;
    static constexpr int kZoomLabel = 1025;
    static constexpr int kZoomWide = 1029;
    static constexpr int kZoomTele = 1028;
    static constexpr int kZoomSpeed = 1320;
    static constexpr int kZoom = 1001;
    static constexpr int kZoomText = 1034;
    static constexpr int kMagnificationLabel = 1329;
    static constexpr int kMagnification = 1327;
    static constexpr int kSet = 1328;
    static constexpr int kAutoFocus = 1017;
    static constexpr int kFocusNear = 1030;
    static constexpr int kFocusFar = 1033;
    static constexpr int kAutoIris = 1089;
    static constexpr int kIrisOpen = 1031;
    static constexpr int kIrisClose = 1090;
    static constexpr int kWiper = 1244;

    explicit NLX_LensDialog(QWidget* parent = nullptr);
    ~NLX_LensDialog() override;

    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;
    void GetMinimumSize(int& width, int& height) override;
    bool GetControlToolTip(int id, std::wstring& text) override;

    void UpdateAll(NLX_Camera* device);
    void RefreshZoom(NLX_Camera& device, bool zooming, bool reinitialise);
    void RebuildMagnificationList(int32_t shown, NLX_Camera& device);
    // The index of the item of the text, added when there is none.
    int AddMagnification(const std::wstring& text);
    void UpdateZoomSpeedSlider(NLX_Camera& device);
    void UpdateAutoFocus(NLX_Camera& device);
    void UpdateAutoIris(NLX_Camera& device);
    void UpdateWiper(NLX_Camera& device);
    void OnSet();

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;

  private:
    NLX_Camera* Device() const;
    NLX_ComboBoxEnum& List() const;
    std::wstring EditText() const;
    NLX_MultiPartSlider& Slider(int id) const;
    bool IsChecked(int id) const;
    void SetCheck(int id, bool on);
    void OnButton(NLX_Camera& device, int id, bool pressed);
    void OnSlider(NLX_Camera& device, int id, int code);
    void MoveWiperRow(bool up);

    bool m_digitalZoom = false;
    bool m_zoomStarted = false;
    bool m_wiperMoved = false;
    int m_rowDistance = 0;
    int m_heightReduction = 0;
    QMetaObject::Connection m_focusWatch;
};
