/*
 * Parses short scripts and compares the trees, or the errors, with what is expected. Trees are
 * flattened to text by the Describe functions, which call each other for nested expressions and
 * blocks, so one string shows precedence, grouping and statement limits. The fixture keeps one
 * parser, one handler and one source info for a whole test: a new parse replaces the statements
 * that a test reads, but errors add up. Tests with several failing scripts therefore compare the
 * error count before and after each parse.
 */
#include "script/DeviceScriptParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Buffer.h"
#include "core/Format.h"
#include "support/LogCapture.h"

namespace {

const wchar_t* OperatorText(int32_t op) {
    // Indexed by the operator's number, so the order must match the operator constants. The first
    // two entries are placeholders.
    static const wchar_t* const kTexts[] = {L"?", L"?",  L"(", L")",  L"=",  L",",  L"!",
                                            L"+", L"-",  L"*", L"/",  L"%",  L"==", L"!=",
                                            L"<", L"<=", L">", L">=", L"||", L"&&"};
    // The bound equals the number of entries above and has to change with them.
    return op >= 0 && op < 20 ? kTexts[op] : L"?";
}

// An expression as an S-expression: (op left right), (op operand), f(args).
std::wstring Describe(const NLX_DeviceScriptExpression* node) {
    if (!node)
        return L"<null>";
    // The kind decides which cast is valid. Whatever is not listed is treated as a binary
    // expression, so a new kind needs a case of its own here.
    switch (node->kind) {
        case NLX_SCRIPT_EXPRESSION_PRIMARY: {
            const auto& p = static_cast<const NLX_DeviceScriptPrimaryExpression&>(*node);
            if (p.type == NLX_SCRIPT_TYPE_STRING)
                return L"'" + p.text + L"'";
            if (p.type == NLX_SCRIPT_TYPE_INTEGER)
                return NLX_Format(L"%d", p.integer);
            // The suffix keeps a real apart from an integer: 1. prints as 1f and 1 as 1.
            if (p.type == NLX_SCRIPT_TYPE_REAL)
                return NLX_Format(L"%gf", static_cast<double>(p.real));
            // What remains is printed bare, so the name x differs from the text 'x', which is
            // printed with quotes.
            return p.text;
        }
        case NLX_SCRIPT_EXPRESSION_UNARY: {
            const auto& u = static_cast<const NLX_DeviceScriptUnaryExpression&>(*node);
            return std::wstring(L"(") + OperatorText(u.op) + L" " + Describe(u.operand.get()) +
                   L")";
        }
        case NLX_SCRIPT_EXPRESSION_CALL: {
            const auto& c = static_cast<const NLX_DeviceScriptCallExpression&>(*node);
            std::wstring text = Describe(c.callee.get()) + L"(";
            for (size_t i = 0; i < c.arguments.size(); ++i)
                text += (i ? L", " : L"") + Describe(c.arguments[i].get());
            return text + L")";
        }
        default: {
            const auto& b = static_cast<const NLX_DeviceScriptBinaryExpression&>(*node);
            return std::wstring(L"(") + OperatorText(b.op) + L" " + Describe(b.left.get()) + L" " +
                   Describe(b.right.get()) + L")";
        }
    }
}

// Declared early because a while or if statement describes its block, and a block describes its
// statements.
std::wstring Describe(const NLX_DeviceScriptStatementList& block);

std::wstring Describe(const NLX_DeviceScriptStatement& statement) {
    switch (statement.kind) {
        case NLX_SCRIPT_STATEMENT_SET: {
            const auto& s = static_cast<const NLX_DeviceScriptSetStatement&>(statement);
            return L"set " + s.name + L" = " + Describe(s.expression.get());
        }
        case NLX_SCRIPT_STATEMENT_WHILE: {
            const auto& w = static_cast<const NLX_DeviceScriptWhileStatement&>(statement);
            return L"while " + Describe(w.condition.get()) + L" {" + Describe(w.body) + L"}";
        }
        case NLX_SCRIPT_STATEMENT_IF: {
            const auto& i = static_cast<const NLX_DeviceScriptIfStatement&>(statement);
            std::wstring text =
                L"if " + Describe(i.condition.get()) + L" {" + Describe(i.thenBlock) + L"}";
            // An empty else block prints the same as a missing one, so these strings cannot tell
            // the two apart.
            if (!i.elseBlock.empty())
                text += L" else {" + Describe(i.elseBlock) + L"}";
            return text;
        }
        default:
            return Describe(static_cast<const NLX_DeviceScriptExpressionStatement&>(statement)
                                .expression.get());
    }
}

std::wstring Describe(const NLX_DeviceScriptStatementList& block) {
    std::wstring text;
    for (const auto& statement : block) text += (text.empty() ? L"" : L"; ") + Describe(*statement);
    return text;
}

class ParserTest : public nlx_test::LogTest {
  protected:
    // Puts the text into a new buffer and parses it from there. An empty text leaves the buffer
    // empty, which tests the parser on no input at all.
    NLX_Status Parse(std::string_view text) {
        NLX_BufferRam buffer;
        uint32_t count = static_cast<uint32_t>(text.size());
        if (count > 0)
            buffer.Write(text.data(), count);
        return parser.Parse(buffer, &handler, &info);
    }

    NLX_DeviceScriptSourceInfo info;
    NLX_DeviceScriptErrorHandler handler;
    NLX_DeviceScriptParser parser;
};

TEST_F(ParserTest, BuildsTrees) {
    struct Case {
        const char* text;
        const wchar_t* tree;
    };
    // Assignment groups from the right, so a = b = 5 stores into b first, while a < b < c groups
    // from the left. Parentheses shape the tree but leave no node, as (a)(1) shows. Statements
    // need no separator: one ends where the next token cannot continue it. An "end" before "else"
    // is optional, and both spellings give the same tree.
    const Case cases[] = {
        {"set x = 1 + 2 * 3", L"set x = (+ 1 (* 2 3))"},
        {"a = b = 5", L"(= a (= b 5))"},
        {"- - 5 !0", L"(- (- 5)); (! 0)"},
        {"a < b < c", L"(< (< a b) c)"},
        {"a || b && c == d", L"(|| a (&& b (== c d)))"},
        {"x = (1 + 2) * -y % 4", L"(= x (% (* (+ 1 2) (- y)) 4))"},
        {"f() g(1, 'x', h(2.5))", L"f(); g(1, 'x', h(2.5f))"},
        {"(a)(1)", L"a(1)"},
        {"10-1 1.5-", L"10; 1.5f"},
        {"a = 1 b = 2\nc = 3", L"(= a 1); (= b 2); (= c 3)"},
        {"if c a = 1 else a = 2 end", L"if c {(= a 1)} else {(= a 2)}"},
        {"if c a = 1 end else a = 2 end", L"if c {(= a 1)} else {(= a 2)}"},
        {"if c a = 1 end", L"if c {(= a 1)}"},
        {"while c while d x = 1 end end", L"while c {while d {(= x 1)}}"},
        {"end else", L"end; else"},  // not special at the top
        {"", L""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Parse(c.text), NLX_STATUS_OK) << c.text;
        EXPECT_EQ(Describe(parser.GetStatements()), c.tree) << c.text;
    }
    // Looked at once after the loop, which is enough because the handler keeps the errors of all
    // rows.
    EXPECT_TRUE(handler.GetErrors().empty());
}

TEST_F(ParserTest, TheFirstErrorEndsTheParse) {
    log.ExpectErrors();
    struct Case {
        const char* text;
        int32_t kind;
        const wchar_t* first;
        const wchar_t* second;
    };
    // For kind 2, first is what was expected and second what was found; for kind 3, first is the
    // offending token and second is empty. In "1 + 2 = 3" the error names the 1, the start of the
    // left side, since only a name can be assigned to.
    const Case cases[] = {
        {"set 5 = 1", 2, L"identifier", L"5"},
        {"set x 1", 2, L"=", L"1"},
        {"1 + 2 = 3", 2, L"identifier", L"1"},
        {"'set' x = 1", 2, L"set", L"set"},  // dispatched by text, expected by kind
        {"'while' 1 end", 2, L"while", L"while"},
        {"if 1 x = 1 end 'else' y = 2 end", 2, L"else", L"else"},
        {"while 1", 2, L"end", L"<end-of-file>"},
        {"f(1)(2)", 2, L"identifier", L"f"},
        {"5(1)", 2, L"identifier", L"5"},
        {"f(,)", 3, L",", L""},
        {"x = (1", 2, L")", L"<end-of-file>"},
        {"x = ", 3, L"<end-of-file>", L""},
        {"x = 1 ) y = 2", 3, L")", L""},
    };
    for (const Case& c : cases) {
        const size_t before = handler.GetErrors().size();
        EXPECT_EQ(Parse(c.text), NLX_STATUS_SCRIPT_BUILD_ERROR) << c.text;
        // Exactly one more error than before: the parser must not go on and report follow-up
        // errors.
        ASSERT_EQ(handler.GetErrors().size(), before + 1) << c.text;
        const NLX_DeviceScriptError& error = handler.GetErrors().back();
        EXPECT_EQ(error.GetKind(), c.kind) << c.text;
        EXPECT_EQ(error.GetFirstText(), c.first) << c.text;
        EXPECT_EQ(error.GetSecondText(), c.second) << c.text;
        EXPECT_NE(error.GetPosition(), nullptr) << c.text;
    }
}

TEST_F(ParserTest, ErrorsNameTheirPlace) {
    log.ExpectErrors();
    // The name becomes the prefix of each message that follows in this test.
    info.SetName(L"burn.txt");
    EXPECT_EQ(Parse("x = 1\n\nwhile 1\n  x = 2\n"), NLX_STATUS_SCRIPT_BUILD_ERROR);
    EXPECT_EQ(handler.GetErrors().back().Format(),
              L"burn.txt(5): error 2: Expected 'end' before '<end-of-file>'");
    // An unknown character: reported by the tokenizer, then by the parser.
    EXPECT_EQ(Parse("a & b"), NLX_STATUS_SCRIPT_BUILD_ERROR);
    const auto& errors = handler.GetErrors();
    // An ASSERT, because the index size() - 2 below would wrap around with fewer than two errors.
    ASSERT_GE(errors.size(), 2u);
    EXPECT_EQ(errors[errors.size() - 2].Format(), L"burn.txt(1): error 1: Unknown token '&'");
    EXPECT_EQ(errors.back().Format(), L"burn.txt(1): error 3: Unxpected token '&'");
}

std::string Repeat(std::string_view text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
}

// Deep nesting ends the parse with an error instead of exhausting the stack,
// whether it comes from recursion or from a long chain of one operator.
TEST_F(ParserTest, NestingIsLimited) {
    log.ExpectErrors();
    const int kHuge = 100000;
    struct Case {
        std::string text;
        const wchar_t* token;
    };
    // The token is the one at which the limit was passed. In the last row neither chain is too
    // long alone, but the 200 products form the left operand of the subtractions, so their depths
    // add up towards 300.
    const Case cases[] = {
        {Repeat("(", kHuge), L"("},
        {"x = " + Repeat("-", kHuge) + "1", L"-"},
        {Repeat("!", kHuge) + "1", L"!"},
        {Repeat("while 1 ", kHuge), L"1"},
        {Repeat("f(", kHuge), L"f"},
        {"x = 1" + Repeat(" + 1", kHuge), L"+"},
        {Repeat("a = ", kHuge) + "1", L"a"},
        {"x = (" + Repeat("1 * ", 200) + "1)" + Repeat(" - 1", 100), L"-"},
    };
    for (const Case& c : cases) {
        const size_t before = handler.GetErrors().size();
        // Only the first 20 characters are shown, as some of these texts are hundreds of thousands
        // of characters long.
        EXPECT_EQ(Parse(c.text), NLX_STATUS_SCRIPT_BUILD_ERROR) << c.text.substr(0, 20);
        ASSERT_EQ(handler.GetErrors().size(), before + 1) << c.text.substr(0, 20);
        const NLX_DeviceScriptError& error = handler.GetErrors().back();
        EXPECT_EQ(error.GetKind(), NLX_SCRIPT_ERROR_TOO_DEEP) << c.text.substr(0, 20);
        EXPECT_EQ(error.GetFirstText(), c.token) << c.text.substr(0, 20);
    }
    // A flat sum of 257 terms is one level too deep, and the message says so.
    EXPECT_EQ(Parse("x = 1" + Repeat(" + 1", 256)), NLX_STATUS_SCRIPT_BUILD_ERROR);
    EXPECT_EQ(handler.GetErrors().back().Format(),
              L"error 8: Expression too deep at '+': more than 256 levels");
    // Two terms fewer, 255 in all, still fit.
    EXPECT_EQ(Parse("x = 1" + Repeat(" + 1", 254)), NLX_STATUS_OK);
    // Well below the limit everything parses.
    EXPECT_EQ(Parse("x = " + Repeat("(", 200) + "1" + Repeat(")", 200)), NLX_STATUS_OK);
    // The signs sit below the additions on the left, so this reaches about 200 + 50 levels and
    // stays under 256.
    EXPECT_EQ(Parse("x = " + Repeat("-", 200) + "1" + Repeat(" + 1", 50)), NLX_STATUS_OK);
    // Blocks nest too: each "if" here lies inside the one before it.
    EXPECT_EQ(Parse(Repeat("if 1 ", 200) + Repeat("end ", 200)), NLX_STATUS_OK);
}

TEST_F(ParserTest, AnUnreadableNumberFailsWithoutAMessage) {
    log.ExpectErrors();
    // A lone point is taken as the start of a number but has no digits. The result is then a
    // different status than for a syntax error, and the handler receives nothing.
    EXPECT_EQ(Parse("x = ."), NLX_STATUS_INVALID_DATA);
    EXPECT_EQ(Parse(".-"), NLX_STATUS_INVALID_DATA);
    EXPECT_TRUE(handler.GetErrors().empty());
    EXPECT_EQ(Parse("x = 99999999999 y = 1e"), NLX_STATUS_OK);  // "1e" is 1 and the name e
    EXPECT_EQ(Describe(parser.GetStatements()), L"(= x 2147483647); (= y 1); e");
    // A plain parse succeeds after the failures above, so the parser can be used again.
    EXPECT_EQ(Parse("x"), NLX_STATUS_OK);
    NLX_BufferRam buffer;
    // A handler is required even when there is nothing to parse.
    EXPECT_EQ(parser.Parse(buffer, nullptr, &info), NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

}  // namespace
