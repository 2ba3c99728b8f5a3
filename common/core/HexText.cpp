#include "core/HexText.h"

#include <iomanip>

#include "core/SourceFile.h"

namespace {
constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";

void AppendHexByte(std::wstring& text, uint8_t byte) {
    text.push_back(kHexDigits[byte >> 4]);
    text.push_back(kHexDigits[byte & 0x0F]);
}
}  // namespace

void NLX_AppendHexDump(const uint8_t* bytes, uint32_t count, std::wstring& text, bool characters) {
    if (bytes == nullptr)
        return;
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
        if (i > 0)
            text.push_back(L' ');
        if (i > 0 && i % 8 == 0)
            text.push_back(L' ');
        AppendHexByte(text, b);
    }
}

NLX_Status NLX_HexToUInt32(const char* characters, uint32_t count, uint32_t& value) {
    value = 0;
    if (characters == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (count > 8)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    uint32_t v = 0;
    for (uint32_t i = 0; i < count; ++i) {
        char c = characters[i];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            digit = static_cast<uint32_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            digit = static_cast<uint32_t>(c - 'a' + 10);
        } else {
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        }
        v = v << 4 | digit;
    }
    value = v;
    return NLX_STATUS_OK;
}

void NLX_BytesToHex(const uint8_t* bytes, uint32_t count, std::wstring& text) {
    text.clear();
    if (bytes == nullptr)
        return;
    text.reserve(size_t{count} * 2);
    for (uint32_t i = 0; i < count; ++i) AppendHexByte(text, bytes[i]);
}

std::wostream& NLX_StreamHex(std::wostream& stream, int width) {
    return stream << std::hex << std::uppercase << std::setfill(L'0') << std::setw(width);
}
