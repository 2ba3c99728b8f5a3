#include "core/UserTexts.h"

#include <cerrno>
#include <cstring>

#include "core/Format.h"

void NLX_GetWindowsErrorText(int32_t code, std::wstring& text) {
    char buffer[512];
    // GNU strerror_r returns the text, which may or may not be the buffer.
    const char* message = strerror_r(code, buffer, sizeof buffer);
    if (message == nullptr || *message == '\0' || std::strncmp(message, "Unknown error", 13) == 0) {
        text = NLX_Format(L"Unknown error code (%08X)", static_cast<uint32_t>(code));
        return;
    }
    text = NLX_Format(L"%s", message);
    size_t end = text.find_first_of(L"\r\n");
    if (end != std::wstring::npos)
        text.resize(end);
}

void NLX_GetLastErrorText(std::wstring& text) {
    NLX_GetWindowsErrorText(errno, text);
}
