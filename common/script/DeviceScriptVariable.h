#pragma once
// Script variables: a name and a value record whose type is the variable's
// type, optionally bound to outside state through a callback.

#include <cstdint>
#include <memory>
#include <string>

#include "core/Status.h"
#include "script/DeviceScriptExpression.h"

class NLX_DeviceScriptVariable;

// A variable bound to outside state (a camera setting): read afresh at every
// read, written through at every assignment.
class NLX_DeviceScriptVariableCallback {
  public:
    virtual ~NLX_DeviceScriptVariableCallback() = default;
    // A failure leaves the variable's value as it was.
    virtual NLX_Status OnSet(NLX_DeviceScriptVariable& variable,
                             const NLX_DeviceScriptPrimaryExpression& value) = 0;
    // Fills the variable's own value record; a failure fails the read.
    virtual NLX_Status OnGet(NLX_DeviceScriptVariable& variable,
                             NLX_DeviceScriptPrimaryExpression& value) = 0;
};

class NLX_DeviceScriptVariable {
  public:
    // A new variable reads as an empty text, 0 or 0.0.
    NLX_DeviceScriptVariable(const std::wstring& name, int32_t type,
                             std::unique_ptr<NLX_DeviceScriptVariableCallback> callback = nullptr);
    NLX_DeviceScriptVariable(const NLX_DeviceScriptVariable&) = delete;
    NLX_DeviceScriptVariable& operator=(const NLX_DeviceScriptVariable&) = delete;
    virtual ~NLX_DeviceScriptVariable() = default;

    const std::wstring& GetName() const { return m_name; }
    int32_t GetType() const { return m_value.type; }
    const NLX_DeviceScriptPrimaryExpression& GetValue() const { return m_value; }
    NLX_DeviceScriptVariableCallback* GetCallback() const { return m_callback.get(); }

    // OnGet first when bound (its failure is returned, nothing copied), then
    // a copy of every field of the value.
    NLX_Status Read(NLX_DeviceScriptPrimaryExpression& out);
    // OnSet first when bound (its failure is returned, the value stays),
    // then every field of the value is taken, its type too: callers convert
    // the value to the variable's type first.
    NLX_Status Assign(const NLX_DeviceScriptPrimaryExpression& value);

  private:
    std::wstring m_name;
    NLX_DeviceScriptPrimaryExpression m_value;
    std::unique_ptr<NLX_DeviceScriptVariableCallback> m_callback;
};
