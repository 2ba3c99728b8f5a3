#pragma once
// The answer of a console that echoes and prompts: a request is answered
// once an expected text ends the bytes held.

#include <cstdint>
#include <string>

// Where the expected text starts when it ends the bytes, whole or begun
// (the bytes before it are not the answer); count when it does not.
uint32_t NLX_FindExpectedText(const uint8_t* bytes, uint32_t count, const std::string& expected);
