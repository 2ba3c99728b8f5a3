#pragma once
// The video panel on the overlay fixture's device (four text labels "Gate",
// "Yard", "" and "Dock", video 720 x 480) in edit mode, with its commands
// run and updated by id.

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "OverlayFixture.h"
#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "quendrel/dialogs/RegisterQuendrelDialogs.h"
#include "quendrel/dialogs/video/VideoDialog.h"
#include "uiframework/PanelTest.h"
#include "video-pipeline/VideoSceneEdit.h"

namespace nlx_test {

class VideoOverlayTest : public PanelTest {
  protected:
    using Panel = Geometry::CGeometryWnd<NLX_VideoDialog>;

    VideoOverlayTest() : profile(L"KVX", L"Quendrel", config.Path().string()), settings(&profile) {
        NLX_SettingsQuendrel::SetInstance(&settings);
        NLX_RegisterQuendrelDialogs();
        std::unique_ptr<NLX_Camera> made = OverlayFixtureCamera();
        device = made.get();
        device->SetFeature(9, true);
        EXPECT_EQ(model->AddDevice(std::move(made)), NLX_STATUS_OK);
        EXPECT_EQ(model->SetCurrentDevice(device), NLX_STATUS_OK);
        EXPECT_EQ(model->SetSceneEditMode(device, true), NLX_STATUS_OK);
        panel = MakePanel<NLX_VideoDialog>();
        panel->resize(400, 300);
        panel->show();
        scene = panel->GetScene();
    }
    ~VideoOverlayTest() override { NLX_SettingsQuendrel::SetInstance(nullptr); }

    void SetUp() override {
        ASSERT_NE(scene, nullptr);
        ASSERT_EQ(scene->GetOverlayElements().size(), 4u);
        ASSERT_TRUE(scene->IsEditMode());
    }

    void Command(int id) { panel->Commands().OnCmdMsg(id, nullptr); }
    ui::CommandUpdate Update(int id) {
        ui::CommandUpdate update(id);
        panel->Commands().OnCmdMsg(id, &update);
        return update;
    }
    bool Enabled(int id) { return Update(id).enabled.value_or(true); }
    int Check(int id) { return Update(id).check.value_or(-1); }

    // The labels at these positions, alone in the selection.
    void Select(std::initializer_list<size_t> indices) {
        scene->ClearSelection();
        for (size_t index : indices)
            ASSERT_EQ(scene->SelectElement(scene->GetOverlayElements()[index].get(), true),
                      NLX_STATUS_OK);
    }
    NLX_VideoOverlayObjectText& Label(size_t index) {
        return *dynamic_cast<NLX_VideoOverlayObjectText*>(
            scene->GetOverlayElements()[index]->GetObject());
    }
    NLX_DevicePropertiesVideoOverlay& Group() { return *scene->GetOverlayGroup(); }
    void AddImage(const std::wstring& name, int32_t width = 8, int32_t height = 8) {
        NLX_Bitmap picture;
        ASSERT_EQ(picture.Create(width, height, NLX_PF_ARGB_8888, 0, nullptr, nullptr),
                  NLX_STATUS_OK);
        ASSERT_EQ(scene->AddImage(picture, name), NLX_STATUS_OK);
    }
    // The boxes whose text starts with the string.
    int BoxesStartingWith(const std::wstring& text) const {
        int count = 0;
        for (const RecordedBox& box : boxes.Shown())
            if (box.text.rfind(text, 0) == 0)
                ++count;
        return count;
    }

    NLX_SettingsProfile profile;
    NLX_SettingsQuendrel settings;
    NLX_Camera* device = nullptr;
    Panel* panel = nullptr;
    NLX_VideoSceneEdit* scene = nullptr;
};

}  // namespace nlx_test
