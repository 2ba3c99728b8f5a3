#pragma once
// Base64 of RFC 4648 ("A"-"Z", "a"-"z", "0"-"9", "+", "/", "=" padding), for
// user names and passwords, HTTP authentication headers and the analytics
// unit's messages.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Status.h"

// The output is emptied first; 102 for a null byte pointer.
NLX_Status NLX_Base64Encode(const uint8_t* bytes, size_t count, std::string& text);
NLX_Status NLX_Base64EncodeToWide(const uint8_t* bytes, size_t count, std::wstring& text);

// The output is emptied first. A character outside the alphabet and "=" is
// 200; a text that is not Base64 in form (a lone last character, "=" before
// the end) is 102. Only the bytes that the padding implies are dropped.
NLX_Status NLX_Base64Decode(const std::string& text, std::string& bytes);
NLX_Status NLX_Base64DecodeWide(const std::wstring& text, std::string& bytes);
