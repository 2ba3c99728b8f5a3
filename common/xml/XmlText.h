#pragma once
// UTF-8 of the XML reader and writer: strict decoding (a document with a
// broken sequence is refused, never repaired) and single-character encoding.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Status.h"

// 105 (not traced) at the first byte that does not start a valid sequence
// (overlong forms, surrogates and values past U+10FFFF included).
NLX_Status NLX_XmlDecodeUtf8(std::string_view bytes, std::wstring& text);

// Appends the UTF-8 bytes of one code point (at most U+10FFFF, no surrogate).
void NLX_XmlAppendUtf8(uint32_t c, std::string& bytes);

// Characters XML 1.0 allows in a document.
inline bool NLX_XmlIsChar(uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The framework's internal code for a no-break space, written as "&#160;".
inline constexpr wchar_t NLX_XML_NO_BREAK_SPACE = 0x11;
