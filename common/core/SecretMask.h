#pragma once
// The text that stands for a secret value in every log and trace; the HTTP
// traces mask header values with the same text.

inline constexpr wchar_t NLX_LOG_SECRET_MASK[] = L"*****";
