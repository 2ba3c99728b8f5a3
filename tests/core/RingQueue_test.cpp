#include "core/RingQueue.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>
#include <vector>

namespace {

std::vector<int> Contents(NLX_RingQueue<int>& queue) {
    std::vector<int> out;
    for (int item : queue) out.push_back(item);
    return out;
}

// Every operation, at every place of the ring (wrapped or not), while it
// grows, and after it emptied from a large size, keeps the order a std::deque
// keeps.
TEST(RingQueue, KeepsTheOrderOfADequeThroughWrapGrowthAndRelease) {
    std::mt19937 random(7);
    NLX_RingQueue<int> queue;
    std::deque<int> model;
    int next = 0;
    for (int phase = 0; phase < 3; ++phase) {
        // Grow past the size at which an emptied ring gives its storage back.
        const size_t target = phase == 1 ? 3000 : 40;
        while (model.size() < target) {
            const int item = ++next;
            switch (random() % 3) {
                case 0:
                    queue.push_back(item);
                    model.push_back(item);
                    break;
                case 1:
                    queue.push_front(item);
                    model.push_front(item);
                    break;
                default: {
                    const size_t at = random() % (model.size() + 1);
                    auto it = queue.begin();
                    for (size_t i = 0; i < at; ++i) ++it;
                    queue.insert(it, item);
                    model.insert(model.begin() + static_cast<long>(at), item);
                }
            }
        }
        ASSERT_EQ(Contents(queue), std::vector<int>(model.begin(), model.end()));
        while (!model.empty()) {
            if (random() % 2 == 0) {
                ASSERT_EQ(queue.front(), model.front());
                queue.pop_front();
                model.pop_front();
            } else {
                const size_t at = random() % model.size();
                auto it = queue.begin();
                for (size_t i = 0; i < at; ++i) ++it;
                it = queue.erase(it);
                auto kept = model.erase(model.begin() + static_cast<long>(at));
                if (kept != model.end()) {
                    ASSERT_EQ(*it, *kept);
                } else {
                    ASSERT_TRUE(it == queue.end());
                }
            }
            ASSERT_EQ(queue.size(), model.size());
            if (model.size() % 7 == 0) {
                ASSERT_EQ(Contents(queue), std::vector<int>(model.begin(), model.end()));
            }
        }
        EXPECT_TRUE(queue.empty());
    }
}

}  // namespace
