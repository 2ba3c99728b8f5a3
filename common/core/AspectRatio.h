#pragma once
// A picture aspect ratio; the known ones are 4:3, 16:9 and 1:1 (indexes 0 to 2).

#include <cstdint>

#include "core/Status.h"

struct NLX_AspectRatio {
    int32_t width = 0;
    int32_t height = 0;

    // Clears to 0:0, then sets the known ratio; 200 for another index.
    NLX_Status SetFromIndex(int32_t index);
    // -1 for a ratio that is not one of the three (2:2 included).
    int32_t GetIndex() const;
};
