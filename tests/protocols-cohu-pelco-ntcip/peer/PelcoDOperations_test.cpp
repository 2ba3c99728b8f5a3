// The Pelco D operation sequences against the Pelco D unit on a
// pseudo-terminal pair: the frames each sends, as the unit recorded them.

#include <gtest/gtest.h>

#include <algorithm>

#include "protocols-cohu-pelco-ntcip/peer/PelcoDUnit.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::PelcoLinkCamera;
using nlx_test::PelcoUnit;

using Frames = std::vector<std::string>;

class PelcoDOperationLinkTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PELCO_UNIT_TOOLS();
        ASSERT_TRUE(unit.Start(PelcoUnit::Link::kSerial, false, 1, "O")) << unit.UnitLog();
        ASSERT_EQ(camera.Connect(unit.Address(1)), NLX_STATUS_OK);
        camera.Prepare();
        camera.GetCameraParameters()->model = 7;
    }
    void TearDown() override {
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    // Runs one operation; the frames the unit took for it.
    Frames Operation(int32_t id, const std::vector<uint32_t>& args,
                     NLX_Status expected = NLX_STATUS_OK) {
        const size_t before = unit.Record().size();
        EXPECT_EQ(camera.Exchange(id, args).status, expected) << id;
        Frames frames = unit.Record();
        frames.erase(frames.begin(), frames.begin() + std::min(before, frames.size()));
        return frames;
    }

    PelcoUnit unit;
    PelcoLinkCamera camera{NLX_PROTOCOL_PELCO_D};
};

const Frames kModelGet = {"OK FF010045000046", "OK FF010051000052", "OK FF010053000054"};

Frames Then(Frames first, const Frames& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

}  // namespace

TEST_F(PelcoDOperationLinkTest, CommandsOfTheShortOperations) {
    EXPECT_EQ(Operation(NLX_MESSID_CAMERA_PASS_THROUGH_SET, {1}), Frames{"OK FF010003004549"});
    EXPECT_EQ(Operation(NLX_MESSID_OSD_MENU_COMMAND, {2}),
              (Frames{"OK FF010008000A13", "OK FF010000000001"}));
    EXPECT_EQ(Operation(NLX_MESSID_WHITE_BALANCE_GAIN_SET, {5, 0x20}), Frames{"OK FF01003B042060"});
    // Model 15 with no change between PAL and NTSC settles at once.
    camera.GetCameraParameters()->model = 15;
    EXPECT_EQ(Operation(NLX_MESSID_VIDEO_OUTPUT_FORMAT_SET, {1}), Frames{"OK FF01007F020082"});
    camera.GetCameraParameters()->model = 7;
    EXPECT_EQ(Operation(NLX_MESSID_IMAGE_STABILIZATION_SET, {2}),
              (Frames{"OK FF010003005155", "OK FF010003005256"}));
    EXPECT_EQ(Operation(NLX_MESSID_RESET, {1}), Then({"OK FF01000F000010"}, kModelGet));
    EXPECT_EQ(Operation(NLX_MESSID_CAMERA_SETTINGS_RESET, {0}),
              Then({"OK FF01002900002A"}, kModelGet));
}

TEST_F(PelcoDOperationLinkTest, ProtocolAndAddressGoToEveryUnitAsABroadcast) {
    // No unit answers a broadcast (its waits time out: keep them short), and
    // the link reopens for its other device address.
    log.ExpectErrors();
    camera.GetLinkParams()->SetResponseTimeouts(300, 300);
    const Frames protocol = Operation(NLX_MESSID_SERIAL_PROTOCOL_SET, {NLX_PROTOCOL_PELCO_D});
    ASSERT_GE(protocol.size(), 5u);
    EXPECT_EQ(protocol.front(), "OK FF01004500458B");
    EXPECT_EQ(protocol[1], "OK FFFE000F01000E");  // station 254: address 1, Pelco D
    EXPECT_EQ(Frames(protocol.end() - 3, protocol.end()), kModelGet);
    EXPECT_EQ(camera.GetProtocol(), NLX_PROTOCOL_PELCO_D);

    const Frames address = Operation(NLX_MESSID_MULTI_DROP_ID_SET, {5});
    ASSERT_GE(address.size(), 5u);
    EXPECT_EQ(address[1], "OK FFFE000F050012");
    EXPECT_EQ(address.back(), "OK FF050053000058");  // the unit found at its new address
    EXPECT_EQ(camera.GetLinkParams()->GetAddress().GetDeviceAddress(), 5);
    EXPECT_TRUE(log.Contains(L"PelcoD - Camera address is currently 5"));
}
