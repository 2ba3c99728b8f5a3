#include "comms/ObjectPool.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/LogCapture.h"

namespace {

struct Item {
    static inline int live = 0;
    Item() { ++live; }
    ~Item() { --live; }
    NLX_Status ResetForReuse() { return resetStatus; }
    NLX_Status resetStatus = NLX_STATUS_OK;
};

TEST(ObjectPool, KeepsTenAndCountsEveryMove) {
    {
        NLX_ObjectPool<Item> pool(L"Test");
        std::vector<Item*> items(11);
        for (auto& item : items) ASSERT_EQ(pool.Acquire(item), NLX_STATUS_OK);
        EXPECT_EQ(pool.GetCounters().allocated, 11u);
        for (int i = 0; i < 10; ++i) EXPECT_EQ(pool.Return(items[i]), NLX_STATUS_OK);
        EXPECT_EQ(pool.Return(items[10]), NLX_STATUS_NO_MORE_ITEMS);
        delete items[10];
        auto c = pool.GetCounters();
        EXPECT_EQ(c.held, 10u);
        EXPECT_EQ(c.highWater, 10u);
        EXPECT_EQ(c.returned, 10u);
        EXPECT_EQ(c.rejected, 1u);

        Item* again = nullptr;
        ASSERT_EQ(pool.Acquire(again), NLX_STATUS_OK);
        EXPECT_EQ(again, items[9]);  // the last idle one
        EXPECT_EQ(pool.GetCounters().taken, 1u);
        EXPECT_EQ(pool.GetCounters().allocated, 11u);

        again->resetStatus = NLX_STATUS_OPERATION_FAILED;
        EXPECT_EQ(pool.Return(again), NLX_STATUS_OPERATION_FAILED);
        EXPECT_EQ(pool.GetCounters().rejected, 2u);
        delete again;
        EXPECT_EQ(Item::live, 9);
    }
    EXPECT_EQ(Item::live, 0);  // the pool deletes its idle objects
}

}  // namespace
