// Filling the tunnels and cavities of a voxelized part before it is nested.
#include "VoxelMorphologyDetail.h"

#include "analysis/nesting/voxel/BBoxMinimizer.h"
#include "analysis/nesting/voxel/VoxelMorphology.h"

#include <algorithm>
#include <cstddef>

namespace NesterImpl
{
namespace
{
// The largest closing distance the mode may use on a grid of this size, for the size check made before
// any work: the fixed distance of a part without tunnels in FillAlways, else the largest tunnel radius.
long LargestDistance(Morphology::Size const& s, EFillingMode mode)
{
    long const halfLargest = std::max(s.x, std::max(s.y, s.z)) / 2;
    if (mode == EFillingMode::FillAlways)
        return std::max(s.x, std::max(halfLargest, std::max(s.y, s.z) / 2));
    return halfLargest;
}
} // namespace

bool FillTunnels(VoxelObject& out, VoxelObject const& in, EFillingMode mode)
{
    using namespace Morphology;
    if (in.GetVolume() <= 0)
        return false;
    auto const b = in.GetBoundingBox();
    Size const size{b[1] - b[0], b[3] - b[2], b[5] - b[4]};
    bool const closes = mode == EFillingMode::FillAlways || mode == EFillingMode::FillTunnelsOnly;
    if (!PaddedSizeFits(size, closes ? LargestDistance(size, mode) : 0))
        return false;

    // Every covered cell is 1, even where boxes of the object overlap: the thinning and the erosion treat
    // other values as marks.
    std::vector<signed char> grid(static_cast<std::size_t>(size.x * size.y * size.z), 0);
    for (auto const& box : in)
        for (long z = box[4]; z < box[5]; ++z)
            for (long y = box[2]; y < box[3]; ++y)
                for (long x = box[0]; x < box[1]; ++x)
                    grid[static_cast<std::size_t>((x - b[0]) + ((y - b[2]) + (z - b[4]) * size.y) * size.x)] = 1;

    bool closed = false;
    if (closes)
    {
        long volume = 0, radius = 0;
        FindVolumeAndMaximalTunnelRadius(volume, radius, grid, size);
        if (volume >= 2)
        {
            MakeClosingWithOptimalDistance(grid, size, radius);
            closed = true;
        }
        else if (mode == EFillingMode::FillAlways)
        {
            MakeMorphologicalClosing(grid, size, std::max(size.x, std::max(size.y, size.z) / 2));
            closed = true;
        }
    }

    VoxelRasterFlags bits(grid.size());
    for (std::size_t i = 0; i < grid.size(); ++i)
        bits[i] = grid[i] >= 1;
    Size const origin{b[0], b[2], b[4]};
    VoxelizationUtils::GenerateVoxelObject(out, bits, size, origin, {b[1], b[3], b[5]});
    return closed;
}
} // namespace NesterImpl
