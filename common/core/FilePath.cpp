#include "core/FilePath.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "core/Buffer.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "core/UserTexts.h"
#include "platform/system/UserFolders.h"

namespace {

bool IsSeparator(wchar_t c) {
    return c == L'/' || c == L'\\';
}

// The program-wide storage paths; nothing in these programs sets them.
struct StoragePaths {
    std::wstring first;
    std::wstring second;
    std::wstring external;
};

const StoragePaths& Storage() {
    static const StoragePaths paths;
    return paths;
}

std::wstring FromFileSystem(const char* bytes) {
    std::wstring text;
    // A name that is not UTF-8 keeps its bytes as Latin-1 rather than failing.
    if (NLX_Utf8ToWide(bytes, text, NLX_CONVERT_FAIL) != NLX_STATUS_OK)
        NLX_Latin1ToWide(bytes, text);
    return text;
}

// An absolute path from the environment; relative ones are ignored, as the
// XDG rules say.
const char* AbsoluteFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? value : nullptr;
}

NLX_Status ExecutableFolder(NLX_FilePath& path) {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    buffer[length] = '\0';
    path = FromFileSystem(buffer);
    path.RemoveFileName();
    return NLX_STATUS_OK;
}

// The program's folder in the user's data folder.
NLX_Status UserDataFolder(NLX_FilePath& path) {
    const std::string data = NLX_UserDataHome();
    if (data.empty()) {
        std::wstring text;
        NLX_GetWindowsErrorText(ENOENT, text);
        NLX_LOG(NLX_LOG_ERROR, L"Failed to get application data path.  Windows error %S", text);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    path = FromFileSystem(data.c_str());
    path.AppendFolder(L"KVX");
    return NLX_STATUS_OK;
}

// The program's folder in the user's private folder, made when missing.
NLX_Status UserPrivateFolder(NLX_FilePath& path) {
    const std::string home = NLX_UserPrivateHome();
    if (home.empty()) {
        NLX_LOG(NLX_LOG_ERROR, L"FilePath - No private folder for the user");
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    const std::string folder = home + "/KVX";
    if (int error = NLX_MakeProgramFolders(folder); error != 0) {
        std::wstring text;
        NLX_GetWindowsErrorText(error, text);
        NLX_LOG(NLX_LOG_ERROR, L"FilePath - Failed to create private folder %S", text);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    path = FromFileSystem(folder.c_str());
    path.EnsureTrailingSeparator();
    return NLX_STATUS_OK;
}

}  // namespace

bool NLX_HasStoragePaths() {
    const StoragePaths& paths = Storage();
    return !paths.first.empty() && !paths.second.empty() && !paths.external.empty();
}

void NLX_FilePath::Assign(const wchar_t* text) {
    if (text == nullptr) {
        clear();
    } else {
        assign(text);
    }
}

NLX_Status NLX_FilePath::SetToFolder(int32_t kind) {
    NLX_Status status = NLX_STATUS_OK;
    switch (kind) {
        case NLX_FOLDER_PROGRAM:
        case NLX_FOLDER_PROGRAM_OTHER:
            status = ExecutableFolder(*this);
            break;
        // Written to, so in the user's data folder: the executable's folder
        // is read-only once installed.
        case NLX_FOLDER_APP_DATA:
        case NLX_FOLDER_DEVICE_LOG:
        case NLX_FOLDER_MAIL_SETTINGS:
            status = UserDataFolder(*this);
            break;
        case NLX_FOLDER_MAIL_PRIVATE:
            status = UserPrivateFolder(*this);
            break;
        case NLX_FOLDER_TEMP: {
            const char* temp = AbsoluteFromEnvironment("TMPDIR");
            *this = FromFileSystem(temp != nullptr ? temp : "/tmp");
            EnsureTrailingSeparator();
            break;
        }
        case NLX_FOLDER_EXTERNAL_STORAGE:
            if (Storage().external.empty()) {
                NLX_LOG(NLX_LOG_ERROR,
                        L"FilePath - Request for external storage path that doesn't exist");
                return NLX_FAIL(NLX_STATUS_INVALID_CALL);
            }
            *this = Storage().external;
            EnsureTrailingSeparator();
            break;
        default:
            break;
    }
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_FilePath::SetToFile(int32_t kind, std::wstring_view name) {
    NLX_Status status = SetToFolder(kind);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    EnsureTrailingSeparator();
    if (!name.empty() && IsSeparator(name.front()))
        name.remove_prefix(1);
    append(name);
    return NLX_STATUS_OK;
}

NLX_Status NLX_FilePath::SetToSubfolder(int32_t kind, std::wstring_view name) {
    NLX_Status status = SetToFolder(kind);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    AppendFolder(name);
    return NLX_STATUS_OK;
}

void NLX_FilePath::EnsureTrailingSeparator() {
    if (!empty() && IsSeparator(back()))
        return;
    // "\" only for a path written with "\" alone: the file system of this
    // platform knows "/" only.
    bool backslashStyle = find(L'\\') != npos && find(L'/') == npos;
    push_back(backslashStyle ? L'\\' : L'/');
}

void NLX_FilePath::AppendFileName(std::wstring_view name) {
    EnsureTrailingSeparator();
    if (!name.empty() && IsSeparator(name.front()))
        name.remove_prefix(1);
    append(name);
}

void NLX_FilePath::AppendFolder(std::wstring_view name) {
    if (name.empty() || !IsSeparator(name.front()))
        EnsureTrailingSeparator();
    append(name);
    EnsureTrailingSeparator();
}

namespace {
// The separator that splits folder from name: the last "/", else the last "\".
size_t SplitPoint(const std::wstring& path) {
    size_t slash = path.rfind(L'/');
    return slash != std::wstring::npos ? slash : path.rfind(L'\\');
}
}  // namespace

void NLX_FilePath::GetFileName(std::wstring& out) const {
    out.clear();
    size_t at = SplitPoint(*this);
    if (at != npos)
        out = substr(at + 1);
}

void NLX_FilePath::GetFolder(std::wstring& out) const {
    out.clear();
    size_t at = SplitPoint(*this);
    if (at != npos)
        out = substr(0, at);
}

void NLX_FilePath::GetExtension(std::wstring& out) const {
    out.clear();
    size_t at = rfind(L'.');
    if (at != npos)
        out = substr(at + 1);
}

void NLX_FilePath::RemoveExtension() {
    size_t at = rfind(L'.');
    if (at != npos)
        resize(at);
}

void NLX_FilePath::RemoveFileName() {
    size_t at = find_last_of(L"/\\");
    if (at != npos)
        resize(at + 1);
}

bool NLX_FilePath::EndsWithoutSeparator() const {
    return !empty() && !IsSeparator(back());
}

bool NLX_FilePath::Exists() const {
    struct stat info {};
    return !empty() && ::stat(NLX_FileSystemPath(*this).c_str(), &info) == 0;
}

NLX_Status NLX_FilePath::CreateFolders() const {
    const size_t last = find_last_of(L"/\\");
    if (last == npos || last == 0)
        return NLX_STATUS_OK;
    if (NLX_MakeProgramFolders(NLX_FileSystemPath(std::wstring_view(*this).substr(0, last))) != 0)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    return NLX_STATUS_OK;
}

uint64_t NLX_FilePath::GetFreeSpace() const {
    if (empty()) {
        NLX_TRACE(NLX_STATUS_INVALID_PARAMETER);
        return 0;
    }
    NLX_FilePath folder(*this);
    folder.RemoveFileName();
    struct statvfs info {};
    if (::statvfs(NLX_FileSystemPath(folder).c_str(), &info) != 0) {
        std::wstring text;
        NLX_GetLastErrorText(text);
        NLX_LOG(NLX_LOG_ERROR, L"FilePath - Error determining storage free space: %S", text);
        return 0;
    }
    return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

NLX_Status NLX_FilePath::Normalize() {
    std::vector<std::wstring> parts;
    size_t at = 0;
    size_t root = 0;
    if (size() >= 2 && (*this)[1] == L':') {
        parts.push_back(substr(0, 2));
        at = 2;
        ++root;
    } else if (size() >= 2 && (*this)[0] == L'\\' && (*this)[1] == L'\\') {
        // A UNC path: the server name is part of the root.
        parts.push_back(substr(0, 2));
        at = 2;
        root += 2;
    }
    if (at < size() && IsSeparator((*this)[at])) {
        parts.push_back(substr(at, 1));
        ++at;
        ++root;
    }
    while (at < size()) {
        size_t end = find(L'/', at);
        if (end == npos)
            end = find(L'\\', at);
        end = end == npos ? size() : end + 1;
        std::wstring part = substr(at, end - at);
        at = end;
        std::wstring_view name(part);
        if (!name.empty() && IsSeparator(name.back()))
            name.remove_suffix(1);
        // Only "." and ".." are special: ".config" or "..old" are names.
        if (name == L"..") {
            if (parts.size() > root)
                parts.pop_back();
            continue;
        }
        if (name == L".")
            continue;
        parts.push_back(std::move(part));
    }
    std::wstring result;
    for (const std::wstring& part : parts) {
        bool doubled = !result.empty() && IsSeparator(result.back()) && !part.empty() &&
                       IsSeparator(part.front());
        result.append(part, doubled ? 1 : 0);
    }
    assign(result);
    return NLX_STATUS_OK;
}
