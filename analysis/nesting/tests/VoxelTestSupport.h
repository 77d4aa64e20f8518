#pragma once
// Small views of voxel objects for the voxel tests.

#include "analysis/nesting/voxel/VoxelObject.h"

#include <array>
#include <set>
#include <tuple>

namespace VoxelTest
{

using Cell = std::tuple<long, long, long>;

/// The six bounds of a box, so that boxes compare as plain arrays.
inline std::array<long, 6> A(M3DBoundingBox<long> const& b)
{
    return {b[0], b[1], b[2], b[3], b[4], b[5]};
}

/// Every cell covered by the boxes of the object.
inline std::set<Cell> Cells(NesterImpl::VoxelObject const& o)
{
    std::set<Cell> cells;
    for (auto const& b : o)
        for (long x = b[0]; x < b[1]; ++x)
            for (long y = b[2]; y < b[3]; ++y)
                for (long z = b[4]; z < b[5]; ++z)
                    cells.insert({x, y, z});
    return cells;
}

} // namespace VoxelTest
