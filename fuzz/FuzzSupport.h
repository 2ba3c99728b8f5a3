#pragma once
// What every fuzz target shares: the check that a parser answers with one of
// the framework's status codes, and the bytes as the wide text the parsers
// of texts take.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/Status.h"

namespace nlx_fuzz {

// A parser's answer is 0 or one of the framework's codes; anything else is
// a finding.
inline void CheckStatus(NLX_Status status, const char* what) {
    if (status == NLX_STATUS_OK || NLX_StatusIsKnown(status))
        return;
    std::fprintf(stderr, "%s returned %d, which is no status code\n", what,
                 static_cast<int>(status));
    std::abort();
}

// An invariant that does not hold is a finding.
inline void Require(bool holds, const char* what) {
    if (holds)
        return;
    std::fprintf(stderr, "invariant failed: %s\n", what);
    std::abort();
}

// Each byte one character (Latin-1), as a device's text arrives here.
inline std::wstring Widened(const uint8_t* data, size_t size) {
    std::wstring text;
    text.reserve(size);
    for (size_t i = 0; i < size; ++i) text += static_cast<wchar_t>(data[i]);
    return text;
}

}  // namespace nlx_fuzz
