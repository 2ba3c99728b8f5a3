#pragma once
// The field states of one row of the video-outputs dialog, by the output's
// type and codec.

#include <cstdint>

inline constexpr int32_t NLX_VIDEO_OUTPUT_ROW_FIELDS = 13;

struct NLX_VideoOutputRow {
    int32_t outputType = 0;  // 1 and 2 have editable fields
    int32_t codec = 0;       // 1 to 4 for an output of type 1
    // The dialog's state codes (3, 2, 0, or -1 for a field that does not
    // apply), in column order.
    int32_t fieldStates[NLX_VIDEO_OUTPUT_ROW_FIELDS] = {};
};

// Fills the states for the row's type and codec: 2 for types 1 and 2; any
// other type changes nothing and gives the type minus 2.
int32_t NLX_VideoOutputRowSetFieldStates(NLX_VideoOutputRow& row);
