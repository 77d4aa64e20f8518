#pragma once
// The cells the part voxelizer marks for a set of triangles, as cells of the world grid.

#include "VoxelTestSupport.h"
#include "analysis/nesting/voxel/PartVoxelizer.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace VoxelTest
{
inline std::set<Cell> Marked(std::vector<NesterImpl::PartVoxelizer::Triangle> const& triangles, long s,
                             bool fill)
{
    using P = MMPoint3dIntegerTypes<long>;
    NesterImpl::VoxelizedPart part;
    NesterImpl::PartVoxelizer voxelizer;
    voxelizer.SetParams({s, 0, fill, false});
    voxelizer.SetOrigin(P{0, 0, 0});
    voxelizer.SetOutputPart(&part);
    voxelizer.Operate(triangles.data(), triangles.data() + triangles.size());
    auto cells = Cells(part.GetVoxelObject());
    // The object's cells count from its origin; bring them to cells of the world grid.
    P const origin = part.GetOrigin();
    EXPECT_TRUE(origin.x % s == 0 && origin.y % s == 0 && origin.z % s == 0);
    std::set<Cell> world;
    for (auto const& [x, y, z] : cells)
        world.insert({x + origin.x / s, y + origin.y / s, z + origin.z / s});
    return world;
}
} // namespace VoxelTest
