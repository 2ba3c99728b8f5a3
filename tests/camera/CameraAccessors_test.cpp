// Accessors, clamps, the shared helpers and the sends that bypass the walk.

#include <gtest/gtest.h>

#include <algorithm>

#include "camera/CameraHelpers.h"
#include "camera/CameraWalkTestSupport.h"
#include "comms/peer/PeerProcess.h"
#include "core/WorkerThread.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesPtz.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "support/LogCapture.h"

namespace {

// Tests camera state and sends at three levels. The helper tests compute values alone; the
// accessor tests set the camera's tables by hand and read them back; the send tests let a scripted
// device hold one message, so that the request can be inspected before its answer lets the camera
// read on. The mode write tests hold the setting semaphore instead, so the walk cannot carry out
// or clear what a setter marks. Expected failures log Errors, which is why ExpectErrors precedes
// them and Strict ends that allowance.
constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
constexpr int32_t kNotWritten = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;

class CameraAccessorsTest : public nlx_test::LogTest {
  protected:
    // Stops the camera while the fixture's members still exist, as this body runs before they are
    // destroyed.
    ~CameraAccessorsTest() override { camera.Shutdown(); }
    NLX_CameraParameters& Parameters() { return *camera.GetCameraParameters(); }

    nlx_test::WalkCamera camera;
};

TEST(CameraHelpersTest, MapRangeRoundsAndGivesTheRemainder) {
    // Inner values are rounded by adding half the input span before dividing. For 2 in 0..3 onto
    // 0..10: 2 * 10 + 1 = 21, divided by 3 gives 7, remainder 0; for 1 it is 11, giving 3,
    // remainder 2. A reversed output works too: 1 * -100 + 1 = -99, divided by 2 gives -49,
    // remainder -1, and 100 - 49 = 51. Values at or outside the ends, equal spans and an empty
    // input range report remainder 0.
    const struct {
        int32_t value, fromMin, fromMax, toMin, toMax, expected, remainder;
    } cases[] = {
        {5, 0, 10, 0, 100, 50, 5}, {0, 0, 10, 100, 200, 100, 0},
        {3, 4, 4, 0, 100, 0, 0},   {11, 0, 10, 0, 100, 100, 0},
        {-1, 0, 10, 0, 100, 0, 0}, {1, 0, 3, 0, 10, 3, 2},
        {2, 0, 3, 0, 10, 7, 0},    {7, 0, 10, 0, 10, 7, 0},
        {1, 0, 2, 100, 0, 51, -1}, {2147483646, 0, 2147483647, 0, 2147483647, 2147483646, 0},
    };
    for (const auto& c : cases) {
        // Starts at -1, so that the rows expecting 0 show that the function wrote it.
        int32_t remainder = -1;
        EXPECT_EQ(NLX_MapRange(c.value, c.fromMin, c.fromMax, c.toMin, c.toMax, remainder),
                  c.expected)
            << c.value << " in " << c.fromMin << ".." << c.fromMax;
        EXPECT_EQ(remainder, c.remainder) << c.value;
    }
}

TEST(CameraHelpersTest, ScaleMagnitudeKeepsTheSign) {
    // Rounds the magnitude and puts the sign back: 2 of 3 on a scale of 10 is (20 + 1) / 3 = 7.
    // Values beyond the range are limited, so -20 of 10 gives -100, and a zero range gives 1 for
    // 3. The last row is the smallest int32_t, whose magnitude does not fit the type.
    const struct {
        int32_t value, range, scale, expected;
    } cases[] = {
        {5, 10, 100, 50},     {-5, 10, 100, -50}, {10, 10, 100, 100},
        {-20, 10, 100, -100}, {0, 10, 100, 0},    {3, 0, 0, 1},
        {1, 3, 10, 3},        {2, 3, 10, 7},      {-2147483647 - 1, 10, 100, -100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NLX_ScaleMagnitude(c.value, c.range, c.scale), c.expected)
            << c.value << " " << c.range;
}

TEST(CameraHelpersTest, InterpolateAndPositionCommands) {
    EXPECT_FLOAT_EQ(NLX_InterpolateFloat(5.0f, 0.0f, 10.0f, 100.0f, 200.0f), 150.0f);
    // An input range of no width gives the low end of the output and no division by zero.
    EXPECT_FLOAT_EQ(NLX_InterpolateFloat(5.0f, 3.0f, 3.0f, 7.0f, 9.0f), 7.0f);
    // Indexed by command: 1, 2, 3 and 5 are position commands, 0, 4 and 6 are not.
    const bool expected[] = {false, true, true, true, false, true, false};
    for (int32_t command = 0; command < 7; ++command)
        EXPECT_EQ(NLX_IsPositionCommand(command), expected[command]) << command;
}

// Truncation toward zero both ways, and the empty input range.
TEST(CameraHelpersTest, MapFloatToRangeAndIntToFloatRange) {
    // Truncation applies to the finished value, not to the offset: -0.999 in -1..1 lies 0.1 above
    // -100, and -99.9 becomes -99, while a truncated offset would give -100. Likewise 0.5 * 255 =
    // 127.5 becomes 127.
    const struct {
        float value, inMin, inMax;
        int32_t outMin, outMax, expected;
    } cases[] = {
        {0.5f, 0.0f, 1.0f, 0, 255, 127},      {1.0f, 0.0f, 1.0f, 0, 255, 255},
        {-0.5f, -1.0f, 1.0f, -100, 100, -50}, {-0.999f, -1.0f, 1.0f, -100, 100, -99},
        {0.7f, 0.5f, 0.5f, 3, 9, 3},          {2.0f, 1.0f, 3.0f, 10, 0, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NLX_MapFloatToRange(c.value, c.inMin, c.inMax, c.outMin, c.outMax), c.expected)
            << c.value;
    // Halfway through 0..100 is halfway through -1..1: -1 + 0.5 * 2 = 0.
    EXPECT_FLOAT_EQ(NLX_MapIntToFloatRange(50, 0, 100, -1.0f, 1.0f), 0.0f);
    EXPECT_FLOAT_EQ(NLX_MapIntToFloatRange(65535, 0, 65535, 0.0f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ(NLX_MapIntToFloatRange(7, 4, 4, 0.25f, 1.0f), 0.25f);
}

TEST_F(CameraAccessorsTest, ClampWrapsAFullTurnAndLimitsOthers) {
    // A range of 0..35999 is a full turn, so positions wrap by 36000: 36001 becomes 1, -1 becomes
    // 35999 and -36001 also 35999. In a narrower range there is no way round, and 36000 in
    // 100..35000 stops at 35000.
    const struct {
        int32_t low, high, position, expected;
    } cases[] = {
        {0, 35999, 36000, 0},         {0, 35999, 36001, 1},     {0, 35999, 72000, 0},
        {0, 35999, 35999, 35999},     {0, 35999, -1, 35999},    {0, 35999, -36000, 0},
        {0, 35999, -36001, 35999},    {0, 35999, 12345, 12345}, {-9000, 9000, 10000, 9000},
        {-9000, 9000, -10000, -9000}, {-9000, 9000, 500, 500},  {100, 35000, 36000, 35000},
    };
    for (const auto& c : cases) {
        // Both axes get the same range because the same expectations hold for pan and tilt.
        Parameters().panRange.Set(c.low, c.high);
        Parameters().tiltRange.Set(c.low, c.high);
        int32_t pan = c.position;
        int32_t tilt = c.position;
        camera.ClampPanPosition(pan);
        camera.ClampTiltPosition(tilt);
        EXPECT_EQ(pan, c.expected) << c.position << " in " << c.low << ".." << c.high;
        EXPECT_EQ(tilt, c.expected) << c.position << " in " << c.low << ".." << c.high;
    }
}

TEST_F(CameraAccessorsTest, NorthPositionMustLieInThePanRange) {
    Parameters().panRange.Set(0, 35999);
    EXPECT_EQ(camera.SetNorthPosition(9000), NLX_STATUS_OK);
    log.ExpectErrors();
    // Unlike the clamp, the setter does not wrap: 36000 is one past the range and is refused,
    // though it would be the same direction as 0.
    EXPECT_EQ(camera.SetNorthPosition(36000), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera.SetNorthPosition(-1), NLX_STATUS_INVALID_PARAMETER);
    // Neither refused value has replaced the first one.
    EXPECT_EQ(camera.GetNorthPosition(), 9000);
}

TEST_F(CameraAccessorsTest, GetTourCopiesOnlyIntoEnoughRoom) {
    log.ExpectErrors();
    // Four tours make 0 to 3 the valid indexes; the last call below asks for 4.
    camera.GetTours().count = 4;
    NLX_CameraTour& tour = camera.GetTours().entries[2];
    tour.entryCount = 2;
    tour.entries[1] = NLX_CameraTourEntry{6, 30};
    NLX_CameraTourEntry entries[2];
    // The count goes in as the room in the array and comes out as the number of entries copied, or
    // 0 on a refusal. Room for one is too little for the two entries of tour 2.
    int32_t count = 1;
    EXPECT_EQ(camera.GetTour(2, count, entries), NLX_STATUS_INVALID_PARAMETER);  // no room
    EXPECT_EQ(count, 0);
    count = 2;
    EXPECT_EQ(camera.GetTour(2, count, entries), NLX_STATUS_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(entries[1].preset, 6);
    // Set again, so that the 0 checked below comes from this call and the refusal from the index,
    // not from missing room.
    count = 2;
    EXPECT_EQ(camera.GetTour(4, count, entries), NLX_STATUS_INVALID_PARAMETER);  // beyond the count
    EXPECT_EQ(count, 0);
}

TEST_F(CameraAccessorsTest, PresetWriteStateSaveBeforeGotoBeforeName) {
    // The states are set from the weakest to the strongest and none is cleared, so each new result
    // shows that the later one outranks those before it.
    NLX_CameraPreset& preset = camera.GetPresets().entries[1];
    preset.nameWriteState = NLX_STATUS_COM_WRITE_STATUS_WRITE_ERROR;
    EXPECT_EQ(camera.GetPresetWriteState(1), NLX_STATUS_COM_WRITE_STATUS_WRITE_ERROR);
    preset.gotoWriteState = NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS;
    EXPECT_EQ(camera.GetPresetWriteState(1), NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS);
    preset.saveWriteState = kNotWritten;
    EXPECT_EQ(camera.GetPresetWriteState(1), kNotWritten);
    // The table's indexes end before 64; the same return value serves for states and for this
    // refusal.
    EXPECT_EQ(camera.GetPresetWriteState(64), NLX_STATUS_INVALID_PARAMETER);

    EXPECT_FALSE(camera.IsPanTiltZoomWritePending());
    // Setting the preset's states by hand does not raise the pending flag; the search finds the
    // preset and raises it.
    camera.FindPendingPreset();
    EXPECT_TRUE(camera.IsPanTiltZoomWritePending());
}

TEST_F(CameraAccessorsTest, DeviceGuidCarriesTheMacAddress) {
    const uint8_t bytes[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    camera.SetMacAddress(NLX_MacAddress(bytes));
    NLX_Guid guid;
    EXPECT_EQ(camera.GetDeviceGuid(guid), NLX_STATUS_OK);
    // The last four bytes of the address, 2B 3C 4D 5E, most significant first; 00 and 1A are not
    // part of this field.
    EXPECT_EQ(guid.data1, 0x2B3C4D5Eu);
    // The rest is the system's own, the same for every device.
    const uint8_t other[6] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60};
    camera.SetMacAddress(NLX_MacAddress(other));
    NLX_Guid second;
    camera.GetDeviceGuid(second);
    // Levels the one field that depends on the address, so the comparison covers the rest of the
    // GUID.
    second.data1 = guid.data1;
    EXPECT_EQ(second, guid);
}

TEST_F(CameraAccessorsTest, IdleStatusRaisesOnlyWhatChanged) {
    nlx_test::RecordingCameraCallback callback;
    camera.SetCallback(&callback);
    camera.SetIdleStatus(1, 30);
    camera.SetIdleStatus(1, 40);
    // The first call raises 85 and 84. The second repeats the first argument and changes only the
    // time from 30 to 40, so 85 comes alone.
    EXPECT_EQ(callback.Codes(), (std::vector<int32_t>{85, 84, 85}));
    int32_t value = 0;
    EXPECT_EQ(camera.GetIdleTime(value), 0);
    EXPECT_EQ(value, 40);
    // The callback is local while the camera belongs to the fixture, so it is detached before it
    // goes out of scope.
    camera.SetCallback(nullptr);
}

TEST_F(CameraAccessorsTest, ZoneAndIdLineAccessorsCheckTheirRanges) {
    // Starts at a value that is neither off nor on, so the 1 read below must have been written by
    // the accessor.
    uint8_t enabled = 9;
    log.ExpectErrors();
    EXPECT_EQ(camera.GetSectorEnabled(16, enabled),
              NLX_STATUS_INVALID_PARAMETER);  // a privacy zone
    EXPECT_EQ(camera.GetPrivacyZoneEnabled(16, enabled), NLX_STATUS_OK);
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(camera.GetPrivacyZoneEnabled(24, enabled), NLX_STATUS_INVALID_PARAMETER);
    // A count of three allows the indexes 0 to 2, whatever the size of the table.
    camera.GetIdLines().count.value = 3;
    EXPECT_EQ(camera.GetIdLineEnable(3, enabled), NLX_STATUS_INVALID_PARAMETER);
    camera.GetIdLines().entries[2].enabled = 1;
    camera.GetIdLines().entries[2].enabledReadState = 0;
    EXPECT_EQ(camera.GetIdLineEnable(2, enabled), 0);
    EXPECT_EQ(enabled, 1);
}

// Keeps each property notice with the group it names, so a test can check how many came and with
// which code.
class PropertyCallback : public nlx_test::RecordingCameraCallback {
  public:
    void OnPropertyChanged(NLX_Camera*, NLX_DevicePropertiesBase* group, int32_t code) override {
        changes.emplace_back(group, code);
    }
    std::vector<std::pair<NLX_DevicePropertiesBase*, int32_t>> changes;
};

TEST_F(CameraAccessorsTest, ListEntriesAreMadeAtTheEndAndTakenAllAtOnce) {
    PropertyCallback callback;
    camera.SetCallback(&callback);
    NLX_DeviceProperties& properties = *camera.GetDeviceProperties();
    // Done before GetPtz, whose result is used without a null check.
    ASSERT_EQ(properties.ResetPtz(), NLX_STATUS_OK);
    NLX_DevicePropertiesPtz& ptz = *properties.GetPtz();
    // The current count is also the one index at which a new entry may be made.
    const int32_t count = static_cast<int32_t>(ptz.GetCount());
    NLX_DevicePropertiesPtzConfig* config = nullptr;
    log.ExpectErrors();
    // One further would leave a gap in the list; the call is refused and the pointer stays null.
    EXPECT_EQ(camera.CreatePtzConfiguration(config, count + 1), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(config, nullptr);
    log.Strict();
    EXPECT_EQ(camera.CreatePtzConfiguration(config, count), NLX_STATUS_OK);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(ptz.GetCount(), static_cast<size_t>(count + 1));
    EXPECT_EQ(camera.GetPtzConfigurationText(count), config->GetName());
    NLX_DevicePropertiesPtzConfig* again = nullptr;
    // An index already in use gives back the existing entry. Nothing changes, so the list of
    // notices stays at one.
    EXPECT_EQ(camera.CreatePtzConfiguration(again, count), NLX_STATUS_OK);  // already there
    EXPECT_EQ(again, config);
    EXPECT_EQ(callback.changes.size(), 1u);

    EXPECT_EQ(camera.DeleteAllPtzConfigurations(), NLX_STATUS_OK);
    EXPECT_EQ(ptz.GetCount(), 0u);
    EXPECT_TRUE(ptz.IsModified(false));
    // Emptying the list raises one notice for the whole group, the second in all, not one for each
    // entry.
    ASSERT_EQ(callback.changes.size(), 2u);
    EXPECT_EQ(callback.changes[1].second, 258);
    EXPECT_EQ(ptz.RemoveAt(0), NLX_STATUS_INVALID_PARAMETER);
    camera.SetCallback(nullptr);
}

TEST_F(CameraAccessorsTest, DirectSendsRefusedWhereTheDeviceHasNoSuchCommand) {
    log.ExpectErrors();
    camera.GetCameraParameters()->model = 6;
    // The simulation protocol is not the maker's own.
    EXPECT_EQ(camera.TestApplySerialSettings({}), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(camera.TestApplyConfigSetupState(1, true), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(camera.SaveSettingsToFlash(0), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(camera.ApplyVideoSourceSettings(), NLX_STATUS_INVALID_CALL);  // not a transcoder
}

TEST_F(CameraAccessorsTest, ADirectReadThatCannotStartIsAReadError) {
    // No message class is registered for the protocol: nothing can be sent.
    NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr);
    log.ExpectErrors();
    EXPECT_NE(camera.ReadDeviceTime(), NLX_STATUS_OK);
    // The failure shows in the read state as well as in the return value, so a setting does not
    // look as if its read were still to come.
    EXPECT_EQ(camera.GetSetting(NLX_CS_DeviceTime).readState.load(),
              NLX_STATUS_COM_READ_STATUS_READ_ERROR);
    // Set first, so that the write error seen below is a change made by the failed call.
    camera.GetSerialNumber().writeState = kNotWritten;
    EXPECT_NE(camera.WriteSerialNumber(), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetSerialNumber().writeState.load(), NLX_STATUS_COM_WRITE_STATUS_WRITE_ERROR);
}

}  // namespace

namespace {

class CameraDirectSendTest : public nlx_test::LogTest {
  protected:
    // The scripted device is shared by the whole process, so it is reset for each test. The
    // creator is registered before the camera can send anything, or its messages could not be
    // made.
    CameraDirectSendTest() {
        device.Reset();
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateScriptedMessage);
        camera.GetCameraParameters()->model = 6;
        camera.ResetAllSettings(0);
    }
    ~CameraDirectSendTest() override {
        // The camera stops before the creator is removed, so a send still under way does not lose
        // the class it needs.
        camera.Shutdown();
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr);
    }
    // Lets the held message go and waits until the camera has read its
    // state after it.
    bool AnswerHeldAndSettle() {
        // A message must already be held; the tests wait for one before they call this.
        static_cast<nlx_test::ScriptedMessage*>(device.held.load())->Answer(NLX_STATUS_OK);
        // All three are needed: the read may look finished while a message is still out or while
        // the worker has queued work that would start more.
        return nlx_test::WaitUntil([&] {
            return camera.IsReadingFinished() && device.outstanding.load() == 0 &&
                   NLX_WorkerThread::Instance()->GetQueuedCount() == 0;
        });
    }

    nlx_test::ScriptedDevice& device = nlx_test::ScriptedDevice::Instance();
    nlx_test::WalkCamera camera;
};

// A removal counts every output, displays among them, and names the
// output by its id.
TEST_F(CameraDirectSendTest, VideoEditRemovesTheOutputAtTheIndexAmongAllOutputsById) {
    log.ExpectErrors();
    EXPECT_EQ(camera.SendVideoEditCommand(1, 0), NLX_STATUS_INVALID_CALL);  // feature 9 off
    camera.SetFeature(9, true);
    // Kind 2 needs feature 84 besides feature 9, so switching on 9 alone is not enough for it.
    EXPECT_EQ(camera.SendVideoEditCommand(2, 0), NLX_STATUS_INVALID_CALL);  // feature 84 off
    NLX_DeviceProperties& properties = *camera.GetDeviceProperties();
    ASSERT_EQ(properties.ResetChild(NLX_DeviceProperties::kVideo), NLX_STATUS_OK);
    NLX_DevicePropertiesVideo& video = *properties.GetVideo();
    NLX_DevicePropertiesVideoDisplay* display = nullptr;
    NLX_DevicePropertiesVideoStreaming* first = nullptr;
    NLX_DevicePropertiesVideoStreaming* second = nullptr;
    // The display shifts the positions: the second stream is index 1 among the streams but higher
    // among all outputs. An index that counted streams only would therefore remove the wrong
    // output.
    ASSERT_EQ(video.GetOrAddDisplay(display), NLX_STATUS_OK);
    ASSERT_EQ(video.AddStream(NLX_VIDEO_CODEC_H264, first), NLX_STATUS_OK);
    ASSERT_EQ(video.AddStream(NLX_VIDEO_CODEC_MJPEG, second), NLX_STATUS_OK);
    const NLX_DevicePropertiesVideo::IdNameList outputs = video.ListOutputs(-1);
    // Looked up by id, so the test does not depend on the order in which the outputs are listed.
    const auto at = std::find_if(outputs.begin(), outputs.end(),
                                 [&](const auto& item) { return item.first == second->GetId(); });
    ASSERT_NE(at, outputs.end());
    const auto index = static_cast<int32_t>(at - outputs.begin());
    // Makes sure that the two ways of counting really differ here.
    ASSERT_GT(index, 1);
    // The size is one past the last valid index.
    EXPECT_EQ(camera.SendVideoEditCommand(1, static_cast<int32_t>(outputs.size())),
              NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera.SendVideoEditCommand(1, -1), NLX_STATUS_INVALID_PARAMETER);
    log.Strict();

    // Set before the send, so that the message with this id is stopped at the device and its
    // arguments can be read while it waits.
    device.holdId = 335;
    EXPECT_EQ(camera.SendVideoEditCommand(1, index), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return device.held != nullptr; }));
    uint32_t kind = 0;
    std::wstring id;
    // Argument 0 carries the kind and argument 1 the output's id; the index itself is not sent.
    EXPECT_EQ(device.held.load()->GetRequestArgUInt(0, kind), NLX_STATUS_OK);
    EXPECT_EQ(device.held.load()->GetRequestString(1, id), NLX_STATUS_OK);
    EXPECT_EQ(kind, 1u);
    EXPECT_EQ(id, second->GetId());
    EXPECT_TRUE(AnswerHeldAndSettle());
}

TEST_F(CameraDirectSendTest, ResetSettingsMarksEverythingForReadingAndSendsTheType) {
    // Holding the reset command keeps the camera between sending it and reading its state again.
    device.holdId = 273;
    EXPECT_EQ(camera.ResetSettings(2), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return device.held != nullptr; }));
    uint32_t type = 0;
    EXPECT_EQ(device.held.load()->GetRequestArgUInt(0, type), NLX_STATUS_OK);
    EXPECT_EQ(type, 2u);
    // Has to be checked while the answer is still held; once it is given, the new read replaces
    // this state.
    EXPECT_EQ(camera.GetSetting(NLX_CS_CameraPower).readState.load(), kNotRead);

    // The answer lets the camera read its state again.
    EXPECT_TRUE(AnswerHeldAndSettle());
    // The state 0 shows that the setting was read again after the reset.
    EXPECT_EQ(camera.GetSetting(NLX_CS_CameraPower).readState.load(), 0);
}

}  // namespace

namespace {

// The walk is kept busy, so each test sees what a write leaves for it.
class CameraModeWriteTest : public nlx_test::LogTest {
  protected:
    CameraModeWriteTest() {
        camera.ClearFeatures();
        // Taken without waiting and kept for the whole test. While it is held the walk cannot run,
        // so the marks left by the setters stay as they were set.
        EXPECT_EQ(camera.GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
    }
    // Gives back the one count taken above, before the camera is destroyed.
    ~CameraModeWriteTest() override { camera.GetSettingSemaphore().Release(1); }

    nlx_test::WalkCamera camera;
};

TEST_F(CameraModeWriteTest, ModeWritesMarkTheirReadingOnlyWhereReadable) {
    using Setter = NLX_Status (NLX_Camera::*)(int32_t);
    // Pairs each setter with the record it changes and the feature that makes the setting
    // readable; the three idle settings share feature 73.
    const struct {
        Setter set;
        NLX_eCameraSetting setting;
        int32_t feature;
    } cases[] = {
        {&NLX_Camera::SetBootMode, NLX_CS_BootMode, 68},
        {&NLX_Camera::SetInvertFlip, NLX_CS_InvertFlip, 69},
        {&NLX_Camera::SetPanTiltSpeedMode, NLX_CS_PanTiltSpeedMode, 77},
        {&NLX_Camera::SetTiltLimitMode, NLX_CS_TiltLimitMode, 78},
        {&NLX_Camera::SetIdleAction, NLX_CS_IdleAction, 73},
        {&NLX_Camera::SetIdleTimeout, NLX_CS_IdleTimeout, 73},
        {&NLX_Camera::SetIdleIndex, NLX_CS_IdleIndex, 73},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        NLX_CameraSettingRecord& record = camera.GetSetting(c.setting);
        for (bool readable : {false, true}) {
            camera.SetFeature(c.feature, readable);
            // Starts each pass as already read, so that a change to not read is the setter's
            // doing.
            record.readState = 0;
            // Writes 1 while the feature is off and 2 while it is on, so the second pass cannot
            // succeed on what the first left behind.
            EXPECT_EQ((camera.*c.set)(readable ? 2 : 1), NLX_STATUS_OK);  // a busy walk is fine
            EXPECT_EQ(record.pending.load(), readable ? 2 : 1);
            EXPECT_EQ(record.writeState.load(), kNotWritten);
            // Without the feature a read could not confirm the write, so the setting is left as
            // read.
            EXPECT_EQ(record.readState.load(), readable ? kNotRead : 0);
        }
    }
    EXPECT_EQ(camera.SetFocusAutoEnabled(1), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetFocusAutoEnabled(), 1);
    // The stored value stays 0 while 1 is pending, which lets the getter below show which of the
    // two it returns.
    camera.GetCameraParameters()->autoIris.value = 0;
    EXPECT_EQ(camera.SetIrisAutoEnabled(1), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetIrisAutoEnabled(), 1);  // the pending value while it is written
}

TEST_F(CameraModeWriteTest, DeleteAllMarksEveryZoneAndStopsAtABadIndex) {
    NLX_CameraZoneTable& zones = camera.GetZones();
    EXPECT_EQ(camera.DeleteAllPrivacyZones(), NLX_STATUS_OK);
    // With the default split the sectors are 0 to 15 and the privacy zones 16 to 23, and only the
    // latter may be marked.
    for (int32_t i = 0; i < NLX_CAMERA_ZONE_COUNT; ++i)
        EXPECT_EQ(zones.entries[i].deleteRequest.load(), i >= NLX_CAMERA_FIRST_PRIVACY_ZONE ? 1 : 0)
            << i;

    // Clears the marks of the first call, so those found below come from the later ones.
    for (NLX_CameraZone& zone : zones.entries) zone.deleteRequest = 0;
    // Moves the split to 20 and the last privacy zone past the table's end. The call marks 20 to
    // 23, fails at 24, and the marks already made stay.
    zones.firstPrivacyZone = 20;
    zones.lastSector = 19;  // 16 to 19 are now sectors too
    zones.lastPrivacyZone = 25;
    log.ExpectErrors();
    EXPECT_EQ(camera.DeleteAllPrivacyZones(), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(zones.entries[23].deleteRequest.load(), 1);
    // The sectors' range now ends at 19 and lies within the table, so this call succeeds where the
    // other failed.
    EXPECT_EQ(camera.DeleteAllSectors(), NLX_STATUS_OK);
    EXPECT_EQ(zones.entries[19].deleteRequest.load(), 1);
    EXPECT_EQ(zones.operationsPending.load(), 1);
}

TEST_F(CameraModeWriteTest, AxisCommandsInGroupsOfFour) {
    // In each group the first value is the axis, the second its command and the third its speed:
    // 0, 2, 100 sets command 2 at speed 100 on axis 0.
    const int32_t values[] = {0, 2, 100, 1500, 1, 2, 100, -300};
    // The first argument counts groups, not values: 2 for the eight numbers.
    EXPECT_EQ(camera.SetAxisCommandsV(2, values), NLX_STATUS_OK);
    NLX_CameraParameters& p = *camera.GetCameraParameters();
    EXPECT_EQ(p.GetAxis(0).command.load(), 2);
    EXPECT_EQ(p.GetAxis(1).commandSpeed.load(), 100);
    EXPECT_EQ(p.GetAxis(0).writeState.load(), kNotWritten);
}

}  // namespace
