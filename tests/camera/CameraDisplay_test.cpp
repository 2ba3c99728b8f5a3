#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraModels.h"
#include "camera/CameraPropertyRecorder.h"
#include "deviceprops/DeviceGuid.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "support/LogCapture.h"

namespace {

class CameraDisplayTest : public nlx_test::LogTest {
  protected:
    CameraDisplayTest() : camera(static_cast<NLX_eMessageProtocol>(0)) {
        camera.SetCameraModel(9, true);
        camera.SetCallback(&recorder);
        video = camera.GetDeviceProperties()->GetVideo();
    }
    ~CameraDisplayTest() override { camera.SetCallback(nullptr); }

    NLX_CameraQuillarbor camera;
    nlx_test::PropertyRecorder recorder;
    NLX_DevicePropertiesVideo* video = nullptr;
};

TEST_F(CameraDisplayTest, ShownValuesArePendingWhileAWriteIsOutstanding) {
    using Getter = int32_t (NLX_Camera::*)(int32_t&) const;
    struct Case {
        Getter get;
        NLX_eCameraSetting setting;
    };
    const Case cases[] = {{&NLX_Camera::GetCameraPowerShown, NLX_CS_CameraPower},
                          {&NLX_Camera::GetImageStabilizationShown, NLX_CS_ImageStabilization},
                          {&NLX_Camera::GetCompassLabel, NLX_CS_DirectionLabel},
                          {&NLX_Camera::GetPositionLabel, NLX_CS_PositionLabel},
                          {&NLX_Camera::GetPresetLabel, NLX_CS_PresetLabel},
                          {&NLX_Camera::GetZoneSectorLabel, NLX_CS_SectorLabel}};
    for (const Case& c : cases) {
        NLX_CameraSettingRecord& record = camera.GetSetting(c.setting);
        record.value = 1;
        record.readState = 0;
        record.pending = 2;
        int32_t value = -1;
        for (int32_t writing :
             {NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN, NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS}) {
            record.writeState = writing;
            EXPECT_EQ((camera.*c.get)(value), writing) << c.setting;
            EXPECT_EQ(value, 2) << c.setting;
        }
        // answered (or failed): the value read and its state
        for (int32_t done : {0, static_cast<int32_t>(NLX_STATUS_COM_WRITE_STATUS_WRITE_ERROR)}) {
            record.writeState = done;
            record.readState = NLX_STATUS_COM_READ_STATUS_DELAYED;
            EXPECT_EQ((camera.*c.get)(value), NLX_STATUS_COM_READ_STATUS_DELAYED) << c.setting;
            EXPECT_EQ(value, 1) << c.setting;
        }
    }
}

TEST_F(CameraDisplayTest, TableNamesAndIdLinesWithinTheirBounds) {
    NLX_CameraIdLineTable& lines = camera.GetIdLines();
    lines.count.value = 20;
    lines.count.readState = 0;
    int32_t count = 0;
    log.ExpectErrors();
    EXPECT_EQ(camera.GetIdLineCount(count), 0);
    EXPECT_EQ(count, 16);
    EXPECT_TRUE(log.Contains(L"Camera - Invalid ID line count 20; clamping to 16"));

    lines.count.value = 3;
    lines.entries[2].text = L"North gate";
    lines.entries[2].textReadState = 0;
    lines.entries[2].enabled = 1;
    lines.entries[2].blink = 1;
    lines.entries[2].blinkCapable = 1;
    NLX_Camera::IdLineRecord line;
    line.index = 2;
    ASSERT_EQ(camera.GetIdLine(line), 0);
    EXPECT_EQ(line.text, L"North gate");
    EXPECT_EQ(std::vector<int>({line.enabled, line.blink, line.blinkCapable}),
              (std::vector<int>{1, 1, 1}));
    std::wstring text;
    EXPECT_EQ(camera.GetIdLineText(2, text), 0);
    EXPECT_EQ(text, L"North gate");
    line.index = 3;
    EXPECT_EQ(camera.GetIdLine(line), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera.GetIdLineText(3, text), NLX_STATUS_INVALID_PARAMETER);

    camera.GetPresets().count = 10;
    camera.GetPresets().entries[9].nameReadState = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
    EXPECT_EQ(camera.GetPresetName(9, text), NLX_STATUS_COM_READ_STATUS_IN_PROGRESS);
    EXPECT_EQ(text, L"Preset 10");
    EXPECT_EQ(camera.GetPresetName(10, text), NLX_STATUS_INVALID_PARAMETER);

    camera.GetSettingsPresets().count = 2;
    EXPECT_EQ(camera.GetCameraPresetName(1, text), 0);
    EXPECT_EQ(text, L"Cam Preset 2");
    EXPECT_EQ(camera.GetCameraPresetName(2, text), NLX_STATUS_INVALID_PARAMETER);

    camera.GetZones().entries[5].nameReadState = 0;
    EXPECT_EQ(camera.GetZoneName(5, text), 0);
    EXPECT_EQ(text, L"Sector 6");
    EXPECT_EQ(camera.GetZoneName(24, text), NLX_STATUS_INVALID_PARAMETER);
    camera.GetZones().lastSector = 3;
    EXPECT_EQ(camera.GetZoneName(5, text), NLX_STATUS_INVALID_PARAMETER)
        << "between the two ranges";
}

TEST_F(CameraDisplayTest, EnablingAStreamGivesItAProfileAndDisablingClearsEveryUse) {
    NLX_DevicePropertiesVideoStreaming* stream = video->GetStream(0);
    ASSERT_NE(stream, nullptr);
    ASSERT_GE(video->GetSourceCount(), 1u);
    const std::wstring source = video->GetSourceId(0);
    NLX_DevicePropertiesVideo::Profiles none;
    ASSERT_EQ(video->SetProfiles(none), 0);

    ASSERT_EQ(camera.SetVideoOutputEnabled(*stream, true), 0);
    ASSERT_EQ(video->GetProfileCount(), 1u);
    NLX_DevicePropertiesVideoProfile* profile = video->GetProfile(0);
    EXPECT_EQ(profile->GetEncoderId(), stream->GetId());
    EXPECT_EQ(profile->GetSourceId(), source);
    const std::vector<nlx_test::PropertyRecorder::Event> added = {{video, 109}, {profile, 112}};
    EXPECT_EQ(recorder.events, added);

    // a second profile on the same stream: disabling clears both
    auto copy = std::unique_ptr<NLX_DevicePropertiesVideoProfile>(
        static_cast<NLX_DevicePropertiesVideoProfile*>(profile->Clone()));
    copy->SetId(L"second");
    ASSERT_EQ(video->AddProfile(std::move(copy)), 0);
    recorder.events.clear();
    ASSERT_EQ(camera.SetVideoOutputEnabled(*stream, false), 0);
    EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{112, 112}));
    EXPECT_TRUE(video->GetProfile(0)->GetSourceId().empty());
    EXPECT_TRUE(video->GetProfile(1)->GetSourceId().empty());

    // enabling again takes the first profile of the stream only
    recorder.events.clear();
    ASSERT_EQ(camera.SetVideoOutputEnabled(*stream, true), 0);
    EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{112}));
    EXPECT_EQ(video->GetProfile(0)->GetSourceId(), source);
    EXPECT_TRUE(video->GetProfile(1)->GetSourceId().empty());

    NLX_DevicePropertiesVideoDisplay* display = video->GetDisplay();
    ASSERT_NE(display, nullptr);
    recorder.events.clear();
    ASSERT_EQ(camera.SetVideoOutputEnabled(*display, false), 0);
    EXPECT_TRUE(display->GetSourceId().empty());
    ASSERT_EQ(camera.SetVideoOutputEnabled(*display, true), 0);
    EXPECT_EQ(display->GetSourceId(), source);
    EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{25, 25}));
}

TEST_F(CameraDisplayTest, OptionFlagsScopesAndPasswords) {
    ASSERT_EQ(camera.ApplyVideoOptionFlags(*video, 0), 0);
    EXPECT_EQ(video->GetOptionFlags(), 0u);
    EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{120, 121, 122, 123}));
    ASSERT_EQ(camera.ApplyVideoOptionFlags(*video, 2 | 8), 0);
    EXPECT_TRUE(video->GetMisbTimestamps());
    EXPECT_TRUE(video->GetShowVideoLoss());
    EXPECT_FALSE(video->GetMulticastAlwaysOn());
    EXPECT_FALSE(video->GetShowBootOverlay());

    NLX_DeviceProperties* root = camera.GetDeviceProperties();
    const size_t fixed = root->GetScopes().size();
    recorder.events.clear();
    ASSERT_EQ(camera.AddDeviceScopes(
                  {L"onvif://www.onvif.org/location/yard", L"onvif://www.onvif.org/name/a"}),
              0);
    ASSERT_EQ(root->GetScopes().size(), fixed + 2);
    EXPECT_EQ(root->GetScopes().back().GetKind(), NLX_SCOPE_CONFIGURABLE);
    ASSERT_EQ(camera.ReplaceDeviceScopes({L"onvif://www.onvif.org/name/b"}), 0);
    EXPECT_EQ(root->GetScopes().size(), 1u);
    const std::vector<nlx_test::PropertyRecorder::Event> scopes = {{root, 61}, {root, 61}};
    EXPECT_EQ(recorder.events, scopes);

    NLX_DevicePropertiesVideoSource* network = nullptr;
    ASSERT_EQ(video->AddSource(NLX_VIDEO_SOURCE_NETWORK, network), 0);
    recorder.events.clear();
    ASSERT_EQ(camera.SetNetworkSourcePassword(*network, L"s3cret"), 0);
    auto& source = static_cast<NLX_DevicePropertiesVideoSourceNetwork&>(*network);
    EXPECT_EQ(source.GetPasswordText().find(L"s3cret"), std::wstring::npos)
        << "never stored in the clear";
    NLX_CredentialsContext context;
    context.guid = NLX_MakeDeviceGuid(NLX_MacAddress());
    std::wstring plain;
    ASSERT_EQ(source.GetPassword(plain, context), 0);
    EXPECT_EQ(plain, L"s3cret");
    EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{233}));

    NLX_DevicePropertiesVideoSource* quad = nullptr;
    ASSERT_EQ(video->AddSource(NLX_VIDEO_SOURCE_QUAD, quad), 0);
    recorder.events.clear();
    ASSERT_EQ(camera.SetNetworkSourcePassword(*quad, L"x"), 0);
    EXPECT_TRUE(recorder.events.empty());
}

TEST_F(CameraDisplayTest, AnalyticsIdentityAndFactoryTestSettings) {
    NLX_Version version;
    version.Invalidate();
    camera.GetAnalyticsUnit().identityText1ReadState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    camera.GetAnalyticsUnit().objects = {L"car"};
    ASSERT_EQ(camera.SetAnalyticsVersion(version, L"unit", L"serial 4"), 0);
    EXPECT_EQ(camera.GetAnalyticsUnit().identityText1, L"unit");
    EXPECT_EQ(camera.GetAnalyticsUnit().identityText2, L"serial 4");
    EXPECT_EQ(camera.GetAnalyticsUnit().identityText1ReadState.load(), 0);
    EXPECT_EQ(recorder.settings, (std::vector<int32_t>{103}));
    ASSERT_EQ(camera.ClearAnalyticsObjectList(), 0);
    EXPECT_TRUE(camera.GetAnalyticsUnit().objects.empty());

    camera.GetSetting(NLX_CS_SensorLogEnabled).value = 1;
    camera.GetSetting(NLX_CS_SensorLogFlags).value = 6;
    camera.GetSetting(NLX_CS_SensorLogFrequencyUnits).value = 4;
    camera.GetSetting(NLX_CS_SensorLogFrequencyValue).value = 15;
    NLX_Camera::FactoryTestSettings settings;
    ASSERT_EQ(camera.GetFactoryTestSettings(settings), 0);
    EXPECT_TRUE(settings.enabled);
    EXPECT_EQ(settings.value, 6);
    EXPECT_EQ(settings.span.GetUnits(), 4);
    EXPECT_EQ(settings.span.GetValue(), 15u);
}

}  // namespace
