// A mesh and the slice stack the mesh slicer makes of it at 0.2 mm voxelize to the same cells on one grid,
// but for the bottom and top layers, where the slices stop short of the mesh's faces. A layer takes every
// slice that touches it, the slices on its bottom and top boundaries included, so where the section grows
// with height (a sphere) the slices add cells the mesh has one layer up or down; and a slanted outline's
// crossings, taken at cell centres, may add a cell beside the mesh's on coarse voxels. They lose none.

#include "analysis/nesting/UserOperatorUtils.h"
#include "VoxelTestSupport.h"

#include "common/shared/MInternalUnits.h"
#include "slices/slicedata/M2DSliceStack.h"
#include "slices/slicer/MOperatorCreateSliceStack.h"
#include "slices/slicer/MSliceableStlBase.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/primitives/Boxes.h"
#include "triangles/primitives/ConesAndCylinders.h"
#include "triangles/primitives/Spheres.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <set>
#include <string>

using NesterImpl::VoxelizedPart;
using VoxelTest::Cell;

namespace
{
double UnitsPerMm()
{
    return TrevSDK::Common::MInternalUnits::GetInstance()->GetInternalUnitsPerMm();
}

// The cells of the part's voxels on the world grid of size s.
std::set<Cell> WorldCells(VoxelizedPart const& part, long s)
{
    std::set<Cell> world;
    auto const o = part.GetOrigin();
    for (auto const& [x, y, z] : VoxelTest::Cells(part.GetVoxelObject()))
        world.insert({x + o.x / s, y + o.y / s, z + o.z / s});
    return world;
}

std::set<Cell> WithoutLayers(std::set<Cell> const& cells, long zLow, long zHigh)
{
    std::set<Cell> out;
    for (auto const& c : cells)
        if (std::get<2>(c) != zLow && std::get<2>(c) != zHigh)
            out.insert(c);
    return out;
}

struct Shape
{
    std::string name;
    std::function<bool(MStlBase&)> make; // millimetres
    double voxelMm;
    bool exact; // the inner layers match exactly
};

TEST(SlicedMeshVoxels, SliceStackVoxelsMatchTheMeshsButForTheEndLayers)
{
    using namespace TrevSDK::Triangles::Primitives;
    double edge = 0;
    Shape const shapes[] = {
        {"box off the grid", [&](MStlBase& m) { return CreateBox(m, MMPoint3d<double>(10.3, 7.7, 5.05), 12.4, 9.6, 8.3, edge); }, 1.0, true},
        {"cylinder", [&](MStlBase& m) { return CreateCylinder(m, MMPoint3d<double>(3.1, -4.7, 6.2), 7.3, 9.1, 0.01, edge); }, 1.0, true},
        {"hexagonal prism, coarse voxels", [&](MStlBase& m) { return CreatePrism(m, MMPoint3d<double>(0.4, 0.6, 8.3), 11.0, 12.0, 6, edge); }, 2.0, false},
        {"sphere", [&](MStlBase& m) { return CreateSphere(m, MMPoint3d<double>(1.3, 2.9, 10.1), 8.2, 0.01); }, 1.0, false},
    };
    std::int64_t const thickness = std::int64_t(0.2 * UnitsPerMm());
    for (Shape const& shape : shapes)
    {
        SCOPED_TRACE(shape.name);
        long const s = long(shape.voxelMm * UnitsPerMm());
        MStlBase mesh;
        ASSERT_TRUE(shape.make(mesh));

        M2DSliceStack stack;
        MSliceableStlBase sliceable(&mesh, nullptr);
        MOperatorCreateSliceStack slicer;
        slicer.sliceable = &sliceable;
        slicer.SetTarget(&stack);
        slicer.zAreaTypeInfo.Thickness = thickness;
        ASSERT_TRUE(slicer.Operate(nullptr));
        ASSERT_GT(stack.GetNumSlices(), 10u);

        MMPoint3dIntegerTypes<long> const origin{0, 0, 0};
        UserOperatorUtils::InputPartBase meshPart(0), stackPart(1);
        meshPart.AddStl(mesh, MMTransformMatrix());
        stackPart.AddSliceStack(stack, MMTransformMatrix());
        VoxelizedPart fromMesh, fromSlices;
        UserOperatorUtils::VoxelizeInputPart(fromMesh, meshPart, origin, 0, int(s));
        ASSERT_TRUE(UserOperatorUtils::VoxelizeInputPart(fromSlices, stackPart, origin, 0, int(s)));

        std::set<Cell> const meshCells = WorldCells(fromMesh, s);
        std::set<Cell> const sliceCells = WorldCells(fromSlices, s);
        ASSERT_FALSE(meshCells.empty());
        long const zLow = std::get<2>(*std::min_element(meshCells.begin(), meshCells.end(), [](Cell const& a, Cell const& b) {
            return std::get<2>(a) < std::get<2>(b);
        }));
        long const zHigh = std::get<2>(*std::max_element(meshCells.begin(), meshCells.end(), [](Cell const& a, Cell const& b) {
            return std::get<2>(a) < std::get<2>(b);
        }));
        std::set<Cell> const inner = WithoutLayers(meshCells, zLow, zHigh);
        std::set<Cell> const innerSlices = WithoutLayers(sliceCells, zLow, zHigh);
        std::size_t onlyMesh = 0, onlySlices = 0;
        for (auto const& c : inner)
            onlyMesh += innerSlices.count(c) == 0;
        for (auto const& c : innerSlices)
            onlySlices += inner.count(c) == 0;
        std::printf("[ figures  ] %s: %lu slices, %zu mesh cells, %zu slice cells, inner layers %zu cells, "
                    "%zu only from the mesh, %zu only from the slices\n",
                    shape.name.c_str(), stack.GetNumSlices(), meshCells.size(), sliceCells.size(), inner.size(),
                    onlyMesh, onlySlices);
        EXPECT_EQ(onlyMesh, 0u);
        if (shape.exact)
        {
            EXPECT_EQ(onlySlices, 0u);
        }
        // A cell only the slices have touches a mesh cell.
        auto touchesMesh = [&](long x, long y, long z) {
            for (long dz = -1; dz <= 1; ++dz)
                for (long dy = -1; dy <= 1; ++dy)
                    for (long dx = -1; dx <= 1; ++dx)
                        if (meshCells.count({x + dx, y + dy, z + dz}) != 0)
                            return true;
            return false;
        };
        std::size_t farOff = 0;
        for (auto const& [x, y, z] : sliceCells)
            farOff += !touchesMesh(x, y, z);
        EXPECT_EQ(farOff, 0u);
        EXPECT_LT(onlySlices, inner.size() / 20);
    }
}
} // namespace
