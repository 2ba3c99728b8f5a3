// A learn on Cohu against cohu_unit.py behind speed_gate.py (a null modem
// that carries bytes only while both ends have one line speed): the unit is
// camera 3 at 4800 baud, the learn starts at camera 1 without a rate. The test
// clock moves only while the unit keeps silent for sure: a probe at another
// speed, or one for a camera other than 3 that is no broadcast.

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/Clock.h"
#include "protocols-cohu-pelco-ntcip/peer/PelcoDUnit.h"
#include "protocols-cohu-pelco-ntcip/peer/SpeedGate.h"
#include "protocols-other/LearnTestSupport.h"
#include "support/LogCapture.h"

namespace {

class CohuLearnTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PELCO_UNIT_TOOLS();
        if (access("/dev", W_OK) != 0)
            GTEST_SKIP() << "no right to make a pseudo-terminal link under /dev";
        const std::string tag = std::to_string(getpid());
        names = {"ttyNLXHC" + tag, "ttyNLXHU" + tag};
        for (const std::string& name : names) nlx_test::RemoveLeftoverDeviceName(name);
        ASSERT_TRUE(gate.Start(names[0], names[1], dir.File("gate"), dir.File("gate.log")));
        const std::string unitRecord = dir.File("unit");
        ASSERT_TRUE(unit.Start(
            {nlx_test::PelcoPython(), nlx_test::PelcoUnitScript("cohu_unit.py"), "--serial",
             "/dev/" + names[1], "--baud", "4800", "--address", "3", "--record", unitRecord},
            dir.File("unit.log")));
        ASSERT_TRUE(unit.WaitUntilReady(
            [&] { return access((unitRecord + ".ready").c_str(), F_OK) == 0; }));
    }
    void TearDown() override {
        gate.StopPump();
        nlx_test::DrainWorker();
        parent.Devices().clear();
        unit.Stop();
        gate.Stop();
        for (const std::string& name : names) nlx_test::RemoveLeftoverDeviceName(name);
    }
    // At the unit's speed it answers camera 3 and the broadcast.
    void StartPump() {
        gate.StartPump(clock, [](const std::string& frame) {
            if (frame.size() < 4)
                return false;
            const std::string camera = frame.substr(2, 2);
            return camera != "03" && camera != "FF";
        });
    }

    NLX_TestClock clock;
    nlx_test::ScratchFolder dir;
    nlx_test::SpeedGate gate;
    nlx_test::PeerProcess unit;
    std::vector<std::string> names;
    nlx_test::LearnProgress progress;  // outlives the learn
    nlx_test::LearnParent parent;
};

TEST_F(CohuLearnTest, TheLearnWalksTheRatesAndFollowsTheAnsweringAddress) {
    StartPump();
    log.ExpectErrors();  // the silent rates and the answer from camera 3
    NLX_Address link;
    ASSERT_EQ(link.ParseQuiet(std::wstring(names[0].begin(), names[0].end())), NLX_STATUS_OK);
    link.SetTransport(NLX_TRANSPORT_SERIAL);
    link.SetBaudRate(0);
    link.SetDeviceAddress(1);
    ASSERT_NO_FATAL_FAILURE(nlx_test::RunLearn(parent, progress, link, NLX_PROTOCOL_COHU));
    EXPECT_EQ(parent.Status(), NLX_STATUS_OK);

    // The rates in the order tried; at the unit's, camera 1, the broadcast,
    // then camera 3.
    const auto [rates, cameras] = gate.Walked();
    ASSERT_FALSE(rates.empty());
    EXPECT_EQ(rates.back(), "4800");
    EXPECT_GE(rates.size(), 2u);
    ASSERT_GE(cameras.size(), 3u);
    EXPECT_EQ(cameras[0], "01");
    EXPECT_EQ(cameras[1], "FF");
    EXPECT_EQ(cameras.back(), "03");
    ASSERT_EQ(parent.Devices().size(), 1u);
    NLX_Camera& found = *parent.Devices()[0];
    int32_t baud = 0;
    found.GetLinkParams()->GetAddress().GetBaudRate(baud);
    EXPECT_EQ(baud, 4800);
    EXPECT_EQ(found.GetLinkParams()->GetAddress().GetDeviceAddress(), 3);
    EXPECT_EQ(found.GetProtocol(), NLX_PROTOCOL_COHU);
    EXPECT_EQ(found.GetCameraModel(), 6);
}

}  // namespace
