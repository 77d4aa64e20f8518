// Box and sphere layers and the geometry helpers.
#include "slices/sliceprimitives/M2DSlicePrimitiveUtilities.h"
#include "slices/sliceprimitives/M2DSliceSourcePrimitive.h"

#include "slices/slicedata/M2DSlice.h"
#include "slices/slicedata/M2DSliceStack.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>
#include <vector>

namespace
{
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
    M2DSliceUtilities::CreateCircle(shifted, 1000, 4, 5000, -3000);
    EXPECT_EQ(Points(shifted),
              (std::vector<std::pair<std::int64_t, std::int64_t>>{{6000, -3000}, {5000, -3999}, {4000, -3000}, {4999, -2000}}));
    EXPECT_TRUE(c.IsClosed());
    EXPECT_TRUE(c.IsOuter());

    M2DSliceContour none;
    none.SetClosed(false);
    none.SetOuter(false);
    M2DSliceUtilities::CreateCircle(none, 1000, 0, 0, 0);
    EXPECT_EQ(none.GetNumPoints(), 0u);
    EXPECT_TRUE(none.IsClosed());

    M2DSliceContour zero;
    zero.AppendPoint(1, 1);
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
    EXPECT_EQ(options.xMin, 100000);
    EXPECT_EQ(options.zMax, 200000);
    options.layers = 3;
    options.vectorsPerBlock = 10;
    M2DSliceStack stack;
    M2DSliceUtilities::CreateLargeSliceStack(stack, options);
    ASSERT_EQ(stack.GetNumSlices(), 3u);
    EXPECT_EQ(stack.GetSlice(1ul)->GetZArea().z, 150000);
    M2DSlice const* s = stack.GetSlice(0ul);
    EXPECT_EQ(s->GetBorder().GetNumContours(), 1u);
    ASSERT_EQ(s->GetVectors().GetNumBlocks(), 5u);
    M2DSliceVectorBlock const* b = s->GetVectors().GetFirstBlock();
    EXPECT_EQ(b->GetTypeInfo(), M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatching));
    EXPECT_EQ(b->next->GetTypeInfo(), M2DSliceVectorTypeInfo(e2DSliceVectorTypeHatchingDown));
    EXPECT_EQ(b->size(), 10u);

    options.layers = 1;
    M2DSliceStack single;
    M2DSliceUtilities::CreateLargeSliceStack(single, options);
    ASSERT_EQ(single.GetNumSlices(), 1u);
    EXPECT_EQ(single.GetSlice(0ul)->GetZArea().z, options.zMin);
}

class PrimitiveSource : public ::testing::Test
{
protected:
    static bool Filled(ISource2DSlices const& s, unsigned long i) { return !s.GetSlice(i)->IsEmpty(); }
};

TEST_F(PrimitiveSource, BoxHasTwelveLayersWithEmptyEnds)
{
    M2DSliceSourceBox box(10);
    box.SetCorner1({0, 0, 100});
    box.SetCorner2({50, 60, 0});
    ASSERT_EQ(box.GetNumSlices(), 12u);
    EXPECT_EQ(box.GetSliceZPosition(0), -10);
    EXPECT_EQ(box.GetSliceZPosition(11), 100);
    EXPECT_FALSE(Filled(box, 0));
    EXPECT_FALSE(Filled(box, 11));
    for (unsigned long i = 1; i <= 10; ++i)
        EXPECT_TRUE(Filled(box, i)) << i;
    EXPECT_EQ(box.GetSlice(3).get(), box.GetSlice(3).get()); // the cached slice
    EXPECT_EQ(box.GetSliceThickness(), 10);
    EXPECT_TRUE(box.GetAllowsRandomAccess());
    EXPECT_EQ(box.GetProperties(), nullptr);
    EXPECT_GT(box.GetXYArea().minX, box.GetXYArea().maxX); // empty
    EXPECT_THROW(box.GetSlice(12), std::out_of_range);
    EXPECT_THROW(box.GetSliceZPosition(12), std::out_of_range);
}

TEST_F(PrimitiveSource, SphereLayersWithAndWithoutAHole)
{
    M2DSliceSourceSphere unset(10);
    EXPECT_EQ(unset.GetNumSlices(), 2u); // radii 0: the layers below and at the centre

    M2DSliceSourceSphere solid(100);
    solid.SetCenter({0, 0, 0});
    solid.SetRadius(1000, 0);
    unsigned long const n = solid.GetNumSlices();
    for (unsigned long i = 0; i < n; ++i)
    {
        auto s = solid.GetSlice(i);
        std::int64_t const d = std::abs(s->GetZArea().z);
        if (d > 1000)
            EXPECT_TRUE(s->IsEmpty());
        else
            EXPECT_EQ(s->GetBorder().GetNumContours(), 1u) << d;
    }
    // At d = R the radius truncates to 0: one contour without points.
    unsigned long atTop = 0;
    while (atTop < n && solid.GetSliceZPosition(atTop) != 1000)
        ++atTop;
    M2DSlice top;
    solid.GetSlice(top, atTop);
    ASSERT_EQ(top.GetZArea().z, 1000);
    ASSERT_EQ(top.GetBorder().GetNumContours(), 1u);
    EXPECT_EQ(top.GetBorder().GetFirstContour()->GetNumPoints(), 0u);

    M2DSliceSourceSphere hollow(100);
    hollow.SetRadius(1000, 500);
    for (unsigned long i = 0; i < hollow.GetNumSlices(); ++i)
    {
        auto s = hollow.GetSlice(i);
        std::int64_t const d = std::abs(s->GetZArea().z);
        if (d > 1000)
            continue;
        ASSERT_EQ(s->GetBorder().GetNumContours(), d <= 500 ? 2u : 1u) << d;
        if (d <= 500)
        {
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
