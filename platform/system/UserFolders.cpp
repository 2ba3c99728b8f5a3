/*
 * Works out the user's base folders from environment variables, with the home folder as fallback,
 * and creates folders below them. Only absolute paths are accepted from the environment, so a
 * result never depends on the current directory. An empty string means no folder was found, and
 * NLX_MakeProgramFolders turns it into ENOENT.
 */
#include "platform/system/UserFolders.h"

#include <errno.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr mode_t kProgramFolderMode = 0700;

const char* AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

std::string Home(const char* variable, const char* underHome) {
    if (const char* value = AbsoluteFromEnvironment(variable))
        return value;
    const std::string home = NLX_UserHome();
    // Without a home the result stays empty; adding the suffix would give a path at the root, such
    // as "/.config".
    return home.empty() ? home : home + underHome;
}

}  // namespace

std::string NLX_UserHome() {
    if (const char* home = AbsoluteFromEnvironment("HOME"))
        return home;
    const passwd* user = getpwuid(getuid());
    if (user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/')
        return user->pw_dir;
    return {};
}

std::string NLX_UserDataHome() {
    return Home("XDG_DATA_HOME", "/.local/share");
}

std::string NLX_UserConfigHome() {
    return Home("XDG_CONFIG_HOME", "/.config");
}

std::string NLX_UserPrivateHome() {
    if (const char* runtime = AbsoluteFromEnvironment("XDG_RUNTIME_DIR"))
        return runtime;
    return Home("XDG_CACHE_HOME", "/.cache");
}

int NLX_MakeProgramFolders(const std::string& folder) {
    if (folder.empty())
        return ENOENT;
    // Creates each prefix that ends before a slash, then the whole path: "/a/b" makes "/a" at i =
    // 2 and "/a/b" at i = 4. Starting at 1 skips the leading slash, which would give an empty
    // name.
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != '/')
            continue;
        const std::string part = folder.substr(0, i);
        if (mkdir(part.c_str(), kProgramFolderMode) != 0 && errno != EEXIST)
            return errno;
    }
    // EEXIST above also covers a plain file of that name, so the final path is checked to be a
    // folder; stat follows links, so a link to a folder passes.
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}
