#pragma once
// Where the panels of a component host go: one rectangle per grid cell, so
// that panels keep their minimum size, fixed-size panels their preferred
// size, flexible panels share the spare room of their row and column, and
// panels stretch to the host's right and bottom edges unless another panel
// is in the way. All sizes in pixels; divisions truncate toward zero.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class NLX_Component;

struct NLX_ComponentLayoutParams {
    int32_t width = 0;
    int32_t height = 0;
    // Added to every position: minus the scroll positions.
    int32_t xOffset = 0;
    int32_t yOffset = 0;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t outerMarginX = 0;
    int32_t outerMarginY = 0;
    int32_t columnGap = 0;
    int32_t rowGap = 0;
    int32_t captionHeight = 0;
    int32_t innerLeft = 0;
    int32_t innerTop = 0;
    int32_t innerRight = 0;
    int32_t innerBottom = 0;
};

// A grid cell; its rectangle, in content coordinates, holds the caption bar
// and the panel with its inner margins.
struct NLX_ComponentCell {
    int32_t column = 0;
    int32_t row = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool flexibleWidth = false;
    bool flexibleHeight = false;
    bool occupied = false;
    NLX_Component* component = nullptr;  // not owned
};

// One pass; a new object for every layout.
class NLX_ComponentLayoutAlgorithm {
  public:
    virtual ~NLX_ComponentLayoutAlgorithm() = default;

    // The components sorted by row, then column. The output, when given,
    // receives every cell; a host of 0 by 0 or without rows or columns
    // leaves it and the panels as they were.
    void Layout(std::span<const std::unique_ptr<NLX_Component>> components,
                const NLX_ComponentLayoutParams& params, std::vector<NLX_ComponentCell>* cells);

    // The nearest occupied cell to the left among columns 1 and up, else the
    // row's cell in column 0.
    const NLX_ComponentCell& LeftNeighbour(int32_t column, int32_t row) const;
    // Likewise upward.
    const NLX_ComponentCell& UpperNeighbour(int32_t column, int32_t row) const;
    // The cell intersects another one with a positive area.
    bool Overlaps(const NLX_ComponentCell& cell) const;

  private:
    NLX_ComponentCell& Cell(int32_t column, int32_t row);
    const NLX_ComponentCell& Cell(int32_t column, int32_t row) const;
    bool InGrid(const NLX_Component& component) const;
    void InitialSizes(std::span<const std::unique_ptr<NLX_Component>> components);
    int32_t OfferedWidth(int32_t column) const;
    int32_t OfferedHeight(int32_t row) const;
    void FitToGrid();
    void PlaceCells();
    void PlaceCell(NLX_ComponentCell& cell) const;
    void DistributeExtra(int32_t spareWidth, int32_t spareHeight);
    void StretchCells();
    void MoveComponents(std::span<const std::unique_ptr<NLX_Component>> components);

    NLX_ComponentLayoutParams m_params;
    int32_t m_defaultWidth = 0;
    int32_t m_defaultHeight = 0;
    int32_t m_totalWidth = 0;
    int32_t m_totalHeight = 0;
    std::vector<int32_t> m_columnWidths;
    std::vector<int32_t> m_rowHeights;
    std::vector<int32_t> m_rowFlexibleCounts;
    std::vector<int32_t> m_columnFlexibleCounts;
    std::vector<NLX_ComponentCell> m_cells;
};
