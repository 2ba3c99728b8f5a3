/*
 * Writes the new content to a temporary file in the target's folder and moves it into place with a
 * rename, which swaps the name in one step. The order matters: write, sync, close, then rename, so
 * the target's name never refers to bytes that have not been synced. The first failing step
 * decides the error returned, and the temporary file is then removed.
 */
#include "platform/system/FileReplace.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>

namespace {

// A new file beside the target, created exclusively with the mode (less the
// umask); -1 with the error when none can be made.
int CreateTemporary(const std::string& target, NLX_FileMode mode, std::string& temporary,
                    int& error) {
    // Shared by every call in the process, so threads get different names; the process id keeps
    // programs apart. O_EXCL refuses a name already taken, such as a leftover, and the next number
    // is tried.
    static std::atomic<uint32_t> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target + "." + std::to_string(getpid()) + "-" +
                    std::to_string(counter.fetch_add(1)) + ".tmp";
        const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0)
            return fd;
        error = errno;
        if (error != EEXIST)
            return -1;
    }
    return -1;
}

// A write may take only part of the bytes, so the loop goes on from where it stopped.
int WriteAll(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return put < 0 ? errno : EIO;
        done += static_cast<size_t>(put);
    }
    return 0;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int NLX_ReplaceFile(const std::string& path, std::string_view bytes, NLX_FileMode mode,
                    bool* created) {
    if (created != nullptr)
        *created = false;
    if (path.empty())
        return EINVAL;
    std::string temporary;
    int error = 0;
    const int fd = CreateTemporary(path, mode, temporary, error);
    if (fd < 0)
        return error;
    if (created != nullptr)
        *created = true;
    error = WriteAll(fd, bytes);
    if (error == 0 && fsync(fd) != 0)
        error = errno;
    // Closes even after a failed write, but keeps the earlier error.
    if (close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        return error;
    }
    // The new content is already in place here, so a failure to sync the folder does not change
    // the result.
    const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return 0;
}
