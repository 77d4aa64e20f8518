/*
 * Checks voxel objects, which hold their cells as lists of half-open integer boxes, together with
 * the operations that build, grow, project, move and mesh them. Most tests build an object from a
 * few boxes, apply one operation and compare volume, bounding box or the expanded set of cells
 * with values worked out by hand or by brute force. Expanding to cells also proves the boxes
 * disjoint, which the volume relies on to count each cell once. The last test walks the triangles
 * of a generated surface and derives closedness, orientation and placement from their corner
 * points.
 */
#include "analysis/nesting/voxel/BBoxMinimizer.h"
#include "analysis/nesting/voxel/Orientation.h"
#include "analysis/nesting/voxel/VoxelObject.h"
#include "analysis/nesting/voxel/VoxelObjectOps.h"
#include "VoxelTestSupport.h"

#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/topology/MStlSurface.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <tuple>
#include <vector>

using NesterImpl::BBoxMinimizer;
using NesterImpl::VoxelObject;
using Box = M3DBoundingBox<long>;
using VoxelTest::A;
using VoxelTest::Cell;

namespace
{
// Every cell of the object, failing the test when two boxes share one.
std::set<Cell> Cells(VoxelObject const& o)
{
    // The upper bounds are exclusive, so a box from 0 to 2 covers cells 0 and 1. An insert that
    // finds the cell already present returns false in its second member, which is how an overlap
    // is reported with its coordinates.
    std::set<Cell> cells;
    for (auto const& b : o)
        for (long x = b[0]; x < b[1]; ++x)
            for (long y = b[2]; y < b[3]; ++y)
                for (long z = b[4]; z < b[5]; ++z)
                    EXPECT_TRUE(cells.insert({x, y, z}).second) << "boxes overlap at " << x << "," << y << "," << z;
    return cells;
}

VoxelObject Of(std::vector<Box> const& boxes)
{
    // Boxes go in one at a time, so each is united with those before it and the order of the list
    // can affect how the result is split.
    VoxelObject o;
    for (auto const& b : boxes)
        o.AddVoxels(b);
    return o;
}

// Runs the decomposition on a membership test instead of an existing object. The output must be
// set before Operate, and the predicate refers to the caller's set, which outlives the minimizer
// here.
VoxelObject Minimize(std::set<Cell> const& cells, Box const& over)
{
    VoxelObject out;
    BBoxMinimizer m([&](long x, long y, long z) { return cells.count({x, y, z}) > 0; }, over);
    m.SetOutput(&out);
    m.Operate();
    return out;
}
} // namespace

TEST(VoxelObject, NewAndAddedBoxes)
{
    VoxelObject o;
    EXPECT_EQ(o.GetVolume(), 0);
    EXPECT_TRUE(o.GetBoxes().empty());
    // With no boxes the bounds are inverted, lower at the top of the range and upper near the
    // bottom, so callers have to ask IsValid before using them.
    EXPECT_FALSE(VoxelObject::IsValid(o.GetBoundingBox()));
    EXPECT_EQ(o.GetBoundingBox()[0], LONG_MAX);
    EXPECT_EQ(o.GetBoundingBox()[1], LONG_MIN + 1);
    o.AddVoxels(Box(0, 2, 0, 2, 0, 2));
    EXPECT_EQ(o.GetVolume(), 8);
    EXPECT_EQ(A(o.GetBoundingBox()), (std::array<long, 6>{0, 2, 0, 2, 0, 2}));
    // The argument is the object itself, so the union must cope with its input and output being
    // the same boxes. Nothing new is covered: 8 cells and one box remain.
    o.AddVoxels(o);
    EXPECT_EQ(o.GetVolume(), 8);
    EXPECT_EQ(o.GetBoxes().size(), 1u);
}

TEST(VoxelObject, UnionOfObjects)
{
    // Apart: concatenated.
    VoxelObject a = Of({Box(0, 2, 0, 2, 0, 2)});
    a.AddVoxels(Of({Box(5, 6, 0, 1, 0, 1)}));
    EXPECT_EQ(a.GetBoxes().size(), 2u);
    EXPECT_EQ(a.GetVolume(), 9);
    // Overlapping cubes sharing 4 cells: counted once, disjoint boxes.
    VoxelObject b = Of({Box(0, 2, 0, 2, 0, 2)});
    b.AddVoxels(Of({Box(1, 3, 0, 2, 0, 2)}));
    EXPECT_EQ(b.GetVolume(), 12);
    EXPECT_EQ(Cells(b).size(), 12u);
    // Overlapping where the second ends in y before the first ends in x: 64 + 32 - 16 cells.
    VoxelObject d = Of({Box(0, 4, 0, 4, 0, 4)});
    // The shared block spans x 2 to 4, y 1 to 3 and z 0 to 4, which is 2 x 2 x 4 = 16 cells.
    d.AddVoxels(Of({Box(2, 6, 1, 3, 0, 4)}));
    EXPECT_EQ(d.GetVolume(), 80);
    EXPECT_EQ(Cells(d).size(), 80u);
    // Sharing a face: merged into one box.
    VoxelObject c = Of({Box(0, 1, 0, 1, 0, 1)});
    c.AddVoxels(Of({Box(1, 2, 0, 1, 0, 1)}));
    ASSERT_EQ(c.GetBoxes().size(), 1u);
    EXPECT_EQ(A(c.GetBoxes()[0]), (std::array<long, 6>{0, 2, 0, 1, 0, 1}));
}

TEST(VoxelObject, VolumePastThirtyOneBitsIsAnError)
{
    VoxelObject o = Of({Box(0, 1 << 20, 0, 1 << 10, 0, 1)}); // 2^30 cells
    // This box alone has 2^31 cells, one more than a signed 32-bit volume can hold. The checks
    // after it require a failed add to leave both the volume and the box list as they were.
    EXPECT_THROW(o.AddVoxels(Box(0, 1 << 20, 0, 1 << 10, 10, 12)), std::length_error);
    EXPECT_EQ(o.GetVolume(), 1 << 30); // unchanged
    EXPECT_EQ(o.GetBoxes().size(), 1u);
    VoxelObject big;
    // The true count is 2^120, beyond 64 bits as well, so the limit cannot be judged from a plain
    // product of the three sides.
    EXPECT_THROW(big.AddVoxels(Box(0, 1L << 40, 0, 1L << 40, 0, 1L << 40)), std::length_error);
    EXPECT_EQ(big.GetVolume(), 0);
}

TEST(VoxelObject, CutWithBoundingBox)
{
    VoxelObject o = Of({Box(0, 4, 0, 4, 0, 4)});
    o.CutWithBoundingBox(Box(2, 10, 2, 10, 2, 10));
    EXPECT_EQ(o.GetVolume(), 8);
    EXPECT_EQ(A(o.GetBoxes().at(0)), (std::array<long, 6>{2, 4, 2, 4, 2, 4}));

    VoxelObject t = Of({Box(0, 4, 0, 4, 0, 4)});
    // The cutting box begins exactly where the cube ends. The touching corner stays in the list as
    // a box of no extent, so callers may meet boxes with zero volume; a box separated by a gap, as
    // in the next case, is dropped.
    t.CutWithBoundingBox(Box(4, 10, 4, 10, 4, 10));
    ASSERT_EQ(t.GetBoxes().size(), 1u);
    EXPECT_EQ(A(t.GetBoxes()[0]), (std::array<long, 6>{4, 4, 4, 4, 4, 4}));
    EXPECT_EQ(t.GetVolume(), 0);
    EXPECT_EQ(A(t.GetBoundingBox()), (std::array<long, 6>{4, 4, 4, 4, 4, 4}));

    VoxelObject away = Of({Box(0, 4, 0, 4, 0, 4), Box(20, 22, 0, 1, 0, 1)});
    away.CutWithBoundingBox(Box(19, 30, -5, 5, -5, 5));
    ASSERT_EQ(away.GetBoxes().size(), 1u);
    EXPECT_EQ(away.GetVolume(), 2);
}

TEST(VoxelObject, ProjectOnXYPlane)
{
    // An L: a column at x 0 from z 3 to 7 and a foot along x at z 3.
    VoxelObject l = Of({Box(0, 1, 0, 1, 3, 7), Box(1, 3, 0, 1, 3, 4), Box(0, 1, 1, 2, 6, 7)});
    // Cells drop to the lowest z of the whole object, here 3, not to z 0. The four cells of the
    // column fall on one another and count once, and the box at z 6 lands at z 3 too.
    l.ProjectOnXYPlane();
    std::set<Cell> const want{{0, 0, 3}, {1, 0, 3}, {2, 0, 3}, {0, 1, 3}};
    EXPECT_EQ(Cells(l), want);
    EXPECT_EQ(l.GetVolume(), 4);
    EXPECT_EQ(A(l.GetBoundingBox()), (std::array<long, 6>{0, 3, 0, 2, 3, 4}));
    VoxelObject empty;
    empty.ProjectOnXYPlane();
    EXPECT_EQ(empty.GetVolume(), 0);
    EXPECT_TRUE(empty.GetBoxes().empty());
}

TEST(BBoxMinimizer, GreedyDecomposition)
{
    struct Case
    {
        std::set<Cell> cells;
        // Compared as an ordered list, so a change in the order in which boxes are emitted fails
        // the test even if the same cells are covered.
        std::vector<std::array<long, 6>> boxes;
    };
    std::set<Cell> full;
    for (long x = 0; x < 3; ++x)
        for (long y = 0; y < 2; ++y)
            for (long z = 0; z < 2; ++z)
                full.insert({x, y, z});
    // In turn: a full block becomes one box, two neighbours along y are joined, two cells touching
    // only at an edge stay separate, and no cells give no boxes.
    std::vector<Case> const cases{
        {full, {{0, 3, 0, 2, 0, 2}}},
        {{{0, 0, 0}, {0, 1, 0}}, {{0, 1, 0, 2, 0, 1}}},
        {{{0, 0, 0}, {1, 1, 0}}, {{0, 1, 0, 1, 0, 1}, {1, 2, 1, 2, 0, 1}}},
        {{}, {}},
    };
    for (auto const& c : cases)
    {
        VoxelObject const o = Minimize(c.cells, Box(0, 3, 0, 2, 0, 2));
        std::vector<std::array<long, 6>> got;
        for (auto const& b : o)
            got.push_back(A(b));
        EXPECT_EQ(got, c.boxes);
    }
    // A scattered set comes back exactly, as disjoint boxes, with absolute coordinates.
    std::set<Cell> scattered;
    // The three remainders repeat together after 90 steps, the least common multiple of 9, 6 and
    // 5, so 200 inserts leave 90 distinct cells. The volume is therefore compared with the size of
    // the set, not with 200.
    for (long i = 0; i < 200; ++i)
        scattered.insert({10 + (i * 7) % 9, -4 + (i * 5) % 6, 3 + (i * 11) % 5});
    VoxelObject const o = Minimize(scattered, Box(10, 19, -4, 2, 3, 8));
    EXPECT_EQ(Cells(o), scattered);
    EXPECT_EQ(o.GetVolume(), static_cast<int>(scattered.size()));
}

TEST(BBoxMinimizer, OversizedRasterRefusedBeforeAllocation)
{
    // Operate is not called, so the refusal of these 2^60 cells has to come from the constructor.
    EXPECT_THROW(BBoxMinimizer([](long, long, long) { return false; }, Box(0, 1L << 20, 0, 1L << 20, 0, 1L << 20)),
                 std::length_error);
}

TEST(VoxelObjectExpander, GrowsByPerAxisDistance)
{
    VoxelObject const cell = Of({Box(0, 1, 0, 1, 0, 1)});
    VoxelObject out;
    EXPECT_EQ(NesterImpl::VoxelObjectExpander(out, cell, 1).Operate(), 0);
    EXPECT_EQ(out.GetVolume(), 27);
    EXPECT_EQ(A(out.GetBoundingBox()), (std::array<long, 6>{-1, 2, -1, 2, -1, 2}));

    // Two cells apart: the union of the two grown cubes, overlap counted once.
    VoxelObject const two = Of({Box(0, 1, 0, 1, 0, 1), Box(3, 4, 0, 1, 0, 1)});
    // The grown cubes span x -1 to 2 and 2 to 5: they touch without overlapping, hence twice 27.
    EXPECT_EQ(NesterImpl::VoxelObjectExpander(out, two, 1).Operate(), 0);
    EXPECT_EQ(out.GetVolume(), 2 * 27);
    // Now they span x -2 to 3 and 1 to 6 and share two layers, leaving 8 x 5 x 5 = 200 cells.
    EXPECT_EQ(NesterImpl::VoxelObjectExpander(out, two, 2).Operate(), 0);
    EXPECT_EQ(out.GetVolume(), (5 + 5 - 2) * 25);
    EXPECT_EQ(Cells(out).size(), 200u);

    VoxelObject const empty;
    // The output starts with a cell in it to show that a run returning 1 still empties it.
    out = cell;
    EXPECT_EQ(NesterImpl::VoxelObjectExpander(out, empty, 1).Operate(), 1);
    EXPECT_TRUE(out.GetBoxes().empty());
    EXPECT_EQ(NesterImpl::VoxelObjectExpander(out, cell, -1).Operate(), 1);
    EXPECT_TRUE(out.GetBoxes().empty());
}

TEST(VoxelObjectDeltaCalculator, CellsGainedByAMove)
{
    VoxelObject const bar = Of({Box(0, 2, 0, 1, 0, 1)});
    NesterImpl::VoxelObjectDeltaCalculator calc;
    calc.SetInput(&bar);
    // Preparation follows each SetInput and then serves several offsets; the same pair of calls is
    // repeated below when the input changes.
    calc.PreOperate();
    struct Case
    {
        MMPoint3dIntegerTypes<long> offset;
        std::set<Cell> gained;
    };
    // Moving the bar's cells 0 and 1 by one along x covers 1 and 2, and only 2 is new. A move past
    // its own extent gains every cell, and no move gains none.
    std::vector<Case> const cases{
        {{1, 0, 0}, {{2, 0, 0}}},
        {{0, 5, 0}, {{0, 5, 0}, {1, 5, 0}}},
        {{-1, 0, 0}, {{-1, 0, 0}}},
        {{0, 0, 0}, {}},
    };
    for (auto const& c : cases)
    {
        VoxelObject out;
        calc.GetOutput(&out, c.offset);
        EXPECT_EQ(Cells(out), c.gained);
    }
    // An L moved diagonally: gained = moved minus original, checked cell by cell.
    VoxelObject const l = Of({Box(0, 3, 0, 1, 0, 2), Box(0, 1, 1, 3, 0, 2)});
    calc.SetInput(&l);
    calc.PreOperate();
    VoxelObject out;
    calc.GetOutput(&out, {1, 1, 1});
    std::set<Cell> const original = Cells(l);
    std::set<Cell> want;
    // A moved cell counts as gained only if the original did not already cover that place.
    for (auto const& [x, y, z] : original)
        if (!original.count({x + 1, y + 1, z + 1}))
            want.insert({x + 1, y + 1, z + 1});
    EXPECT_EQ(Cells(out), want);
}

TEST(VoxelizedPart, NewPartAndOrigin)
{
    NesterImpl::VoxelizedPart p;
    EXPECT_EQ(p.GetVoxelObject().GetVolume(), 0);
    EXPECT_EQ(p.GetOrigin().x, 0);
    p.SetOrigin({5, 6, 7});
    p.GetVoxelObject().AddVoxels(Box(0, 1, 0, 1, 0, 1));
    EXPECT_EQ(p.GetOrigin().z, 7);
    EXPECT_EQ(p.GetVoxelObject().GetVolume(), 1);
}

TEST(VoxelObject, DebugSurfaceIsTheClosedOutwardSkinOfTheCells)
{
    // An L of three cells: 14 uncovered faces.
    VoxelObject const l = Of({Box(0, 2, 0, 1, 0, 1), Box(0, 1, 1, 2, 0, 1)});
    struct Case
    {
        char const* what;
        unsigned long orientation; // 0 for none
        MMPoint3dIntegerTypes<long> origin, offset;
        long size;
    };
    for (Case const& c : {Case{"as it is", 0, {1000, -50, 7}, {0, 0, 0}, 10},
                          Case{"turned, with an offset", 5, {0, 0, 0}, {3, -2, 1}, 4}})
    {
        SCOPED_TRACE(c.what);
        auto const& orientation = NesterImpl::GetOrientations().GetOrientation(c.orientation);
        MStlBase mesh;
        MStlSurface* surface = mesh.GetMainSurface();
        // Orientation 0 is passed as a null pointer, which exercises the path without turning.
        l._DebugOutputToSurface(surface, c.origin, c.size, c.offset, c.orientation != 0 ? &orientation : nullptr);
        // Three cells have 18 faces; the two contacts hide 4 of them, and each of the remaining 14
        // is split into two triangles.
        EXPECT_EQ(surface->GetNumTriangles(), 28u);

        // Closed and consistently turned: every edge is met once in each direction; outward: the signed
        // volume is that of the cells.
        std::map<std::array<long, 6>, int> edges;
        long volume6 = 0;
        std::array<long, 3> low{LONG_MAX, LONG_MAX, LONG_MAX}, high{LONG_MIN, LONG_MIN, LONG_MIN};
        for (auto* node = surface->GetBeginTriangle(); node != nullptr; node = node->next)
        {
            std::array<std::array<long, 3>, 3> p;
            for (int k = 0; k < 3; ++k)
                for (int a = 0; a < 3; ++a)
                {
                    p[k][a] = node->element.GetPoint(k)->Get(a);
                    low[a] = std::min(low[a], p[k][a]);
                    high[a] = std::max(high[a], p[k][a]);
                }
            for (int k = 0; k < 3; ++k)
            {
                auto const& a = p[k];
                auto const& b = p[(k + 1) % 3];
                // The key keeps the direction of travel, start point before end point, so
                // neighbouring triangles with the same sense of turning give two different keys.
                ++edges[{a[0], a[1], a[2], b[0], b[1], b[2]}];
            }
            // Six times the signed volume of the tetrahedron on the origin, exact in integers.
            volume6 += p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) -
                       p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                       p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0]);
        }
        for (auto const& [edge, count] : edges)
        {
            EXPECT_EQ(count, 1);
            EXPECT_EQ((edges.count({edge[3], edge[4], edge[5], edge[0], edge[1], edge[2]})), 1u);
        }
        // For a closed surface the sum does not depend on where the origin lies, so the shift of
        // the mesh has no effect. Size 10 gives 6 x 3 x 1000 = 18000, and inward-facing triangles
        // would make it negative.
        EXPECT_EQ(volume6, 6 * 3 * c.size * c.size * c.size);

        // The corners lie where the turned cells are, shifted by the offset and scaled from the origin.
        Box const turned = c.orientation != 0 ? orientation.ApplyTo(l.GetBoundingBox()) : l.GetBoundingBox();
        for (int a = 0; a < 3; ++a)
        {
            long const o = a == 0 ? c.origin.x : a == 1 ? c.origin.y : c.origin.z;
            long const q = a == 0 ? c.offset.x : a == 1 ? c.offset.y : c.offset.z;
            // The offset counts cells and is scaled, while the origin is already in mesh units. In
            // the first case x runs from 1000 + 10 x 0 = 1000 to 1000 + 10 x 2 = 1020.
            EXPECT_EQ(low[a], o + c.size * (turned[2 * a] + q)) << "axis " << a;
            EXPECT_EQ(high[a], o + c.size * (turned[2 * a + 1] + q)) << "axis " << a;
        }
    }

    // An object without boxes must leave the surface without triangles.
    MStlBase mesh;
    VoxelObject()._DebugOutputToSurface(mesh.GetMainSurface(), {0, 0, 0}, 1, {0, 0, 0}, nullptr);
    EXPECT_EQ(mesh.GetMainSurface()->GetNumTriangles(), 0u);
}
