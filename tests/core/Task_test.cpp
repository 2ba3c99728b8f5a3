/*
 * Exercises a waitable queue through its plain, ordered and selective operations, then its link to
 * a select event and its use from several threads. The queue works on pointers to items that the
 * tests own, so an item has to outlive its stay in the queue. Most results are checked by emptying
 * the queue with Drain and comparing the ids in the order they come out. The last test leaves the
 * queue aside and checks how a forwarder disposes of the task given to it.
 */
#include "core/Task.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "SyncTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::CountingTask;
using nlx_test::TaskCounters;

struct Item {
    uint32_t key;
    int id;
};

using Queue = NLX_CollectionSafeWaitable<Item>;

// Pops with a zero time-out until the queue reports nothing left, so an empty queue ends the loop
// without blocking. The last, failed pop has to set the pointer back to null, which the check
// after the loop relies on.
template <class Q>
std::vector<int> Drain(Q& queue) {
    std::vector<int> ids;
    Item* item = nullptr;
    while (queue.PopFront(0, item) == NLX_STATUS_OK) ids.push_back(item->id);
    EXPECT_EQ(item, nullptr);
    return ids;
}

class TaskQueueTest : public nlx_test::LogTest {};

TEST_F(TaskQueueTest, PushBackPushFrontAndEmptyPop) {
    Queue queue;
    Item a{0, 1}, b{0, 2}, c{0, 3};
    // Starts out non-null so that the check below proves that a failed pop clears it.
    Item* out = &a;
    EXPECT_EQ(queue.PopFront(0, out), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(out, nullptr);
    queue.PushBack(&a);
    queue.PushBack(&b);
    queue.PushFront(&c);
    EXPECT_EQ(queue.GetCount(), 3u);
    EXPECT_EQ(Drain(queue), (std::vector<int>{3, 1, 2}));
}

TEST_F(TaskQueueTest, InsertOrderedByTickKeysAcrossWrapAround) {
    Queue queue;
    auto keyOf = [](Item* item) { return item->key; };
    std::vector<Item> items = {{5, 1},    {0xFFFFFFF0u, 2}, {5, 3},
                               {0x10, 4}, {0xFFFFFFF0u, 5}, {0, 6}};
    // Seen as a signed 32-bit distance from 0, 0xFFFFFFF0 is -16, so ids 2 and 5 go ahead of id 6.
    for (Item& item : items) queue.InsertOrdered(&item, item.key, keyOf);
    // 0xFFFFFFF0 comes before 0 across the wrap; equal keys keep their order.
    EXPECT_EQ(Drain(queue), (std::vector<int>{2, 5, 6, 1, 3, 4}));
}

TEST_F(TaskQueueTest, TakeMatching) {
    Queue queue;
    Item a{0, 1}, b{0, 2}, c{0, 3};
    Item* out = nullptr;
    // An empty queue times out even though the predicate accepts anything; a queue with items but
    // no match gives NLX_STATUS_NOT_FOUND instead.
    EXPECT_EQ(queue.TakeMatching([](Item*) { return true; }, out), NLX_STATUS_TIME_OUT);
    queue.PushBack(&a);
    queue.PushBack(&b);
    queue.PushBack(&c);
    EXPECT_EQ(queue.TakeMatching([](Item* i) { return i->id == 9; }, out), NLX_STATUS_NOT_FOUND);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(queue.TakeMatching([](Item* i) { return i->id == 2; }, out), NLX_STATUS_OK);
    EXPECT_EQ(out, &b);
    // The counts still match the items: both are there, then nothing.
    EXPECT_EQ(Drain(queue), (std::vector<int>{1, 3}));
}

TEST_F(TaskQueueTest, SelectFlavourWakesASelectList) {
    NLX_CollectionSafeWaitable<Item, NLX_SelectEvent> queue;
    Item a{0, 1};
    queue.PushBack(&a);  // before the event exists: counted, not signalled
    ASSERT_EQ(queue.GetEvent().Create(), NLX_STATUS_OK);
    NLX_SelectEventList list;
    list.AddHandle(queue.GetEvent().GetHandle(), 1);
    EXPECT_EQ(list.Wait({0, 0}), NLX_STATUS_TIME_OUT);
    Item b{0, 2};
    std::thread producer([&] { queue.PushBack(&b); });
    ASSERT_EQ(list.Wait({10, 0}), NLX_STATUS_OK);
    producer.join();
    EXPECT_TRUE(list.IsSignalled(queue.GetEvent().GetHandle()));
    Item* out = nullptr;
    // One wake-up, two items: the first was queued before the event existed and shows up only in
    // the count.
    ASSERT_EQ(queue.PopFront(0, out), NLX_STATUS_OK);
    EXPECT_EQ(out, &a);
    ASSERT_EQ(queue.PopFront(0, out), NLX_STATUS_OK);
    EXPECT_EQ(out, &b);
}

// On demand the event carries only the item pushed after an arming, once;
// the count carries every item.
TEST_F(TaskQueueTest, OnDemandEventSignalsOnlyAfterArming) {
    NLX_CollectionSafeWaitable<Item, NLX_SelectEvent> queue;
    queue.SetEventOnDemand();
    ASSERT_EQ(queue.GetEvent().Create(), NLX_STATUS_OK);
    const int handle = queue.GetEvent().GetHandle();
    // Polls with a new list and no waiting. A successful wait uses the signal up, so two calls in
    // a row can give true and then false.
    auto signalled = [&] {
        NLX_SelectEventList list;
        list.AddHandle(handle, 0);
        return list.Wait({0, 0}) == NLX_STATUS_OK;
    };
    Item a{0, 1};
    Item b{0, 2};
    Item c{0, 3};
    queue.PushBack(&a);
    EXPECT_FALSE(signalled());
    EXPECT_TRUE(queue.WaitForItem(0));
    EXPECT_FALSE(queue.ArmEvent());  // an item is queued: take it without waiting
    EXPECT_EQ(Drain(queue), (std::vector<int>{1}));
    EXPECT_FALSE(queue.WaitForItem(0));

    EXPECT_TRUE(queue.ArmEvent());
    std::thread producer([&] { queue.PushFront(&b); });
    producer.join();
    queue.PushBack(&c);
    EXPECT_TRUE(signalled());
    EXPECT_FALSE(signalled());  // once for the arming, not per item
    EXPECT_EQ(Drain(queue), (std::vector<int>{2, 3}));
}

TEST_F(TaskQueueTest, ProducersAndAConsumerOnSeveralThreads) {
    Queue queue;
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    // Sized in full beforehand because the queue holds pointers into it; growing the vector would
    // leave them dangling.
    std::vector<Item> items(kThreads * kEach);
    std::vector<std::thread> producers;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // A producer writes just its own slice, so no two threads touch one item: t = 2, i
                // = 3 is element 1003.
                Item& item = items[t * kEach + i];
                item = {static_cast<uint32_t>(t), i};
                queue.PushBack(&item);
            }
        });
    }
    std::vector<int> next(kThreads, 0);
    for (int n = 0; n < kThreads * kEach; ++n) {
        Item* out = nullptr;
        ASSERT_EQ(queue.PopFront(10000, out), NLX_STATUS_OK);
        EXPECT_EQ(out->id, next[out->key]++);  // each producer's order is kept
    }
    for (std::thread& t : producers) t.join();
    EXPECT_EQ(queue.GetCount(), 0u);
}

TEST_F(TaskQueueTest, ForwarderDestroyedWithoutRunningReleasesItsTask) {
    TaskCounters counters;
    { NLX_TaskPtr forwarder(new NLX_TaskWorkerThreadForwarder(new CountingTask(counters))); }
    // The forwarder owned the counting task: destroying it released that task once without running
    // it.
    EXPECT_EQ(counters.ran.load(), 0);
    EXPECT_EQ(counters.released.load(), 1);
    NLX_TaskNull null;
    EXPECT_EQ(null.Run(), NLX_STATUS_OK);
    EXPECT_EQ(null.ResetForReuse(), NLX_STATUS_OK);
}

}  // namespace
