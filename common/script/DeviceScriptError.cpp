#include "script/DeviceScriptError.h"

#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"

std::wstring NLX_DeviceScriptError::Format() const {
    std::wstring text;
    if (m_position && m_position->sourceName && !m_position->sourceName->empty() &&
        m_position->line > 0)
        NLX_FormatAppend(text, L"%S(%d): ", *m_position->sourceName, m_position->line);
    NLX_FormatAppend(text, L"error %d: ", m_kind);
    switch (m_kind) {
        case NLX_SCRIPT_ERROR_UNKNOWN_TOKEN:
            NLX_FormatAppend(text, L"Unknown token '%S'", m_first);
            break;
        case NLX_SCRIPT_ERROR_EXPECTED:
            NLX_FormatAppend(text, L"Expected '%S' before '%S'", m_first, m_second);
            break;
        case NLX_SCRIPT_ERROR_UNEXPECTED_TOKEN:
            NLX_FormatAppend(text, L"Unxpected token '%S'", m_first);
            break;
        case NLX_SCRIPT_ERROR_UNDECLARED_VARIABLE:
            NLX_FormatAppend(text, L"Undeclared variable '%S'", m_first);
            break;
        case NLX_SCRIPT_ERROR_VARIABLE_DECLARED:
            NLX_FormatAppend(text, L"Variable '%S' already declared", m_first);
            break;
        case NLX_SCRIPT_ERROR_UNDECLARED_FUNCTION:
            NLX_FormatAppend(text, L"Undeclared function '%S'", m_first);
            break;
        case NLX_SCRIPT_ERROR_ARGUMENT_COUNT:
            NLX_FormatAppend(text, L"Incorrect argument count for function '%S': %S", m_first,
                             m_second);
            break;
        case NLX_SCRIPT_ERROR_TOO_DEEP:
            NLX_FormatAppend(text, L"Expression too deep at '%S': more than %S levels", m_first,
                             m_second);
            break;
        default:
            NLX_FormatAppend(text, L"<unhandled error code %d", m_kind);
            break;
    }
    return text;
}

NLX_Status NLX_DeviceScriptErrorHandler::Report(int32_t kind,
                                                const NLX_DeviceScriptSourceEntry* position,
                                                std::wstring_view first, std::wstring_view second) {
    m_errors.emplace_back(kind, position, first, second);
    OnError(m_errors.back());
    return NLX_FAIL(NLX_STATUS_SCRIPT_BUILD_ERROR);
}

void NLX_DeviceScriptErrorHandler::OnError(const NLX_DeviceScriptError&) {}

void NLX_DeviceScriptErrorHandlerLog::OnError(const NLX_DeviceScriptError& error) {
    NLX_LOG(NLX_LOG_ERROR, L"%S", error.Format());
}
