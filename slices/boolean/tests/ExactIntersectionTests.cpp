#include <gtest/gtest.h>

#include <limits>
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

// Whether a pair of lines lies on one straight line and shares a stretch of
// positive length (where two lines may come to join the same two points).
struct SharedStretchCase
{
    const char* what;
    long a[4];
    long b[4];
    bool shares;
};

class SharedStretch : public LineGraphFixture, public ::testing::WithParamInterface<SharedStretchCase>
{
};

TEST_P(SharedStretch, IsNoted)
{
    const SharedStretchCase& c = GetParam();
    M2dGraphLineElement* a = Line(c.a[0], c.a[1], c.a[2], c.a[3]);
    M2dGraphLineElement* b = Line(c.b[0], c.b[1], c.b[2], c.b[3]);
    M2dGraphLineIntersectionCalculator calc(cmp);
    EXPECT_FALSE(calc.MetCollinearOverlap()) << c.what;
    calc.CalculateIntersectionPointsOnLines(a, b);
    EXPECT_EQ(calc.MetCollinearOverlap(), c.shares) << c.what;
    // Once noted it stays noted for the calculator's later pairs.
    M2dGraphLineElement* p = Line(100, 0, 110, 10);
    M2dGraphLineElement* q = Line(100, 10, 110, 0);
    EXPECT_TRUE(calc.CalculateIntersectionPointsOnLines(p, q)) << c.what;
    EXPECT_EQ(calc.MetCollinearOverlap(), c.shares) << c.what;
}

constexpr long kFar = 2000000000L;

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedStretch,
    ::testing::Values(
        SharedStretchCase{"crossing", {0, 0, 10, 10}, {0, 10, 10, 0}, false},
        SharedStretchCase{"parallel apart", {0, 0, 10, 0}, {0, 1, 10, 1}, false},
        SharedStretchCase{"collinear apart", {0, 0, 10, 0}, {20, 0, 30, 0}, false},
        SharedStretchCase{"collinear end to end", {0, 0, 10, 0}, {10, 0, 20, 0}, false},
        SharedStretchCase{"collinear overlap", {0, 0, 10, 0}, {5, 0, 20, 0}, true},
        SharedStretchCase{"one inside the other", {0, 0, 30, 30}, {10, 10, 20, 20}, true},
        SharedStretchCase{"inside from a shared end", {0, 0, 0, 30}, {0, 0, 0, 20}, true},
        SharedStretchCase{"identical", {0, 0, 10, 5}, {0, 0, 10, 5}, true},
        SharedStretchCase{"identical opposite", {0, 0, 10, 0}, {10, 0, 0, 0}, true},
        SharedStretchCase{"wide collinear apart", {-kFar, -kFar, 0, 0}, {1, 1, kFar, kFar}, false},
        SharedStretchCase{"wide identical opposite", {-kFar, 0, kFar, 0}, {kFar, 0, -kFar, 0}, true},
        SharedStretchCase{"wide overlap", {-kFar, 0, kFar, 0}, {0, 0, 2 * kFar, 0}, true}));

// Lines whose extents lie on either side of 2^30 take the 64-bit and the
// 128-bit products: both give the crossings' fractions exactly as formed.
class CrossingProducts : public ::testing::TestWithParam<long>
{
};

TEST_P(CrossingProducts, MatchWideProducts)
{
    const long e = GetParam();
    std::mt19937_64 rng{uint64_t(e)};
    std::uniform_int_distribution<long> coordinate(-e, e);
    M2dGraph g;
    M64FractionComparor cmp;
    M2dGraphLineIntersectionCalculator calc(cmp);
    int crossings = 0;
    for (int i = 0; i < 4000; ++i)
    {
        long c[8];
        for (long& v : c)
            v = coordinate(rng);
        M2dGraphLineElement* a = g.GetLines().AddLine(g.AddPoint(c[0], c[1]), g.AddPoint(c[2], c[3]), false);
        M2dGraphLineElement* b = g.GetLines().AddLine(g.AddPoint(c[4], c[5]), g.AddPoint(c[6], c[7]), false);
        if (!a || !b)
            continue;
        const MInt128 ax = c[2] - c[0], ay = c[3] - c[1], bx = c[6] - c[4], by = c[7] - c[5];
        const MInt128 wx = c[4] - c[0], wy = c[5] - c[1];
        MInt128 d = bx * ay - by * ax, n0 = bx * wy - by * wx, n1 = ax * wy - ay * wx;
        if (d == 0)
            continue;
        if (d < 0)
        {
            d = -d;
            n0 = -n0;
            n1 = -n1;
        }
        const bool crosses = n0 >= 0 && n0 <= d && n1 >= 0 && n1 <= d;
        ASSERT_EQ(calc.CalculateIntersectionPointsOnLines(a, b), crosses) << i;
        constexpr MInt128 lim = std::numeric_limits<int64_t>::max();
        if (!crosses || d > lim)
            continue; // wider fractions are scaled down to fit
        ++crossings;
        ASSERT_EQ(calc.GetNumIntersections(), 2);
        EXPECT_EQ(MInt128(calc.GetFraction(0).numerator), n0) << i;
        EXPECT_EQ(MInt128(calc.GetFraction(1).numerator), n1) << i;
        EXPECT_EQ(MInt128(calc.GetFraction(0).denominator), d) << i;
        EXPECT_TRUE(calc.IsExactCrossing()) << i;
    }
    EXPECT_GT(crossings, 100);
}

// Half extents: all differences within 2^30, at the bound, and beyond it.
INSTANTIATE_TEST_SUITE_P(Extents, CrossingProducts,
                         ::testing::Values(1000L, (1L << 29) - 1, 1L << 29, (1L << 29) + 1, (1L << 30) + 7));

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

// A ray cast in both modes: from a slanted start line a vertical ray line through its left end, from a
// vertical one a horizontal ray line through its upper end; sides of points and crossings of lines.
TEST_F(LineGraphFixture, RayCastsInBothModes)
{
    M2dGraphLineIntersectionCalculator calc(cmp);
    auto side = [&](M2dGraphLineElement* l) {
        l->start->side = calc.POSITION_TO_LINE(*l->start) ? 1 : 0;
        l->end->side = calc.POSITION_TO_LINE(*l->end) ? 1 : 0;
    };
    auto rational = [&](long x, uint64_t xn, long y, uint64_t yn, uint64_t d) {
        M2dGraphPoint p;
        p.x = x;
        p.xNumerator = xn;
        p.y = y;
        p.yNumerator = yn;
        p.denominator = d;
        return p;
    };

    M2dGraphLineElement* slanted = Line(6, 4, 2, 0);
    EXPECT_EQ(calc.INPUT_LINE_SEGMENT(slanted), slanted->end); // the end with the smaller x
    EXPECT_TRUE(calc.POSITION_TO_LINE(rational(3, 0, 5, 0, 1)));
    EXPECT_FALSE(calc.POSITION_TO_LINE(rational(2, 0, 9, 0, 1))); // on the ray line: not beyond it
    EXPECT_TRUE(calc.POSITION_TO_LINE(rational(2, 1, 0, 0, 2)));  // x = 2.5
    EXPECT_FALSE(calc.POSITION_TO_LINE(rational(1, 1, 0, 0, 2))); // x = 1.5
    for (bool reversed : {false, true})
    {
        // The line from (0, 1) to (4, 3) meets x = 2 at y = 8 / 4, whichever way it runs.
        M2dGraphLineElement* l = reversed ? Line(4, 3, 0, 1) : Line(0, 1, 4, 3);
        side(l);
        M2dGraphRayCastIntersection r;
        ASSERT_TRUE(calc.CALCULATE_INTERSECTION_OFFSET(l, r)) << reversed;
        EXPECT_EQ(r.key, MInt128(8)) << reversed;
        EXPECT_EQ(r.denominator, 4) << reversed;
        EXPECT_EQ(r.a, 4) << reversed;
        EXPECT_EQ(r.b, 2) << reversed;
    }
    M2dGraphLineElement* leftOnly = Line(0, 0, 1, 7);
    side(leftOnly);
    M2dGraphRayCastIntersection none;
    EXPECT_FALSE(calc.CALCULATE_INTERSECTION_OFFSET(leftOnly, none));

    M2dGraphLineElement* vertical = Line(5, 1, 5, 9);
    EXPECT_EQ(calc.INPUT_LINE_SEGMENT(vertical), vertical->end); // the end with the larger y
    EXPECT_TRUE(calc.POSITION_TO_LINE(rational(0, 0, 8, 0, 1))); // below y = 9
    EXPECT_FALSE(calc.POSITION_TO_LINE(rational(0, 0, 9, 0, 1)));
    EXPECT_TRUE(calc.POSITION_TO_LINE(rational(0, 0, 8, 2, 3))); // y = 8 + 2/3
    struct Row
    {
        long x0, y0, x1, y1;
        int64_t key, denominator, a, b;
    };
    // Lines crossing y = 9: the exact x is key / denominator, not reduced; the direction has a first
    // component of at least 0.
    for (Row const row :
         {Row{0, 5, 4, 13, 16, 8, 8, -4}, Row{4, 13, 0, 5, 16, 8, 8, -4}, Row{1, 10, 3, 8, 4, 2, 2, 2}})
    {
        M2dGraphLineElement* l = Line(row.x0, row.y0, row.x1, row.y1);
        side(l);
        M2dGraphRayCastIntersection r;
        ASSERT_TRUE(calc.CALCULATE_INTERSECTION_OFFSET(l, r)) << row.x0;
        EXPECT_EQ(r.key, MInt128(row.key)) << row.x0;
        EXPECT_EQ(r.denominator, row.denominator) << row.x0;
        EXPECT_EQ(r.a, row.a) << row.x0;
        EXPECT_EQ(r.b, row.b) << row.x0;
    }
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
