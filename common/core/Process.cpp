#include "core/Process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "core/Log.h"
#include "core/SourceFile.h"

extern char** environ;

NLX_Process::~NLX_Process() {
    Close();
}

NLX_Status NLX_Process::Start(const std::vector<std::string>& arguments) {
    if (m_pid > 0)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (arguments.empty() || arguments[0].empty())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    int error = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0) {
        std::wstring reason;
        NLX_GetSystemErrorText(error, reason);
        NLX_LOG(NLX_LOG_ERROR, L"Process - Cannot start %s: %S", arguments[0], reason);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    m_pid = pid;
    m_exitCode = NLX_PROCESS_STILL_ACTIVE;
    return NLX_STATUS_OK;
}

bool NLX_Process::Reap(bool wait) {
    int status = 0;
    pid_t got = 0;
    do {
        got = waitpid(m_pid, &status, wait ? 0 : WNOHANG);
    } while (got < 0 && errno == EINTR);
    if (got == 0)
        return false;
    if (got == m_pid) {
        if (WIFEXITED(status)) {
            m_exitCode = static_cast<uint32_t>(WEXITSTATUS(status));
        } else if (WIFSIGNALED(status)) {
            m_exitCode = 128u + static_cast<uint32_t>(WTERMSIG(status));
        }
    }
    // Reaped, or no longer our child: either way it does not run for us.
    m_pid = -m_pid;
    return true;
}

bool NLX_Process::IsRunning() {
    if (m_pid <= 0)
        return false;
    return !Reap(false);
}

NLX_Status NLX_Process::Terminate() {
    if (IsRunning()) {
        if (kill(m_pid, SIGKILL) != 0)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        Reap(true);
        m_exitCode = 0;
    }
    Close();
    return NLX_STATUS_OK;
}

void NLX_Process::Close() {
    if (m_pid > 0)
        Reap(false);
    m_pid = 0;
}
