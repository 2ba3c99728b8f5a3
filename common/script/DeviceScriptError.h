#pragma once
// Errors of a script's compile and check pass, and the handler that collects
// them. Every report returns NLX_STATUS_SCRIPT_BUILD_ERROR; failures while a
// script executes return their own status without a report.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "core/Status.h"
#include "script/DeviceScriptSource.h"

// Error kinds.
inline constexpr int32_t NLX_SCRIPT_ERROR_UNKNOWN_TOKEN = 1;        // T1
inline constexpr int32_t NLX_SCRIPT_ERROR_EXPECTED = 2;             // T1 before T2
inline constexpr int32_t NLX_SCRIPT_ERROR_UNEXPECTED_TOKEN = 3;     // T1
inline constexpr int32_t NLX_SCRIPT_ERROR_UNDECLARED_VARIABLE = 4;  // T1
inline constexpr int32_t NLX_SCRIPT_ERROR_VARIABLE_DECLARED = 5;    // T1
inline constexpr int32_t NLX_SCRIPT_ERROR_UNDECLARED_FUNCTION = 6;  // T1
inline constexpr int32_t NLX_SCRIPT_ERROR_ARGUMENT_COUNT = 7;       // T1: T2
inline constexpr int32_t NLX_SCRIPT_ERROR_TOO_DEEP = 8;             // T1, limit T2

class NLX_DeviceScriptError {
  public:
    NLX_DeviceScriptError(int32_t kind, const NLX_DeviceScriptSourceEntry* position,
                          std::wstring_view first, std::wstring_view second)
        : m_kind(kind), m_first(first), m_second(second), m_position(position) {}

    int32_t GetKind() const { return m_kind; }
    const std::wstring& GetFirstText() const { return m_first; }
    const std::wstring& GetSecondText() const { return m_second; }
    const NLX_DeviceScriptSourceEntry* GetPosition() const { return m_position; }

    // "<name>(<line>): error <kind>: <message>"; without a named position
    // the prefix up to "error" is left out. The column is not shown.
    std::wstring Format() const;

  private:
    int32_t m_kind;
    std::wstring m_first;
    std::wstring m_second;
    const NLX_DeviceScriptSourceEntry* m_position;
};

// Keeps every reported error, in order, for the life of the handler (one
// handler may collect several compiles).
class NLX_DeviceScriptErrorHandler {
  public:
    NLX_DeviceScriptErrorHandler() = default;
    NLX_DeviceScriptErrorHandler(const NLX_DeviceScriptErrorHandler&) = delete;
    NLX_DeviceScriptErrorHandler& operator=(const NLX_DeviceScriptErrorHandler&) = delete;
    virtual ~NLX_DeviceScriptErrorHandler() = default;

    // Stores the error, passes the stored copy to OnError and returns 4000.
    NLX_Status Report(int32_t kind, const NLX_DeviceScriptSourceEntry* position,
                      std::wstring_view first, std::wstring_view second = {});

    const std::deque<NLX_DeviceScriptError>& GetErrors() const { return m_errors; }

  protected:
    virtual void OnError(const NLX_DeviceScriptError& error);

  private:
    std::deque<NLX_DeviceScriptError> m_errors;
};

// Writes each error's message to the program log as an "Error" entry.
class NLX_DeviceScriptErrorHandlerLog : public NLX_DeviceScriptErrorHandler {
  protected:
    void OnError(const NLX_DeviceScriptError& error) override;
};
