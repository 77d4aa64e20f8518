/*
 * Checks the exact arithmetic of the line graph against values worked by hand or formed
 * independently in 128-bit integers. Fractions are compared first; then pairs of lines are
 * crossed, rays are cast, and a line is clipped to the part that lies below a triangle. Tests
 * build their lines in an M2dGraph, whose points are shared objects, and pass them to an
 * M2dGraphLineIntersectionCalculator made from a comparator. The calculator keeps state between
 * calls: the ray line last set, the intersections last found and a flag for collinear overlap, so
 * the order of calls on one calculator matters.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "slices/boolean/M2dExactIntersection.h"

namespace
{
// Two fractions, na / da and nb / db, with the sign the comparison must give: -1 when the first is
// smaller, 0 when they are equal, 1 when it is greater. Denominators may be zero, so the result is
// defined by the cross products and not by a division.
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
    // Swapping the two fractions must negate the result; a comparison without this symmetry could
    // not serve as an ordering.
    EXPECT_EQ(cmp.COMPARE(c.nb, c.db, c.na, c.da), -c.expected);
}

// 7/5 against 3/2 gives 7 * 2 = 14 below 3 * 5 = 15, hence -1. With a zero denominator, 5/0
// against 7/2 gives 10 above 0, hence 1, and 0/0 equals itself. In the last case, with M the first
// numerator, the products are M * (M - 2) and (M - 1) * (M - 1), which differ by exactly 1, so any
// loss of low bits shows.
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
    // The fixed seed repeats the same sequence on each run, so a failing pair can be reproduced.
    std::mt19937_64 rng(7);
    M64FractionComparor cmp;
    for (int i = 0; i < 20000; ++i)
    {
        // Shifting by 0 to 63 bits spreads the values over all magnitudes; unshifted draws would
        // nearly all be close to 64 bits long. Setting the lowest bit keeps the denominators from
        // being zero.
        const uint64_t na = rng() >> (rng() % 64), da = (rng() >> (rng() % 64)) | 1;
        const uint64_t nb = rng() >> (rng() % 64), db = (rng() >> (rng() % 64)) | 1;
        // The product of two 64-bit factors fits in 128 unsigned bits, so the reference comparison
        // cannot overflow.
        const MUInt128 l = MUInt128(na) * db, r = MUInt128(nb) * da;
        ASSERT_EQ(cmp.COMPARE(na, da, nb, db), l < r ? -1 : (l > r ? 1 : 0));
    }
}

// Holds the graph that the lines of a test live in, so they stay valid until the test ends. Equal
// coordinates give the same point object within this graph, which the cases about shared point
// objects depend on.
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

// A pair of lines, each as start x, start y, end x, end y, and what the calculator must report for
// it. The expected fraction n0 / d0 is measured along the line that idx0 names: 0 for the first
// line, 1 for the second. With a count of 0, the last three values are not looked at.
struct CrossCase
{
    const char* what;
    long a[4];
    long b[4];
    bool result;
    // An intersection is counted once per line position, so a plain crossing of two lines gives 2,
    // one fraction on each line.
    int count;
    // fraction of crossing 0 and its line index (checked when count >= 1)
    long n0, d0;
    int idx0;
};

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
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
        // Compared by cross multiplication because the calculator need not reduce: the proper
        // crossing is formed as 100/200 and must equal 1/2. The 128-bit products keep the wide
        // cases from overflowing.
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
        CrossCase{"collinear, second inside the first", {0, 0, 30, 0}, {10, 0, 20, 0}, true, 2, 1, 3, 0},
        CrossCase{"shared start point object", {0, 0, 10, 10}, {0, 0, 10, -5}, false, 0, 0, 1, 0},
        CrossCase{"shared start and end point object", {0, 0, 10, 10}, {10, -5, 0, 0}, false, 0, 0, 1, 0},
        CrossCase{"shared end point object both", {0, 0, 10, 10}, {20, 0, 10, 10}, false, 0, 0, 1, 0},
        CrossCase{"wide, shared start point object",
                  {-2000000000L, -2000000000L, 2000000000L, 2000000000L},
                  {-2000000000L, -2000000000L, 2000000000L, -2000000000L},
                  false,
                  0,
                  0,
                  1,
                  0},
        CrossCase{"wide, shared start and end point object",
                  {-2000000000L, -2000000000L, 2000000000L, 2000000000L},
                  {2000000000L, -2000000000L, -2000000000L, -2000000000L},
                  false,
                  0,
                  0,
                  1,
                  0},
        CrossCase{"wide, shared end and start point object",
                  {-2000000000L, -2000000000L, 2000000000L, 2000000000L},
                  {2000000000L, 2000000000L, -2000000000L, 2000000000L},
                  false,
                  0,
                  0,
                  1,
                  0},
        CrossCase{"wide, shared end point object",
                  {-2000000000L, -2000000000L, 2000000000L, 2000000000L},
                  {-2000000000L, 2000000000L, 2000000000L, 2000000000L},
                  false,
                  0,
                  0,
                  1,
                  0},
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
    // This is independent of whether intersections are reported: the identical opposite pair
    // shares its whole length, yet LineCrossing expects no intersection for it.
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
    // A fresh calculator must start with nothing noted, otherwise the later checks could pass on a
    // leftover value.
    EXPECT_FALSE(calc.MetCollinearOverlap()) << c.what;
    // The return value is left unchecked because it does not tell whether a stretch is shared;
    // only the flag is of interest here.
    calc.CalculateIntersectionPointsOnLines(a, b);
    EXPECT_EQ(calc.MetCollinearOverlap(), c.shares) << c.what;
    // Once noted it stays noted for the calculator's later pairs.
    M2dGraphLineElement* p = Line(100, 0, 110, 10);
    // This pair crosses properly at (105, 5), so it must neither set the flag after a pair without
    // overlap nor clear it after one with overlap.
    M2dGraphLineElement* q = Line(100, 10, 110, 0);
    EXPECT_TRUE(calc.CalculateIntersectionPointsOnLines(p, q)) << c.what;
    EXPECT_EQ(calc.MetCollinearOverlap(), c.shares) << c.what;
}

// The coordinate itself fits in 32 signed bits, but the extent from -kFar to kFar and the value 2
// * kFar do not, so long has to be wider than 32 bits here.
constexpr long kFar = 2000000000L;

// Touching end to end shares a single point, a stretch of length zero, and is not noted. The
// vertical pair has no extent in x, so its overlap can be seen in y alone. The wide pair that is
// apart leaves a gap of just one unit in each direction, from (0, 0) to (1, 1).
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
    // Seeding with the extent gives each parameter its own repeatable sequence.
    std::mt19937_64 rng{uint64_t(e)};
    // Coordinates run from -e to e, so differences reach 2e: a half extent of 2^29 puts the
    // largest difference exactly at 2^30, and one more puts it beyond.
    std::uniform_int_distribution<long> coordinate(-e, e);
    M2dGraph g;
    M64FractionComparor cmp;
    // One calculator serves all the pairs, so results left from an earlier pair must not leak into
    // the next one.
    M2dGraphLineIntersectionCalculator calc(cmp);
    int crossings = 0;
    for (int i = 0; i < 4000; ++i)
    {
        long c[8];
        for (long& v : c)
            v = coordinate(rng);
        M2dGraphLineElement* a = g.GetLines().AddLine(g.AddPoint(c[0], c[1]), g.AddPoint(c[2], c[3]), false);
        M2dGraphLineElement* b = g.GetLines().AddLine(g.AddPoint(c[4], c[5]), g.AddPoint(c[6], c[7]), false);
        // AddLine can return null, as two ends at the same point may cause, and such a pair is
        // skipped before its lines are used.
        if (!a || !b)
            continue;
        const MInt128 ax = c[2] - c[0], ay = c[3] - c[1], bx = c[6] - c[4], by = c[7] - c[5];
        const MInt128 wx = c[4] - c[0], wy = c[5] - c[1];
        // Solves start + t * direction for both lines at once, giving t = n0 / d on a and n1 / d
        // on b. For (0, 0) to (10, 10) against (0, 10) to (10, 0), d = 10 * 10 + 10 * 10 = 200, n0
        // = 100 and n1 = 100, so both lines are cut halfway.
        MInt128 d = bx * ay - by * ax, n0 = bx * wy - by * wx, n1 = ax * wy - ay * wx;
        // A zero determinant means parallel lines, which have no single crossing fraction to
        // compare.
        if (d == 0)
            continue;
        // Negating all three values leaves both fractions unchanged and makes the denominator
        // positive, which the range test below and the comparison with the calculator's numerators
        // need.
        if (d < 0)
        {
            d = -d;
            n0 = -n0;
            n1 = -n1;
        }
        // The range includes 0 and d, so a line that merely touches the other with its end counts
        // as crossing.
        const bool crosses = n0 >= 0 && n0 <= d && n1 >= 0 && n1 <= d;
        ASSERT_EQ(calc.CalculateIntersectionPointsOnLines(a, b), crosses) << i;
        // The determinant is at most 8 * e * e. That stays far below the limit for half extents
        // near 2^29, but can just pass it for 2^30 + 7. The yes or no answer has been checked by
        // then, so only the exact fractions are left out.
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
    // Pairs that are skipped pass silently, so this lower bound makes sure that the exact
    // fractions were really compared.
    EXPECT_GT(crossings, 100);
}

// Half extents: all differences within 2^30, at the bound, and beyond it.
INSTANTIATE_TEST_SUITE_P(Extents, CrossingProducts,
                         ::testing::Values(1000L, (1L << 29) - 1, 1L << 29, (1L << 29) + 1, (1L << 30) + 7));

TEST_F(LineGraphFixture, DistinctPointsWithEqualCoordinatesCross)
{
    // A second graph gives a distinct point object at the same coordinates.
    M2dGraph other;
    // The same coordinates within one graph give no intersection in LineCrossing, since both lines
    // then hold one point object. Here the ends are separate objects, so identity and not equal
    // position suppresses the report.
    M2dGraphLineElement* a = Line(0, 0, 10, 10);
    M2dGraphLineElement* b = other.GetLines().AddLine(other.AddPoint(10, 10), other.AddPoint(20, 0), false);
    M2dGraphLineIntersectionCalculator calc(cmp);
    EXPECT_TRUE(calc.CalculateIntersectionPointsOnLines(a, b));
    // The meeting point is the end of the first line, so its fraction is 1; comparing numerator
    // with denominator accepts it in unreduced form too.
    EXPECT_EQ(calc.GetFraction(0).numerator, calc.GetFraction(0).denominator);
}

// A ray cast in both modes: from a slanted start line a vertical ray line through its left end, from a
// vertical one a horizontal ray line through its upper end; sides of points and crossings of lines.
TEST_F(LineGraphFixture, RayCastsInBothModes)
{
    M2dGraphLineIntersectionCalculator calc(cmp);
    // Records for both ends on which side of the current ray line they lie. It runs after
    // INPUT_LINE_SEGMENT and before each CALCULATE_INTERSECTION_OFFSET, and it has to be repeated
    // once the ray line changes, because the marks are kept in the points.
    auto side = [&](M2dGraphLineElement* l) {
        l->start->side = calc.POSITION_TO_LINE(*l->start) ? 1 : 0;
        l->end->side = calc.POSITION_TO_LINE(*l->end) ? 1 : 0;
    };
    // Builds a loose point at x + xn / d and y + yn / d, with one denominator for both
    // coordinates. It belongs to no graph.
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
    // The ray line is x = 2 here, so only the point's x decides and its y has no influence.
    EXPECT_TRUE(calc.POSITION_TO_LINE(rational(3, 0, 5, 0, 1)));
    EXPECT_FALSE(calc.POSITION_TO_LINE(rational(2, 0, 9, 0, 1))); // on the ray line: not beyond it
    EXPECT_TRUE(calc.POSITION_TO_LINE(rational(2, 1, 0, 0, 2)));  // x = 2.5
    EXPECT_FALSE(calc.POSITION_TO_LINE(rational(1, 1, 0, 0, 2))); // x = 1.5
    for (bool reversed : {false, true})
    {
        // The line from (0, 1) to (4, 3) meets x = 2 at y = 8 / 4, whichever way it runs.
        M2dGraphLineElement* l = reversed ? Line(4, 3, 0, 1) : Line(0, 1, 4, 3);
        // Both runs must give the same record: at x = 2 the height is 1 + 2 * 2 / 4, kept over the
        // x extent 4 as (1 * 4 + 2 * 2) / 4 = 8/4. The exact values are compared, so a reduced 2/1
        // would fail.
        side(l);
        M2dGraphRayCastIntersection r;
        ASSERT_TRUE(calc.CALCULATE_INTERSECTION_OFFSET(l, r)) << reversed;
        EXPECT_EQ(r.key, MInt128(8)) << reversed;
        EXPECT_EQ(r.denominator, 4) << reversed;
        EXPECT_EQ(r.a, 4) << reversed;
        EXPECT_EQ(r.b, 2) << reversed;
    }
    // Both ends, at x = 0 and x = 1, lie on the same side of x = 2, so there is no crossing to
    // record.
    M2dGraphLineElement* leftOnly = Line(0, 0, 1, 7);
    side(leftOnly);
    M2dGraphRayCastIntersection none;
    EXPECT_FALSE(calc.CALCULATE_INTERSECTION_OFFSET(leftOnly, none));

    // Setting a vertical start line switches the same calculator to its other mode: the ray line
    // becomes y = 9, and the far side is now the one below it.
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
        // For (0, 5) to (4, 13), y = 9 is reached at x = 0 + 4 * 4 / 8, kept as 16/8, and the
        // reversed line must give the same. For (1, 10) to (3, 8) it is 1 + 2 * 1 / 2, kept as
        // 4/2.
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
    // On the line from (0, 0) to (1, 1) this fraction gives x = -3.5, stored as -4 + 1/2. Rounding
    // down keeps the numerator at or above zero, which its unsigned type needs; truncating to -3
    // would leave -1/2.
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
    // Both records point the same way, so their keys decide, and -1 comes before 1.
    EXPECT_TRUE(leave.HasSmallerAngleThan(reach));
    EXPECT_FALSE(reach.HasSmallerAngleThan(leave));
    // Counter-clockwise from straight down.
    M2dGraphRayCastIntersection down{l1, 0, -1, -1, 1, 0}, right{l1, 1, 0, -1, 1, 0}, up{l2, 0, 1, -1, 1, 0},
        left{l2, -1, 0, -1, 1, 0};
    EXPECT_TRUE(down.HasSmallerAngleThan(right));
    EXPECT_TRUE(right.HasSmallerAngleThan(up));
    EXPECT_TRUE(up.HasSmallerAngleThan(left));
    // The order starts at straight down and does not wrap round: left is the last of these four
    // and does not come before down.
    EXPECT_FALSE(left.HasSmallerAngleThan(down));
}

TEST(LineTriangle, PieceOverTriangle)
{
    M2dGraph g;
    // The triangle lies flat at height 10. A piece is reported only where the line runs over the
    // triangle's area and below its plane: heights 0 count, 20 do not, and 10, lying in the plane,
    // does not either. Passing through the corner (0, 0) alone gives no piece.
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
        // Gives the line its heights at the start and the end; these are what the triangle's plane
        // is compared with.
        l->SetInfoPair(r.h0, r.h1);
        M64FractionComparor cmp;
        M2dGraphLineIntersectionCalculator calc(cmp);
        EXPECT_EQ(calc.CalculateIntersectionPointsOnLineWithTriangle(l, X, Y, Z), r.result) << r.what;
    }
    EXPECT_EQ(M2dGraphLineIntersectionCalculator::_GetHeightInTriangle(5, 5, X, Y, Z), 10);
    // Three corners on one straight line span no plane to take a height from, and the result is
    // then the largest 32-bit signed value.
    const int64_t Xe[3] = {0, 1, 2}, Ye[3] = {0, 1, 2};
    EXPECT_EQ(M2dGraphLineIntersectionCalculator::_GetHeightInTriangle(5, 5, Xe, Ye, Z), 2147483647);
}

// The piece of a line over a triangle, both windings and both directions of the line: the smaller
// fraction always comes first, and each end's height lies between the line's own two heights.
TEST(LineTriangle, PieceRunsFromTheSmallerFraction)
{
    M2dGraph g;
    // The line y = 10 from x = -10 to x = 110 meets the legs x = 0 and x + y = 100 of either triangle.
    const int64_t X[2][3] = {{0, 100, 0}, {0, 0, 100}}, Y[2][3] = {{0, 0, 100}, {0, 100, 0}};
    const int64_t Z[3] = {200, 200, 200};
    struct Row
    {
        const char* what;
        int winding; // 0 counter-clockwise, 1 clockwise
        long x0, x1;
        int64_t n0, d0, n1, d1; // the fractions of the piece's ends
        int64_t z0, z1;         // their heights
        long px0, px1;          // their x
    } rows[] = {
        {"counter-clockwise, left to right", 0, -10, 110, 1, 12, 5, 6, 10, 100, 0, 90},
        {"counter-clockwise, right to left", 0, 110, -10, 1, 6, 11, 12, 20, 110, 90, 0},
        {"clockwise, left to right", 1, -10, 110, 1, 12, 5, 6, 10, 100, 0, 90},
        {"clockwise, right to left", 1, 110, -10, 1, 6, 11, 12, 20, 110, 90, 0},
    };
    for (const Row& r : rows)
    {
        M2dGraphLineElement* l = g.GetLines().AddLine(g.AddPoint(r.x0, 10), g.AddPoint(r.x1, 10), false);
        // The heights rise from 0 to 120 and stay below the triangle at 200, so the plane cuts
        // nothing off and the edges alone bound the piece.
        l->SetInfoPair(0, 120);
        M64FractionComparor cmp;
        M2dGraphLineIntersectionCalculator calc(cmp);
        ASSERT_TRUE(calc.CalculateIntersectionPointsOnLineWithTriangle(l, X[r.winding], Y[r.winding], Z))
            << r.what;
        const M2dGraphSegmentOnLine& s = calc.GetIntersectionSegment();
        EXPECT_EQ(s.line, l) << r.what;
        // The line is 120 long, so x = 0 is met after 10/120 and x = 90 after 100/120. They are
        // expected in lowest terms, 1/12 and 5/6, with the heights 10 and 100. Run the other way,
        // the distances are 20 and 110, giving 1/6 and 11/12.
        EXPECT_EQ(s.first.numerator, r.n0) << r.what;
        EXPECT_EQ(s.first.denominator, r.d0) << r.what;
        EXPECT_EQ(s.second.numerator, r.n1) << r.what;
        EXPECT_EQ(s.second.denominator, r.d1) << r.what;
        EXPECT_EQ(s.GetZ(0, *l), r.z0) << r.what;
        EXPECT_EQ(s.GetZ(1, *l), r.z1) << r.what;
        M2dGraphPoint p0, p1;
        s.GetPoint(0, p0, *l);
        s.GetPoint(1, p1, *l);
        EXPECT_EQ(p0.x, r.px0) << r.what;
        EXPECT_EQ(p1.x, r.px1) << r.what;
        for (const M2dGraphPoint& p : {p0, p1})
        {
            // The piece ends fall on whole coordinates, so no fractional part may remain.
            EXPECT_EQ(p.xNumerator, 0u) << r.what;
            EXPECT_EQ(p.y, 10) << r.what;
            EXPECT_EQ(p.yNumerator, 0u) << r.what;
        }
    }
}

// A line entering or leaving through a vertex meets both edges there on the same side; the second
// meeting is not a second end of the piece.
TEST(LineTriangle, ThroughAVertex)
{
    M2dGraph g;
    const int64_t X[3] = {0, 100, 0}, Y[3] = {0, 0, 100}, Z[3] = {10, 10, 10};
    // Between (120, -10) and (0, 50) on the leg x = 0, through the vertex (100, 0) at 1/6 of the way.
    struct Row
    {
        const char* what;
        long x0, y0, x1, y1;
        int64_t n0, d0, n1, d1;
    } rows[] = {
        {"entering", 120, -10, 0, 50, 1, 6, 1, 1},
        {"leaving", 0, 50, 120, -10, 0, 1, 5, 6},
    };
    for (const Row& r : rows)
    {
        // At 1/6 of the way from (120, -10) to (0, 50) the line is at (100, 0). The opposite end
        // lies on the leg x = 0, so the piece runs to the line's own end at 1/1, or starts at 0/1
        // when the line is reversed.
        M2dGraphLineElement* l = g.GetLines().AddLine(g.AddPoint(r.x0, r.y0), g.AddPoint(r.x1, r.y1), false);
        l->SetInfoPair(0, 0);
        M64FractionComparor cmp;
        M2dGraphLineIntersectionCalculator calc(cmp);
        ASSERT_TRUE(calc.CalculateIntersectionPointsOnLineWithTriangle(l, X, Y, Z)) << r.what;
        const M2dGraphSegmentOnLine& s = calc.GetIntersectionSegment();
        EXPECT_EQ(s.first.numerator, r.n0) << r.what;
        EXPECT_EQ(s.first.denominator, r.d0) << r.what;
        EXPECT_EQ(s.second.numerator, r.n1) << r.what;
        EXPECT_EQ(s.second.denominator, r.d1) << r.what;
    }
}

// A sloped triangle: the plane z = 5 + (x - 10) + 2 (y - 20) over the triangle with its corner at
// (10, 20). A line inside it is compared at its own two ends against the plane's height there.
TEST(LineTriangle, SlopedPlane)
{
    const int64_t X[3] = {10, 110, 10}, Y[3] = {20, 20, 120}, Z[3] = {5, 105, 205};
    struct HeightRow
    {
        int64_t x, y, z;
    };
    // The last two points lie outside the triangle, where the plane is simply extended: at (0, 0)
    // it gives 5 - 10 - 40 = -45.
    for (const HeightRow& r : {HeightRow{10, 20, 5}, HeightRow{40, 40, 75}, HeightRow{20, 30, 35},
                               HeightRow{0, 0, -45}, HeightRow{-100, 20, -105}})
        EXPECT_EQ(M2dGraphLineIntersectionCalculator::_GetHeightInTriangle(r.x, r.y, X, Y, Z), r.z)
            << r.x << "," << r.y;
    // z = -1.5 x: truncated toward zero, not rounded down.
    const int64_t Xs[3] = {0, 2, 0}, Ys[3] = {0, 0, 2}, Zs[3] = {0, -3, 0};
    // The exact height is -1.5, for which rounding down would give -2. The mirrored point below
    // has 1.5, where truncating and rounding down agree.
    EXPECT_EQ(M2dGraphLineIntersectionCalculator::_GetHeightInTriangle(1, 0, Xs, Ys, Zs), -1);
    EXPECT_EQ(M2dGraphLineIntersectionCalculator::_GetHeightInTriangle(-1, 0, Xs, Ys, Zs), 1);

    // The plane is 35 high at (20, 30) and 65 at (30, 40).
    M2dGraph g;
    struct Row
    {
        const char* what;
        int64_t h0, h1;
        bool result;
    } rows[] = {
        {"below at both ends", 30, 60, true},           {"on the plane at the start only", 35, 64, true},
        {"on the plane at the end only", 34, 65, true}, {"on the plane at both ends", 35, 65, false},
        {"above at the start", 36, 60, false},          {"above at the end", 30, 66, false},
    };
    for (const Row& r : rows)
    {
        M2dGraphLineElement* l = g.GetLines().AddLine(g.AddPoint(20, 30), g.AddPoint(30, 40), false);
        // The line counts as below when neither end is above the plane and at least one is
        // strictly under it. Against 35 and 65, the heights 35 and 64 pass, 35 and 65 fail because
        // the line lies in the plane, and 30 and 66 fail although the start is below.
        l->SetInfoPair(r.h0, r.h1);
        M64FractionComparor cmp;
        M2dGraphLineIntersectionCalculator calc(cmp);
        EXPECT_EQ(calc.CalculateIntersectionPointsOnLineWithTriangle(l, X, Y, Z), r.result) << r.what;
        // Without a piece there is no segment to compare.
        if (!r.result)
            continue;
        const M2dGraphSegmentOnLine& s = calc.GetIntersectionSegment();
        // The line lies wholly inside the triangle, so the piece is the whole line from 0/1 to
        // 1/1.
        EXPECT_EQ(s.first.numerator, 0) << r.what;
        EXPECT_EQ(s.first.denominator, 1) << r.what;
        EXPECT_EQ(s.second.numerator, 1) << r.what;
        EXPECT_EQ(s.second.denominator, 1) << r.what;
    }
}

TEST(RayCastRecord, PointAtItsFraction)
{
    // 3/8 of the way from (-3, 5) to (1, -3) is (-1.5, 2).
    M2dGraph g;
    M2dGraphLineElement* l = g.GetLines().AddLine(g.AddPoint(-3, 5), g.AddPoint(1, -3), false);
    M2dGraphRayCastIntersection r{l, 4, -8, 3, 8, 0};
    M2dGraphPoint p;
    r.GetPoint(p);
    EXPECT_EQ(p.x, -2);
    // The x is -3 + 4 * 3 / 8 = -1.5, stored as -2 + 4/8. The fraction is not reduced to 1/2,
    // since both coordinates share the denominator 8.
    EXPECT_EQ(p.xNumerator, 4u);
    EXPECT_EQ(p.y, 2);
    EXPECT_EQ(p.yNumerator, 0u);
    EXPECT_EQ(p.denominator, 8u);
}

// Records in their angle order, counter-clockwise from straight down; each comes before every later one
// and after every earlier one.
TEST(AngleOrder, ClassesDirectionsKeysAndIdentifiers)
{
    M2dGraph g;
    M2dGraphLineElement* lo = g.GetLines().AddLine(g.AddPoint(0, 0), g.AddPoint(1, 0), false);
    M2dGraphLineElement* hi = g.GetLines().AddLine(g.AddPoint(5, 0), g.AddPoint(6, 0), false);
    // The identifiers are set by hand, so the ties in the table do not depend on what the graph
    // assigned.
    lo->id = 3;
    hi->id = 8;
    struct Row
    {
        const char* what;
        M2dGraphRayCastIntersection r;
    };
    // The position in this table is the expected order, so a new row must go exactly where it
    // sorts. Parallel directions of different length, such as (2, 2) and (1, 1), rank as equal,
    // which leaves the decision to the keys -1 and 1.
    const Row rows[] = {
        // straight down: the greater identifier first
        {"down, greater id", {hi, 0, -1, 0, 1, 0}},
        {"down, smaller id", {lo, 0, -5, 0, 1, 0}},
        {"down, later key", {hi, 0, -2, 4, 1, 0}},
        // rightwards: by b / a, then the key, then the greater identifier first
        {"down right", {lo, 1, -1, 0, 1, 0}},
        {"right, greater id", {hi, 3, 0, 0, 1, 0}},
        {"right, smaller id", {lo, 1, 0, 0, 1, 0}},
        {"shallow up right", {hi, 2, 1, 0, 1, 0}},
        {"up right, earlier key", {hi, 2, 2, -1, 1, 0}},
        {"up right, later key", {hi, 1, 1, 1, 1, 0}},
        // straight up: the smaller identifier first
        {"up, smaller id", {lo, 0, 7, 0, 1, 0}},
        {"up, greater id", {hi, 0, 1, 0, 1, 0}},
        // leftwards: by b / a, then the smaller identifier first
        {"up left", {hi, -1, 1, 0, 1, 0}},
        {"shallow up left", {lo, -2, 1, 0, 1, 0}},
        {"left, smaller id", {lo, -4, 0, 0, 1, 0}},
        {"left, greater id", {hi, -1, 0, 0, 1, 0}},
        {"down left", {lo, -1, -1, 0, 1, 0}},
    };
    for (const Row& a : rows)
    {
        // A record is not before a record of its own line and direction.
        EXPECT_FALSE(a.r.HasSmallerAngleThan(a.r)) << a.what;
        for (const Row& b : rows)
        {
            // Comparing addresses is well defined within one array and gives the rows' positions.
            // It works because both loops bind references; copies would have unrelated addresses.
            const bool before = &a < &b;
            if (&a != &b)
                EXPECT_EQ(a.r.HasSmallerAngleThan(b.r), before) << a.what << " / " << b.what;
        }
    }
}

// Line identifiers beyond the signed range still order as unsigned numbers.
TEST(AngleOrder, AdditionalInformationComparesUnsigned)
{
    M2dGraph g;
    M2dGraphLineElement* lo = g.GetLines().AddLine(g.AddPoint(0, 0), g.AddPoint(1, 0), false);
    M2dGraphLineElement* hi = g.GetLines().AddLine(g.AddPoint(5, 0), g.AddPoint(6, 0), false);
    lo->id = 3;
    // Read as a signed number, this identifier would be negative and sort below 3, turning both
    // expectations round.
    hi->id = uint64_t(1) << 63;
    EXPECT_TRUE(M2dGraphRayCastIntersection::CompareSegmentsAdditionalInformation(hi, lo));
    EXPECT_FALSE(M2dGraphRayCastIntersection::CompareSegmentsAdditionalInformation(lo, hi));
}
} // namespace
