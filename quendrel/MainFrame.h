#pragma once
// The controller's main window for now: a frame whose title names the
// current device and whose placement is kept between runs. Its commands go
// to the application after the frame.

#include "platform/ui/Frame.h"
#include "quendrel/shell/QuendrelModelAttachment.h"

class NLX_Camera;
class NLX_ProgramSettings;

// "<title> -- <name> (<port> <protocol>/<transport>[ Broadcast])" for a
// device, "<title> -- <name> (<protocol>)" for a device without an address,
// the application title without a device.
std::wstring NLX_MainFrameTitle(NLX_Camera* device);

class CMainFrame : public ui::Frame {
  public:
    // The settings keep the placement; the application takes the commands
    // the frame does not handle.
    CMainFrame(NLX_ProgramSettings& settings, ui::CommandTarget& application);
    ~CMainFrame() override;

    void AttachModel(NLX_QuendrelModel* model) { m_attachment.AttachModel(model, nullptr); }
    // Restores the stored placement, which shows the frame.
    void StartUp();
    void UpdateTitle(NLX_Camera* device);

    // The attachment's events.
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event);
    void OnModelAttached(NLX_QuendrelModel* model);
    void OnModelDetached(NLX_QuendrelModel* model);

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    NLX_ProgramSettings& m_settings;
    NLX_QuendrelModelViewForwarderT<CMainFrame> m_attachment{this};
};
