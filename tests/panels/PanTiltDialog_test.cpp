/*
 * Drives the pan/tilt panel with simulated clicks, drags and wheel steps, then reads the axis
 * commands and menu commands it leaves in the camera's tables. The fixture takes the camera's
 * setting semaphore before the camera joins the model, so the walk cannot pick those commands up
 * before a test has looked at them. The reading helpers clear what they return, which lets the
 * next check see just what was sent since. Device changes are simulated by altering the camera's
 * records and then firing the matching event code. At the end the panel goes first, then the
 * semaphore is given back and the message loop runs until the camera is idle.
 */
#include "quendrel/panels/PanTiltDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "camera/CameraParameters.h"
#include "comms/Message.h"
#include "core/WorkerThread.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Timers.h"
#include "quendrel/panels/RegisterQuendrelPanels.h"
#include "quendrel/uiframework/ComponentFactoryMap.h"
#include "support/CreatorStandIn.h"
#include "uiframework/PanelTest.h"

namespace {

using P = NLX_PanTiltDialog;

// Every message the walk starts times out at once.
// A simulation camera with a block camera's lens.
class LensCamera : public nlx_test::ShellCamera {
  public:
    // The parameters have to be in place from construction on, because Open dereferences
    // GetCameraParameters without testing it.
    LensCamera() { SetCameraParameters(std::make_unique<NLX_CameraParametersSony>()); }
};

// Stands in for the real messages: Run touches no connection, reports a time-out and tells its
// parent straight away, so a walk that is let go comes to an end without a device.
class SilentMessage : public NLX_Message {
  public:
    NLX_Status Run() override {
        // The status is set before the parent is notified, so the parent finds the time-out when
        // it looks.
        SetStatus(NLX_STATUS_TIME_OUT);
        return NotifyParent();
    }
    // Has the signature the creator table needs. The kind asked for is ignored, and the new
    // message is handed to the caller through out.
    static NLX_Status Create(int32_t, NLX_Message*& out) {
        out = new SilentMessage;
        return NLX_STATUS_OK;
    }
};

class PanTiltTest : public nlx_test::PanelTest {
  protected:
    // Registration comes before any test body, as the registry test looks the panel up by name.
    PanTiltTest() {
        NLX_RegisterQuendrelPanels();
        log.ExpectErrors();
    }
    // Without a camera there is no semaphore to give back and no walk to wait for, so such a test
    // leaves at once. Otherwise the order matters: a panel still attached while the walk runs out
    // would go on receiving the camera's events.
    ~PanTiltTest() override {
        if (camera == nullptr)
            return;
        // The panel goes first; then the walk may run what is left.
        if (panel != nullptr) {
            Forget(panel);
            // Detaching from the model comes before the delete, so the panel is no longer tied to
            // model or controller when its destructor runs.
            panel->AttachModel(nullptr, nullptr);
            delete panel;
        }
        // Released just when Open really got the semaphore. A release without a matching wait
        // would upset the count of 1 that the loop below waits for.
        if (walkHeld)
            camera->GetSettingSemaphore().Release(1);
        // Idle means three things together: nobody holds the semaphore, the camera has no child
        // messages left, and no job is queued. The camera and the message creator are still alive
        // here, because members and base class are destroyed after this body.
        nlx_test::PumpUntil([&] {
            return camera->GetSettingSemaphore().GetCount() == 1 && camera->GetChildCount() == 0 &&
                   NLX_WorkerThread::Instance()->GetQueuedCount() == 0;
        });
    }

    // An open device with a lens and a pan/tilt head whose walk stays busy:
    // the tables show what the panel asked for.
    LensCamera* Open(std::initializer_list<int32_t> features) {
        // The raw pointer is taken before the move. Ownership goes to the model in AddDevice,
        // while the address stays the same, so the tests can keep using it.
        auto made = std::make_unique<LensCamera>();
        camera = made.get();
        // Features, read states and ranges are filled in before the camera becomes the current
        // device, so a panel finds finished data when it first looks.
        for (int32_t feature : features) camera->SetFeature(feature, true);
        camera->SetAllReadStates(0);
        NLX_CameraParameters& parameters = *camera->GetCameraParameters();
        // Positions are in hundredths of a degree: 35999 is 359.99 degrees, and the tilt goes from
        // -90.00 to 90.00.
        parameters.panRange.SetRead(0, 35999);
        parameters.tiltRange.SetRead(-9000, 9000);
        // A wait of 0 does not block. It has to come before AddDevice, or a walk could take the
        // semaphore first and consume the commands. The result tells the destructor whether there
        // is something to release.
        walkHeld = camera->GetSettingSemaphore().Wait(0) == NLX_STATUS_OK;
        EXPECT_EQ(model->AddDevice(std::move(made)), NLX_STATUS_OK);
        EXPECT_EQ(model->SetCurrentDevice(camera), NLX_STATUS_OK);
        return camera;
    }
    P* Make() {
        panel = MakePanel<P>();
        return panel;
    }
    // Delivers a camera event directly, without the device. The caller changes the camera's record
    // first, since the panel reads it while handling the event.
    void Fire(int32_t code) {
        NLX_ModelCameraSettingEvent event(model.get(), camera, code);
        model->GetDeviceEventSource().Fire(event, nullptr);
    }
    NLX_CameraAxis& Axis(int32_t axis) { return camera->GetCameraParameters()->GetAxis(axis); }
    // Returns {command, speed, value} and zeroes all three, so a command of 0 on a later call
    // means that nothing was sent to this axis in between.
    std::vector<int32_t> Command(int32_t axis) {
        NLX_CameraAxis& a = Axis(axis);
        std::vector<int32_t> command{a.command.load(), a.commandSpeed.load(),
                                     a.commandValue.load()};
        a.command = 0;
        a.commandSpeed = 0;
        a.commandValue = 0;
        return command;
    }
    // The menu command written last, or -1.
    int32_t MenuCommand() {
        NLX_CameraSettingRecord& record = camera->GetSetting(NLX_CS_OsdMenuCommand);
        // A menu command counts as sent while its record is marked as not yet written. Clearing
        // that mark below makes a second call return -1 unless another button was used.
        if (record.writeState.load() != NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN)
            return -1;
        record.writeState = 0;
        return record.pending.load();
    }
    // Value and read state are both set before the event, because the panel disregards a state
    // whose read has not finished.
    void SetMenuState(int32_t state) {
        camera->GetSetting(NLX_CS_OsdMenuState).value = state;
        camera->GetSetting(NLX_CS_OsdMenuState).readState = 0;
        Fire(38);
    }
    QWidget* Widget(int id) { return panel->GetControl(id); }
    void Click(int id) { QTest::mouseClick(Widget(id), Qt::LeftButton, {}, QPoint(5, 5)); }
    NLX_PanTiltWindow& Pad() { return *panel->GetPad(); }
    // The delta goes in as the angle, where 120 is one notch of a usual wheel; the pixel delta
    // stays empty. sendEvent returns after the pad has handled the event, so no pumping is needed.
    void Wheel(int delta) {
        QWheelEvent event(QPointF(20, 20), QPointF(Pad().mapToGlobal(QPoint(20, 20))), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&Pad(), &event);
    }

    // Replaces the simulator's message creator for the lifetime of the fixture, which includes the
    // pumping in the destructor.
    nlx_test::CreatorStandIn creators{{NLX_CREATE_SIMULATOR}, &SilentMessage::Create};
    // Not owned: the model holds the camera after Open. Null marks a test that opened none.
    LensCamera* camera = nullptr;
    bool walkHeld = false;
    P* panel = nullptr;
};

// Needs no camera, since the layout depends on the panel's size alone.
TEST_F(PanTiltTest, TheButtonsFormACrossAndThePadStaysSquare) {
    Make();
    const QRect l = panel->ControlRect(P::kNudgeLeft);
    const int w = l.width();
    const int h = l.height();
    // Everything is measured from the left button, with one pixel between neighbours. With left 10
    // and width 20 the middle column starts at 31 and the right one at 52.
    EXPECT_EQ(panel->ControlRect(P::kNudgeUp).topLeft(), QPoint(l.left() + w + 1, l.top() - h - 1));
    EXPECT_EQ(panel->ControlRect(P::kNudgeRight).topLeft(),
              QPoint(l.left() + 2 * (w + 1), l.top()));
    EXPECT_EQ(panel->ControlRect(P::kNudgeDown).topLeft(),
              QPoint(l.left() + w + 1, l.top() + h + 1));
    EXPECT_EQ(panel->ControlRect(P::kMenuSelect),
              QRect(QPoint(l.left() + w + 1, l.top()), l.size()));

    panel->MoveControl(P::kPad, QRect(10, 0, 40, 40));
    // The pad keeps its top left corner and takes the smaller of the room to the right and below:
    // here min(500 - 10, 300 - 0) = 300, and after the next resize min(200 - 10, 300) = 190.
    panel->resize(500, 300);
    EXPECT_EQ(panel->ControlRect(P::kPad), QRect(10, 0, 300, 300));
    panel->resize(200, 300);
    EXPECT_EQ(panel->ControlRect(P::kPad), QRect(10, 0, 190, 190));

    int width = 0;
    int height = 0;
    panel->GetMaximumSize(width, height);
    EXPECT_EQ(QSize(width, height), 2 * panel->GetDesignSize());
}

// Feature 7 alone brings the pad and the arrows. Zoom and menu controls stay off until 0 and 43
// are there as well.
TEST_F(PanTiltTest, TheFeaturesEnableTheControls) {
    Make();
    for (int id : {P::kPad, P::kZoomTele, P::kNudgeLeft, P::kMenuSelect, P::kMenuShown})
        EXPECT_FALSE(panel->IsControlEnabled(id)) << id;
    Open({7});
    // The panel existed before the camera, so events still waiting are run before its controls are
    // looked at.
    nlx_test::Pump();
    for (int id : {P::kPad, P::kNudgeLeft, P::kNudgeRight, P::kNudgeUp, P::kNudgeDown})
        EXPECT_TRUE(panel->IsControlEnabled(id)) << id;
    for (int id : {P::kZoomTele, P::kZoomWide, P::kMenuSelect, P::kMenuShown})
        EXPECT_FALSE(panel->IsControlEnabled(id)) << id;
    EXPECT_EQ(Pad().GetController().GetCamera(), camera);
    // The features come in later with the software version.
    camera->SetFeature(0, true);
    camera->SetFeature(43, true);
    Fire(60);
    for (int id : {P::kZoomTele, P::kZoomWide, P::kMenuSelect, P::kMenuShown})
        EXPECT_TRUE(panel->IsControlEnabled(id)) << id;
}

// The direction sits in the sign of the speed and the amount stays positive. The pan range spans
// 35999 and the tilt range 18000, about half, which matches amounts of 100 and 50.
TEST_F(PanTiltTest, TheNudgesMoveByADegreeOfTheRange) {
    Open({0, 6, 7, 43});
    Make();
    Click(P::kNudgeLeft);
    EXPECT_EQ(Command(0), (std::vector<int32_t>{5, -0xFFFF, 100}));
    Click(P::kNudgeRight);
    EXPECT_EQ(Command(0), (std::vector<int32_t>{5, 0xFFFF, 100}));
    Click(P::kNudgeUp);
    EXPECT_EQ(Command(1), (std::vector<int32_t>{5, 0xFFFF, 50}));
    Click(P::kNudgeDown);
    EXPECT_EQ(Command(1), (std::vector<int32_t>{5, -0xFFFF, 50}));
    // The menu feature is present, but no menu state was reported, so the arrows left the menu
    // alone.
    EXPECT_EQ(MenuCommand(), -1);

    const int32_t speed = camera->GetZoomSpeedDefault();
    QTest::mousePress(Widget(P::kZoomTele), Qt::LeftButton, {}, QPoint(5, 5));
    // Zoom runs for as long as the button is held: the press sends command 4 with the default
    // speed, and the release sends command 1 with speed and value 0.
    EXPECT_EQ(Command(2), (std::vector<int32_t>{4, speed, 0}));
    QTest::mouseRelease(Widget(P::kZoomTele), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Command(2), (std::vector<int32_t>{1, 0, 0}));
}

// Goes through one panel in sequence, so each step starts from the menu state the one before left
// behind.
TEST_F(PanTiltTest, TheMenuStateDecidesWhatTheButtonsDrive) {
    Open({0, 6, 7, 43});
    Make();
    auto* box = panel->Control<ui::CheckBox>(P::kMenuShown);
    // Preset edit: the menu shows, but the arrows still nudge the camera.
    SetMenuState(5);
    EXPECT_EQ(box->GetCheck(), 1);
    EXPECT_FALSE(Pad().IsMenuMode());
    Click(P::kNudgeLeft);
    EXPECT_EQ(Command(0), (std::vector<int32_t>{5, -0xFFFF, 100}));
    Click(P::kMenuSelect);
    EXPECT_EQ(MenuCommand(), 4);

    // Navigating the menu.
    SetMenuState(1);
    EXPECT_TRUE(Pad().IsMenuMode());
    struct Case {
        int id;
        int32_t menu;
    };
    // The arrows send 0 to 3 and the middle button 4. MenuCommand clears the mark each time, so a
    // button that sent nothing would give -1 instead of the last value.
    for (const Case& c : {Case{P::kNudgeLeft, 0}, Case{P::kNudgeRight, 1}, Case{P::kNudgeUp, 2},
                          Case{P::kNudgeDown, 3}, Case{P::kMenuSelect, 4}}) {
        Click(c.id);
        EXPECT_EQ(MenuCommand(), c.menu) << c.id;
    }
    // The pan command was cleared before menu mode began, so 0 here proves that the arrows moved
    // nothing while the menu had them.
    EXPECT_EQ(Command(0)[0], 0);
    EXPECT_EQ(Command(1)[0], 0);
    // In menu mode the tele button selects, like the middle button, instead of starting a zoom.
    // Its release still sends the stop, and the wide button below zooms as usual, with negative
    // speed.
    QTest::mousePress(Widget(P::kZoomTele), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(MenuCommand(), 4);
    QTest::mouseRelease(Widget(P::kZoomTele), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Command(2), (std::vector<int32_t>{1, 0, 0}));
    QTest::mousePress(Widget(P::kZoomWide), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Command(2), (std::vector<int32_t>{4, -camera->GetZoomSpeedDefault(), 0}));
    QTest::mouseRelease(Widget(P::kZoomWide), Qt::LeftButton, {}, QPoint(5, 5));

    // A state still being read is not shown.
    camera->GetSetting(NLX_CS_OsdMenuState).value = 0;
    // The record now holds 0, which would hide the menu, but the read is in progress. The panel
    // must keep its check mark and menu mode in spite of the event.
    camera->GetSetting(NLX_CS_OsdMenuState).readState = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
    Fire(38);
    EXPECT_EQ(box->GetCheck(), 1);
    EXPECT_TRUE(Pad().IsMenuMode());

    // The user hides the menu: the pad leaves menu mode at once.
    ASSERT_TRUE(nlx_test::ClickControl(*panel, P::kMenuShown));
    EXPECT_EQ(box->GetCheck(), 0);
    EXPECT_FALSE(Pad().IsMenuMode());
    // Hiding the menu requests the value 0, and the pad does not wait for the device to take it.
    EXPECT_EQ(camera->GetSetting(NLX_CS_OsdMenuState).pending.load(), 0);
    EXPECT_EQ(camera->GetSetting(NLX_CS_OsdMenuState).writeState.load(),
              NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN);
}

TEST_F(PanTiltTest, ThePadDragsAndDrawsItsMarker) {
    Open({0, 6, 7});
    Make();
    NLX_PanTiltWindow& pad = Pad();
    // A fixed size puts the middle lines at x = 100 and y = 50, where the pixels below are
    // sampled.
    pad.resize(200, 100);
    const QImage idle = nlx_test::Grab(&pad);
    EXPECT_EQ(idle.pixelColor(2, 2), QColor(230, 230, 230));
    int dots = 0;
    // Counts dots over 16 pixels of the middle line. A dot on every second pixel gives 8, and the
    // bounds of 6 and 10 leave room for where the pattern starts while ruling out a solid or
    // missing line.
    for (int x = 4; x < 20; ++x) dots += idle.pixelColor(x, 50) == QColor(96, 96, 96) ? 1 : 0;
    EXPECT_GE(dots, 6);
    EXPECT_LE(dots, 10);
    dots = 0;
    for (int y = 4; y < 20; ++y) dots += idle.pixelColor(100, y) == QColor(96, 96, 96) ? 1 : 0;
    EXPECT_GE(dots, 6);

    // The point lies right of and above the middle. Both speeds come out positive, so an upward
    // drag is positive for the tilt although y shrinks.
    QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(180, 20));
    EXPECT_EQ(Axis(0).command.load(), 4);
    EXPECT_GT(Axis(0).commandSpeed.load(), 0);
    EXPECT_EQ(Axis(1).command.load(), 4);
    EXPECT_GT(Axis(1).commandSpeed.load(), 0);
    const QImage dragged = nlx_test::Grab(&pad);
    EXPECT_EQ(dragged.pixelColor(180, 20), QColor(255, 0, 0));
    // The marker is wider than the pointer's own pixel: its red reaches 10 pixels to the left and
    // 10 down.
    EXPECT_EQ(dragged.pixelColor(170, 20), QColor(255, 0, 0));
    EXPECT_EQ(dragged.pixelColor(180, 30), QColor(255, 0, 0));

    QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(180, 20));
    // A pointer of -1 means no drag. The release must stop both axes and also take the marker off
    // the pad.
    EXPECT_EQ(pad.GetController().GetPointerX(), -1);
    EXPECT_EQ(Command(0)[0], 1);
    EXPECT_EQ(Command(1)[0], 1);
    EXPECT_NE(nlx_test::Grab(&pad).pixelColor(180, 20), QColor(255, 0, 0));

    // A double click starts nothing.
    QTest::mouseDClick(&pad, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(pad.GetController().GetFlags(), 0u);
}

TEST_F(PanTiltTest, ARightPressTakesTheFocusAndALostGrabEndsTheDrag) {
    Open({0, 6, 7});
    Make();
    QApplication::setActiveWindow(&host);
    // Focus is reported just for widgets in the active window, so the test cannot go on until the
    // host is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    NLX_PanTiltWindow& pad = Pad();
    pad.resize(200, 100);
    QTest::mousePress(&pad, Qt::RightButton, {}, QPoint(180, 20));
    EXPECT_TRUE(pad.hasFocus());
    EXPECT_EQ(pad.GetController().GetFlags(), 0u);
    EXPECT_EQ(Axis(0).command.load(), 0);
    QTest::mouseRelease(&pad, Qt::RightButton, {}, QPoint(180, 20));

    QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(20, 80));
    // Left of and below the middle, the mirror of the drag in the test above, so both speeds are
    // negative.
    EXPECT_EQ(Axis(0).commandSpeed.load() < 0 && Axis(1).commandSpeed.load() < 0, true);
    // Sent without a mouse release, as when another window takes the mouse. The drag must end just
    // as it does on a release, or the head would keep moving.
    QEvent lost(QEvent::UngrabMouse);
    QApplication::sendEvent(&pad, &lost);
    EXPECT_EQ(pad.GetController().GetPointerX(), -1);
    EXPECT_EQ(Command(0)[0], 1);
    EXPECT_EQ(Command(1)[0], 1);
}

TEST_F(PanTiltTest, AWheelNotchShowsItsIconUntilTheTimer) {
    Open({0, 6, 7});
    Make();
    NLX_PanTiltWindow& pad = Pad();
    pad.resize(200, 100);
    camera->GetCameraParameters()->zoomTeleMagnification = 3000;
    camera->GetCameraParameters()->digitalZoomMaximum.value = 100;
    // The zoom starts at 100, and one notch asks for 133 with command 3 and speed 127.
    Axis(2).position = 100;
    Wheel(120);
    EXPECT_EQ(pad.GetWheelIcon(), NLX_PanTiltWindow::kZoomTeleIcon);
    EXPECT_TRUE(ui::HasTimer(&pad, NLX_PanTiltWindow::kIconTimer));
    EXPECT_EQ(Command(2), (std::vector<int32_t>{3, 127, 133}));
    // A second notch the same way restarts nothing: the first one's time holds.
    clock.Advance(300);
    nlx_test::Pump();
    Wheel(120);
    // Now 500 have passed since the first notch but just 200 since the second. The icon is gone,
    // so the second notch did not start the time anew.
    clock.Advance(200);
    nlx_test::Pump();
    EXPECT_EQ(pad.GetWheelIcon(), NLX_PanTiltWindow::kNoIcon);
    EXPECT_FALSE(ui::HasTimer(&pad, NLX_PanTiltWindow::kIconTimer));

    // A step below a notch zooms nothing and shows the zoom-wide icon.
    Command(2);
    // Half a notch. The axis was cleared just before, so the command of 0 below shows that no zoom
    // was sent.
    Wheel(60);
    EXPECT_EQ(pad.GetWheelIcon(), NLX_PanTiltWindow::kZoomWideIcon);
    EXPECT_EQ(Command(2)[0], 0);

    // During a drag the timer only takes the icon away.
    QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(180, 20));
    // Drops the command the press sent. The icon from the half notch is still up, so its timer now
    // runs out during the drag.
    Command(0);
    clock.Advance(500);
    nlx_test::Pump();
    EXPECT_EQ(pad.GetWheelIcon(), NLX_PanTiltWindow::kNoIcon);
    // The pointer is still at the pressed x, so the timer has not ended the drag.
    EXPECT_EQ(pad.GetController().GetPointerX(), 180);
    QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(180, 20));
}

TEST_F(PanTiltTest, TheRegistryMakesTheJoystickPanel) {
    const NLX_ComponentFactoryEntry* entry = NLX_FindComponentEntry(L"Dialog_PanTiltJoystick");
    // Asserted, not just expected, because the next line dereferences the entry.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->titleStringId, 130);
}

}  // namespace
