/*
 * Drives the tour panel and the tour and preset bar against a simulated camera that the fixture
 * adds to a model. Edits in the steps list land in the model's record of the device, which the
 * tests read back through the controller, while the store and delete commands go on to the
 * camera's own tours, read under its lock. The panel and the bar meet through the model's
 * selections, so a choice in one shows in the other. Open() has to come first, because the panel
 * and the bar show the device it makes current.
 */
#include "quendrel/panels/TourDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <memory>

#include "camera/CameraCallback.h"
#include "core/WorkerThread.h"
#include "platform/ui/DockModel.h"
#include "platform/ui/Frame.h"
#include "platform/ui/QtString.h"
#include "quendrel/panels/RegisterQuendrelPanels.h"
#include "quendrel/panels/SetupDialog.h"
#include "quendrel/panels/TourPresetBar.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "uiframework/PanelTest.h"
#include "video-pipeline/ProgramResources.h"

namespace {

using T = NLX_TourDialog;

// The bar, counting the model settings that reach it.
class CountingBar : public NLX_TourPresetBar {
  public:
    using NLX_TourPresetBar::NLX_TourPresetBar;
    // Counts first and then forwards, so the bar still acts on the event as it would without the
    // counter. The test compares with a count taken beforehand, not with zero, as events may
    // arrive while the bar is being attached.
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override {
        ++settings;
        return NLX_TourPresetBar::OnSettingEvent(event);
    }
    int settings = 0;
};

class TourDialogTest : public nlx_test::PanelTest {
  protected:
    TourDialogTest() { NLX_RegisterQuendrelPanels(); }
    // Undoes MakeBar() and Open() while the members still exist: the bar leaves the model, the
    // held semaphore is given back, and then the pump lets the work that was waiting on it run out
    // before the camera goes away.
    ~TourDialogTest() override {
        if (bar != nullptr)
            bar->GetModelView().AttachModel(nullptr, nullptr);
        // Released only if Open() really took it; an extra release would push the count past the 1
        // that the wait below looks for.
        if (camera != nullptr && walkHeld)
            camera->GetSettingSemaphore().Release(1);
        if (camera != nullptr)
            nlx_test::PumpUntil([&] {
                // A count of 1 means the semaphore is free again. The other two conditions cover
                // work that has been handed on already: children of the camera and entries still
                // queued on the worker thread.
                return camera->GetSettingSemaphore().GetCount() == 1 &&
                       camera->GetChildCount() == 0 &&
                       NLX_WorkerThread::Instance()->GetQueuedCount() == 0;
            });
    }
    // Tours of four points on a device whose walk stays held, so that what
    // the panel writes stays where the test reads it.
    void Open(int32_t tours = 3, int32_t presets = 3, int32_t points = 4) {
        auto made = std::make_unique<nlx_test::ShellCamera>();
        // The plain pointer is taken before ownership moves to the model in AddDevice(), and it
        // serves the tests from then on.
        camera = made.get();
        for (int32_t feature : {13, 14}) camera->SetFeature(feature, true);
        camera->SetAllReadStates(0);
        camera->GetPresets().count = presets;
        camera->SetTours(tours, points);
        // Tour index 1 exists only with two or more tours. Its first point gets preset index 2 and
        // dwell 30, which the list shows as "3", "Preset 3" and "30".
        if (tours > 1)
            camera->SetTourPoint(1, 0, 2, 30);
        // Taken before the device is added, so that its walk finds the semaphore held. Wait(0)
        // does not block; the result is remembered for the destructor.
        walkHeld = camera->GetSettingSemaphore().Wait(0) == NLX_STATUS_OK;
        EXPECT_EQ(model->AddDevice(std::move(made)), NLX_STATUS_OK);
        EXPECT_EQ(model->SetCurrentDevice(camera), NLX_STATUS_OK);
    }
    // The caller stores the result in panel before using Steps(), Tours(), OpenAt() or Run(),
    // which all go through that member.
    T* Make() {
        T* made = MakePanel<T>();
        made->resize(400, 300);
        // Qt reports a focus widget only inside the active window, and Key() depends on having
        // one.
        QApplication::setActiveWindow(&host);
        return made;
    }
    NLX_ListCtrlEdit& Steps() { return *panel->GetSteps(); }
    NLX_ComboBoxEnum& Tours() { return *panel->Control<NLX_ComboBoxEnum>(T::kTours); }
    // Reads the points through the controller from the model's record, not from the camera, so it
    // sees edits that have not been stored on the device.
    NLX_DeviceTourRow Points(int32_t tour = 0) {
        NLX_DeviceTourRow row;
        EXPECT_EQ(controller.GetTourPoints(camera, tour, row), NLX_STATUS_OK);
        return row;
    }
    // Writes straight into the record of tour 0 and raises no event. Tests that check the
    // displayed text therefore call it before Make(); the store command picks up later changes
    // from the record. The row must be below the point count given to Open(), and -1 stands for an
    // unset preset or dwell.
    void SetPoint(int row, int32_t preset, int32_t dwell) {
        NLX_DeviceRecord* record = nullptr;
        ASSERT_EQ(model->GetDeviceRecord(camera, record), NLX_STATUS_OK);
        record->tours[0][static_cast<size_t>(row)] = {preset, dwell};
    }
    void Fire(int32_t code) {
        NLX_ModelCameraSettingEvent event(model.get(), camera, code);
        model->GetDeviceEventSource().Fire(event, nullptr);
    }
    // A click on the cell, which opens its editor.
    void ClickCell(int row, int column) {
        const QRect cell = Steps().GetSubItemRect(row, column);
        ASSERT_FALSE(cell.isEmpty());
        // The cell's rectangle is relative to the list, but the click is sent to the viewport, so
        // the viewport's offset within the list is taken off. Without that the click would miss by
        // this offset.
        QTest::mouseClick(Steps().viewport(), Qt::LeftButton, {},
                          cell.center() - Steps().viewport()->pos());
    }
    // The cell's editor is the one open.
    bool OpenAt(int row, int column) {
        // Names are edited in the combo box, the other columns in the edit box. The accessors take
        // no cell, so the position check below is what tells one row from another.
        QWidget* editor = column == T::kPresetNameColumn ? static_cast<QWidget*>(Steps().ComboBox())
                                                         : static_cast<QWidget*>(Steps().EditBox());
        return Steps().IsEditing() && editor != nullptr && editor->isVisible() &&
               Steps().GetSubItemRect(row, column).contains(editor->geometry().center());
    }
    // Sends the key to whichever widget has the focus, as a keyboard would. After a cell opens
    // that is its editor, so a chain of Key() calls also checks that the focus moves along.
    void Key(Qt::Key key) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
    }
    // Opens the cell, puts the text in its editor and commits it.
    NLX_Status Edit(int column, int row, const std::wstring& text) {
        // The list takes the column before the row, and so does this helper, whereas ClickCell()
        // and OpenAt() take the row first. A status from either the opening or the commit reaches
        // the caller, which is how a refused value shows.
        NLX_Status status = Steps().BeginEdit(column, row);
        if (status != NLX_STATUS_OK)
            return status;
        if (column == T::kPresetNameColumn)
            Steps().ComboBox()->setEditText(ui::ToQString(text));
        else
            Steps().EditBox()->setText(ui::ToQString(text));
        return Steps().EndEdit(false, true);
    }
    // A null second argument carries the command out; passing a CommandUpdate instead asks for its
    // state.
    void Run(int command) { EXPECT_TRUE(panel->Commands().OnCmdMsg(command, nullptr)); }
    // The bar in a frame of its own, attached to the model.
    void MakeBar() {
        // The commands exist before the bar because the bar keeps working with them, and the model
        // is attached last, once the bar is created and sits in its frame.
        frame = std::make_unique<ui::Frame>();
        commands = std::make_unique<NLX_TourPresetCommands>(controller);
        bar = new CountingBar(59420, *commands, nullptr, frame.get());
        ASSERT_EQ(bar->Create(), NLX_STATUS_OK);
        frame->AddBar(bar, ui::kDockSiteTop);
        frame->show();
        bar->GetModelView().AttachModel(model.get(), &controller);
    }
    // Setting the index from code does not send Qt's activated signal, which stands for a choice
    // made by the user, so it is sent by hand.
    static void Choose(NLX_ComboBoxEnum& list, int index) {
        list.SetCurSel(index);
        list.activated(index);
    }

    // Owned by the model once Open() has added it.
    nlx_test::ShellCamera* camera = nullptr;
    bool walkHeld = false;
    T* panel = nullptr;
    // Declared before the frame, so that it is destroyed after the frame and the bar inside it,
    // which refers to these commands.
    std::unique_ptr<NLX_TourPresetCommands> commands;
    std::unique_ptr<ui::Frame> frame;
    CountingBar* bar = nullptr;  // the frame's
};

TEST_F(TourDialogTest, TheStepsListShowsTheSelectedTour) {
    Open();
    panel = Make();
    NLX_ListCtrlEdit& steps = Steps();
    // The columns share the list's width at its design size.
    ASSERT_EQ(steps.GetColumnCount(), 4);
    int client = 0;
    for (int i = 0; i < 4; ++i) client += steps.columnWidth(i);
    // The widths are in the ratio 2:5:6:3 of sixteenths, and the last column also takes the
    // remainder of the division. With 330 pixels the unit is 20 and the columns are 40, 100, 120
    // and 70.
    const int unit = client / 16;
    EXPECT_GT(unit, 0);
    EXPECT_EQ(steps.columnWidth(0), 2 * unit);
    EXPECT_EQ(steps.columnWidth(1), 5 * unit);
    EXPECT_EQ(steps.columnWidth(2), 6 * unit);
    EXPECT_EQ(steps.columnWidth(3), client - 13 * unit);
    EXPECT_EQ(steps.headerItem()->text(3), QStringLiteral("Dwell Time"));
    EXPECT_EQ(Tours().GetItemText(2), L"Tour 3");
    ASSERT_EQ(steps.GetItemCount(), 4);
    // Steps are numbered from one, so row 3 reads "4". An unset preset shows as blank text.
    EXPECT_EQ(steps.GetItemText(3, 0), L"4");
    EXPECT_EQ(steps.GetItemText(0, 1), L"");
    // The toolbar sits below the combo, the label below the bar.
    NLX_ModelViewDialogToolBar* toolBar = panel->GetToolBar();
    ASSERT_NE(toolBar, nullptr);
    // QRect::bottom() is the last row inside the rectangle, so adding 1 gives the first free row;
    // the 4 is the gap between combo and toolbar.
    EXPECT_EQ(toolBar->geometry().top(), panel->ControlRect(T::kTours).bottom() + 1 + 4);
    EXPECT_EQ(panel->ControlRect(T::kStepsLabel).bottom() + 1, toolBar->geometry().bottom() + 1);

    ASSERT_TRUE(nlx_test::SelectItem(*panel, T::kTours, 1));
    EXPECT_EQ(steps.GetItemText(0, 1), L"3");
    EXPECT_EQ(steps.GetItemText(0, 2), L"Preset 3");
    EXPECT_EQ(steps.GetItemText(0, 3), L"30");
    // Starts at a value that is no tour, so the result must come from the controller.
    int32_t tour = -1;
    EXPECT_EQ(controller.GetSelectedTour(camera, tour), NLX_STATUS_OK);
    EXPECT_EQ(tour, 1);
}

TEST(TourStepImagesTest, AreSixteenPixelsOnTheKeyColour) {
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    ASSERT_TRUE(NLX_FindResourceBitmap(NLX_RESOURCE_BITMAP_TOUR_STEPS, bytes, count));
    QImage image;
    ASSERT_TRUE(image.loadFromData(bytes, static_cast<int>(count)));
    EXPECT_EQ(image.height(), NLX_TOUR_STEP_IMAGE_SIZE);
    // The images lie side by side in one strip, so the width has to be a whole number of them.
    EXPECT_EQ(image.width() % NLX_TOUR_STEP_IMAGE_SIZE, 0);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(255, 0, 255));
    // The middle of the first image must differ from the key colour, or nothing would be drawn
    // there.
    EXPECT_NE(image.pixelColor(8, 8), QColor(255, 0, 255));
}

TEST_F(TourDialogTest, StepEditsKeepToThePresetsAndTheDwellRange) {
    // The preset and dwell are what the record must hold after the edit, whether or not the edit
    // was accepted.
    struct Case {
        int column;
        const wchar_t* text;
        bool accepted;
        int32_t preset;
        int32_t dwell;
    };
    // The order matters, since all edits go to the same step and each builds on the last. Typed
    // numbers count from one: with three presets "3" stores index 2, while "0" and "4" are
    // refused. A refused edit leaves the earlier value, as "Elsewhere" leaves index 1, and an
    // empty text clears to -1. Dwell accepts 0 and 60 but not 61.
    const Case cases[] = {
        {T::kPresetNumberColumn, L"0", false, -1, -1},
        {T::kPresetNumberColumn, L"4", false, -1, -1},
        {T::kPresetNumberColumn, L"3", true, 2, -1},
        {T::kPresetNumberColumn, L"", true, -1, -1},
        {T::kPresetNameColumn, L"Preset 2", true, 1, -1},
        {T::kPresetNameColumn, L"Elsewhere", false, 1, -1},
        {T::kDwellColumn, L"61", false, 1, -1},
        {T::kDwellColumn, L"60", true, 1, 60},
        {T::kDwellColumn, L"0", true, 1, 0},
        {T::kDwellColumn, L"", true, 1, -1},
    };
    Open();
    panel = Make();
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.column) + " " + nlx_test::Narrow(c.text);
        EXPECT_EQ(Edit(c.column, 0, c.text) == NLX_STATUS_OK, c.accepted) << what;
        const NLX_DeviceTourPoint point = Points()[0];
        EXPECT_EQ(point.preset, c.preset) << what;
        EXPECT_EQ(point.dwell, c.dwell) << what;
    }
    EXPECT_EQ(Steps().GetItemText(0, 2), L"Preset 2");
}

TEST_F(TourDialogTest, EnterWalksTheCellsAndSuggestsTheNextPreset) {
    Open();
    // Preset index 1, shown as "2", gives the suggestion for the next step something to count on
    // from.
    SetPoint(0, 1, 15);
    panel = Make();
    NLX_ListCtrlEdit& steps = Steps();
    EXPECT_EQ(steps.GetItemText(0, 1), L"2");
    ClickCell(0, T::kDwellColumn);
    ASSERT_TRUE(steps.IsEditing());
    Key(Qt::Key_Return);
    // Step 2's preset cell, with the preset after step 1's.
    ASSERT_TRUE(OpenAt(1, T::kPresetNumberColumn));
    EXPECT_EQ(steps.EditBox()->text(), QStringLiteral("3"));
    Key(Qt::Key_Return);
    // Accepting the suggested "3" stores index 2, and the step also takes over the dwell of 15
    // from the step before it.
    EXPECT_EQ(Points()[1].preset, 2);
    EXPECT_EQ(Points()[1].dwell, 15);
    EXPECT_EQ(steps.GetItemText(1, 3), L"15");
    // Now in step 2's dwell cell; Escape leaves it as it was.
    ASSERT_TRUE(OpenAt(1, T::kDwellColumn));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(steps.IsEditing());
    // The last row's dwell goes on at the first row.
    ClickCell(3, T::kDwellColumn);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Points()[3].dwell, 5);
    EXPECT_TRUE(OpenAt(0, T::kPresetNumberColumn));
    Key(Qt::Key_Escape);
    // Enter with no cell open opens the selected row's preset.
    Key(Qt::Key_Return);
    EXPECT_TRUE(steps.IsEditing());
    Key(Qt::Key_Escape);
}

TEST_F(TourDialogTest, AfterAPresetChosenByNameTheSuggestionIsAName) {
    Open();
    SetPoint(0, 1, 10);
    panel = Make();
    NLX_ListCtrlEdit& steps = Steps();
    ClickCell(0, T::kPresetNameColumn);
    ASSERT_TRUE(OpenAt(0, T::kPresetNameColumn));
    // Clicking a name cell switches the panel to presets by name, which decides the column that
    // Enter opens in the next step.
    EXPECT_FALSE(panel->IsPresetByNumber());
    Key(Qt::Key_Return);
    ASSERT_TRUE(OpenAt(0, T::kDwellColumn));
    Key(Qt::Key_Return);
    ASSERT_TRUE(OpenAt(1, T::kPresetNameColumn));
    // Step 1 holds index 1, "Preset 2", so the suggestion is the name after it.
    EXPECT_EQ(steps.ComboBox()->currentText(), QStringLiteral("Preset 3"));
    Key(Qt::Key_Return);
    EXPECT_EQ(Points()[1].preset, 2);
    EXPECT_EQ(Points()[1].dwell, 10);
    Key(Qt::Key_Escape);
}

TEST_F(TourDialogTest, StoreTourStopsAtTheFirstIncompleteStep) {
    Open();
    SetPoint(0, 0, 10);
    // A preset without a dwell makes step 2 the first incomplete one, ahead of the empty steps
    // behind it.
    SetPoint(1, 1, -1);
    panel = Make();
    Run(T::kStoreTour);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"There is an invalid dwell time");
    EXPECT_TRUE(OpenAt(1, T::kDwellColumn));
    // Closes the editor that the failed store opened, so the next store starts with no cell open.
    Steps().CancelEdit(true);
    {
        // The braces let go of the camera's lock before the next command runs.
        NLX_LockObject hold(camera->GetLock());
        // Step 1 was complete, yet nothing of the tour has been written: a failed store leaves the
        // device's tour alone.
        EXPECT_EQ(camera->GetTours().entries[0].entryCount, 0);
    }
    // Now step 3 has a dwell but no preset, and completing step 2 makes step 3 the first to fail.
    SetPoint(2, -1, 20);
    SetPoint(1, 1, 20);
    Run(T::kStoreTour);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[1].text, L"There is an invalid preset selection");
    EXPECT_TRUE(OpenAt(2, T::kPresetNumberColumn));
    Steps().CancelEdit(true);
    SetPoint(2, 2, 20);
    Run(T::kStoreTour);
    EXPECT_EQ(boxes.Shown().size(), 2u);
    // Held to the end of the test, because the reference below points into the camera's own data.
    NLX_LockObject hold(camera->GetLock());
    const NLX_CameraTour& stored = camera->GetTours().entries[0];
    // The fourth step is wholly unset. It ends the tour and raises no message, so three of the
    // four points are stored.
    ASSERT_EQ(stored.entryCount, 3);
    EXPECT_EQ(stored.entries[1].preset, 1);
    EXPECT_EQ(stored.entries[2].dwell, 20);
}

TEST_F(TourDialogTest, DeleteAllEmptiesTheListAndTheDevicesTour) {
    Open();
    camera->SetTourPoint(0, 0, 1, 10);
    panel = Make();
    EXPECT_EQ(Steps().GetItemText(0, 3), L"10");
    Run(T::kDeleteAll);
    EXPECT_EQ(Steps().GetItemCount(), 0);
    // The list has no rows left, but the record keeps its points and resets them to -1.
    EXPECT_EQ(Points()[0].preset, -1);
    NLX_LockObject hold(camera->GetLock());
    EXPECT_EQ(camera->GetTours().entries[0].entryCount, 0);
    // The walk is still held, so the emptied tour stays marked as waiting to be written to the
    // device.
    EXPECT_EQ(camera->GetTours().entries[0].writeState.load(),
              NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN);
}

TEST_F(TourDialogTest, TheBarAndThePanelsShareTheSelections) {
    Open();
    panel = Make();
    auto* setup = MakePanel<NLX_SetupDialog>();
    MakeBar();
    NLX_ComboBoxEnum& tours = *bar->TourList();
    NLX_ComboBoxEnum& presets = *bar->PresetList();
    EXPECT_EQ(tours.GetCount(), 3);
    EXPECT_EQ(presets.GetItemText(2), L"Preset 3");
    EXPECT_TRUE(tours.isEnabled());
    // Taken after the attachment, so that just the choices below count.
    const int seen = bar->settings;
    Choose(tours, 1);
    EXPECT_EQ(Tours().GetSelectedValue(), 1);
    EXPECT_EQ(Steps().GetItemText(0, 3), L"30");
    Choose(presets, 2);
    EXPECT_EQ(setup->Control<NLX_ModelViewComboBoxEx>(NLX_SetupDialog::kPresets)->GetCurSel(), 2);
    // The bar's own two choices do not come back to it as setting events, whereas the panel's
    // choice further down arrives exactly once.
    EXPECT_EQ(bar->settings, seen);
    // The panel's choice moves the bar.
    ASSERT_TRUE(nlx_test::SelectItem(*panel, T::kTours, 2));
    EXPECT_EQ(tours.GetSelectedValue(), 2);
    EXPECT_EQ(bar->settings, seen + 1);
}

TEST_F(TourDialogTest, EnterOnTheBarsListsRunsTheirCommands) {
    Open();
    MakeBar();
    NLX_ComboBoxEnum& presets = *bar->PresetList();
    Choose(presets, 2);
    presets.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&presets, Qt::Key_Return);
    // The index counts from zero, so this is the third preset, the one chosen above.
    EXPECT_EQ(camera->GetLastGotoPreset(), 2);
    Choose(*bar->TourList(), 1);
    QTest::keyClick(bar->TourList(), Qt::Key_Return);
    EXPECT_EQ(camera->GetTours().entries[1].startRequested.load(), 1);
    // The buttons' commands through the frame's target.
    ui::CommandUpdate update(NLX_ID_STOP_TOUR);
    EXPECT_TRUE(commands->OnCmdMsg(NLX_ID_STOP_TOUR, &update));
    // A state that was never set counts as disabled here, so the handler must have enabled the
    // command itself.
    EXPECT_TRUE(update.enabled.value_or(false));
    EXPECT_TRUE(commands->OnCmdMsg(NLX_ID_STOP_TOUR, nullptr));
    EXPECT_EQ(camera->GetTours().entries[1].stopRequested.load(), 1);
    // The list's own identifier is not a command, so the target reports it as not handled.
    EXPECT_FALSE(commands->OnCmdMsg(NLX_ID_TOUR_PRESET_TOUR_LIST, nullptr));
}

TEST_F(TourDialogTest, WithoutToursBothListsStayEmpty) {
    // No tours, but still the default three presets: the preset list fills independently of the
    // tours.
    Open(0);
    panel = Make();
    MakeBar();
    EXPECT_EQ(Tours().GetCount(), 0);
    EXPECT_EQ(bar->TourList()->GetCount(), 0);
    EXPECT_EQ(Steps().GetItemCount(), 0);
    EXPECT_EQ(bar->PresetList()->GetCount(), 3);
    ui::CommandUpdate update(NLX_ID_START_TOUR);
    commands->OnCmdMsg(NLX_ID_START_TOUR, &update);
    // The fallback is true, so an untouched state fails the test; the command has to be disabled
    // explicitly.
    EXPECT_FALSE(update.enabled.value_or(true));
}

}  // namespace
