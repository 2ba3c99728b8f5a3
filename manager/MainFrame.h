#pragma once
// The manager's main window: menu, accelerators, one tool bar and the status
// bar around the device list, with the "Device Log" pane docked at the
// bottom. Commands go first to whichever of the list and the log pane holds
// the focus, then to the other, then to the application and the frame. The
// Scripts submenu lists the model's scripts each time it opens. Closing asks
// the model's application sinks first and stores the placement.

#include <memory>
#include <string>

#include "platform/ui/Dialog.h"
#include "platform/ui/DockPane.h"
#include "platform/ui/Frame.h"

class CVostraneDoc;
class CVostraneView;
class NLX_LogDialog;
class NLX_ModelController;
class NLX_ProgramSettings;
class NLX_QuendrelModel;

namespace ui {
class ToolBar;
}

// The dockable pane around the log panel; commands reach the panel first.
class CLogPane : public ui::DockPane, public ui::CommandTarget {
  public:
    explicit CLogPane(QWidget* parent);
    ~CLogPane() override;

    NLX_LogDialog* GetLogDialog() const { return m_log; }
    bool OnCmdMsg(int id, ui::CommandUpdate* update) override;
    // The docked height it starts with, until a layout has given it.
    int WantedHeight() const { return m_wantedHeight; }
    bool HasItsHeight() const { return m_hasItsHeight; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    NLX_LogDialog* m_log;  // the pane's widget
    bool m_routing = false;
    int m_wantedHeight = 0;
    bool m_hasItsHeight = false;
};

// Command 126: the tool bar's buttons, each shown or hidden by its check.
class NLX_ToolBarButtonsDialog : public ui::Dialog {
  public:
    static constexpr int kButtons = 1001;

    explicit NLX_ToolBarButtonsDialog(ui::ToolBar& bar, QWidget* parent = nullptr);

  protected:
    bool OnInitDialog() override;
    void OnOK() override;

  private:
    ui::ToolBar& m_bar;
};

class CMainFrame : public ui::Frame {
  public:
    // The most scripts the Scripts submenu lists.
    static constexpr int kMaxScriptItems = 63;

    CMainFrame(NLX_ProgramSettings& settings, NLX_QuendrelModel& model,
               NLX_ModelController& controller, CVostraneDoc& document, ui::CommandTarget& app);
    ~CMainFrame() override;

    CVostraneView* GetVostraneView() const { return m_view; }
    CLogPane* GetLogPane() const { return m_logPane; }
    ui::ToolBar* GetToolBar() const { return m_toolBar; }

    bool OnCmdMsg(int id, ui::CommandUpdate* update) override;
    void OnInitMenuPopup(QMenu& menu) override;
    // Refills a Scripts submenu (three items, the first Stop Scripts at the
    // first open) from the model's script files.
    void FillScriptsMenu(QMenu& menu);
    void OnClearLog();
    void OnCustomizeToolBars();
    // The title of the document with the program's.
    void UpdateTitle();

  protected:
    bool GetMessageString(int id, std::wstring& text) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    class ViewCommands;

    void AddCommands();
    void SwitchPane();
    void SizeLogPane();

    NLX_ProgramSettings& m_settings;
    NLX_QuendrelModel& m_model;
    CVostraneDoc& m_document;
    CVostraneView* m_view;  // the frame's central widget
    ui::ToolBar* m_toolBar = nullptr;
    CLogPane* m_logPane = nullptr;
    std::unique_ptr<ViewCommands> m_viewCommands;
    bool m_routing = false;
};
