#pragma once
// Test helpers: a program-wide log that records every entry, and that fails
// the test on an "Error" or "Abort" entry the test did not say it expects.

#include <gtest/gtest.h>
#include <atomic>

#include <mutex>
#include <string>
#include <vector>

#include "core/Log.h"

namespace nlx_test {

// ASCII for test messages: other characters become '?'.
std::string Narrow(const std::wstring& text);

struct CapturedEntry {
    int32_t type;
    std::wstring text;
    std::wstring shortName;
    int32_t line;
    uint64_t id;
};

class LogCapture : public NLX_LogCallback {
  public:
    LogCapture();
    ~LogCapture() override;

    // Error and Abort entries are expected from here on (or until Strict()).
    void ExpectErrors() { m_errorsExpected = true; }
    void Strict() { m_errorsExpected = false; }

    std::vector<CapturedEntry> Entries() const;
    std::vector<CapturedEntry> EntriesOfType(int32_t type) const;
    // True when some entry's text contains the fragment.
    bool Contains(std::wstring_view fragment) const;
    void Clear();

    NLX_Log& Log() { return m_log; }

    void OnLogEntry(NLX_LogEntry& entry) override;
    void OnLogOptionsChanged() override {}
    void OnLogCleared() override {}

  private:
    NLX_Log m_log;
    NLX_Log* m_previous;
    mutable std::mutex m_lock;
    std::vector<CapturedEntry> m_entries;
    std::atomic<bool> m_errorsExpected{false};  // set by the test while other threads log
};

// A gtest fixture with a capturing log.
class LogTest : public ::testing::Test {
  protected:
    LogCapture log;
};

}  // namespace nlx_test
