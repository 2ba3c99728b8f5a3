#pragma once
// One device script: its source name, the compiled program and the three
// operations of a run: compile, check against a context, and execute in
// slices.
//
// A driver runs a script so: SetErrorHandler, context.SetRunning(),
// CompileFile(GetSourceName()), Check(context), then Execute(context) once
// per slice. After a slice that returned 0 with context.IsWaitRequested()
// and no stop requested, it runs the next slice after
// context.GetWaitMilliseconds() (which resumes at context.GetResumeIndex());
// otherwise the run is over and it calls context.SetFinished(). To stop, it
// signals context.GetStopCondition(); a running slice ends with 107 at its
// next statement, and a waiting run is finished by the driver.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Status.h"
#include "script/DeviceScriptContext.h"
#include "script/DeviceScriptError.h"
#include "script/DeviceScriptExpressionEvaluator.h"
#include "script/DeviceScriptSource.h"
#include "script/DeviceScriptStatement.h"

class NLX_Buffer;

class NLX_DeviceScript {
  public:
    // Statements one slice runs at most; it then waits this long.
    static constexpr int kSliceStatements = 100;
    static constexpr uint32_t kSliceWaitMs = 1;

    NLX_DeviceScript() = default;
    NLX_DeviceScript(const NLX_DeviceScript&) = delete;
    NLX_DeviceScript& operator=(const NLX_DeviceScript&) = delete;
    virtual ~NLX_DeviceScript() = default;

    void SetSourceName(const std::wstring& name) { m_source.SetName(name); }
    const std::wstring& GetSourceName() const { return m_source.GetName(); }
    // Receives the errors of the next compiles and checks; not owned.
    void SetErrorHandler(NLX_DeviceScriptErrorHandler* handler) { m_handler = handler; }

    // Opens the file for reading and compiles it (600 when it cannot be opened).
    NLX_Status CompileFile(std::wstring_view path);
    // Replaces the program: 102 without a handler, 4000 for a reported error,
    // 110 for a number that reads as none; the program is then empty.
    NLX_Status Compile(NLX_Buffer& input);
    // Declares the script's variables in the context and checks every
    // expression; the first failure ends the pass.
    NLX_Status Check(NLX_DeviceScriptContext& context);
    // Runs one slice: 0 when it ended normally (the end reached or a wait
    // requested), 107 when stopped, 200 for a bad resume index, else the
    // failing statement's status.
    NLX_Status Execute(NLX_DeviceScriptContext& context);

    const NLX_DeviceScriptStatementList& GetStatements() const { return m_statements; }
    const NLX_DeviceScriptSourceInfo& GetSourceInfo() const { return m_source; }

  private:
    // Flattens a block into statements whose first has the absolute index
    // 'base'; if and while become jumps with absolute targets.
    NLX_Status GenerateCode(int32_t base, NLX_DeviceScriptStatementList& block);
    NLX_Status CheckStatement(const NLX_DeviceScriptStatement& statement,
                              NLX_DeviceScriptExpressionEvaluator& evaluator,
                              NLX_DeviceScriptContext& context);
    // One statement; 'index' is the next statement's and may become a target.
    NLX_Status RunStatement(const NLX_DeviceScriptStatement& statement,
                            NLX_DeviceScriptExpressionEvaluator& evaluator,
                            NLX_DeviceScriptContext& context, size_t& index);
    bool IsTarget(int32_t target) const;
    // Logs the failure of a statement that gave its reason, with its line.
    void ReportRunError(const NLX_DeviceScriptStatement& statement,
                        const NLX_DeviceScriptContext& context) const;

    NLX_DeviceScriptErrorHandler* m_handler = nullptr;
    NLX_DeviceScriptStatementList m_statements;
    NLX_DeviceScriptSourceInfo m_source;  // entries of every compile stay
};
