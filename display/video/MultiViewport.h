#pragma once
// The cell layout of a video grid: columns and rows over an area in display
// units, with a span per grid position. Every position gets a cell, also one
// under another cell's span; lookups return the first matching cell in
// row-major order. Not locked: its owner guards it.

#include <cstdint>
#include <vector>

#include "core/Status.h"

// In display units; the depth range has the form of a render viewport.
struct NLX_ViewportCell {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
    // The grid position the cell was laid out for.
    int32_t column = 0;
    int32_t row = 0;
};

class NLX_MultiViewport {
  public:
    struct Span {
        int32_t columns = 1;
        int32_t rows = 1;
    };

    NLX_MultiViewport() = default;
    virtual ~NLX_MultiViewport() = default;

    // An unchanged grid keeps its spans; a new one starts with (1, 1) each.
    void SetGrid(int32_t columns, int32_t rows);
    // 200 outside the grid.
    NLX_Status SetCellSpan(int32_t column, int32_t row, int32_t spanColumns, int32_t spanRows);
    // A new size marks the layout for rebuilding.
    void SetArea(int32_t width, int32_t height);
    void Rebuild();
    // The first cell that covers the position (spans included); 200 for none.
    NLX_Status FindCell(int32_t column, int32_t row, NLX_ViewportCell& cell);
    // The first cell that holds the point; 200 for none.
    NLX_Status HitTest(int32_t x, int32_t y, NLX_ViewportCell& cell);

    // Rebuilds a layout marked dirty first.
    const std::vector<NLX_ViewportCell>& GetCells();
    int32_t GetColumns() const { return m_columns; }
    int32_t GetRows() const { return m_rows; }
    int32_t GetAreaWidth() const { return m_areaWidth; }
    int32_t GetAreaHeight() const { return m_areaHeight; }
    bool IsDirty() const { return m_dirty; }

  private:
    void RebuildIfDirty();
    const Span& SpanOf(int32_t column, int32_t row) const;
    const NLX_ViewportCell* Covering(int32_t column, int32_t row) const;

    int32_t m_areaWidth = 0;
    int32_t m_areaHeight = 0;
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    std::vector<Span> m_spans;  // row x columns + column
    std::vector<NLX_ViewportCell> m_cells;
    bool m_dirty = false;
};
