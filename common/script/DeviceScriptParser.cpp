#include "script/DeviceScriptParser.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "core/SourceFile.h"

namespace {

constexpr int32_t kOrOps[] = {NLX_SCRIPT_TOKEN_OR, 0};
constexpr int32_t kAndOps[] = {NLX_SCRIPT_TOKEN_AND, 0};
constexpr int32_t kComparisonOps[] = {NLX_SCRIPT_TOKEN_EQUAL,
                                      NLX_SCRIPT_TOKEN_NOT_EQUAL,
                                      NLX_SCRIPT_TOKEN_LESS,
                                      NLX_SCRIPT_TOKEN_LESS_EQUAL,
                                      NLX_SCRIPT_TOKEN_GREATER,
                                      NLX_SCRIPT_TOKEN_GREATER_EQUAL,
                                      0};
constexpr int32_t kAdditiveOps[] = {NLX_SCRIPT_TOKEN_PLUS, NLX_SCRIPT_TOKEN_MINUS, 0};
constexpr int32_t kMultiplicativeOps[] = {NLX_SCRIPT_TOKEN_MULTIPLY, NLX_SCRIPT_TOKEN_DIVIDE,
                                          NLX_SCRIPT_TOKEN_REMAINDER, 0};

bool IsOneOf(int32_t kind, const int32_t* ops) {
    for (; *ops != 0; ++ops)
        if (*ops == kind)
            return true;
    return false;
}

int32_t HeightOf(const NLX_DeviceScriptExpressionPtr& node) {
    return node ? node->height : 0;
}

// A new statement at the end of the block; null when it cannot be made.
template <class T>
T* Join(NLX_DeviceScriptStatementList& block, const NLX_DeviceScriptSourceEntry* position) {
    auto* statement = new (std::nothrow) T(position);
    if (statement)
        block.emplace_back(statement);
    return statement;
}

}  // namespace

NLX_Status NLX_DeviceScriptParser::Parse(NLX_Buffer& input, NLX_DeviceScriptErrorHandler* handler,
                                         NLX_DeviceScriptSourceInfo* info) {
    if (!handler || !info)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    m_handler = handler;
    m_info = info;
    m_statements.clear();
    m_depth = 0;
    NLX_Status status = m_tokenizer.Tokenize(input, handler, info);
    if (status != NLX_STATUS_OK)
        return status;
    status = m_reader.Init(&m_tokenizer.GetTokens(), handler);
    while (status == NLX_STATUS_OK && !AtEnd()) status = ParseStatement(m_statements);
    return status;
}

bool NLX_DeviceScriptParser::AtEnd() const {
    return m_reader.IsUsedUp() || m_reader.GetKind() == NLX_SCRIPT_TOKEN_END;
}

NLX_Status NLX_DeviceScriptParser::Report(int32_t kind, const NLX_DeviceScriptSourceEntry* position,
                                          const std::wstring& first, const std::wstring& second) {
    return m_handler->Report(kind, position, first, second);
}

NLX_Status NLX_DeviceScriptParser::ReportTooDeep() {
    return ReportTooDeep(m_reader.GetPosition(), m_reader.GetText());
}

NLX_Status NLX_DeviceScriptParser::ReportTooDeep(const NLX_DeviceScriptSourceEntry* position,
                                                 const std::wstring& text) {
    return Report(NLX_SCRIPT_ERROR_TOO_DEEP, position, text,
                  std::to_wstring(NLX_SCRIPT_MAX_NESTING));
}

NLX_Status NLX_DeviceScriptParser::SetHeight(NLX_DeviceScriptExpression& node, int32_t tallestChild,
                                             const NLX_DeviceScriptSourceEntry* position,
                                             const std::wstring& text) {
    node.height = tallestChild + 1;
    if (node.height > NLX_SCRIPT_MAX_NESTING)
        return ReportTooDeep(position, text);
    return NLX_STATUS_OK;
}

// ---- statements

NLX_Status NLX_DeviceScriptParser::ParseStatement(NLX_DeviceScriptStatementList& block) {
    const Level level(m_depth);
    if (level.TooDeep())
        return ReportTooDeep();
    const std::wstring& text = m_reader.GetText();
    const NLX_DeviceScriptSourceEntry* position = m_reader.GetPosition();
    // Each statement joins its block before its parts are parsed, so that a
    // partly parsed one goes with the block.
    if (text == L"set") {
        auto* statement = Join<NLX_DeviceScriptSetStatement>(block, position);
        return statement ? ParseSet(*statement) : NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    if (text == L"while") {
        auto* statement = Join<NLX_DeviceScriptWhileStatement>(block, position);
        return statement ? ParseWhile(*statement) : NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    if (text == L"if") {
        auto* statement = Join<NLX_DeviceScriptIfStatement>(block, position);
        return statement ? ParseIf(*statement) : NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    auto* statement = Join<NLX_DeviceScriptExpressionStatement>(block, position);
    if (!statement)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    return ParseExpression(statement->expression);
}

NLX_Status NLX_DeviceScriptParser::ParseSet(NLX_DeviceScriptSetStatement& statement) {
    NLX_Status status = m_reader.Expect(NLX_SCRIPT_TOKEN_IDENTIFIER, L"set");
    if (status != NLX_STATUS_OK)
        return status;
    if (m_reader.GetKind() != NLX_SCRIPT_TOKEN_IDENTIFIER)
        return Report(NLX_SCRIPT_ERROR_EXPECTED, m_reader.GetPosition(), L"identifier",
                      m_reader.GetText());
    statement.name = m_reader.GetText();
    status = m_reader.Advance();
    if (status == NLX_STATUS_OK)
        status = m_reader.Expect(NLX_SCRIPT_TOKEN_ASSIGN, L"=");
    if (status != NLX_STATUS_OK)
        return status;
    return ParseExpression(statement.expression);
}

NLX_Status NLX_DeviceScriptParser::ParseWhile(NLX_DeviceScriptWhileStatement& statement) {
    NLX_Status status = m_reader.Expect(NLX_SCRIPT_TOKEN_IDENTIFIER, L"while");
    if (status == NLX_STATUS_OK)
        status = ParseExpression(statement.condition);
    if (status != NLX_STATUS_OK)
        return status;
    return ParseBlock(statement.body, Owner::kWhile);
}

// Both "if c ... else ... end" and "if c ... end else ... end" are accepted.
NLX_Status NLX_DeviceScriptParser::ParseIf(NLX_DeviceScriptIfStatement& statement) {
    NLX_Status status = m_reader.Expect(NLX_SCRIPT_TOKEN_IDENTIFIER, L"if");
    if (status == NLX_STATUS_OK)
        status = ParseExpression(statement.condition);
    if (status == NLX_STATUS_OK)
        status = ParseBlock(statement.thenBlock, Owner::kIf);
    if (status != NLX_STATUS_OK || m_reader.GetText() != L"else")
        return status;
    status = m_reader.Expect(NLX_SCRIPT_TOKEN_IDENTIFIER, L"else");
    if (status != NLX_STATUS_OK)
        return status;
    return ParseBlock(statement.elseBlock, Owner::kIf);
}

NLX_Status NLX_DeviceScriptParser::ParseBlock(NLX_DeviceScriptStatementList& block, Owner owner) {
    for (;;) {
        if (AtEnd())
            return Report(NLX_SCRIPT_ERROR_EXPECTED, m_reader.GetPosition(), L"end",
                          m_reader.GetText());
        const bool identifier = m_reader.GetKind() == NLX_SCRIPT_TOKEN_IDENTIFIER;
        if (identifier && m_reader.GetText() == L"end")
            return m_reader.Advance();
        if (identifier && owner == Owner::kIf && m_reader.GetText() == L"else")
            return NLX_STATUS_OK;
        NLX_Status status = ParseStatement(block);
        if (status != NLX_STATUS_OK)
            return status;
    }
}

// ---- expressions

NLX_Status NLX_DeviceScriptParser::ParseExpression(NLX_DeviceScriptExpressionPtr& out) {
    const Level level(m_depth);
    if (level.TooDeep())
        return ReportTooDeep();
    const std::wstring first = m_reader.GetText();
    NLX_Status status = ParseOr(out);
    if (status != NLX_STATUS_OK || m_reader.GetKind() != NLX_SCRIPT_TOKEN_ASSIGN)
        return status;
    if (!NLX_IsScriptIdentifier(out.get()))
        return Report(NLX_SCRIPT_ERROR_EXPECTED, out->position, L"identifier", first);
    const NLX_DeviceScriptSourceEntry* position = m_reader.GetPosition();
    const std::wstring opText = m_reader.GetText();
    status = m_reader.Advance();
    if (status != NLX_STATUS_OK)
        return status;
    auto assign = std::make_unique<NLX_DeviceScriptBinaryExpression>(
        NLX_SCRIPT_EXPRESSION_ASSIGN, position, NLX_SCRIPT_TOKEN_ASSIGN, std::move(out), nullptr);
    // Right to left: a = b = 5 assigns b first.
    status = ParseExpression(assign->right);
    if (status == NLX_STATUS_OK)
        status = SetHeight(*assign, std::max(HeightOf(assign->left), HeightOf(assign->right)),
                           position, opText);
    out = std::move(assign);
    return status;
}

template <class Next>
NLX_Status NLX_DeviceScriptParser::ParseBinary(NLX_DeviceScriptExpressionPtr& out, int32_t kind,
                                               const int32_t* ops, Next next) {
    NLX_Status status = (this->*next)(out);
    while (status == NLX_STATUS_OK && IsOneOf(m_reader.GetKind(), ops)) {
        const int32_t op = m_reader.GetKind();
        const NLX_DeviceScriptSourceEntry* position = m_reader.GetPosition();
        const std::wstring opText = m_reader.GetText();
        status = m_reader.Advance();
        if (status != NLX_STATUS_OK)
            break;
        auto node = std::make_unique<NLX_DeviceScriptBinaryExpression>(kind, position, op,
                                                                       std::move(out), nullptr);
        // A long chain grows the tree without growing the recursion.
        status = (this->*next)(node->right);
        if (status == NLX_STATUS_OK)
            status = SetHeight(*node, std::max(HeightOf(node->left), HeightOf(node->right)),
                               position, opText);
        out = std::move(node);
    }
    return status;
}

NLX_Status NLX_DeviceScriptParser::ParseOr(NLX_DeviceScriptExpressionPtr& out) {
    return ParseBinary(out, NLX_SCRIPT_EXPRESSION_OR, kOrOps, &NLX_DeviceScriptParser::ParseAnd);
}

NLX_Status NLX_DeviceScriptParser::ParseAnd(NLX_DeviceScriptExpressionPtr& out) {
    return ParseBinary(out, NLX_SCRIPT_EXPRESSION_AND, kAndOps,
                       &NLX_DeviceScriptParser::ParseComparison);
}

NLX_Status NLX_DeviceScriptParser::ParseComparison(NLX_DeviceScriptExpressionPtr& out) {
    return ParseBinary(out, NLX_SCRIPT_EXPRESSION_COMPARE, kComparisonOps,
                       &NLX_DeviceScriptParser::ParseAdditive);
}

NLX_Status NLX_DeviceScriptParser::ParseAdditive(NLX_DeviceScriptExpressionPtr& out) {
    return ParseBinary(out, NLX_SCRIPT_EXPRESSION_ADDITIVE, kAdditiveOps,
                       &NLX_DeviceScriptParser::ParseMultiplicative);
}

NLX_Status NLX_DeviceScriptParser::ParseMultiplicative(NLX_DeviceScriptExpressionPtr& out) {
    return ParseBinary(out, NLX_SCRIPT_EXPRESSION_MULTIPLICATIVE, kMultiplicativeOps,
                       &NLX_DeviceScriptParser::ParseUnary);
}

NLX_Status NLX_DeviceScriptParser::ParseUnary(NLX_DeviceScriptExpressionPtr& out) {
    const int32_t op = m_reader.GetKind();
    if (op != NLX_SCRIPT_TOKEN_NOT && op != NLX_SCRIPT_TOKEN_MINUS)
        return ParseCall(out);
    const Level level(m_depth);
    if (level.TooDeep())
        return ReportTooDeep();
    const NLX_DeviceScriptSourceEntry* position = m_reader.GetPosition();
    const std::wstring opText = m_reader.GetText();
    NLX_Status status = m_reader.Advance();
    if (status != NLX_STATUS_OK)
        return status;
    auto node = std::make_unique<NLX_DeviceScriptUnaryExpression>(position, op, nullptr);
    status = ParseUnary(node->operand);
    if (status == NLX_STATUS_OK)
        status = SetHeight(*node, HeightOf(node->operand), position, opText);
    out = std::move(node);
    return status;
}

NLX_Status NLX_DeviceScriptParser::ParseCall(NLX_DeviceScriptExpressionPtr& out) {
    const std::wstring first = m_reader.GetText();
    NLX_Status status = ParsePrimary(out);
    while (status == NLX_STATUS_OK && m_reader.GetKind() == NLX_SCRIPT_TOKEN_OPEN) {
        // After one call the expression is a call node: f(1)(2) fails here.
        if (!NLX_IsScriptIdentifier(out.get()))
            return Report(NLX_SCRIPT_ERROR_EXPECTED, out->position, L"identifier", first);
        const NLX_DeviceScriptSourceEntry* position = m_reader.GetPosition();
        auto call = std::make_unique<NLX_DeviceScriptCallExpression>(position, std::move(out));
        status = m_reader.Advance();
        if (status == NLX_STATUS_OK && m_reader.GetKind() != NLX_SCRIPT_TOKEN_CLOSE)
            status = ParseArguments(*call);
        if (status == NLX_STATUS_OK) {
            int32_t tallest = HeightOf(call->callee);
            for (const auto& argument : call->arguments)
                tallest = std::max(tallest, HeightOf(argument));
            status = SetHeight(*call, tallest, position, L"(");
        }
        if (status == NLX_STATUS_OK)
            status = m_reader.Expect(NLX_SCRIPT_TOKEN_CLOSE, L")");
        out = std::move(call);
    }
    return status;
}

NLX_Status NLX_DeviceScriptParser::ParseArguments(NLX_DeviceScriptCallExpression& call) {
    for (;;) {
        call.arguments.emplace_back();
        NLX_Status status = ParseExpression(call.arguments.back());
        if (status != NLX_STATUS_OK || m_reader.GetKind() != NLX_SCRIPT_TOKEN_COMMA)
            return status;
        status = m_reader.Advance();
        if (status != NLX_STATUS_OK)
            return status;
    }
}

NLX_Status NLX_DeviceScriptParser::ParsePrimary(NLX_DeviceScriptExpressionPtr& out) {
    const int32_t kind = m_reader.GetKind();
    if (kind == NLX_SCRIPT_TOKEN_OPEN) {
        // Parentheses only group: no node of their own.
        NLX_Status status = m_reader.Advance();
        if (status == NLX_STATUS_OK)
            status = ParseExpression(out);
        if (status != NLX_STATUS_OK)
            return status;
        return m_reader.Expect(NLX_SCRIPT_TOKEN_CLOSE, L")");
    }
    if (kind == NLX_SCRIPT_TOKEN_NUMBER)
        return ParseNumber(out);
    if (kind != NLX_SCRIPT_TOKEN_IDENTIFIER && kind != NLX_SCRIPT_TOKEN_STRING)
        return Report(NLX_SCRIPT_ERROR_UNEXPECTED_TOKEN, m_reader.GetPosition(),
                      m_reader.GetText());
    auto primary = std::make_unique<NLX_DeviceScriptPrimaryExpression>(m_reader.GetPosition());
    primary->type =
        kind == NLX_SCRIPT_TOKEN_IDENTIFIER ? NLX_SCRIPT_TYPE_UNTYPED : NLX_SCRIPT_TYPE_STRING;
    primary->text = m_reader.GetText();
    out = std::move(primary);
    return m_reader.Advance();
}

// A token with a full stop is a real, any other an integer; reading stops
// at the first character that does not fit ("10-1" is 10).
NLX_Status NLX_DeviceScriptParser::ParseNumber(NLX_DeviceScriptExpressionPtr& out) {
    auto primary = std::make_unique<NLX_DeviceScriptPrimaryExpression>(m_reader.GetPosition());
    primary->text = m_reader.GetText();
    if (primary->text.find(L'.') != std::wstring::npos) {
        primary->type = NLX_SCRIPT_TYPE_REAL;
        if (!NLX_ScriptReadReal(primary->text, primary->real))
            return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    } else {
        primary->type = NLX_SCRIPT_TYPE_INTEGER;
        if (!NLX_ScriptReadInteger(primary->text, primary->integer))
            return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    }
    out = std::move(primary);
    return m_reader.Advance();
}
