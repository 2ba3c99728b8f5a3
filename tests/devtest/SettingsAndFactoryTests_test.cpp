// The single-setting tests, the Cohu log's protocol check and the factory
// tests that need no device side, on an unlinked camera whose walk is held:
// what a test writes stays pending. Prompts go through the UI stand-in,
// whose posted work the test runs as its user-interface thread.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "camera/CameraWalkTestSupport.h"
#include "core/Clock.h"
#include "devtest/CameraDeveloperTest.h"
#include "devtest/RecordingCamera.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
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
    // Swaps the camera for one with another protocol and keeps the fixture's rule that the
    // semaphore is held: it is given back on the old camera before that is destroyed, and taken on
    // the new one. Settings made on the old camera are lost, so make them after this call.
    void UseCamera(NLX_eMessageProtocol protocol) {
        camera->GetSettingSemaphore().Release(1);
        camera = std::make_unique<nlx_test::WalkCamera>(protocol);
        ASSERT_EQ(camera->GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
    }
    // Runs one test to its end, moving the clock through its pauses, and
    // gives its status.
    NLX_Status RunTest(uint32_t test, const std::vector<NLX_Variant>* parameters = nullptr) {
        // Built directly instead of through the runner, so the status of the thread can be read
        // afterwards.
        DeveloperTestThread thread(camera.get(), test, 0, 1, parameters);
        EXPECT_EQ(thread.Start(), NLX_STATUS_OK);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!thread.HasExited() && std::chrono::steady_clock::now() < deadline) {
            // Moves time in steps of 100 ms, and only while a thread is waiting on the clock, so a
            // pause of 2 s takes twenty steps.
            if (NLX_ClockPendingWaiterCount() > 0)
                clock.Advance(100);
            else
                std::this_thread::yield();
        }
        // An expectation and not an assertion, because gtest's fatal checks cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(thread.HasExited()) << test;
        thread.WaitForExit(NLX_INFINITE);
        return thread.GetExitStatus();
    }
    // Waits in real time only and leaves the test clock alone, for conditions that do not depend
    // on a pause running out.
    bool WaitFor(const std::function<bool()>& ready) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!ready() && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
        return ready();
    }
    size_t Count(std::wstring_view fragment) {
        size_t n = 0;
        // The whole text must match, so a longer line containing the same words is not counted.
        for (const auto& entry : log.Entries()) n += entry.text == fragment;
        return n;
    }

    NLX_TestClock clock{1767225600000};
    std::unique_ptr<nlx_test::WalkCamera> camera = std::make_unique<nlx_test::WalkCamera>();
};

// The walk held, a device by hand completes what the tests queue: each
// move arrives where it went, each read and preset write is done.
class FactoryFilesTest : public FactoryTestsTest {
  protected:
    // Replaces the base SetUp instead of calling it, because the camera must be a recording one.
    // The device thread starts last, after the camera's initial state is in place.
    void SetUp() override {
        log.ExpectErrors();
        camera.reset();
        recording = new nlx_test::RecordingCamera<nlx_test::WalkCamera>();
        // The camera pointer owns the object; the recording pointer is a second view of it, used
        // to read the commands, and must not be deleted.
        camera.reset(recording);
        ASSERT_EQ(camera->GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
        camera->GetPresets().count = 4;
        NLX_CameraAxis* axes = camera->GetAxisStates();
        axes[0].position = 9000;
        axes[1].position = -500;
        device = std::jthread([this](std::stop_token stop) {
            while (!stop.stop_requested()) {
                Complete();
                std::this_thread::yield();
            }
        });
    }
    // The device thread touches the camera on every round, so it is joined before the base
    // TearDown destroys the camera.
    void TearDown() override {
        device.request_stop();
        device.join();
        FactoryTestsTest::TearDown();
    }
    // One round of the device by hand. Each result is stored before its state is cleared, because
    // a test thread takes a cleared state to mean that the value is ready to read.
    void Complete() {
        NLX_CameraAxis* axes = camera->GetAxisStates();
        for (int axis = 0; axis < 3; ++axis) {
            if (axes[axis].writeState.load() != 0) {
                // Only command 3 carries a target position; other commands are marked as done
                // without moving the axis.
                if (axes[axis].command.load() == 3)
                    axes[axis].position = axes[axis].commandValue.load();
                axes[axis].writeState = 0;
            }
            axes[axis].readState = 0;
        }
        NLX_CameraSettingRecord& current = camera->GetSetting(NLX_CS_CurrentPreset);
        if (current.readState.load() != 0) {
            // A read of the current preset answers with the preset last gone to, as if the camera
            // had arrived there.
            current.value = camera->GetPresets().lastGoneTo.load();
            current.readState = 0;
        }
        for (NLX_CameraPreset& preset : camera->GetPresets().entries) {
            for (NLX_AtomicI32* state : {&preset.saveWriteState, &preset.gotoWriteState,
                                         &preset.nameWriteState, &preset.nameReadState})
                *state = 0;
        }
    }
    std::vector<NLX_Variant> PathTo(const std::string& name) {
        std::vector<NLX_Variant> parameters(1);
        const std::string path = folder / name;
        parameters[0].SetUnicodeString(std::wstring(path.begin(), path.end()));
        return parameters;
    }
    // Gives the position of the first entry with exactly this text, or npos, so that tests can
    // compare the order of two lines.
    size_t Index(std::wstring_view text) {
        const auto entries = log.Entries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].text == text)
                return i;
        return std::wstring::npos;
    }

    nlx_test::TempFolder folder;
    nlx_test::RecordingCamera<nlx_test::WalkCamera>* recording = nullptr;
    std::jthread device;
};

TEST_F(FactoryFilesTest, TheFirstFourPresetsAreCapturedWithTheirPositions) {
    const auto parameters = PathTo("presets.txt");
    EXPECT_EQ(RunTest(1100, &parameters), NLX_STATUS_OK);
    // SetUp sets pan and tilt but not zoom, so the expected zoom is taken from the camera.
    const std::string zoom = std::to_string(camera->GetZoomMagnification());
    std::string expected;
    // All four lines carry the same position because the device completes a preset move without
    // changing the axes.
    for (int i = 0; i < 4; ++i) expected += std::to_string(i) + ": 9000 -500 " + zoom + "\n";
    std::ifstream in(folder / "presets.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
    EXPECT_EQ(Count(L"Refreshing pan/tilt/zoom positions from camera"), 4u);
}

TEST_F(FactoryFilesTest, PresetsAreProgrammedFromTheFileAndItsFaultsSkipped) {
    std::ofstream(folder / "presets.txt") << "2: 4500 -300 200\n99: 1 2 3\nxyz\n";
    auto parameters = PathTo("presets.txt");
    parameters.emplace_back();
    // The second parameter is the flag that turns the labels on; its effect is checked below.
    parameters[1] = int32_t{1};
    EXPECT_EQ(RunTest(1101, &parameters), NLX_STATUS_OK);
    EXPECT_EQ(Count(L"Skipping invalid preset index 99"), 1u);
    EXPECT_EQ(Count(L"Skipping invalid line"), 1u);
    // The file counts presets from 0 and the log from 1, so index 2 is shown as preset 3. Values
    // are hundredths: 4500 is shown as 45.00.
    EXPECT_EQ(Count(L"Setting camera preset 3 to pan 45.00, tilt -3.00, zoom 2.00"), 1u);
    EXPECT_EQ(Count(L"Movement stopped; saving camera preset 3"), 1u);
    const auto commands = recording->Commands();
    // Exactly one move for each axis: the two skipped lines sent nothing.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0], (NLX_CameraAxisCommand{0, 3, 65535, 4500}));
    EXPECT_EQ(commands[1], (NLX_CameraAxisCommand{1, 3, 65535, -300}));
    EXPECT_EQ(commands[2], (NLX_CameraAxisCommand{2, 3, 65535, 200}));
    EXPECT_EQ(camera->GetPresets().lastSaved.load(), 2);
    // The flag set: the labels show always.
    EXPECT_EQ(camera->GetSetting(NLX_CS_DirectionLabel).pending.load(), 3);
    EXPECT_EQ(camera->GetSetting(NLX_CS_SectorLabel).pending.load(), 3);
    // The diagnostics start after the 2 s pause.
    const size_t waiting = Index(L"Waiting 2 seconds then starting hardware diagnostics");
    // Checked first, because a missing line gives npos, which is no position to compare with.
    ASSERT_NE(waiting, std::wstring::npos);
    EXPECT_GT(Index(L"Diag - Skipping camera open to run diagnostics"), waiting);
}

TEST_F(FactoryFilesTest, PresetNamesAreResetUnlessAlreadyDefault) {
    // The third preset carries the default name of the fourth. It is still left alone, so a name
    // counts as default whatever number it ends in.
    const wchar_t* names[] = {L"Gate", L"Road", L"Undefined Preset 4", L"Undefined Preset 4"};
    for (uint32_t i = 0; i < 4; ++i) camera->SetPresetName(i, names[i]);
    EXPECT_EQ(RunTest(1107, nullptr), NLX_STATUS_OK);
    EXPECT_EQ(Count(L"Checking 4 preset names for non-default names"), 1u);
    EXPECT_EQ(Count(L"Resetting preset 1 name 'Gate' to 'Undefined Preset 1'"), 1u);
    EXPECT_EQ(Count(L"Resetting preset 2 name 'Road' to 'Undefined Preset 2'"), 1u);
    EXPECT_FALSE(log.Contains(L"Resetting preset 3"));
    EXPECT_FALSE(log.Contains(L"Resetting preset 4"));
    const auto commands = recording->Commands();
    ASSERT_GE(commands.size(), 3u);
    EXPECT_EQ(commands[0], (NLX_CameraAxisCommand{0, 3, 65535, 0}));
}

// ---- the single-setting tests

TEST_F(FactoryTestsTest, SettingRowsQueueTheirWrites) {
    EXPECT_EQ(RunTest(721), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Set White Balance AUTO"));
    const NLX_CameraSettingRecord& mode = camera->GetSetting(NLX_CS_WhiteBalanceMode);
    // The walk is held, so the new value stays in pending with its write state at not written.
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
    // These numbers lie inside the range of the setting tests but have no row. The error names the
    // last two digits, so 723 is reported as option 23.
    for (uint32_t test : {723u, 754u, 799u}) {
        log.Clear();
        EXPECT_EQ(RunTest(test), NLX_STATUS_INVALID_PARAMETER) << test;
        EXPECT_EQ(Count(L"Invalid test option " + std::to_wstring(test % 100)), 1u);
        EXPECT_EQ(log.EntriesOfType(NLX_LOG_ERROR).size(), 1u);
    }
}

// A status other than OK from the read becomes the exit status of the test, and no value is logged
// that might be stale. Once the state is OK, the same test logs the stored value 2.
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
    // The refusal comes before the reading starts, so its heading must not appear.
    EXPECT_FALSE(log.Contains(L"Reading temperature/pressure log"));
}

// ---- the factory tests

TEST_F(FactoryTestsTest, SensorLogOptionsStepThroughTheFourSets) {
    // The fifth text repeats the first, which shows the wrap after four sets. Each run uses a new
    // thread, so the current step has to be kept outside it.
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
    // After the fifth run the first set is active again, so the stored options must be those for
    // every 3 minutes.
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
    // The fixture's default camera speaks none of the protocols these tests need, so each ends
    // with its own error.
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
        // The exact count shows that nothing else was logged.
        EXPECT_EQ(log.Entries().size(), 3u) << test;  // with the thread's two lines
    }
}

// Sets up a camera that passes both checks of the block reset, protocol and camera type, so its
// tests get as far as the confirmation. The type is set after UseCamera because that call replaces
// the camera.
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
    // Set before the thread starts, so the answer is ready whenever the question is shown.
    ui.SetAnswer(NLX_IDNO);
    DeveloperTestThread thread(camera.get(), 1118, 0, 1, nullptr);
    ASSERT_EQ(thread.Start(), NLX_STATUS_OK);
    // The question is only posted at this point. It is shown when this thread, acting as the user
    // interface, runs the posted work, so the list of shown prompts must still be empty.
    ASSERT_TRUE(WaitFor([&] { return ui.PostedCount() == 1; }));
    EXPECT_TRUE(ui.Shown().empty());
    EXPECT_EQ(ui.RunPosted(), 1);
    ASSERT_EQ(thread.WaitForExit(10000), NLX_STATUS_OK);
    // Answering no is a normal end, not a failure.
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
    // Nobody answers and the clock is not moved, so the test can end this quickly only if the stop
    // wakes its wait for the answer.
    EXPECT_EQ(NLX_StopDeveloperTests(), NLX_STATUS_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(log.Contains(L"Deleted 1 Tests."));
    // The question comes too late: it is not shown.
    EXPECT_EQ(ui.RunPosted(), 1);
    EXPECT_TRUE(ui.Shown().empty());
}

}  // namespace
