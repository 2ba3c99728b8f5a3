/*
 * Starts the program, runs the Qt loop and stops it again. ExitInstance runs even when
 * InitInstance returned false, so it has to cope with members that were never made. InitInstance
 * makes the settings, log, services, document and window so that each finds what it needs, and
 * opens the first document before the window is shown. The command line only fills members, which
 * then choose between a shell run, a named file, the simulated grid and a new document.
 */
#include "display/app/MorikelApp.h"

#include <QApplication>

#include "core/Buffer.h"
#include "core/Log.h"
#include "core/ProgramLog.h"
#include "core/SettingsProfile.h"
#include "core/SourceFile.h"
#include "core/UIThread.h"
#include "core/WorkerThread.h"
#include "display/app/MainFrame.h"
#include "display/app/MorikelStrings.h"
#include "display/app/TerminationRequest.h"
#include "display/config/MorikelDoc.h"
#include "display/config/MorikelLogCallback.h"
#include "display/config/SettingsMorikel.h"
#include "platform/ui/FileTypeRegistration.h"
#include "platform/ui/QtString.h"
#include "platform/ui/QtUIServices.h"
#include "video-pipeline/FFmpegSetup.h"

namespace {

constexpr wchar_t kTitle[] = L"KVX Morikel";
constexpr wchar_t kSimulatorClip[] = L"SimulatorVideo.mkv";
// The array has 12 elements with its closing zero, hence the - 1 in ParseCommandLine: 11
// characters are cut, and "--snapshot=a.png" leaves "a.png".
constexpr wchar_t kSnapshotSwitch[] = L"--snapshot=";

}  // namespace

CMorikelApp::CMorikelApp() {
    SetApplicationId(L"Morikel");
    SetHelpFilePath(L"help/quendrel");
}

// Defined here because the unique_ptr members need their classes complete, and the header only
// declares them.
CMorikelApp::~CMorikelApp() = default;

// RunShellCommand passes this same record to both registering and unregistering, so the two runs
// agree on what they write and remove.
ui::FileTypeRegistration CMorikelApp::FileType(const std::string& executable) {
    return {"application/x-kvxdisplay",
            "KVX Morikel display",
            "*.kvxdisplay",
            "kvx-morikel",
            "KVX Morikel",
            executable};
}

int CMorikelApp::Run(const std::vector<std::wstring>& arguments) {
    if (InitInstance(arguments))
        SetExitCode(QApplication::exec());
    return ExitInstance();
}

bool CMorikelApp::InitInstance(const std::vector<std::wstring>& arguments) {
    ParseCommandLine(arguments);
    // The register and unregister runs neither load nor save the settings.
    if (m_command != ShellCommand::kRun) {
        // The false below skips the Qt loop, and ExitInstance then skips the shutdown of the
        // services this run never started.
        RunShellCommand();
        return false;
    }
    NLX_RegisterStringTable(NLX_MorikelStringTable());
    m_profile = std::make_unique<NLX_SettingsProfile>(L"KVX", GetProfileName());
    NLX_SettingsProfile::SetCurrent(m_profile.get());
    m_settings = &NLX_SettingsMorikel::Instance();
    (void)NLX_TRACED(InitRegistry(*m_settings, kRecentFileCount));

    const uint32_t logFlags = static_cast<uint32_t>(m_settings->logFlags.value);
    m_logCallback = NLX_StartMorikelLog(*GetLog(), logFlags);
    if (logFlags == 0)
        GetLog()->ClearOptions(1, true);

    NLX_VideoApiFFmpegStartup();
    m_uiServices = std::make_unique<ui::QtUIServices>();
    NLX_UIThread::Instance().Initialize();

    // The view registers with the document while the window is being built, so the document has to
    // exist first.
    m_document = std::make_unique<CMorikelDoc>();
    m_document->SetRecentFileList(GetRecentFileList());
    m_mainWindow = std::make_unique<CMainFrame>(*m_settings, *m_document, *this);
    m_mainWindow->GetMorikelView()->SetSnapshotFile(m_snapshotFile);
    m_termination = std::make_unique<NLX_TerminationRequest>(*m_mainWindow);
    // Opened before the window shows: the document may bring its own placement, and a file that
    // does not open ends the program without a window appearing.
    if (!OpenFirstDocument()) {
        SetExitCode(1);
        return false;
    }
    // With a named file OpenDocument has already set the title; this covers the new and the
    // simulated document.
    if (m_file.empty())
        m_mainWindow->setWindowTitle(ui::ToQString(kTitle));
    m_mainWindow->SetFileDropHandler(L".kvxdisplay",
                                     [this](const std::wstring& path) { OpenDocument(path); });
    m_mainWindow->SetRecentFileList(
        GetRecentFileList(), [this](const std::wstring& path) { return OpenRecentFile(path); });
    NLX_Timestamp start;
    start.SetToCurrentLocal();
    LogStartup(start);
    m_mainWindow->ShowInitialWindow();
    return true;
}

// A 2 x 2 grid whose cells play the clip beside the executable.
NLX_ConfigDisplay CMorikelApp::SimulatedConfiguration() {
    NLX_ConfigDisplay configuration;
    configuration.columns = 2;
    configuration.rows = 2;
    configuration.autoplay = true;
    const std::wstring clip =
        ui::FromQString(QCoreApplication::applicationDirPath()) + L"/" + kSimulatorClip;
    // Row by row, as column and row: (0,0), (1,0), (0,1), (1,1).
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t column = 0; column < 2; ++column) {
            NLX_ConfigDisplayElement element;
            element.location = {column, row};
            element.url = clip;
            configuration.elements.push_back(element);
        }
    return configuration;
}

// A named file wins over --simulated. For a new document OnCmdMsg tells only that the command was
// taken, so the scene is the test for a document that was really made.
bool CMorikelApp::OpenFirstDocument() {
    if (m_file.empty() && m_simulated)
        return m_document->OnNewDocument(SimulatedConfiguration());
    if (m_file.empty())
        return m_document->OnCmdMsg(ui::kFileNew, nullptr) && m_document->GetScene() != nullptr;
    return OpenDocument(m_file);
}

bool CMorikelApp::OpenDocument(const std::wstring& path) {
    if (!m_document->OpenDocumentFile(path))
        return false;
    m_mainWindow->setWindowTitle(ui::ToQString(m_document->GetTitle() + L" - " + kTitle));
    return true;
}

// A refused save question keeps the entry: only a file that does not open
// leaves the list.
bool CMorikelApp::OpenRecentFile(const std::wstring& path) {
    if (!m_document->SaveModified())
        return true;
    // The question has been answered, so the flag is cleared and the open that follows finds no
    // changes to ask about.
    m_document->SetModifiedFlag(false);
    return OpenDocument(path);
}

int CMorikelApp::ExitInstance() {
    // The document stops its pipeline first; the view then stops its host
    // thread, before the frame goes.
    m_termination.reset();
    if (m_document)
        m_document->OnCloseDocument();
    // The view's destructor still uses the document and its pipeline, so the window has to go
    // before the document.
    m_mainWindow.reset();
    m_document.reset();
    if (m_command == ShellCommand::kRun) {
        NLX_UIThread::Instance().Shutdown();
        (void)NLX_TRACED(NLX_WorkerThread::Shutdown());
        WriteRecentFileList();
        // Saved after the window has gone, since its closeEvent puts the last placement into these
        // settings.
        if (m_settings != nullptr)
            m_settings->Save();
        NLX_VideoApiFFmpegShutdown();
    }
    // The log has to let go of the callback before the object behind it is deleted.
    if (GetLog() != nullptr && m_logCallback)
        GetLog()->SetCallback(nullptr);
    m_logCallback.reset();
    m_uiServices.reset();
    return NLX_AppBaseUI::ExitInstance();
}

bool CMorikelApp::OnCmdMsg(int id, ui::CommandUpdate* update) {
    // False lets the command go on to others. For About, a non-null update only asks for the
    // state, and null carries the command out.
    if (id != NLX_ID_APP_ABOUT)
        return false;
    if (update != nullptr)
        update->Enable();
    else
        ShowAboutBox();
    return true;
}

// The list must not hold the program's own path: the first argument without a leading "--" becomes
// the document. Further ones and unknown switches are ignored, and of --register and --unregister
// the last one counts.
void CMorikelApp::ParseCommandLine(const std::vector<std::wstring>& arguments) {
    for (const std::wstring& argument : arguments) {
        if (argument == L"--register")
            m_command = ShellCommand::kRegister;
        else if (argument == L"--unregister")
            m_command = ShellCommand::kUnregister;
        else if (argument == L"--simulated")
            m_simulated = true;
        else if (argument.starts_with(kSnapshotSwitch))
            m_snapshotFile = NLX_FileSystemPath(argument.substr(std::size(kSnapshotSwitch) - 1));
        else if (!argument.starts_with(L"--") && m_file.empty())
            m_file = argument;
    }
}

// Reached only for kRegister and kUnregister, so anything but kRegister means unregister.
void CMorikelApp::RunShellCommand() {
    const ui::FileTypeRegistration type =
        FileType(QCoreApplication::applicationFilePath().toStdString());
    const NLX_Status status = m_command == ShellCommand::kRegister ? ui::RegisterFileType(type)
                                                                   : ui::UnregisterFileType(type);
    if (status != NLX_STATUS_OK)
        SetExitCode(1);
}
