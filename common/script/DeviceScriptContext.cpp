#include "script/DeviceScriptContext.h"

#include <utility>

#include "core/Format.h"
#include "core/SourceFile.h"
#include "script/DeviceScriptExpression.h"

NLX_DeviceScriptContext::~NLX_DeviceScriptContext() {
    // Functions go before the variables, as they may refer to them.
    m_functions.clear();
    m_variables.clear();
}

NLX_Status NLX_DeviceScriptContext::AddVariable(
    const std::wstring& name, int32_t type,
    std::unique_ptr<NLX_DeviceScriptVariableCallback> callback) {
    m_variables.push_back(
        std::make_unique<NLX_DeviceScriptVariable>(name, type, std::move(callback)));
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceScriptContext::AppendVariable(
    std::unique_ptr<NLX_DeviceScriptVariable> variable) {
    if (!variable)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    m_variables.push_back(std::move(variable));
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceScriptContext::AddFunction(
    std::unique_ptr<NLX_DeviceScriptFunction> function) {
    if (!function)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    m_functions.push_back(std::move(function));
    return NLX_STATUS_OK;
}

NLX_DeviceScriptVariable* NLX_DeviceScriptContext::FindVariable(std::wstring_view name) const {
    for (const auto& variable : m_variables)
        if (variable->GetName() == name)
            return variable.get();
    return nullptr;
}

NLX_DeviceScriptFunction* NLX_DeviceScriptContext::FindFunction(std::wstring_view name) const {
    for (const auto& function : m_functions)
        if (function->GetName() == name)
            return function.get();
    return nullptr;
}

NLX_Status NLX_DeviceScriptContext::RegisterBuiltIns() {
    NLX_Status status = AddFunction(std::make_unique<NLX_DeviceScriptFunctionStrLength>());
    if (status == NLX_STATUS_OK)
        status = AddFunction(std::make_unique<NLX_DeviceScriptFunctionStrRFind>());
    if (status == NLX_STATUS_OK)
        status = AddFunction(std::make_unique<NLX_DeviceScriptFunctionStrPadLeft>());
    if (status == NLX_STATUS_OK)
        status = AddFunction(std::make_unique<NLX_DeviceScriptFunctionStrSubstring>());
    if (status == NLX_STATUS_OK)
        status = AddFunction(std::make_unique<NLX_DeviceScriptFunctionDateStr>());
    return status;
}

NLX_Status NLX_DeviceScriptContext::RequestWait(uint32_t milliseconds) {
    m_waitMilliseconds.store(milliseconds);
    m_waitRequested.store(true);
    return NLX_STATUS_OK;
}

void NLX_DeviceScriptContext::ClearWait() {
    m_waitRequested.store(false);
    m_waitMilliseconds.store(0);
    m_resumeIndex.store(0);
}

NLX_Status NLX_DeviceScriptContext::FailStatement(NLX_Status status, std::wstring reason) {
    if (m_failure == NLX_STATUS_OK) {
        m_failure = status;
        m_failureReason = std::move(reason);
    }
    return NLX_FAIL(status);
}

NLX_Status NLX_DeviceScriptContext::CheckTextLength(size_t length) {
    if (length <= NLX_SCRIPT_MAX_TEXT)
        return NLX_STATUS_OK;
    std::wstring reason;
    NLX_FormatAppend(reason, L"A text of %I64u characters is longer than the limit of %I64u",
                     static_cast<uint64_t>(length), static_cast<uint64_t>(NLX_SCRIPT_MAX_TEXT));
    return FailStatement(NLX_STATUS_INVALID_PARAMETER, std::move(reason));
}

void NLX_DeviceScriptEventWait::Answer(const NLX_DeviceScriptPrimaryExpression& answer) {
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (m_answered.load())
            return;
        m_answer = answer;
        m_answered.store(true);
    }
    m_event.Signal();
}

NLX_DeviceScriptPrimaryExpression NLX_DeviceScriptEventWait::GetAnswer() const {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_answer;
}

// The delay of the resume when no answer comes; the run then waits again.
constexpr uint32_t kEventWaitMs = 60000;

NLX_Status NLX_DeviceScriptContext::RequestEventWait(
    std::shared_ptr<NLX_DeviceScriptEventWait> wait) {
    if (!wait)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    m_eventWait = std::move(wait);
    m_repeatStatement = true;
    return RequestWait(kEventWaitMs);
}

bool NLX_DeviceScriptContext::TakeEventAnswer(NLX_DeviceScriptPrimaryExpression& answer) {
    if (!m_eventWait || !m_eventWait->IsAnswered())
        return false;
    answer = m_eventWait->GetAnswer();
    m_eventWait.reset();
    return true;
}
