/*
 * These tests drive message object pools through the create functions and Release, then judge the
 * result from the pools' counters. A probe class with its own pool stands beside the library's
 * pools and counts its destructions, so a test can tell a kept object from a deleted one. The
 * probe pool and the deletion count live for the whole program, so the tests either drain the pool
 * first or compare against a reading taken earlier.
 */
#include "protocols-other/MessagePools.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "comms/MessageFactory.h"
#include "comms/MessageHttp.h"
#include "protocols-other/MessageSonyVisca.h"
#include "support/FakeDevice.h"
#include "support/LogCapture.h"

namespace {

// Never set back to zero, so a test has to compare it with an earlier reading.
std::atomic<int> g_deleted{0};

// A pooled class built the way the protocols build theirs.
class PooledProbe : public nlx_test::TestPhysical {
  public:
    PooledProbe() { TraceText() << L"<Probe>"; }
    ~PooledProbe() override { ++g_deleted; }
    NLX_Status ResetForReuse() override {
        const NLX_Status status = nlx_test::TestPhysical::ResetForReuse();
        // Writes the constructor's text again, so that a reused probe shows the same trace as a
        // new one. After a failed base reset the text is left alone.
        if (status == NLX_STATUS_OK)
            TraceText() << L"<Probe>";
        return status;
    }
    NLX_Status ReturnToPool() override;
};

NLX_ObjectPool<PooledProbe>& PooledProbePool() {
    static NLX_ObjectPool<PooledProbe> pool(L"MsgProbe");
    return pool;
}
// Calls the accessor during static initialisation, so the pool is built then and not inside a
// test.
[[maybe_unused]] auto& s_pool = PooledProbePool();

NLX_Status PooledProbe::ReturnToPool() {
    return NLX_ReturnPooledMessage(PooledProbePool(), this);
}

NLX_Status CreatePooledProbe(int32_t id, NLX_Message*& out) {
    return NLX_CreatePooledMessage(PooledProbePool(), id, out);
}

class MessagePoolsTest : public nlx_test::LogTest {
  protected:
    // The held counts of 10 and 0 expected below depend on starting with an empty pool.
    void SetUp() override { PooledProbePool().Drain(); }
};

TEST_F(MessagePoolsTest, TheEleventhReturnGives104AndTheMessageIsDeleted) {
    std::vector<NLX_Message*> made;
    // None is released inside the loop, so these are eleven distinct objects, one more than the
    // pool will hold.
    for (int i = 0; i < 11; ++i) {
        NLX_Message* m = nullptr;
        ASSERT_EQ(CreatePooledProbe(5, m), NLX_STATUS_OK);
        made.push_back(m);
    }
    const NLX_ObjectPoolCounters before = PooledProbePool().GetCounters();
    for (int i = 0; i < 10; ++i) made[i]->Release();
    const int deleted = g_deleted.load();
    // A refused Return leaves the object with the caller, which is why it can still be released on
    // the next line.
    EXPECT_EQ(PooledProbePool().Return(static_cast<PooledProbe*>(made[10])),
              NLX_STATUS_NO_MORE_ITEMS);
    made[10]->Release();
    EXPECT_EQ(g_deleted.load(), deleted + 1);
    const NLX_ObjectPoolCounters after = PooledProbePool().GetCounters();
    EXPECT_EQ(after.held, 10u);
    EXPECT_EQ(after.highWater, 10u);
    EXPECT_EQ(after.returned, before.returned + 10);
    // Two refusals for one object: the direct Return, then the attempt made by Release before the
    // object is deleted.
    EXPECT_EQ(after.rejected, before.rejected + 2);

    // Taking them again leaves the high-water mark where it was.
    NLX_Message* again = nullptr;
    ASSERT_EQ(CreatePooledProbe(6, again), NLX_STATUS_OK);
    EXPECT_EQ(PooledProbePool().GetCounters().highWater, 10u);
    again->Release();
}

TEST_F(MessagePoolsTest, AnAcquireAfterAReturnGivesThatObjectReset) {
    NLX_Message* first = nullptr;
    ASSERT_EQ(CreatePooledProbe(5, first), NLX_STATUS_OK);
    auto* probe = static_cast<PooledProbe*>(first);
    // Trace, raw buffer and argument are dirtied on purpose, so that leftovers would show after
    // reuse.
    probe->TraceText() << L"<Addr=3>";
    const uint8_t bytes[] = {1, 2, 3};
    probe->SetRawBuffer(bytes, 3);
    probe->AppendRequestArgUInt(9);
    const uint32_t taken = PooledProbePool().GetCounters().taken;
    first->Release();
    NLX_Message* second = nullptr;
    ASSERT_EQ(CreatePooledProbe(7, second), NLX_STATUS_OK);
    // The pool was drained in SetUp, so the object just released is the one it has to give.
    EXPECT_EQ(second, first);
    EXPECT_EQ(PooledProbePool().GetCounters().taken, taken + 1);
    EXPECT_EQ(second->GetTraceText(), L"<Probe>");
    EXPECT_EQ(static_cast<PooledProbe*>(second)->GetRawLength(), 0u);
    EXPECT_EQ(second->GetMessageId(), 7);
    second->Release();
}

// A message that still has a parent cannot be reset: it is not kept.
TEST_F(MessagePoolsTest, AMessageWhoseResetFailsIsNotKept) {
    nlx_test::FakeDevice device;
    NLX_Message* child = nullptr;
    ASSERT_EQ(CreatePooledProbe(5, child), NLX_STATUS_OK);
    ASSERT_EQ(device.AddChild(child), NLX_STATUS_OK);
    const uint32_t rejected = PooledProbePool().GetCounters().rejected;
    log.ExpectErrors();
    EXPECT_NE(PooledProbePool().Return(static_cast<PooledProbe*>(child)), NLX_STATUS_OK);
    // The pool is empty here, so the refusal comes from the failed reset and not from a lack of
    // room.
    EXPECT_EQ(PooledProbePool().GetCounters().rejected, rejected + 1);
    EXPECT_EQ(PooledProbePool().GetCounters().held, 0u);
    // The parent has to go first, since the reset fails while the message still has one.
    device.RemoveChild(child);
    child->Release();
}

// Every pooled class of the library: after its first round of creations and
// releases, the same round allocates nothing.
struct PooledClass {
    const char* name;
    NLX_MessageCreator create;
    // The pools are different template types, so each row reads its own through a lambda without
    // captures, which converts to this pointer.
    NLX_ObjectPoolCounters (*counters)();
};
const PooledClass kPooledClasses[] = {
    {"MsgHttp", &NLX_CreateMessageHttp, [] { return NLX_MessageHttpPool().GetCounters(); }},
    {"MsgSonyVisca", &NLX_CreateMessageSonyVisca,
     [] { return NLX_MessageSonyViscaPool().GetCounters(); }},
    {"MsgProbe", &CreatePooledProbe, [] { return PooledProbePool().GetCounters(); }},
};

TEST_F(MessagePoolsTest, ACreateReleaseLoopAllocatesNothingAfterItsFirstRound) {
    for (const PooledClass& c : kPooledClasses) {
        SCOPED_TRACE(c.name);
        uint32_t allocated = 0;
        for (int round = 0; round < 4; ++round) {
            std::vector<NLX_Message*> messages(3);
            for (NLX_Message*& m : messages) ASSERT_EQ(c.create(1, m), NLX_STATUS_OK);
            for (NLX_Message* m : messages) m->Release();
            // The later rounds are compared with this reading and not with 3, because a pool may
            // already hold objects or have allocated some in earlier tests.
            if (round == 0)
                allocated = c.counters().allocated;
        }
        EXPECT_EQ(c.counters().allocated, allocated);
    }
}

}  // namespace
