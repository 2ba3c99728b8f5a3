#pragma once
// The programs' application base, over the QApplication that each program's
// main makes: the program log from construction to exit, the application
// id, the settings profile with its build-date reset, the start-up lines of
// the log and the model that the program's windows reach. Everything runs on
// the user-interface thread.

#include <cstdint>
#include <memory>
#include <string>

#include "core/Status.h"
#include "core/Timestamp.h"

class NLX_Log;
class NLX_ModelEventSink;
class NLX_ProgramLog;
class NLX_ProgramSettings;
class NLX_QuendrelModel;

namespace ui {
struct FileDialogRequest;
}  // namespace ui

class NLX_AppBaseUI {
  public:
    // Creates the program log and makes it the program-wide log.
    NLX_AppBaseUI();
    virtual ~NLX_AppBaseUI();
    NLX_AppBaseUI(const NLX_AppBaseUI&) = delete;
    NLX_AppBaseUI& operator=(const NLX_AppBaseUI&) = delete;

    // "KVX.Quillarbor.<program>.<version>". Only stored: the system has no
    // per-process application id.
    void SetApplicationId(const std::wstring& program);
    const std::wstring& GetApplicationId() const { return m_applicationId; }
    const std::wstring& GetProgramName() const { return m_programName; }
    // "<program> <major>.<minor>", the profile's file name under "KVX".
    std::wstring GetProfileName() const;

    // Sets up the profile that serves the settings: the stored
    // "SoftwareDate" of another build clears it, then the settings are
    // loaded and this build's date is stored. Also sets the help topic
    // folder. The recent-file count is unused: no program keeps such a list.
    virtual NLX_Status InitRegistry(NLX_ProgramSettings& settings, int32_t recentFileCount);
    // "Program startup at <time>" (Event), then "Running <title> version
    // <version>" (Info).
    virtual void LogStartup(const NLX_Timestamp& startTime);
    // Ends the program log; returns the exit code.
    virtual int ExitInstance();

    // Null before start-up has made the model and after the stop.
    NLX_QuendrelModel* GetModel() const { return m_model.get(); }
    // Null after ExitInstance.
    NLX_Log* GetLog() const;

    // ---- help: pages "help/<topic folder>/<page>" beside the executable,
    // opened in the desktop's browser
    // Logs the path; 105 (logged) when the page is missing or will not open.
    NLX_Status LaunchHelp(const std::wstring& topic);
    NLX_Status ShowHelpTopic(const std::wstring& page);
    // The contents, index and search commands all open the folder's index.
    NLX_Status ShowHelpContents();
    // "help/<name>" beside the executable; a failure is only logged.
    void OpenHelpDocument(const std::wstring& name);
    void ShowAboutBox();

    const std::wstring& GetHelpFilePath() const { return m_helpFilePath; }
    void SetHelpFilePath(std::wstring path) { m_helpFilePath = std::move(path); }
    const std::wstring& GetHelpTopicFolder() const { return m_helpTopicFolder; }
    void SetHelpTopicFolder(std::wstring folder) { m_helpTopicFolder = std::move(folder); }

    // The program's application base while it lives, else null.
    static NLX_AppBaseUI* Instance();

    // ---- configuration files (NLX_CONFIG_KIND_...)
    // Into every selected device, asking first when the only device has
    // changes; the chosen file's extension decides the kind. Box 195 on a
    // failure. Both give the kind of the file chosen, -1 when none was.
    int32_t OpenConfigurationFile(int32_t kind, bool quiet, NLX_ModelEventSink* excepted);
    // The current device's configuration or template; box 196 on a failure.
    int32_t SaveConfigurationFile(int32_t kind);
    // The filter, the default extension, the proposed name (the device's
    // file name, with a template's extension for a template) and the filter
    // index of the kind; false when no device is current.
    bool GetFileDialogSettings(int32_t kind, ui::FileDialogRequest& request) const;

  protected:
    void SetExitCode(int code) { m_exitCode = code; }

    // Declared first: the log outlives every other member.
    std::unique_ptr<NLX_ProgramLog> m_log;
    std::unique_ptr<NLX_QuendrelModel> m_model;

  private:
    std::wstring m_helpFilePath;
    std::wstring m_helpTopicFolder;
    std::wstring m_applicationId;
    std::wstring m_programName;
    int m_exitCode = 0;
};

// The page through the program's application base; false without one.
bool NLX_ShowHelpTopic(const std::wstring& page);
