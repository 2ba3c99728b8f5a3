/*
 * Holds what a program needs around its windows: the log, its identity, its settings profile and
 * its exit code. The constructor registers the object so that free functions such as
 * NLX_ShowHelpTopic can reach it without a pointer. SetApplicationId has to come before
 * GetProfileName, which builds on the stored program name, and InitRegistry sets the folder from
 * which help topics are later opened. ExitInstance drops the log, after which GetLog gives null.
 */
#include "quendrel/shell/AppBaseUI.h"

#include <unistd.h>

#include <climits>
#include <cwctype>
#include <iterator>

#include "core/Format.h"
#include "core/Log.h"
#include "core/ProgramLog.h"
#include "core/Settings.h"
#include "core/SettingsProfile.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "core/UserTexts.h"
#include "core/Version.h"
#include "platform/ui/RecentFileList.h"
#include "quendrel/shell/QuendrelModel.h"

namespace {

// The application title's string id.
constexpr int32_t kAppTitleId = 57344;

// Takes the last part of the running executable's path: "/opt/app/Viewer" has its last slash at 8,
// so the name from 9 on is "viewer" in lower case. The result is empty when the link can't be
// read.
std::wstring ExecutableNameLowerCase() {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return std::wstring();
    // readlink writes no terminating zero, so the string is built from the returned length.
    std::string path(buffer, static_cast<size_t>(length));
    std::wstring name;
    NLX_Utf8ToWide(path.substr(path.find_last_of('/') + 1), name, NLX_CONVERT_REPLACE_SILENT);
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(c));
    return name;
}

}  // namespace

namespace {

NLX_AppBaseUI* g_instance = nullptr;

}  // namespace

NLX_AppBaseUI::NLX_AppBaseUI() : m_log(std::make_unique<NLX_ProgramLog>()) {
    g_instance = this;
}

NLX_AppBaseUI::~NLX_AppBaseUI() {
    // Clears the pointer only if it is still this object's, so that an instance registered later
    // stays reachable.
    if (g_instance == this)
        g_instance = nullptr;
}

NLX_AppBaseUI* NLX_AppBaseUI::Instance() {
    return g_instance;
}

// The result says only that an application base exists; whether the page opened is not passed on.
bool NLX_ShowHelpTopic(const std::wstring& page) {
    NLX_AppBaseUI* app = NLX_AppBaseUI::Instance();
    if (app == nullptr)
        return false;
    app->ShowHelpTopic(page);
    return true;
}

void NLX_AppBaseUI::SetApplicationId(const std::wstring& program) {
    m_programName = program;
    // The short form without the blanks that pad it to its width.
    wchar_t version[32] = {};
    NLX_Version().Format(version, std::size(version), NLX_FORMAT_VERSION_SHORT, false);
    m_applicationId = NLX_Format(L"KVX.Quillarbor.%S.%s", program, version);
}

std::wstring NLX_AppBaseUI::GetProfileName() const {
    NLX_Version version;
    // Only the major and minor numbers go in, so a change in either gives a different profile
    // name.
    return NLX_MakeProfileName(m_programName, version.major, version.minor);
}

NLX_Status NLX_AppBaseUI::InitRegistry(NLX_ProgramSettings& settings, int32_t recentFileCount) {
    (void)recentFileCount;
    // Done before any check, so the help folder is set even when the settings turn out to have no
    // profile.
    m_helpTopicFolder = ExecutableNameLowerCase();
    NLX_SettingsSerializer* serializer = settings.GetSerializer();
    NLX_SettingsProfile* profile = serializer ? serializer->GetProfile() : nullptr;
    if (profile == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_SettingsProfile::SetCurrent(profile);
    NLX_Status status = NLX_SetupSettingsProfile(*profile, settings, NLX_BUILD_DATE());
    if (recentFileCount > 0) {
        m_recentFiles = std::make_unique<ui::RecentFileList>(static_cast<size_t>(recentFileCount));
        m_recentFiles->ReadList(*profile);
        m_recentFilesProfile = profile;
    }
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

void NLX_AppBaseUI::WriteRecentFileList() {
    if (m_recentFiles && m_recentFilesProfile != nullptr)
        m_recentFiles->WriteList(*m_recentFilesProfile);
}

void NLX_AppBaseUI::LogStartup(const NLX_Timestamp& startTime) {
    std::wstring start;
    startTime.ToString(start, NLX_FORMAT_DATE_TIME);
    NLX_LOG(NLX_LOG_EVENT, L"Program startup at %S", start);
    std::wstring title;
    NLX_LoadStringResource(kAppTitleId, title);
    std::wstring version;
    NLX_Version().ToString(version);
    NLX_LOG(NLX_LOG_INFO, L"Running %S version %S", title, version);
}

int NLX_AppBaseUI::ExitInstance() {
    // Destroying the log here ends it ahead of the object itself. A second call does no harm and
    // returns the same code.
    m_log.reset();
    return m_exitCode;
}

NLX_Log* NLX_AppBaseUI::GetLog() const {
    return m_log ? &m_log->Get() : nullptr;
}
