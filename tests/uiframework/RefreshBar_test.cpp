#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <fstream>
#include <sstream>

#include "camera/CameraGlobalOption.h"
#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "platform/ui/Commands.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Window.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "quendrel/uiframework/RefreshBar.h"
#include "shell/ModelTestSupport.h"
#include "support/gui/GuiTest.h"

namespace {

std::vector<std::wstring> Texts(const NLX_ComboBoxEnum& list) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < list.GetCount(); ++i) texts.push_back(list.GetItemText(i));
    return texts;
}

void Choose(NLX_ComboBoxEnum& list, std::wstring_view text) {
    int index = list.FindStringExact(-1, text);
    ASSERT_GE(index, 0);
    list.SetCurSel(index);
    list.activated(index);
}

class RefreshBarTest : public nlx_test::ModelTest {
  protected:
    RefreshBarTest() : profile(L"KVX", L"Quendrel", config.Path()), settings(&profile) {
        NLX_RegisterStringTable(NLX_QuendrelStringTable());
        NLX_SettingsQuendrel::SetInstance(&settings);
        settings.refreshType.value = 3;
        bar = new NLX_RefreshBar(59395, commands, &window, &window);
        EXPECT_EQ(bar->Create(), NLX_STATUS_OK);
        window.show();
        bar->GetModelView().AttachModel(model.get(), nullptr);
    }
    ~RefreshBarTest() override {
        bar->GetModelView().AttachModel(nullptr, nullptr);
        NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, false);
        NLX_SettingsQuendrel::SetInstance(nullptr);
        NLX_RegisterStringTable({});
    }
    // The refreshes that reached the device: each reports open state 4.
    size_t Refreshes() const {
        size_t count = 0;
        for (const nlx_test::SeenEvent& event : sink.Of("open")) count += event.value == 4;
        return count;
    }
    std::string SavedFile() const {
        std::ifstream file(profile.GetPath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    nlx_test::TempFolder config;
    NLX_SettingsProfile profile;
    NLX_SettingsQuendrel settings;
    ui::CommandMap commands;
    ui::Window window;
    NLX_RefreshBar* bar = nullptr;
};

TEST_F(RefreshBarTest, TheTypesFollowTheDeveloperMode) {
    EXPECT_EQ(Texts(*bar->TypeList()), (std::vector<std::wstring>{L"Normal", L"Sensors Refresh"}));
    EXPECT_EQ(bar->TypeList()->GetSelectedValue(), 3);
    NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, true);
    NLX_ModelSettingEvent changed(model.get(), NLX_MODEL_SETTING_DEVELOPER_MODE);
    model->GetSettingEventSource().Fire(changed, nullptr);
    EXPECT_EQ(bar->TypeList()->GetCount(), 4);
    EXPECT_EQ(Texts(*bar->IntervalList()).front(), L"No Auto Refresh");
    EXPECT_EQ(Texts(*bar->IntervalList())[1], L"Every 1 Second");
    EXPECT_EQ(Texts(*bar->IntervalList()).back(), L"Every 60 Seconds");
}

TEST_F(RefreshBarTest, TheOpenDeviceIsRefreshedAtTheChosenInterval) {
    EXPECT_FALSE(bar->IntervalList()->isEnabled());
    // The device has no link: the reads a refresh starts fail.
    log.ExpectErrors();
    nlx_test::ShellCamera* camera = AddCamera();
    ASSERT_EQ(model->SetCurrentDevice(camera), NLX_STATUS_OK);
    ASSERT_TRUE(bar->IntervalList()->isEnabled());
    EXPECT_TRUE(bar->TypeList()->isEnabled());
    EXPECT_TRUE(bar->Label()->isEnabled());
    EXPECT_FALSE(bar->IntervalList()->GetWheelGuard());
    Choose(*bar->TypeList(), L"Sensors Refresh");
    Choose(*bar->IntervalList(), L"Every 5 Seconds");
    EXPECT_NE(SavedFile().find("RefreshTimer=5000"), std::string::npos) << SavedFile();
    EXPECT_NE(SavedFile().find("RefreshType=3"), std::string::npos);

    const size_t before = Refreshes();
    clock.Advance(4999);
    nlx_test::Pump();
    EXPECT_EQ(Refreshes(), before);
    clock.Advance(1);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return Refreshes() == before + 1; }));
    clock.Advance(5000);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return Refreshes() == before + 2; }));

    // Closed: the controls go grey and the next tick ends the timer.
    ASSERT_EQ(model->CloseDevice(camera), NLX_STATUS_OK);
    EXPECT_FALSE(bar->IntervalList()->isEnabled());
    EXPECT_FALSE(bar->TypeList()->isEnabled());
    EXPECT_FALSE(bar->Label()->isEnabled());
    EXPECT_TRUE(ui::HasTimer(bar, NLX_RefreshBar::kTimerId));
    clock.Advance(5000);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !ui::HasTimer(bar, NLX_RefreshBar::kTimerId); }));

    Choose(*bar->IntervalList(), L"No Auto Refresh");
    EXPECT_NE(SavedFile().find("RefreshTimer=0"), std::string::npos);
}

}  // namespace
