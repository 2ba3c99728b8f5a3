// The component host as the user sees and handles it: its caption bars and
// empty-host hint, the caption's buttons under the mouse, and scrolling.

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "ComponentHostFixture.h"
#include "platform/ui/QtColor.h"
#include "video-pipeline/ProgramResources.h"
#include "video-pipeline/UiTheme.h"

namespace {

using nlx_test::ComponentHostTest;
using nlx_test::StandInPanel;

class ComponentHostViewTest : public ComponentHostTest {
  protected:
    // The wheel setting belongs to the whole application, so the value found at the start is put
    // back for later tests.
    ~ComponentHostViewTest() override { QApplication::setWheelScrollLines(m_wheelLines); }

    // A copy: every layout pass makes the cells anew.
    NLX_ComponentCell CellOf(const std::wstring& name) {
        // Cells can be without a component, hence the null check before the name. If the name is
        // not found, the test is marked as failed but goes on with an empty cell.
        for (const NLX_ComponentCell& cell : componentHost->Cells())
            if (cell.component && cell.component->GetName() == name)
                return cell;
        ADD_FAILURE() << "no cell";
        return {};
    }
    // A point of the cell's caption band, in client coordinates.
    QPoint BandPoint(const std::wstring& name, int fromLeft) {
        // Cells are in content coordinates, and the offsets turn them into client ones. A cell at
        // y 100 with a band of 20 and a yOffset of -50 gives y 60, the band's middle as seen on
        // screen.
        const NLX_ComponentCell cell = CellOf(name);
        const auto& params = componentHost->GetLayoutParams();
        return {cell.x + fromLeft + params.xOffset,
                cell.y + params.captionHeight / 2 + params.yOffset};
    }
    // Press and release are separate points so that a test can let go over another caption.
    void Click(QPoint press, QPoint release) {
        QTest::mousePress(componentHost.get(), Qt::LeftButton, {}, press);
        QTest::mouseRelease(componentHost.get(), Qt::LeftButton, {}, release);
    }
    void Wheel(int delta) {
        // A negative delta turns the wheel towards the user, which scrolls down. No modifier is
        // set, so the vertical bar is the one that moves.
        const QPointF at(10, 10);
        QWheelEvent wheel(at, componentHost->mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(componentHost.get(), &wheel);
    }
    // Rows of full-width panels, enough to be taller than the host.
    void AddRows(int count) {
        // The count must not exceed these eight names. Each name is used once, in a row of its
        // own.
        static const wchar_t* const kNames[] = {
            L"Dialog_Log",   L"Dialog_Video",  L"Dialog_Tour",    L"Dialog_Lens",
            L"Dialog_Setup", L"Dialog_Status", L"Dialog_Connect", L"Dialog_Install"};
        for (int row = 0; row < count; ++row) Add(kNames[row], 0, row);
        componentHost->ShowComponents(true);
        // Lays out at once, so that cells, panel positions and the scroll range are current when
        // the helper returns.
        componentHost->RecalcLayoutToClient();
    }
    int Position() const { return componentHost->GetScrollPosition(Qt::Vertical); }
    // The host's own painting, without its panels.
    QImage Paint() {
        QImage image(componentHost->size(), QImage::Format_RGB32);
        // Leaving out the flag for child widgets keeps the panels out of the picture, so a test
        // sees just what the host draws.
        componentHost->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        return image;
    }

  private:
    // Read when the fixture is constructed, before a test can change it.
    int m_wheelLines = QApplication::wheelScrollLines();
};

// The hit test is static and works on the parameters and cells it is given, so hand-made ones with
// round numbers do, without a window.
TEST(ComponentHitTest, ZonesOfACaptionBand) {
    NLX_ComponentLayoutParams params;
    params.captionHeight = 20;
    params.innerLeft = 6;
    params.innerTop = params.innerRight = params.innerBottom = 4;
    NLX_ComponentModelViewDialog component;  // without a panel
    NLX_ComponentCell cell;
    cell.x = cell.y = 4;
    cell.width = 292;  // the right edge at 296
    cell.height = 100;
    cell.occupied = true;
    cell.component = &component;
    const std::vector<NLX_ComponentCell> cells{cell};
    struct Case {
        QPoint point;
        int32_t zone;
    };
    // The band covers y 4 to 24. The buttons start 62, 42 and 24 left of the edge at 296, so at
    // 234, 254 and 272, and each is 16 wide. Thus 236 hits help and 260 hits scroll-to-top, while
    // 233 lies just before help and 250 in the gap after it. The point at x 0 is left of the
    // cell's 4 but within the inner margin of 6.
    for (const Case& c :
         {Case{{236, 10}, NLX_COMPONENT_HIT_HELP}, Case{{260, 10}, NLX_COMPONENT_HIT_SCROLL_TOP},
          Case{{280, 10}, NLX_COMPONENT_HIT_CAPTION},  // the collapse button
          Case{{100, 10}, NLX_COMPONENT_HIT_CAPTION}, Case{{100, 40}, NLX_COMPONENT_HIT_PANEL},
          Case{{0, 40}, NLX_COMPONENT_HIT_PANEL},  // the inner left margin
          Case{{233, 10}, NLX_COMPONENT_HIT_CAPTION}, Case{{250, 10}, NLX_COMPONENT_HIT_CAPTION}}) {
        NLX_ComponentHitInfo info;
        EXPECT_EQ(NLX_ComponentHost::HitTest(c.point, params, cells, &info), c.zone)
            << c.point.x() << ", " << c.point.y();
        EXPECT_EQ(info.cell.component, &component);
        EXPECT_EQ(info.x, c.point.x());
    }
    // Scrolled down by 50: the point is tested in content coordinates.
    params.yOffset = -50;
    NLX_ComponentHitInfo info;
    // Taking off the offset gives -40 + 50 = 10, the same content point as the first case above.
    EXPECT_EQ(NLX_ComponentHost::HitTest({236, -40}, params, cells, &info), NLX_COMPONENT_HIT_HELP);
    EXPECT_EQ(info.y, 10);
    params.yOffset = 0;
    // A stale value, to show that a miss clears the record and does not leave the old zone in it.
    info.zone = 99;
    // This point is right of the cell's edge at 296 and below its bottom at 104.
    EXPECT_EQ(NLX_ComponentHost::HitTest({350, 150}, params, cells, &info), NLX_COMPONENT_HIT_NONE);
    EXPECT_EQ(info.zone, 0);
    EXPECT_EQ(info.x, 0);
    EXPECT_EQ(info.y, 0);
    EXPECT_EQ(info.cell.component, nullptr);
    EXPECT_EQ(info.cell.width, 0);
    // Without a caption band there are no buttons.
    params.captionHeight = 0;
    // The x of the help button now gives the panel. The null record shows that a caller who wants
    // just the zone may pass none.
    EXPECT_EQ(NLX_ComponentHost::HitTest({236, 4}, params, cells, nullptr),
              NLX_COMPONENT_HIT_PANEL);
}

TEST_F(ComponentHostViewTest, TheOutlineOfABandNeedsASecondCell) {
    const NLX_UiTheme& theme = NLX_GetUiTheme();
    // With equal colours an outline could not be told from the band, and the checks below would
    // prove nothing.
    ASSERT_NE(theme.frame, theme.caption);
    Add(L"Dialog_Log", 0, 0);
    componentHost->ShowComponents(true);
    // Captions are asked for explicitly, so that the band is there to look at although there is a
    // single panel.
    componentHost->SetShowCaptions(true);
    const NLX_ComponentCell lone = CellOf(L"Dialog_Log");
    QImage picture = Paint();
    // The band's left edge halfway down: the band's own colour.
    const QPoint edge(lone.x, lone.y + componentHost->GetLayoutParams().captionHeight / 2);
    EXPECT_EQ(picture.pixelColor(edge), ui::ToQColor(theme.caption));
    EXPECT_EQ(picture.pixelColor(edge + QPoint(1, 0)), ui::ToQColor(theme.caption));

    Add(L"Dialog_Video", 0, 1);
    componentHost->ShowComponents(true);
    componentHost->RecalcLayoutToClient();
    // Fetched again, since the second panel brought a new layout and the earlier copy may no
    // longer match.
    const NLX_ComponentCell first = CellOf(L"Dialog_Log");
    picture = Paint();
    const QPoint outlined(first.x, first.y + componentHost->GetLayoutParams().captionHeight / 2);
    EXPECT_EQ(picture.pixelColor(outlined), ui::ToQColor(theme.frame));
    // One pixel further in, the band's colour is back, so the outline is one pixel wide.
    EXPECT_EQ(picture.pixelColor(outlined + QPoint(1, 0)), ui::ToQColor(theme.caption));
    // The corner is cut in the background's colour.
    EXPECT_EQ(picture.pixelColor(first.x, first.y), ui::ToQColor(theme.windowBackground));
}

TEST_F(ComponentHostViewTest, AnEmptyHostShowsItsHintInTheMiddle) {
    // Counts the pixels that differ from the background in a 300 x 40 area around the centre of
    // the 400 x 200 host. Counting avoids a dependence on the font's exact shapes.
    const auto inkInMiddle = [&] {
        const QImage picture = Paint();
        const QColor background = ui::ToQColor(NLX_GetUiTheme().windowBackground);
        int ink = 0;
        for (int y = 80; y < 120; ++y)
            for (int x = 50; x < 350; ++x) ink += picture.pixelColor(x, y) != background;
        return ink;
    };
    EXPECT_GT(inkInMiddle(), 0);
    Add(L"Dialog_Log", 0, 0);
    componentHost->ShowComponents(true);
    componentHost->RecalcLayoutToClient();
    // The panels are left out of this picture, so zero means the hint is really not drawn, not
    // that a panel covers it.
    EXPECT_EQ(inkInMiddle(), 0);
}

TEST_F(ComponentHostViewTest, TheButtonImagesAreSixSquaresWithAKey) {
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    ASSERT_TRUE(NLX_FindResourceBitmap(NLX_RESOURCE_BITMAP_CAPTION_BUTTONS, bytes, count));
    QImage buttons;
    ASSERT_TRUE(buttons.loadFromData(bytes, static_cast<int>(count), "BMP"));
    // Six images of 16 x 16 side by side; an image's number times 16 is its left edge.
    EXPECT_EQ(buttons.size(), QSize(96, 16));
    // Magenta is the key colour that marks the empty pixels, and the count below treats every
    // other colour as ink.
    EXPECT_EQ(buttons.pixelColor(0, 0), QColor(255, 0, 255));
    // Every image has ink, and the expand and collapse images differ.
    std::vector<QImage> images;
    for (int image = 0; image < 6; ++image) {
        // Converted to plain RGB so that the comparisons at the end look at the colours
        // themselves.
        images.push_back(buttons.copy(image * 16, 0, 16, 16).convertToFormat(QImage::Format_RGB32));
        int ink = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ink += images.back().pixelColor(x, y) != QColor(255, 0, 255);
        EXPECT_GT(ink, 10) << image;
    }
    EXPECT_NE(images[0], images[1]);
    EXPECT_NE(images[4], images[5]);
}

TEST_F(ComponentHostViewTest, CollapsingMovesTheFocusDownElseRight) {
    // One panel has a neighbour to its right and another below it, so both directions are open and
    // the first collapse shows that down is preferred.
    Add(L"Dialog_Log", 0, 0);
    Add(L"Dialog_Tour", 1, 0);
    Add(L"Dialog_Video", 0, 1);
    componentHost->ShowComponents(true);
    componentHost->RecalcLayoutToClient();
    // 20 from the left lies on the caption's free part, well away from the buttons at its right
    // end.
    const QPoint band = BandPoint(L"Dialog_Log", 20);
    Click(band, band);
    NLX_Component* log = componentHost->FindComponent(L"Dialog_Log");
    EXPECT_EQ(log->GetState(), NLX_COMPONENT_CONTRACTED);
    EXPECT_FALSE(PanelOf(L"Dialog_Log")->isVisible());
    // The focus may arrive through queued events, so the check pumps until it does.
    EXPECT_TRUE(nlx_test::PumpUntil(
        [&] { return componentHost->FindComponent(L"Dialog_Video")->HasFocus(); }));
    // Expanded again by the collapse button at the band's right end.
    const NLX_ComponentCell contracted = CellOf(L"Dialog_Log");
    // The collapse button starts 24 left of the cell's right edge and is 16 wide, so adding 8 aims
    // at its middle. The cell had to be fetched after the collapse, which changed its width.
    const QPoint button(contracted.x + contracted.width - 24 + 8, BandPoint(L"Dialog_Log", 0).y());
    Click(button, button);
    EXPECT_EQ(log->GetState(), NLX_COMPONENT_EXPANDED);
    EXPECT_TRUE(PanelOf(L"Dialog_Log")->isVisible());

    // With nothing below any more, the next collapse has to send the focus to the right.
    componentHost->RemoveComponentByName(L"Dialog_Video");
    componentHost->RecalcLayoutToClient();
    Click(BandPoint(L"Dialog_Log", 20), BandPoint(L"Dialog_Log", 20));
    EXPECT_TRUE(nlx_test::PumpUntil(
        [&] { return componentHost->FindComponent(L"Dialog_Tour")->HasFocus(); }));

    // Pressed on one caption and released on another (the contracted
    // panel's cell is narrow): nothing toggles.
    Click(BandPoint(L"Dialog_Tour", 20), BandPoint(L"Dialog_Log", 2));
    EXPECT_EQ(componentHost->FindComponent(L"Dialog_Tour")->GetState(), NLX_COMPONENT_EXPANDED);
    EXPECT_EQ(log->GetState(), NLX_COMPONENT_CONTRACTED);
}

TEST_F(ComponentHostViewTest, CursorsAndALostPressOverTheCaptions) {
    Add(L"Dialog_Log", 0, 0);
    Add(L"Dialog_Tour", 1, 0);
    componentHost->ShowComponents(true);
    componentHost->RecalcLayoutToClient();
    const NLX_ComponentCell cell = CellOf(L"Dialog_Log");
    const int right = cell.x + cell.width;
    QTest::mouseMove(componentHost.get(), BandPoint(L"Dialog_Log", 20));
    EXPECT_EQ(componentHost->cursor().shape(), Qt::PointingHandCursor);
    // The help button starts 62 left of the edge, and 8 more is its middle.
    QTest::mouseMove(componentHost.get(), QPoint(right - 62 + 8, BandPoint(L"Dialog_Log", 0).y()));
    EXPECT_EQ(componentHost->cursor().shape(), Qt::WhatsThisCursor);
    // Two pixels below the panel's last row, so in the cell's inner margin, where the host itself
    // and not the panel gets the mouse.
    QTest::mouseMove(componentHost.get(),
                     PanelOf(L"Dialog_Log")->geometry().bottomLeft() + QPoint(0, 2));
    EXPECT_EQ(componentHost->cursor().shape(), Qt::ArrowCursor);

    // A press whose hold on the mouse goes shows every panel again and
    // leaves the release without effect.
    PanelOf(L"Dialog_Tour")->hide();
    QTest::mousePress(componentHost.get(), Qt::LeftButton, {}, BandPoint(L"Dialog_Log", 20));
    QEvent ungrab(QEvent::UngrabMouse);
    // Sent by hand to imitate the loss of the mouse in the middle of a press. The panel hidden
    // before must be visible afterwards, which shows that the host put its panels back.
    QApplication::sendEvent(componentHost.get(), &ungrab);
    EXPECT_TRUE(PanelOf(L"Dialog_Tour")->isVisible());
    QTest::mouseRelease(componentHost.get(), Qt::LeftButton, {}, BandPoint(L"Dialog_Log", 20));
    // Had the press still counted, this release on the same caption would have collapsed the
    // panel.
    EXPECT_EQ(componentHost->FindComponent(L"Dialog_Log")->GetState(), NLX_COMPONENT_EXPANDED);
}

TEST_F(ComponentHostViewTest, TallContentScrollsByBarWheelAndButton) {
    componentHost->resize(400, 300);
    AddRows(8);
    QScrollBar* bar = componentHost->ScrollBar(Qt::Vertical);
    ASSERT_TRUE(bar->isVisibleTo(componentHost.get()));
    // A page is the height of the visible area, so it follows the window's size.
    EXPECT_EQ(bar->pageStep(), 300);
    EXPECT_EQ(componentHost->ClientSize().height(), 300);
    // The steps below go as far as 310. A shorter range would cut them off, and the exact
    // positions would fail for the wrong reason.
    ASSERT_GE(bar->maximum(), 310);

    QApplication::setWheelScrollLines(3);
    Wheel(-120);
    EXPECT_EQ(Position(), 30);  // 3 lines of 300 / 30
    // A panel sits below its cell's caption and inner margin, and the scroll position of 30 moves
    // it up by as much.
    EXPECT_EQ(PanelOf(L"Dialog_Log")->geometry().top(),
              CellOf(L"Dialog_Log").y - 30 + componentHost->GetLayoutParams().captionHeight +
                  componentHost->GetLayoutParams().innerTop);
    Wheel(120);
    EXPECT_EQ(Position(), 0);
    QApplication::setWheelScrollLines(40);
    Wheel(-120);
    // 40 lines of 10 would be 400, but one turn of the wheel is limited to a page of 300.
    EXPECT_EQ(Position(), 300);

    componentHost->OnScroll(Qt::Vertical, ui::code::kSliderLineDown, 0);
    // A line is 10, so 300 becomes 310; the page up below takes off 300 and leaves 10.
    EXPECT_EQ(Position(), 310);
    componentHost->OnScroll(Qt::Vertical, ui::code::kSliderPageUp, 0);
    EXPECT_EQ(Position(), 10);
    componentHost->OnScroll(Qt::Vertical, ui::code::kSliderBottom, 0);
    EXPECT_EQ(Position(), bar->maximum());
    componentHost->OnScroll(Qt::Vertical, ui::code::kSliderTop, 0);
    EXPECT_EQ(Position(), 0);
    componentHost->OnScroll(Qt::Vertical, ui::code::kSliderThumbTrack, 77);
    EXPECT_EQ(Position(), 77);
    componentHost->OnScroll(Qt::Vertical, ui::code::kSliderEndTrack, 0);
    // The end of a drag keeps the position reached and ignores the 0 passed with it.
    EXPECT_EQ(Position(), 77);

    // The scroll-to-top button brings its panel's cell to the top.
    componentHost->OnScroll(Qt::Vertical, ui::code::kSliderTop, 0);
    // Read at position 0, where client and content coordinates agree vertically, so the button's
    // point is right for the click.
    const NLX_ComponentCell tour = CellOf(L"Dialog_Tour");
    const QPoint button(tour.x + tour.width - 42 + 8, BandPoint(L"Dialog_Tour", 0).y());
    // Kept before the click, because the cell's y is also the position that should bring it to the
    // top.
    const int top = tour.y;
    Click(button, button);
    EXPECT_EQ(Position(), top);

    // Without Shift the horizontal bar, which has no range, is not asked.
    EXPECT_FALSE(componentHost->ScrollBar(Qt::Horizontal)->isVisibleTo(componentHost.get()));

    // Grown until the content fits: no bars, the panels back at offset 0.
    componentHost->resize(400, 2000);
    EXPECT_FALSE(bar->isVisibleTo(componentHost.get()));
    EXPECT_EQ(Position(), 0);
    EXPECT_EQ(componentHost->GetLayoutParams().yOffset, 0);
    EXPECT_EQ(componentHost->ClientSize(), QSize(400, 2000));
    const NLX_ComponentCell log = CellOf(L"Dialog_Log");
    EXPECT_EQ(PanelOf(L"Dialog_Log")->geometry().top(),
              log.y + componentHost->GetLayoutParams().captionHeight +
                  componentHost->GetLayoutParams().innerTop);
}

TEST_F(ComponentHostViewTest, ExpandingAPanelBelowTheViewBringsItIn) {
    componentHost->resize(400, 300);
    AddRows(7);
    // Added contracted and in the last row, below the visible area, so showing it must both expand
    // and scroll.
    Add(L"Dialog_Install", 0, 7, NLX_COMPONENT_CONTRACTED);
    componentHost->RecalcLayoutToClient();
    ASSERT_EQ(Position(), 0);
    ASSERT_TRUE(componentHost->ShowComponent(L"Dialog_Install"));
    const NLX_ComponentCell cell = CellOf(L"Dialog_Install");
    // Scrolls no further than needed: the cell's lower edge meets the view's at 300. The cell is
    // fetched after the call, when it has its expanded height.
    EXPECT_EQ(Position(), cell.y + cell.height - 300);
    // QRect's bottom is the last row inside the rectangle, so 1 is added to get the edge.
    EXPECT_EQ(PanelOf(L"Dialog_Install")->geometry().bottom() + 1 +
                  componentHost->GetLayoutParams().innerBottom,
              300);
    // Taller than the view: its top comes to the view's top.
    componentHost->OnScroll(Qt::Vertical, ui::code::kSliderTop, 0);
    // Half the cell's height, so that the expanded panel cannot fit and its top and bottom cannot
    // both be in view.
    componentHost->resize(400, cell.height / 2);
    componentHost->FindComponent(L"Dialog_Install")->SetState(NLX_COMPONENT_CONTRACTED);
    // Contracting may have moved the content, so the position is set back to 0 and the scroll
    // below is due to ShowComponent alone.
    componentHost->OnScroll(Qt::Vertical, ui::code::kSliderTop, 0);
    ASSERT_TRUE(componentHost->ShowComponent(L"Dialog_Install"));
    EXPECT_EQ(Position(), CellOf(L"Dialog_Install").y);
}

}  // namespace
