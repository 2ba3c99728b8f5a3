#pragma once
// A broken-down date and time without a zone; -1 in every field means unset.

#include <cstdint>

struct NLX_Timestamp {
    int32_t year = -1;
    int32_t month = -1;       // 1-12
    int32_t day = -1;         // 1-31
    int32_t dayOfWeek = -1;   // 0 = Sunday
    int32_t hour = -1;
    int32_t minute = -1;
    int32_t second = -1;
    int32_t millisecond = -1;

    // The date fields hold a calendar date.
    bool IsDateValid() const;
};
