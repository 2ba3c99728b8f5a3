#pragma once
// The expression nodes of the script syntax tree. The primary node is also
// the value record of evaluation: literals, identifiers, variable references
// and computed values are all primary records.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Status.h"
#include "script/DeviceScriptSource.h"

class NLX_DeviceScriptVariable;

// Node kinds.
inline constexpr int32_t NLX_SCRIPT_EXPRESSION_PRIMARY = 0;
inline constexpr int32_t NLX_SCRIPT_EXPRESSION_ASSIGN = 1;          // operator 4
inline constexpr int32_t NLX_SCRIPT_EXPRESSION_OR = 2;              // 18
inline constexpr int32_t NLX_SCRIPT_EXPRESSION_AND = 3;             // 19
inline constexpr int32_t NLX_SCRIPT_EXPRESSION_COMPARE = 4;         // 12 to 17
inline constexpr int32_t NLX_SCRIPT_EXPRESSION_ADDITIVE = 5;        // 7, 8
inline constexpr int32_t NLX_SCRIPT_EXPRESSION_MULTIPLICATIVE = 6;  // 9, 10, 11
inline constexpr int32_t NLX_SCRIPT_EXPRESSION_UNARY = 7;           // 6, 8
inline constexpr int32_t NLX_SCRIPT_EXPRESSION_CALL = 8;

// The longest text a script value may hold, in characters.
inline constexpr size_t NLX_SCRIPT_MAX_TEXT = size_t{1} << 20;

// Value types.
inline constexpr int32_t NLX_SCRIPT_TYPE_NONE = -1;
inline constexpr int32_t NLX_SCRIPT_TYPE_UNTYPED = 0;    // an identifier's name
inline constexpr int32_t NLX_SCRIPT_TYPE_REFERENCE = 1;  // an assignment's target
inline constexpr int32_t NLX_SCRIPT_TYPE_STRING = 2;
inline constexpr int32_t NLX_SCRIPT_TYPE_INTEGER = 3;  // 32-bit signed
inline constexpr int32_t NLX_SCRIPT_TYPE_REAL = 4;     // 32-bit float

class NLX_DeviceScriptExpression {
  public:
    NLX_DeviceScriptExpression(int32_t kind, const NLX_DeviceScriptSourceEntry* position)
        : kind(kind), position(position) {}
    virtual ~NLX_DeviceScriptExpression() = default;

    int32_t kind;
    const NLX_DeviceScriptSourceEntry* position;  // may be null
    int32_t height = 1;                           // levels of nodes, this one included

  protected:
    NLX_DeviceScriptExpression(const NLX_DeviceScriptExpression&) = default;
    NLX_DeviceScriptExpression& operator=(const NLX_DeviceScriptExpression&) = default;
};

using NLX_DeviceScriptExpressionPtr = std::unique_ptr<NLX_DeviceScriptExpression>;

class NLX_DeviceScriptPrimaryExpression : public NLX_DeviceScriptExpression {
  public:
    explicit NLX_DeviceScriptPrimaryExpression(
        const NLX_DeviceScriptSourceEntry* position = nullptr)
        : NLX_DeviceScriptExpression(NLX_SCRIPT_EXPRESSION_PRIMARY, position) {}
    NLX_DeviceScriptPrimaryExpression(const NLX_DeviceScriptPrimaryExpression&) = default;
    NLX_DeviceScriptPrimaryExpression& operator=(const NLX_DeviceScriptPrimaryExpression&) =
        default;

    // Converts in place; the fields of the old type keep their contents.
    // Texts are read as C's "%d" and "%f" read them, numbers written as "%d"
    // and "%g" write them, in the C locale. 110 when the text is no number
    // or the conversion does not exist.
    NLX_Status ConvertTo(int32_t target);

    int32_t type = NLX_SCRIPT_TYPE_NONE;
    std::wstring text;                              // types 0 and 2
    NLX_DeviceScriptVariable* reference = nullptr;  // type 1; not owned
    int32_t integer = 0;                            // type 3
    float real = 0.0f;                              // type 4
};

class NLX_DeviceScriptUnaryExpression : public NLX_DeviceScriptExpression {
  public:
    NLX_DeviceScriptUnaryExpression(const NLX_DeviceScriptSourceEntry* position, int32_t op,
                                    NLX_DeviceScriptExpressionPtr operand)
        : NLX_DeviceScriptExpression(NLX_SCRIPT_EXPRESSION_UNARY, position),
          op(op),
          operand(std::move(operand)) {}

    int32_t op;
    NLX_DeviceScriptExpressionPtr operand;
};

class NLX_DeviceScriptBinaryExpression : public NLX_DeviceScriptExpression {
  public:
    NLX_DeviceScriptBinaryExpression(int32_t kind, const NLX_DeviceScriptSourceEntry* position,
                                     int32_t op, NLX_DeviceScriptExpressionPtr left,
                                     NLX_DeviceScriptExpressionPtr right)
        : NLX_DeviceScriptExpression(kind, position),
          op(op),
          left(std::move(left)),
          right(std::move(right)) {}

    int32_t op;
    NLX_DeviceScriptExpressionPtr left;
    NLX_DeviceScriptExpressionPtr right;
};

class NLX_DeviceScriptCallExpression : public NLX_DeviceScriptExpression {
  public:
    NLX_DeviceScriptCallExpression(const NLX_DeviceScriptSourceEntry* position,
                                   NLX_DeviceScriptExpressionPtr callee)
        : NLX_DeviceScriptExpression(NLX_SCRIPT_EXPRESSION_CALL, position),
          callee(std::move(callee)) {}

    NLX_DeviceScriptExpressionPtr callee;  // an identifier primary
    std::vector<NLX_DeviceScriptExpressionPtr> arguments;
};

// The primary node when the expression is one, else null.
const NLX_DeviceScriptPrimaryExpression* NLX_AsScriptPrimary(
    const NLX_DeviceScriptExpression* node);
// True for a primary of type 0.
bool NLX_IsScriptIdentifier(const NLX_DeviceScriptExpression* node);

// C's "%d" and "%f" of scanf over wide text: leading white space, an optional
// sign, the longest prefix that forms a number; false when none does. An
// integer beyond 32 bits saturates; a real beyond float range becomes an
// infinity, below it zero.
bool NLX_ScriptReadInteger(std::wstring_view text, int32_t& value);
bool NLX_ScriptReadReal(std::wstring_view text, float& value);
