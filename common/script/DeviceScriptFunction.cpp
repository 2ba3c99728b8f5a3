#include "script/DeviceScriptFunction.h"

#include <algorithm>

#include "core/Clock.h"
#include "core/Timestamp.h"
#include "script/DeviceScriptContext.h"

NLX_Status NLX_DeviceScriptFunction::AddArgument(const std::wstring& name, int32_t type) {
    m_arguments.push_back(std::make_unique<NLX_DeviceScriptVariable>(name, type));
    return NLX_STATUS_OK;
}

// ---- length

NLX_DeviceScriptFunctionStrLength::NLX_DeviceScriptFunctionStrLength()
    : NLX_DeviceScriptFunction(L"length") {
    AddArgument(L"string", NLX_SCRIPT_TYPE_STRING);
    SetResultType(NLX_SCRIPT_TYPE_INTEGER);
}

NLX_Status NLX_DeviceScriptFunctionStrLength::Execute(
    NLX_DeviceScriptContext&, const std::vector<NLX_DeviceScriptPrimaryExpression>& arguments,
    NLX_DeviceScriptPrimaryExpression& result) {
    int32_t units = 0;
    for (wchar_t c : arguments[0].text) units += static_cast<uint32_t>(c) > 0xFFFF ? 2 : 1;
    result.integer = units;
    return NLX_STATUS_OK;
}

// ---- rfind

NLX_DeviceScriptFunctionStrRFind::NLX_DeviceScriptFunctionStrRFind()
    : NLX_DeviceScriptFunction(L"rfind") {
    AddArgument(L"string", NLX_SCRIPT_TYPE_STRING);
    AddArgument(L"startpos", NLX_SCRIPT_TYPE_INTEGER);
    AddArgument(L"searchterm", NLX_SCRIPT_TYPE_STRING);
    SetResultType(NLX_SCRIPT_TYPE_INTEGER);
}

NLX_Status NLX_DeviceScriptFunctionStrRFind::Execute(
    NLX_DeviceScriptContext&, const std::vector<NLX_DeviceScriptPrimaryExpression>& arguments,
    NLX_DeviceScriptPrimaryExpression& result) {
    const std::wstring& text = arguments[0].text;
    const std::wstring& search = arguments[2].text;
    result.integer = -1;
    if (text.empty() || search.empty())
        return NLX_STATUS_OK;
    const int64_t last = static_cast<int64_t>(text.size()) - 1;
    const int64_t start = arguments[1].integer;
    for (int64_t i = start < 0 || start > last ? last : start; i >= 0; --i) {
        if (search.find(text[static_cast<size_t>(i)]) != std::wstring::npos) {
            result.integer = static_cast<int32_t>(i);
            break;
        }
    }
    return NLX_STATUS_OK;
}

// ---- padleft

NLX_DeviceScriptFunctionStrPadLeft::NLX_DeviceScriptFunctionStrPadLeft()
    : NLX_DeviceScriptFunction(L"padleft") {
    AddArgument(L"string", NLX_SCRIPT_TYPE_STRING);
    AddArgument(L"padchar", NLX_SCRIPT_TYPE_STRING);
    AddArgument(L"count", NLX_SCRIPT_TYPE_INTEGER);
    SetResultType(NLX_SCRIPT_TYPE_STRING);
}

NLX_Status NLX_DeviceScriptFunctionStrPadLeft::Execute(
    NLX_DeviceScriptContext& context,
    const std::vector<NLX_DeviceScriptPrimaryExpression>& arguments,
    NLX_DeviceScriptPrimaryExpression& result) {
    std::wstring text = arguments[0].text;
    const std::wstring& pad = arguments[1].text;
    const int32_t count = arguments[2].integer;
    if (pad.empty() || count <= 0 || text.size() >= static_cast<size_t>(count)) {
        result.text = std::move(text);
        return NLX_STATUS_OK;
    }
    // The count is checked before anything is reserved for it.
    const NLX_Status status = context.CheckTextLength(static_cast<size_t>(count));
    if (status != NLX_STATUS_OK)
        return status;
    // Built once, front to back (one insert per copy moved the whole string
    // each time): the cut copy first, then the whole ones, then the string.
    const size_t missing = static_cast<size_t>(count) - text.size();
    std::wstring padded = pad.substr(0, missing % pad.size());
    padded.reserve(static_cast<size_t>(count));
    for (size_t copies = missing / pad.size(); copies > 0; --copies) padded += pad;
    padded += text;
    result.text = std::move(padded);
    return NLX_STATUS_OK;
}

// ---- substring

NLX_DeviceScriptFunctionStrSubstring::NLX_DeviceScriptFunctionStrSubstring()
    : NLX_DeviceScriptFunction(L"substring") {
    AddArgument(L"string", NLX_SCRIPT_TYPE_STRING);
    AddArgument(L"start", NLX_SCRIPT_TYPE_INTEGER);
    AddArgument(L"len", NLX_SCRIPT_TYPE_INTEGER);
    SetResultType(NLX_SCRIPT_TYPE_STRING);
}

NLX_Status NLX_DeviceScriptFunctionStrSubstring::Execute(
    NLX_DeviceScriptContext&, const std::vector<NLX_DeviceScriptPrimaryExpression>& arguments,
    NLX_DeviceScriptPrimaryExpression& result) {
    const std::wstring& text = arguments[0].text;
    const size_t start = arguments[1].integer <= 0 ? 0 : static_cast<size_t>(arguments[1].integer);
    const size_t length =
        arguments[2].integer <= 0 ? std::wstring::npos : static_cast<size_t>(arguments[2].integer);
    result.text = start >= text.size() ? std::wstring() : text.substr(start, length);
    return NLX_STATUS_OK;
}

// ---- datestr

NLX_DeviceScriptFunctionDateStr::NLX_DeviceScriptFunctionDateStr()
    : NLX_DeviceScriptFunction(L"datestr") {
    SetResultType(NLX_SCRIPT_TYPE_STRING);
}

NLX_Status NLX_DeviceScriptFunctionDateStr::Execute(
    NLX_DeviceScriptContext&, const std::vector<NLX_DeviceScriptPrimaryExpression>&,
    NLX_DeviceScriptPrimaryExpression& result) {
    NLX_Timestamp now;
    now.SetToCurrentLocal();
    wchar_t text[NLX_TIME_TEXT_CAPACITY];
    NLX_Status status = now.Format(text, NLX_TIME_TEXT_CAPACITY, NLX_FORMAT_DATE_TIME);
    result.text = text;
    return status;
}
