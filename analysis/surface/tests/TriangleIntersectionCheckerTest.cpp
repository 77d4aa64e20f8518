/*
 * Holds the exact triangle intersection test to tables of small integer cases and to the same
 * shapes scaled up to very large coordinates. Pairs go through Both, which asks the question in
 * both orders, and TrianglePair builds them either over separate points or over shared ones,
 * because sharing a corner or an edge changes what counts as meeting. The last two tests call the
 * predicates directly: one fixes the rule for segments on a common line, the other compares the
 * 128-bit orientation sign with a 512-bit computation.
 */
#include "analysis/surface/MTriangleIntersectionChecker.h"

#include "SurfaceQueryTestSupport.h"
#include "TrianglePredicates.h"
#include "triangles/data/mesh/MStlBase.h"
#include "triangles/data/mesh/MStlTriangle.h"

#include <gtest/gtest.h>

#include <random>

namespace
{
using C = std::array<long, 3>;
using Pair = SurfaceTest::TrianglePair;

// A difference between the two orders is reported without ending the test, and the caller then
// compares the answer of the first order with its table.
bool Both(MStlTriangle const& t, MStlTriangle const& u)
{
    bool const a = MTriangleIntersectionChecker::DoTrianglesIntersect(t, u);
    EXPECT_EQ(a, MTriangleIntersectionChecker::DoTrianglesIntersect(u, t)) << "not symmetric";
    return a;
}
} // namespace

TEST(SurfaceTriangleIntersection, WithoutCommonCornersTable)
{
    struct Case
    {
        C t[3], u[3];
        bool meet;
        char const* what;
    };
    // The first triangle has its hypotenuse on x + y = 10, which decides the coplanar rows: (5,5)
    // lies on it and touches, (6,6) sums to 12 and is apart. The degenerate piercing row is a line
    // of three points that passes z = 0 at (3,3,0), inside the face. Corners with equal
    // coordinates are still separate points here, so they count as contact.
    Case const cases[] = {
        {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{0, 0, 5}, {10, 0, 5}, {0, 10, 5}}, false, "parallel planes"},
        {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{2, 2, -5}, {2, 2, 5}, {3, 3, 5}}, true, "piercing"},
        {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
         {{2, 2, 0}, {2, 2, 5}, {3, 4, 5}},
         true,
         "a corner on the face"},
        {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
         {{5, 0, 0}, {5, -3, 5}, {5, 3, 5}},
         true,
         "a corner on an edge"},
        {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
         {{10, 0, 0}, {12, 0, 5}, {12, 3, 5}},
         true,
         "corner on corner, distinct points"},
        {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{3, -1, 0}, {3, 5, 0}, {3, -1, -7}}, true, "edges crossing"},
        {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{6, 6, 0}, {9, 6, 0}, {6, 9, 0}}, false, "coplanar, apart"},
        {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{2, 2, 0}, {3, 2, 0}, {2, 3, 0}}, true, "coplanar, inside"},
        {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
         {{5, 5, 0}, {9, 5, 0}, {5, 9, 0}},
         true,
         "coplanar, touching the hypotenuse"},
        {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
         {{2, 2, -1}, {4, 4, 1}, {6, 6, 3}},
         true,
         "degenerate, piercing"},
        {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}},
         {{-2, 0, 0}, {-1, 0, 0}, {12, 0, 0}},
         true,
         "degenerate, lying along an edge and containing it"},
        {{{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}, {{20, 20, 20}, {30, 20, 20}, {20, 30, 20}}, false, "far apart"},
    };
    for (Case const& c : cases)
    {
        Pair p;
        MStlTriangle* t = p.Add(c.t[0], c.t[1], c.t[2]);
        MStlTriangle* u = p.Add(c.u[0], c.u[1], c.u[2]);
        // Collinear corners must be accepted as a triangle too, otherwise the degenerate rows
        // would have nothing to compare.
        ASSERT_TRUE(t != nullptr && u != nullptr) << c.what;
        EXPECT_EQ(Both(*t, *u), c.meet) << c.what;
    }
}

TEST(SurfaceTriangleIntersection, CommonCornersAndEdges)
{
    // The rows below reuse the point objects o, a and b, and that makes a corner or an edge common
    // rather than merely equal in position.
    Pair p;
    MStlPoint* o = p.P({0, 0, 0});
    MStlPoint* a = p.P({10, 0, 0});
    MStlPoint* b = p.P({0, 10, 0});
    MStlTriangle* t = p.Add(o, a, b);
    struct Case
    {
        MStlTriangle* u;
        bool meet;
        char const* what;
    };
    // Contact in the common part alone does not count; something beyond it has to meet. In the
    // second row the edge from (5,5,-5) to (2,2,5) crosses z = 0 at (3.5,3.5,0), inside t. For a
    // common edge in one plane the third corners decide: (5,-5,0) lies across the edge from b and
    // only adjoins, while (5,3,0) lies on b's side and overlaps.
    Case const cases[] = {
        {p.Add(o, p.P({-5, 0, 3}), p.P({0, -5, 3})), false, "one corner only"},
        {p.Add(o, p.P({5, 5, -5}), p.P({2, 2, 5})), true, "one corner, the opposite edge pierces"},
        {p.Add(o, p.P({3, 3, 0}), p.P({-4, -4, 6})), true, "one corner, the opposite edge touches the face"},
        {p.Add(a, o, p.P({5, -5, 0})), false, "common edge, coplanar, opposite side"},
        {p.Add(a, o, p.P({5, 3, 0})), true, "common edge, coplanar, folded onto the same side"},
        {p.Add(o, a, p.P({5, 3, 0})), true, "common edge, same direction, same side"},
        {p.Add(a, o, p.P({5, 0, 5})), false, "common edge, not coplanar"},
        {p.Add(a, o, p.P({20, 0, 0})), true, "common edge, degenerate neighbour"},
        {p.Add(o, a, b), true, "the same three points"},
        {p.Add(o, b, a), true, "the same three points, reversed"},
    };
    for (Case const& c : cases)
    {
        ASSERT_NE(c.u, nullptr) << c.what;
        EXPECT_EQ(Both(*t, *c.u), c.meet) << c.what;
    }
    EXPECT_TRUE(MTriangleIntersectionChecker::DoTrianglesIntersect(*t, *t)) << "itself";
}

TEST(SurfaceTriangleIntersection, ExactBeyondQuickAndNarrowRanges)
{
    struct Case
    {
        long scale;
        char const* what;
    };
    // The largest coordinate is 4 * s, so the last row reaches 2^47 and needs a 64-bit long.
    // Products of two such differences run to about 2^94, far past the 53 bits of precision in a
    // double.
    for (Case const c : {Case{1L << 25, "quick tests on"}, Case{1L << 31, "quick tests off, 128-bit"},
                         Case{1L << 45, "differences beyond 2^31: widened"}})
    {
        long const s = c.scale;
        Pair p;
        // The hypotenuse is x + y = 4 * s. The upright edge of pierce crosses the plane at
        // (s,s,0), well inside; that of touch starts at a sum of exactly 4 * s; that of miss
        // stands at 4 * s + 1, so a rounding error of one unit would change the answer.
        MStlTriangle* t = p.Add(C{0, 0, 0}, C{4 * s, 0, 0}, C{0, 4 * s, 0});
        MStlTriangle* pierce = p.Add(C{s, s, -s}, C{s, s, s}, C{s + 1, s, s});
        MStlTriangle* miss = p.Add(C{2 * s + 1, 2 * s, -s}, C{2 * s + 1, 2 * s, s}, C{2 * s + 2, 2 * s, s});
        MStlTriangle* touch = p.Add(C{2 * s, 2 * s, 0}, C{2 * s, 2 * s, s}, C{2 * s + 1, 2 * s, s});
        // Wholly above t, with an edge whose line runs down through t's inside.
        MStlTriangle* above = p.Add(C{s, s, s}, C{s, s, 2 * s}, C{s + 1, s + 1, 2 * s});
        EXPECT_FALSE(Both(*t, *above)) << c.what << ": an edge pointing at t from above";
        EXPECT_TRUE(Both(*t, *pierce)) << c.what;
        EXPECT_FALSE(Both(*t, *miss)) << c.what << ": one unit past the hypotenuse";
        EXPECT_TRUE(Both(*t, *touch)) << c.what << ": on the hypotenuse";
    }
}

TEST(SurfaceTriangleIntersection, CollinearSegmentsCountOnlyWhenTheFirstContainsTheSecond)
{
    using P = SurfaceAnalysis::Exact::Predicates128;
    struct Case
    {
        C a, b, c, d;
        bool meet;
        char const* what;
    };
    // On a common line the order of the arguments matters: 0..10 with 2..5 meets, but 2..5 with
    // 0..10 does not. Asking both ways round finds containment but still not a partial overlap
    // such as 0..10 with 5..15. Segments that are not on one line follow the usual rule, where
    // crossing or touching is enough.
    Case const cases[] = {
        {{0, 0, 0}, {10, 0, 0}, {2, 0, 0}, {5, 0, 0}, true, "the first contains the second"},
        {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {4, 0, 0}, true, "contained, sharing an end"},
        {{0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {10, 0, 0}, true, "equal"},
        {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {0, 0, 0}, true, "equal, reversed"},
        {{0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {15, 0, 0}, false, "overlapping in part"},
        {{2, 0, 0}, {5, 0, 0}, {0, 0, 0}, {10, 0, 0}, false, "the second strictly contains the first"},
        {{0, 0, 0}, {10, 0, 0}, {11, 0, 0}, {15, 0, 0}, false, "on one line, apart"},
        {{0, 0, 0}, {10, 0, 0}, {5, -5, 0}, {5, 5, 0}, true, "crossing"},
        {{0, 0, 0}, {10, 0, 0}, {5, 0, 0}, {5, 5, 0}, true, "an end on the other"},
        {{0, 0, 0}, {10, 0, 0}, {5, 1, 0}, {5, 5, 0}, false, "beside it"},
        {{0, 0, 0}, {10, 0, 0}, {5, -5, 1}, {5, 5, 1}, false, "skew"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(P::SegmentsIntersect(c.a, c.b, c.c, c.d), c.meet) << c.what;
}

TEST(SurfaceTriangleIntersection, OrientationSignIsExactOnBothSidesOfTheNarrowPath)
{
    using Narrow = SurfaceAnalysis::Exact::Predicates128;
    using Wide = SurfaceAnalysis::Exact::Predicates512;
    // Corner differences of the largest size each path takes, in the sign patterns that make the triple
    // product largest, and nearly flat tetrahedra whose sign hangs on one unit.
    for (long const m : {1048575L, 1048576L, 1048577L, 2097152L, 1L << 30})
    {
        // The base corner is away from the origin, so the differences have to be formed and do not
        // simply equal the coordinates.
        C const p{7, -3, 11};
        auto at = [&](long x, long y, long z) { return C{p[0] + x, p[1] + y, p[2] + z}; };
        struct Case
        {
            C q, r, s;
        };
        // The first three rows have a triple product of 4 * m^3 in size, which is 2^62 for m =
        // 2^20 and 2^65, too big for a signed 64-bit integer, for m = 2^21. The last three come to
        // m^2, 0 and -m^2, as the height of one corner goes from 1 to 0 to -1.
        Case const cases[] = {
            {at(m, -m, m), at(m, m, -m), at(-m, m, m)},  {at(-m, m, m), at(m, m, -m), at(m, -m, m)},
            {at(m, m, m), at(m, -m, -m), at(-m, m, -m)}, {at(m, 0, 0), at(0, m, 0), at(m, m, 1)},
            {at(m, 0, 0), at(0, m, 0), at(m, m, 0)},     {at(m, 0, 0), at(0, m, 0), at(m, m, -1)},
        };
        for (Case const& c : cases)
        {
            // The sign convention is that of (q - p) dot ((r - p) cross (s - p)); swapping two
            // corners would flip it.
            int const exact = SurfaceAnalysis::Exact::Sign(
                Wide::Dot(Wide::Diff(c.q, p), Wide::Cross(Wide::Diff(c.r, p), Wide::Diff(c.s, p))));
            EXPECT_EQ(Narrow::TetrahedronSign(p, c.q, c.r, c.s), exact) << m;
        }
    }
}
