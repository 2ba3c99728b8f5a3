#pragma once
// The runtime context of one script run: the variables and functions the
// script can name, and the run-control state that the run loop, the
// functions and the driver of the run share.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Lock.h"
#include "core/SelectEvent.h"
#include "core/Status.h"
#include "script/DeviceScriptExpression.h"
#include "script/DeviceScriptFunction.h"
#include "script/DeviceScriptVariable.h"

// A run's wait for an answer from another thread (a prompt of the user
// interface): the function that asks makes one, hands it to whoever answers
// and yields on it (NLX_DeviceScriptContext::RequestEventWait); Answer
// signals the event that resumes the run.
class NLX_DeviceScriptEventWait {
  public:
    // 105 when the system refuses the event.
    NLX_Status Create() { return m_event.Create(); }
    int GetEventHandle() const { return m_event.GetHandle(); }
    // Any thread; the first answer counts.
    void Answer(const NLX_DeviceScriptPrimaryExpression& answer);
    bool IsAnswered() const { return m_answered.load(); }
    NLX_DeviceScriptPrimaryExpression GetAnswer() const;

  private:
    mutable std::mutex m_mutex;
    NLX_DeviceScriptPrimaryExpression m_answer;
    std::atomic<bool> m_answered{false};
    NLX_SelectEvent m_event;
};

// One per run; a context is not reused (the script's variables would then
// be declared twice). The stop condition may be signalled from any thread;
// everything else is used by the thread that runs the script, except the
// wait state, which the driver reads between slices.
class NLX_DeviceScriptContext {
  public:
    NLX_DeviceScriptContext() = default;
    NLX_DeviceScriptContext(const NLX_DeviceScriptContext&) = delete;
    NLX_DeviceScriptContext& operator=(const NLX_DeviceScriptContext&) = delete;
    virtual ~NLX_DeviceScriptContext();

    NLX_Status AddVariable(const std::wstring& name, int32_t type,
                           std::unique_ptr<NLX_DeviceScriptVariableCallback> callback = nullptr);
    // 102 for none.
    NLX_Status AppendVariable(std::unique_ptr<NLX_DeviceScriptVariable> variable);
    NLX_Status AddFunction(std::unique_ptr<NLX_DeviceScriptFunction> function);

    // The first of that exact name (case-sensitive), or null.
    NLX_DeviceScriptVariable* FindVariable(std::wstring_view name) const;
    NLX_DeviceScriptFunction* FindFunction(std::wstring_view name) const;

    // length, rfind, padleft, substring, datestr, in that order.
    virtual NLX_Status RegisterBuiltIns();

    // The done condition: cleared when a run starts, signalled when it ends.
    void SetRunning() { m_done.Reset(); }
    void SetFinished() { m_done.Set(); }
    NLX_Condition& GetDoneCondition() { return m_done; }
    // Signalled once to stop the run; the run loop polls it between statements.
    NLX_Condition& GetStopCondition() { return m_stop; }
    bool IsStopRequested() const { return m_stop.IsSet(); }

    // Ends the slice after the current statement when milliseconds > 0; the
    // driver resumes the script after that long at the resume index. A
    // request of 0 sets only the flag.
    NLX_Status RequestWait(uint32_t milliseconds);
    void ClearWait();
    bool IsWaitRequested() const { return m_waitRequested.load(); }
    uint32_t GetWaitMilliseconds() const { return m_waitMilliseconds.load(); }
    uint32_t GetResumeIndex() const { return m_resumeIndex.load(); }
    void SetResumeIndex(uint32_t index) { m_resumeIndex.store(index); }

    // Ends the slice after the current statement; the driver resumes the
    // run once the wait is answered (a stop ends it at once). The statement
    // then runs again, and its function takes the answer with
    // TakeEventAnswer instead of asking again. 102 without a wait.
    NLX_Status RequestEventWait(std::shared_ptr<NLX_DeviceScriptEventWait> wait);
    const std::shared_ptr<NLX_DeviceScriptEventWait>& GetEventWait() const { return m_eventWait; }
    // The answer of the run's wait, when it has one: the wait is then over.
    bool TakeEventAnswer(NLX_DeviceScriptPrimaryExpression& answer);
    // Whether the statement that just ran is to run again on resume (once).
    bool TakeRepeatRequest() { return std::exchange(m_repeatStatement, false); }

    // A failure that ends the running statement, and with it the run,
    // whatever the call machinery does with a function's own status; the
    // run logs the reason with the statement's line. Returns the status.
    NLX_Status FailStatement(NLX_Status status, std::wstring reason);
    // 0 for a text of at most NLX_SCRIPT_MAX_TEXT characters, else the
    // statement fails with 200.
    NLX_Status CheckTextLength(size_t length);
    NLX_Status GetStatementFailure() const { return m_failure; }
    const std::wstring& GetStatementFailureReason() const { return m_failureReason; }

    const std::vector<std::unique_ptr<NLX_DeviceScriptVariable>>& GetVariables() const {
        return m_variables;
    }

  private:
    std::vector<std::unique_ptr<NLX_DeviceScriptVariable>> m_variables;  // predefined first
    std::vector<std::unique_ptr<NLX_DeviceScriptFunction>> m_functions;
    NLX_Condition m_stop;
    NLX_Condition m_done;
    std::atomic<bool> m_waitRequested{false};
    std::atomic<uint32_t> m_waitMilliseconds{0};
    std::atomic<uint32_t> m_resumeIndex{0};
    std::shared_ptr<NLX_DeviceScriptEventWait> m_eventWait;
    bool m_repeatStatement = false;
    NLX_Status m_failure = NLX_STATUS_OK;
    std::wstring m_failureReason;
};
