/*
 * Drives the overlay display editor the way a user does. The fixture builds an assignment record
 * from a test camera, a test copies it into the dialog, and a script run inside the modal loop
 * clicks cells, presses keys and closes the window. Results are read from the list's cell texts,
 * from the dialog's own record after OK, from the property codes the camera reports, or from a
 * profile saved to a folder and opened again. String table, help handler and settings instance are
 * global, so whatever is set for a test is put back when it ends.
 */
#include "quendrel/dialogs/video/EditVideoOverlayDisplayDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "OverlayFixture.h"
#include "camera/CameraPropertyRecorder.h"
#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/uiframework/ListCtrlEdit.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "support/TempFolder.h"
#include "support/gui/GuiTest.h"
#include "support/gui/RunModal.h"

namespace {

using Dialog = NLX_EditVideoOverlayDisplayDialog;

class OverlayDisplayEditorTest : public testing::Test {
  protected:
    void SetUp() override {
        NLX_RegisterStringTable(NLX_QuendrelStringTable());
        ASSERT_EQ(settings.Build(camera.get()), 0);
        // The row and column numbers in the tests rest on these sizes: five targets give toggle
        // columns 1 to 5 beside the name column, and four objects give rows 1 to 4 below the
        // marker row.
        ASSERT_EQ(settings.targets.size(), 5u);
        ASSERT_EQ(settings.objectTexts.size(), 4u);
    }
    void TearDown() override { NLX_RegisterStringTable({}); }

    static NLX_ListCtrlEdit& List(QWidget& modal) {
        auto* list = static_cast<ui::Window&>(modal).Control<NLX_ListCtrlEdit>(Dialog::kList);
        EXPECT_NE(list, nullptr);
        return *list;
    }
    // The cell rectangle is in the coordinates of the whole list, but mouse events are handled by
    // its viewport, so the point is mapped first. Without that, the header's height would shift
    // the click to another row.
    static void Click(NLX_ListCtrlEdit& list, int row, int column) {
        const QPoint at =
            list.viewport()->mapFrom(&list, list.GetSubItemRect(row, column).center());
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
    }
    // The column's cells from row 0 ("<Show on All>") down.
    static std::wstring Column(NLX_ListCtrlEdit& list, int column) {
        // Toggle cells give one character each, so the result reads as a row pattern: "00101"
        // means that rows 2 and 4 are on, which are objects 1 and 3.
        std::wstring cells;
        for (int row = 0; row < list.GetItemCount(); ++row) cells += list.GetItemText(row, column);
        return cells;
    }

    std::unique_ptr<NLX_Camera> camera = nlx_test::OverlayFixtureCamera();
    NLX_OverlayDisplayAssignment settings;
};

TEST_F(OverlayDisplayEditorTest, OneToggleColumnPerOutputAndGridCell) {
    NLX_EditVideoOverlayDisplayWnd dialog;
    dialog.SetSettings(settings);
    const int result = nlx_test::RunModal(
        dialog, {[&](QWidget& modal) {
            NLX_ListCtrlEdit& list = List(modal);
            ASSERT_EQ(list.GetColumnCount(), 6);
            EXPECT_EQ(list.GetColumnEditor(0), NLX_LIST_EDIT_NONE);
            for (int c = 1; c <= 5; ++c) EXPECT_EQ(list.GetColumnEditor(c), NLX_LIST_EDIT_TOGGLE);
            EXPECT_EQ(list.headerItem()->text(0).toStdWString(), L"Overlay Object");
            EXPECT_EQ(list.headerItem()->text(4).toStdWString(), L"Quad (Row 1; Col 1)");
            ASSERT_EQ(list.GetItemCount(), 5);
            EXPECT_EQ(list.GetItemText(0, 0), L"<Show on All>");
            // The item data is the object index, with -1 for the marker. It runs one behind the
            // row, so row 4 carries object 3.
            EXPECT_EQ(list.GetItemData(0), -1);
            EXPECT_EQ(list.GetItemText(1, 0), L"1) Gate");
            EXPECT_EQ(list.GetItemData(4), 3);
            // Every target starts with every object.
            EXPECT_EQ(Column(list, 1), L"10000");
            EXPECT_GE(list.columnWidth(1), Dialog::kMinColumnWidth);
            EXPECT_EQ(list.currentItem(), list.topLevelItem(0));
            nlx_test::ClickControl(static_cast<ui::Window&>(modal), NLX_IDCANCEL);
        }});
    EXPECT_EQ(result, NLX_IDCANCEL);
}

TEST_F(OverlayDisplayEditorTest, TheMarkerAndSingleObjectsReplaceEachOther) {
    // Target 0 is column 1, and objects 1 and 3 sit in rows 2 and 4. Naming single objects also
    // drops the marker that each target starts with, which turns "10000" into "00101".
    ASSERT_EQ(settings.SetShown(0, 1, true), 0);
    ASSERT_EQ(settings.SetShown(0, 3, true), 0);
    NLX_EditVideoOverlayDisplayWnd dialog;
    dialog.SetSettings(settings);
    const int result =
        nlx_test::RunModal(dialog, {[&](QWidget& modal) {
                               NLX_ListCtrlEdit& list = List(modal);
                               EXPECT_EQ(Column(list, 1), L"00101");
                               // Turning the marker on clears the single objects of that column,
                               // and turning on an object clears the marker in turn.
                               Click(list, 0, 1);
                               EXPECT_EQ(Column(list, 1), L"10000");
                               Click(list, 1, 1);
                               EXPECT_EQ(Column(list, 1), L"01000");
                               // Space flips the cell whose toggle is open, Enter moves it down.
                               QTest::keyClick(&list, Qt::Key_Return);
                               // The click left the toggle open in row 1 and Return moved it to
                               // row 2, so Space adds object 1 and the column goes from "01000" to
                               // "01100".
                               QTest::keyClick(&list, Qt::Key_Space);
                               EXPECT_EQ(Column(list, 1), L"01100");
                               nlx_test::ClickControl(static_cast<ui::Window&>(modal), NLX_IDOK);
                           }});
    ASSERT_EQ(result, NLX_IDOK);
    EXPECT_TRUE(dialog.GetSettings().IsShown(0, 0));
    EXPECT_TRUE(dialog.GetSettings().IsShown(0, 1));
    EXPECT_FALSE(dialog.GetSettings().IsShown(0, -1));
    EXPECT_FALSE(settings.IsShown(0, 0)) << "the caller's record is a copy";

    nlx_test::PropertyRecorder recorder;
    camera->SetCallback(&recorder);
    settings = dialog.GetSettings();
    ASSERT_EQ(settings.Apply(camera.get()), 0);
    // The recorder is a local, while the camera belongs to the fixture and outlives it, so the
    // callback has to be removed before the test returns.
    camera->SetCallback(nullptr);
    EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{34, 34, 34, 242, 242}));
}

TEST_F(OverlayDisplayEditorTest, OpensWhereItWasClosedAndF1ShowsItsPage) {
    nlx_test::TempFolder folder;
    NLX_SettingsProfile profile(L"KVX", L"Quendrel", folder.Path().string());
    ASSERT_EQ(profile.Open(), 0);
    QRect closedAt;
    {
        // This store lives only inside the block, so the global instance is reset before the block
        // ends.
        NLX_SettingsQuendrel stored(&profile);
        NLX_SettingsQuendrel::SetInstance(&stored);
        NLX_EditVideoOverlayDisplayWnd dialog;
        dialog.SetSettings(settings);
        std::vector<std::wstring> pages;
        NLX_HelpTopicHandler previous =
            NLX_SetHelpTopicHandler([&pages](std::wstring_view page) { pages.emplace_back(page); });
        nlx_test::RunModal(dialog, {[&](QWidget& modal) {
                               QTest::keyClick(&List(modal), Qt::Key_F1);
                               // The left and top edges move by 30 and 20, the right and bottom
                               // ones by 90 and 60. The window is thus both moved and made 60
                               // wider and 40 higher, which tests position and size together.
                               modal.setGeometry(modal.geometry().adjusted(30, 20, 90, 60));
                               nlx_test::Pump();
                               // Read back from the window instead of computed, so the later
                               // comparison uses the geometry that it really got.
                               closedAt = modal.geometry();
                               nlx_test::ClickControl(static_cast<ui::Window&>(modal), NLX_IDOK);
                           }});
        // The handler holds a reference to the local page list and must be replaced before that
        // list goes out of scope.
        NLX_SetHelpTopicHandler(previous);
        EXPECT_EQ(pages, (std::vector<std::wstring>{L"dialog_editoverlaydisplay.htm"}));
        ASSERT_EQ(stored.Save(), 0);
        NLX_SettingsQuendrel::SetInstance(nullptr);
    }
    // A second profile is opened on the same folder, so the geometry can only come from what was
    // saved, not from the first store's memory.
    NLX_SettingsProfile reread(L"KVX", L"Quendrel", folder.Path().string());
    ASSERT_EQ(reread.Open(), 0);
    NLX_SettingsQuendrel stored(&reread);
    ASSERT_EQ(stored.Load(), 0);
    NLX_SettingsQuendrel::SetInstance(&stored);
    NLX_EditVideoOverlayDisplayWnd dialog;
    dialog.SetSettings(settings);
    nlx_test::RunModal(dialog, {[&](QWidget& modal) {
                           EXPECT_EQ(modal.geometry(), closedAt);
                           nlx_test::ClickControl(static_cast<ui::Window&>(modal), NLX_IDCANCEL);
                       }});
    NLX_SettingsQuendrel::SetInstance(nullptr);
}

}  // namespace
