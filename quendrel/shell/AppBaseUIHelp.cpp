// The application base's help: pages of the topic folder and documents
// beside the executable, opened in the desktop's browser, and the about box.

#include <cerrno>

#include "core/FilePath.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/UserTexts.h"
#include "platform/ui/Desktop.h"
#include "quendrel/shell/AboutDlg.h"
#include "quendrel/shell/AppBaseUI.h"

namespace {

constexpr const wchar_t* kHelpFolder = L"help";
constexpr const wchar_t* kIndexPage = L"index.htm";

// "<executable's folder>/help/<name>".
std::wstring HelpPath(const std::wstring& name) {
    NLX_FilePath path;
    // Without the program's folder the bare name is returned, and the caller then tries it as it
    // stands.
    if (path.SetToSubfolder(NLX_FOLDER_PROGRAM, kHelpFolder) != NLX_STATUS_OK)
        return name;
    path.AppendFileName(name);
    return path;
}

// Tests for the file first, so that a missing page and a desktop that refuses to open it give
// different error texts.
bool OpenPage(const std::wstring& path, std::wstring& error) {
    NLX_FilePath file(path);
    if (!file.Exists()) {
        NLX_GetWindowsErrorText(ENOENT, error);
        return false;
    }
    if (!ui::GetDesktop().OpenFile(path)) {
        error = L"The desktop could not open the file";
        return false;
    }
    return true;
}

}  // namespace

// Takes a path relative to the help folder. Both kinds of failure return the same status; the
// reason is found only in the log.
NLX_Status NLX_AppBaseUI::LaunchHelp(const std::wstring& topic) {
    const std::wstring path = HelpPath(topic);
    NLX_LOG(NLX_LOG_DEV, L"Help - Launch file path: '%S'", path);
    std::wstring error;
    if (OpenPage(path, error))
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_ERROR, L"Help - Failed to launch file path '%S': %S", path, error);
    return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

NLX_Status NLX_AppBaseUI::ShowHelpTopic(const std::wstring& page) {
    // With the topic folder "viewer" and the page "dialog_about.htm" this opens
    // "help/viewer/dialog_about.htm". The folder must have been set before, by InitRegistry or
    // SetHelpTopicFolder.
    return NLX_TRACED(LaunchHelp(m_helpTopicFolder + L"/" + page));
}

NLX_Status NLX_AppBaseUI::ShowHelpContents() {
    return NLX_TRACED(LaunchHelp(m_helpTopicFolder + L"/" + kIndexPage));
}

void NLX_AppBaseUI::OpenHelpDocument(const std::wstring& name) {
    std::wstring error;
    // The topic folder plays no part here: the name is looked up directly in the help folder.
    if (!OpenPage(HelpPath(name), error))
        NLX_LOG(NLX_LOG_ERROR, L"Help - Failed to launch document '%S': %S", name, error);
}

void NLX_AppBaseUI::ShowAboutBox() {
    CAboutDlg about;
    // Runs until the box is closed, so the dialog can live on the stack.
    about.DoModal();
}
