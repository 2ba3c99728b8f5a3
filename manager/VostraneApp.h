#pragma once
// The manager's application object: the application base with the model,
// which keeps every device added to it, and the model controller, both
// owned for the whole run; the document, the list view and the main frame
// reach them through it. Start-up and stop run in their fixed order around
// the Qt loop; the command line holds a ".kvxcameras" file to open,
// --register, --unregister or --simulated (a list of one simulated device).

#include <memory>
#include <string>
#include <vector>

#include "core/Status.h"
#include "platform/ui/Commands.h"
#include "quendrel/shell/AppBaseUI.h"

class CMainFrame;
class CVostraneDoc;
class NLX_ModelController;
class NLX_SettingsProfile;
class NLX_SettingsQuendrel;

namespace ui {
class QtUIServices;
struct FileTypeRegistration;
}  // namespace ui

class CVostraneApp : public NLX_AppBaseUI, public ui::CommandTarget {
  public:
    enum class ShellCommand { kRun, kRegister, kUnregister };

    // Sets the application id "KVX.Quillarbor.Vostrane.<version>".
    CVostraneApp();
    ~CVostraneApp() override;

    // Start-up, the Qt loop of the QApplication that main made, then the
    // stop; the exit code.
    int Run(const std::vector<std::wstring>& arguments);
    // True to run the loop. False ends the program: the register and
    // unregister runs, and a document that does not open (exit code 1).
    bool InitInstance(const std::vector<std::wstring>& arguments);
    int ExitInstance() override;

    // The first steps of start-up: the model with the program's title and
    // log name, in multi-device mode, then its controller (whose power
    // inhibitor blocks the shut-down while a device is busy). 201 when they
    // exist already.
    NLX_Status CreateModel();
    // The last steps of shut-down: the model closes every device, the worker
    // thread stops; then the controller goes, then the model.
    void ReleaseModel();

    // About.
    bool OnCmdMsg(int id, ui::CommandUpdate* update) override;
    // Opens the file as the document (a drop, the command line) and names
    // the window after it.
    bool OpenDocumentFile(const std::wstring& path);
    // A recent file chosen in the File menu; false when it does not open.
    bool OpenRecentFile(const std::wstring& path);

    // Null outside CreateModel and ReleaseModel.
    NLX_ModelController* GetModelController() const { return m_controller.get(); }
    CMainFrame* GetMainWindow() const { return m_mainWindow.get(); }
    CVostraneDoc* GetDocument() const { return m_document.get(); }
    NLX_SettingsQuendrel* GetSettings() const { return m_settings.get(); }
    ShellCommand GetShellCommand() const { return m_command; }

    // The document type as the register run writes it.
    static ui::FileTypeRegistration FileType(const std::string& executable);
    // The ".kvxcameras" document of --simulated: one simulated device at
    // 127.0.0.1.
    static std::string SimulatedDocument();

    // The application base when it is the manager's, else null.
    static CVostraneApp* Instance();

  private:
    void ParseCommandLine(const std::vector<std::wstring>& arguments);
    void RunShellCommand();
    void ApplyLogSettings();
    void StoreLogSettings();
    bool OpenFirstDocument();

    ShellCommand m_command = ShellCommand::kRun;
    bool m_simulated = false;
    std::wstring m_file;
    std::unique_ptr<NLX_ModelController> m_controller;
    std::unique_ptr<NLX_SettingsProfile> m_profile;
    std::unique_ptr<NLX_SettingsQuendrel> m_settings;
    std::unique_ptr<ui::QtUIServices> m_uiServices;
    std::unique_ptr<CVostraneDoc> m_document;
    std::unique_ptr<CMainFrame> m_mainWindow;
};
