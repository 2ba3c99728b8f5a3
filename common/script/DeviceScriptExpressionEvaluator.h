#pragma once
// Static types, the check before a run, and evaluation of script
// expressions. Failures with a message (undeclared names, argument counts)
// are reported and return 4000; type and operator errors and run-time
// failures return 110 without a message.

#include <cstdint>

#include "core/Status.h"
#include "script/DeviceScriptContext.h"
#include "script/DeviceScriptError.h"
#include "script/DeviceScriptExpression.h"

class NLX_DeviceScriptExpressionEvaluator {
  public:
    NLX_DeviceScriptExpressionEvaluator(NLX_DeviceScriptContext& context,
                                        NLX_DeviceScriptErrorHandler* handler)
        : m_context(context), m_handler(handler) {}
    virtual ~NLX_DeviceScriptExpressionEvaluator() = default;

    // In reference mode an identifier that names a variable gives a record
    // of type 1 pointing at it. Both sides of && and || are evaluated.
    NLX_Status Evaluate(const NLX_DeviceScriptExpression* node,
                        NLX_DeviceScriptPrimaryExpression& out, bool referenceMode = false);
    NLX_Status InferType(const NLX_DeviceScriptExpression* node, int32_t& type);
    NLX_Status CheckExpression(const NLX_DeviceScriptExpression* node);
    // Whether the expression's type may be given to the variable or declared
    // argument.
    NLX_Status CheckAssignable(const NLX_DeviceScriptVariable& target,
                               const NLX_DeviceScriptExpression* expression);
    // The variable an identifier names; "Undeclared variable" otherwise.
    NLX_Status ResolveVariable(const NLX_DeviceScriptExpression* node,
                               NLX_DeviceScriptVariable*& variable);
    // The common type of two operands.
    static NLX_Status MergeTypes(int32_t left, int32_t right, int32_t& type);

  private:
    NLX_Status Report(int32_t kind, const NLX_DeviceScriptSourceEntry* position,
                      std::wstring_view first, std::wstring_view second = {});

    NLX_Status CheckAssignment(const NLX_DeviceScriptBinaryExpression& node);
    NLX_Status CheckBinary(const NLX_DeviceScriptBinaryExpression& node);
    NLX_Status CheckUnary(const NLX_DeviceScriptUnaryExpression& node);
    NLX_Status CheckCall(const NLX_DeviceScriptCallExpression& node);
    // The function a call names, from the callee's value: 110 when the
    // callee is no untyped name. Without a function 'function' stays null.
    NLX_Status FindCallee(const NLX_DeviceScriptCallExpression& node,
                          NLX_DeviceScriptFunction*& function, std::wstring& name);

    NLX_Status EvaluatePrimary(const NLX_DeviceScriptPrimaryExpression& node,
                               NLX_DeviceScriptPrimaryExpression& out, bool referenceMode);
    NLX_Status EvaluateAssignment(const NLX_DeviceScriptBinaryExpression& node,
                                  NLX_DeviceScriptPrimaryExpression& out);
    NLX_Status EvaluateUnary(const NLX_DeviceScriptUnaryExpression& node,
                             NLX_DeviceScriptPrimaryExpression& out);
    NLX_Status EvaluateBinary(const NLX_DeviceScriptBinaryExpression& node,
                              NLX_DeviceScriptPrimaryExpression& out);
    NLX_Status EvaluateCall(const NLX_DeviceScriptCallExpression& node,
                            NLX_DeviceScriptPrimaryExpression& out);

    NLX_DeviceScriptContext& m_context;
    NLX_DeviceScriptErrorHandler* m_handler;
};
