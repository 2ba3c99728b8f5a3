// The video panel without a stream to receive: its tool bar, the delayed
// start on visibility (counted by the error box of a device whose live
// source cannot be made), the device's scene shared by two panels, the
// render device, the label display, the video URL on the clipboard and the
// monitor items.

#include "quendrel/dialogs/video/VideoDialog.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <memory>
#include <string>
#include <vector>

#include "OverlayFixture.h"
#include "camera/OverlayDisplayAssignment.h"
#include "core/Clipboard.h"
#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "platform/render/RenderDevice.h"
#include "platform/ui/MonitorList.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/VideoHostWidget.h"
#include "quendrel/dialogs/RegisterQuendrelDialogs.h"
#include "quendrel/dialogs/video/EditVideoOverlayDisplayDialog.h"
#include "quendrel/dialogs/video/VideoMenuItems.h"
#include "quendrel/dialogs/video/VideoWindow.h"
#include "quendrel/shell/DeviceRecord.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/uiframework/ComponentFactoryMap.h"
#include "quendrel/uiframework/ListCtrlEdit.h"
#include "support/UIServicesStandIn.h"
#include "support/gui/RunModal.h"
#include "uiframework/PanelTest.h"
#include "video-pipeline/VideoPipeline.h"
#include "video-pipeline/VideoSceneEdit.h"

namespace {

using D = NLX_VideoDialog;
using Panel = Geometry::CGeometryWnd<D>;

// Only the beginning of the message, since StartErrors searches for it inside the captions and
// texts of the boxes.
constexpr wchar_t kStartError[] = L"An error occurred while starting video playback";

// Sets up settings over a temporary configuration folder, registers the dialogs and offers helpers
// for a camera, a shown panel, the clock and the commands. No stream can start here, so the number
// of error boxes tells how often a start was tried.
class VideoDialogTest : public nlx_test::PanelTest {
  protected:
    // The settings instance is set here, before a test makes its first panel. The settings object
    // gets a pointer to the profile.
    VideoDialogTest() : profile(L"KVX", L"Quendrel", config.Path().string()), settings(&profile) {
        NLX_SettingsQuendrel::SetInstance(&settings);
        NLX_RegisterQuendrelDialogs();
    }
    // The body runs before the members are destroyed, so the global pointer is cleared while
    // settings still exists.
    ~VideoDialogTest() override { NLX_SettingsQuendrel::SetInstance(nullptr); }

    // A simulation camera with video at a loopback address, open and
    // current.
    nlx_test::ShellCamera* OpenVideoCamera() {
        nlx_test::ShellCamera* camera = OpenCamera({9});
        NLX_Address address;
        EXPECT_EQ(address.Parse(L"127.0.0.1"), NLX_STATUS_OK);
        camera->GetLinkParams()->SetAddress(address);
        // Mode 0 is the one in which a shown panel starts by itself; another test sets 1 to
        // prevent that.
        camera->GetSetting(NLX_CS_DeviceMode).value = 0;
        return camera;
    }
    // Makes, sizes and shows the widget. Tests of the delayed start report the visibility
    // themselves through OnComponentVisible.
    Panel* ShownPanel() {
        Panel* panel = MakePanel<D>();
        panel->resize(400, 300);
        panel->show();
        return panel;
    }
    // The count covers all boxes since the test began and is not reset, so a test with several
    // starts compares with an earlier count. A box counts once even if both its caption and its
    // text match.
    int StartErrors() const {
        int count = 0;
        for (const nlx_test::RecordedBox& box : boxes.Shown())
            if (box.caption.find(kStartError) != std::wstring::npos ||
                box.text.find(kStartError) != std::wstring::npos)
                ++count;
        return count;
    }
    // The framework clock moves on and the loop runs what is then due.
    void Advance(uint64_t milliseconds) {
        // The clock moves before the loop runs, because only then are the timers due. The second
        // pass picks up what the first one posted.
        clock.Advance(milliseconds);
        nlx_test::Pump();
        nlx_test::Pump();
    }
    // A null update runs the command. Update below sends the same ID with an object to fill in,
    // which asks for the item's state and runs nothing.
    void Command(Panel& panel, int id) { panel.Commands().OnCmdMsg(id, nullptr); }
    ui::CommandUpdate Update(Panel& panel, int id) {
        ui::CommandUpdate update(id);
        panel.Commands().OnCmdMsg(id, &update);
        return update;
    }

    // Declared before settings, which is constructed with its address; members are built in this
    // order and destroyed in reverse.
    NLX_SettingsProfile profile;
    NLX_SettingsQuendrel settings;
};

TEST_F(VideoDialogTest, TheToolBarLiesAlongTheBottomWithItsDropDownsAndTips) {
    OpenVideoCamera();
    Panel* panel = ShownPanel();
    NLX_ModelViewDialogToolBar* bar = panel->GetToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetButtonCount(), 22);
    EXPECT_EQ(bar->iconSize(), QSize(16, 16));
    ASSERT_NE(bar->Button(D::kPlay), nullptr);
    EXPECT_FALSE(bar->Button(D::kPlay)->icon().isNull());
    EXPECT_EQ(bar->Button(D::kLowPower)->toolTip(), QStringLiteral("Toggle Low-Power"));
    EXPECT_EQ(bar->Button(33270)->toolTip(), QStringLiteral("Set Dynamic Text"));
    std::wstring prompt;
    EXPECT_TRUE(panel->GetToolTipText(D::kStreamOverTcp, prompt));
    EXPECT_EQ(prompt, L"Stream over TCP");

    const QRect video = panel->GetVideoWindow().GetWidget().geometry();
    EXPECT_EQ(bar->geometry().left(), video.left());
    EXPECT_EQ(bar->geometry().width(), video.width());
    // QRect::bottom() is top + height - 1, the last row inside the window, so the bar begins one
    // row further down with no gap.
    EXPECT_EQ(bar->geometry().top(), video.bottom() + 1);
    // Both follow the panel: the window grows, the bar moves down.
    panel->resize(500, 400);
    // Lets the pending layout events run, or the geometry read below could still be the one of the
    // 400 x 300 panel.
    nlx_test::Pump();
    // With no gap between them, the last rows of the window and of the bar lie exactly one bar
    // height apart.
    EXPECT_EQ(bar->geometry().bottom(),
              panel->GetVideoWindow().GetWidget().geometry().bottom() + bar->height());
    EXPECT_EQ(bar->geometry().width(), panel->GetVideoWindow().GetWidget().width());

    const NLX_ComponentFactoryEntry* entry = NLX_FindComponentEntry(L"Dialog_Video");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->titleStringId, 153);
}

// The delay counts from the last show. Shown at 0 ms, hidden at 100 and shown again at 150, the
// panel must still be idle at 350 and start at 400, which is 250 ms after the second show. A timer
// left from the first show would have fired at 250.
TEST_F(VideoDialogTest, ShowingStartsOnceAQuarterSecondAfterTheLastShow) {
    OpenVideoCamera();
    log.ExpectErrors();
    Panel* panel = ShownPanel();
    ASSERT_NE(panel->GetScene(), nullptr);
    panel->OnComponentVisible(true);
    EXPECT_EQ(StartErrors(), 0) << "nothing starts inside the call";
    Advance(100);
    panel->OnComponentVisible(false);
    Advance(50);
    panel->OnComponentVisible(true);
    Advance(200);
    EXPECT_EQ(StartErrors(), 0);
    Advance(50);
    EXPECT_EQ(StartErrors(), 1);
    // A failed start leaves no pipeline behind, and the long wait that follows shows that it is
    // not tried again.
    EXPECT_EQ(panel->GetPipeline(), nullptr);
    Advance(1000);
    EXPECT_EQ(StartErrors(), 1);

    // After Stop the panel stays stopped when shown again; Play starts.
    Command(*panel, D::kStop);
    // Stop clears the flag that lets a shown panel start by itself, so the 300 ms below pass
    // without a third try or even a second.
    EXPECT_FALSE(panel->IsAutoPlay());
    panel->OnComponentVisible(false);
    panel->OnComponentVisible(true);
    Advance(300);
    EXPECT_EQ(StartErrors(), 1);
    EXPECT_TRUE(Update(*panel, D::kPlay).enabled.value_or(false));
    // Play starts inside the call, with no delay to wait for, and sets the flag again.
    Command(*panel, D::kPlay);
    EXPECT_EQ(StartErrors(), 2);
    EXPECT_TRUE(panel->IsAutoPlay());
    EXPECT_EQ(panel->GetPipeline(), nullptr);

    // Ctrl+P starts without touching the flag.
    Command(*panel, D::kStop);
    // Stop has just cleared the flag that Play set, so the flag being false afterwards shows that
    // this command left it alone.
    Command(*panel, D::kTogglePlay);
    EXPECT_EQ(StartErrors(), 3);
    EXPECT_FALSE(panel->IsAutoPlay());
}

// Either a broadcast address or a mode other than 0 keeps the timer from starting the video. Play
// still tries, which the one additional error box proves.
TEST_F(VideoDialogTest, NoAutomaticStartForABroadcastAddressOrAnotherMode) {
    log.ExpectErrors();
    struct Case {
        const char* name;
        const wchar_t* address;
        int32_t mode;
    } cases[] = {{"broadcast", L"255.255.255.255", 0}, {"mode 1", L"127.0.0.1", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        nlx_test::ShellCamera* camera = OpenVideoCamera();
        NLX_Address address;
        ASSERT_EQ(address.Parse(c.address), NLX_STATUS_OK);
        // Replaces the loopback address and the mode 0 that OpenVideoCamera has set, before the
        // panel is made.
        camera->GetLinkParams()->SetAddress(address);
        camera->GetSetting(NLX_CS_DeviceMode).value = c.mode;
        Panel* panel = ShownPanel();
        // The box of the row before is still in the list, so the count is compared with this value
        // and not with 0.
        const int before = StartErrors();
        panel->OnComponentVisible(true);
        // 300 ms is past the quarter second, so an automatic start would have shown its box by
        // now.
        Advance(300);
        EXPECT_EQ(StartErrors(), before);
        Command(*panel, D::kPlay);
        EXPECT_EQ(StartErrors(), before + 1);
        // The fixture made the panel, so it must give it up before the test deletes it. The panel
        // is detached from the model before it goes, and the camera is closed last, when no panel
        // uses it any more.
        Forget(panel);
        panel->AttachModel(nullptr, nullptr);
        delete panel;
        model->CloseDevice(camera);
    }
}

TEST_F(VideoDialogTest, AnUnknownVideoCommandIsLogged) {
    OpenVideoCamera();
    Panel* panel = ShownPanel();
    log.ExpectErrors();
    panel->SendAppMessage(D::kVideoCommandMessage, 7);
    EXPECT_TRUE(log.Contains(L"VideoDialog - Unhandled video command: 7"));
}

// The scene of a device serves one panel at a time. The second one gets none, shows a text in its
// window and keeps Play disabled until the first panel lets go.
TEST_F(VideoDialogTest, ASecondPanelOnTheDeviceWaitsForTheScene) {
    OpenVideoCamera();
    log.ExpectErrors();
    Panel* first = ShownPanel();
    Panel* second = ShownPanel();
    ASSERT_NE(first->GetScene(), nullptr);
    EXPECT_EQ(second->GetScene(), nullptr);
    EXPECT_EQ(second->GetVideoWindow().GetTextId(), 365);
    EXPECT_FALSE(Update(*second, D::kPlay).enabled.value_or(true));
    // Detaching the model releases the scene, and the window must drop its pointer to it as well.
    first->AttachModel(nullptr, nullptr);
    EXPECT_EQ(first->GetVideoWindow().GetEditScene(), nullptr);
    // A panel asks for the scene while it is being attached, so the waiting one is detached and
    // attached again after the release.
    second->AttachModel(nullptr, nullptr);
    second->AttachModel(model.get(), &controller);
    EXPECT_NE(second->GetScene(), nullptr);
    EXPECT_EQ(second->GetVideoWindow().GetEditScene(), second->GetScene());
}

TEST_F(VideoDialogTest, WithoutARenderDeviceTheWindowSaysSo) {
    OpenVideoCamera();
    log.ExpectErrors();
    // The failure has to be in place before the panel is made, because that is when the device is
    // created. It is cleared straight afterwards so that no later call fails.
    NLX_RenderTestHooks::FailCall("CreateDevice", NLX_RenderResult(-1), -1);
    Panel* panel = ShownPanel();
    NLX_RenderTestHooks::Clear();
    EXPECT_TRUE(log.Contains(L"Failed to create Direct3D device ; reloading D3D and trying again"));
    EXPECT_EQ(panel->GetDevice(), nullptr);
    // The scene depends on the render device: without a device there is no scene either, and the
    // window shows a text of its own for this case.
    EXPECT_EQ(panel->GetScene(), nullptr);
    EXPECT_EQ(panel->GetVideoWindow().GetTextId(), 150);
}

TEST_F(VideoDialogTest, AStopEventForAnotherPipelineIsOnlyLogged) {
    nlx_test::ShellCamera* camera = OpenVideoCamera();
    Panel* panel = ShownPanel();
    // This pipeline belongs to no panel, while the event names the panel's own camera. So only the
    // comparison of pipelines can keep the panel from treating the stop as its own.
    NLX_VideoPipeline other(nullptr, nullptr, nullptr);
    NLX_ModelCameraVideoStateEvent event(model.get(), camera, &other, 0, 0);
    panel->OnCameraVideoStateEvent(event);
    // The logged address is that of the dialog part of the panel. The cast to the base class comes
    // before the one to void, because the two addresses could differ.
    const std::wstring line =
        NLX_Format(L"Video window already exists. Video not found for window %p",
                   static_cast<const void*>(static_cast<D*>(panel)));
    EXPECT_TRUE(log.Contains(line)) << line;
    EXPECT_NE(panel->GetScene(), nullptr);
}

TEST_F(VideoDialogTest, StreamsAndLabelModesChangeTheRecordWhileStopped) {
    OpenVideoCamera();
    Panel* panel = ShownPanel();
    NLX_Camera* device = model->GetCamera();
    // With the video stopped, choosing a stream changes only the stored selection: index 1 with
    // the unicast flag. No pipeline is made.
    Command(*panel, NLX_ID_STREAM_UNICAST_FIRST + 1);
    int32_t index = -1;
    bool unicast = false;
    ASSERT_EQ(controller.GetSelectedVideoStream(device, index, unicast), NLX_STATUS_OK);
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(unicast);
    EXPECT_EQ(Update(*panel, NLX_ID_STREAM_UNICAST_FIRST + 1).check, 1);
    // The plain item for the same stream stays unchecked, since the unicast flag has to match as
    // well as the index.
    EXPECT_EQ(Update(*panel, NLX_ID_STREAM_FIRST + 1).check, 0);
    EXPECT_EQ(panel->GetPipeline(), nullptr);

    NLX_VideoSceneEdit& scene = *panel->GetScene();
    Command(*panel, D::kShowNoLabels);
    EXPECT_FALSE(scene.IsOverlayShown(0));
    EXPECT_EQ(Update(*panel, D::kShowNoLabels).check, 1);
    Command(*panel, D::kShowAllLabels);
    EXPECT_TRUE(scene.IsOverlayShown(0));
    EXPECT_TRUE(scene.IsOverlayShown(5));
    EXPECT_EQ(Update(*panel, D::kShowAllLabels).check, 1);
    EXPECT_EQ(Update(*panel, D::kShowNoLabels).check, 0);
}

TEST_F(VideoDialogTest, TheSceneShowsTheLabelsOfACellOrOfTheDisplayedStream) {
    std::unique_ptr<NLX_Camera> made = nlx_test::OverlayFixtureCamera();
    // AddDevice takes over the camera, so a plain pointer is kept here for the calls that follow.
    NLX_Camera* device = made.get();
    device->SetFeature(9, true);
    ASSERT_EQ(model->AddDevice(std::move(made)), NLX_STATUS_OK);
    ASSERT_EQ(model->SetCurrentDevice(device), NLX_STATUS_OK);
    Panel* panel = ShownPanel();
    NLX_VideoSceneEdit* scene = panel->GetScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_EQ(scene->GetOverlayElements().size(), 4u);
    // The outputs S1, S2 and D1, then the cells of Q1: the first cell
    // shows object 2 only.
    NLX_OverlayDisplayAssignment assignment;
    // Build reads the lists from the device, SetShown changes this copy, and nothing reaches the
    // device before Apply.
    ASSERT_EQ(assignment.Build(device), NLX_STATUS_OK);
    // Three outputs take the indexes 0 to 2, so the first cell of Q1 is target 3 and the second
    // target 4; the menu IDs below add the same indexes to the first ID.
    ASSERT_EQ(assignment.targets.size(), 5u);
    ASSERT_EQ(assignment.SetShown(3, -1, false), NLX_STATUS_OK);
    for (int32_t object = 0; object < 4; ++object)
        ASSERT_EQ(assignment.SetShown(3, object, object == 2), NLX_STATUS_OK);
    ASSERT_EQ(assignment.Apply(device), NLX_STATUS_OK);
    Command(*panel, NLX_ID_LABEL_TARGET_FIRST + 3);
    EXPECT_EQ(Update(*panel, NLX_ID_LABEL_TARGET_FIRST + 3).check, 1);
    EXPECT_EQ(Update(*panel, NLX_ID_LABEL_TARGET_FIRST + 4).check, 0);
    for (int32_t object = 0; object < 4; ++object)
        EXPECT_EQ(scene->IsOverlayShown(object), object == 2) << object;

    // The editor opens on the device's lists; OK stores them back as they
    // were.
    EXPECT_TRUE(Update(*panel, D::kEditLabelDisplay).enabled.value_or(false));
    // Set inside the dialog step and checked after it. A failed assertion in the step leaves only
    // the step, so the 0 would then show up below.
    int columns = 0;
    nlx_test::RunModal(
        [&] { Command(*panel, D::kEditLabelDisplay); }, {[&](QWidget& modal) {
            auto& window = static_cast<ui::Window&>(modal);
            auto* list = window.Control<NLX_ListCtrlEdit>(NLX_EditVideoOverlayDisplayDialog::kList);
            ASSERT_NE(list, nullptr);
            columns = list->GetColumnCount();
            nlx_test::ClickControl(window, NLX_IDOK);
        }});
    EXPECT_GE(columns, 5);
    for (int32_t object = 0; object < 4; ++object)
        EXPECT_EQ(scene->IsOverlayShown(object), object == 2) << object;
    // Hides the labels first, so that what is visible later must come from the stream's list and
    // not from the cell chosen before.
    Command(*panel, D::kShowNoLabels);
    for (int32_t object = 0; object < 4; ++object) EXPECT_FALSE(scene->IsOverlayShown(object));

    // The displayed stream's list: S2 (stream 1, output 1) shows object 0.
    ASSERT_EQ(assignment.SetShown(1, -1, false), NLX_STATUS_OK);
    // Object 0 is shown here and object 2 in the cell, so a mix-up of the two lists would be
    // noticed.
    for (int32_t object = 0; object < 4; ++object)
        ASSERT_EQ(assignment.SetShown(1, object, object == 0), NLX_STATUS_OK);
    ASSERT_EQ(assignment.Apply(device), NLX_STATUS_OK);
    // Picks the displayed stream first, because the stream's labels are looked up through it:
    // stream 1 is S2, target 1.
    Command(*panel, NLX_ID_STREAM_FIRST + 1);
    Command(*panel, D::kShowStreamLabels);
    EXPECT_EQ(Update(*panel, D::kShowStreamLabels).check, 1);
    for (int32_t object = 0; object < 4; ++object)
        EXPECT_EQ(scene->IsOverlayShown(object), object == 0) << object;
}

TEST_F(VideoDialogTest, TheVideoUrlGoesToTheClipboardWithoutItsCredentials) {
    NLX_Camera* device = OpenVideoCamera();
    Panel* panel = ShownPanel();
    NLX_DeviceRecord* record = nullptr;
    ASSERT_EQ(model->GetDeviceRecord(device, record), NLX_STATUS_OK);
    // Written into the record by hand, as there is no running stream to supply it. The copied text
    // must lose the user, the password and the @ sign but keep the port and the path.
    record->videoUrl = L"rtsp://op:pw@127.0.0.1:8554/qzVideo";
    EXPECT_TRUE(Update(*panel, D::kCopyVideoUrl).enabled.value_or(false));
    Command(*panel, D::kCopyVideoUrl);
    NLX_Clipboard clipboard;
    ASSERT_EQ(clipboard.Open(), NLX_STATUS_OK);
    std::wstring text;
    ASSERT_EQ(clipboard.GetText(text), NLX_STATUS_OK);
    EXPECT_EQ(text, L"rtsp://127.0.0.1:8554/qzVideo");
}

// Choosing a monitor also puts the window on it in full screen and saves its name. The main
// monitor is saved as an empty name, so it is found anew among the screens and not tied to
// DISPLAY1.
TEST_F(VideoDialogTest, MonitorItemsChooseTheScreenAndRememberIt) {
    nlx_test::UIServicesStandIn services;
    NLX_ScreenInfo first;
    first.name = L"DISPLAY1";
    first.width = 1920;
    first.height = 1080;
    NLX_ScreenInfo second;
    second.name = L"DISPLAY2";
    second.x = 1920;
    second.width = 1280;
    second.height = 1024;
    // The two screens must be known before the panel is made and a monitor item looks them up by
    // index.
    services.SetScreens({first, second});
    OpenVideoCamera();
    Panel* panel = ShownPanel();
    Command(*panel, D::kMonitorFirst + 1);
    NLX_MonitorRecord shown;
    ASSERT_TRUE(panel->GetVideoWindow().GetFullScreenMonitor(shown));
    EXPECT_EQ(shown.deviceName, L"DISPLAY2");
    EXPECT_EQ(Update(*panel, D::kMonitorFirst + 1).check, 1);
    EXPECT_EQ(Update(*panel, D::kMonitorFirst).check, 0);
    // A second profile reads the file again, so the name found is the one saved to disk.
    NLX_SettingsProfile again(L"KVX", L"Quendrel", config.Path().string());
    ASSERT_EQ(again.Open(), NLX_STATUS_OK);
    NLX_SettingsQuendrel read(&again);
    ASSERT_EQ(read.Load(), NLX_STATUS_OK);
    EXPECT_EQ(read.fullscreenMonitor.value, L"DISPLAY2");

    Command(*panel, D::kMainMonitor);
    EXPECT_TRUE(settings.fullscreenMonitor.value.empty());
    ASSERT_TRUE(panel->GetVideoWindow().GetFullScreenMonitor(shown));
    EXPECT_EQ(shown.deviceName, L"DISPLAY1");
    // The monitor commands left the window in full screen; it returns to the panel before the
    // fixture is torn down.
    panel->GetVideoWindow().LeaveFullScreen();
}

}  // namespace
