/*
 * Pins down the behaviour of the line, plane, rectangle, cone and sphere classes, mostly with
 * inputs small enough to work out by hand. The tests share no state: shapes are built inside each
 * test, and the common parts are the point comparison helper and the table of line equations.
 * Calls that report success through their return value are often wrapped in ASSERT_TRUE, so that a
 * failed call ends the test before its output is compared. Several output objects start at a
 * recognisable value such as (9, 9), which shows whether a refused call wrote to them. One sphere
 * test draws random points and checks the fit against the sphere they were taken from.
 */
#include "math/mathcore/MMLine.h"
#include "math/mathcore/MMShapes.h"
#include "math/mathcore/MMTransformMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

using P2 = MMPoint2d<double>;
using P3 = MMPoint3d<double>;

// Compares each coordinate on its own, so the tolerance is per axis and not a distance. A
// tolerance of 0 is allowed and demands equal values.
void ExpectNear(P3 const& a, P3 const& b, double tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Line3D, IntersectionOfSkewLines)
{
    MMLine const xAxis(P3(0, 0, 0), P3(1, 0, 0));
    // This line runs along z at distance 1 from the x axis. The tolerance is a bound on that gap:
    // 2 accepts it and 0.5 does not. The point returned, (0, 1, 0), lies on the argument line, not
    // on the line the method is called on.
    MMLine const other(P3(0, 1, 0), P3(0, 1, 1));
    P3 out;
    ASSERT_TRUE(xAxis.GetIntersectionPoint(other, out, 2, false));
    ExpectNear(out, P3(0, 1, 0), 1e-15);
    EXPECT_FALSE(xAxis.GetIntersectionPoint(other, out, 0.5, false));

    // In exact terms these lines meet at x = -2000, but their directions differ by a slope of just
    // 0.0005. The refusal comes despite a gap tolerance of 1e6, so that tolerance does not
    // override the parallel test.
    MMLine const nearlyParallel(P3(0, 1, 0), P3(1, 1.0005, 0));
    EXPECT_FALSE(xAxis.GetIntersectionPoint(nearlyParallel, out, 1e6, false));

    MMLine const crossing(P3(0.5, -1, 0), P3(0.5, 1, 0));
    ASSERT_TRUE(xAxis.GetIntersectionPoint(crossing, out, 1e-9, true));
    ExpectNear(out, P3(0.5, 0, 0), 1e-15);
    // The crossing at x = 3 is inside this segment but past the end of xAxis at x = 1. The last
    // argument decides: true limits the answer to the segments, false extends the lines without
    // end.
    MMLine const beyond(P3(3, -1, 0), P3(3, 1, 0));
    EXPECT_FALSE(xAxis.GetIntersectionPoint(beyond, out, 1e-9, true));
    EXPECT_TRUE(xAxis.GetIntersectionPoint(beyond, out, 1e-9, false));
}

TEST(Line3D, PointOnLineAndParallel)
{
    MMLine const l(P3(0, 0, 0), P3(2, 0, 0));
    EXPECT_TRUE(l.IsPointOnLine(P3(5, 1e-5, 0), false, 1e-4));
    // The same point passes as part of the endless line, but x = 5 is past the segment's end at x
    // = 2.
    EXPECT_FALSE(l.IsPointOnLine(P3(5, 1e-5, 0), true, 1e-4));
    EXPECT_TRUE(l.IsPointOnLine(P3(2, 0, 0), true, 1e-9));
    // Each coordinate is off by exactly the tolerance, yet the distance is sqrt(2) * 1e-3, about
    // 1.41e-3. A per-axis comparison would wrongly accept the point.
    EXPECT_FALSE(l.IsPointOnLine(P3(1, 1e-3, 1e-3), false, 1e-3)) << "farther than the tolerance";
    EXPECT_FALSE(l.IsPointOnLine(P3(1, 1e-3, 1e-3), true, 1e-3));
    EXPECT_TRUE(l.IsPointOnLine(P3(-7, 0, 1e-5), false, 1e-4)) << "behind the first point";
    // The directions are opposite and of different length; neither matters for being parallel.
    EXPECT_TRUE(l.IsParallel(MMLine(P3(0, 1, 0), P3(-3, 1, 0)), 1e-9));
    EXPECT_FALSE(l.IsParallel(MMLine(P3(0, 1, 0), P3(0, 2, 0)), 1e-9));
}

TEST(Line2D, SegmentAndLineTests)
{
    MMLine2D const l(P2(0, 0), P2(2, 0));
    EXPECT_TRUE(l.IsPointOnLineSegment(P2(1, 0), 1e-9));
    EXPECT_TRUE(l.IsPointOnLineSegment(P2(1, 0), 0)) << "the direction test includes its bound";
    // The second end point itself does not count as on the segment, unlike in the 3D test above,
    // where (2, 0, 0) is accepted.
    EXPECT_FALSE(l.IsPointOnLineSegment(P2(2, 0), 1e-9));
    EXPECT_FALSE(l.IsPointOnLineSegment(P2(3, 0), 1e-9));
    MMLine2D const away(P2(1, 1), P2(3, 1)); // measured from the first point
    EXPECT_TRUE(away.IsPointOnLineSegment(P2(2, 1), 1e-9));
    EXPECT_FALSE(away.IsPointOnLineSegment(P2(4, 1), 1e-9));
    EXPECT_TRUE(away.IsPointOnLine(P2(5, 1), 1e-9));
    EXPECT_FALSE(away.IsPointOnLine(P2(5, 2), 1e-3));
    EXPECT_TRUE(l.IsPointOnLine(P2(5, 1e-7), 1e-6));
    EXPECT_FALSE(l.IsPointOnLine(P2(5, 1), 1e-6));
    EXPECT_TRUE(l.IsPointOnLine(P2(-5, 1e-7), 1e-6)) << "behind the first point, the direction turned";
    EXPECT_FALSE(l.IsPointOnLine(P2(-5, 1), 1e-6));
    EXPECT_TRUE(l.IsParallel(MMLine2D(P2(3, 1), P2(-4, 1)), 1e-9));
    EXPECT_TRUE(l.IsCoincident(MMLine2D(P2(3, 0), P2(7, 0)), 1e-9));
    EXPECT_FALSE(l.IsCoincident(MMLine2D(P2(3, 1), P2(7, 1)), 1e-9));
    EXPECT_DOUBLE_EQ(l.GetLength(), 2.0);
}

// One row of the equation table: ea * x + eb * y + ec = 0 holds at both a and b.
struct EquationCase
{
    P2 a, b;
    double ea, eb, ec;
};

class LineEquation : public ::testing::TestWithParam<EquationCase>
{
};

// EXPECT_DOUBLE_EQ allows a few units in the last place, which near 0 is next to nothing, so a
// coefficient expected to be 0 must come out free of rounding residue.
TEST_P(LineEquation, ImplicitForm)
{
    EquationCase const& c = GetParam();
    double a, b, cc;
    MMLine2D(c.a, c.b).GetLineEquation(a, b, cc, 1e-9);
    EXPECT_DOUBLE_EQ(a, c.ea);
    EXPECT_DOUBLE_EQ(b, c.eb);
    EXPECT_DOUBLE_EQ(cc, c.ec);
}

// The scale of the equation is fixed by making the constant 1 when the line misses the origin: x =
// 2 becomes -0.5 x + 1 = 0, and y = 4 becomes -0.25 y + 1 = 0. The two axes have constant 0 and
// get a coefficient of 1 instead. Rows three and four are different point pairs on y = 2x + 1 and
// must agree.
INSTANTIATE_TEST_SUITE_P(Shapes, LineEquation,
                         ::testing::Values(EquationCase{P2(2, 0), P2(2, 5), -0.5, 0, 1},
                                           EquationCase{P2(0, 0), P2(0, 5), 1, 0, 0},
                                           EquationCase{P2(0, 1), P2(1, 3), 2, -1, 1},
                                           EquationCase{P2(1, 3), P2(2, 5), 2, -1, 1},
                                           EquationCase{P2(1, 4), P2(6, 4), 0, -0.25, 1},
                                           EquationCase{P2(-3, 0), P2(5, 0), 0, 1, 0}));

TEST(Line2D, ProjectionDistancesAndIntersections)
{
    MMLine2D const l(P2(0, 1), P2(1, 3));
    // The line is 2x - y + 1 = 0 with a normal of length sqrt(5). At (0, 3) this gives -2 /
    // sqrt(5) = -sqrt(0.8), at (1, 0) it gives 3 / sqrt(5) = sqrt(1.8). Points to the left of the
    // direction from first to second point are therefore negative.
    EXPECT_NEAR(l.GetSignedDistance(P2(0, 3)), -std::sqrt(0.8), 1e-14);
    EXPECT_NEAR(l.GetSignedDistance(P2(1, 0)), std::sqrt(1.8), 1e-14);
    P2 foot(9, 9);
    // Two equal points give no direction to project onto, so the output must keep its preset
    // value.
    MMLine2D const degenerate(P2(1, 1), P2(1, 1));
    degenerate.Project(foot, P2(4, 5));
    EXPECT_EQ(foot, P2(9, 9)); // unwritten

    MMLine2D const a(P2(0, 0), P2(2, 2)), b(P2(0, 2), P2(2, 0));
    P2 x;
    ASSERT_TRUE(a.GetIntersectionPoint(x, b, 1e-12));
    EXPECT_DOUBLE_EQ(x.x, 1.0);
    EXPECT_DOUBLE_EQ(x.y, 1.0);
    EXPECT_TRUE(a.GetIntersectionSegmentSegment(x, b, 1e-9));
    // Its endless line still passes through (1, 1), but the segment stops at (0.5, 1.5).
    MMLine2D const shortB(P2(0, 2), P2(0.5, 1.5));
    EXPECT_FALSE(a.GetIntersectionSegmentSegment(x, shortB, 1e-9));
    // The crossing lies 1.5e-3 beyond the end of the first segment: within the sum bound 2 * 1e-3.
    MMLine2D const stub(P2(0, 0), P2(1, 0)), post(P2(1.0015, -1), P2(1.0015, 1));
    EXPECT_TRUE(stub.GetIntersectionSegmentSegment(x, post, 1e-3));
    // Halving the tolerance brings the bound down to 2 * 5e-4 = 1e-3, less than the 1.5e-3
    // overshoot.
    EXPECT_FALSE(stub.GetIntersectionSegmentSegment(x, post, 5e-4));
    P2 untouched(7, 7);
    // Both lines have direction (2, 2), so there is no crossing and the output stays as it was.
    EXPECT_FALSE(a.GetIntersectionPoint(untouched, MMLine2D(P2(1, 0), P2(3, 2)), 1e-12));
    EXPECT_EQ(untouched, P2(7, 7));

    EXPECT_TRUE(MMLine2D(P2(-1, 0.5), P2(0.5, 0.5)).DoesSegmentLieOnRect(0, 0, 1, 1, 1e-9));
    EXPECT_TRUE(MMLine2D(P2(-1, 0.5), P2(2, 0.5)).DoesSegmentLieOnRect(0, 0, 1, 1, 1e-9));
    // With a zero tolerance no edge crossing counts: only an end point in the closed rectangle does.
    EXPECT_TRUE(MMLine2D(P2(-1, 0.5), P2(0.5, 0.5)).DoesSegmentLieOnRect(0, 0, 1, 1, 0)) << "second end inside";
    EXPECT_TRUE(MMLine2D(P2(0, 0), P2(-1, -1)).DoesSegmentLieOnRect(0, 0, 1, 1, 0)) << "on the lower corner";
    EXPECT_TRUE(MMLine2D(P2(1, 1), P2(2, 2)).DoesSegmentLieOnRect(0, 0, 1, 1, 0)) << "on the upper corner";
    // The same segment passes above with 1e-9: it crosses the rectangle but has both ends outside.
    EXPECT_FALSE(MMLine2D(P2(-1, 0.5), P2(2, 0.5)).DoesSegmentLieOnRect(0, 0, 1, 1, 0));
    EXPECT_FALSE(MMLine2D(P2(-1, 2), P2(2, 2)).DoesSegmentLieOnRect(0, 0, 1, 1, 1e-9));
    EXPECT_FALSE(MMLine2D(P2(2, 0.5), P2(3, 0.5)).DoesSegmentLieOnRect(0, 0, 1, 1, 1e-9))
        << "beside, in the y band";
    EXPECT_FALSE(MMLine2D(P2(0.5, 2), P2(0.5, 3)).DoesSegmentLieOnRect(0, 0, 1, 1, 1e-9))
        << "above, in the x band";
}

TEST(Plane, FromEquationAndParallelTests)
{
    MMPlane const p(MMPlaneEq<double>(0, 0, 2, -4));
    ExpectNear(p.GetPoint(), P3(0, 0, 2), 1e-15);
    // The point lies on the axis of the largest normal component, x before y before z on ties.
    struct Row
    {
        MMPlaneEq<double> plane;
        P3 point;
    } const rows[] = {{MMPlaneEq<double>(-4, 1, 2, 8), P3(2, 0, 0)},
                      {MMPlaneEq<double>(1, 5, -2, 10), P3(0, -2, 0)},
                      {MMPlaneEq<double>(3, -3, 1, 6), P3(-2, 0, 0)},
                      {MMPlaneEq<double>(1, 2, -2, 4), P3(0, -2, 0)}};
    for (Row const& row : rows)
    {
        MMPlane const plane(row.plane);
        ExpectNear(plane.GetPoint(), row.point, 1e-15);
        // The normal keeps the length of the given coefficients and is not scaled to 1, hence the
        // zero tolerance.
        ExpectNear(plane.GetNormal(), P3(row.plane.A(), row.plane.B(), row.plane.C()), 0);
    }
    EXPECT_TRUE(p.IsParallel(MMLine(P3(0, 0, 0), P3(1, 1, 0)), 1e-9));
    EXPECT_FALSE(p.IsParallel(MMLine(P3(0, 0, 0), P3(1, 1, 1)), 1e-9));
    // The normals (0, 0, 2) and (0, 0, -3) point opposite ways and differ in length, which must
    // not affect the result.
    EXPECT_TRUE(p.IsParallel(MMPlane(P3(1, 1, 1), P3(0, 0, -3)), 1e-9));
    EXPECT_FALSE(p.IsParallel(MMPlane(P3(1, 1, 1), P3(0, 1, 0)), 1e-9));
    // The normals are x and y, whose cross product (0, 0, 1) is zero in its first two components,
    // so the test must look at the third as well.
    EXPECT_FALSE(MMPlane(P3(0, 0, 0), P3(1, 0, 0)).IsParallel(MMPlane(P3(0, 0, 0), P3(0, 1, 0)), 1e-9))
        << "the cross product along z";
}

TEST(Rectangle, CornersEdgesPlaneAndTransform)
{
    // The third point need not be a corner. It sets how far the opposite side lies from the first
    // edge: its offset of 1 along that edge is dropped, giving corners (2, 3, 0) and (0, 3, 0).
    MMRectangle r(P3(0, 0, 0), P3(2, 0, 0), P3(1, 3, 0));
    ExpectNear(r.GetCornerPoint(2), P3(2, 3, 0), 1e-15);
    ExpectNear(r.GetCornerPoint(3), P3(0, 3, 0), 1e-15);
    // Edge indices wrap around: 7 modulo 4 is 3, the closing edge from corner 3 back to corner 0.
    MMLine const e = r.GetEdge(7);
    ExpectNear(e.GetFirstPoint(), P3(0, 3, 0), 1e-15);
    ExpectNear(e.GetSecondPoint(), P3(0, 0, 0), 1e-15);
    MMPlane const plane = r.GetPlane();
    ExpectNear(plane.GetPoint(), P3(1, 1.5, 0), 1e-15);
    ExpectNear(plane.GetNormal(), P3(0, 0, 1), 1e-15);
    MMTransformMatrix shift;
    shift.MakeTranslation(P3(0, 0, 5));
    r.Transform(shift);
    ExpectNear(r.GetCornerPoint(2), P3(2, 3, 5), 1e-15);
    MMRectangle const away(P3(1, 1, 0), P3(3, 1, 0), P3(2, 4, 0)); // the first edge from p0, not the origin
    ExpectNear(away.GetCornerPoint(2), P3(3, 4, 0), 1e-15);
    ExpectNear(away.GetCornerPoint(3), P3(1, 4, 0), 1e-15);
    MMRectangle const slanted(P3(0, 0, 0), P3(2, 0, 0), P3(0.01, 3, 0)); // dot 0.02: squared up
    ExpectNear(slanted.GetCornerPoint(2), P3(2, 3, 0), 1e-15);
    ExpectNear(slanted.GetCornerPoint(3), P3(0, 3, 0), 1e-15);

    // The two points are opposite corners 0 and 2 and are not sorted. Corner 1 takes x from the
    // second and y from the first, corner 3 the reverse.
    MMRectangle2D const r2(P2(3, 4), P2(1, 2));
    EXPECT_EQ(r2.GetCornerPoint(1), P2(1, 4));
    EXPECT_EQ(r2.GetCornerPoint(3), P2(3, 2));
    EXPECT_EQ(r2.GetCornerPoint(0), P2(3, 4));
    EXPECT_EQ(r2.GetCornerPoint(2), P2(1, 2));

    MMRectangle2D const unit;
    EXPECT_EQ(unit.GetCornerPoint(0), P2(0, 0));
    EXPECT_EQ(unit.GetCornerPoint(1), P2(1, 0));
    EXPECT_EQ(unit.GetCornerPoint(2), P2(1, 1));
    EXPECT_EQ(unit.GetCornerPoint(3), P2(0, 1));
}

TEST(Cone, NormalizePutsTheLargerRadiusFirst)
{
    MMCone cone(MMLine(P3(0, 0, 0), P3(0, 0, 1)), 1, 3);
    // The return value tells whether the cone was already in order. False means that the radii
    // were exchanged, and the axis ends with them so that the shape stays the same; a second call
    // then returns true.
    EXPECT_FALSE(cone.Normalize());
    EXPECT_EQ(cone.GetFirstRadius(), 3.0);
    EXPECT_EQ(cone.GetAxis().GetFirstPoint(), P3(0, 0, 1));
    EXPECT_TRUE(cone.Normalize());

    MMCone even(MMLine(P3(0, 0, 0), P3(0, 0, 1)), 2, 2);
    EXPECT_TRUE(even.Normalize()) << "equal radii stay as they are";
    EXPECT_EQ(even.GetAxis().GetFirstPoint(), P3(0, 0, 0));
}

TEST(Sphere, FourPointFits)
{
    MMSphere s;
    // All four points lie in the plane z = 0, so they do not determine a single sphere.
    EXPECT_FALSE(s.Fit4Points(P3(0, 0, 0), P3(1, 0, 0), P3(0, 1, 0), P3(1, 1, 0)));
    ASSERT_TRUE(s.Fit4Points(P3(1, 0, 0), P3(-1, 0, 0), P3(0, 1, 0), P3(0, 0, 1)));
    ExpectNear(s.GetCenter(), P3(0, 0, 0), 1e-14);
    EXPECT_NEAR(s.GetRadius(), 1.0, 1e-14);
    ASSERT_TRUE(s.Fit4Points(P3(3, 1, 2), P3(1, 1, 2), P3(2, 2, 2), P3(2, 1, 3)));
    ExpectNear(s.GetCenter(), P3(2, 1, 2), 1e-13);
    EXPECT_NEAR(s.GetRadius(), 1.0, 1e-13);
}

TEST(Sphere, RecoversTheSampledSphere)
{
    std::mt19937_64 rng(17);
    std::normal_distribution<double> g;
    P3 const centre(-3, 2, 7);
    double const radius = 4.5;
    for (int trial = 0; trial < 20; ++trial)
    {
        P3 p[4];
        for (auto& q : p)
        {
            // Normalising three independent normal draws gives a direction spread evenly over the
            // sphere.
            P3 v(g(rng), g(rng), g(rng));
            v.Normalise();
            q = centre + v * radius;
        }
        MMSphere s;
        if (!s.Fit4Points(p[0], p[1], p[2], p[3]))
            continue; // nearly coplanar draw
        ExpectNear(s.GetCenter(), centre, 1e-8);
        EXPECT_NEAR(s.GetRadius(), radius, 1e-8);
        MMSphere s3;
        ASSERT_TRUE(s3.Fit(p[0], p[1], p[2]));
        // Three points do not fix a sphere, so this centre is not compared with the sampled one;
        // it only has to be equally far from all three points.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR((p[k] - s3.GetCenter()).Length(), s3.GetRadius(), 1e-9);
    }
}

TEST(Sphere, ThreePointFitCaptureAndCompute)
{
    MMSphere s(P3(9, 9, 9), 1);
    EXPECT_FALSE(s.Fit(P3(0, 0, 0), P3(1, 1, 1), P3(2, 2, 2)));
    EXPECT_EQ(s.GetCenter(), P3(9, 9, 9));
    ASSERT_TRUE(s.Fit(P3(1, 0, 0), P3(0, 1, 0), P3(-1, 0, 0)));
    ExpectNear(s.GetCenter(), P3(0, 0, 0), 1e-15);
    EXPECT_NEAR(s.GetRadius(), 1.0, 1e-15);
    // Nearly collinear, but the determinant of the unit normals (about 0.005) passes: the centre is
    // (0.5, (2 + h^2) / (2 h), 0) for h = 0.01.
    ASSERT_TRUE(s.Fit(P3(0, 0, 0), P3(1, 0, 0), P3(2, 0.01, 0)));
    ExpectNear(s.GetCenter(), P3(0.5, 100.005, 0), 1e-8);

    ASSERT_TRUE(s.CapturePoints({P3(0, 0, 0), P3(2, 0, 0)}));
    EXPECT_EQ(s.GetCenter(), P3(1, 0, 0));
    EXPECT_EQ(s.GetRadius(), 1.0);
    // An empty set counts as success and leaves a sphere of radius 0.
    ASSERT_TRUE(s.CapturePoints({}));
    EXPECT_EQ(s.GetRadius(), 0.0);

    MMSphere placed(P3(0, 0, 0), 5);
    // Compute keeps the radius of 5 and moves the centre. The first three points lie on a circle
    // of radius 3 about the origin, so the centre is sqrt(25 - 9) = 4 from their plane, here on
    // the side of the fourth point. That point's height of 1 equals 5 - 4, the height of the
    // smaller cap; at height 2 the call is refused.
    ASSERT_TRUE(placed.Compute(P3(3, 0, 0), P3(0, 3, 0), P3(-3, 0, 0), P3(0, 0, 1)));
    ExpectNear(placed.GetCenter(), P3(0, 0, 4), 1e-12);
    EXPECT_FALSE(placed.Compute(P3(3, 0, 0), P3(0, 3, 0), P3(-3, 0, 0), P3(0, 0, 2)));
    MMSphere exact(P3(7, 7, 7), 3); // the circle's radius equals the sphere's: the centre in the plane
    ASSERT_TRUE(exact.Compute(P3(3, 0, 0), P3(0, 3, 0), P3(-3, 0, 0), P3(0, 0, 1)));
    ExpectNear(exact.GetCenter(), P3(0, 0, 0), 1e-12);
    // A sphere of radius 1 cannot pass through a circle of radius 3, as 1 - 9 is negative.
    MMSphere small(P3(0, 0, 0), 1);
    EXPECT_FALSE(small.Compute(P3(3, 0, 0), P3(0, 3, 0), P3(-3, 0, 0), P3(0, 0, 1)));
}

} // namespace
