// The developer tests against an unlinked simulation camera on the test
// clock: the runner's table, its stops and starts, and what the groups
// queue on the camera.

#include "devtest/CameraDeveloperTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "camera/CameraDeveloperTestHook.h"
#include "camera/CameraGlobalOption.h"
#include "camera/CameraWalkTestSupport.h"
#include "core/Clock.h"
#include "devtest/RecordingCamera.h"
#include "support/LogCapture.h"

namespace {

using RecordingCamera = nlx_test::RecordingCamera<nlx_test::WalkCamera>;

// Runs numbered developer tests on their own threads against a recording camera, and checks them
// by their log lines, the commands they queue and the camera state they leave. Time stands still
// unless a test moves the test clock, so a check first waits for a thread to reach its pause and
// then advances. The fixture holds the camera's setting semaphore from SetUp to TearDown, which
// keeps queued writes pending where they can be inspected. Test threads use the camera through a
// plain pointer, so they must be stopped before it is destroyed.
class DeveloperTestTest : public nlx_test::LogTest {
  protected:
    // The walk is held busy: what a test queues stays queued.
    void SetUp() override { ASSERT_EQ(camera->GetSettingSemaphore().Wait(0), NLX_STATUS_OK); }
    // The order matters: the threads end first because they still use the camera, then the
    // semaphore taken in SetUp is given back, and only then is the camera destroyed.
    void TearDown() override {
        Drain();
        camera->GetSettingSemaphore().Release(1);
        camera.reset();
    }
    // Stops every test: each wait of a test ends on the stop, so the exit
    // waits need no clock.
    void Drain() { NLX_StopDeveloperTests(); }
    // Advances the clock by a step whenever something waits on it, until
    // the condition holds (or 10 s of real time pass).
    bool RunClockUntil(const std::function<bool()>& ready, uint64_t step = 1000) {
        // The limit is measured in real time, not on the test clock, so a condition that never
        // comes true fails the check instead of hanging it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if (ready())
                return true;
            // A step of 0 makes this a plain wait that leaves the time alone. Otherwise the clock
            // moves only while a thread is waiting on it, so time does not run ahead of a thread
            // that is still working.
            if (step != 0 && NLX_ClockPendingWaiterCount() > 0)
                clock.Advance(step);
            else
                std::this_thread::yield();
        }
        // Asked once more, since the condition may have come true just as the limit passed.
        return ready();
    }
    // Counts log entries that contain the fragment anywhere; an entry containing it twice still
    // counts once.
    size_t Count(std::wstring_view fragment) {
        size_t n = 0;
        for (const auto& entry : log.Entries())
            n += entry.text.find(fragment) != std::wstring::npos;
        return n;
    }
    bool Logged(std::wstring_view fragment) { return log.Contains(fragment); }
    // Waits in real time until at least n threads sit in a clock wait, without moving the clock.
    // Tests call it before advancing, so that the advance reaches a thread already in its pause.
    bool CountWaiters(int n) {
        return RunClockUntil([&] { return NLX_ClockWaiterCount() >= n; }, 0);
    }

    NLX_TestClock clock;
    std::unique_ptr<RecordingCamera> camera = std::make_unique<RecordingCamera>();
};

// The table refuses a start once it is full, and ended tests leave it when a later start clears
// them out, not at the moment they end. That is why the deletion line is expected only after the
// last start.
TEST_F(DeveloperTestTest, TenTestsFillTheTableAndAnEndedOneFreesItsSlot) {
    log.ExpectErrors();
    for (int i = 0; i < DeveloperTestThread::DIM_TEST; ++i)
        ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), 850, nullptr), NLX_STATUS_OK);
    ASSERT_TRUE(CountWaiters(10));
    EXPECT_EQ(NLX_RunDeveloperTest(camera.get(), 300, nullptr), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(Logged(L"Exceed DeveloperTestThread::DIM_TEST."));
    EXPECT_TRUE(Logged(L"Not going to run test 300!!!"));
    // Each holds 20 s; then the next start takes a freed slot.
    ASSERT_TRUE(RunClockUntil([&] { return Count(L"===== Exiting TestThread_") == 10; }));
    EXPECT_EQ(Count(L"No test to run"), 10u);
    EXPECT_EQ(NLX_RunDeveloperTest(camera.get(), 300, nullptr), NLX_STATUS_OK);
    EXPECT_TRUE(Logged(L"Deleted 10 Tests."));
}

// Number 0 on an empty table only reports that there is nothing to clean up. Number 5 first stops
// and deletes the running test, and then looks for a group of its own, which it does not find.
TEST_F(DeveloperTestTest, ControlNumbersStopTheTestsAndFindNoGroup) {
    log.ExpectErrors();
    EXPECT_EQ(NLX_RunDeveloperTest(camera.get(), 0, nullptr), NLX_STATUS_OK);
    EXPECT_TRUE(Logged(L"No Tests are running so nothing to clean up."));
    ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), 850, nullptr), NLX_STATUS_OK);
    ASSERT_TRUE(CountWaiters(1));
    // The stop wakes the held test: the exit wait needs no clock.
    EXPECT_EQ(NLX_RunDeveloperTest(camera.get(), 5, nullptr), NLX_STATUS_OK);
    EXPECT_TRUE(Logged(L"SetRequestToStop for 1 Tests."));
    EXPECT_TRUE(Logged(L"Deleted 1 Tests."));
    ASSERT_TRUE(RunClockUntil([&] { return Logged(L"No test 5 found."); }));
    // The text alone is not enough: the entry must also carry the abort type, so the log is
    // searched for the entry itself.
    for (const auto& entry : log.Entries()) {
        if (entry.text == L"No test 5 found.") {
            EXPECT_EQ(entry.type, NLX_LOG_ABORT);
        }
    }
}

// A test blocked in a camera call (its lock held here) outlives the stop's
// 30 s: it is abandoned, its slot freed, and the stop-all waits for it
// within a further bound.
TEST_F(DeveloperTestTest, ATestStuckInTheCameraIsAbandonedAndWaitedFor) {
    log.ExpectErrors();
    ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), 1000, nullptr), NLX_STATUS_OK);
    ASSERT_TRUE(CountWaiters(1));
    std::wstring name;
    // The prefix "===== Starting " is 15 characters and the closing " =====" is 6, so dropping 21
    // from the length leaves just the thread name.
    for (const auto& entry : log.Entries())
        if (entry.text.starts_with(L"===== Starting TestThread_"))
            name = entry.text.substr(15, entry.text.size() - 21);
    // "TestThread_" is 11 characters; the number conversion then stops at the blank after the
    // digits, so "TestThread_7  TEST_1000" gives 7.
    const uint32_t serial = std::stoul(name.substr(11));
    // Declared first: a failed check frees the lock before the join.
    std::atomic<bool> stopped{false};
    std::jthread stopper;
    auto held = std::make_unique<NLX_LockObject>(camera->GetLock());
    // Its pause ends; the stop command then waits for the lock.
    clock.Advance(200);
    // The recording camera notes a command before passing it to the base class, so the second
    // command becomes visible even though its thread cannot get past the lock held here. The step
    // of 0 keeps the 30 s of the stop from starting early.
    ASSERT_TRUE(RunClockUntil([&] { return camera->Commands().size() == 2; }, 0));
    // The stop runs on a thread of its own because it waits on the test clock, which this thread
    // has to move. The flag is cleared before that thread starts, so the result of an earlier stop
    // cannot be taken for the new one.
    auto stopAll = [&] {
        stopped = false;
        return std::jthread([&] {
            NLX_StopDeveloperTests();
            stopped = true;
        });
    };
    // The whole further bound passes: the test is named and kept.
    stopper = stopAll();
    // Each round adds 1 s whenever something waits, which carries the stop through its 30 s and
    // then through the further bound.
    ASSERT_TRUE(RunClockUntil([&] { return stopped.load(); }));
    stopper.join();
    EXPECT_TRUE(Logged(L"Abandoning test 0"));
    EXPECT_TRUE(Logged(L"Abandoned test \"" + name + L"\" is still running"));
    EXPECT_EQ(NLX_GetAbandonedDeveloperTests(), std::vector<uint32_t>{serial});
    // No exit line may exist yet: abandoning gives up the slot, but the thread itself is still
    // alive.
    EXPECT_EQ(Count(L"===== Exiting "), 0u);
    // Its slot is free: ten new tests fit beside it.
    for (int i = 0; i < DeveloperTestThread::DIM_TEST; ++i)
        ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), 850, nullptr), NLX_STATUS_OK);
    // With ten new tests running the table is full again, so the abandoned one is not counted in
    // it but adds no extra room either.
    EXPECT_EQ(NLX_RunDeveloperTest(camera.get(), 850, nullptr), NLX_STATUS_OPERATION_FAILED);
    // Freed within the bound, it ends at its next pause and the stop-all
    // deletes it.
    log.Clear();
    // The clock stands still for this second stop. The ten held tests end on the stop signal
    // alone, and the waiter seen afterwards is the stop itself, waiting for the abandoned thread.
    stopper = stopAll();
    ASSERT_TRUE(RunClockUntil([&] { return Logged(L"Deleted 10 Tests."); }, 0));
    ASSERT_TRUE(CountWaiters(1));
    // Uses up 10 s of the further bound without ending it, so the lock is released while the stop
    // is still waiting.
    clock.Advance(10000);
    held.reset();
    ASSERT_TRUE(RunClockUntil([&] { return stopped.load(); }, 0));
    stopper.join();
    EXPECT_TRUE(Logged(L"===== Exiting " + name + L" ====="));
    // The log was cleared before the second stop, so this looks only at what that stop wrote.
    EXPECT_FALSE(Logged(L"is still running"));
    EXPECT_TRUE(NLX_GetAbandonedDeveloperTests().empty());
}

// Takes the serial from the first start line and expects later starts to count on from it. If the
// first is 7, test 12 gets 8 and test 1102 gets 9, giving "TestThread_9  TEST_1102".
TEST_F(DeveloperTestTest, ThreadNamesCountTheStarts) {
    log.ExpectErrors();
    // The serial counter is the process's: count from what this test sees.
    ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), 11, nullptr), NLX_STATUS_OK);
    ASSERT_TRUE(RunClockUntil([&] { return Count(L"===== Exiting ") == 1; }));
    std::wstring first;
    for (const auto& entry : log.Entries())
        if (entry.text.starts_with(L"===== Starting TestThread_"))
            first = entry.text;
    // "===== Starting TestThread_" is 26 characters long, so the digits begin there.
    const uint32_t serial = std::stoul(first.substr(26));
    ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), 12, nullptr), NLX_STATUS_OK);
    ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), 1102, nullptr), NLX_STATUS_OK);
    const std::wstring name = L"TestThread_" + std::to_wstring(serial + 2) + L"  TEST_1102";
    ASSERT_TRUE(RunClockUntil([&] { return Logged(L"===== Exiting " + name + L" ====="); }));
    EXPECT_TRUE(Logged(L"===== Starting " + name + L" ====="));
    // Linux allows 15 characters and a terminating null for a thread name, so this longer name has
    // to be cut.
    EXPECT_EQ(NLX_Thread::KernelName(name).size(), 15u);
}

TEST_F(DeveloperTestTest, StartsFromTwoThreadsTakeDistinctSerials) {
    log.ExpectErrors();
    // Atomic because both starter threads count in it.
    std::atomic<int> started{0};
    auto starter = [&] {
        // Two hundred starts compete for ten slots, so some may be refused; only those that return
        // OK are counted and expected to leave log lines.
        for (int i = 0; i < 100; ++i)
            if (NLX_RunDeveloperTest(camera.get(), 11, nullptr) == NLX_STATUS_OK)
                ++started;
    };
    std::thread a(starter);
    std::thread b(starter);
    a.join();
    b.join();
    // Each ends on its own (a stop before its body runs would skip its lines).
    EXPECT_TRUE(RunClockUntil(
        [&] { return Count(L"===== Exiting ") == static_cast<size_t>(started.load()); }, 0));
    // A set drops equal texts. All these tests have number 11, so two threads sharing a serial
    // would write the same line and leave the set smaller than the count of starts.
    std::set<std::wstring> names;
    for (const auto& entry : log.Entries())
        if (entry.text.starts_with(L"===== Starting TestThread_"))
            names.insert(entry.text);
    // Without this, a run in which every start was refused would pass by comparing 0 with 0.
    EXPECT_GT(started.load(), 0);
    EXPECT_EQ(names.size(), static_cast<size_t>(started.load()));
}

TEST_F(DeveloperTestTest, AThreadDestroyedWhileItRunsStops) {
    log.ExpectErrors();  // the stopped hold traces 204
    // Built directly, outside the runner's table, with 1 as its serial; that is the number seen in
    // the exit line below.
    auto thread = std::make_unique<DeveloperTestThread>(camera.get(), 850, 0, 1, nullptr);
    ASSERT_EQ(thread->Start(), NLX_STATUS_OK);
    ASSERT_TRUE(CountWaiters(1));
    // The clock is never advanced here, so the hold cannot run out. The exit line can only come
    // from the destructor stopping the thread and waiting for it.
    thread.reset();
    EXPECT_TRUE(Logged(L"===== Exiting TestThread_1  TEST_850 ====="));
}

// The thread is never started; only its stored parameters are looked at.
TEST_F(DeveloperTestTest, TheParametersAreCopied) {
    std::vector<NLX_Variant> parameters(2);
    parameters[0].SetUnicodeString(L"presets.txt");
    parameters[1] = int32_t{1};
    DeveloperTestThread thread(camera.get(), 1101, 0, 1, &parameters);
    // Emptied before the check, so a thread that kept the caller's pointer would show no
    // parameters.
    parameters.clear();
    ASSERT_EQ(thread.GetParameters().size(), 2u);
    EXPECT_EQ(thread.GetParameters()[0].GetType(), NLX_VARIANT_STRING_UNICODE);
    EXPECT_EQ(thread.GetParameters()[1].GetType(), NLX_VARIANT_INT32);
}

TEST_F(DeveloperTestTest, AScriptStartNeedsTheDeveloperOption) {
    log.ExpectErrors();
    NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, false);
    EXPECT_EQ(NLX_RunDeveloperTestFromScript(camera.get(), 850), NLX_STATUS_INVALID_CALL);
    EXPECT_TRUE(Logged(L"Developer test 850 refused"));
    // The refusal comes before any thread is created, not from inside a test that has started.
    EXPECT_EQ(Count(L"===== Starting "), 0u);
    NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, true);
    EXPECT_EQ(NLX_RunDeveloperTestFromScript(camera.get(), 11), NLX_STATUS_OK);
    // The option is not tied to the camera and would outlast this fixture, so it is switched off
    // again.
    NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, false);
}

// The camera reaches the developer tests only through an installed hook. Without one a run fails,
// while a stop still succeeds because it has nothing to stop.
TEST_F(DeveloperTestTest, TheCameraRunsThroughItsHook) {
    log.ExpectErrors();
    NLX_SetCameraDeveloperTestHook(nullptr);
    EXPECT_EQ(camera->RunDeveloperTest(11, nullptr), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(camera->StopDeveloperTests(), NLX_STATUS_OK);
    const NLX_CameraDeveloperTestHook& hook = NLX_InstallDeveloperTests();
    EXPECT_EQ(hook.stopAll, &NLX_StopDeveloperTests);
    EXPECT_EQ(camera->RunDeveloperTest(11, nullptr), NLX_STATUS_OK);
    ASSERT_TRUE(RunClockUntil([&] { return Logged(L"No test 11 found."); }));
    // Stopped while the hook is still installed; once it is cleared, the camera has no way to
    // reach the tests.
    EXPECT_EQ(camera->StopDeveloperTests(), NLX_STATUS_OK);
    NLX_SetCameraDeveloperTestHook(nullptr);
}

// Compares what test 10 logs, line by line and in order, with a stored text file. A changed, added
// or moved line fails until the file agrees again.
TEST_F(DeveloperTestTest, TheCatalogueMatchesItsGoldenCopy) {
    log.ExpectErrors();
    ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), 10, nullptr), NLX_STATUS_OK);
    ASSERT_TRUE(RunClockUntil([&] { return Count(L"===== Exiting ") == 1; }));
    std::vector<std::wstring> logged;
    // True between a test's start and exit lines, which leaves out those two lines and anything
    // the runner logs around them.
    bool inside = false;
    for (const auto& entry : log.Entries()) {
        if (entry.text.starts_with(L"===== Starting ") ||
            entry.text.starts_with(L"===== Exiting ")) {
            inside = entry.text.starts_with(L"===== Starting ");
            continue;
        }
        // The stored file marks entries as Error or Info; here every type except an error is
        // written as Info.
        if (inside)
            logged.push_back((entry.type == NLX_LOG_ERROR ? L"Error\t" : L"Info\t") + entry.text);
    }
    std::ifstream golden(NLX_DEVTEST_GOLDEN);
    std::vector<std::wstring> expected;
    // Bytes are widened one by one, which is right only while the stored file is plain ASCII. If
    // the file cannot be opened the list stays empty and the comparison fails against the logged
    // lines.
    for (std::string line; std::getline(golden, line);)
        expected.emplace_back(line.begin(), line.end());
    EXPECT_EQ(logged, expected);
}

// ---- the groups

TEST_F(DeveloperTestTest, PresetCycleNamesSevenPresetsThenVisitsThemInOrder) {
    log.ExpectErrors();
    // Set to -1 so that the cycle below can tell "no preset visited yet" from a visit to preset 0.
    camera->GetPresets().lastGoneTo = -1;
    ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), 300, nullptr), NLX_STATUS_OK);
    // The seventh name, at index 6, is the last one given, so once it appears the other six can be
    // checked.
    ASSERT_TRUE(RunClockUntil([&] {
        std::wstring name;
        return camera->GetPresetNameText(6, name) == NLX_STATUS_OK && name == L"120/23  7";
    }));
    const wchar_t* names[] = {L"5/5  First", L"10/10  2",  L"30/30  3", L"50/50  4",
                              L"40/21  5",   L"90/22   6", L"120/23  7"};
    for (int32_t i = 0; i < 7; ++i) {
        std::wstring name;
        camera->GetPresetNameText(i, name);
        EXPECT_EQ(name, names[i]);
    }
    const auto commands = camera->Commands();
    ASSERT_GE(commands.size(), 2u);
    // Positions are hundredths of a degree: the preset named 5/5 sends axis 0 (pan) and then axis
    // 1 (tilt) to 500, which is 5.00 degrees.
    EXPECT_EQ(commands[0], (NLX_CameraAxisCommand{0, 3, 127, 500}));
    EXPECT_EQ(commands[1], (NLX_CameraAxisCommand{1, 3, 127, 500}));
    // The cycle: one preset per pause, 0 to 6 and again.
    std::vector<int32_t> visited;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Eight visits are collected, one more than there are presets, so that the wrap from 6 back to
    // 0 is seen.
    while (visited.size() < 8 && std::chrono::steady_clock::now() < deadline) {
        const int32_t last = camera->GetLastGotoPreset();
        // Reads a visit only when the test is in its pause and the preset has changed. Otherwise
        // the same preset could be noted twice, or the clock moved before the thread was waiting.
        if (NLX_ClockWaiterCount() == 0 || (!visited.empty() && visited.back() == last)) {
            std::this_thread::yield();
            continue;
        }
        if (last >= 0)
            visited.push_back(last);
        // After the eighth visit the clock is left alone, so the test is still in its pause when
        // the stop arrives.
        if (visited.size() < 8)
            clock.Advance(last >= 0 ? 5000 : 1000);
    }
    EXPECT_EQ(visited, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 0}));
    // Stopped in its pause.
    NLX_StopDeveloperTests();
    // The interrupted pause ends with a shutdown status, and that status is traced to the log.
    EXPECT_TRUE(Logged(L"SHUTTING_DOWN"));
}

// Rows of a tilt and a row of pans each, from 350.00 degrees and 80.00
// degrees in steps of 10.00, a named preset at each stop.
TEST_F(DeveloperTestTest, PresetGridsNameEveryPreset) {
    log.ExpectErrors();
    const struct {
        uint32_t test;
        const wchar_t* line;
        const wchar_t* prefix;
        int32_t rows, columns, lastTilt, lastPan;
    } cases[] = {
        {409, L"Set Presets for Tours Tests", L"My Nine Preset Grid ", 3, 3, 1000, 10000},
        {464, L"Set All 64 Presets to get ride of errors", L"My 64 Preset Grid ", 8, 8, 6000,
         15000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.test);
        log.Clear();
        // The camera keeps its commands from one case to the next, so those of earlier cases are
        // cut off before the positions are checked.
        const size_t before = camera->Commands().size();
        ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), c.test, nullptr), NLX_STATUS_OK);
        ASSERT_TRUE(RunClockUntil([&] { return Count(L"===== Exiting ") == 1; }, 5000));
        EXPECT_TRUE(Logged(c.line));
        for (int32_t i = 0; i < c.rows * c.columns; ++i) {
            std::wstring name;
            camera->GetPresetNameText(i, name);
            EXPECT_EQ(name, c.prefix + std::to_wstring(i + 1));
        }
        auto commands = camera->Commands();
        commands.erase(commands.begin(), commands.begin() + static_cast<ptrdiff_t>(before));
        // A row is one tilt command followed by one pan command for each column: 4 commands for
        // the grid of 3 by 3, 9 for the grid of 8 by 8.
        const size_t row = static_cast<size_t>(c.columns) + 1;
        ASSERT_EQ(commands.size(), c.rows * row);
        EXPECT_EQ(commands[0], (NLX_CameraAxisCommand{1, 3, 127, 35000}));
        EXPECT_EQ(commands[1], (NLX_CameraAxisCommand{0, 3, 127, 8000}));
        // The second row's tilt is 35000 + 1000 = 36000, a full circle, and wraps to 0. Eight rows
        // therefore end at 35000 + 7000 - 36000 = 6000.
        EXPECT_EQ(commands[row], (NLX_CameraAxisCommand{1, 3, 127, 0}));
        EXPECT_EQ(commands[(c.rows - 1) * row], (NLX_CameraAxisCommand{1, 3, 127, c.lastTilt}));
        // Pan starts at 8000 and does not wrap here: three columns end at 10000, eight at 15000.
        EXPECT_EQ(commands.back(), (NLX_CameraAxisCommand{0, 3, 127, c.lastPan}));
    }
}

TEST_F(DeveloperTestTest, ReadPresetNamesMarksTheModelsPresetsForReading) {
    log.ExpectErrors();
    NLX_CameraPresetTable& presets = camera->GetPresets();
    presets.count = 5;
    // Every entry starts as already read, so a changed state can only come from the test.
    for (auto& preset : presets.entries) preset.nameReadState = NLX_STATUS_OK;
    presets.namesReadState = NLX_STATUS_OK;
    ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), 600, nullptr), NLX_STATUS_OK);
    ASSERT_TRUE(RunClockUntil([&] { return Count(L"===== Exiting ") == 1; }));
    EXPECT_TRUE(Logged(L"Read Preset Names"));
    // Goes over the whole table, not just the five presets in use, to show that entries from index
    // 5 on are left alone.
    for (int32_t i = 0; i < NLX_CAMERA_PRESET_COUNT; ++i)
        EXPECT_EQ(presets.entries[i].nameReadState.load(),
                  i < 5 ? NLX_STATUS_COM_READ_STATUS_NOT_READ : NLX_STATUS_OK)
            << i;
    EXPECT_EQ(presets.namesReadState.load(), NLX_STATUS_COM_READ_STATUS_NOT_READ);
}

TEST_F(DeveloperTestTest, TourTestsRunTheirTour) {
    log.ExpectErrors();
    for (uint32_t test : {504u, 502u}) {
        log.Clear();
        ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), test, nullptr), NLX_STATUS_OK);
        const std::wstring line = test == 504 ? L"Run Tour 1 of 3" : L"Run Tour 2 of 3";
        // The clock does not move, so the tour's line has to come before the first pause.
        ASSERT_TRUE(RunClockUntil([&] { return Logged(line); }, 0));
        // Ends this tour before the next round clears the log, so none of its late lines land
        // among those of the next test.
        Drain();
    }
}

TEST_F(DeveloperTestTest, RandomPatternDrawsAndPauses) {
    // The three results fit scaling 0..32767 by 9 and dropping the fraction: 32766 * 9 / 32767 is
    // just under 9 and gives 8, so 9 appears only at the top value.
    EXPECT_EQ(NLX_DeveloperTestRandomIndex(0), 0);
    EXPECT_EQ(NLX_DeveloperTestRandomIndex(32766), 8);
    EXPECT_EQ(NLX_DeveloperTestRandomIndex(32767), 9);
    // Two zero arguments give 80, while either argument at the far end of its range gives 20.
    EXPECT_EQ(NLX_DeveloperTestRandomPause(0, 0), 80);
    EXPECT_EQ(NLX_DeveloperTestRandomPause(0, 65535), 20);
    EXPECT_EQ(NLX_DeveloperTestRandomPause(-32768, 0), 20);
}

TEST_F(DeveloperTestTest, PanZoomCrossingGoesToTheOtherSideAndAnEighthOfTheZoom) {
    log.ExpectErrors();
    NLX_CameraParameters& p = *camera->GetCameraParameters();
    // The zoom goes to an eighth of the maximum when below it and otherwise to 100: with 3200 the
    // limit is 400, so 300 goes to 400 and 500 goes to 100. Pan below 18000 goes to 18000,
    // otherwise to 0. The values 17999, 18000, 249 and 250 test both limits from each side.
    const struct {
        int32_t maximum;
        int32_t zoom;
        int32_t pan;
        int32_t zoomTarget;
        int32_t panTarget;
    } cases[] = {
        {3200, 300, 0, 400, 18000}, {3200, 500, 18000, 100, 0},    {2000, 200, 17999, 250, 18000},
        {2000, 250, 35000, 100, 0}, {2000, 249, 9000, 250, 18000},
    };
    for (const auto& c : cases) {
        log.Clear();
        p.zoomTeleMagnification = c.maximum;
        // At 100 the digital zoom adds nothing, so the maximum is the tele value of the case.
        p.digitalZoomMaximum.value = 100;
        p.GetAxis(NLX_CameraParameters::kZoom).position = c.zoom;
        p.GetAxis(NLX_CameraParameters::kPan).position = c.pan;
        const size_t before = camera->Commands().size();
        ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), 1010, nullptr), NLX_STATUS_OK);
        ASSERT_TRUE(RunClockUntil([&] { return Count(L"===== Exiting ") == 1; }, 100));
        const auto commands = camera->Commands();
        // Asserted, because the two lines after it index into the list.
        ASSERT_EQ(commands.size(), before + 2) << c.zoom;
        EXPECT_EQ(commands[before], (NLX_CameraAxisCommand{0, 3, 65535, c.panTarget})) << c.pan;
        EXPECT_EQ(commands[before + 1], (NLX_CameraAxisCommand{2, 3, 65535, c.zoomTarget}))
            << c.maximum << " " << c.zoom;
    }
}

TEST_F(DeveloperTestTest, PanSpeedTestParksWhenStopped) {
    log.ExpectErrors();
    ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), 2001, nullptr), NLX_STATUS_OK);
    // Lets the sweep get well under way, so that the stop interrupts it in the middle.
    ASSERT_TRUE(RunClockUntil([&] { return camera->Commands().size() > 40; }));
    Drain();
    const auto commands = camera->Commands();
    ASSERT_GE(commands.size(), 2u);
    // The list is read after the stop has waited for the thread, so the last two commands are the
    // parking move: pan to 90.00 degrees, then tilt to 0.
    EXPECT_EQ(commands[commands.size() - 2], (NLX_CameraAxisCommand{0, 3, 127, 9000}));
    EXPECT_EQ(commands.back(), (NLX_CameraAxisCommand{1, 3, 127, 0}));
}

// Zones 4 to 11 are eight, and 18000 / 8 gives each 2250. The two pan moves of a zone go to a
// quarter and three quarters of that width, 562 and 1687 with the fraction dropped. Five zones are
// made, so there are ten moves, and the last goes to 4 * 2250 + 1687 = 10687.
TEST_F(DeveloperTestTest, PrivacyZonesShareHalfTheCircle) {
    log.ExpectErrors();
    camera->GetZones().firstPrivacyZone = 4;
    camera->GetZones().lastPrivacyZone = 11;
    ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), 105, nullptr), NLX_STATUS_OK);
    ASSERT_TRUE(RunClockUntil([&] { return Count(L"===== Exiting ") == 1; }));
    EXPECT_TRUE(Logged(L"=========== VIDEO ZONE INDEX 4 (0)==========="));
    EXPECT_TRUE(Logged(L"=========== VIDEO ZONE INDEX 8 (4)==========="));
    EXPECT_FALSE(Logged(L"VIDEO ZONE INDEX 9"));
    const auto commands = camera->Commands();
    ASSERT_EQ(commands.size(), 10u);
    EXPECT_EQ(commands[0].position, 562);
    EXPECT_EQ(commands[1].position, 1687);
    EXPECT_EQ(commands[9].position, 4 * 2250 + 1687);
    for (int32_t zone = 4; zone < 9; ++zone) {
        // Starts at 2, a value neither expected result has, so a call that leaves it unset is
        // noticed.
        uint8_t enabled = 2;
        camera->GetPrivacyZoneEnabled(zone, enabled);
        EXPECT_EQ(enabled, (zone - 4) % 2) << zone;
    }
}

// Five zones share 180 degrees, 36.00 each. With a gap of half, a label covers 18.00: the first
// runs from 900 to 2700 and the second begins 3600 further on, at 4500. The logged text must keep
// its percent sign.
TEST_F(DeveloperTestTest, TextZonesWithGapsLogTheirPercentSign) {
    log.ExpectErrors();
    camera->GetZones().firstSector = 0;
    camera->GetZones().lastSector = 15;
    ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), 215, nullptr), NLX_STATUS_OK);
    ASSERT_TRUE(RunClockUntil([&] { return Count(L"===== Exiting ") == 1; }));
    EXPECT_TRUE(Logged(L"Creating 5 zones 36.00 wide."));
    EXPECT_TRUE(Logged(L"50% Gap between Sectors"));
    const auto commands = camera->Commands();
    ASSERT_EQ(commands.size(), 10u);
    EXPECT_EQ(commands[0].position, 900);
    EXPECT_EQ(commands[1].position, 900 + 1800);
    EXPECT_EQ(commands[2].position, 900 + 3600);
}

TEST_F(DeveloperTestTest, IdLineTestsSetTheirLineAndHold) {
    log.ExpectErrors();
    const struct {
        uint32_t test;
        const wchar_t* line;
    } cases[] = {
        {802, L"Setting Line 2 to Line Label 3 cool."},
        {805, L"Setting Line 0 to This is a seconds label for line 1!!!"},
        {812, L"Enable Line 2."},
        {824, L"Blink Line 4."},
        {830, L"All lines to top."},
        {850, L"No test to run"},
    };
    for (const auto& c : cases) {
        log.Clear();
        ASSERT_EQ(NLX_RunDeveloperTest(camera.get(), c.test, nullptr), NLX_STATUS_OK);
        // Held for five pauses of 4 s.
        ASSERT_TRUE(CountWaiters(1));
        // The hold is 20 s in all, so after 16 s the test must still be running.
        clock.Advance(16000);
        EXPECT_EQ(Count(L"===== Exiting "), 0u) << c.test;
        ASSERT_TRUE(RunClockUntil([&] { return Count(L"===== Exiting ") == 1; }));
        EXPECT_TRUE(Logged(c.line)) << c.test;
    }
    // Checked after all the cases: the numbers in the log lines are the table indexes, and later
    // tests did not undo what 812 and 824 set.
    EXPECT_EQ(camera->GetIdLines().entries[2].enabled.load(), 1);
    EXPECT_EQ(camera->GetIdLines().entries[4].blink.load(), 1);
    // The pending text is a plain string and is read under the camera's lock, unlike the atomic
    // flags above. It is still pending because the fixture holds the walk.
    NLX_LockObject hold(camera->GetLock());
    EXPECT_EQ(camera->GetIdLines().entries[2].pendingText, L"Line Label 3 cool.");
}

}  // namespace
