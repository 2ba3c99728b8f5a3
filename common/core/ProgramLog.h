#pragma once
// The program-wide log as the programs set it up: created before anything
// logs, with the memory list on, and torn down at exit.

#include <cstdint>

class NLX_Log;

class NLX_ProgramLog {
  public:
    NLX_ProgramLog();
    ~NLX_ProgramLog();
    NLX_ProgramLog(const NLX_ProgramLog&) = delete;
    NLX_ProgramLog& operator=(const NLX_ProgramLog&) = delete;

    NLX_Log& Get() { return *m_log; }

  private:
    NLX_Log* m_log;
};

// The log settings the programs keep.
struct NLX_LogSettings {
    uint32_t typeMask;
    bool showFileLine;
    bool showTimeOfDay;
};

// At start-up: type mask and the two display options, without notification.
void NLX_ApplyLogSettings(NLX_Log& log, const NLX_LogSettings& settings);
// At exit: what is to be stored back.
NLX_LogSettings NLX_ReadLogSettings(const NLX_Log& log);

// The log menu's toggle of one type: the message traces go in groups, so
// toggling 13 also sets 16, 10 and 11, and toggling 14 also sets 15, 9 and 12.
// Returns the new type mask.
uint32_t NLX_ToggleLogType(NLX_Log& log, int32_t type);
