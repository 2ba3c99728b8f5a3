/*
 * Runs the application from framework setup to teardown. Run calls InitInstance, enters the Qt
 * event loop only if that succeeds, and calls ExitInstance in either case. The command line
 * chooses between a normal run, which builds the window and the automation service, and a register
 * or unregister run, which changes the service file and ends without a window. The members own the
 * settings, model, controller and window, which hold pointers or references to one another, so
 * creation order and the order of the resets at exit both matter.
 */
#include "quendrel/QuendrelApp.h"

#include <QApplication>
#include <cstdlib>

#include "camera/CameraDeveloperTestHook.h"
#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "core/FilePath.h"
#include "core/Log.h"
#include "core/LogBinary.h"
#include "core/ProgramLog.h"
#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "core/UIThread.h"
#include "core/UserTexts.h"
#include "core/WorkerThread.h"
#include "devtest/CameraDeveloperTest.h"
#include "platform/automation/ApplicationService.h"
#include "platform/automation/ServiceFile.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/QtUIServices.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Mib.h"
#include "protocols/Protocols.h"
#include "quendrel/MainFrame.h"
#include "quendrel/Resources.h"
#include "quendrel/dialogs/RegisterQuendrelDialogs.h"
#include "quendrel/dialogs/video/VideoMenu.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/panels/RegisterQuendrelPanels.h"
#include "quendrel/shell/DeveloperTests.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/Quendrel.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "quendrel/uiframework/RegisterUiFrameworkPanels.h"
#include "video-pipeline/FFmpegSetup.h"
#include "video-pipeline/VideoSceneEdit.h"
#include "video-pipeline/VideoSourceRTSP.h"

namespace {

// Program name looked up on the search path, and also the text shown in the log when it is not
// found.
constexpr wchar_t kConnectionEditor[] = L"nm-connection-editor";

// Gives an empty string when PATH is not set, since constructing a string from the null result of
// getenv is not allowed.
std::wstring SearchPath() {
    std::wstring path;
    if (const char* value = std::getenv("PATH"))
        NLX_Utf8ToWide(value, path, NLX_CONVERT_REPLACE_SILENT);
    return path;
}

}  // namespace

CQuendrelApp::CQuendrelApp() {
    SetApplicationId(L"Quendrel");
    SetHelpFilePath(L"help/Quendrel.chm");
}

CQuendrelApp::~CQuendrelApp() = default;

// ExitInstance also follows a false return from InitInstance, so it has to cope with members that
// were never created, such as the window in a register run.
int CQuendrelApp::Run(const std::vector<std::wstring>& arguments) {
    if (InitInstance(arguments))
        SetExitCode(QApplication::exec());
    return ExitInstance();
}

bool CQuendrelApp::InitInstance(const std::vector<std::wstring>& arguments) {
    // Factories, string tables and panel kinds must be registered first, because the title lookup
    // and the window creation further down come after them and may draw on them.
    SetUpFramework();
    // The settings object receives a raw pointer to the profile, so the profile is created first
    // and released last.
    m_profile = std::make_unique<NLX_SettingsProfile>(L"KVX", GetProfileName());
    m_settings = std::make_unique<NLX_SettingsQuendrel>(m_profile.get());
    NLX_SettingsQuendrel::SetInstance(m_settings.get());

    std::wstring title;
    NLX_LoadStringResource(quendrel::kIdsAppTitle, title);
    m_model = std::make_unique<NLX_QuendrelModel>(title, L"_KVXQuendrelLog");
    m_controller = std::make_unique<NLX_ModelController>();
    m_controller->SetModel(m_model.get());

    // The mode stays at its initial value unless an argument changes it, and the branches below
    // depend on it.
    ParseCommandLine(arguments);
    // The activation file of the automation service is what a register
    // run writes and an unregister run removes; neither loads the settings.
    if (m_command == ShellCommand::kRun)
        InitRegistry(*m_settings, 0);
    else
        RunShellCommand();
    ApplyLogSettings();
    NLX_VideoApiFFmpegStartup();

    m_uiServices = std::make_unique<ui::QtUIServices>();
    // The video scene's context menus.
    m_uiServices->SetMenu(NLX_MENU_OVERLAY, NLX_GetVideoMenu());
    m_keyState = std::make_unique<ui::QtKeyState>();
    NLX_UIThread::Instance().Initialize();

    // A register or unregister run ends here. The false return skips the event loop, and the exit
    // code is 1 only if RunShellCommand set it.
    if (m_command != ShellCommand::kRun)
        return false;
    m_mainWindow = std::make_unique<CMainFrame>(*m_settings, *this);
    if (const NLX_Status status = m_mainWindow->Create(m_model.get(), m_controller.get());
        status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"The main window could not be created: %s (%d)",
                NLX_StatusName(status), status);
        // Dropping the half-built window here means ExitInstance finds a null pointer; the exit
        // code tells the caller that startup failed.
        m_mainWindow.reset();
        SetExitCode(1);
        return false;
    }
    // Automation starts only now because it is given a pointer to the window, which exists from
    // here on.
    m_connector.AttachModel(m_model.get(), nullptr);
    StartAutomation();
    m_mainWindow->UpdateTitle(nullptr);

    NLX_Timestamp start;
    m_model->GetStartTime(start);
    LogStartup(start);
    // Before the frame starts up: its choice of user interface may wait
    // for the user while the device connects.
    if (m_simulated)
        AddSimulatedDevice();
    m_mainWindow->StartUp();
    return true;
}

// Teardown runs users before the things they use: the service, the window, then the model and
// finally the settings and profile.
int CQuendrelApp::ExitInstance() {
    // No more calls from the bus; then the frame, as the loop's end
    // destroys it.
    m_service.reset();
    m_automation.reset();
    // Detaches the connector while the model is still alive, so it keeps no pointer to a destroyed
    // object.
    m_connector.AttachModel(nullptr, nullptr);
    m_mainWindow.reset();
    NLX_UIThread::Instance().Shutdown();
    if (m_model)
        m_model->Shutdown();
    NLX_WorkerThread::Shutdown();
    m_controller.reset();
    m_model.reset();
    NLX_VideoApiFFmpegShutdown();
    NLX_InstallVideoSourceRTSPFactory(false);
    m_keyState.reset();
    m_uiServices.reset();
    // Copies the log's current options into the settings before Save below writes them out.
    StoreLogSettings();
    NLX_UnloadMib();
    // Only a normal run loaded the settings, so saving after a register run would write values
    // that were never read from storage.
    if (m_settings && m_command == ShellCommand::kRun)
        m_settings->Save();
    m_settings.reset();
    m_profile.reset();
    // The handler captured this object, so it is removed before the application goes away.
    NLX_SetHelpTopicHandler(nullptr);
    return NLX_AppBaseUI::ExitInstance();
}

// Handles two commands and returns false for any other id, leaving it to the caller. With an
// update object the call is only a query: it enables the command and performs nothing. Without one
// the command is carried out.
bool CQuendrelApp::OnCmdMsg(int id, ui::CommandUpdate* update) {
    if (id != quendrel::kIdOpenLogFolder && id != quendrel::kIdOpenNetworkConnections)
        return false;
    if (update != nullptr) {
        update->Enable();
        return true;
    }
    if (id == quendrel::kIdOpenLogFolder)
        OnOpenLogFolder();
    else
        OnOpenNetworkConnections();
    return true;
}

// Arguments match exactly and unknown ones are ignored. If both mode switches appear the last one
// wins, so "--register --unregister" unregisters. The simulated switch has no effect in those
// modes, as InitInstance returns before reading it.
void CQuendrelApp::ParseCommandLine(const std::vector<std::wstring>& arguments) {
    for (const std::wstring& argument : arguments) {
        if (argument == L"--register")
            m_command = ShellCommand::kRegister;
        else if (argument == L"--unregister")
            m_command = ShellCommand::kUnregister;
        else if (argument == L"--simulated")
            m_simulated = true;
    }
}

void CQuendrelApp::SetUpFramework() {
    NLX_RegisterAllProtocols();
    NLX_InstallVideoSourceRTSPFactory(true);
    NLX_Log::SetDeviceSinkFactory(NLX_OpenPersistentDeviceLog);
    NLX_RegisterStringTable(NLX_QuendrelStringTable());
    // The panel kinds, before any host reads the registry.
    NLX_RegisterUiFrameworkPanels();
    NLX_RegisterQuendrelPanels();
    NLX_RegisterQuendrelDialogs();
    InstallDeveloperTests();
    // The editors' help pages open through the help of the application.
    NLX_SetHelpTopicHandler([this](std::wstring_view page) { ShowHelpTopic(std::wstring(page)); });
}

// The developer tests serve the camera's own forms and the model's runner.
void CQuendrelApp::InstallDeveloperTests() {
    const NLX_CameraDeveloperTestHook& tests = NLX_InstallDeveloperTests();
    // Static because the runner is registered by address and must outlive this call.
    static const NLX_DeveloperTestRunner runner{tests.run, tests.stopAll,
                                                &NLX_RunDeveloperTestFromScript};
    NLX_SetDeveloperTestRunner(&runner);
}

void CQuendrelApp::ApplyLogSettings() {
    NLX_ApplyLogSettings(*GetLog(), {static_cast<uint32_t>(m_settings->logFlags.value),
                                     m_settings->logShowFileLine.value != 0,
                                     m_settings->logShowTimeOfDay.value != 0});
}

// Reverse of ApplyLogSettings, with flags stored as 1 or 0. The type mask is kept in a signed
// field, so a 32-bit mask with its top bit set is stored as a negative number and the cast back
// restores the same bits.
void CQuendrelApp::StoreLogSettings() {
    if (!m_settings || GetLog() == nullptr)
        return;
    const NLX_LogSettings stored = NLX_ReadLogSettings(*GetLog());
    m_settings->logFlags.value = static_cast<int32_t>(stored.typeMask);
    m_settings->logShowFileLine.value = stored.showFileLine ? 1 : 0;
    m_settings->logShowTimeOfDay.value = stored.showTimeOfDay ? 1 : 0;
}

void CQuendrelApp::RunShellCommand() {
    const NLX_Status status =
        m_command == ShellCommand::kRegister
            ? automation::WriteServiceFile(QCoreApplication::applicationFilePath().toStdString())
            : automation::RemoveServiceFile();
    if (status != NLX_STATUS_OK)
        SetExitCode(1);
}

// The service holds on to the automation object made just before it, which is why ExitInstance
// resets the service first.
void CQuendrelApp::StartAutomation() {
    m_automation = std::make_unique<NLX_Quendrel>(*this, m_mainWindow.get());
    m_service = std::make_unique<automation::ApplicationService>(*m_automation);
    m_service->Register();
}

// Takes the same CompleteConnection path into the model with a simulation-protocol camera.
// InitInstance does not look at the result, so startup goes on if this fails.
NLX_Status CQuendrelApp::AddSimulatedDevice() {
    const NLX_Status status =
        m_model->CompleteConnection(std::make_unique<NLX_CameraLearn>(NLX_PROTOCOL_SIMULATION));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// If the folder cannot be determined, nothing is opened.
void CQuendrelApp::OnOpenLogFolder() {
    NLX_FilePath folder;
    if (folder.SetToFolder(NLX_FOLDER_APP_DATA) == NLX_STATUS_OK)
        ui::GetDesktop().OpenFile(folder);
}

// An empty lookup result means the editor is not installed, which is logged as information rather
// than as an error.
void CQuendrelApp::OnOpenNetworkConnections() {
    const std::wstring editor = ui::FindProgram(kConnectionEditor, SearchPath());
    if (editor.empty()) {
        NLX_LOG(NLX_LOG_INFO, L"No network connection editor (%S) is installed",
                std::wstring(kConnectionEditor));
        return;
    }
    ui::GetDesktop().StartProgram({editor}, std::wstring_view());
}
