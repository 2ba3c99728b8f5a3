// The Cohu temperature/pressure log and clock tests against cohu_unit.py on a
// socat pseudo-terminal pair, the camera speaking Cohu over the line.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "devtest/CameraDeveloperTest.h"
#include "protocols-cohu-pelco-ntcip/peer/PelcoDUnit.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

using nlx_test::PelcoUnit;

class CohuLogTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PELCO_UNIT_TOOLS();
        // Made before any test runs: the log file goes into KVX, and an output stream creates the
        // file but not its folder.
        std::filesystem::create_directories(data.Path() / "KVX");
        camera.Prepare();
    }
    void TearDown() override {
        // The developer tests work on the camera, so they are stopped before it shuts down.
        NLX_StopDeveloperTests();
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    // The unit with these log lines.
    void Start(const std::vector<std::string>& entries) {
        // The stream is a temporary, closed at the end of this statement, so the whole file is on
        // disk before the unit starts and reads it.
        std::ofstream(folder / "entries") << [&] {
            std::string text;
            for (const std::string& e : entries) text += e + "\n";
            return text;
        }();
        ASSERT_TRUE(unit.Start(PelcoUnit::Link::kSerial, false, 2, "D",
                               {"--log-entries", folder / "entries"}))
            << unit.UnitLog();
        ASSERT_EQ(camera.Connect(unit.Address(2)), NLX_STATUS_OK);
    }
    NLX_Status RunTest(uint32_t test) {
        // Runs the test on its own thread and waits up to 60 s for it. The checks are EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        DeveloperTestThread thread(&camera, test, 0, 1, nullptr);
        EXPECT_EQ(thread.Start(), NLX_STATUS_OK);
        EXPECT_EQ(thread.WaitForExit(60000), NLX_STATUS_OK);
        return thread.GetExitStatus();
    }
    std::vector<std::string> Sent() {
        std::vector<std::string> sent;
        // Keeps the accepted commands without their "OK " prefix: "OK mLSd" becomes "mLSd".
        for (const std::string& line : unit.Record())
            if (line.starts_with("OK m"))
                sent.push_back(line.substr(3));
        return sent;
    }
    std::string Csv() {
        return nlx_test::ReadWholeFile((data.Path() / "KVX" / "TemperaturePressure.csv").string());
    }

    nlx_test::TempFolder folder;
    nlx_test::TempFolder data;
    // Declared after data, because members are built in declaration order and this one reads
    // data's path.
    nlx_test::ScopedEnv home{"XDG_DATA_HOME", data.Path().string()};
    PelcoUnit unit{"../../protocols-cohu-pelco-ntcip/peer/cohu_unit.py"};
    nlx_test::PelcoLinkCamera camera{NLX_PROTOCOL_COHU};
};

TEST_F(CohuLogTest, TheLogIsReadToItsEndMarkIntoTheCsvFile) {
    Start({"0012.5025.00", "0012.6025.50", "0012.7026.00"});
    EXPECT_EQ(RunTest(903), NLX_STATUS_OK) << unit.UnitLog();
    // Four requests for three entries: mLSd and the first two mL3 bring the entries, and the last
    // mL3 brings the end mark.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"mLSd", "mL3", "mL3", "mL3"}));
    EXPECT_EQ(Csv(), "1, 0012.5025.00\n2, 0012.6025.50\n3, 0012.7026.00\n");
    EXPECT_TRUE(log.Contains(L"Entry 3 - 0012.7026.00"));
    EXPECT_TRUE(log.Contains(L"End of temperature/pressure log"));
    EXPECT_TRUE(log.Contains(L"Writing temperature/pressure log to file '"));
}

TEST_F(CohuLogTest, AnEmptyLogLeavesAnEmptyFile) {
    // The reply of a log read holds 12 characters: the line reads the mark
    // cut, and logs its checksum as wrong.
    log.ExpectErrors();
    // Old content shows that an empty log clears the file rather than leaving it alone.
    std::ofstream(data.Path() / "KVX" / "TemperaturePressure.csv") << "old\n";
    Start({});
    EXPECT_EQ(RunTest(903), NLX_STATUS_OK);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"mLSd"}));
    EXPECT_EQ(Csv(), "");
    EXPECT_TRUE(log.Contains(L"Temperature/pressure log is empty"));
}

TEST_F(CohuLogTest, TheClockIsSetToTheLocalTimeWithAFourDigitYear) {
    Start({});
    {
        // 08:09 on 5 March 2027, local time one hour ahead of UTC.
        NLX_TestClock clock(1804234140000 - 3600000, 3600);
        EXPECT_EQ(RunTest(902), NLX_STATUS_OK);
    }
    EXPECT_EQ(RunTest(901), NLX_STATUS_OK);
    // The digits are hour 08, minute 09, day 05, month 03 and year 2027.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"mRTs080905032027", "mRTS"}));
    EXPECT_TRUE(log.Contains(L"080905032027")) << "the reply in the communication log";
}

}  // namespace
