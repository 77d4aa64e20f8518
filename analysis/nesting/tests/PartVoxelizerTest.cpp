#include "analysis/nesting/voxel/PartVoxelizer.h"
#include "analysis/nesting/voxel/VoxelGrid3d.h"
#include "analysis/nesting/voxel/VoxelizationUtils.h"
#include "VoxelTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

using NesterImpl::PartVoxelizer;
using NesterImpl::VoxelizedPart;
using NesterImpl::VoxelObject;
namespace VU = NesterImpl::VoxelizationUtils;
using P = MMPoint3dIntegerTypes<long>;
using D = MMPoint3d<double>;
using Tri = PartVoxelizer::Triangle;
using VoxelTest::Cell;
using VoxelTest::Cells;

namespace
{
VoxelizedPart Voxelize(std::vector<Tri> const& tris, long s, long d, bool fill, PartVoxelizer* keep = nullptr)
{
    VoxelizedPart part;
    PartVoxelizer local;
    PartVoxelizer& v = keep ? *keep : local;
    v.SetParams({s, d, fill, true});
    v.SetOutputPart(&part);
    v.Operate(tris.data(), tris.data() + tris.size());
    return part;
}

// The twelve triangles of the closed box [0, n]^3 (internal units).
std::vector<Tri> Cube(long n)
{
    P const c[8] = {{0, 0, 0}, {n, 0, 0}, {n, n, 0}, {0, n, 0}, {0, 0, n}, {n, 0, n}, {n, n, n}, {0, n, n}};
    int const f[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    std::vector<Tri> out;
    for (auto const& q : f)
    {
        out.emplace_back(c[q[0]], c[q[1]], c[q[2]]);
        out.emplace_back(c[q[0]], c[q[2]], c[q[3]]);
    }
    return out;
}
} // namespace

TEST(VoxelizationUtils, IntegerHelpersAndBorders)
{
    EXPECT_EQ(VU::FloorDivide(-1, 10), -1);
    EXPECT_EQ(VU::FloorDivide(10, 10), 1);
    EXPECT_EQ(VU::PositiveModulo(-1, 10), 9);
    EXPECT_EQ(PartVoxelizer::_GetBorderSize(25, 10), 3);
    EXPECT_EQ(PartVoxelizer::_GetBorderSize(20, 10), 2);
    M3DBoundingBox<long> box(0, 100, 0, 100, 0, 100);
    PartVoxelizer::ChangeContainerParams(box, 25, 10);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(box[2 * k], -30);
        EXPECT_EQ(box[2 * k + 1], 130);
    }
    EXPECT_THROW(PartVoxelizer::ChangeContainerParams(box, 25, 0), std::invalid_argument);
}

TEST(VoxelizationUtils, FillInteriorAndExtend)
{
    // A 5^3 raster with a hollow 3^3 shell around one cavity cell (2, 2, 2).
    P const e{5, 5, 5};
    auto idx = [&](long x, long y, long z) { return x + 5 * (y + 5 * z); };
    auto shell = [&] {
        NesterImpl::VoxelRasterFlags r(125, false);
        for (long x = 1; x < 4; ++x)
            for (long y = 1; y < 4; ++y)
                for (long z = 1; z < 4; ++z)
                    r[idx(x, y, z)] = !(x == 2 && y == 2 && z == 2);
        return r;
    };
    auto closed = shell();
    VU::FillInterior(closed, e);
    EXPECT_TRUE(closed[idx(2, 2, 2)]);
    EXPECT_FALSE(closed[idx(0, 0, 0)]);
    auto open = shell();
    open[idx(2, 2, 1)] = false; // a hole through one face
    VU::FillInterior(open, e);
    EXPECT_FALSE(open[idx(2, 2, 2)]);
    auto edge = shell();
    edge[idx(1, 1, 2)] = false; // a notch in the shell's edge: (1,1,2) opens to the outside, but
                                 // meets the cavity only along an edge
    VU::FillInterior(edge, e);
    EXPECT_TRUE(edge[idx(2, 2, 2)]);
    EXPECT_FALSE(edge[idx(1, 1, 2)]);

    NesterImpl::VoxelRasterFlags one(125, false);
    one[idx(2, 2, 2)] = true;
    auto same = one;
    VU::ExtendPart(same, e, 0);
    EXPECT_EQ(same, one);
    VU::ExtendPart(one, e, 1);
    long set = 0;
    for (long x = 0; x < 5; ++x)
        for (long y = 0; y < 5; ++y)
            for (long z = 0; z < 5; ++z)
                if (one[idx(x, y, z)])
                {
                    ++set;
                    EXPECT_LE(std::max({std::labs(x - 2), std::labs(y - 2), std::labs(z - 2)}), 1);
                }
    EXPECT_EQ(set, 27);
}

TEST(MTriangleRanges, ClipToBox)
{
    double const inf = INFINITY;
    D const a{0, 0, 0}, b{10, 0, 0}, c{0, 10, 0};
    auto const away = MTriangleRanges::GetRange(a, b, c, D{20, 20, -1}, D{30, 30, 1});
    EXPECT_EQ(away.first.x, inf);
    EXPECT_EQ(away.second.x, -inf);
    auto const all = MTriangleRanges::GetRange(a, b, c, D{-5, -5, -5}, D{50, 50, 5});
    EXPECT_DOUBLE_EQ(all.first.x, 0);
    EXPECT_DOUBLE_EQ(all.second.x, 10);
    EXPECT_DOUBLE_EQ(all.second.y, 10);
    // The slab 5 <= x <= 10 holds the triangle's tip: y from 0 to 5.
    auto const slab = MTriangleRanges::GetRange(a, b, c, D{5, -inf, -inf}, D{10, inf, inf});
    EXPECT_DOUBLE_EQ(slab.first.x, 5);
    EXPECT_DOUBLE_EQ(slab.first.y, 0);
    EXPECT_DOUBLE_EQ(slab.second.y, 5);
}

TEST(PartVoxelizer, SingleTriangle)
{
    std::vector<Tri> const tri{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}};
    PartVoxelizer v;
    VoxelizedPart const part = Voxelize(tri, 10, 0, false, &v);
    EXPECT_EQ(part.GetOrigin().x, -10);
    EXPECT_EQ(part.GetOrigin().z, -10);
    EXPECT_EQ(v.GetMinimumIndex().x, 0);
    EXPECT_EQ(v.GetMaximumIndex().x, 4);
    EXPECT_EQ(v.GetMaximumIndex().y, 4);
    EXPECT_EQ(v.GetMaximumIndex().z, 3);
    EXPECT_EQ(v.GetGrid()->GetMinimum().x, -10);
    EXPECT_EQ(v.GetGrid()->GetMaximum().x, 30);
    EXPECT_EQ(v.GetGrid()->GetMaximum().z, 20);
    std::set<Cell> const want{{0, 0, 1}, {0, 1, 1}, {0, 2, 1}, {1, 1, 1}, {1, 2, 1}, {2, 1, 1}};
    EXPECT_EQ(Cells(part.GetVoxelObject()), want);

    VoxelGrid3d::IntersectedIndicesIterator<double> it(v.GetGrid(), D{0, 0, 0}, D{10, 0, 0}, D{0, 10, 0});
    EXPECT_EQ(it.GetAxisOrder(), (std::array<std::uint8_t, 3>{2, 0, 1}));
    VoxelGrid3d::IntersectedIndicesIterator<double> outside(v.GetGrid(), D{100, 100, 0}, D{110, 100, 0}, D{100, 110, 0});
    EXPECT_TRUE(outside.AtEnd());

    // With clearance 10 every marked cell grows by one cell.
    PartVoxelizer grown;
    VoxelizedPart const wide = Voxelize(tri, 10, 10, false, &grown);
    EXPECT_EQ(grown.GetMinimumIndex().x, -2);
    EXPECT_EQ(grown.GetMaximumIndex().x, 6);
    EXPECT_EQ(grown.GetMinimumIndex().z, -2);
    EXPECT_EQ(grown.GetMaximumIndex().z, 5);
    std::set<Cell> wantWide;
    for (auto const& [x, y, z] : want)
        for (long i = -1; i <= 1; ++i)
            for (long j = -1; j <= 1; ++j)
                for (long k = -1; k <= 1; ++k)
                    wantWide.insert({x + i, y + j, z + k});
    EXPECT_EQ(Cells(wide.GetVoxelObject()), wantWide);
}

TEST(PartVoxelizer, GridMarginsWidenTheSlabsAndColumnsATriangleMeets)
{
    // A flat triangle at z = 31 with its long edge on x + y = 99, in a grid of 10 x 10 x 10 cells of 10. Its
    // slabs are the z cells and its columns the x cells: with margins of 2 the slab of z cell 2 reaches up
    // to 32 and holds the triangle, and the column of x cell 1 reaches back to x = 8, where the edge is at
    // y = 91, in y cell 9. Without margins neither happens.
    VoxelGrid3d const plain({0, 0, 0}, {100, 100, 100}, {10, 10, 10});
    VoxelGrid3d const wide({0, 0, 0}, {100, 100, 100}, {10, 10, 10}, MMPoint3d<double>(2, 2, 2));
    for (VoxelGrid3d const* grid : {&plain, &wide})
    {
        bool const margins = grid == &wide;
        std::set<Cell> cells;
        VoxelGrid3d::IntersectedIndicesIterator<double> it(grid, D{0, 0, 31}, D{99, 0, 31}, D{0, 99, 31});
        EXPECT_EQ(it.GetAxisOrder(), (std::array<std::uint8_t, 3>{2, 0, 1}));
        for (int guard = 0; !it.AtEnd() && guard < 10000; ++guard, it.increment())
            cells.insert({it.Current().x, it.Current().y, it.Current().z});
        bool const slab2 =
            std::any_of(cells.begin(), cells.end(), [](Cell const& c) { return std::get<2>(c) == 2; });
        EXPECT_EQ(slab2, margins);
        EXPECT_EQ(cells.count({1, 9, 3}), margins ? 1u : 0u);
        EXPECT_EQ(cells.count({1, 8, 3}), 1u);
        EXPECT_EQ(cells.count({0, 9, 3}), 1u);
    }
}

TEST(PartVoxelizer, DegenerateEmptyAndRefusedInput)
{
    std::vector<Tri> const tiny{{{0, 0, 0}, {4, 0, 0}, {0, 4, 0}}}; // area 8
    VoxelizedPart const part = Voxelize(tiny, 10, 0, false);
    EXPECT_EQ(part.GetVoxelObject().GetVolume(), 0);
    EXPECT_EQ(part.GetOrigin().x, -10);

    VoxelizedPart untouched;
    untouched.SetOrigin({1, 2, 3});
    PartVoxelizer v;
    v.SetParams({0, 0, false, true});
    v.SetOutputPart(&untouched);
    v.Operate(nullptr, nullptr);
    EXPECT_EQ(untouched.GetOrigin().x, 1);

    struct Bad { long s, d; };
    std::vector<Tri> const tri{{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}};
    for (Bad const b : {Bad{0, 0}, Bad{-5, 0}, Bad{10, -1}})
    {
        v.SetParams({b.s, b.d, false, true});
        EXPECT_THROW(v.Operate(tri.data(), tri.data() + 1), std::invalid_argument);
    }
    EXPECT_EQ(untouched.GetVoxelObject().GetVolume(), 0);
    std::vector<Tri> const huge{{{0, 0, 0}, {1L << 40, 0, 0}, {0, 1L << 40, 1L << 40}}};
    v.SetParams({1, 0, false, true});
    EXPECT_THROW(v.Operate(huge.data(), huge.data() + 1), std::length_error);
    EXPECT_EQ(untouched.GetVoxelObject().GetVolume(), 0);
}

TEST(PartVoxelizer, ClosedCubeFilledOrHollow)
{
    auto const cube = Cube(100);
    VoxelizedPart const hollow = Voxelize(cube, 10, 0, false);
    VoxelizedPart const solid = Voxelize(cube, 10, 0, true);
    auto const h = Cells(hollow.GetVoxelObject());
    auto const s = Cells(solid.GetVoxelObject());
    // The cell centred inside the cube (world 50 maps to cell 6 from origin -10) is empty only when hollow.
    EXPECT_FALSE(h.count({6, 6, 6}));
    EXPECT_TRUE(s.count({6, 6, 6}));
    // A face lying on a cell boundary goes into the cell above it, so the faces at 0 and 100 mark cells 1
    // and 11: filled, cells 1 to 11 are all set; hollow, 2 to 10 stay clear.
    for (long x = 1; x <= 11; ++x)
        for (long y = 1; y <= 11; ++y)
            for (long z = 1; z <= 11; ++z)
            {
                EXPECT_TRUE(s.count({x, y, z})) << x << "," << y << "," << z;
                bool const inner = x > 1 && x < 11 && y > 1 && y < 11 && z > 1 && z < 11;
                EXPECT_EQ(h.count({x, y, z}) == 0, inner) << x << "," << y << "," << z;
            }
    EXPECT_EQ(s.size() - h.size(), 9u * 9u * 9u);
}
