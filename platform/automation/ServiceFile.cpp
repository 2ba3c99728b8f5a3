/*
 * Builds, writes and removes the file that lets the session bus start the controller. The path
 * comes from the user's data home and the text from the executable's path, quoted where needed.
 * WriteServiceFile joins the two, and RemoveServiceFile works from the same path.
 */
#include "platform/automation/ServiceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "platform/automation/AutomationNames.h"
#include "platform/system/FileReplace.h"
#include "platform/system/UserFolders.h"

namespace automation {
namespace {

// The bus reads Exec as a shell would: inside double quotes a backslash
// keeps the next of these literal.
constexpr char kEscapedInQuotes[] = "\"\\$`";

std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// A path without special characters is returned unchanged. Otherwise it is put in double quotes:
// /opt/my app/q just gains the quotes, while /opt/a$b also gets a backslash before the dollar
// sign.
std::string QuotedCommand(const std::string& executable) {
    if (executable.find_first_of(" \t\"'\\$`") == std::string::npos)
        return executable;
    std::string quoted = "\"";
    for (char c : executable) {
        if (std::strchr(kEscapedInQuotes, c) != nullptr)
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace

std::string ServiceFilePath() {
    const std::string home = NLX_UserDataHome();
    if (home.empty())
        return {};
    return home + "/dbus-1/services/" + kServiceFileName;
}

std::string ServiceFileText(const std::string& executable) {
    return std::string("[D-BUS Service]\nName=") + kServiceName +
           "\nExec=" + QuotedCommand(executable) + "\n";
}

NLX_Status WriteServiceFile(const std::string& executable) {
    const std::string path = ServiceFilePath();
    if (path.empty())
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    int error = NLX_MakeProgramFolders(std::filesystem::path(path).parent_path().string());
    // The folder must exist first; its error code is kept and skips the write.
    if (error == 0)
        error = NLX_ReplaceFile(path, ServiceFileText(executable), NLX_FILE_MODE_SHARED);
    if (error != 0) {
        NLX_LOG(NLX_LOG_ERROR, L"Automation - Cannot write %S: %S", Wide(path),
                Wide(std::strerror(error)));
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    NLX_LOG(NLX_LOG_INFO, L"Automation - Registered in %S", Wide(path));
    return NLX_STATUS_OK;
}

NLX_Status RemoveServiceFile() {
    const std::string path = ServiceFilePath();
    // The order matters: errno is read only after remove has failed. Without a data home there is
    // nothing to remove, which counts as success.
    if (path.empty() || std::remove(path.c_str()) == 0 || errno == ENOENT)
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_ERROR, L"Automation - Cannot remove %S: %S", Wide(path),
            Wide(std::strerror(errno)));
    return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

}  // namespace automation
