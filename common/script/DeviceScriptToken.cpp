#include "script/DeviceScriptToken.h"

#include <utility>

#include "core/Buffer.h"
#include "core/SourceFile.h"

namespace {

bool IsLetter(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_';
}

bool IsDigit(wchar_t c) {
    return c >= L'0' && c <= L'9';
}

// The white space below code 127 other than the line ends, which count lines.
bool IsBlank(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\v' || c == L'\f';
}

struct Pair {
    wchar_t first;
    int32_t single;  // the token without a following '='
    int32_t paired;  // with it
};

constexpr Pair kComparisonPairs[] = {
    {L'!', NLX_SCRIPT_TOKEN_NOT, NLX_SCRIPT_TOKEN_NOT_EQUAL},
    {L'=', NLX_SCRIPT_TOKEN_ASSIGN, NLX_SCRIPT_TOKEN_EQUAL},
    {L'<', NLX_SCRIPT_TOKEN_LESS, NLX_SCRIPT_TOKEN_LESS_EQUAL},
    {L'>', NLX_SCRIPT_TOKEN_GREATER, NLX_SCRIPT_TOKEN_GREATER_EQUAL},
};

struct Single {
    wchar_t c;
    int32_t kind;
};

constexpr Single kSingles[] = {
    {L'(', NLX_SCRIPT_TOKEN_OPEN},   {L')', NLX_SCRIPT_TOKEN_CLOSE},
    {L',', NLX_SCRIPT_TOKEN_COMMA},  {L'+', NLX_SCRIPT_TOKEN_PLUS},
    {L'-', NLX_SCRIPT_TOKEN_MINUS},  {L'*', NLX_SCRIPT_TOKEN_MULTIPLY},
    {L'/', NLX_SCRIPT_TOKEN_DIVIDE}, {L'%', NLX_SCRIPT_TOKEN_REMAINDER},
};

const std::wstring kEmpty;

}  // namespace

// ---- NLX_DeviceScriptTokenizer

NLX_Status NLX_DeviceScriptTokenizer::Tokenize(NLX_Buffer& input,
                                               NLX_DeviceScriptErrorHandler* handler,
                                               NLX_DeviceScriptSourceInfo* info) {
    if (!handler || !info)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    m_input = &input;
    m_handler = handler;
    m_info = info;
    m_tokens.clear();
    m_line = 1;
    m_column = 1;
    for (bool done = false; !done;) {
        m_tokenLine = m_line;
        m_tokenColumn = m_column;
        wchar_t c = 0;
        bool have = false;
        NLX_Status status = Next(c, have);
        if (status != NLX_STATUS_OK)
            return status;
        if (!have) {
            Append(NLX_SCRIPT_TOKEN_END, L"<end-of-file>");
            return NLX_STATUS_OK;
        }
        status = ReadToken(c, done);
        if (status != NLX_STATUS_OK)
            return status;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceScriptTokenizer::Next(wchar_t& c, bool& have) {
    uint8_t byte = 0;
    NLX_Status status = m_input->ReadByte(byte);
    have = status == NLX_STATUS_OK;
    if (status == NLX_STATUS_FILE_END_OF_FILE)
        return NLX_STATUS_OK;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    c = static_cast<wchar_t>(byte);
    ++m_column;
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceScriptTokenizer::PushBack() {
    NLX_Status status = m_input->SeekRead(NLX_SEEK_CURRENT, -1);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    --m_column;
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceScriptTokenizer::Follows(wchar_t c, bool& follows) {
    wchar_t next = 0;
    bool have = false;
    follows = false;
    NLX_Status status = Next(next, have);
    if (status != NLX_STATUS_OK || !have)
        return status;
    follows = next == c;
    return follows ? NLX_STATUS_OK : PushBack();
}

NLX_Status NLX_DeviceScriptTokenizer::ReadToken(wchar_t c, bool& done) {
    done = false;
    NLX_Status status = NLX_STATUS_OK;
    if (c == L'\r' || c == L'\n') {
        bool pair = false;
        if (c == L'\r')
            status = Follows(L'\n', pair);
        ++m_line;
        m_column = 1;
        return status;
    }
    if (c == L'#')
        return ReadComment();
    if (c == L'"' || c == L'\'') {
        std::wstring text;
        status = ReadString(c, text);
        if (status == NLX_STATUS_OK)
            Append(NLX_SCRIPT_TOKEN_STRING, std::move(text));
        return status;
    }
    for (const Pair& pair : kComparisonPairs) {
        if (c != pair.first)
            continue;
        bool paired = false;
        status = Follows(L'=', paired);
        if (status == NLX_STATUS_OK)
            Append(paired ? pair.paired : pair.single,
                   paired ? std::wstring{c, L'='} : std::wstring(1, c));
        return status;
    }
    if (c == L'&' || c == L'|')
        return ReadPair(c);
    for (const Single& single : kSingles) {
        if (c == single.c) {
            Append(single.kind, std::wstring(1, c));
            return NLX_STATUS_OK;
        }
    }
    std::wstring text(1, c);
    if (IsLetter(c)) {
        status = ReadIdentifier(text);
        if (status == NLX_STATUS_OK)
            Append(NLX_SCRIPT_TOKEN_IDENTIFIER, std::move(text));
        return status;
    }
    if (IsDigit(c) || c == L'.') {
        status = ReadNumber(text);
        if (status == NLX_STATUS_OK)
            Append(NLX_SCRIPT_TOKEN_NUMBER, std::move(text));
        return status;
    }
    if (!IsBlank(c))
        AppendUnknown(c);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceScriptTokenizer::ReadComment() {
    for (;;) {
        wchar_t c = 0;
        bool have = false;
        NLX_Status status = Next(c, have);
        if (status != NLX_STATUS_OK || !have)
            return status;
        if (c == L'\r' || c == L'\n')
            return PushBack();
    }
}

NLX_Status NLX_DeviceScriptTokenizer::ReadString(wchar_t delimiter, std::wstring& text) {
    for (;;) {
        wchar_t c = 0;
        bool have = false;
        NLX_Status status = Next(c, have);
        // An unterminated literal ends silently at the end of the input.
        if (status != NLX_STATUS_OK || !have || c == delimiter)
            return status;
        text.push_back(c);
    }
}

NLX_Status NLX_DeviceScriptTokenizer::ReadIdentifier(std::wstring& text) {
    for (;;) {
        wchar_t c = 0;
        bool have = false;
        NLX_Status status = Next(c, have);
        if (status != NLX_STATUS_OK || !have)
            return status;
        if (!IsLetter(c) && !IsDigit(c))
            return PushBack();
        text.push_back(c);
    }
}

// Digits with at most one full stop and one minus sign, wherever they stand:
// "10-1" is one token (read as 10 by the parser), "10 - 1" a subtraction.
NLX_Status NLX_DeviceScriptTokenizer::ReadNumber(std::wstring& text) {
    bool stop = text[0] == L'.';
    bool minus = false;
    for (;;) {
        wchar_t c = 0;
        bool have = false;
        NLX_Status status = Next(c, have);
        if (status != NLX_STATUS_OK || !have)
            return status;
        if (c == L'.' && !stop) {
            stop = true;
        } else if (c == L'-' && !minus) {
            minus = true;
        } else if (!IsDigit(c)) {
            return PushBack();
        }
        text.push_back(c);
    }
}

// "&&" and "||"; a single one of them is an unknown token.
NLX_Status NLX_DeviceScriptTokenizer::ReadPair(wchar_t c) {
    bool paired = false;
    NLX_Status status = Follows(c, paired);
    if (status != NLX_STATUS_OK)
        return status;
    if (paired)
        Append(c == L'&' ? NLX_SCRIPT_TOKEN_AND : NLX_SCRIPT_TOKEN_OR, std::wstring(2, c));
    else
        AppendUnknown(c);
    return NLX_STATUS_OK;
}

void NLX_DeviceScriptTokenizer::Append(int32_t kind, std::wstring text) {
    m_tokens.push_back({kind, std::move(text), m_info->GetPosition(m_tokenLine, m_tokenColumn)});
}

void NLX_DeviceScriptTokenizer::AppendUnknown(wchar_t c) {
    Append(NLX_SCRIPT_TOKEN_UNKNOWN, std::wstring(1, c));
    // Not passed on: the parser fails when it reaches the token.
    m_handler->Report(NLX_SCRIPT_ERROR_UNKNOWN_TOKEN, m_tokens.back().position,
                      m_tokens.back().text);
}

// ---- NLX_DeviceScriptTokenReader

NLX_Status NLX_DeviceScriptTokenReader::Init(const NLX_DeviceScriptTokenList* tokens,
                                             NLX_DeviceScriptErrorHandler* handler) {
    if (!handler)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    m_tokens = tokens;
    m_handler = handler;
    m_index = 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceScriptTokenReader::Advance() {
    if (!m_tokens)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (m_index >= m_tokens->size())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    ++m_index;
    return NLX_STATUS_OK;
}

bool NLX_DeviceScriptTokenReader::IsUsedUp() const {
    return Current() == nullptr;
}

const NLX_DeviceScriptToken* NLX_DeviceScriptTokenReader::Current() const {
    if (!m_tokens || m_index >= m_tokens->size())
        return nullptr;
    return &(*m_tokens)[m_index];
}

int32_t NLX_DeviceScriptTokenReader::GetKind() const {
    const NLX_DeviceScriptToken* token = Current();
    return token ? token->kind : NLX_SCRIPT_TOKEN_NONE;
}

const std::wstring& NLX_DeviceScriptTokenReader::GetText() const {
    const NLX_DeviceScriptToken* token = Current();
    return token ? token->text : kEmpty;
}

const NLX_DeviceScriptSourceEntry* NLX_DeviceScriptTokenReader::GetPosition() const {
    const NLX_DeviceScriptToken* token = Current();
    return token ? token->position : nullptr;
}

NLX_Status NLX_DeviceScriptTokenReader::Expect(int32_t kind, std::wstring_view expected) {
    if (!m_handler)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const NLX_DeviceScriptToken* token = Current();
    if (token && token->kind == kind)
        return Advance();
    if (!token)
        return m_handler->Report(NLX_SCRIPT_ERROR_EXPECTED, nullptr, expected, L"end-of-file");
    return m_handler->Report(NLX_SCRIPT_ERROR_EXPECTED, token->position, expected, token->text);
}
