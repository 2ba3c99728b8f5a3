/*
 * Covers the mapping of a slot identifier to a zero-based index in either of two ranges, and the
 * end of a sequence that runs with no device behind it. In the second test RunAsync itself reports
 * success; the failure reaches the host later as a completion, so the test waits for it.
 */
#include "kvxprotocol/MessageSequenceKvx.h"

#include <gtest/gtest.h>

#include "comms/MessageIds.h"
#include "comms/peer/PeerProcess.h"
#include "kvxprotocol/KvxTestSupport.h"
#include "support/LogCapture.h"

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
        // 99 shows whether the call wrote the index: 141 lies past 140 and leaves it alone, while
        // 352 gives 352 - 350 = 2.
        uint32_t index = 99;
        EXPECT_EQ(NLX_KvxSlotIdToIndex(c.id, c.first, c.last, c.secondFirst, c.secondLast, index),
                  c.status)
            << c.id;
        EXPECT_EQ(index, c.index) << c.id;
    }
}

class SequenceStartTest : public nlx_test::LogTest {};

TEST_F(SequenceStartTest, ASequenceWithoutCommParametersStillCompletesItsParent) {
    log.ExpectErrors();
    kvx_test::KvxDevice host;
    for (int32_t id : {NLX_MESSID_RESET, NLX_MESSID_KVX_MODE_SET}) {
        NLX_Message* sequence = nullptr;
        ASSERT_EQ(NLX_CreateMessageSequenceKvx(id, sequence), NLX_STATUS_OK);
        // Counted before the child is added, so that the completion from the previous identifier
        // cannot end this wait.
        const size_t before = host.CompletionCount();
        host.AddChild(sequence);  // no device: no link parameters either
        ASSERT_EQ(sequence->RunAsync(0), NLX_STATUS_OK);
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return host.CompletionCount() > before; }));
        EXPECT_EQ(host.Completions().back().status, NLX_STATUS_UNEXPECTED_NULL_POINTER) << id;
    }
}

}  // namespace
