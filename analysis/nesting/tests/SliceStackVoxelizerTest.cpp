// Slice stacks to voxels: the segment walk, the slice rasteriser, the stack voxelizer and its use by the
// part utilities.
#include "SliceStackTestSupport.h"

#include "analysis/nesting/UserOperatorUtils.h"
#include "analysis/nesting/voxel/SliceStackUtils.h"
#include "analysis/nesting/voxel/SliceStackVoxelizer.h"
#include "analysis/nesting/voxel/SliceStructuresVoxelizer.h"
#include "analysis/nesting/voxel/VoxelGrid3d.h"
#include "testsupport/BoxMesh.h"
#include "triangles/data/mesh/MStlBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace SliceTest;
using NesterImpl::SliceStackVoxelizer;
using NesterImpl::SliceStructuresVoxelizer;
using NesterImpl::VoxelizedPart;

namespace
{
// Coordinates that end in 500 are cell middles at this size: 2500 lies in the middle of cell 2,
// which spans 2000 to 3000. Most expected cells below are the coordinate divided by 1000, rounded
// down.
constexpr long kS = 1000; // voxel size of the fixtures

MMTransformMatrix Translation(double x, double y, double z)
{
    MMTransformMatrix m;
    m.MakeTranslation(MMPoint3d<double>(x, y, z));
    return m;
}

// One layer of squares per height: outer square [lo, hi], and an inner one (a hole) when given.
struct Layer
{
    long z;
    long lo, hi;
    // Equal values, as in the defaults, mean the layer has no hole.
    long holeLo = 0, holeHi = 0;
};

// The fixtures list their layers by rising height, and a slice's thickness is the distance to the
// next height, so a change to one z also changes the thickness of the slice below it.
void Fill(M2DSliceStack& stack, std::vector<Layer> const& layers)
{
    for (auto const& l : layers)
    {
        M2DSlice* slice = stack.AddSlicePosition(l.z);
        AddSquare(*slice, l.lo, l.hi);
        // The hole's corners run clockwise seen with y pointing up: up the left side, along the
        // top, then down the right side.
        if (l.holeHi > l.holeLo)
            AddContour(*slice, {{l.holeLo, l.holeLo}, {l.holeLo, l.holeHi}, {l.holeHi, l.holeHi}, {l.holeHi, l.holeLo}});
    }
}

// Stacks and transforms pair up by index, so t needs at least as many entries as stacks. The
// return value is the code of Operate, where 0 means success. With originAtZero false no origin is
// set and the voxelizer derives one from the stacks.
int Voxelize(VoxelizedPart& out, std::vector<M2DSliceStack const*> const& stacks, std::vector<MMTransformMatrix> const& t,
             unsigned long distance = 0, bool originAtZero = true)
{
    SliceStackVoxelizer v;
    SliceStackVoxelizer::MParams p(kS, distance);
    if (originAtZero)
        p.origin = MMPoint3dIntegerTypes<long>{0, 0, 0};
    v.SetParams(p);
    for (std::size_t i = 0; i < stacks.size(); ++i)
        v.AddSlices(*stacks[i], t[i]);
    v.SetOutputPart(out);
    return v.Operate();
}

// The first set is taken by value, so the caller's set stays as it was and calls can be nested.
Cells Union(Cells a, Cells const& b)
{
    a.insert(b.begin(), b.end());
    return a;
}
} // namespace

TEST(SliceEdgeWalk, VisitsTheCellsAlongASegmentInOrder)
{
    // Ten cells along each axis, with indices 0 to 9. The walk that leaves the grid relies on
    // this: it heads for x = 12500 but must end after cell 9.
    VoxelGrid3d const grid({0, 0, 0}, {10 * kS, 10 * kS, 10 * kS}, {kS, kS, kS});
    struct Case
    {
        std::string name;
        MMPoint3d<double> from, to;
        std::vector<Cell> cells;
    };
    // The diagonal falls one unit of y for two of x. From (500, 500) it reaches x = 1000 at y =
    // 750, so it enters (1, 0) first; it reaches y = 1000 at x = 1500, entering (1, 1), and x =
    // 2000 at y = 1250, entering (2, 1).
    std::vector<Case> const cases{
        {"inside one cell", {3200, 3300, 500}, {3700, 3800, 500}, {{3, 3, 0}}},
        {"along a row", {500, 500, 500}, {3500, 500, 500}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}},
        {"backwards", {2500, 500, 500}, {500, 500, 500}, {{2, 0, 0}, {1, 0, 0}, {0, 0, 0}}},
        {"diagonal, x crossed first",
         {500, 500, 500},
         {2500, 1500, 500},
         {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}}},
        {"leaves the grid", {8500, 500, 500}, {12500, 500, 500}, {{8, 0, 0}, {9, 0, 0}}},
        {"along a row of the fourth layer",
         {500, 500, 3500},
         {2500, 500, 3500},
         {{0, 0, 3}, {1, 0, 3}, {2, 0, 3}}},
        {"up through the layers", {500, 500, 1500}, {500, 500, 3500}, {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}}},
        {"shorter than the minimum length", {500, 500, 500}, {500.01, 500, 500}, {}},
    };
    for (auto const& c : cases)
    {
        std::vector<Cell> seen;
        VoxelGrid3d::IntersectedByEdgeIndicesIterator<double> it(&grid, c.from, c.to);
        if (c.cells.empty())
        {
            EXPECT_EQ(it.Current()[0], 0) << c.name; // a too-short segment still starts in its cell
        }
        // The guard ends a walk that never reports its end after 100 steps, so such a walk fails
        // the comparison instead of hanging the test. The longest expected walk has four cells.
        for (int guard = 0; !it.AtEnd() && guard < 100; ++guard, it.increment())
            seen.push_back({it.Current()[0], it.Current()[1], it.Current()[2]});
        // An empty expected list stands for a single visit, not for none: the segment of 0.01
        // units yields its start cell once and then ends.
        if (c.cells.empty())
            EXPECT_EQ(seen.size(), 1u) << c.name;
        else
            EXPECT_EQ(seen, c.cells) << c.name;
    }
}

TEST(SliceStructuresVoxelizer, WritesContoursVectorsAndPoints)
{
    SliceStructuresVoxelizer const v({0, 0}, {10, 10}, kS);
    struct Case
    {
        std::string name;
        void (*make)(M2DSlice&);
        std::vector<std::array<long, 2>> cells;
    };
    // Contours are filled: the square from 1500 to 3500 passes through cells 1 and 3 and also sets
    // (2, 2), which its outline never enters. The hole case leaves its list empty because its
    // cells are built in the loop below.
    std::vector<Case> const cases{
        {"free point in the middle of a cell", [](M2DSlice& s) { AddPoint(s, 3500, 4500); }, {{3, 4}}},
        {"contour inside one cell", [](M2DSlice& s) { AddSquare(s, 3200, 3800); }, {{3, 3}}},
        {"vector along a row",
         [](M2DSlice& s) { AddVector(s, 500, 500, 2500, 500); },
         {{0, 0}, {1, 0}, {2, 0}}},
        {"vector up a column",
         [](M2DSlice& s) { AddVector(s, 1500, 500, 1500, 2500); },
         {{1, 0}, {1, 1}, {1, 2}}},
        {"square through cell middles",
         [](M2DSlice& s) { AddSquare(s, 1500, 3500); },
         {{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}}},
        {"square with a square hole",
         [](M2DSlice& s) {
             AddSquare(s, 500, 6500);
             // The hole's outline runs through cells 2 and 4 on each axis, and cells that an
             // outline crosses stay set, so a hole three cells wide from edge to edge frees just
             // the middle one.
             AddContour(s, {{2500, 2500}, {2500, 4500}, {4500, 4500}, {4500, 2500}});
         },
         {}},
    };
    for (auto const& c : cases)
    {
        M2DSlice slice;
        c.make(slice);
        // A new raster for each case keeps the cells of one case out of the next.
        SliceStructuresVoxelizer::Raster raster(boost::extents[10][10]);
        // All three writers run on one raster whatever the slice holds. A case therefore also
        // checks that the writers for the other kinds of structure add no cells and clear none
        // that are already set.
        v.WriteContoursVoxels(raster, slice, MMTransformMatrix());
        v.WriteVectorVoxels(raster, slice, MMTransformMatrix());
        v.WritePointVoxels(raster, slice, MMTransformMatrix());
        std::set<std::array<long, 2>> got, want(c.cells.begin(), c.cells.end());
        // The case is picked by its name, so the two strings must stay equal; otherwise the raster
        // would be compared with an empty set. The loop expects 7 x 7 cells less one, which makes
        // 48.
        if (c.name == "square with a square hole")
            for (long x = 0; x <= 6; ++x)
                for (long y = 0; y <= 6; ++y)
                    if (!(x == 3 && y == 3))
                        want.insert({x, y}); // the hole's inside is the one cell (3, 3)
        for (long x = 0; x < 10; ++x)
            for (long y = 0; y < 10; ++y)
                if (raster[x][y])
                    got.insert({x, y});
        EXPECT_EQ(got, want) << c.name;
    }
}

TEST(SliceStackUtils, ThicknessRangesAndBox)
{
    M2DSliceStack stack;
    // The gaps between the heights are 300 and 700. The top slice has none above it and takes over
    // 700, so it spans 1000 to 1700.
    Fill(stack, {{0, 0, 2000}, {300, 0, 2000}, {1000, 1000, 3000}});
    EXPECT_EQ(SliceStackUtils::GetSliceThickness(stack, 0), 300u);
    EXPECT_EQ(SliceStackUtils::GetSliceThickness(stack, 1), 700u);
    EXPECT_EQ(SliceStackUtils::GetSliceThickness(stack, 2), 700u); // the last is as thick as the one below
    long lo = 0, hi = 0;
    SliceStackUtils::GetSliceZRanges(lo, hi, stack, 2);
    EXPECT_EQ(lo, 1000);
    EXPECT_EQ(hi, 1700);
    EXPECT_EQ(SliceStackUtils::GetMaximalSliceThickness(stack), 700u);
    M3DBoundingBox<long> box;
    SliceStackUtils::GetSliceStackBoxTransformed(box, stack, Translation(100, 200, 5000));
    // The values are ordered as minimum and maximum of x, then y, then z. The top is 1000 for the
    // last slice, plus its thickness of 700, plus the shift of 5000, which gives 6700.
    EXPECT_EQ(std::vector<long>(box.Data(), box.Data() + 6), (std::vector<long>{100, 3100, 200, 3200, 5000, 6700})); // heights move with the transform

    M2DSliceStack one, none;
    Fill(one, {{500, 0, 1000}});
    // A lone slice has no neighbour to measure against, so its thickness is 0.
    EXPECT_EQ(SliceStackUtils::GetSliceThickness(one, 0), 0u);
    EXPECT_EQ(SliceStackUtils::GetMaximalSliceThickness(none), 0u);
    M3DBoundingBox<long> empty;
    SliceStackUtils::GetSliceStackBoxTransformed(empty, none, MMTransformMatrix());
    // A minimum above the maximum marks the box as empty; a box of zeros would look like a point
    // at the origin.
    EXPECT_GT(empty[0], empty[1]);
}

TEST(SliceStackVoxelizer, ResultCodesLeaveTheOutputUntouched)
{
    M2DSliceStack fine, thick;
    Fill(fine, {{0, 0, 2000}, {500, 0, 2000}});
    Fill(thick, {{0, 0, 2000}, {1500, 0, 2000}});
    struct Case
    {
        std::string name;
        bool output, container, params;
        unsigned long voxelSize;
        M2DSliceStack const* stack;
        int code;
    };
    // Each case spoils one condition and leaves the others valid, so the code can be traced to one
    // cause. Code 2 covers missing parameters, a zero voxel size and a raster that would grow too
    // large. The last case gives 4 because its slices are 1500 thick against voxels of 1000.
    std::vector<Case> const cases{
        {"no output part", false, true, true, kS, &fine, 3},
        {"no container", true, false, true, kS, &fine, 1},
        {"no parameters", true, true, false, kS, &fine, 2},
        {"voxel size 0", true, true, true, 0, &fine, 2},
        {"raster past the cap", true, true, true, kS, &fine, 2},
        {"slice thicker than a voxel", true, true, true, kS, &thick, 4},
    };
    for (auto const& c : cases)
    {
        SliceStackVoxelizer v;
        VoxelizedPart out;
        // An origin that no run would produce here, so that a write to the output before a failure
        // shows up.
        out.SetOrigin({7, 8, 9});
        // The distance of 100000000 units is 100000 voxels on every side, which pushes the raster
        // past its cap although the stack itself is small. This case too is picked by its name.
        if (c.params)
            v.SetParams(SliceStackVoxelizer::MParams(c.voxelSize, c.name == "raster past the cap" ? 100000000UL : 0UL));
        if (c.container)
            v.AddSlices(*c.stack, MMTransformMatrix());
        if (c.output)
            v.SetOutputPart(out);
        EXPECT_EQ(v.Operate(), c.code) << c.name;
        EXPECT_EQ(out.GetVoxelObject().GetVolume(), 0) << c.name;
        EXPECT_EQ(out.GetOrigin(), (MMPoint3dIntegerTypes<long>{7, 8, 9})) << c.name;
    }
}

TEST(SliceStackVoxelizer, VoxelsCoverTheContoursCells)
{
    // Squares whose sides run through the middle of cells; each layer is the union of the slices whose
    // height range touches it, layer boundaries included.
    struct Case
    {
        std::string name;
        std::vector<Layer> layers;
        Cells cells;
    };
    // In the last case the slices span 0 to 300, 300 to 1000, 1000 to 1800 and 1800 to 2600. Layer
    // -1 touches the first slice at height 0 and is narrow. Layer 0 takes in the wide second
    // slice, and so does layer 1, since that slice ends exactly on 1000. Layer 2 meets just the
    // narrow top slice.
    std::vector<Case> const cases{
        {"square per layer", {{0, 2500, 6500}, {500, 2500, 6500}, {1000, 2500, 6500}, {1500, 2500, 6500}, {2000, 2500, 6500}},
         Prism(2, 6, -1, 2)},
        {"tube keeps its hole",
         {{0, 500, 9500, 3500, 6500}, {500, 500, 9500, 3500, 6500}, {1000, 500, 9500, 3500, 6500}},
         Prism(0, 9, -1, 1, 4, 5)},
        {"closed hollow box is filled",
         {{0, 500, 9500},
          {500, 500, 9500, 3500, 6500},
          {1000, 500, 9500, 3500, 6500},
          {1500, 500, 9500, 3500, 6500},
          {2000, 500, 9500, 3500, 6500},
          {2500, 500, 9500, 3500, 6500},
          {3000, 500, 9500, 3500, 6500},
          {3500, 500, 9500}},
         Prism(0, 9, -1, 4)},
        {"layers of different thickness",
         {{0, 2500, 4500}, {300, 2500, 6500}, {1000, 2500, 4500}, {1800, 2500, 4500}},
         Union(Union(Prism(2, 4, -1, -1), Prism(2, 6, 0, 1)), Prism(2, 4, 2, 2))},
    };
    for (auto const& c : cases)
    {
        M2DSliceStack stack;
        Fill(stack, c.layers);
        VoxelizedPart out;
        ASSERT_EQ(Voxelize(out, {&stack}, {MMTransformMatrix()}), 0) << c.name;
        // The origin stays where the caller put it although the part reaches layer -1, so cell
        // indices may be negative.
        EXPECT_EQ(out.GetOrigin(), (MMPoint3dIntegerTypes<long>{0, 0, 0})) << c.name;
        EXPECT_EQ(CellsOf(out.GetVoxelObject()), c.cells) << c.name;
    }
}

TEST(SliceStackVoxelizer, TwoTransformedStacksDerivedOriginAndGrowth)
{
    M2DSliceStack stack;
    Fill(stack, {{0, 2500, 6500}, {500, 2500, 6500}});
    // Two placements of one stack land on one grid.
    VoxelizedPart two;
    // The shift of 10000 is ten whole voxels, so the second placement repeats the first one's
    // cells with x raised by 10.
    ASSERT_EQ(Voxelize(two, {&stack, &stack}, {MMTransformMatrix(), Translation(10000, 0, 0)}), 0);
    Cells shifted;
    for (auto c : Prism(2, 6, -1, 1))
        shifted.insert({c[0] + 10, c[1], c[2]});
    EXPECT_EQ(CellsOf(two.GetVoxelObject()), Union(Prism(2, 6, -1, 1), shifted));

    // Without an origin it lies 10 units below the stack's box: the square's sides fall 10 units into
    // cells 0 and 4, and the two slices reach layers 0 and 1.
    VoxelizedPart derived;
    ASSERT_EQ(Voxelize(derived, {&stack}, {MMTransformMatrix()}, 0, false), 0);
    EXPECT_EQ(derived.GetOrigin(), (MMPoint3dIntegerTypes<long>{2490, 2490, -10}));
    EXPECT_EQ(CellsOf(derived.GetVoxelObject()), Prism(0, 4, 0, 1));

    // A stack raised by its transform is voxelized at its raised height, like its box.
    VoxelizedPart raised;
    // The raised slices span 5000 to 6000. Both ends lie on layer boundaries, so layers 4 and 6
    // are touched as well as layer 5.
    ASSERT_EQ(Voxelize(raised, {&stack}, {Translation(0, 0, 5000)}), 0);
    EXPECT_EQ(CellsOf(raised.GetVoxelObject()), Prism(2, 6, 4, 6));

    // A distance of 1.5 voxels grows the part by two cells on every side.
    VoxelizedPart grown;
    // The distance of 1500 is rounded up to two cells: 2 to 6 becomes 0 to 8, and layers -1 to 1
    // become -3 to 3. The corners are filled too, so the grown part is still a full block.
    ASSERT_EQ(Voxelize(grown, {&stack}, {MMTransformMatrix()}, 1500), 0);
    EXPECT_EQ(CellsOf(grown.GetVoxelObject()), Prism(0, 8, -3, 3));
}

TEST(SliceStackParts, UtilitiesCoverMeshesAndStacksOnOneGrid)
{
    MStlBase mesh;
    // The mesh box and the stack lie 17500 units apart in x, so neither can hide cells of the
    // other.
    TrevTest::AddBox(mesh, 20000, 0, 0, 23000, 3000, 3000);
    M2DSliceStack stack;
    Fill(stack, {{0, 500, 2500}, {500, 500, 2500}, {1000, 500, 2500}});
    UserOperatorUtils::InputPartBase part(0);
    part.AddStl(mesh, MMTransformMatrix());
    part.AddSliceStack(stack, MMTransformMatrix());

    M3DBoundingBox<long> box;
    UserOperatorUtils::GetBoundingBox(box, part);
    // The stack gives the lower x of 500; the mesh gives the other five values, since the slices
    // reach from 500 to 2500 in y and from 0 to 1500 in height.
    EXPECT_EQ(std::vector<long>(box.Data(), box.Data() + 6), (std::vector<long>{500, 23000, 0, 3000, 0, 3000}));

    unsigned long thickness = 99;
    EXPECT_TRUE(UserOperatorUtils::GetMaximalSliceThickness(thickness, part));
    EXPECT_EQ(thickness, 500u);

    VoxelizedPart meshOnly, both;
    UserOperatorUtils::InputPartBase meshPart(0);
    meshPart.AddStl(mesh, MMTransformMatrix());
    // The result is false for a part without slice stacks, yet the mesh is voxelized and its
    // origin and cells are compared below. Callers can't read false as a failed mesh.
    EXPECT_FALSE(UserOperatorUtils::VoxelizeInputPart(meshOnly, meshPart, boost::none, 0, kS));
    thickness = 99;
    EXPECT_FALSE(UserOperatorUtils::GetMaximalSliceThickness(thickness, meshPart));
    // Without slices the argument keeps the value it had, so a caller must test the result before
    // using it.
    EXPECT_EQ(thickness, 99u);

    EXPECT_TRUE(UserOperatorUtils::VoxelizeInputPart(both, part, boost::none, 0, kS));
    EXPECT_EQ(both.GetOrigin(), meshOnly.GetOrigin()); // the slices use the meshes' grid
    Cells const meshCells = CellsOf(meshOnly.GetVoxelObject());
    Cells const all = CellsOf(both.GetVoxelObject());
    // std::includes needs both ranges sorted in the same order, which the cell sets must keep
    // providing.
    EXPECT_TRUE(std::includes(all.begin(), all.end(), meshCells.begin(), meshCells.end()));
    EXPECT_GT(all.size(), meshCells.size());

    // A stack with slices thicker than the voxel leaves the meshes' voxels alone.
    VoxelizedPart coarse;
    // The slices are 500 thick and the voxel is 400, so the slices are refused.
    EXPECT_FALSE(UserOperatorUtils::VoxelizeInputPart(coarse, part, boost::none, 0, 400));

    // A part of slices only, given no origin, takes the origin the slices choose for themselves: 10 units
    // below the stack's box, as the stack voxelized alone.
    UserOperatorUtils::InputPartBase stackPart(0);
    stackPart.AddSliceStack(stack, MMTransformMatrix());
    VoxelizedPart sliceOnly, direct;
    EXPECT_TRUE(UserOperatorUtils::VoxelizeInputPart(sliceOnly, stackPart, boost::none, 0, kS));
    ASSERT_EQ(Voxelize(direct, {&stack}, {MMTransformMatrix()}, 0, false), 0);
    // The outline starts at 500 in x and y and the lowest slice at 0; ten units less gives 490,
    // 490 and -10.
    EXPECT_EQ(sliceOnly.GetOrigin(), (MMPoint3dIntegerTypes<long>{490, 490, -10}));
    EXPECT_EQ(sliceOnly.GetOrigin(), direct.GetOrigin());
    EXPECT_EQ(CellsOf(sliceOnly.GetVoxelObject()), CellsOf(direct.GetVoxelObject()));
}
