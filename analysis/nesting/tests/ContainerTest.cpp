/*
 * Checks the voxel containers against values worked out by hand, in whole cells. A container
 * shrinks level by level: GetDimensions gives the box left at a level, GetHeightLayer the cells
 * lost on the step to the next lower one, and GetBorders the cells a round container blocks within
 * its box. The tests tie these answers together, since a layer that disagrees with the dimensions
 * would leave cells usable outside the container or block cells inside it.
 */
#include "analysis/nesting/voxel/Container.h"
#include "VoxelTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <tuple>

using namespace NesterImpl;
using P = MMPoint3dIntegerTypes<long>;
using VoxelTest::A;
using VoxelTest::Cell;
using VoxelTest::Cells;

namespace
{
// Reads only the first box of the layer, which suits containers whose layer is a single slab. An
// empty layer comes back as six zeros.
template <typename C> std::array<long, 6> Layer(C& c, int h)
{
    VoxelObject o;
    c.GetHeightLayer(o, h);
    if (o.GetBoxes().empty())
        return {0, 0, 0, 0, 0, 0};
    return A(o.GetBoxes().at(0));
}
} // namespace

TEST(Containers, BoxContainer)
{
    BoxContainer c({10, 10, 5});
    EXPECT_EQ(c.GetMaximalHeight(), 5);
    EXPECT_EQ(A(c.GetDimensions(3)), (std::array<long, 6>{0, 10, 0, 10, 0, 3}));
    EXPECT_EQ(A(c.GetDimensions(8)), (std::array<long, 6>{0, 10, 0, 10, 0, 5}));
    EXPECT_EQ(A(c.GetDimensions(-4)), (std::array<long, 6>{0, 10, 0, 10, 0, 0})); // clamped
    EXPECT_EQ(Layer(c, 5), (std::array<long, 6>{0, 10, 0, 10, 4, 5}));
    EXPECT_EQ(Layer(c, 6), (std::array<long, 6>{}));
    EXPECT_EQ(Layer(c, 0), (std::array<long, 6>{}));
    // The lower z wins whatever x and y are; at equal z neither place is better.
    EXPECT_TRUE(c.IsFirstPartPlacementInContainerBetter({9, 9, 1}, {0, 0, 2}));
    EXPECT_FALSE(c.IsFirstPartPlacementInContainerBetter({0, 0, 2}, {9, 9, 2}));
}

TEST(Containers, MovingWalls)
{
    P const size{100, 60, 40};
    // With no moving wall there are no levels: the height is 0, the box stays whole at any level,
    // and no first place is preferred.
    FixedBoxContainer fixed(size);
    EXPECT_EQ(fixed.GetMaximalHeight(), 0);
    EXPECT_EQ(A(fixed.GetDimensions(7)), (std::array<long, 6>{0, 100, 0, 60, 0, 40}));
    EXPECT_EQ(Layer(fixed, 7), (std::array<long, 6>{}));
    EXPECT_FALSE(fixed.IsFirstPartPlacementInContainerBetter({0, 0, 0}, {0, 0, 1}));
    EXPECT_FALSE(fixed.IsFirstPartPlacementInContainerBetter({0, 0, 1}, {0, 0, 0}));

    // With a single moving wall the level is the remaining extent along that axis, so level 57
    // leaves x 0 to 57 and its layer is the slab from 56 to 57.
    MovingXMaxContainer xmax(size);
    EXPECT_EQ(xmax.GetMaximalHeight(), 100);
    for (int h : {100, 57, 1})
    {
        EXPECT_EQ(A(xmax.GetDimensions(h)), (std::array<long, 6>{0, h, 0, 60, 0, 40}));
        EXPECT_EQ(Layer(xmax, h), (std::array<long, 6>{h - 1, h, 0, 60, 0, 40}));
    }
    EXPECT_EQ(Layer(xmax, 101), (std::array<long, 6>{})); // above the maximal level: nothing
    EXPECT_TRUE(xmax.IsFirstPartPlacementInContainerBetter({90, 0, 0}, {0, 0, 1}));

    BoxContainerMultipurpose<true, false, false, false, false, false> xmin(size);
    // The minimum wall moves up instead: at level 30 of 100 it stands at 70, and the layer is the
    // slab just inside it.
    EXPECT_EQ(A(xmin.GetDimensions(30)), (std::array<long, 6>{70, 100, 0, 60, 0, 40}));
    EXPECT_EQ(Layer(xmin, 30), (std::array<long, 6>{70, 71, 0, 60, 0, 40}));

    BoxContainerMultipurpose<false, true, false, true, false, false> xy(size);
    // Two axes add their extents, 100 + 60. Level 157 is three steps down, shared between the
    // axes: x has lost two cells and y one.
    EXPECT_EQ(xy.GetMaximalHeight(), 160);
    EXPECT_EQ(A(xy.GetDimensions(157)), (std::array<long, 6>{0, 98, 0, 59, 0, 40}));
    BoxContainerMultipurpose<true, true, true, true, false, false> four(size);
    // Opposite walls share one axis, which is counted once, so four moving walls also give 160.
    EXPECT_EQ(four.GetMaximalHeight(), 160);

    // Every level's layer is exactly what the next lower level loses.
    for (int h = 1; h <= 160; ++h)
    {
        auto const upper = xy.GetDimensions(h);
        auto const lower = xy.GetDimensions(h - 1);
        VoxelObject layer;
        xy.GetHeightLayer(layer, h);
        // The loss is the difference of the two box volumes. A step of the x wall at full depth,
        // for example, loses 60 * 40 = 2400 cells.
        long const lost = (upper[1] - upper[0]) * (upper[3] - upper[2]) * (upper[5] - upper[4]) -
                          (lower[1] - lower[0]) * (lower[3] - lower[2]) * (lower[5] - lower[4]);
        EXPECT_EQ(layer.GetVolume(), lost) << h;
    }

    BoxContainerMultipurpose<false, false, false, false, false, true> zmax(size);
    BoxContainer box(size);
    for (int h : {40, 20, 1})
    {
        EXPECT_EQ(A(zmax.GetDimensions(h)), A(box.GetDimensions(h)));
        EXPECT_EQ(Layer(zmax, h), Layer(box, h));
    }
}

TEST(Containers, WallsPassingEachOtherGiveAnEmptyBox)
{
    // Both x walls move on a box 3 wide: the maximal level counts the axis once (3), so walls meet but
    // the clamp keeps every box non-inverted at any level.
    BoxContainerMultipurpose<true, true, true, true, false, false> c({3, 3, 2});
    // The range goes past both ends of the regular levels, 0 to 3 + 3 = 6, so that the clamp is
    // tested as well.
    for (int h = -2; h <= 8; ++h)
    {
        auto const b = c.GetDimensions(h);
        for (int k = 0; k < 3; ++k)
            EXPECT_LE(b[2 * k], b[2 * k + 1]) << h;
    }
}

TEST(Containers, Cylinder)
{
    CylindricalContainer c(2.5, 7, true);
    EXPECT_EQ(A(c.GetDimensions(4)), (std::array<long, 6>{0, 5, 0, 5, 0, 4}));
    VoxelObject borders;
    c.GetBorders(borders);
    std::set<std::pair<long, long>> blocked;
    for (auto const& [x, y, z] : Cells(borders))
        blocked.insert({x, y});
    // A cell is free only if it lies wholly in the circle. Of the 5 x 5 cells the inner 3 x 3 do,
    // which leaves 16. Even the middle cell of an edge is blocked: its far corner is hypot(0.5,
    // 2.5) = 2.55 from the centre, more than the radius of 2.5.
    EXPECT_EQ(blocked.size(), 16u);
    for (long i = 1; i <= 3; ++i)
        for (long j = 1; j <= 3; ++j)
            EXPECT_FALSE(blocked.count({i, j}));
    EXPECT_TRUE(blocked.count({2, 0}));
    EXPECT_EQ(borders.GetVolume(), 16 * 7);
    EXPECT_EQ(Layer(c, 7), (std::array<long, 6>{0, 5, 0, 5, 6, 7}));

    // With the last argument false the height no longer follows the level: the box stays 7 high,
    // layers are empty and no first place is preferred.
    CylindricalContainer flat(2.5, 7, false);
    EXPECT_EQ(A(flat.GetDimensions(2)), (std::array<long, 6>{0, 5, 0, 5, 0, 7}));
    EXPECT_EQ(Layer(flat, 7), (std::array<long, 6>{}));
    EXPECT_EQ(flat.GetMaximalHeight(), 7);
    EXPECT_FALSE(flat.IsFirstPartPlacementInContainerBetter({0, 0, 0}, {0, 0, 5}));
}

TEST(Containers, Sphere)
{
    SphereContainer c(10, {5, 5, 5});
    EXPECT_EQ(c.GetMaximalHeight(), 5);
    EXPECT_EQ(A(c.GetDimensions(5)), (std::array<long, 6>{0, 10, 0, 10, 0, 10}));
    // The level acts as a radius about the centre at 5, so level 3 leaves 5 - 3 = 2 to 5 + 3 = 8.
    EXPECT_EQ(A(c.GetDimensions(3)), (std::array<long, 6>{2, 8, 2, 8, 2, 8}));

    SphereContainer::Table table;
    // The table has to be filled for a radius before columns are queried with it.
    c._GetIntersectionsWithSphere(table, 5);
    std::vector<MMPoint2d<long>> iv;
    // The intervals hold the cells that the sphere's surface passes through. The corner column
    // stays outside, as its nearest edge is hypot(4, 4) = 5.66 from the centre.
    EXPECT_FALSE(c._ColumnIntersectSphere(iv, table, 0, 0));
    ASSERT_TRUE(c._ColumnIntersectSphere(iv, table, 4, 4));
    ASSERT_EQ(iv.size(), 2u);
    EXPECT_EQ(iv[0].x, 0);
    EXPECT_EQ(iv[0].y, 1);
    EXPECT_EQ(iv[1].x, 9);
    EXPECT_EQ(iv[1].y, 10);
    // Near the rim no cell of the column is wholly inside, so the two intervals merge into one.
    // The vector still held two entries, so the call must replace its content.
    ASSERT_TRUE(c._ColumnIntersectSphere(iv, table, 0, 4));
    ASSERT_EQ(iv.size(), 1u);
    EXPECT_EQ(iv[0].x, 2);
    EXPECT_EQ(iv[0].y, 8);

    VoxelObject walls;
    c.GetBorders(walls);
    // One eighth of the cube has 125 cells: 35 lie outside the sphere, 52 are cut by its surface
    // and 38 lie inside. Times eight, that gives 280 wall cells and 416 cells in the layer of
    // level 5.
    EXPECT_EQ(Cells(walls).size(), 280u);
    VoxelObject l5, l3;
    c.GetHeightLayer(l5, 5);
    c.GetHeightLayer(l3, 3);
    EXPECT_EQ(Cells(l5).size(), 416u);
    EXPECT_EQ(Cells(l3).size(), 128u);
    EXPECT_FALSE(c.IsFirstPartPlacementInContainerBetter({0, 0, 0}, {5, 5, 5}));

    SphereContainer odd(11, {5.5, 5.5, 5.5});
    // The radius of 5.5 is rounded down to 5 levels, yet the top level still spans all 11 cells.
    EXPECT_EQ(odd.GetMaximalHeight(), 5);
    EXPECT_EQ(A(odd.GetDimensions(5)), (std::array<long, 6>{0, 11, 0, 11, 0, 11}));
}
