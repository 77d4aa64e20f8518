// Box and sphere layers and the geometry helpers.
#include "slices/sliceprimitives/M2DSlicePrimitiveUtilities.h"
#include "slices/sliceprimitives/M2DSliceSourcePrimitive.h"

#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace
{
// Copies the points in list order, so a comparison checks the starting point and direction as well
// as the positions. The point count ends the walk, not a null pointer, and an empty contour gives
// an empty vector.
std::vector<std::pair<std::int64_t, std::int64_t>> Points(M2DSliceContour const& c)
{
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    M2DSliceContourPoint const* p = c.GetFirstPoint();
    for (std::uint64_t i = 0; i < c.GetNumPoints(); ++i, p = p->next)
        out.emplace_back(p->x, p->y);
    return out;
}
} // namespace

TEST(CreateCircle, QuarterPointsUseTheConstant31415AndRunClockwise)
{
    // The angle constant 3.1415 falls just short of pi, and the truncation toward zero takes the last unit
    // off three of the four points.
    M2DSliceContour c;
    M2DSliceUtilities::CreateCircle(c, 1000, 4, 0, 0);
    EXPECT_EQ(Points(c), (std::vector<std::pair<std::int64_t, std::int64_t>>{{1000, 0}, {0, -999}, {-999, 0}, {0, 999}}));
    // About another centre the double sums are truncated, not the offsets.
    M2DSliceContour shifted;
    // The second point has y = -3000 - 999.99..., cut toward zero to -3999. The third has x = 5000
    // - 999.99..., just above 4000, and so becomes 4000.
    M2DSliceUtilities::CreateCircle(shifted, 1000, 4, 5000, -3000);
    EXPECT_EQ(Points(shifted),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{6000, -3000}, {5000, -3999}, {4000, -3000}, {4999, -2000}}));
    EXPECT_TRUE(c.IsClosed());
    EXPECT_TRUE(c.IsOuter());

    M2DSliceContour none;
    // Both flags are cleared first, so finding the contour closed afterwards shows that
    // CreateCircle sets the flag even for a count of 0.
    none.SetClosed(false);
    none.SetOuter(false);
    M2DSliceUtilities::CreateCircle(none, 1000, 0, 0, 0);
    EXPECT_EQ(none.GetNumPoints(), 0u);
    EXPECT_TRUE(none.IsClosed());

    M2DSliceContour zero;
    zero.AppendPoint(1, 1);
    // A radius of 0 returns before the flags are set, unlike a count of 0; the flag cleared here
    // must therefore stay cleared.
    zero.SetOuter(false);
    M2DSliceUtilities::CreateCircle(zero, 0, 8, 0, 0);
    EXPECT_EQ(zero.GetNumPoints(), 0u);
    EXPECT_FALSE(zero.IsOuter()); // only emptied
}

TEST(CreateRectangleAndVectorBlock, CornersAndEvenlySpreadVectors)
{
    M2DSliceContour r;
    M2DSliceUtilities::CreateRectangle(r, 1, 2, 3, 4);
    EXPECT_EQ(Points(r), (std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 2}, {1, 4}, {3, 4}, {3, 2}}));

    struct Row
    {
        std::uint64_t n;
        // The rows cover no vector, the single vector at x1, and uneven division: with n = 4 the
        // third x is 666.67 cut to 666, while the last is still exactly 1000.
        std::vector<std::int64_t> xs; // x of each vector
    } const rows[] = {{0, {}}, {1, {0}}, {2, {0, 1000}}, {3, {0, 500, 1000}}, {4, {0, 333, 666, 1000}}};
    for (Row const& row : rows)
    {
        M2DSliceVectorBlock b;
        M2DSliceUtilities::CreateVectorBlock(b, 0, 10, 1000, 20, row.n, nullptr);
        ASSERT_EQ(b.size(), row.n);
        for (std::size_t i = 0; i < row.n; ++i)
        {
            EXPECT_EQ(b[i], M2DSliceVector(row.xs[i], 10, row.xs[i], 20)) << row.n << " " << i;
        }
    }
}

TEST(CreateLargeSliceStack, DefaultsAndOneLayer)
{
    M2DSliceUtilities::OptionsCreateLargeSliceStack options;
    // The default of 10 mm becomes 100000, so these values hold only while the internal units are
    // 10000 per millimetre.
    EXPECT_EQ(options.xMin, 100000);
    EXPECT_EQ(options.zMax, 200000);
    options.layers = 3;
    options.vectorsPerBlock = 10;
    M2DSliceStack stack;
    M2DSliceUtilities::CreateLargeSliceStack(stack, options);
    ASSERT_EQ(stack.GetNumSlices(), 3u);
    // Three layers over 100000 to 200000 lie 50000 apart, which puts the second one halfway.
    EXPECT_EQ(stack.GetSlice(1ul)->GetZArea().z, 150000);
    M2DSlice const* s = stack.GetSlice(0ul);
    EXPECT_EQ(s->GetBorder().GetNumContours(), 1u);
    ASSERT_EQ(s->GetVectors().GetNumBlocks(), 5u);
    M2DSliceVectorBlock const* b = s->GetVectors().GetFirstBlock();
    EXPECT_EQ(b->GetTypeInfo(), M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching));
    EXPECT_EQ(b->next->GetTypeInfo(), M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatchingDown));
    EXPECT_EQ(b->size(), 10u);

    // With one layer there is no spacing to divide by, and the layer must land on zMin.
    options.layers = 1;
    M2DSliceStack single;
    M2DSliceUtilities::CreateLargeSliceStack(single, options);
    ASSERT_EQ(single.GetNumSlices(), 1u);
    EXPECT_EQ(single.GetSlice(0ul)->GetZArea().z, options.zMin);
}

class PrimitiveSource : public ::testing::Test
{
protected:
    // Tells whether a layer has any content. It is protected in the fixture, so the TEST_F bodies,
    // which derive from it, can call it directly.
    static bool Filled(ISource2DSlices const& s, unsigned long i) { return !s.GetSlice(i)->IsEmpty(); }
};

TEST_F(PrimitiveSource, BoxHasTwelveLayersWithEmptyEnds)
{
    M2DSliceSourceBox box(10);
    // The first corner has the higher z, so the source has to sort the heights itself.
    box.SetCorner1({0, 0, 100});
    box.SetCorner2({50, 60, 0});
    // The box fills ten layers, from 0 to 90. The layer from -10 to 0 and the one starting at 100
    // only touch it, which makes twelve.
    ASSERT_EQ(box.GetNumSlices(), 12u);
    EXPECT_EQ(box.GetSliceZPosition(0), -10);
    EXPECT_EQ(box.GetSliceZPosition(11), 100);
    EXPECT_FALSE(Filled(box, 0));
    EXPECT_FALSE(Filled(box, 11));
    // Layers 1 to 10 lie at z = 0 to 90, the heights that pass the test 0 <= z < 100.
    for (unsigned long i = 1; i <= 10; ++i)
        EXPECT_TRUE(Filled(box, i)) << i;
    // Equal addresses show that the second request did not build a new slice. Asking for another
    // index in between would replace the cached one.
    EXPECT_EQ(box.GetSlice(3).get(), box.GetSlice(3).get()); // the cached slice
    EXPECT_EQ(box.GetSliceThickness(), 10);
    EXPECT_TRUE(box.GetAllowsRandomAccess());
    EXPECT_EQ(box.GetProperties(), nullptr);
    EXPECT_GT(box.GetXYArea().minX, box.GetXYArea().maxX); // empty
    // Index 12 is the first one past the list, so this checks the exact limit for both slices and
    // heights.
    EXPECT_THROW(box.GetSlice(12), std::out_of_range);
    EXPECT_THROW(box.GetSliceZPosition(12), std::out_of_range);
}

TEST_F(PrimitiveSource, SphereLayersWithAndWithoutAHole)
{
    // With both radii 0 the height range shrinks to the single value 0, which the layer from -10
    // to 0 and the layer from 0 to 10 both touch.
    M2DSliceSourceSphere unset(10);
    EXPECT_EQ(unset.GetNumSlices(), 2u); // radii 0: the layers below and at the centre

    M2DSliceSourceSphere solid(100);
    solid.SetCenter({0, 0, 0});
    solid.SetRadius(1000, 0);
    unsigned long const n = solid.GetNumSlices();
    for (unsigned long i = 0; i < n; ++i)
    {
        auto s = solid.GetSlice(i);
        // The distance is taken from z, the bottom of the layer, just as the sphere does. Only the
        // lowest layer, at -1100, is farther away than 1000.
        std::int64_t const d = std::abs(s->GetZArea().z);
        if (d > 1000)
            EXPECT_TRUE(s->IsEmpty());
        else
            EXPECT_EQ(s->GetBorder().GetNumContours(), 1u) << d;
    }
    // At d = R the radius truncates to 0: one contour without points.
    unsigned long atTop = 0;
    // The bound on the index comes first, so the search cannot ask for a height beyond the list,
    // which would throw.
    while (atTop < n && solid.GetSliceZPosition(atTop) != 1000)
        ++atTop;
    M2DSlice top;
    // This form fills a slice owned by the caller instead of returning a shared one.
    solid.GetSlice(top, atTop);
    ASSERT_EQ(top.GetZArea().z, 1000);
    ASSERT_EQ(top.GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(top.GetBorder().GetFirstContour()->GetNumPoints(), 0u);

    M2DSliceSourceSphere hollow(100);
    // The centre is not set and stays at the origin, so the absolute value of z is the distance to
    // the centre.
    hollow.SetRadius(1000, 500);
    for (unsigned long i = 0; i < hollow.GetNumSlices(); ++i)
    {
        auto s = hollow.GetSlice(i);
        std::int64_t const d = std::abs(s->GetZArea().z);
        if (d > 1000)
            continue;
        // The limit is inclusive: at a distance of exactly 500 the hole still counts as a contour,
        // though it has no points.
        ASSERT_EQ(s->GetBorder().GetNumContours(), d <= 500 ? 2u : 1u) << d;
        if (d <= 500)
        {
            // The outer circle is added first, so the hole is the contour after it.
            M2DSliceContour const* hole = s->GetBorder().GetFirstContour()->GetNextContour();
            EXPECT_FALSE(hole->IsOuter());
            EXPECT_TRUE(s->GetBorder().GetFirstContour()->IsOuter());
            // Reversed: counter-clockwise, its second point above the first (at d = 500 the hole's radius
            // truncates to 0 and it has no points).
            if (d < 500)
            {
                ASSERT_GT(hole->GetNumPoints(), 1u) << d;
                EXPECT_GT(hole->GetFirstPoint()->next->y, hole->GetFirstPoint()->y);
            }
            else
                EXPECT_EQ(hole->GetNumPoints(), 0u);
        }
    }
}

TEST(CreateRectangle, RefillsAUsedContourAndSetsBothFlags)
{
    // Corners in falling order: the points follow the arguments, the flags are set all the same.
    M2DSliceContour r;
    // The old points and the cleared flags make sure that the result comes from CreateRectangle
    // and not from the state of a new contour.
    r.AppendPoint(7, 7);
    r.AppendPoint(8, 8);
    r.SetClosed(false);
    r.SetOuter(false);
    M2DSliceUtilities::CreateRectangle(r, 30, 40, 10, 20);
    EXPECT_EQ(Points(r),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{30, 40}, {30, 20}, {10, 20}, {10, 40}}));
    EXPECT_TRUE(r.IsClosed());
    EXPECT_TRUE(r.IsOuter());
}

TEST(CreateLargeSliceStack, EveryDefaultOption)
{
    M2DSliceUtilities::OptionsCreateLargeSliceStack const o;
    // Comparing the six limits as one list shows all of them when a single one is off.
    EXPECT_EQ((std::vector<std::int64_t>{o.xMin, o.xMax, o.yMin, o.yMax, o.zMin, o.zMax}),
              (std::vector<std::int64_t>{100000, 200000, 100000, 200000, 100000, 200000}));
    EXPECT_EQ(o.vectorsPerBlock, 1000u);
    EXPECT_EQ(o.blocksPerLayer, 5u);
    EXPECT_EQ(o.layers, 1000u);
}

TEST(CreateLargeSliceStack, BorderTypeAndSquareAndBlocksTurnedAboutTheCentre)
{
    M2DSliceUtilities::OptionsCreateLargeSliceStack options;
    options.layers = 1;
    // Two vectors per block lie exactly on the edges xMin and xMax, which keeps the expected
    // coordinates easy to work out.
    options.vectorsPerBlock = 2;
    options.blocksPerLayer = 2; // turned by 0 and 90 degrees
    options.yMin = 120000;      // a rectangle, so that x and y cannot trade places
    options.yMax = 180000;
    M2DSliceStack stack;
    M2DSliceUtilities::CreateLargeSliceStack(stack, options);
    ASSERT_EQ(stack.GetNumSlices(), 1u);
    M2DSlice const* s = stack.GetSlice(0ul);
    ASSERT_EQ(s->GetBorder().GetNumContours(), 1u);
    M2DSliceContour const* border = s->GetBorder().GetFirstContour();
    EXPECT_EQ(border->GetTypeInfo(), M2DSliceVectorTypeInfo(e2DSliceVectorTypeBorder));
    EXPECT_EQ(Points(*border), (std::vector<std::pair<std::int64_t, std::int64_t>>{
                                   {100000, 120000}, {100000, 180000}, {200000, 180000}, {200000, 120000}}));

    ASSERT_EQ(s->GetVectors().GetNumBlocks(), 2u);
    M2DSliceVectorBlock const* first = s->GetVectors().GetFirstBlock();
    ASSERT_EQ(first->size(), 2u);
    // The first block is turned by 0 degrees, so shifting to the origin and back must return the
    // exact input coordinates.
    EXPECT_EQ((*first)[0], M2DSliceVector(100000, 120000, 100000, 180000));
    EXPECT_EQ((*first)[1], M2DSliceVector(200000, 120000, 200000, 180000));
    // A quarter turn clockwise about the centre (150000, 150000): the upright lines lie across.
    M2DSliceVectorBlock const* turned = first->next;
    ASSERT_EQ(turned->size(), 2u);
    // The start (100000, 120000) is (-50000, -30000) from the centre. A clockwise quarter turn
    // makes that (-30000, 50000), which gives (120000, 200000).
    EXPECT_EQ((*turned)[0], M2DSliceVector(120000, 200000, 180000, 200000));
    EXPECT_EQ((*turned)[1], M2DSliceVector(120000, 100000, 180000, 100000));

    // The third block of a layer is up-facing hatching.
    options.blocksPerLayer = 4;
    M2DSliceStack four;
    M2DSliceUtilities::CreateLargeSliceStack(four, options);
    std::vector<M2DSliceVectorTypeInfo> types;
    for (M2DSliceVectorBlock const* b = four.GetSlice(0ul)->GetVectors().GetFirstBlock(); b != nullptr;
         b = b->next)
        types.push_back(b->GetTypeInfo());
    EXPECT_EQ(types,
              (std::vector<M2DSliceVectorTypeInfo>{M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching),
                                                   M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatchingDown),
                                                   M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatchingUp),
                                                   M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching)}));
}

TEST_F(PrimitiveSource, BoxLayersAreAboveAreasHoldingTheCornersRectangle)
{
    M2DSliceSourceBox box(10);
    box.SetCorner1({10, 20, 100});
    box.SetCorner2({50, 60, 0});
    // The layer lies from -10 to 0 with z at its bottom, so its middle, the effective height, is
    // -5.
    M2DSliceZArea const first = box.GetSlice(0)->GetZArea();
    EXPECT_EQ(
        (std::vector<std::int64_t>{first.z, first.zBottom, first.zTop, first.zEffective, first.Thickness}),
        (std::vector<std::int64_t>{-10, -10, 0, -5, 10}));
    // Index 5 is the layer at z = 40, well inside the box.
    auto layer = box.GetSlice(5);
    ASSERT_EQ(layer->GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(Points(*layer->GetBorder().GetFirstContour()),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{10, 20}, {10, 60}, {50, 60}, {50, 20}}));

    // The layer list stays as it was first built.
    box.SetCorner1({10, 20, 300});
    // A list built from the new corner would reach up to 300. Twelve layers ending at 100 show
    // that the one from the first query is still in use.
    EXPECT_EQ(box.GetNumSlices(), 12u);
    EXPECT_EQ(box.GetSliceZPosition(11), 100);
}

TEST_F(PrimitiveSource, SphereLayersLieAboutItsCentre)
{
    M2DSliceSourceSphere sphere(100);
    sphere.SetCenter({5000, -3000, 2000});
    sphere.SetRadius(1000, 500);
    // From the layer at 900 (its top reaches 1000) to the one at 3000.
    ASSERT_EQ(sphere.GetNumSlices(), 22u);
    EXPECT_EQ(sphere.GetSliceZPosition(0), 900);
    // The layer at 900 is 1100 away from the centre height of 2000, more than the outer radius, so
    // it gets no contour.
    EXPECT_TRUE(sphere.GetSlice(0)->IsEmpty());
    // Counting up from 900 in steps of 100, index 11 is the layer at 2000, where both circles have
    // their full radius.
    unsigned long const middle = 11;
    ASSERT_EQ(sphere.GetSliceZPosition(middle), 2000);
    auto s = sphere.GetSlice(middle);
    ASSERT_EQ(s->GetBorder().GetNumContours(), 2u);
    M2DSliceContour const* outer = s->GetBorder().GetFirstContour();
    auto const outerPoints = Points(*outer);
    ASSERT_EQ(outerPoints.size(), 32u);
    // The first point has angle 0, where sine and cosine are exact, so it lies at 5000 + 1000 with
    // no unit lost.
    EXPECT_EQ(outerPoints[0], std::make_pair(std::int64_t{6000}, std::int64_t{-3000}));
    auto const holePoints = Points(*outer->GetNextContour());
    ASSERT_EQ(holePoints.size(), 32u);
    // The hole has been reversed, so its first point need not be the rightmost one. The largest x
    // is searched for instead and must be 5000 + 500.
    std::int64_t maxX = holePoints[0].first;
    for (auto const& p : holePoints)
        maxX = std::max(maxX, p.first);
    EXPECT_EQ(maxX, 5500);
}
