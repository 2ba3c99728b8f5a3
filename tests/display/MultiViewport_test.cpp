/*
 * Checks how a pixel area is divided into grid cells, and how cells are found again by grid
 * position or by pixel. Area, grid and spans are set first; asking for the cells then gives them
 * row by row and leaves the viewport no longer dirty. The lookups and SetCellSpan return 0 on
 * success and 200 when refused, and a lookup under a span yields the spanning cell.
 */
#include "display/video/MultiViewport.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/LogCapture.h"

namespace {

struct Rect {
    int32_t x, y, width, height;
    bool operator==(const Rect&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints the four numbers when a comparison
// fails.
[[maybe_unused]] void PrintTo(const Rect& r, std::ostream* os) {
    *os << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}

// Copies only position and size, in the viewport's own order, so a whole layout can be compared at
// once.
std::vector<Rect> Layout(NLX_MultiViewport& viewport) {
    std::vector<Rect> out;
    for (const NLX_ViewportCell& c : viewport.GetCells())
        out.push_back({c.x, c.y, c.width, c.height});
    return out;
}

class MultiViewportTest : public nlx_test::LogTest {
  protected:
    NLX_MultiViewport viewport;
};

TEST_F(MultiViewportTest, BaseSizesRoundAndTheLastColumnAndRowTakeTheRest) {
    viewport.SetArea(802, 601);
    viewport.SetGrid(4, 3);
    const std::vector<Rect> cells = Layout(viewport);
    ASSERT_EQ(cells.size(), 12u);
    // 802 / 4 = 200.5 rounds to 201; 601 / 3 = 200.3 to 200
    EXPECT_EQ(cells[0], (Rect{0, 0, 201, 200}));
    EXPECT_EQ(cells[1], (Rect{201, 0, 201, 200}));
    EXPECT_EQ(cells[2], (Rect{402, 0, 201, 200}));
    EXPECT_EQ(cells[3], (Rect{603, 0, 199, 200}));
    EXPECT_EQ(cells[4], (Rect{0, 200, 201, 200}));
    // The last cell takes what is left: 802 - 3 x 201 = 199 wide and 601 - 2 x 200 = 201 high.
    EXPECT_EQ(cells[11], (Rect{603, 400, 199, 201}));
    const NLX_ViewportCell& last = viewport.GetCells()[11];
    EXPECT_EQ(last.column, 3);
    EXPECT_EQ(last.row, 2);
    EXPECT_EQ(last.minZ, 0.0f);
    EXPECT_EQ(last.maxZ, 1.0f);
    EXPECT_FALSE(viewport.IsDirty());
}

TEST_F(MultiViewportTest, PositionsUnderASpanStartAtTheEdgesOfTheirFirstCoveringCell) {
    // 2 x 2, (0, 0) spanning both columns of the first row
    viewport.SetArea(1000, 600);
    viewport.SetGrid(2, 2);
    ASSERT_EQ(viewport.SetCellSpan(0, 0, 2, 1), 0);
    EXPECT_EQ(Layout(viewport), (std::vector<Rect>{
                                    {0, 0, 1000, 300},     // the spanning cell
                                    {1000, 0, 0, 300},     // under it: at its right edge, no width
                                    {0, 300, 500, 300},    // below: one base width
                                    {500, 300, 500, 300},  // the rest of the row
                                }));
    NLX_ViewportCell cell;
    ASSERT_EQ(viewport.FindCell(1, 0, cell), 0);
    EXPECT_EQ(cell.column, 0) << "the span covers (1, 0) and comes first";
    // The right edge is exclusive: 999 is the last pixel inside a width of 1000.
    ASSERT_EQ(viewport.HitTest(999, 0, cell), 0);
    EXPECT_EQ(cell.column, 0);
    EXPECT_EQ(viewport.HitTest(1000, 0, cell), 200) << "outside the area";
}

TEST_F(MultiViewportTest, AnUnchangedGridKeepsItsSpansAndANewOneResetsThem) {
    viewport.SetArea(900, 600);
    viewport.SetGrid(3, 2);
    ASSERT_EQ(viewport.SetCellSpan(1, 0, 2, 2), 0);
    viewport.SetGrid(3, 2);
    // The span starts at 900 / 3 = 300 and covers two columns of 300 and two rows of 300.
    EXPECT_EQ(Layout(viewport)[1], (Rect{300, 0, 600, 600}));
    NLX_ViewportCell cell;
    ASSERT_EQ(viewport.HitTest(450, 450, cell), 0);
    EXPECT_EQ(cell.column, 1);
    EXPECT_EQ(cell.row, 0);
    ASSERT_EQ(viewport.FindCell(2, 1, cell), 0);
    EXPECT_EQ(cell.column, 1) << "(2, 1) lies under the span";
    EXPECT_EQ(cell.row, 0);
    // Going to another grid and back drops the span, so the cell returns to its base size.
    viewport.SetGrid(2, 2);
    viewport.SetGrid(3, 2);
    EXPECT_EQ(Layout(viewport)[1], (Rect{300, 0, 300, 300}));
}

TEST_F(MultiViewportTest, ASpanOutsideTheGridIsRefused) {
    log.ExpectErrors();
    viewport.SetGrid(2, 2);
    // Column 2 is one past the end of a two-column grid, and row -1 lies before its start.
    EXPECT_EQ(viewport.SetCellSpan(2, 0, 1, 1), 200);
    EXPECT_EQ(viewport.SetCellSpan(0, -1, 1, 1), 200);
    EXPECT_TRUE(log.Contains(L"NLX_STATUS_INVALID_PARAMETER"));
}

TEST_F(MultiViewportTest, AGridWithoutColumnsOrRowsLaysOutNothing) {
    viewport.SetArea(800, 600);
    for (auto [columns, rows] : {std::pair{0, 3}, std::pair{3, 0}}) {
        viewport.SetGrid(columns, rows);
        EXPECT_TRUE(viewport.GetCells().empty());
        NLX_ViewportCell cell;
        EXPECT_EQ(viewport.HitTest(10, 10, cell), 200);
        EXPECT_EQ(viewport.FindCell(0, 0, cell), 200);
    }
}

TEST_F(MultiViewportTest, ANewAreaIsLaidOutAgain) {
    // The grid is set before the area here; either order gives a layout.
    viewport.SetGrid(2, 1);
    viewport.SetArea(400, 100);
    EXPECT_EQ(Layout(viewport)[1], (Rect{200, 0, 200, 100}));
    viewport.SetArea(400, 100);
    // The layout taken above cleared the flag, so it would show if setting the same size marked
    // the viewport again.
    EXPECT_FALSE(viewport.IsDirty()) << "the same size changes nothing";
    viewport.SetArea(600, 100);
    EXPECT_EQ(Layout(viewport)[1], (Rect{300, 0, 300, 100}));
}

}  // namespace
