/*
 * Drives the exposure panel against a simulated camera whose settings and axes the fixture writes
 * directly. A test opens a device, puts values into its records and makes the panel; then it
 * either works a control and reads the pending write, or changes a record and fires a model event
 * so that the panel reads it again. Open takes the camera's setting semaphore and the destructor
 * gives it back, which keeps a write in place long enough to be checked. Values for the first
 * display have to be set before Make, and the helpers that read controls need the panel made and
 * stored first.
 */
#include "quendrel/dialogs/ExposureDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolTip>
#include <array>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "core/Status.h"
#include "core/UserTexts.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "quendrel/dialogs/RegisterQuendrelDialogs.h"
#include "quendrel/uiframework/ComponentFactoryMap.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "uiframework/PanelTest.h"

namespace {

using E = NLX_ExposureDialog;
using P = NLX_CameraParameters;

// A value in this read state or in the delayed one below counts as unsettled: it is kept out of
// its list, box or slider until the state returns to 0.
constexpr int32_t kInProgress = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
constexpr int32_t kDelayed = NLX_STATUS_COM_READ_STATUS_DELAYED;
// Marks a write that is queued and not yet sent. TakeAxisCommand and the checks on settings use it
// to tell a fresh write from an old one.
constexpr int32_t kNotWritten = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
// The motion code the camera raises for every axis command.
constexpr int32_t kMotionCode = 85;
constexpr int32_t kBlockModel = 9;

// Every feature of the panel's groups.
constexpr std::initializer_list<int32_t> kAllFeatures = {26, 27, 30, 31, 44, 45, 47, 48,
                                                         49, 50, 51, 64, 65, 66, 85};

// Every control of the template, by group.
// clang-format off
const int kAllControls[] = {
    E::kExposureModeLabel, E::kExposureMode, E::kShutterSpeedLabel, E::kShutterSpeed,
    E::kSlowShutterLabel, E::kSlowShutter, E::kDayNightLabel, E::kDayNight,
    E::kDefogLabel, E::kDefog, E::kHighSensitivity, E::kBacklight,
    E::kWideDynamicRangeLabel, E::kWideDynamicRange,
    E::kIrisLabel, E::kIris, E::kIrisValue,
    E::kGainLabel, E::kGain, E::kGainValue,
    E::kMaxAgcLabel, E::kMaxAgc, E::kMaxAgcValue,
    E::kContrastLabel, E::kContrast, E::kContrastValue,
    E::kBrightnessLabel, E::kBrightness, E::kBrightnessValue,
    E::kCompensationMode, E::kCompensation, E::kCompensationValue,
    E::kIrCutLabel, E::kIrCut, E::kIrCutValue};
// clang-format on

const int kValueLabels[] = {E::kIrisValue,     E::kGainValue,       E::kMaxAgcValue,
                            E::kContrastValue, E::kBrightnessValue, E::kCompensationValue,
                            E::kIrCutValue};

// The camera is a block camera on the simulation protocol (model 9:
// exposure modes 0-5, slow shutter 0 and 1). Its walk is held, so that each
// write stays as the mark the device would be sent: the pending value of a
// setting, the command of an axis.
class ExposureDialogTest : public nlx_test::PanelTest {
  protected:
    // The registry test at the end makes no registration of its own and relies on this call.
    ExposureDialogTest() { NLX_RegisterQuendrelDialogs(); }
    // This body runs before the base class is torn down, so the camera, which the model owns,
    // still exists and can get its semaphore back. A test that never called Open leaves camera
    // null and has nothing to release.
    ~ExposureDialogTest() override {
        if (camera != nullptr)
            camera->GetSettingSemaphore().Release(1);
    }

    // Adds one camera to the model and makes it current, with just the given features and settled
    // read states. Ownership passes to the model, so the pointer returned here and kept in the
    // fixture is a borrowed one.
    NLX_Camera* Open(std::initializer_list<int32_t> features = kAllFeatures) {
        auto made = std::make_unique<NLX_CameraSony>();
        camera = made.get();
        EXPECT_EQ(camera->SetProtocol(NLX_PROTOCOL_SIMULATION), NLX_STATUS_OK);
        camera->GetCameraParameters()->model = kBlockModel;
        EXPECT_EQ(model->AddDevice(std::move(made)), NLX_STATUS_OK);
        // Taking the semaphore is what holds the walk; the destructor releases the same single
        // count.
        EXPECT_EQ(camera->GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
        // Clearing first makes the argument the whole feature set. Open({27, 30, 45}), for
        // example, leaves feature 26 off whatever the camera started with.
        camera->ClearFeatures();
        for (int32_t feature : features) camera->SetFeature(feature, true);
        // State 0 means settled. Without it the panel could hold back the values that the tests
        // put into the records.
        camera->SetAllReadStates(0);
        // Comes last, when the model number, features and read states are in place, because the
        // panel fills itself from the current device.
        EXPECT_EQ(model->SetCurrentDevice(camera), NLX_STATUS_OK);
        return camera;
    }
    // The fixed size gives the layout test a known start, and the pump lets queued work finish
    // before anything is checked. The panel is returned but not stored: the test has to assign it
    // to the member that the other helpers read.
    E* Make() {
        E* made = MakePanel<E>();
        made->resize(600, 300);
        nlx_test::Pump();
        return made;
    }
    NLX_CameraSettingRecord& Setting(NLX_eCameraSetting setting) {
        return camera->GetSetting(setting);
    }
    NLX_CameraAxis& Axis(int32_t axis) { return camera->GetCameraParameters()->GetAxis(axis); }
    // Dereferences the lookup, so panel must be set and the id must belong to a combo box.
    NLX_ComboBoxEnum& Combo(int id) { return *panel->Control<NLX_ComboBoxEnum>(id); }
    // Gives an empty string when nothing is selected, so an empty list and a list without a
    // selection look alike here.
    std::wstring Selected(int id) {
        NLX_ComboBoxEnum& list = Combo(id);
        return list.GetCurSel() >= 0 ? list.GetItemText(list.GetCurSel()) : L"";
    }
    std::vector<std::wstring> Items(int id) {
        std::vector<std::wstring> texts;
        for (int i = 0; i < Combo(id).GetCount(); ++i) texts.push_back(Combo(id).GetItemText(i));
        return texts;
    }
    ui::Slider& Slider(int id) { return *panel->Control<ui::Slider>(id); }
    int Check(int id) { return panel->Control<ui::CheckBox>(id)->GetCheck(); }
    // The event carries the code but no value. The new value and its read state must therefore be
    // in the camera's record before the call.
    void Fire(int32_t code) {
        NLX_ModelCameraSettingEvent event(model.get(), camera, code);
        model->GetDeviceEventSource().Fire(event, nullptr);
    }
    // The axis command waiting to be written (command, speed, position),
    // which goes so that the next one shows; zeros when none waits.
    std::array<int32_t, 3> TakeAxisCommand(int32_t axis) {
        NLX_CameraAxis& record = Axis(axis);
        std::array<int32_t, 3> command{0, 0, 0};
        if (record.writeState.load() == kNotWritten)
            command = {record.command.load(), record.commandSpeed.load(),
                       record.commandValue.load()};
        // With the mark left in place, a later step that wrote nothing would hand back this same
        // command and pass for a new one.
        record.writeState = 0;
        record.command = 0;
        return command;
    }
    // Shows the control's tip as hovering does; the text shown.
    QString Hover(int id) {
        QWidget* control = panel->GetControl(id);
        // The event wants the point twice, local to the control and in screen coordinates. It is
        // sent synchronously, so the panel has handled it when the visibility is read.
        QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), control->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(control, &ask);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    // Pumps first so that queued events reach the sink. The sink keeps what it has seen, so tests
    // take a count beforehand and compare the difference.
    size_t MotionEvents() {
        nlx_test::Pump();
        size_t count = 0;
        for (const nlx_test::SeenEvent& seen : sink.Of("setting"))
            if (seen.value == kMotionCode)
                ++count;
        return count;
    }

    // Null until Open, which is also how the destructor knows whether the semaphore was taken.
    NLX_Camera* camera = nullptr;
    E* panel = nullptr;
};

// Skips Open, so the model has no current device. The tip starts as x to prove that the panel
// clears it: the call still returns true, with an empty text.
TEST_F(ExposureDialogTest, WithoutADeviceEveryControlIsDisabledAndTheValuesReadZero) {
    panel = Make();
    for (int id : kAllControls) EXPECT_FALSE(panel->IsControlEnabled(id)) << id;
    for (int id : kValueLabels) EXPECT_EQ(nlx_test::ReadText(*panel, id), L"0") << id;
    std::wstring tip = L"x";
    ASSERT_TRUE(panel->GetToolTipText(E::kBrightness, tip));
    EXPECT_EQ(tip, L"");
}

TEST_F(ExposureDialogTest, TheSlidersShareTheLinesOfTheListsAndGrowWithThePanel) {
    panel = Make();
    struct Line {
        int left;
        int right;
    };
    for (const Line& line :
         {Line{E::kExposureMode, E::kIris}, Line{E::kDayNight, E::kContrast},
          Line{E::kHighSensitivity, E::kCompensation}, Line{E::kBacklight, E::kIrCut}}) {
        const QRect left = panel->ControlRect(line.left);
        const QRect right = panel->ControlRect(line.right);
        EXPECT_GT(right.left(), left.right()) << line.right;
        // Two controls count as sharing a line when their vertical spans overlap, so a list and a
        // slider of different heights still pass.
        EXPECT_TRUE(right.top() <= left.bottom() && left.top() <= right.bottom()) << line.right;
    }
    const QRect slider = panel->ControlRect(E::kIris);
    const QRect value = panel->ControlRect(E::kIrisValue);
    const QRect list = panel->ControlRect(E::kExposureMode);
    panel->resize(panel->width() + 100, panel->height());
    nlx_test::Pump();
    // The numbers are added to the edges. For 100 pixels of extra width the slider's left edge
    // moves 40 and its right edge 100, so it grows by 60; the value label only shifts by 100 and
    // keeps its distance; the list shifts by 15 and grows by 15.
    EXPECT_EQ(panel->ControlRect(E::kIris), slider.adjusted(40, 0, 100, 0));
    EXPECT_EQ(panel->ControlRect(E::kIrisValue), value.translated(100, 0));
    EXPECT_EQ(panel->ControlRect(E::kExposureMode), list.adjusted(15, 0, 30, 0));
}

// All values are in the records before Make, so this checks the first fill without any event.
TEST_F(ExposureDialogTest, EveryFeatureFillsEveryGroup) {
    Open();
    Setting(NLX_CS_ExposureMode).value = 2;
    Setting(NLX_CS_ShutterSpeed).value = 250;
    Setting(NLX_CS_SlowShutter).value = 1;
    Setting(NLX_CS_DayNightMode).value = 2;
    Setting(NLX_CS_DefogMode).value = 1;
    Setting(NLX_CS_HighSensitivity).value = 1;
    Setting(NLX_CS_BacklightCompensationMode).value = 1;
    Setting(NLX_CS_WideDynamicRange).value = 1;
    Setting(NLX_CS_ExposureCompensationMode).value = 1;
    Setting(NLX_CS_MaximumAgc).value = 30;
    Setting(NLX_CS_IrCutThreshold).value = 70;
    struct AxisCase {
        int32_t axis;
        int slider;
        int label;
        int32_t value;
    };
    // The five positions differ, so a slider or label tied to the wrong axis shows up as a
    // mismatch.
    const AxisCase axes[] = {
        {P::kIris, E::kIris, E::kIrisValue, 10},
        {P::kGain, E::kGain, E::kGainValue, 20},
        {P::kContrast, E::kContrast, E::kContrastValue, 40},
        {P::kBrightness, E::kBrightness, E::kBrightnessValue, 50},
        {P::kExposureCompensation, E::kCompensation, E::kCompensationValue, 60}};
    for (const AxisCase& c : axes) Axis(c.axis).position = c.value;
    panel = Make();

    for (int id : kAllControls) EXPECT_TRUE(panel->IsControlEnabled(id)) << id;
    EXPECT_EQ(Items(E::kExposureMode).size(), 6u);
    EXPECT_EQ(Selected(E::kExposureMode), NLX_ExposureModeText(2));
    EXPECT_EQ(Items(E::kShutterSpeed).size(), 16u);
    // The setting stores the denominator: 250 is shown as 1/250.
    EXPECT_EQ(Selected(E::kShutterSpeed), L"1/250");
    EXPECT_EQ(Items(E::kSlowShutter),
              (std::vector<std::wstring>{NLX_SlowShutterText(0), NLX_SlowShutterText(1)}));
    EXPECT_EQ(Selected(E::kSlowShutter), NLX_SlowShutterText(1));
    EXPECT_EQ(Items(E::kDayNight), (std::vector<std::wstring>{L"Auto", L"Day", L"Night"}));
    EXPECT_EQ(Selected(E::kDayNight), L"Night");
    EXPECT_EQ(Selected(E::kDefog), NLX_DefogModeText(1));
    EXPECT_EQ(Selected(E::kWideDynamicRange), NLX_WdrModeText(1));
    for (int id : {E::kHighSensitivity, E::kBacklight, E::kCompensationMode})
        EXPECT_EQ(Check(id), ui::kChecked) << id;
    for (const AxisCase& c : axes) {
        EXPECT_EQ(Slider(c.slider).GetPos(), c.value) << c.slider;
        EXPECT_EQ(Slider(c.slider).maximum(), 255) << c.slider;
        // A page is a fifth of the range, 255 / 5 = 51, which is also what one page key adds in
        // the gain test below.
        EXPECT_EQ(Slider(c.slider).pageStep(), 51) << c.slider;
        EXPECT_EQ(nlx_test::ReadText(*panel, c.label), std::to_wstring(c.value)) << c.label;
    }
    // These two are settings and not axes, so they are read back apart from the loop.
    EXPECT_EQ(Slider(E::kMaxAgc).GetPos(), 30);
    EXPECT_EQ(nlx_test::ReadText(*panel, E::kMaxAgcValue), L"30");
    EXPECT_EQ(nlx_test::ReadText(*panel, E::kIrCutValue), L"70");
}

// Enabling a control and filling its list are separate matters. With these three features the slow
// shutter is enabled but empty, while defog is enabled and filled.
TEST_F(ExposureDialogTest, WithoutTheExposureFeatureItsListsStayEmpty) {
    Open({27, 30, 45});
    Setting(NLX_CS_DefogMode).value = 0;
    panel = Make();
    EXPECT_FALSE(panel->IsControlEnabled(E::kExposureMode));
    EXPECT_FALSE(panel->IsControlEnabled(E::kExposureModeLabel));
    EXPECT_EQ(Combo(E::kExposureMode).GetCount(), 0);
    // The slow-shutter choices come with the exposure options.
    EXPECT_TRUE(panel->IsControlEnabled(E::kSlowShutter));
    EXPECT_EQ(Combo(E::kSlowShutter).GetCount(), 0);
    // Defog follows its own feature.
    EXPECT_TRUE(panel->IsControlEnabled(E::kDefog));
    EXPECT_EQ(Items(E::kDefog),
              (std::vector<std::wstring>{NLX_DefogModeText(0), NLX_DefogModeText(1)}));
    EXPECT_FALSE(panel->IsControlEnabled(E::kWideDynamicRange));
}

TEST_F(ExposureDialogTest, AValueTheListLacksShowsAPlaceholderThatTheUsersChoiceRemoves) {
    Open();
    // None of the three values is on offer: 33 is not among the 16 shutter entries, and model 9
    // lacks slow shutter 3 and exposure mode 8.
    Setting(NLX_CS_ShutterSpeed).value = 33;
    Setting(NLX_CS_SlowShutter).value = 3;
    Setting(NLX_CS_ExposureMode).value = 8;
    panel = Make();
    NLX_ComboBoxEnum& shutter = Combo(E::kShutterSpeed);
    // The 16 regular entries plus the placeholder, which sits at index 0 and carries -1 as its
    // data instead of the raw 33.
    ASSERT_EQ(shutter.GetCount(), 17);
    EXPECT_EQ(shutter.GetItemText(0), L"Unknown");
    EXPECT_EQ(shutter.GetItemData(0), -1);
    EXPECT_EQ(shutter.GetCurSel(), 0);
    EXPECT_EQ(Selected(E::kExposureMode), L"Unknown");
    // The slow shutter shows the value's own text.
    NLX_ComboBoxEnum& slow = Combo(E::kSlowShutter);
    ASSERT_EQ(slow.GetCount(), 3);
    EXPECT_EQ(slow.GetItemText(0), NLX_SlowShutterText(3));
    EXPECT_EQ(slow.GetItemData(0), -1);
    EXPECT_EQ(slow.GetCurSel(), 0);

    // The placeholder goes from above the chosen item.
    nlx_test::SelectItem(*panel, E::kShutterSpeed, shutter.FindItemData(250));
    // The chosen index still counted the placeholder. Removing it moves the items up by one, and
    // the selection has to move with them to stay on 1/250.
    EXPECT_EQ(shutter.GetCount(), 16);
    EXPECT_EQ(shutter.GetItemText(0), L"Auto");
    EXPECT_EQ(Selected(E::kShutterSpeed), L"1/250");
    EXPECT_EQ(Setting(NLX_CS_ShutterSpeed).pending.load(), 250);
    EXPECT_EQ(Setting(NLX_CS_ShutterSpeed).writeState.load(), kNotWritten);
}

TEST_F(ExposureDialogTest, UnsettledReadStatesLeaveTheControlsAsTheyAre) {
    Open();
    Setting(NLX_CS_ShutterSpeed).value = 60;
    Axis(P::kBrightness).position = 20;
    panel = Make();
    ASSERT_EQ(Selected(E::kShutterSpeed), L"1/60");

    Setting(NLX_CS_ShutterSpeed).value = 500;
    // The record already holds 500, but its read is still running, so the event must leave 1/60 in
    // the list.
    Setting(NLX_CS_ShutterSpeed).readState = kInProgress;
    Fire(NLX_CAMERA_CODE_SHUTTER_SPEED);
    EXPECT_EQ(Selected(E::kShutterSpeed), L"1/60");
    // Only the state changes here, so the second event proves that the state was what held the
    // value back.
    Setting(NLX_CS_ShutterSpeed).readState = 0;
    Fire(NLX_CAMERA_CODE_SHUTTER_SPEED);
    EXPECT_EQ(Selected(E::kShutterSpeed), L"1/500");

    // The slider waits for a settled value; its label shows the number.
    Axis(P::kBrightness).position = 90;
    Axis(P::kBrightness).readState = kDelayed;
    Fire(NLX_CAMERA_CODE_BRIGHTNESS);
    // Slider and label part ways while the read is delayed: the slider stays at 20 and the label
    // already says 90.
    EXPECT_EQ(Slider(E::kBrightness).GetPos(), 20);
    EXPECT_EQ(nlx_test::ReadText(*panel, E::kBrightnessValue), L"90");
    Axis(P::kBrightness).readState = 0;
    Fire(NLX_CAMERA_CODE_BRIGHTNESS);
    EXPECT_EQ(Slider(E::kBrightness).GetPos(), 90);
}

TEST_F(ExposureDialogTest, ADragWritesEveryPositionAndTheEndOfTrackNone) {
    Open();
    Axis(P::kIris).position = 0;
    panel = Make();
    ui::Slider& iris = Slider(E::kIris);
    // The style needs range, position and orientation to tell where the handle lies. The press has
    // to land on the handle, as one elsewhere on the groove would not begin a drag.
    QStyleOptionSlider option;
    option.initFrom(&iris);
    option.orientation = iris.orientation();
    option.minimum = iris.minimum();
    option.maximum = iris.maximum();
    option.sliderPosition = iris.sliderPosition();
    option.sliderValue = iris.value();
    const QPoint start =
        iris.style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &iris)
            .center();
    const size_t before = MotionEvents();
    QTest::mousePress(&iris, Qt::LeftButton, Qt::NoModifier, start);
    std::vector<std::array<int32_t, 3>> written;
    std::vector<std::array<int32_t, 3>> positions;
    for (int step = 1; step <= 4; ++step) {
        // Offsets count from the starting point: 8, 16, 24 and 32 pixels.
        QTest::mouseMove(&iris, start + QPoint(8 * step, 0));
        positions.push_back({3, 0, iris.sliderPosition()});
        // Taken inside the loop because the axis record has room for one command, which the next
        // step would overwrite.
        written.push_back(TakeAxisCommand(P::kIris));
    }
    EXPECT_EQ(written, positions);
    EXPECT_EQ(MotionEvents() - before, 4u);
    // Guards against a handle that never moved: both lists would then hold four equal rows and
    // still match.
    EXPECT_GT(positions[3][2], positions[0][2]);

    // The release ends the track, which writes nothing more than the
    // position it arrives at.
    QTest::mouseRelease(&iris, Qt::LeftButton, Qt::NoModifier, start + QPoint(32, 0));
    // The release is at 32 pixels, where the fourth step ended, so the same position is written
    // again and counts as the fifth motion event.
    EXPECT_EQ(TakeAxisCommand(P::kIris), positions[3]);
    EXPECT_EQ(MotionEvents() - before, 5u);
    ui::SliderNotify ended;
    // Sent by itself, the end-of-track code leaves the count at 5.
    panel->Notify(E::kIris, ui::code::kSliderEndTrack, ended);
    EXPECT_EQ(MotionEvents() - before, 5u);
}

TEST_F(ExposureDialogTest, APageStepOfTheGainSliderWritesOneCommand) {
    Open();
    Axis(P::kGain).position = 0;
    panel = Make();
    const size_t before = MotionEvents();
    ui::Slider& gain = Slider(E::kGain);
    gain.setFocus();
    QTest::keyClick(&gain, Qt::Key_PageUp);
    // From position 0 one page key moves the slider by its page step, giving command 3, speed 0,
    // position 51.
    EXPECT_EQ(TakeAxisCommand(P::kGain), (std::array<int32_t, 3>{3, 0, 51}));
    EXPECT_EQ(MotionEvents() - before, 1u);
    // The others go to their own setters.
    Slider(E::kMaxAgc).SetPos(40);
    Slider(E::kIrCut).SetPos(41);
    ui::SliderNotify moved;
    // The notification is passed with its default content, so the 40 and 41 found pending come
    // from the sliders' own positions.
    panel->Notify(E::kMaxAgc, ui::code::kSliderThumbTrack, moved);
    panel->Notify(E::kIrCut, ui::code::kSliderLineDown, moved);
    EXPECT_EQ(Setting(NLX_CS_MaximumAgc).pending.load(), 40);
    EXPECT_EQ(Setting(NLX_CS_IrCutThreshold).pending.load(), 41);
}

TEST_F(ExposureDialogTest, ABoxIgnoresADeviceValueUntilItIsSettled) {
    Open();
    panel = Make();
    ASSERT_EQ(Check(E::kHighSensitivity), ui::kUnchecked);
    ASSERT_TRUE(nlx_test::ClickControl(*panel, E::kHighSensitivity));
    EXPECT_EQ(Setting(NLX_CS_HighSensitivity).pending.load(), 1);
    EXPECT_EQ(Setting(NLX_CS_HighSensitivity).writeState.load(), kNotWritten);
    // The device still reports the old 0 while the click's 1 waits to be written. Taking it now
    // would undo the user's tick.
    Setting(NLX_CS_HighSensitivity).value = 0;
    Setting(NLX_CS_HighSensitivity).readState = kInProgress;
    Fire(NLX_CAMERA_CODE_HIGH_SENSITIVITY);
    EXPECT_EQ(Check(E::kHighSensitivity), ui::kChecked);
    // Once the reading is settled the device's value wins, and the box goes back to unchecked even
    // though the click's write is still pending.
    Setting(NLX_CS_HighSensitivity).readState = 0;
    Fire(NLX_CAMERA_CODE_HIGH_SENSITIVITY);
    EXPECT_EQ(Check(E::kHighSensitivity), ui::kUnchecked);
}

TEST_F(ExposureDialogTest, TheTipsShowTheBrightnessAndTheStringsOfTheirIds) {
    Open();
    Axis(P::kBrightness).position = 77;
    panel = Make();
    std::wstring tip;
    ASSERT_TRUE(panel->GetToolTipText(E::kBrightness, tip));
    EXPECT_EQ(tip, L"Brightness: 77");
    // The direct call above checks the text; hovering also checks that the control's event brings
    // it to the screen.
    EXPECT_TRUE(Hover(E::kBrightness).contains(QStringLiteral("Brightness: 77")));
    EXPECT_TRUE(Hover(E::kCompensationMode).contains(QStringLiteral("Exposure Compensation")));
    EXPECT_TRUE(Hover(E::kIrCut).contains(QStringLiteral(
        "Lower threshold values cause the camera to tend to stay in color/day mode.")));
    // A contrast reading takes a shown tip down.
    ASSERT_FALSE(Hover(E::kBrightness).isEmpty());
    Fire(NLX_CAMERA_CODE_CONTRAST);
    // QToolTip hides after a short delay, so the visibility is polled.
    EXPECT_TRUE(nlx_test::PumpUntil([] { return !QToolTip::isVisible(); }));
}

TEST_F(ExposureDialogTest, ANewFeatureSetRebuildsThePanel) {
    Open();
    panel = Make();
    ASSERT_TRUE(panel->IsControlEnabled(E::kWideDynamicRange));
    // Turns one feature off on the live camera. The features event then makes the panel read the
    // set again, which disables the wide dynamic range pair and leaves defog alone.
    camera->SetFeature(48, false);
    Fire(NLX_CAMERA_CODE_FEATURES);
    EXPECT_FALSE(panel->IsControlEnabled(E::kWideDynamicRange));
    EXPECT_FALSE(panel->IsControlEnabled(E::kWideDynamicRangeLabel));
    EXPECT_TRUE(panel->IsControlEnabled(E::kDefog));
}

TEST_F(ExposureDialogTest, TheRegistryMakesTheExposurePanel) {
    const NLX_ComponentFactoryEntry* entry = NLX_FindComponentEntry(L"Dialog_Exposure");
    // The fields below are read through this pointer, so a missing entry has to end the test here.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->titleStringId, 184);
    EXPECT_EQ(entry->developerOnly, 0);
}

}  // namespace
