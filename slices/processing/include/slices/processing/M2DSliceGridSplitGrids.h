#pragma once
// The cell grids of the grid split: squares (with half cells for a brick wall), stripes and hexagons.
// All coordinates are grid-frame internal units.

#include "slices/processing/M2DSliceOperatorGridSplit.h"

#include <limits>

// Rectangular cells of pitch x by pitch y from the origin; cell index = row + column * rows.
class M2DSliceOperatorGridSplit::GridSquares : public IGrid
{
public:
    explicit GridSquares(M2DSliceGridSplitParameters const* parameters) : m_parameters(parameters) {}
    // Origin at the grid values phase + k * pitch at or below (xmin, ymin); enough rows and columns to
    // pass (xmax, ymax) by 10 units. Pitches must be positive.
    void Init(std::int64_t xmin, std::int64_t ymin, std::int64_t xmax, std::int64_t ymax, std::int64_t pitchX,
              std::int64_t pitchY, std::int64_t phaseX, std::int64_t phaseY, std::int64_t margin);
    std::uint64_t GetCellIndex(std::int64_t x, std::int64_t y) const override;
    // 1 when the column and the row differ in parity, else 0.
    std::int32_t GetBlackWhiteIndex(std::uint64_t cell) const override;
    void GetOriginOfCell(std::uint64_t cell, std::int64_t& x, std::int64_t& y) const override;
    // The cell rectangle without margin, clockwise.
    void CreateCellContour(std::uint64_t cell, M2DSliceContour& contour) const override;
    // The cell rectangle less the margin.
    void GetCellExtremes(std::uint64_t cell, std::int64_t& x1, std::int64_t& y1, std::int64_t& x2, std::int64_t& y2) const;
    std::uint64_t GetMaxCellIndex() const { return columns * rows; }
    // The neighbours a small cell may merge into, with the direction towards each.
    void GetMergeCandidates(std::uint64_t cell, std::vector<std::uint64_t>& cells, std::vector<eMergeDirection>& directions) const;

    std::int64_t margin = 0;
    std::int64_t originX = 0, originY = 0, endX = 0, endY = 0;
    std::uint64_t rows = 0, columns = 0;
    std::int64_t pitchX = 0, pitchY = 0;

protected:
    M2DSliceGridSplitParameters const* m_parameters; // not owned
};

// Stripes of height pitch y; cell index = the stripe row. The template is the lower and upper edge of
// one period of a stripe.
class M2DSliceOperatorGridSplit::GridStripes : public GridSquares
{
public:
    struct Point
    {
        std::int64_t lowerX = 0, upperX = 0, lowerY = 0, upperY = 0;
    };
    using GridSquares::GridSquares;
    std::uint64_t GetCellIndex(std::int64_t x, std::int64_t y) const override;
    std::int32_t GetBlackWhiteIndex(std::uint64_t) const override { return -1; }
    void GetOriginOfCell(std::uint64_t, std::int64_t& x, std::int64_t& y) const override { x = y = 0; }
    void CreateCellContour(std::uint64_t, M2DSliceContour&) const override {}

    std::vector<Point> stripeTemplate;
};

// Hexagon cells in columns; cell index = row + column * cells per column.
class M2DSliceOperatorGridSplit::GridHexagons : public IGrid
{
public:
    static constexpr std::int64_t Empty = std::numeric_limits<std::int64_t>::min();
    struct Cell
    {
        std::int64_t centreX = Empty, centreY = 0, width = 0, height = 0;
        bool IsValid() const { return centreX != Empty; }
        std::int64_t Xmin() const { return centreX - width / 2; }
        std::int64_t Xmax() const { return centreX + width / 2; }
        std::int64_t Ymin() const { return centreY - height / 2; }
        std::int64_t Ymax() const { return centreY + height / 2; }
        double Distance2(std::int64_t x, std::int64_t y) const
        {
            double const dx = double(x) - double(centreX), dy = double(y) - double(centreY);
            return dx * dx + dy * dy;
        }
    };
    struct Column
    {
        std::vector<Cell> cells;
        std::int64_t centreX = Empty, width = 0;
        bool IsValid() const { return centreX != Empty; }
        std::int64_t Xmin() const { return centreX - width / 2; }
        std::int64_t Xmax() const { return centreX + width / 2; }
    };

    void Init(std::int64_t originX, std::int64_t originY, std::int64_t pitchX, std::int64_t pitchY, std::uint64_t columns,
              std::uint64_t cellsPerColumn);
    void AddCell(Cell const& cell);
    // The nearest cell centre among the cells around the point (estimates clamped to the grid); 0 when
    // no cell is near.
    std::uint64_t GetCellIndex(std::int64_t x, std::int64_t y) const override;
    std::int32_t GetBlackWhiteIndex(std::uint64_t) const override { return -1; }
    void GetOriginOfCell(std::uint64_t, std::int64_t& x, std::int64_t& y) const override { x = y = 0; }
    void CreateCellContour(std::uint64_t, M2DSliceContour&) const override {}
    std::size_t GetNumColumns() const { return m_columns.size(); }
    std::size_t GetCellsPerColumn() const { return m_cellsPerColumn; }

private:
    std::int64_t m_originX = 0, m_originY = 0, m_pitchX = 0, m_pitchY = 0;
    std::size_t m_cellsPerColumn = 0;
    std::vector<Column> m_columns;
};
