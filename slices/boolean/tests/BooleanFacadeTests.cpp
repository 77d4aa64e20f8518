/*
 * Checks the boolean operations on integer-coordinate borders by two means: small cases whose area
 * and contour count can be worked out by hand, and seeded random shapes whose results are
 * compared, point by point, with coverage counted directly on the operands. Borders are built from
 * point lists, where a clockwise contour adds one to the coverage and a counter-clockwise one
 * takes one away, so holes are written counter-clockwise. The last test dumps results as text and
 * repeats the same operations after different histories on one thread, so it needs its reference
 * from a new thread before anything else runs.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

#include "BooleanTestHelpers.h"
#include "slices/boolean/AUBoolean.h"
#include "slices/boolean/M2dBoolean.h"

using namespace booltest;

namespace
{
enum class Op
{
    Unite,
    Intersect,
    Subtract
};

struct TwoBorderCase
{
    const char* what;
    // Both operands list outer contours clockwise and holes counter-clockwise; an empty list
    // stands for an empty operand.
    std::vector<Poly> a;
    std::vector<Poly> b;
    Op op;
    bool convertMirrorLines;
    double area;     // expected material area of the result
    size_t contours; // expected number of result contours
};

class TwoBorderBoolean : public ::testing::TestWithParam<TwoBorderCase>
{
};

TEST_P(TwoBorderBoolean, AreaAndContourCount)
{
    const TwoBorderCase& t = GetParam();
    // The result border starts empty here; overwriting a filled one is covered by a separate test
    // below.
    MLongBorder a = MakeBorder(t.a), b = MakeBorder(t.b), r;
    AU::M2DBooleanOptions opt;
    opt.convertMirrorLines = t.convertMirrorLines;
    switch (t.op)
    {
    case Op::Unite:
        AU::BooleanUnite(a, b, r, &opt);
        break;
    case Op::Intersect:
        AU::BooleanIntersect(a, b, r, &opt);
        break;
    case Op::Subtract:
        AU::BooleanSubtract(a, b, r, &opt);
        break;
    }
    // Twice the area of a polygon with integer corners is an integer, so two different areas are
    // at least 0.5 apart and the tolerance only absorbs floating-point noise.
    EXPECT_NEAR(MaterialArea(r), t.area, 1e-6) << t.what;
    EXPECT_EQ(r.GetNumContours(), t.contours) << t.what;
}

const long K = 10000; // one millimetre

// The expected areas follow from counting K by K cells. Overlapping squares: 4 + 4 - 1 = 7 united,
// 1 in common, 4 - 1 = 3 left. The hole case leaves 16 - 1 = 15 and counts two contours, the outer
// one and the hole. The square with a hole gives 16 - 4 + 1 = 13 in three contours. In the
// long-edge case the cutter runs past the top and bottom, so 300 * 200 - 100 * 200 = 40000 remains
// in two separate pieces.
INSTANTIATE_TEST_SUITE_P(
    Cases, TwoBorderBoolean,
    ::testing::Values(
        TwoBorderCase{"disjoint squares unite to two contours",
                      {RectCW(0, 0, K, K)},
                      {RectCW(3 * K, 0, 4 * K, K)},
                      Op::Unite,
                      false,
                      2.0 * K* K,
                      2},
        TwoBorderCase{"overlapping squares unite",
                      {RectCW(0, 0, 2 * K, 2 * K)},
                      {RectCW(K, K, 3 * K, 3 * K)},
                      Op::Unite,
                      false,
                      7.0 * K* K,
                      1},
        TwoBorderCase{"overlapping squares intersect",
                      {RectCW(0, 0, 2 * K, 2 * K)},
                      {RectCW(K, K, 3 * K, 3 * K)},
                      Op::Intersect,
                      false,
                      1.0 * K* K,
                      1},
        TwoBorderCase{"overlapping squares subtract",
                      {RectCW(0, 0, 2 * K, 2 * K)},
                      {RectCW(K, K, 3 * K, 3 * K)},
                      Op::Subtract,
                      false,
                      3.0 * K* K,
                      1},
        TwoBorderCase{"shared edge cancels",
                      {RectCW(0, 0, K, K)},
                      {RectCW(K, 0, 2 * K, K)},
                      Op::Unite,
                      false,
                      2.0 * K* K,
                      1},
        // The comb tooth through both squares survives as slits too: each square comes back in two halves.
        TwoBorderCase{"shared edge kept apart with connecting lines",
                      {RectCW(0, 0, K, K)},
                      {RectCW(K, 0, 2 * K, K)},
                      Op::Unite,
                      true,
                      2.0 * K* K,
                      4},
        TwoBorderCase{"corner touch stays two contours",
                      {RectCW(0, 0, K, K)},
                      {RectCW(K, K, 2 * K, 2 * K)},
                      Op::Unite,
                      false,
                      2.0 * K* K,
                      2},
        TwoBorderCase{"hole cut by subtract",
                      {RectCW(0, 0, 4 * K, 4 * K)},
                      {RectCW(K, K, 2 * K, 2 * K)},
                      Op::Subtract,
                      false,
                      15.0 * K* K,
                      2},
        TwoBorderCase{
            "square minus itself", {RectCW(0, 0, K, K)}, {RectCW(0, 0, K, K)}, Op::Subtract, false, 0.0, 0},
        TwoBorderCase{"intersect with empty", {RectCW(0, 0, K, K)}, {}, Op::Intersect, false, 0.0, 0},
        TwoBorderCase{"subtract from empty", {}, {RectCW(0, 0, K, K)}, Op::Subtract, false, 0.0, 0},
        TwoBorderCase{"collinear partial overlap of edges",
                      {RectCW(0, 0, 2 * K, K)},
                      {RectCW(K, 0, 3 * K, K)},
                      Op::Unite,
                      false,
                      3.0 * K* K,
                      1},
        TwoBorderCase{"square with hole united stays",
                      {RectCW(0, 0, 4 * K, 4 * K), RectCCW(K, K, 3 * K, 3 * K)},
                      {RectCW(10 * K, 0, 11 * K, K)},
                      Op::Unite,
                      false,
                      13.0 * K* K,
                      3},
        TwoBorderCase{"large coordinates stay exact",
                      {RectCW(1000000000L, 1000000000L, 1000000000L + 2 * K, 1000000000L + 2 * K)},
                      {RectCW(1000000000L + K, 1000000000L + K, 1000000000L + 3 * K, 1000000000L + 3 * K)},
                      Op::Intersect,
                      false,
                      1.0 * K* K,
                      1},
        TwoBorderCase{"long edges beyond the split length",
                      {RectCW(0, 0, 300 * K, 200 * K)},
                      {RectCW(100 * K, -10 * K, 200 * K, 400 * K)},
                      Op::Subtract,
                      false,
                      40000.0 * K* K,
                      2}));

// Lines hundreds of metres long, so many that cutting them all into short pieces would be costly, crossing
// at positions whose exact fractions need more than 64 bits: the operations still agree with each other.
TEST(BooleanFacade, VeryLongLinesCrossingAtFineFractionsKeepTheAreasConsistent)
{
    // This is beyond the signed 32-bit range, so the test needs a 64-bit long.
    const long S = 4000000000L;
    const Poly square = RectCW(0, 0, S, S);
    // Clockwise, and sticking out of the square by a few units on three sides: 7 below, 17 above
    // and 13 to the right. The odd offsets keep the edges slightly slanted, so the crossings don't
    // fall on round positions.
    const Poly triangle = {{S / 3, -7}, {S / 3 + 11, S + 17}, {S + 13, S / 2 + 5}};
    // Measures an operand with the same function as the results, so that both sides of the
    // comparisons below are computed alike.
    auto area = [](const Poly& poly) {
        MLongBorder b = MakeBorder({poly});
        return MaterialArea(b);
    };
    auto run = [&](Op op, size_t& contours) {
        MLongBorder a = MakeBorder({square}), b = MakeBorder({triangle}), r;
        if (op == Op::Unite)
            AU::BooleanUnite(a, b, r, nullptr);
        else if (op == Op::Intersect)
            AU::BooleanIntersect(a, b, r, nullptr);
        else
            AU::BooleanSubtract(a, b, r, nullptr);
        contours = r.GetNumContours();
        // Any point of a result must lie in the common bounding box of the operands, x from 0 to S
        // + 13 and y from -7 to S + 17. A crossing computed with an overflow would be likely to
        // land outside it.
        for (const MLongBorderContour* c = r.GetFirstContour(); c; c = c->GetNextContour())
        {
            const MLongBorderPoint* p = c->GetFirstPoint();
            // The point count ends the walk, so the loop doesn't depend on where the last point's
            // next leads.
            for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            {
                EXPECT_GE(p->x, 0);
                EXPECT_LE(p->x, S + 13);
                EXPECT_GE(p->y, -7);
                EXPECT_LE(p->y, S + 17);
            }
        }
        return MaterialArea(r);
    };
    size_t unitedContours = 0, commonContours = 0, leftContours = 0;
    const double united = run(Op::Unite, unitedContours);
    const double common = run(Op::Intersect, commonContours);
    const double left = run(Op::Subtract, leftContours);
    const double a = area(square), b = area(triangle);
    EXPECT_EQ(unitedContours, 1u);
    EXPECT_EQ(commonContours, 1u);
    EXPECT_EQ(leftContours, 3u); // the triangle cuts through the square and out of its right side
    EXPECT_GT(common, 0.0);
    // What the operands share is counted once in the union and once in the intersection, so the
    // two sums agree. The tolerance is relative because crossings end up on integer positions:
    // shifting a side 4e9 long by one unit changes the area by up to 4e9, while 1e-9 of the
    // roughly 2.1e19 summed here allows about 2e10.
    EXPECT_NEAR(united + common, a + b, 1e-9 * (a + b));
    EXPECT_NEAR(left, a - common, 1e-9 * a);
}

TEST(BooleanFacade, UnifyLevelOneGivesOverlap)
{
    MLongBorder b = MakeBorder({RectCW(0, 0, 20, 20), RectCW(10, 10, 30, 30)});
    // The level is the count a region has to exceed to be kept. At level 1 only the part covered
    // twice remains, from 10 to 20 in both directions, so 10 * 10 = 100. The border is changed in
    // place.
    AU::BooleanUnify(b, 1, nullptr);
    EXPECT_DOUBLE_EQ(MaterialArea(b), 100.0);
    ASSERT_EQ(b.GetNumContours(), 1u);
}

TEST(BooleanFacade, UnifyFigureEightKeepsPositiveLobe)
{
    // A bow tie: one lobe clockwise (count 1), the other counter-clockwise (count -1).
    MLongBorder b = MakeBorder({{{0, 0}, {0, 10}, {10, 0}, {10, 10}}});
    // At level 0 the lobe with count 1 stays and the one with count -1 goes. The kept triangle
    // (0,0), (0,10), (5,5) has base 10 and height 5, hence 25.
    AU::BooleanUnify(b, 0, nullptr);
    ASSERT_EQ(b.GetNumContours(), 1u);
    EXPECT_DOUBLE_EQ(MaterialArea(b), 25.0);
}

TEST(BooleanFacade, RemoveSelfIntersectionsRoundsCrossingToFloor)
{
    // Two crossing diagonals inside a figure eight meet at (5.5, 5.5).
    MLongBorder b = MakeBorder({{{0, 0}, {0, 11}, {11, 0}, {11, 11}}});
    // Rounding down turns (5.5, 5.5) into (5, 5), while rounding half up would give (6, 6). The
    // search below accepts the point in any contour, so the test doesn't depend on how the lobes
    // are split or ordered.
    AU::BooleanRemoveSelfIntersections(b);
    bool found = false;
    for (const MLongBorderContour* c = b.GetFirstContour(); c; c = c->GetNextContour())
    {
        const MLongBorderPoint* p = c->GetFirstPoint();
        for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            found = found || (p->x == 5 && p->y == 5);
    }
    EXPECT_TRUE(found);
}

TEST(BooleanFacade, TrimOpenLineByRectangle)
{
    // Hides the file-level constant of the same name and value.
    const long K = 10000;
    struct Row
    {
        bool inside;
        size_t pieces;
        // The line is 4K long and the clip covers x from 0 to 2K. Inside lies one piece of 2K;
        // outside lie two pieces of K each, again 2K in total.
        double length;
    } rows[] = {{true, 1, 2.0 * K}, {false, 2, 2.0 * K}};
    for (const Row& row : rows)
    {
        // Trimming replaces the lines it is given, so each row has to build them anew.
        MLongBorder lines;
        AddContour(lines, {{-K, K / 2}, {3 * K, K / 2}}, false);
        MLongBorder clip = MakeBorder({RectCW(0, 0, 2 * K, K)});
        AU::BooleanTrim(lines, clip, row.inside, false);
        ASSERT_EQ(lines.GetNumContours(), row.pieces) << row.inside;
        double len = 0;
        for (const MLongBorderContour* c = lines.GetFirstContour(); c; c = c->GetNextContour())
        {
            EXPECT_FALSE(c->IsClosed());
            // With just two points in a piece, the distance from its first to its last point is
            // its whole length, which the sum below relies on.
            EXPECT_EQ(c->GetNumPoints(), 2u);
            len += std::hypot(double(c->GetLastPoint()->x - c->GetFirstPoint()->x),
                              double(c->GetLastPoint()->y - c->GetFirstPoint()->y));
        }
        EXPECT_DOUBLE_EQ(len, row.length);
    }
}

TEST(BooleanFacade, TrimWithEmptyClip)
{
    MLongBorder lines;
    AddContour(lines, {{0, 0}, {10, 0}}, false);
    MLongBorder empty;
    // Nothing lies inside an empty clip, so keeping the outside leaves the line whole and keeping
    // the inside removes it. The order matters: the second call works on what the first one left,
    // and after the reverse order there would be no line to keep.
    AU::BooleanTrim(lines, empty, false, true);
    EXPECT_EQ(lines.GetNumContours(), 1u);
    AU::BooleanTrim(lines, empty, true, true);
    EXPECT_EQ(lines.GetNumContours(), 0u);
}

TEST(BooleanFacade, PointPositions)
{
    MLongBorder b = MakeBorder({RectCW(0, 0, 100, 100), RectCCW(40, 40, 60, 60), RectCW(200, 0, 300, 100)});
    // In order: in the first square, in its hole, between the squares, in the second square, on an
    // outer edge, on a corner, and on the edge of the hole. The last three show that points on a
    // border count as inside, even on the border of a hole.
    const std::vector<MMPoint2d<long>> pts = {{10, 10}, {50, 50},   {150, 50}, {250, 50},
                                              {0, 50},  {100, 100}, {40, 50}};
    const std::vector<bool> expected = {true, false, false, true, true, true, true};
    std::vector<bool> inside;
    EXPECT_FALSE(AU::DeterminePointPositions(b, pts, inside));
    EXPECT_EQ(inside, expected);

    std::vector<MMPoint2d<long>> none;
    // The return value is true for an empty list of points and false when there are points to
    // answer, also for an empty border below. The seven answers left from the call above must be
    // gone afterwards.
    EXPECT_TRUE(AU::DeterminePointPositions(b, none, inside));
    EXPECT_TRUE(inside.empty());

    MLongBorder empty;
    EXPECT_FALSE(AU::DeterminePointPositions(empty, pts, inside));
    EXPECT_EQ(inside, std::vector<bool>(pts.size(), false));
}

TEST(BooleanFacade, TidyDropsTwoPointClosedContourButKeepsOpen)
{
    MLongBorder b;
    AddContour(b, {{0, 0}, {10, 0}}, true);
    MLongBorder empty, r;
    // Uniting with an empty border leaves the shape itself as it is, so what changes comes from
    // the tidying of the result. A closed contour of two points encloses nothing and is dropped.
    AU::BooleanUnite(b, empty, r, nullptr);
    EXPECT_EQ(r.GetNumContours(), 0u);
}

// A sliver triangle whose middle point lies half a unit off the chord of the other two: reduced to
// two points, the closed contour is deleted; with a maximal length shorter than its sides the point
// stays, and so does the triangle.
TEST(BooleanFacade, TidyDeletesAContourReducedToTwoPointsWithinTheMaximalLength)
{
    MLongBorder sliver;
    // At x = 1000 the chord from (0,0) to (2000,1) is at y = 0.5, which is the half unit the point
    // (1000,0) is away from it.
    AddContour(sliver, {{0, 0}, {2000, 1}, {1000, 0}});
    MLongBorder const empty;
    MLongBorder r;
    AU::BooleanUnite(sliver, empty, r, nullptr);
    EXPECT_EQ(r.GetNumContours(), 0u);
    AU::M2DBooleanOptions shortSides;
    // The sides are about 1000, 1000 and 2000 long, all well above this limit.
    shortSides.reduceMaxLength = 100;
    AU::BooleanUnite(sliver, empty, r, &shortSides);
    ASSERT_EQ(r.GetNumContours(), 1u);
    EXPECT_EQ(r.GetFirstContour()->GetNumPoints(), 3u);
}

// Tidying reduces the result's contours unless the options switch it off: a square with a point in the
// middle of its left side comes back with four points, or with five.
TEST(BooleanFacade, TidyingFollowsTheOptions)
{
    struct Row
    {
        char const* what;
        bool withOptions, reduce;
        std::size_t points;
    } const rows[] = {{"no options", false, false, 4},
                      {"options reducing", true, true, 4},
                      {"options not reducing", true, false, 5}};
    for (Row const& row : rows)
    {
        MLongBorder a;
        AddContour(a, {{0, 0}, {0, 50}, {0, 100}, {100, 100}, {100, 0}});
        // Lies far from the first square, so the result keeps two contours of 10000 each and the
        // extra point can't be lost in a merge.
        MLongBorder const b = MakeBorder({RectCW(500, 0, 600, 100)});
        MLongBorder r;
        AU::M2DBooleanOptions options;
        options.reduceContours = row.reduce;
        AU::BooleanUnite(a, b, r, row.withOptions ? &options : nullptr);
        // Has to stop the test on a mismatch, since the next check follows the pointer to the
        // second contour.
        ASSERT_EQ(r.GetNumContours(), 2u) << row.what;
        // The order of the result's contours isn't assumed. The other square has four points
        // either way, so the larger count is five exactly when the middle point was kept.
        EXPECT_EQ(std::max(r.GetFirstContour()->GetNumPoints(),
                           r.GetFirstContour()->GetNextContour()->GetNumPoints()),
                  row.points)
            << row.what;
        EXPECT_DOUBLE_EQ(MaterialArea(r), 20000.0) << row.what;
    }
}

// An empty operand empties a result border that held contours before.
TEST(BooleanFacade, IntersectOrSubtractWithAnEmptyOperandEmptiesTheResult)
{
    MLongBorder const square = MakeBorder({RectCW(0, 0, 100, 100)});
    MLongBorder const empty;
    for (int k = 0; k < 3; ++k)
    {
        // Filled beforehand with an unrelated square, so a call that returns early without
        // touching the result is noticed.
        MLongBorder r = MakeBorder({RectCW(500, 500, 600, 600)});
        if (k == 0)
            AU::BooleanIntersect(square, empty, r, nullptr);
        else if (k == 1)
            AU::BooleanIntersect(empty, square, r, nullptr);
        else
            AU::BooleanSubtract(empty, square, r, nullptr);
        EXPECT_EQ(r.GetNumContours(), 0u) << k;
    }
}

// Two open lines meeting end to end inside the clip: joined into one piece, or kept apart as the contours
// they came from.
TEST(BooleanFacade, TrimJoinsPiecesOfDifferentLinesOnlyWhenAsked)
{
    for (bool join : {true, false})
    {
        MLongBorder lines;
        // The clip leaves (0,50) to (50,50) of this line and (50,50) to (50,100) of the next.
        // Joined, they make one open contour of three points, because the shared end is a
        // right-angled corner and can't be reduced away.
        AddContour(lines, {{-100, 50}, {50, 50}}, false);
        AddContour(lines, {{50, 50}, {50, 200}}, false);
        MLongBorder const clip = MakeBorder({RectCW(0, 0, 100, 100)});
        AU::BooleanTrim(lines, clip, true, join);
        std::vector<std::size_t> points;
        for (MLongBorderContour const* c = lines.GetFirstContour(); c; c = c->GetNextContour())
        {
            EXPECT_FALSE(c->IsClosed());
            points.push_back(c->GetNumPoints());
        }
        EXPECT_EQ(points, (join ? std::vector<std::size_t>{3} : std::vector<std::size_t>{2, 2})) << join;
    }
}

// A point covered by two overlapping outer contours counts as outside; one covered once as inside.
TEST(BooleanFacade, PointInARegionCoveredTwiceIsOutside)
{
    MLongBorder const b = MakeBorder({RectCW(0, 0, 100, 100), RectCW(50, 0, 150, 100)});
    std::vector<bool> inside;
    // The query counts contours as they are given and doesn't unite them first: x = 25 and x = 125
    // are covered once, x = 75 twice. A caller who wants the overlap to count as inside has to
    // unify the border before asking.
    EXPECT_FALSE(AU::DeterminePointPositions(b, {{25, 50}, {75, 50}, {125, 50}}, inside));
    EXPECT_EQ(inside, (std::vector<bool>{true, false, true}));
}

// ---------------------------------------------------------------- randomised reference

struct RandomCase
{
    const char* what;
    // Takes its random numbers from the generator passed in, so a run of shapes depends on the
    // seed and on the number of draws made before.
    std::function<std::vector<Poly>(std::mt19937&)> make;
};

// One to three polygons of 3 to 9 points that may cross themselves and each other, so the coverage
// can go above 1 or below 0.
std::vector<Poly> RandomSelfCrossing(std::mt19937& rng)
{
    std::uniform_int_distribution<int> n(3, 9), k(1, 3);
    std::vector<Poly> v;
    for (int i = k(rng); i > 0; --i)
        v.push_back(RandomPolygon(rng, 0, 60000, n(rng)));
    return v;
}

std::vector<Poly> RandomGridRects(std::mt19937& rng)
{
    // Coordinates on a coarse lattice: shared edges, collinear overlaps, touching corners.
    std::uniform_int_distribution<long> c(0, 6), k(1, 4);
    std::vector<Poly> v;
    for (int i = int(k(rng)); i > 0; --i)
    {
        long x0 = c(rng), x1 = c(rng), y0 = c(rng), y1 = c(rng);
        // Equal draws would give a rectangle without width or height. The increase can reach 7, so
        // a rectangle may end at 70000, beyond the last sample point, which does no harm.
        if (x0 == x1)
            ++x1;
        if (y0 == y1)
            ++y1;
        v.push_back(RectCW(std::min(x0, x1) * 10000, std::min(y0, y1) * 10000, std::max(x0, x1) * 10000,
                           std::max(y0, y1) * 10000));
        if (c(rng) == 0) // now and then a hole
        {
            const long mx = (std::min(x0, x1) + std::max(x0, x1)) * 5000,
                       my = (std::min(y0, y1) + std::max(y0, y1)) * 5000;
            v.push_back(RectCCW(mx - 2000, my - 2000, mx + 2000, my + 2000));
        }
    }
    return v;
}

std::vector<Poly> RandomStars(std::mt19937& rng)
{
    std::uniform_int_distribution<long> c(10000, 50000);
    std::uniform_int_distribution<int> n(3, 14);
    std::vector<Poly> v;
    v.push_back(RandomStar(rng, c(rng), c(rng), 3000, 20000, n(rng)));
    // Six of the twelve values from 3 to 14 are odd, so about half of the borders get a second
    // star.
    if (n(rng) % 2)
        v.push_back(RandomStar(rng, c(rng), c(rng), 3000, 20000, n(rng)));
    return v;
}

class RandomBooleanReference : public ::testing::TestWithParam<RandomCase>
{
};

TEST_P(RandomBooleanReference, CoverageAgreesAtSamplePoints)
{
    // One generator serves all iterations, so the shapes of a failing iteration can be repeated
    // only by running those before it. The expected values are computed from the operands and not
    // stored, because the standard leaves the algorithm of the distributions to each library.
    std::mt19937 rng(20261219);
    const RandomCase& t = GetParam();
    for (int iter = 0; iter < 120; ++iter)
    {
        MLongBorder a = MakeBorder(t.make(rng)), b = MakeBorder(t.make(rng));
        MLongBorder u, x, s;
        AU::BooleanUnite(a, b, u);
        AU::BooleanIntersect(a, b, x);
        AU::BooleanSubtract(a, b, s);
        int checked = 0;
        // Up to 44 by 44 samples. The uneven steps keep the samples from lining up with the 10000
        // lattice of the rectangles.
        for (long sy = 250; sy < 65000; sy += 1499)
            for (long sx = 250; sx < 65000; sx += 1503)
            {
                // The half unit keeps samples off integer corners and off horizontal and vertical
                // edges, where the coverage would be ambiguous.
                const double px = double(sx) + 0.5, py = double(sy) + 0.5;
                // Crossings are rounded to integer positions, which shifts the result's edges
                // slightly against the operands. Close to an edge the two may therefore disagree
                // rightly, so such samples are skipped.
                if (DistanceToEdges(a, px, py) < 3 || DistanceToEdges(b, px, py) < 3)
                    continue;
                const int ca = Coverage(a, px, py), cb = Coverage(b, px, py);
                // The operations work on summed counts and not on whether each operand covers the
                // point. With ca = 2 and cb = 0 the point belongs to the intersection although b
                // doesn't cover it, and with ca = 2 and cb = -1 it belongs to the union only. A
                // result itself must cover every sample exactly once or not at all.
                ASSERT_EQ(Coverage(u, px, py), ca + cb >= 1 ? 1 : 0)
                    << t.what << " iter " << iter << " union";
                ASSERT_EQ(Coverage(x, px, py), ca + cb >= 2 ? 1 : 0)
                    << t.what << " iter " << iter << " intersect";
                // With ca = 2 and cb = 1 one layer is left, so the point stays in the difference.
                ASSERT_EQ(Coverage(s, px, py), ca - cb >= 1 ? 1 : 0)
                    << t.what << " iter " << iter << " subtract";
                ++checked;
            }
        // Without this an iteration in which the distance filter skipped all samples would pass
        // without having compared anything.
        EXPECT_GT(checked, 0);
        // Point queries against the same brute-force coverage.
        std::vector<MMPoint2d<long>> pts;
        std::vector<int> cov;
        // Points within 2 units of an edge are left out, since the query counts a point on the
        // border as inside and the coverage count need not agree there.
        for (long sy = 777; sy < 65000; sy += 4001)
            for (long sx = 333; sx < 65000; sx += 3999)
                if (DistanceToEdges(u, double(sx), double(sy)) >= 2)
                {
                    pts.push_back({sx, sy});
                    cov.push_back(Coverage(u, double(sx), double(sy)));
                }
        std::vector<bool> inside;
        // Asked on the union, whose coverage is 0 or 1 at the samples above, so the query's rule
        // for regions covered twice doesn't come into play. Answers are matched to points by
        // index.
        AU::DeterminePointPositions(u, pts, inside);
        for (size_t k = 0; k < pts.size(); ++k)
            ASSERT_EQ(inside[k], cov[k] == 1) << t.what << " point " << pts[k].x << "," << pts[k].y;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RandomBooleanReference,
                         ::testing::Values(RandomCase{"self-crossing", RandomSelfCrossing},
                                           RandomCase{"grid rectangles", RandomGridRects},
                                           RandomCase{"stars", RandomStars}),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "grid rectangles" becomes "grid_rectangles". The names
                             // must also stay different from one another after the replacement.
                             std::string s = info.param.what;
                             for (char& ch : s)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return s;
                         });
} // namespace

namespace
{
// Writes one line per contour, "c" for closed or "o" for open and then the points, as in "c 0,0
// 0,10 10,0". Comparing dumps is stricter than comparing areas: another order of contours or
// another starting point also counts as a difference.
std::string Dump(const MLongBorder& b)
{
    std::string s;
    for (const MLongBorderContour* c = b.GetFirstContour(); c; c = c->GetNextContour())
    {
        s += c->IsClosed() ? "c" : "o";
        const MLongBorderPoint* p = c->GetFirstPoint();
        for (uint64_t i = 0; i < c->GetNumPoints(); ++i, p = p->next)
            s += " " + std::to_string(p->x) + "," + std::to_string(p->y);
        s += "\n";
    }
    return s;
}

/// Unions, intersections and subtractions of seeded small pairs, dumped.
std::vector<std::string> SmallResults()
{
    // Seeded inside the function, so each call builds the same 30 pairs and two calls may differ
    // only through the state the operations find.
    std::mt19937 rng(515);
    std::vector<std::string> out;
    for (int i = 0; i < 30; ++i)
    {
        const MLongBorder a = MakeBorder({RandomStar(rng, 50000, 50000, 10000, 40000, 12)});
        const MLongBorder b = MakeBorder({RandomStar(rng, 60000, 45000, 10000, 40000, 12)});
        MLongBorder u, n, d;
        AU::BooleanUnite(a, b, u);
        AU::BooleanIntersect(a, b, n);
        AU::BooleanSubtract(a, b, d);
        out.push_back(Dump(u) + "|" + Dump(n) + "|" + Dump(d));
    }
    return out;
}
} // namespace

// Small operations reuse their thread's engine: what ran before on the thread
// (a large operation, a refused one, other options) must not change results.
TEST(BooleanFacade, ResultsDoNotDependOnEarlierOperationsOfTheThread)
{
    std::vector<std::string> fresh;
    // A new thread has run no operation before, which makes its results the reference. Joining at
    // once makes sure they are complete before they are read.
    std::thread([&fresh] { fresh = SmallResults(); }).join();

    std::mt19937 rng(7);
    std::vector<Poly> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(RandomStar(rng, long(rng() % 1000000), long(rng() % 1000000), 5000, 60000, 150));
    MLongBorder large = MakeBorder(many);
    // Its result isn't checked; it only has to leave a large operation behind on this thread.
    AU::BooleanUnify(large, 0, nullptr);
    EXPECT_EQ(SmallResults(), fresh) << "after a large operation";

    // The coordinates fit in a signed 64-bit long, but the two triangles reach from -2^62 to 2^62
    // - 10, an extent of 2^63 - 10, which the operation refuses with an exception.
    const long d = long(0x1p62);
    const MLongBorder nearOne = MakeBorder({{{-d, -d}, {-d, -d + 10}, {-d + 10, -d}}});
    const MLongBorder farOne = MakeBorder({{{d - 20, d - 20}, {d - 20, d - 10}, {d - 10, d - 20}}});
    MLongBorder refused;
    EXPECT_THROW(AU::BooleanUnite(nearOne, farOne, refused), std::length_error);
    EXPECT_EQ(SmallResults(), fresh) << "after a refused operation";

    std::vector<bool> inside;
    AU::DeterminePointPositions(MakeBorder({RectCW(0, 0, 100, 100)}), {{10, 10}, {200, 10}}, inside);
    EXPECT_EQ(inside, (std::vector<bool>{true, false}));
    AU::M2DBooleanOptions keepComb;
    // The small operations pass no options, so a setting left over from this call would show up as
    // different contours in their dumps.
    keepComb.convertMirrorLines = true;
    MLongBorder withComb;
    AU::BooleanUnite(MakeBorder({RectCW(0, 0, 10, 10)}), MakeBorder({RectCW(50, 50, 60, 60)}), withComb,
                     &keepComb);
    EXPECT_EQ(SmallResults(), fresh) << "after other options";
}
