#include <gtest/gtest.h>

#include <cstdint>

#include "quendrel/shell/ProtocolToConnectionChoice.h"

namespace {

TEST(ProtocolToConnectionChoice, EveryProtocolNumberAndBeyond) {
    struct Case {
        uint32_t protocol;
        int32_t choice;
    };
    const Case cases[] = {
        {0, 1},
        {1, 1},
        {2, 0},
        {3, 5},
        {4, 3},
        {5, 4},
        {6, 7},
        {7, 8},
        {8, 9},
        {9, -1},
        {10, 10},
        {11, 6},
        {12, 11},
        {13, -1},
        {14, 12},
        {15, 13},
        {16, 14},
        {17, 15},
        {18, 1},
        {19, 16},
        {20, -1},
        {21, -1},
        {22, 17},
        {23, -1},
        {24, -1},
        {255, -1},
        {0x7FFFFFFFu, -1},
        {0xFFFFFFFFu, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.protocol);
        EXPECT_EQ(NLX_ProtocolToConnectionChoice(c.protocol), c.choice);
    }
}

}  // namespace
