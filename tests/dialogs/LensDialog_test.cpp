/*
 * Drives the lens panel against a camera set up in memory and checks both directions: what a
 * click, key press or drag leaves in the camera's axis and parameter fields, and what the panel
 * shows once those fields change. In most tests Open builds the camera and makes it current, Make
 * then builds the panel on the same model, and helpers such as Queued and FireCamera read the
 * waiting command or announce a change. Magnifications are held in hundredths, so 325 is 3.25x.
 * Process-wide state that a test changes, such as global option 2 or the C locale, has to be put
 * back for the tests that follow.
 */
#include "quendrel/dialogs/panels/LensDialog.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <clocale>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "camera/CameraGlobalOption.h"
#include "camera/CameraParameters.h"
#include "comms/CameraCommParams.h"
#include "platform/ui/Buttons.h"
#include "quendrel/dialogs/RegisterQuendrelDialogs.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/uiframework/ComponentFactoryMap.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewSlider.h"
#include "uiframework/PanelTest.h"
#include "video-pipeline/ProgramResources.h"

namespace {

using L = NLX_LensDialog;
using Command = std::tuple<int32_t, int32_t, int32_t>;  // command, speed, value

// A block camera.
class LensCamera : public nlx_test::ShellCamera {
  public:
    LensCamera() {
        // The parameters have to be installed first, because the next line writes the model number
        // into the object GetCameraParameters() hands back.
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
        GetCameraParameters()->model = 9;
    }
};

class LensDialogTest : public nlx_test::PanelTest {
  protected:
    LensDialogTest() {
        NLX_RegisterQuendrelDialogs();
        // Option 2 belongs to the process and not to the fixture, so its value is kept here and
        // written back by the destructor, whatever a test sets it to.
        m_iris = NLX_IsGlobalOptionSet(2);
        // The axis writes go unanswered.
        log.ExpectErrors();
    }
    ~LensDialogTest() override { NLX_SetGlobalOption(2, m_iris); }

    // Gives the model its camera and keeps a plain pointer to it. A test that needs values in
    // place when the panel first loads sets them between this call and Make.
    LensCamera* Open() {
        auto made = std::make_unique<LensCamera>();
        // The pointer is taken before the move below, which leaves `made` empty. From then on the
        // model holds the camera and the fixture only refers to it.
        camera = made.get();
        EXPECT_EQ(model->AddDevice(std::move(made)), NLX_STATUS_OK);
        for (int32_t feature : {0, 1, 2, 3, 4, 5, 42}) camera->SetFeature(feature, true);
        camera->SetAllReadStates(0);
        // 12.00x optical and 400 % digital zoom, at 1.00x.
        NLX_CameraParameters& p = *camera->GetCameraParameters();
        // Optical and digital zoom multiply: 1200 * 400 / 100 = 4800, so 48.00x is the highest
        // magnification the tests below can ask for.
        p.zoomTeleMagnification = 1200;
        p.digitalZoomMaximumRange.SetRead(100, 400);
        p.digitalZoomMaximum.value = 400;
        Axis(NLX_CameraParameters::kZoom).position = 100;
        EXPECT_EQ(model->SetCurrentDevice(camera), NLX_STATUS_OK);
        return camera;
    }
    // Needs no camera: called without Open, it yields the panel as it looks with no device. The
    // size is fixed and events are pumped so that the layout has settled before a test reads
    // positions or clicks.
    L* Make() {
        panel = MakePanel<L>();
        panel->resize(500, 200);
        nlx_test::Pump();
        return panel;
    }
    // Returns a reference into the camera's own state, so a test can write positions and states as
    // a device reply would. Open must have run, as the camera pointer is null until then.
    NLX_CameraAxis& Axis(int32_t axis) { return camera->GetAxisStates()[axis]; }
    // The command the camera holds for the axis.
    Command Queued(int32_t axis) {
        NLX_CameraAxis& a = Axis(axis);
        return {a.command.load(), a.commandSpeed.load(), a.commandValue.load()};
    }
    NLX_ComboBoxEnum& List() { return *panel->Control<NLX_ComboBoxEnum>(L::kMagnification); }
    std::vector<std::wstring> Items() {
        std::vector<std::wstring> items;
        for (int i = 0; i < List().GetCount(); ++i) items.push_back(List().GetItemText(i));
        return items;
    }
    // The user types the text into the list's edit and presses "&Set".
    void SetTyped(const QString& text) {
        // The edit is emptied first so that the typed characters don't join the text already
        // there. The assertions below leave only this helper when they fail; the calling test goes
        // on.
        panel->Control<NLX_ComboBoxEnum>(L::kMagnification)->setEditText(QString());
        ASSERT_TRUE(nlx_test::TypeInto(*panel, L::kMagnification, text));
        ASSERT_TRUE(nlx_test::ClickControl(*panel, L::kSet));
    }
    // Tells the model's listeners that a setting of the camera has changed. It carries only the
    // code, so the test must write the new state into the camera before calling it.
    void FireCamera(int32_t code) {
        NLX_ModelCameraSettingEvent event(model.get(), camera, code);
        model->GetDeviceEventSource().Fire(event, nullptr);
    }
    std::wstring Tip(int id) {
        std::wstring text;
        panel->GetToolTipText(id, text);
        return text;
    }

    LensCamera* camera = nullptr;
    L* panel = nullptr;

  private:
    bool m_iris = true;
};

TEST(LensImagesTest, TheFocusAndIrisImagesAre20By20OnTheMagentaKey) {
    for (int32_t id : {NLX_RESOURCE_BITMAP_FOCUS_NEAR, NLX_RESOURCE_BITMAP_FOCUS_FAR,
                       NLX_RESOURCE_BITMAP_IRIS_OPEN, NLX_RESOURCE_BITMAP_IRIS_CLOSE}) {
        const uint8_t* bytes = nullptr;
        size_t count = 0;
        ASSERT_TRUE(NLX_FindResourceBitmap(id, bytes, count)) << id;
        QImage image;
        ASSERT_TRUE(image.loadFromData(bytes, static_cast<int>(count))) << id;
        EXPECT_EQ(image.size(), QSize(20, 20)) << id;
        // pixel() returns alpha in the top byte, and the mask removes it: an opaque magenta
        // 0xFFFF00FF becomes 0xFF00FF. The corner must have the key colour and the centre must
        // not, which rules out a blank image.
        EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFF00FFu) << id;
        EXPECT_NE(image.pixel(10, 10) & 0xFFFFFF, 0xFF00FFu) << id;
    }
}

TEST_F(LensDialogTest, TheDigitalZoomBoxSwitchesBetweenTheLowestAndHighestMaximum) {
    Open();
    Make();
    ASSERT_TRUE(panel->IsControlEnabled(L::kDigitalZoom));
    ASSERT_TRUE(nlx_test::ClickControl(*panel, L::kDigitalZoom));
    // The box starts ticked because the maximum is 400, so the first click asks for the low end of
    // the range, 100. The request is read from `pending`, where it waits for the device.
    EXPECT_EQ(camera->GetCameraParameters()->digitalZoomMaximum.pending.load(), 100);
    ASSERT_TRUE(nlx_test::ClickControl(*panel, L::kDigitalZoom));
    EXPECT_EQ(camera->GetCameraParameters()->digitalZoomMaximum.pending.load(), 400);
}

TEST_F(LensDialogTest, IsRegisteredAndDisabledWithoutADevice) {
    const NLX_ComponentFactoryEntry* entry = NLX_FindComponentEntry(L"Dialog_Lens");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->titleStringId, 139);
    Make();
    for (int id : {L::kZoom, L::kZoomSpeed, L::kZoomTele, L::kMagnification, L::kSet, L::kWiper})
        EXPECT_FALSE(panel->IsControlEnabled(id)) << id;
    EXPECT_TRUE(panel->IsControlVisible(L::kDigitalZoom));
    EXPECT_FALSE(panel->IsControlVisible(L::kZoomLabel));
    EXPECT_EQ(List().lineEdit()->placeholderText(), "Zoom Magnification");
}

TEST_F(LensDialogTest, TheListHoldsThePresetsUpToTheOpticalMaximum) {
    Open();
    Make();
    EXPECT_EQ(Items(), (std::vector<std::wstring>{L"1x", L"1.3x", L"1.6x", L"2x", L"2.5x", L"3x",
                                                  L"3.5x", L"4x", L"4.5x", L"5x", L"6x", L"7x",
                                                  L"8x", L"9x", L"10x", L"11x", L"12x"}));
    // The item data holds the magnification in hundredths while the text is short: entry 16, the
    // last of 17, reads 12x and carries 1200.
    EXPECT_EQ(List().GetItemData(16), 1200);
    EXPECT_EQ(nlx_test::ReadText(*panel, L::kZoomText), L"Zoom: 1.00x");
    EXPECT_TRUE(panel->IsControlEnabled(L::kZoom));
    // Digital zoom is on: the slider reaches optical x digital, split at the optical end.
    EXPECT_TRUE(panel->Control<ui::CheckBox>(L::kDigitalZoom)->GetCheck());
    NLX_MultiPartSlider& slider = *panel->Control<NLX_MultiPartSlider>(L::kZoom);
    // The slider works on the camera's logarithmic zoom scale, not in hundredths, so its limits
    // and page step are compared with what the camera reports.
    EXPECT_EQ(slider.minimum(), camera->GetZoomLogMin());
    EXPECT_EQ(slider.maximum(), camera->GetZoomLogMax());
    EXPECT_EQ(slider.pageStep(), NLX_Camera::GetZoomLogDoublingStep());
    EXPECT_EQ(slider.singleStep(), 100);
}

// Follows typed values through parsing, clamping and the list. A preset such as 7 is only
// selected, while 3.25 gets an entry of its own at its sorted place.
TEST_F(LensDialogTest, ATypedMagnificationIsSentClampedAndListed) {
    Open();
    Make();
    SetTyped("7");
    EXPECT_EQ(Queued(NLX_CameraParameters::kZoom), Command(3, 0, 700));
    EXPECT_EQ(List().GetCount(), 17);
    ASSERT_GE(List().GetCurSel(), 0);
    EXPECT_EQ(List().GetItemText(List().GetCurSel()), L"7x");

    SetTyped("3.25");
    EXPECT_EQ(Queued(NLX_CameraParameters::kZoom), Command(3, 0, 325));
    // 3.25x falls between 3x at index 5 and 3.5x at index 6, so it takes index 6 and moves 3.5x to
    // 7. The new entry keeps the text as typed, without an x.
    ASSERT_EQ(List().GetCount(), 18);
    EXPECT_EQ(List().GetItemText(6), L"3.25");
    EXPECT_EQ(List().GetItemData(6), 325);
    EXPECT_EQ(List().GetItemData(5), 300);
    EXPECT_EQ(List().GetItemData(7), 350);
    EXPECT_EQ(nlx_test::ReadText(*panel, L::kZoomText), L"Zooming to 3.25x (1.00x)");

    // The first zoom report that finds the zoom settled.
    Axis(NLX_CameraParameters::kZoom).writeState = 0;
    // With both states at 0 the axis counts as settled, and the text drops its target. It still
    // reads 1.00x because the position was left at 100.
    Axis(NLX_CameraParameters::kZoom).readState = 0;
    FireCamera(1);
    EXPECT_EQ(nlx_test::ReadText(*panel, L::kZoomText), L"Zoom: 1.00x");

    SetTyped("60");
    // 60x is above the combined limit and becomes 4800; 0.5x below is raised to 100.
    EXPECT_EQ(Queued(NLX_CameraParameters::kZoom), Command(3, 0, 4800));
    SetTyped("0.5");
    EXPECT_EQ(Queued(NLX_CameraParameters::kZoom), Command(3, 0, 100));
    // The command left by 0.5 is cleared, so a new one would be noticed. The value stays at 100,
    // which is why the expected tuple still ends in it.
    Axis(NLX_CameraParameters::kZoom).command = 0;
    SetTyped("abc");
    EXPECT_EQ(Queued(NLX_CameraParameters::kZoom), Command(0, 0, 100));
}

TEST_F(LensDialogTest, EnterInTheListSets) {
    Open();
    Make();
    // Qt gives keyboard focus only within the active window, and the default button checked below
    // depends on the list's edit having it.
    QApplication::setActiveWindow(&host);
    panel->Control<NLX_ComboBoxEnum>(L::kMagnification)->setEditText(QString());
    ASSERT_TRUE(nlx_test::TypeInto(*panel, L::kMagnification, "2.5"));
    EXPECT_EQ(panel->GetDefaultButton(), L::kSet);
    QTest::keyClick(List().lineEdit(), Qt::Key_Return);
    EXPECT_EQ(Queued(NLX_CameraParameters::kZoom), Command(3, 0, 250));
    EXPECT_EQ(List().GetCount(), 17);
}

TEST_F(LensDialogTest, HeldButtonsMoveTheirAxisUntilReleased) {
    Open();
    // Each axis gets a different speed, so a button that used the speed of another axis would fail
    // its case.
    Axis(NLX_CameraParameters::kZoom).defaultSpeed = 30000;
    Axis(NLX_CameraParameters::kFocus).defaultSpeed = 20000;
    Axis(NLX_CameraParameters::kIris).defaultSpeed = 10000;
    Make();
    struct Case {
        int id;
        int32_t axis;
        int32_t speed;
    };
    for (const Case& c : {Case{L::kZoomTele, NLX_CameraParameters::kZoom, 30000},
                          Case{L::kZoomWide, NLX_CameraParameters::kZoom, -30000},
                          Case{L::kFocusFar, NLX_CameraParameters::kFocus, 20000},
                          Case{L::kFocusNear, NLX_CameraParameters::kFocus, -20000},
                          Case{L::kIrisClose, NLX_CameraParameters::kIris, 10000},
                          Case{L::kIrisOpen, NLX_CameraParameters::kIris, -10000}}) {
        QWidget* button = panel->GetControl(c.id);
        QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        // Tele, far and close run at the positive default speed, their opposites at the negated
        // one. Leaving the button replaces command 4 by command 1 with speed 0.
        EXPECT_EQ(Queued(c.axis), Command(4, c.speed, 0)) << c.id;
        // Leaving the button ends the press.
        QTest::mouseMove(button, button->rect().bottomRight() + QPoint(20, 20));
        EXPECT_EQ(Queued(c.axis), Command(1, 0, 0)) << c.id;
        // The press already ended when the pointer left; this release only completes the mouse
        // sequence before the next button is pressed.
        QTest::mouseRelease(button, Qt::LeftButton, {},
                            button->rect().bottomRight() + QPoint(20, 20));
    }
}

TEST_F(LensDialogTest, TheSpeedTipNamesTheDefaultSpeedsClass) {
    Open();
    Make();
    struct Case {
        int32_t speed;
        const wchar_t* text;
    };
    // The range up to 65535 is split in thirds: 65535 / 3 = 21845 is the last speed called low,
    // and 21846 is the first called medium.
    for (const Case& c : {Case{50000, L"Zoom Speed: High"}, Case{10000, L"Zoom Speed: Low"},
                          Case{21845, L"Zoom Speed: Low"}, Case{21846, L"Zoom Speed: Medium"},
                          Case{65535, L"Zoom Speed: High"}}) {
        // No event follows the change, so the tip has to be worked out from the camera's current
        // speed at the time it is asked for.
        Axis(NLX_CameraParameters::kZoom).defaultSpeed = c.speed;
        EXPECT_EQ(Tip(L::kZoomSpeed), c.text) << c.speed;
    }
    EXPECT_EQ(Tip(L::kZoom), L"Zoom: 1.00x");
}

TEST_F(LensDialogTest, TheSpeedSliderWritesTheDefaultSpeed) {
    Open();
    Axis(NLX_CameraParameters::kZoom).defaultSpeed = 0xFFFF;
    Make();
    NLX_MultiPartSlider& slider = *panel->Control<NLX_MultiPartSlider>(L::kZoomSpeed);
    EXPECT_EQ(slider.value(), 9);
    slider.setFocus();
    QTest::keyClick(&slider, Qt::Key_Left);
    EXPECT_EQ(slider.value(), 8);
    // The full speed 0xFFFF showed as 9. After one step left the camera's speed is mapped to the
    // same 1 to 9 scale and gives 8, so the key press reached the camera and not just the slider.
    EXPECT_EQ(camera->MapZoomSpeedDefault(1, 9), 8);
}

TEST_F(LensDialogTest, TheWiperTakesTheIrisRowWhileTheIrisIsHidden) {
    // Set before Make, so the panel's first layout is already the one without the iris row.
    NLX_SetGlobalOption(2, false);
    Open();
    Make();
    EXPECT_EQ(panel->ControlRect(L::kWiper).top(), panel->ControlRect(L::kAutoIris).top());
    for (int id : {L::kAutoIris, L::kIrisOpen, L::kIrisClose})
        EXPECT_FALSE(panel->IsControlVisible(id)) << id;
    EXPECT_TRUE(panel->IsControlVisible(L::kWiper));
    int width = 0;
    int shortHeight = 0;
    panel->GetMinimumSize(width, shortHeight);

    NLX_SetGlobalOption(2, true);
    // The open panel learns of the changed option through this event, then shows the iris controls
    // and moves the wiper down to a row of its own, which also raises the minimum height.
    NLX_ModelSettingEvent event(model.get(), NLX_MODEL_SETTING_DEVELOPER_MODE);
    model->GetSettingEventSource().Fire(event, nullptr);
    EXPECT_GT(panel->ControlRect(L::kWiper).top(), panel->ControlRect(L::kAutoIris).top());
    for (int id : {L::kAutoIris, L::kIrisOpen, L::kIrisClose})
        EXPECT_TRUE(panel->IsControlVisible(id)) << id;
    int fullHeight = 0;
    panel->GetMinimumSize(width, fullHeight);
    EXPECT_GT(fullHeight, shortHeight);
}

TEST_F(LensDialogTest, ReadStatesStillToComeKeepTheBoxes) {
    Open();
    camera->GetCameraParameters()->autoFocus.value = 1;
    Make();
    EXPECT_TRUE(panel->Control<ui::CheckBox>(L::kAutoFocus)->GetCheck());
    camera->GetCameraParameters()->autoFocus.value = 0;
    // A read state other than 0 marks the value as not yet dependable, so the box keeps its tick
    // although the value is already 0. Once the state is 0, the same event clears it.
    camera->GetCameraParameters()->autoFocus.readState = 311;
    FireCamera(5);
    EXPECT_TRUE(panel->Control<ui::CheckBox>(L::kAutoFocus)->GetCheck());
    camera->GetCameraParameters()->autoFocus.readState = 0;
    FireCamera(5);
    EXPECT_FALSE(panel->Control<ui::CheckBox>(L::kAutoFocus)->GetCheck());
}

TEST_F(LensDialogTest, DraggingTheZoomSliderZoomsAtEveryStepAndNotOnRelease) {
    Open();
    Make();
    NLX_MultiPartSlider& slider = *panel->Control<NLX_MultiPartSlider>(L::kZoom);
    std::vector<Command> sent;
    // Records the queued command only when it differs from the last one noted. Three positions
    // give three entries, and a different command queued on release would show up as a fourth.
    auto note = [&] {
        const Command now = Queued(NLX_CameraParameters::kZoom);
        if (sent.empty() || sent.back() != now)
            sent.push_back(now);
    };
    // Qt reports setSliderPosition as a drag only while the slider is down, so this has to come
    // before the moves.
    slider.setSliderDown(true);
    for (int position : {1000, 2000, 3000}) {
        slider.setSliderPosition(position);
        note();
    }
    slider.setSliderDown(false);
    note();
    ASSERT_EQ(sent.size(), 3u);
    for (const Command& c : sent) {
        EXPECT_EQ(std::get<0>(c), 3);
        // Drags carry speed 127, unlike typed values, which are queued with speed 0.
        EXPECT_EQ(std::get<1>(c), 127);
    }
    EXPECT_LT(std::get<2>(sent[0]), std::get<2>(sent[1]));
    EXPECT_LT(std::get<2>(sent[1]), std::get<2>(sent[2]));
}

TEST_F(LensDialogTest, TextsDoNotFollowACommaDecimalLocale) {
    // The result is copied into a string because the pointer setlocale returns may be overwritten
    // by the next call.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.utf8"), nullptr);
    Open();
    Make();
    SetTyped("3.25");
    // Under a comma locale, C number parsing would stop at the point and read 3.25 as 3, giving
    // 300.
    EXPECT_EQ(Queued(NLX_CameraParameters::kZoom), Command(3, 0, 325));
    EXPECT_EQ(List().GetItemText(6), L"3.25");
    Axis(NLX_CameraParameters::kZoom).writeState = 0;
    Axis(NLX_CameraParameters::kZoom).readState = 0;
    FireCamera(1);
    EXPECT_EQ(nlx_test::ReadText(*panel, L::kZoomText), L"Zoom: 1.00x");
    std::setlocale(LC_ALL, previous.c_str());
}

}  // namespace
