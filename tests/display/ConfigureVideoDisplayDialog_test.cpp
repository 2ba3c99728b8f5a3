// The configure-display dialog driven as the user does: the grid choice and
// typed sizes, the cell texts and their wrapping, masked passwords, and the
// walk through the cells with Enter.

#include "display/config/ConfigureVideoDisplayDialog.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <string>
#include <vector>

#include "core/UIServices.h"
#include "display/config/SettingsMorikel.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Lists.h"
#include "platform/ui/MonitorList.h"
#include "quendrel/uiframework/ListCtrlEdit.h"
#include "support/LogCapture.h"
#include "support/gui/GuiTest.h"
#include "support/gui/RunModal.h"

namespace {

using Dialog = NLX_ConfigureVideoDisplayDialog;

class ConfigureDisplayDialogTest : public ::testing::Test {
  protected:
    void Grid(int32_t columns, int32_t rows, std::vector<std::wstring> urls) {
        dialog.columns = columns;
        dialog.rows = rows;
        dialog.cellUrls = std::move(urls);
    }
    int Run(const nlx_test::ModalSteps& steps) { return nlx_test::RunModal(dialog, {steps}); }

    NLX_ListCtrlEdit& List() { return *dialog.List(); }
    QLineEdit* Editor() { return List().IsEditing() ? List().EditBox() : nullptr; }
    // Enter on the editor when one is open, else on the list.
    void Enter() {
        QWidget* target = Editor() != nullptr ? static_cast<QWidget*>(Editor()) : &List();
        QTest::keyClick(target, Qt::Key_Return);
    }
    void Type(const QString& text) {
        ASSERT_NE(Editor(), nullptr);
        Editor()->selectAll();
        QTest::keyClicks(Editor(), text);
    }
    std::wstring Cell(int column, int row) { return List().GetItemText(row, column + 1); }
    std::wstring Stored(int column, int row) {
        std::wstring url;
        dialog.GetCellUrl(column, row, url);
        return url;
    }

    nlx_test::LogCapture log;
    nlx_test::ScriptedDesktop desktop;
    NLX_ConfigureVideoDisplayWnd dialog;
};

TEST_F(ConfigureDisplayDialogTest, AWiderGridReflowsTheTextsInReadingOrder) {
    Grid(2, 2, {L"/a", L"/b", L"/c", L"/d"});
    EXPECT_EQ(Run([&](QWidget&) {
                  EXPECT_EQ(nlx_test::ReadText(dialog, Dialog::kGrid), L"2x2");
                  auto* combo = dialog.Control<ui::ComboBox>(Dialog::kGrid);
                  ASSERT_EQ(combo->GetCount(), 10);
                  ASSERT_TRUE(nlx_test::SelectItem(dialog, Dialog::kGrid,
                                                   combo->FindStringExact(-1, L"3x3")));
                  EXPECT_EQ(List().GetItemCount(), 3);
                  EXPECT_EQ(List().GetColumnCount(), 4);
                  EXPECT_EQ(List().GetItemText(2, 0), L"Row 3");
                  const std::vector<std::wstring> shown = {Cell(0, 0), Cell(1, 0), Cell(2, 0),
                                                           Cell(0, 1), Cell(1, 1)};
                  EXPECT_EQ(shown, (std::vector<std::wstring>{L"/a", L"/b", L"/c", L"/d", L""}));
                  nlx_test::ClickControl(dialog, NLX_IDOK);
              }),
              NLX_IDOK);
    EXPECT_EQ(dialog.columns, 3);
    EXPECT_EQ(dialog.rows, 3);
    EXPECT_EQ(Stored(0, 1), L"/d");
    EXPECT_EQ(dialog.cellUrls.size(), 36u);
    // outside the grid's columns or the list
    log.ExpectErrors();
    std::wstring url = L"x";
    EXPECT_EQ(dialog.GetCellUrl(3, 0, url), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(url, L"");
    EXPECT_EQ(dialog.GetCellUrl(0, 12, url), NLX_STATUS_INVALID_PARAMETER);
}

// A size not among the choices is added to them, in order.
TEST_F(ConfigureDisplayDialogTest, AnUnlistedGridSizeIsAddedAndSelected) {
    Grid(2, 3, {});
    Run([&](QWidget&) {
        auto* combo = dialog.Control<ui::ComboBox>(Dialog::kGrid);
        EXPECT_EQ(combo->GetCount(), 11);
        EXPECT_EQ(combo->GetItemText(3), L"2x3");
        EXPECT_EQ(combo->GetCurSel(), 3);
        EXPECT_EQ(List().GetItemCount(), 3);
        nlx_test::ClickControl(dialog, NLX_IDCANCEL);
    });
}

TEST_F(ConfigureDisplayDialogTest, TypedSizesBeyondTheLimitOrIncompleteBeep) {
    log.ExpectErrors();  // each refusal is traced
    Grid(2, 2, {});
    const struct {
        const char* typed;
        int32_t columns;
        int32_t rows;
        int beeps;  // one for every keystroke that leaves no valid size
    } cases[] = {
        {"5x8", 2, 2, 3}, {"4x0", 2, 2, 3}, {"4X4", 2, 2, 3},
        {"7x6", 2, 2, 3}, {"4x4", 4, 4, 2}, {"6x6", 6, 6, 2},
    };
    Run([&](QWidget&) {
        auto* combo = dialog.Control<ui::ComboBox>(Dialog::kGrid);
        for (const auto& entry : cases) {
            SCOPED_TRACE(entry.typed);
            desktop.beeps = 0;
            combo->lineEdit()->clear();
            ASSERT_TRUE(
                nlx_test::TypeInto(dialog, Dialog::kGrid, QString::fromLatin1(entry.typed)));
            EXPECT_EQ(desktop.beeps, entry.beeps);
            EXPECT_EQ(dialog.columns, entry.columns);
            EXPECT_EQ(dialog.rows, entry.rows);
            EXPECT_EQ(List().GetItemCount(), entry.rows);
            EXPECT_EQ(List().GetColumnCount(), entry.columns + 1);
        }
        nlx_test::ClickControl(dialog, NLX_IDCANCEL);
    });
}

// A host becomes the cameras' URL; an RTSP URL in any case and a media file
// path are kept as typed.
TEST_F(ConfigureDisplayDialogTest, TypedCellTextsAreWrappedOnlyWhenTheyAreAHost) {
    Grid(3, 1, {});
    EXPECT_EQ(Run([&](QWidget&) {
                  List().setFocus();
                  Enter();
                  Type(QStringLiteral("camhost"));
                  Enter();
                  Type(QStringLiteral("RTSP://camhost/s1"));
                  Enter();
                  Type(QStringLiteral("/srv/video/a.mkv"));
                  Enter();
                  EXPECT_EQ(Editor(), nullptr);
                  EXPECT_TRUE(dialog.isVisible());
                  Enter();
              }),
              NLX_IDOK);
    EXPECT_EQ(Stored(0, 0), L"rtsp://camhost:8554/qzVideo");
    EXPECT_EQ(Stored(1, 0), L"RTSP://camhost/s1");
    EXPECT_EQ(Stored(2, 0), L"/srv/video/a.mkv");
}

TEST_F(ConfigureDisplayDialogTest, APasswordShowsMaskedAndSurvivesAHostChange) {
    Grid(3, 1,
         {L"rtsp://op:secret7@127.0.0.9/v", L"rtsp://op:old@127.0.0.11/v",
          L"rtsp://op:kept@127.0.0.12/v"});
    Run([&](QWidget&) {
        EXPECT_EQ(Cell(0, 0), L"rtsp://op:*******@127.0.0.9/v");
        List().setFocus();
        Enter();
        ASSERT_NE(Editor(), nullptr);
        EXPECT_EQ(Editor()->text(), QStringLiteral("rtsp://op:*******@127.0.0.9/v"));
        Type(QStringLiteral("rtsp://op:*******@127.0.0.10/v"));
        Enter();
        Type(QStringLiteral("rtsp://op:new@127.0.0.11/v"));
        Enter();  // the third committed as it was shown
        Enter();
        EXPECT_EQ(Cell(0, 0), L"rtsp://op:*******@127.0.0.10/v");
        EXPECT_EQ(Cell(1, 0), L"rtsp://op:***@127.0.0.11/v");
        nlx_test::ClickControl(dialog, NLX_IDOK);
    });
    EXPECT_EQ(Stored(0, 0), L"rtsp://op:secret7@127.0.0.10/v");
    EXPECT_EQ(Stored(1, 0), L"rtsp://op:new@127.0.0.11/v");
    EXPECT_EQ(Stored(2, 0), L"rtsp://op:kept@127.0.0.12/v");
}

TEST_F(ConfigureDisplayDialogTest, EnterWalksTheCellsThenArmsCloseThenEndsWithOk) {
    Grid(2, 1, {L"/a", L"/b"});
    EXPECT_EQ(Run([&](QWidget&) {
                  List().setFocus();
                  Enter();
                  ASSERT_NE(Editor(), nullptr);
                  EXPECT_EQ(Editor()->text(), QStringLiteral("/a"));
                  Enter();
                  ASSERT_NE(Editor(), nullptr);
                  EXPECT_EQ(Editor()->text(), QStringLiteral("/b"));
                  Enter();
                  EXPECT_EQ(Editor(), nullptr);
                  EXPECT_TRUE(dialog.isVisible());
                  // F2 past the last cell opens nothing
                  QTest::keyClick(&List(), Qt::Key_F2);
                  EXPECT_EQ(Editor(), nullptr);
                  Enter();
              }),
              NLX_IDOK);
}

TEST_F(ConfigureDisplayDialogTest, EscClosesAnOpenEditorFirst) {
    Grid(1, 1, {L"/a"});
    dialog.autoplay = true;
    EXPECT_EQ(Run([&](QWidget&) {
                  EXPECT_TRUE(dialog.Control<ui::CheckBox>(Dialog::kAutoplay)->GetCheck());
                  List().setFocus();
                  Enter();
                  ASSERT_NE(Editor(), nullptr);
                  Type(QStringLiteral("/typed"));
                  QTest::keyClick(Editor(), Qt::Key_Escape);
                  EXPECT_EQ(Editor(), nullptr);
                  EXPECT_TRUE(dialog.isVisible());
                  QTest::keyClick(&List(), Qt::Key_Escape);
              }),
              NLX_IDCANCEL);
    EXPECT_EQ(Stored(0, 0), L"/a");
}

}  // namespace

namespace {

// The dialog comes back where it was closed.
TEST_F(ConfigureDisplayDialogTest, ReopensAtItsLastPlace) {
    NLX_SettingRect& saved = NLX_SettingsMorikel::Instance().configWndRect;
    saved.value = {-1, -1, -1, -1};
    Grid(1, 1, {});
    Run([&](QWidget&) {
        dialog.setGeometry(40, 30, 500, 380);
        nlx_test::ClickControl(dialog, NLX_IDOK);
    });
    const NLX_Rect closed = saved.value;
    EXPECT_EQ(closed.right - closed.left, 500);
    NLX_ConfigureVideoDisplayWnd again;
    nlx_test::RunModal(again, {[&](QWidget&) {
                           NLX_WindowPlacement placement;
                           NLX_GetWindowPlacementOnMonitor(&again, placement);
                           EXPECT_EQ(placement.normalPosition, closed);
                           nlx_test::ClickControl(again, NLX_IDCANCEL);
                       }});
    saved.value = {-1, -1, -1, -1};
}

}  // namespace
