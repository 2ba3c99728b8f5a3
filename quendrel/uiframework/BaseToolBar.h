#pragma once
// The controller's tool bars: a tool bar that follows the model's events as
// panels do (device, model-setting, video-state, learn and application
// sources), with the button forms its panels use.

#include <cstdint>

#include "platform/ui/ToolBar.h"
#include "quendrel/shell/QuendrelModelAttachment.h"

// Bar style bits that RemoveBarStyle takes away.
inline constexpr uint32_t NLX_BAR_STYLE_BORDER_LEFT = 0x0100;
inline constexpr uint32_t NLX_BAR_STYLE_BORDER_TOP = 0x0200;
inline constexpr uint32_t NLX_BAR_STYLE_BORDER_RIGHT = 0x0400;
inline constexpr uint32_t NLX_BAR_STYLE_BORDER_BOTTOM = 0x0800;
inline constexpr uint32_t NLX_BAR_STYLE_BORDER_ANY = 0x0F00;
inline constexpr uint32_t NLX_BAR_STYLE_GRIPPER = 0x00400000;

class NLX_BaseToolBar : public ui::ToolBar {
  public:
    NLX_BaseToolBar(int id, const QString& title, ui::CommandTarget& target, ui::Window* notify,
                    QWidget* parent);
    // Detach it (GetModelView().AttachModel(nullptr, nullptr)) before it goes.
    ~NLX_BaseToolBar() override;

    NLX_QuendrelModelAttachment& GetModelView() { return m_modelView; }

    void RemoveBarStyle(uint32_t bits);
    uint32_t GetBarStyle() const { return m_barStyle; }
    // With whole a click anywhere on the button opens its drop-down.
    void SetButtonDropDown(int id, bool show, bool whole);
    // The text is the tip part of its string; without keepImage the button
    // shows its text alone.
    void ShowButtonText(int id, bool keepImage);

    virtual void OnModelAttached(NLX_QuendrelModel* model);
    // The last removal's status.
    virtual NLX_Status OnModelDetached(NLX_QuendrelModel* model);
    virtual NLX_Status OnCameraScriptStateEvent(NLX_ModelCameraScriptStateEvent&) { return 0; }
    virtual NLX_Status OnCameraCommDataEvent(NLX_ModelCameraCommDataEvent&) { return 0; }
    virtual NLX_Status OnLearnStatusEvent(NLX_ModelLearnStatusEvent&) { return 0; }
    virtual NLX_Status OnCameraVideoStateEvent(NLX_ModelCameraVideoStateEvent&) { return 0; }
    virtual NLX_Status OnCameraOpenEvent(NLX_ModelCameraOpenEvent&) { return 0; }
    virtual NLX_Status OnCameraFileStateEvent(NLX_ModelCameraFileStateEvent&) { return 0; }
    virtual NLX_Status OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent&) { return 0; }
    virtual NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent&) { return 0; }
    virtual NLX_Status OnLogEvent(NLX_ModelLogEvent&) { return 0; }
    virtual NLX_Status OnSettingEvent(NLX_ModelSettingEvent&) { return 0; }
    virtual NLX_Status OnApplicationEvent(NLX_ModelApplicationEvent&) { return 0; }

  private:
    NLX_QuendrelModelViewForwarderT<NLX_BaseToolBar> m_modelView{this};
    uint32_t m_barStyle = NLX_BAR_STYLE_GRIPPER | NLX_BAR_STYLE_BORDER_BOTTOM;
};
