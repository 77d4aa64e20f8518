/*
 * Checks point, triangle and cone geometry against answers worked out by hand and against slower
 * independent computations. The ProjectPoint2 table feeds two parameterised tests, one in the xy
 * plane and one with the coordinates turned into the other two planes. The random tests use fixed
 * seeds and compare with a dense sampling of the triangle, with an edge-crossing reference, or
 * with the bound that a squared distance is not negative. Distances to points and triangles are
 * squared throughout. Several tests reuse their output variables from call to call, so the order
 * of the calls within a test matters.
 */
#include "math/mathcore/MMTriangle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace
{

using P3 = MMPoint3d<double>;
using Pos = MTriangle3dUtilities::MPosition;

// Compares coordinate by coordinate, so a tolerance of 0 asks for equal values.
void ExpectNear(P3 const& a, P3 const& b, double tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// One query against the triangle (0, 0, 0), (1, 0, 0), (0, 1, 0) with normal (0, 0, 1), together
// with the outputs expected for it.
struct ProjectCase
{
    P3 point;
    P3 nearest;
    Pos position;
    // Squared distance: a point 5 above the inside expects 25.
    double result;
    // The expected direction follows three patterns in the table. Over the inside, or close to an
    // edge, it is the unit normal. Further out and off the plane it is point minus nearest, as (2,
    // 2, 1) - (0.5, 0.5, 0) = (1.5, 1.5, 1). For a point in the plane it is nearest minus point,
    // as (0.5, 0.5, 0) - (2, 2, 0) = (-1.5, -1.5, 0).
    P3 direction;
    char const* what;
};

// Carries no state of its own; it ties the rows of the table to the TEST_P bodies that bear its
// name.
class ProjectPoint2 : public ::testing::TestWithParam<ProjectCase>
{
};

TEST_P(ProjectPoint2, NearestPositionAndDirection)
{
    ProjectCase const& c = GetParam();
    P3 const v[3] = {P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0)};
    P3 nearest, direction;
    Pos position = Pos::Inside;
    double const d2 =
        MTriangle3dUtilities::ProjectPoint2(nearest, direction, position, c.point, v, P3(0, 0, 1));
    // The largest expected value is 25, where neighbouring doubles are about 3.6e-15 apart, so
    // 1e-14 leaves room for a few rounding steps.
    EXPECT_NEAR(d2, c.result, 1e-14) << c.what;
    ExpectNear(nearest, c.nearest, 1e-14);
    EXPECT_EQ(position, c.position) << c.what;
    ExpectNear(direction, c.direction, 1e-14);
}

// The suite is instantiated for both TEST_P bodies, including the one defined after it. A row can
// be checked by hand: from (2, 2, 1) the foot on the line x + y = 1 is (0.5, 0.5, 0), and 1.5^2 +
// 1.5^2 + 1^2 = 5.5.
INSTANTIATE_TEST_SUITE_P(
    Triangles, ProjectPoint2,
    ::testing::Values(
        ProjectCase{P3(0.2, 0.2, 5), P3(0.2, 0.2, 0), Pos::Inside, 25, P3(0, 0, 1), "above"},
        ProjectCase{P3(-1, -1, 1), P3(0, 0, 0), Pos::AtVertex0, 3, P3(-1, -1, 1), "behind vertex 0"},
        ProjectCase{P3(2, 2, 1), P3(0.5, 0.5, 0), Pos::OnEdge12, 5.5, P3(1.5, 1.5, 1), "edge 1-2"},
        ProjectCase{P3(2, 2, 0), P3(0.5, 0.5, 0), Pos::OnEdge12, 4.5, P3(-1.5, -1.5, 0), "in plane"},
        ProjectCase{P3(0.5, -0.1, 0.1), P3(0.5, 0, 0), Pos::OnEdge01, 0.02, P3(0, 0, 1), "near edge"},
        ProjectCase{P3(-0.5, 0.5, 0), P3(0, 0.5, 0), Pos::OnEdge02, 0.25, P3(0.5, 0, 0), "edge 0-2"},
        ProjectCase{P3(3, -1, 0), P3(1, 0, 0), Pos::AtVertex1, 5, P3(-2, 1, 0), "vertex 1"},
        ProjectCase{P3(-1, 3, 0), P3(0, 1, 0), Pos::AtVertex2, 5, P3(1, -2, 0), "vertex 2"},
        ProjectCase{P3(0.5, 0.5, 1), P3(0.5, 0.5, 0), Pos::Inside, 1, P3(0, 0, 1), "over the edge 1-2: inside"},
        ProjectCase{P3(0.5, -0.2, 0.1), P3(0.5, 0, 0), Pos::OnEdge01, 0.05, P3(0, -0.2, 0.1),
                    "just beyond 0.2 from the edge"},
        ProjectCase{P3(0, -1, 0), P3(0, 0, 0), Pos::AtVertex0, 1, P3(0, 1, 0), "foot on vertex 0 of the edge 0-1"},
        ProjectCase{P3(-1, 0, 0), P3(0, 0, 0), Pos::AtVertex0, 1, P3(1, 0, 0), "foot on vertex 0 of the edge 0-2"},
        ProjectCase{P3(2, 1, 0), P3(1, 0, 0), Pos::AtVertex1, 2, P3(-1, -1, 0), "foot on vertex 1 of the edge 1-2"},
        ProjectCase{P3(1, 2, 0), P3(0, 1, 0), Pos::AtVertex2, 2, P3(-1, -1, 0), "foot on vertex 2 of the edge 1-2"}));

// The same rows with the coordinates turned cyclically, so that the triangle lies in the yz or the zx
// plane and the in-plane offset is solved in another coordinate plane.
TEST_P(ProjectPoint2, SameInEveryCoordinatePlane)
{
    ProjectCase const& c = GetParam();
    for (int turn = 1; turn < 3; ++turn)
    {
        // Turn 1 maps (x, y, z) to (z, x, y), which puts the triangle in the yz plane with normal
        // (1, 0, 0); turn 2 maps it to (y, z, x), the zx plane with normal (0, 1, 0). Both are
        // rotations, so distances and the order of the corners around the normal are kept.
        // Swapping just two coordinates would mirror the triangle and turn its winding against the
        // normal.
        auto const t = [turn](P3 const& q) { return turn == 1 ? P3(q.z, q.x, q.y) : P3(q.y, q.z, q.x); };
        // Inputs and expected vectors go through the same turn, while the position and the squared
        // distance must stay as they are in the table.
        P3 const v[3] = {t(P3(0, 0, 0)), t(P3(1, 0, 0)), t(P3(0, 1, 0))};
        P3 nearest, direction;
        Pos position = Pos::Inside;
        double const d2 =
            MTriangle3dUtilities::ProjectPoint2(nearest, direction, position, t(c.point), v, t(P3(0, 0, 1)));
        EXPECT_NEAR(d2, c.result, 1e-14) << c.what << " turn " << turn;
        ExpectNear(nearest, t(c.nearest), 1e-14);
        EXPECT_EQ(position, c.position) << c.what << " turn " << turn;
        ExpectNear(direction, t(c.direction), 1e-14);
    }
}

// An obtuse corner at vertex 1: behind vertex 0, beyond the edge 0-2 and away from the edge 1-2, the
// nearest point is vertex 0.
TEST(ProjectPoint2Obtuse, BehindVertex0OutsideBothOfItsEdges)
{
    P3 const v[3] = {P3(0, 0, 0), P3(1, 0, 0), P3(1, 1, 0)};
    P3 nearest, direction;
    Pos position = Pos::Inside;
    double const d2 =
        MTriangle3dUtilities::ProjectPoint2(nearest, direction, position, P3(-3, 1, 0), v, P3(0, 0, 1));
    // The offset (-3, 1) has a negative dot product with both edges at vertex 0: -3 with (1, 0)
    // and -2 with (1, 1). Both feet therefore fall before vertex 0, at squared distance 9 + 1 =
    // 10.
    EXPECT_DOUBLE_EQ(d2, 10);
    ExpectNear(nearest, P3(0, 0, 0), 0);
    EXPECT_EQ(position, Pos::AtVertex0);
    ExpectNear(direction, P3(3, -1, 0), 0);

    // Below vertex 0 on the normal of the edge 0-1: vertex 0 itself, not the farther vertex 1.
    EXPECT_DOUBLE_EQ(
        MTriangle3dUtilities::ProjectPoint2(nearest, direction, position, P3(0, -1, 0), v, P3(0, 0, 1)), 1);
    // Vertex 1 would be at squared distance 2 from (0, -1, 0), twice that of vertex 0.
    ExpectNear(nearest, P3(0, 0, 0), 0);
    EXPECT_EQ(position, Pos::AtVertex0);
}

// An obtuse corner at vertex 0: behind both of its edges, the foot on the edge 0-1 is kept.
TEST(ProjectPoint2Obtuse, FootOnTheEdge01BehindVertex0)
{
    // Along the edge 0-2 the point (0.5, -1) projects to -0.5 - 1 = -1.5, before vertex 0, but
    // along the edge 0-1 it projects to 0.5, within the edge. Settling on vertex 0 because of the
    // first edge would give 1.25 in place of 1.
    P3 const v[3] = {P3(0, 0, 0), P3(1, 0, 0), P3(-1, 1, 0)};
    P3 nearest, direction;
    Pos position = Pos::Inside;
    double const d2 =
        MTriangle3dUtilities::ProjectPoint2(nearest, direction, position, P3(0.5, -1, 0), v, P3(0, 0, 1));
    EXPECT_DOUBLE_EQ(d2, 1);
    ExpectNear(nearest, P3(0.5, 0, 0), 1e-15);
    EXPECT_EQ(position, Pos::OnEdge01);
    ExpectNear(direction, P3(0, 1, 0), 1e-15);
}

TEST(PointTriangleDistance, EdgeCasesAndDegenerateTriangles)
{
    // Weights of the three corners in argument order. The array is shared by the calls below, so
    // each group of checks has to follow its own call.
    double bary[3];
    EXPECT_DOUBLE_EQ(
        Distances::Get3DSquaredPoint2Triangle(P3(0, 0, 1), P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0), bary), 1.0);
    EXPECT_DOUBLE_EQ(bary[0], 1.0);
    EXPECT_DOUBLE_EQ(
        Distances::Get3DSquaredPoint2Triangle(P3(2, 0, 0), P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0), bary), 1.0);
    EXPECT_DOUBLE_EQ(bary[1], 1.0);
    EXPECT_DOUBLE_EQ(
        Distances::Get3DSquaredPoint2Triangle(P3(1, 1, 0), P3(0, 0, 0), P3(1, 0, 0), P3(2, 0, 0), bary), 1.0);
    EXPECT_NEAR(bary[0] + bary[1] + bary[2], 1.0, 1e-15);
    EXPECT_EQ(bary[1], 1.0) << "all three sides tie: the side 1-2 wins, at vertex 1";
    EXPECT_DOUBLE_EQ(
        Distances::Get3DSquaredPoint2Triangle(P3(1, 1, 0), P3(0, 0, 0), P3(2, 0, 0), P3(1, 0, 0), bary), 1.0);
    EXPECT_EQ(bary[2], 1.0) << "the sides 0-1 and 1-2 tie: the side 1-2 wins, at vertex 2";
    // Three sides shorter than 2^-13: each measured from its midpoint.
    EXPECT_DOUBLE_EQ(Distances::Get3DSquaredPoint2Triangle(P3(5e-6, 1, 0), P3(0, 0, 0), P3(1e-5, 0, 0),
                                                           P3(2e-5, 0, 0), bary),
                     1.0);
    // The midpoints of the sides 0-1, 0-2 and 1-2 are at x = 5e-6, 1e-5 and 1.5e-5. The point
    // stands right over the first, so corners 0 and 1 take half the weight each.
    EXPECT_EQ(bary[0], 0.5);
    EXPECT_EQ(bary[1], 0.5);
    // With the corners and the point all equal, every side has length zero. The exact comparison
    // also rejects a NaN from a division by such a length, and the call passes null for the
    // weights.
    EXPECT_EQ(
        Distances::Get3DSquaredPoint2Triangle(P3(1, 1, 1), P3(1, 1, 1), P3(1, 1, 1), P3(1, 1, 1), nullptr),
        0.0);
}

// A sliver below the area threshold: the distance is that of the nearest of the three sides, and the
// weights give a point at that distance.
TEST(PointTriangleDistance, SliverUsesTheNearestSide)
{
    // The cross product of the edges from v0 has length 1e-3 * 1e-5 = 1e-8, although no side is
    // zero.
    P3 const v0(0, 0, 0), v1(1e-5, 1e-5, 0), v2(1e-3, 0, 0);
    // Squared distance to a segment: the foot's parameter is clamped to [0, 1], so points past an
    // end are measured from that end. The division needs a and b to differ, which holds for the
    // three sides here.
    auto const segment = [](P3 const& p, P3 const& a, P3 const& b) {
        P3 const d = b - a;
        double const t = std::clamp((p - a).Dot(d) / d.Dot(d), 0.0, 1.0);
        P3 const q = a + d * t;
        return (p - q).Dot(p - q);
    };
    for (P3 const& p :
         {P3(5e-4, -1, 0), P3(-0.5, 0.5, 0.25), P3(2e-3, 1e-3, -1), P3(5e-6, 1, 0), P3(1, 0, 0),
          P3(5e-4, 2e-6, 1)}) // the last above the sliver's inside
    {
        double bary[3];
        double const d2 = Distances::Get3DSquaredPoint2Triangle(p, v0, v1, v2, bary);
        // For the last point the plane itself is at squared distance 1, while the nearest side,
        // 2e-6 off to one side, gives 1 + 4e-12. The tolerance of 1e-15 tells the two apart, so
        // the test insists on the distance to the side.
        double const expected = std::min({segment(p, v0, v2), segment(p, v0, v1), segment(p, v1, v2)});
        EXPECT_NEAR(d2, expected, 1e-15);
        EXPECT_NEAR(bary[0] + bary[1] + bary[2], 1.0, 1e-15);
        P3 const q = v0 * bary[0] + v1 * bary[1] + v2 * bary[2];
        // Ties the weights to the returned distance: the point they describe must lie exactly as
        // far away as reported, up to rounding.
        EXPECT_NEAR((q - p).Dot(q - p), d2, 1e-15);
    }
}

// Brackets the result between two bounds taken from a grid of 20301 points on each random
// triangle, and checks that the weights lead to a point at the reported distance.
TEST(PointTriangleDistance, AgreesWithDenseSampling)
{
    std::mt19937_64 rng(21);
    std::uniform_real_distribution<double> u(-2, 2);
    int const n = 200;
    for (int trial = 0; trial < 60; ++trial)
    {
        P3 const v0(u(rng), u(rng), u(rng)), v1(u(rng), u(rng), u(rng)), v2(u(rng), u(rng), u(rng));
        P3 const p(u(rng), u(rng), u(rng));
        double bary[3];
        double const d2 = Distances::Get3DSquaredPoint2Triangle(p, v0, v1, v2, bary);
        P3 const q = v0 * bary[0] + v1 * bary[1] + v2 * bary[2];
        EXPECT_NEAR((q - p).Dot(q - p), d2, 1e-9);
        double sampled = 1e300;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; i + j <= n; ++j)
            {
                // The limit i + j <= n keeps the two edge weights at a sum of at most 1, so the
                // samples stay on the triangle, borders and corners included.
                P3 const s = v0 + (v1 - v0) * (double(i) / n) + (v2 - v0) * (double(j) / n);
                sampled = std::min(sampled, (s - p).Dot(s - p));
            }
        // A sample is a point of the triangle, so it cannot be nearer than the true minimum; the
        // small margin is for rounding.
        EXPECT_LE(d2, sampled + 1e-12) << trial;
        // Edges are at most 4 sqrt(3), about 6.93 long, so a grid step is at most about 0.035.
        // Missing the nearest point by e raises the squared distance by up to 2 e d + e^2, hence
        // one term that grows with the distance and one constant. For a sampled value of 4 the
        // allowance is 0.1 + 0.001.
        EXPECT_GE(d2, sampled - 0.05 * std::sqrt(sampled) - 1e-3) << trial; // grid spacing bound
    }
}

TEST(VertexTriangleDistance, RunningMinimumAndEarlyExit)
{
    P3 const a[3] = {P3(0, 0, 2), P3(1, 0, 3), P3(0, 1, 3)};
    P3 const b[3] = {P3(-5, -5, 0), P3(5, -5, 0), P3(0, 5, 0)};
    // In and out: the call lowers this value when it finds something nearer. The huge start lets
    // the first candidate win.
    double best = 1e300;
    // Marker values outside the expected answers, so a point that was not written shows up.
    P3 onA(7, 7, 7), onB(7, 7, 7);
    // Vertex 0 of a is 2 above b, and both of its edges climb away from b, so no other point of a
    // can be nearer and the call reports true.
    EXPECT_TRUE(MTriangle3dUtilities::_UpdatedDistanceVerticesToTriangle(best, a, b, &onA, &onB));
    EXPECT_DOUBLE_EQ(best, 4.0);
    EXPECT_EQ(onA, P3(0, 0, 2));
    ExpectNear(onB, P3(0, 0, 0), 1e-15);
    P3 keptA(9, 9, 9), keptB(9, 9, 9);
    // best still holds the 4 found above, so this call meets the same distance again and must
    // leave the markers alone.
    MTriangle3dUtilities::_UpdatedDistanceVerticesToTriangle(best, a, b, &keptA, &keptB);
    EXPECT_EQ(keptA, P3(9, 9, 9)) << "an equal distance is no improvement";
    EXPECT_EQ(keptB, P3(9, 9, 9));
    // A minimum already below the 4 on offer must survive, here with null for both output points.
    double small = 1.0;
    MTriangle3dUtilities::_UpdatedDistanceVerticesToTriangle(small, a, b, nullptr, nullptr);
    EXPECT_EQ(small, 1.0);
}

// The early exit needs the direction to the other triangle away from both edges at a vertex.
TEST(VertexTriangleDistance, EarlyExitNeedsBothEdges)
{
    P3 const b[3] = {P3(-5, -5, 0), P3(5, -5, 0), P3(0, 5, 0)};
    // Vertex 0 sees vertex 2 below it, so the search cannot stop there. From vertex 2 at height 1
    // the edges rise by 1 and by 2, which settles the minimum at squared distance 1.
    P3 const tilted[3] = {P3(0, 0, 2), P3(0, 1, 3), P3(1, 0, 1)};
    double best = 1e300;
    P3 onA, onB;
    EXPECT_TRUE(MTriangle3dUtilities::_UpdatedDistanceVerticesToTriangle(best, tilted, b, &onA, &onB));
    EXPECT_DOUBLE_EQ(best, 1.0) << "vertex 0 and vertex 1 have one edge towards b: only vertex 2 ends it";
    EXPECT_EQ(onA, P3(1, 0, 1));
    ExpectNear(onB, P3(1, 0, 0), 1e-15);
    P3 const parallel[3] = {P3(0, 0, 2), P3(1, 0, 2), P3(0, 1, 2)};
    // Without this reset the 1 left by the tilted triangle would beat the 4 of the parallel one,
    // and onA would keep its old value.
    best = 1e300;
    EXPECT_TRUE(MTriangle3dUtilities::_UpdatedDistanceVerticesToTriangle(best, parallel, b, &onA, &onB))
        << "edges perpendicular to the direction count as away";
    EXPECT_EQ(onA, P3(0, 0, 2));
}

// Areas from side lengths alone. Lengths that cannot form a triangle, such as 1, 1, 3, and a side
// of zero both give exactly 0, not the NaN that the root of a negative product would yield.
TEST(Heron, StableAreaAndInvalidLengths)
{
    EXPECT_DOUBLE_EQ(MTriangle3dUtilities::AreaHeron(3.0, 4.0, 5.0), 6.0);
    EXPECT_EQ(MTriangle3dUtilities::AreaHeron(1.0, 1.0, 3.0), 0.0);
    EXPECT_EQ(MTriangle3dUtilities::AreaHeron(0.0, 1.0, 1.0), 0.0);
    EXPECT_FLOAT_EQ(MTriangle3dUtilities::AreaHeron(5.0f, 3.0f, 4.0f), 6.0f);
    // A needle triangle where the naive formula cancels badly.
    double const area = MTriangle3dUtilities::AreaHeron(1e8, 1e8, 1.0);
    // The height is sqrt(1e16 - 0.25), which is 1e8 to within rounding, so the area is half of 1 *
    // 1e8.
    EXPECT_NEAR(area, 0.5e8, 1e-3);
    // A short side of 1e-8: only the sorted stable form keeps the area to the last bits, in any order.
    for (auto const& sides : {std::array{1e-8, 1.0, 1.0}, std::array{1.0, 1e-8, 1.0}, std::array{1.0, 1.0, 1e-8}})
        EXPECT_DOUBLE_EQ(MTriangle3dUtilities::AreaHeron(sides[0], sides[1], sides[2]), 5e-9);
}

TEST(Triangle, NormalAndPoints)
{
    MMTriangle const t(P3(0, 0, 0), P3(2, 0, 0), P3(0, 3, 0));
    // The edges (2, 0, 0) and (0, 3, 0) have the cross product (0, 0, 6); the expected (0, 0, 1)
    // shows that the normal is scaled to unit length.
    EXPECT_EQ(t.GetNormal(), P3(0, 0, 1));
    EXPECT_EQ(MMTriangle(P3(1, 1, 1), P3(3, 1, 1), P3(1, 4, 1)).GetNormal(),
              P3(0, 0, 1)); // edges from corner 0
    EXPECT_EQ(t.GetPoint(1), P3(2, 0, 0));
    EXPECT_EQ(t.GetPoint(2), P3(0, 3, 0));
    // An index past the last corner yields corner 0.
    EXPECT_EQ(t.GetPoint(7), P3(0, 0, 0));
    // Corners on one line have a zero cross product, and the normal stays the zero vector instead
    // of becoming NaN.
    EXPECT_EQ(MMTriangle(P3(0, 0, 0), P3(1, 1, 1), P3(2, 2, 2)).GetNormal(), P3(0, 0, 0));
}

// Independent reference for triangles in general position: some edge of one crosses the other.
bool SegmentCrossesTriangle(P3 const& a, P3 const& b, P3 const* t)
{
    // Solves a + s d = t[0] + u e1 + v e2 by determinants. For the segment from (0.25, 0.25, 1) to
    // (0.25, 0.25, -1) and the triangle (0, 0, 0), (1, 0, 0), (0, 1, 0), det is 2, u and v are
    // 0.25 and s is 0.5.
    P3 const e1 = t[1] - t[0], e2 = t[2] - t[0], d = b - a;
    P3 const pv(d.Cross(e2));
    double const det = e1.Dot(pv);
    // A segment parallel to the plane has no single crossing point, so it counts as no crossing.
    // This also guards the divisions below.
    if (std::fabs(det) < 1e-14)
        return false;
    P3 const tv = a - t[0];
    double const u = tv.Dot(pv) / det;
    P3 const qv(tv.Cross(e1));
    double const v = d.Dot(qv) / det;
    double const s = e2.Dot(qv) / det;
    // u and v place the crossing inside the triangle, s places it between a and b; the borders
    // count as hits.
    return u >= 0 && v >= 0 && u + v <= 1 && s >= 0 && s <= 1;
}

// When two triangles in general position meet, they share a segment whose ends lie on edges of one
// or the other. Testing the six edges against the opposite triangle therefore finds it.
bool ReferenceIntersect(P3 const* t1, P3 const* t2)
{
    for (int i = 0; i < 3; ++i)
        if (SegmentCrossesTriangle(t1[i], t1[(i + 1) % 3], t2) ||
            SegmentCrossesTriangle(t2[i], t2[(i + 1) % 3], t1))
            return true;
    return false;
}

TEST(RobustTriangleIntersection, SpecialConfigurations)
{
    double a[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    double far[3][3] = {{10, 10, 0}, {11, 10, 0}, {10, 11, 0}};
    EXPECT_TRUE(DoTrianglesIntersectRobust(a, far)); // coplanar counts as meeting
    double lifted[3][3] = {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    EXPECT_FALSE(DoTrianglesIntersectRobust(a, lifted));
    // link2 stands in the plane x = 0 and cuts z = 0 from (0, 1, 0) to (0, -1, 0). The first end
    // lies inside link1, the second outside, so the two interlock.
    double link1[3][3] = {{-1, 0, 0}, {1, 0, 0}, {0, 2, 0}};
    double link2[3][3] = {{0, 1, -1}, {0, 1, 1}, {0, -1, 0}};
    EXPECT_TRUE(DoTrianglesIntersectRobust(link1, link2));
}

// A triangle that touches the other's plane with one vertex only meets it when that vertex lies inside.
TEST(RobustTriangleIntersection, OneVertexOnTheOtherPlane)
{
    // A point of the plane with x and y not negative belongs to base when x + y <= 4: (1, 1) does,
    // (5, 5) and (3, 3) do not. The other triangles come from above in two cases and from below in
    // two, to cover both signs of the height.
    double base[3][3] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}};
    double inside[3][3] = {{1, 1, 3}, {2, 1, 3}, {1, 1, 0}};
    double outside[3][3] = {{5, 5, 3}, {5, 5, 0}, {6, 5, 3}};
    double below[3][3] = {{1, 2, -2}, {3, 3, 0}, {2, 1, -2}};
    double under[3][3] = {{1, 2, -2}, {2, 1, -2}, {1, 1, 0}};
    EXPECT_TRUE(DoTrianglesIntersectRobust(base, inside));
    EXPECT_TRUE(DoTrianglesIntersectRobust(inside, base));
    EXPECT_FALSE(DoTrianglesIntersectRobust(base, outside));
    EXPECT_FALSE(DoTrianglesIntersectRobust(outside, base));
    EXPECT_FALSE(DoTrianglesIntersectRobust(base, below)) << "(3, 3) lies beyond the hypotenuse";
    EXPECT_FALSE(DoTrianglesIntersectRobust(below, base));
    EXPECT_TRUE(DoTrianglesIntersectRobust(base, under));
    EXPECT_TRUE(DoTrianglesIntersectRobust(under, base));
}

// A triangle crossing the other's plane with one vertex in it and the other two on opposite sides: the
// lone vertex is one of the two off the plane. Whether they meet follows from where the segment in the
// plane runs.
TEST(RobustTriangleIntersection, OneVertexInThePlaneAndTwoOnOppositeSides)
{
    struct Row
    {
        char const* what;
        // The two corners off the plane share x and y and sit at heights 1 and -1, so their edge
        // pierces z = 0 right between them. In the second row the segment in the plane thus runs
        // from (-1, 0.25) to (2, 0.25). Rows marked as turned swap the two heights. In the last
        // row 1 + 1e-15 is still a different double from 1, so even that gap must count as a miss.
        double crossing[3][3];
        bool expected;
    } const rows[] = {
        {"the vertex in the plane lies inside", {{0.25, 0.25, 0}, {2, 2, 1}, {2, 2, -1}}, true},
        {"the segment in the plane runs through", {{-1, 0.25, 0}, {2, 0.25, 1}, {2, 0.25, -1}}, true},
        {"the segment in the plane passes by", {{-1, 2, 0}, {2, 2, 1}, {2, 2, -1}}, false},
        {"the vertex in the plane, another order", {{2, 2, 1}, {0.25, 0.25, 0}, {2, 2, -1}}, true},
        {"passing by, another order", {{2, 2, -1}, {2, 2, 1}, {-1, 2, 0}}, false},
        {"touching the edge at its middle from outside", {{0.5, -1, 1}, {0.5, -1, -1}, {0.5, 0, 0}}, true},
        {"touching the corner (1, 0) from outside", {{2, 0, 1}, {2, 0, -1}, {1, 0, 0}}, true},
        {"touching the corner (1, 0), turned", {{2, 0, -1}, {2, 0, 1}, {1, 0, 0}}, true},
        {"touching the corner (0, 0) from outside", {{-1, -1, 1}, {-1, -1, -1}, {0, 0, 0}}, true},
        {"touching the corner (0, 0), turned", {{-1, -1, -1}, {-1, -1, 1}, {0, 0, 0}}, true},
        {"touching the corner (0, 1) from outside", {{0, 2, 1}, {0, 2, -1}, {0, 1, 0}}, true},
        {"touching the corner (0, 1), turned", {{0, 2, -1}, {0, 2, 1}, {0, 1, 0}}, true},
        {"touching the hypotenuse from outside", {{1, 1, 1}, {1, 1, -1}, {0.5, 0.5, 0}}, true},
        {"touching the hypotenuse, turned", {{1, 1, -1}, {1, 1, 1}, {0.5, 0.5, 0}}, true},
        {"touching the edge x = 0 from outside", {{-1, 0.5, 1}, {-1, 0.5, -1}, {0, 0.5, 0}}, true},
        {"touching the edge x = 0, turned", {{-1, 0.5, -1}, {-1, 0.5, 1}, {0, 0.5, 0}}, true},
        {"touching the edge y = 0, turned", {{0.5, -1, -1}, {0.5, -1, 1}, {0.5, 0, 0}}, true},
        {"a hair beyond the corner (1, 0)", {{2, 0, 1}, {2, 0, -1}, {1 + 1e-15, 0, 0}}, false},
    };
    for (Row const& row : rows)
    {
        double base[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        double other[3][3];
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 3; ++k)
                other[i][k] = row.crossing[i][k];
        EXPECT_EQ(DoTrianglesIntersectRobust(base, other), row.expected) << row.what;
        // Swapping the arguments must not change the answer, although the lone vertex then belongs
        // to the first triangle.
        EXPECT_EQ(DoTrianglesIntersectRobust(other, base), row.expected) << row.what << ", turned";
    }
}

// Points of a triangle's own plane with coordinates in the thousands: the quadratic form cancels to
// rounding, and the squared distance is never negative.
TEST(PointTriangleDistance, PointsOnTheTriangleAreNeverNegative)
{
    std::mt19937_64 rng(12);
    std::uniform_real_distribution<double> u(0, 1), big(-3000, 3000);
    for (int trial = 0; trial < 200; ++trial)
    {
        P3 const v0(big(rng), big(rng), big(rng)), v1(big(rng), big(rng), big(rng)),
            v2(big(rng), big(rng), big(rng));
        double a = u(rng), b = u(rng);
        // Folds the unit square onto the triangle a + b <= 1: 0.9 and 0.8 become 0.1 and 0.2.
        // Without it p could fall outside the triangle.
        if (a + b > 1)
        {
            a = 1 - a;
            b = 1 - b;
        }
        P3 const p = v0 + (v1 - v0) * a + (v2 - v0) * b;
        // Rounding may leave p slightly off the plane, so a small positive value is accepted. A
        // negative one would turn into NaN under a square root.
        EXPECT_GE(Distances::Get3DSquaredPoint2Triangle(p, v0, v1, v2, nullptr), 0.0) << trial;
    }
}

TEST(RobustTriangleIntersection, AgreesWithEdgeCrossingReference)
{
    std::mt19937_64 rng(31);
    std::uniform_real_distribution<double> u(-1, 1);
    int hits = 0;
    for (int trial = 0; trial < 3000; ++trial)
    {
        P3 t1[3], t2[3];
        double a[3][3], b[3][3];
        for (int i = 0; i < 3; ++i)
        {
            t1[i] = P3(u(rng), u(rng), u(rng));
            // The shift along x moves the second triangle partly away from the first, so that the
            // trials mix hits and misses.
            t2[i] = P3(u(rng), u(rng), u(rng)) + P3(0.5, 0, 0);
            for (int k = 0; k < 3; ++k)
            {
                a[i][k] = t1[i][k];
                b[i][k] = t2[i][k];
            }
        }
        // The reference gets the same coordinates as the arrays. Random corners practically never
        // give the coplanar or touching cases it leaves out.
        bool const expected = ReferenceIntersect(t1, t2);
        hits += expected;
        EXPECT_EQ(DoTrianglesIntersectRobust(a, b), expected) << trial;
        EXPECT_EQ(DoTrianglesIntersectRobust(b, a), expected) << trial;
    }
    // Keeps the comparison meaningful: a run in which hardly any pair met would say little about
    // the positive answers.
    EXPECT_GT(hits, 100);
}

TEST(LineConeIntersection, CylinderAndLimits)
{
    std::vector<P3> points;
    P3 const c1(0, 0, 0), c2(0, 0, 10);
    // The line starts at x = -5 and enters the cylinder of radius 2 at t = 3, leaving it at t = 7.
    // Both roots lie in the range 0 to 100.
    ASSERT_TRUE(Intersections::LineSegment_Cone_Intersection(points, 0, 100, P3(-5, 0, 1), P3(1, 0, 0), c1,
                                                             c2, 2, 2));
    // Asserted, not just expected, because the next lines index into the vector.
    ASSERT_EQ(points.size(), 2u);
    ExpectNear(points[0], P3(-2, 0, 1), 1e-12);
    ExpectNear(points[1], P3(2, 0, 1), 1e-12);
    ASSERT_TRUE(
        Intersections::LineSegment_Cone_Intersection(points, 0, 4, P3(-5, 0, 1), P3(1, 0, 0), c1, c2, 2, 2));
    // The range 0 to 4 drops the root 7. A size of 1 also shows that the two points of the call
    // before are gone.
    ASSERT_EQ(points.size(), 1u);
    ExpectNear(points[0], P3(-2, 0, 1), 1e-12);
    ASSERT_TRUE( // both ends of the range count: the roots 3 and 7 themselves
        Intersections::LineSegment_Cone_Intersection(points, 3, 7, P3(-5, 0, 1), P3(1, 0, 0), c1, c2, 2, 2));
    EXPECT_EQ(points.size(), 2u);
    for (double rim : {0.0, 10.0}) // the rims themselves belong to the side
    {
        ASSERT_TRUE(Intersections::LineSegment_Cone_Intersection(points, 0, 100, P3(-5, 0, rim), P3(1, 0, 0), c1,
                                                                 c2, 2, 2));
        EXPECT_EQ(points.size(), 2u) << rim;
    }
    // At height 11 the line passes beyond the rim at 10, where the side ends, and the result
    // vector is left empty.
    EXPECT_FALSE(Intersections::LineSegment_Cone_Intersection(points, 0, 100, P3(-5, 0, 11), P3(1, 0, 0), c1,
                                                              c2, 2, 2));
    EXPECT_TRUE(points.empty());
}

TEST(LineConeIntersection, TiltedFrustum)
{
    // Frustum from radius 2 at (1, 1, 1) to radius 1 at (1, 1, 1) + 4 (1, 0, 0); the line crosses at x = 3
    // where the radius is 1.5.
    std::vector<P3> points;
    P3 const c1(1, 1, 1), c2(5, 1, 1);
    // Centres and radii are swapped together, so radius 1 still belongs to c2. The direction has
    // length 2, and the crossings at y = 1 - 1.5 and y = 1 + 1.5 come at t = 2.25 and t = 3.75.
    ASSERT_TRUE(Intersections::LineSegment_Cone_Intersection(points, -100, 100, P3(3, -5, 1), P3(0, 2, 0), c2,
                                                             c1, 1, 2));
    ASSERT_EQ(points.size(), 2u);
    ExpectNear(points[0], P3(3, -0.5, 1), 1e-12);
    ExpectNear(points[1], P3(3, 2.5, 1), 1e-12);
    // Equal centres leave the cone without an axis, and the call reports no intersection.
    EXPECT_FALSE(Intersections::LineSegment_Cone_Intersection(points, -100, 100, P3(0, 0, 0), P3(1, 0, 0), c1,
                                                              c1, 1, 2));
}

// A line parallel to a generator of the cone meets its side once: the equation in t is then linear.
TEST(LineConeIntersection, LineParallelToAGeneratorMeetsTheSideOnce)
{
    std::vector<P3> points;
    P3 const base(0, 0, 0), apex(0, 0, 2);
    // The side satisfies |x| = 2 - z in the plane y = 0. With x = t - 1 and z = t, squaring gives
    // (t - 1)^2 = (2 - t)^2; the t^2 terms cancel and t = 1.5 remains, the point (0.5, 0, 1.5).
    ASSERT_TRUE(Intersections::LineSegment_Cone_Intersection(points, 0, 100, P3(-1, 0, 0), P3(1, 0, 1), base,
                                                             apex, 2, 0));
    ASSERT_EQ(points.size(), 1u);
    ExpectNear(points[0], P3(0.5, 0, 1.5), 1e-12);
    EXPECT_FALSE(Intersections::LineSegment_Cone_Intersection(points, 0, 100, P3(-1, 0, 0), P3(0, 0, 0), base,
                                                              apex, 2, 0))
        << "a line without a direction";
    // The point found by the first call must not survive the failed one.
    EXPECT_TRUE(points.empty());
}

} // namespace
