#pragma once
// A started child program: started with an argument vector (never through a
// shell), polled, and ended.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Status.h"

// The exit code while the process runs.
inline constexpr uint32_t NLX_PROCESS_STILL_ACTIVE = 259;

class NLX_Process {
  public:
    NLX_Process() = default;
    // Forgets the process without ending it (it is reaped if it has exited).
    ~NLX_Process();
    NLX_Process(const NLX_Process&) = delete;
    NLX_Process& operator=(const NLX_Process&) = delete;

    // The program (looked up on PATH when the name has no "/") and its
    // arguments, arguments[0] being the program; with an input file, the
    // program reads its standard input from it. 201 while a process is
    // held, 200 for no program, 105 when it cannot be started (an input
    // file that cannot be opened included).
    NLX_Status Start(const std::vector<std::string>& arguments,
                     const std::string& inputFile = std::string());
    // Waits on the framework clock for the process to end: 0 once it does
    // not run (its exit code stored), 203 when the time passed first.
    // NLX_INFINITE waits without a limit.
    NLX_Status WaitForExit(int milliseconds);
    // True while the process runs; once it has ended its exit code is stored.
    bool IsRunning();
    // Ends a running process (exit code 0), then Close. 105 when it cannot.
    NLX_Status Terminate();
    // Stores the exit code of an ended process and forgets it.
    void Close();

    pid_t GetProcessId() const { return m_pid; }
    uint32_t GetExitCode() const { return m_exitCode; }

  private:
    // Collects an ended child without blocking; true when it has ended.
    bool Reap(bool wait);

    pid_t m_pid = 0;
    uint32_t m_exitCode = 0;
};
