#pragma once
// The recursive-descent parser of the device script language, with one token
// of look-ahead. The first error ends the parse.
//
// Grammar, lowest precedence first:
//   statement  := "set" identifier "=" expression
//               | "while" expression block
//               | "if" expression block ["else" block]
//               | expression
//   block      := statement* "end"      (an if's then-block also ends at "else")
//   expression := or ("=" expression)?  (the left side must be an identifier)
//   or := and ("||" and)*   and := compare ("&&" compare)*
//   compare := additive (("==" | "!=" | "<" | "<=" | ">" | ">=") additive)*
//   additive := term (("+" | "-") term)*   term := unary (("*" | "/" | "%") unary)*
//   unary := ("!" | "-") unary | call      call := primary ("(" arguments? ")")?
//   primary := "(" expression ")" | identifier | string | number
// Statements are chosen by the current token's text, so a string literal
// 'set' starts a set statement (and fails at its Expect, which tests kinds).
//
// Nesting is limited: a statement or expression that opens a level beyond
// NLX_SCRIPT_MAX_NESTING, or a node whose tree grows deeper than that, ends
// the parse with error 8 (too deep) at the token that went too deep.
// Parsing, checking, evaluating and freeing the tree all recurse per level.

#include <cstdint>
#include <string>

#include "core/Status.h"
#include "script/DeviceScriptError.h"
#include "script/DeviceScriptExpression.h"
#include "script/DeviceScriptStatement.h"
#include "script/DeviceScriptToken.h"

class NLX_Buffer;

inline constexpr int32_t NLX_SCRIPT_MAX_NESTING = 256;

class NLX_DeviceScriptParser {
  public:
    // 102 without a handler or source info; 4000 for a reported error; 110
    // for a number token that reads as no number (not reported).
    NLX_Status Parse(NLX_Buffer& input, NLX_DeviceScriptErrorHandler* handler,
                     NLX_DeviceScriptSourceInfo* info);

    // The top-level statements; the caller moves them out.
    NLX_DeviceScriptStatementList& GetStatements() { return m_statements; }

  private:
    enum class Owner { kWhile, kIf };

    // Counts one level of the parser's recursion for its lifetime.
    class Level {
      public:
        explicit Level(int32_t& depth) : m_depth(depth) { ++m_depth; }
        ~Level() { --m_depth; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;
        bool TooDeep() const { return m_depth > NLX_SCRIPT_MAX_NESTING; }

      private:
        int32_t& m_depth;
    };

    bool AtEnd() const;
    // Error 8 at the current token, or at the node's place.
    NLX_Status ReportTooDeep();
    NLX_Status ReportTooDeep(const NLX_DeviceScriptSourceEntry* position, const std::wstring& text);
    // Places the node one level above its tallest child; fails at the given
    // token when that is deeper than the limit.
    NLX_Status SetHeight(NLX_DeviceScriptExpression& node, int32_t tallestChild,
                         const NLX_DeviceScriptSourceEntry* position, const std::wstring& text);
    NLX_Status Report(int32_t kind, const NLX_DeviceScriptSourceEntry* position,
                      const std::wstring& first, const std::wstring& second = {});

    NLX_Status ParseStatement(NLX_DeviceScriptStatementList& block);
    NLX_Status ParseSet(NLX_DeviceScriptSetStatement& statement);
    NLX_Status ParseWhile(NLX_DeviceScriptWhileStatement& statement);
    NLX_Status ParseIf(NLX_DeviceScriptIfStatement& statement);
    NLX_Status ParseBlock(NLX_DeviceScriptStatementList& block, Owner owner);

    NLX_Status ParseExpression(NLX_DeviceScriptExpressionPtr& out);
    // One left-associative level of binary operators.
    template <class Next>
    NLX_Status ParseBinary(NLX_DeviceScriptExpressionPtr& out, int32_t kind, const int32_t* ops,
                           Next next);
    NLX_Status ParseOr(NLX_DeviceScriptExpressionPtr& out);
    NLX_Status ParseAnd(NLX_DeviceScriptExpressionPtr& out);
    NLX_Status ParseComparison(NLX_DeviceScriptExpressionPtr& out);
    NLX_Status ParseAdditive(NLX_DeviceScriptExpressionPtr& out);
    NLX_Status ParseMultiplicative(NLX_DeviceScriptExpressionPtr& out);
    NLX_Status ParseUnary(NLX_DeviceScriptExpressionPtr& out);
    NLX_Status ParseCall(NLX_DeviceScriptExpressionPtr& out);
    NLX_Status ParseArguments(NLX_DeviceScriptCallExpression& call);
    NLX_Status ParsePrimary(NLX_DeviceScriptExpressionPtr& out);
    NLX_Status ParseNumber(NLX_DeviceScriptExpressionPtr& out);

    NLX_DeviceScriptErrorHandler* m_handler = nullptr;
    NLX_DeviceScriptSourceInfo* m_info = nullptr;
    NLX_DeviceScriptTokenizer m_tokenizer;
    NLX_DeviceScriptTokenReader m_reader;
    NLX_DeviceScriptStatementList m_statements;
    int32_t m_depth = 0;
};
