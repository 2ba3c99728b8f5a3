#include "camera/Camera.h"

#include <gtest/gtest.h>

#include <set>

#include "camera/CameraModels.h"
#include "camera/CameraTestSupport.h"
#include "support/LogCapture.h"

namespace {

class CameraTest : public nlx_test::LogTest {};

TEST_F(CameraTest, SettingTableIsConsistent) {
    std::set<int32_t> ids;
    for (const NLX_CameraSettingInfo& info : NLX_GetCameraSettingTable()) {
        EXPECT_EQ(NLX_GetCameraSettingInfo(info.setting), &info);
        EXPECT_TRUE(info.IsReadable() || info.IsWritable()) << info.name;
        for (int32_t id : {info.readId, info.writeId}) {
            if (id >= 0) {
                EXPECT_TRUE(ids.insert(id).second) << "message " << id << " in two rows";
            }
        }
        EXPECT_LT(info.feature, NLX_CAMERA_FEATURE_COUNT);
    }
    EXPECT_EQ(NLX_FindCameraSettingByMessage(262)->setting, NLX_CS_CameraType);
    EXPECT_EQ(NLX_FindCameraSettingByMessage(4711), nullptr);
}

TEST_F(CameraTest, NewCameraHasEveryReadableSettingNotReadAndNothingToWrite) {
    NLX_CameraQuillarbor camera(static_cast<NLX_eMessageProtocol>(0));
    for (const NLX_CameraSettingInfo& info : NLX_GetCameraSettingTable()) {
        const NLX_CameraSettingRecord& record = camera.GetSetting(info.setting);
        EXPECT_EQ(record.writeState.load(), 0) << info.name;
        // The diagnostics readings wait for a diagnostics run.
        const bool diagnostics =
            info.setting == NLX_CS_DiagnosticsRunState || info.setting == NLX_CS_DiagnosticsStatus;
        // Model 6 reports no internal camera version (feature 82).
        const bool unreported = info.setting == NLX_CS_InternalCameraVersion;
        EXPECT_EQ(record.readState.load(), info.IsReadable() && !diagnostics && !unreported
                                               ? NLX_STATUS_COM_READ_STATUS_NOT_READ
                                               : 0)
            << info.name;
        EXPECT_EQ(record.value.load(), info.resetValue) << info.name;
    }
    EXPECT_EQ(camera.GetSetting(NLX_CS_CameraType).value.load(), 255);
    EXPECT_EQ(camera.GetSetting(NLX_CS_CurrentPreset).value.load(), -1);
    EXPECT_EQ(camera.GetPresets().count.load(), 64);
    EXPECT_EQ(camera.GetIdLineCount(), 5);
    EXPECT_EQ(camera.GetTours().count.load(), 8);
    EXPECT_EQ(camera.GetTours().operationsPending.load(), 1);
    EXPECT_EQ(camera.GetZones().firstSector.load(), 0);
    EXPECT_EQ(camera.GetZones().lastSector.load(), 15);
    EXPECT_EQ(camera.GetZones().firstPrivacyZone.load(), 16);
    EXPECT_EQ(camera.GetZones().lastPrivacyZone.load(), 23);
    EXPECT_EQ(camera.GetSerialNumber().readState.load(), NLX_STATUS_COM_READ_STATUS_NOT_READ);
    // ID lines beyond the count have nothing to read.
    EXPECT_EQ(camera.GetIdLines().entries[4].textReadState.load(),
              NLX_STATUS_COM_READ_STATUS_NOT_READ);
    EXPECT_EQ(camera.GetIdLines().entries[5].textReadState.load(), 0);
    for (int32_t axis = 0; axis < NLX_CameraParameters::kAxisCount; ++axis) {
        EXPECT_EQ(camera.GetCameraParameters()->GetAxis(axis).writeState.load(), 0);
        EXPECT_EQ(camera.GetCameraParameters()->GetAxis(axis).readState.load(),
                  NLX_STATUS_COM_READ_STATUS_NOT_READ);
    }
}

TEST_F(CameraTest, DefaultNames) {
    NLX_CameraQuillarbor camera(static_cast<NLX_eMessageProtocol>(0));
    struct Case {
        int32_t index;
        const wchar_t* name;
    };
    std::wstring name;
    for (const Case& c : {Case{0, L"Preset 1"}, Case{63, L"Preset 64"}}) {
        ASSERT_EQ(camera.GetPresetNameText(c.index, name), 0);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(camera.GetPresets().entries[c.index].pendingName, c.name);
    }
    for (const Case& c : {Case{0, L"Sector 1"}, Case{15, L"Sector 16"}, Case{16, L"Privacy Zone 1"},
                          Case{23, L"Privacy Zone 8"}}) {
        // a zone name gives its read state: not read yet on a new camera
        ASSERT_EQ(camera.GetZoneName(c.index, name), NLX_STATUS_COM_READ_STATUS_NOT_READ);
        EXPECT_EQ(name, c.name);
    }
    ASSERT_EQ(camera.GetSettingsPresetName(63, name), 0);
    EXPECT_EQ(name, L"Cam Preset 64");

    log.ExpectErrors();
    EXPECT_EQ(camera.GetPresetNameText(64, name), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera.GetZoneName(-1, name), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(CameraTest, ResetWithStateZeroLeavesNothingToRead) {
    NLX_CameraQuillarbor camera(static_cast<NLX_eMessageProtocol>(0));
    camera.GetSetting(NLX_CS_Wiper).writeState = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
    camera.ResetAllSettings(0);
    for (const NLX_CameraSettingInfo& info : NLX_GetCameraSettingTable()) {
        EXPECT_EQ(camera.GetSetting(info.setting).readState.load(), 0) << info.name;
        EXPECT_EQ(camera.GetSetting(info.setting).writeState.load(), 0) << info.name;
    }
    EXPECT_EQ(camera.GetTours().operationsPending.load(), 0);
    EXPECT_EQ(camera.GetPresets().namesReadState.load(), 0);
}

TEST_F(CameraTest, ReadingFollowsTheFeatureFlagsAndTheResponsesSwitch) {
    NLX_CameraQuillarbor camera(static_cast<NLX_eMessageProtocol>(0));
    NLX_AtomicI32 state{0};
    camera.InvalidateReading(44, state);
    EXPECT_EQ(state.load(), 0);  // the model cannot report it
    camera.SetFeature(44, true);
    camera.InvalidateReading(44, state);
    EXPECT_EQ(state.load(), NLX_STATUS_COM_READ_STATUS_NOT_READ);
    camera.SetFeature(44, false);
    camera.InvalidateReading(44, state);
    EXPECT_EQ(state.load(), NLX_STATUS_COM_READ_STATUS_NOT_READ);  // already waiting for its read
    camera.ClearStateIfUnsupported(44, state);
    EXPECT_EQ(state.load(), 0);

    camera.SetFeature(44, true);
    camera.GetLinkParams()->SetResponsesEnabled(false);
    state = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    camera.InvalidateReading(44, state);
    EXPECT_EQ(state.load(), 0);
}

// A device found to talk another protocol is read again in it.
TEST_F(CameraTest, SetProtocolMarksEverythingToBeReadAgain) {
    NLX_CameraLearn camera(static_cast<NLX_eMessageProtocol>(0));
    nlx_test::RecordingCameraCallback callback;
    camera.SetCallback(&callback);
    camera.ResetAllSettings(0);
    EXPECT_EQ(camera.SetProtocol(static_cast<NLX_eMessageProtocol>(3)), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetProtocol(), static_cast<NLX_eMessageProtocol>(3));
    EXPECT_EQ(camera.GetMessageProtocol(), 3);
    EXPECT_EQ(camera.GetSetting(NLX_CS_CameraPower).readState.load(),
              NLX_STATUS_COM_READ_STATUS_NOT_READ);
    EXPECT_EQ(camera.GetPresets().namesReadState.load(), NLX_STATUS_COM_READ_STATUS_NOT_READ);
    EXPECT_EQ(callback.Count(NLX_CAMERA_CODE_TRANSPORT), 1);
    EXPECT_EQ(callback.Codes().back(), NLX_CAMERA_CODE_TRANSPORT);
    camera.SetCallback(nullptr);
}

TEST_F(CameraTest, SetModeOnlyOnce) {
    NLX_CameraQuillarbor camera(static_cast<NLX_eMessageProtocol>(0));
    EXPECT_EQ(camera.GetStartupMode(), 3);
    EXPECT_FALSE(camera.GetVersion(NLX_Camera::kApplication).IsValid());
    log.ExpectErrors();
    EXPECT_EQ(camera.SetMode(1), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"SetMode should be called only once during the boot process."));
    EXPECT_EQ(camera.GetStartupMode(), 3);
}

}  // namespace
