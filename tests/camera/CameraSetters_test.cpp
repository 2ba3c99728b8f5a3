// Setting writes, motion, presets, tours, the position list and the reads:
// what the operations leave in the camera's records for the walk to send.

#include <gtest/gtest.h>

#include "CameraTestSupport.h"
#include "camera/Camera.h"
#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "support/LogCapture.h"

namespace {

// Checks what the camera's operations leave in its records: pending values, write marks, re-read
// marks and callback events. The fixture holds the setting semaphore, so the walk that would send
// these marks cannot run, and a test can compare the records right after a call. Most operations
// follow one path: check the arguments, store the value, mark the write, then mark the readings
// that the write makes stale. Whether a reading is marked often depends on a feature, and the
// fixture clears the features, so tests set the ones they need.
constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
constexpr int32_t kInProgress = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
constexpr int32_t kNotWritten = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;

class CameraSettersTest : public nlx_test::LogTest {
  protected:
    // The walk is kept busy (its semaphore held), so each test sees what the
    // operations leave for it to send; the walk itself is tested on its own.
    CameraSettersTest() : camera(static_cast<NLX_eMessageProtocol>(0)) {
        // Features decide which readings get marked, so tests start with none and a mark can be
        // traced to the feature that was set.
        camera.ClearFeatures();
        camera.SetCallback(&callback);
        // Takes the semaphore without waiting. The expectation fails if something else already
        // holds it, in which case the records could change under the test.
        EXPECT_EQ(camera.GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
    }
    // The semaphore is given back only if it is still taken. A discarded position list has already
    // released it, and a second release would raise the count beyond 1.
    ~CameraSettersTest() override {
        if (camera.GetSettingSemaphore().GetCount() == 0)
            camera.GetSettingSemaphore().Release(1);
    }
    NLX_CameraAxis& Axis(int32_t axis) { return camera.GetCameraParameters()->GetAxis(axis); }
    NLX_CameraSettingRecord& Setting(NLX_eCameraSetting s) { return camera.GetSetting(s); }

    NLX_CameraQuillarbor camera;
    nlx_test::RecordingCameraCallback callback;
};

TEST_F(CameraSettersTest, SecondWriteBeforeTheWalkReplacesTheFirst) {
    camera.SetFeature(27, true);  // shutter readable
    // Set to 0 first, so that the mark found below must come from the writes.
    Setting(NLX_CS_ShutterSpeed).readState = 0;
    EXPECT_EQ(camera.SetShutterSpeed(5), NLX_STATUS_OK);
    EXPECT_EQ(camera.SetShutterSpeed(9), NLX_STATUS_OK);
    // There is one pending slot and no queue: 5 is overwritten by 9, and only 9 is left to be
    // sent.
    EXPECT_EQ(Setting(NLX_CS_ShutterSpeed).pending.load(), 9);
    EXPECT_EQ(Setting(NLX_CS_ShutterSpeed).writeState.load(), kNotWritten);
    // Re-read through the exposure marks, since the feature is set.
    EXPECT_EQ(Setting(NLX_CS_ShutterSpeed).readState.load(), kNotRead);
    // The busy walk keeps its semaphore.
    EXPECT_EQ(camera.GetSettingSemaphore().GetCount(), 0);
}

TEST_F(CameraSettersTest, WritesMarkTheirReReads) {
    Setting(NLX_CS_CameraPower).readState = 0;
    EXPECT_EQ(camera.SetCameraPower(1), NLX_STATUS_OK);
    EXPECT_EQ(Setting(NLX_CS_CameraPower).writeState.load(), kNotWritten);
    EXPECT_EQ(Setting(NLX_CS_CameraPower).readState.load(), kNotRead);

    // Menu commands 0, 1, 4 and 5 change the menu state; others do not.
    camera.SetFeature(63, true);
    // Command 2 must leave this 0 alone and command 4 must turn it into a mark, so one starting
    // value serves both checks.
    Setting(NLX_CS_OsdMenuState).readState = 0;
    camera.SendOnScreenMenuCommand(2);
    EXPECT_EQ(Setting(NLX_CS_OsdMenuState).readState.load(), 0);
    camera.SendOnScreenMenuCommand(4);
    EXPECT_EQ(Setting(NLX_CS_OsdMenuState).readState.load(), kNotRead);

    // A busy walk is no failure; the mark waits for it.
    EXPECT_EQ(camera.SetWiper(3), NLX_STATUS_OK);
    EXPECT_EQ(Setting(NLX_CS_Wiper).writeState.load(), kNotWritten);
}

TEST_F(CameraSettersTest, WithoutResponsesNothingIsReadBack) {
    // A device that does not answer cannot be read back, so readings are set to 0 even where their
    // feature is set, while writes are still marked.
    camera.GetLinkParams()->SetResponsesEnabled(false);
    camera.SetFeature(74, true);
    camera.SetFeature(44, true);
    EXPECT_EQ(camera.SetPresetVideoMode(2), NLX_STATUS_OK);
    EXPECT_EQ(Setting(NLX_CS_PresetVideoMode).readState.load(), 0);
    EXPECT_EQ(camera.SetExposureMode(1), NLX_STATUS_OK);
    EXPECT_EQ(Setting(NLX_CS_ExposureMode).readState.load(), 0);
    // Dropping the re-read must not drop the write itself.
    EXPECT_EQ(Setting(NLX_CS_ExposureMode).writeState.load(), kNotWritten);
}

// The speed is kept within 1 to 65535: 0 is raised to 1 and 70000 is lowered to 65535.
TEST_F(CameraSettersTest, ZoomSpeedIsClampedAndScaled) {
    struct Case {
        int32_t value;
        int32_t stored;
    } cases[] = {{0, 1}, {1, 1}, {300, 300}, {65535, 65535}, {70000, 65535}};
    for (const Case& c : cases) {
        EXPECT_EQ(camera.SetZoomSpeed(c.value), NLX_STATUS_OK);
        EXPECT_EQ(camera.GetZoomSpeedDefault(), c.stored) << c.value;
        // For the zoom axis, the extra field carries the write state of the speed, apart from the
        // writeState used for its motion.
        EXPECT_EQ(Axis(NLX_CameraParameters::kZoom).extra.load(), kNotWritten);
    }
    // 50 is halfway through 0 to 100, and halfway between 1 and 65535 is 32768.
    EXPECT_EQ(camera.SetZoomSpeedScaled(50, 0, 100), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetZoomSpeedDefault(), 32768);
    EXPECT_EQ(camera.GetCameraParameters()->zoomSpeed.load(), 32768);
    // A range without width has no position to scale, so the result is the lowest speed, 1.
    EXPECT_EQ(camera.SetZoomSpeedScaled(5, 7, 7), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetZoomSpeedDefault(), 1);
}

TEST_F(CameraSettersTest, WhiteBalanceGains) {
    camera.SetFeature(20, true);
    EXPECT_EQ(camera.SetWhiteBalanceGain(4, 77), NLX_STATUS_OK);
    // Type 4 is stored in both pairs. The read value already shows 77 although the reading itself
    // is still due.
    for (auto* pair : {&camera.GetRedGain(), &camera.GetBlueGain()}) {
        EXPECT_EQ(pair->type.load(), 4);
        EXPECT_EQ(pair->value.load(), 77);
        EXPECT_EQ(pair->writeState.load(), kNotWritten);
        EXPECT_EQ(pair->readValue.load(), 77);
        EXPECT_EQ(pair->readState.load(), kNotRead);
    }
    // The red gain of an automatic type is read once the write is answered;
    // the blue pair is not touched.
    camera.GetBlueGain().writeState = 0;
    EXPECT_EQ(camera.SetWhiteBalanceGain(1, 5), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetRedGain().readState.load(), kInProgress);
    // The test set this to 0 just before the call, so a write to the blue pair would show.
    EXPECT_EQ(camera.GetBlueGain().writeState.load(), 0);

    log.ExpectErrors();
    // A refused type must change nothing, which the red 5 and blue 77 from the earlier calls
    // confirm after the loop.
    for (int32_t type : {7, 8, -1, 11}) {
        EXPECT_EQ(camera.SetWhiteBalanceGain(type, 1), NLX_STATUS_INVALID_PARAMETER);
        EXPECT_TRUE(
            log.Contains(L"Cam - Invalid white balance gain mode: " + std::to_wstring(type)));
    }
    EXPECT_EQ(camera.GetRedGain().value.load(), 5);
    EXPECT_EQ(camera.GetBlueGain().value.load(), 77);
}

TEST_F(CameraSettersTest, BitOptionsStoreTheHighestBit) {
    // 0x28 is binary 101000, with bits 5 and 3 set. The highest one gives the stored index 5, and
    // the second pending value holds on or off.
    EXPECT_EQ(camera.SetSavedLogOption(0x28, true), NLX_STATUS_OK);
    EXPECT_EQ(Setting(NLX_CS_SavedLogOptions).pending.load(), 5);
    EXPECT_EQ(Setting(NLX_CS_SavedLogOptions).pending2.load(), 1);
    // The top bit of 32 gives index 31, so the mask has to be handled as unsigned.
    EXPECT_EQ(camera.SetHardwareOption(0x80000000u, false), NLX_STATUS_OK);
    EXPECT_EQ(Setting(NLX_CS_HardwareOptions).pending.load(), 31);
    EXPECT_EQ(Setting(NLX_CS_HardwareOptions).pending2.load(), 0);
    log.ExpectErrors();
    // Cleared after the earlier valid call, so the check below shows that a mask without any bit
    // marks no write.
    Setting(NLX_CS_SavedLogOptions).writeState = 0;
    EXPECT_EQ(camera.SetSavedLogOption(0, true), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Setting(NLX_CS_SavedLogOptions).writeState.load(), 0);
}

TEST_F(CameraSettersTest, IdLineIndexesAreChecked) {
    log.ExpectErrors();
    EXPECT_EQ(camera.SetIdLineText(5, L"x"), NLX_STATUS_INVALID_PARAMETER);  // count is 5
    EXPECT_EQ(camera.SetIdLineEnable(-1, 1), NLX_STATUS_INVALID_PARAMETER);
    // The group mark must stay 0 after a refusal, because it announces that some line has
    // something to send.
    EXPECT_EQ(camera.GetIdLines().groupWriteState.load(), 0);
    // Index 4 is the last one with a count of 5. An accepted write sets two marks, one on the line
    // and one on the group.
    EXPECT_EQ(camera.SetIdLineText(4, L"Gate"), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetIdLines().entries[4].textWriteState.load(), kNotWritten);
    EXPECT_EQ(camera.GetIdLines().groupWriteState.load(), kNotWritten);
}

TEST_F(CameraSettersTest, StartScriptRefusesASecondRun) {
    // A run that does no work and reports itself finished as soon as it is waited for, so that it
    // cannot hold up the test.
    class Run : public NLX_CameraScriptRun {
      public:
        void RequestStop() override {}
        NLX_Status WaitUntilFinished(int) override { return NLX_STATUS_OK; }
    };
    // The camera takes ownership of the run. Nothing ends it before the second call, which is
    // therefore refused.
    EXPECT_EQ(camera.StartScript(nullptr, std::make_unique<Run>()), NLX_STATUS_OK);
    log.ExpectErrors();
    EXPECT_EQ(camera.StartScript(nullptr, std::make_unique<Run>()), NLX_STATUS_INVALID_CALL);
}

// ---- motion

TEST_F(CameraSettersTest, RelativeMovesAddUpUntilSent) {
    // Command 2 is a relative move: 100 and then 50, with nothing sent between them, leave 150 to
    // be sent.
    camera.SetAxisCommand(0, 2, 10, 100);
    camera.SetAxisCommand(0, 2, 10, 50);
    EXPECT_EQ(Axis(0).commandValue.load(), 150);
    // Relative moves add up only with a waiting relative move. After command 3 with 400, a move of
    // 20 is stored as 20 and not as 420.
    camera.SetAxisCommand(0, 3, 10, 400);
    camera.SetAxisCommand(0, 2, 10, 20);
    EXPECT_EQ(Axis(0).commandValue.load(), 20);
    EXPECT_EQ(Axis(0).writeState.load(), kNotWritten);
    // Command 0 is stored and sends nothing.
    camera.SetAxisCommand(5, 0, 1, 2);
    EXPECT_EQ(Axis(5).commandValue.load(), 2);
    EXPECT_EQ(Axis(5).writeState.load(), 0);
}

// The array is not applied as a whole or not at all: elements before the bad one keep their marks
// and those after it are not reached.
TEST_F(CameraSettersTest, AxisArrayStopsAtTheFirstBadElement) {
    log.ExpectErrors();
    const NLX_Camera::AxisCommand commands[] = {
        {0, 3, 1, 10}, {1, 3, 1, 20}, {2, 6, 1, 30}, {3, 3, 1, 40}};
    // The third element carries the bad command, 6. Clearing the callback first makes the count of
    // event 85 below belong to this call alone.
    callback.Clear();
    EXPECT_EQ(camera.SetAxisCommands(commands, 4), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Axis(0).writeState.load(), kNotWritten);
    EXPECT_EQ(Axis(1).writeState.load(), kNotWritten);
    EXPECT_EQ(Axis(3).writeState.load(), 0);
    EXPECT_EQ(callback.Count(85), 0);  // no activity recorded
}

// Event 84 comes once for the two commands, while event 85 comes for each command that is
// recorded.
TEST_F(CameraSettersTest, MotionActivityIsRecordedUnlessHeld) {
    camera.SetAxisCommand(0, 1, 0, 0);
    camera.SetAxisCommand(0, 1, 0, 0);
    EXPECT_EQ(callback.Count(84), 1);
    EXPECT_EQ(callback.Count(85), 2);
    camera.HoldActivityRecording();
    camera.SetAxisCommand(0, 1, 0, 0);
    EXPECT_EQ(callback.Count(85), 2);
    camera.ResumeActivityRecording();
    camera.SetAxisCommand(0, 1, 0, 0);
    // The count goes from 2 to 3, so the command given during the hold is not made up for after
    // the resume.
    EXPECT_EQ(callback.Count(85), 3);
}

TEST_F(CameraSettersTest, GotoPresetForgetsTheCurrentPresetAndReReadsPositions) {
    log.ExpectErrors();
    EXPECT_EQ(camera.GotoPreset(64), NLX_STATUS_INVALID_PARAMETER);
    // The limit is the smaller of the fixed 64 and the count: with 10 presets the indexes are 0 to
    // 9, and 10 is refused.
    camera.GetPresets().count = 10;
    EXPECT_EQ(camera.GotoPreset(10), NLX_STATUS_INVALID_PARAMETER);
    camera.SetFeature(6, true);
    camera.SetFeature(2, true);
    // All three axes start as read. Afterwards, axes 0 and 3 are due again because their features
    // are set, and axis 1 is not.
    Axis(0).readState = 0;
    Axis(3).readState = 0;
    Axis(1).readState = 0;
    Setting(NLX_CS_CurrentPreset).value = 2;
    EXPECT_EQ(camera.GotoPreset(3), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetPresets().entries[3].gotoWriteState.load(), kNotWritten);
    EXPECT_EQ(camera.GetPresets().groupWriteState.load(), kNotWritten);
    EXPECT_EQ(camera.GetPresets().lastGoneTo.load(), 3);
    // The move has only been asked for, so the current preset becomes -1, unknown, while the
    // target is kept in lastGoneTo.
    EXPECT_EQ(Setting(NLX_CS_CurrentPreset).value.load(), -1);
    EXPECT_EQ(callback.Count(25), 1);
    EXPECT_EQ(Axis(0).readState.load(), kNotRead);
    EXPECT_EQ(Axis(3).readState.load(), kNotRead);
    EXPECT_EQ(Axis(1).readState.load(), 0);  // tilt not readable
}

TEST_F(CameraSettersTest, SavePresetWithAName) {
    const std::wstring name = L"Gate";
    EXPECT_EQ(camera.SavePresetWithName(5, name), NLX_STATUS_OK);
    std::wstring stored;
    camera.GetPresetNameText(5, stored);
    EXPECT_EQ(stored, name);
    EXPECT_EQ(camera.GetPresets().entries[5].saveWriteState.load(), kNotWritten);
    EXPECT_EQ(camera.GetPresets().entries[5].nameWriteState.load(), kNotWritten);
    // Saving stores the position the camera is at, so the saved preset becomes the current one and
    // counts as read.
    EXPECT_EQ(Setting(NLX_CS_CurrentPreset).value.load(), 5);
    EXPECT_EQ(Setting(NLX_CS_CurrentPreset).readState.load(), 0);
    EXPECT_EQ(camera.SavePreset(6), NLX_STATUS_OK);
    // Saved without a name, the preset has none to write, so its name is marked to be read from
    // the device instead.
    EXPECT_EQ(camera.GetPresets().entries[6].nameWriteState.load(), 0);
    EXPECT_EQ(camera.GetPresets().entries[6].nameReadState.load(), kNotRead);
}

TEST_F(CameraSettersTest, InvalidTourIsRefusedAndTheOldTourKept) {
    const NLX_CameraTourEntry good[] = {{1, 10}, {2, 60}};
    ASSERT_EQ(camera.SetTour(0, 2, good), NLX_STATUS_OK);
    // A reference to the stored tour, so the checks after the refusals look at the live record and
    // not at a copy.
    NLX_CameraTour& tour = camera.GetTours().entries[0];
    EXPECT_EQ(tour.entryCount, 2);
    EXPECT_EQ(tour.writeState.load(), kNotWritten);
    EXPECT_EQ(tour.readState.load(), kNotRead);
    EXPECT_EQ(tour.entries[1].dwell, 60);
    // Entries past the given two are reset to preset -1 and dwell 0, so nothing of a longer
    // earlier tour can remain.
    for (int32_t i = 2; i < NLX_CAMERA_TOUR_ENTRY_COUNT; ++i) {
        EXPECT_EQ(tour.entries[i].preset, -1);
        EXPECT_EQ(tour.entries[i].dwell, 0);
    }
    log.ExpectErrors();
    // The first entry is valid and the second has a dwell of 61, one above the accepted 60. The
    // whole list must be checked before anything is stored, or the old tour would be partly
    // overwritten.
    const NLX_CameraTourEntry longDwell[] = {{1, 10}, {2, 61}};
    const NLX_CameraTourEntry badPreset[] = {{64, 10}};
    EXPECT_EQ(camera.SetTour(0, 2, longDwell), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera.SetTour(0, 1, badPreset), NLX_STATUS_INVALID_PARAMETER);
    // The array holds two entries, so a count of 33 has to be refused before the entries are read.
    EXPECT_EQ(camera.SetTour(0, 33, good), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera.SetTour(8, 2, good), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(tour.entryCount, 2);
    EXPECT_EQ(tour.entries[1].preset, 2);
    EXPECT_EQ(tour.entries[1].dwell, 60);
}

TEST_F(CameraSettersTest, StartTourMakesItTheOnlyRunningTour) {
    // Tour 1 is made to look as if it were running, so that the loop below can show that starting
    // tour 2 clears it.
    camera.GetTours().entries[1].running = 1;
    Setting(NLX_CS_CurrentPreset).value = 4;
    EXPECT_EQ(camera.StartTour(2), NLX_STATUS_OK);
    for (int32_t i = 0; i < NLX_CAMERA_TOUR_COUNT; ++i)
        EXPECT_EQ(camera.GetTours().entries[i].running.load(), i == 2 ? 1 : 0);
    EXPECT_EQ(Setting(NLX_CS_CurrentPreset).value.load(), -1);
    EXPECT_EQ(camera.StopTour(2), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetTours().entries[2].running.load(), 0);
    // Stopping clears the running flag at once and leaves a request behind, as the device still
    // has to be told.
    EXPECT_EQ(camera.GetTours().entries[2].stopRequested.load(), 1);
}

TEST_F(CameraSettersTest, EndTourEditNeedsAnOpenEdit) {
    log.ExpectErrors();
    // The two refusals differ: with no edit open the call itself is wrong, while with tour 1 being
    // edited only the index 0 is wrong.
    EXPECT_EQ(camera.EndTourEdit(0), NLX_STATUS_INVALID_CALL);
    camera.GetTours().editIndex = 1;
    EXPECT_EQ(camera.EndTourEdit(0), NLX_STATUS_INVALID_PARAMETER);
}

// Sectors and privacy zones have separate index ranges: 3 is accepted as a sector and refused as a
// privacy zone.
TEST_F(CameraSettersTest, ZoneIndexesMustLieInTheirRange) {
    log.ExpectErrors();
    EXPECT_EQ(camera.SetSectorEnabled(16, 1), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera.SetPrivacyZoneEnabled(3, 1), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera.DeleteZone(24), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera.SetSectorEnabled(3, 1), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetZones().entries[3].sectorEnableRequest.load(), 1);
    EXPECT_EQ(camera.GetZones().operationsPending.load(), 1);
}

// ---- position list

// A position list that records its start and sends nothing.
class HeldMessage : public NLX_Message {
  public:
    // Reports a successful start but does not complete, so the states that the sender marked as in
    // progress stay there to be checked.
    NLX_Status RunAsync(int32_t) override {
        ++started;
        return NLX_STATUS_OK;
    }
    NLX_Status Run() override { return NLX_STATUS_OK; }
    NLX_Status OnChildComplete(NLX_Message*) override { return NLX_STATUS_OK; }
    // Static because the message is created inside the camera's call, where the test has no
    // pointer to it yet. The test resets it before use.
    static inline int started = 0;
};

// Passes a new message to the caller through the out parameter, along with the duty to release it.
NLX_Status CreateHeld(int32_t, NLX_Message*& out) {
    out = new HeldMessage;
    return NLX_STATUS_OK;
}

// Puts HeldMessage in place of the real position list, gives two axes a speed command, and checks
// both the list's arguments and the states around it.
TEST_F(CameraSettersTest, SpeedMoveMarksPositionsInProgressAndStopsTours) {
    const NLX_MessageCreatorId id = NLX_ChooseMessageCreator(&camera, 0, 112).creator;
    ASSERT_NE(id, NLX_CREATE_NOTHING);
    // The registration is shared beyond this test, so it is set back to null at the end and other
    // tests do not get a HeldMessage.
    NLX_RegisterMessageCreator(id, &CreateHeld);
    camera.SetFeature(6, true);
    camera.SetFeature(44, true);
    Setting(NLX_CS_ExposureMode).readState = kNotRead;
    camera.GetTours().entries[3].running = 1;
    Setting(NLX_CS_CurrentPreset).value = 7;
    camera.SetAxisCommand(0, 2, 0, 0);  // pan stays as recorded below
    // Command 4 replaces the waiting command 2 of the same axis, so pan appears once in the list.
    camera.SetAxisCommand(0, 4, 40, 0);
    camera.SetAxisCommand(2, 4, 9, 0);
    HeldMessage::started = 0;
    EXPECT_EQ(camera.SendPositionList(), NLX_STATUS_OK);
    EXPECT_EQ(HeldMessage::started, 1);
    NLX_Message* list = camera.GetFirstChild();
    ASSERT_NE(list, nullptr);
    std::vector<uint32_t> args;
    for (size_t i = 0; i < list->GetRequestArgCount(); ++i) {
        uint32_t v = 0;
        list->GetRequestArgUInt(i, v);
        args.push_back(v);
    }
    // Four arguments for each axis: axis, command, value, speed. The speed was the third argument
    // of SetAxisCommand but goes last here, so pan at speed 40 becomes 0, 4, 0, 40.
    EXPECT_EQ(args, (std::vector<uint32_t>{0, 4, 0, 40, 2, 4, 0, 9}));
    EXPECT_EQ(Axis(0).writeState.load(), NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS);
    EXPECT_EQ(Axis(0).readState.load(), kInProgress);
    EXPECT_EQ(Setting(NLX_CS_ExposureMode).readState.load(), kInProgress);
    EXPECT_EQ(camera.GetTours().entries[3].running.load(), 0);
    EXPECT_EQ(Setting(NLX_CS_CurrentPreset).value.load(), -1);
    // The list does not complete by itself, so the test takes it out of the camera first and then
    // releases it. The other order could leave the camera holding a released child.
    camera.RemoveChild(list);
    list->Release();
    NLX_RegisterMessageCreator(id, nullptr);
}

TEST_F(CameraSettersTest, EmptyPositionListIsDiscarded) {
    const NLX_MessageCreatorId id = NLX_ChooseMessageCreator(&camera, 0, 112).creator;
    NLX_RegisterMessageCreator(id, &CreateHeld);
    log.ExpectErrors();
    EXPECT_EQ(camera.SendPositionList(), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"Camera - Discarding empty PositionListSet message"));
    // No axis has a command waiting, so there is nothing to send. The discarded list must also
    // free the semaphore and leave no child, or the next walk could not start.
    EXPECT_EQ(camera.GetSettingSemaphore().GetCount(), 1);
    EXPECT_EQ(camera.GetChildCount(), 0u);
    NLX_RegisterMessageCreator(id, nullptr);
}

TEST_F(CameraSettersTest, CurrentPresetChangesOnlyWhenDifferent) {
    // Sets a known preset first. The callback is then cleared, so that only repeated and changed
    // values are counted.
    camera.SetCurrentPreset(3, 0);
    callback.Clear();
    camera.SetCurrentPreset(3, 0);
    EXPECT_EQ(callback.Count(25), 0);
    camera.SetCurrentPreset(4, 0);
    EXPECT_EQ(callback.Count(25), 1);
    EXPECT_EQ(Setting(NLX_CS_CurrentPreset).value.load(), 4);
}

TEST_F(CameraSettersTest, ExposureReadingsInProgressAndBack) {
    camera.SetFeature(44, true);
    Setting(NLX_CS_ExposureMode).readState = kNotRead;
    Setting(NLX_CS_ShutterSpeed).readState = kNotRead;  // feature clear: left alone
    camera.MarkExposureReadingsInProgress();
    EXPECT_EQ(Setting(NLX_CS_ExposureMode).readState.load(), kInProgress);
    EXPECT_EQ(Setting(NLX_CS_ShutterSpeed).readState.load(), kNotRead);
    // Goes back to not read and not to 0, so a reading that was put in progress but not obtained
    // remains due.
    camera.UnmarkExposureReadingsInProgress();
    EXPECT_EQ(Setting(NLX_CS_ExposureMode).readState.load(), kNotRead);
}

// ---- reads and helpers

TEST_F(CameraSettersTest, MapZoomSpeedDefault) {
    // Maps the stored speed onto a protocol's own range. The middle speed, 0x8000, gives 5 in 1 to
    // 8 and 6 in the reversed range 10 to 0, and 70000 is treated like the top speed 0xFFFF.
    struct Case {
        int32_t speed, low, high, result;
    } cases[] = {
        {0x8000, 0, 100, 50}, {0x8000, 10, 0, 6}, {0x8000, 1, 8, 5}, {0x8000, 0, 0xFFFF, 0x8000},
        {0, 3, 9, 3},         {0xFFFF, 3, 9, 9},  {70000, 3, 9, 9}};
    for (const Case& c : cases) {
        Axis(NLX_CameraParameters::kZoom).defaultSpeed = c.speed;
        EXPECT_EQ(camera.MapZoomSpeedDefault(c.low, c.high), c.result)
            << c.speed << " " << c.low << " " << c.high;
    }
}

TEST_F(CameraSettersTest, InterpolateInt) {
    EXPECT_EQ(NLX_InterpolateInt(0.5f, 0, 1, 0, 10), 5);
    // The result is cut off and not rounded: 0.99 of the way from 0 to 10 is 9.9, which becomes 9.
    EXPECT_EQ(NLX_InterpolateInt(0.99f, 0, 1, 0, 10), 9);
    // An input range of 2 to 2 would mean a division by zero, so the first output, 7, is returned.
    EXPECT_EQ(NLX_InterpolateInt(3, 2, 2, 7, 9), 7);
}

TEST_F(CameraSettersTest, ReadsReturnValueAndState) {
    Setting(NLX_CS_ShutterSpeed).value = 12;
    Setting(NLX_CS_ShutterSpeed).readState = kNotRead;
    int32_t value = 0;
    // The call returns 0 and the stored 12 although the reading is still due. Callers who need to
    // know that must ask for the read state.
    EXPECT_EQ(camera.GetShutterSpeed(value), 0);
    EXPECT_EQ(value, 12);
    Setting(NLX_CS_DayNightMode).readState = kNotRead;
    EXPECT_EQ(camera.GetDayNightMode(value), 0);
    EXPECT_EQ(camera.GetDayNightModeReadState(), kNotRead);
    // The shutter's and the brightness' read states come apart from their values.
    EXPECT_EQ(camera.GetShutterSpeedReadState(), kNotRead);
    Axis(NLX_CameraParameters::kBrightness).readState = NLX_STATUS_COM_READ_STATUS_DELAYED;
    EXPECT_EQ(camera.GetBrightnessReadState(), NLX_STATUS_COM_READ_STATUS_DELAYED);
    Axis(NLX_CameraParameters::kBrightness).readState = 0;
    EXPECT_EQ(camera.GetBrightnessReadState(), 0);

    // Until its read-back the reticle shows what was asked for.
    Setting(NLX_CS_OverlayReticle).value = 1;
    camera.SetCameraOverlayReticle(2);
    EXPECT_EQ(camera.GetCameraOverlayReticle(value), kNotWritten);
    EXPECT_EQ(value, 2);
    // The read state decides which value is shown: once it is 0, the stored 1 is returned in place
    // of the requested 2.
    Setting(NLX_CS_OverlayReticle).readState = 0;
    EXPECT_EQ(camera.GetCameraOverlayReticle(value), 0);
    EXPECT_EQ(value, 1);

    // A failed run command is the diagnostics status.
    Setting(NLX_CS_DiagnosticsRunState).readState = kNotRead;
    Setting(NLX_CS_DiagnosticsRun).writeState = NLX_STATUS_COM_WRITE_STATUS_WRITE_ERROR;
    EXPECT_EQ(camera.GetDiagnosticsStatus(value), NLX_STATUS_COM_WRITE_STATUS_WRITE_ERROR);
    // A run command that is merely waiting is no failure, so the read state of the run state shows
    // through again.
    Setting(NLX_CS_DiagnosticsRun).writeState = kNotWritten;
    EXPECT_EQ(camera.GetDiagnosticsStatus(value), kNotRead);
}

// Storing a version equal to the present one must not raise event 60. An invalidated version
// matches what the camera holds at the start.
TEST_F(CameraSettersTest, VersionStoreRecomputesOnlyOnChange) {
    NLX_Version version;
    version.Invalidate();
    callback.Clear();
    camera.SetVideoInterfaceVersion(version, true);  // equal to the stored one
    EXPECT_EQ(callback.Count(60), 0);
}

TEST_F(CameraSettersTest, DelayedTaskHelpersWithoutAQueue) {
    EXPECT_EQ(camera.RescheduleDelayedTask(1, 10), NLX_STATUS_NO_MORE_ITEMS);
    EXPECT_EQ(camera.CancelDelayedTask(1), NLX_STATUS_NO_MORE_ITEMS);
}

TEST_F(CameraSettersTest, EveryExposureReadingIsMarkedReadAndHeldByItsFeature) {
    NLX_CameraParameters& p = *camera.GetCameraParameters();
    // The return type is spelled out as a reference. A deduced one would drop the reference, and
    // the table below needs the addresses of the camera's own states.
    auto setting = [&](NLX_eCameraSetting s) -> NLX_AtomicI32& { return Setting(s).readState; };
    auto axis = [&](int32_t a) -> NLX_AtomicI32& { return p.GetAxis(a).readState; };
    const std::pair<int32_t, NLX_AtomicI32*> readings[] = {
        {44, &setting(NLX_CS_ExposureMode)},
        {27, &setting(NLX_CS_ShutterSpeed)},
        {30, &setting(NLX_CS_SlowShutter)},
        {4, &p.autoIris.readState},
        {50, &axis(NLX_CameraParameters::kIris)},
        {64, &axis(NLX_CameraParameters::kExposureCompensation)},
        {26, &setting(NLX_CS_MaximumAgc)},
        {49, &axis(NLX_CameraParameters::kBrightness)},
        {31, &setting(NLX_CS_DayNightMode)},
        {51, &axis(NLX_CameraParameters::kGain)},
        {45, &setting(NLX_CS_DefogMode)},
        {46, &setting(NLX_CS_DefogAuto)},
        {47, &setting(NLX_CS_HighSensitivity)},
        {48, &setting(NLX_CS_WideDynamicRange)},
        {85, &axis(NLX_CameraParameters::kContrast)},
    };
    for (const auto& [feature, state] : readings) {
        SCOPED_TRACE(feature);
        camera.ClearFeatures();
        // Every state is set to 0 for each row, so that a mark left by the previous feature is not
        // counted.
        for (const auto& other : readings) *other.second = 0;
        camera.SetFeature(feature, true);
        camera.InvalidateExposureReadings();
        EXPECT_EQ(state->load(), kNotRead);
        camera.MarkExposureReadingsInProgress();
        EXPECT_EQ(state->load(), kInProgress);
        camera.UnmarkExposureReadingsInProgress();
        EXPECT_EQ(state->load(), kNotRead);
        // Only the reading of the feature.
        int marked = 0;
        // Each state other than 0 adds one. A total of 1, together with the check on the feature's
        // own state, shows that no other reading was touched.
        for (const auto& other : readings) marked += other.second->load() != 0;
        EXPECT_EQ(marked, 1);
    }
}

}  // namespace
