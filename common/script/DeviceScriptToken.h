#pragma once
// The tokens of the device script language, the tokenizer that reads a whole
// script into a token list, and the reader the parser walks it with.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Status.h"
#include "script/DeviceScriptError.h"
#include "script/DeviceScriptSource.h"

class NLX_Buffer;

// Token kinds. Operators of expression nodes are stored as these codes.
// Keywords are identifiers that the parser recognises by their text.
inline constexpr int32_t NLX_SCRIPT_TOKEN_NONE = -1;    // being built, or past the end
inline constexpr int32_t NLX_SCRIPT_TOKEN_UNKNOWN = 0;  // reported as an unknown token
inline constexpr int32_t NLX_SCRIPT_TOKEN_END = 1;      // "<end-of-file>"
inline constexpr int32_t NLX_SCRIPT_TOKEN_OPEN = 2;     // (
inline constexpr int32_t NLX_SCRIPT_TOKEN_CLOSE = 3;    // )
inline constexpr int32_t NLX_SCRIPT_TOKEN_ASSIGN = 4;   // =
inline constexpr int32_t NLX_SCRIPT_TOKEN_COMMA = 5;
inline constexpr int32_t NLX_SCRIPT_TOKEN_NOT = 6;  // !
inline constexpr int32_t NLX_SCRIPT_TOKEN_PLUS = 7;
inline constexpr int32_t NLX_SCRIPT_TOKEN_MINUS = 8;
inline constexpr int32_t NLX_SCRIPT_TOKEN_MULTIPLY = 9;
inline constexpr int32_t NLX_SCRIPT_TOKEN_DIVIDE = 10;
inline constexpr int32_t NLX_SCRIPT_TOKEN_REMAINDER = 11;
inline constexpr int32_t NLX_SCRIPT_TOKEN_EQUAL = 12;
inline constexpr int32_t NLX_SCRIPT_TOKEN_NOT_EQUAL = 13;
inline constexpr int32_t NLX_SCRIPT_TOKEN_LESS = 14;
inline constexpr int32_t NLX_SCRIPT_TOKEN_LESS_EQUAL = 15;
inline constexpr int32_t NLX_SCRIPT_TOKEN_GREATER = 16;
inline constexpr int32_t NLX_SCRIPT_TOKEN_GREATER_EQUAL = 17;
inline constexpr int32_t NLX_SCRIPT_TOKEN_OR = 18;   // ||
inline constexpr int32_t NLX_SCRIPT_TOKEN_AND = 19;  // &&
inline constexpr int32_t NLX_SCRIPT_TOKEN_IDENTIFIER = 20;
inline constexpr int32_t NLX_SCRIPT_TOKEN_STRING = 21;  // text without the quotes
inline constexpr int32_t NLX_SCRIPT_TOKEN_NUMBER = 22;  // text as written

struct NLX_DeviceScriptToken {
    int32_t kind = NLX_SCRIPT_TOKEN_NONE;
    std::wstring text;
    const NLX_DeviceScriptSourceEntry* position = nullptr;  // where it starts
};

using NLX_DeviceScriptTokenList = std::vector<NLX_DeviceScriptToken>;

// Each input byte is one character (bytes 128 to 255 are U+0080 to U+00FF).
// A successful run leaves the list ending in exactly one end token; unknown
// characters become kind-0 tokens, are reported and do not fail the run.
class NLX_DeviceScriptTokenizer {
  public:
    // 102 without a handler or source info; a read error of the input ends
    // the run with its status, keeping the tokens read so far.
    NLX_Status Tokenize(NLX_Buffer& input, NLX_DeviceScriptErrorHandler* handler,
                        NLX_DeviceScriptSourceInfo* info);

    const NLX_DeviceScriptTokenList& GetTokens() const { return m_tokens; }

  private:
    // Reads one character; 'have' is false at the end of the input.
    NLX_Status Next(wchar_t& c, bool& have);
    NLX_Status PushBack();
    // Consumes the next character when it is the one given.
    NLX_Status Follows(wchar_t c, bool& follows);

    NLX_Status ReadToken(wchar_t c, bool& done);
    NLX_Status ReadComment();
    NLX_Status ReadString(wchar_t delimiter, std::wstring& text);
    NLX_Status ReadIdentifier(std::wstring& text);
    NLX_Status ReadNumber(std::wstring& text);
    NLX_Status ReadPair(wchar_t c);
    void Append(int32_t kind, std::wstring text);
    void AppendUnknown(wchar_t c);

    NLX_Buffer* m_input = nullptr;
    NLX_DeviceScriptErrorHandler* m_handler = nullptr;
    NLX_DeviceScriptSourceInfo* m_info = nullptr;
    NLX_DeviceScriptTokenList m_tokens;
    int32_t m_line = 1;
    int32_t m_column = 1;
    int32_t m_tokenLine = 1;  // where the token being read starts
    int32_t m_tokenColumn = 1;
};

// Walks a token list forward from its first token.
class NLX_DeviceScriptTokenReader {
  public:
    // 102 without a handler.
    NLX_Status Init(const NLX_DeviceScriptTokenList* tokens, NLX_DeviceScriptErrorHandler* handler);
    // One step, also once past the last token; 201 when already there, 102
    // without a list.
    NLX_Status Advance();
    // True past the last token (or without a list).
    bool IsUsedUp() const;

    // Of the current token; past the end -1, an empty text and no position.
    int32_t GetKind() const;
    const std::wstring& GetText() const;
    const NLX_DeviceScriptSourceEntry* GetPosition() const;

    // Advances over a token of the kind (only the kind is compared); else
    // reports "Expected '<text>' before '<current text>'" and returns 4000.
    NLX_Status Expect(int32_t kind, std::wstring_view expected);

  private:
    const NLX_DeviceScriptToken* Current() const;

    const NLX_DeviceScriptTokenList* m_tokens = nullptr;
    NLX_DeviceScriptErrorHandler* m_handler = nullptr;
    size_t m_index = 0;
};
