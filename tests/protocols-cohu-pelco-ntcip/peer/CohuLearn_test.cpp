// A learn on Cohu against cohu_unit.py behind speed_gate.py (a null modem
// that carries bytes only while both ends have one line speed): the unit is
// camera 3 at 4800 baud, the learn starts at camera 1 without a rate. The test
// clock moves only while the unit keeps silent for sure: a probe at another
// speed, or one for a camera other than 3 that is no broadcast.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <thread>

#include "core/Clock.h"
#include "protocols-cohu-pelco-ntcip/peer/PelcoDUnit.h"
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
        record = dir.File("gate");
        ASSERT_TRUE(gate.Start({nlx_test::PelcoPython(), nlx_test::PelcoUnitScript("speed_gate.py"),
                                "/dev/" + names[0], "/dev/" + names[1], record},
                               dir.File("gate.log")));
        ASSERT_TRUE(nlx_test::WaitUntil(
            [&] { return access((record + ".ready").c_str(), F_OK) == 0; }, 10000));
        const std::string unitRecord = dir.File("unit");
        ASSERT_TRUE(unit.Start(
            {nlx_test::PelcoPython(), nlx_test::PelcoUnitScript("cohu_unit.py"), "--serial",
             "/dev/" + names[1], "--baud", "4800", "--address", "3", "--record", unitRecord},
            dir.File("unit.log")));
        ASSERT_TRUE(nlx_test::WaitUntil(
            [&] { return access((unitRecord + ".ready").c_str(), F_OK) == 0; }, 10000));
    }
    void TearDown() override {
        StopPump();
        nlx_test::DrainWorker();
        parent.Devices().clear();
        unit.Stop();
        gate.Stop();
        for (const std::string& name : names) nlx_test::RemoveLeftoverDeviceName(name);
    }
    std::vector<std::string> Records() const {
        std::vector<std::string> lines;
        std::istringstream in(nlx_test::ReadWholeFile(record));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    bool UnitIsSilent() const {
        const std::vector<std::string> lines = Records();
        if (lines.empty())
            return false;
        const std::string& last = lines.back();
        if (last[0] == 'X')
            return true;
        const std::string frame = last.substr(last.find(' ') + 1);
        if (frame.size() < 4)
            return false;
        const std::string camera = frame.substr(2, 2);
        return camera != "03" && camera != "FF";
    }
    // At five times real time, as the Pelco D learn test does.
    void StartPump() {
        pumping = true;
        pump = std::thread([this] {
            while (pumping) {
                if (UnitIsSilent() && NLX_ClockWaiterCount() > 0)
                    clock.Advance(25);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }
    void StopPump() {
        pumping = false;
        if (pump.joinable())
            pump.join();
    }

    NLX_TestClock clock;
    nlx_test::ScratchFolder dir;
    nlx_test::PeerProcess gate;
    nlx_test::PeerProcess unit;
    std::vector<std::string> names;
    std::string record;
    nlx_test::LearnProgress progress;  // outlives the learn
    nlx_test::LearnParent parent;
    std::atomic<bool> pumping{false};
    std::thread pump;
};

TEST_F(CohuLearnTest, TheLearnWalksTheRatesAndFollowsTheAnsweringAddress) {
    StartPump();
    log.ExpectErrors();  // the silent rates and the answer from camera 3
    NLX_Address link;
    ASSERT_EQ(link.ParseQuiet(std::wstring(names[0].begin(), names[0].end())), NLX_STATUS_OK);
    link.SetTransport(NLX_TRANSPORT_SERIAL);
    link.SetBaudRate(0);
    link.SetDeviceAddress(1);
    NLX_LearnOption option;
    ASSERT_EQ(option.Set(link, NLX_PROTOCOL_COHU, link.GetPortName(), false, false, false),
              NLX_STATUS_OK);
    NLX_LearnOptions options;
    options.Add(option);
    auto* learn = new NLX_MessageSequenceLearn;
    learn->SetOptions(options);
    learn->SetCallback(&progress, nullptr, 0, 0, false);
    ASSERT_EQ(parent.AddChild(learn), NLX_STATUS_OK);
    ASSERT_EQ(learn->RunAsync(0), NLX_STATUS_OK);
    ASSERT_TRUE(parent.WaitDone(60000));
    EXPECT_EQ(parent.Status(), NLX_STATUS_OK);

    // The rates in the order tried; at the unit's, camera 1, the broadcast,
    // then camera 3.
    std::vector<std::string> rates;
    std::vector<std::string> cameras;
    for (const std::string& line : Records()) {
        const std::string rate = line.substr(1, line.find(' ') - 1);
        if (rates.empty() || rates.back() != rate)
            rates.push_back(rate);
        const std::string camera = line.substr(line.find(' ') + 3, 2);
        if (line[0] == 'B' && (cameras.empty() || cameras.back() != camera))
            cameras.push_back(camera);
    }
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
