#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraModels.h"
#include "camera/CameraPropertyRecorder.h"
#include "camera/CameraTypes.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "support/LogCapture.h"
#include "video/VideoOverlayObject.h"

namespace {

class CameraOverlayTest : public nlx_test::LogTest {
  protected:
    CameraOverlayTest() : camera(static_cast<NLX_eMessageProtocol>(0)) {
        camera.SetCameraModel(9, true);
        camera.SetCallback(&recorder);
        video = camera.GetDeviceProperties()->GetVideo();
        overlay = video->GetOverlay();
    }
    ~CameraOverlayTest() override { camera.SetCallback(nullptr); }

    NLX_DevicePropertiesVideoOutput* Output(uint32_t index) {
        NLX_DevicePropertiesVideoOutput* output = nullptr;
        EXPECT_EQ(video->GetOutput(index, output), 0);
        return output;
    }

    NLX_CameraQuillarbor camera;
    nlx_test::PropertyRecorder recorder;
    NLX_DevicePropertiesVideo* video = nullptr;
    NLX_DevicePropertiesVideoOverlay* overlay = nullptr;
};

TEST_F(CameraOverlayTest, SettingATextCreatesTheObjectOnceAndReportsOnlyChanges) {
    ASSERT_GE(video->GetOutputCount(), 2u);
    Output(0)->SetOverlayFlags({1});
    Output(1)->SetOverlayFlags({NLX_OVERLAY_FLAGS_DEFAULT});

    ASSERT_EQ(camera.SetOverlayText(7, nullptr, L"Gate", false), 0);
    ASSERT_EQ(overlay->GetObjectCount(), 1u);
    auto* text = static_cast<NLX_VideoOverlayObjectText*>(overlay->GetObject(0));
    EXPECT_EQ(text->GetDeviceIndex(), 7);
    EXPECT_EQ(text->GetTemplate(), L"Gate");
    EXPECT_EQ(text->GetFontIndex(), 4) << "the font of model 9";
    // shown where the output lists its objects; an output showing all is left alone
    EXPECT_EQ(Output(0)->GetOverlayFlags(), (std::vector<uint32_t>{1, 0}));
    EXPECT_EQ(Output(1)->GetOverlayFlags(), (std::vector<uint32_t>{NLX_OVERLAY_FLAGS_DEFAULT}));
    NLX_DeviceProperties* root = camera.GetDeviceProperties();
    const std::vector<nlx_test::PropertyRecorder::Event> expected = {
        {Output(0), 34}, {overlay, 90}, {root, 0}, {overlay, 88}, {root, 2}};
    EXPECT_EQ(recorder.events, expected);

    recorder.events.clear();
    ASSERT_EQ(camera.SetOverlayText(7, nullptr, L"Gate", true), 0);
    EXPECT_TRUE(recorder.events.empty()) << "the same text changes nothing";
    ASSERT_EQ(camera.SetOverlayText(7, nullptr, L"Yard", false), 0);
    EXPECT_TRUE(recorder.events.empty()) << "stored quietly";
    ASSERT_EQ(camera.SetOverlayText(7, nullptr, L"Dock", true), 0);
    EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{0, 88, 2}));
    EXPECT_EQ(overlay->GetObjectCount(), 1u);

    std::wstring shown;
    bool has = false;
    EXPECT_EQ(camera.GetOverlayText(7, shown), 0);
    EXPECT_EQ(shown, L"Dock");
    EXPECT_EQ(camera.HasOverlayText(7, has), 0);
    EXPECT_TRUE(has);
    uint8_t enabled = 0;
    ASSERT_EQ(camera.SetOverlayTextEnabled(7, nullptr, 0, false), 0);
    EXPECT_EQ(camera.GetOverlayTextEnabled(7, enabled), 0);
    EXPECT_EQ(enabled, 0);
}

TEST_F(CameraOverlayTest, AreaIsScaledBetweenTheCallersFrameAndTheReferenceFrame) {
    NLX_OverlayTextStyle style;
    style.setting1 = 4;  // 1920 x 1080
    NLX_OverlayArea area{100, 100, 1200, 500};
    ASSERT_EQ(camera.SetOverlayArea(2, &style, {1000, 1000}, area, false), 0);
    NLX_VideoOverlayObjectText* text = nullptr;
    ASSERT_EQ(camera.FindOverlayTextObject(2, text), 0);
    ASSERT_NE(text, nullptr);
    const NLX_OverlayArea stored = text->GetArea();
    EXPECT_EQ(std::vector<int32_t>({stored.x1, stored.y1, stored.x2, stored.y2}),
              (std::vector<int32_t>{192, 108, 1920, 540}));
    EXPECT_EQ(std::vector<int32_t>({area.x1, area.y1, area.x2, area.y2}),
              (std::vector<int32_t>{100, 100, 1000, 500}));

    NLX_OverlayArea read;
    ASSERT_EQ(camera.GetOverlayArea(2, {1000, 1000}, read), 0);
    EXPECT_EQ(std::vector<int32_t>({read.x1, read.y1, read.x2, read.y2}),
              (std::vector<int32_t>{100, 100, 1000, 500}));

    // the same area again changes nothing; negative corners clamp to 0
    recorder.events.clear();
    area = {100, 100, 1000, 500};
    ASSERT_EQ(camera.SetOverlayArea(2, nullptr, {1000, 1000}, area, true), 0);
    EXPECT_TRUE(recorder.events.empty());
    area = {-5, -5, 10, 10};
    ASSERT_EQ(camera.SetOverlayArea(2, nullptr, {1920, 1080}, area, true), 0);
    EXPECT_EQ(std::vector<int32_t>({area.x1, area.y1, area.x2, area.y2}),
              (std::vector<int32_t>{0, 0, 10, 10}));
    EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{0, 88, 2}));

    // an empty frame leaves the area in reference units both ways
    area = {10, 20, 30, 40};
    ASSERT_EQ(camera.SetOverlayArea(2, nullptr, {0, 0}, area, false), 0);
    EXPECT_EQ(std::vector<int32_t>({area.x1, area.y1, area.x2, area.y2}),
              (std::vector<int32_t>{10, 20, 30, 40}));
}

TEST_F(CameraOverlayTest, AnImageObjectGivesItsNumberToANewTextObject) {
    auto image = std::make_unique<NLX_VideoOverlayObjectImage>();
    image->SetDeviceIndex(3);
    NLX_VideoOverlayObject* picture = image.get();
    ASSERT_EQ(overlay->AddObject(std::move(image)), 0);

    const NLX_Color red = NLX_Color::FromStandardIndex(1);
    ASSERT_EQ(camera.SetOverlayColor(3, nullptr, red, false), 0);
    EXPECT_EQ(picture->GetDeviceIndex(), -1);
    ASSERT_EQ(overlay->GetObjectCount(), 2u);
    EXPECT_EQ(overlay->GetObject(1)->GetDeviceIndex(), 3);
    NLX_Color color;
    EXPECT_EQ(camera.GetOverlayObjectColor(3, color), 0);
    EXPECT_TRUE(color == red);
}

TEST_F(CameraOverlayTest, WithoutAnOverlayGroupNothingIsCreatedAndTheAccessorsGiveDefaults) {
    NLX_VideoOverlayObjectText* text = nullptr;
    EXPECT_EQ(camera.FindOverlayTextObject(1, text), NLX_STATUS_NOT_FOUND);
    ASSERT_EQ(video->RemoveOverlay(), 0);
    EXPECT_EQ(camera.FindOverlayTextObject(1, text), 0);
    EXPECT_EQ(text, nullptr);

    log.ExpectErrors();
    bool created = true;
    EXPECT_EQ(camera.GetOrCreateOverlayText(1, nullptr, text, &created),
              NLX_STATUS_OPERATION_FAILED);
    EXPECT_FALSE(created);
    EXPECT_EQ(camera.SetOverlayText(1, nullptr, L"x", true), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(recorder.events.empty());

    NLX_Color color;
    uint8_t enabled = 9;
    std::wstring shown = L"old";
    bool has = true;
    NLX_OverlayArea area{1, 2, 3, 4};
    EXPECT_EQ(camera.GetOverlayObjectColor(1, color), 0);
    EXPECT_TRUE(color == NLX_Color::FromStandardIndex(16));
    EXPECT_EQ(camera.GetOverlayTextEnabled(1, enabled), 0);
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(camera.GetOverlayText(1, shown), 0);
    EXPECT_EQ(shown, L"");
    EXPECT_EQ(camera.HasOverlayText(1, has), 0);
    EXPECT_FALSE(has);
    EXPECT_EQ(camera.GetOverlayArea(1, {100, 100}, area), 0);
    EXPECT_EQ(std::vector<int32_t>({area.x1, area.y1, area.x2, area.y2}),
              (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST_F(CameraOverlayTest, StyleAndModelDecideTheNewObjectsLook) {
    struct Case {
        int32_t model;
        int32_t styleFont;  // -2: no style
        int32_t font;
    };
    for (const Case& c :
         {Case{9, -2, 4}, Case{28, -1, 4}, Case{6, -2, 0}, Case{33, -1, 0}, Case{6, 2, 2}}) {
        camera.SetCameraModel(c.model, false);
        NLX_OverlayTextStyle style;
        style.setting2 = c.styleFont;
        NLX_VideoOverlayObjectText text;
        text.SetFontIndex(7);
        camera.ApplyOverlayTextStyle(c.styleFont == -2 ? nullptr : &style, text);
        EXPECT_EQ(text.GetFontIndex(), c.font) << c.model << " " << c.styleFont;
    }

    NLX_OverlayTextStyle style;
    style.foreground = NLX_Color::FromStandardIndex(2);
    style.x = 40;
    style.y = 50;
    style.blinkOn = 500;
    style.blinkOff = 250;
    style.setting1 = 5;  // 1280 x 720
    NLX_VideoOverlayObjectText text;
    text.SetArea(0, 0, 100, 20);
    camera.ApplyOverlayTextStyle(&style, text);
    EXPECT_TRUE(text.GetForeColor() == NLX_Color::FromStandardIndex(2));
    EXPECT_TRUE(text.GetBackColor() == NLX_Color::FromStandardIndex(16));
    const NLX_OverlayArea area = text.GetArea();
    EXPECT_EQ(std::vector<int32_t>({area.x1, area.y1, area.x2, area.y2}),
              (std::vector<int32_t>{40, 50, 140, 70}));
    EXPECT_EQ(text.GetShowInterval(), 500);
    EXPECT_EQ(text.GetHideInterval(), 250);
    EXPECT_EQ(text.GetNativeResolution(), (NLX_FontSize{1280, 720}));

    log.ExpectErrors();
    camera.SetCameraModel(7, false);
    NLX_VideoOverlayObjectText untouched;
    untouched.SetFontIndex(3);
    camera.ApplyOverlayTextStyle(nullptr, untouched);
    EXPECT_EQ(untouched.GetFontIndex(), 3);
    EXPECT_TRUE(log.Contains(L"Camera - Unknown model 7 while creating overlay object"));
}

TEST_F(CameraOverlayTest, RemovingAnObjectShiftsTheLaterIdsOfOutputsAndQuadCells) {
    ASSERT_GE(video->GetOutputCount(), 2u);
    Output(0)->SetOverlayFlags({1, 2, 5});
    Output(1)->SetOverlayFlags({NLX_OVERLAY_FLAGS_DEFAULT});
    NLX_DevicePropertiesVideoSource* source = nullptr;
    ASSERT_EQ(video->AddSource(NLX_VIDEO_SOURCE_QUAD, source), 0);
    auto* quad = static_cast<NLX_DevicePropertiesVideoSourceQuad*>(source);
    ASSERT_EQ(quad->SetCellOverlayFlags(0, {2}), 0);
    ASSERT_EQ(quad->SetCellOverlayFlags(1, {0, 1}), 0);
    ASSERT_EQ(quad->SetCellOverlayFlags(3, {3}), 0);
    recorder.events.clear();

    ASSERT_EQ(camera.RemoveOverlayObjectFromOutputs(video, 2), 0);
    EXPECT_EQ(Output(0)->GetOverlayFlags(), (std::vector<uint32_t>{1, 4}));
    EXPECT_EQ(Output(1)->GetOverlayFlags(), (std::vector<uint32_t>{NLX_OVERLAY_FLAGS_DEFAULT}));
    std::vector<uint32_t> flags;
    const std::vector<std::vector<uint32_t>> cells = {{}, {0, 1}, {}, {2}};
    for (uint32_t cell = 0; cell < 4; ++cell) {
        ASSERT_EQ(quad->GetCellOverlayFlags(flags, cell), 0);
        if (cell != 2) {
            EXPECT_EQ(flags, cells[cell]) << cell;
        }
    }
    const std::vector<nlx_test::PropertyRecorder::Event> expected = {
        {Output(0), 34}, {quad, 242}, {quad, 242}};
    EXPECT_EQ(recorder.events, expected);

    log.ExpectErrors();
    EXPECT_EQ(camera.RemoveOverlayObjectFromOutputs(nullptr, 2),
              NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(camera.RemoveOverlayObjectFromOutputs(video, -1), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(CameraOverlayTest, AnAddedObjectIsListedWhereOutputsAndQuadCellsListTheirObjects) {
    ASSERT_GE(video->GetOutputCount(), 2u);
    ASSERT_EQ(overlay->AddObject(std::make_unique<NLX_VideoOverlayObjectText>()), 0);
    ASSERT_EQ(overlay->AddObject(std::make_unique<NLX_VideoOverlayObjectText>()), 0);
    Output(0)->SetOverlayFlags({0});
    Output(1)->SetOverlayFlags({NLX_OVERLAY_FLAGS_DEFAULT});
    NLX_DevicePropertiesVideoSource* source = nullptr;
    ASSERT_EQ(video->AddSource(NLX_VIDEO_SOURCE_QUAD, source), 0);
    auto* quad = static_cast<NLX_DevicePropertiesVideoSourceQuad*>(source);
    ASSERT_EQ(quad->SetCellOverlayFlags(0, {}), 0);
    ASSERT_EQ(quad->SetCellOverlayFlags(1, {1}), 0);
    recorder.events.clear();

    ASSERT_EQ(camera.AddOverlayObjectIndex(video, overlay->GetObject(1), true), 0);
    EXPECT_EQ(Output(0)->GetOverlayFlags(), (std::vector<uint32_t>{0, 1}));
    EXPECT_EQ(Output(1)->GetOverlayFlags(), (std::vector<uint32_t>{NLX_OVERLAY_FLAGS_DEFAULT}));
    std::vector<uint32_t> flags;
    ASSERT_EQ(quad->GetCellOverlayFlags(flags, 0), 0);
    EXPECT_EQ(flags, std::vector<uint32_t>{1});
    ASSERT_EQ(quad->GetCellOverlayFlags(flags, 1), 0);
    EXPECT_EQ(flags, std::vector<uint32_t>{1}) << "listed already: left alone";
    for (const auto& event : recorder.events)
        EXPECT_TRUE(event.second == 34 || event.second == 242) << event.second;

    log.ExpectErrors();
    NLX_VideoOverlayObjectText stranger;
    EXPECT_EQ(camera.AddOverlayObjectIndex(video, &stranger, true), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera.AddOverlayObjectIndex(nullptr, overlay->GetObject(0), true),
              NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

}  // namespace
