/*
 * Runs the refresh bar against a model, a settings profile in a temporary folder and a camera
 * linked to a simulator on the loopback address. A choice in a list reaches the settings file and
 * sets the timer, the timer runs on the test clock, and the simulator's record of requests shows
 * what the camera sent. Network traffic takes real time while the intervals take test time, so
 * with a device open the camera must be idle before the clock moves.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QWheelEvent>
#include <fstream>
#include <sstream>

#include "camera/CameraGlobalOption.h"
#include "camera/CameraWalkTestSupport.h"
#include "camera/peer/SimulatorLink.h"
#include "comms/MessageIds.h"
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

// Qt emits activated only for a user's choice and not for an index set by code, so the signal is
// emitted here by hand. This also works on a list that is disabled.
void Choose(NLX_ComboBoxEnum& list, std::wstring_view text) {
    int index = list.FindStringExact(-1, text);
    ASSERT_GE(index, 0);
    list.SetCurSel(index);
    list.activated(index);
}

class RefreshBarTest : public nlx_test::ModelTest {
  protected:
    // The settings instance and its refresh type are set before the bar is made, so that the bar
    // starts with value 3 selected. The model is attached last, once the bar has been created.
    RefreshBarTest() : profile(L"KVX", L"Quendrel", config.Path()), settings(&profile) {
        NLX_RegisterStringTable(NLX_QuendrelStringTable());
        NLX_SettingsQuendrel::SetInstance(&settings);
        settings.refreshType.value = 3;
        bar = new NLX_RefreshBar(59395, commands, &window, &window);
        EXPECT_EQ(bar->Create(), NLX_STATUS_OK);
        window.show();
        bar->GetModelView().AttachModel(model.get(), nullptr);
    }
    // The bar leaves the model while both still exist. The developer mode, settings instance,
    // string table and message creator are process-wide, so they are put back for the tests that
    // follow.
    ~RefreshBarTest() override {
        bar->GetModelView().AttachModel(nullptr, nullptr);
        NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, false);
        NLX_SettingsQuendrel::SetInstance(nullptr);
        NLX_RegisterStringTable({});
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr);
    }
    // A camera of the simulation protocol on the loopback simulator, open
    // in the model and current.
    NLX_Camera* OpenCamera() {
        // Registered before the camera connects, so that its simulator messages already go through
        // the link to the peer.
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateLinkSimMessage);
        auto camera = std::make_unique<nlx_test::LinkedCamera>();
        camera->GetCameraParameters()->model = 8;
        nlx_test::MarkCompoundListsRead(*camera);
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(peer.port)).c_str());
        address.SetTransport(NLX_TRANSPORT_UDP);
        EXPECT_EQ(camera->Connect(address), NLX_STATUS_OK);
        // AddDevice takes ownership, so the plain pointer is fetched before the move. It is valid
        // for as long as the model keeps the device.
        NLX_Camera* raw = camera.get();
        EXPECT_EQ(model->AddDevice(std::move(camera)), NLX_STATUS_OK);
        EXPECT_EQ(model->SetCurrentDevice(raw), NLX_STATUS_OK);
        return raw;
    }
    // Nothing is outstanding, so that the test clock may move.
    static bool Idle(NLX_Camera* camera) {
        return nlx_test::PumpUntil(
            [&] {
                // A count of 1 means nobody holds the setting semaphore. Together with no pending
                // refresh it shows that no exchange is under way. The result is false if this
                // state is not reached within the limit.
                return camera->GetSettingSemaphore().GetCount() == 1 && !camera->IsRefreshPending();
            },
            20000);
    }
    // The refresh requests the simulator received, by their type.
    std::vector<uint32_t> Refreshes() {
        std::vector<uint32_t> types;
        // A request without arguments is entered as 99, so it spoils the comparison in the test
        // instead of being read past its end.
        for (const nlx_test::ReceivedRequest& request : peer.RequestsOf(NLX_MESSID_REFRESH))
            types.push_back(request.args.empty() ? 99 : request.args[0]);
        return types;
    }
    // Reads the file anew at each call, so the tests see what was really written and not the
    // values in memory. A file that cannot be opened gives an empty string.
    std::string SavedFile() const {
        std::ifstream file(profile.GetPath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    nlx_test::SimulatorPeer peer;
    // Members are initialised in the order of declaration: the profile needs the folder's path and
    // the settings need the profile, so these three must stay in this order.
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
    // The global option alone does not tell the bar. The event makes it fill the type list again,
    // from two entries to four.
    model->GetSettingEventSource().Fire(changed, nullptr);
    EXPECT_EQ(bar->TypeList()->GetCount(), 4);

    // The device's protocol, identity and features come with a device update.
    nlx_test::ShellCamera device;
    // Of these codes 32, 60 and 96 enable the interval list, while 31 and 33 leave it grey.
    for (int32_t code : {31, 32, 33, 60, 96}) {
        NLX_ModelCameraSettingEvent setting(model.get(), &device, code);
        model->GetDeviceEventSource().Fire(setting, nullptr);
        EXPECT_EQ(bar->IntervalList()->isEnabled(), code == 32 || code >= 60) << code;
        // An event without a device follows each code, so that 33 does not find the list still
        // enabled by 32.
        NLX_ModelCameraSettingEvent gone(model.get(), nullptr, 32);
        model->GetDeviceEventSource().Fire(gone, nullptr);
    }
    EXPECT_EQ(Texts(*bar->IntervalList()).front(), L"No Auto Refresh");
    EXPECT_EQ(Texts(*bar->IntervalList())[1], L"Every 1 Second");
    EXPECT_EQ(Texts(*bar->IntervalList()).back(), L"Every 60 Seconds");
}

TEST_F(RefreshBarTest, TheOpenDeviceIsRefreshedAtTheChosenInterval) {
    EXPECT_FALSE(bar->IntervalList()->isEnabled());
    NLX_Camera* camera = OpenCamera();
    ASSERT_TRUE(bar->IntervalList()->isEnabled());
    EXPECT_TRUE(bar->TypeList()->isEnabled());
    EXPECT_TRUE(bar->Label()->isEnabled());
    EXPECT_FALSE(bar->IntervalList()->GetWheelGuard());
    Choose(*bar->TypeList(), L"Sensors Refresh");
    Choose(*bar->IntervalList(), L"Every 5 Seconds");
    // The interval is stored in milliseconds, so 5 seconds become 5000.
    EXPECT_NE(SavedFile().find("RefreshTimer=5000"), std::string::npos) << SavedFile();
    EXPECT_NE(SavedFile().find("RefreshType=3"), std::string::npos);

    ASSERT_TRUE(Idle(camera));
    // One millisecond short of the interval no request may arrive. The next step of 1 completes
    // the 5000.
    clock.Advance(4999);
    nlx_test::Pump();
    ASSERT_TRUE(Idle(camera));
    EXPECT_TRUE(Refreshes().empty());
    clock.Advance(1);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return Refreshes().size() == 1; }));
    ASSERT_TRUE(Idle(camera));
    clock.Advance(5000);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return Refreshes().size() == 2; }));
    ASSERT_TRUE(Idle(camera));
    // Each request carries the chosen type as its first argument: 3, the same value that was saved
    // for the sensors refresh.
    EXPECT_EQ(Refreshes(), (std::vector<uint32_t>{3, 3}));

    // The lists take the wheel without the focus.
    bar->IntervalList()->setFocus();
    // The focus is on the interval list while the wheel turns over the type list. An angle of 120
    // is one notch up, which moves the choice from the second entry to the first, with value 0.
    QWheelEvent wheel(QPointF(5, 5), bar->TypeList()->mapToGlobal(QPointF(5, 5)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar->TypeList(), &wheel);
    EXPECT_EQ(bar->TypeList()->GetSelectedValue(), 0);

    // Closed: the controls go grey and the next tick ends the timer.
    ASSERT_EQ(model->CloseDevice(camera), NLX_STATUS_OK);
    EXPECT_FALSE(bar->IntervalList()->isEnabled());
    EXPECT_FALSE(bar->TypeList()->isEnabled());
    EXPECT_FALSE(bar->Label()->isEnabled());
    // Closing the device does not stop the timer at once. It is still there until it next fires,
    // finds no open device and ends itself.
    EXPECT_TRUE(ui::HasTimer(bar, NLX_RefreshBar::kTimerId));
    clock.Advance(5000);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !ui::HasTimer(bar, NLX_RefreshBar::kTimerId); }));

    Choose(*bar->IntervalList(), L"No Auto Refresh");
    EXPECT_NE(SavedFile().find("RefreshTimer=0"), std::string::npos);
}

}  // namespace
