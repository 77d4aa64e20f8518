#include <gtest/gtest.h>

#include <random>

#include "slices/boolean/M2dExactIntersection.h"

namespace
{
struct CompareCase
{
    uint64_t na, da, nb, db;
    int expected;
};

class FractionCompare : public ::testing::TestWithParam<CompareCase>
{
};

TEST_P(FractionCompare, MatchesCrossMultiplication)
{
    const CompareCase& c = GetParam();
    M64FractionComparor cmp;
    EXPECT_EQ(cmp.COMPARE(c.na, c.da, c.nb, c.db), c.expected);
    EXPECT_EQ(cmp.COMPARE(c.nb, c.db, c.na, c.da), -c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FractionCompare,
                         ::testing::Values(CompareCase{1, 3, 2, 6, 0}, CompareCase{1, 3, 1, 2, -1},
                                           CompareCase{5, 0, 7, 2, 1}, CompareCase{0, 0, 0, 0, 0},
                                           CompareCase{7, 5, 3, 2, -1}, CompareCase{0, 5, 0, 9, 0},
                                           // Near-equal fractions beyond 64-bit cross products.
                                           CompareCase{18446744073709551557ULL, 18446744073709551556ULL,
                                                       18446744073709551556ULL, 18446744073709551555ULL,
                                                       -1}));

TEST(FractionCompare, RandomAgainstWideMultiplication)
{
    std::mt19937_64 rng(7);
    M64FractionComparor cmp;
    for (int i = 0; i < 20000; ++i)
    {
        const uint64_t na = rng() >> (rng() % 64), da = (rng() >> (rng() % 64)) | 1;
        const uint64_t nb = rng() >> (rng() % 64), db = (rng() >> (rng() % 64)) | 1;
        const MUInt128 l = MUInt128(na) * db, r = MUInt128(nb) * da;
        ASSERT_EQ(cmp.COMPARE(na, da, nb, db), l < r ? -1 : (l > r ? 1 : 0));
    }
}

class LineGraphFixture : public ::testing::Test
{
protected:
    M2dGraphLineElement* Line(long x0, long y0, long x1, long y1)
    {
        return g.GetLines().AddLine(g.AddPoint(x0, y0), g.AddPoint(x1, y1), false);
    }
    M2dGraph g;
    M64FractionComparor cmp;
};

struct CrossCase
{
    const char* what;
    long a[4];
    long b[4];
    bool result;
    int count;
    // fraction of crossing 0 and its line index (checked when count >= 1)
    long n0, d0;
    int idx0;
};

class LineCrossing : public LineGraphFixture, public ::testing::WithParamInterface<CrossCase>
{
};

TEST_P(LineCrossing, Results)
{
    const CrossCase& c = GetParam();
    M2dGraphLineElement* a = Line(c.a[0], c.a[1], c.a[2], c.a[3]);
    M2dGraphLineElement* b = Line(c.b[0], c.b[1], c.b[2], c.b[3]);
    M2dGraphLineIntersectionCalculator calc(cmp);
    EXPECT_EQ(calc.CalculateIntersectionPointsOnLines(a, b), c.result) << c.what;
    EXPECT_EQ(calc.GetNumIntersections(), c.count) << c.what;
    if (c.count >= 1)
    {
        const M64Fraction& f = calc.GetFraction(0);
        EXPECT_EQ(MInt128(f.numerator) * c.d0, MInt128(c.n0) * f.denominator) << c.what;
        EXPECT_EQ(calc.GetLineIndex(0), c.idx0) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineCrossing,
    ::testing::Values(
        CrossCase{"proper crossing", {0, 0, 10, 10}, {0, 10, 10, 0}, true, 2, 1, 2, 0},
        CrossCase{"shared end point object", {0, 0, 10, 10}, {10, 10, 20, 0}, false, 0, 0, 1, 0},
        CrossCase{"T junction", {5, 0, 5, 5}, {0, 5, 10, 5}, true, 2, 1, 1, 0},
        CrossCase{"parallel apart", {0, 0, 10, 0}, {0, 1, 10, 1}, false, 0, 0, 1, 0},
        CrossCase{"collinear end to end", {0, 0, 10, 0}, {10, 0, 20, 0}, false, 0, 0, 1, 0},
        CrossCase{"collinear overlap", {0, 0, 10, 0}, {5, 0, 20, 0}, true, 2, 1, 3, 1},
        CrossCase{"identical collinear opposite", {0, 0, 10, 0}, {10, 0, 0, 0}, false, 0, 0, 1, 0},
        CrossCase{"disjoint non parallel", {0, 0, 1, 1}, {5, 0, 6, -3}, false, 0, 0, 1, 0},
        CrossCase{"huge coordinates",
                  {-2000000000L, -2000000000L, 2000000000L, 2000000000L},
                  {-2000000000L, 2000000000L, 2000000000L, -2000000000L},
                  true,
                  2,
                  1,
                  2,
                  0}));

TEST_F(LineGraphFixture, DistinctPointsWithEqualCoordinatesCross)
{
    // A second graph gives a distinct point object at the same coordinates.
    M2dGraph other;
    M2dGraphLineElement* a = Line(0, 0, 10, 10);
    M2dGraphLineElement* b = other.GetLines().AddLine(other.AddPoint(10, 10), other.AddPoint(20, 0), false);
    M2dGraphLineIntersectionCalculator calc(cmp);
    EXPECT_TRUE(calc.CalculateIntersectionPointsOnLines(a, b));
    EXPECT_EQ(calc.GetFraction(0).numerator, calc.GetFraction(0).denominator);
}

TEST(FractionToPoint, FloorOfNegativeFraction)
{
    M2dGraph g;
    M2dGraphLineElement* l = g.GetLines().AddLine(g.AddPoint(0, 0), g.AddPoint(1, 1), false);
    M2dGraphSegmentOnLine s;
    s.line = l;
    s.first = M64Fraction{-7, 2};
    M2dGraphPoint p;
    s.GetPoint(0, p, *l);
    EXPECT_EQ(p.x, -4);
    EXPECT_EQ(p.xNumerator, 1u);
    EXPECT_EQ(p.denominator, 2u);
}

TEST(AngleOrder, LeavingBeforeReachingOnSameDirection)
{
    M2dGraph g;
    M2dGraphLineElement* l1 = g.GetLines().AddLine(g.AddPoint(0, 0), g.AddPoint(1, 0), false);
    M2dGraphLineElement* l2 = g.GetLines().AddLine(g.AddPoint(5, 0), g.AddPoint(6, 0), false);
    M2dGraphRayCastIntersection leave{l1, 1, 0, -1, 1, 0}, reach{l2, 1, 0, 1, 1, 0};
    EXPECT_TRUE(leave.HasSmallerAngleThan(reach));
    EXPECT_FALSE(reach.HasSmallerAngleThan(leave));
    // Counter-clockwise from straight down.
    M2dGraphRayCastIntersection down{l1, 0, -1, -1, 1, 0}, right{l1, 1, 0, -1, 1, 0}, up{l2, 0, 1, -1, 1, 0},
        left{l2, -1, 0, -1, 1, 0};
    EXPECT_TRUE(down.HasSmallerAngleThan(right));
    EXPECT_TRUE(right.HasSmallerAngleThan(up));
    EXPECT_TRUE(up.HasSmallerAngleThan(left));
    EXPECT_FALSE(left.HasSmallerAngleThan(down));
}

TEST(LineTriangle, PieceOverTriangle)
{
    M2dGraph g;
    const int64_t X[3] = {0, 100, 0}, Y[3] = {0, 0, 100}, Z[3] = {10, 10, 10};
    struct Row
    {
        const char* what;
        long x0, y0, x1, y1;
        int64_t h0, h1;
        bool result;
    } rows[] = {
        {"inside, below the plane", 10, 10, 20, 20, 0, 0, true},
        {"carrier crosses outside the line's extent", 200, 10, 300, 10, 0, 0, false},
        {"touches a vertex only", -10, 10, 10, -10, 0, 0, false},
        {"triangle below the line", -10, 10, 110, 10, 20, 20, false},
        {"in the plane", -10, 10, 110, 10, 10, 10, false},
        {"crossing through", -10, 10, 110, 10, 0, 0, true},
    };
    for (const Row& r : rows)
    {
        M2dGraphLineElement* l = g.GetLines().AddLine(g.AddPoint(r.x0, r.y0), g.AddPoint(r.x1, r.y1), false);
        l->SetInfoPair(r.h0, r.h1);
        M64FractionComparor cmp;
        M2dGraphLineIntersectionCalculator calc(cmp);
        EXPECT_EQ(calc.CalculateIntersectionPointsOnLineWithTriangle(l, X, Y, Z), r.result) << r.what;
    }
    EXPECT_EQ(M2dGraphLineIntersectionCalculator::_GetHeightInTriangle(5, 5, X, Y, Z), 10);
    const int64_t Xe[3] = {0, 1, 2}, Ye[3] = {0, 1, 2};
    EXPECT_EQ(M2dGraphLineIntersectionCalculator::_GetHeightInTriangle(5, 5, Xe, Ye, Z), 2147483647);
}
} // namespace
