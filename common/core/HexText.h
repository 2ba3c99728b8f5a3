#pragma once
// Hexadecimal text of byte runs.

#include <cstdint>
#include <string>

// Appends a dump of the bytes. Hex mode: "01 02 03 04 05 06 07 08  09" (an
// extra space before every eighth byte). Character mode: printable ASCII as
// itself, every other byte as "<0D>".
void NLX_AppendHexDump(const uint8_t* bytes, uint32_t count, std::wstring& text, bool characters);
