// The display program's main frame: the full-screen cycle and its way back,
// the menu bar on Alt in full screen, and the placement stored at close.

#include "display/app/MainFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include "core/Clock.h"
#include "display/config/SettingsMorikel.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/VideoHostWidget.h"
#include "support/LogCapture.h"
#include "support/gui/GuiTest.h"

namespace {

class MainFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(doc.OnNewDocument());
        frame.setGeometry(120, 90, 640, 480);
        frame.ShowInitialWindow();
        ASSERT_TRUE(nlx_test::PumpUntil([&] { return frame.isVisible(); }));
    }
    void TearDown() override { doc.OnCloseDocument(); }

    struct Look {
        QRect geometry;
        bool toolBar, statusBar, menuBar, frameless;
        bool operator==(const Look&) const = default;
    };
    Look Now() {
        return {frame.geometry(), frame.GetToolBar()->isVisible(), frame.statusBar()->isVisible(),
                frame.menuBar()->isVisible(),
                frame.windowFlags().testFlag(Qt::FramelessWindowHint)};
    }
    QRect Screen() { return QGuiApplication::primaryScreen()->geometry(); }

    nlx_test::LogCapture log;
    NLX_SettingsMorikel settings{nullptr};
    CMorikelDoc doc;
    ui::CommandMap app;
    CMainFrame frame{settings, doc, app};
};

TEST_F(MainFrameTest, F11ThreeTimesReturnsTheWindowAsItWas) {
    frame.GetToolBar()->hide();
    const Look before = Now();
    const QSize outer = frame.frameGeometry().size();
    ASSERT_FALSE(before.frameless);
    frame.Command(NLX_ID_FULL_SCREEN);
    EXPECT_EQ(frame.GetFullScreenMode(), NLX_FULL_SCREEN_WORKAREA);
    EXPECT_TRUE(Now().frameless);
    EXPECT_FALSE(frame.menuBar()->isVisible());
    EXPECT_FALSE(frame.statusBar()->isVisible());
    // a smaller window keeps its size (the frame it had, at most)
    EXPECT_GE(frame.width(), before.geometry.width());
    EXPECT_LE(frame.width(), outer.width());
    EXPECT_LE(frame.height(), outer.height());
    frame.Command(NLX_ID_FULL_SCREEN);
    EXPECT_EQ(frame.GetFullScreenMode(), NLX_FULL_SCREEN_MONITOR);
    EXPECT_EQ(frame.geometry(), Screen());
    // the view fills the screen edge to edge
    EXPECT_TRUE(nlx_test::PumpUntil([&] {
        return frame.GetMorikelView()->GetDisplayWidget()->geometry().size() == Screen().size();
    }));
    frame.Command(NLX_ID_FULL_SCREEN);
    EXPECT_EQ(frame.GetFullScreenMode(), NLX_FULL_SCREEN_NONE);
    EXPECT_EQ(Now(), before);
}

TEST_F(MainFrameTest, AWindowLargerThanTheScreenIsCutToTheWorkAreaAndEscLeaves) {
    const QRect screen = Screen();
    frame.setGeometry(screen.left() - 50, screen.top() - 40, screen.width() + 300,
                      screen.height() + 200);
    const QRect before = frame.geometry();
    frame.SetFullScreenMode(NLX_FULL_SCREEN_WORKAREA);
    EXPECT_EQ(frame.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    EXPECT_TRUE(frame.PreTranslateKeyDown(NLX_VK_ESCAPE));
    EXPECT_EQ(frame.GetFullScreenMode(), NLX_FULL_SCREEN_NONE);
    EXPECT_EQ(frame.geometry(), before);
    EXPECT_FALSE(frame.PreTranslateKeyDown(NLX_VK_ESCAPE))
        << "outside full screen Esc is the view's";
}

// A window that got its frame back elsewhere counts from the normal mode.
TEST_F(MainFrameTest, AFrameRestoredElsewhereCountsFromNormal) {
    frame.SetFullScreenMode(NLX_FULL_SCREEN_MONITOR);
    frame.setWindowFlag(Qt::FramelessWindowHint, false);
    frame.show();
    frame.Command(NLX_ID_FULL_SCREEN);
    EXPECT_EQ(frame.GetFullScreenMode(), NLX_FULL_SCREEN_WORKAREA);
    frame.SetFullScreenMode(NLX_FULL_SCREEN_NONE);
}

TEST_F(MainFrameTest, AltShowsTheMenuBarInFullScreenForTwoSeconds) {
    NLX_TestClock clock;
    frame.SetFullScreenMode(NLX_FULL_SCREEN_MONITOR);
    ASSERT_FALSE(frame.menuBar()->isVisible());
    QTest::keyClick(&frame, Qt::Key_Alt);
    EXPECT_TRUE(frame.menuBar()->isVisible());
    clock.Advance(1999);
    nlx_test::Pump();
    EXPECT_TRUE(frame.menuBar()->isVisible());
    clock.Advance(1);
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return !frame.menuBar()->isVisible(); }, 1000))
        << ui::HasTimer(&frame, 1) << " " << (frame.menuBar()->activeAction() != nullptr) << " "
        << (QApplication::activePopupWidget() != nullptr);
    frame.SetFullScreenMode(NLX_FULL_SCREEN_NONE);
    EXPECT_TRUE(frame.menuBar()->isVisible());
}

TEST_F(MainFrameTest, ClosingInFullScreenStoresTheNormalWindow) {
    NLX_WindowPlacement normal;
    NLX_GetWindowPlacementOnMonitor(&frame, normal);
    frame.SetFullScreenMode(NLX_FULL_SCREEN_MONITOR);
    ASSERT_EQ(frame.geometry(), Screen());
    frame.close();
    EXPECT_EQ(settings.mainWnd.value, normal.normalPosition);
    EXPECT_EQ(settings.mainWndMax.value, 0);
}

}  // namespace

namespace {

TEST(MainFrameFirstShow, TheDocumentsPlacementAndBarsWinOverTheSettings) {
    nlx_test::LogCapture log;
    NLX_SettingsMorikel settings{nullptr};
    settings.mainWnd.value = {10, 10, 300, 200};
    CMorikelDoc doc;
    ui::CommandMap app;
    CMainFrame frame{settings, doc, app};
    ASSERT_EQ(NLX_MainWindowPlacement::Current(), &frame);
    ASSERT_TRUE(doc.OnNewDocument());
    frame.noDocumentPlacement = false;
    frame.documentPlacement.normalPosition = {100, 80, 900, 680};
    frame.toolBarShown = false;
    frame.ShowInitialWindow();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return frame.isVisible(); }));
    NLX_WindowPlacement shown;
    NLX_GetWindowPlacementOnMonitor(&frame, shown);
    EXPECT_EQ(shown.normalPosition, frame.documentPlacement.normalPosition);
    EXPECT_FALSE(frame.GetToolBar()->isVisible());
    EXPECT_TRUE(frame.statusBar()->isVisible());
    EXPECT_TRUE(frame.GetMorikelView()->GetDisplayWidget()->isVisible()) << "the video is shown";
    doc.OnCloseDocument();
}

}  // namespace
