#include "script/DeviceScript.h"

#include <memory>
#include <new>
#include <utility>

#include "core/Buffer.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "script/DeviceScriptParser.h"

NLX_Status NLX_DeviceScript::CompileFile(std::wstring_view path) {
    NLX_BufferDiskFile file;
    NLX_Status status = file.Open(path, NLX_FILE_ACCESS_READ, NLX_FILE_OPEN_EXISTING);
    if (status != NLX_STATUS_OK)
        return NLX_TRACED(status);
    return Compile(file);
}

NLX_Status NLX_DeviceScript::Compile(NLX_Buffer& input) {
    m_statements.clear();
    if (!m_handler)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_Status status = NLX_STATUS_OK;
    try {
        NLX_DeviceScriptParser parser;
        status = parser.Parse(input, m_handler, &m_source);
        if (status == NLX_STATUS_OK) {
            m_statements = std::move(parser.GetStatements());
            status = GenerateCode(0, m_statements);
        }
    } catch (const std::bad_alloc&) {
        status = NLX_STATUS_MALLOC_FAILED;
    }
    if (status != NLX_STATUS_OK) {
        m_statements.clear();
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

// while C B end:          J0 (C is 0: to the end), B, jump to J0
// if C T else E end:      J0 (C is 0: to E), T, jump to the end, E
// if C T end:             J0 (C is 0: to the end), T
NLX_Status NLX_DeviceScript::GenerateCode(int32_t base, NLX_DeviceScriptStatementList& block) {
    NLX_DeviceScriptStatementList out;
    auto next = [&] { return base + static_cast<int32_t>(out.size()); };
    auto append = [&](NLX_DeviceScriptStatementList& statements) {
        for (auto& statement : statements) out.push_back(std::move(statement));
    };
    for (auto& statement : block) {
        NLX_Status status = NLX_STATUS_OK;
        if (statement->kind == NLX_SCRIPT_STATEMENT_WHILE) {
            auto& loop = static_cast<NLX_DeviceScriptWhileStatement&>(*statement);
            const int32_t start = next();
            auto* test = new NLX_DeviceScriptJumpIfZeroStatement(loop.position);
            out.emplace_back(test);
            test->condition = std::move(loop.condition);
            status = GenerateCode(next(), loop.body);
            append(loop.body);
            auto* back = new NLX_DeviceScriptJumpStatement(test->position);
            out.emplace_back(back);
            back->target = start;
            test->target = next();
        } else if (statement->kind == NLX_SCRIPT_STATEMENT_IF) {
            auto& branch = static_cast<NLX_DeviceScriptIfStatement&>(*statement);
            auto* test = new NLX_DeviceScriptJumpIfZeroStatement(branch.position);
            out.emplace_back(test);
            test->condition = std::move(branch.condition);
            status = GenerateCode(next(), branch.thenBlock);
            append(branch.thenBlock);
            if (status == NLX_STATUS_OK && !branch.elseBlock.empty()) {
                auto* over = new NLX_DeviceScriptJumpStatement(branch.position);
                out.emplace_back(over);
                test->target = next();
                status = GenerateCode(next(), branch.elseBlock);
                append(branch.elseBlock);
                over->target = next();
            } else {
                test->target = next();
            }
        } else {
            out.push_back(std::move(statement));
        }
        if (status != NLX_STATUS_OK)
            return status;
    }
    block = std::move(out);
    return NLX_STATUS_OK;
}

bool NLX_DeviceScript::IsTarget(int32_t target) const {
    return target >= 0 && static_cast<size_t>(target) <= m_statements.size();
}

// ---- the check pass

NLX_Status NLX_DeviceScript::Check(NLX_DeviceScriptContext& context) {
    NLX_DeviceScriptExpressionEvaluator evaluator(context, m_handler);
    for (const auto& statement : m_statements) {
        NLX_Status status = CheckStatement(*statement, evaluator, context);
        if (status != NLX_STATUS_OK)
            return NLX_TRACED(status);
    }
    return NLX_STATUS_OK;
}

// A set declares its variable once, wherever it stands, with the type of
// its expression; a name is declared only once per script.
NLX_Status NLX_DeviceScript::CheckStatement(const NLX_DeviceScriptStatement& statement,
                                            NLX_DeviceScriptExpressionEvaluator& evaluator,
                                            NLX_DeviceScriptContext& context) {
    switch (statement.kind) {
        case NLX_SCRIPT_STATEMENT_SET: {
            const auto& set = static_cast<const NLX_DeviceScriptSetStatement&>(statement);
            if (!set.expression)
                return NLX_FAIL(NLX_STATUS_INVALID_DATA);
            NLX_Status status = evaluator.CheckExpression(set.expression.get());
            if (status != NLX_STATUS_OK)
                return status;
            if (context.FindVariable(set.name)) {
                if (!m_handler)
                    return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
                return m_handler->Report(NLX_SCRIPT_ERROR_VARIABLE_DECLARED, set.position,
                                         set.name);
            }
            int32_t type = NLX_SCRIPT_TYPE_NONE;
            status = evaluator.InferType(set.expression.get(), type);
            if (status != NLX_STATUS_OK)
                return status;
            return context.AppendVariable(
                std::make_unique<NLX_DeviceScriptVariable>(set.name, type));
        }
        case NLX_SCRIPT_STATEMENT_EXPRESSION: {
            const auto& expression =
                static_cast<const NLX_DeviceScriptExpressionStatement&>(statement);
            if (!expression.expression)
                return NLX_FAIL(NLX_STATUS_INVALID_DATA);
            return evaluator.CheckExpression(expression.expression.get());
        }
        case NLX_SCRIPT_STATEMENT_JUMP: {
            const auto& jump = static_cast<const NLX_DeviceScriptJumpStatement&>(statement);
            return IsTarget(jump.target) ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_INVALID_DATA);
        }
        case NLX_SCRIPT_STATEMENT_JUMP_IF_ZERO: {
            const auto& jump = static_cast<const NLX_DeviceScriptJumpIfZeroStatement&>(statement);
            NLX_Status status = evaluator.CheckExpression(jump.condition.get());
            int32_t type = NLX_SCRIPT_TYPE_NONE;
            if (status == NLX_STATUS_OK)
                status = evaluator.InferType(jump.condition.get(), type);
            if (status != NLX_STATUS_OK)
                return status;
            // A string condition is refused.
            if (type != NLX_SCRIPT_TYPE_INTEGER && type != NLX_SCRIPT_TYPE_REAL)
                return NLX_FAIL(NLX_STATUS_INVALID_DATA);
            return IsTarget(jump.target) ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_INVALID_DATA);
        }
        default:
            return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    }
}

// ---- execution

NLX_Status NLX_DeviceScript::Execute(NLX_DeviceScriptContext& context) {
    if (context.IsStopRequested())
        return NLX_FAIL(NLX_STATUS_ABORT);
    size_t index = 0;
    if (context.IsWaitRequested()) {
        index = context.GetResumeIndex();
        if (index > m_statements.size())
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        context.ClearWait();
    }
    NLX_DeviceScriptExpressionEvaluator evaluator(context, m_handler);
    for (int count = 1; index < m_statements.size(); ++count) {
        const size_t at = index;
        const NLX_DeviceScriptStatement& statement = *m_statements[index++];
        NLX_Status status = NLX_STATUS_OK;
        try {
            status = RunStatement(statement, evaluator, context, index);
        } catch (const std::bad_alloc&) {
            status = context.FailStatement(NLX_STATUS_MALLOC_FAILED, L"Out of memory");
        }
        if (status != NLX_STATUS_OK) {
            ReportRunError(statement, context);
            return NLX_TRACED(status);
        }
        if (context.IsStopRequested())
            return NLX_FAIL(NLX_STATUS_ABORT);
        // A statement waiting for an answer runs again when it comes.
        if (context.TakeRepeatRequest())
            index = at;
        // A script that never waits still lets other work have the thread.
        if (count >= kSliceStatements && context.GetWaitMilliseconds() == 0)
            context.RequestWait(kSliceWaitMs);
        context.SetResumeIndex(static_cast<uint32_t>(index));
        if (context.GetWaitMilliseconds() != 0)
            break;
    }
    return NLX_STATUS_OK;
}

void NLX_DeviceScript::ReportRunError(const NLX_DeviceScriptStatement& statement,
                                      const NLX_DeviceScriptContext& context) const {
    if (context.GetStatementFailure() == NLX_STATUS_OK)
        return;
    const int32_t line = statement.position ? statement.position->line : 0;
    NLX_LOG(NLX_LOG_ERROR, L"%S(%d): error %d: %S", GetSourceName(), line,
            context.GetStatementFailure(), context.GetStatementFailureReason());
}

NLX_Status NLX_DeviceScript::RunStatement(const NLX_DeviceScriptStatement& statement,
                                          NLX_DeviceScriptExpressionEvaluator& evaluator,
                                          NLX_DeviceScriptContext& context, size_t& index) {
    NLX_DeviceScriptPrimaryExpression value;
    switch (statement.kind) {
        case NLX_SCRIPT_STATEMENT_SET: {
            const auto& set = static_cast<const NLX_DeviceScriptSetStatement&>(statement);
            NLX_DeviceScriptVariable* variable = context.FindVariable(set.name);
            if (!variable)
                return NLX_FAIL(NLX_STATUS_INVALID_DATA);
            NLX_Status status = evaluator.Evaluate(set.expression.get(), value);
            if (status == NLX_STATUS_OK)
                status = value.ConvertTo(variable->GetType());
            if (status == NLX_STATUS_OK)
                status = variable->Assign(value);
            return status;
        }
        case NLX_SCRIPT_STATEMENT_EXPRESSION: {
            const auto& expression =
                static_cast<const NLX_DeviceScriptExpressionStatement&>(statement);
            return evaluator.Evaluate(expression.expression.get(), value);
        }
        case NLX_SCRIPT_STATEMENT_JUMP: {
            const auto& jump = static_cast<const NLX_DeviceScriptJumpStatement&>(statement);
            if (!IsTarget(jump.target))
                return NLX_FAIL(NLX_STATUS_INVALID_DATA);
            index = static_cast<size_t>(jump.target);
            return NLX_STATUS_OK;
        }
        case NLX_SCRIPT_STATEMENT_JUMP_IF_ZERO: {
            const auto& jump = static_cast<const NLX_DeviceScriptJumpIfZeroStatement&>(statement);
            NLX_Status status = evaluator.Evaluate(jump.condition.get(), value);
            if (status == NLX_STATUS_OK)
                status = value.ConvertTo(NLX_SCRIPT_TYPE_INTEGER);
            if (status != NLX_STATUS_OK)
                return status;
            if (value.integer != 0)
                return NLX_STATUS_OK;
            if (!IsTarget(jump.target))
                return NLX_FAIL(NLX_STATUS_INVALID_DATA);
            index = static_cast<size_t>(jump.target);
            return NLX_STATUS_OK;
        }
        default:
            return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    }
}
