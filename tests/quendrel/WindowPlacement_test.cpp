/*
 * Checks that the main frame's place on screen survives a stop and a restart by way of the
 * settings file. The AppTest cases start the application, move or maximise the frame, stop it, and
 * then read the stored values or start it again. Two further cases need a given set of screens, so
 * they are disabled in a plain run, and the last test runs them in child processes. Those two
 * share one folder, and the saving one has to finish before the restoring one starts.
 */
#include "quendrel/shell/WindowPlacement.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>

#include "AppTest.h"
#include "core/SettingsQuendrel.h"

namespace {

using nlx_test::AppTest;
using nlx_test::ReadFile;

TEST_F(AppTest, AFrameClosedMaximisedComesBackMaximised) {
    ASSERT_TRUE(Start());
    CMainFrame* frame = app->GetMainWindow();
    frame->setGeometry(100, 120, 700, 500);
    frame->showMaximized();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return frame->isMaximized(); }));
    EXPECT_EQ(CloseAndStop(), 0);
    const std::string settings = ReadFile(SettingsPath());
    // The normal rectangle is stored, not the maximised one. The bottom is top plus height, 120 +
    // 500 = 620, where QRect::bottom() would give 619.
    EXPECT_NE(settings.find("MainWndLeft=100\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("MainWndBottom=620\n"), std::string::npos);
    EXPECT_NE(settings.find("MainWndMax=1\n"), std::string::npos);

    ASSERT_TRUE(Start());
    // The second start has a main window of its own, so the pointer from the first run must not be
    // used again.
    frame = app->GetMainWindow();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return frame->isMaximized(); }));
    frame->showNormal();
    // The window system gives the normal rectangle back after the state.
    EXPECT_TRUE(nlx_test::PumpUntil([&] {
        return !frame->isMaximized() && frame->geometry() == QRect(100, 120, 700, 500);
    })) << frame->geometry().x()
        << " " << frame->geometry().y() << " " << frame->geometry().width() << " "
        << frame->geometry().height();
    EXPECT_EQ(CloseAndStop(), 0);
    EXPECT_NE(ReadFile(SettingsPath()).find("MainWndMax=0\n"), std::string::npos);
}

TEST_F(AppTest, ARectangleNeverStoredLeavesTheFrameWhereItIsPut) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(CloseAndStop(), 0);
    // Written after the first run has stopped, because a stopping application stores its own
    // rectangle and would overwrite these values.
    WriteSettings(StoredSoftwareDate() +
                  "\n[Settings]\nMainWndLeft=-1\nMainWndTop=-1\nMainWndRight=-1\n"
                  "MainWndBottom=-1\nMainWndMax=0\n");
    // A window that nobody placed shows where the platform puts one by default, and the frame has
    // to land on the same spot.
    QMainWindow plain;
    plain.show();
    ASSERT_TRUE(Start());
    CMainFrame* frame = app->GetMainWindow();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return frame->isVisible(); }));
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_EQ(frame->pos(), plain.pos());
    EXPECT_EQ(CloseAndStop(), 0);
}

// In a child process: a frame at (3000, 100) on the second of two screens
// is saved into the folder the parent gives.
class PlacementChild : public AppTest {
  protected:
    PlacementChild() : AppTest(std::getenv("NLX_TEST_PLACEMENT_HOME")) {}
};

// GoogleTest skips a DISABLED_ name unless it is told to run it, so a plain run on a machine with
// other screens does not fail here.
TEST_F(PlacementChild, DISABLED_SavesOnTheSecondScreen) {
    ASSERT_EQ(QGuiApplication::screens().size(), 2);
    ASSERT_TRUE(Start());
    CMainFrame* frame = app->GetMainWindow();
    // The second screen covers x from 1920 up to 3840, so a frame from 3000 to 3800 lies wholly on
    // it.
    frame->setGeometry(3000, 100, 800, 600);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return frame->geometry().left() == 3000; }));
    EXPECT_EQ(CloseAndStop(), 0);
    const std::string settings = ReadFile(SettingsPath());
    EXPECT_NE(settings.find("MainWndLeft=3000\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("MainWndRight=3800\n"), std::string::npos);
}

// Then on one screen, whose work area it comes back into.
TEST_F(PlacementChild, DISABLED_RestoresOnTheRemainingScreen) {
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_TRUE(Start());
    CMainFrame* frame = app->GetMainWindow();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return frame->isVisible(); }));
    EXPECT_TRUE(work.contains(frame->geometry())) << frame->geometry().left();
    // Only the horizontal place has to change: for a width of 800 on a screen 1920 wide the left
    // edge can be at most 1120, while the top and the size already fit.
    EXPECT_EQ(frame->geometry().top(), 100);
    EXPECT_EQ(frame->geometry().size(), QSize(800, 600));
    EXPECT_EQ(CloseAndStop(), 0);
}

TEST(WindowPlacement, ARectangleFromAScreenNoLongerThereComesOntoTheRemainingOne) {
    nlx_test::TempFolder folder;
    const std::string two = folder / "two.json";
    const std::string one = folder / "one.json";
    std::ofstream(two) << R"({"screens": [
        {"name": "A", "x": 0, "y": 0, "width": 1920, "height": 1080},
        {"name": "B", "x": 1920, "y": 0, "width": 1920, "height": 1080}]})";
    std::ofstream(one) << R"({"screens": [
        {"name": "A", "x": 0, "y": 0, "width": 1920, "height": 1080}]})";
    // Set before either child starts, so that both inherit it and work on the same settings file.
    nlx_test::ScopedEnvironment home("NLX_TEST_PLACEMENT_HOME", folder.Path().string());
    std::string output;
    // An assertion that ends the test, since without a saved rectangle the second child would have
    // nothing to restore.
    ASSERT_EQ(nlx_test::RunTestsInChild("PlacementChild.DISABLED_SavesOnTheSecondScreen",
                                        "offscreen:configfile=" + two, output),
              0)
        << output;
    EXPECT_EQ(nlx_test::RunTestsInChild("PlacementChild.DISABLED_RestoresOnTheRemainingScreen",
                                        "offscreen:configfile=" + one, output),
              0)
        << output;
}

}  // namespace
