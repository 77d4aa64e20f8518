#include "math/mathcore/MMTransformMatrix.h"
#include "math/mathcore/TrevMathUtility.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace TrevMathUtility;
using P2 = MMPoint2d<double>;
using P3 = MMPoint3d<double>;

TEST(TrevMathUtility, DistancesAndDegenerateEdges)
{
    EXPECT_DOUBLE_EQ(DistanceToEdge(P2(0, 1), P2(-1, 0), P2(1, 0)), 1.0);
    EXPECT_DOUBLE_EQ(DistanceToEdge(P2(0, 1), P2(2, 0), P2(2, 0)), std::sqrt(5.0));
    EXPECT_DOUBLE_EQ(DistanceToSegment(P3(3, 1, 0), P3(0, 0, 0), P3(1, 0, 0)), std::sqrt(5.0));
    EXPECT_DOUBLE_EQ(DistanceToEdge(P3(3, 1, 0), P3(0, 0, 0), P3(1, 0, 0)), 1.0);
    EXPECT_DOUBLE_EQ(DistanceToVector(P2(3, 4), P2(1, 0)), 4.0);
    EXPECT_DOUBLE_EQ(DistanceToVector(P2(3, 4), P2(0, 0)), 5.0);
    EXPECT_DOUBLE_EQ(DistanceToEdgePointDirection(P3(0, 2, 0), P3(5, 0, 0), P3(3, 0, 0)), 2.0);
}

// The ends of an edge belong to it; beyond the far end the distance is to that end.
TEST(TrevMathUtility, EdgeEndsAndBounds)
{
    EXPECT_DOUBLE_EQ(DistanceToSegment(P3(1.5, 1, 0), P3(0, 0, 0), P3(1, 0, 0)), std::sqrt(1.25));
    EXPECT_DOUBLE_EQ(ProjectOnEdge(P3(1, 0, 0), P3(0, 0, 0), P3(0.5, 0, 0)), 2.0) << "a short direction";
    P3 foot;
    EXPECT_TRUE(ProjectOnEdge(foot, P3(1, 1, 0), P3(0, 0, 0), P3(1, 0, 0))) << "foot on the far end";
    double distance = 0, t = -1;
    EXPECT_TRUE(ProjectOnEdge(distance, t, foot, P3(0, 1, 0), P3(0, 0, 0), P3(1, 0, 0))) << "foot on the start";
    EXPECT_EQ(t, 0.0);
    P2 q(2, 1);
    EXPECT_TRUE(PlaceOnEdge(q, P2(0, 0), P2(2, 0))) << "placed on the far end";
    EXPECT_EQ(q, P2(2, 0));
    EXPECT_EQ(CosAngleInPlane(P3(1, 0, 0), P3(3, 0, 0), P3(0, 0, 1)), 1.0);
    EXPECT_EQ(AngleInPlane(P3(1, 0, 0), P3(2, 0, 0), P3(0, 0, 1)), 0.0) << "parallel: 0, not a full turn";
    EXPECT_DOUBLE_EQ(EdgeArea3D(P3(0, 0, 0), P3(2, 0, 0), P3(0, 0, 1), P3(0, 2, 1)), 2.0);
    P3 r(0.5, 2.6, -1.5);
    Round(r);
    EXPECT_EQ(r, P3(1, 3, -2));
}

TEST(TrevMathUtility, EdgeProjections)
{
    P3 const a(0, 0, 0), dir(2, 0, 0);
    EXPECT_TRUE(ProjectsOnEdge(P3(0, 1, 0), a, dir));
    EXPECT_TRUE(ProjectsOnEdge(P3(2, 1, 0), a, dir));
    EXPECT_FALSE(ProjectsOnEdge(P3(2.0000001, 1, 0), a, dir));
    EXPECT_FALSE(ProjectsOnEdge(P3(-1e-9, 1, 0), a, dir));
    EXPECT_TRUE(ProjectsOnEdge(P3(5, 5, 5), a, P3(0, 0, 0)));
    double distance = 0, t = 0;
    P3 foot;
    EXPECT_TRUE(ProjectOnEdge(distance, t, foot, P3(1, 3, 0), a, dir));
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_EQ(foot, P3(1, 0, 0));
    EXPECT_DOUBLE_EQ(distance, 3.0);
    P2 p(1, 5);
    EXPECT_TRUE(PlaceOnEdge(p, P2(0, 0), P2(2, 0)));
    EXPECT_EQ(p, P2(1, 0));
    P2 q(1, 5);
    EXPECT_FALSE(PlaceOnEdge(q, P2(1, 1), P2(1, 1)));
    EXPECT_EQ(q, P2(1, 5));
}

TEST(TrevMathUtility, PlanesAndAngles)
{
    P3 out;
    ASSERT_TRUE(ProjectOnPlane(out, P3(0, 0, 2), P3(0, 0, 1), P3(1, 2, 3)));
    EXPECT_EQ(out, P3(1, 2, 0));
    EXPECT_DOUBLE_EQ(AngleInPlane(P3(1, 0, 0), P3(0, 1, 0), P3(0, 0, 1)), M_PI / 2);
    EXPECT_DOUBLE_EQ(AngleInPlane(P3(1, 0, 0), P3(0, 1, 0), P3(0, 0, -1)), 3 * M_PI / 2);
    EXPECT_EQ(CosAngleInPlane(P3(0, 0, 3), P3(1, 1, 0), P3(0, 0, 1)), 0.0);
    EXPECT_DOUBLE_EQ(CosAngleInPlane(P3(1, 0, 5), P3(-2, 0, 1), P3(0, 0, 1)), -1.0);
    EXPECT_DOUBLE_EQ(EdgeAngle(P2(0, 0), P2(0, 0), P2(0, 0), P2(1, 0)), M_PI / 2);
    EXPECT_DOUBLE_EQ(EdgeCosine(P2(0, 0), P2(1, 0), P2(0, 0), P2(-3, 0)), -1.0);
    EXPECT_DOUBLE_EQ(EdgeArea3D(P3(0, 0, 0), P3(2, 0, 0), P3(0, 0, 0), P3(0, 3, 0)), 3.0);
    P3 r(1.5, -1.5, 2.4);
    Round(r);
    EXPECT_EQ(r, P3(2, -2, 2));
}

// The rest of the segment, edge, projection and angle forms: each region of a segment, the degenerate
// fallbacks and the projections that need a normal of any length.
TEST(TrevMathUtility, RemainingFormsAndFallbacks)
{
    P3 const a(1, 1, 0), b(3, 1, 0);
    EXPECT_DOUBLE_EQ(DistanceToSegment(P3(0, 2, 0), a, b), std::sqrt(2.0)) << "before the start";
    EXPECT_DOUBLE_EQ(DistanceToSegment(P3(2, 4, 0), a, b), 3.0) << "inside";
    EXPECT_DOUBLE_EQ(DistanceToSegment(P3(4, 1, 2), a, a), std::sqrt(13.0)) << "degenerate segment";
    EXPECT_DOUBLE_EQ(DistanceToEdge(P3(4, 1, 2), a, a), std::sqrt(13.0)) << "degenerate edge";
    EXPECT_DOUBLE_EQ(DistanceToEdgePointDirection(P3(4, 5, 0), a, P3(0, 0, 0)), 5.0) << "zero direction";
    EXPECT_DOUBLE_EQ(DistanceToEdgePointDirection(P2(0, 3), P2(5, 1), P2(-2, 0)), 2.0);
    EXPECT_DOUBLE_EQ(DistanceToEdgePointDirection(P2(1, 2), P2(0, 0), P2(1, 1)), std::sqrt(0.5)); // skew
    EXPECT_DOUBLE_EQ(DistanceToEdgePointDirection(P2(1, 5), P2(4, 1), P2(0, 0)), 5.0);

    P3 foot;
    EXPECT_FALSE(ProjectOnEdge(foot, P3(4, 7, 0), a, P3(2, 0, 0)));
    EXPECT_EQ(foot, P3(4, 1, 0));
    double distance = 0;
    EXPECT_TRUE(ProjectOnEdge(distance, P3(2, 1, -2), a, P3(2, 0, 0)));
    EXPECT_DOUBLE_EQ(distance, 2.0);
    EXPECT_DOUBLE_EQ(ProjectOnEdge(P3(0, 9, 9), a, P3(2, 0, 0)), -0.5);

    P3 out(7, 7, 7);
    ASSERT_TRUE(ProjectOnPlaneThroughOrigin(out, P3(0, 3, 0), P3(1, 2, 3)));
    EXPECT_EQ(out, P3(1, 0, 3));
    out = P3(7, 7, 7);
    EXPECT_TRUE(ProjectOnPlaneThroughOrigin(out, P3(0, 0, 0), P3(1, 2, 3)));
    EXPECT_EQ(out, P3(7, 7, 7)) << "a zero normal projects nothing";
    EXPECT_TRUE(ProjectOnPlane(out, P3(0, 0, 0), P3(0, 0, 1), P3(1, 2, 3)));
    EXPECT_EQ(out, P3(7, 7, 7));

    // Angles are measured between the projections into the plane.
    EXPECT_NEAR(AngleInPlane(P3(1, 0, 4), P3(-1, 0, -2), P3(0, 0, 1)), M_PI, 1e-15);
    EXPECT_NEAR(AngleInPlane(P3(0, 1, 3), P3(1, 0, -3), P3(0, 0, 5)), 3 * M_PI / 2, 1e-15);
    EXPECT_NEAR(CosAngleInPlane(P3(1, 0, 9), P3(1, 1, -9), P3(0, 0, 1)), std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(EdgeAngle(P2(1, 1), P2(3, 1), P2(0, 0), P2(1, std::sqrt(3.0))), M_PI / 3, 1e-15);
    EXPECT_EQ(EdgeCosine(P2(1, 1), P2(1, 1), P2(0, 0), P2(1, 0)), 0.0) << "zero-length edge";
}

struct SegmentCase
{
    P2 p1, p2, p3, p4;
    bool expected;
    char const* what;
    double tolerance = 1e-9;
};

class SegmentIntersection : public ::testing::TestWithParam<SegmentCase>
{
};

TEST_P(SegmentIntersection, WithTolerance)
{
    SegmentCase const& c = GetParam();
    EXPECT_EQ(IntersectingSegmentsTesting(c.p1, c.p2, c.p3, c.p4, c.tolerance), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    TrevMathUtility, SegmentIntersection,
    ::testing::Values(
        SegmentCase{P2(0, 0), P2(2, 2), P2(0, 2), P2(2, 0), true, "crossing"},
        SegmentCase{P2(0, 0), P2(1, 0), P2(1, 0), P2(2, 1), false, "touching at ends"},
        SegmentCase{P2(0, 0), P2(2, 0), P2(1, 0), P2(3, 0), true, "collinear overlap"},
        SegmentCase{P2(0, 0), P2(1, 0), P2(2, 0), P2(3, 0), false, "collinear disjoint"},
        SegmentCase{P2(0, 0), P2(1, 1), P2(0, 1), P2(0.4, 0.6), false, "stops short"},
        SegmentCase{P2(0, 0), P2(2, 2), P2(1.9, 2.5), P2(2.5, 1.9), false,
                    "crosses the first one's line beyond its end"},
        SegmentCase{P2(0, 0), P2(0, 2), P2(0, 1), P2(0, 3), true, "vertical collinear overlap"},
        // With tolerance 0 exactly collinear points still count as on the line.
        SegmentCase{P2(0, 0), P2(2, 0), P2(1, 0), P2(3, 0), true, "collinear overlap, exact", 0},
        // End to end along x (or y), the first segment after the second: refused at once.
        SegmentCase{P2(0, 0), P2(1, 0), P2(-1, 0), P2(0, 0), false, "end to end in x", 0},
        SegmentCase{P2(0, 0), P2(0, 1), P2(0, -1), P2(0, 0), false, "end to end in y", 0},
        // A collinear overlap must exceed the tolerance: exactly 1 is too little after the
        // first segment's end, and enough before its start.
        SegmentCase{P2(0, 0), P2(3, 0), P2(2, 0), P2(5, 0), false, "overlap of the tolerance", 1},
        SegmentCase{P2(2, 0), P2(5, 0), P2(0, 0), P2(3, 0), true, "overlap of the tolerance before", 1},
        // A negative tolerance asks for bounding boxes overlapping by more than its size.
        SegmentCase{P2(0, 0), P2(1, 0), P2(0.95, -1), P2(0.95, 1), false,
                    "x ranges overlap by less than -tolerance", -0.1},
        SegmentCase{P2(0, 0), P2(0.2, 2), P2(-1, 0.05), P2(1, 0.05), false,
                    "y ranges overlap by less than -tolerance", -0.1}));

TEST(TrevMathUtility, TransformOrthonormalAndOrthogonal)
{
    MMTransformMatrix t;
    double const noisy[12] = {2, 0.01, 0, 5, 0.02, 3, 0, 6, 0, -0.01, 4, 7};
    ASSERT_TRUE(t.MakeFromDouble12(noisy));
    ASSERT_TRUE(MakeOrthogonal(t));
    P3 c[3];
    for (unsigned short i = 0; i < 3; ++i)
        t.GetColumn(c[i], i);
    EXPECT_NEAR(c[0].Dot(c[1]), 0.0, 1e-12);
    EXPECT_NEAR(c[1].Dot(c[2]), 0.0, 1e-12);
    EXPECT_NEAR(c[0].LengthPrecise(), 2.0, 1e-3);
    EXPECT_NEAR(c[1].LengthPrecise(), 3.0, 1e-3);
    EXPECT_NEAR(c[2].LengthPrecise(), 4.0, 1e-3);
    EXPECT_EQ(t.GetElement(0, 3, false), 5.0);

    // diag(2, 3, 4) with 0.03 at (0, 1): Q = A D^-1 has 0.01 there, its quaternion (1, 0, 0, -0.0025)
    // normalised, and Q D takes the columns back to their lengths: the 0.03 is shared out as
    // 0.015 at (0, 1) and -0.01 at (1, 0).
    MMTransformMatrix u;
    double const upper[12] = {2, 0.03, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0};
    ASSERT_TRUE(u.MakeFromDouble12(upper));
    ASSERT_TRUE(MakeOrthogonal(u));
    double const len2 = 1 + 0.0025 * 0.0025;
    EXPECT_NEAR(u.GetElement(0, 1, false), 0.015 / len2, 1e-15);
    EXPECT_NEAR(u.GetElement(1, 0, false), -0.01 / len2, 1e-15);
    EXPECT_NEAR(u.GetElement(0, 0, false), 2 * (1 - 0.0025 * 0.0025) / len2, 1e-15);
    EXPECT_EQ(u.GetElement(2, 2, false), 4.0);

    // A unit diagonal: the result is a rotation, and the class is recomputed to say so.
    MMTransformMatrix unit;
    double const noisyUnit[12] = {1, 0.01, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    ASSERT_TRUE(unit.MakeFromDouble12(noisyUnit));
    ASSERT_FALSE(unit.IsOrthoNormal());
    ASSERT_TRUE(MakeOrthogonal(unit));
    EXPECT_TRUE(unit.IsOrthoNormal());

    // The rotation part is read from the matrix, not from its stored inverse: for 2 Rz(30 degrees) the
    // quaternion is (w, 0, 0, z) with 4 w^2 = 3 + 4 cos 30 and z = sin 30 / w, and element (1, 0) of its
    // rotation 2 w z / (w^2 + z^2).
    MMTransformMatrix turned;
    double const cs = std::cos(M_PI / 6), sn = std::sin(M_PI / 6);
    double const scaledTurn[12] = {2 * cs, -2 * sn, 0, 1, 2 * sn, 2 * cs, 0, 0, 0, 0, 2, 0};
    ASSERT_TRUE(turned.MakeFromDouble12(scaledTurn));
    ASSERT_TRUE(MakeOrthonormal(turned));
    double const w2 = (3 + 4 * cs) / 4, z2 = sn * sn / w2;
    EXPECT_NEAR(turned.GetElement(1, 0, false), 2 * sn / (w2 + z2), 1e-15);

    MMTransformMatrix s;
    double const scaled[12] = {2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 2, 3};
    ASSERT_TRUE(s.MakeFromDouble12(scaled));
    ASSERT_TRUE(MakeOrthonormal(s));
    EXPECT_NEAR(s.GetElement(0, 0, false), 1.0, 1e-15);
    EXPECT_NEAR(s.GetElement(2, 2, false), 1.0, 1e-15);
    EXPECT_EQ(s.GetElement(2, 3, false), 3.0);
}
