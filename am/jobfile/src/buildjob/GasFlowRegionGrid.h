#pragma once

// A uniform grid over the boxes of a layer's regions, so that locating a point tests the few regions
// near it instead of all of them.

#include "am/jobfile/buildjob/GasFlowSorting.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace TrevAM
{
namespace BuildJob
{

class GasFlowRegionGrid
{
public:
    /// The boxes in region order. A box whose minimum passes its maximum holds no point and is left out.
    explicit GasFlowRegionGrid(std::vector<GasFlowBox> const& boxes)
    {
        bool any = false;
        for (GasFlowBox const& b : boxes)
            if (b.XMin <= b.XMax && b.YMin <= b.YMax)
            {
                m_x0 = any ? std::min(m_x0, double(b.XMin)) : double(b.XMin);
                m_y0 = any ? std::min(m_y0, double(b.YMin)) : double(b.YMin);
                m_x1 = any ? std::max(m_x1, double(b.XMax)) : double(b.XMax);
                m_y1 = any ? std::max(m_y1, double(b.YMax)) : double(b.YMax);
                any = true;
            }
        if (!any)
            return;
        // About one cell per region.
        std::size_t const side =
            std::max<std::size_t>(1, std::size_t(std::ceil(std::sqrt(double(boxes.size())))));
        m_columns = m_x1 > m_x0 ? side : 1;
        m_rows = m_y1 > m_y0 ? side : 1;
        m_cellWidth = (m_x1 - m_x0) / double(m_columns);
        m_cellHeight = (m_y1 - m_y0) / double(m_rows);
        m_cells.resize(m_columns * m_rows);
        for (std::size_t r = 0; r < boxes.size(); ++r)
        {
            GasFlowBox const& b = boxes[r];
            if (b.XMin > b.XMax || b.YMin > b.YMax)
                continue;
            std::size_t const c0 = _Cell(double(b.XMin), m_x0, m_cellWidth, m_columns);
            std::size_t const c1 = _Cell(double(b.XMax), m_x0, m_cellWidth, m_columns);
            std::size_t const r0 = _Cell(double(b.YMin), m_y0, m_cellHeight, m_rows);
            std::size_t const r1 = _Cell(double(b.YMax), m_y0, m_cellHeight, m_rows);
            for (std::size_t row = r0; row <= r1; ++row)
                for (std::size_t column = c0; column <= c1; ++column)
                    m_cells[row * m_columns + column].push_back(r);
        }
    }

    /// The indices, ascending, of the boxes that may hold the point (x, y), compared as doubles the way
    /// the regions compare it: every box holding it is among them.
    std::vector<std::size_t> const& Candidates(std::int64_t x, std::int64_t y) const
    {
        double const px = double(x), py = double(y);
        if (m_cells.empty() || px < m_x0 || px > m_x1 || py < m_y0 || py > m_y1)
            return m_none;
        return m_cells[_Cell(py, m_y0, m_cellHeight, m_rows) * m_columns +
                       _Cell(px, m_x0, m_cellWidth, m_columns)];
    }

private:
    // Rises with the value, so the cells of a box's ends enclose the cell of every point inside the box.
    static std::size_t _Cell(double value, double origin, double size, std::size_t count)
    {
        if (count == 1)
            return 0;
        double const cell = std::floor((value - origin) / size);
        return cell <= 0.0 ? 0 : std::min(count - 1, std::size_t(cell));
    }

    double m_x0 = 0.0, m_y0 = 0.0, m_x1 = 0.0, m_y1 = 0.0;
    double m_cellWidth = 0.0, m_cellHeight = 0.0;
    std::size_t m_columns = 0, m_rows = 0;
    std::vector<std::vector<std::size_t>> m_cells;
    std::vector<std::size_t> m_none;
};

} // namespace BuildJob
} // namespace TrevAM
