/*
 * Sends synthetic mouse, wheel, key and focus events to a video window and checks the outcome: the
 * axis commands the camera records, the scene's state, text ids, log lines and the full screen
 * widget. A fixture joins panel, window, device, scene and camera in a fixed order and takes them
 * apart again; a derived one adds two made-up screens. The camera gathers command lists until a
 * test takes them, so an expectation sees just what was sent since the last take. A forgotten take
 * therefore shows up as extra lists in a later check.
 */
#include "quendrel/dialogs/video/VideoWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <memory>
#include <vector>

#include "camera/CameraParameters.h"
#include "core/Clock.h"
#include "core/UserTexts.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MonitorList.h"
#include "platform/ui/QtUIServices.h"
#include "platform/ui/VideoHostWidget.h"
#include "quendrel/uiframework/Geometry.h"
#include "quendrel/uiframework/ModelViewDialog.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "shell/ModelTestSupport.h"
#include "support/AxisCommandRecorder.h"
#include "support/LogCapture.h"
#include "support/UIServicesStandIn.h"
#include "support/gui/GuiTest.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video-pipeline/VideoSceneEdit.h"

namespace {

using List = std::vector<NLX_CameraAxisCommand>;
using C = NLX_PanTiltZoomController;

// A simulation camera with a lens, its walk kept busy so that the axis table
// shows exactly what the controller asked for.
class RecordingCamera : public nlx_test::AxisCommandRecorder<nlx_test::ShellCamera> {
  public:
    RecordingCamera() {
        SetCameraModel(9, true);
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
        for (int32_t feature : {0, 6, 7}) SetFeature(feature, true);
        SetAllReadStates(0);
        GetCameraParameters()->zoomTeleMagnification = 3000;
        GetCameraParameters()->digitalZoomMaximum.value = 100;
        GetCameraParameters()->GetAxis(2).position = 100;
        // Taken without waiting, so construction cannot block. The result is kept because the
        // destructor may release the semaphore only if it was really acquired here.
        m_walkHeld = GetSettingSemaphore().Wait(0) == NLX_STATUS_OK;
    }
    ~RecordingCamera() override {
        if (m_walkHeld)
            GetSettingSemaphore().Release(1);
    }
    // Hands over the lists recorded so far and leaves an empty vector behind, so a second call
    // straight after returns nothing.
    std::vector<List> Take() { return std::exchange(lists, {}); }

  private:
    bool m_walkHeld = false;
};

// The video window is not in this table: the fixture constructs it on the panel in code.
constexpr ui::ControlTemplate kPanelControls[] = {
    {-1, ui::ControlKind::StaticText, L"", 0, 0, 0},
};
constexpr ui::DialogTemplate kPanelTemplate{L"Video", kPanelControls, 0, 0};

// The video panel's part here: the window's owner and its commands' target.
class PanelStandIn : public NLX_ModelViewDialog {
  public:
    PanelStandIn() : NLX_ModelViewDialog(kPanelTemplate) {}
};

class VideoWindowTest : public nlx_test::LogTest {
  protected:
    // The middle of the 640 by 360 widget laid out in SetUp. Drags are measured from here, so the
    // two must change together.
    static constexpr QPoint kCentre{320, 180};

    // Each step relies on the one before: the panel needs its host, the window its panel, the
    // device the window's widget, and the scene's Init the device. A failed ASSERT leaves early
    // with the later members unset.
    void SetUp() override {
        NLX_RegisterStringTable(NLX_QuendrelStringTable());
        host.resize(800, 600);
        host.show();
        ASSERT_TRUE(panel.CreatePanel(&host));
        panel.resize(800, 600);
        panel.show();
        window = std::make_unique<NLX_VideoWindow>(panel);
        Widget().setGeometry(0, 0, 640, 360);
        Widget().show();
        QApplication::setActiveWindow(&host);
        // A widget has the keyboard focus only while its window is active, and several tests wait
        // on hasFocus().
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        ASSERT_EQ(display.Initialize(), 0);
        ASSERT_EQ(display.CreateDevice(&Widget(), device), 0);
        scene.SetCamera(&camera);
        window->SetScene(&scene, device.get(), &camera);
        NLX_VideoFormatInfo format;
        format.SetRaw(1920, 1080, NLX_PF_ARGB_8888);
        // The scene's 10000 by 5625, the 1920 by 1080 format and the 640 by 360 window all have
        // the ratio 16:9.
        ASSERT_EQ(scene.Init({10000, 5625}, format, device.get()), 0);
        window->Resize(640, 360);
        scene.SetEditMode(false);
        // Drops whatever the setup itself made the camera record, so that tests start from an
        // empty list.
        camera.Take();
    }
    // Runs even after a failed SetUp, and one test destroys the window itself, hence the null
    // check. The scene is unbound before the window goes, since destroying a bound window logs an
    // error, and the scene goes before the device is destroyed.
    void TearDown() override {
        if (window != nullptr)
            window->SetScene(nullptr, nullptr, nullptr);
        window.reset();
        scene.SetCamera(nullptr);
        scenePtr.reset();
        display.DestroyDevice(device);
        display.Uninitialize();
        NLX_RegisterStringTable({});
    }

    ui::VideoHostWidget& Widget() { return window->GetWidget(); }
    // Sends an angle delta straight to the widget, whether or not it has the focus; 120 is one
    // notch of an ordinary wheel.
    void Wheel(int delta) {
        QWheelEvent event(QPointF(kCentre), QPointF(Widget().mapToGlobal(kCentre)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Widget(), &event);
    }

    // Declared first and so destroyed last: the scene and the window's controller hold pointers to
    // it.
    RecordingCamera camera;
    // Its zoom strip keeps textures of the device: it goes first.
    std::unique_ptr<NLX_VideoSceneEdit> scenePtr = std::make_unique<NLX_VideoSceneEdit>();
    // Refers to the object scenePtr owns and dangles once TearDown has reset it; scenePtr must not
    // be given another scene in between.
    NLX_VideoSceneEdit& scene = *scenePtr;
    QWidget host;
    Geometry::CGeometryWnd<PanelStandIn> panel;
    NLX_VideoDisplayD3D display;
    std::unique_ptr<NLX_VideoDevice> device;
    // Declared after the panel and the device it uses, so it is destroyed before them even without
    // TearDown.
    std::unique_ptr<NLX_VideoWindow> window;
    nlx_test::SettableKeyState keys;
};

TEST_F(VideoWindowTest, ALeftDragPansAndCtrlDrawsABoxZoom) {
    QTest::mousePress(&Widget(), Qt::LeftButton, {}, kCentre);
    EXPECT_TRUE(camera.Take().empty()) << "the centre is in the dead zone";
    QTest::mouseMove(&Widget(), kCentre + QPoint(160, 0));
    // One list with one command: the pointer moved sideways only, so no command for a second axis
    // may appear.
    const std::vector<List> moved = camera.Take();
    ASSERT_EQ(moved.size(), 1u);
    ASSERT_EQ(moved[0].size(), 1u);
    EXPECT_EQ(moved[0][0].axis, 0);
    EXPECT_EQ(moved[0][0].command, 4);
    EXPECT_GT(moved[0][0].speed, 0);
    QTest::mouseRelease(&Widget(), Qt::LeftButton, {}, kCentre + QPoint(160, 0));
    // The fields are axis, command, speed and a last value that is 0 here. Command 4 started the
    // move; command 1 with speed 0 ends it on the same axis.
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{0, 1, 0, 0}}}));

    QTest::mousePress(&Widget(), Qt::LeftButton, Qt::ControlModifier, kCentre);
    EXPECT_EQ(window->GetController().GetFlags(), C::kAreaDrag);
    QTest::mouseMove(&Widget(), kCentre + QPoint(100, 50));
    EXPECT_TRUE(camera.Take().empty()) << "a box moves nothing";
    log.ExpectErrors();  // the area move has no link to go out on
    QTest::mouseRelease(&Widget(), Qt::LeftButton, Qt::ControlModifier, kCentre + QPoint(100, 50));
    // The flag must clear on release even though the area move itself could not be sent.
    EXPECT_EQ(window->GetController().GetFlags(), 0u);
}

TEST_F(VideoWindowTest, ShiftAndTheRightButtonMoveNothing) {
    // The same 160 pixels to the right pan the camera in the plain drag test, so an empty record
    // here is due to the modifier or the button. The single take at the end covers both drags.
    QTest::mousePress(&Widget(), Qt::LeftButton, Qt::ShiftModifier, kCentre);
    QTest::mouseMove(&Widget(), kCentre + QPoint(160, 100));
    QTest::mouseRelease(&Widget(), Qt::LeftButton, Qt::ShiftModifier, kCentre + QPoint(160, 100));
    QTest::mousePress(&Widget(), Qt::RightButton, {}, kCentre);
    QTest::mouseMove(&Widget(), kCentre + QPoint(-200, -100));
    QTest::mouseRelease(&Widget(), Qt::RightButton, {}, kCentre + QPoint(-200, -100));
    EXPECT_TRUE(camera.Take().empty());
    EXPECT_EQ(window->GetController().GetFlags(), 0u);
}

TEST_F(VideoWindowTest, TheZoomStripZoomsWhileItIsHeld) {
    // 32 pixels at the right edge over the middle third: x 608..639, y 120..239.
    const NLX_VideoRect& strip = scene.GetZoomControl().GetArea();
    // The window is 640 by 360: 640 - 32 = 608, and a third of 360 is 120. Right and bottom are
    // one past the last pixel.
    EXPECT_EQ(strip.left, 608);
    EXPECT_EQ(strip.top, 120);
    EXPECT_EQ(strip.right, 640);
    EXPECT_EQ(strip.bottom, 240);
    QTest::mousePress(&Widget(), Qt::LeftButton, {}, QPoint(620, 130));
    // The top of the strip is -100: zooming in is the value turned round.
    const int32_t speed = NLX_MapRange(84, -100, 100, -0xFFFF, 0xFFFF);
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{2, 4, speed, 0}}}));
    QTest::mouseRelease(&Widget(), Qt::LeftButton, {}, QPoint(620, 130));
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{2, 1, 0, 0}}}));
    EXPECT_FALSE(scene.IsZoomDragged());
}

TEST_F(VideoWindowTest, TheWheelZoomsPerWholeNotchAddingUpFineSteps) {
    // A second controller on the same camera supplies the expected lists, so the test does not
    // repeat the zoom arithmetic. Its commands land in the same record and are taken at once.
    C reference;
    reference.AttachCamera(&camera);
    const auto zoomOf = [&](int32_t amount) {
        reference.WheelZoom(amount);
        return camera.Take();
    };
    // One notch stands for an amount of 300, so a delta of 360, three notches, must equal 900.
    const std::vector<List> notch = zoomOf(300);
    const std::vector<List> three = zoomOf(900);
    ASSERT_FALSE(notch.empty());
    // If one and three notches gave equal lists, the comparisons below would prove nothing.
    ASSERT_NE(notch, three);
    Widget().setFocus();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return Widget().hasFocus(); }));
    Wheel(360);
    EXPECT_EQ(camera.Take(), three);
    // 360 is a whole number of notches and leaves no remainder, so 40 alone sends nothing; with
    // two more, 40 + 40 + 40 = 120 makes exactly one notch.
    Wheel(40);
    EXPECT_TRUE(camera.Take().empty()) << "a lone step below a notch";
    Wheel(40);
    Wheel(40);
    EXPECT_EQ(camera.Take(), notch);
    // Without the focus the wheel does nothing.
    host.setFocus();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !Widget().hasFocus(); }));
    Wheel(120);
    EXPECT_TRUE(camera.Take().empty());
}

TEST_F(VideoWindowTest, AHeldArrowRampsOnTheKeyRepeatTimer) {
    NLX_TestClock clock;
    Widget().setFocus();
    // The key state is set apart from the Qt event, and before it, so that both agree when the
    // widget handles the key.
    keys.SetDown(ui::vk::kRight, true);
    QTest::keyPress(&Widget(), Qt::Key_Right);
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{0, 4, 0x3FFF, 0}}}));
    // The speed starts at 0x3FFF, 16383, and gains 6553 per repeat: 22936, 29489, 36042. The clock
    // moves one interval at a time, and each must yield exactly one list.
    for (int32_t step = 1; step <= 3; ++step) {
        clock.Advance(NLX_VIDEO_KEY_REPEAT_MS);
        ASSERT_TRUE(nlx_test::PumpUntil([&] { return !camera.lists.empty(); })) << step;
        EXPECT_EQ(camera.Take(), (std::vector<List>{{{0, 4, 0x3FFF + step * 6553, 0}}}));
    }
    keys.SetDown(ui::vk::kRight, false);
    QTest::keyRelease(&Widget(), Qt::Key_Right);
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{0, 1, 0, 0}}}));
    // Three intervals would be enough for a live timer to send again.
    clock.Advance(3 * NLX_VIDEO_KEY_REPEAT_MS);
    nlx_test::Pump();
    EXPECT_TRUE(camera.Take().empty()) << "the timer is gone";

    // The focus going elsewhere stops the move and the ramp.
    keys.SetDown(ui::vk::kRight, true);
    QTest::keyPress(&Widget(), Qt::Key_Right);
    ASSERT_EQ(camera.Take().size(), 1u);
    // The key is still down in the key state, so the stop that follows comes from losing the focus
    // and not from a release.
    host.setFocus();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !Widget().hasFocus(); }));
    EXPECT_EQ(camera.Take(), (std::vector<List>{{{0, 1, 0, 0}}}));
    clock.Advance(NLX_VIDEO_KEY_REPEAT_MS);
    nlx_test::Pump();
    EXPECT_TRUE(camera.Take().empty());
    keys.SetDown(ui::vk::kRight, false);
}

TEST_F(VideoWindowTest, AWindowBeyond4096KeepsTheBackBufferAndTextsWithoutVideo) {
    const NLX_VideoSize before = device->GetRequiredBackBufferSize();
    EXPECT_EQ(before, (NLX_VideoSize{640, 360}));
    // 5000 is beyond the 4096 limit, so the old size stays. The next resize, back within it, must
    // be followed again.
    Widget().resize(5000, 300);
    EXPECT_EQ(device->GetRequiredBackBufferSize(), before);
    Widget().resize(700, 300);
    EXPECT_EQ(device->GetRequiredBackBufferSize(), (NLX_VideoSize{700, 300}));

    // The text depends on what is bound: 0 with a scene, 365 with a device and camera but no
    // scene, 150 with nothing at all.
    EXPECT_EQ(window->GetTextId(), 0);
    window->SetScene(nullptr, device.get(), &camera);
    EXPECT_EQ(window->GetTextId(), 365);
    window->SetScene(nullptr, nullptr, nullptr);
    EXPECT_EQ(window->GetTextId(), 150);
    EXPECT_EQ(window->GetController().GetCamera(), nullptr);
}

TEST_F(VideoWindowTest, TheSceneMenuOnTheWindowSendsItsChoiceToThePanel) {
    // Two popups with different ids. Receiving 40002 shows that the one for a selected text
    // element was opened and not the mixed one.
    static const ui::MenuTemplate kMenu[] = {
        {ui::MenuTemplate::kPopup, 0, L"Mixed"},   {ui::MenuTemplate::kItem, 40001, L"A"},
        {ui::MenuTemplate::kEnd, 0, nullptr},      {ui::MenuTemplate::kPopup, 0, L"Text"},
        {ui::MenuTemplate::kItem, 40002, L"Text"}, {ui::MenuTemplate::kEnd, 0, nullptr},
    };
    auto* services = dynamic_cast<ui::QtUIServices*>(NLX_GetUIServices());
    ASSERT_NE(services, nullptr);
    services->SetMenu(NLX_MENU_OVERLAY, kMenu);
    scene.SetEditMode(true);
    NLX_VideoSceneElementOverlay* element = nullptr;
    ASSERT_EQ(scene.AddTextOverlay(element), 0);
    element->SetArea({1000, 1000, 3000, 1500});
    ASSERT_EQ(scene.SelectElement(element, true), 0);
    int chosen = 0;
    panel.Commands().On(40002, [&] { chosen = 40002; });
    QTimer poll;
    // The choice is checked right after sendEvent returns, with no pumping between, so the popup
    // has to be answered from a timer while that call is still running. The timer stops at the
    // first popup it finds, so the keys are sent once; Down reaches the only item and Return picks
    // it.
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr)
            return;
        poll.stop();
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    poll.start(10);
    // The click, then the menu request the system makes of it.
    QTest::mouseClick(&Widget(), Qt::RightButton, {}, kCentre);
    QContextMenuEvent event(QContextMenuEvent::Mouse, kCentre, Widget().mapToGlobal(kCentre));
    QApplication::sendEvent(&Widget(), &event);
    EXPECT_EQ(chosen, 40002);
    EXPECT_EQ(scene.GetSelection().size(), 1u) << "the click kept the selection";
    scene.ClearSelection();
    scene.DeleteAllElements();
}

// Two screens side by side; the panel lies on the first.
class FullScreenTest : public VideoWindowTest {
  protected:
    void SetUp() override {
        // The base setup comes first because the lines below use its host and scene.
        VideoWindowTest::SetUp();
        NLX_ScreenInfo first;
        first.name = L"DP-1";
        first.width = 1920;
        first.height = 1080;
        // The work area is 40 pixels shorter than the screen, which lets a test tell covering the
        // screen from covering the work area.
        first.workArea = {0, 0, 1920, 1040};
        first.primary = true;
        NLX_ScreenInfo second;
        second.name = L"HDMI-2";
        // Starts where the first screen's 1920 pixels end, so its work area runs to 1920 + 1280 =
        // 3200.
        second.x = 1920;
        second.width = 1280;
        second.height = 1024;
        second.workArea = {1920, 0, 3200, 1024};
        services.SetScreens({first, second});
        host.setWindowTitle(QStringLiteral("KVX Quendrel"));
        // Edit mode is on beforehand so that a test can see full screen turn it off and leaving
        // bring it back.
        scene.SetEditMode(true);
    }
    // Null as long as the window has no full screen counterpart, so callers check before using it.
    QWidget* FullScreen() {
        NLX_VideoWindowFullScreen* full = window->GetFullScreenWindow();
        return full != nullptr ? full->GetWidget() : nullptr;
    }

    // As a member it already exists when SetUp creates the window.
    nlx_test::UIServicesStandIn services;
};

TEST_F(FullScreenTest, F11CoversTheNamedMonitorInPtzModeAndEscapeComesBack) {
    window->SetFullScreenMonitorName(L"HDMI-2");
    QTest::keyClick(&Widget(), Qt::Key_F11);
    ASSERT_TRUE(window->IsFullScreen());
    QWidget* full = FullScreen();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->geometry(), QRect(1920, 0, 1280, 1024));
    EXPECT_TRUE(full->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(full->isWindow());
    EXPECT_EQ(full->windowTitle(), QStringLiteral("Full Screen Video - KVX Quendrel"));
    EXPECT_EQ(window->GetTextId(), 524);
    EXPECT_FALSE(scene.IsEditMode());
    // QWidget is unrelated to NLX_RenderWindow, so the cast goes through VideoHostWidget, which
    // derives from both; that also adjusts the address for the comparison.
    EXPECT_EQ(scene.GetWindow(),
              static_cast<NLX_RenderWindow*>(static_cast<ui::VideoHostWidget*>(full)));
    NLX_MonitorRecord monitor;
    ASSERT_TRUE(window->GetFullScreenMonitor(monitor));
    EXPECT_EQ(monitor.deviceName, L"HDMI-2");

    QTest::keyClick(full, Qt::Key_Escape);
    EXPECT_FALSE(window->IsFullScreen());
    // The widget is hidden and not destroyed on leaving, which is why the pointer taken earlier
    // can still be used.
    EXPECT_FALSE(full->isVisible());
    EXPECT_TRUE(scene.IsEditMode());
    EXPECT_EQ(scene.GetWindow(), static_cast<NLX_RenderWindow*>(&Widget()));
    EXPECT_EQ(window->GetTextId(), 0);
}

TEST_F(FullScreenTest, AMissingMonitorIsLoggedAndTheMainWindowsIsTaken) {
    window->SetFullScreenMonitorName(L"VGA-9");
    log.ExpectErrors();
    QTest::keyClick(&Widget(), Qt::Key_F11);
    EXPECT_TRUE(log.Contains(
        L"Default full screen monitor 'VGA-9' does not exist; using Quendrel monitor"));
    ASSERT_NE(FullScreen(), nullptr);
    // The panel lies on the first screen; the height is the full 1080 and not the 1040 of the work
    // area.
    EXPECT_EQ(FullScreen()->geometry(), QRect(0, 0, 1920, 1080));
    // A double click leaves it too; Shift with a double click on the video
    // window enters again.
    QTest::mouseDClick(FullScreen(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_FALSE(window->IsFullScreen());
    QTest::mouseDClick(&Widget(), Qt::LeftButton, Qt::ShiftModifier, kCentre);
    EXPECT_TRUE(window->IsFullScreen());
    QTest::keyClick(FullScreen(), Qt::Key_F11);
    EXPECT_FALSE(window->IsFullScreen());
}

TEST_F(VideoWindowTest, AWindowDestroyedWithItsSceneBoundDetachesItFirst) {
    log.ExpectErrors();
    // Skips the unbinding that TearDown does, so the destructor has to log the error, detach the
    // scene and take its control off the panel. TearDown then finds a null window and goes on with
    // the rest.
    window.reset();
    EXPECT_TRUE(log.Contains(L"VideoWindow - Destroyed with its scene or device still bound"));
    EXPECT_EQ(scene.GetWindow(), nullptr);
    EXPECT_EQ(panel.GetControl(NLX_IDC_VIDEO_WINDOW), nullptr);
}

}  // namespace
