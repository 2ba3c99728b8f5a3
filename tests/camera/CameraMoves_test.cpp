// Writes, moves and camera actions through the real walk against the
// scripted simulation-protocol device: what goes out, in which order, and
// which readings follow.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "camera/CameraWalkTestSupport.h"
#include "comms/peer/PeerProcess.h"
#include "core/Clock.h"
#include "core/WorkerThread.h"
#include "deviceprops/CameraAction.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::ScriptedDevice;

constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
// An axis in this state is passed over by the walk, which is how position reads are held back
// during a move.
constexpr int32_t kInProgress = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
constexpr int32_t kNotWritten = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
// Id of the message that carries axis commands, four numbers for each axis.
constexpr int32_t kPositionList = 112;

// One request as it went out. Numbers and texts are kept in separate lists, so their order
// relative to each other is lost.
struct Sent {
    int32_t id;
    std::vector<uint32_t> args;
    std::vector<std::wstring> texts;
};

// Guards g_sent: messages run on other threads while the test reads the list.
std::mutex g_sentLock;
std::vector<Sent> g_sent;

// The scripted device's message, also keeping the request's numbers.
class RecordingMessage : public nlx_test::ScriptedMessage {
  public:
    // Records the request before the scripted run, so it is already listed when the device holds
    // the message or a reply lets the camera go on. Each argument is tried as an integer first and
    // then as text; one that is neither is left out.
    NLX_Status Run() override {
        Sent sent{GetMessageId(), {}, {}};
        for (size_t i = 0; i < GetRequestArgCount(); ++i) {
            NLX_Variant arg;
            uint32_t value = 0;
            std::wstring text;
            if (GetRequestArg(i, arg) != NLX_STATUS_OK)
                continue;
            if (arg.GetInteger(value) == NLX_STATUS_OK)
                sent.args.push_back(value);
            else if (arg.GetUnicodeString(text) == NLX_STATUS_OK)
                sent.texts.push_back(text);
        }
        {
            // The inner block frees the lock before ScriptedMessage::Run, so a test thread can
            // read the list however long that run takes.
            std::lock_guard<std::mutex> hold(g_sentLock);
            g_sent.push_back(sent);
        }
        return ScriptedMessage::Run();
    }
};

// Ignores its first argument, so whatever message is asked for, the camera gets a recording one.
NLX_Status CreateRecordingMessage(int32_t, NLX_Message*& out) {
    out = new RecordingMessage;
    return NLX_STATUS_OK;
}

using MovesCamera = nlx_test::AxisCommandRecorder<nlx_test::WalkCamera>;

class CameraMovesTest : public nlx_test::LogTest {
  protected:
    // Brings the camera through its first walk and then forgets what was sent, so a test sees only
    // its own messages. The clock and the message creator must be in place before the camera
    // starts, or its delays would run in real time and its messages would not be recorded.
    void SetUp() override {
        ScriptedDevice::Instance().Reset();
        clock = std::make_unique<NLX_TestClock>();
        {
            std::lock_guard<std::mutex> hold(g_sentLock);
            g_sent.clear();
        }
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &CreateRecordingMessage);
        camera = std::make_unique<MovesCamera>();
        camera->GetCameraParameters()->model = 6;
        camera->SetCallback(&callback);
        ASSERT_EQ(camera->TryServicePendingSettings(), 0);
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(6); }));
        ASSERT_TRUE(WaitForIdle());
        // Pan, tilt and zoom positions readable.
        for (int32_t feature : {0, 6, 7}) camera->SetFeature(feature, true);
        std::lock_guard<std::mutex> hold(g_sentLock);
        // Must come after the walk is idle; a message still on its way would otherwise land in the
        // test's list.
        g_sent.clear();
    }
    // The camera goes first, once idle and shut down, while the clock its delays use and the
    // message creator still exist.
    void TearDown() override {
        WaitForIdle();
        camera->Shutdown();
        camera.reset();
        clock.reset();
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr);
    }
    bool WaitForIdle() {
        // Idle takes both conditions: a semaphore count of 1 means no walk is under way, and an
        // empty queue means no work waits for a worker thread.
        return nlx_test::WaitUntil([&] {
            return camera->GetSettingSemaphore().GetCount() == 1 &&
                   NLX_WorkerThread::Instance()->GetQueuedCount() == 0;
        });
    }
    // The replies of these messages belong to the response handler: the
    // device keeps the message, which is then taken back unanswered.
    void TakeBackHeld() {
        EXPECT_TRUE(nlx_test::WaitUntil([] { return ScriptedDevice::Instance().held != nullptr; }));
        // The exchange empties the slot, so the next hold starts from null. The message is
        // released only if RemoveChild hands it back, that is, if the camera still had it as a
        // child.
        NLX_Message* held = ScriptedDevice::Instance().held.exchange(nullptr);
        if (held != nullptr && camera->RemoveChild(held) != nullptr)
            held->Release();
    }
    // The walk's position list is kept by the device and taken back
    // unanswered, so the test sees the states it leaves while it is out.
    void HoldPositionList() {
        // Waiting first lets earlier messages finish, so the hold catches the list the test is
        // about to cause.
        EXPECT_TRUE(WaitForIdle());
        ScriptedDevice::Instance().holdId = kPositionList;
    }
    void TakeBackPositionList() {
        TakeBackHeld();
        // The held message gets no answer, so nothing else gives the walk's semaphore back.
        // Without this, WaitForIdle would never see a count of 1 again.
        camera->GetSettingSemaphore().Release(1);
    }
    static std::vector<Sent> SentSoFar() {
        // Returns a copy made under the lock, so callers can go through it while more messages are
        // recorded.
        std::lock_guard<std::mutex> hold(g_sentLock);
        return g_sent;
    }
    static std::vector<int32_t> Ids() {
        std::vector<int32_t> ids;
        for (const Sent& s : SentSoFar()) ids.push_back(s.id);
        return ids;
    }
    static std::vector<Sent> SentOf(int32_t id) {
        std::vector<Sent> found;
        for (const Sent& s : SentSoFar())
            if (s.id == id)
                found.push_back(s);
        return found;
    }
    NLX_CameraAxis& Axis(int32_t axis) { return camera->GetCameraParameters()->GetAxis(axis); }

    std::unique_ptr<NLX_TestClock> clock;  // the re-read delays
    // Declared before the camera, so it outlives the object that was given its address.
    nlx_test::OpenStateCallback callback;
    std::unique_ptr<MovesCamera> camera;
};

TEST_F(CameraMovesTest, AWriteGoesOutThenItsReadBack) {
    ASSERT_EQ(camera->SetCameraPower(1), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    // Only the write is out at this point; its read-back, 174, is still waiting on the test clock.
    ASSERT_EQ(Ids(), (std::vector<int32_t>{173}));
    // The read-back waits for the device to settle.
    ASSERT_TRUE(nlx_test::WaitUntil([] { return NLX_ClockPendingWaiterCount() > 0; }));
    // Time may move only once the delay is registered as a waiter. Advancing earlier would be lost
    // on a delay that starts afterwards, and the read-back would not come.
    clock->Advance(1000);
    ASSERT_TRUE(nlx_test::WaitUntil([] { return Ids().size() == 2; }));
    ASSERT_TRUE(WaitForIdle());
    ASSERT_EQ(Ids(), (std::vector<int32_t>{173, 174}));
    EXPECT_EQ(SentOf(173)[0].args, std::vector<uint32_t>{1});
    EXPECT_EQ(camera->GetSetting(NLX_CS_CameraPower).writeState.load(), 0);
    EXPECT_EQ(camera->GetSetting(NLX_CS_CameraPower).readState.load(), 0);
}

TEST_F(CameraMovesTest, ASpeedMoveHoldsThePositionReadsAndStopsARunningTour) {
    // The tour counts as running as soon as StartTour returns, with no wait for the device.
    ASSERT_EQ(camera->StartTour(1), NLX_STATUS_OK);
    ASSERT_TRUE(camera->IsTourRunning(1u));
    HoldPositionList();
    ASSERT_EQ(camera->SetAxisCommand(NLX_CameraParameters::kPan, 4, 20, 0), NLX_STATUS_OK);
    TakeBackPositionList();
    ASSERT_EQ(SentOf(kPositionList).size(), 1u);
    // The message puts position before speed, the reverse of the call: 20, 0 goes out as 0, 20
    // after axis 0 and command 4.
    EXPECT_EQ(SentOf(kPositionList)[0].args, (std::vector<uint32_t>{0, 4, 0, 20}));
    EXPECT_FALSE(camera->IsTourRunning(1u));
    EXPECT_EQ(Axis(NLX_CameraParameters::kPan).readState.load(), kInProgress);
    // Tilt is held too, although only pan was told to move.
    EXPECT_EQ(Axis(NLX_CameraParameters::kTilt).readState.load(), kInProgress);
    // Nothing is read while the axes move.
    ASSERT_EQ(camera->TryServicePendingSettings(), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    // The walk was asked to run and came back idle, yet the position list is still the last
    // message: no position read slipped out during the move.
    EXPECT_EQ(Ids().back(), kPositionList);

    // The stop ends the hold: the positions are read again.
    HoldPositionList();
    ASSERT_EQ(camera->SetAxisCommand(NLX_CameraParameters::kPan, 1, 0, 0), NLX_STATUS_OK);
    TakeBackPositionList();
    // The stopped axis is read; one that waits for no position is not.
    EXPECT_EQ(Axis(NLX_CameraParameters::kPan).readState.load(), kNotRead);
    EXPECT_EQ(Axis(NLX_CameraParameters::kTilt).readState.load(), 0);
    ASSERT_EQ(camera->TryServicePendingSettings(), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    const std::vector<int32_t> ids = Ids();
    // Searching backwards and taking base() gives the place just after the last position list, so
    // the range compared holds only what the stop led to. That is 37 alone, the read for pan, the
    // one axis marked as not read.
    const auto list = std::find(ids.rbegin(), ids.rend(), kPositionList).base();
    EXPECT_EQ(std::vector<int32_t>(list, ids.end()), std::vector<int32_t>{37});
}

TEST_F(CameraMovesTest, AGoToPresetReadsThePositionsAgain) {
    ASSERT_EQ(camera->GotoPreset(2), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    ASSERT_EQ(Ids(), std::vector<int32_t>{129});
    EXPECT_EQ(SentOf(129)[0].args, std::vector<uint32_t>{2});
    // Preset 2 is entry 2 of the table, so the number sent is also the index, with no offset.
    EXPECT_EQ(camera->GetPresets().entries[2].gotoWriteState.load(), 0);
    // The positions are read again once the camera had time to arrive.
    EXPECT_EQ(Axis(NLX_CameraParameters::kPan).readState.load(),
              NLX_STATUS_COM_READ_STATUS_DELAYED);
    ASSERT_TRUE(nlx_test::WaitUntil([] { return NLX_ClockPendingWaiterCount() > 0; }));
    clock->Advance(1000);
    // Waits for 71 because it is the last of the three position reads in the order checked below.
    ASSERT_TRUE(nlx_test::WaitUntil([&] {
        const std::vector<int32_t> sent = Ids();
        return std::find(sent.begin(), sent.end(), 71) != sent.end();
    }));
    ASSERT_TRUE(WaitForIdle());
    const std::vector<int32_t> ids = Ids();
    // Gives the index of the first message with this id, or the size of the list if there is none.
    // The assertion on 71 therefore catches a missing read before the order is compared.
    const auto at = [&](int32_t id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    ASSERT_LT(static_cast<size_t>(at(71)), ids.size());
    EXPECT_LT(at(37), at(49));
    EXPECT_LT(at(49), at(71));
    EXPECT_EQ(Axis(NLX_CameraParameters::kPan).readState.load(), 0);
}

TEST_F(CameraMovesTest, AnEmptyPositionListIsDiscardedAndFreesTheWalk) {
    log.ExpectErrors();
    ASSERT_TRUE(WaitForIdle());
    // Takes the semaphore as a walk would before sending. With no command pending,
    // SendPositionList must give it back itself, or later walks would stay blocked; the count of 1
    // below checks that.
    ASSERT_EQ(camera->GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
    EXPECT_EQ(camera->SendPositionList(), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"Camera - Discarding empty PositionListSet message"));
    EXPECT_EQ(camera->GetSettingSemaphore().GetCount(), 1);
    EXPECT_TRUE(SentOf(kPositionList).empty());
}

// A list that cannot start (no worker to run it) leaves no child behind.
TEST_F(CameraMovesTest, APositionListThatCannotStartIsTakenBack) {
    log.ExpectErrors();
    ASSERT_TRUE(WaitForIdle());
    // Holding the semaphore keeps the camera from sending the list on its own, so the command is
    // still pending when SendPositionList is called by hand.
    ASSERT_EQ(camera->GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
    const NLX_CameraAxisCommand pan{0, 3, 0xFFFF, 100};
    ASSERT_EQ(camera->SetAxisCommands(&pan, 1), NLX_STATUS_OK);
    ASSERT_EQ(camera->GetChildCount(), 0u);
    // With the worker closed, the message can be created but not run, which is the failure wanted
    // here.
    ASSERT_EQ(NLX_WorkerThread::Shutdown(), NLX_STATUS_OK);
    EXPECT_NE(camera->SendPositionList(), NLX_STATUS_OK);
    // Reopened before anything else, because the teardown and the tests that follow need the
    // worker.
    NLX_WorkerThread::Reopen();
    EXPECT_EQ(camera->GetChildCount(), 0u);
    // A message left behind would hold the camera's shutdown for ever.
    while (NLX_Message* left = camera->GetFirstChild()) {
        camera->RemoveChild(left);
        left->Release();
    }
    camera->GetSettingSemaphore().Release(1);
}

TEST_F(CameraMovesTest, AnExposureActionSendsItsPositionsAsOneList) {
    NLX_stExposureParams params;
    params.flags = NLX_EXP_FLAG_IRIS | NLX_EXP_FLAG_GAIN | NLX_EXP_FLAG_BRIGHTNESS |
                   NLX_EXP_FLAG_EXP_COMP | NLX_EXP_FLAG_CONTRAST;
    params.iris = 11;
    params.gain = 12;
    params.brightness = 13;
    // Uses the mode the camera already has, so the action has only positions to send and no mode
    // to write.
    params.expCompMode = camera->GetSetting(NLX_CS_ExposureCompensationMode).value.load();
    params.expCompPosition = 14;
    params.contrast = 15;
    NLX_CameraActionSetExposure action;
    action.SetSetting(params);
    NLX_CameraActionParameters run;
    run.camera = camera.get();
    HoldPositionList();
    EXPECT_EQ(action.Execute(run), NLX_STATUS_OK);

    // Each entry is axis, command, speed, position. The 0xFFFF stands in the speed field, as these
    // are moves to a position.
    const std::vector<NLX_CameraAxisCommand> expected{
        {NLX_AXIS_IRIS, 3, 0xFFFF, 11},
        {NLX_AXIS_GAIN, 3, 0xFFFF, 12},
        {NLX_AXIS_BRIGHTNESS, 3, 0xFFFF, 13},
        {NLX_AXIS_EXPOSURE_COMPENSATION, 3, 0xFFFF, 14},
        {NLX_AXIS_CONTRAST, 3, 0xFFFF, 15}};
    ASSERT_EQ(camera->lists.size(), 1u);
    EXPECT_EQ(camera->lists[0], expected);
    // Nothing else is changed: the mode-like settings stay unwritten.
    EXPECT_EQ(camera->GetSetting(NLX_CS_ExposureCompensationMode).writeState.load(), 0);

    TakeBackPositionList();
    ASSERT_EQ(SentOf(kPositionList).size(), 1u);
    // The message goes by axis number, not by the order of the commands: axis 7 with 14 comes
    // before axis 8 with 13, although brightness was listed first. Position and speed change
    // places as well, so 0xFFFF ends each group of four.
    EXPECT_EQ(SentOf(kPositionList)[0].args,
              (std::vector<uint32_t>{4,  3,      11, 0xFFFF, 6,  3,      12, 0xFFFF, 7,  3,
                                     14, 0xFFFF, 8,  3,      13, 0xFFFF, 9,  3,      15, 0xFFFF}));
}

TEST_F(CameraMovesTest, AManualWhiteBalanceActionAppliesItsGainsInManualMode) {
    NLX_CameraSettingRecord& mode = camera->GetSetting(NLX_CS_WhiteBalanceMode);
    // The camera is made to look as if manual mode had already been read, so the action finds the
    // mode it wants and can go straight to the gains.
    mode.value = NLX_WB_MANUAL;
    mode.readState = 0;
    NLX_CameraActionSetWhiteBalance action;
    action.SetSetting({NLX_WB_MANUAL, 40, 50});
    NLX_CameraActionParameters run;
    run.camera = camera.get();
    EXPECT_EQ(action.Execute(run), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    // The mode is not written again; both gains are, as the manual types.
    EXPECT_EQ(mode.writeState.load(), 0);
    const std::vector<int32_t> ids = Ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 179), 0);
    const std::vector<Sent> gains = SentOf(250);
    ASSERT_EQ(gains.size(), 2u);
    // Each gain travels in its own message as a type followed by a value, red before blue.
    EXPECT_EQ(gains[0].args, (std::vector<uint32_t>{NLX_WB_GAIN_RED, 40}));
    EXPECT_EQ(gains[1].args, (std::vector<uint32_t>{NLX_WB_GAIN_BLUE, 50}));
    EXPECT_EQ(camera->GetRedGain().value.load(), 40);
    EXPECT_EQ(camera->GetBlueGain().value.load(), 50);
    // Both writes are done: no gain type waits any more.
    EXPECT_EQ(camera->GetRedGain().writeState.load(), 0);
    EXPECT_EQ(camera->GetBlueGain().writeState.load(), 0);
    // A type of -1 marks that no write is pending for that gain, so both must be back at -1 once
    // the messages are answered.
    EXPECT_EQ(camera->GetRedGain().type.load(), -1);
    EXPECT_EQ(camera->GetBlueGain().type.load(), -1);
}

TEST_F(CameraMovesTest, AResetGoesOutWithItsRequesterAndTheModeIsReadAgain) {
    // Set before the reset is sent, or the message could be answered before the test gets to look
    // at the state.
    ScriptedDevice::Instance().holdId = 229;
    ASSERT_EQ(camera->SendReset(L"Test", true), NLX_STATUS_OK);
    TakeBackHeld();
    ASSERT_EQ(SentOf(229).size(), 1u);
    EXPECT_EQ(SentOf(229)[0].args, std::vector<uint32_t>{1});
    EXPECT_EQ(SentOf(229)[0].texts, std::vector<std::wstring>{L"Test"});
    // The known mode is dropped to -1 and marked as not read, so the old value is not taken for
    // the one after the reset.
    EXPECT_EQ(camera->GetSetting(NLX_CS_DeviceMode).value.load(), -1);
    EXPECT_EQ(camera->GetSetting(NLX_CS_DeviceMode).readState.load(), kNotRead);
}

TEST_F(CameraMovesTest, TheMotorPowerToggleGoesOutWithoutArguments) {
    ScriptedDevice::Instance().holdId = 352;
    ASSERT_EQ(camera->ToggleMotorPower(), NLX_STATUS_OK);
    // Only the message is taken back; unlike a position list, this one needs no semaphore release.
    TakeBackHeld();
    ASSERT_EQ(SentOf(352).size(), 1u);
    EXPECT_TRUE(SentOf(352)[0].args.empty());
    EXPECT_TRUE(SentOf(352)[0].texts.empty());
}

TEST_F(CameraMovesTest, StopAllToursStopsEveryTourBelowTheCount) {
    camera->GetTours().count = 3;
    // The walk is held, so the marks stay to be seen instead of being sent.
    ASSERT_TRUE(WaitForIdle());
    ASSERT_EQ(camera->GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
    // Only tour 2 is started, yet tours 0, 1 and 2 must all be marked: StopAllTours goes by the
    // count and not by what is running.
    ASSERT_EQ(camera->StartTour(2), NLX_STATUS_OK);
    ASSERT_EQ(camera->StopAllTours(), NLX_STATUS_OK);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_FALSE(camera->IsTourRunning(static_cast<uint32_t>(i)));
        EXPECT_EQ(camera->GetTours().entries[i].stopRequested.load(), 1);
    }
    // Entry 3 is the first one past the count of 3 and must stay untouched.
    EXPECT_EQ(camera->GetTours().entries[3].stopRequested.load(), 0);
    log.ExpectErrors();
    // An index equal to the count is out of range: the answer is false, with an error logged.
    EXPECT_FALSE(camera->IsTourRunning(3u));
    camera->GetSettingSemaphore().Release(1);
}

TEST_F(CameraMovesTest, AnAreaMoveNeedsTheMakersProtocol) {
    log.ExpectErrors();
    EXPECT_EQ(camera->SendAreaPtz({1, 2, 3, 4, L"Profile_0"}), NLX_STATUS_INVALID_CALL);
    // With the three position features off the call returns OK, but still no message 8196 goes
    // out.
    for (int32_t feature : {0, 6, 7}) camera->SetFeature(feature, false);
    EXPECT_EQ(camera->SendAreaPtz({1, 2, 3, 4, L"Profile_0"}), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(SentOf(8196).empty());
}

TEST_F(CameraMovesTest, ATourEditIsCheckedWhenItEnds) {
    const NLX_CameraTourEntry old[] = {{1, 5}, {2, 5}};
    ASSERT_EQ(camera->SetTour(0, 2, old), NLX_STATUS_OK);
    log.ExpectErrors();
    EXPECT_EQ(camera->AddTourEntry(1, 5), NLX_STATUS_INVALID_CALL);  // no edit open
    // Valid tours run from 0 to count - 1, so the count itself is the first index refused.
    EXPECT_EQ(camera->BeginTourEdit(camera->GetTours().count.load()), NLX_STATUS_INVALID_PARAMETER);

    ASSERT_EQ(camera->BeginTourEdit(0), NLX_STATUS_OK);
    // Fills every slot, with a dwell of 61 in the fifth. The entry is accepted when added, because
    // dwell times are checked only when the edit ends.
    for (int32_t i = 0; i < NLX_CAMERA_TOUR_ENTRY_COUNT; ++i)
        ASSERT_EQ(camera->AddTourEntry(3, i == 4 ? 61 : 10), NLX_STATUS_OK);
    // The tour is full, so one more entry is refused even though the edit is still open.
    EXPECT_EQ(camera->AddTourEntry(3, 10), NLX_STATUS_INVALID_CALL);
    // A dwell above 60 refuses the whole tour; the old one stays.
    EXPECT_EQ(camera->EndTourEdit(0), NLX_STATUS_INVALID_PARAMETER);
    // The tour as the camera's lock shows it: the link thread writes it.
    const NLX_CameraTour& tour = camera->GetTours().entries[0];
    // Reads the count and the first two presets under one hold of the lock, so the three values
    // belong to the same state of the tour.
    const auto presets = [&] {
        NLX_LockObject hold(camera->GetLock());
        return std::vector<int32_t>{tour.entryCount, tour.entries[0].preset,
                                    tour.entries[1].preset};
    };
    EXPECT_EQ(presets()[0], 2);
    EXPECT_EQ(presets()[2], 2);
    EXPECT_EQ(camera->AddTourEntry(3, 10), NLX_STATUS_INVALID_CALL);  // the edit is closed

    ASSERT_EQ(camera->BeginTourEdit(0), NLX_STATUS_OK);
    ASSERT_EQ(camera->AddTourEntry(4, 30), NLX_STATUS_OK);
    ASSERT_EQ(camera->EndTourEdit(0), NLX_STATUS_OK);
    // The new tour replaces the old one completely: one entry with preset 4, and the slot that
    // held preset 2 is now -1.
    EXPECT_EQ(presets(), (std::vector<int32_t>{1, 4, -1}));
}

// Uses a Quillarbor camera made by the test itself, with its own message creator and neither a
// first walk nor a test clock.
class CameraAreaMoveTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        ScriptedDevice::Instance().Reset();
        std::lock_guard<std::mutex> hold(g_sentLock);
        g_sent.clear();
        NLX_RegisterMessageCreator(NLX_CREATE_KVX, &CreateRecordingMessage);
    }
    void TearDown() override { NLX_RegisterMessageCreator(NLX_CREATE_KVX, nullptr); }
};

TEST_F(CameraAreaMoveTest, AnAreaMoveSendsTheRectangleAndReadsThePositionsAgain) {
    NLX_CameraQuillarbor camera(static_cast<NLX_eMessageProtocol>(0));
    // Clears what the constructor switched on, so that just the three position features count.
    camera.ClearFeatures();
    for (int32_t feature : {0, 6, 7}) camera.SetFeature(feature, true);
    // The walk stays busy: only the area move goes out.
    ASSERT_EQ(camera.GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
    NLX_CameraAxis& pan = camera.GetCameraParameters()->GetAxis(NLX_CameraParameters::kPan);
    // Starts as read, so that the not-read state checked at the end can only come from the area
    // move.
    pan.readState = 0;
    ScriptedDevice::Instance().holdId = 8196;
    ASSERT_EQ(camera.SendAreaPtz({10, 20, 300, 400, L"Profile_1"}), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::WaitUntil([] { return ScriptedDevice::Instance().held != nullptr; }));
    NLX_Message* held = ScriptedDevice::Instance().held.exchange(nullptr);
    if (camera.RemoveChild(held) != nullptr)
        held->Release();
    std::vector<Sent> sent;
    {
        std::lock_guard<std::mutex> hold(g_sentLock);
        sent = g_sent;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 8196);
    // Each number of the rectangle follows its own key: 436 with 10, 437 with 20, 438 with 300,
    // 439 with 400. The profile name is text and is therefore checked separately.
    EXPECT_EQ(sent[0].args,
              (std::vector<uint32_t>{436, 10, 437, 20, 438, 300, 439, 400, 440, 441, 1}));
    EXPECT_EQ(sent[0].texts, std::vector<std::wstring>{L"Profile_1"});
    EXPECT_EQ(pan.readState.load(), kNotRead);
    camera.GetSettingSemaphore().Release(1);
}

}  // namespace
