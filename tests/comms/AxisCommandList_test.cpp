#include "comms/AxisCommandList.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/FakeDevice.h"
#include "support/LogCapture.h"

namespace {

class AxisCommandListTest : public nlx_test::LogTest {
  protected:
    NLX_Status Read(const std::vector<uint32_t>& args) {
        message.ClearRequestArgs();
        for (uint32_t a : args) message.AppendRequestArgUInt(a);
        return list.Read(message);
    }
    nlx_test::TestPhysical message;
    NLX_AxisCommandList list;
};

TEST_F(AxisCommandListTest, GroupsOfFourFillTheTableAndALaterGroupWins) {
    ASSERT_EQ(Read({0, 3, 100, 18000, 2, 4, static_cast<uint32_t>(-65535), 0, 0, 1, 5, 7}),
              NLX_STATUS_OK);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.Get(0).command, NLX_AXIS_CMD_STOP);
    EXPECT_EQ(list.Get(0).value, 7);
    EXPECT_EQ(list.Get(2).command, NLX_AXIS_CMD_MOVE_AT);
    EXPECT_EQ(list.Get(2).speed, -65535);
    EXPECT_FALSE(list.Has(1));
    EXPECT_FALSE(list.Has(10));

    // A new read starts from an empty table.
    ASSERT_EQ(Read({}), NLX_STATUS_OK);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(AxisCommandListTest, AxisPastNineCommandPastFiveAndAShortGroupGive200) {
    log.ExpectErrors();
    const std::vector<std::vector<uint32_t>> bad = {
        {10, 1, 0, 0}, {9, 6, 0, 0}, {0, 3, 1, 2, 1, 3}, {static_cast<uint32_t>(-1), 1, 0, 0}};
    for (const auto& args : bad) EXPECT_EQ(Read(args), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Read({9, 5, 0, 0}), NLX_STATUS_OK);
}

}  // namespace
