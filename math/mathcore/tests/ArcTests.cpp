/*
 * Checks arcs, circles and spirals, mostly through the polylines they produce. The edge count for
 * a given chord tolerance is tested first, and later tests use that function to predict how many
 * points an arc yields. The remaining tests cover projection, angles measured from the begin
 * point, circle fitting and degenerate input such as a zero normal, a zero radius or collinear
 * points.
 */
#include "math/mathcore/MMArc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using P2 = MMPoint2d<double>;
using P3 = MMPoint3d<double>;

// expected counts edges, not points; a polyline has one point more.
struct ChordCase
{
    double angle, radius, tolerance;
    unsigned long expected;
    char const* what;
};

class ChordCount : public ::testing::TestWithParam<ChordCase>
{
};

TEST_P(ChordCount, NumEdgesForTolerance)
{
    ChordCase const& c = GetParam();
    EXPECT_EQ(NumEdgesForTolerance(c.angle, c.radius, c.tolerance), c.expected) << c.what;
}

// A chord whose sagitta is the tolerance t turns by 2 acos(1 - t / r). For r = 10 and t = 0.1 that
// is about 0.283, and a quarter circle of 1.571 needs 5.55 of them, hence 6. With t = 15 a chord
// turns by 4.19, so the full circle needs 1.5, hence 2. The saturated count is 2^53.
INSTANTIATE_TEST_SUITE_P(Arcs, ChordCount,
                         ::testing::Values(ChordCase{M_PI / 2, 10, 0.1, 6, "quarter circle"},
                                           ChordCase{M_PI / 2, 10, 25, 1, "tolerance above the diameter"},
                                           ChordCase{M_PI / 2, 0, 0.1, 1, "zero radius"},
                                           ChordCase{2 * M_PI, 1, 0, 2, "zero tolerance counts as 1"},
                                           ChordCase{0, 10, 0.1, 0, "no angle"},
                                           ChordCase{2 * M_PI, 10, 15, 2,
                                                     "tolerance between the radius and the diameter"},
                                           ChordCase{-M_PI / 2, -10, 0.1, 6, "signs ignored"},
                                           ChordCase{M_PI / 2, 10, -0.1, 6,
                                                     "negative tolerance by magnitude"},
                                           ChordCase{1, 1e300, 1e-300, 9007199254740992ul, "saturates"}));

TEST(Arc2D, FullCircleIsClosedAndProjectLeavesPoints)
{
    MMArc2D arc;
    arc.SetToCircle(P2(0, 0), 1);
    std::vector<P2> points{P2(9, 9)};
    arc.MakeSegmentList(points, 0.5);
    // Stops the test here if the list is too short, since the lines below index into it.
    ASSERT_GE(points.size(), 4u);
    EXPECT_EQ(points[0], P2(9, 9)); // appended, not cleared
    EXPECT_EQ(points[1], P2(1, 0));
    EXPECT_EQ(points.back(), P2(1, 0));
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_NEAR(std::hypot(points[i].x, points[i].y), 1.0, 1e-12);
    EXPECT_GT(points[2].y, 0.0); // counter-clockwise
    P2 p(3, 4);
    // The 2D projection leaves the point where it is and does not pull it onto the circle.
    arc.ProjectPoint(p);
    EXPECT_EQ(p, P2(3, 4));
}

TEST(Arc2D, HalfCircleOppositeEnd)
{
    MMArc2D arc;
    arc.SetCenter(P2(1, 1));
    arc.SetRadius(2);
    arc.SetBeginPoint(P2(3, 1));
    arc.SetEndPoint(P2(-1, 1));
    std::vector<P2> points;
    arc.MakeSegmentList(points, 0.01);
    unsigned long const n = NumEdgesForTolerance(M_PI, 2, 0.01);
    ASSERT_EQ(points.size(), n + 1);
    // The middle point tells the two half circles apart: counter-clockwise it is near (1, 3),
    // clockwise it would be near (1, -1). The margin leaves room for an odd n, where no point
    // falls exactly on the top.
    EXPECT_NEAR(points[n / 2].y, 3.0, 0.02); // passes the top
}

TEST(Arc2D, QuarterArcRunsCounterClockwise)
{
    MMArc2D arc;
    arc.SetRadius(1);
    arc.SetBeginPoint(P2(1, 0));
    arc.SetEndPoint(P2(0, 1));
    std::vector<P2> points;
    arc.MakeSegmentList(points, 0.01);
    ASSERT_EQ(points.size(), NumEdgesForTolerance(M_PI / 2, 1, 0.01) + 1);
    // The short way from (1, 0) to (0, 1) stays in the first quadrant; a clockwise run would cross
    // the other three. The small negative bound absorbs rounding.
    for (P2 const& p : points)
    {
        EXPECT_GE(p.x, -1e-12);
        EXPECT_GE(p.y, -1e-12);
    }
}

TEST(Arc3D, ProjectionDistancesAndAngles)
{
    MMArc3D arc(P3(0, 0, 0), P3(0, 0, 1), 2);
    // The point is dropped into the plane as (5, 0, 0), then pulled to radius 2 along its
    // direction from the centre.
    arc.SetBeginPoint(P3(5, 0, 3));
    EXPECT_EQ(arc.GetBeginPoint(), P3(2, 0, 0));
    arc.SetEndPoint(P3(0, -9, 4));
    EXPECT_EQ(arc.GetEndPoint(), P3(0, -2, 0));
    arc.SetEndPoint(P3(0, 0, 4));
    EXPECT_EQ(arc.GetEndPoint(), P3(0, 0, 0))
        << "a point on the axis has no direction: the foot in the plane";
    arc.SetEndPoint(P3(0, -9, 4));
    // Angles run counter-clockwise from the begin point, and the begin point itself counts as a
    // full turn, not as 0.
    EXPECT_DOUBLE_EQ(arc.GetAngleOnArc(P3(2, 0, 0)), 2 * M_PI);
    EXPECT_NEAR(arc.GetAngleOnArc(P3(0, 7, 1)), M_PI / 2, 1e-12);
    EXPECT_NEAR(arc.GetAngleOnArc(P3(0, -7, 1)), 3 * M_PI / 2, 1e-12);
    EXPECT_NEAR(arc.GetAngleOnArc(P3(1, std::sqrt(3.0), 0)), M_PI / 3, 1e-12);
    // A triple product of 4e-9, not above 2^-26: counted as the full turn, not as 0.
    EXPECT_DOUBLE_EQ(arc.GetAngleOnArc(P3(2, 2e-9, 0)), 2 * M_PI);
    EXPECT_DOUBLE_EQ(arc.Distance(P3(3, 0, 0)), 1.0);
    MMArc3D moved(P3(10, 0, 0), P3(0, 0, 1), 1); // angles are measured about the centre, not the origin
    moved.SetBeginPoint(P3(11, 0, 0));
    EXPECT_NEAR(moved.GetAngleOnArc(P3(10, 1, 0)), M_PI / 2, 1e-12);
    EXPECT_NEAR(moved.GetAngleOnArc(P3(9, 0, 5)), M_PI, 1e-12);
    moved.SetBeginPoint(P3(10, 1, 0)); // a begin point off the centre's ray from the origin
    // The begin point is at 90 degrees and this one at 180, so the arc angle is 90; the next one,
    // at 0 degrees, is 270 further on.
    EXPECT_NEAR(moved.GetAngleOnArc(P3(9, 0, 0)), M_PI / 2, 1e-12);
    EXPECT_NEAR(moved.GetAngleOnArc(P3(11, 0, 0)), 3 * M_PI / 2, 1e-12);

    MMArc3D lifted(P3(0, 0, 2), P3(0, 0, 1), 1);
    EXPECT_EQ(lifted.DistanceToPlane(P3(0, 0, 7)), 5.0);
    // The distance is signed along the normal: a point below the plane z = 2 gives -1 - 2 = -3.
    EXPECT_EQ(lifted.DistanceToPlane(P3(0, 0, -1)), -3.0);

    MMArc3D flat(P3(1, 1, 1), P3(0, 0, 0), 3);
    P3 p(4, 5, 6);
    flat.ProjectPoint(p);
    EXPECT_EQ(p, P3(1, 1, 1)); // zero normal: the centre
}

TEST(Arc3D, CircleInTiltedPlane)
{
    MMArc3D arc;
    arc.SetToCircle(P3(1, 2, 3), P3(1, 1, 0), 2);
    EXPECT_NEAR(arc.GetNormal().LengthPrecise(), 1.0, 1e-15);
    // |nx| below 0.9: the reference axis is x, and n x (1, 0, 0) points along -z.
    EXPECT_NEAR((arc.GetBeginPoint() - P3(1, 2, 1)).Length(), 0.0, 1e-15);
    std::vector<P3> points;
    arc.MakeSegmentList(0.05, points);
    unsigned long const n = NumEdgesForTolerance(2 * M_PI, 2, 0.05);
    ASSERT_EQ(points.size(), n + 1);
    EXPECT_EQ(points.front(), points.back());
    // A chord spanning an angle of 2 pi / n on radius 2 has length 2 * 2 * sin(pi / n).
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_NEAR((points[i] - points[i - 1]).Length(), 4 * std::sin(M_PI / n), 1e-12) << "equal chords";
    for (auto const& q : points)
    {
        EXPECT_NEAR((q - P3(1, 2, 3)).Length(), 2.0, 1e-12);
        EXPECT_NEAR(arc.DistanceToPlane(q), 0.0, 1e-12);
    }

    MMArc3D alongX;
    alongX.SetToCircle(P3(0, 0, 0), P3(3, 0, 0), 2); // |nx| above 0.9: the reference axis is y
    EXPECT_NEAR((alongX.GetBeginPoint() - P3(0, 0, 2)).Length(), 0.0, 1e-15);
}

TEST(Circle2D, FitAndCollinear)
{
    MMCircle2D c;
    // The right angle at the origin makes the other two points a diameter, so the centre is their
    // midpoint (1, 1) and the radius half of sqrt(8).
    ASSERT_TRUE(c.Fit(P2(0, 0), P2(2, 0), P2(0, 2)));
    EXPECT_DOUBLE_EQ(c.GetCenter().x, 1.0);
    EXPECT_DOUBLE_EQ(c.GetCenter().y, 1.0);
    EXPECT_DOUBLE_EQ(c.GetRadius(), std::sqrt(2.0));
    EXPECT_FALSE(c.IsCollinear());
    EXPECT_TRUE(c.IsPointInside(P2(1, 1.5)));
    EXPECT_FALSE(c.IsPointInside(P2(3, 3)));
    EXPECT_FALSE(c.IsPointInside(P2(2, 2))) << "on the circle: strictly inside only";
    EXPECT_FALSE(c.Fit(P2(0, 0), P2(1, 1), P2(2, 2)));
    EXPECT_TRUE(c.IsCollinear());
    // Away from the origin: the right angle at (1, 1) puts the centre on the hypotenuse.
    ASSERT_TRUE(c.Fit(P2(1, 1), P2(3, 1), P2(1, 5)));
    EXPECT_DOUBLE_EQ(c.GetCenter().x, 2.0);
    EXPECT_DOUBLE_EQ(c.GetCenter().y, 3.0);
    EXPECT_DOUBLE_EQ(c.GetRadius(), std::sqrt(5.0));
    // A successful fit must clear the flag left by the failed one above.
    EXPECT_FALSE(c.IsCollinear());
    // Small, but D = 4e-8 is far above the collinearity bound.
    ASSERT_TRUE(c.Fit(P2(0, 0), P2(1e-4, 0), P2(0, 1e-4)));
    EXPECT_NEAR(c.GetCenter().x, 5e-5, 1e-18);
    EXPECT_NEAR(c.GetCenter().y, 5e-5, 1e-18);
}

// points counts the vertices expected, one more than the chords.
struct SpiralCase
{
    P3 start;
    double turnPerUnit;
    double tolerance;
    size_t points;
    char const* what;
};

class Spiral : public ::testing::TestWithParam<SpiralCase>
{
};

TEST_P(Spiral, PolylineFromStartToEnd)
{
    SpiralCase const& c = GetParam();
    MMSpiral3D s;
    s.SetAxisPoint(P3(0, 0, 0));
    s.SetAxisDirection(P3(0, 0, 1));
    s.SetStartPoint(c.start);
    s.SetRise(10);
    s.SetTurnPerUnit(c.turnPerUnit);
    std::vector<P3> points;
    ASSERT_TRUE(s.MakeSegmentList(c.tolerance, points)) << c.what;
    ASSERT_EQ(points.size(), c.points) << c.what;
    EXPECT_EQ(points.front(), c.start);
    // On the axis the radius is 0, and a division by it would show up here as a NaN or an
    // infinity.
    P3 const end = points.back();
    for (double v : {end.x, end.y, end.z})
        EXPECT_TRUE(std::isfinite(v)) << c.what;
    EXPECT_NEAR(end.z, c.start.z + 10, 1e-12) << c.what;
}

// A rise of 10 at 2 pi / 10 per unit is one full turn. At radius 1 a chord of sagitta 0.01 turns
// by about 0.283, so 22.2 chords round to 22 and give 23 points. A turn of 1e-4 per unit makes
// 0.001 in all, which would round to 0 chords; one is still drawn.
INSTANTIATE_TEST_SUITE_P(
    Arcs, Spiral,
    ::testing::Values(SpiralCase{P3(1, 0, 0), 2 * M_PI / 10, 0.01, 23, "one turn"},
                      SpiralCase{P3(1, 0, 0), 2 * M_PI / 10, 3, 2, "tolerance above the diameter"},
                      SpiralCase{P3(0, 0, 0), 2 * M_PI / 10, 0.01, 2, "start on the axis"},
                      SpiralCase{P3(1, 0, 0), 0.0, 0.01, 2, "no turn: one chord instead of 0 / 0"},
                      SpiralCase{P3(1, 0, 0), 1e-4, 0.01, 2, "less than half a chord of turn"}));

TEST(Spiral, NegativeToleranceIsRefused)
{
    MMSpiral3D s;
    s.SetAxisDirection(P3(0, 0, 1));
    s.SetStartPoint(P3(1, 0, 0));
    std::vector<P3> points;
    // Unlike NumEdgesForTolerance, which takes a negative tolerance by magnitude, the spiral
    // refuses it and leaves the list empty.
    EXPECT_FALSE(s.MakeSegmentList(-1, points));
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(s._NumEdgesForTolerance(2 * M_PI, 1, 0.01), 22ul);
    double const chord = 2 * std::acos(0.99); // the turn of one chord of sagitta 0.01 at radius 1
    EXPECT_EQ(s._NumEdgesForTolerance(3.7 * chord, 1, 0.01), 4ul) << "rounded to the nearest";
    EXPECT_EQ(s._NumEdgesForTolerance(3.2 * chord, 1, 0.01), 3ul);
    // The rotation is about the z axis, so the height of 5 must come through unchanged.
    P3 const r = s._RotatePoint(P3(1, 0, 5), M_PI / 2);
    EXPECT_NEAR(r.x, 0, 1e-15);
    EXPECT_NEAR(r.y, 1, 1e-15);
    EXPECT_NEAR(r.z, 5, 1e-15);
}

TEST(Spiral, NegativeTurnRunsClockwise)
{
    for (bool positive : {true, false})
    {
        MMSpiral3D s;
        s.SetAxisDirection(P3(0, 0, 1));
        s.SetStartPoint(P3(1, 0, 0));
        s.SetRise(10);
        s.SetTurnPerUnit(M_PI / 20); // a quarter turn in all
        s.SetPositiveTurn(positive);
        std::vector<P3> points;
        // The tolerance exceeds the diameter, so points[1] is already the end of the spiral: (0,
        // 1, 10) for a positive turn and (0, -1, 10) for a negative one.
        ASSERT_TRUE(s.MakeSegmentList(3, points)); // one chord
        ASSERT_EQ(points.size(), 2u);
        EXPECT_NEAR(points[1].x, 0, 1e-15);
        EXPECT_NEAR(points[1].y, positive ? 1 : -1, 1e-15);
        EXPECT_NEAR(points[1].z, 10, 1e-15);
    }
}

} // namespace
