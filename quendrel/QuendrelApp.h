#pragma once
// The controller's application object: the program's start-up and stop in
// their fixed order around the Qt loop, the command line (--register,
// --unregister, --simulated) and the application's own commands.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Commands.h"
#include "quendrel/shell/AppBaseUI.h"
#include "quendrel/shell/LearnConnector.h"

class CMainFrame;
class NLX_ModelController;
class NLX_SettingsProfile;
class NLX_Quendrel;
class NLX_SettingsQuendrel;

namespace automation {
class ApplicationService;
}

namespace ui {
class QtKeyState;
class QtUIServices;
}  // namespace ui

class CQuendrelApp : public NLX_AppBaseUI, public ui::CommandTarget {
  public:
    enum class ShellCommand { kRun, kRegister, kUnregister };

    CQuendrelApp();
    ~CQuendrelApp() override;

    // Start-up, the Qt loop of the QApplication that main made, then the
    // stop; the exit code.
    int Run(const std::vector<std::wstring>& arguments);
    // True to run the loop; false ends the program (the register and
    // unregister runs), through ExitInstance as well.
    bool InitInstance(const std::vector<std::wstring>& arguments);
    // Stops everything start-up made; the exit code.
    int ExitInstance() override;

    // The application's commands, after the frame's.
    bool OnCmdMsg(int id, ui::CommandUpdate* update) override;

    // Null in the register and unregister runs and after the stop.
    CMainFrame* GetMainWindow() const { return m_mainWindow.get(); }
    NLX_SettingsQuendrel* GetSettings() const { return m_settings.get(); }
    // The model's controller, beside the model.
    NLX_ModelController* GetController() const { return m_controller.get(); }
    ShellCommand GetShellCommand() const { return m_command; }

  private:
    void ParseCommandLine(const std::vector<std::wstring>& arguments);
    // What the framework leaves to the programs, before anything uses it.
    void SetUpFramework();
    void InstallDeveloperTests();
    void ApplyLogSettings();
    void StoreLogSettings();
    // The register and unregister runs: the automation service's
    // activation file; a failure is the run's exit code 1.
    void RunShellCommand();
    // Serves the automation object on the session bus, when it can.
    void StartAutomation();
    // The first start: a camera on the simulation protocol, connected as a
    // learn's found device is.
    NLX_Status AddSimulatedDevice();
    void OnOpenLogFolder();
    void OnOpenNetworkConnections();

    ShellCommand m_command = ShellCommand::kRun;
    bool m_simulated = false;
    std::unique_ptr<NLX_SettingsProfile> m_profile;
    std::unique_ptr<NLX_SettingsQuendrel> m_settings;
    std::unique_ptr<ui::QtUIServices> m_uiServices;
    std::unique_ptr<ui::QtKeyState> m_keyState;
    std::unique_ptr<NLX_ModelController> m_controller;
    std::unique_ptr<CMainFrame> m_mainWindow;
    NLX_LearnConnector m_connector;
    std::unique_ptr<NLX_Quendrel> m_automation;
    std::unique_ptr<automation::ApplicationService> m_service;
};
