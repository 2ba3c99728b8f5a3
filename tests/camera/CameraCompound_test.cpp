// Replies with several values: each reply is built by hand and handed to the
// camera's handler, as the transport thread would, under the camera lock.

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "camera/CameraWalkTestSupport.h"
#include "deviceprops/DeviceProperties.h"
#include "support/LogCapture.h"

namespace {

constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
constexpr int32_t kReadError = NLX_STATUS_COM_READ_STATUS_READ_ERROR;
constexpr int32_t kDelayed = NLX_STATUS_COM_READ_STATUS_DELAYED;
constexpr int32_t kNotWritten = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
constexpr NLX_Status kBad = NLX_STATUS_COM_MESSAGE_BAD;
constexpr NLX_Status kUnexpected = NLX_STATUS_COM_CAMERA_RETURNED_UNEXPECTED_RESPONSE;

using Value = std::variant<uint32_t, std::wstring>;

class Reply : public NLX_Message {
  public:
    Reply(int32_t id, std::vector<uint32_t> args, std::vector<Value> values,
          NLX_Status status = NLX_STATUS_OK) {
        SetMessageId(id);
        SetStatus(status);
        for (uint32_t arg : args) AppendRequestArgUInt(arg);
        for (const Value& value : values) {
            if (const uint32_t* number = std::get_if<uint32_t>(&value))
                AppendResponseUInt(*number);
            else
                AppendResponseString(std::get<std::wstring>(value));
        }
    }
    NLX_Status Run() override { return NLX_STATUS_OK; }
};

std::vector<Value> Numbers(std::initializer_list<uint32_t> numbers) {
    return {numbers.begin(), numbers.end()};
}

class CameraCompoundTest : public nlx_test::LogTest {
  protected:
    // The walk is kept busy, so the re-reads the replies ask for wait.
    CameraCompoundTest() {
        camera.SetCallback(&callback);
        EXPECT_EQ(camera.GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
    }
    ~CameraCompoundTest() override {
        // The delay queue that the re-reads started stops with the camera.
        camera.Shutdown();
        if (camera.GetSettingSemaphore().GetCount() == 0)
            camera.GetSettingSemaphore().Release(1);
    }
    NLX_Status Handle(Reply& reply) {
        NLX_LockObject hold(camera.GetLock());
        bool handled = false;
        const NLX_Status status = camera.HandleSpecialReply(reply, handled);
        EXPECT_TRUE(handled) << reply.GetMessageId();
        return status;
    }
    NLX_Status Handle(int32_t id, std::vector<uint32_t> args, std::vector<Value> values) {
        Reply reply(id, std::move(args), std::move(values));
        return Handle(reply);
    }
    NLX_CameraParameters& Parameters() { return *camera.GetCameraParameters(); }
    NLX_CameraSettingRecord& Setting(NLX_eCameraSetting s) { return camera.GetSetting(s); }

    nlx_test::WalkCamera camera;
    nlx_test::RecordingCameraCallback callback;
};

// ---- status words

using Reader = int32_t (*)(NLX_Camera&);

struct DspCase {
    size_t item;
    uint32_t raw;
    Reader read;
    int32_t expected;
    bool unknown;  // logged as an unknown value
};

int32_t WhiteBalance(NLX_Camera& c) {
    return c.GetSetting(NLX_CS_WhiteBalanceMode).value.load();
}
int32_t DigitalZoom(NLX_Camera& c) {
    return c.GetCameraParameters()->digitalZoomMaximum.value.load();
}
int32_t Shutter(NLX_Camera& c) {
    return c.GetSetting(NLX_CS_ShutterSpeed).value.load();
}
int32_t Wdr(NLX_Camera& c) {
    return c.GetSetting(NLX_CS_WideDynamicRange).value.load();
}
int32_t DayNight(NLX_Camera& c) {
    return c.GetSetting(NLX_CS_DayNightMode).value.load();
}
int32_t Preset(NLX_Camera& c) {
    return c.GetSetting(NLX_CS_CurrentPreset).value.load();
}
int32_t Protocol(NLX_Camera& c) {
    return c.GetSetting(NLX_CS_SerialProtocol).value.load();
}
int32_t Output(NLX_Camera& c) {
    return c.GetSetting(NLX_CS_VideoOutput).value.load();
}
int32_t AutoIris(NLX_Camera& c) {
    return c.GetCameraParameters()->autoIris.value.load();
}
int32_t Power(NLX_Camera& c) {
    return c.GetSetting(NLX_CS_CameraPower).value.load();
}
int32_t ZoomSpeed(NLX_Camera& c) {
    return c.GetCameraParameters()->zoomSpeed.load();
}
int32_t AutoFocus(NLX_Camera& c) {
    return c.GetCameraParameters()->autoFocus.value.load();
}
int32_t Wiper(NLX_Camera& c) {
    return c.GetSetting(NLX_CS_Wiper).value.load();
}

TEST_F(CameraCompoundTest, DspStatusDecodesEachWordByItsTable) {
    const DspCase cases[] = {
        {0, 0, WhiteBalance, 7, false},
        {0, 3, WhiteBalance, 13, false},
        {0, 8, WhiteBalance, 11, false},
        {0, 9, WhiteBalance, 0, true},
        {4, 0, DigitalZoom, 100, false},
        {4, 1, DigitalZoom, 200, false},
        {4, 4, DigitalZoom, 1200, false},
        {4, 7, DigitalZoom, 100, true},
        {1, 0, Shutter, 0, false},
        {1, 9, Shutter, 250, false},
        {1, 15, Shutter, 30000, false},
        {1, 16, Shutter, -1, true},
        {2, 3, Wdr, 3, false},
        {2, 4, Wdr, -1, true},
        {3, 2, DayNight, 2, false},
        {3, 3, DayNight, -1, true},
        {13, 73, Preset, -1, false},
        {13, 16, Preset, 0, false},
        {13, 62, Preset, 46, false},
        {13, 96, Preset, 47, false},
        {13, 112, Preset, 63, false},
        {13, 70, Preset, 5, true},
        {14, 50, Protocol, 3, false},
        {14, 60, Protocol, 11, false},
        {14, 48, Protocol, 6, false},
        {14, 49, Protocol, 6, true},
        {15, 0, Output, 2, false},
        {15, 1, Output, 1, false},
        {15, 2, Output, 0, true},
        {5, 0, AutoIris, 1, false},
        {5, 1, AutoIris, 0, false},
        {6, 0, Power, 2, false},
        {6, 3, Power, 1, false},
        {7, 0, ZoomSpeed, 1, false},
        {7, 1, ZoomSpeed, 0xFFFF, false},
        {8, 1, AutoFocus, 0, false},
        {10, 2, Wiper, 1, false},
    };
    for (const DspCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "item " << c.item << " value " << c.raw);
        log.Clear();
        Setting(NLX_CS_CurrentPreset).value = 5;
        Setting(NLX_CS_CurrentPreset).readState = 0;
        // Known values everywhere (home at preset 5), then the case's item.
        std::vector<uint32_t> words = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 21, 48, 0};
        words[c.item] = c.raw;
        std::vector<Value> values(words.begin(), words.end());
        Parameters().GetAxis(NLX_CameraParameters::kZoom).readState = 0;
        if (c.unknown)
            log.ExpectErrors();
        EXPECT_EQ(Handle(20483, {}, values), NLX_STATUS_OK);
        EXPECT_EQ(c.read(camera), c.expected);
        EXPECT_EQ(!log.EntriesOfType(NLX_LOG_ERROR).empty(), c.unknown);
        // The digital zoom maximum changes the zoom range: re-read it.
        EXPECT_EQ(Parameters().GetAxis(NLX_CameraParameters::kZoom).readState.load(), kNotRead);
        log.Strict();
    }
}

TEST_F(CameraCompoundTest, LatchedStatusKeepsAWriteThatIsStillToGo) {
    Setting(NLX_CS_HeaterPower).writeState = kNotWritten;
    Setting(NLX_CS_HeaterPower).value = 7;
    EXPECT_EQ(Handle(20482, {}, Numbers({0, 0, 1, 1, 0, 2})), NLX_STATUS_OK);
    EXPECT_EQ(AutoIris(camera), 1);
    EXPECT_EQ(Power(camera), 2);
    EXPECT_EQ(ZoomSpeed(camera), 0xFFFF);
    EXPECT_EQ(AutoFocus(camera), 0);
    EXPECT_EQ(Wiper(camera), 1);
    EXPECT_EQ(Setting(NLX_CS_HeaterPower).value.load(), 7);  // the user's change stays
    EXPECT_EQ(callback.Count(12), 0);

    // A missing item stops the handler with its status.
    log.ExpectErrors();
    EXPECT_EQ(Handle(20482, {}, Numbers({0, 0, 1})), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(CameraCompoundTest, StatusReadingsSplitThePowerBits) {
    const struct {
        uint32_t bits;
        int32_t heater;
        int32_t power;
    } cases[] = {{0, 2, 2}, {1, 1, 2}, {2, 2, 1}, {3, 1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(Handle(20486, {}, Numbers({c.bits, 40, 900, 55, 1, 2, 3})), NLX_STATUS_OK);
        EXPECT_EQ(Setting(NLX_CS_HeaterPower).value.load(), c.heater) << c.bits;
        EXPECT_EQ(Setting(NLX_CS_CameraPower).value.load(), c.power) << c.bits;
    }
    EXPECT_EQ(Setting(NLX_CS_InternalTemperature).value.load(), 40);
    EXPECT_EQ(Setting(NLX_CS_InternalPressure).value.load(), 900);
    EXPECT_EQ(Setting(NLX_CS_TubeHumidity).value.load(), 55);
    EXPECT_EQ(Setting(NLX_CS_TubeAccelerometerZ).value.load(), 3);
    EXPECT_EQ(Setting(NLX_CS_TubeAccelerometerZ).readState.load(), 0);
    EXPECT_EQ(callback.Count(66), 4);
}

// ---- camera data

TEST_F(CameraCompoundTest, CameraDataSlowShutterTakesTheSpeedOnlyWhenOn) {
    const struct {
        uint32_t slow;
        uint32_t speed;
        int32_t expected;
    } cases[] = {{0, 30, 0}, {1, 30, 30}, {1, 60, 60}};
    for (const auto& c : cases) {
        std::vector<uint32_t> words(24, 0);
        words[12] = c.speed;
        words[13] = c.slow;
        EXPECT_EQ(Handle(16389, {}, std::vector<Value>(words.begin(), words.end())), NLX_STATUS_OK);
        EXPECT_EQ(Setting(NLX_CS_SlowShutter).value.load(), c.expected) << c.slow << " " << c.speed;
    }
}

TEST_F(CameraCompoundTest, CameraDataFollowsTheFeaturesAndOptionalItems) {
    std::vector<uint32_t> words(27);
    for (uint32_t i = 0; i < words.size(); ++i) words[i] = 100 + i;
    auto send = [&](size_t count) {
        std::vector<Value> values(words.begin(), words.begin() + static_cast<long>(count));
        return Handle(20485, {}, values);
    };
    Setting(NLX_CS_VideoOutput).value = -5;
    Setting(NLX_CS_ImageStabilization).value = -5;
    Setting(NLX_CS_ExposureMode).writeState = kNotWritten;
    Setting(NLX_CS_ExposureMode).value = -5;
    // 24 items: the last three are absent and kept.
    EXPECT_EQ(send(24), NLX_STATUS_OK);
    EXPECT_EQ(AutoFocus(camera), 1);
    EXPECT_EQ(Setting(NLX_CS_ShutterSpeed).value.load(), 111);
    EXPECT_EQ(Setting(NLX_CS_ExposureCompensationMode).value.load(), 104);
    EXPECT_EQ(Setting(NLX_CS_BacklightCompensationMode).value.load(), 103);
    EXPECT_EQ(Parameters().GetAxis(NLX_CameraParameters::kGain).position.load(), 121);
    EXPECT_EQ(Setting(NLX_CS_VideoOutput).value.load(), -5);   // feature 55 is off
    EXPECT_EQ(Setting(NLX_CS_ExposureMode).value.load(), -5);  // its write is pending
    EXPECT_EQ(Setting(NLX_CS_ImageStabilization).value.load(), -5);

    camera.SetFeature(55, true);
    camera.SetFeature(53, true);
    Parameters().defaultsMustBeRead = false;
    EXPECT_EQ(send(27), NLX_STATUS_OK);
    EXPECT_EQ(Setting(NLX_CS_VideoOutput).value.load(), 108);
    EXPECT_EQ(Setting(NLX_CS_ImageStabilization).value.load(), 124);
    EXPECT_EQ(Setting(NLX_CS_WideDynamicRange).value.load(), 126);
    // A new camera type asks for the defaults again.
    EXPECT_EQ(Setting(NLX_CS_CameraType).value.load(), 100);
    EXPECT_TRUE(Parameters().defaultsMustBeRead.load());

    log.ExpectErrors();
    EXPECT_EQ(send(20), NLX_STATUS_INVALID_PARAMETER);
}

// ---- tours, presets, ID lines

TEST_F(CameraCompoundTest, TourRepliesAreCheckedBeforeAnythingIsStored) {
    std::vector<uint32_t> many(67, 1);
    const struct {
        const char* name;
        std::vector<Value> values;
        int32_t maximum;
        NLX_Status expected;
    } cases[] = {
        {"two pairs", Numbers({1, 3, 10, 4, 20}), 32, NLX_STATUS_OK},
        {"even count", Numbers({1, 3, 10, 4}), 32, kBad},
        {"66 values after the index", std::vector<Value>(many.begin(), many.end()), 32, kBad},
        {"more pairs than a tour holds", Numbers({1, 2, 5, 3, 6, 4, 7}), 2, kBad},
        {"index beyond the tours", Numbers({9, 3, 10}), 32, kBad},
        {"other index", Numbers({2, 3, 10}), 32, kUnexpected},
        {"unreadable dwell",
         {1u, 8u, 9u, 3u, std::wstring(L"x")},
         32,
         NLX_STATUS_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NLX_CameraTour& tour = camera.GetTours().entries[1];
        tour.entryCount = 7;
        tour.readState = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;  // as the walk leaves it
        camera.GetTours().maximumEntries = c.maximum;
        if (c.expected != NLX_STATUS_OK)
            log.ExpectErrors();
        EXPECT_EQ(Handle(145, {1}, c.values), c.expected);
        EXPECT_EQ(tour.entryCount, c.expected == NLX_STATUS_OK ? 2 : 7);
        EXPECT_EQ(tour.readState.load(), c.expected == NLX_STATUS_OK ? 0 : kReadError);
        log.Strict();
    }
    // The torn list left the tour read before it.
    EXPECT_EQ(camera.GetTours().entries[1].entries[0].preset, 3);
    EXPECT_EQ(camera.GetTours().entries[1].entries[1].preset, 4);
    EXPECT_EQ(camera.GetTours().entries[1].entries[1].dwell, 20);
    EXPECT_TRUE(log.Contains(L"Tour send index does not match receive index: send 1 / recv 2"));
}

TEST_F(CameraCompoundTest, PresetRepliesCheckTheIndexAndStoreNames) {
    log.ExpectErrors();
    EXPECT_EQ(Handle(129, {64}, {}), kBad);
    EXPECT_EQ(Handle(195, {16}, Numbers({16, 1})), kBad);
    log.Strict();

    // A go-to makes the preset current and re-reads the positions.
    Parameters().GetAxis(NLX_CameraParameters::kPan).readState = kNotRead;
    camera.GetPresets().entries[3].gotoWriteState = NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS;
    EXPECT_EQ(Handle(129, {3}, {}), NLX_STATUS_OK);
    EXPECT_EQ(Preset(camera), 3);
    EXPECT_EQ(camera.GetPresets().entries[3].gotoWriteState.load(), 0);
    EXPECT_EQ(Parameters().GetAxis(NLX_CameraParameters::kPan).readState.load(), kDelayed);

    EXPECT_EQ(Handle(131, {2}, {2u, std::wstring(L"Gate")}), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetPresets().entries[2].name, L"Gate");
    EXPECT_EQ(camera.GetPresets().entries[2].nameReadState.load(), 0);

    // An answer for another preset is stored as a read error.
    log.ExpectErrors();
    EXPECT_EQ(Handle(131, {2}, {4u, std::wstring(L"Yard")}), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetPresets().entries[2].name, L"Read Error");
    EXPECT_EQ(camera.GetPresets().entries[2].nameReadState.load(), kReadError);
    EXPECT_EQ(camera.GetPresets().entries[4].name, L"Preset 5");
    EXPECT_TRUE(log.Contains(L"Send index does not match receive index: send 2 / recv 4"));

    // A current-preset reply without its value ends the reading as an error.
    Setting(NLX_CS_CurrentPreset).readState = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
    EXPECT_NE(Handle(132, {}, {}), NLX_STATUS_OK);
    EXPECT_EQ(Setting(NLX_CS_CurrentPreset).readState.load(), kReadError);
    // While its reading is due, the reply's value is taken as it stands.
    Setting(NLX_CS_CurrentPreset).readState = kNotRead;
    EXPECT_EQ(Handle(132, {}, Numbers({9})), NLX_STATUS_OK);
    EXPECT_EQ(Preset(camera), 9);
    EXPECT_EQ(Setting(NLX_CS_CurrentPreset).readState.load(), 0);
}

TEST_F(CameraCompoundTest, IdLineRepliesStoreFlagsUnlessAWriteIsPending) {
    NLX_CameraIdLine& line = camera.GetIdLines().entries[2];
    EXPECT_EQ(Handle(194, {2}, Numbers({2, 5})), NLX_STATUS_OK);
    EXPECT_EQ(line.enabled.load(), 1);
    EXPECT_EQ(line.enabledReadState.load(), 0);

    line.blinkWriteState = kNotWritten;
    EXPECT_EQ(Handle(196, {2}, Numbers({2, 1})), NLX_STATUS_OK);
    EXPECT_EQ(line.blink.load(), 0);

    EXPECT_EQ(Handle(197, {2}, Numbers({2, 1})), NLX_STATUS_OK);
    EXPECT_EQ(line.blinkCapable.load(), 1);
    EXPECT_EQ(Handle(192, {2}, {2u, std::wstring(L"North gate")}), NLX_STATUS_OK);
    EXPECT_EQ(line.text, L"North gate");
}

// ---- versions, analytics, properties

TEST_F(CameraCompoundTest, InterfaceVersions) {
    // Packed: major 2 (bits 15-11), minor 5 (bits 10-6), release bit.
    const uint32_t packed = 2u << 11 | 5u << 6 | 1u;
    EXPECT_EQ(Handle(339, {}, Numbers({4, 11, 12, packed})), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetVersion(NLX_Camera::kVideoInterface).major, 2);
    EXPECT_EQ(camera.GetVersion(NLX_Camera::kVideoInterface).minor, 5);
    EXPECT_EQ(camera.GetInterfaceWord(1), 12);
    EXPECT_EQ(Setting(NLX_CS_VideoInterfaceVersion).value.load(), 4);

    EXPECT_EQ(Handle(340, {}, {7u, std::wstring(L"SD-3.12.4")}), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetVersion(NLX_Camera::kCameraInterface).major, 3);
    EXPECT_EQ(camera.GetVersion(NLX_Camera::kCameraInterface).minor, 12);
    EXPECT_EQ(camera.GetCameraInterfacePartNumber(), L"SD-3.12.4");

    const struct {
        int32_t type;
        uint32_t kind;
        int32_t suffix;
    } cases[] = {
        {19, 1, 0x20202057}, {18, 1, 0x2020204B}, {5, 32, 0x20202053}, {5, 1, 0}, {19, 0, 0}};
    for (const auto& c : cases) {
        Setting(NLX_CS_CameraType).value = c.type;
        EXPECT_EQ(Handle(341, {}, Numbers({c.kind, 0, 0x0307})), NLX_STATUS_OK);
        const NLX_Version version = camera.GetVersion(NLX_Camera::kInternalCamera);
        EXPECT_EQ(version.major, 3);
        EXPECT_EQ(version.minor, 7);
        EXPECT_EQ(version.suffix, c.suffix) << c.type << " " << c.kind;
    }
}

TEST_F(CameraCompoundTest, AnalyticsReadyIsPolledOnlyWithPositionReports) {
    NLX_CameraAnalyticsUnit& unit = camera.GetAnalyticsUnit();
    EXPECT_EQ(Handle(371, {}, Numbers({1})), NLX_STATUS_OK);
    EXPECT_EQ(unit.ready.load(), 0);
    EXPECT_EQ(unit.readyReadState.load(), 0);

    unit.positionReport = 1;
    EXPECT_EQ(Handle(371, {}, Numbers({0})), NLX_STATUS_OK);
    EXPECT_EQ(unit.readyReadState.load(), kDelayed);
    EXPECT_EQ(Handle(371, {}, Numbers({1})), NLX_STATUS_OK);
    EXPECT_EQ(unit.ready.load(), 1);
    EXPECT_EQ(unit.readyReadState.load(), 0);
}

TEST_F(CameraCompoundTest, AnalyticsWritesMoveThePendingPosition) {
    NLX_CameraAnalyticsUnit& unit = camera.GetAnalyticsUnit();
    unit.presetSave.pending = 4;
    unit.preset.pending = 6;
    const struct {
        int32_t id;
        NLX_AtomicI32* writeState;
        NLX_Status status;
        int32_t pendingPosition;
        bool objectsCleared;
    } cases[] = {
        {364, &unit.presetSave.writeState, NLX_STATUS_OK, 4, false},
        {365, &unit.preset.writeState, NLX_STATUS_OK, 6, true},
        {366, &unit.positionLeftWriteState, NLX_STATUS_OK, -1, true},
        {365, &unit.preset.writeState, NLX_STATUS_COM_CAMERA_RETURNED_ERROR, 9, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        unit.pendingPosition = 9;
        unit.objects = {L"car"};
        *c.writeState = NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS;
        if (c.status != NLX_STATUS_OK)
            log.ExpectErrors();
        Reply reply(c.id, {}, {}, c.status);
        EXPECT_EQ(Handle(reply), c.status);
        EXPECT_EQ(unit.pendingPosition.load(), c.pendingPosition);
        EXPECT_EQ(unit.objects.empty(), c.objectsCleared);
        EXPECT_EQ(c.writeState->load(),
                  c.status == NLX_STATUS_OK ? 0 : NLX_STATUS_COM_WRITE_STATUS_WRITE_ERROR);
    }
}

TEST_F(CameraCompoundTest, PresetSaveReReadsFocusAndTheName) {
    NLX_CameraPreset& preset = camera.GetPresets().entries[5];
    preset.saveWriteState = NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS;
    preset.nameReadState = kNotRead;
    camera.GetPresets().namesReadState = 0;
    Parameters().autoFocus.readState = 0;
    EXPECT_EQ(Handle(128, {5}, {}), NLX_STATUS_OK);
    EXPECT_EQ(preset.saveWriteState.load(), 0);
    EXPECT_EQ(Parameters().autoFocus.readState.load(), kDelayed);
    EXPECT_EQ(camera.GetPresets().namesReadState.load(), kDelayed);

    // A save the device refused is an error, and nothing is re-read for it.
    preset.saveWriteState = NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS;
    Parameters().autoFocus.readState = 0;
    log.ExpectErrors();
    Reply refused(128, {5}, {}, NLX_STATUS_COM_CAMERA_RETURNED_ERROR);
    EXPECT_EQ(Handle(refused), NLX_STATUS_COM_CAMERA_RETURNED_ERROR);
    EXPECT_EQ(preset.saveWriteState.load(), NLX_STATUS_COM_WRITE_STATUS_WRITE_ERROR);
    EXPECT_EQ(Parameters().autoFocus.readState.load(), 0);
}

TEST_F(CameraCompoundTest, PropertyListFillsTheNetworkIdentity) {
    NLX_DeviceProperties& properties = *camera.GetDeviceProperties();
    EXPECT_EQ(Handle(8195, {11, 13, 16},
                     {std::wstring(L"10.1.2.3"), std::wstring(L""), std::wstring(L"Mast 4")}),
              NLX_STATUS_OK);
    EXPECT_EQ(properties.GetAddress().GetText(), L"10.1.2.3");
    EXPECT_EQ(properties.GetDeviceName(), L"Mast 4");
    EXPECT_EQ(properties.GetPropertiesRead(), 3);

    properties.SetPropertiesRead(0);
    log.ExpectErrors();
    EXPECT_EQ(Handle(8195, {16, 99}, {std::wstring(L"Mast 5"), std::wstring(L"x")}), kUnexpected);
    EXPECT_EQ(properties.GetPropertiesRead(), 0);
}

// ---- the position list

TEST_F(CameraCompoundTest, FailedPositionListDropsTheSentMovesOnly) {
    NLX_CameraAxis& pan = Parameters().GetAxis(NLX_CameraParameters::kPan);
    NLX_CameraAxis& tilt = Parameters().GetAxis(NLX_CameraParameters::kTilt);
    pan.command = 2;
    pan.writeState = NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS;
    tilt.command = 2;
    tilt.writeState = kNotWritten;  // a newer move, still to go
    Reply reply(112, {}, {}, NLX_STATUS_COM_CAMERA_RETURNED_ERROR);
    EXPECT_EQ(Handle(reply), NLX_STATUS_OK);
    EXPECT_EQ(pan.command.load(), 0);
    EXPECT_EQ(pan.writeState.load(), 0);
    EXPECT_EQ(tilt.command.load(), 2);
    EXPECT_EQ(tilt.writeState.load(), kNotWritten);
    EXPECT_TRUE(log.Contains(L"Camera - Position list failed"));

    // A list that went through clears the position commands it carried.
    tilt.writeState = NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS;
    Reply done(112, {}, {});
    EXPECT_EQ(Handle(done), NLX_STATUS_OK);
    EXPECT_EQ(tilt.command.load(), 0);
    EXPECT_EQ(tilt.writeState.load(), 0);
}

}  // namespace
