/*
 * Pins the numeric behaviour of small math helpers by comparing results with values worked out by
 * hand: closest-point records and their containers, a weighted histogram, integer and decimal
 * helpers, and blends between two values over a range. Each test builds its own objects, so no
 * state passes from one test to another. Within a test the order of statements matters, since
 * later expectations build on the values added before them. Exact comparison is used where a
 * result must be a stored or snapped value, tolerances where rounding enters.
 */
#include "math/mathcore/MClosestPointInfo.h"
#include "math/mathcore/MHistogram.h"
#include "math/mathcore/MMTransformMatrix.h"
#include "math/mathcore/MNumericHelpers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace
{

using P3 = MMPoint3d<double>;
using namespace TrevSDK::Math::Core;

// The distance is set by hand and is not the distance of the points, which lie 7 apart in z
// besides the planar offset in x. Results taken from the stored distance can thus be told from
// results computed from the points.
MClosestPointInfo Record(double distance, double planar = 0)
{
    MClosestPointInfo r;
    r.SetDistance(distance);
    r.GetInputPoint() = P3(0, 0, 0);
    r.GetOutputPoint() = P3(planar, 0, 7);
    return r;
}

TEST(ClosestPointInfo, DefaultsCopiesAndResidues)
{
    MClosestPointInfo r;
    EXPECT_EQ(r.GetDistance(), DBL_MAX);
    EXPECT_EQ(r.GetInputIndex(), -1);
    EXPECT_EQ(r.GetOutputIndex(), -1);
    EXPECT_EQ(r.GetInputPoint(), P3(-1, -1, -1));
    EXPECT_EQ(r.GetOutputPoint(), P3(-1, -1, -1));
    r.GetInputPoint() = P3(0, 0, 0);
    r.GetOutputPoint() = P3(3, 4, 0);
    r.SetInputIndex(4);
    // SetDistance was not called on this record, so the 5 comes from the points: sqrt(3 * 3 + 4 *
    // 4).
    r.UpdateResidues();
    EXPECT_EQ(r.GetDistance(), 5.0);
    MClosestPointInfo apart; // the difference of the two points, neither at the origin
    apart.GetInputPoint() = P3(1, 1, 0);
    apart.GetOutputPoint() = P3(4, 5, 0);
    apart.UpdateResidues();
    EXPECT_EQ(apart.GetDistance(), 5.0);
    MClosestPointInfo copy(r);
    EXPECT_EQ(copy.GetOutputPoint(), P3(3, 4, 0));
    EXPECT_EQ(copy.GetInputIndex(), 4);
    MClosestPointInfo assigned;
    assigned = r;
    EXPECT_EQ(assigned.GetInputIndex(), 4);
    EXPECT_EQ(assigned.GetInputPoint(), r.GetInputPoint());
    EXPECT_EQ(&copy.GetOutputPoint(), &copy.GetPointPair().first); // its own storage
    MClosestPointInfo input;
    // Takes over the input side alone; the output point stays at its default of -1 in each
    // coordinate.
    input.CopyInputInfo(r);
    EXPECT_EQ(input.GetInputIndex(), 4);
    EXPECT_EQ(input.GetOutputPoint(), P3(-1, -1, -1));
    EXPECT_TRUE(Record(1) < Record(2));
    EXPECT_TRUE(Record(2) > Record(1));
    EXPECT_TRUE(Record(2) == Record(2));
}

TEST(ClosestPointInfoList, MediansAndErrors)
{
    MClosestPointInfoList list;
    // The two medians report an empty list differently: -1 for the distances, 0 for the planar
    // offsets.
    EXPECT_EQ(list.GetResiduMedian(), -1.0);
    EXPECT_EQ(list.GetResiduMedianXY(), 0.0);
    // Start values that no median would give, to show that an empty list leaves both output
    // arguments unwritten.
    double untouchedLargest = 7, untouchedSmallest = 8;
    EXPECT_EQ(list.GetResiduMedian(untouchedLargest, untouchedSmallest), -1.0);
    EXPECT_EQ(untouchedLargest, 7.0);
    EXPECT_EQ(untouchedSmallest, 8.0);
    for (double d : {5.0, 1.0, 3.0, 2.0})
        list.push_back(Record(d, d));
    double largest = 0, smallest = 0;
    // With an even count the two medians pick different middle elements. Sorted, the values are 1,
    // 2, 3, 5 for both distance and planar offset; this one returns the upper middle, 3, and
    // GetResiduMedianXY below the lower one, 2.
    EXPECT_EQ(list.GetResiduMedian(largest, smallest), 3.0);
    EXPECT_EQ(largest, 5.0);
    EXPECT_EQ(smallest, 1.0);
    EXPECT_EQ(list.GetResiduMedianXY(), 2.0);
    MClosestPointInfoList planar; // offsets in x and y both count: 5, 13 and 1
    for (P3 const& out : {P3(3, 4, 9), P3(5, 12, 0), P3(0, 1, 0)})
    {
        planar.push_back(Record(0));
        planar.back().GetOutputPoint() = out;
    }
    EXPECT_DOUBLE_EQ(planar.GetResiduMedianXY(), 5.0);
    // The sum of the stored distances, 5 + 1 + 3 + 2. The points themselves are further apart
    // because of the 7 in z.
    EXPECT_EQ(list.GetTotalError(), 11.0);
    MMTransformMatrix shift;
    shift.MakeTranslation(P3(0, 0, 7));
    // With a matrix the error comes from the points, the input point being moved first. The shift
    // by 7 cancels the z offset, which leaves the planar offsets 5, 1, 3 and 2 and so the same
    // sum.
    EXPECT_DOUBLE_EQ(list.GetTotalError(shift), 11.0);
    list.SortByDistance(false);
    EXPECT_EQ(list.front().GetDistance(), 5.0);

    MClosestPointInfoVector v;
    for (double d : {2.0, 9.0, 1.0})
        v.push_back(Record(d));
    v.SortByDistance(true);
    EXPECT_EQ(v.front().GetDistance(), 1.0);
    EXPECT_EQ(v.back().GetDistance(), 9.0);
    v.SortByDistance(false);
    EXPECT_EQ(v.front().GetDistance(), 9.0);
    EXPECT_EQ(v[1].GetDistance(), 2.0);
    EXPECT_EQ(v.back().GetDistance(), 1.0);
}

TEST(Histogram, IntervalsWeightsAndMeans)
{
    MHistogram h;
    EXPECT_EQ(h.GetIntervalsCount(), 0ul);
    EXPECT_EQ(h.GetMinValue(), DBL_MAX);
    // The third argument counts bounds, not intervals: 0, 5 and 10 give two inner intervals, and
    // an open one on either side makes four.
    h.SetIntervals(0, 10, 3);
    ASSERT_EQ(h.GetIntervalsCount(), 4ul);
    h.AddValue(7, 2);
    h.AddValue(9, 1);
    // The mean of the values that fell into the interval, (7 * 2 + 9 * 1) / 3, not its midpoint
    // 7.5.
    EXPECT_DOUBLE_EQ(h.GetAverageValue(2), 23.0 / 3);
    EXPECT_EQ(h.GetWeight(2), 3.0);
    // A value equal to a bound belongs to the interval below it, so 5 is counted in interval 1 and
    // not in 2.
    h.AddValue(5, 1);
    EXPECT_EQ(h.GetWeight(1), 1.0);
    h.AddValue(11, 1);
    EXPECT_EQ(h.GetWeight(3), 1.0);
    // Zero weight leaves no trace: the total stays 5, and the minimum checked further down is 5,
    // not 4.
    h.AddValue(4, 0);
    EXPECT_EQ(h.GetTotalWeight(), 5.0);
    double lo, hi;
    h.GetIntervalBounds(0, lo, hi);
    EXPECT_EQ(lo, -DBL_MAX);
    EXPECT_EQ(hi, 0.0);
    h.GetIntervalBounds(3, lo, hi);
    EXPECT_EQ(lo, 10.0);
    EXPECT_EQ(hi, DBL_MAX);
    h.GetIntervalBounds(2, lo, hi);
    EXPECT_EQ(lo, 5.0);
    EXPECT_EQ(hi, 10.0);
    // Density is the interval's share of the total weight, 3 / 5. The distribution is cumulative
    // and includes the interval itself: (0 + 1 + 3) / 5.
    EXPECT_DOUBLE_EQ(h.GetDensity(2), 0.6);
    EXPECT_DOUBLE_EQ(h.GetDistribution(2), 0.8);
    EXPECT_DOUBLE_EQ(h.GetAverageValue(), (7 * 2 + 9 + 5 + 11) / 5.0);
    EXPECT_EQ(h.GetMinValue(), 5.0);
    EXPECT_EQ(h.GetMaxValue(), 11.0);
    // The interval means 5, 23/3 and 11 with the weights 1, 3 and 1 about the mean 7.8.
    double const spread = 2.8 * 2.8 + 3 * (23.0 / 3 - 7.8) * (23.0 / 3 - 7.8) + 3.2 * 3.2;
    EXPECT_NEAR(h.GetStandartDeviation(), std::sqrt(spread / 5), 1e-14);
    h.ClearValues();
    EXPECT_EQ(h.GetTotalWeight(), 0.0);
    EXPECT_EQ(h.GetIntervalsCount(), 4ul); // the bounds stay
    EXPECT_EQ(h.GetMinValue(), DBL_MAX);
    EXPECT_EQ(h.GetMaxValue(), -DBL_MAX);
    // With a total weight of 0 the ratios return 0 instead of dividing 0 by 0.
    EXPECT_EQ(h.GetDensity(2), 0.0);
    EXPECT_EQ(h.GetAverageValue(), 0.0);
    EXPECT_EQ(h.GetStandartDeviation(), 0.0);

    MHistogram shifted;
    shifted.SetIntervals(1, 5, 3); // bounds 1, 3, 5
    shifted.GetIntervalBounds(1, lo, hi);
    EXPECT_EQ(lo, 1.0);
    EXPECT_EQ(hi, 3.0);

    MHistogram fresh; // no intervals yet: one open interval takes the value
    fresh.AddValue(3, 1);
    EXPECT_EQ(fresh.GetIntervalsCount(), 1ul);
    EXPECT_EQ(fresh.GetAverageValue(0), 3.0);
}

TEST(NumericHelpers, FractionalDigits)
{
    EXPECT_EQ(GetFractionalDigits(0.25f), 2);
    EXPECT_EQ(GetFractionalDigits(3.0f), 0);
    // 0.1f is not exactly 0.1, so the count must tolerate the rounding error of a float instead of
    // following its full binary expansion.
    EXPECT_EQ(GetFractionalDigits(0.1f), 1);
    // Too small for its digits to be counted, so it is reported as having none; 3e38f covers the
    // other extreme, near the largest float.
    EXPECT_EQ(GetFractionalDigits(1e-7f), 0);
    EXPECT_EQ(GetFractionalDigits(-1.125f), 3);
    EXPECT_EQ(GetFractionalDigits(3e38f), 0);
}

// Expected neighbours of v on the grid offset + k * step. Both are inclusive despite the function
// names: a v on the grid is its own smaller and greater multiple.
struct GridCase
{
    long v, step, offset, smaller, greater;
};

class GridMultiples : public ::testing::TestWithParam<GridCase>
{
};

TEST_P(GridMultiples, SmallerAndGreater)
{
    GridCase const c = GetParam();
    EXPECT_EQ(GetFirstMultipleSmallerThan(c.v, c.step, c.offset), c.smaller) << c.v;
    EXPECT_EQ(GetFirstMultipleGreaterThan(c.v, c.step, c.offset), c.greater) << c.v;
}

// Values below the offset matter because integer division truncates towards zero. For v = -4, (-4
// - 2) / 5 is -1, which gives -3, already above v; the smaller multiple is one step further down,
// -8. A step of 0 has no grid and returns v itself.
INSTANTIATE_TEST_SUITE_P(NumericHelpers, GridMultiples,
                         ::testing::Values(GridCase{17, 5, 2, 17, 17}, GridCase{16, 5, 2, 12, 17},
                                           GridCase{1, 5, 2, -3, 2}, GridCase{-1, 5, 2, -3, 2},
                                           GridCase{13, 5, 2, 12, 17}, GridCase{12, 5, 2, 12, 12},
                                           GridCase{-4, 5, 2, -8, -3}, GridCase{-3, 5, 2, -3, -3},
                                           GridCase{0, 4, 0, 0, 0}, GridCase{7, 0, 0, 7, 7},
                                           GridCase{-8, 5, 2, -8, -8}));

TEST(NumericHelpers, GreatestCommonDivisor)
{
    // The result is non-negative whatever the signs, and a zero argument yields the magnitude of
    // the other one.
    EXPECT_EQ(GCD(-12, 18), 6);
    EXPECT_EQ(GCD(0, 7), 7);
    EXPECT_EQ(GCD(0, 0), 0);
    EXPECT_EQ(GCD(-9, 0), 9);
}

TEST(Diminishing, LinearCosineAndTypes)
{
    using namespace DiminishingFunctions;
    EXPECT_DOUBLE_EQ(LinearDiminishing(5.0, 0.0, 10.0, 0.0, 100.0), 50.0);
    EXPECT_NEAR(QuadraticDiminishing(5.0, 0.0, 10.0, 0.0, 100.0), 50.0, 1e-5);
    // Despite its name the function follows a cosine: a quarter of the way gives 100 * (1 - cos(pi
    // / 4)) / 2 = 14.6447, where a square would give 6.25.
    EXPECT_NEAR(QuadraticDiminishing(2.5, 0.0, 10.0, 0.0, 100.0), 14.6447, 1e-3);
    EXPECT_NEAR(QuadraticDiminishing(7.5, 5.0, 15.0, 0.0, 100.0), 14.6447, 1e-3)
        << "a range not starting at 0";
    EXPECT_DOUBLE_EQ(LinearDiminishing(7.5, 5.0, 15.0, 0.0, 100.0), 25.0);
    for (auto f : {&LinearDiminishing<double>, &QuadraticDiminishing<double>})
    {
        EXPECT_EQ(f(0.0, 0.0, 10.0, 3.0, 100.0), 3.0);
        EXPECT_EQ(f(10.0, 0.0, 10.0, 3.0, 100.0), 100.0);
        // Within 2^-26 of either end the end's own value.
        EXPECT_EQ(f(1e-8, 0.0, 10.0, 3.0, 100.0), 3.0);
        // Exact equality shows the snapping: unsnapped, the linear blend would miss 100 by 9.7e-8
        // here.
        EXPECT_EQ(f(10.0 - 1e-8, 0.0, 10.0, 3.0, 100.0), 100.0);
    }
    // A type outside the enumeration falls back to the start value, whereas Plain gives the end
    // value even in the middle of the range.
    EXPECT_EQ(DoDiminishing(5.0, 0.0, 10.0, 1.0, 2.0, static_cast<DiminishingType>(7)), 1.0);
    EXPECT_EQ(DoDiminishing(5.0, 0.0, 10.0, 1.0, 2.0, Plain), 2.0);
    MMPoint3d<float> const a(0, 0, 0), b(10, 20, 30);
    MMPoint3d<float> const mid = DoDiminishing(5.0, 0.0, 10.0, a, b, Linear);
    EXPECT_FLOAT_EQ(mid.y, 10.0f);
    // Points blend coordinate by coordinate as numbers do, for every type.
    MMPoint3d<float> const from(1, -4, 8), to(3, 6, -2);
    for (DiminishingType type : {Plain, Linear, Cosine})
        for (double x : {-1.0, 2.5, 5.0, 7.5, 12.0})
        {
            // The samples -1 and 12 lie outside the range, so points and numbers must also agree
            // on what happens there. The tolerance allows for float coordinates against double
            // arithmetic.
            MMPoint3d<float> const blended = DoDiminishing(x, 0.0, 10.0, from, to, type);
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(blended[k], DoDiminishing(x, 0.0, 10.0, double(from[k]), double(to[k]), type),
                            1e-5)
                    << "type " << type << " at " << x << " coordinate " << k;
        }
}

TEST(Diminishing, AngledBlendsMeetTheirEnds)
{
    using namespace DiminishingFunctions;
    for (double angle : {0.1, 1.2}) // cubic and elliptic shapes
    {
        // The value arguments run opposite to those of LinearDiminishing: the value at the far
        // end, 10, comes before the one at the start, 2.
        EXPECT_EQ(AngledDiminishing(0.0, 0.0, 4.0, 10.0, 2.0, angle), 2.0);
        EXPECT_EQ(AngledDiminishing(4.0, 0.0, 4.0, 10.0, 2.0, angle), 10.0);
        // Points just inside the range must come close to the end values too, so the curve may not
        // jump where the exact ends are returned.
        double const nearStart = AngledDiminishing(1e-3, 0.0, 4.0, 10.0, 2.0, angle);
        double const nearEnd = AngledDiminishing(4.0 - 1e-6, 0.0, 4.0, 10.0, 2.0, angle);
        EXPECT_NEAR(nearStart, 2.0, 1e-3) << angle;
        EXPECT_NEAR(nearEnd, 10.0, 1e-4) << angle;
    }
    // The cubic has slope 0 at p and -tan(angle) at q.
    double const h = 1e-6, angle = 0.1;
    // Both samples lie inside the range, so the difference does not touch the end itself. The
    // slope there is about -0.1003 although the values rise from 2 to 10, so the curve passes
    // slightly above 10 before it reaches q.
    double const slopeQ = (detail::CubicAngledDiminishing(4.0 - h, 0, 4, 10, 2, angle) -
                           detail::CubicAngledDiminishing(4.0 - 2 * h, 0, 4, 10, 2, angle)) /
                          h;
    EXPECT_NEAR(slopeQ, -std::tan(angle), 1e-3);
}

} // namespace
