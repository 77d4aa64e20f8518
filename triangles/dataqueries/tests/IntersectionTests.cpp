#include "math/mathcore/MMTriangle.h"
#include "triangles/dataqueries/Intersections.h"

#include <gtest/gtest.h>

using P = MMPoint3d<double>;

namespace
{
struct SegmentBoxRow
{
    char const* what;
    P origin, direction;
    double tMin, tMax;
    bool solid;
    bool hit;
    int count;
    double t0 = -1, t1 = -1; // the parameters written: t0 with a count of 1 or 2, t1 with 2 (-1: not checked)
};

class SegmentBox : public ::testing::TestWithParam<SegmentBoxRow>
{
};
} // namespace

TEST_P(SegmentBox, ClipsTheSlabs)
{
    auto const& r = GetParam();
    int count = -1;
    double t[2] = {0, 0};
    EXPECT_EQ(Intersections::LineSegment_Box_Intersection(r.tMin, r.tMax, r.origin, r.direction, P(0, 0, 0),
                                                          P(10, 10, 10), r.solid, count, t),
              r.hit)
        << r.what;
    EXPECT_EQ(count, r.count) << r.what;
    if (r.t0 >= 0)
        EXPECT_DOUBLE_EQ(t[0], r.t0) << r.what;
    if (r.t1 >= 0)
        EXPECT_DOUBLE_EQ(t[1], r.t1) << r.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SegmentBox,
    ::testing::Values(
        SegmentBoxRow{"through", P(-5, 5, 5), P(1, 0, 0), 0, 100, false, true, 2, 5, 15},
        SegmentBoxRow{"through backwards", P(15, 5, 5), P(-1, 0, 0), 0, 100, false, true, 2, 5, 15},
        SegmentBoxRow{"diagonal, clipped by two slabs", P(-5, -10, 5), P(1, 1, 0), 0, 100, false, true, 2, 10,
                      15},
        SegmentBoxRow{"starting inside, solid", P(5, 5, 5), P(1, 0, 0), 0, 100, true, true, 2, 0, 5},
        SegmentBoxRow{"ending inside, hollow", P(-5, 5, 5), P(1, 0, 0), 0, 8, false, true, 2, 5, 8},
        SegmentBoxRow{"misses", P(-5, 15, 5), P(1, 0, 0), 0, 100, false, false, 0},
        SegmentBoxRow{"inside hollow", P(2, 2, 2), P(1, 0, 0), 0, 1, false, false, 0},
        SegmentBoxRow{"inside solid", P(2, 2, 2), P(1, 0, 0), 0, 1, true, true, 2},
        SegmentBoxRow{"ends before", P(-5, 5, 5), P(1, 0, 0), 0, 2, false, false, 0},
        SegmentBoxRow{"touches a corner", P(-5, 0, 0), P(1, 0, 0), 0, 5, false, true, 1, 5},
        SegmentBoxRow{"empty range", P(-5, 5, 5), P(1, 0, 0), 3, 3, true, false, 0},
        // Within the tolerance of 2^-26 a segment still reaches the box.
        SegmentBoxRow{"ending a hair before the box", P(-5, 5, 5), P(1, 0, 0), 0, 5 - 1e-9, false, true, 1,
                      5},
        SegmentBoxRow{"starting a hair after the box", P(-5, 5, 5), P(1, 0, 0), 15 + 1e-9, 100, false, true,
                      1, 15 + 1e-9},
        SegmentBoxRow{"running a hair beside a face", P(-5, 10 + 1e-9, 5), P(1, 0, 0), 0, 100, false, true, 2,
                      5, 15}));

TEST(SegmentBoxDetails, AnInvertedBoxIsNeverMet)
{
    int count = -1;
    EXPECT_FALSE(Intersections::LineSegment_Box_Intersection(0.0, 100.0, P(-5, 5, 5), P(1, 0, 0), P(0, 10, 0),
                                                             P(10, 0, 10), true, count, nullptr));
    EXPECT_EQ(count, 0);
}

TEST(SegmentTriangle, EdgesCountInPlaneDoesNot)
{
    P const a(0, 0, 0), b(10, 0, 0), c(0, 10, 0);
    double t = 0;
    EXPECT_TRUE(
        Intersections::LineSegment_Triangle_Intersection(-10.0, 10.0, P(2, 2, 5), P(0, 0, -1), a, b, c, &t));
    EXPECT_DOUBLE_EQ(t, 5.0);
    // On each of the three edges and at a corner.
    for (P const on : {P(5, 0, 5), P(0, 5, 5), P(5, 5, 5), P(0, 0, 5), P(10, 0, 5)})
        EXPECT_TRUE(
            Intersections::LineSegment_Triangle_Intersection(-10.0, 10.0, on, P(0, 0, -1), a, b, c, &t))
            << on.x << " " << on.y;
    EXPECT_TRUE(
        Intersections::LineSegment_Triangle_Intersection(0.0, 5.0, P(2, 2, 5), P(0, 0, -1), a, b, c, &t));
    EXPECT_FALSE(
        Intersections::LineSegment_Triangle_Intersection(0.0, 4.9, P(2, 2, 5), P(0, 0, -1), a, b, c, &t));
    EXPECT_FALSE(
        Intersections::LineSegment_Triangle_Intersection(-10.0, 10.0, P(-1, 1, 0), P(1, 0, 0), a, b, c, &t));
    EXPECT_FALSE(
        Intersections::LineSegment_Triangle_Intersection(-10.0, 10.0, P(8, 8, 5), P(0, 0, -1), a, b, c, &t));
}

TEST(BoxTriangle, TouchingCountsInvalidBoxNever)
{
    M3DBoundingBox<double> const box(0, 10, 0, 10, 0, 10);
    P const touching[3] = {P(10, 0, 0), P(20, 0, 0), P(10, 10, 10)};
    P const apart[3] = {P(11, 0, 0), P(20, 0, 0), P(11, 10, 10)};
    P const crossing[3] = {P(-5, 5, 5), P(15, 5, 5), P(5, 15, 5)};
    P const diagonalMiss[3] = {P(12, 0, 0), P(0, 12, 0), P(12, 12, -1)};
    P const corner[3] = {P(25, 0, 0), P(0, 25, 0), P(0, 0, 25)};
    EXPECT_TRUE(box.DoesIntersectTriangle(touching));
    EXPECT_FALSE(box.DoesIntersectTriangle(apart));
    EXPECT_TRUE(box.DoesIntersectTriangle(crossing));
    EXPECT_TRUE(box.DoesIntersectTriangle(diagonalMiss));
    EXPECT_TRUE(box.DoesIntersectTriangle(corner));
    P const far[3] = {P(40, 0, 0), P(0, 40, 0), P(0, 0, 40)};
    EXPECT_FALSE(box.DoesIntersectTriangle(far));
    // Planes that only touch the box, lying on its top face or through its far corner: they meet it.
    P const onTheTop[3] = {P(0, 0, 10), P(20, 0, 10), P(0, 20, 10)};
    P const throughTheCorner[3] = {P(30, 0, 0), P(0, 30, 0), P(0, 0, 30)};
    EXPECT_TRUE(box.DoesIntersectTriangle(onTheTop));
    EXPECT_TRUE(box.DoesIntersectTriangle(throughTheCorner));
    // The plane x + y + z = 0, its normal away from the box, touches it at the corner (0, 0, 0), the
    // triangle's centroid.
    P const atTheNearCorner[3] = {P(10, -5, -5), P(-5, 10, -5), P(-5, -5, 10)};
    EXPECT_TRUE(box.DoesIntersectTriangle(atTheNearCorner));
    EXPECT_FALSE(M3DBoundingBox<double>(5, 4, 0, 10, 0, 10).DoesIntersectTriangle(crossing));
}

namespace
{
struct DistanceRow
{
    char const* what;
    P b[3];
    double expected;
};
class TriangleDistance : public ::testing::TestWithParam<DistanceRow>
{
};
P NormalOf(P const* t)
{
    P n = (t[1] - t[0]).Cross(t[2] - t[0]);
    n.Normalise();
    return n;
}
} // namespace

TEST_P(TriangleDistance, SquaredDistanceAndClosestPair)
{
    P const a[3] = {P(0, 0, 0), P(10, 0, 0), P(0, 10, 0)};
    auto const& r = GetParam();
    P onA, onB;
    double const d =
        MTriangle3dUtilities::DistanceT2T2<double>(a, NormalOf(a), r.b, NormalOf(r.b), &onA, &onB);
    EXPECT_NEAR(d, r.expected, 1e-9) << r.what;
    P const g = onA - onB;
    EXPECT_NEAR(g.Dot(g), r.expected, 1e-9) << r.what;
    // Each point lies on its own triangle: onA on A (in z = 0), onB in B's plane.
    EXPECT_NEAR(onA.z, 0.0, 1e-9) << r.what;
    EXPECT_GE(onA.x, -1e-9) << r.what;
    EXPECT_GE(onA.y, -1e-9) << r.what;
    EXPECT_LE(onA.x + onA.y, 10 + 1e-9) << r.what;
    EXPECT_NEAR(NormalOf(r.b).Dot(onB - r.b[0]), 0.0, 1e-9) << r.what;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TriangleDistance,
    ::testing::Values(
        DistanceRow{"crossing", {P(2, 2, -5), P(2, 2, 5), P(3, 8, 0)}, 0.0},
        DistanceRow{"vertex above", {P(2, 2, 3), P(1, 1, 9), P(3, 1, 9)}, 9.0},
        DistanceRow{"coplanar overlap", {P(1, 1, 0), P(20, 1, 0), P(1, 20, 0)}, 0.0},
        DistanceRow{"parallel edges", {P(0, -2, 0), P(10, -2, 0), P(5, -8, 0)}, 4.0},
        DistanceRow{"crossing edges", {P(5, -1, 2), P(5, 9, -2), P(20, 20, 30)}, 0.0},
        DistanceRow{"edge above the face", {P(-1, 5, 6), P(11, -7, 6), P(20, 20, 40)}, 36.0},
        DistanceRow{"skew edge beside", {P(5, -4, 3), P(5, -4, -3), P(5, -20, 0)}, 16.0},
        // The same edges as B's last edge, and beside A's last edge.
        DistanceRow{"crossing with the last edges only", {P(1, 1, 5), P(-3, 2, 0), P(1, 1, -5)}, 0.0},
        DistanceRow{"edge above the face, B's last edge", {P(11, -7, 6), P(20, 20, 40), P(-1, 5, 6)}, 36.0},
        DistanceRow{"skew edge beside, B's last edge", {P(5, -4, -3), P(5, -20, 0), P(5, -4, 3)}, 16.0},
        DistanceRow{"skew edge beside A's last edge", {P(-4, 5, 3), P(-4, 5, -3), P(-20, 5, 0)}, 16.0}));

// Both outputs hold the crossing point of the first edge found crossing: B's edge k is tried before A's
// edge k. Here B's first edge crosses A at (2, 2, 0) and A's first edge crosses B at (4, 0, 0).
TEST(TriangleDistanceDetails, TheCrossingOfBsEdgeIsFoundBeforeAsEdge)
{
    P const a[3] = {P(0, 0, 0), P(10, 0, 0), P(0, 10, 0)};
    P const b[3] = {P(2, 2, -5), P(2, 2, 5), P(6, -2, 0)};
    P onA(-1, -1, -1), onB(-1, -1, -1);
    EXPECT_EQ(MTriangle3dUtilities::DistanceT2T2<double>(a, NormalOf(a), b, NormalOf(b), &onA, &onB), 0.0);
    for (P const& q : {onA, onB})
    {
        EXPECT_NEAR(q.x, 2.0, 1e-12);
        EXPECT_NEAR(q.y, 2.0, 1e-12);
        EXPECT_NEAR(q.z, 0.0, 1e-12);
    }
}

// An edge of B parallel to A's face, 6 above it, passes over A's first edge at (4, 0) and over its last
// edge at (0, 4): the two pairs are equally close, and the first one found is kept.
TEST(TriangleDistanceDetails, OfEquallyCloseEdgePairsTheFirstIsKept)
{
    P const a[3] = {P(0, 0, 0), P(10, 0, 0), P(0, 10, 0)};
    P const b[3] = {P(-1, 5, 6), P(11, -7, 6), P(20, 20, 40)};
    P onA, onB;
    EXPECT_NEAR(MTriangle3dUtilities::DistanceT2T2<double>(a, NormalOf(a), b, NormalOf(b), &onA, &onB), 36.0,
                1e-9);
    EXPECT_NEAR(onA.x, 4.0, 1e-9);
    EXPECT_NEAR(onA.y, 0.0, 1e-9);
    EXPECT_NEAR(onB.x, 4.0, 1e-9);
    EXPECT_NEAR(onB.z, 6.0, 1e-9);
}

TEST(SegmentThroughTriangle, CrossesOnlyStrictlyInsideWithBothEndsIncluded)
{
    P const t[3] = {P(0, 0, 0), P(10, 0, 0), P(0, 10, 0)};
    P const n(0, 0, 1);
    struct Row
    {
        char const* what;
        P a, b;
        bool crosses;
        P at;
    } const rows[] = {
        {"through the inside", P(2, 2, -5), P(2, 2, 5), true, P(2, 2, 0)},
        {"slanted through the inside", P(1, 1, -2), P(3, 5, 2), true, P(2, 3, 0)},
        {"ending on the plane inside", P(2, 2, 5), P(2, 2, 0), true, P(2, 2, 0)},
        {"starting on the plane inside", P(2, 2, 0), P(2, 2, -5), true, P(2, 2, 0)},
        {"stopping short of the plane", P(2, 2, 5), P(2, 2, 0.5), false, P()},
        {"through an edge", P(5, 0, -5), P(5, 0, 5), false, P()},
        {"through the hypotenuse", P(5, 5, -5), P(5, 5, 5), false, P()},
        {"through a vertex", P(0, 0, -5), P(0, 0, 5), false, P()},
        {"beside the triangle", P(8, 8, -5), P(8, 8, 5), false, P()},
        {"parallel to the plane", P(1, 1, 0), P(3, 1, 0), false, P()},
        // Rising by exactly the tolerance (2^-26) towards the plane: still taken as parallel, although it
        // ends on the plane inside.
        {"within the tolerance of parallel", P(1, 1, 1.4901161193847656e-8), P(3, 1, 0), false, P()},
    };
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.what);
        P at(-1, -1, -1);
        EXPECT_EQ(MTriangle3dUtilities::_GetIntersectionT2E<double>(t, n, r.a, r.b, &at), r.crosses);
        if (r.crosses)
        {
            EXPECT_NEAR(at.x, r.at.x, 1e-12);
            EXPECT_NEAR(at.y, r.at.y, 1e-12);
            EXPECT_NEAR(at.z, r.at.z, 1e-12);
        }
        EXPECT_EQ(MTriangle3dUtilities::_GetIntersectionT2E<double>(t, n, r.a, r.b, nullptr), r.crosses);
    }
    // With the normal reversed the side values are all negative inside.
    EXPECT_TRUE(
        MTriangle3dUtilities::_GetIntersectionT2E<double>(t, P(0, 0, -1), P(2, 2, -5), P(2, 2, 5), nullptr));
    EXPECT_FALSE(
        MTriangle3dUtilities::_GetIntersectionT2E<double>(t, P(0, 0, -1), P(5, 0, -5), P(5, 0, 5), nullptr));
    // A zero normal finds no segment crossing.
    EXPECT_FALSE(
        MTriangle3dUtilities::_GetIntersectionT2E<double>(t, P(0, 0, 0), P(2, 2, -5), P(2, 2, 5), nullptr));
}
