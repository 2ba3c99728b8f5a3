#include "core/HexText.h"

namespace {
constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";

void AppendHexByte(std::wstring& text, uint8_t byte) {
    text.push_back(kHexDigits[byte >> 4]);
    text.push_back(kHexDigits[byte & 0x0F]);
}
}  // namespace

void NLX_AppendHexDump(const uint8_t* bytes, uint32_t count, std::wstring& text, bool characters) {
    if (bytes == nullptr) return;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t b = bytes[i];
        if (characters) {
            if (b >= 32 && b <= 126) {
                text.push_back(static_cast<wchar_t>(b));
            } else {
                text.push_back(L'<');
                AppendHexByte(text, b);
                text.push_back(L'>');
            }
            continue;
        }
        if (i > 0) text.push_back(L' ');
        if (i > 0 && i % 8 == 0) text.push_back(L' ');
        AppendHexByte(text, b);
    }
}
