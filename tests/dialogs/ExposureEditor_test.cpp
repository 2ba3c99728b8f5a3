/*
 * Checks the editor that spreads an exposure record over its controls and gathers it again. A test
 * fills params, OpenExposure hands them to the editor with a model 9 camera, and Accept presses OK
 * and returns the resulting record. The flags mask decides which rows are ticked and enabled, but
 * the values of cleared rows come back too. Changes to params have to be made before OpenExposure,
 * which is when the editor receives them.
 */
#include <QHelpEvent>
#include <QSlider>
#include <QToolTip>
#include <string>
#include <vector>

#include "EditorTest.h"
#include "quendrel/dialogs/tasks/EditExposureDialog.h"

namespace {

using Exposure = NLX_EditExposureDialog;

// Each row's box with its value controls.
const std::vector<std::pair<int, std::vector<int>>> kRows = {
    {Exposure::kSetMode, {Exposure::kMode}},
    {Exposure::kSetShutter, {Exposure::kShutter}},
    {Exposure::kSetDayNight, {Exposure::kDayNight}},
    {Exposure::kSetIris, {Exposure::kIris}},
    {Exposure::kSetGain, {Exposure::kGain}},
    {Exposure::kSetMaxAgc, {Exposure::kMaxAgc}},
    {Exposure::kSetBrightness, {Exposure::kBrightness}},
    {Exposure::kSetContrast, {Exposure::kContrast}},
    {Exposure::kSetExpComp, {Exposure::kExpCompMode, Exposure::kExpCompPosition}},
    {Exposure::kSetBacklight, {Exposure::kBacklight}},
    {Exposure::kSetIrCut, {Exposure::kIrCut}},
    {Exposure::kSetDefog, {Exposure::kDefog}},
    {Exposure::kSetHighSensitivity, {Exposure::kHighSensitivity}},
    {Exposure::kSetWdr, {Exposure::kWdr}},
};

class ExposureEditorTest : public nlx_test::EditorTest {
  protected:
    void OpenExposure() {
        camera = Camera(9);
        // The camera goes in along with the record because its model decides what the lists offer;
        // the counts in the tests are those of model 9.
        editor.SetParams(camera.get(), params);
        Open(editor);
    }
    QSlider* Slider(int id) { return editor.Control<QSlider>(id); }
    // Presses OK and reads into a fresh record, so what comes back is the editor's content and not
    // the input. Editing has to be finished before the call.
    NLX_stExposureParams Accept() {
        EXPECT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
        NLX_stExposureParams out;
        editor.GetParams(out);
        return out;
    }

    // Declared before the editor and so destroyed after it, because the editor is given a plain
    // pointer to the camera.
    std::unique_ptr<NLX_Camera> camera;
    NLX_stExposureParams params;
    Exposure editor;
};

TEST_F(ExposureEditorTest, ADefaultRecordSetsTheModeOnly) {
    OpenExposure();
    for (const auto& [box, values] : kRows) {
        // The box is checked in both directions, ticked for the mode row and clear for the others,
        // and the value controls must follow their box.
        EXPECT_EQ(Ticked(editor, box), box == Exposure::kSetMode) << box;
        for (int value : values)
            EXPECT_EQ(editor.IsControlEnabled(value), box == Exposure::kSetMode) << value;
    }
    EXPECT_EQ(Selected(editor, Exposure::kMode), L"Auto");
    EXPECT_EQ(Selected(editor, Exposure::kShutter), L"Auto");
    EXPECT_EQ(Selected(editor, Exposure::kDayNight), L"Auto");
    for (int id :
         {Exposure::kExpCompMode, Exposure::kBacklight, Exposure::kHighSensitivity, Exposure::kWdr})
        EXPECT_EQ(Selected(editor, id), L"Off") << id;
    for (int id : {Exposure::kIris, Exposure::kGain, Exposure::kMaxAgc, Exposure::kBrightness,
                   Exposure::kContrast, Exposure::kExpCompPosition, Exposure::kIrCut}) {
        EXPECT_EQ(Slider(id)->value(), 0) << id;
        EXPECT_EQ(Slider(id)->maximum(), 255) << id;
    }
    // The model's lists: model 9 offers six exposure modes, two wide dynamic
    // range modes and no defog, whose list holds only the placeholder.
    EXPECT_EQ(List(editor, Exposure::kMode)->GetCount(), 6);
    EXPECT_EQ(List(editor, Exposure::kMode)->GetItemText(5), L"Spot AE");
    EXPECT_EQ(List(editor, Exposure::kShutter)->GetCount(), 16);
    EXPECT_EQ(List(editor, Exposure::kWdr)->GetCount(), 2);
    EXPECT_EQ(Selected(editor, Exposure::kDefog), L"Unknown");
    // Starting from the input record makes this a round trip: fields the user did not touch must
    // come back as they went in.
    NLX_stExposureParams expected = params;
    expected.defogMode = -1;  // "Unknown" stays selected
    EXPECT_EQ(Accept(), expected);
}

TEST_F(ExposureEditorTest, TheMaskEnablesItsRowsOnly) {
    // 0x21 is 0x20 + 0x01, two bits, which tick the brightness and mode rows.
    params.flags = 0x21;
    OpenExposure();
    for (const auto& [box, values] : kRows) {
        const bool on = box == Exposure::kSetMode || box == Exposure::kSetBrightness;
        EXPECT_EQ(Ticked(editor, box), on) << box;
        for (int value : values) EXPECT_EQ(editor.IsControlEnabled(value), on) << value;
    }
}

TEST_F(ExposureEditorTest, BrightnessAndMaximumAgcGoToTheirOwnFields) {
    params.flags = NLX_EXP_FLAG_BRIGHTNESS | NLX_EXP_FLAG_MAX_AGC;
    OpenExposure();
    // The two numbers differ, so swapped fields would be noticed.
    Slider(Exposure::kBrightness)->setValue(200);
    Slider(Exposure::kMaxAgc)->setValue(90);
    const NLX_stExposureParams out = Accept();
    EXPECT_EQ(out.brightness, 200);
    EXPECT_EQ(out.maxAgc, 90);
    EXPECT_EQ(out.flags, NLX_EXP_FLAG_BRIGHTNESS | NLX_EXP_FLAG_MAX_AGC);
}

TEST_F(ExposureEditorTest, AnUnknownBacklightModeGoesWhenOneIsChosen) {
    params.flags = NLX_EXP_FLAG_BACKLIGHT_COMP;
    params.backlightCompMode = 5;
    OpenExposure();
    NLX_ComboBoxEnum* modes = List(editor, Exposure::kBacklight);
    EXPECT_EQ(modes->GetItemText(0), L"Unknown");
    EXPECT_EQ(modes->GetCurSel(), 0);
    Choose(editor, Exposure::kBacklight, L"On");
    // Choosing a real mode removed the placeholder from index 0, which leaves Off and On.
    EXPECT_EQ(modes->GetCount(), 2);
    EXPECT_EQ(Accept().backlightCompMode, 1);
}

TEST_F(ExposureEditorTest, ClearingExposureCompensationKeepsBothValues) {
    params.flags = NLX_EXP_FLAG_MODE | NLX_EXP_FLAG_EXP_COMP;
    params.expCompMode = 1;
    params.expCompPosition = 40;
    OpenExposure();
    EXPECT_EQ(Selected(editor, Exposure::kExpCompMode), L"On");
    Choose(editor, Exposure::kExpCompMode, L"Off");
    Slider(Exposure::kExpCompPosition)->setValue(77);
    // Unticks the row after both values were edited. The result loses the flag yet keeps the new
    // Off and 77, not the original 1 and 40.
    ASSERT_TRUE(nlx_test::ClickControl(editor, Exposure::kSetExpComp));
    EXPECT_FALSE(editor.IsControlEnabled(Exposure::kExpCompMode));
    EXPECT_FALSE(editor.IsControlEnabled(Exposure::kExpCompPosition));
    const NLX_stExposureParams out = Accept();
    EXPECT_EQ(out.flags, NLX_EXP_FLAG_MODE);
    EXPECT_EQ(out.expCompMode, 0);
    EXPECT_EQ(out.expCompPosition, 77);
}

TEST_F(ExposureEditorTest, ModeValuesTheModelLacksAreStoredAsUnknown) {
    // No row is ticked, and still both lists are read back on OK: the placeholder's -1 replaces
    // the stored 8 and 33.
    params.flags = 0;
    params.mode = 8;  // not a mode of model 9
    params.shutter = 33;
    OpenExposure();
    EXPECT_EQ(Selected(editor, Exposure::kMode), L"Unknown");
    EXPECT_EQ(Selected(editor, Exposure::kShutter), L"Unknown");
    const NLX_stExposureParams out = Accept();
    EXPECT_EQ(out.mode, -1);
    EXPECT_EQ(out.shutter, -1);
}

TEST_F(ExposureEditorTest, ThreeBoxesHaveTips) {
    OpenExposure();
    const struct {
        int box;
        const char* tip;
    } tips[] = {
        {Exposure::kSetExpComp, "Exposure Compensation"},
        {Exposure::kSetIrCut, "Lower threshold values cause the camera to tend to stay in color"},
        {Exposure::kSetWdr, "Wide Dynamic Range"},
    };
    for (const auto& tip : tips) {
        QWidget* box = editor.GetControl(tip.box);
        QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), box->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(box, &ask);
        // Checked first, since the text means nothing for this box unless its tip is up.
        ASSERT_TRUE(QToolTip::isVisible()) << tip.box;
        EXPECT_TRUE(QToolTip::text().contains(QString::fromUtf8(tip.tip))) << tip.box;
    }
    // Tips are shared by the whole application, so the last one is taken down before another test
    // can find it.
    editor.HideToolTip();
}

}  // namespace
