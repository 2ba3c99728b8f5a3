/*
 * Checks how the video menus are filled from a camera and from the list of screens. The builders
 * insert their items at a given position and return how many they added, and the tests compare the
 * whole menu as pairs of ID and text, so neighbours that move or vanish are noticed too. The last
 * test opens the full screen menu through the input router and compares the IDs it shows. The
 * string table has to be registered before a menu is built, which the fixture does for each test.
 */
#include "quendrel/dialogs/video/VideoMenuItems.h"

#include <gtest/gtest.h>

#include <QMenu>
#include <string>
#include <utility>
#include <vector>

#include "OverlayFixture.h"
#include "core/UserTexts.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Menus.h"
#include "quendrel/dialogs/video/VideoWindow.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "support/UIServicesStandIn.h"
#include "uiframework/PopupItemIds.h"

namespace {

using Items = std::vector<std::pair<int, std::wstring>>;

Items ItemsOf(const QMenu& menu) {
    Items items;
    for (QAction* action : menu.actions())
        items.emplace_back(ui::MenuItemId(*action), ui::MenuItemText(*action).toStdWString());
    return items;
}

class VideoMenuItemsTest : public testing::Test {
  protected:
    void SetUp() override { NLX_RegisterStringTable(NLX_QuendrelStringTable()); }
    // The table is global, so an empty one replaces it after the test.
    void TearDown() override { NLX_RegisterStringTable({}); }

    std::unique_ptr<NLX_Camera> camera = nlx_test::OverlayFixtureCamera();
    QMenu menu;
};

// A stream sent both ways gives two items, whose IDs come from separate ranges: 33383 for
// multicast and 33503 for unicast. With one item for the first stream that makes the 3 returned.
TEST_F(VideoMenuItemsTest, EachStreamOnceWithItsTransmitModesVariants) {
    ui::InsertMenuItem(menu, -1, 1, L"Before");
    ui::InsertMenuItem(menu, -1, 2, L"After");
    EXPECT_EQ(NLX_BuildStreamMenuItems(menu, 1, camera.get()), 3);
    EXPECT_EQ(ItemsOf(menu), (Items{{1, L"Before"},
                                    {33382, L"Stream One"},
                                    {33383, L"Stream Two (Multicast)"},
                                    {33503, L"Stream Two (Unicast)"},
                                    {2, L"After"}}));
    EXPECT_EQ(NLX_BuildStreamMenuItems(menu, 0, nullptr), 0);
}

TEST_F(VideoMenuItemsTest, LabelTargetsAreTheOutputsThenEveryGridCellRowByRow) {
    NLX_DevicePropertiesVideoSource* source = nullptr;
    ASSERT_EQ(camera->GetVideoProperties()->FindSource(L"Q1", source), 0);
    // Two rows of two cells make four targets. With the three outputs the result is 7, and the IDs
    // run on without a gap from 33584 to 33590.
    ASSERT_EQ(static_cast<NLX_DevicePropertiesVideoSourceQuad*>(source)->SetRows(2), 0);
    ui::InsertMenuItem(menu, -1, 33713, L"Edit");
    // Marks the place of the list; the first target takes over this position and this ID.
    ui::InsertMenuItem(menu, -1, NLX_ID_LABEL_TARGET_FIRST, L"__DNT__");
    EXPECT_EQ(NLX_BuildLabelTargetMenuItems(menu, 1, camera.get()), 7);
    EXPECT_EQ(ItemsOf(menu), (Items{{33713, L"Edit"},
                                    {33584, L"Stream One"},
                                    {33585, L"Stream Two"},
                                    {33586, L"Monitor"},
                                    {33587, L"Quad ( Row 1; Col 1 )"},
                                    {33588, L"Quad ( Row 1; Col 2 )"},
                                    {33589, L"Quad ( Row 2; Col 1 )"},
                                    {33590, L"Quad ( Row 2; Col 2 )"}}));
}

// Where the menu's commands would go.
class MenuOwnerStandIn : public ui::MenuOwner {
  public:
    ui::CommandTarget& MenuCommands() override { return commands; }
    ui::CommandMap commands;
};

TEST_F(VideoMenuItemsTest, TheFullScreenMenuListsTheMonitorsStreamsAndTargets) {
    nlx_test::UIServicesStandIn services;
    NLX_ScreenInfo first;
    first.name = L"DP-1";
    first.description = L"Acme View 24";
    first.width = 1920;
    first.height = 1080;
    NLX_ScreenInfo second;
    second.name = L"HDMI-2";
    second.x = 1920;
    second.width = 1280;
    second.height = 1024;
    services.SetScreens({first, second});
    NLX_PanTiltZoomController controller;
    controller.AttachCamera(camera.get());
    NLX_VideoInputRouter router{nullptr, &controller, nullptr};
    MenuOwnerStandIn owner;
    // Opens the menu afresh at each call, so changes to the camera or the screens in between take
    // effect. A 0 in the result stands for a separator.
    const auto shown = [&] {
        return nlx_test::PopupItemIds([&] { router.ShowFullScreenMenu(10, 10, owner); });
    };
    EXPECT_EQ(shown(), (std::vector<int>{33361, 0, 33352, 33353, 0, 28, 29, 0, 33382, 33383, 33503,
                                         0, 0, 0, 33309}));

    QMenu popup;
    ui::InsertMenuItem(popup, -1, 33352, L"__DNT__");
    NLX_FillFullScreenMenu(popup, nullptr);
    // The text uses the screen's description, or its name if there is none, as with the second
    // screen.
    EXPECT_EQ(ItemsOf(popup), (Items{{33352, L"Display on monitor &1: Acme View 24"},
                                     {33353, L"Display on monitor &2: HDMI-2"}}));

    // Without a device neither streams nor the separator after them.
    controller.DetachCamera();
    // Four entries fewer than before: the three stream items and one separator.
    EXPECT_EQ(shown(), (std::vector<int>{33361, 0, 33352, 33353, 0, 28, 29, 0, 0, 0, 33309}));
    // Without a monitor nothing shows.
    services.SetScreens({});
    EXPECT_TRUE(shown().empty());
}

}  // namespace
