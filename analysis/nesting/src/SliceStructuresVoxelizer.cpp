/*
 * Marks the cells of one horizontal voxel layer that a slice's contours, vectors and points cover.
 * The geometry is transformed, laid at half height in a grid one cell deep, and traced by the
 * grid's iterators. Contours are handled twice: an even-odd scan over snapped points fills their
 * inside, then the unsnapped outline is drawn over it. The writers set cells and do not clear
 * them, so several calls can add to one raster.
 */
#include "analysis/nesting/voxel/SliceStructuresVoxelizer.h"

#include "SliceWalk.h"

#include <map>
#include <vector>

namespace NesterImpl
{
using namespace SliceWalk;

namespace
{
// An empty size still yields one cell per axis. The grid is one cell deep, from z 0 to the cell
// size.
VoxelGrid3d MakeLayerGrid(MMPoint2d<long> const& corner, MMPoint2d<long> const& size, unsigned long s)
{
    long const cell = static_cast<long>(s);
    long const nx = std::max(1L, size.x), ny = std::max(1L, size.y);
    return VoxelGrid3d({corner.x, corner.y, 0}, {corner.x + nx * cell, corner.y + ny * cell, cell}, {cell, cell, cell});
}

void Set(SliceStructuresVoxelizer::Raster& raster, long x, long y)
{
    // Drops cells outside the raster, whose size is the caller's choice and need not match the
    // grid.
    if (x >= 0 && y >= 0 && x < static_cast<long>(raster.shape()[0]) && y < static_cast<long>(raster.shape()[1]))
        raster[x][y] = true;
}
// The transformed point laid in the middle of the one-layer grid, whatever height the transform gives it.
MMPoint3d<double> OnLayer(MMTransformMatrix const& t, long x, long y, double h)
{
    MMPoint3d<double> const p = Transform(t, double(x), double(y), h);
    return {p.x, p.y, h};
}
} // namespace

// The voxel size must not be 0, because it is the divisor when contour points are snapped.
SliceStructuresVoxelizer::SliceStructuresVoxelizer(MMPoint2d<long> const& corner, MMPoint2d<long> const& size,
                                                   unsigned long voxelSize)
    : m_size(size), m_corner(corner), m_voxelSize(voxelSize), m_grid(MakeLayerGrid(corner, size, voxelSize))
{
}

void SliceStructuresVoxelizer::_WriteEdgeVoxels(Raster& raster, MMPoint3d<double> const& a, MMPoint3d<double> const& b) const
{
    // A triangle collapsed onto the segment marks every cell the segment meets.
    VoxelGrid3d::IntersectedIndicesIterator<double> it(&m_grid, a, a, b);
    for (; !it.AtEnd(); it.increment())
    {
        auto const c = it.Current();
        Set(raster, c.x, c.y);
    }
}

void SliceStructuresVoxelizer::WriteContoursVoxels(Raster& raster, M2DSlice const& slice, MMTransformMatrix const& t) const
{
    long const s = static_cast<long>(m_voxelSize);
    long const half = s / 2;
    // Snapped contour points: each moves to the centre of its cell.
    std::vector<std::vector<MMPoint3d<double>>> contours;
    std::vector<std::vector<MMPoint3d<double>>> raw;
    ForEachContourPoint(
        slice, [&] { contours.emplace_back(); raw.emplace_back(); },
        [&](long x, long y) {
            MMPoint3d<double> const p = Transform(t, double(x), double(y), double(half));
            long const X = Truncate(p.x), Y = Truncate(p.y);
            // With corner 0 and voxel size 10, X = 27 becomes 27 - 7 + 5 = 25, the middle of its
            // cell. The remainder is unsigned, so the point must not lie left of the corner.
            long const sx = X - static_cast<long>(static_cast<unsigned long>(X - m_corner.x) % m_voxelSize) + half;
            long const sy = Y - static_cast<long>(static_cast<unsigned long>(Y - m_corner.y) % m_voxelSize) + half;
            contours.back().emplace_back(double(sx), double(sy), double(half));
            raw.back().push_back(OnLayer(t, x, y, 0.5 * double(s)));
        });

    // Crossing counts per row, ordered by column.
    std::vector<std::map<long, long>> crossings(static_cast<std::size_t>(std::max(1L, m_size.y)));
    // All contours share the same crossing table, which is what turns an inner contour into a
    // hole.
    for (auto const& c : contours)
        for (std::size_t i = 0; i < c.size(); ++i)
        {
            std::map<long, long> leftmost; // row -> smallest column the edge visits there
            VoxelGrid3d::IntersectedByEdgeIndicesIterator<double> it(&m_grid, c[i], c[(i + 1) % c.size()]);
            for (; !it.AtEnd(); it.increment())
            {
                auto const cell = it.Current();
                auto const found = leftmost.find(cell.y);
                if (found == leftmost.end())
                    leftmost.emplace(cell.y, cell.x);
                else if (cell.x < found->second)
                    found->second = cell.x;
            }
            // An edge that stays within one row does not separate inside from outside and adds no
            // crossing.
            if (leftmost.size() < 2)
                continue;
            // The highest row is left to the next edge, so a vertex shared by two rising edges
            // counts once. Edges over rows 2 to 5 and 5 to 8 count in rows 2 to 4 and 5 to 7;
            // counting row 5 twice would cancel out and flip the fill.
            leftmost.erase(std::prev(leftmost.end()));
            for (auto const& [row, column] : leftmost)
                if (row >= 0 && row < static_cast<long>(crossings.size()))
                    ++crossings[static_cast<std::size_t>(row)][column];
        }

    for (std::size_t row = 0; row < crossings.size(); ++row)
    {
        bool odd = false;
        // Columns come in ascending order, and an even count leaves the parity as it is. Crossings
        // at 2, 4 (twice) and 7 fill 2 to 4, then 4 to 7, and stop at 7. Crossings at 2, 4, 6 and
        // 8 leave column 5 open.
        for (auto it = crossings[row].begin(); it != crossings[row].end(); ++it)
        {
            if (it->second % 2 != 0)
                odd = !odd;
            if (!odd)
                continue;
            auto const next = std::next(it);
            // A run still open at the last crossing marks just that column instead of running to
            // the raster's edge.
            long const last = next == crossings[row].end() ? it->first : next->first;
            for (long x = it->first; x <= last; ++x)
                Set(raster, x, static_cast<long>(row));
        }
    }

    // The outline, unsnapped, so thin contours still mark their cells.
    for (auto const& c : raw)
        for (std::size_t i = 0; i < c.size(); ++i)
            _WriteEdgeVoxels(raster, c[i], c[(i + 1) % c.size()]);
}

void SliceStructuresVoxelizer::WriteVectorVoxels(Raster& raster, M2DSlice const& slice, MMTransformMatrix const& t) const
{
    double const h = 0.5 * static_cast<double>(m_voxelSize);
    ForEachVector(slice, [&](long x1, long y1, long x2, long y2) {
        _WriteEdgeVoxels(raster, OnLayer(t, x1, y1, h), OnLayer(t, x2, y2, h));
    });
}

void SliceStructuresVoxelizer::WritePointVoxels(Raster& raster, M2DSlice const& slice, MMTransformMatrix const& t) const
{
    double const h = 0.5 * static_cast<double>(m_voxelSize);
    ForEachPoint(slice, [&](long x, long y) {
        MMPoint3d<double> const p = OnLayer(t, x, y, h);
        // A point is drawn as a segment one unit long in y, so one close below a cell boundary
        // also marks the next row: with rows of 10 from corner 0, y = 19.5 reaches 20.5 and marks
        // rows 1 and 2.
        _WriteEdgeVoxels(raster, p, MMPoint3d<double>(p.x, p.y + 1.0, p.z));
    });
}
} // namespace NesterImpl
