#include "kvxprotocol/ExpectedText.h"

#include <algorithm>
#include <cstring>

uint32_t NLX_FindExpectedText(const uint8_t* bytes, uint32_t count, const std::string& expected) {
    const uint32_t e = static_cast<uint32_t>(expected.size());
    for (uint32_t p = count > e ? count - e : 0; p < count; ++p)
        if (std::memcmp(bytes + p, expected.data(), std::min(e, count - p)) == 0)
            return p;
    return count;
}
