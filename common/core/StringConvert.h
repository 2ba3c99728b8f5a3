#pragma once
// Conversions between wide text and 8-bit text: 7-bit ASCII, Latin-1 and
// UTF-8. Each converter empties its output first and reads its source up to
// the first zero character (or the end of a view, whichever comes first).
// A wide character is one code point; UTF-8 is written with one to four bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Status.h"

class NLX_Buffer;

// What a converter does with a character the target cannot hold, or with a
// malformed UTF-8 sequence.
using NLX_ConvertPolicy = uint32_t;
// Stop, leave the output empty, return 105 (traced).
inline constexpr NLX_ConvertPolicy NLX_CONVERT_FAIL = 0;
// Write "?" and go on; return 105, traced once at the end.
inline constexpr NLX_ConvertPolicy NLX_CONVERT_REPLACE_TRACE = 1;
// Write "?" and go on; return 105 untraced.
inline constexpr NLX_ConvertPolicy NLX_CONVERT_REPLACE = 2;
// Write "?" and go on; return 0.
inline constexpr NLX_ConvertPolicy NLX_CONVERT_REPLACE_SILENT = 3;

// Bytes 1..0x7F; other bytes follow the policy (a policy above 3 drops them).
NLX_Status NLX_AsciiToWide(const char* source, std::wstring& out, NLX_ConvertPolicy policy);
NLX_Status NLX_AsciiToWide(std::string_view source, std::wstring& out, NLX_ConvertPolicy policy);

// Every byte is the character of the same value; never fails.
NLX_Status NLX_Latin1ToWide(const char* source, std::wstring& out);
NLX_Status NLX_Latin1ToWide(std::string_view source, std::wstring& out);

// Malformed sequences follow the policy; a policy above 3 returns 200
// (traced) at the first one, keeping what was decoded so far. A byte that
// breaks a sequence is consumed with it. Values above U+10FFFF are malformed.
NLX_Status NLX_Utf8ToWide(const char* source, std::wstring& out, NLX_ConvertPolicy policy);
NLX_Status NLX_Utf8ToWide(std::string_view source, std::wstring& out, NLX_ConvertPolicy policy);

// Decodes all the bytes the buffer has left to read.
NLX_Status NLX_BufferUtf8ToWide(NLX_Buffer& source, std::wstring& out, NLX_ConvertPolicy policy);

// Text that arrived one byte per character, decoded as UTF-8 in place.
// Characters above 0xFF follow the policy (a policy above 3 keeps their low
// byte); malformed sequences always become "?" with 105.
NLX_Status NLX_RedecodeUtf8(std::wstring& text, NLX_ConvertPolicy policy);

// Characters 1..0x7F; others follow the policy (a policy above 3 drops them).
NLX_Status NLX_WideToAscii(const wchar_t* source, std::string& out, NLX_ConvertPolicy policy);
NLX_Status NLX_WideToAscii(std::wstring_view source, std::string& out, NLX_ConvertPolicy policy);

// Never fails once the source is there. Surrogate characters are written one
// by one as three bytes; a value above U+10FFFF is written as "?".
// Appends one code point as UTF-8; values above U+10FFFF become "?".
void NLX_AppendUtf8(std::string& out, uint32_t codepoint);

NLX_Status NLX_WideToUtf8(const wchar_t* source, std::string& out);
NLX_Status NLX_WideToUtf8(std::wstring_view source, std::string& out);

// Encodes all the bytes the buffer has left to read, taken as 16-bit
// little-endian units.
NLX_Status NLX_BufferWideToUtf8(NLX_Buffer& source, std::string& out);

// Copies the text as it is.
NLX_Status NLX_CopyNarrow(const char* source, std::string& out);

// The one UTF-8 decoder and encoder of the framework. The converters above
// follow their policies; text that must stay whole (zero characters
// included) goes through one of these rules, named for what happens to bytes
// that are not well-formed UTF-8 of Unicode scalar values (broken or
// overlong sequences, surrogates, values past U+10FFFF):
enum NLX_Utf8Rule : int {
    NLX_UTF8_STRICT,   // the text is refused (XML documents)
    NLX_UTF8_REPLACE,  // each byte that starts no valid sequence is U+FFFD
    NLX_UTF8_LATIN1,   // each such byte is the character of its value
};

// Reads the character at 'at' and moves past it. False only under
// NLX_UTF8_STRICT, for a malformed sequence ('at' then stays).
bool NLX_ReadUtf8(std::string_view bytes, size_t& at, uint32_t& value, NLX_Utf8Rule rule);
// Appends every character of the bytes; false (the output keeps what was
// decoded before) at the first malformed sequence under NLX_UTF8_STRICT.
bool NLX_DecodeUtf8(std::string_view bytes, std::wstring& out, NLX_Utf8Rule rule);
// Appends every character as UTF-8. A surrogate or a value past U+10FFFF
// refuses the text under NLX_UTF8_STRICT (false) and is U+FFFD otherwise.
bool NLX_EncodeUtf8(std::wstring_view text, std::string& out, NLX_Utf8Rule rule);
