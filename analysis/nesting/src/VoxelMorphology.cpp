// Dilation, erosion and closing of dense voxel grids along the eight corner steps.
#include "VoxelMorphologyDetail.h"

#include "analysis/nesting/voxel/VoxelMorphology.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

namespace NesterImpl::Morphology
{
namespace
{
// A step changes x, y and z by one together, so a single round reaches the diagonal neighbours but
// not those across a face.
constexpr int kCorners[8][3] = {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, -1}, {-1, 1, 1},
                                {1, -1, -1},  {1, -1, 1},  {1, 1, -1},  {1, 1, 1}};

// Coordinates are narrowed to short, so kMaxMorphologyAxis must stay low enough for the largest
// index to fit.
struct Cell
{
    short x, y, z;
};
} // namespace

void CheckGrid(std::vector<signed char> const& grid, Size const& size)
{
    if (size.x < 0 || size.y < 0 || size.z < 0)
        throw std::invalid_argument("voxel grid: negative extent");
    // The extents are capped before they are multiplied, so an oversized one throws without
    // reaching the product.
    if (size.x > kMaxMorphologyAxis || size.y > kMaxMorphologyAxis || size.z > kMaxMorphologyAxis ||
        static_cast<unsigned long>(size.x) * static_cast<unsigned long>(size.y) * static_cast<unsigned long>(size.z) !=
            grid.size())
        throw std::invalid_argument("voxel grid: cell count does not match the extents");
}

// Expects extents that have passed CheckGrid. pad is bounded before it is doubled, and the product
// of two extents is tested before the third is multiplied in, which keeps the intermediate values
// small.
bool PaddedSizeFits(Size const& size, long pad)
{
    if (pad < 0 || pad > kMaxMorphologyAxis)
        return false;
    long const px = size.x + 2 * pad, py = size.y + 2 * pad, pz = size.z + 2 * pad;
    if (px > kMaxMorphologyAxis || py > kMaxMorphologyAxis || pz > kMaxMorphologyAxis)
        return false;
    return px * py <= kMaxMorphologyCells && px * py * pz <= kMaxMorphologyCells;
}

void CheckPaddedSize(Size const& size, long pad)
{
    if (!PaddedSizeFits(size, pad))
        throw std::length_error("voxel grid: padded grid too large");
}

// Spreads a front of cells outwards in rounds, turning cells equal to look into write. Dilation
// turns 0 into 1 for distance - 1 rounds and erosion turns 1 into 0 for distance - 2, so distance
// 4 gives 3 and 2 rounds. Cells holding other values are left alone.
void MakeBasicOperationWithVoxelGrid(std::vector<signed char>& grid, Size const& size, long distance,
                                     EBasicOperations operation)
{
    CheckGrid(grid, size);
    signed char const look = operation == EBasicOperations::Dilation ? 0 : 1;
    signed char const write = static_cast<signed char>(1 - look);
    long const rounds = distance - 1 - look;
    if (rounds <= 0)
        return;
    long const sx = size.x, sy = size.y, sz = size.z;
    auto index = [&](long x, long y, long z) { return static_cast<std::size_t>(x + (y + z * sy) * sx); };
    auto inside = [&](long x, long y, long z) { return x >= 0 && y >= 0 && z >= 0 && x < sx && y < sy && z < sz; };

    std::vector<Cell> front;
    for (long x = 0; x < sx; ++x)
        for (long y = 0; y < sy; ++y)
            for (long z = 0; z < sz; ++z)
            {
                // Both operations start from the occupied cells that have an empty diagonal
                // neighbour. The front is complete before the first write, so cells changed later
                // cannot enter it as starting points.
                if (grid[index(x, y, z)] <= 0)
                    continue;
                for (auto const& c : kCorners)
                {
                    long const nx = x + c[0], ny = y + c[1], nz = z + c[2];
                    if (inside(nx, ny, nz) && grid[index(nx, ny, nz)] == 0)
                    {
                        front.push_back({static_cast<short>(x), static_cast<short>(y), static_cast<short>(z)});
                        break;
                    }
                }
            }

    std::vector<Cell> next;
    for (long round = 0; round < rounds && !front.empty(); ++round)
    {
        next.clear();
        for (auto const& f : front)
            for (auto const& c : kCorners)
            {
                long const nx = f.x + c[0], ny = f.y + c[1], nz = f.z + c[2];
                if (!inside(nx, ny, nz))
                    continue;
                auto& value = grid[index(nx, ny, nz)];
                if (value != look)
                    continue;
                // Writing at once makes the value differ from look, so a cell reached from several
                // front cells is queued only once.
                value = write;
                next.push_back({static_cast<short>(nx), static_cast<short>(ny), static_cast<short>(nz)});
            }
        front.swap(next);
    }
}

// Both results describe the skeleton of a copy; the grid itself stays unchanged. radius is half
// the longest side of the box around the remaining cells, so indices 2 to 9 give 7 / 2 = 3. With
// no cells left both results are 0.
void FindVolumeAndMaximalTunnelRadius(long& volume, long& radius, std::vector<signed char> const& grid,
                                      Size const& size)
{
    std::vector<signed char> copy = grid;
    MakeSkeletonization(copy, size);
    volume = 0;
    // Starting past both ends lets the first cell found set lo and hi together.
    long lo[3] = {size.x, size.y, size.z};
    long hi[3] = {-1, -1, -1};
    for (long z = 0; z < size.z; ++z)
        for (long y = 0; y < size.y; ++y)
            for (long x = 0; x < size.x; ++x)
            {
                if (copy[static_cast<std::size_t>(x + (y + z * size.y) * size.x)] == 0)
                    continue;
                ++volume;
                long const p[3] = {x, y, z};
                for (int a = 0; a < 3; ++a)
                {
                    lo[a] = std::min(lo[a], p[a]);
                    hi[a] = std::max(hi[a], p[a]);
                }
            }
    radius = 0;
    if (volume > 0)
        for (int a = 0; a < 3; ++a)
            radius = std::max(radius, (hi[a] - lo[a]) / 2);
}

// Bisects twice for a smaller distance whose closed and skeletonized copy sums to at most 1, and
// falls back to the full distance. For distance 8 it tries 4, then 6 if 4 failed or 2 if it
// passed, so the final closing uses 2, 4, 6 or 8.
void MakeClosingWithOptimalDistance(std::vector<signed char>& grid, Size const& size, long distance)
{
    long lo = 0, hi = distance, best = distance;
    for (int step = 0; step < 2; ++step)
    {
        long const d = (lo + hi) / 2;
        // Both calls below alter their grid, so a trial must start from a fresh copy.
        std::vector<signed char> copy = grid;
        MakeMorphologicalClosing(copy, size, d);
        MakeSkeletonization(copy, size);
        long sum = 0;
        for (signed char v : copy)
            sum += v;
        if (sum > 1)
            lo = d;
        else
            best = hi = d;
    }
    MakeMorphologicalClosing(grid, size, best);
}
} // namespace NesterImpl::Morphology

namespace NesterImpl
{
// Dilates and then erodes in a zero-padded work grid and copies back only the original box. The
// grid is checked before the distance, so a wrong size throws even when there is nothing to do.
void MakeMorphologicalClosing(std::vector<signed char>& grid, MMPoint3dIntegerTypes<long> const& size, long distance)
{
    using namespace Morphology;
    CheckGrid(grid, size);
    if (distance <= 1)
        return;
    CheckPaddedSize(size, distance);
    long const d = distance;
    // Dilation moves at most d - 1 cells outwards, so a pad of d keeps it clear of the work grid's
    // edge, where steps would be cut off and the erosion would start from a different shape.
    Size const padded{size.x + 2 * d, size.y + 2 * d, size.z + 2 * d};
    std::vector<signed char> work(static_cast<std::size_t>(padded.x * padded.y * padded.z), 0);
    auto at = [](Size const& s, long x, long y, long z) { return static_cast<std::size_t>(x + (y + z * s.y) * s.x); };
    for (long z = 0; z < size.z; ++z)
        for (long y = 0; y < size.y; ++y)
            for (long x = 0; x < size.x; ++x)
                work[at(padded, x + d, y + d, z + d)] = grid[at(size, x, y, z)];
    MakeBasicOperationWithVoxelGrid(work, padded, d, EBasicOperations::Dilation);
    MakeBasicOperationWithVoxelGrid(work, padded, d, EBasicOperations::Erosion);
    for (long z = 0; z < size.z; ++z)
        for (long y = 0; y < size.y; ++y)
            for (long x = 0; x < size.x; ++x)
                grid[at(size, x, y, z)] = work[at(padded, x + d, y + d, z + d)];
}
} // namespace NesterImpl
