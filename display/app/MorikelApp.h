#pragma once
// The display program's application object: start-up and stop in their
// fixed order around the Qt loop, the command line (a document to open,
// --register, --unregister, --simulated: a grid playing the simulator clip
// beside the executable, --snapshot=FILE: the view's picture for tests) and
// the application's own commands. SIGTERM and SIGINT close the main window.

#include <memory>
#include <string>
#include <vector>

#include "display/config/ConfigDisplay.h"
#include "platform/ui/Commands.h"
#include "quendrel/shell/AppBaseUI.h"

class CMainFrame;
class CMorikelDoc;
class NLX_MorikelLogCallback;
class NLX_SettingsMorikel;
class NLX_SettingsProfile;
class NLX_TerminationRequest;

namespace ui {
class QtUIServices;
struct FileTypeRegistration;
}  // namespace ui

class CMorikelApp : public NLX_AppBaseUI, public ui::CommandTarget {
  public:
    enum class ShellCommand { kRun, kRegister, kUnregister };
    static constexpr int32_t kRecentFileCount = 10;

    CMorikelApp();
    ~CMorikelApp() override;

    // Start-up, the Qt loop of the QApplication that main made, then the
    // stop; the exit code.
    int Run(const std::vector<std::wstring>& arguments);
    // True to run the loop. False ends the program: the register and
    // unregister runs, and a document that does not open (exit code 1).
    bool InitInstance(const std::vector<std::wstring>& arguments);
    int ExitInstance() override;

    // About, after the frame's commands.
    bool OnCmdMsg(int id, ui::CommandUpdate* update) override;

    CMainFrame* GetMainWindow() const { return m_mainWindow.get(); }
    CMorikelDoc* GetDocument() const { return m_document.get(); }
    ShellCommand GetShellCommand() const { return m_command; }

    // The document type as the register run writes it.
    static ui::FileTypeRegistration FileType(const std::string& executable);

  private:
    void ParseCommandLine(const std::vector<std::wstring>& arguments);
    void RunShellCommand();
    bool OpenFirstDocument();
    // Opens the file and titles the window after it; false when it does not open.
    bool OpenDocument(const std::wstring& path);
    bool OpenRecentFile(const std::wstring& path);
    static NLX_ConfigDisplay SimulatedConfiguration();

    ShellCommand m_command = ShellCommand::kRun;
    bool m_simulated = false;
    std::wstring m_file;
    std::string m_snapshotFile;
    std::unique_ptr<NLX_SettingsProfile> m_profile;
    NLX_SettingsMorikel* m_settings = nullptr;
    std::unique_ptr<NLX_MorikelLogCallback> m_logCallback;
    std::unique_ptr<ui::QtUIServices> m_uiServices;
    std::unique_ptr<CMorikelDoc> m_document;
    std::unique_ptr<CMainFrame> m_mainWindow;
    std::unique_ptr<NLX_TerminationRequest> m_termination;
};
