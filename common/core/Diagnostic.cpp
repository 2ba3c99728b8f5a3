#include "core/Diagnostic.h"

#include "core/Format.h"

std::wstring NLX_Diagnostic::GetTitleText() const {
    return NLX_Format(L"%d) ", number) + name;
}

std::wstring NLX_Diagnostic::GetResultText() const {
    std::wstring out = result == NLX_STATUS_OK
                           ? L"Success"
                           : NLX_Format(L"Failure (%d) (%s)", result, NLX_StatusName(result));
    out += L" ";
    if (number != 0 && subNumber != 0)
        NLX_FormatAppend(out, L"%d.%d ", number, subNumber);
    out += text;
    return out;
}

void NLX_DiagnosticState::Assign(const NLX_DiagnosticState& other) {
    name = other.name;
    number = other.number;
    value = other.value;
    enabled = other.enabled;
    logType = other.logType;
    result = other.result;
    text = other.text;
    subNumber = other.subNumber;
}
