/*
 * Converts between a picture ratio and its index, both ways through the kKnown table, so the order
 * of its rows fixes the index values callers use.
 */
#include "core/AspectRatio.h"

#include "core/SourceFile.h"

namespace {
constexpr int32_t kKnown[][2] = {{4, 3}, {16, 9}, {1, 1}};
}

NLX_Status NLX_AspectRatio::SetFromIndex(int32_t index) {
    width = height = 0;
    if (index < 0 || index > 2)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    width = kKnown[index][0];
    height = kKnown[index][1];
    return NLX_STATUS_OK;
}

int32_t NLX_AspectRatio::GetIndex() const {
    for (int32_t i = 0; i < 3; ++i) {
        if (width == kKnown[i][0] && height == kKnown[i][1])
            return i;
    }
    return -1;
}
