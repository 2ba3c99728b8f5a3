#include "script/DeviceScriptExpressionEvaluator.h"

#include <cmath>
#include <limits>
#include <string>

#include "core/Format.h"
#include "core/SourceFile.h"
#include "script/DeviceScriptToken.h"

namespace {

bool IsText(int32_t type) {
    return type == NLX_SCRIPT_TYPE_UNTYPED || type == NLX_SCRIPT_TYPE_STRING;
}

bool IsNumber(int32_t type) {
    return type == NLX_SCRIPT_TYPE_INTEGER || type == NLX_SCRIPT_TYPE_REAL;
}

// Logical or, logical and and the comparisons give the integer 0 or 1.
bool IsLogical(int32_t kind) {
    return kind == NLX_SCRIPT_EXPRESSION_OR || kind == NLX_SCRIPT_EXPRESSION_AND ||
           kind == NLX_SCRIPT_EXPRESSION_COMPARE;
}

bool IsBinary(int32_t kind) {
    return kind >= NLX_SCRIPT_EXPRESSION_ASSIGN && kind <= NLX_SCRIPT_EXPRESSION_MULTIPLICATIVE;
}

// The comparisons and the logic of two values of one ordered type.
template <class T>
bool Compare(int32_t op, T a, T b, int32_t& result) {
    switch (op) {
        case NLX_SCRIPT_TOKEN_EQUAL:
            result = a == b;
            return true;
        case NLX_SCRIPT_TOKEN_NOT_EQUAL:
            result = a != b;
            return true;
        case NLX_SCRIPT_TOKEN_LESS:
            result = a < b;
            return true;
        case NLX_SCRIPT_TOKEN_LESS_EQUAL:
            result = a <= b;
            return true;
        case NLX_SCRIPT_TOKEN_GREATER:
            result = a > b;
            return true;
        case NLX_SCRIPT_TOKEN_GREATER_EQUAL:
            result = a >= b;
            return true;
        case NLX_SCRIPT_TOKEN_OR:
            result = a != T(0) || b != T(0);
            return true;
        case NLX_SCRIPT_TOKEN_AND:
            result = a != T(0) && b != T(0);
            return true;
        default:
            return false;
    }
}

// 32-bit wrap-around; division truncates toward zero and INT_MIN / -1 gives
// INT_MIN (and the remainder 0) instead of trapping.
NLX_Status IntegerArithmetic(int32_t op, int32_t a, int32_t b, int32_t& result) {
    const uint32_t ua = static_cast<uint32_t>(a);
    const uint32_t ub = static_cast<uint32_t>(b);
    switch (op) {
        case NLX_SCRIPT_TOKEN_PLUS:
            result = static_cast<int32_t>(ua + ub);
            return NLX_STATUS_OK;
        case NLX_SCRIPT_TOKEN_MINUS:
            result = static_cast<int32_t>(ua - ub);
            return NLX_STATUS_OK;
        case NLX_SCRIPT_TOKEN_MULTIPLY:
            result = static_cast<int32_t>(ua * ub);
            return NLX_STATUS_OK;
        case NLX_SCRIPT_TOKEN_DIVIDE:
        case NLX_SCRIPT_TOKEN_REMAINDER:
            if (b == 0)
                return NLX_FAIL(NLX_STATUS_INVALID_DATA);
            if (b == -1)
                result = op == NLX_SCRIPT_TOKEN_DIVIDE ? static_cast<int32_t>(0u - ua) : 0;
            else
                result = op == NLX_SCRIPT_TOKEN_DIVIDE ? a / b : a % b;
            return NLX_STATUS_OK;
        default:
            return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    }
}

NLX_Status RealArithmetic(int32_t op, float a, float b, float& result) {
    switch (op) {
        case NLX_SCRIPT_TOKEN_PLUS:
            result = a + b;
            return NLX_STATUS_OK;
        case NLX_SCRIPT_TOKEN_MINUS:
            result = a - b;
            return NLX_STATUS_OK;
        case NLX_SCRIPT_TOKEN_MULTIPLY:
            result = a * b;
            return NLX_STATUS_OK;
        case NLX_SCRIPT_TOKEN_DIVIDE:
        case NLX_SCRIPT_TOKEN_REMAINDER:
            if (b == 0.0f)
                return NLX_FAIL(NLX_STATUS_INVALID_DATA);
            result = op == NLX_SCRIPT_TOKEN_DIVIDE ? a / b : std::fmod(a, b);
            return NLX_STATUS_OK;
        default:
            return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    }
}

// Texts only concatenate, up to the longest text, and compare for
// (in)equality.
NLX_Status TextOperation(NLX_DeviceScriptContext& context, int32_t op,
                         const NLX_DeviceScriptPrimaryExpression& left,
                         const NLX_DeviceScriptPrimaryExpression& right,
                         NLX_DeviceScriptPrimaryExpression& out) {
    switch (op) {
        case NLX_SCRIPT_TOKEN_PLUS: {
            const NLX_Status status = context.CheckTextLength(left.text.size() + right.text.size());
            if (status != NLX_STATUS_OK)
                return status;
            out.text = left.text + right.text;
            return NLX_STATUS_OK;
        }
        case NLX_SCRIPT_TOKEN_EQUAL:
            out.integer = left.text == right.text;
            return NLX_STATUS_OK;
        case NLX_SCRIPT_TOKEN_NOT_EQUAL:
            out.integer = left.text != right.text;
            return NLX_STATUS_OK;
        default:
            return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    }
}

}  // namespace

NLX_Status NLX_DeviceScriptExpressionEvaluator::Report(int32_t kind,
                                                       const NLX_DeviceScriptSourceEntry* position,
                                                       std::wstring_view first,
                                                       std::wstring_view second) {
    if (!m_handler)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    return m_handler->Report(kind, position, first, second);
}

NLX_Status NLX_DeviceScriptExpressionEvaluator::MergeTypes(int32_t left, int32_t right,
                                                           int32_t& type) {
    if (left == right) {
        type = left;
    } else if (left == NLX_SCRIPT_TYPE_STRING || right == NLX_SCRIPT_TYPE_STRING) {
        type = NLX_SCRIPT_TYPE_STRING;
    } else if (left != NLX_SCRIPT_TYPE_UNTYPED && right != NLX_SCRIPT_TYPE_UNTYPED) {
        if (left != NLX_SCRIPT_TYPE_REAL && right != NLX_SCRIPT_TYPE_REAL)
            return NLX_FAIL(NLX_STATUS_INVALID_DATA);
        type = NLX_SCRIPT_TYPE_REAL;
    } else {
        type = NLX_SCRIPT_TYPE_UNTYPED;
    }
    return NLX_STATUS_OK;
}

// ---- static types and the check

NLX_Status NLX_DeviceScriptExpressionEvaluator::ResolveVariable(
    const NLX_DeviceScriptExpression* node, NLX_DeviceScriptVariable*& variable) {
    variable = nullptr;
    if (!NLX_IsScriptIdentifier(node))
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    const auto& name = static_cast<const NLX_DeviceScriptPrimaryExpression*>(node)->text;
    variable = m_context.FindVariable(name);
    if (!variable)
        return Report(NLX_SCRIPT_ERROR_UNDECLARED_VARIABLE, node->position, name);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceScriptExpressionEvaluator::FindCallee(
    const NLX_DeviceScriptCallExpression& node, NLX_DeviceScriptFunction*& function,
    std::wstring& name) {
    function = nullptr;
    NLX_DeviceScriptPrimaryExpression callee;
    NLX_Status status = Evaluate(node.callee.get(), callee);
    if (status != NLX_STATUS_OK)
        return status;
    // A typed variable of the function's name hides the function.
    if (callee.type != NLX_SCRIPT_TYPE_UNTYPED)
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    name = callee.text;
    function = m_context.FindFunction(name);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceScriptExpressionEvaluator::InferType(const NLX_DeviceScriptExpression* node,
                                                          int32_t& type) {
    if (!node)
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    switch (node->kind) {
        case NLX_SCRIPT_EXPRESSION_PRIMARY: {
            const auto& primary = static_cast<const NLX_DeviceScriptPrimaryExpression&>(*node);
            type = primary.type;
            if (primary.type == NLX_SCRIPT_TYPE_UNTYPED) {
                if (const NLX_DeviceScriptVariable* variable = m_context.FindVariable(primary.text))
                    type = variable->GetType();
            }
            return NLX_STATUS_OK;
        }
        case NLX_SCRIPT_EXPRESSION_ASSIGN:
            return InferType(static_cast<const NLX_DeviceScriptBinaryExpression&>(*node).left.get(),
                             type);
        case NLX_SCRIPT_EXPRESSION_UNARY:
            return InferType(
                static_cast<const NLX_DeviceScriptUnaryExpression&>(*node).operand.get(), type);
        case NLX_SCRIPT_EXPRESSION_CALL: {
            const auto& call = static_cast<const NLX_DeviceScriptCallExpression&>(*node);
            NLX_DeviceScriptFunction* function = nullptr;
            std::wstring name;
            NLX_Status status = FindCallee(call, function, name);
            if (status != NLX_STATUS_OK)
                return status;
            if (!function)
                return Report(NLX_SCRIPT_ERROR_UNDECLARED_FUNCTION, call.callee->position, name);
            type = function->GetResultType();
            return NLX_STATUS_OK;
        }
        default:
            break;
    }
    if (!IsBinary(node->kind))
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    const auto& binary = static_cast<const NLX_DeviceScriptBinaryExpression&>(*node);
    int32_t left = NLX_SCRIPT_TYPE_NONE;
    int32_t right = NLX_SCRIPT_TYPE_NONE;
    NLX_Status status = InferType(binary.left.get(), left);
    if (status == NLX_STATUS_OK)
        status = InferType(binary.right.get(), right);
    if (status == NLX_STATUS_OK)
        status = MergeTypes(left, right, type);
    if (status == NLX_STATUS_OK && IsLogical(node->kind))
        type = NLX_SCRIPT_TYPE_INTEGER;
    return status;
}

NLX_Status NLX_DeviceScriptExpressionEvaluator::CheckAssignable(
    const NLX_DeviceScriptVariable& target, const NLX_DeviceScriptExpression* expression) {
    int32_t type = NLX_SCRIPT_TYPE_NONE;
    NLX_Status status = InferType(expression, type);
    if (status != NLX_STATUS_OK)
        return status;
    bool allowed = false;
    switch (target.GetType()) {
        case NLX_SCRIPT_TYPE_UNTYPED:
            allowed = IsText(type);
            break;
        case NLX_SCRIPT_TYPE_STRING:
            allowed = IsText(type) || IsNumber(type);
            break;
        case NLX_SCRIPT_TYPE_INTEGER:
        case NLX_SCRIPT_TYPE_REAL:
            // A string is read as a number at run time.
            allowed = type == NLX_SCRIPT_TYPE_STRING || IsNumber(type);
            break;
        default:
            break;
    }
    return allowed ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_INVALID_DATA);
}

NLX_Status NLX_DeviceScriptExpressionEvaluator::CheckExpression(
    const NLX_DeviceScriptExpression* node) {
    if (!node)
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    switch (node->kind) {
        case NLX_SCRIPT_EXPRESSION_PRIMARY: {
            const int32_t type = static_cast<const NLX_DeviceScriptPrimaryExpression&>(*node).type;
            if (type == NLX_SCRIPT_TYPE_UNTYPED) {
                NLX_DeviceScriptVariable* variable = nullptr;
                return ResolveVariable(node, variable);
            }
            if (type == NLX_SCRIPT_TYPE_STRING || IsNumber(type))
                return NLX_STATUS_OK;
            return NLX_FAIL(NLX_STATUS_INVALID_DATA);
        }
        case NLX_SCRIPT_EXPRESSION_ASSIGN:
            return CheckAssignment(static_cast<const NLX_DeviceScriptBinaryExpression&>(*node));
        case NLX_SCRIPT_EXPRESSION_UNARY:
            return CheckUnary(static_cast<const NLX_DeviceScriptUnaryExpression&>(*node));
        case NLX_SCRIPT_EXPRESSION_CALL:
            return CheckCall(static_cast<const NLX_DeviceScriptCallExpression&>(*node));
        default:
            break;
    }
    if (!IsBinary(node->kind))
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    return CheckBinary(static_cast<const NLX_DeviceScriptBinaryExpression&>(*node));
}

NLX_Status NLX_DeviceScriptExpressionEvaluator::CheckAssignment(
    const NLX_DeviceScriptBinaryExpression& node) {
    if (!node.left || !node.right || !NLX_IsScriptIdentifier(node.left.get()))
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    NLX_DeviceScriptVariable* variable = nullptr;
    NLX_Status status = ResolveVariable(node.left.get(), variable);
    if (status == NLX_STATUS_OK)
        status = CheckExpression(node.right.get());
    if (status != NLX_STATUS_OK)
        return status;
    return CheckAssignable(*variable, node.right.get());
}

// + concatenates texts; -, *, / and % take numbers only.
NLX_Status NLX_DeviceScriptExpressionEvaluator::CheckBinary(
    const NLX_DeviceScriptBinaryExpression& node) {
    if (!node.left || !node.right)
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    NLX_Status status = CheckExpression(node.left.get());
    if (status == NLX_STATUS_OK)
        status = CheckExpression(node.right.get());
    int32_t type = NLX_SCRIPT_TYPE_NONE;
    if (status == NLX_STATUS_OK)
        status = InferType(&node, type);
    if (status != NLX_STATUS_OK)
        return status;
    const bool textOperands = IsText(type);
    if (node.kind == NLX_SCRIPT_EXPRESSION_ADDITIVE && node.op == NLX_SCRIPT_TOKEN_MINUS &&
        textOperands)
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    if (node.kind == NLX_SCRIPT_EXPRESSION_MULTIPLICATIVE && textOperands)
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceScriptExpressionEvaluator::CheckUnary(
    const NLX_DeviceScriptUnaryExpression& node) {
    if (!node.operand)
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    NLX_Status status = CheckExpression(node.operand.get());
    int32_t type = NLX_SCRIPT_TYPE_NONE;
    if (status == NLX_STATUS_OK)
        status = InferType(node.operand.get(), type);
    if (status != NLX_STATUS_OK)
        return status;
    return IsNumber(type) ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_INVALID_DATA);
}

NLX_Status NLX_DeviceScriptExpressionEvaluator::CheckCall(
    const NLX_DeviceScriptCallExpression& node) {
    NLX_DeviceScriptFunction* function = nullptr;
    std::wstring name;
    NLX_Status status = FindCallee(node, function, name);
    if (status != NLX_STATUS_OK)
        return status;
    if (!function)
        return Report(NLX_SCRIPT_ERROR_UNDECLARED_FUNCTION, node.callee->position, name);
    if (function->GetArgumentCount() != node.arguments.size()) {
        const std::wstring counts = NLX_Format(L"%d expected; %d passed",
                                               function->GetArgumentCount(), node.arguments.size());
        return Report(NLX_SCRIPT_ERROR_ARGUMENT_COUNT, node.callee->position, name, counts);
    }
    for (size_t i = 0; i < node.arguments.size(); ++i) {
        status = CheckExpression(node.arguments[i].get());
        if (status == NLX_STATUS_OK)
            status = CheckAssignable(function->GetArgument(i), node.arguments[i].get());
        if (status != NLX_STATUS_OK)
            return status;
    }
    return NLX_STATUS_OK;
}

// ---- evaluation

NLX_Status NLX_DeviceScriptExpressionEvaluator::Evaluate(const NLX_DeviceScriptExpression* node,
                                                         NLX_DeviceScriptPrimaryExpression& out,
                                                         bool referenceMode) {
    if (!node)
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    switch (node->kind) {
        case NLX_SCRIPT_EXPRESSION_PRIMARY:
            return EvaluatePrimary(static_cast<const NLX_DeviceScriptPrimaryExpression&>(*node),
                                   out, referenceMode);
        case NLX_SCRIPT_EXPRESSION_ASSIGN:
            return EvaluateAssignment(static_cast<const NLX_DeviceScriptBinaryExpression&>(*node),
                                      out);
        case NLX_SCRIPT_EXPRESSION_UNARY:
            return EvaluateUnary(static_cast<const NLX_DeviceScriptUnaryExpression&>(*node), out);
        case NLX_SCRIPT_EXPRESSION_CALL:
            return EvaluateCall(static_cast<const NLX_DeviceScriptCallExpression&>(*node), out);
        default:
            break;
    }
    if (!IsBinary(node->kind))
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    return EvaluateBinary(static_cast<const NLX_DeviceScriptBinaryExpression&>(*node), out);
}

// A literal, or an identifier that names no variable, is its own value.
NLX_Status NLX_DeviceScriptExpressionEvaluator::EvaluatePrimary(
    const NLX_DeviceScriptPrimaryExpression& node, NLX_DeviceScriptPrimaryExpression& out,
    bool referenceMode) {
    NLX_DeviceScriptVariable* variable =
        node.type == NLX_SCRIPT_TYPE_UNTYPED ? m_context.FindVariable(node.text) : nullptr;
    if (!variable) {
        out = node;
        return NLX_STATUS_OK;
    }
    if (!referenceMode)
        return variable->Read(out);
    out.type = NLX_SCRIPT_TYPE_REFERENCE;
    out.reference = variable;
    return NLX_STATUS_OK;
}

// The variable's own write failing (a device that refused) leaves it as it
// was and does not fail the assignment.
NLX_Status NLX_DeviceScriptExpressionEvaluator::EvaluateAssignment(
    const NLX_DeviceScriptBinaryExpression& node, NLX_DeviceScriptPrimaryExpression& out) {
    NLX_DeviceScriptPrimaryExpression target;
    NLX_Status status = Evaluate(node.left.get(), target, true);
    if (status != NLX_STATUS_OK)
        return status;
    if (target.type != NLX_SCRIPT_TYPE_REFERENCE)
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    NLX_DeviceScriptPrimaryExpression value;
    status = Evaluate(node.right.get(), value);
    if (status != NLX_STATUS_OK)
        return status;
    if (!target.reference)
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    status = value.ConvertTo(target.reference->GetType());
    if (status != NLX_STATUS_OK)
        return status;
    target.reference->Assign(value);
    out = value;
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceScriptExpressionEvaluator::EvaluateUnary(
    const NLX_DeviceScriptUnaryExpression& node, NLX_DeviceScriptPrimaryExpression& out) {
    NLX_Status status = Evaluate(node.operand.get(), out);
    if (status != NLX_STATUS_OK)
        return status;
    const bool negate = node.op == NLX_SCRIPT_TOKEN_MINUS;
    if (!negate && node.op != NLX_SCRIPT_TOKEN_NOT)
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    if (out.type == NLX_SCRIPT_TYPE_INTEGER) {
        out.integer = negate ? static_cast<int32_t>(0u - static_cast<uint32_t>(out.integer))
                             : out.integer == 0;
        return NLX_STATUS_OK;
    }
    if (out.type == NLX_SCRIPT_TYPE_REAL) {
        // "!" of a real stays real: !2.5 is 0.0.
        out.real = negate ? -out.real : (out.real == 0.0f ? 1.0f : 0.0f);
        return NLX_STATUS_OK;
    }
    return NLX_FAIL(NLX_STATUS_INVALID_DATA);
}

NLX_Status NLX_DeviceScriptExpressionEvaluator::EvaluateBinary(
    const NLX_DeviceScriptBinaryExpression& node, NLX_DeviceScriptPrimaryExpression& out) {
    NLX_DeviceScriptPrimaryExpression left;
    NLX_DeviceScriptPrimaryExpression right;
    // Both sides, always: && and || do not short-circuit.
    NLX_Status status = Evaluate(node.left.get(), left);
    if (status == NLX_STATUS_OK)
        status = Evaluate(node.right.get(), right);
    int32_t type = NLX_SCRIPT_TYPE_NONE;
    if (status == NLX_STATUS_OK)
        status = MergeTypes(left.type, right.type, type);
    if (status == NLX_STATUS_OK)
        status = left.ConvertTo(type);
    if (status == NLX_STATUS_OK)
        status = right.ConvertTo(type);
    if (status != NLX_STATUS_OK)
        return status;
    out = left;
    const bool logical = IsLogical(node.kind);
    if (type == NLX_SCRIPT_TYPE_INTEGER) {
        if (logical) {
            if (!Compare(node.op, left.integer, right.integer, out.integer))
                return NLX_FAIL(NLX_STATUS_INVALID_DATA);
        } else {
            status = IntegerArithmetic(node.op, left.integer, right.integer, out.integer);
        }
    } else if (type == NLX_SCRIPT_TYPE_REAL) {
        if (logical) {
            if (!Compare(node.op, left.real, right.real, out.integer))
                return NLX_FAIL(NLX_STATUS_INVALID_DATA);
        } else {
            status = RealArithmetic(node.op, left.real, right.real, out.real);
        }
    } else if (IsText(type)) {
        status = TextOperation(m_context, node.op, left, right, out);
    } else {
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    }
    if (status != NLX_STATUS_OK)
        return status;
    out.type = logical ? NLX_SCRIPT_TYPE_INTEGER : type;
    return NLX_STATUS_OK;
}

// The call machinery: the callee names the function, the arguments are
// converted to the declared types, and the function's own status is not
// examined (a failing function does not stop the script).
NLX_Status NLX_DeviceScriptExpressionEvaluator::EvaluateCall(
    const NLX_DeviceScriptCallExpression& node, NLX_DeviceScriptPrimaryExpression& out) {
    NLX_DeviceScriptCallStackEntry frame;
    NLX_DeviceScriptFunction* function = nullptr;
    std::wstring name;
    NLX_Status status = FindCallee(node, function, name);
    if (status != NLX_STATUS_OK)
        return status;
    if (!function || function->GetArgumentCount() != node.arguments.size())
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    frame.arguments.resize(node.arguments.size());
    for (size_t i = 0; i < node.arguments.size(); ++i) {
        status = Evaluate(node.arguments[i].get(), frame.arguments[i]);
        if (status == NLX_STATUS_OK)
            status = frame.arguments[i].ConvertTo(function->GetArgument(i).GetType());
        if (status != NLX_STATUS_OK)
            return status;
    }
    NLX_DeviceScriptPrimaryExpression result(node.position);
    result.type = function->GetResultType();
    function->Execute(m_context, frame.arguments, result);
    if (m_context.GetStatementFailure() != NLX_STATUS_OK)
        return NLX_TRACED(m_context.GetStatementFailure());
    status = result.ConvertTo(function->GetResultType());
    if (status != NLX_STATUS_OK)
        return status;
    out = result;
    return NLX_STATUS_OK;
}
