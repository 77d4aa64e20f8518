/*
 * Describes a spherical container as voxel columns along z. For a given radius, a table holds
 * where the vertical line through each lattice corner enters and leaves the sphere, and each
 * column then combines the crossings of its four corners into z intervals. GetBorders uses the
 * intervals at the maximal height to block what lies outside the sphere, while GetHeightLayer
 * emits the intervals themselves as the shell of a smaller radius.
 */
#include "analysis/nesting/voxel/Container.h"

#include "math/mathcore/MMQuadratics.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace NesterImpl
{
// The cube shrinks evenly from all faces as the level falls: with a maximal height of 10, a size
// of 20 and level 4, d is 6 and each axis runs from 6 to 14. Levels outside the range are clamped.
M3DBoundingBox<long> SphereContainer::GetDimensions(int level)
{
    int const m = GetMaximalHeight();
    long const d = m - std::clamp(level, 0, std::max(0, m));
    return {d, m_size - d, d, m_size - d, d, m_size - d};
}

void SphereContainer::_GetIntersectionsWithSphere(Table& table, int radius) const
{
    // One more entry than cells per axis, because the table is indexed by cell corners and column
    // i also reads i + 1.
    table.assign(static_cast<std::size_t>(m_size + 1), std::vector<Crossing>(static_cast<std::size_t>(m_size + 1)));
    double const r2 = static_cast<double>(static_cast<long>(radius) * radius);
    for (long i = 0; i <= m_size; ++i)
        for (long j = 0; j <= m_size; ++j)
        {
            double const dx = static_cast<double>(i) - m_centre.x;
            double const dy = static_cast<double>(j) - m_centre.y;
            // The sphere equation solved for z. With centre (5, 5, 5) and radius 5, corner (8, 5)
            // gives z * z - 10 * z + 9 = 0, so the line enters at 1 and leaves at 9. No root means
            // the line misses the sphere.
            MMQuadraticEquation q(1.0, -2.0 * m_centre.z, dx * dx + dy * dy + m_centre.z * m_centre.z - r2);
            Crossing& c = table[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
            c.count = q.numberOfRoots;
            if (c.count > 0)
            {
                c.lower = std::min(q.root1, q.root2);
                c.upper = std::max(q.root1, q.root2);
            }
        }
}

// Returns false when all four corners miss the sphere; the interval left behind is then inverted
// and must not be used.
bool SphereContainer::_ColumnIntersectSphere(std::vector<MMPoint2d<long>>& intervals, Table const& table, int i, int j) const
{
    intervals.assign(2, MMPoint2d<long>(INT_MAX, INT_MIN));
    int const corners[4][2] = {{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}};
    bool any = false;
    bool missing = false;
    for (auto const& c : corners)
    {
        Crossing const& e = table[static_cast<std::size_t>(c[0])][static_cast<std::size_t>(c[1])];
        if (e.count == 0)
        {
            missing = true;
            continue;
        }
        any = true;
        // Each interval is rounded outwards to whole cells: lower crossings at 1.2 and 2.7 give 1
        // to 3.
        intervals[0].x = std::min(intervals[0].x, static_cast<long>(std::trunc(e.lower)));
        intervals[0].y = std::max(intervals[0].y, static_cast<long>(std::ceil(e.lower)));
        intervals[1].x = std::min(intervals[1].x, static_cast<long>(std::trunc(e.upper)));
        intervals[1].y = std::max(intervals[1].y, static_cast<long>(std::ceil(e.upper)));
    }
    // A column with both hit and missed corners lies on the rim, where the lower and upper
    // surfaces meet inside it, so the two intervals become one spanning both.
    if (missing)
        intervals = {MMPoint2d<long>(intervals[0].x, intervals[1].y)};
    return any;
}

void SphereContainer::GetBorders(VoxelObject& out)
{
    Table table;
    _GetIntersectionsWithSphere(table, GetMaximalHeight());
    std::vector<MMPoint2d<long>> intervals;
    for (int i = 0; i < m_size; ++i)
        for (int j = 0; j < m_size; ++j)
        {
            if (!_ColumnIntersectSphere(intervals, table, i, j))
            {
                out.AddVoxels(M3DBoundingBox<long>(i, i + 1, j, j + 1, 0, m_size));
                continue;
            }
            // Clamped to the container box, so a centre too near a face cannot give inverted boxes.
            long const lo = std::clamp(intervals.front().x, 0L, m_size);
            long const hi = std::clamp(intervals.back().y, 0L, m_size);
            // With one interval or two, front and back give the outermost bounds, so just the
            // parts below and above the sphere are blocked. For a size of 10 and bounds 1 and 9
            // these are 0 to 1 and 9 to 10.
            out.AddVoxels(M3DBoundingBox<long>(i, i + 1, j, j + 1, 0, lo));
            out.AddVoxels(M3DBoundingBox<long>(i, i + 1, j, j + 1, hi, m_size));
        }
}

void SphereContainer::GetHeightLayer(VoxelObject& out, int level)
{
    Table table;
    _GetIntersectionsWithSphere(table, std::clamp(level, 0, std::max(0, GetMaximalHeight())));
    std::vector<MMPoint2d<long>> intervals;
    for (int i = 0; i < m_size; ++i)
        for (int j = 0; j < m_size; ++j)
            if (_ColumnIntersectSphere(intervals, table, i, j))
                for (auto const& v : intervals)
                    out.AddVoxels(M3DBoundingBox<long>(i, i + 1, j, j + 1, v.x, v.y));
}
} // namespace NesterImpl
