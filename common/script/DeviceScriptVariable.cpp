#include "script/DeviceScriptVariable.h"

#include <utility>

NLX_DeviceScriptVariable::NLX_DeviceScriptVariable(
    const std::wstring& name, int32_t type,
    std::unique_ptr<NLX_DeviceScriptVariableCallback> callback)
    : m_name(name), m_callback(std::move(callback)) {
    m_value.type = type;
}

NLX_Status NLX_DeviceScriptVariable::Read(NLX_DeviceScriptPrimaryExpression& out) {
    if (m_callback) {
        NLX_Status status = m_callback->OnGet(*this, m_value);
        if (status != NLX_STATUS_OK)
            return status;
    }
    out = m_value;
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceScriptVariable::Assign(const NLX_DeviceScriptPrimaryExpression& value) {
    if (m_callback) {
        NLX_Status status = m_callback->OnSet(*this, value);
        if (status != NLX_STATUS_OK)
            return status;
    }
    m_value = value;
    return NLX_STATUS_OK;
}
