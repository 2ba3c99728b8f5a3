/*
 * Checks how screens are listed, how rectangles are fitted to them and how window placements are
 * expressed. The list itself is read from Qt in a child process started with two configured
 * screens, while the other tests put fixed screens behind the UI services to get a work area
 * smaller than its screen. Rectangles hold left, top, right and bottom edges. Workspace
 * coordinates are counted from the primary screen's work area, so on the fixed screens they differ
 * from screen coordinates by 30 in height.
 */
#include "platform/ui/MonitorList.h"

#include <gtest/gtest.h>

#include <QWidget>
#include <fstream>

#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/UIServicesStandIn.h"
#include "support/gui/GuiTest.h"

namespace {

// Runs in a child process on the screens "A" and "B" (see below).
TEST(MonitorListChild, DISABLED_ListsTheQtScreens) {
    NLX_MonitorList monitors;
    ASSERT_EQ(monitors.Refresh(), NLX_STATUS_OK);
    ASSERT_EQ(monitors.GetCount(), 2u);
    NLX_MonitorRecord record;
    ASSERT_EQ(monitors.GetAt(0, record), NLX_STATUS_OK);
    EXPECT_EQ(record.deviceName, L"A");
    EXPECT_EQ(record.rect, (NLX_Rect{0, 0, 1920, 1080}));
    EXPECT_EQ(record.stateFlags & NLX_MonitorRecord::kAttachedToDesktop,
              NLX_MonitorRecord::kAttachedToDesktop);
    // With two screens the last index is 1, so an index equal to the count is refused.
    EXPECT_EQ(monitors.GetAt(2, record), NLX_STATUS_INVALID_PARAMETER);
    ASSERT_EQ(monitors.FindByName(L"B", record), NLX_STATUS_OK);
    // Monitor numbers start at 1, while GetAt counts from 0.
    EXPECT_EQ(record.monitor, 2u);
    EXPECT_EQ(record.rect, (NLX_Rect{1920, 0, 3200, 1024}));
    // Names are compared with case, so "b" does not find "B".
    EXPECT_EQ(monitors.FindByName(L"b", record), NLX_STATUS_INVALID_PARAMETER);

    NLX_Rect across{1800, 100, 3800, 600};
    NLX_ClipRectToMonitor(across, 0);
    // The rectangle covers 120 columns of A and all 1280 of B, so it goes to B; being 2000 wide,
    // it is cut to B's width.
    EXPECT_EQ(across, (NLX_Rect{1920, 100, 3200, 600}));
}

// Qt picks its platform plugin when the application object is created, so other screens need a new
// process. The DISABLED_ prefix keeps the child's test out of ordinary runs, where these screens
// do not exist.
TEST(MonitorList, QtScreensInOrderAndClipping) {
    nlx_test::TempFolder folder;
    std::string config = folder / "screens.json";
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the child reads it.
    std::ofstream(config) << R"({"screens": [
        {"name": "A", "x": 0, "y": 0, "width": 1920, "height": 1080},
        {"name": "B", "x": 1920, "y": 0, "width": 1280, "height": 1024}]})";
    std::string output;
    EXPECT_EQ(
        nlx_test::RunTestsInChild("MonitorListChild.*", "offscreen:configfile=" + config, output),
        0)
        << output;
}

// Turns edges into a corner and a size: B's 1920 to 3200 becomes x 1920 and width 1280. The work
// area stays in edges.
NLX_ScreenInfo Screen(std::wstring name, NLX_Rect rect, NLX_Rect work, bool primary) {
    NLX_ScreenInfo screen;
    screen.name = std::move(name);
    screen.x = rect.left;
    screen.y = rect.top;
    screen.width = rect.right - rect.left;
    screen.height = rect.bottom - rect.top;
    screen.workArea = work;
    screen.primary = primary;
    return screen;
}

// Fixed screens, since Qt's offscreen platform makes the work area the
// whole screen.
class FixedScreens : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        // A has a strip of 30 rows at its top outside the work area; B has none.
        screens.SetScreens({Screen(L"A", {0, 0, 1920, 1080}, {0, 30, 1920, 1080}, true),
                            Screen(L"B", {1920, 0, 3200, 1024}, {1920, 0, 3200, 1024}, false)});
    }
    nlx_test::UIServicesStandIn screens;
};

TEST_F(FixedScreens, ClipAndCentre) {
    struct Case {
        NLX_Rect rect;
        // As the results show, 0 fits to the screen, 1 centres on it, 2 fits to the work area and
        // 6 does so in workspace coordinates.
        uint32_t flags;
        // Second case: 600 to 1200 is 630 to 1230 on the screen, moves up 150 to end at 1080, and
        // is 450 to 1050 again in workspace terms. In the last case the left edge is 960 less half
        // the width, INT32_MIN + 961, and the right edge stops at INT32_MAX.
        NLX_Rect expected;
    } cases[] = {
        {{1800, 100, 3800, 600}, 0, {1920, 100, 3200, 600}},
        // A workspace rectangle below the work area's bottom.
        {{0, 600, 800, 1200}, 6, {0, 450, 800, 1050}},
        // Wider than the work area: from its left edge, cut to its width.
        {{-100, 100, 2100, 300}, 2, {0, 100, 1920, 300}},
        {{100, 100, 300, 200}, 1, {860, 490, 1060, 590}},
        {{2000, 900, 2200, 1000}, 1, {2460, 462, 2660, 562}},
        // Off every screen: the nearest one.
        {{4000, 100, 4100, 200}, 0, {3100, 100, 3200, 200}},
        // Workspace coordinates on the second screen start at the primary's
        // work area too.
        {{2000, 900, 2200, 1100}, 6, {2000, 794, 2200, 994}},
        // A stored rectangle of any size clips without overflow.
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 6, {0, 0, 1920, 1050}},
        {{INT32_MAX - 10, INT32_MAX - 10, INT32_MAX, INT32_MAX}, 6, {3190, 984, 3200, 994}},
        // centred as far as the range goes
        {{INT32_MIN, 0, INT32_MAX, 100}, 1, {INT32_MIN + 961, 490, INT32_MAX, 590}},
    };
    for (const Case& c : cases) {
        NLX_Rect rect = c.rect;
        // Changes the rectangle in place, so each case works on a copy and the message can still
        // show the input.
        NLX_ClipRectToMonitor(rect, c.flags);
        EXPECT_EQ(rect, c.expected) << c.rect.left << "," << c.rect.top << " flags " << c.flags;
    }
}

TEST_F(FixedScreens, ASnappedWindowKeepsItsSnappedSize) {
    NLX_WindowPlacement placement;
    placement.normalPosition = {100, 100, 900, 700};
    // The shown rectangle touches the work area's left, top and bottom edges, so it replaces the
    // normal position, less 30 in height: 30 to 1080 becomes 0 to 1050.
    NLX_AdjustPlacementOnMonitor(placement, {0, 30, 960, 1080});
    EXPECT_EQ(placement.normalPosition, (NLX_Rect{0, 0, 960, 1050}));

    // Two edges on the work area: not snapped.
    placement.normalPosition = {100, 100, 900, 700};
    NLX_AdjustPlacementOnMonitor(placement, {0, 30, 960, 700});
    EXPECT_EQ(placement.normalPosition, (NLX_Rect{100, 100, 900, 700}));

    NLX_WindowPlacement maximised;
    maximised.showCommand = NLX_WindowPlacement::kShowMaximized;
    maximised.normalPosition = {100, 100, 900, 700};
    NLX_WindowPlacement before = maximised;
    // This rectangle touches all four edges, but a maximised placement must keep the size it
    // returns to.
    NLX_AdjustPlacementOnMonitor(maximised, {0, 30, 1920, 1080});
    EXPECT_EQ(maximised, before);
}

TEST_F(FixedScreens, AWindowsPlacementAsShown) {
    QWidget window;
    window.setGeometry(200, 230, 640, 480);
    window.show();
    NLX_WindowPlacement placement;
    EXPECT_EQ(NLX_GetWindowPlacementOnMonitor(&window, placement), NLX_STATUS_OK);
    EXPECT_EQ(placement.showCommand, NLX_WindowPlacement::kShowNormal);
    // 230 on the screen less the work area's 30 gives 200; the size of 640 by 480 is unchanged.
    EXPECT_EQ(placement.normalPosition, (NLX_Rect{200, 200, 840, 680}));
    window.showMaximized();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return window.isMaximized(); }));
    NLX_GetWindowPlacementOnMonitor(&window, placement);
    EXPECT_EQ(placement.showCommand, NLX_WindowPlacement::kShowMaximized);
    // The normal position still tells where the window was before it was maximised.
    EXPECT_EQ(placement.normalPosition, (NLX_Rect{200, 200, 840, 680}));
}

// A window on the second screen keeps its place there: the normal position
// is not taken relative to the screen it is on.
TEST_F(FixedScreens, AWindowOnTheSecondScreenIsPlacedFromThePrimarysWorkArea) {
    QWidget window;
    window.setGeometry(2000, 100, 640, 480);
    window.show();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return window.geometry().left() == 2000; }));
    NLX_WindowPlacement placement;
    NLX_GetWindowPlacementOnMonitor(&window, placement);
    // Only the primary's 30 rows come off: 100 becomes 70, and x stays 2000 instead of starting
    // again at B's left edge.
    EXPECT_EQ(placement.normalPosition, (NLX_Rect{2000, 70, 2640, 550}));
    NLX_Rect restored = placement.normalPosition;
    NLX_ClipRectToMonitor(restored, NLX_CLIP_WORKAREA | NLX_CLIP_WORKSPACE);
    // Feeding the position back through the clip must not move it, or a window would wander with
    // each save and restore.
    EXPECT_EQ(restored, placement.normalPosition);
}

TEST_F(FixedScreens, UnreadableScreensAreLeftOut) {
    log.ExpectErrors();
    screens.SetScreens({Screen(L"A", {0, 0, 0, 0}, {}, true),
                        Screen(L"", {0, 0, 100, 100}, {0, 0, 100, 100}, false),
                        Screen(L"C", {0, 0, 100, 100}, {0, 0, 100, 100}, false)});
    NLX_MonitorList monitors;
    // A screen that cannot be read is logged and skipped; the refresh as a whole still succeeds.
    ASSERT_EQ(monitors.Refresh(), NLX_STATUS_OK);
    ASSERT_EQ(monitors.GetCount(), 1u);
    NLX_MonitorRecord record;
    monitors.GetAt(0, record);
    EXPECT_EQ(record.deviceName, L"C");
    // The number comes from the screen's place in the full list, so C stays 3 although it is the
    // only one kept.
    EXPECT_EQ(record.monitor, 3u);
    EXPECT_TRUE(log.Contains(L"Error reading monitor info for 0x00000001"));
    EXPECT_TRUE(log.Contains(L"Error reading display device info for ''"));
}

}  // namespace
