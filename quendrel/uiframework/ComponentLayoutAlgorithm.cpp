/*
 * Turns panels with grid positions into pixel rectangles and moves them there. Layout runs its
 * private steps in a fixed order, and they pass results on only through the cells, the column
 * widths, the row heights and the flexible counts. Sizes come first, then positions, then the
 * sharing of spare room; fitting and placing run again because the sharing changes sizes that
 * other cells depend on. Stretching needs final positions, since it tests for overlap, and the
 * move comes last. The cells are stored row by row, so a loop over them meets left and upper
 * neighbours before the cell that leans on them.
 */
#include "quendrel/uiframework/ComponentLayoutAlgorithm.h"

#include <algorithm>
#include <climits>

#include "quendrel/uiframework/Component.h"

namespace {

// A maximum of this value means the panel sets no upper limit, which is what makes a cell flexible
// in that direction.
constexpr int32_t kAnySize = INT_MAX;

// The product is formed in 64 bits, so a large size times the percentage cannot overflow. The
// division truncates: 50 percent of 333 is 166.
int32_t Percent(int32_t size, int32_t percent) {
    return static_cast<int32_t>(int64_t{size} * percent / 100);
}

}  // namespace

// Row-major index without a range check: with 3 columns, column 1 of row 2 is element 7. Callers
// pass positions that passed InGrid or come from loops over the grid.
NLX_ComponentCell& NLX_ComponentLayoutAlgorithm::Cell(int32_t column, int32_t row) {
    return m_cells[static_cast<size_t>(row) * m_params.columns + column];
}

const NLX_ComponentCell& NLX_ComponentLayoutAlgorithm::Cell(int32_t column, int32_t row) const {
    return m_cells[static_cast<size_t>(row) * m_params.columns + column];
}

// Sizing and moving both use this test, so a panel outside the grid takes no room and keeps the
// geometry it had.
bool NLX_ComponentLayoutAlgorithm::InGrid(const NLX_Component& component) const {
    return component.GetColumn() >= 0 && component.GetColumn() < m_params.columns &&
           component.GetRow() >= 0 && component.GetRow() < m_params.rows;
}

// The search stops before column 0 and returns that cell even when it is empty, so callers must
// check occupied. For column 0 the result is the cell itself, which is why callers treat that
// column separately.
const NLX_ComponentCell& NLX_ComponentLayoutAlgorithm::LeftNeighbour(int32_t column,
                                                                     int32_t row) const {
    for (int32_t c = column - 1; c >= 1; --c) {
        if (Cell(c, row).occupied)
            return Cell(c, row);
    }
    return Cell(0, row);
}

const NLX_ComponentCell& NLX_ComponentLayoutAlgorithm::UpperNeighbour(int32_t column,
                                                                      int32_t row) const {
    for (int32_t r = row - 1; r >= 1; --r) {
        if (Cell(column, r).occupied)
            return Cell(column, r);
    }
    return Cell(column, 0);
}

// Strict comparisons let cells touch: one at x 0 with width 100 does not overlap one at x 100. The
// cell is told from the others by its address, so pass a reference into m_cells; a copy would
// collide with its own original.
bool NLX_ComponentLayoutAlgorithm::Overlaps(const NLX_ComponentCell& cell) const {
    if (cell.width == 0 || cell.height == 0)
        return false;
    return std::any_of(m_cells.begin(), m_cells.end(), [&cell](const NLX_ComponentCell& other) {
        return &other != &cell && other.width > 0 && other.height > 0 &&
               cell.x < other.x + other.width && other.x < cell.x + cell.width &&
               cell.y < other.y + other.height && other.y < cell.y + cell.height;
    });
}

void NLX_ComponentLayoutAlgorithm::Layout(
    std::span<const std::unique_ptr<NLX_Component>> components,
    const NLX_ComponentLayoutParams& params, std::vector<NLX_ComponentCell>* cells) {
    // Leaving here also keeps zero out of the two divisions below. A host with only one side of 0
    // is still laid out.
    if ((params.width == 0 && params.height == 0) || params.rows <= 0 || params.columns <= 0) {
        return;
    }
    m_params = params;
    const auto& p = m_params;
    // The even share of a column after margins, gaps and frames. Width 420, two columns, outer
    // margin 5, gap 10 and inner margins 2 and 2 give (420 - 10 - 10 - 8) / 2 = 196.
    m_defaultWidth = (p.width - 2 * p.outerMarginX - (p.columns - 1) * p.columnGap -
                      p.columns * (p.innerLeft + p.innerRight)) /
                     p.columns;
    m_defaultHeight = (p.height - 2 * p.outerMarginY - (p.rows - 1) * (p.rowGap + p.captionHeight) -
                       p.rows * (p.innerTop + p.innerBottom)) /
                      p.rows;
    m_columnWidths.assign(p.columns, 0);
    m_rowHeights.assign(p.rows, 0);
    m_rowFlexibleCounts.assign(p.rows, 0);
    m_columnFlexibleCounts.assign(p.columns, 0);
    m_cells.assign(static_cast<size_t>(p.rows) * p.columns, NLX_ComponentCell{});
    // Empty cells need their column and row too, because placing and stretching visit them as
    // well.
    for (int32_t r = 0; r < p.rows; ++r) {
        for (int32_t c = 0; c < p.columns; ++c) {
            Cell(c, r).column = c;
            Cell(c, r).row = r;
        }
    }

    InitialSizes(components);
    FitToGrid();
    PlaceCells();
    // When the content is larger than the host the spare room counts as 0, so sharing never
    // shrinks a cell.
    DistributeExtra(std::max(0, p.width - m_totalWidth), std::max(0, p.height - m_totalHeight));
    FitToGrid();
    PlaceCells();
    StretchCells();
    MoveComponents(components);
    if (cells)
        *cells = m_cells;
}

// Column 0 gets the even share. A later column gets what the earlier ones really left, less an
// even share for each column still to come. With width 600, three columns, no margins and an even
// share of 200, a first column of 300 leaves 600 - 300 - 200 = 100 for the second. The widths of
// earlier columns must therefore be known, which is why the components come sorted.
int32_t NLX_ComponentLayoutAlgorithm::OfferedWidth(int32_t column) const {
    const auto& p = m_params;
    if (column == 0)
        return m_defaultWidth;
    int32_t earlier = 0;
    for (int32_t j = 0; j < column; ++j) earlier += m_columnWidths[j] + p.innerLeft + p.innerRight;
    return std::max(0, p.width - p.outerMarginX - p.innerRight - p.innerLeft - earlier -
                           (p.columns - column - 1) * m_defaultWidth - p.innerRight - p.innerLeft);
}

int32_t NLX_ComponentLayoutAlgorithm::OfferedHeight(int32_t row) const {
    const auto& p = m_params;
    if (row == 0)
        return m_defaultHeight;
    int32_t earlier = 0;
    for (int32_t j = 0; j < row; ++j) earlier += m_rowHeights[j] + p.innerTop + p.innerBottom;
    return std::max(0, p.height - p.outerMarginY - p.innerBottom - p.innerTop - earlier -
                           (p.rows - row - 1) * m_defaultHeight - p.innerBottom - p.innerTop -
                           p.captionHeight);
}

// Gives each panel in the grid its first size and grows its column and row to hold it. Offers are
// computed from the columns and rows filled so far, so the order of the components affects the
// result.
void NLX_ComponentLayoutAlgorithm::InitialSizes(
    std::span<const std::unique_ptr<NLX_Component>> components) {
    const auto& p = m_params;
    const int32_t frameWidth = p.innerRight + p.innerLeft;
    const int32_t frameHeight = p.innerBottom + p.innerTop + p.captionHeight;
    for (const auto& component : components) {
        if (!component || !InGrid(*component))
            continue;
        const int32_t c = component->GetColumn();
        const int32_t r = component->GetRow();
        const int32_t offeredWidth = OfferedWidth(c);
        const int32_t offeredHeight = OfferedHeight(r);
        QSize minimum = component->GetMinimumSize(offeredWidth, offeredHeight);
        QSize maximum = component->GetMaximumSize(offeredWidth, offeredHeight);
        // A contracted panel among others is a bare caption bar.
        if (component->GetState() == NLX_COMPONENT_CONTRACTED && components.size() > 1) {
            // With both limits at 0 the cell keeps just its frame: inner margins of 2 and 2 and a
            // caption of 20 give a height of 24. A panel alone in the host skips this and keeps
            // its normal size.
            minimum = maximum = QSize(0, 0);
        }
        auto& cell = Cell(c, r);
        cell.component = component.get();
        cell.occupied = true;
        cell.column = c;
        cell.row = r;
        if (maximum.width() == kAnySize) {
            cell.width = offeredWidth;
            cell.flexibleWidth = true;
            // The counts are named after the line that shares the room: a cell flexible in width
            // counts for its row, one flexible in height for its column.
            ++m_rowFlexibleCounts[r];
        } else {
            cell.width = std::min(maximum.width(), offeredWidth);
        }
        // The minimum beats both the offer and the maximum. It covers the panel alone, so the
        // frame is added: a minimum of 150 with a frame of 4 gives 154 even if 120 was offered,
        // and the content may outgrow the host.
        cell.width = std::max(cell.width, minimum.width() + frameWidth);
        if (maximum.height() == kAnySize) {
            cell.height = offeredHeight;
            cell.flexibleHeight = true;
            ++m_columnFlexibleCounts[c];
        } else {
            cell.height = std::min(maximum.height(), offeredHeight);
        }
        cell.height = std::max(cell.height, minimum.height() + frameHeight);
        // Reached only when the panel reports a negative minimum. A size of 0 takes the cell out
        // of the sharing and the overlap test.
        if (cell.width < frameWidth)
            cell.width = 0;
        if (cell.height < frameHeight)
            cell.height = 0;
        m_columnWidths[c] = std::max(m_columnWidths[c], cell.width);
        m_rowHeights[r] = std::max(m_rowHeights[r], cell.height);
    }
}

// Lets cells smaller than their column or row grow to their percentage of it, if the panel has no
// upper limit at that size. In the first pass all positions are still 0, so the comparisons with
// the neighbours hold for every cell. In the second they use the placed positions, and a cell
// widens only if the nearest panel above starts at the same x.
void NLX_ComponentLayoutAlgorithm::FitToGrid() {
    for (auto& cell : m_cells) {
        if (!cell.occupied)
            continue;
        const int32_t columnWidth = m_columnWidths[cell.column];
        const int32_t rowHeight = m_rowHeights[cell.row];
        const auto& upper = UpperNeighbour(cell.column, cell.row);
        if ((cell.row == 0 || !upper.occupied || upper.x == cell.x) && cell.width < columnWidth) {
            cell.component->GetMinimumSize(columnWidth, cell.height);
            if (cell.component->GetMaximumSize(columnWidth, cell.height).width() == kAnySize) {
                cell.width = Percent(columnWidth, cell.component->GetWidthPercent());
                // A cell is counted once, when it first becomes flexible, because DistributeExtra
                // divides by this count.
                if (!cell.flexibleWidth)
                    ++m_rowFlexibleCounts[cell.row];
                cell.flexibleWidth = true;
            }
        }
        const auto& left = LeftNeighbour(cell.column, cell.row);
        if ((cell.column == 0 || !left.occupied || left.y == cell.y) && cell.height < rowHeight) {
            cell.component->GetMinimumSize(cell.width, rowHeight);
            if (cell.component->GetMaximumSize(cell.width, rowHeight).height() == kAnySize) {
                cell.height = Percent(rowHeight, cell.component->GetHeightPercent());
                if (!cell.flexibleHeight)
                    ++m_columnFlexibleCounts[cell.column];
                cell.flexibleHeight = true;
            }
        }
    }
}

// Needs the left and upper neighbours placed already.
void NLX_ComponentLayoutAlgorithm::PlaceCell(NLX_ComponentCell& cell) const {
    const auto& p = m_params;
    const auto& left = LeftNeighbour(cell.column, cell.row);
    if (cell.column == 0) {
        cell.x = p.outerMarginX;
    } else if (left.occupied && left.height >= cell.height) {
        // A left neighbour at least as tall shields the whole left side, so the cell can sit
        // directly beside it.
        cell.x = left.x + left.width + p.columnGap;
    } else {
        // A taller cell could run into whatever lies below its neighbour, so it starts after the
        // full width of all earlier columns. Column widths 200 and 100, margin 5 and gap 10 put
        // column 2 at 300 + 5 + 20 = 325.
        int32_t widths = 0;
        for (int32_t c = 0; c < cell.column; ++c) widths += m_columnWidths[c];
        cell.x = widths + p.outerMarginX + cell.column * p.columnGap;
    }
    const auto& upper = UpperNeighbour(cell.column, cell.row);
    if (cell.row == 0) {
        cell.y = p.outerMarginY;
    } else if (upper.occupied && upper.width >= cell.width) {
        cell.y = upper.y + upper.height + p.rowGap;
    } else {
        int32_t heights = 0;
        for (int32_t r = 0; r < cell.row; ++r) heights += m_rowHeights[r];
        cell.y = heights + p.outerMarginY + cell.row * p.rowGap;
    }
}

// The totals are the farthest right and bottom edges plus the outer margin; Layout derives the
// spare room from them.
void NLX_ComponentLayoutAlgorithm::PlaceCells() {
    int32_t right = 0;
    int32_t bottom = 0;
    for (auto& cell : m_cells) {
        PlaceCell(cell);
        right = std::max(right, cell.x + cell.width);
        bottom = std::max(bottom, cell.y + cell.height);
    }
    m_totalWidth = right + m_params.outerMarginX;
    m_totalHeight = bottom + m_params.outerMarginY;
}

// The flexible cells of a row, in cell order, share its spare width: each
// takes spare / n, and the first also takes what the division leaves, so
// that the row fills the host without exceeding it. Columns likewise.
void NLX_ComponentLayoutAlgorithm::DistributeExtra(int32_t spareWidth, int32_t spareHeight) {
    std::vector<int32_t> rowsGiven(m_params.rows, 0);
    std::vector<int32_t> columnsGiven(m_params.columns, 0);
    for (auto& cell : m_cells) {
        // A flexible cell was counted when its flag was set, so the divisor is at least 1.
        if (cell.width != 0 && cell.flexibleWidth) {
            const int32_t count = m_rowFlexibleCounts[cell.row];
            const int32_t share = spareWidth / count;
            // Spare room of 100 for three cells gives a share of 33; the first cell takes 100 - 66
            // = 34.
            const int32_t extra =
                rowsGiven[cell.row]++ == 0 ? spareWidth - (count - 1) * share : share;
            cell.width += extra;
            m_columnWidths[cell.column] = std::max(m_columnWidths[cell.column], cell.width);
        }
        if (cell.height != 0 && cell.flexibleHeight) {
            const int32_t count = m_columnFlexibleCounts[cell.column];
            const int32_t share = spareHeight / count;
            const int32_t extra =
                columnsGiven[cell.column]++ == 0 ? spareHeight - (count - 1) * share : share;
            cell.height += extra;
            m_rowHeights[cell.row] = std::max(m_rowHeights[cell.row], cell.height);
        }
    }
}

// Tries to extend each cell to the right and bottom edges, and takes the step back entirely if it
// would cover another cell. Earlier cells go first, and what they gain blocks later ones. When the
// content is larger than the host, its own edges are the target.
void NLX_ComponentLayoutAlgorithm::StretchCells() {
    const auto& p = m_params;
    const int32_t width = std::max(p.width, m_totalWidth);
    const int32_t height = std::max(p.height, m_totalHeight);
    for (auto& cell : m_cells) {
        const int32_t targetWidth = std::max(0, width - cell.x - p.outerMarginX);
        if (cell.width < targetWidth) {
            const int32_t old = cell.width;
            cell.width = targetWidth;
            if (Overlaps(cell))
                cell.width = old;
        }
        // Empty cells have no component and keep height 0, so their stretched width never blocks a
        // panel. Contracted panels keep their height as well.
        const int32_t targetHeight = std::max(0, height - cell.y - p.outerMarginY);
        if (cell.height < targetHeight && cell.component &&
            cell.component->GetState() != NLX_COMPONENT_CONTRACTED) {
            const int32_t old = cell.height;
            cell.height = targetHeight;
            if (Overlaps(cell))
                cell.height = old;
        }
    }
}

// The panel gets its cell without the frame: a cell at 5, 5 of 200 by 100, with inner margins of 2
// and a caption of 20, puts it at 7, 27 with 196 by 76. The scroll offsets enter only here, so the
// cells stay in content coordinates.
void NLX_ComponentLayoutAlgorithm::MoveComponents(
    std::span<const std::unique_ptr<NLX_Component>> components) {
    const auto& p = m_params;
    for (const auto& component : components) {
        if (!component || !InGrid(*component))
            continue;
        const auto& cell = Cell(component->GetColumn(), component->GetRow());
        component->Move(cell.x + p.innerLeft + p.xOffset,
                        cell.y + p.yOffset + p.innerTop + p.captionHeight,
                        cell.width - p.innerRight - p.innerLeft,
                        cell.height - p.innerTop - p.captionHeight - p.innerBottom);
    }
}
