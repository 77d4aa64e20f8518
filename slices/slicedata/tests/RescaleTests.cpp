// Rescale lookup tables, the platform rescale transformation and the z scale table.
#include "slices/slicedata/M2DSliceRescale.h"

#include <gtest/gtest.h>

using namespace M2DSliceUtilities;

TEST(RescaleLookupTable, InterpolatesAndClamps)
{
    // Between two entries the value is interpolated linearly, so 5 gives 1.5; keys before the
    // first or past the last take the nearest end value.
    RescaleLookupTable<double, double> t{{0, 1.0}, {10, 2.0}};
    EXPECT_DOUBLE_EQ(t.Lookup(5), 1.5);
    EXPECT_DOUBLE_EQ(t.Lookup(-3), 1.0);
    EXPECT_DOUBLE_EQ(t.Lookup(20), 2.0);
    // Integral keys still need a fractional result: 1 of 3 steps gives 1 + 1/3, where integer
    // division would give 1.0.
    RescaleLookupTable<long, double> i{{0, 1.0}, {3, 2.0}};
    EXPECT_DOUBLE_EQ(i.Lookup(1), 1.3333333333333333);
    // Of two equal keys in the initializer the first value stays, while a later Add for that key
    // replaces it.
    RescaleLookupTable<double, double> repeated{{5, 2.0}, {5, 3.0}};
    EXPECT_DOUBLE_EQ(repeated.Lookup(5), 2.0);
    repeated.Add(5, 3.0);
    EXPECT_DOUBLE_EQ(repeated.Lookup(5), 3.0);
    RescaleLookupTable<double, double> const empty;
    EXPECT_DOUBLE_EQ(empty.Lookup(7), 1.0);
}

TEST(TransformationRescale, ScalesByTheDistanceToTheNearestEdge)
{
    TransformationRescale r;
    double x = 10, y = 50;
    r.Transform(x, y);
    EXPECT_DOUBLE_EQ(x, 10); // empty table, zero rectangle
    r.SetLookupTable({{0, 1.0}, {50, 1.1}});
    r.SetPlatformCoordinates({0, 100, 100, 0});
    x = 50, y = 50;
    r.Transform(x, y);
    EXPECT_DOUBLE_EQ(x, 50);
    EXPECT_DOUBLE_EQ(y, 50);
    // The nearest edge is 10 away, so the factor is 1 + 0.1 * 10 / 50 = 1.02, applied about the
    // centre: 50 - 40 * 1.02 = 9.2.
    x = 10, y = 50;
    r.Transform(x, y);
    EXPECT_DOUBLE_EQ(x, 9.200000000000003);
    EXPECT_DOUBLE_EQ(y, 50);
    x = 150, y = 50;
    r.Transform(x, y);
    EXPECT_DOUBLE_EQ(x, 150);
}

TEST(TransformationRescale, PointsOnTheRectanglesEdgesAreInside)
{
    TransformationRescale r;
    r.SetLookupTable({{0, 2.0}, {50, 2.0}});
    r.SetPlatformCoordinates({0, 100, 100, 0});
    struct Row
    {
        double x, y, expectedX, expectedY;
    };
    // With factor 2 throughout, an edge point doubles its distance from the centre (0 becomes 50 -
    // 100 = -50), while one unit outside stays put.
    for (Row const& row :
         {Row{0, 50, -50, 50}, Row{100, 50, 150, 50}, Row{50, 0, 50, -50}, Row{50, 100, 50, 150},
          Row{-1, 50, -1, 50}, Row{101, 50, 101, 50}, Row{50, -1, 50, -1}, Row{50, 101, 50, 101}})
    {
        double x = row.x, y = row.y;
        r.Transform(x, y);
        EXPECT_DOUBLE_EQ(x, row.expectedX) << row.x << ", " << row.y;
        EXPECT_DOUBLE_EQ(y, row.expectedY) << row.x << ", " << row.y;
    }
}

TEST(M2DSliceZScale, TruncatesTowardZero)
{
    M2DSliceZScale z;
    z.SetLookupTable({{0, 1.5}});
    // 10001 * 1.5 is 15001.5. Flooring would turn the negative case into -15002, and the inverse
    // gives 10000, so a round trip can lose a unit.
    EXPECT_EQ(z.TransformZ(10001), 15001);
    EXPECT_EQ(z.TransformZ(-10001), -15001);
    EXPECT_EQ(z.TransformZInverse(15001), 10000);
}
