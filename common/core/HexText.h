#pragma once
// Hexadecimal text of byte runs.

#include <cstdint>
#include <ostream>
#include <string>

#include "core/Status.h"

// Appends a dump of the bytes. Hex mode: "01 02 03 04 05 06 07 08  09" (an
// extra space before every eighth byte). Character mode: printable ASCII as
// itself, every other byte as "<0D>".
void NLX_AppendHexDump(const uint8_t* bytes, uint32_t count, std::wstring& text, bool characters);

// Up to eight hexadecimal digits of either case, most significant first:
// 102 for null characters, 200 for more than eight or another character
// (the output then 0).
NLX_Status NLX_HexToUInt32(const char* characters, uint32_t count, uint32_t& value);

// Clears the string, then two upper-case digits per byte without separators.
void NLX_BytesToHex(const uint8_t* bytes, uint32_t count, std::wstring& text);

// Switches the stream to upper-case hexadecimal, '0' as fill, with the
// field width for the next value, as message traces write their numbers.
std::wostream& NLX_StreamHex(std::wostream& stream, int width);
