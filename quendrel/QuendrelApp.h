#pragma once
// The controller's application object: the program's start-up and stop in
// their fixed order around the Qt loop, the command line (--register,
// --unregister, --simulated) and the application's own commands.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Commands.h"
#include "quendrel/shell/AppBaseUI.h"

class CMainFrame;
class NLX_SettingsProfile;
class NLX_SettingsQuendrel;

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
    ShellCommand GetShellCommand() const { return m_command; }

  private:
    void ParseCommandLine(const std::vector<std::wstring>& arguments);
    // What the framework leaves to the programs, before anything uses it.
    void SetUpFramework();
    void InstallDeveloperTests();
    void ApplyLogSettings();
    void StoreLogSettings();
    // The first start: a camera on the simulation protocol, made current.
    NLX_Status AddSimulatedDevice();
    void OnOpenLogFolder();
    void OnOpenNetworkConnections();

    ShellCommand m_command = ShellCommand::kRun;
    bool m_simulated = false;
    std::unique_ptr<NLX_SettingsProfile> m_profile;
    std::unique_ptr<NLX_SettingsQuendrel> m_settings;
    std::unique_ptr<ui::QtUIServices> m_uiServices;
    std::unique_ptr<ui::QtKeyState> m_keyState;
    std::unique_ptr<CMainFrame> m_mainWindow;
};
