#pragma once
// The statements of a script. The parser makes set, if, while and expression
// statements; code generation flattens if and while into jumps with absolute
// targets, so a compiled program holds only kinds 1, 4, 5 and 6.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/DeviceScriptExpression.h"
#include "script/DeviceScriptSource.h"

inline constexpr int32_t NLX_SCRIPT_STATEMENT_SET = 1;
inline constexpr int32_t NLX_SCRIPT_STATEMENT_IF = 2;
inline constexpr int32_t NLX_SCRIPT_STATEMENT_WHILE = 3;
inline constexpr int32_t NLX_SCRIPT_STATEMENT_EXPRESSION = 4;
inline constexpr int32_t NLX_SCRIPT_STATEMENT_JUMP = 5;
inline constexpr int32_t NLX_SCRIPT_STATEMENT_JUMP_IF_ZERO = 6;

class NLX_DeviceScriptStatement {
  public:
    NLX_DeviceScriptStatement(int32_t kind, const NLX_DeviceScriptSourceEntry* position)
        : kind(kind), position(position) {}
    NLX_DeviceScriptStatement(const NLX_DeviceScriptStatement&) = delete;
    NLX_DeviceScriptStatement& operator=(const NLX_DeviceScriptStatement&) = delete;
    virtual ~NLX_DeviceScriptStatement() = default;

    int32_t kind;
    const NLX_DeviceScriptSourceEntry* position;  // may be null
};

using NLX_DeviceScriptStatementPtr = std::unique_ptr<NLX_DeviceScriptStatement>;
using NLX_DeviceScriptStatementList = std::vector<NLX_DeviceScriptStatementPtr>;

// set name = expression: declares the variable in the check pass and
// assigns it each time it runs.
class NLX_DeviceScriptSetStatement : public NLX_DeviceScriptStatement {
  public:
    explicit NLX_DeviceScriptSetStatement(const NLX_DeviceScriptSourceEntry* position)
        : NLX_DeviceScriptStatement(NLX_SCRIPT_STATEMENT_SET, position) {}

    std::wstring name;
    NLX_DeviceScriptExpressionPtr expression;
};

class NLX_DeviceScriptIfStatement : public NLX_DeviceScriptStatement {
  public:
    explicit NLX_DeviceScriptIfStatement(const NLX_DeviceScriptSourceEntry* position)
        : NLX_DeviceScriptStatement(NLX_SCRIPT_STATEMENT_IF, position) {}

    NLX_DeviceScriptExpressionPtr condition;
    NLX_DeviceScriptStatementList thenBlock;
    NLX_DeviceScriptStatementList elseBlock;
};

class NLX_DeviceScriptWhileStatement : public NLX_DeviceScriptStatement {
  public:
    explicit NLX_DeviceScriptWhileStatement(const NLX_DeviceScriptSourceEntry* position)
        : NLX_DeviceScriptStatement(NLX_SCRIPT_STATEMENT_WHILE, position) {}

    NLX_DeviceScriptExpressionPtr condition;
    NLX_DeviceScriptStatementList body;
};

class NLX_DeviceScriptExpressionStatement : public NLX_DeviceScriptStatement {
  public:
    explicit NLX_DeviceScriptExpressionStatement(const NLX_DeviceScriptSourceEntry* position)
        : NLX_DeviceScriptStatement(NLX_SCRIPT_STATEMENT_EXPRESSION, position) {}

    NLX_DeviceScriptExpressionPtr expression;
};

class NLX_DeviceScriptJumpStatement : public NLX_DeviceScriptStatement {
  public:
    explicit NLX_DeviceScriptJumpStatement(const NLX_DeviceScriptSourceEntry* position)
        : NLX_DeviceScriptStatement(NLX_SCRIPT_STATEMENT_JUMP, position) {}

    int32_t target = -1;  // statement index; the list size is the end

  protected:
    NLX_DeviceScriptJumpStatement(int32_t kind, const NLX_DeviceScriptSourceEntry* position)
        : NLX_DeviceScriptStatement(kind, position) {}
};

// Jumps when the condition, converted to an integer, is 0.
class NLX_DeviceScriptJumpIfZeroStatement : public NLX_DeviceScriptJumpStatement {
  public:
    explicit NLX_DeviceScriptJumpIfZeroStatement(const NLX_DeviceScriptSourceEntry* position)
        : NLX_DeviceScriptJumpStatement(NLX_SCRIPT_STATEMENT_JUMP_IF_ZERO, position) {}

    NLX_DeviceScriptExpressionPtr condition;
};
