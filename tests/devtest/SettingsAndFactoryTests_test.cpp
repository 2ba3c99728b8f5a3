// The single-setting tests, the Cohu log's protocol check and the factory
// tests that need no device side, on an unlinked camera whose walk is held:
// what a test writes stays pending. Prompts go through the UI stand-in,
// whose posted work the test runs as its user-interface thread.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "camera/CameraWalkTestSupport.h"
#include "core/Clock.h"
#include "devtest/CameraDeveloperTest.h"
#include "support/LogCapture.h"
#include "support/UIServicesStandIn.h"

namespace {

class FactoryTestsTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        log.ExpectErrors();
        ASSERT_EQ(camera->GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
    }
    void TearDown() override {
        NLX_StopDeveloperTests();
        camera->GetSettingSemaphore().Release(1);
        camera.reset();
    }
    void UseCamera(NLX_eMessageProtocol protocol) {
        camera->GetSettingSemaphore().Release(1);
        camera = std::make_unique<nlx_test::WalkCamera>(protocol);
        ASSERT_EQ(camera->GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
    }
    // Runs one test to its end, moving the clock through its pauses, and
    // gives its status.
    NLX_Status RunTest(uint32_t test, const std::vector<NLX_Variant>* parameters = nullptr) {
        DeveloperTestThread thread(camera.get(), test, 0, 1, parameters);
        EXPECT_EQ(thread.Start(), NLX_STATUS_OK);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!thread.HasExited() && std::chrono::steady_clock::now() < deadline) {
            if (NLX_ClockWaiterCount() > 0)
                clock.Advance(100);
            else
                std::this_thread::yield();
        }
        EXPECT_TRUE(thread.HasExited()) << test;
        thread.WaitForExit(NLX_INFINITE);
        return thread.GetExitStatus();
    }
    bool WaitFor(const std::function<bool()>& ready) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ready() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        return ready();
    }
    size_t Count(std::wstring_view fragment) {
        size_t n = 0;
        for (const auto& entry : log.Entries()) n += entry.text == fragment;
        return n;
    }

    NLX_TestClock clock{1767225600000};
    std::unique_ptr<nlx_test::WalkCamera> camera = std::make_unique<nlx_test::WalkCamera>();
};

// ---- the single-setting tests

TEST_F(FactoryTestsTest, SettingRowsQueueTheirWrites) {
    EXPECT_EQ(RunTest(721), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Set White Balance AUTO"));
    const NLX_CameraSettingRecord& mode = camera->GetSetting(NLX_CS_WhiteBalanceMode);
    EXPECT_EQ(mode.pending.load(), 7);
    EXPECT_EQ(mode.writeState.load(), NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN);

    EXPECT_EQ(RunTest(734), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Set White Balance BLUE +2000"));
    EXPECT_EQ(camera->GetBlueGain().type.load(), 2);
    EXPECT_EQ(camera->GetBlueGain().value.load(), 2000);

    EXPECT_EQ(RunTest(790), NLX_STATUS_OK);
    EXPECT_EQ(camera->GetAxisStates()[8].commandValue.load(), 128);
    EXPECT_EQ(RunTest(701), NLX_STATUS_OK);
    EXPECT_EQ(camera->GetSetting(NLX_CS_CameraPower).pending.load(), 1);
}

TEST_F(FactoryTestsTest, NumbersWithoutARowAreInvalidOptions) {
    for (uint32_t test : {723u, 754u, 799u}) {
        log.Clear();
        EXPECT_EQ(RunTest(test), NLX_STATUS_INVALID_PARAMETER) << test;
        EXPECT_EQ(Count(L"Invalid test option " + std::to_wstring(test % 100)), 1u);
        EXPECT_EQ(log.EntriesOfType(NLX_LOG_ERROR).size(), 1u);
    }
}

TEST_F(FactoryTestsTest, AReadNotDoneYetIsTheResultAndLogsNoValue) {
    camera->GetSetting(NLX_CS_CameraPower).readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    EXPECT_EQ(RunTest(700), NLX_STATUS_COM_READ_STATUS_NOT_READ);
    EXPECT_TRUE(log.Contains(L"Get Camera Power"));
    EXPECT_FALSE(log.Contains(L"== GetCameraPower()"));
    EXPECT_TRUE(log.Contains(L"NLX_STATUS_COM_READ_STATUS_NOT_READ at"));

    camera->GetSetting(NLX_CS_CameraPower).readState = NLX_STATUS_OK;
    camera->GetSetting(NLX_CS_CameraPower).value = 2;
    EXPECT_EQ(RunTest(700), NLX_STATUS_OK);
    EXPECT_EQ(Count(L"2 == GetCameraPower()"), 1u);
}

TEST_F(FactoryTestsTest, TheTemperatureLogNeedsTheCohuProtocol) {
    UseCamera(NLX_PROTOCOL_KVX);
    EXPECT_EQ(RunTest(903), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(
        Count(L"The camera temperature/pressure log can only be read using the cohu protocol"), 1u);
    EXPECT_FALSE(log.Contains(L"Reading temperature/pressure log"));
}

// ---- the factory tests

TEST_F(FactoryTestsTest, SensorLogOptionsStepThroughTheFourSets) {
    const wchar_t* texts[] = {
        L"Sensors - Change to logging power consumption and base temperature every 3 minutes",
        L"Sensors - Change to logging power consumption and base temperature every 5 seconds",
        L"Sensors - Change to logging base accelerometer 1 second",
        L"Sensors - Disable sensor logging",
        L"Sensors - Change to logging power consumption and base temperature every 3 minutes",
    };
    for (const wchar_t* text : texts) {
        log.Clear();
        EXPECT_EQ(RunTest(1116), NLX_STATUS_OK);
        EXPECT_EQ(Count(text), 1u) << text;
    }
    NLX_SavedSensorLogSettings options;
    camera->GetSavedSensorLog(options);
    EXPECT_TRUE(options.enabled);
    EXPECT_EQ(options.flags, 9);
    EXPECT_EQ(options.interval.GetUnits(), NLX_TIMESPAN_MINUTES);
    EXPECT_EQ(options.interval.GetValue(), 3u);
}

TEST_F(FactoryTestsTest, ProtocolBoundTestsRefuseOtherProtocols) {
    struct Case {
        uint32_t test;
        const wchar_t* error;
    };
    const Case cases[] = {
        {1110,
         L"The motor power toggle command is only supported when using the KVX or Cohu "
         L"protocols"},
        {1113, L"The temperature commands are only supported when using the Cohu protocol"},
        {1114, L"The block camera commands are only supported when using the Sony VISCA protocol"},
        {1118,
         L"The block camera reset command is only supported when using the Sony VISCA "
         L"protocol with a \"K\" model internal camera"},
        {1120,
         L"The block camera one push focus command is only supported when using the Sony "
         L"VISCA protocol"},
        {1124, L"The camera heater toggle command can only be sent using the cohu protocol"},
    };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_EQ(RunTest(c.test), NLX_STATUS_OPERATION_FAILED) << c.test;
        EXPECT_EQ(Count(c.error), 1u) << c.test;
    }
    // The reset also needs the "K" model block.
    UseCamera(static_cast<NLX_eMessageProtocol>(19));
    log.Clear();
    EXPECT_EQ(RunTest(1119), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"with a \"K\" model internal camera"));
}

TEST_F(FactoryTestsTest, EmptyNumbersLogOnlyTheirHeading) {
    for (uint32_t test : {1103u, 1105u, 1127u, 1199u}) {
        log.Clear();
        EXPECT_EQ(RunTest(test), NLX_STATUS_OK);
        EXPECT_EQ(Count(L"Factory tests"), 1u);
        EXPECT_EQ(log.Entries().size(), 3u) << test;  // with the thread's two lines
    }
}

class BlockResetTest : public FactoryTestsTest {
  protected:
    void SetUp() override {
        FactoryTestsTest::SetUp();
        UseCamera(static_cast<NLX_eMessageProtocol>(19));
        camera->GetSetting(NLX_CS_CameraType).value = 18;
    }
    nlx_test::UIServicesStandIn ui;
};

TEST_F(BlockResetTest, TheConfirmationIsAskedOnTheUserInterfaceThreadAndNoSendsNothing) {
    ui.SetAnswer(NLX_IDNO);
    DeveloperTestThread thread(camera.get(), 1118, 0, 1, nullptr);
    ASSERT_EQ(thread.Start(), NLX_STATUS_OK);
    ASSERT_TRUE(WaitFor([&] { return ui.PostedCount() == 1; }));
    EXPECT_TRUE(ui.Shown().empty());
    EXPECT_EQ(ui.RunPosted(), 1);
    ASSERT_EQ(thread.WaitForExit(10000), NLX_STATUS_OK);
    EXPECT_EQ(thread.GetExitStatus(), NLX_STATUS_OK);
    const auto shown = ui.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(shown[0].onUIThread);
    EXPECT_EQ(shown[0].style, NLX_MB_YESNO | NLX_MB_ICONWARNING);
    EXPECT_EQ(shown[0].text,
              L"This will reset the internal camera to defaults. You may lose video and this may "
              L"cause your camera to stop operating correctly.  Do you want to continue?");
    // A message would have been made for the device: none was.
    EXPECT_TRUE(log.EntriesOfType(NLX_LOG_ABORT).empty());
}

TEST_F(BlockResetTest, AStopAllEndsATestWaitingForItsConfirmation) {
    ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), 1118, nullptr), NLX_STATUS_OK);
    ASSERT_TRUE(WaitFor([&] { return ui.PostedCount() == 1; }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(NLX_StopDeveloperTests(), NLX_STATUS_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(log.Contains(L"Deleted 1 Tests."));
    // The question comes too late: it is not shown.
    EXPECT_EQ(ui.RunPosted(), 1);
    EXPECT_TRUE(ui.Shown().empty());
}

}  // namespace
