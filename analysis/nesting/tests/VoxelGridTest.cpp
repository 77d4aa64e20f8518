/*
 * Checks the occupancy counting of a voxel grid against numbers worked out by hand. Objects are
 * placed by interior coordinates, while GetCellValue takes array coordinates that begin at the
 * border, so with a border of 1 the place {0, 0, 0} is array cell (1, 1, 1). A put returns the sum
 * of the counts its cells held beforehand and then raises them, so results depend on the order of
 * calls on a grid. The Trim operations count just the cells inside the array, where the plain put
 * throws instead. The later tests compare a pre-turned object with the object plus its
 * orientation, and copy cells between grids.
 */
#include "analysis/nesting/voxel/VoxelGrid.h"

#include <gtest/gtest.h>

#include <array>
#include <list>
#include <random>
#include <stdexcept>
#include <string>

using NesterImpl::GetOrientations;
using NesterImpl::VoxelGrid;
using NesterImpl::VoxelObject;
using Box = M3DBoundingBox<long>;
using P = MMPoint3dIntegerTypes<long>;

namespace
{
// Box takes lower and upper bounds per axis with the upper one exclusive, so 0, 1 on each axis is
// a single voxel.
VoxelObject Cell()
{
    VoxelObject o;
    o.AddVoxels(Box(0, 1, 0, 1, 0, 1));
    return o;
}
// Hands out a reference, so the set behind GetOrientations() has to outlive the call.
auto const& Id()
{
    return GetOrientations().Identity();
}
} // namespace

TEST(VoxelGrid, BorderShellAndRepeatedPlacement)
{
    // The border adds a cell at both ends of each axis: 4 x 4 x 4 = 64 cells, of which the 2 x 2 x
    // 2 = 8 interior ones start at 0 and the 56 shell cells at 1.
    VoxelGrid g({2, 2, 2}, {1, 1, 1});
    int inner = 0, ones = 0;
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                (g.GetCellValue(x, y, z) == 0 ? inner : ones) += 1;
    EXPECT_EQ(inner, 8);
    EXPECT_EQ(ones, 56);

    VoxelObject const c = Cell();
    // The check comes before the put because it must foretell the same penalty without altering
    // the count. The cell goes 0, 1, 2 and ends at 3.
    for (int expected : {0, 1, 2})
    {
        EXPECT_EQ(g.CheckPutVoxelObject(c, {0, 0, 0}, Id()), expected);
        EXPECT_EQ(g.PutVoxelObject(c, {0, 0, 0}, Id()), expected);
    }
    // A removal lowers the count first and returns the negated remainder: 3 becomes 2 and gives
    // -2, then -1, then 0.
    for (int expected : {-2, -1, 0})
        EXPECT_EQ(g.RemoveVoxelObject(c, {0, 0, 0}, Id()), expected);
    EXPECT_EQ(g.PutVoxelObject(c, {-1, 0, 0}, Id()), 1); // in the border
    EXPECT_EQ(g.CheckRemoveVoxelObject(c, {1, 1, 1}, Id()), 0);
    // Unlike the removal itself, the check negates the count as it stands: this border cell holds
    // its initial 1 plus one put, hence -2 and not -1.
    EXPECT_EQ(g.CheckRemoveVoxelObject(c, {-1, 0, 0}, Id()), -2);
}

TEST(VoxelGrid, NoShellOnAxesWithoutBorder)
{
    // With no border in z the array keeps 3 layers, and both the lowest and the highest layer are
    // free at the start.
    VoxelGrid g({3, 3, 3}, {1, 1, 0});
    EXPECT_EQ(g.GetSize().z, 3);
    EXPECT_EQ(g.PutVoxelObject(Cell(), {0, 0, 2}, Id()), 0);
    EXPECT_EQ(g.PutVoxelObject(Cell(), {0, 0, 0}, Id()), 0);
}

TEST(VoxelGrid, TrimAndBoundsTests)
{
    VoxelGrid g({2, 2, 2}, {1, 1, 1});
    VoxelObject const c = Cell();
    EXPECT_EQ(g.PutVoxelObjectTrim(c, {10, 0, 0}, Id()), 0);
    EXPECT_FALSE(g.CanPutVoxelObject(c, {10, 0, 0}, Id()));
    EXPECT_TRUE(g.CanPutVoxelObject(c, {2, 2, 2}, Id()));  // grid cell 3, the last border cell
    EXPECT_FALSE(g.CanPutVoxelObject(c, {3, 0, 0}, Id()));
    EXPECT_FALSE(g.CanPutVoxelObject(c, {-2, 0, 0}, Id()));
    // A bar reaching out of the array counts only its cells inside.
    VoxelObject bar;
    // At place 0 the six cells cover array x 1 to 6, of which 1, 2 and 3 exist. They hold 0, 0 and
    // the border's 1, so the put costs 1.
    bar.AddVoxels(Box(0, 6, 0, 1, 0, 1));
    EXPECT_EQ(g.CheckPutVoxelObjectTrim(bar, {0, 0, 0}, Id()), 1);
    EXPECT_EQ(g.PutVoxelObjectTrim(bar, {0, 0, 0}, Id()), 1);
    // After the put the three cells hold 1, 1, 2: the check gives -4, and the removal leaves 0, 0,
    // 1 and gives -1.
    EXPECT_EQ(g.CheckRemoveVoxelObjectTrim(bar, {0, 0, 0}, Id()), -4);
    EXPECT_EQ(g.RemoveVoxelObjectTrim(bar, {0, 0, 0}, Id()), -1);
    // The plain operations refuse such a placement and change nothing.
    EXPECT_THROW(g.PutVoxelObject(bar, {0, 0, 0}, Id()), std::out_of_range);
    EXPECT_THROW(g.PaintVolume(bar, {0, 0, 0}, Id(), 5), std::out_of_range);
    EXPECT_EQ(g.GetCellValue(1, 1, 1), 0);
    EXPECT_EQ(g.GetCellValue(3, 1, 1), 1);
    EXPECT_THROW(g.GetCellValue(4, 0, 0), std::out_of_range);
    EXPECT_EQ(g.GetCellValue(3, 3, 3), 1);
    // Each coordinate needs its own range test. In a flat numbering x + 4y + 16z, the cell (0, 4,
    // 0) would be 16, well within the 64 cells.
    for (auto const& outside : {std::array<int, 3>{0, 4, 0}, {0, 0, 4}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}})
        EXPECT_THROW(g.GetCellValue(outside[0], outside[1], outside[2]), std::out_of_range);
}

TEST(VoxelGrid, EarlyExitAndEmptyObjects)
{
    VoxelGrid g({10, 10, 10}, {1, 1, 1});
    VoxelObject block;
    block.AddVoxels(Box(0, 5, 0, 1, 0, 1));
    g.PutVoxelObject(block, {0, 0, 0}, Id());
    int penalty = -7;
    EXPECT_TRUE(g.CanPutVoxelObjectWithPenaltyLessThan(penalty, block, {0, 5, 0}, Id(), 0));
    EXPECT_EQ(penalty, 0);
    // The penalty is 1 although the block overlaps five occupied cells: counting ends at the first
    // cell that takes the sum over the limit, so after a refusal the value is not the full sum.
    EXPECT_FALSE(g.CanPutVoxelObjectWithPenaltyLessThan(penalty, block, {0, 0, 0}, Id(), 0));
    EXPECT_EQ(penalty, 1);
    // The limit is inclusive despite the name: a sum of 5 passes a limit of 5.
    EXPECT_TRUE(g.CanPutVoxelObjectWithPenaltyLessThan(penalty, block, {0, 0, 0}, Id(), 5));
    EXPECT_EQ(penalty, 5);

    VoxelObject const empty;
    EXPECT_EQ(g.PutVoxelObject(empty, {0, 0, 0}, Id()), 0);
    EXPECT_EQ(g.CheckPutVoxelObject(empty, {0, 0, 0}, Id()), 0);
    EXPECT_EQ(g.RemoveVoxelObject(empty, {0, 0, 0}, Id()), 0);
    EXPECT_TRUE(g.CanPutVoxelObjectWithPenaltyLessThan(penalty, empty, {0, 0, 0}, Id(), 0));
    EXPECT_EQ(penalty, 0);
    // An empty object has penalty 0, which still exceeds a limit of -1.
    EXPECT_FALSE(g.CanPutVoxelObjectWithPenaltyLessThan(penalty, empty, {0, 0, 0}, Id(), -1));
}

TEST(VoxelGrid, OrientedPlacementAndPenaltyCells)
{
    VoxelGrid g({10, 10, 10}, {1, 1, 1});
    VoxelObject bar;
    bar.AddVoxels(Box(0, 2, 0, 1, 0, 1));
    // This orientation negates x and y. The bar's x range 0 to 2 becomes -2 to 0, so from place 5
    // it fills x = 3 and 4, and its y range puts it at y = 4.
    auto const& turned = GetOrientations().GetOrientation(2);
    EXPECT_EQ(g.PutVoxelObject(bar, {5, 5, 0}, turned), 0);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(g.GetCellValue(x + 1, 4 + 1, 1), (x == 3 || x == 4) ? 1 : 0) << x;
    std::list<P> cells;
    VoxelObject row;
    row.AddVoxels(Box(-1, 11, 4, 5, 0, 1));
    g.GetPenaltyCellsTrim(cells, row, {0, 0, 0}, GetOrientations().Identity());
    ASSERT_EQ(cells.size(), 4u); // both borders and the two cells of the bar
    // The listed cells are in array coordinates and come in rising x: border 0, then the bar at 4
    // and 5, then border 11.
    EXPECT_EQ(cells.front().x, 0);
    EXPECT_EQ((++cells.begin())->x, 4);
}

TEST(VoxelGrid, PenaltiesSumToPairCountsAndPutRemoveAreSymmetric)
{
    // Random small objects put one by one: the penalties add up to n(n-1)/2 over all cells, n counting the
    // border; removing them in reverse returns the negated penalties.
    std::mt19937 rng(7);
    // Places from -2 to 7 go past the array on purpose, so that some draws are refused.
    std::uniform_int_distribution<long> pos(-2, 7), size(1, 3);
    std::uniform_int_distribution<unsigned long> orient(0, 23);
    VoxelGrid g({6, 6, 6}, {1, 1, 1});
    struct Placed { VoxelObject o; P p; unsigned long r; int penalty; };
    std::vector<Placed> placed;
    long total = 0;
    for (int i = 0; i < 40; ++i)
    {
        VoxelObject o;
        o.AddVoxels(Box(0, size(rng), 0, size(rng), 0, size(rng)));
        P const p{pos(rng), pos(rng), pos(rng)};
        auto const& r = GetOrientations().GetOrientation(orient(rng));
        // The plain put throws for an object that reaches out of the array, so such draws are
        // skipped first.
        if (!g.CanPutVoxelObject(o, p, r))
            continue;
        int const check = g.CheckPutVoxelObject(o, p, r);
        int const put = g.PutVoxelObject(o, p, r);
        EXPECT_EQ(check, put);
        total += put;
        placed.push_back({o, p, r.GetId(), put});
    }
    ASSERT_GT(placed.size(), 10u);
    long pairs = 0;
    for (int z = 0; z < 8; ++z)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                long const n = g.GetCellValue(x, y, z);
                // A cell raised to n has charged 0 + 1 + ... + (n - 1), for example 3 for n = 3. A
                // border cell starts at 1 and skips only the 0, so the formula holds for it too.
                pairs += n * (n - 1) / 2;
            }
    EXPECT_EQ(total, pairs);
    // Reverse order matters: each removal then finds the counts that its put left behind, and
    // lowering them restores the ones the put had charged for.
    for (auto it = placed.rbegin(); it != placed.rend(); ++it)
        EXPECT_EQ(g.RemoveVoxelObject(it->o, it->p, GetOrientations().GetOrientation(it->r)), -it->penalty);
    for (int z = 1; z < 7; ++z)
        EXPECT_EQ(g.GetCellValue(3, 3, z), 0);
}

TEST(VoxelGrid, CountsNeverWrap)
{
    VoxelGrid g({2, 1, 1}, {0, 0, 0});
    VoxelObject pair;
    pair.AddVoxels(Box(0, 2, 0, 1, 0, 1));
    VoxelObject const c = Cell();
    // Brings the second cell to 127, the top of a signed 8-bit range, and leaves the first at 0,
    // so the pair meets one cell that can be raised and one that cannot.
    for (int i = 0; i < 127; ++i)
        g.PutVoxelObject(c, {1, 0, 0}, Id());
    EXPECT_THROW(g.PutVoxelObject(pair, {0, 0, 0}, Id()), std::overflow_error);
    EXPECT_EQ(g.GetCellValue(0, 0, 0), 0); // rolled back
    EXPECT_EQ(g.GetCellValue(1, 0, 0), 127);
    // Now the first cell is at the lower end, -128, and cannot be lowered, while the second could
    // be. The refused removal must leave both as they were.
    g.PaintVolume(c, {0, 0, 0}, Id(), -128);
    EXPECT_THROW(g.RemoveVoxelObject(pair, {0, 0, 0}, Id()), std::overflow_error);
    EXPECT_EQ(g.GetCellValue(0, 0, 0), -128);
    EXPECT_EQ(g.GetCellValue(1, 0, 0), 127);
}

TEST(VoxelGrid, BadSizesRefusedAndDebugText)
{
    EXPECT_THROW(VoxelGrid({-1, 2, 2}, {0, 0, 0}), std::invalid_argument);
    EXPECT_THROW(VoxelGrid({2, 2, 2}, {0, -1, 0}), std::invalid_argument);
    // Each side is acceptable alone, but the product is 2^60 cells.
    EXPECT_THROW(VoxelGrid({1L << 20, 1L << 20, 1L << 20}, {0, 0, 0}), std::length_error);
    VoxelGrid g({1, 2, 1}, {0, 0, 0});
    g.PutVoxelObject(Cell(), {0, 1, 0}, Id());
    // Cells along y share a line: the two values would otherwise stand on separate lines.
    EXPECT_EQ(g._DebugSerialize(), L"0 1 \n\n");
}

TEST(VoxelGrid, TurnedObjectsGiveTheResultsOfTheObjectAndItsOrientation)
{
    // An L of two boxes, placed in every orientation at places inside, across the border and past the
    // array, on a grid holding other cells: every operation on the turned copy matches the object's.
    VoxelObject o;
    o.AddVoxels(Box(0, 3, 0, 1, 0, 2));
    // No rotation maps this shape onto itself (five cells at z = 0, three at z = 1), so
    // orientations mixed up with each other give different cells.
    o.AddVoxels(Box(0, 1, 1, 3, 0, 1));
    VoxelObject filler;
    filler.AddVoxels(Box(0, 4, 2, 5, 1, 3));
    auto const& set = GetOrientations();
    for (unsigned long id = 0; id < NesterImpl::Orientation::Orientations::Count; ++id)
    {
        auto const& r = set.GetOrientation(id);
        NesterImpl::TurnedObject const t(o, r);
        for (P const& p : {P{0, 0, 0}, P{3, 2, 1}, P{-2, 1, 0}, P{5, 5, 4}, P{-20, 0, 0}, P{0, 9, 0}})
        {
            // Fresh grids for each place, since the puts below change them. Grid a takes the
            // object with its orientation, grid b the turned copy.
            VoxelGrid a({6, 6, 5}, {2, 2, 1}), b({6, 6, 5}, {2, 2, 1});
            a.PutVoxelObjectTrim(filler, {1, 0, 0}, set.Identity());
            b.PutVoxelObjectTrim(filler, {1, 0, 0}, set.Identity());
            std::string const where = "orientation " + std::to_string(id) + " at " + std::to_string(p.x) + "," +
                                      std::to_string(p.y) + "," + std::to_string(p.z);
            EXPECT_EQ(a.CanPutVoxelObject(o, p, r), b.CanPutVoxelObject(t, p)) << where;
            EXPECT_EQ(a.CheckPutVoxelObjectTrim(o, p, r), b.CheckPutVoxelObjectTrim(t, p)) << where;
            EXPECT_EQ(a.CheckRemoveVoxelObjectTrim(o, p, r), b.CheckRemoveVoxelObjectTrim(t, p)) << where;
            int const sum = a.CheckPutVoxelObjectTrim(o, p, r);
            for (int limit : {0, 1, 3, 100})
            {
                int within = -1;
                EXPECT_EQ(b.CheckPutVoxelObjectTrimWithin(within, t, p, limit), sum <= limit) << where << " " << limit;
                if (sum <= limit)
                    EXPECT_EQ(within, sum) << where << " " << limit;
                else
                    EXPECT_GT(within, limit) << where << " " << limit;
            }
            // This operation does not trim, so places outside the array may throw. Both forms must
            // then throw alike and leave the same penalty value.
            for (int limit : {0, 1, 3, 100})
            {
                int pa = -1, pb = -1;
                bool ra = false, rb = false;
                bool threwA = false, threwB = false;
                try
                {
                    ra = a.CanPutVoxelObjectWithPenaltyLessThan(pa, o, p, r, limit);
                }
                catch (std::out_of_range const&)
                {
                    threwA = true;
                }
                try
                {
                    rb = b.CanPutVoxelObjectWithPenaltyLessThan(pb, t, p, limit);
                }
                catch (std::out_of_range const&)
                {
                    threwB = true;
                }
                EXPECT_EQ(threwA, threwB) << where << " limit " << limit;
                EXPECT_EQ(ra, rb) << where << " limit " << limit;
                EXPECT_EQ(pa, pb) << where << " limit " << limit;
            }
            EXPECT_EQ(a.PutVoxelObjectTrim(o, p, r), b.PutVoxelObjectTrim(t, p)) << where;
            EXPECT_EQ(a._DebugSerialize(), b._DebugSerialize()) << where;
            // A second put on the same cells is charged for the first as well, and the removal
            // after it takes back just one of the two.
            EXPECT_EQ(a.PutVoxelObjectTrim(o, p, r), b.PutVoxelObjectTrim(t, p)) << where;
            EXPECT_EQ(a.RemoveVoxelObjectTrim(o, p, r), b.RemoveVoxelObjectTrim(t, p)) << where;
            EXPECT_EQ(a._DebugSerialize(), b._DebugSerialize()) << where;
        }
    }
    // An object without cells fits anywhere and changes nothing.
    NesterImpl::TurnedObject const none(VoxelObject{}, set.GetOrientation(5));
    VoxelGrid g({3, 3, 3}, {1, 1, 1});
    EXPECT_TRUE(g.CanPutVoxelObject(none, {100, 0, 0}));
    EXPECT_EQ(g.PutVoxelObjectTrim(none, {0, 0, 0}), 0);
    int pen = -1;
    EXPECT_TRUE(g.CanPutVoxelObjectWithPenaltyLessThan(pen, none, {0, 0, 0}, 0));
    EXPECT_EQ(pen, 0);
}

TEST(VoxelGrid, CopyingCellsNeedsTheSameSize)
{
    auto const& id = GetOrientations().Identity();
    VoxelObject o;
    o.AddVoxels(Box(0, 2, 0, 1, 0, 1));
    VoxelGrid a({4, 3, 2}, {1, 1, 0}), b({4, 3, 2}, {1, 1, 0});
    a.PutVoxelObjectTrim(o, {1, 1, 0}, id);
    // Different contents from a, so that the copy has to clear b's own cells as well as set new
    // ones.
    b.PutVoxelObjectTrim(o, {0, 0, 1}, id);
    b.CopyCellsFrom(a);
    EXPECT_EQ(b._DebugSerialize(), a._DebugSerialize());
    // One differs in its interior, the other only in its border, which makes its array 4 layers
    // deep in z instead of 2. Either is refused.
    VoxelGrid wider({5, 3, 2}, {1, 1, 0}), thicker({4, 3, 2}, {1, 1, 1});
    std::wstring const before = wider._DebugSerialize();
    EXPECT_THROW(wider.CopyCellsFrom(a), std::invalid_argument);
    EXPECT_THROW(thicker.CopyCellsFrom(a), std::invalid_argument);
    EXPECT_EQ(wider._DebugSerialize(), before);
}
