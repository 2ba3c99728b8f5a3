/*
 * Checks the grid layout by exact pixel rectangles. Each test sets the host size and grid in
 * params, adds panels with fixed minimum and maximum sizes, and runs the algorithm, which fills
 * cells and calls Move on the panels. Two results are then compared: the outer cell, with its
 * caption and inner margins, and the rectangle the panel itself was given. Panels are found by the
 * order they were added, cells by column and row.
 */
#include "quendrel/uiframework/ComponentLayoutAlgorithm.h"

#include <gtest/gtest.h>

#include <QRect>
#include <climits>
#include <memory>
#include <vector>

#include "quendrel/uiframework/Component.h"

namespace {

// Stands for no upper limit, so a panel with this maximum can take whatever room is left over.
constexpr int kAny = INT_MAX;

// A panel that only answers sizes and records where it was put.
class SizedComponent : public NLX_Component {
  public:
    SizedComponent(int column, int row, QSize minimum, QSize maximum,
                   int32_t state = NLX_COMPONENT_EXPANDED)
        : m_minimum(minimum), m_maximum(maximum) {
        SetColumn(column);
        SetRow(row);
        SetWidthPercent(100);
        SetHeightPercent(100);
        SetState(state);
    }

    NLX_Status Create(const NLX_ComponentDescriptor&) override { return NLX_STATUS_OK; }
    NLX_Status Destroy() override { return NLX_STATUS_OK; }
    NLX_Status Show(bool) override { return NLX_STATUS_OK; }
    NLX_Status FocusFirstControl() override { return NLX_STATUS_OK; }
    bool HasFocus() const override { return false; }
    bool Print(QPainter&) override { return false; }
    void Invalidate(const QRect*) override {}
    // The count is kept beside the rectangle because a call with an empty rectangle could not be
    // told from no call by looking at placed alone.
    NLX_Status Move(int32_t x, int32_t y, int32_t width, int32_t height) override {
        placed = QRect(x, y, width, height);
        ++moves;
        return NLX_STATUS_OK;
    }
    NLX_Status CreateWindowIterator(std::unique_ptr<NLX_ComponentWindowIterator>&) override {
        return NLX_STATUS_NOT_IMPLEMENTED;
    }
    QSize GetCurrentSize() const override { return placed.size(); }
    QSize GetMinimumSize(int32_t, int32_t) override { return m_minimum; }
    QSize GetMaximumSize(int32_t, int32_t) override { return m_maximum; }
    void AttachModel(NLX_QuendrelModel*, NLX_ModelController*) override {}

    QRect placed;
    int moves = 0;

  private:
    QSize m_minimum;
    QSize m_maximum;
};

QRect Rect(const NLX_ComponentCell& cell) {
    return {cell.x, cell.y, cell.width, cell.height};
}

class ComponentLayoutTest : public testing::Test {
  protected:
    // The reference stays valid when more panels are added: the vector may move its pointers, but
    // the panels stay where they are on the heap. Both static_casts to SizedComponent rely on this
    // being the one place that fills components.
    SizedComponent& Add(int column, int row, QSize minimum, QSize maximum = {kAny, kAny},
                        int32_t state = NLX_COMPONENT_EXPANDED) {
        components.push_back(
            std::make_unique<SizedComponent>(column, row, minimum, maximum, state));
        return static_cast<SizedComponent&>(*components.back());
    }
    SizedComponent& At(size_t index) { return static_cast<SizedComponent&>(*components[index]); }
    // Cells lie row by row, so with 3 columns the cell at column 2, row 1 is index 1 * 3 + 2 = 5.
    // The stride comes from params, which must not change between the layout and the lookup.
    const NLX_ComponentCell& CellAt(int column, int row) const {
        return cells[static_cast<size_t>(row) * params.columns + column];
    }
    // The content's right edge: the furthest cell plus the outer margin.
    int ContentWidth() const {
        int right = 0;
        for (const auto& cell : cells) right = std::max(right, cell.x + cell.width);
        return right + params.outerMarginX;
    }
    // The algorithm object is gone after the call; a test that asks for neighbours or overlaps has
    // to keep its own.
    void Layout() { NLX_ComponentLayoutAlgorithm{}.Layout(components, params, &cells); }

    // The host of the two-panel examples: margins 4, caption 20.
    NLX_ComponentLayoutParams params{400, 200, 0, 0, 1, 1, 4, 4, 4, 4, 20, 6, 4, 4, 4};
    std::vector<std::unique_ptr<NLX_Component>> components;
    std::vector<NLX_ComponentCell> cells;
};

TEST_F(ComponentLayoutTest, TwoFlexiblePanelsShareTheRow) {
    params.columns = 2;
    Add(0, 0, {100, 50});
    Add(1, 0, {100, 50});
    Layout();
    ASSERT_EQ(cells.size(), 2u);
    // Across, 400 - 2 * 4 margin - 4 gap leaves 388, split into 195 + 193, and the second cell
    // starts at 4 + 195 + 4 = 203. The panel sits 6 in from the left and 20 + 4 down, and loses 4
    // more at the right and bottom: 195 - 10 = 185 and 192 - 28 = 164.
    EXPECT_EQ(Rect(CellAt(0, 0)), QRect(4, 4, 195, 192));
    EXPECT_EQ(Rect(CellAt(1, 0)), QRect(203, 4, 193, 192));
    EXPECT_EQ(At(0).placed, QRect(10, 28, 185, 164));
    EXPECT_EQ(At(1).placed, QRect(209, 28, 183, 164));
}

TEST_F(ComponentLayoutTest, OneFlexiblePanelWithoutCaptionFillsTheHost) {
    // No outer margin and no caption, so the cell is the whole host and just the inner margins
    // remain: 300 - 3 - 4 = 293 and 200 - 4 - 4 = 192.
    params = {300, 200, 0, 0, 1, 1, 0, 0, 4, 4, 0, 3, 4, 4, 4};
    Add(0, 0, {10, 10});
    Layout();
    EXPECT_EQ(Rect(CellAt(0, 0)), QRect(0, 0, 300, 200));
    EXPECT_EQ(At(0).placed, QRect(3, 4, 293, 192));
}

TEST_F(ComponentLayoutTest, FixedHeightPanelAboveAFlexibleOne) {
    params.width = 300;
    params.height = 400;
    params.rows = 2;
    Add(0, 0, {200, 100}, {kAny, 100});
    Add(0, 1, {150, 80});
    Layout();
    // The upper panel is capped at 100, so its cell is 100 + 20 + 4 + 4 = 128 high. The lower cell
    // starts at 4 + 128 + 4 = 136 and runs to the bottom margin at 396, which gives 260.
    EXPECT_EQ(Rect(CellAt(0, 0)), QRect(4, 4, 292, 128));
    EXPECT_EQ(Rect(CellAt(0, 1)), QRect(4, 136, 292, 260));
    EXPECT_EQ(At(0).placed, QRect(10, 28, 282, 100));
    EXPECT_EQ(At(1).placed, QRect(10, 160, 282, 232));
}

TEST_F(ComponentLayoutTest, ThreeFlexiblePanelsFillTheRowWithoutExceedingIt) {
    params.columns = 3;
    for (int column = 0; column < 3; ++column) Add(column, 0, {50, 50});
    Layout();
    // The right edge is the host's 400 less the margin of 4. Checking the edge and the gaps, not
    // single widths, leaves open how odd pixels are shared out.
    EXPECT_EQ(CellAt(2, 0).x + CellAt(2, 0).width, 396);
    EXPECT_EQ(ContentWidth(), 400);
    for (int column = 1; column < 3; ++column) {
        EXPECT_EQ(CellAt(column, 0).x,
                  CellAt(column - 1, 0).x + CellAt(column - 1, 0).width + params.columnGap);
    }
}

TEST_F(ComponentLayoutTest, ContractedPanelKeepsABareCaptionBar) {
    params.rows = 2;
    params.height = 400;
    Add(0, 0, {100, 50});
    Add(0, 1, {100, 50}, {kAny, kAny}, NLX_COMPONENT_CONTRACTED);
    Layout();
    // 20 + 4 + 4 = 28: the cell keeps its caption and inner margins while the panel's own height
    // drops to 0.
    const int bar = params.captionHeight + params.innerTop + params.innerBottom;
    EXPECT_EQ(CellAt(0, 1).height, bar);
    EXPECT_EQ(At(1).placed.height(), 0);
    // The expanded one takes the rest of the column.
    EXPECT_EQ(CellAt(0, 1).y + bar + params.outerMarginY, 400);
    EXPECT_EQ(CellAt(0, 0).y + CellAt(0, 0).height + params.rowGap, CellAt(0, 1).y);
}

TEST_F(ComponentLayoutTest, OnlyPanelContractedIsLaidOutExpanded) {
    Add(0, 0, {100, 50}, {kAny, kAny}, NLX_COMPONENT_CONTRACTED);
    Layout();
    // The contracted state is overridden when no expanded panel is there to take the room: the
    // cell gets the full 392 by 192, not a bar of 28.
    EXPECT_EQ(Rect(CellAt(0, 0)), QRect(4, 4, 392, 192));
    EXPECT_EQ(At(0).placed, QRect(10, 28, 382, 164));
}

TEST_F(ComponentLayoutTest, EmptyColumnTakesNoRoom) {
    params.columns = 3;
    Add(0, 0, {100, 50});
    Add(2, 0, {100, 50});
    Layout();
    // One gap, not two, separates columns 0 and 2, so the empty column adds neither width nor a
    // gap of its own.
    EXPECT_EQ(CellAt(2, 0).x, CellAt(0, 0).x + CellAt(0, 0).width + params.columnGap);
    EXPECT_EQ(CellAt(2, 0).x + CellAt(2, 0).width, 396);
    EXPECT_EQ(ContentWidth(), 400);
}

TEST_F(ComponentLayoutTest, MinimumWiderThanTheOfferIsKept) {
    params.columns = 2;
    Add(0, 0, {100, 50});
    Add(1, 0, {500, 50});
    Layout();
    // A minimum is never cut to fit: the content grows past the 400 of the host instead.
    EXPECT_EQ(At(1).placed.width(), 500);
    EXPECT_GT(ContentWidth(), params.width);
}

TEST_F(ComponentLayoutTest, WidthPercentHalvesAFlexiblePanelNarrowerThanItsColumn) {
    params.columns = 2;
    params.rows = 2;
    params.height = 400;
    // The wide panel alone in row 0 is what sets the width of column 0; the half-width panel below
    // needs far less.
    Add(0, 0, {300, 50}, {kAny, 100});
    Add(0, 1, {50, 50}).SetWidthPercent(50);
    Add(1, 1, {50, 50});
    Layout();
    // Half of column 0, once the spare room has widened that to 388.
    EXPECT_EQ(CellAt(0, 1).width, 194);
    // The right neighbour stops it from stretching and takes the rest.
    EXPECT_EQ(CellAt(1, 1).x, 4 + 194 + 4);
    EXPECT_EQ(CellAt(1, 1).x + CellAt(1, 1).width, 396);
}

TEST_F(ComponentLayoutTest, EmptyHostOrGridMovesNothing) {
    Add(0, 0, {100, 50});
    // A recognisable cell put in beforehand shows that an early return leaves the output
    // untouched, neither cleared nor resized.
    const std::vector<NLX_ComponentCell> before{NLX_ComponentCell{7, 7, 1, 2, 3, 4}};
    const NLX_ComponentLayoutParams base = params;
    // The unary plus turns each lambda into a plain function pointer; without it the three would
    // have different types and could not share one list.
    for (auto change : {+[](NLX_ComponentLayoutParams& p) { p.width = p.height = 0; },
                        +[](NLX_ComponentLayoutParams& p) { p.rows = 0; },
                        +[](NLX_ComponentLayoutParams& p) { p.columns = 0; }}) {
        params = base;
        change(params);
        cells = before;
        Layout();
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(Rect(cells[0]), QRect(1, 2, 3, 4));
        EXPECT_EQ(At(0).moves, 0);
    }
}

TEST_F(ComponentLayoutTest, NeighboursAndOverlaps) {
    params.columns = 3;
    params.rows = 2;
    Add(0, 0, {100, 50});
    Add(2, 0, {100, 50});
    Add(1, 1, {100, 50});
    NLX_ComponentLayoutAlgorithm algorithm;
    algorithm.Layout(components, params, &cells);
    // Column 1 of row 0 is empty: the nearest occupied one is column 0.
    EXPECT_EQ(algorithm.LeftNeighbour(2, 0).column, 0);
    EXPECT_EQ(algorithm.LeftNeighbour(2, 1).column, 1);
    // No occupied cell above: the column's cell in row 0, empty or not.
    EXPECT_EQ(algorithm.UpperNeighbour(1, 1).row, 0);
    EXPECT_FALSE(algorithm.UpperNeighbour(1, 1).occupied);
    // A copy of an occupied cell must overlap, since it covers that cell exactly.
    NLX_ComponentCell probe = cells[0];
    EXPECT_TRUE(algorithm.Overlaps(probe));
    // Between column 0 and column 2, touching both: right edges are exclusive.
    probe.x = cells[0].x + cells[0].width;
    probe.width = params.columnGap;
    EXPECT_FALSE(algorithm.Overlaps(probe));
    probe = cells[0];
    // The position is that of an occupied cell again, so the missing height alone makes the answer
    // false.
    probe.height = 0;
    EXPECT_FALSE(algorithm.Overlaps(probe));
}

}  // namespace
