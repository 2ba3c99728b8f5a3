#include "manager/VostraneApp.h"

#include <QApplication>

#include "core/Log.h"
#include "core/ProgramLog.h"
#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "core/UIThread.h"
#include "core/UserTexts.h"
#include "core/WorkerThread.h"
#include "manager/MainFrame.h"
#include "manager/Resources.h"
#include "manager/VostraneDoc.h"
#include "manager/VostraneStrings.h"
#include "manager/VostraneView.h"
#include "platform/ui/FileTypeRegistration.h"
#include "platform/ui/QtUIServices.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Mib.h"
#include "protocols/Protocols.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/shell/WindowPlacement.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

constexpr int32_t kRecentFileCount = 5;
constexpr wchar_t kExtension[] = L".kvxcameras";
constexpr char kSimulatedList[] =
    "<vostrane><devicelist><device><publicaddress>127.0.0.1</publicaddress>"
    "<transport>UDP</transport><simulator/></device></devicelist></vostrane>";

}  // namespace

CVostraneApp::CVostraneApp() {
    SetApplicationId(L"Vostrane");
}

CVostraneApp::~CVostraneApp() {
    m_mainWindow.reset();
    m_document.reset();
    ReleaseModel();
}

NLX_Status CVostraneApp::CreateModel() {
    if (m_model || m_controller)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_model = std::make_unique<NLX_QuendrelModel>(NLX_VostraneString(vostrane::kIdsAppTitle),
                                                  L"_KVXVostraneLog");
    m_model->SetMultiDevice(1);
    m_controller = std::make_unique<NLX_ModelController>();
    m_controller->SetModel(m_model.get());
    return NLX_STATUS_OK;
}

void CVostraneApp::ReleaseModel() {
    if (m_model) {
        m_model->Shutdown();
        NLX_WorkerThread::Shutdown();
    }
    m_controller.reset();
    m_model.reset();
}

CVostraneApp* CVostraneApp::Instance() {
    return dynamic_cast<CVostraneApp*>(NLX_AppBaseUI::Instance());
}

ui::FileTypeRegistration CVostraneApp::FileType(const std::string& executable) {
    return {"application/x-kvxcameras",
            "Vostrane device list",
            "*.kvxcameras",
            "vostrane",
            "KVX Vostrane",
            executable};
}

std::string CVostraneApp::SimulatedDocument() {
    std::string bytes;
    NLX_XmlWriter writer;
    if (writer.Open(&bytes, NLX_XML_FORM_INTERNAL_10, L"") != NLX_STATUS_OK ||
        writer.Close() != NLX_STATUS_OK)
        return std::string();
    const size_t end = bytes.rfind("</kvx>");
    return end == std::string::npos ? std::string() : bytes.insert(end, kSimulatedList);
}

int CVostraneApp::Run(const std::vector<std::wstring>& arguments) {
    if (InitInstance(arguments))
        SetExitCode(QApplication::exec());
    return ExitInstance();
}

bool CVostraneApp::InitInstance(const std::vector<std::wstring>& arguments) {
    NLX_RegisterAllProtocols();
    NLX_RegisterStringTable(NLX_VostraneProgramStringTable());
    if (NLX_TRACED(CreateModel()) != NLX_STATUS_OK)
        return false;
    ParseCommandLine(arguments);
    // The register and unregister runs neither load nor save the settings.
    if (m_command != ShellCommand::kRun) {
        RunShellCommand();
        return false;
    }
    m_profile = std::make_unique<NLX_SettingsProfile>(L"KVX", GetProfileName());
    m_settings = std::make_unique<NLX_SettingsQuendrel>(m_profile.get());
    NLX_SettingsQuendrel::SetInstance(m_settings.get());
    (void)NLX_TRACED(InitRegistry(*m_settings, kRecentFileCount));
    ApplyLogSettings();

    m_uiServices = std::make_unique<ui::QtUIServices>();
    NLX_UIThread::Instance().Initialize();

    m_document = std::make_unique<CVostraneDoc>(*m_model, *m_controller);
    m_document->SetRecentFileList(GetRecentFileList());
    m_mainWindow =
        std::make_unique<CMainFrame>(*m_settings, *m_model, *m_controller, *m_document, *this);
    if (!OpenFirstDocument()) {
        SetExitCode(1);
        return false;
    }
    m_mainWindow->SetFileDropHandler(kExtension,
                                     [this](const std::wstring& path) { OpenDocumentFile(path); });
    m_mainWindow->SetRecentFileList(
        GetRecentFileList(), [this](const std::wstring& path) { return OpenRecentFile(path); });
    NLX_Timestamp start;
    m_model->GetStartTime(start);
    LogStartup(start);
    // first shown where it is placed: a frame shown and then placed gets its
    // sizes from the window system in either order
    NLX_RestoreWindowPlacement(*m_settings, *m_mainWindow);
    return true;
}

bool CVostraneApp::OpenFirstDocument() {
    if (!m_file.empty())
        return OpenDocumentFile(m_file);
    if (!m_document->OnCmdMsg(ui::kFileNew, nullptr))
        return false;
    if (m_simulated && NLX_TRACED(m_document->ReadDeviceList(SimulatedDocument())) != NLX_STATUS_OK)
        return false;
    m_mainWindow->GetVostraneView()->OnUpdate();
    m_mainWindow->UpdateTitle();
    return true;
}

bool CVostraneApp::OpenDocumentFile(const std::wstring& path) {
    if (!m_document || !m_document->OpenDocumentFile(path))
        return false;
    m_mainWindow->GetVostraneView()->OnUpdate();
    m_mainWindow->UpdateTitle();
    return true;
}

// A refused save question keeps the entry: only a file that does not open
// leaves the list.
bool CVostraneApp::OpenRecentFile(const std::wstring& path) {
    if (!m_document->SaveModified())
        return true;
    m_document->SetModifiedFlag(false);
    return OpenDocumentFile(path);
}

int CVostraneApp::ExitInstance() {
    m_mainWindow.reset();
    m_document.reset();
    if (m_uiServices)
        NLX_UIThread::Instance().Shutdown();
    ReleaseModel();
    StoreLogSettings();
    NLX_UnloadMib();
    if (m_settings && m_command == ShellCommand::kRun) {
        WriteRecentFileList();
        m_settings->Save();
    }
    if (NLX_SettingsQuendrel::Instance() == m_settings.get())
        NLX_SettingsQuendrel::SetInstance(nullptr);
    m_settings.reset();
    m_profile.reset();
    m_uiServices.reset();
    NLX_RegisterStringTable({});
    return NLX_AppBaseUI::ExitInstance();
}

bool CVostraneApp::OnCmdMsg(int id, ui::CommandUpdate* update) {
    if (id != vostrane::kIdAppAbout)
        return false;
    if (update != nullptr)
        update->Enable();
    else
        ShowAboutBox();
    return true;
}

void CVostraneApp::ParseCommandLine(const std::vector<std::wstring>& arguments) {
    for (const std::wstring& argument : arguments) {
        if (argument == L"--register")
            m_command = ShellCommand::kRegister;
        else if (argument == L"--unregister")
            m_command = ShellCommand::kUnregister;
        else if (argument == L"--simulated")
            m_simulated = true;
        else if (!argument.starts_with(L"--") && m_file.empty())
            m_file = argument;
    }
}

void CVostraneApp::RunShellCommand() {
    const ui::FileTypeRegistration type =
        FileType(QCoreApplication::applicationFilePath().toStdString());
    const NLX_Status status = m_command == ShellCommand::kRegister ? ui::RegisterFileType(type)
                                                                   : ui::UnregisterFileType(type);
    if (status != NLX_STATUS_OK)
        SetExitCode(1);
}

void CVostraneApp::ApplyLogSettings() {
    NLX_ApplyLogSettings(*GetLog(), {static_cast<uint32_t>(m_settings->logFlags.value),
                                     m_settings->logShowFileLine.value != 0,
                                     m_settings->logShowTimeOfDay.value != 0});
}

void CVostraneApp::StoreLogSettings() {
    if (!m_settings || GetLog() == nullptr)
        return;
    const NLX_LogSettings stored = NLX_ReadLogSettings(*GetLog());
    m_settings->logFlags.value = static_cast<int32_t>(stored.typeMask);
    m_settings->logShowFileLine.value = stored.showFileLine ? 1 : 0;
    m_settings->logShowTimeOfDay.value = stored.showTimeOfDay ? 1 : 0;
}
