#include "kvxprotocol/MessageSequenceKvx.h"

#include <gtest/gtest.h>

namespace {

TEST(KvxSlotIdToIndex, EitherRangeGivesTheSlotElse104) {
    struct Case {
        uint32_t id, first, last, secondFirst, secondLast;
        NLX_Status status;
        uint32_t index;
    };
    const Case cases[] = {
        {137, 133, 140, 0, 0, NLX_STATUS_OK, 4},
        {0, 133, 140, 0, 0, NLX_STATUS_OK, 0},  // the second range holds 0
        {141, 133, 140, 0, 0, NLX_STATUS_NO_MORE_ITEMS, 99},
        {352, 133, 140, 350, 357, NLX_STATUS_OK, 2},
    };
    for (const Case& c : cases) {
        uint32_t index = 99;
        EXPECT_EQ(NLX_KvxSlotIdToIndex(c.id, c.first, c.last, c.secondFirst, c.secondLast, index),
                  c.status)
            << c.id;
        EXPECT_EQ(index, c.index) << c.id;
    }
}

}  // namespace
