#pragma once
// The display program's text log: every log entry as a line of the paged
// file "_KVXMorikelLog".

#include <cstdint>
#include <memory>

#include "core/Log.h"
#include "core/LogTextFile.h"

class NLX_MorikelLogCallback : public NLX_LogCallback {
  public:
    // The page title carries the time of construction.
    NLX_MorikelLogCallback();

    void OnLogEntry(NLX_LogEntry& entry) override;
    void OnLogOptionsChanged() override {}
    void OnLogCleared() override {}

    const NLX_LogTextFile& GetFile() const { return m_file; }

  private:
    NLX_LogTextFile m_file;
};

// At start-up: with flags other than 0, a new text log becomes the log's
// receiver and the flags its type mask; with 0 nothing is installed and null
// is returned. The caller clears the receiver before the callback goes.
std::unique_ptr<NLX_MorikelLogCallback> NLX_StartMorikelLog(NLX_Log& log, uint32_t logFlags);
