/*
 * Checks how the position panel turns slider movement into go-to commands and the camera's axis
 * state into slider values and texts. Values run both ways through the axis records: the tests
 * read commands from them, and they change position and read state there before firing an event.
 * The fixture holds the camera's setting semaphore so the walk leaves the commands in place, and
 * gives it back after the panel is gone. One test needs no fixture and checks the text function
 * alone.
 */
#include "quendrel/panels/PanTiltPositionDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QSlider>
#include <QTest>
#include <clocale>
#include <memory>

#include "camera/CameraParameters.h"
#include "comms/Message.h"
#include "core/WorkerThread.h"
#include "quendrel/panels/RegisterQuendrelPanels.h"
#include "quendrel/uiframework/ComponentFactoryMap.h"
#include "support/CreatorStandIn.h"
#include "uiframework/PanelTest.h"

namespace {

using T = NLX_PanTiltPositionDialog;

// A simulation camera with a block camera's lens.
class LensCamera : public nlx_test::ShellCamera {
  public:
    LensCamera() { SetCameraParameters(std::make_unique<NLX_CameraParametersSony>()); }
};

// Ends with a time-out as soon as it runs and notifies its parent, so the walk can finish in the
// destructor without a device.
class SilentMessage : public NLX_Message {
  public:
    NLX_Status Run() override {
        SetStatus(NLX_STATUS_TIME_OUT);
        return NotifyParent();
    }
    static NLX_Status Create(int32_t, NLX_Message*& out) {
        out = new SilentMessage;
        return NLX_STATUS_OK;
    }
};

// The panel is made in the test bodies, before or after Open, because the tests cover both orders.
class PositionTest : public nlx_test::PanelTest {
  protected:
    PositionTest() {
        NLX_RegisterQuendrelPanels();
        log.ExpectErrors();
    }
    // The panel is detached and deleted first, then the semaphore is released, then the loop runs
    // until the camera has no children and no job is queued. Released earlier, the walk would send
    // its events to a live panel.
    ~PositionTest() override {
        if (camera == nullptr)
            return;
        if (panel != nullptr) {
            Forget(panel);
            panel->AttachModel(nullptr, nullptr);
            delete panel;
        }
        if (walkHeld)
            camera->GetSettingSemaphore().Release(1);
        nlx_test::PumpUntil([&] {
            return camera->GetSettingSemaphore().GetCount() == 1 && camera->GetChildCount() == 0 &&
                   NLX_WorkerThread::Instance()->GetQueuedCount() == 0;
        });
    }
    // Fills the camera completely, takes the semaphore and then hands it to the model, so the
    // panel finds ranges and positions ready and no walk has started.
    void Open(std::initializer_list<int32_t> features) {
        auto made = std::make_unique<LensCamera>();
        camera = made.get();
        for (int32_t feature : features) camera->SetFeature(feature, true);
        camera->SetAllReadStates(0);
        NLX_CameraParameters& parameters = *camera->GetCameraParameters();
        parameters.panRange.SetRead(0, 35999);
        parameters.tiltRange.SetRead(-9000, 9000);
        // Hundredths of a degree: the head starts at 180.00 pan and -45.00 tilt, both well inside
        // their ranges.
        Axis(0).position = 18000;
        Axis(1).position = -4500;
        // Must precede AddDevice. The flag records whether the destructor has a release to make.
        walkHeld = camera->GetSettingSemaphore().Wait(0) == NLX_STATUS_OK;
        EXPECT_EQ(model->AddDevice(std::move(made)), NLX_STATUS_OK);
        EXPECT_EQ(model->SetCurrentDevice(camera), NLX_STATUS_OK);
    }
    NLX_CameraAxis& Axis(int32_t axis) { return camera->GetCameraParameters()->GetAxis(axis); }
    QSlider& Slider(int id) { return *panel->Control<QSlider>(id); }
    void Fire(int32_t code) {
        NLX_ModelCameraSettingEvent event(model.get(), camera, code);
        model->GetDeviceEventSource().Fire(event, nullptr);
    }
    // The go-to of the axis sent last, as {command, speed, target}; cleared.
    std::vector<int32_t> GoTo(int32_t axis) {
        NLX_CameraAxis& a = Axis(axis);
        std::vector<int32_t> sent{a.command.load(), a.commandSpeed.load(), a.commandValue.load()};
        // Just the command is cleared. Speed and target keep their last values, so a check for
        // "nothing sent" has to look at the first element.
        a.command = 0;
        return sent;
    }
    std::wstring Text(int id) { return panel->GetControlText(id); }

    nlx_test::CreatorStandIn creators{{NLX_CREATE_SIMULATOR}, &SilentMessage::Create};
    LensCamera* camera = nullptr;
    bool walkHeld = false;
    T* panel = nullptr;
};

TEST(PanTiltPositionTextTest, DegreesWithAPointWhateverTheLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because the next setlocale call may overwrite what the returned pointer
    // refers to.
    const std::string saved = previous != nullptr ? previous : "C";
    // German writes a decimal comma, so a text built with the C locale would read 50,00. If the
    // locale is not installed, the call changes nothing and the checks still hold.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(NLX_PanTiltPositionText(true, 5000, false), L"Pan: 50.00\u00B0");
    // The last argument picks the wording for a move under way. The number is the value divided by
    // 100 with two decimals, so 5000 gives 50.00 and 1 gives 0.01.
    EXPECT_EQ(NLX_PanTiltPositionText(true, 5000, true), L"Panning to 50.00\u00B0");
    EXPECT_EQ(NLX_PanTiltPositionText(false, -4525, false), L"Tilt: -45.25\u00B0");
    EXPECT_EQ(NLX_PanTiltPositionText(false, 1, true), L"Tilting to 0.01\u00B0");
    // The locale belongs to the whole process, so it is put back for the tests that follow.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST_F(PositionTest, TheSlidersFollowTheRangesAndTheFeatures) {
    panel = MakePanel<T>();
    for (int id : {T::kPanSlider, T::kTiltSlider, T::kPanText})
        EXPECT_FALSE(panel->IsControlEnabled(id));
    // Feature 6 enables the pan controls. The tilt slider stays disabled, yet still shows its
    // position further down.
    Open({6});
    nlx_test::Pump();
    EXPECT_TRUE(panel->IsControlEnabled(T::kPanSlider));
    EXPECT_TRUE(panel->IsControlEnabled(T::kPanLabel));
    EXPECT_FALSE(panel->IsControlEnabled(T::kTiltSlider));
    QSlider& pan = Slider(T::kPanSlider);
    EXPECT_EQ(pan.minimum(), 0);
    EXPECT_EQ(pan.maximum(), 35999);
    EXPECT_EQ(pan.value(), 18000);
    // The steps are whole-number fractions of the range: 35999 / 10 = 3599 for a page and 35999 /
    // 100 = 359 for a single step.
    EXPECT_EQ(pan.pageStep(), 3599);
    EXPECT_EQ(pan.singleStep(), 359);
    EXPECT_EQ(Slider(T::kTiltSlider).value(), -4500);
    EXPECT_EQ(Text(T::kPanText), L"Pan: 180.00\u00B0");
    EXPECT_EQ(Text(T::kTiltText), L"Tilt: -45.00\u00B0");
    std::wstring tip;
    // The tooltip of a slider repeats its text; the text control itself has none, and the call
    // returns false.
    EXPECT_TRUE(panel->GetControlToolTip(T::kTiltSlider, tip));
    EXPECT_EQ(tip, L"Tilt: -45.00\u00B0");
    EXPECT_FALSE(panel->GetControlToolTip(T::kPanText, tip));

    int width = 0;
    int height = 0;
    panel->GetMaximumSize(width, height);
    // The panel may grow in width without limit, but its height is fixed at the design height.
    EXPECT_EQ(width, INT_MAX);
    EXPECT_EQ(height, panel->GetDesignSize().height());
}

TEST_F(PositionTest, EveryThumbStepSendsAGoTo) {
    Open({6, 7});
    panel = MakePanel<T>();
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    QSlider& pan = Slider(T::kPanSlider);
    pan.setFocus();
    ASSERT_EQ(panel->FocusedControl(), T::kPanSlider);
    // Simulates the thumb being held, so the positions set below count as steps of one drag.
    pan.setSliderDown(true);
    std::vector<std::vector<int32_t>> sent;
    for (int position : {1000, 3000, 5000}) {
        pan.setSliderPosition(position);
        sent.push_back(GoTo(0));
    }
    EXPECT_EQ(sent, (std::vector<std::vector<int32_t>>{
                        {3, 0xFFFF, 1000}, {3, 0xFFFF, 3000}, {3, 0xFFFF, 5000}}));
    // Letting go sends the last target once more. GoTo cleared the command after the third step,
    // so the 3 read next comes from the release.
    pan.setSliderDown(false);
    EXPECT_EQ(GoTo(0), (std::vector<int32_t>{3, 0xFFFF, 5000}));
    EXPECT_EQ(GoTo(1)[0], 0);

    // While the device still reports the move, the slider stays where the
    // user put it and the text shows where the head goes.
    Axis(0).position = 4000;
    // Not read yet means the move is still going on. The slider must not jump back under the user,
    // while the text follows the reported 4000.
    Axis(0).readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    Fire(9);
    EXPECT_EQ(pan.value(), 5000);
    EXPECT_EQ(Text(T::kPanText), L"Panning to 40.00\u00B0");
    Axis(0).position = 5000;
    // The position has reached the target, but the text still says "Panning": the read state
    // decides the wording, not the distance.
    Fire(9);
    EXPECT_EQ(pan.value(), 5000);
    EXPECT_EQ(Text(T::kPanText), L"Panning to 50.00\u00B0");
    // Read back: the text shows the position, and the slider follows again.
    Axis(0).readState = 0;
    Fire(9);
    EXPECT_EQ(Text(T::kPanText), L"Pan: 50.00\u00B0");
    Axis(0).position = 7000;
    Fire(9);
    EXPECT_EQ(pan.value(), 7000);
    EXPECT_EQ(Text(T::kPanText), L"Pan: 70.00\u00B0");
    // The tilt's own event moves its slider only.
    Axis(1).position = 2500;
    // Code 10 belongs to the tilt as 9 does to the pan.
    Fire(10);
    EXPECT_EQ(Slider(T::kTiltSlider).value(), 2500);
    EXPECT_EQ(Text(T::kTiltText), L"Tilt: 25.00\u00B0");
}

TEST_F(PositionTest, TheRegistryMakesThePositionPanel) {
    const NLX_ComponentFactoryEntry* entry = NLX_FindComponentEntry(L"Dialog_PanTiltPosition");
    // Found by name, which relies on the registration in the fixture's constructor.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->titleStringId, 574);
}

}  // namespace
