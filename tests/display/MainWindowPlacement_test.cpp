// The main window's "window" element of a display document: read into the
// placement state and written back, fitted onto the screens of the stand-in.

#include "display/config/MainWindowPlacement.h"

#include <gtest/gtest.h>

#include <string>

#include "display/config/ConfigDisplay.h"
#include "display/config/MorikelDoc.h"
#include "support/LogCapture.h"
#include "support/UIServicesStandIn.h"

namespace {

// Builds a screen whose top edge lies at 0. The name follows from the primary flag alone, so two
// screens with the same flag would share one.
NLX_ScreenInfo Screen(int32_t x, int32_t width, int32_t height, bool primary) {
    NLX_ScreenInfo screen;
    screen.name = primary ? L"DP-1" : L"DP-2";
    screen.x = x;
    screen.width = width;
    screen.height = height;
    // The work area holds four edges, not a size, and stops 40 pixels above the screen's bottom.
    // Screen(1920, 1280, 1024, false) gives left 1920, top 0, right 1920 + 1280 = 3200 and bottom
    // 1024 - 40 = 984.
    screen.workArea = {x, 0, x + width, height - 40};
    screen.primary = primary;
    return screen;
}

// Puts the given window element ahead of a fixed 1 x 1 view, so a test states only the part it is
// about.
std::string Document(const std::string& window) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<display>" + window +
           "<view site=\"mainwindow\"><matrix>1,1</matrix></view></display>\n";
}

// Counts the bars being applied.
class Placement : public NLX_MainWindowPlacement {
  public:
    // Grows only through the ApplyBars override, so it shows whether a read reached the point of
    // applying the bars: 1 after a good read, 0 after failed ones or in full screen.
    int applied = 0;

  protected:
    void ApplyBars() override { ++applied; }
};

class MainWindowPlacementTest : public nlx_test::LogTest {
  protected:
    // One primary screen for every test, with a work area of 1920 x 1040. A test that needs more
    // screens replaces the list before it reads.
    MainWindowPlacementTest() { ui.SetScreens({Screen(0, 1920, 1080, true)}); }

    // The configuration is dropped on return; only the placement keeps what was read, and that is
    // what the tests look at.
    NLX_Status Read(const std::string& window) {
        NLX_ConfigDisplay config;
        return NLX_ReadDisplayDocument(Document(window), config, &placement);
    }
    // Writes an empty configuration, so the window element is the part that varies with the
    // placement. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    std::string Written() {
        NLX_ConfigDisplay config;
        std::string bytes;
        EXPECT_EQ(NLX_WriteDisplayDocument(config, &placement, bytes), NLX_STATUS_OK);
        return bytes;
    }

    nlx_test::UIServicesStandIn ui;
    Placement placement;
};

TEST_F(MainWindowPlacementTest, ALocationAndBarsReadAndWriteBackUnchanged) {
    // No test code registers the placement; constructing the fixture's member is enough to make it
    // the current one.
    EXPECT_EQ(NLX_MainWindowPlacement::Current(), &placement);
    ASSERT_EQ(Read("<window id=\"mainwindow\"><location>100,80,900,680</location>"
                   "<maximized>false</maximized><toolbar>false</toolbar>"
                   "<statusbar>true</statusbar></window>"),
              NLX_STATUS_OK);
    EXPECT_FALSE(placement.noDocumentPlacement);
    EXPECT_EQ(placement.documentPlacement.normalPosition, (NLX_Rect{100, 80, 900, 680}));
    EXPECT_EQ(placement.documentPlacement.showCommand, NLX_WindowPlacement::kShowNormal);
    EXPECT_FALSE(placement.toolBarShown);
    EXPECT_TRUE(placement.statusBarShown);
    EXPECT_EQ(placement.applied, 1);
    const std::string written = Written();
    EXPECT_NE(written.find("<window id=\"mainwindow\">"), std::string::npos) << written;
    EXPECT_NE(written.find("<location>100,80,900,680</location>"), std::string::npos) << written;
    EXPECT_NE(written.find("<maximized>false</maximized>"), std::string::npos) << written;
    EXPECT_NE(written.find("<toolbar>false</toolbar>"), std::string::npos) << written;
    EXPECT_NE(written.find("<statusbar>true</statusbar>"), std::string::npos) << written;
    // The window element must come before the view. A missing window element fails here too, since
    // npos is the largest value.
    EXPECT_LT(written.find("<window"), written.find("<view"));
    // and what was written reads again the same
    const NLX_WindowPlacement before = placement.documentPlacement;
    NLX_ConfigDisplay config;
    ASSERT_EQ(NLX_ReadDisplayDocument(written, config, &placement), NLX_STATUS_OK);
    EXPECT_EQ(placement.documentPlacement, before);
    EXPECT_FALSE(placement.toolBarShown);
}

TEST_F(MainWindowPlacementTest, ALocationOutsideTheScreensMovesOntoTheNearest) {
    ui.SetScreens({Screen(0, 1920, 1080, true), Screen(1920, 1280, 1024, false)});
    // The rectangle is 400 wide and 300 high and keeps that size while it moves: left becomes 3200
    // - 400 = 2800 and top 984 - 300 = 684.
    ASSERT_EQ(Read("<window id=\"mainwindow\"><location>5000,2000,5400,2300</location>"
                   "<maximized>true</maximized></window>"),
              NLX_STATUS_OK);
    // the second screen's work area ends at 3200, 984
    EXPECT_EQ(placement.documentPlacement.normalPosition, (NLX_Rect{2800, 684, 3200, 984}));
    // Maximizing changes only the show command; the normal position stays the rectangle to restore
    // to.
    EXPECT_EQ(placement.documentPlacement.showCommand, NLX_WindowPlacement::kShowMaximized);
}

TEST_F(MainWindowPlacementTest, MissingBarsReadAsShown) {
    // Both start as hidden, so a true afterwards can only come from the read.
    placement.toolBarShown = false;
    placement.statusBarShown = false;
    ASSERT_EQ(Read("<window id=\"mainwindow\"><location>0,0,640,480</location></window>"),
              NLX_STATUS_OK);
    EXPECT_TRUE(placement.toolBarShown);
    EXPECT_TRUE(placement.statusBarShown);
}

TEST_F(MainWindowPlacementTest, ABadLocationOrAMissingEndTagFails) {
    log.ExpectErrors();
    // A location with too few or non-numeric values is an invalid call, while the unclosed toolbar
    // element breaks the document's form and gets a different status.
    const struct {
        const char* window;
        NLX_Status status;
    } cases[] = {
        {"<window id=\"mainwindow\"><location>1,2,3</location></window>", NLX_STATUS_INVALID_CALL},
        {"<window id=\"mainwindow\"><location>a,b,c,d</location></window>",
         NLX_STATUS_INVALID_CALL},
        {"<window id=\"mainwindow\"><toolbar>true</window>", NLX_STATUS_FILE_INVALID_FORMAT},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.window);
        NLX_ConfigDisplay config;
        const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<display>" +
                                     std::string(entry.window) + "</display>\n";
        EXPECT_EQ(NLX_ReadDisplayDocument(document, config, &placement), entry.status);
        // The placement is shared by all cases, so this also shows that none of them leaves a
        // placement behind for the next.
        EXPECT_TRUE(placement.noDocumentPlacement);
    }
    EXPECT_EQ(placement.applied, 0);
}

// In full screen the normal window's rectangle and the bars as they were
// before are written, and the bars wait.
TEST_F(MainWindowPlacementTest, FullScreenWritesTheNormalWindow) {
    placement.fullScreenMode = NLX_FULL_SCREEN_MONITOR;
    // The saved and the document rectangles differ, so the location written tells which one was
    // used: in full screen it is the saved one.
    placement.savedPlacement.normalPosition = {10, 20, 810, 620};
    placement.documentPlacement.normalPosition = {0, 0, 1920, 1080};
    placement.toolBarShown = false;
    const std::string written = Written();
    EXPECT_NE(written.find("<location>10,20,810,620</location>"), std::string::npos) << written;
    EXPECT_NE(written.find("<toolbar>false</toolbar>"), std::string::npos) << written;
    // The flag goes from false to true without ApplyBars being called. The element has no
    // location, and the read still succeeds.
    ASSERT_EQ(Read("<window id=\"mainwindow\"><toolbar>true</toolbar></window>"), NLX_STATUS_OK);
    EXPECT_EQ(placement.applied, 0);
    EXPECT_TRUE(placement.toolBarShown);
}

}  // namespace
