#include "script/DeviceScriptToken.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Buffer.h"
#include "support/LogCapture.h"

namespace {

struct Tokens {
    NLX_Status status = NLX_STATUS_OK;
    std::vector<NLX_DeviceScriptToken> list;
    size_t reports = 0;
};

class TokenizerTest : public nlx_test::LogTest {
  protected:
    Tokens Run(std::string_view bytes) {
        NLX_BufferRam buffer;
        uint32_t count = static_cast<uint32_t>(bytes.size());
        if (count > 0)
            buffer.Write(bytes.data(), count);
        const size_t before = handler.GetErrors().size();
        Tokens out;
        out.status = tokenizer.Tokenize(buffer, &handler, &info);
        out.list = tokenizer.GetTokens();
        out.reports = handler.GetErrors().size() - before;
        return out;
    }
    // "kind:text" per token.
    static std::vector<std::wstring> Describe(const Tokens& tokens) {
        std::vector<std::wstring> out;
        for (const auto& token : tokens.list)
            out.push_back(std::to_wstring(token.kind) + L":" + token.text);
        return out;
    }

    NLX_DeviceScriptSourceInfo info;
    NLX_DeviceScriptErrorHandler handler;
    NLX_DeviceScriptTokenizer tokenizer;
};

TEST_F(TokenizerTest, SplitsTextIntoTokens) {
    struct Case {
        const char* text;
        std::vector<std::wstring> tokens;  // the end token left out
    };
    const Case cases[] = {
        {"a<=b", {L"20:a", L"15:<=", L"20:b"}},
        {"a< =b", {L"20:a", L"14:<", L"4:=", L"20:b"}},
        {"x==1!=y!z", {L"20:x", L"12:==", L"22:1", L"13:!=", L"20:y", L"6:!", L"20:z"}},
        {">= > && ||", {L"17:>=", L"16:>", L"19:&&", L"18:||"}},
        {"(),+-*/%", {L"2:(", L"3:)", L"5:,", L"7:+", L"8:-", L"9:*", L"10:/", L"11:%"}},
        {"set _a9 = 'it\"s'", {L"20:set", L"20:_a9", L"4:=", L"21:it\"s"}},
        {"\"don't\"", {L"21:don't"}},
        {"\"abc", {L"21:abc"}},  // unterminated at the end of the file
        {"1.5.2", {L"22:1.5", L"22:.2"}},
        {"5--3", {L"22:5-", L"8:-", L"22:3"}},
        {"10-1 10 - 1", {L"22:10-1", L"22:10", L"8:-", L"22:1"}},
        {"-5", {L"8:-", L"22:5"}},
        {"a # comment = 1\nb", {L"20:a", L"20:b"}},
        {"# only a comment", {}},
        {"", {}},
        {"\t\v\f x", {L"20:x"}},
    };
    for (const Case& c : cases) {
        Tokens tokens = Run(c.text);
        ASSERT_EQ(tokens.status, NLX_STATUS_OK) << c.text;
        std::vector<std::wstring> expected = c.tokens;
        expected.push_back(L"1:<end-of-file>");
        EXPECT_EQ(Describe(tokens), expected) << c.text;
        EXPECT_EQ(tokens.reports, 0u) << c.text;
    }
}

TEST_F(TokenizerTest, UnknownCharactersAreReportedAndTokenizingGoesOn) {
    log.ExpectErrors();
    Tokens tokens = Run("a & b");
    EXPECT_EQ(tokens.status, NLX_STATUS_OK);
    EXPECT_EQ(Describe(tokens),
              (std::vector<std::wstring>{L"20:a", L"0:&", L"20:b", L"1:<end-of-file>"}));
    ASSERT_EQ(tokens.reports, 1u);
    const NLX_DeviceScriptError& error = handler.GetErrors().back();
    EXPECT_EQ(error.GetKind(), NLX_SCRIPT_ERROR_UNKNOWN_TOKEN);
    EXPECT_EQ(error.GetFirstText(), L"&");
    EXPECT_EQ(error.GetPosition(), tokens.list[1].position);

    EXPECT_EQ(Describe(Run("x|y")),
              (std::vector<std::wstring>{L"20:x", L"0:|", L"20:y", L"1:<end-of-file>"}));
    EXPECT_EQ(Describe(Run("@")), (std::vector<std::wstring>{L"0:@", L"1:<end-of-file>"}));
}

TEST_F(TokenizerTest, BytesAreLatin1Characters) {
    log.ExpectErrors();
    Tokens inside = Run("'caf\xE9'");
    ASSERT_EQ(inside.list.size(), 2u);
    EXPECT_EQ(inside.list[0].kind, NLX_SCRIPT_TOKEN_STRING);
    EXPECT_EQ(inside.list[0].text, std::wstring(L"caf\u00E9"));
    EXPECT_EQ(inside.reports, 0u);

    Tokens outside = Run("a\xE9");
    ASSERT_EQ(outside.list.size(), 3u);
    EXPECT_EQ(outside.list[1].kind, NLX_SCRIPT_TOKEN_UNKNOWN);
    EXPECT_EQ(outside.list[1].text, std::wstring(1, L'\u00E9'));
    EXPECT_EQ(outside.reports, 1u);
}

TEST_F(TokenizerTest, PositionsCountLinesAndColumns) {
    // CR LF, a lone CR and a lone LF each end one line; a tab is one column.
    Tokens tokens = Run("a\r\nb\rc\n\td <= 'xy' e");
    std::vector<std::pair<int32_t, int32_t>> places;
    for (const auto& token : tokens.list)
        places.emplace_back(token.position->line, token.position->column);
    EXPECT_EQ(places, (std::vector<std::pair<int32_t, int32_t>>{
                          {1, 1}, {2, 1}, {3, 1}, {4, 2}, {4, 4}, {4, 7}, {4, 12}, {4, 13}}));
    for (const auto& token : tokens.list) EXPECT_EQ(token.position->sourceName, &info.GetName());

    // The same place again shares its entry, and entries keep their
    // addresses while more are made.
    const NLX_DeviceScriptSourceEntry* first = tokens.list[0].position;
    const size_t entries = info.GetEntryCount();
    Tokens again = Run("a\r\nb\rc\n\td <= 'xy' e");
    EXPECT_EQ(again.list[0].position, first);
    EXPECT_EQ(info.GetEntryCount(), entries);
    std::string many;
    for (int i = 0; i < 5000; ++i) many += "x\n";
    Run(many);
    EXPECT_EQ(first->line, 1);
    EXPECT_EQ(info.GetPosition(1, 1), first);
}

TEST_F(TokenizerTest, MissingHandlerOrSourceInfo) {
    log.ExpectErrors();
    NLX_BufferRam buffer;
    EXPECT_EQ(tokenizer.Tokenize(buffer, nullptr, &info), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(tokenizer.Tokenize(buffer, &handler, nullptr), NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

TEST_F(TokenizerTest, ReaderExpectsByKindAndStepsOncePastTheEnd) {
    log.ExpectErrors();
    Tokens tokens = Run("'set' x");
    NLX_DeviceScriptTokenReader reader;
    EXPECT_EQ(reader.Init(&tokens.list, nullptr), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    ASSERT_EQ(reader.Init(&tokens.list, &handler), NLX_STATUS_OK);
    // The text matches, the kind does not.
    EXPECT_EQ(reader.Expect(NLX_SCRIPT_TOKEN_IDENTIFIER, L"set"), NLX_STATUS_SCRIPT_BUILD_ERROR);
    EXPECT_EQ(handler.GetErrors().back().Format(), L"error 2: Expected 'set' before 'set'");
    EXPECT_EQ(reader.Expect(NLX_SCRIPT_TOKEN_STRING, L"string"), NLX_STATUS_OK);
    EXPECT_EQ(reader.GetText(), L"x");
    EXPECT_EQ(reader.Advance(), NLX_STATUS_OK);
    EXPECT_EQ(reader.GetKind(), NLX_SCRIPT_TOKEN_END);
    EXPECT_EQ(reader.Advance(), NLX_STATUS_OK);
    EXPECT_TRUE(reader.IsUsedUp());
    EXPECT_EQ(reader.GetKind(), NLX_SCRIPT_TOKEN_NONE);
    EXPECT_EQ(reader.GetText(), L"");
    EXPECT_EQ(reader.GetPosition(), nullptr);
    EXPECT_EQ(reader.Advance(), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(reader.Expect(NLX_SCRIPT_TOKEN_CLOSE, L")"), NLX_STATUS_SCRIPT_BUILD_ERROR);
    const NLX_DeviceScriptError& past = handler.GetErrors().back();
    EXPECT_EQ(past.GetSecondText(), L"end-of-file");
    EXPECT_EQ(past.GetPosition(), nullptr);

    NLX_DeviceScriptTokenReader unbound;
    ASSERT_EQ(unbound.Init(nullptr, &handler), NLX_STATUS_OK);
    EXPECT_EQ(unbound.Advance(), NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

TEST(DeviceScriptError, MessagesOfEveryKind) {
    NLX_DeviceScriptSourceInfo info;
    info.SetName(L"C:\\scripts\\a.txt");
    const NLX_DeviceScriptSourceEntry* line3 = info.GetPosition(3, 7);
    struct Case {
        int32_t kind;
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* message;
    };
    const Case cases[] = {
        {1, L"&", L"", L"Unknown token '&'"},
        {2, L"end", L"<end-of-file>", L"Expected 'end' before '<end-of-file>'"},
        {3, L",", L"", L"Unxpected token ','"},
        {4, L"foo", L"", L"Undeclared variable 'foo'"},
        {5, L"x", L"", L"Variable 'x' already declared"},
        {6, L"g", L"", L"Undeclared function 'g'"},
        {7, L"padleft", L"3 expected; 2 passed",
         L"Incorrect argument count for function 'padleft': 3 expected; 2 passed"},
        {8, L"+", L"256", L"Expression too deep at '+': more than 256 levels"},
        {9, L"a", L"b", L"<unhandled error code 9"},
    };
    for (const Case& c : cases) {
        NLX_DeviceScriptError error(c.kind, line3, c.first, c.second);
        EXPECT_EQ(error.Format(),
                  L"C:\\scripts\\a.txt(3): error " + std::to_wstring(c.kind) + L": " + c.message);
    }
    // Without a position, a named source or a line, no prefix.
    EXPECT_EQ(NLX_DeviceScriptError(4, nullptr, L"foo", L"").Format(),
              L"error 4: Undeclared variable 'foo'");
    NLX_DeviceScriptSourceInfo unnamed;
    EXPECT_EQ(NLX_DeviceScriptError(4, unnamed.GetPosition(1, 1), L"foo", L"").Format(),
              L"error 4: Undeclared variable 'foo'");
    EXPECT_EQ(NLX_DeviceScriptError(4, info.GetPosition(0, 1), L"foo", L"").Format(),
              L"error 4: Undeclared variable 'foo'");
}

TEST(DeviceScriptError, TheLogHandlerWritesErrorEntries) {
    nlx_test::LogCapture log;
    log.ExpectErrors();
    NLX_DeviceScriptSourceInfo info;
    info.SetName(L"/scripts/burn.txt");
    NLX_DeviceScriptErrorHandlerLog handler;
    EXPECT_EQ(handler.Report(5, info.GetPosition(2, 1), L"x"), NLX_STATUS_SCRIPT_BUILD_ERROR);
    EXPECT_EQ(handler.Report(1, nullptr, L"%S"), NLX_STATUS_SCRIPT_BUILD_ERROR);
    std::vector<std::wstring> texts;
    for (const auto& entry : log.EntriesOfType(NLX_LOG_ERROR)) texts.push_back(entry.text);
    EXPECT_EQ(texts, (std::vector<std::wstring>{
                         L"/scripts/burn.txt(2): error 5: Variable 'x' already declared",
                         L"error 1: Unknown token '%S'"}));
    EXPECT_EQ(handler.GetErrors().size(), 2u);
}

}  // namespace
