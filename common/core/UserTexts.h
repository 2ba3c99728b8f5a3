#pragma once
// Texts shown to the user: status codes, system error codes, and the display
// names of the system's enumerations.

#include <cstdint>
#include <string>

#include "core/Status.h"

// The system's text for an error number, cut before its first line end;
// "Unknown error code (0000007B)" when the system has none.
void NLX_GetWindowsErrorText(int32_t code, std::wstring& text);
// The text of the calling thread's last error (errno).
void NLX_GetLastErrorText(std::wstring& text);
