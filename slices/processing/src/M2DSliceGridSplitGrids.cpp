/*
 * Numbers the cells of the square, stripe and hexagon grids and finds the cell of a point, its
 * origin, its edges and its neighbours. Squares and hexagons count along a column first, index =
 * row + column * rows, while stripes count along y alone. With a brick wall,
 * GridSquares::GetCellIndex counts half pitches, and only GetOriginOfCell decodes that form; the
 * other square methods read an index as whole cells. Init has to run before lookups, and a hexagon
 * grid also needs its cells registered through AddCell.
 */
#include "slices/processing/M2DSliceGridSplitGrids.h"

#include "math/mathcore/MNumericHelpers.h"

#include <algorithm>

using Grid = M2DSliceOperatorGridSplit;

namespace
{
// The largest value of the type, so a test of the form index < cell count rejects it.
constexpr std::uint64_t kNoCell = static_cast<std::uint64_t>(-1);

std::int64_t Below(std::int64_t v, std::int64_t step, std::int64_t phase)
{
    return TrevSDK::Math::Core::GetFirstMultipleSmallerThan(v, step, phase);
}
} // namespace

// The margin is the inset on each side of a cell; a negative one makes neighbouring cells overlap.
void Grid::GridSquares::Init(std::int64_t xmin, std::int64_t ymin, std::int64_t xmax, std::int64_t ymax, std::int64_t px,
                             std::int64_t py, std::int64_t phaseX, std::int64_t phaseY, std::int64_t m)
{
    pitchX = px;
    pitchY = py;
    originX = Below(xmin, px, phaseX);
    originY = Below(ymin, py, phaseY);
    // The 10 extra units and the + 1 put the grid's end beyond the extremes even when these fall
    // on a cell edge: origin 0, ymax 2500 and pitch 1000 give 2510 / 1000 + 1 = 3 rows and endY
    // 3000.
    rows = static_cast<std::uint64_t>((ymax - originY + 10) / py + 1);
    columns = static_cast<std::uint64_t>((xmax + 10 - originX) / px + 1);
    endX = originX + static_cast<std::int64_t>(columns) * px;
    endY = originY + static_cast<std::int64_t>(rows) * py;
    margin = m;
}

std::uint64_t Grid::GridSquares::GetCellIndex(std::int64_t x, std::int64_t y) const
{
    if (x < originX || x > endX || y < originY || y > endY)
        return kNoCell;
    auto const r = static_cast<std::uint64_t>(rows);
    // Half pitches let shifted bricks be told apart. With origin 0, pitch 1000 and 3 rows, the
    // centre (2000, 1500) is in half row 3 and half column 4, which gives 3 + 4 * 6 = 27.
    if (m_parameters != nullptr && m_parameters->GetBrickWallFactor() != 0)
        return static_cast<std::uint64_t>((y - originY) / (pitchY / 2)) +
               static_cast<std::uint64_t>((x - originX) / (pitchX / 2)) * r * 2;
    return static_cast<std::uint64_t>((y - originY) / pitchY) + static_cast<std::uint64_t>((x - originX) / pitchX) * r;
}

// Chessboard colour of a whole-cell index: 0 where column and row have the same parity, otherwise
// 1, and -1 before Init. With 3 rows, index 4 is column 1, row 1 and gives 0.
std::int32_t Grid::GridSquares::GetBlackWhiteIndex(std::uint64_t i) const
{
    if (rows == 0)
        return -1;
    return (i / rows) % 2 != (i % rows) % 2 ? 1 : 0;
}

void Grid::GridSquares::GetOriginOfCell(std::uint64_t i, std::int64_t& x, std::int64_t& y) const
{
    double const phi = m_parameters != nullptr ? m_parameters->GetBrickWallFactor() : 0.0;
    // an index past the grid (a cell outside it) gets the grid's own origin
    if (i >= (phi == 0 ? 1 : 4) * GetMaxCellIndex())
    {
        x = originX + margin;
        y = originY + margin;
        return;
    }
    if (phi == 0 || rows == 0)
    {
        x = static_cast<std::int64_t>(rows == 0 ? 0 : i / rows) * pitchX + originX + margin;
        y = static_cast<std::int64_t>(rows == 0 ? 0 : i % rows) * pitchY + originY + margin;
        return;
    }
    auto const s = static_cast<std::int64_t>(i / (2 * rows)), r = static_cast<std::int64_t>(i % (2 * rows));
    // A brick shifted by half a pitch or more has its centre in the next column, so one pitch is
    // taken off again. For index 27 with 3 rows, pitch 1000 and factor 0.5, s / 2 = 2 and shift =
    // -0.5 give x = 1500, the left edge of the brick centred at 2000.
    double const shift = phi >= 0.5 ? phi - 1 : phi;
    if (m_parameters->IsBrickWallXBased())
    {
        y = (r / 2) * pitchY + originY + margin;
        x = (s / 2) * pitchX + originX + margin;
        // Only odd rows are shifted, matching the row classes that _DrawRectangles offsets.
        if ((r / 2) % 2 == 1)
            x = originX + margin + static_cast<std::int64_t>(static_cast<double>(pitchX) * (static_cast<double>(s / 2) + shift));
    }
    else
    {
        x = (s / 2) * pitchX + originX + margin;
        y = (r / 2) * pitchY + originY + margin;
        if ((s / 2) % 2 == 1)
            y = originY + margin + static_cast<std::int64_t>(static_cast<double>(pitchY) * (static_cast<double>(r / 2) + shift));
    }
}

// Appends the full cell without the margin, unlike GetCellExtremes. The index is not checked
// against the grid, and before Init the contour stays as it was.
void Grid::GridSquares::CreateCellContour(std::uint64_t i, M2DSliceContour& contour) const
{
    if (rows == 0)
        return;
    std::int64_t const x0 = originX + static_cast<std::int64_t>(i / rows) * pitchX;
    std::int64_t const y0 = originY + static_cast<std::int64_t>(i % rows) * pitchY;
    contour.AppendPoint(x0, y0);
    contour.AppendPoint(x0, y0 + pitchY);
    contour.AppendPoint(x0 + pitchX, y0 + pitchY);
    contour.AppendPoint(x0 + pitchX, y0);
    contour.SetClosed(true);
    contour.SetOuter(true);
}

void Grid::GridSquares::GetCellExtremes(std::uint64_t i, std::int64_t& x1, std::int64_t& y1, std::int64_t& x2,
                                        std::int64_t& y2) const
{
    auto const column = static_cast<std::int64_t>(rows == 0 ? 0 : i / rows);
    auto const row = static_cast<std::int64_t>(rows == 0 ? 0 : i % rows);
    x1 = column * pitchX + originX + margin;
    y1 = row * pitchY + originY + margin;
    x2 = (column + 1) * pitchX + originX - margin;
    y2 = (row + 1) * pitchY + originY - margin;
}

// Fills two parallel lists: directions[n] tells where cells[n] lies. Setting 0 offers the
// neighbours in x, any other value those in y, and the minus side comes first and is therefore
// tried first. With 3 rows, index 4 gets 1 and 7 in x, or 3 and 5 in y. Cells at the border get
// fewer candidates.
void Grid::GridSquares::GetMergeCandidates(std::uint64_t i, std::vector<std::uint64_t>& cells,
                                           std::vector<eMergeDirection>& directions) const
{
    cells.clear();
    directions.clear();
    if (rows == 0 || i >= GetMaxCellIndex())
        return;
    std::uint64_t const c = i / rows, r = i % rows;
    std::int32_t const setting = GetBlackWhiteIndex(i) == 0 ? m_parameters->CellMerge.DirectionEven
                                                            : m_parameters->CellMerge.DirectionOdd;
    auto add = [&](std::uint64_t column, std::uint64_t row, eMergeDirection d) {
        cells.push_back(row + column * rows);
        directions.push_back(d);
    };
    if (setting == 0)
    {
        if (c > 0)
            add(c - 1, r, eMergeMinusX);
        if (c + 1 < columns)
            add(c + 1, r, eMergePlusX);
    }
    else
    {
        if (r > 0)
            add(c, r - 1, eMergeMinusY);
        if (r + 1 < rows)
            add(c, r + 1, eMergePlusY);
    }
}

// A stripe runs across the whole width, so x plays no part.
std::uint64_t Grid::GridStripes::GetCellIndex(std::int64_t, std::int64_t y) const
{
    if (pitchY <= 0)
        return 0;
    return static_cast<std::uint64_t>((y - originY) / pitchY);
}

void Grid::GridHexagons::Init(std::int64_t originX, std::int64_t originY, std::int64_t pitchX, std::int64_t pitchY,
                              std::uint64_t columns, std::uint64_t cellsPerColumn)
{
    m_originX = originX;
    m_originY = originY;
    m_pitchX = pitchX;
    m_pitchY = pitchY;
    m_cellsPerColumn = cellsPerColumn;
    m_columns.assign(columns, Column());
    for (Column& c : m_columns)
        c.cells.assign(cellsPerColumn, Cell());
}

// The slot follows from the centre, and centres beyond the grid land in the border slot. A second
// cell for the same slot replaces the first, and the column takes its centre and width from the
// cell added last.
void Grid::GridHexagons::AddCell(Cell const& cell)
{
    if (m_columns.empty() || m_cellsPerColumn == 0 || m_pitchX <= 0 || m_pitchY <= 0)
        return;
    auto clamp = [](std::int64_t v, std::size_t n) {
        return static_cast<std::size_t>(std::clamp<std::int64_t>(v, 0, static_cast<std::int64_t>(n) - 1));
    };
    std::size_t const c = clamp((cell.centreX - m_originX) / m_pitchX, m_columns.size());
    std::size_t const r = clamp((cell.centreY - m_originY) / m_pitchY, m_cellsPerColumn);
    m_columns[c].centreX = cell.centreX;
    m_columns[c].width = cell.width;
    m_columns[c].cells[r] = cell;
}

std::uint64_t Grid::GridHexagons::GetCellIndex(std::int64_t x, std::int64_t y) const
{
    if (m_columns.empty() || m_cellsPerColumn == 0 || m_pitchX <= 0 || m_pitchY <= 0)
        return 0;
    // the estimate is clamped to the grid, so that no point far outside indexes past it
    auto clamp = [](std::int64_t v, std::size_t n) {
        return static_cast<std::size_t>(std::clamp<std::int64_t>(v, 0, static_cast<std::int64_t>(n) - 1));
    };
    std::size_t c = clamp(x < m_originX ? 0 : (x - m_originX) / m_pitchX, m_columns.size());
    std::size_t r = clamp(y < m_originY ? 0 : (y - m_originY) / m_pitchY, m_cellsPerColumn);
    // Hexagons of neighbouring columns interlock, so the estimated slot may not be the right one.
    // The search steps back as long as the previous column or cell still reaches the point, then
    // scans forward over those that begin before it.
    while (c > 0 && m_columns[c - 1].IsValid() && m_columns[c - 1].Xmax() >= x)
        --c;
    while (r > 0 && m_columns[c].cells[r - 1].IsValid() && m_columns[c].cells[r - 1].Ymax() >= y)
        --r;
    bool found = false;
    double best = 0;
    std::uint64_t index = 0;
    for (std::size_t i = c; i < m_columns.size() && m_columns[i].IsValid() && m_columns[i].Xmin() <= x; ++i)
        for (std::size_t j = r; j < m_cellsPerColumn && m_columns[i].cells[j].IsValid() && m_columns[i].cells[j].Ymin() <= y; ++j)
        {
            double const d = m_columns[i].cells[j].Distance2(x, y);
            // The nearest centre wins; on a tie the lower index stays.
            if (!found || d < best)
            {
                found = true;
                best = d;
                index = j + i * m_cellsPerColumn;
            }
        }
    return found ? index : 0;
}
