/*
 * Turns a grid with spans into cell rectangles and keeps them until something changes. The setters
 * only mark the layout dirty; the next lookup rebuilds all cells in one row-major pass, in which
 * each cell starts where its left and upper neighbours end.
 */
#include "display/video/MultiViewport.h"

#include "core/SourceFile.h"

void NLX_MultiViewport::SetGrid(int32_t columns, int32_t rows) {
    if (columns == m_columns && rows == m_rows)
        return;
    m_columns = columns;
    m_rows = rows;
    // Widened before multiplying to avoid overflow. A zero or negative dimension gives no spans,
    // and SetCellSpan then refuses all positions.
    const int64_t count = columns > 0 && rows > 0 ? int64_t{columns} * rows : 0;
    m_spans.assign(static_cast<size_t>(count), Span{});
    m_dirty = true;
}

NLX_Status NLX_MultiViewport::SetCellSpan(int32_t column, int32_t row, int32_t spanColumns,
                                          int32_t spanRows) {
    if (column < 0 || column >= m_columns || row < 0 || row >= m_rows)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_spans[static_cast<size_t>(row) * m_columns + column] = {spanColumns, spanRows};
    m_dirty = true;
    return NLX_STATUS_OK;
}

void NLX_MultiViewport::SetArea(int32_t width, int32_t height) {
    if (width == m_areaWidth && height == m_areaHeight)
        return;
    m_areaWidth = width;
    m_areaHeight = height;
    m_dirty = true;
}

const NLX_MultiViewport::Span& NLX_MultiViewport::SpanOf(int32_t column, int32_t row) const {
    return m_spans[static_cast<size_t>(row) * m_columns + column];
}

// The cells must belong to the current grid, since their positions index m_spans; lookups
// therefore rebuild first. During a rebuild it sees the cells laid out so far.
const NLX_ViewportCell* NLX_MultiViewport::Covering(int32_t column, int32_t row) const {
    for (const NLX_ViewportCell& cell : m_cells) {
        const Span& span = SpanOf(cell.column, cell.row);
        if (cell.column <= column && column < cell.column + span.columns && cell.row <= row &&
            row < cell.row + span.rows)
            return &cell;
    }
    return nullptr;
}

void NLX_MultiViewport::Rebuild() {
    m_cells.clear();
    m_dirty = false;
    if (m_columns <= 0 || m_rows <= 0)
        return;
    // Rounded to the nearest unit: 100 over 3 columns gives 33, 33 and 34 for the last; 101 gives
    // 34, 34 and 33.
    const int32_t cw = static_cast<int32_t>(static_cast<double>(m_areaWidth) / m_columns + 0.5);
    const int32_t ch = static_cast<int32_t>(static_cast<double>(m_areaHeight) / m_rows + 0.5);
    m_cells.reserve(m_spans.size());
    for (int32_t i = 0; i < m_rows; ++i) {
        for (int32_t j = 0; j < m_columns; ++j) {
            NLX_ViewportCell cell;
            // In a 300 wide row of 3 columns whose first cell spans 2, that cell is 200 wide.
            // Column 2 finds it covering column 1 and so starts at 200.
            const NLX_ViewportCell* left = j > 0 ? Covering(j - 1, i) : nullptr;
            const NLX_ViewportCell* above = i > 0 ? Covering(j, i - 1) : nullptr;
            cell.x = left != nullptr ? left->x + left->width : j * cw;
            cell.y = above != nullptr ? above->y + above->height : i * ch;
            const Span& span = SpanOf(j, i);
            // the last column and row take what is left
            cell.width = j + span.columns < m_columns ? span.columns * cw : m_areaWidth - cell.x;
            cell.height = i + span.rows < m_rows ? span.rows * ch : m_areaHeight - cell.y;
            cell.column = j;
            cell.row = i;
            m_cells.push_back(cell);
        }
    }
}

void NLX_MultiViewport::RebuildIfDirty() {
    if (m_dirty)
        Rebuild();
}

const std::vector<NLX_ViewportCell>& NLX_MultiViewport::GetCells() {
    RebuildIfDirty();
    return m_cells;
}

NLX_Status NLX_MultiViewport::FindCell(int32_t column, int32_t row, NLX_ViewportCell& cell) {
    RebuildIfDirty();
    const NLX_ViewportCell* found = Covering(column, row);
    if (found == nullptr)
        return NLX_STATUS_INVALID_PARAMETER;
    cell = *found;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MultiViewport::HitTest(int32_t x, int32_t y, NLX_ViewportCell& cell) {
    RebuildIfDirty();
    for (const NLX_ViewportCell& c : m_cells) {
        // The right and bottom edges are excluded, so a point on a shared edge belongs to the cell
        // that begins there.
        if (c.x <= x && x < c.x + c.width && c.y <= y && y < c.y + c.height) {
            cell = c;
            return NLX_STATUS_OK;
        }
    }
    return NLX_STATUS_INVALID_PARAMETER;
}
