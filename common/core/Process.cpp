#include "core/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "core/Clock.h"
#include "core/Lock.h"
#include "core/Log.h"
#include "core/SourceFile.h"

extern char** environ;

NLX_Process::~NLX_Process() {
    Close();
}

namespace {

// The file actions of a start: standard input from the file, if any.
class SpawnActions {
  public:
    explicit SpawnActions(const std::string& inputFile) {
        m_valid = posix_spawn_file_actions_init(&m_actions) == 0;
        if (m_valid && !inputFile.empty())
            m_error = posix_spawn_file_actions_addopen(&m_actions, STDIN_FILENO, inputFile.c_str(),
                                                       O_RDONLY, 0);
    }
    ~SpawnActions() {
        if (m_valid)
            posix_spawn_file_actions_destroy(&m_actions);
    }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    int GetError() const { return m_valid ? m_error : ENOMEM; }
    const posix_spawn_file_actions_t* Get() const { return &m_actions; }

  private:
    posix_spawn_file_actions_t m_actions{};
    bool m_valid = false;
    int m_error = 0;
};

}  // namespace

NLX_Status NLX_Process::Start(const std::vector<std::string>& arguments,
                              const std::string& inputFile) {
    if (m_pid > 0)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (arguments.empty() || arguments[0].empty())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const SpawnActions actions(inputFile);
    int error = actions.GetError();
    if (error == 0)
        error = posix_spawnp(&pid, argv[0], actions.Get(), nullptr, argv.data(), environ);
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

NLX_Status NLX_Process::WaitForExit(int milliseconds) {
    // The end is the system's to tell: polled in real time, while the limit
    // runs on the framework clock.
    const uint64_t deadline =
        NLX_ClockMicroseconds() + static_cast<uint64_t>(std::max(milliseconds, 0)) * 1000u;
    while (IsRunning()) {
        if (milliseconds >= 0 && NLX_ClockMicroseconds() >= deadline)
            return NLX_STATUS_TIME_OUT;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return NLX_STATUS_OK;
}
